/* The generic hash by algorithm id. The state lies at the caller's address as it is, so every
 * field is read and written with unaligned loads and stores. All algorithm work reads the
 * row of the state's working id. */
#include "hash/hash_state.h"

namespace {

QEL_INLINE const cpHashAttrRow* rowOf(const uint8_t* st) { return &cpHashAlgAttr[cpLoad32(st + HS_ALG)]; }

/* The state's message finished into `hash` (a copy of its hash words); the state is only read. */
void finishLocal(const uint8_t* st, uint8_t* hash)
{
    const cpHashAttrRow* alg = rowOf(st);
    memcpy(hash, st + HS_HASH, (size_t)alg->stateBytes);
    cpHashFinishRow(alg, hash, st + HS_BLOCK, (int)cpLoad32(st + HS_BUFFERED), cpLoad64(st + HS_LO),
                    cpLoad64(st + HS_HI));
}

}  // namespace

/* The kernel and constants of the working id (the state's record of them). */
static void setKernel(uint8_t* pState, QelHashAlgorithm alg)
{
    cpStorePtr(pState + HS_FUNC, (const void*)cpHashProcFunc[alg]);
    cpStorePtr(pState + HS_CONSTS, cpHashProcFuncOpt[alg]);
}

void cpReInitHash(_cpHashCtx* pState, QelHashAlgorithm alg)
{
    uint8_t* st = (uint8_t*)pState;
    cpStore64(st + HS_LO, 0);
    cpStore64(st + HS_HI, 0);
    cpStore32(st + HS_BUFFERED, 0);
    memcpy(st + HS_HASH, cpHashIV[alg], (size_t)cpHashAlgAttr[alg].stateBytes);
}

void cpInitHash(_cpHashCtx* pState, QelHashAlgorithm alg)
{
    setKernel((uint8_t*)pState, alg);
    cpReInitHash(pState, alg);
}

/* Checks a by-id image (known algorithm, buffered count inside the block) and, when it is
 * sound, copies it to pState with the kernel and constants taken from the library's tables. */
static bool cpHashUnpackChecked(const uint8_t* pImage, uint8_t* pState)
{
    int32_t alg = (int32_t)cpLoad32(pImage + HS_ALG);
    if (cpValidHashAlg(alg) != alg || alg == 0)
        return false;
    if (cpLoad32(pImage + HS_BUFFERED) >= (uint32_t)cpHashAlgAttr[alg].blockBytes)
        return false;
    memcpy(pState, pImage, HS_SIZE);
    /* the code and table addresses come from this library, never from the image */
    setKernel(pState, alg);
    return true;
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
    cpInitHash(pState, alg);
    return qelStsNoErr;
}

QelStatusCode qelsHashUpdate(const uint8_t* pSrc, int len, _cpHashCtx* pState)
{
    if (!pState)
        return qelStsNullPtrErr;
    uint8_t* st = (uint8_t*)pState;
    if (!cpHashStateOk(st))
        return qelStsContextMatchErr;
    if (len == 0)
        return qelStsNoErr;
    if (!pSrc)
        return qelStsNullPtrErr;
    if (len < 0)
        return qelStsLengthErr;

    const cpHashAttrRow* alg = rowOf(st);

    /* new 128-bit total, refused above the algorithm's maximum */
    uint64_t lo = cpLoad64(st + HS_LO), hi = cpLoad64(st + HS_HI);
    uint64_t newLo = lo + (uint64_t)len;
    uint64_t newHi = hi + (newLo < lo);
    const uint32_t* m = alg->maxMessageBytes;
    uint64_t maxLo = (uint64_t)m[1] << 32 | m[0], maxHi = (uint64_t)m[3] << 32 | m[2];
    if (newHi > maxHi || (newHi == maxHi && newLo > maxLo))
        return qelStsLengthErr;

    const cpHashCompressor c = cpHashRowCompressor(alg);
    int buffered = cpHashAbsorb(&c, alg->blockBytes, st + HS_HASH, st + HS_BLOCK, (int)cpLoad32(st + HS_BUFFERED),
                                pSrc, len);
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
    if (!cpHashStateOk(st))
        return qelStsContextMatchErr;

    alignas(16) uint8_t hash[QEL_HASH_MAX_STATE];
    finishLocal(st, hash);
    cpHashEncodeDigest(rowOf(st), pMD, hash, rowOf(st)->digestBytes);
    PurgeBlock(hash, sizeof(hash));
    cpReInitHash(pState, (QelHashAlgorithm)cpLoad32(st + HS_ALG));
    return qelStsNoErr;
}

QelStatusCode qelsHashGetTag(uint8_t* pTag, int tagLen, const _cpHashCtx* pState)
{
    if (!pTag || !pState)
        return qelStsNullPtrErr;
    const uint8_t* st = (const uint8_t*)pState;
    if (!cpHashStateOk(st))
        return qelStsContextMatchErr;
    if (tagLen < 1 || tagLen > rowOf(st)->digestBytes)
        return qelStsLengthErr;

    alignas(16) uint8_t hash[QEL_HASH_MAX_STATE];
    finishLocal(st, hash);
    cpHashEncodeDigest(rowOf(st), pTag, hash, tagLen);
    PurgeBlock(hash, sizeof(hash));
    return qelStsNoErr;
}

QelStatusCode qelsHashMessage(const uint8_t* pMsg, int len, uint8_t* pMD, QelHashAlgorithm hashAlg)
{
    int32_t id = cpValidHashAlg(hashAlg);
    if (!id)
        return qelStsNotSupportedModeErr;
    return cpHashRowDigest(&cpHashAlgAttr[id], pMsg, len, pMD);
}

/* The by-id form for cpHashOps and HMAC. */
namespace {
uint8_t* placeById(void* p) { return (uint8_t*)p; }
QelStatusCode initById(const cpHashOps* h, void* st) { return qelsHashInit((_cpHashCtx*)st, h->alg); }
QelStatusCode updateById(const uint8_t* pSrc, int len, void* st) { return qelsHashUpdate(pSrc, len, (_cpHashCtx*)st); }
QelStatusCode finalById(uint8_t* pMD, void* st) { return qelsHashFinal(pMD, (_cpHashCtx*)st); }
QelStatusCode digestById(const cpHashOps* h, const uint8_t* pMsg, int len, uint8_t* pMD)
{
    return qelsHashMessage(pMsg, len, pMD, h->alg);
}
void opsById(cpHashOps* h, const uint8_t* st) { cpHashOpsById(h, (int32_t)cpLoad32(st + HS_ALG)); }
}  // namespace

const cpHashForm cpHashFormById = {HS_SIZE,   0,          HS_BLOCK, placeById, initById, updateById,
                                   finalById, digestById, opsById,  cpHashUnpackChecked};

bool cpHashOpsById(cpHashOps* h, int32_t hashAlg)
{
    int32_t alg = cpValidHashAlg(hashAlg);
    *h = {&cpHashFormById, alg, nullptr, cpHashAlgAttr[alg].digestBytes, cpHashAlgAttr[alg].blockBytes};
    return alg != 0;
}
