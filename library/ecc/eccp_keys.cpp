/* Keys of the older prime-curve interface: key generation, the key functions of the curve
 * interface with the context's own scratch, and the two key pairs the context keeps for its
 * signatures. */
#include <string.h>
#include "ecc/eccp.h"
#include "frame/constant_time.h"

QelStatusCode qelsECCPGenKeyPair(_cpBigNum* pPrivate, _cpGFpECPoint* pPublic, _cpGFpEC* pEC, QelRandomBitsFunc rndFunc,
                                 void* pRndParam)
{
    if (!pEC || !rndFunc)
        return qelStsNullPtrErr;
    _cpGFpEC* ec;
    const QelStatusCode sts = eccpRecord(pEC, &ec);
    if (sts != qelStsNoErr)
        return sts;
    if (!pPrivate || !pPublic)
        return qelStsNullPtrErr;
    _cpBigNum* d = BN_STATE(pPrivate);
    if (!BN_VALID(d))
        return qelStsContextMatchErr;
    if (32 * d->room < ec->orderBits)
        return qelStsSizeErr;
    if (!ECP_POINT_VALID(pPublic))
        return qelStsContextMatchErr;
    if (pPublic->elemLen < gfecElemLen(ec))
        return qelStsRangeErr;
    if (!ec->subgroup)
        return qelStsContextMatchErr;
    /* 0 < d < n by rejection in working storage (d written only when drawn); a failing
     * generator, or one that keeps giving unusable values, is qelStsErr here */
    if (qelsGFpECPrivateKey(pPrivate, ec, rndFunc, pRndParam) != qelStsNoErr)
        return qelStsErr;
    /* over the order's whole length: d's size follows its value (its words above it are zero) */
    gfec_MulBasePoint(pPublic, d->number, ec->pOrderEngine->modLen, ec, ec->pScratch);
    return qelStsNoErr;
}

#define ECCP_FORWARD_CHECKS                                                                                         \
    _cpGFpEC* ec;                                                                                                   \
    QelStatusCode sts = eccpRecord(pEC, &ec);                                                                       \
    if (sts != qelStsNoErr)                                                                                         \
        return sts;

QelStatusCode qelsECCPPublicKey(const _cpBigNum* pPrivate, _cpGFpECPoint* pPublic, _cpGFpEC* pEC)
{
    ECCP_FORWARD_CHECKS
    return qelsGFpECPublicKey(pPrivate, pPublic, ec, ec->pScratch);
}

QelStatusCode qelsECCPValidateKeyPair(const _cpBigNum* pPrivate, const _cpGFpECPoint* pPublic, QelECCResult* pResult,
                                      _cpGFpEC* pEC)
{
    ECCP_FORWARD_CHECKS
    return qelsGFpECTstKeyPair(pPrivate, pPublic, (int*)pResult, ec, ec->pScratch);
}

QelStatusCode qelsECCPSharedSecretDH(const _cpBigNum* pPrivate, const _cpGFpECPoint* pPublic, _cpBigNum* pShare,
                                     _cpGFpEC* pEC)
{
    ECCP_FORWARD_CHECKS
    return qelsGFpECSharedSecretDH(pPrivate, pPublic, pShare, ec, ec->pScratch);
}

QelStatusCode qelsECCPSharedSecretDHC(const _cpBigNum* pPrivate, const _cpGFpECPoint* pPublic, _cpBigNum* pShare,
                                      _cpGFpEC* pEC)
{
    ECCP_FORWARD_CHECKS
    return qelsGFpECSharedSecretDHC(pPrivate, pPublic, pShare, ec, ec->pScratch);
}
#undef ECCP_FORWARD_CHECKS

QelStatusCode qelsECCPSetKeyPair(const _cpBigNum* pPrivate, const _cpGFpECPoint* pPublic, int regular, _cpGFpEC* pEC)
{
    _cpGFpEC* ec;
    QelStatusCode sts = eccpRecord(pEC, &ec);
    if (sts != qelStsNoErr)
        return sts;
    const int n = gfecElemLen(ec);
    const _cpBigNum* d = NULL;
    /* both halves are checked before either is stored */
    if (pPrivate) {
        d = BN_STATE(pPrivate);
        if (!BN_VALID(d))
            return qelStsContextMatchErr;
        /* its size as given, a public count: one past the order's length is refused (the words
         * of a secret are not trimmed) */
        if (d->size > gfecOrderLen(ec))
            return qelStsRangeErr;
    }
    if (pPublic) {
        if (!ECP_POINT_VALID(pPublic))
            return qelStsContextMatchErr;
        if (pPublic->elemLen != n)
            return qelStsOutOfRangeErr;
    }
    uint32_t* prvSlot = regular ? ec->pPrivate : ec->pPrivateE;
    uint32_t* pubSlot = regular ? ec->pPublic : ec->pPublicE;
    if (d) {
        cpCtWipe(prvSlot, 4 * (size_t)gfecMaxOrderLen(ec));
        memcpy(prvSlot, d->number, 4 * (size_t)d->size);
    }
    if (pPublic) {
        /* stored affine: X and Y read through the constant-time conversion, Z the field's one */
        gsModEngine* e = gfecEngine(ec);
        uint32_t* t = gsPoolTake(e, 2);
        gfec_GetPoint(t, t + e->peLen, pPublic, ec);
        gfec_SetPoint(pubSlot, t, t + e->peLen, ec);
        cpCtWipe(t, 4 * (size_t)(2 * e->peLen));
        gsPoolRelease(e, 2);
    }
    return qelStsNoErr;
}
