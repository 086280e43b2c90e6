/* SM3 compression function CF (GB/T 32905) as one stretch of straight-line code per block.
 * Each expanded word is made just before the first round that needs it; the table SM3_cnt
 * holds the round constants already rotated by their round number. Unlike the other kernels
 * this one tests its length: it compresses floor(len / 64) blocks and nothing if len < 64. */
#include "hash/hash_internal.h"

#define SM3_P0(x) ((x) ^ cpRotL32(x, 9) ^ cpRotL32(x, 17))
#define SM3_P1(x) ((x) ^ cpRotL32(x, 15) ^ cpRotL32(x, 23))
#define SM3_FF_LO(x, y, z) ((x) ^ (y) ^ (z))
#define SM3_GG_LO(x, y, z) ((x) ^ (y) ^ (z))
#define SM3_FF_HI(x, y, z) (((x) & (y)) | (((x) | (y)) & (z)))
#define SM3_GG_HI(x, y, z) ((((y) ^ (z)) & (x)) ^ (z))

#define SM3_EXPAND(j)                                                                \
    if ((j) >= 16 && (j) < 68)                                                       \
        W[j] = SM3_P1(W[(j) - 16] ^ W[(j) - 9] ^ cpRotL32(W[(j) - 3], 15))          \
               ^ cpRotL32(W[(j) - 13], 7) ^ W[(j) - 6];

/* One round j. The variables keep their places: the new A goes into D's variable and the new
 * E into H's, and the next round names each variable one place further on. */
#define SM3_ROUND(FF, GG, A, B, C, D, E, F, G, H, j)                \
    {                                                               \
        SM3_EXPAND((j) + 4)                                         \
        uint32_t a12 = cpRotL32(A, 12);                             \
        uint32_t ss1 = cpRotL32(a12 + E + K[j], 7);                 \
        uint32_t ss2 = ss1 ^ a12;                                   \
        uint32_t tt1 = FF(A, B, C) + D + ss2 + (W[j] ^ W[(j) + 4]); \
        uint32_t tt2 = GG(E, F, G) + H + ss1 + W[j];                \
        B = cpRotL32(B, 9);                                         \
        F = cpRotL32(F, 19);                                        \
        D = tt1;                                                    \
        H = SM3_P0(tt2);                                            \
    }

#define SM3_ROUNDS4(FF, GG, j)                             \
    SM3_ROUND(FF, GG, a, b, c, d, e, f, g, h, (j) + 0)     \
    SM3_ROUND(FF, GG, d, a, b, c, h, e, f, g, (j) + 1)     \
    SM3_ROUND(FF, GG, c, d, a, b, g, h, e, f, (j) + 2)     \
    SM3_ROUND(FF, GG, b, c, d, a, f, g, h, e, (j) + 3)

#define SM3_ROUNDS16(FF, GG, j)        \
    SM3_ROUNDS4(FF, GG, (j) + 0)       \
    SM3_ROUNDS4(FF, GG, (j) + 4)       \
    SM3_ROUNDS4(FF, GG, (j) + 8)       \
    SM3_ROUNDS4(FF, GG, (j) + 12)

QEL_HOT_KERNEL void UpdateSM3(void* pHash, const uint8_t* pMsg, int len, const void* pConsts)
{
    const uint32_t* K = (const uint32_t*)pConsts;
    uint8_t* hash = (uint8_t*)pHash;
    if (len < 64)
        return;

    uint32_t v[8];
    for (int i = 0; i < 8; i++)
        v[i] = cpLoad32(hash + 4 * i);

    for (; len >= 64; len -= 64, pMsg += 64) {
        uint32_t W[68];
        for (int i = 0; i < 16; i++)
            W[i] = cpLoadBE32(pMsg + 4 * i);

        uint32_t a = v[0], b = v[1], c = v[2], d = v[3], e = v[4], f = v[5], g = v[6], h = v[7];
        SM3_ROUNDS16(SM3_FF_LO, SM3_GG_LO, 0)
        SM3_ROUNDS16(SM3_FF_HI, SM3_GG_HI, 16)
        SM3_ROUNDS16(SM3_FF_HI, SM3_GG_HI, 32)
        SM3_ROUNDS16(SM3_FF_HI, SM3_GG_HI, 48)

        v[0] ^= a; v[1] ^= b; v[2] ^= c; v[3] ^= d;
        v[4] ^= e; v[5] ^= f; v[6] ^= g; v[7] ^= h;
        for (int i = 0; i < 8; i++)
            cpStore32(hash + 4 * i, v[i]);
    }
}
