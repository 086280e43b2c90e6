/* The generic hash by algorithm id. The state lies at the caller's address as it is, so every
 * field is read and written with unaligned loads and stores. */
#include "hash/hash_state.h"

namespace {

QEL_INLINE cpDigestOrder digestOrder(int32_t alg)
{
    if (alg == qelHashAlgorithm_MD5)
        return cpDigestLE32;
    return (cpHashAlgAttr[alg].blockBytes == 128) ? cpDigestBE64 : cpDigestBE32;
}

QEL_INLINE bool stateOk(const uint8_t* st) { return cpLoad32(st + HS_ID) == QEL_HASH_STATE_ID; }

/* Pads what the state holds into a local tail and compresses it into `hash` (a copy of the
 * state's hash words); the state itself is only read. */
void finishLocal(const uint8_t* st, uint8_t* hash)
{
    int32_t alg = (int32_t)cpLoad32(st + HS_ALG);
    const cpHashAttrRow* attr = &cpHashAlgAttr[alg];
    cpHashCompressFunc fn = (cpHashCompressFunc)cpLoadPtr(st + HS_FUNC);
    const void* consts = cpLoadPtr(st + HS_CONSTS);

    alignas(16) uint8_t tail[2 * QEL_HASH_MAX_BLOCK];
    memcpy(hash, st + HS_HASH, (size_t)attr->stateBytes);
    int n = cpHashPadTail(tail, st + HS_BLOCK, (int)cpLoad32(st + HS_BUFFERED), attr->blockBytes,
                          attr->lengthFieldBytes, alg == qelHashAlgorithm_MD5, cpLoad64(st + HS_LO),
                          cpLoad64(st + HS_HI));
    fn(hash, tail, n, consts);
    PurgeBlock(tail, sizeof(tail));
}

}  // namespace

void cpReInitHash(uint8_t* pState, int32_t alg)
{
    cpStore64(pState + HS_LO, 0);
    cpStore64(pState + HS_HI, 0);
    cpStore32(pState + HS_BUFFERED, 0);
    memcpy(pState + HS_HASH, cpHashIV[alg], (size_t)cpHashAlgAttr[alg].stateBytes);
}

void cpInitHash(uint8_t* pState, int32_t alg)
{
    cpStorePtr(pState + HS_FUNC, (const void*)cpHashProcFunc[alg]);
    cpStorePtr(pState + HS_CONSTS, cpHashProcFuncOpt[alg]);
    cpReInitHash(pState, alg);
}

bool cpHashUnpackChecked(const uint8_t* pImage, uint8_t* pState)
{
    int32_t alg = (int32_t)cpLoad32(pImage + HS_ALG);
    if (cpValidHashAlg(alg) != alg || alg == 0)
        return false;
    if (cpLoad32(pImage + HS_BUFFERED) >= (uint32_t)cpHashAlgAttr[alg].blockBytes)
        return false;
    memcpy(pState, pImage, HS_SIZE);
    /* the code and table addresses come from this library, never from the image */
    cpStorePtr(pState + HS_FUNC, (const void*)cpHashProcFunc[alg]);
    cpStorePtr(pState + HS_CONSTS, cpHashProcFuncOpt[alg]);
    return true;
}

QelStatusCode qelsHashGetSize(int* pSize)
{
    if (!pSize)
        return qelStsNullPtrErr;
    *pSize = HS_SIZE;
    return qelStsNoErr;
}

QelStatusCode qelsHashInit(_cpHashCtx* pState, QelHashAlgorithm hashAlg)
{
    int32_t alg = cpValidHashAlg(hashAlg);
    if (!alg)
        return qelStsNotSupportedModeErr;
    if (!pState)
        return qelStsNullPtrErr;
    uint8_t* st = (uint8_t*)pState;
    cpStore32(st + HS_ID, QEL_HASH_STATE_ID);
    cpStore32(st + HS_ALG, (uint32_t)alg);
    cpInitHash(st, alg);
    return qelStsNoErr;
}

QelStatusCode qelsHashUpdate(const uint8_t* pSrc, int len, _cpHashCtx* pState)
{
    if (!pState)
        return qelStsNullPtrErr;
    uint8_t* st = (uint8_t*)pState;
    if (!stateOk(st))
        return qelStsContextMatchErr;
    if (len == 0)
        return qelStsNoErr;
    if (!pSrc)
        return qelStsNullPtrErr;
    if (len < 0)
        return qelStsLengthErr;

    int32_t alg = (int32_t)cpLoad32(st + HS_ALG);
    const cpHashAttrRow* attr = &cpHashAlgAttr[alg];

    /* new 128-bit total, refused above the algorithm's maximum */
    uint64_t lo = cpLoad64(st + HS_LO), hi = cpLoad64(st + HS_HI);
    uint64_t newLo = lo + (uint64_t)len;
    uint64_t newHi = hi + (newLo < lo);
    const uint32_t* m = attr->maxMessageBytes;
    uint64_t maxLo = (uint64_t)m[1] << 32 | m[0], maxHi = (uint64_t)m[3] << 32 | m[2];
    if (newHi > maxHi || (newHi == maxHi && newLo > maxLo))
        return qelStsLengthErr;

    cpHashCompressFunc fn = (cpHashCompressFunc)cpLoadPtr(st + HS_FUNC);
    const void* consts = cpLoadPtr(st + HS_CONSTS);
    const int B = attr->blockBytes;
    int buffered = (int)cpLoad32(st + HS_BUFFERED);

    if (buffered > 0) {
        int n = (B - buffered < len) ? B - buffered : len;
        memcpy(st + HS_BLOCK + buffered, pSrc, (size_t)n);
        buffered += n;
        if (buffered == B) {
            fn(st + HS_HASH, st + HS_BLOCK, B, consts);
            buffered = 0;
        }
        pSrc += n;
        len -= n;
    }
    int whole = len - len % B;
    if (whole > 0) {
        fn(st + HS_HASH, pSrc, whole, consts);
        pSrc += whole;
        len -= whole;
    }
    if (len > 0) {
        memcpy(st + HS_BLOCK, pSrc, (size_t)len);
        buffered += len;
    }
    cpStore32(st + HS_BUFFERED, (uint32_t)buffered);
    cpStore64(st + HS_LO, newLo);
    cpStore64(st + HS_HI, newHi);
    return qelStsNoErr;
}

QelStatusCode qelsHashFinal(uint8_t* pMD, _cpHashCtx* pState)
{
    if (!pMD || !pState)
        return qelStsNullPtrErr;
    uint8_t* st = (uint8_t*)pState;
    if (!stateOk(st))
        return qelStsContextMatchErr;

    int32_t alg = (int32_t)cpLoad32(st + HS_ALG);
    alignas(16) uint8_t hash[QEL_HASH_MAX_STATE];
    finishLocal(st, hash);
    cpHashEncodeDigest(pMD, hash, cpHashAlgAttr[alg].digestBytes, digestOrder(alg));
    PurgeBlock(hash, sizeof(hash));
    cpReInitHash(st, alg);
    return qelStsNoErr;
}

QelStatusCode qelsHashGetTag(uint8_t* pTag, int tagLen, const _cpHashCtx* pState)
{
    if (!pTag || !pState)
        return qelStsNullPtrErr;
    const uint8_t* st = (const uint8_t*)pState;
    if (!stateOk(st))
        return qelStsContextMatchErr;
    int32_t alg = (int32_t)cpLoad32(st + HS_ALG);
    if (tagLen < 1 || tagLen > cpHashAlgAttr[alg].digestBytes)
        return qelStsLengthErr;

    alignas(16) uint8_t hash[QEL_HASH_MAX_STATE];
    finishLocal(st, hash);
    cpHashEncodeDigest(pTag, hash, tagLen, digestOrder(alg));
    PurgeBlock(hash, sizeof(hash));
    return qelStsNoErr;
}

QelStatusCode qelsHashMessage(const uint8_t* pMsg, int len, uint8_t* pMD, QelHashAlgorithm hashAlg)
{
    int32_t alg = cpValidHashAlg(hashAlg);
    if (!alg)
        return qelStsNotSupportedModeErr;
    if (!pMD)
        return qelStsNullPtrErr;
    if (len < 0)
        return qelStsLengthErr;
    if (len > 0 && !pMsg)
        return qelStsNullPtrErr;

    const cpHashAttrRow* attr = &cpHashAlgAttr[alg];
    cpHashCompressFunc fn = cpHashProcFunc[alg];
    const void* consts = cpHashProcFuncOpt[alg];
    alignas(16) uint8_t hash[QEL_HASH_MAX_STATE];
    alignas(16) uint8_t tail[2 * QEL_HASH_MAX_BLOCK];
    memcpy(hash, cpHashIV[alg], (size_t)attr->stateBytes);

    int whole = len - len % attr->blockBytes;
    if (whole > 0)
        fn(hash, pMsg, whole, consts);
    int n = cpHashPadTail(tail, pMsg + whole, len - whole, attr->blockBytes, attr->lengthFieldBytes,
                          alg == qelHashAlgorithm_MD5, (uint64_t)len, 0);
    fn(hash, tail, n, consts);
    cpHashEncodeDigest(pMD, hash, attr->digestBytes, digestOrder(alg));

    PurgeBlock(hash, sizeof(hash));
    PurgeBlock(tail, sizeof(tail));
    return qelStsNoErr;
}

QelStatusCode qelsHashDuplicate(const _cpHashCtx* pSrcState, _cpHashCtx* pDstState)
{
    if (!pSrcState || !pDstState)
        return qelStsNullPtrErr;
    if (!stateOk((const uint8_t*)pSrcState))
        return qelStsContextMatchErr;
    memcpy(pDstState, pSrcState, HS_SIZE);
    return qelStsNoErr;
}

QelStatusCode qelsHashPack(const _cpHashCtx* pState, uint8_t* pBuffer, int bufSize)
{
    if (!pState || !pBuffer)
        return qelStsNullPtrErr;
    if (!stateOk((const uint8_t*)pState))
        return qelStsContextMatchErr;
    if (bufSize < HS_SIZE)
        return qelStsNoMemErr;
    memcpy(pBuffer, pState, HS_SIZE);
    return qelStsNoErr;
}

QelStatusCode qelsHashUnpack(const uint8_t* pBuffer, _cpHashCtx* pState)
{
    if (!pState || !pBuffer)
        return qelStsNullPtrErr;
    /* the image's stateId is taken as it is; its algorithm and buffered count are checked */
    if (!cpHashUnpackChecked(pBuffer, (uint8_t*)pState))
        return qelStsContextMatchErr;
    return qelStsNoErr;
}
