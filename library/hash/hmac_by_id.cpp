/* HMAC over the generic hash by algorithm id. The context lies at the caller's address
 * unchanged: id, the two pad blocks, then the by-id hash state. */
#include "hash/hmac_core.h"

namespace {

// Runs HMAC in one flat block of bytes whose hash state sits at a fixed offset, so duplicating or
// packing a context is a single copy of HMAC_SIZE bytes. Init starts the embedded hash and sets
// the key, Update feeds the message to that hash, and Final produces the tag from the hash and the
// stored pads. GetTag and Message reuse those three on a stack context and purge it afterwards.
// With 4-byte pointers the size is 260 + 228 = 488.
enum { HMAC_SIZE = HM_HASH + HS_SIZE };

// The adapters give the typed hash calls a void pointer signature, so that cpHmacSetKey and
// cpHmacFinish can drive the state through kOps.
QelStatusCode hsUpdate(const uint8_t* pSrc, int len, void* hs) { return qelsHashUpdate(pSrc, len, (_cpHashCtx*)hs); }
QelStatusCode hsFinal(uint8_t* pMD, void* hs) { return qelsHashFinal(pMD, (_cpHashCtx*)hs); }
const cpHmacHashOps kOps = {hsUpdate, hsFinal};

// Only the id tells a set-up context from other memory, so the calls on an existing context test
// it before using anything else in there.
QEL_INLINE bool ctxOk(const uint8_t* ctx) { return cpLoad32(ctx + HM_ID) == QEL_HMAC_ID; }
// The context head keeps no algorithm of its own; the embedded state's field is the one record of
// it.
QEL_INLINE int32_t algOf(const uint8_t* ctx) { return (int32_t)cpLoad32(ctx + HM_HASH + HS_ALG); }

}  // namespace

QelStatusCode qelsHMAC_GetSize(int* pSize)
{
    if (!pSize)
        return qelStsNullPtrErr;
    *pSize = HMAC_SIZE;
    return qelStsNoErr;
}

QelStatusCode qelsHMAC_Init(const uint8_t* pKey, int keyLen, _cpHMACCtx* pCtx, QelHashAlgorithm hashAlg)
{
    // Zero means an unsupported id; from here on the returned value, not hashAlg, indexes the
    // attribute table.
    int32_t alg = cpValidHashAlg(hashAlg);
    if (!alg)
        return qelStsNotSupportedModeErr;
    // A null key is refused even when keyLen is 0.
    if (!pCtx || !pKey)
        return qelStsNullPtrErr;
    if (keyLen < 0)
        return qelStsLengthErr;

    uint8_t* ctx = (uint8_t*)pCtx;
    qelsHashInit((_cpHashCtx*)(ctx + HM_HASH), alg);
    // The block buffer inside the hash state is passed as well, because key bytes hashed through
    // the state can remain there.
    cpHmacSetKey(ctx, ctx + HM_HASH, ctx + HM_HASH + HS_BLOCK, &kOps, pKey, keyLen, cpHashAlgAttr[alg].blockBytes,
                 cpHashAlgAttr[alg].digestBytes);
    return qelStsNoErr;
}

QelStatusCode qelsHMAC_Update(const uint8_t* pSrc, int len, _cpHMACCtx* pCtx)
{
    if (!pCtx)
        return qelStsNullPtrErr;
    uint8_t* ctx = (uint8_t*)pCtx;
    if (!ctxOk(ctx))
        return qelStsContextMatchErr;
    if (len < 0)
        return qelStsLengthErr;
    // An empty piece succeeds before pSrc is looked at, so null with length 0 is accepted, while a
    // negative length fails whatever pSrc is.
    if (len == 0)
        return qelStsNoErr;
    if (!pSrc)
        return qelStsNullPtrErr;
    return qelsHashUpdate(pSrc, len, (_cpHashCtx*)(ctx + HM_HASH));
}

QelStatusCode qelsHMAC_Final(uint8_t* pMD, int mdLen, _cpHMACCtx* pCtx)
{
    if (!pCtx)
        return qelStsNullPtrErr;
    uint8_t* ctx = (uint8_t*)pCtx;
    if (!ctxOk(ctx))
        return qelStsContextMatchErr;
    if (!pMD)
        return qelStsNullPtrErr;
    int32_t alg = algOf(ctx);
    // An id that cpValidHashAlg rejects selects row 0, which keeps this lookup inside the table.
    int D = cpHashAlgAttr[cpValidHashAlg(alg)].digestBytes;
    if (mdLen < 1 || mdLen > D)
        return qelStsLengthErr;
    return cpHmacFinish(ctx, ctx + HM_HASH, &kOps, pMD, mdLen, cpHashAlgAttr[alg].blockBytes, D);
}

QelStatusCode qelsHMAC_GetTag(uint8_t* pMD, int mdLen, const _cpHMACCtx* pCtx)
{
    if (!pCtx)
        return qelStsNullPtrErr;
    if (!ctxOk((const uint8_t*)pCtx))
        return qelStsContextMatchErr;
    if (!pMD)
        return qelStsNullPtrErr;
    // Final changes the hash state, so it runs on a copy and the caller can go on adding to the
    // same message.
    alignas(16) uint8_t copy[HMAC_SIZE];
    memcpy(copy, pCtx, HMAC_SIZE);
    QelStatusCode sts = qelsHMAC_Final(pMD, mdLen, (_cpHMACCtx*)copy);
    // The copy holds the pads, and a pad is the key XORed with a constant, so it is as secret as
    // the key.
    PurgeBlock(copy, sizeof(copy));
    return sts;
}

QelStatusCode qelsHMAC_Message(const uint8_t* pMsg, int msgLen, const uint8_t* pKey, int keyLen, uint8_t* pMD,
                               int mdLen, QelHashAlgorithm hashAlg)
{
    int32_t alg = cpValidHashAlg(hashAlg);
    if (!alg)
        return qelStsNotSupportedModeErr;
    if (!pKey)
        return qelStsNullPtrErr;
    if (keyLen < 0 || msgLen < 0)
        return qelStsLengthErr;
    if (msgLen > 0 && !pMsg)
        return qelStsNullPtrErr;
    if (!pMD)
        return qelStsNullPtrErr;
    // Checked before any hashing, so a bad tag length costs no work and leaves pMD untouched.
    if (mdLen < 1 || mdLen > cpHashAlgAttr[alg].digestBytes)
        return qelStsLengthErr;

    alignas(16) uint8_t local[HMAC_SIZE];
    _cpHMACCtx* ctx = (_cpHMACCtx*)local;
    QelStatusCode sts = qelsHMAC_Init(pKey, keyLen, ctx, alg);
    if (sts == qelStsNoErr)
        sts = qelsHMAC_Update(pMsg, msgLen, ctx);
    if (sts == qelStsNoErr)
        sts = qelsHMAC_Final(pMD, mdLen, ctx);
    PurgeBlock(local, sizeof(local));
    return sts;
}

QelStatusCode qelsHMAC_Duplicate(const _cpHMACCtx* pSrcCtx, _cpHMACCtx* pDstCtx)
{
    if (!pSrcCtx || !pDstCtx)
        return qelStsNullPtrErr;
    if (!ctxOk((const uint8_t*)pSrcCtx))
        return qelStsContextMatchErr;
    // The state holds no pointer into itself, so the bytes are valid at any address. The target
    // needs no earlier Init.
    memcpy(pDstCtx, pSrcCtx, HMAC_SIZE);
    return qelStsNoErr;
}

QelStatusCode qelsHMAC_Pack(const _cpHMACCtx* pCtx, uint8_t* pBuffer, int bufSize)
{
    if (!pCtx || !pBuffer)
        return qelStsNullPtrErr;
    if (!ctxOk((const uint8_t*)pCtx))
        return qelStsContextMatchErr;
    // With 4-byte pointers a buffer of 487 bytes is refused and 488 is enough.
    if (bufSize < HMAC_SIZE)
        return qelStsNoMemErr;
    memcpy(pBuffer, pCtx, HMAC_SIZE);
    return qelStsNoErr;
}

QelStatusCode qelsHMAC_Unpack(const uint8_t* pBuffer, _cpHMACCtx* pCtx)
{
    if (!pCtx || !pBuffer)
        return qelStsNullPtrErr;
    uint8_t* ctx = (uint8_t*)pCtx;
    /* the embedded hash image is checked and gets this library's kernel and constants */
    if (!cpHashUnpackChecked(pBuffer + HM_HASH, ctx + HM_HASH))
        return qelStsContextMatchErr;
    // The head goes in last, so a refused hash image leaves the context's id and pads as they
    // were.
    memcpy(ctx, pBuffer, HM_HASH);
    return qelStsNoErr;
}
