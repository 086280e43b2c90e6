/* Key set-up and finishing of HMAC (RFC 2104, FIPS 198-1), shared by both forms. */
#include "hash/hmac_core.h"

void cpHmacSetKey(uint8_t* pCtx, void* pHashState, uint8_t* pBlockBuffer, const cpHmacHashOps* ops,
                  const uint8_t* pKey, int keyLen, int blockBytes, int digestBytes)
{
    cpStore32(pCtx + HM_ID, QEL_HMAC_ID);

    /* The key is always hashed; whether the digest or the key itself is used is chosen by a
     * mask, byte by byte, not by a branch. */
    alignas(16) uint8_t hashedKey[QEL_HASH_MAX_BLOCK] = {0};
    ops->update(pKey, keyLen, pHashState);
    ops->final(hashedKey, pHashState);
    /* the key's tail passed through the block buffer */
    PurgeBlock(pBlockBuffer, QEL_HASH_MAX_BLOCK);

    uint8_t mask = (uint8_t)(0 - (uint32_t)(keyLen > blockBytes)); /* all ones for a long key */
    int n = mask ? digestBytes : keyLen;
    uint8_t* ipad = pCtx + HM_IPAD;
    uint8_t* opad = pCtx + HM_OPAD;
    for (int i = 0; i < n; i++) {
        uint8_t k = (uint8_t)((hashedKey[i] & mask) | (pKey[i] & (uint8_t)~mask));
        ipad[i] = k ^ 0x36;
        opad[i] = k ^ 0x5C;
    }
    for (int i = n; i < blockBytes; i++) {
        ipad[i] = 0x36;
        opad[i] = 0x5C;
    }
    PurgeBlock(hashedKey, sizeof(hashedKey));

    ops->update(ipad, blockBytes, pHashState);
}

QelStatusCode cpHmacFinish(uint8_t* pCtx, void* pHashState, const cpHmacHashOps* ops, uint8_t* pTag, int tagLen,
                           int blockBytes, int digestBytes)
{
    alignas(16) uint8_t md[QEL_HASH_MAX_STATE];
    QelStatusCode sts = ops->final(md, pHashState); /* H(ipad || message) */
    if (sts == qelStsNoErr) {
        ops->update(pCtx + HM_OPAD, blockBytes, pHashState);
        ops->update(md, digestBytes, pHashState);
        ops->final(md, pHashState);
        memcpy(pTag, md, (size_t)tagLen);
        /* ready for the next message under the same key */
        ops->update(pCtx + HM_IPAD, blockBytes, pHashState);
    }
    PurgeBlock(md, sizeof(md));
    return sts;
}
