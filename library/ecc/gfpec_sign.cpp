/* ECDSA, Nyberg-Rueppel and SM2 signatures of the curve interface: the argument checks, then
 * the arithmetic of gfpec_schemes.cpp.
 *
 * Signing reads d and k in constant time: their range tests, the product k*G, the equations,
 * the check of the inverse and the tests of zero components all come out as masks, the status
 * is chosen from them without a branch, and r and s are written only where the mask of success
 * is set (every word either way). The digest and the output states are read in place and
 * never used as working storage; every working value is wiped before return. */
#include "ecc/gfpec_schemes.h"
#include "bignum/bn_state.h"
#include "frame/constant_time.h"

namespace {

QelStatusCode checkCurve(_cpGFpEC* pEC, const uint8_t* pScratch, _cpGFpEC** pec)
{
    if (!pEC || !pScratch)
        return qelStsNullPtrErr;
    _cpGFpEC* ec = ECP_STATE(pEC);
    if (!ECP_VALID(ec) || !ec->subgroup)
        return qelStsContextMatchErr;
    if (GFP_IS_EXTENSION(gfecEngine(ec)))
        return qelStsNotSupportedModeErr;
    *pec = ec;
    return qelStsNoErr;
}

QelStatusCode checkPair(const _cpBigNum* a, const _cpBigNum* b)
{
    if (!a || !b)
        return qelStsNullPtrErr;
    if (!BN_VALID(BN_STATE(a)) || !BN_VALID(BN_STATE(b)))
        return qelStsContextMatchErr;
    return qelStsNoErr;
}

QelStatusCode checkDigest(const _cpBigNum* pMsg, bool withSign)
{
    QelStatusCode sts = gfecCheckNumber(pMsg);
    if (sts == qelStsNoErr && withSign && BN_NEGATIVE(BN_STATE(pMsg)))
        sts = qelStsMessageErr;
    return sts;
}

/* A digest that Nyberg-Rueppel takes as it is: non-negative and below n. */
bool digestBelowOrder(const _cpBigNum* digest, const _cpGFpEC* ec)
{
    return !BN_NEGATIVE(digest) && gfec_BelowOrder(digest, ec);
}

/* Checks of a signing call, in order: curve; digest; r and s; d and k (ids). */
QelStatusCode checkSigning(const _cpBigNum* pMsg, bool digestSign, const _cpBigNum* pD, const _cpBigNum* pK,
                           _cpBigNum* pR, _cpBigNum* pS, _cpGFpEC* pEC, const uint8_t* pScratch, _cpGFpEC** pec)
{
    QelStatusCode sts;
    if ((sts = checkCurve(pEC, pScratch, pec)) != qelStsNoErr || (sts = checkDigest(pMsg, digestSign)) != qelStsNoErr ||
        (sts = checkPair(pR, pS)) != qelStsNoErr)
        return sts;
    if (!gfecRoomFits(pR, *pec) || !gfecRoomFits(pS, *pec))
        return qelStsRangeErr;
    return checkPair(pD, pK);
}

/* Checks of a verification, in order: curve; digest; public key; r and s; result. */
QelStatusCode checkVerifying(const _cpBigNum* pMsg, bool digestSign, const _cpGFpECPoint* pQ, const _cpBigNum* pR,
                             const _cpBigNum* pS, const QelECCResult* pResult, _cpGFpEC* pEC, const uint8_t* pScratch,
                             _cpGFpEC** pec)
{
    QelStatusCode sts;
    if ((sts = checkCurve(pEC, pScratch, pec)) != qelStsNoErr || (sts = checkDigest(pMsg, digestSign)) != qelStsNoErr)
        return sts;
    if (!pQ)
        return qelStsNullPtrErr;
    if (!ECP_POINT_VALID(pQ))
        return qelStsContextMatchErr;
    if (pQ->elemLen != gfecElemLen(*pec))
        return qelStsOutOfRangeErr;
    if ((sts = checkPair(pR, pS)) != qelStsNoErr)
        return sts;
    if (BN_NEGATIVE(BN_STATE(pR)) || BN_NEGATIVE(BN_STATE(pS)))
        return qelStsRangeErr;
    return pResult ? qelStsNoErr : qelStsNullPtrErr;
}

/* What the signing schemes differ in besides their equation. */
struct SigningScheme {
    bool digestTaken;          /* the digest is used as it is and must lie below n (NR); else reduced */
    gfecKeyRange kRange;       /* from one where k = 0 would give d away (NR: s = -d r; SM2) */
    gfecKeyNMinus1 keyNMinus1; /* d = n - 1, whose 1 + d SM2 cannot invert: a bad key here */
    gfecSignCore core;
};
/* k = 0 passes ECDSA: k*G is then at infinity, r = 0 and the status qelStsErr */
const SigningScheme kDSA = {false, gfecKeyFromZero, gfecKeyNMinus1Signs, gfec_SignDSA_core};
const SigningScheme kNR = {true, gfecKeyFromOne, gfecKeyNMinus1Signs, gfec_SignNR_core};
const SigningScheme kSM2 = {false, gfecKeyFromOne, gfecKeyNMinus1IsBadKey, gfec_SignSM2_core};

/* All ones when a number's sign is not negative (signs are public). */
uint32_t notNegative(const _cpBigNum* bn) { return cpCtMaskZero32((uint32_t)BN_NEGATIVE(bn)); }

QelStatusCode signScheme(const SigningScheme& scheme, const _cpBigNum* pMsg, const _cpBigNum* pD, const _cpBigNum* pK,
                         _cpBigNum* pR, _cpBigNum* pS, _cpGFpEC* pEC, uint8_t* pScratch)
{
    _cpGFpEC* ec = NULL;
    QelStatusCode sts = checkSigning(pMsg, !scheme.digestTaken, pD, pK, pR, pS, pEC, pScratch, &ec);
    if (sts != qelStsNoErr)
        return sts;
    gfecSigning w;
    /* 0 <= d < n and 0 <= k < n, k = 0 refused where the scheme says */
    const _cpBigNum* d = BN_STATE(pD);
    const _cpBigNum* k = BN_STATE(pK);
    const uint32_t keysOk = gfec_LoadPrivateKey(w.d, d, gfecKeyFromZero, ec) & notNegative(d) &
                            gfec_LoadPrivateKey(w.k, k, scheme.kRange, ec) & notNegative(k);
    const _cpBigNum* digest = BN_STATE(pMsg);
    if (!scheme.digestTaken) {
        gfec_DigestModOrder(w.e, digest, ec);
    } else if (digestBelowOrder(digest, ec)) {
        gfec_LoadPublicNumber(w.e, digest, ec);
    } else {
        /* the keys are judged first; the digest is public */
        return (QelStatusCode)cpCtSelect32(keysOk, (uint32_t)qelStsMessageErr, (uint32_t)qelStsIvalidPrivateKey);
    }
    return gfec_SignWithEphemeral(scheme.core, scheme.keyNMinus1, w, keysOk, pR, pS, ec, pScratch);
}

/* A verification: the checks (an NR digest must lie below n: `digestTaken`), then the verdict. */
QelStatusCode verify(const _cpBigNum* pMsg, bool digestTaken, const _cpGFpECPoint* pQ, const _cpBigNum* pR,
                     const _cpBigNum* pS, QelECCResult* pResult, gfecVerifyCore core, _cpGFpEC* pEC,
                     uint8_t* pScratch)
{
    _cpGFpEC* ec = NULL;
    QelStatusCode sts = checkVerifying(pMsg, !digestTaken, pQ, pR, pS, pResult, pEC, pScratch, &ec);
    if (sts != qelStsNoErr)
        return sts;
    if (digestTaken && !digestBelowOrder(BN_STATE(pMsg), ec))
        return qelStsMessageErr;
    *pResult = (QelECCResult)gfec_VerifyVerdict(core, BN_STATE(pMsg), pQ, BN_STATE(pR), BN_STATE(pS), ec, pScratch);
    return qelStsNoErr;
}

}  // namespace

QelStatusCode qelsGFpECSignDSA(const _cpBigNum* pMsgDigest, const _cpBigNum* pRegPrivate, const _cpBigNum* pEphPrivate,
                               _cpBigNum* pSignR, _cpBigNum* pSignS, _cpGFpEC* pEC, uint8_t* pScratch)
{
    return signScheme(kDSA, pMsgDigest, pRegPrivate, pEphPrivate, pSignR, pSignS, pEC, pScratch);
}

QelStatusCode qelsGFpECSignNR(const _cpBigNum* pMsgDigest, const _cpBigNum* pRegPrivate, const _cpBigNum* pEphPrivate,
                              _cpBigNum* pSignR, _cpBigNum* pSignS, _cpGFpEC* pEC, uint8_t* pScratch)
{
    return signScheme(kNR, pMsgDigest, pRegPrivate, pEphPrivate, pSignR, pSignS, pEC, pScratch);
}

QelStatusCode qelsGFpECSignSM2(const _cpBigNum* pMsgDigest, const _cpBigNum* pRegPrivate, const _cpBigNum* pEphPrivate,
                               _cpBigNum* pSignR, _cpBigNum* pSignS, _cpGFpEC* pEC, uint8_t* pScratch)
{
    return signScheme(kSM2, pMsgDigest, pRegPrivate, pEphPrivate, pSignR, pSignS, pEC, pScratch);
}

QelStatusCode qelsGFpECVerifyDSA(const _cpBigNum* pMsgDigest, const _cpGFpECPoint* pRegPublic, const _cpBigNum* pSignR,
                                 const _cpBigNum* pSignS, QelECCResult* pResult, _cpGFpEC* pEC, uint8_t* pScratch)
{
    return verify(pMsgDigest, false, pRegPublic, pSignR, pSignS, pResult, gfec_VerifyDSA_core, pEC, pScratch);
}

QelStatusCode qelsGFpECVerifyNR(const _cpBigNum* pMsgDigest, const _cpGFpECPoint* pRegPublic, const _cpBigNum* pSignR,
                                const _cpBigNum* pSignS, QelECCResult* pResult, _cpGFpEC* pEC, uint8_t* pScratch)
{
    return verify(pMsgDigest, true, pRegPublic, pSignR, pSignS, pResult, gfec_VerifyNR_core, pEC, pScratch);
}

QelStatusCode qelsGFpECVerifySM2(const _cpBigNum* pMsgDigest, const _cpGFpECPoint* pRegPublic, const _cpBigNum* pSignR,
                                 const _cpBigNum* pSignS, QelECCResult* pResult, _cpGFpEC* pEC, uint8_t* pScratch)
{
    return verify(pMsgDigest, false, pRegPublic, pSignR, pSignS, pResult, gfec_VerifySM2_core, pEC, pScratch);
}
