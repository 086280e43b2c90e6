/* Key pairs and Diffie-Hellman on a curve with its subgroup set.
 *
 * The private key d is read in constant time by PublicKey and both shared-secret functions: its
 * range test and whether the product is at infinity come out as masks, the status is chosen
 * from them without a branch and the outputs are written where the mask of success is set
 * (every word either way). Two verdicts on secrets are public by design, each named where its
 * branch takes it (cpCtDeclassify32): whether a drawn key is taken or the generator asked again,
 * and whether the key-pair test's d lies in 1 .. n - 1, which it answers at once without looking
 * at the public key; it compares d*G with the public key in constant time. Scalars live in the
 * order engine's pool and are wiped before they go back. The peer's point of a shared secret is
 * public and is checked before use: a point of another curve would let the product leak d
 * modulo the small orders of that curve. */
#include <string.h>
#include "ecc/gfpec_schemes.h"
#include "bignum/bn_state.h"
#include "frame/constant_time_words.h"

/* Draws for a private key before the generator is taken to be broken. */
#define GFEC_KEY_DRAWS 128

namespace {

/* The curve with its subgroup: null → qelStsNullPtrErr, id or no subgroup → qelStsContextMatchErr. */
QelStatusCode checkSubgroup(const _cpGFpEC* pEC, _cpGFpEC** pec)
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

/* The checks both shared-secret functions make, in order; then the peer's point (public). */
QelStatusCode checkSharing(const _cpBigNum* pD, const _cpGFpECPoint* pQ, _cpBigNum* pShare, _cpGFpEC* pEC,
                           const uint8_t* pScratch, _cpGFpEC** pec)
{
    if (!pEC || !pScratch)
        return qelStsNullPtrErr;
    QelStatusCode sts;
    if ((sts = checkSubgroup(pEC, pec)) != qelStsNoErr || (sts = gfecCheckNumber(pD)) != qelStsNoErr ||
        (sts = checkPoint(pQ)) != qelStsNoErr || (sts = gfecCheckNumber(pShare)) != qelStsNoErr)
        return sts;
    _cpGFpEC* ec = *pec;
    const int elemLen = gfecElemLen(ec);
    if (BN_STATE(pShare)->room < elemLen)
        return qelStsRangeErr;
    if (pQ->elemLen != elemLen)
        return qelStsOutOfRangeErr;
    /* d's size as given, a public count (gfpec_schemes.h): one past the order's length is refused */
    if (BN_STATE(pD)->size > ec->pOrderEngine->modLen)
        return qelStsIvalidPrivateKey;
    if (gsIsZeroWords(pQ->pData + 2 * elemLen, elemLen))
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
    const int elemLen = fe->modLen;
    /* d mod n: the walk reads only the order's bits */
    uint32_t* s = gsPoolTake(oe, 1);
    gfec_ReduceOrder(s, d->number, d->size, 32 * d->size, ec);
    if (withCofactor && !(cpTrimLen_BNU(ec->pCofactor, elemLen) == 1 && ec->pCofactor[0] == 1)) {
        uint32_t* h = gsPoolTake(oe, 1);
        gfec_ReduceOrder(h, ec->pCofactor, elemLen, 32 * elemLen, ec);
        gs_mont_encode(s, s, oe);
        gs_mont_mul(s, s, h, oe);
        gsPoolRelease(oe, 1);
    }
    uint32_t* x = gsPoolTake(fe, 1);
    const uint32_t finite = gfec_SharedAbscissa(x, s, pQ, ec, pScratch);
    gfec_PutNumberMasked(BN_STATE(pShare), x, elemLen, finite);
    cpCtWipe(x, 4 * (size_t)elemLen);
    gsPoolRelease(fe, 1);
    cpCtWipe(s, 4 * (size_t)oe->modLen);
    releaseScalars(oe, 1);
    return (QelStatusCode)cpCtSelect32(finite, (uint32_t)qelStsNoErr, (uint32_t)qelStsShareKeyErr);
}

}  // namespace

QelStatusCode qelsGFpECPrivateKey(_cpBigNum* pPrivate, const _cpGFpEC* pEC, QelRandomBitsFunc rndFunc, void* pRndParam)
{
    if (!pEC || !rndFunc)
        return qelStsNullPtrErr;
    _cpGFpEC* ec = NULL;
    QelStatusCode sts;
    if ((sts = checkSubgroup(pEC, &ec)) != qelStsNoErr || (sts = gfecCheckNumber(pPrivate)) != qelStsNoErr)
        return sts;
    _cpBigNum* d = BN_STATE(pPrivate);
    const int bits = ec->orderBits;
    if (32 * d->room < bits)
        return qelStsSizeErr;

    gsModEngine* oe = ec->pOrderEngine;
    const int orderLen = oe->modLen;
    uint32_t* v = gsPoolTake(oe, 1);
    sts = qelStsErr;
    for (int draw = 0; draw < GFEC_KEY_DRAWS; draw++) {
        const QelStatusCode got = rndFunc(v, bits, pRndParam);
        if (got != qelStsNoErr) {
            sts = got;
            break;
        }
        v[orderLen - 1] &= cpTopWordMask(bits);
        /* only the verdict on this draw is made public: a rejected value is never used */
        if (cpCtDeclassify32(~cpCtIsZeroWords(v, orderLen) & cpCtLessWords(v, oe->pModulus, orderLen))) {
            memset(d->number, 0, 4 * (size_t)d->room);
            memcpy(d->number, v, 4 * (size_t)orderLen);
            d->size = cpCtTrimLen(v, orderLen);
            d->sign = qelBigNumPositive;
            sts = qelStsNoErr;
            break;
        }
    }
    cpCtWipe(v, 4 * (size_t)orderLen);
    releaseScalars(oe, 1);
    return sts;
}

QelStatusCode qelsGFpECPublicKey(const _cpBigNum* pPrivate, _cpGFpECPoint* pPublic, _cpGFpEC* pEC, uint8_t* pScratch)
{
    if (!pEC || !pScratch)
        return qelStsNullPtrErr;
    _cpGFpEC* ec = NULL;
    QelStatusCode sts;
    if ((sts = checkSubgroup(pEC, &ec)) != qelStsNoErr || (sts = gfecCheckNumber(pPrivate)) != qelStsNoErr ||
        (sts = checkPoint(pPublic)) != qelStsNoErr)
        return sts;
    const int elemLen = gfecElemLen(ec);
    if (pPublic->elemLen < elemLen)
        return qelStsRangeErr;
    gsModEngine* oe = ec->pOrderEngine;
    const int orderLen = oe->modLen;
    uint32_t* dw = gsPoolTake(oe, 1);
    const uint32_t valid = gfec_LoadPrivateKey(dw, BN_STATE(pPrivate), gfecKeyFromOne, ec);
    uint32_t* data = gfecPoolTake(ec, 1);
    _cpGFpECPoint t = {GFPEC_POINT_ID, 0, elemLen, data};
    gfec_MulBasePoint(&t, dw, orderLen, ec, pScratch);
    cpCtSelectWords32(pPublic->pData, valid, data, pPublic->pData, 3 * elemLen);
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
    QelStatusCode sts = checkSubgroup(pEC, &ec);
    if (sts != qelStsNoErr)
        return sts;
    if (!pResult)
        return qelStsNullPtrErr;
    *pResult = qelECCResult_Valid;

    gsModEngine* oe = ec->pOrderEngine;
    const int orderLen = oe->modLen;
    uint32_t* dw = NULL;
    if (pPrivate) {
        const _cpBigNum* d = BN_STATE(pPrivate);
        if (!BN_VALID(d))
            return qelStsContextMatchErr;
        dw = gsPoolTake(oe, 1);
        /* a d outside 1 .. n - 1 is the answer, made public here, whatever the public key is:
         * that is not read */
        if (!cpCtDeclassify32(gfec_LoadPrivateKey(dw, d, gfecKeyFromOne, ec))) {
            cpCtWipe(dw, 4 * (size_t)orderLen);
            releaseScalars(oe, 1);
            *pResult = qelECCResult_InvalidPrivateKey;
            return qelStsNoErr;
        }
    }
    if (pPublic) {
        if (!ECP_POINT_VALID(pPublic))
            sts = qelStsContextMatchErr;
        else if (pPublic->elemLen < gfecElemLen(ec))
            sts = qelStsRangeErr;
        else
            *pResult = gfec_KeyPairVerdict(dw, pPublic, ec, pScratch);
    }
    if (dw) {
        cpCtWipe(dw, 4 * (size_t)orderLen);
        releaseScalars(oe, 1);
    }
    return sts;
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
