/* The generic hash driven by a hash method record: the state keeps the record and does all
 * algorithm work through its four functions. */
#include "hash/hash_state.h"

namespace {

QEL_INLINE bool stateOk(const uint8_t* st) { return cpLoad32(st + RS_ID) == QEL_HASH_STATE_ID; }

/* The padded tail of what the state holds, compressed into `hash`. */
void absorbTail(const _cpHashMethodRecord* m, const uint8_t* st, uint8_t* hash)
{
    alignas(16) uint8_t tail[2 * QEL_HASH_MAX_BLOCK];
    int k = (int)cpLoad32(st + RS_BUFFERED);
    int n = (k < m->blockBytes - m->lengthFieldBytes) ? m->blockBytes : 2 * m->blockBytes;
    memcpy(tail, st + RS_BLOCK, (size_t)k);
    tail[k] = 0x80;
    memset(tail + k + 1, 0, (size_t)(n - k - 1));
    m->msgRep(tail + n - m->lengthFieldBytes, cpLoad64(st + RS_LO), cpLoad64(st + RS_HI));
    m->hashUpdate(hash, tail, n);
    PurgeBlock(tail, sizeof(tail));
}

}  // namespace

bool cpHashRmfUnpackChecked(const uint8_t* pImage, uint8_t* pPlace)
{
    /* the record address is the library's own, and the buffered count lies inside its block */
    const _cpHashMethodRecord* m = cpHashRmfMethod(pImage);
    if (!cpIsLibraryHashMethod(m))
        return false;
    if (cpLoad32(pImage + RS_BUFFERED) >= (uint32_t)m->blockBytes)
        return false;
    memcpy(pPlace, pImage, RS_SIZE);
    return true;
}

QelStatusCode qelsHashGetSize_rmf(int* pSize)
{
    if (!pSize)
        return qelStsNullPtrErr;
    *pSize = RS_SIZE + 3;
    return qelStsNoErr;
}

QelStatusCode qelsHashInit_rmf(_cpHashCtx_rmf* pState, const _cpHashMethodRecord* pMethod)
{
    if (!pState || !pMethod)
        return qelStsNullPtrErr;
    uint8_t* st = cpHashRmfPlace(pState);
    memset(st, 0, RS_SIZE);
    cpStorePtr(st + RS_METHOD, pMethod);
    cpStore32(st + RS_ID, QEL_HASH_STATE_ID);
    pMethod->hashInit(st + RS_HASH);
    return qelStsNoErr;
}

QelStatusCode qelsHashUpdate_rmf(const uint8_t* pSrc, int len, _cpHashCtx_rmf* pState)
{
    if (!pState)
        return qelStsNullPtrErr;
    uint8_t* st = cpHashRmfPlace(pState);
    if (!stateOk(st))
        return qelStsContextMatchErr;
    if (len < 0)
        return qelStsLengthErr;
    if (len == 0)
        return qelStsNoErr;
    if (!pSrc)
        return qelStsNullPtrErr;

    const _cpHashMethodRecord* m = cpHashRmfMethod(st);
    uint64_t lo = cpLoad64(st + RS_LO);
    uint64_t newLo = lo + (uint64_t)len;
    cpStore64(st + RS_LO, newLo);
    cpStore64(st + RS_HI, cpLoad64(st + RS_HI) + (newLo < lo));

    const int B = m->blockBytes;
    int buffered = (int)cpLoad32(st + RS_BUFFERED);
    if (buffered > 0) {
        int n = (B - buffered < len) ? B - buffered : len;
        memcpy(st + RS_BLOCK + buffered, pSrc, (size_t)n);
        buffered += n;
        if (buffered == B) {
            m->hashUpdate(st + RS_HASH, st + RS_BLOCK, B);
            buffered = 0;
        }
        pSrc += n;
        len -= n;
    }
    int whole = len - len % B;
    if (whole > 0) {
        m->hashUpdate(st + RS_HASH, pSrc, whole);
        pSrc += whole;
        len -= whole;
    }
    if (len > 0) {
        memcpy(st + RS_BLOCK, pSrc, (size_t)len);
        buffered += len;
    }
    cpStore32(st + RS_BUFFERED, (uint32_t)buffered);
    return qelStsNoErr;
}

QelStatusCode qelsHashFinal_rmf(uint8_t* pMD, _cpHashCtx_rmf* pState)
{
    if (!pMD || !pState)
        return qelStsNullPtrErr;
    uint8_t* st = cpHashRmfPlace(pState);
    if (!stateOk(st))
        return qelStsContextMatchErr;

    const _cpHashMethodRecord* m = cpHashRmfMethod(st);
    absorbTail(m, st, st + RS_HASH);
    m->hashOctString(pMD, st + RS_HASH);

    cpStore32(st + RS_BUFFERED, 0);
    cpStore64(st + RS_LO, 0);
    cpStore64(st + RS_HI, 0);
    m->hashInit(st + RS_HASH);
    return qelStsNoErr;
}

QelStatusCode qelsHashGetTag_rmf(uint8_t* pTag, int tagLen, const _cpHashCtx_rmf* pState)
{
    if (!pState)
        return qelStsNullPtrErr;
    const uint8_t* st = cpHashRmfPlace(pState);
    if (!stateOk(st))
        return qelStsContextMatchErr;
    if (!pTag)
        return qelStsNullPtrErr;
    const _cpHashMethodRecord* m = cpHashRmfMethod(st);
    if (tagLen < 1 || tagLen > m->digestBytes)
        return qelStsLengthErr;

    alignas(16) uint8_t hash[QEL_HASH_MAX_STATE];
    alignas(16) uint8_t digest[QEL_HASH_MAX_STATE];
    memcpy(hash, st + RS_HASH, sizeof(hash));
    absorbTail(m, st, hash);
    m->hashOctString(digest, hash);
    memcpy(pTag, digest, (size_t)tagLen);
    PurgeBlock(hash, sizeof(hash));
    PurgeBlock(digest, sizeof(digest));
    return qelStsNoErr;
}

QelStatusCode qelsHashMessage_rmf(const uint8_t* pMsg, int len, uint8_t* pMD, const _cpHashMethodRecord* pMethod)
{
    if (!pMethod || !pMD)
        return qelStsNullPtrErr;
    if (len < 0)
        return qelStsLengthErr;
    if (len > 0 && !pMsg)
        return qelStsNullPtrErr;

    const int B = pMethod->blockBytes, F = pMethod->lengthFieldBytes;
    alignas(16) uint8_t hash[QEL_HASH_MAX_STATE];
    alignas(16) uint8_t tail[2 * QEL_HASH_MAX_BLOCK];
    pMethod->hashInit(hash);
    int whole = len - len % B;
    if (whole > 0)
        pMethod->hashUpdate(hash, pMsg, whole);
    int k = len - whole;
    int n = (k < B - F) ? B : 2 * B;
    if (k > 0)
        memcpy(tail, pMsg + whole, (size_t)k);
    tail[k] = 0x80;
    memset(tail + k + 1, 0, (size_t)(n - k - 1));
    pMethod->msgRep(tail + n - F, (uint64_t)len, 0);
    pMethod->hashUpdate(hash, tail, n);
    pMethod->hashOctString(pMD, hash);

    PurgeBlock(hash, sizeof(hash));
    PurgeBlock(tail, sizeof(tail));
    return qelStsNoErr;
}

QelStatusCode qelsHashDuplicate_rmf(const _cpHashCtx_rmf* pSrcState, _cpHashCtx_rmf* pDstState)
{
    if (!pSrcState || !pDstState)
        return qelStsNullPtrErr;
    const uint8_t* src = cpHashRmfPlace(pSrcState);
    if (!stateOk(src))
        return qelStsContextMatchErr;
    memcpy(cpHashRmfPlace(pDstState), src, RS_SIZE);
    return qelStsNoErr;
}

QelStatusCode qelsHashPack_rmf(const _cpHashCtx_rmf* pState, uint8_t* pBuffer, int bufSize)
{
    if (!pState || !pBuffer)
        return qelStsNullPtrErr;
    const uint8_t* st = cpHashRmfPlace(pState);
    if (!stateOk(st))
        return qelStsContextMatchErr;
    if (bufSize < RS_SIZE + 3)
        return qelStsNoMemErr;
    memcpy(pBuffer, st, RS_SIZE);
    return qelStsNoErr;
}

QelStatusCode qelsHashUnpack_rmf(const uint8_t* pBuffer, _cpHashCtx_rmf* pState)
{
    if (!pState || !pBuffer)
        return qelStsNullPtrErr;
    if (!cpHashRmfUnpackChecked(pBuffer, cpHashRmfPlace(pState)))
        return qelStsContextMatchErr;
    return qelStsNoErr;
}
