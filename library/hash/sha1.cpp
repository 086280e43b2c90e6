/* SHA-1 compression (FIPS 180-4, 6.1.2). The 80 rounds are written out with the constants as
 * immediates; the working words rotate their roles instead of moving; the schedule lives in a
 * ring of 16 words, each slot refilled with W[t+16] right after round t has used W[t].
 * The constants argument is not read. */
#include "hash/hash_internal.h"

#define SHA1_CH(x, y, z) ((((y) ^ (z)) & (x)) ^ (z))
#define SHA1_PARITY(x, y, z) ((x) ^ (y) ^ (z))
#define SHA1_MAJ(x, y, z) (((x) & (y)) | (((x) | (y)) & (z)))

/* One round t; refills the ring slot of W[t] with W[t+16] while t < 64. */
#define SHA1_ROUND(f, k, a, b, c, d, e, t)                                              \
    e += cpRotL32(a, 5) + f(b, c, d) + (uint32_t)(k) + w[(t) & 15];                     \
    b = cpRotL32(b, 30);                                                                \
    if ((t) < 64)                                                                       \
        w[(t) & 15] = cpRotL32(w[((t) + 13) & 15] ^ w[((t) + 8) & 15] ^ w[((t) + 2) & 15] \
                                   ^ w[(t) & 15], 1);

/* Five rounds bring the roles back to where they started. */
#define SHA1_ROUNDS5(f, k, t)                 \
    SHA1_ROUND(f, k, a, b, c, d, e, (t) + 0) \
    SHA1_ROUND(f, k, e, a, b, c, d, (t) + 1) \
    SHA1_ROUND(f, k, d, e, a, b, c, (t) + 2) \
    SHA1_ROUND(f, k, c, d, e, a, b, (t) + 3) \
    SHA1_ROUND(f, k, b, c, d, e, a, (t) + 4)

#define SHA1_ROUNDS20(f, k, t)      \
    SHA1_ROUNDS5(f, k, (t) + 0)     \
    SHA1_ROUNDS5(f, k, (t) + 5)     \
    SHA1_ROUNDS5(f, k, (t) + 10)    \
    SHA1_ROUNDS5(f, k, (t) + 15)

QEL_HOT_KERNEL void UpdateSHA1(void* pHash, const uint8_t* pMsg, int len, const void* pConsts)
{
    (void)pConsts;
    uint8_t* h = (uint8_t*)pHash;
    for (; len > 0; len -= 64, pMsg += 64) {
        uint32_t w[16];
        for (int i = 0; i < 16; i += 2) {
            w[i] = cpLoadBE32(pMsg + 4 * i);
            w[i + 1] = cpLoadBE32(pMsg + 4 * i + 4);
        }
        uint32_t a = cpLoad32(h), b = cpLoad32(h + 4), c = cpLoad32(h + 8);
        uint32_t d = cpLoad32(h + 12), e = cpLoad32(h + 16);

        SHA1_ROUNDS20(SHA1_CH, 0x5A827999, 0)
        SHA1_ROUNDS20(SHA1_PARITY, 0x6ED9EBA1, 20)
        SHA1_ROUNDS20(SHA1_MAJ, 0x8F1BBCDC, 40)
        SHA1_ROUNDS20(SHA1_PARITY, 0xCA62C1D6, 60)

        cpStore32(h, cpLoad32(h) + a);
        cpStore32(h + 4, cpLoad32(h + 4) + b);
        cpStore32(h + 8, cpLoad32(h + 8) + c);
        cpStore32(h + 12, cpLoad32(h + 12) + d);
        cpStore32(h + 16, cpLoad32(h + 16) + e);
    }
}
