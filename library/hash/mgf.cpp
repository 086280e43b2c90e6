/* Mask generation MGF1 of PKCS #1 (RFC 8017, B.2.1): the mask is
 * H(seed || C) || H(seed || C+1) || ... cut to its length, C a 32-bit big-endian counter
 * starting at 0 (MGF2: at 1). One routine serves the hash by id and by method record. */
#include "hash/hash_internal.h"

namespace {

/* After the form's own checks. The loop runs on the bytes still to write, so every length up
 * to INT_MAX is handled without an overflowing sum. */
QelStatusCode generate(const cpHashOps* h, const uint8_t* pSeed, int seedLen, uint8_t* pMask, int maskLen,
                       uint32_t counter)
{
    if (seedLen < 0 || maskLen < 0)
        return qelStsLengthErr;
    if (!pSeed)
        seedLen = 0;

    const int D = h->digestBytes;
    alignas(16) uint8_t state[QEL_HASH_OPS_STATE_BYTES];
    alignas(16) uint8_t md[QEL_HASH_MAX_STATE];
    cpHashOpsInit(h, state);
    for (int left = maskLen; left > 0; counter++) {
        uint8_t c[4];
        cpStoreBE32(c, counter);
        cpHashOpsUpdate(h, pSeed, seedLen, state);
        cpHashOpsUpdate(h, c, 4, state);
        if (left >= D) {
            cpHashOpsFinal(h, pMask, state);
            pMask += D;
            left -= D;
        } else {
            cpHashOpsFinal(h, md, state);
            memcpy(pMask, md, (size_t)left);
            left = 0;
        }
    }
    PurgeBlock(md, sizeof(md));
    PurgeBlock(state, sizeof(state));
    return qelStsNoErr;
}

QelStatusCode mgfByMethod(const uint8_t* pSeed, int seedLen, uint8_t* pMask, int maskLen,
                          const _cpHashMethodRecord* pMethod, uint32_t firstCounter)
{
    if (!pMask || !pMethod)
        return qelStsNullPtrErr;
    cpHashOps h;
    cpHashOpsByMethod(&h, pMethod);
    return generate(&h, pSeed, seedLen, pMask, maskLen, firstCounter);
}

}  // namespace

QelStatusCode qelsMGF(const uint8_t* pSeed, int seedLen, uint8_t* pMask, int maskLen, QelHashAlgorithm hashAlg)
{
    cpHashOps h;
    if (!cpHashOpsById(&h, hashAlg))
        return qelStsNotSupportedModeErr;
    if (!pMask)
        return qelStsNullPtrErr;
    return generate(&h, pSeed, seedLen, pMask, maskLen, 0);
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
