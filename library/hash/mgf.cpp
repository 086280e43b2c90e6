/* Mask generation MGF1 of PKCS #1 (RFC 8017, B.2.1): the mask is
 * H(seed || C) || H(seed || C+1) || ... cut to its length, C a 32-bit big-endian counter
 * starting at 0 (MGF2: at 1). */
#include "hash/hash_state.h"

namespace {

/* The generic hash state the mask is made with. */
typedef struct {
    QelStatusCode (*update)(const uint8_t* pSrc, int len, void* pState);
    QelStatusCode (*final)(uint8_t* pMD, void* pState);
} cpMgfHashOps;

QelStatusCode idUpdate(const uint8_t* pSrc, int len, void* st) { return qelsHashUpdate(pSrc, len, (_cpHashCtx*)st); }
QelStatusCode idFinal(uint8_t* pMD, void* st) { return qelsHashFinal(pMD, (_cpHashCtx*)st); }
QelStatusCode rmfUpdate(const uint8_t* pSrc, int len, void* st) { return qelsHashUpdate_rmf(pSrc, len, (_cpHashCtx_rmf*)st); }
QelStatusCode rmfFinal(uint8_t* pMD, void* st) { return qelsHashFinal_rmf(pMD, (_cpHashCtx_rmf*)st); }
const cpMgfHashOps kIdOps = {idUpdate, idFinal};
const cpMgfHashOps kRmfOps = {rmfUpdate, rmfFinal};

void generate(const cpMgfHashOps* ops, void* pState, int digestBytes, const uint8_t* pSeed, int seedLen,
              uint8_t* pMask, int maskLen, uint32_t counter)
{
    alignas(16) uint8_t md[QEL_HASH_MAX_STATE];
    for (int n = 0; n < maskLen; n += digestBytes, counter++) {
        uint8_t c[4];
        cpStoreBE32(c, counter);
        ops->update(pSeed, seedLen, pState);
        ops->update(c, 4, pState);
        if (n + digestBytes <= maskLen) {
            ops->final(pMask + n, pState);
        } else {
            ops->final(md, pState);
            memcpy(pMask + n, md, (size_t)(maskLen - n));
        }
    }
    PurgeBlock(md, sizeof(md));
}

QelStatusCode mgfByMethod(const uint8_t* pSeed, int seedLen, uint8_t* pMask, int maskLen,
                          const _cpHashMethodRecord* pMethod, uint32_t firstCounter)
{
    if (!pMask || !pMethod)
        return qelStsNullPtrErr;
    if (seedLen < 0 || maskLen < 0)
        return qelStsLengthErr;

    alignas(16) uint8_t state[RS_SIZE];
    qelsHashInit_rmf((_cpHashCtx_rmf*)state, pMethod);
    if (!pSeed)
        seedLen = 0;
    generate(&kRmfOps, state, pMethod->digestBytes, pSeed, seedLen, pMask, maskLen, firstCounter);
    PurgeBlock(state, sizeof(state));
    return qelStsNoErr;
}

}  // namespace

QelStatusCode qelsMGF(const uint8_t* pSeed, int seedLen, uint8_t* pMask, int maskLen, QelHashAlgorithm hashAlg)
{
    int32_t alg = cpValidHashAlg(hashAlg);
    if (!alg)
        return qelStsNotSupportedModeErr;
    if (!pMask)
        return qelStsNullPtrErr;
    if (seedLen < 0 || maskLen < 0)
        return qelStsLengthErr;

    alignas(16) uint8_t state[HS_SIZE];
    qelsHashInit((_cpHashCtx*)state, alg);
    if (!pSeed)
        seedLen = 0;
    generate(&kIdOps, state, cpHashAlgAttr[alg].digestBytes, pSeed, seedLen, pMask, maskLen, 0);
    PurgeBlock(state, sizeof(state));
    return qelStsNoErr;
}

QelStatusCode qelsMGF1_rmf(const uint8_t* pSeed, int seedLen, uint8_t* pMask, int maskLen,
                           const _cpHashMethodRecord* pMethod)
{
    return mgfByMethod(pSeed, seedLen, pMask, maskLen, pMethod, 0);
}

QelStatusCode qelsMGF2_rmf(const uint8_t* pSeed, int seedLen, uint8_t* pMask, int maskLen,
                           const _cpHashMethodRecord* pMethod)
{
    return mgfByMethod(pSeed, seedLen, pMask, maskLen, pMethod, 1);
}
