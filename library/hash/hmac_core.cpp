/* HMAC (RFC 2104, FIPS 198-1) over either generic hash form. */
#include "hash/hmac_core.h"
#include "frame/constant_time.h"

namespace {

QEL_INLINE bool ctxOk(const void* ctx) { return cpLoad32((const uint8_t*)ctx + HM_ID) == QEL_HMAC_ID; }
QEL_INLINE uint8_t* hashPlace(const cpHashForm* form, const void* ctx)
{
    return form->place((uint8_t*)ctx + HM_HASH);
}
QEL_INLINE int imageBytes(const cpHashForm* form) { return HM_HASH + form->stateBytes; }

/* Copies a context between two places, each with its own placement of the hash state. */
void copyContext(const cpHashForm* form, const void* pSrc, void* pDst)
{
    memcpy(pDst, pSrc, HM_HASH);
    memcpy(hashPlace(form, pDst), hashPlace(form, pSrc), (size_t)form->stateBytes);
}

/* Room for a context of either form on the stack; 4-aligned, so the hash state of a local
 * context lies right after its pads. */
typedef struct {
    alignas(16) uint8_t b[HM_HASH + QEL_HASH_OPS_STATE_BYTES];
} LocalContext;

/* Init after the checks. The key is always hashed; whether its digest or the key itself is
 * the HMAC key is chosen by a mask, byte by byte, not by a branch on the key. */
void setKey(const cpHashOps* h, uint8_t* ctx, const uint8_t* pKey, int keyLen)
{
    const int B = h->blockBytes, D = h->digestBytes;
    uint8_t* hs = ctx + HM_HASH;
    cpStore32(ctx + HM_ID, QEL_HMAC_ID);
    cpHashOpsInit(h, hs);

    alignas(16) uint8_t hashedKey[QEL_HASH_MAX_BLOCK] = {0};
    cpHashOpsUpdate(h, pKey, keyLen, hs);
    cpHashOpsFinal(h, hashedKey, hs);
    /* the key's tail passed through the block buffer */
    PurgeBlock(h->form->place(hs) + h->form->blockOffset, QEL_HASH_MAX_BLOCK);

    const uint32_t longKey = cpCtMaskLtInt(B, keyLen);
    const int n = (int)cpCtSelect32(longKey, (uint32_t)D, (uint32_t)keyLen);
    uint8_t* ipad = ctx + HM_IPAD;
    uint8_t* opad = ctx + HM_OPAD;
    for (int i = 0; i < n; i++) {
        uint8_t k = cpCtSelect8(longKey, hashedKey[i], pKey[i]);
        ipad[i] = k ^ 0x36;
        opad[i] = k ^ 0x5C;
    }
    for (int i = n; i < B; i++) {
        ipad[i] = 0x36;
        opad[i] = 0x5C;
    }
    PurgeBlock(hashedKey, sizeof(hashedKey));

    cpHashOpsUpdate(h, ipad, B, hs);
}

/* Final after the checks: writes mdLen bytes of the tag and re-arms the context. */
QelStatusCode finish(const cpHashOps* h, uint8_t* ctx, uint8_t* pMD, int mdLen)
{
    uint8_t* hs = ctx + HM_HASH;
    alignas(16) uint8_t md[QEL_HASH_MAX_STATE];
    QelStatusCode sts = cpHashOpsFinal(h, md, hs); /* H(ipad || message) */
    if (sts == qelStsNoErr) {
        cpHashOpsUpdate(h, ctx + HM_OPAD, h->blockBytes, hs);
        cpHashOpsUpdate(h, md, h->digestBytes, hs);
        cpHashOpsFinal(h, md, hs);
        memcpy(pMD, md, (size_t)mdLen);
        /* ready for the next message under the same key */
        cpHashOpsUpdate(h, ctx + HM_IPAD, h->blockBytes, hs);
    }
    PurgeBlock(md, sizeof(md));
    return sts;
}

}  // namespace

QelStatusCode cpHmacGetSize(const cpHashForm* form, int* pSize)
{
    if (!pSize)
        return qelStsNullPtrErr;
    *pSize = imageBytes(form) + form->placementSlack;
    return qelStsNoErr;
}

QelStatusCode cpHmacInit(const cpHashOps* h, const uint8_t* pKey, int keyLen, void* pCtx)
{
    if (!pCtx || !pKey)
        return qelStsNullPtrErr;
    if (keyLen < 0)
        return qelStsLengthErr;
    setKey(h, (uint8_t*)pCtx, pKey, keyLen);
    return qelStsNoErr;
}

QelStatusCode cpHmacUpdate(const cpHashForm* form, const uint8_t* pSrc, int len, void* pCtx)
{
    if (!pCtx)
        return qelStsNullPtrErr;
    if (!ctxOk(pCtx))
        return qelStsContextMatchErr;
    bool done;
    QelStatusCode sts = cpHashUpdateArgs(pSrc, len, &done);
    if (done)
        return sts;
    return form->update(pSrc, len, (uint8_t*)pCtx + HM_HASH);
}

QelStatusCode cpHmacFinal(const cpHashForm* form, uint8_t* pMD, int mdLen, void* pCtx)
{
    if (!pCtx)
        return qelStsNullPtrErr;
    if (!ctxOk(pCtx))
        return qelStsContextMatchErr;
    if (!pMD)
        return qelStsNullPtrErr;
    cpHashOps h;
    form->opsOf(&h, hashPlace(form, pCtx));
    if (mdLen < 1 || mdLen > h.digestBytes)
        return qelStsLengthErr;
    return finish(&h, (uint8_t*)pCtx, pMD, mdLen);
}

QelStatusCode cpHmacGetTag(const cpHashForm* form, uint8_t* pMD, int mdLen, const void* pCtx)
{
    if (!pCtx)
        return qelStsNullPtrErr;
    if (!ctxOk(pCtx))
        return qelStsContextMatchErr;
    /* the tag checks are Final's, made on the copy */
    LocalContext copy;
    copyContext(form, pCtx, copy.b);
    QelStatusCode sts = cpHmacFinal(form, pMD, mdLen, copy.b);
    PurgeBlock(copy.b, imageBytes(form));
    return sts;
}

QelStatusCode cpHmacMessage(const cpHashOps* h, const uint8_t* pMsg, int msgLen, const uint8_t* pKey, int keyLen,
                            uint8_t* pMD, int mdLen)
{
    if (!pKey)
        return qelStsNullPtrErr;
    if (keyLen < 0 || msgLen < 0)
        return qelStsLengthErr;
    if (msgLen > 0 && !pMsg)
        return qelStsNullPtrErr;
    if (!pMD)
        return qelStsNullPtrErr;
    if (mdLen < 1 || mdLen > h->digestBytes)
        return qelStsLengthErr;

    LocalContext local;
    setKey(h, local.b, pKey, keyLen);
    QelStatusCode sts = cpHmacUpdate(h->form, pMsg, msgLen, local.b);
    if (sts == qelStsNoErr)
        sts = finish(h, local.b, pMD, mdLen);
    PurgeBlock(local.b, imageBytes(h->form));
    return sts;
}

QelStatusCode cpHmacDuplicate(const cpHashForm* form, const void* pSrcCtx, void* pDstCtx)
{
    if (!pSrcCtx || !pDstCtx)
        return qelStsNullPtrErr;
    if (!ctxOk(pSrcCtx))
        return qelStsContextMatchErr;
    copyContext(form, pSrcCtx, pDstCtx);
    return qelStsNoErr;
}

QelStatusCode cpHmacPack(const cpHashForm* form, const void* pCtx, uint8_t* pBuffer, int bufSize)
{
    if (!pCtx || !pBuffer)
        return qelStsNullPtrErr;
    if (!ctxOk(pCtx))
        return qelStsContextMatchErr;
    if (bufSize < imageBytes(form) + form->placementSlack)
        return qelStsNoMemErr;
    memcpy(pBuffer, pCtx, HM_HASH);
    memcpy(pBuffer + HM_HASH, hashPlace(form, pCtx), (size_t)form->stateBytes);
    return qelStsNoErr;
}

QelStatusCode cpHmacUnpack(const cpHashForm* form, const uint8_t* pBuffer, void* pCtx)
{
    if (!pCtx || !pBuffer)
        return qelStsNullPtrErr;
    /* the embedded hash image is checked (by id it also gets this library's kernel and
     * constants; by record it must name one of the library's records) */
    if (!form->unpack(pBuffer + HM_HASH, hashPlace(form, pCtx)))
        return qelStsContextMatchErr;
    memcpy(pCtx, pBuffer, HM_HASH);
    return qelStsNoErr;
}
