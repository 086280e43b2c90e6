/* Domain check of a curve: a non-zero discriminant, and for a curve with a subgroup a finite G on
 * the curve, an order that annihilates G and an order other than p. */
#include <string.h>
#include "ecc/gfpec.h"

/* 1 when 4A^3 + 27B^2 = 0. */
static int zeroDiscriminant(_cpGFpEC* ec)
{
    gsModEngine* e = gfecEngine(ec);
    const gsModMethod* m = e->method;
    const int n = e->modLen;
    uint32_t* t1 = gsPoolTake(e, 1);
    uint32_t* t2 = gsPoolTake(e, 1);
    if (ec->aKind != GFEC_A_ZERO) {
        // Doubling before squaring gives (2A)^2 * A, so no constant 4 is needed in the field's own
        // form.
        m->add(t1, ec->pA, ec->pA, e);
        m->sqr(t1, t1, e);
        m->mul(t1, t1, ec->pA, e); /* 4A^3 */
    } else {
        memset(t1, 0, 4 * (size_t)n);
    }
    // Tripling B first makes the square 9B^2, and adding that three times gives 27B^2.
    m->add(t2, ec->pB, ec->pB, e);
    m->add(t2, t2, ec->pB, e);
    m->sqr(t2, t2, e); /* 9B^2 */
    m->add(t1, t1, t2, e);
    m->add(t1, t1, t2, e);
    m->add(t1, t1, t2, e);
    const int zero = gsIsZeroWords(t1, n);
    gsPoolRelease(e, 2);
    return zero;
}

QelStatusCode qelsGFpECVerify(QelECCResult* pResult, _cpGFpEC* pEC, uint8_t* pScratch)
{
    // The scratch buffer is required even when the curve has no subgroup and no multiplication
    // follows.
    if (!pEC || !pResult || !pScratch)
        return qelStsNullPtrErr;
    _cpGFpEC* ec = ECP_STATE(pEC);
    if (!ECP_VALID(ec))
        return qelStsContextMatchErr;

    *pResult = qelECCResult_Valid;
    // A failed check is reported through *pResult, while the status stays qelStsNoErr.
    if (zeroDiscriminant(ec)) {
        *pResult = qelECCResult_ZeroDiscriminant;
        return qelStsNoErr;
    }
    if (!ec->subgroup)
        return qelStsNoErr;

    const int n = gfecElemLen(ec);
    // The third coordinate starts at word 2n, and zero there marks infinity.
    if (gsIsZeroWords(ec->pG + 2 * n, n)) {
        *pResult = qelECCResult_PointAtInfinity;
        return qelStsNoErr;
    }
    const _cpGFpECPoint g = gfecStoredPoint(ec->pG, ec);
    if (!gfec_IsPointOnCurve(&g, ec)) {
        *pResult = qelECCResult_InvalidPoint;
        return qelStsNoErr;
    }

    const gsModEngine* oe = ec->pOrderEngine;
    _cpGFpECPoint t = {GFPEC_POINT_ID, 0, n, gfecPoolTake(ec, 1)};
    // The order engine's modulus is the order itself, so the product is infinity exactly when the
    // order of G divides it.
    gfec_MulBasePoint(&t, oe->pModulus, oe->modLen, ec, pScratch);
    // Read before the release, since t lives in the pool.
    const int annihilated = gsIsZeroWords(t.pData + 2 * n, n);
    gfecPoolRelease(ec, 1);
    if (!annihilated) {
        *pResult = qelECCResult_InvalidBaseOrder;
        return qelStsNoErr;
    }

    const gsModEngine* fe = gfecEngine(ec);
    // Lengths are compared first: secp160r1's 161-bit order has 6 words against its prime's 5.
    if (oe->modLen == fe->modLen && !memcmp(oe->pModulus, fe->pModulus, 4 * (size_t)n))
        *pResult = qelECCResult_AnomalousReduction;
    return qelStsNoErr;
}
