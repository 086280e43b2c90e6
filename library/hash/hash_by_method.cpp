/* The generic hash driven by a hash method record: the state keeps the record and does all
 * algorithm work through its four functions, on the engine's absorb and padding routines. */
#include "hash/hash_state.h"

/* Where a method-record state lies for the caller's pointer, and the record it keeps. */
QEL_INLINE uint8_t* cpHashRmfPlace(void* p) { return cpAlignPtr<uint8_t>(p, 4); }
QEL_INLINE const uint8_t* cpHashRmfPlace(const void* p) { return cpAlignPtr<uint8_t>(p, 4); }
QEL_INLINE const _cpHashMethodRecord* cpHashRmfMethod(const uint8_t* pPlace)
{
    const void* v;
    memcpy(&v, pPlace + RS_METHOD, sizeof(v));
    return (const _cpHashMethodRecord*)v;
}

namespace {

/* Pads the rest of a message of lenHi * 2^64 + lenLo bytes with the record's length field and
 * compresses it into `hash`. */
void finishByMethod(const _cpHashMethodRecord* m, void* hash, const uint8_t* pRest, int restBytes, uint64_t lenLo,
                    uint64_t lenHi)
{
    alignas(16) uint8_t tail[2 * QEL_HASH_MAX_BLOCK];
    int n = cpHashPadTail(tail, pRest, restBytes, m->blockBytes, m->lengthFieldBytes);
    m->msgRep(tail + n - m->lengthFieldBytes, lenLo, lenHi);
    m->hashUpdate(hash, tail, n);
    PurgeBlock(tail, n);
}

/* The state's message finished into `hash`. */
void finishState(const _cpHashMethodRecord* m, const uint8_t* st, void* hash)
{
    finishByMethod(m, hash, st + RS_BLOCK, (int)cpLoad32(st + RS_BUFFERED), cpLoad64(st + RS_LO),
                   cpLoad64(st + RS_HI));
}

}  // namespace

/* Checks a method-record image (one of the library's records, buffered count inside its
 * block) and, when it is sound, copies it to the place pPlace. */
static bool cpHashRmfUnpackChecked(const uint8_t* pImage, uint8_t* pPlace)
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
    if (!cpHashStateOk(st))
        return qelStsContextMatchErr;
    bool done;
    QelStatusCode sts = cpHashUpdateArgs(pSrc, len, &done);
    if (done)
        return sts;

    const _cpHashMethodRecord* m = cpHashRmfMethod(st);
    uint64_t lo = cpLoad64(st + RS_LO);
    uint64_t newLo = lo + (uint64_t)len;
    cpStore64(st + RS_LO, newLo);
    cpStore64(st + RS_HI, cpLoad64(st + RS_HI) + (newLo < lo));

    const cpHashCompressor c = cpHashMethodCompressor(m);
    int buffered = cpHashAbsorb(&c, m->blockBytes, st + RS_HASH, st + RS_BLOCK, (int)cpLoad32(st + RS_BUFFERED),
                                pSrc, len);
    cpStore32(st + RS_BUFFERED, (uint32_t)buffered);
    return qelStsNoErr;
}

QelStatusCode qelsHashFinal_rmf(uint8_t* pMD, _cpHashCtx_rmf* pState)
{
    if (!pMD || !pState)
        return qelStsNullPtrErr;
    uint8_t* st = cpHashRmfPlace(pState);
    if (!cpHashStateOk(st))
        return qelStsContextMatchErr;

    const _cpHashMethodRecord* m = cpHashRmfMethod(st);
    finishState(m, st, st + RS_HASH);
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
    if (!cpHashStateOk(st))
        return qelStsContextMatchErr;
    if (!pTag)
        return qelStsNullPtrErr;
    const _cpHashMethodRecord* m = cpHashRmfMethod(st);
    if (tagLen < 1 || tagLen > m->digestBytes)
        return qelStsLengthErr;

    alignas(16) uint8_t hash[QEL_HASH_MAX_STATE];
    alignas(16) uint8_t digest[QEL_HASH_MAX_STATE];
    memcpy(hash, st + RS_HASH, sizeof(hash));
    finishState(m, st, hash);
    m->hashOctString(digest, hash);
    memcpy(pTag, digest, (size_t)tagLen);
    PurgeBlock(hash, sizeof(hash));
    PurgeBlock(digest, sizeof(digest));
    return qelStsNoErr;
}

QelStatusCode qelsHashMessage_rmf(const uint8_t* pMsg, int len, uint8_t* pMD, const _cpHashMethodRecord* pMethod)
{
    if (!pMethod)
        return qelStsNullPtrErr;
    QelStatusCode sts = cpHashDigestArgs(pMsg, len, pMD);
    if (sts != qelStsNoErr)
        return sts;

    alignas(16) uint8_t hash[QEL_HASH_MAX_STATE];
    pMethod->hashInit(hash);
    int whole = len - len % pMethod->blockBytes;
    if (whole > 0)
        pMethod->hashUpdate(hash, pMsg, whole);
    finishByMethod(pMethod, hash, pMsg + whole, len - whole, (uint64_t)len, 0);
    pMethod->hashOctString(pMD, hash);
    PurgeBlock(hash, sizeof(hash));
    return qelStsNoErr;
}

/* The method-record form for cpHashOps and HMAC. */
namespace {
uint8_t* placeByMethod(void* p) { return cpHashRmfPlace(p); }
QelStatusCode initByMethod(const cpHashOps* h, void* st) { return qelsHashInit_rmf((_cpHashCtx_rmf*)st, h->method); }
QelStatusCode updateByMethod(const uint8_t* pSrc, int len, void* st)
{
    return qelsHashUpdate_rmf(pSrc, len, (_cpHashCtx_rmf*)st);
}
QelStatusCode finalByMethod(uint8_t* pMD, void* st) { return qelsHashFinal_rmf(pMD, (_cpHashCtx_rmf*)st); }
QelStatusCode digestByMethod(const cpHashOps* h, const uint8_t* pMsg, int len, uint8_t* pMD)
{
    return qelsHashMessage_rmf(pMsg, len, pMD, h->method);
}
void opsByMethod(cpHashOps* h, const uint8_t* st) { cpHashOpsByMethod(h, cpHashRmfMethod(st)); }
}  // namespace

const cpHashForm cpHashFormByMethod = {RS_SIZE,       3,          RS_BLOCK,       placeByMethod,
                                       initByMethod,  updateByMethod, finalByMethod, digestByMethod,
                                       opsByMethod,   cpHashRmfUnpackChecked};

void cpHashOpsByMethod(cpHashOps* h, const _cpHashMethodRecord* pMethod)
{
    *h = {&cpHashFormByMethod, pMethod->algorithm, pMethod, pMethod->digestBytes, pMethod->blockBytes};
}
