/* SHA-256 compression (FIPS 180-4, 6.2.2) in 32-bit integer code, for processors without
 * SSSE3. The 64 rounds are written out with the round constants as immediates (the constants
 * argument is not read); the working words rotate their roles instead of moving, and the
 * schedule lives in a ring of 16 words, slot t & 15 refilled with W[t] when round t needs it.
 * No branch and no address depends on the message or the hash words. */
#include "hash/hash_internal.h"

#define SHA256_S0(x) (cpRotR32(x, 2) ^ cpRotR32(x, 13) ^ cpRotR32(x, 22))
#define SHA256_S1(x) (cpRotR32(x, 6) ^ cpRotR32(x, 11) ^ cpRotR32(x, 25))
#define SHA256_s0(x) (cpRotR32(x, 7) ^ cpRotR32(x, 18) ^ ((x) >> 3))
#define SHA256_s1(x) (cpRotR32(x, 17) ^ cpRotR32(x, 19) ^ ((x) >> 10))

/* W[t] for t >= 16, computed in the slot of W[t-16]. */
#define SHA256_W(t)                                                                           \
    ((t) < 16 ? w[(t) & 15]                                                                   \
              : (w[(t) & 15] += SHA256_s1(w[((t) - 2) & 15]) + w[((t) - 7) & 15] +            \
                                SHA256_s0(w[((t) - 15) & 15])))

/* One round: the new e goes into d's variable and the new a into h's; the next round names
 * every variable one place further on. */
#define SHA256_ROUND(a, b, c, d, e, f, g, h, t, k)                                   \
    h += SHA256_S1(e) + ((((f) ^ (g)) & (e)) ^ (g)) + (uint32_t)(k) + SHA256_W(t);   \
    d += h;                                                                          \
    h += SHA256_S0(a) + ((((a) ^ (b)) & ((b) ^ (c))) ^ (b));

#define SHA256_ROUNDS8(t, k0, k1, k2, k3, k4, k5, k6, k7)   \
    SHA256_ROUND(a, b, c, d, e, f, g, h, (t) + 0, k0)        \
    SHA256_ROUND(h, a, b, c, d, e, f, g, (t) + 1, k1)        \
    SHA256_ROUND(g, h, a, b, c, d, e, f, (t) + 2, k2)        \
    SHA256_ROUND(f, g, h, a, b, c, d, e, (t) + 3, k3)        \
    SHA256_ROUND(e, f, g, h, a, b, c, d, (t) + 4, k4)        \
    SHA256_ROUND(d, e, f, g, h, a, b, c, (t) + 5, k5)        \
    SHA256_ROUND(c, d, e, f, g, h, a, b, (t) + 6, k6)        \
    SHA256_ROUND(b, c, d, e, f, g, h, a, (t) + 7, k7)

QEL_HOT_KERNEL void UpdateSHA256(void* pHash, const uint8_t* pMsg, int len, const void* pConsts)
{
    (void)pConsts;
    uint8_t* hash = (uint8_t*)pHash;
    do {
        uint32_t w[16];
        for (int i = 0; i < 16; i += 2) {
            w[i] = cpLoadBE32(pMsg + 4 * i);
            w[i + 1] = cpLoadBE32(pMsg + 4 * i + 4);
        }
        uint32_t a = cpLoad32(hash), b = cpLoad32(hash + 4), c = cpLoad32(hash + 8), d = cpLoad32(hash + 12);
        uint32_t e = cpLoad32(hash + 16), f = cpLoad32(hash + 20), g = cpLoad32(hash + 24), h = cpLoad32(hash + 28);

        SHA256_ROUNDS8(0, 0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5)
        SHA256_ROUNDS8(8, 0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174)
        SHA256_ROUNDS8(16, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da)
        SHA256_ROUNDS8(24, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967)
        SHA256_ROUNDS8(32, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85)
        SHA256_ROUNDS8(40, 0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070)
        SHA256_ROUNDS8(48, 0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3)
        SHA256_ROUNDS8(56, 0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2)

        const uint32_t v[8] = {a, b, c, d, e, f, g, h};
        for (int i = 0; i < 8; i++)
            cpStore32(hash + 4 * i, cpLoad32(hash + 4 * i) + v[i]);
        pMsg += 64;
        len -= 64;
    } while (len > 0);
}
