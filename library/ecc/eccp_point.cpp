/* Points of the older prime-curve interface: records made for a field size, coordinates as big
 * numbers, and the point operations of the curve interface with the context's own scratch. */
#include <string.h>
#include "ecc/eccp.h"

/* Words of a coordinate of a point over feBitSize bits, ceil(feBitSize/32), for every int up to
 * INT_MAX (the size, the record's header and 12 bytes a word, then stays below 2^30). */
static int pointWords(int feBitSize) { return feBitSize / 32 + (feBitSize % 32 != 0); }

QelStatusCode qelsECCPPointGetSize(int feBitSize, int* pSize)
{
    if (!pSize)
        return qelStsNullPtrErr;
    if (feBitSize < ECCP_MIN_BITS)
        return qelStsSizeErr;
    *pSize = (int)sizeof(_cpGFpECPoint) + 12 * pointWords(feBitSize);
    return qelStsNoErr;
}

QelStatusCode qelsECCPPointInit(int feBitSize, _cpGFpECPoint* pPoint)
{
    if (!pPoint)
        return qelStsNullPtrErr;
    if (feBitSize < ECCP_MIN_BITS)
        return qelStsSizeErr;
    const int n = pointWords(feBitSize);
    pPoint->id = GFPEC_POINT_ID;
    pPoint->flags = 0;
    pPoint->elemLen = n;
    pPoint->pData = (uint32_t*)((uint8_t*)pPoint + sizeof(_cpGFpECPoint));
    memset(pPoint->pData, 0, 4 * (size_t)(3 * n));
    return qelStsNoErr;
}

QelStatusCode qelsECCPSetPoint(const _cpBigNum* pX, const _cpBigNum* pY, _cpGFpECPoint* pPoint, _cpGFpEC* pEC)
{
    _cpGFpEC* ec;
    QelStatusCode sts = eccpRecord(pEC, &ec);
    if (sts != qelStsNoErr)
        return sts;
    if (!pX || !pY)
        return qelStsNullPtrErr;
    if (!eccpBnValid(pX) || !eccpBnValid(pY))
        return qelStsContextMatchErr;
    const _cpBigNum* x = BN_STATE(pX);
    const _cpBigNum* y = BN_STATE(pY);

    gsModEngine* e = gfecEngine(ec);
    const int n = e->modLen;
    uint32_t* t = gsPoolTake(e, 2);
    _cpGFpElement ex = {GFPE_ID, n, t};
    _cpGFpElement ey = {GFPE_ID, n, t + e->peLen};
    /* each coordinate's words up to its last non-zero one; the sign is not read */
    if ((sts = qelsGFpSetElement(x->number, BN_IS_ZERO(x) ? 0 : BN_LEN(x), &ex, ec->pGF)) == qelStsNoErr &&
        (sts = qelsGFpSetElement(y->number, BN_IS_ZERO(y) ? 0 : BN_LEN(y), &ey, ec->pGF)) == qelStsNoErr)
        sts = qelsGFpECSetPoint(&ex, &ey, pPoint, ec);
    gsPoolRelease(e, 2);
    return sts;
}

QelStatusCode qelsECCPGetPoint(_cpBigNum* pX, _cpBigNum* pY, const _cpGFpECPoint* pPoint, _cpGFpEC* pEC)
{
    _cpGFpEC* ec;
    QelStatusCode sts = eccpRecord(pEC, &ec);
    if (sts != qelStsNoErr)
        return sts;
    if ((pX && !eccpBnValid(pX)) || (pY && !eccpBnValid(pY)))
        return qelStsContextMatchErr;

    gsModEngine* e = gfecEngine(ec);
    const int n = e->modLen;
    uint32_t* t = gsPoolTake(e, 2);
    _cpGFpElement ex = {GFPE_ID, n, t};
    _cpGFpElement ey = {GFPE_ID, n, t + e->peLen};
    sts = qelsGFpECGetPoint(pPoint, pX ? &ex : NULL, pY ? &ey : NULL, ec);
    if (sts == qelStsNoErr && pX) {
        e->method->decode(ex.pData, ex.pData, e);
        sts = qelsSet_BN(qelBigNumPositive, n, ex.pData, pX);
    }
    if (sts == qelStsNoErr && pY) {
        e->method->decode(ey.pData, ey.pData, e);
        sts = qelsSet_BN(qelBigNumPositive, n, ey.pData, pY);
    }
    gsPoolRelease(e, 2);
    return sts;
}

/* ---- operations of the curve interface ----
 * The five point operations use nothing of the buffer beyond the curve record: they hand their
 * arguments to the curve interface, which checks them all, and so take any curve context. The
 * multiplication needs the buffer's scratch. */

QelStatusCode qelsECCPSetPointAtInfinity(_cpGFpECPoint* pPoint, _cpGFpEC* pEC)
{
    return qelsGFpECSetPointAtInfinity(pPoint, pEC);
}

QelStatusCode qelsECCPCheckPoint(const _cpGFpECPoint* pPoint, QelECCResult* pResult, _cpGFpEC* pEC)
{
    return qelsGFpECTstPoint(pPoint, (int*)pResult, pEC);
}

QelStatusCode qelsECCPComparePoint(const _cpGFpECPoint* pP, const _cpGFpECPoint* pQ, QelECCResult* pResult,
                                   _cpGFpEC* pEC)
{
    return qelsGFpECCmpPoint(pP, pQ, (int*)pResult, pEC);
}

QelStatusCode qelsECCPNegativePoint(const _cpGFpECPoint* pP, _cpGFpECPoint* pR, _cpGFpEC* pEC)
{
    return qelsGFpECNegPoint(pP, pR, pEC);
}

QelStatusCode qelsECCPAddPoint(const _cpGFpECPoint* pP, const _cpGFpECPoint* pQ, _cpGFpECPoint* pR, _cpGFpEC* pEC)
{
    return qelsGFpECAddPoint(pP, pQ, pR, pEC);
}

QelStatusCode qelsECCPMulPointScalar(const _cpGFpECPoint* pP, const _cpBigNum* pK, _cpGFpECPoint* pR, _cpGFpEC* pEC)
{
    _cpGFpEC* ec;
    QelStatusCode sts = eccpRecord(pEC, &ec);
    if (sts != qelStsNoErr)
        return sts;
    return qelsGFpECMulPoint(pP, pK, pR, ec, ec->pScratch);
}
