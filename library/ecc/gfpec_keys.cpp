/* Key pairs and Diffie-Hellman on a curve with its subgroup set.
 *
 * The private key d is read in constant time by PublicKey, TstKeyPair and both shared-secret
 * functions: its range test, whether the product is at infinity and whether d*G is the given
 * public key come out as masks, the status and the verdict are chosen from them without a
 * branch and the outputs are written where the mask of success is set (every word either way).
 * Scalars live in the order engine's pool and are wiped before they go back. The peer's point of
 * a shared secret is public and is checked before use: a point of another curve would let the
 * product leak d modulo the small orders of that curve. */
#include <string.h>
#include "ecc/gfpec_schemes.h"
#include "bignum/bn_state.h"
#include "frame/constant_time_words.h"

/* Draws for a private key before the generator is taken to be broken. */
#define GFEC_KEY_DRAWS 128

namespace {

/* The curve with its subgroup: null → qelStsNullPtrErr, id or no subgroup → qelStsContextMatchErr. */
QelStatusCode curveOf(const _cpGFpEC* pEC, _cpGFpEC** pec)
{
    if (!pEC)
        return qelStsNullPtrErr;
    _cpGFpEC* ec = ECP_STATE((_cpGFpEC*)pEC);
    if (!ECP_VALID(ec) || !ec->subgroup)
        return qelStsContextMatchErr;
    *pec = ec;
    return qelStsNoErr;
}

QelStatusCode checkPoint(const _cpGFpECPoint* p)
{
    if (!p)
        return qelStsNullPtrErr;
    return ECP_POINT_VALID(p) ? qelStsNoErr : qelStsContextMatchErr;
}

/* Nothing taken from the order engine's pool is left with a secret in it. */
void releaseScalars(gsModEngine* oe, int count)
{
    gsPoolRelease(oe, count);
    gsPoolWipeFree(oe);
}

/* dw (orderLen words) := d where 0 < d < n, else 0, so that the product is made for every d
 * and an invalid d's is not kept; the mask of d valid. */
uint32_t privateKeyWords(uint32_t* dw, const _cpBigNum* d, _cpGFpEC* ec)
{
    const int orderLen = ec->pOrderEngine->modLen;
    const uint32_t valid = gfec_ScalarWords(dw, d, ec) & ~cpCtIsZeroWords(dw, orderLen);
    for (int i = 0; i < orderLen; i++)
        dw[i] &= valid;
    return valid;
}

/* The checks both shared-secret functions make, in order; then the peer's point (public). */
QelStatusCode checkSharing(const _cpBigNum* pD, const _cpGFpECPoint* pQ, _cpBigNum* pShare, _cpGFpEC* pEC,
                           const uint8_t* pScratch, _cpGFpEC** pec)
{
    if (!pEC || !pScratch)
        return qelStsNullPtrErr;
    QelStatusCode sts;
    if ((sts = curveOf(pEC, pec)) != qelStsNoErr || (sts = gfecCheckNumber(pD)) != qelStsNoErr ||
        (sts = checkPoint(pQ)) != qelStsNoErr || (sts = gfecCheckNumber(pShare)) != qelStsNoErr)
        return sts;
    _cpGFpEC* ec = *pec;
    const int n = gfecElemLen(ec);
    if (BN_STATE(pShare)->room < n)
        return qelStsRangeErr;
    if (pQ->elemLen != n)
        return qelStsOutOfRangeErr;
    if (BN_STATE(pD)->size > ec->pOrderEngine->modLen)
        return qelStsIvalidPrivateKey;
    if (gsIsZeroWords(pQ->pData + 2 * n, n))
        return qelStsShareKeyErr;
    if (!gfec_IsPointOnCurve(pQ, ec))
        return qelStsOutOfECErr;
    return qelStsNoErr;
}

/* share := x(s*Q) with s = d mod n, times the cofactor h mod n when asked (and h is not 1),
 * where that point is finite; the status without a branch. */
QelStatusCode sharedSecret(const _cpBigNum* pD, const _cpGFpECPoint* pQ, _cpBigNum* pShare, _cpGFpEC* pEC,
                           uint8_t* pScratch, bool withCofactor)
{
    _cpGFpEC* ec = NULL;
    QelStatusCode sts = checkSharing(pD, pQ, pShare, pEC, pScratch, &ec);
    if (sts != qelStsNoErr)
        return sts;
    const _cpBigNum* d = BN_STATE(pD);
    gsModEngine* oe = ec->pOrderEngine;
    gsModEngine* fe = gfecEngine(ec);
    const int n = fe->modLen;
    /* d mod n: the walk reads only the order's bits */
    uint32_t* s = gsPoolTake(oe, 1);
    gfec_ReduceOrder(s, d->number, d->size, 32 * d->size, ec);
    if (withCofactor && !(cpTrimLen_BNU(ec->pCofactor, n) == 1 && ec->pCofactor[0] == 1)) {
        uint32_t* h = gsPoolTake(oe, 1);
        gfec_ReduceOrder(h, ec->pCofactor, n, 32 * n, ec);
        gs_mont_encode(s, s, oe);
        gs_mont_mul(s, s, h, oe);
        gsPoolRelease(oe, 1);
    }
    uint32_t* x = gsPoolTake(fe, 1);
    const uint32_t finite = gfec_SharedAbscissa(x, s, pQ, ec, pScratch);
    gfec_PutNumberMasked(BN_STATE(pShare), x, n, finite);
    cpCtWipe(x, 4 * (size_t)n);
    gsPoolRelease(fe, 1);
    cpCtWipe(s, 4 * (size_t)oe->modLen);
    releaseScalars(oe, 1);
    return (QelStatusCode)cpCtSelect32(finite, (uint32_t)qelStsNoErr, (uint32_t)qelStsShareKeyErr);
}

/* The verdict on a public key Q (and on the pair, given d's words): finite, on the curve (a
 * twist's point can pass the order test too), of the subgroup's order, and d*G. Q is public and
 * decides by branches; d*G is compared in constant time and the verdict comes from the mask. */
int publicKeyVerdict(const uint32_t* dw, const _cpGFpECPoint* Q, _cpGFpEC* ec, uint8_t* pScratch)
{
    const gsModEngine* oe = ec->pOrderEngine;
    const int n = gfecElemLen(ec);
    if (gsIsZeroWords(Q->pData + 2 * n, n))
        return qelECCResult_PointAtInfinity;
    if (!gfec_IsPointOnCurve(Q, ec))
        return qelECCResult_InvalidPublicKey;
    uint32_t* data = gfecPoolTake(ec, 1);
    _cpGFpECPoint t = {GFPEC_POINT_ID, 0, n, data};
    int result = qelECCResult_Valid;
    gfec_MulPoint(&t, Q, oe->pModulus, oe->modLen, ec, pScratch, gfecOnCurve);
    if (!gsIsZeroWords(data + 2 * n, n)) {
        result = qelECCResult_InvalidPublicKey;
    } else if (dw) {
        gfec_MulBasePoint(&t, dw, oe->modLen, ec, pScratch);
        result = (int)cpCtSelect32(gfec_ComparePoint_sscm(&t, Q, ec), (uint32_t)qelECCResult_Valid,
                                   (uint32_t)qelECCResult_InvalidKeyPair);
    }
    cpCtWipe(data, 4 * (size_t)ec->pointLen);
    gfecPoolRelease(ec, 1);
    gfec_WipeFreePools(ec);
    return result;
}

}  // namespace

QelStatusCode qelsGFpECPrivateKey(_cpBigNum* pPrivate, const _cpGFpEC* pEC, QelRandomBitsFunc rndFunc, void* pRndParam)
{
    if (!pEC || !rndFunc)
        return qelStsNullPtrErr;
    _cpGFpEC* ec = NULL;
    QelStatusCode sts;
    if ((sts = curveOf(pEC, &ec)) != qelStsNoErr || (sts = gfecCheckNumber(pPrivate)) != qelStsNoErr)
        return sts;
    _cpBigNum* d = BN_STATE(pPrivate);
    const int bits = ec->orderBits;
    if (32 * d->room < bits)
        return qelStsSizeErr;

    gsModEngine* oe = ec->pOrderEngine;
    const int n = oe->modLen;
    uint32_t* v = gsPoolTake(oe, 1);
    sts = qelStsErr;
    for (int draw = 0; draw < GFEC_KEY_DRAWS; draw++) {
        const QelStatusCode got = rndFunc(v, bits, pRndParam);
        if (got != qelStsNoErr) {
            sts = got;
            break;
        }
        v[n - 1] &= cpTopWordMask(bits);
        /* only the verdict on this draw is made public: a rejected value is never used */
        if (~cpCtIsZeroWords(v, n) & cpCtLessWords(v, oe->pModulus, n)) {
            memset(d->number, 0, 4 * (size_t)d->room);
            memcpy(d->number, v, 4 * (size_t)n);
            d->size = cpCtTrimLen(v, n);
            d->sign = qelBigNumPositive;
            sts = qelStsNoErr;
            break;
        }
    }
    cpCtWipe(v, 4 * (size_t)n);
    releaseScalars(oe, 1);
    return sts;
}

QelStatusCode qelsGFpECPublicKey(const _cpBigNum* pPrivate, _cpGFpECPoint* pPublic, _cpGFpEC* pEC, uint8_t* pScratch)
{
    if (!pEC || !pScratch)
        return qelStsNullPtrErr;
    _cpGFpEC* ec = NULL;
    QelStatusCode sts;
    if ((sts = curveOf(pEC, &ec)) != qelStsNoErr || (sts = gfecCheckNumber(pPrivate)) != qelStsNoErr ||
        (sts = checkPoint(pPublic)) != qelStsNoErr)
        return sts;
    const int n = gfecElemLen(ec);
    if (pPublic->elemLen < n)
        return qelStsRangeErr;
    const _cpBigNum* d = BN_STATE(pPrivate);
    gsModEngine* oe = ec->pOrderEngine;
    const int orderLen = oe->modLen;
    if (d->size > orderLen)
        return qelStsIvalidPrivateKey;

    uint32_t* dw = gsPoolTake(oe, 1);
    const uint32_t valid = privateKeyWords(dw, d, ec);
    uint32_t* data = gfecPoolTake(ec, 1);
    _cpGFpECPoint t = {GFPEC_POINT_ID, 0, n, data};
    gfec_MulBasePoint(&t, dw, orderLen, ec, pScratch);
    cpCtSelectWords32(pPublic->pData, valid, data, pPublic->pData, 3 * n);
    pPublic->flags = (int32_t)cpCtSelect32(valid, (uint32_t)t.flags, (uint32_t)pPublic->flags);
    cpCtWipe(data, 4 * (size_t)ec->pointLen);
    gfecPoolRelease(ec, 1);
    gfec_WipeFreePools(ec);
    cpCtWipe(dw, 4 * (size_t)orderLen);
    releaseScalars(oe, 1);
    return (QelStatusCode)cpCtSelect32(valid, (uint32_t)qelStsNoErr, (uint32_t)qelStsIvalidPrivateKey);
}

QelStatusCode qelsGFpECTstKeyPair(const _cpBigNum* pPrivate, const _cpGFpECPoint* pPublic, int* pResult,
                                  _cpGFpEC* pEC, uint8_t* pScratch)
{
    if (!pEC || !pScratch)
        return qelStsNullPtrErr;
    _cpGFpEC* ec = NULL;
    QelStatusCode sts = curveOf(pEC, &ec);
    if (sts != qelStsNoErr)
        return sts;
    if (!pResult)
        return qelStsNullPtrErr;
    *pResult = qelECCResult_Valid;

    gsModEngine* oe = ec->pOrderEngine;
    const int orderLen = oe->modLen;
    uint32_t* dw = NULL;
    uint32_t valid = ~0u;
    if (pPrivate) {
        const _cpBigNum* d = BN_STATE(pPrivate);
        if (!BN_VALID(d))
            return qelStsContextMatchErr;
        dw = gsPoolTake(oe, 1);
        valid = privateKeyWords(dw, d, ec);
    }
    /* An invalid d is the answer whatever Q is; Q is still checked and judged, so that the time
     * does not tell whether d was valid, and the answer is chosen by mask at the end. */
    int verdict = qelECCResult_Valid;
    if (pPublic) {
        if (!ECP_POINT_VALID(pPublic))
            sts = qelStsContextMatchErr;
        else if (pPublic->elemLen < gfecElemLen(ec))
            sts = qelStsRangeErr;
        else
            verdict = publicKeyVerdict(dw, pPublic, ec, pScratch);
    }
    if (dw) {
        cpCtWipe(dw, 4 * (size_t)orderLen);
        releaseScalars(oe, 1);
    }
    *pResult = (int)cpCtSelect32(valid, (uint32_t)verdict, (uint32_t)qelECCResult_InvalidPrivateKey);
    return (QelStatusCode)cpCtSelect32(valid, (uint32_t)sts, (uint32_t)qelStsNoErr);
}

QelStatusCode qelsGFpECSharedSecretDH(const _cpBigNum* pPrivate, const _cpGFpECPoint* pPublic, _cpBigNum* pShare,
                                      _cpGFpEC* pEC, uint8_t* pScratch)
{
    return sharedSecret(pPrivate, pPublic, pShare, pEC, pScratch, false);
}

QelStatusCode qelsGFpECSharedSecretDHC(const _cpBigNum* pPrivate, const _cpGFpECPoint* pPublic, _cpBigNum* pShare,
                                       _cpGFpEC* pEC, uint8_t* pScratch)
{
    return sharedSecret(pPrivate, pPublic, pShare, pEC, pScratch, true);
}
