/* HMAC over the generic hash by method record. The id and pad blocks lie at the caller's
 * address unchanged; the embedded method-record state follows at the address after the pads
 * rounded up to 4, so a context is always passed by the same pointer. */
#include "hash/hmac_core.h"

namespace {

// Runs HMAC with the hash state placed at a 4-aligned address, whatever the alignment of the
// caller's context. Each call finds the state again from the context pointer, so a context can
// move only through Duplicate or Pack and Unpack, which place the state anew. Init sets the key,
// Update feeds the embedded hash and Final makes the tag, with block and digest sizes taken from
// the method record. Rounding up to 4 skips at most 3 bytes, hence the 3 that the size query adds
// to the image.
enum { HMAC_IMAGE = HM_HASH + RS_SIZE, HMAC_SIZE_QUERY = HMAC_IMAGE + 3 };

// These adapters hide the state type behind a void pointer, as kOps needs; hs must already be the
// rounded address.
QelStatusCode hsUpdate(const uint8_t* pSrc, int len, void* hs)
{
    return qelsHashUpdate_rmf(pSrc, len, (_cpHashCtx_rmf*)hs);
}
QelStatusCode hsFinal(uint8_t* pMD, void* hs) { return qelsHashFinal_rmf(pMD, (_cpHashCtx_rmf*)hs); }
const cpHmacHashOps kOps = {hsUpdate, hsFinal};

// HM_HASH is 260, a multiple of 4, so the gap depends only on the context pointer: none for an
// address ending in 0x0, 3 bytes for one ending in 0x1.
QEL_INLINE uint8_t* hashPlace(void* ctx) { return cpHashRmfPlace((uint8_t*)ctx + HM_HASH); }
QEL_INLINE const uint8_t* hashPlace(const void* ctx) { return cpHashRmfPlace((const uint8_t*)ctx + HM_HASH); }
QEL_INLINE bool ctxOk(const void* ctx) { return cpLoad32((const uint8_t*)ctx + HM_ID) == QEL_HMAC_ID; }

/* Copies a context between two places, each with its own placement of the hash state. */
void copyContext(const void* pSrc, void* pDst)
{
    memcpy(pDst, pSrc, HM_HASH);
    // One plain copy of the whole context would not do. From 0x1000 the state lies at offset 260,
    // but a context at 0x2001 looks for it at 0x2108, offset 263.
    memcpy(hashPlace(pDst), hashPlace(pSrc), RS_SIZE);
}

}  // namespace

QelStatusCode qelsHMACGetSize_rmf(int* pSize)
{
    if (!pSize)
        return qelStsNullPtrErr;
    *pSize = HMAC_SIZE_QUERY;
    return qelStsNoErr;
}

QelStatusCode qelsHMACInit_rmf(const uint8_t* pKey, int keyLen, _cpHMACCtx_rmf* pCtx, const _cpHashMethodRecord* pMethod)
{
    // A null key is refused even with keyLen 0, and the record is tested before its sizes are read
    // below.
    if (!pCtx || !pMethod || !pKey)
        return qelStsNullPtrErr;
    if (keyLen < 0)
        return qelStsLengthErr;

    uint8_t* hs = hashPlace(pCtx);
    // The state is started before cpHmacSetKey receives it, along with the address of its block
    // buffer.
    qelsHashInit_rmf((_cpHashCtx_rmf*)hs, pMethod);
    cpHmacSetKey((uint8_t*)pCtx, hs, hs + RS_BLOCK, &kOps, pKey, keyLen, pMethod->blockBytes, pMethod->digestBytes);
    return qelStsNoErr;
}

QelStatusCode qelsHMACUpdate_rmf(const uint8_t* pSrc, int len, _cpHMACCtx_rmf* pCtx)
{
    if (!pCtx)
        return qelStsNullPtrErr;
    if (!ctxOk(pCtx))
        return qelStsContextMatchErr;
    if (len < 0)
        return qelStsLengthErr;
    // Length 0 returns before pSrc is tested, so a null pointer is fine for an empty piece.
    if (len == 0)
        return qelStsNoErr;
    if (!pSrc)
        return qelStsNullPtrErr;
    return qelsHashUpdate_rmf(pSrc, len, (_cpHashCtx_rmf*)hashPlace(pCtx));
}

QelStatusCode qelsHMACFinal_rmf(uint8_t* pMD, int mdLen, _cpHMACCtx_rmf* pCtx)
{
    if (!pCtx)
        return qelStsNullPtrErr;
    if (!ctxOk(pCtx))
        return qelStsContextMatchErr;
    if (!pMD)
        return qelStsNullPtrErr;
    uint8_t* hs = hashPlace(pCtx);
    // The caller does not pass the record again; the state names it, and its digest size bounds
    // mdLen. A 20-byte digest allows 1 to 20.
    const _cpHashMethodRecord* m = cpHashRmfMethod(hs);
    if (mdLen < 1 || mdLen > m->digestBytes)
        return qelStsLengthErr;
    return cpHmacFinish((uint8_t*)pCtx, hs, &kOps, pMD, mdLen, m->blockBytes, m->digestBytes);
}

QelStatusCode qelsHMACGetTag_rmf(uint8_t* pMD, int mdLen, const _cpHMACCtx_rmf* pCtx)
{
    if (!pCtx)
        return qelStsNullPtrErr;
    if (!ctxOk(pCtx))
        return qelStsContextMatchErr;
    if (!pMD)
        return qelStsNullPtrErr;
    /* 4-aligned, so the copy's hash state lies right after its pads */
    alignas(16) uint8_t copy[HMAC_IMAGE];
    // The copy may differ from the caller's context in alignment, so its state is placed
    // separately. Final then uses up the copy, and the original can still take more message.
    copyContext(pCtx, copy);
    QelStatusCode sts = qelsHMACFinal_rmf(pMD, mdLen, (_cpHMACCtx_rmf*)copy);
    PurgeBlock(copy, sizeof(copy));
    return sts;
}

QelStatusCode qelsHMACMessage_rmf(const uint8_t* pMsg, int msgLen, const uint8_t* pKey, int keyLen, uint8_t* pMD,
                                  int mdLen, const _cpHashMethodRecord* pMethod)
{
    if (!pMethod || !pKey)
        return qelStsNullPtrErr;
    if (keyLen < 0 || msgLen < 0)
        return qelStsLengthErr;
    if (msgLen > 0 && !pMsg)
        return qelStsNullPtrErr;
    if (!pMD)
        return qelStsNullPtrErr;
    if (mdLen < 1 || mdLen > pMethod->digestBytes)
        return qelStsLengthErr;

    // HMAC_IMAGE without the extra 3 is enough here, because an aligned start leaves no gap before
    // the state.
    alignas(16) uint8_t local[HMAC_IMAGE];
    _cpHMACCtx_rmf* ctx = (_cpHMACCtx_rmf*)local;
    QelStatusCode sts = qelsHMACInit_rmf(pKey, keyLen, ctx, pMethod);
    if (sts == qelStsNoErr)
        sts = qelsHMACUpdate_rmf(pMsg, msgLen, ctx);
    if (sts == qelStsNoErr)
        sts = qelsHMACFinal_rmf(pMD, mdLen, ctx);
    // Reached whether or not a step failed, so the keyed pads do not stay on the stack.
    PurgeBlock(local, sizeof(local));
    return sts;
}

QelStatusCode qelsHMACDuplicate_rmf(const _cpHMACCtx_rmf* pSrcCtx, _cpHMACCtx_rmf* pDstCtx)
{
    if (!pSrcCtx || !pDstCtx)
        return qelStsNullPtrErr;
    if (!ctxOk(pSrcCtx))
        return qelStsContextMatchErr;
    copyContext(pSrcCtx, pDstCtx);
    return qelStsNoErr;
}

QelStatusCode qelsHMACPack_rmf(const _cpHMACCtx_rmf* pCtx, uint8_t* pBuffer, int bufSize)
{
    if (!pCtx || !pBuffer)
        return qelStsNullPtrErr;
    if (!ctxOk(pCtx))
        return qelStsContextMatchErr;
    // The limit is the size the query reports, 3 more than the bytes written: 483 against 480 with
    // 4-byte pointers.
    if (bufSize < HMAC_SIZE_QUERY)
        return qelStsNoMemErr;
    memcpy(pBuffer, pCtx, HM_HASH);
    // In the image the state follows the pads directly, whatever the alignment of pBuffer, so the
    // image does not depend on where it was packed. Unpack reads it at that same fixed offset.
    memcpy(pBuffer + HM_HASH, hashPlace(pCtx), RS_SIZE);
    return qelStsNoErr;
}

QelStatusCode qelsHMACUnpack_rmf(const uint8_t* pBuffer, _cpHMACCtx_rmf* pCtx)
{
    if (!pCtx || !pBuffer)
        return qelStsNullPtrErr;
    /* the embedded image must name one of the library's records */
    if (!cpHashRmfUnpackChecked(pBuffer + HM_HASH, hashPlace(pCtx)))
        return qelStsContextMatchErr;
    // Copied only once the hash image has been accepted; after a refusal the old id and pads are
    // still there.
    memcpy(pCtx, pBuffer, HM_HASH);
    return qelStsNoErr;
}
