/* Points from random bits and from messages: a random point of the curve (of the subgroup when
 * one is set) and one attempt at hashing a header and a message to a point, both brought into
 * the subgroup by the cofactor. */
#include <string.h>
#include "ecc/gfpec.h"
#include "hash/hash_internal.h"
#include "modular/window_walk.h"

/* Draws of a random abscissa before a prime-field curve gives up: each finds a point with
 * probability about 1/2, so a working generator never gets here. */
#define GFEC_RANDOM_DRAWS 128

namespace {

/* The steps of the binary method on points: the accumulator is P itself, the base a copy. */
struct gfecBinarySteps {
    _cpGFpEC* ec;
    _cpGFpECPoint* acc;
    const _cpGFpECPoint* base;
    void square() { gfec_DblPoint(acc, acc, ec); }
    void multiplyBase() { gfec_AddPoint(acc, acc, base, ec); }
};

}  // namespace

/* P = h*P for the context's cofactor h. The cofactor is public and may be longer than the order,
 * so it is walked over its own bit length, not through the order-sized scalar buffers. */
static void mulByCofactor(_cpGFpECPoint* pP, _cpGFpEC* ec)
{
    const int n = gfecElemLen(ec);
    const int hLen = cpTrimLen_BNU(ec->pCofactor, n);
    if (hLen == 1 && ec->pCofactor[0] <= 1) {
        if (ec->pCofactor[0] == 0) {
            memset(pP->pData, 0, 4 * (size_t)ec->pointLen);
            pP->flags = 0;
        }
        return;
    }
    _cpGFpECPoint base = {GFPEC_POINT_ID, pP->flags, n, gfecPoolTake(ec, 1)};
    memcpy(base.pData, pP->pData, 4 * (size_t)ec->pointLen);
    gfecBinarySteps steps = {ec, pP, &base};
    gsBinaryWalk(steps, ec->pCofactor, hLen);
    gfecPoolRelease(ec, 1);
}

/* Over GF(p^d): k*G for a k of orderBits + 128 random bits reduced modulo the order. */
static QelStatusCode randomMultipleOfG(_cpGFpECPoint* pPoint, _cpGFpEC* ec, QelRandomBitsFunc rndFunc,
                                       void* pRndParam, uint8_t* pScratch)
{
    gsModEngine* e = gfecEngine(ec);
    const gsModEngine* oe = ec->pOrderEngine;
    const int bits = ec->orderBits + 128;
    const int words = cpWordsOf(bits);
    /* one word more: the division shifts the dividend up by one word */
    const int k = (words + 1 + e->peLen - 1) / e->peLen;
    uint32_t* t = gsPoolTake(e, k);
    memset(t, 0, 4 * (size_t)(words + 1));
    QelStatusCode sts = qelStsErr;
    if (rndFunc(t, bits, pRndParam) == qelStsNoErr) {
        const int len = cpDiv_BNU32(NULL, NULL, t, words, oe->pModulus, oe->modLen);
        const _cpGFpECPoint g = gfecStoredPoint(ec->pG, ec);
        gfec_MulPoint(pPoint, &g, t, len, ec, pScratch);
        sts = qelStsNoErr;
    }
    cpCtWipe(t, 4 * (size_t)(words + 1));
    gsPoolRelease(e, k);
    return sts;
}

QelStatusCode qelsGFpECSetPointRandom(_cpGFpECPoint* pPoint, _cpGFpEC* pEC, QelRandomBitsFunc rndFunc,
                                      void* pRndParam, uint8_t* pScratch)
{
    if (!pPoint || !pEC || !pScratch)
        return qelStsNullPtrErr;
    _cpGFpEC* ec = ECP_STATE(pEC);
    if (!ECP_VALID(ec) || !ECP_POINT_VALID(pPoint))
        return qelStsContextMatchErr;
    if (pPoint->elemLen != gfecElemLen(ec))
        return qelStsOutOfRangeErr;
    if (!rndFunc || !pRndParam)
        return qelStsNullPtrErr;

    gsModEngine* e = gfecEngine(ec);
    if (GFP_IS_EXTENSION(e)) {
        if (!ec->subgroup)
            return qelStsContextMatchErr;
        return randomMultipleOfG(pPoint, ec, rndFunc, pRndParam, pScratch);
    }

    uint32_t* x = gsPoolTake(e, 1);
    QelStatusCode sts = qelStsErr;
    for (int draw = 0; draw < GFEC_RANDOM_DRAWS; draw++) {
        if (!cpGFpRand(x, e, rndFunc, pRndParam))
            break;
        if (gfec_MakePoint(pPoint, x, ec)) {
            sts = qelStsNoErr;
            break;
        }
    }
    gsPoolRelease(e, 1);
    if (sts == qelStsNoErr && ec->subgroup)
        mulByCofactor(pPoint, ec);
    return sts;
}

/* The point of the abscissa H(hdr || msg) mod p with an even stored y, times the cofactor when
 * `byCofactor` (a cofactor of 1 leaves it as it is). */
static QelStatusCode hashToPoint(const cpHashOps* h, uint32_t hdr, const uint8_t* pMsg, int msgLen,
                                 _cpGFpECPoint* pPoint, _cpGFpEC* ec, bool byCofactor)
{
    alignas(16) uint8_t state[QEL_HASH_OPS_STATE_BYTES];
    uint8_t digest[QEL_HASH_MAX_STATE];
    const uint8_t header[4] = {(uint8_t)(hdr >> 24), (uint8_t)(hdr >> 16), (uint8_t)(hdr >> 8), (uint8_t)hdr};
    cpHashOpsInit(h, state);
    QelStatusCode sts = cpHashOpsUpdate(h, header, 4, state);
    if (sts == qelStsNoErr)
        sts = cpHashOpsUpdate(h, pMsg, msgLen, state);
    if (sts == qelStsNoErr)
        sts = cpHashOpsFinal(h, digest, state);
    if (sts != qelStsNoErr)
        return sts;

    gsModEngine* e = gfecEngine(ec);
    const int n = e->modLen;
    uint32_t* x = gsPoolTake(e, 1);
    cpGFpSetDigest(x, digest, h->digestBytes, e);
    const int found = gfec_MakePoint(pPoint, x, ec);
    gsPoolRelease(e, 1);
    if (!found)
        return qelStsQuadraticNonResidueErr;
    uint32_t* y = pPoint->pData + n;
    if (y[0] & 1)
        cpGFpNeg(y, y, e);
    if (byCofactor)
        mulByCofactor(pPoint, ec);
    return qelStsNoErr;
}

/* The checks after those of the hash: the length, the pointers, the context, a prime field, the
 * point. */
static QelStatusCode hashTargetChecks(const uint8_t* pMsg, int msgLen, const _cpGFpECPoint* pPoint,
                                      const _cpGFpEC* pEC, const uint8_t* pScratch, _cpGFpEC** pCurve)
{
    if (msgLen < 0)
        return qelStsLengthErr;
    if ((msgLen && !pMsg) || !pPoint || !pEC || !pScratch)
        return qelStsNullPtrErr;
    _cpGFpEC* ec = ECP_STATE((_cpGFpEC*)pEC);
    if (!ECP_VALID(ec))
        return qelStsContextMatchErr;
    if (GFP_IS_EXTENSION(gfecEngine(ec)))
        return qelStsBadArgErr;
    if (!ECP_POINT_VALID(pPoint))
        return qelStsContextMatchErr;
    if (pPoint->elemLen != gfecElemLen(ec))
        return qelStsOutOfRangeErr;
    *pCurve = ec;
    return qelStsNoErr;
}

QelStatusCode qelsGFpECSetPointHash(uint32_t hdr, const uint8_t* pMsg, int msgLen, _cpGFpECPoint* pPoint,
                                    _cpGFpEC* pEC, QelHashAlgorithm hashID, uint8_t* pScratch)
{
    cpHashOps h;
    if (!cpHashOpsById(&h, (int32_t)hashID))
        return qelStsNotSupportedModeErr;
    _cpGFpEC* ec;
    QelStatusCode sts = hashTargetChecks(pMsg, msgLen, pPoint, pEC, pScratch, &ec);
    if (sts != qelStsNoErr)
        return sts;
    return hashToPoint(&h, hdr, pMsg, msgLen, pPoint, ec, ec->subgroup != 0);
}

QelStatusCode qelsGFpECSetPointHash_rmf(uint32_t hdr, const uint8_t* pMsg, int msgLen, _cpGFpECPoint* pPoint,
                                        _cpGFpEC* pEC, const _cpHashMethodRecord* pMethod, uint8_t* pScratch)
{
    if (!pMethod)
        return qelStsNullPtrErr;
    _cpGFpEC* ec;
    QelStatusCode sts = hashTargetChecks(pMsg, msgLen, pPoint, pEC, pScratch, &ec);
    if (sts != qelStsNoErr)
        return sts;
    cpHashOps h;
    cpHashOpsByMethod(&h, pMethod);
    return hashToPoint(&h, hdr, pMsg, msgLen, pPoint, ec, ec->subgroup != 0);
}
