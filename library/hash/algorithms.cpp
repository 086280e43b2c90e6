/* The per-id algorithm tables of the generic interfaces, and the padding and digest rules
 * that every finishing operation applies. */
#include "hash/hash_internal.h"

const int32_t cpEnabledHashAlgID[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

#define QEL_MAX_64 {0xFFFFFFFFu, 0x1FFFFFFFu, 0u, 0u}                   /* 2^61 - 1 bytes */
#define QEL_MAX_128 {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0x1FFFFFFFu} /* 2^125 - 1 bytes */

const cpHashAttrRow cpHashAlgAttr[10] = {
    {0, 0, 0, 0, {0u, 0u, 0u, 0u}},
    {20, 20, 64, 8, QEL_MAX_64},    /* SHA-1 */
    {32, 32, 64, 8, QEL_MAX_64},    /* SHA-256 */
    {32, 28, 64, 8, QEL_MAX_64},    /* SHA-224 */
    {64, 64, 128, 16, QEL_MAX_128}, /* SHA-512 */
    {64, 48, 128, 16, QEL_MAX_128}, /* SHA-384 */
    {16, 16, 64, 8, QEL_MAX_64},    /* MD5 */
    {32, 32, 64, 8, QEL_MAX_64},    /* SM3 */
    {64, 28, 128, 16, QEL_MAX_128}, /* SHA-512/224 */
    {64, 32, 128, 16, QEL_MAX_128}, /* SHA-512/256 */
};

const void* const cpHashIV[10] = {
    UnknownHash_IV, SHA1_IV, SHA256_IV, SHA224_IV, SHA512_IV,
    SHA384_IV,      MD5_IV,  SM3_IV,    SHA512_224_IV, SHA512_256_IV,
};

const cpHashCompressFunc cpHashProcFunc[10] = {
    nullptr,      UpdateSHA1, UpdateSHA256, UpdateSHA256, UpdateSHA512,
    UpdateSHA512, UpdateMD5,  UpdateSM3,    UpdateSHA512, UpdateSHA512,
};

const void* const cpHashProcFuncOpt[10] = {
    nullptr,    SHA1_cnt, SHA256_cnt, SHA256_cnt, SHA512_cnt,
    SHA512_cnt, MD5_cnt,  SM3_cnt,    SHA512_cnt, SHA512_cnt,
};

void cpHashEncodeDigest(uint8_t* pOut, const void* pHash, int len, cpDigestOrder order)
{
    const uint8_t* h = (const uint8_t*)pHash;
    if (order == cpDigestLE32) {
        memcpy(pOut, h, (size_t)len);
        return;
    }
    int wordBytes = (order == cpDigestBE64) ? 8 : 4;
    for (int i = 0; i < len; i++) {
        int word = i / wordBytes, byte = i % wordBytes;
        /* byte 0 of the digest word is the most significant byte of the native word */
        pOut[i] = h[word * wordBytes + (wordBytes - 1 - byte)];
    }
}

int cpHashPadTail(uint8_t* pTail, const uint8_t* pRest, int tailBytes, int blockBytes,
                  int lengthFieldBytes, bool littleEndianLength, uint64_t lenLo, uint64_t lenHi)
{
    int n = (tailBytes < blockBytes - lengthFieldBytes) ? blockBytes : 2 * blockBytes;
    if (tailBytes > 0) /* the rest of an empty message may be a null pointer */
        memcpy(pTail, pRest, (size_t)tailBytes);
    pTail[tailBytes] = 0x80;
    memset(pTail + tailBytes + 1, 0, (size_t)(n - tailBytes - 1));

    /* bit count = byte count * 8, in the field's own width */
    uint64_t bitsLo = lenLo << 3;
    uint64_t bitsHi = (lenHi << 3) | (lenLo >> 61);
    uint8_t* field = pTail + n - lengthFieldBytes;
    if (littleEndianLength) {
        cpStore64(field, bitsLo);
    } else if (lengthFieldBytes == 16) {
        cpStoreBE64(field, bitsHi);
        cpStoreBE64(field + 8, bitsLo);
    } else {
        cpStoreBE64(field, bitsLo);
    }
    return n;
}
