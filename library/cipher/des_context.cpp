/* The DES key schedule and the key context: size, creation and packing. */
#include <string.h>
#include "cipher/des.h"
#include "frame/constant_time.h"

namespace {

/* The tables of the key schedule as published: permuted choice 1 (bit k of CD is key bit
 * pc1[k], 1-based, bit 1 the top bit of byte 0), permuted choice 2 (subkey bit k is bit pc2[k],
 * 1-based, of the rotated CD), the left rotations of C and D before each round counted from the
 * start, and the mask of each bit in a key byte, the top bit first. All four are indexed by a
 * bit position or a round, never by a key bit. */
const uint8_t pc1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43,
                         35, 27, 19, 11, 3,  60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7,  62, 54,
                         46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
const uint8_t pc2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                         26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                         51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
const uint32_t rotations[16] = {1, 2, 4, 6, 8, 10, 12, 14, 15, 17, 19, 21, 23, 25, 27, 28};
const uint32_t bytebit[8] = {128, 64, 32, 16, 8, 4, 2, 1};

/* Rotates a 28-bit half so that bit k takes bit (k + s) mod 28. */
inline uint32_t rotate28(uint32_t x, uint32_t s) { return ((x >> s) | (x << (28 - s))) & 0x0FFFFFFFu; }

}  // namespace

/* Bits are moved one by one from positions given by the public tables; a key bit is only ever
 * masked, shifted and turned into 0 or 1 without a branch. */
void SetKey_DES(const uint8_t* pKey, cpDesCtx* ctx)
{
    uint32_t c = 0, d = 0;
    for (int k = 0; k < 56; k++) {
        const int b = pc1[k] - 1;
        const uint32_t bit = cpCtMaskNonZero32(pKey[b / 8] & bytebit[b % 8]) & 1;
        if (k < 28)
            c |= bit << k;
        else
            d |= bit << (k - 28);
    }
    for (int r = 0; r < DES_ROUNDS; r++) {
        const uint64_t cd = (uint64_t)rotate28(d, rotations[r]) << 28 | rotate28(c, rotations[r]);
        uint8_t groups[8] = {0};
        for (int k = 0; k < 48; k++)
            groups[k / 6] |= (uint8_t)(((cd >> (pc2[k] - 1)) & 1) << (k % 6));
        /* S-boxes 1, 3, 5, 7 in word 0, then 2, 4, 6, 8. */
        ctx->encKeys[r][0] = (uint32_t)groups[0] | (uint32_t)groups[2] << 8 | (uint32_t)groups[4] << 16 |
                             (uint32_t)groups[6] << 24;
        ctx->encKeys[r][1] = (uint32_t)groups[1] | (uint32_t)groups[3] << 8 | (uint32_t)groups[5] << 16 |
                             (uint32_t)groups[7] << 24;
        cpCtWipe(groups, sizeof groups);
    }
    for (int k = 0; k < DES_ROUNDS; k++) {
        ctx->decKeys[k][0] = ctx->encKeys[DES_ROUNDS - 1 - k][0];
        ctx->decKeys[k][1] = ctx->encKeys[DES_ROUNDS - 1 - k][1];
    }
}

QelStatusCode qelsDESGetSize(int* pSize)
{
    if (!pSize)
        return qelStsNullPtrErr;
    *pSize = DES_CTX_BUFFER_SIZE;
    return qelStsNoErr;
}

QelStatusCode qelsDESInit(const uint8_t* pKey, QelsDESSpec* pCtx)
{
    if (!pKey || !pCtx)
        return qelStsNullPtrErr;
    cpDesCtx* ctx = cpDesCtxAt(pCtx);
    ctx->id = DES_CTX_ID;
    SetKey_DES(pKey, ctx);
    return qelStsNoErr;
}

QelStatusCode qelsDESPack(const QelsDESSpec* pCtx, uint8_t* pBuffer)
{
    if (!pCtx || !pBuffer)
        return qelStsNullPtrErr;
    const cpDesCtx* ctx = cpDesCtxAt(pCtx);
    if (!cpDesCtxValid(ctx))
        return qelStsContextMatchErr;
    memcpy(pBuffer, ctx, sizeof(cpDesCtx));
    return qelStsNoErr;
}

/* Any 264 bytes make a record: round-key bytes above 63 select no table word, so a foreign
 * image gives wrong results but no stray reads. */
QelStatusCode qelsDESUnpack(const uint8_t* pBuffer, QelsDESSpec* pCtx)
{
    if (!pCtx || !pBuffer)
        return qelStsNullPtrErr;
    memcpy(cpDesCtxAt(pCtx), pBuffer, sizeof(cpDesCtx));
    return qelStsNoErr;
}
