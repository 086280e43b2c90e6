/* Signatures of the older prime-curve interface, over the scheme arithmetic both interfaces
 * share (gfpec_schemes.h). DSA and Nyberg-Rueppel sign with the ephemeral pair stored in the
 * context (k and k·G: r comes from the stored point, no multiplication) and verify against the
 * stored regular public key; SM2 takes its keys as arguments and runs the curve interface's
 * signing sequence (k·G in a pool point, so a stored pair stays as it was) and its verdict.
 * DSA and NR want the digest below the order n and do not reduce it; SM2 reduces it.
 *
 * Keys are checked before use, in constant time, their signs unread: d below n (a size that
 * counts more words than n's: not below), a stored k in 0 < k < n (else qelStsEphemeralKeyErr:
 * k = 0 has no inverse in DSA and gives d away in NR), SM2's k in 0 < k < n (else
 * qelStsIvalidPrivateKey, as for d).
 * SM2's d = n - 1, and over an order that is not prime a k of DSA or a 1 + d of SM2, have no
 * inverse: qelStsErr. The status comes from the masks without a branch, r and s are written
 * only on success, and every working value is wiped. */
#include "ecc/eccp.h"
#include "ecc/gfpec_schemes.h"

namespace {

/* The context of a signature or verification: null, id, and no curve set
 * (qelStsContextMatchErr). */
QelStatusCode eccpCurveSet(_cpGFpEC* pEC, _cpGFpEC** ppRec)
{
    QelStatusCode sts = eccpRecord(pEC, ppRec);
    if (sts == qelStsNoErr && !(*ppRec)->subgroup)
        sts = qelStsContextMatchErr;
    return sts;
}

/* The checks DSA and NR signing share, in order: context; d (null, id); digest (null, id, DSA:
 * its sign); r and s (null, ids, rooms); the digest's magnitude below n. */
QelStatusCode checkStoredSigning(const _cpBigNum* pMsg, const _cpBigNum* pD, _cpBigNum* pR, _cpBigNum* pS,
                                 _cpGFpEC* pEC, bool dsa, _cpGFpEC** ppRec)
{
    _cpGFpEC* ec;
    QelStatusCode sts = eccpCurveSet(pEC, &ec);
    if (sts != qelStsNoErr)
        return sts;
    if (!pD)
        return qelStsNullPtrErr;
    if (!eccpBnValid(pD))
        return qelStsContextMatchErr;
    if (!pMsg)
        return qelStsNullPtrErr;
    if (!eccpBnValid(pMsg))
        return qelStsContextMatchErr;
    if (dsa && BN_NEGATIVE(BN_STATE(pMsg)))
        return qelStsMessageErr;
    if (!pR || !pS)
        return qelStsNullPtrErr;
    if (!eccpBnValid(pR) || !eccpBnValid(pS))
        return qelStsContextMatchErr;
    if (!gfecRoomFits(pR, ec) || !gfecRoomFits(pS, ec))
        return qelStsRangeErr;
    if (!gfec_BelowOrder(BN_STATE(pMsg), ec))
        return qelStsMessageErr;
    *ppRec = ec;
    return qelStsNoErr;
}

/* DSA and NR with the stored pair: x1 from the stored point (at infinity: x1 = 0, r unusable). */
QelStatusCode signStored(const _cpBigNum* pMsg, const _cpBigNum* pD, _cpBigNum* pR, _cpBigNum* pS, _cpGFpEC* pEC,
                         bool dsa, gfecSignCore core)
{
    _cpGFpEC* ec = NULL;
    QelStatusCode sts = checkStoredSigning(pMsg, pD, pR, pS, pEC, dsa, &ec);
    if (sts != qelStsNoErr)
        return sts;
    gfecSigning w;
    gfec_LoadPublicNumber(w.e, BN_STATE(pMsg), ec); /* the magnitude, below n */
    const uint32_t dOk = gfec_LoadPrivateKey(w.d, BN_STATE(pD), gfecKeyFromZero, ec);
    /* the stored k, 0 < k < n; its slot holds maxOrderLen words */
    const uint32_t kOk = gfec_LoadKeySlot(w.k, ec->pPrivateE, gfecKeyFromOne, ec);
    /* the stored point is affine (Z the one, or all zero at infinity): x as it is stored */
    gsModEngine* fe = gfecEngine(ec);
    uint32_t x[GFEC_MAX_ORDER_LEN];
    fe->method->decode(x, ec->pPublicE, fe);
    gfec_ReduceOrder(w.x1, x, fe->modLen, fe->modBitLen, ec);
    const gfecSignMasks m = core(w.r, w.s, w.e, w.d, w.k, w.x1, ec);
    return gfec_FinishSigning(w, dOk, kOk, qelStsEphemeralKeyErr, m, qelStsEphemeralKeyErr, pR, pS, ec);
}

}  // namespace

QelStatusCode qelsECCPSignDSA(const _cpBigNum* pMsgDigest, const _cpBigNum* pRegPrivate, _cpBigNum* pSignR,
                              _cpBigNum* pSignS, _cpGFpEC* pEC)
{
    return signStored(pMsgDigest, pRegPrivate, pSignR, pSignS, pEC, true, gfec_SignDSA_core);
}

QelStatusCode qelsECCPSignNR(const _cpBigNum* pMsgDigest, const _cpBigNum* pRegPrivate, _cpBigNum* pSignR,
                             _cpBigNum* pSignS, _cpGFpEC* pEC)
{
    /* s = 0 is unusable too: no verification accepts it */
    return signStored(pMsgDigest, pRegPrivate, pSignR, pSignS, pEC, false, gfec_SignNR_core);
}

QelStatusCode qelsECCPSignSM2(const _cpBigNum* pMsgDigest, const _cpBigNum* pRegPrivate, const _cpBigNum* pEphPrivate,
                              _cpBigNum* pSignR, _cpBigNum* pSignS, _cpGFpEC* pEC)
{
    _cpGFpEC* ec;
    QelStatusCode sts = eccpCurveSet(pEC, &ec);
    if (sts != qelStsNoErr)
        return sts;
    if (!pRegPrivate || !pEphPrivate)
        return qelStsNullPtrErr;
    if (!eccpBnValid(pRegPrivate) || !eccpBnValid(pEphPrivate))
        return qelStsContextMatchErr;
    if (!pMsgDigest)
        return qelStsNullPtrErr;
    if (!eccpBnValid(pMsgDigest))
        return qelStsContextMatchErr;
    if (BN_NEGATIVE(BN_STATE(pMsgDigest)))
        return qelStsMessageErr;
    if (!pSignS || !pSignR)
        return qelStsNullPtrErr;
    if (!eccpBnValid(pSignR) || !eccpBnValid(pSignS))
        return qelStsContextMatchErr;
    if (!gfecRoomFits(pSignR, ec) || !gfecRoomFits(pSignS, ec))
        return qelStsRangeErr;

    gfecSigning w;
    /* d below n and 0 < k < n (k = 0 would give d = -s / (s + r)) */
    const uint32_t keysOk = gfec_LoadPrivateKey(w.d, BN_STATE(pRegPrivate), gfecKeyFromZero, ec) &
                            gfec_LoadPrivateKey(w.k, BN_STATE(pEphPrivate), gfecKeyFromOne, ec);
    gfec_DigestModOrder(w.e, BN_STATE(pMsgDigest), ec);
    return gfec_SignWithEphemeral(gfec_SignSM2_core, gfecKeyNMinus1HasNoInverse, w, keysOk, pSignR, pSignS, ec,
                                  ec->pScratch);
}

/* ---- verification ---- */

namespace {

/* The verifications' first checks: context (null, id, curve), digest (null, id). */
QelStatusCode verifyDigest(const _cpBigNum* pMsg, _cpGFpEC* pEC, _cpGFpEC** ppRec)
{
    QelStatusCode sts = eccpCurveSet(pEC, ppRec);
    if (sts != qelStsNoErr)
        return sts;
    if (!pMsg)
        return qelStsNullPtrErr;
    return eccpBnValid(pMsg) ? qelStsNoErr : qelStsContextMatchErr;
}

/* The result pointer, then r and s (null, then ids). */
QelStatusCode signatureArgs(const QelECCResult* pResult, const _cpBigNum* pR, const _cpBigNum* pS)
{
    if (!pResult || !pR || !pS)
        return qelStsNullPtrErr;
    return eccpBnValid(pR) && eccpBnValid(pS) ? qelStsNoErr : qelStsContextMatchErr;
}

/* The verdict against the public key Q (the digest's magnitude is below n for DSA and NR). */
QelStatusCode verdictFor(const _cpBigNum* pMsg, const _cpGFpECPoint* Q, const _cpBigNum* pR, const _cpBigNum* pS,
                         QelECCResult* pResult, gfecVerifyCore core, _cpGFpEC* ec)
{
    *pResult = (QelECCResult)gfec_VerifyVerdict(core, BN_STATE(pMsg), Q, BN_STATE(pR), BN_STATE(pS), ec,
                                                ec->pScratch);
    return qelStsNoErr;
}

/* The same against the stored regular public key. */
QelStatusCode verifyStored(const _cpBigNum* pMsg, const _cpBigNum* pR, const _cpBigNum* pS, QelECCResult* pResult,
                           gfecVerifyCore core, _cpGFpEC* ec)
{
    const _cpGFpECPoint Q = gfecStoredPoint(ec->pPublic, ec);
    return verdictFor(pMsg, &Q, pR, pS, pResult, core, ec);
}

}  // namespace

QelStatusCode qelsECCPVerifyDSA(const _cpBigNum* pMsgDigest, const _cpBigNum* pSignR, const _cpBigNum* pSignS,
                                QelECCResult* pResult, _cpGFpEC* pEC)
{
    _cpGFpEC* ec;
    QelStatusCode sts = verifyDigest(pMsgDigest, pEC, &ec);
    if (sts != qelStsNoErr)
        return sts;
    const _cpBigNum* e = BN_STATE(pMsgDigest);
    if (BN_NEGATIVE(e))
        return qelStsMessageErr;
    if ((sts = signatureArgs(pResult, pSignR, pSignS)) != qelStsNoErr)
        return sts;
    if (BN_NEGATIVE(BN_STATE(pSignR)) || BN_NEGATIVE(BN_STATE(pSignS)))
        return qelStsRangeErr;
    if (!gfec_BelowOrder(e, ec))
        return qelStsMessageErr;
    return verifyStored(pMsgDigest, pSignR, pSignS, pResult, gfec_VerifyDSA_core, ec);
}

QelStatusCode qelsECCPVerifyNR(const _cpBigNum* pMsgDigest, const _cpBigNum* pSignR, const _cpBigNum* pSignS,
                               QelECCResult* pResult, _cpGFpEC* pEC)
{
    _cpGFpEC* ec;
    QelStatusCode sts = verifyDigest(pMsgDigest, pEC, &ec);
    if (sts != qelStsNoErr)
        return sts;
    const _cpBigNum* e = BN_STATE(pMsgDigest);
    if (BN_IS_ZERO(e) || !gfec_BelowOrder(e, ec))
        return qelStsMessageErr;
    if ((sts = signatureArgs(pResult, pSignR, pSignS)) != qelStsNoErr)
        return sts;
    /* a negative component is a bad signature here, not a refused call */
    if (BN_NEGATIVE(BN_STATE(pSignR)) || BN_NEGATIVE(BN_STATE(pSignS))) {
        *pResult = qelECCResult_InvalidSignature;
        return qelStsNoErr;
    }
    return verifyStored(pMsgDigest, pSignR, pSignS, pResult, gfec_VerifyNR_core, ec);
}

QelStatusCode qelsECCPVerifySM2(const _cpBigNum* pMsgDigest, const _cpGFpECPoint* pRegPublic, const _cpBigNum* pSignR,
                                const _cpBigNum* pSignS, QelECCResult* pResult, _cpGFpEC* pEC)
{
    _cpGFpEC* ec;
    QelStatusCode sts = verifyDigest(pMsgDigest, pEC, &ec);
    if (sts != qelStsNoErr)
        return sts;
    if (BN_NEGATIVE(BN_STATE(pMsgDigest)))
        return qelStsMessageErr;
    if (!pRegPublic)
        return qelStsNullPtrErr;
    if (!ECP_POINT_VALID(pRegPublic))
        return qelStsContextMatchErr;
    if (pRegPublic->elemLen != gfecElemLen(ec))
        return qelStsOutOfRangeErr;
    if ((sts = signatureArgs(pResult, pSignR, pSignS)) != qelStsNoErr)
        return sts;
    if (BN_NEGATIVE(BN_STATE(pSignR)) || BN_NEGATIVE(BN_STATE(pSignS)))
        return qelStsRangeErr;
    return verdictFor(pMsgDigest, pRegPublic, pSignR, pSignS, pResult, gfec_VerifySM2_core, ec);
}
