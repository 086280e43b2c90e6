/* Point exports: size and layout of a point record, setting, reading, copying, negating, adding,
 * multiplying, comparing and testing points. Each export makes its checks in its own order and
 * changes nothing before the last one has passed; then the point-level operations do the work. */
#include <string.h>
#include "ecc/gfpec.h"
#include "frame/constant_time_words.h"

/* ---- the checks shared by the exports ---- */

/* The context behind a caller's pointer; null when its id is wrong. */
static _cpGFpEC* curveById(const _cpGFpEC* pEC)
{
    // The cast drops const because the point operations take their temporaries from the curve's
    // pools, even for exports that receive the context as const.
    _cpGFpEC* ec = (_cpGFpEC*)ECP_STATE(pEC);
    return ECP_VALID(ec) ? ec : NULL;
}

/* qelStsContextMatchErr unless every point has the point id. */
static QelStatusCode pointIds(const _cpGFpECPoint* const* p, int count)
{
    // The loop reads the id inside each record, so a caller must have ruled out null pointers
    // first.
    for (int i = 0; i < count; i++)
        if (!ECP_POINT_VALID(p[i]))
            return qelStsContextMatchErr;
    return qelStsNoErr;
}

/* qelStsOutOfRangeErr unless every point has the curve's element length. */
static QelStatusCode pointLengths(const _cpGFpECPoint* const* p, int count, int n)
{
    // The operations read and write 3 * n words of a point by the curve's n, not by the record's
    // own length, so a record of another length has to be refused here.
    for (int i = 0; i < count; i++)
        if (p[i]->elemLen != n)
            return qelStsOutOfRangeErr;
    return qelStsNoErr;
}

/* The checks of the exports that take points only: a null pointer among the points or the
 * context, the context's id, the points' ids, their lengths. */
static QelStatusCode checkPoints(const _cpGFpEC* pEC, const _cpGFpECPoint* const* p, int count, _cpGFpEC** pCurve)
{
    if (!pEC)
        return qelStsNullPtrErr;
    // Null pointers are looked for in the whole list before anything is dereferenced, so a null
    // last point is reported ahead of a wrong curve id.
    for (int i = 0; i < count; i++)
        if (!p[i])
            return qelStsNullPtrErr;
    _cpGFpEC* ec = curveById(pEC);
    if (!ec)
        return qelStsContextMatchErr;
    // Lengths are compared after all ids have matched: with a first point of wrong length and a
    // second of wrong id the answer is qelStsContextMatchErr. On a length error *pCurve is already
    // written, and on the earlier returns it is not, so callers test the status before they use
    // it.
    QelStatusCode sts = pointIds(p, count);
    if (sts == qelStsNoErr)
        sts = pointLengths(p, count, gfecElemLen(ec));
    *pCurve = ec;
    return sts;
}

/* The first checks of the exports on one point with other arguments: a null point or context,
 * the context's id, the point's id. */
static QelStatusCode checkCurveAndPoint(const _cpGFpEC* pEC, const _cpGFpECPoint* pPoint, _cpGFpEC** pCurve)
{
    if (!pPoint || !pEC)
        return qelStsNullPtrErr;
    // Both pointers are known to be non-null from here. The point's length is left to the exports,
    // which check it together with their other arguments.
    _cpGFpEC* ec = curveById(pEC);
    if (!ec || !ECP_POINT_VALID(pPoint))
        return qelStsContextMatchErr;
    *pCurve = ec;
    return qelStsNoErr;
}

static void setInfinity(_cpGFpECPoint* p, int n)
{
    // Words and flags have to agree: pointVerdict tells infinity by Z = 0, while gfec_GetPoint and
    // gfec_ComparePoint go by the finite flag.
    memset(p->pData, 0, 4 * (size_t)(3 * n));
    p->flags = 0;
}

/* ---- record ---- */

QelStatusCode qelsGFpECPointGetSize(const _cpGFpEC* pEC, int* pSize)
{
    if (!pEC || !pSize)
        return qelStsNullPtrErr;
    // The size is the header plus three coordinates of n 4-byte words, so 12 bytes for each word
    // of an element: n = 8 adds 96 bytes.
    const _cpGFpEC* ec = curveById(pEC);
    if (!ec)
        return qelStsContextMatchErr;
    *pSize = (int)sizeof(_cpGFpECPoint) + 12 * gfecElemLen(ec);
    return qelStsNoErr;
}

QelStatusCode qelsGFpECPointInit(const _cpGFpElement* pX, const _cpGFpElement* pY, _cpGFpECPoint* pPoint,
                                 const _cpGFpEC* pEC)
{
    if (!pPoint || !pEC)
        return qelStsNullPtrErr;
    const _cpGFpEC* ec = curveById(pEC);
    if (!ec)
        return qelStsContextMatchErr;
    const int n = gfecElemLen(ec);
    // The header is filled in first because qelsGFpECSetPoint, called below, refuses a point
    // without the id or with another length.
    pPoint->id = GFPEC_POINT_ID;
    pPoint->flags = 0;
    pPoint->elemLen = n;
    // The coordinates lie directly behind the header in the caller's buffer. The record thus holds
    // an address within itself, and its bytes cannot simply be copied elsewhere: the copy's pData
    // would still aim at the old buffer.
    pPoint->pData = (uint32_t*)((uint8_t*)pPoint + sizeof(_cpGFpECPoint));
    // With either coordinate missing the point starts at infinity; a single one is ignored and is
    // no error.
    if (pX && pY)
        return qelsGFpECSetPoint(pX, pY, pPoint, pEC);
    setInfinity(pPoint, n);
    return qelStsNoErr;
}

/* ---- setting ---- */

QelStatusCode qelsGFpECSetPoint(const _cpGFpElement* pX, const _cpGFpElement* pY, _cpGFpECPoint* pPoint,
                                const _cpGFpEC* pEC)
{
    _cpGFpEC* ec;
    QelStatusCode sts = checkCurveAndPoint(pEC, pPoint, &ec);
    if (sts != qelStsNoErr)
        return sts;
    // The coordinates are tested after the context and the point, so a wrong curve id together
    // with a null pX gives qelStsContextMatchErr.
    if (!pX || !pY)
        return qelStsNullPtrErr;
    if (!GFPE_VALID(pX) || !GFPE_VALID(pY))
        return qelStsContextMatchErr;
    const int n = gfecElemLen(ec);
    if (pX->elemLen != n || pY->elemLen != n || pPoint->elemLen != n)
        return qelStsOutOfRangeErr;
    // gfec_SetPoint returns 0 for the pair that stands for infinity, (0, 0) or, when b = 0, (0,
    // one), and the flags follow it. The curve equation is not tested here; qelsGFpECTstPoint does
    // that.
    pPoint->flags = gfec_SetPoint(pPoint->pData, pX->pData, pY->pData, ec) ? ecPointFlagAffine | ecPointFlagFinite : 0;
    return qelStsNoErr;
}

QelStatusCode qelsGFpECSetPointAtInfinity(_cpGFpECPoint* pPoint, const _cpGFpEC* pEC)
{
    const _cpGFpECPoint* p[] = {pPoint};
    _cpGFpEC* ec;
    QelStatusCode sts = checkPoints(pEC, p, 1, &ec);
    if (sts != qelStsNoErr)
        return sts;
    setInfinity(pPoint, gfecElemLen(ec));
    return qelStsNoErr;
}

QelStatusCode qelsGFpECSetPointRegular(const _cpBigNum* pX, const _cpBigNum* pY, _cpGFpECPoint* pPoint,
                                       const _cpGFpEC* pEC)
{
    _cpGFpEC* ec;
    QelStatusCode sts = checkCurveAndPoint(pEC, pPoint, &ec);
    if (sts != qelStsNoErr)
        return sts;
    if (!pX || !pY)
        return qelStsNullPtrErr;
    const _cpBigNum* x = BN_STATE(pX);
    const _cpBigNum* y = BN_STATE(pY);
    if (!BN_VALID(x) || !BN_VALID(y))
        return qelStsContextMatchErr;
    if (BN_NEGATIVE(x) || BN_NEGATIVE(y))
        return qelStsOutOfRangeErr;
    gsModEngine* e = gfecEngine(ec);
    // A big number gives one element of a prime field, so coordinates over an extension have to
    // come through qelsGFpECSetPoint.
    if (GFP_IS_EXTENSION(e))
        return qelStsBadArgErr;
    const int n = e->modLen, nX = BN_LEN(x), nY = BN_LEN(y);
    if (nX > n || nY > n || pPoint->elemLen != n)
        return qelStsOutOfRangeErr;

    /* a coordinate not below p leaves the point at infinity */
    uint32_t* X = pPoint->pData;
    // X, Y and Z are consecutive, n words each, so Y + n below is Z.
    uint32_t* Y = X + n;
    if (cpGFpSet(X, x->number, nX, e) && cpGFpSet(Y, y->number, nY, e)) {
        gfpSetOne(Y + n, e);
        pPoint->flags = ecPointFlagAffine | ecPointFlagFinite;
    } else {
        // X may already be written when Y is refused, so all three coordinates are cleared.
        setInfinity(pPoint, n);
    }
    return qelStsNoErr;
}

QelStatusCode qelsGFpECMakePoint(const _cpGFpElement* pX, _cpGFpECPoint* pPoint, const _cpGFpEC* pEC)
{
    if (!pX || !pPoint || !pEC)
        return qelStsNullPtrErr;
    _cpGFpEC* ec = curveById(pEC);
    if (!ec)
        return qelStsContextMatchErr;
    // gfec_MakePoint takes a square root in the prime field alone, so extensions are turned away
    // before the ids of pX and pPoint are looked at.
    if (GFP_IS_EXTENSION(gfecEngine(ec)))
        return qelStsBadArgErr;
    if (!GFPE_VALID(pX) || !ECP_POINT_VALID(pPoint))
        return qelStsContextMatchErr;
    const int n = gfecElemLen(ec);
    if (pX->elemLen != n || pPoint->elemLen != n)
        return qelStsOutOfRangeErr;
    // When x^3 + ax + b has no square root the point does not keep its former value:
    // gfec_MakePoint leaves it at infinity.
    return gfec_MakePoint(pPoint, pX->pData, ec) ? qelStsNoErr : qelStsQuadraticNonResidueErr;
}

/* ---- reading ---- */

QelStatusCode qelsGFpECGetPoint(const _cpGFpECPoint* pPoint, _cpGFpElement* pX, _cpGFpElement* pY,
                                const _cpGFpEC* pEC)
{
    _cpGFpEC* ec;
    QelStatusCode sts = checkCurveAndPoint(pEC, pPoint, &ec);
    if (sts != qelStsNoErr)
        return sts;
    if ((pX && !GFPE_VALID(pX)) || (pY && !GFPE_VALID(pY)))
        return qelStsContextMatchErr;
    const int n = gfecElemLen(ec);
    if ((pX && pX->elemLen != n) || (pY && pY->elemLen != n) || pPoint->elemLen != n)
        return qelStsOutOfRangeErr;
    // Either output may be null and is then skipped. Infinity is read as x = y = 0 and the status
    // is still qelStsNoErr.
    gfec_GetPoint(pX ? pX->pData : NULL, pY ? pY->pData : NULL, pPoint, ec);
    return qelStsNoErr;
}

/* A big-number output: its id (qelStsContextMatchErr), then room for the field's bits
 * (qelStsOutOfRangeErr). */
static QelStatusCode outputNumber(const _cpBigNum* pBN, const gsModEngine* e)
{
    const _cpBigNum* bn = BN_STATE(pBN);
    if (!BN_VALID(bn))
        return qelStsContextMatchErr;
    // Room is counted in 32-bit words: for a 521-bit field 16 words hold 512 bits and are refused,
    // 17 hold 544 and pass.
    return 32 * bn->room < e->modBitLen ? qelStsOutOfRangeErr : qelStsNoErr;
}

QelStatusCode qelsGFpECGetPointRegular(const _cpGFpECPoint* pPoint, _cpBigNum* pX, _cpBigNum* pY, const _cpGFpEC* pEC)
{
    _cpGFpEC* ec;
    QelStatusCode sts = checkCurveAndPoint(pEC, pPoint, &ec);
    if (sts != qelStsNoErr)
        return sts;
    gsModEngine* e = gfecEngine(ec);
    if ((pX && (sts = outputNumber(pX, e)) != qelStsNoErr) || (pY && (sts = outputNumber(pY, e)) != qelStsNoErr))
        return sts;
    if (pPoint->elemLen != e->modLen)
        return qelStsOutOfRangeErr;

    // The coordinates go through the pool because they must be decoded from the engine's form
    // before a big number can take them. Both elements stay taken while gfec_GetPoint takes and
    // releases three more.
    uint32_t* x = gsPoolTake(e, 1);
    uint32_t* y = gsPoolTake(e, 1);
    gfec_GetPoint(pX ? x : NULL, pY ? y : NULL, pPoint, ec);
    if (pX) {
        e->method->decode(x, x, e);
        qelsSet_BN(qelBigNumPositive, e->modLen32, x, pX);
    }
    if (pY) {
        e->method->decode(y, y, e);
        qelsSet_BN(qelBigNumPositive, e->modLen32, y, pY);
    }
    gsPoolRelease(e, 2);
    return qelStsNoErr;
}

/* ---- copies and arithmetic ---- */

QelStatusCode qelsGFpECCpyPoint(const _cpGFpECPoint* pSrc, _cpGFpECPoint* pDst, const _cpGFpEC* pEC)
{
    const _cpGFpECPoint* p[] = {pSrc, pDst};
    _cpGFpEC* ec;
    QelStatusCode sts = checkPoints(pEC, p, 2, &ec);
    if (sts != qelStsNoErr)
        return sts;
    // Just the coordinate words and the flags are copied: copying the whole record would make
    // pDst->pData point at the source's words. memmove allows pSrc == pDst.
    memmove(pDst->pData, pSrc->pData, 4 * (size_t)ec->pointLen);
    pDst->flags = pSrc->flags;
    return qelStsNoErr;
}

QelStatusCode qelsGFpECNegPoint(const _cpGFpECPoint* pP, _cpGFpECPoint* pR, const _cpGFpEC* pEC)
{
    const _cpGFpECPoint* p[] = {pP, pR};
    _cpGFpEC* ec;
    QelStatusCode sts = checkPoints(pEC, p, 2, &ec);
    if (sts != qelStsNoErr)
        return sts;
    gfec_NegPoint(pR, pP, ec);
    return qelStsNoErr;
}

QelStatusCode qelsGFpECAddPoint(const _cpGFpECPoint* pP, const _cpGFpECPoint* pQ, _cpGFpECPoint* pR, _cpGFpEC* pEC)
{
    const _cpGFpECPoint* p[] = {pP, pQ, pR};
    _cpGFpEC* ec;
    QelStatusCode sts = checkPoints(pEC, p, 3, &ec);
    if (sts != qelStsNoErr)
        return sts;
    // This compares addresses, not values: the same record given twice is doubled, while two
    // records holding equal points go to gfec_AddPoint.
    if (pP == pQ)
        gfec_DblPoint(pR, pP, ec);
    else
        gfec_AddPoint(pR, pP, pQ, ec);
    return qelStsNoErr;
}

/* All ones when the nsN-word N is above the orderLen-word order; nsN <= orderLen. The scalar may
 * be secret: every word is looked at, and only the verdict is made public. */
static uint32_t aboveOrder(const uint32_t* N, int nsN, const uint32_t* order, int orderLen)
{
    // Words run from the least significant up. For the order (5, 1), N = (5) is below, N = (5, 1)
    // is equal and both give 0; N = (6, 1) is neither and gives all ones.
    const uint32_t below = cpCtLessWordsZx(N, nsN, order, orderLen);
    // A shorter N can equal the order only if the order's words beyond nsN are zero.
    const uint32_t equal = cpCtEqualWords(N, order, nsN) & cpCtIsZeroWords(order + nsN, orderLen - nsN);
    return ~(below | equal);
}

QelStatusCode qelsGFpECMulPoint(const _cpGFpECPoint* pP, const _cpBigNum* pN, _cpGFpECPoint* pR, _cpGFpEC* pEC,
                                uint8_t* pScratch)
{
    if (!pP || !pR || !pEC || !pScratch)
        return qelStsNullPtrErr;
    _cpGFpEC* ec = curveById(pEC);
    // The scalar's bound and the length of the walk come from the order engine, so a curve without
    // its subgroup cannot multiply.
    if (!ec || !ec->subgroup || !ECP_POINT_VALID(pP) || !ECP_POINT_VALID(pR))
        return qelStsContextMatchErr;
    const int n = gfecElemLen(ec);
    if (pP->elemLen != n || pR->elemLen != n)
        return qelStsOutOfRangeErr;
    if (!pN)
        return qelStsNullPtrErr;
    const _cpBigNum* N = BN_STATE(pN);
    if (!BN_VALID(N))
        return qelStsContextMatchErr;
    if (BN_NEGATIVE(N))
        return qelStsBadArgErr;
    // The size test below must stay ahead of aboveOrder, which requires N to have no more words
    // than the order. N equal to the order is accepted.
    const gsModEngine* oe = ec->pOrderEngine;
    /* N's length is public, and so is the refusal of an N above the order */
    if (N->size > oe->modLen || cpCtDeclassify32(aboveOrder(N->number, N->size, oe->pModulus, oe->modLen)))
        return qelStsBadArgErr;
    // pR may be pP: the walk copies P into its table before it writes the result, and the flags of
    // pR are then set from the new Z.
    gfec_MulPoint(pR, pP, N->number, N->size, ec, pScratch);
    return qelStsNoErr;
}

/* ---- comparison and tests ---- */

QelStatusCode qelsGFpECCmpPoint(const _cpGFpECPoint* pP, const _cpGFpECPoint* pQ, int* pResult, const _cpGFpEC* pEC)
{
    if (!pResult)
        return qelStsNullPtrErr;
    const _cpGFpECPoint* p[] = {pP, pQ};
    _cpGFpEC* ec;
    // Different words can still be the same point: (X, Y, Z) and (4X, 8Y, 2Z) both stand for x =
    // X/Z^2, y = Y/Z^3, which is why gfec_ComparePoint cross-multiplies by powers of Z.
    QelStatusCode sts = checkPoints(pEC, p, 2, &ec);
    if (sts != qelStsNoErr)
        return sts;
    *pResult = gfec_ComparePoint(pP, pQ, ec) ? qelECCResult_PointsEqual : qelECCResult_PointsDifferent;
    return qelStsNoErr;
}

/* 13 at infinity (Z = 0), else 0 on the curve and 14 off it. */
static int pointVerdict(const _cpGFpECPoint* pP, _cpGFpEC* ec)
{
    const int n = gfecElemLen(ec);
    // Infinity has to be told apart first, since gfec_IsPointOnCurve returns 0 for it as well and
    // it would come out as an invalid point.
    if (gsIsZeroWords(pP->pData + 2 * n, n))
        return qelECCResult_PointAtInfinity;
    return gfec_IsPointOnCurve(pP, ec) ? qelECCResult_Valid : qelECCResult_InvalidPoint;
}

QelStatusCode qelsGFpECTstPoint(const _cpGFpECPoint* pP, int* pResult, const _cpGFpEC* pEC)
{
    if (!pResult)
        return qelStsNullPtrErr;
    const _cpGFpECPoint* p[] = {pP};
    _cpGFpEC* ec;
    QelStatusCode sts = checkPoints(pEC, p, 1, &ec);
    if (sts != qelStsNoErr)
        return sts;
    *pResult = pointVerdict(pP, ec);
    return qelStsNoErr;
}

QelStatusCode qelsGFpECTstPointInSubgroup(const _cpGFpECPoint* pP, int* pResult, _cpGFpEC* pEC, uint8_t* pScratch)
{
    if (!pP || !pResult || !pEC || !pScratch)
        return qelStsNullPtrErr;
    _cpGFpEC* ec = curveById(pEC);
    if (!ec || !ec->subgroup || !ECP_POINT_VALID(pP))
        return qelStsContextMatchErr;
    const int n = gfecElemLen(ec);
    if (pP->elemLen != n)
        return qelStsOutOfRangeErr;

    // The multiplication below is reached by finite points on the curve alone. For the others the
    // verdict is the result, with status qelStsNoErr.
    const int verdict = pointVerdict(pP, ec);
    if (verdict != qelECCResult_Valid) {
        *pResult = verdict;
        return qelStsNoErr;
    }
    /* order * P is the point at infinity exactly for the points of the subgroup */
    const gsModEngine* oe = ec->pOrderEngine;
    // The product's coordinates live in a pool point, which must stay taken until its Z has been
    // read.
    _cpGFpECPoint t = {GFPEC_POINT_ID, 0, n, gfecPoolTake(ec, 1)};
    // The scalar is the order itself. With an odd order, a point of order 2 comes back as itself,
    // so its Z is not 0 and it is reported out of the group.
    gfec_MulPoint(&t, pP, oe->pModulus, oe->modLen, ec, pScratch);
    *pResult = gsIsZeroWords(t.pData + 2 * n, n) ? qelECCResult_Valid : qelECCResult_PointOutOfGroup;
    gfecPoolRelease(ec, 1);
    return qelStsNoErr;
}
