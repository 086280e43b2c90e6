/* Point-level operations over any field: affine in and out, the point of a given abscissa,
 * negation, equality and the curve equation. Field temporaries come from the field engine's
 * pool and go back before each routine returns. */
#include <string.h>
#include "ecc/gfpec.h"
#include "frame/constant_time_words.h"

int gfec_SetPoint(uint32_t* pData, const uint32_t* pX, const uint32_t* pY, _cpGFpEC* pEC)
{
    gsModEngine* e = gfecEngine(pEC);
    const int n = e->modLen;
    /* Infinity is (0, 0) when b != 0, and (0, one) when b = 0, where (0, 0) lies on the curve.
     * Told by a mask: the affine form of a secret product (a key stored by the older interface)
     * comes through here. */
    uint32_t* t = gsPoolTake(e, 1);
    memset(t, 0, 4 * (size_t)n);
    if (pEC->bIsZero)
        gfpSetOne(t, e);
    const uint32_t finite = ~(cpCtIsZeroWords(pX, n) & cpCtEqualWords(pY, t, n));
    gsPoolRelease(e, 1);
    memmove(pData, pX, 4 * (size_t)n);
    memmove(pData + n, pY, 4 * (size_t)n);
    gfpSetOne(pData + 2 * n, e);
    for (int i = 0; i < 3 * n; i++)
        pData[i] &= finite;
    return (int)(finite & 1);
}

int gfec_GetPoint(uint32_t* pX, uint32_t* pY, const _cpGFpECPoint* pP, _cpGFpEC* pEC)
{
    gsModEngine* e = gfecEngine(pEC);
    const gsModMethod* m = e->method;
    const int n = e->modLen;
    const uint32_t* X = pP->pData;
    const uint32_t* Y = X + n;
    const uint32_t* Z = Y + n;

    if (!(pP->flags & ecPointFlagFinite)) {
        if (pX)
            memset(pX, 0, 4 * (size_t)n);
        if (pY)
            memset(pY, 0, 4 * (size_t)n);
        return 0;
    }
    if (pP->flags & ecPointFlagAffine) {
        if (pX)
            memmove(pX, X, 4 * (size_t)n);
        if (pY)
            memmove(pY, Y, 4 * (size_t)n);
        return 1;
    }
    /* Z^-1 in constant time over every field: the Z of a product k*P carries information on k.
     * Z = 0 gives 0, and x = y = 0 with it. */
    uint32_t* t0 = gsPoolTake(e, 1);
    uint32_t* t1 = gsPoolTake(e, 1);
    uint32_t* t2 = gsPoolTake(e, 1);
    cpGFpxInv_sscm(t1, Z, e);
    m->sqr(t0, t1, e);
    if (pX) {
        m->mul(t2, X, t0, e);
        memcpy(pX, t2, 4 * (size_t)n);
    }
    if (pY) {
        m->mul(t0, t1, t0, e);
        m->mul(t2, Y, t0, e);
        memcpy(pY, t2, 4 * (size_t)n);
    }
    gsPoolRelease(e, 3);
    /* what Z^-1, its powers and the products of the inverse left in the pools */
    gfpWipeFreePools(e);
    return 1;
}

int gfec_MakePoint(_cpGFpECPoint* pP, const uint32_t* pX, _cpGFpEC* pEC)
{
    gsModEngine* e = gfecEngine(pEC);
    const gsModMethod* m = e->method;
    const int n = e->modLen;
    uint32_t* X = pP->pData;
    uint32_t* Y = X + n;
    uint32_t* Z = Y + n;

    memmove(X, pX, 4 * (size_t)n);
    m->sqr(Y, X, e);
    m->mul(Y, Y, X, e);
    if (pEC->aKind != GFEC_A_ZERO) {
        m->mul(Z, pEC->pA, X, e);
        m->add(Y, Y, Z, e);
    }
    m->add(Y, Y, pEC->pB, e);
    gfpSetOne(Z, e);
    if (!GFP_IS_EXTENSION(e) && cpGFpSqrt(Y, Y, e)) {
        pP->flags = ecPointFlagAffine | ecPointFlagFinite;
        return 1;
    }
    memset(X, 0, 4 * (size_t)(3 * n));
    pP->flags = 0;
    return 0;
}

_cpGFpECPoint* gfec_NegPoint(_cpGFpECPoint* pR, const _cpGFpECPoint* pP, _cpGFpEC* pEC)
{
    gsModEngine* e = gfecEngine(pEC);
    const int n = e->modLen;
    if (pR != pP) {
        memmove(pR->pData, pP->pData, 4 * (size_t)(3 * n));
        pR->flags = pP->flags;
    }
    e->method->neg(pR->pData + n, pP->pData + n, e);
    return pR;
}

int gfec_ComparePoint(const _cpGFpECPoint* pP, const _cpGFpECPoint* pQ, _cpGFpEC* pEC)
{
    const bool pFinite = (pP->flags & ecPointFlagFinite) != 0;
    const bool qFinite = (pQ->flags & ecPointFlagFinite) != 0;
    if (!pFinite || !qFinite)
        return !pFinite && !qFinite;

    gsModEngine* e = gfecEngine(pEC);
    const gsModMethod* m = e->method;
    const int n = e->modLen;
    const size_t bytes = 4 * (size_t)n;
    const uint32_t *X1 = pP->pData, *Y1 = X1 + n, *Z1 = Y1 + n;
    const uint32_t *X2 = pQ->pData, *Y2 = X2 + n, *Z2 = Y2 + n;
    if (!memcmp(Z1, Z2, bytes) && !memcmp(X1, X2, bytes) && !memcmp(Y1, Y2, bytes))
        return 1;

    const bool pAffine = (pP->flags & ecPointFlagAffine) != 0;
    const bool qAffine = (pQ->flags & ecPointFlagAffine) != 0;
    uint32_t* t0 = gsPoolTake(e, 1);
    uint32_t* t1 = gsPoolTake(e, 1);
    uint32_t* t2 = gsPoolTake(e, 1);
    uint32_t* t3 = gsPoolTake(e, 1);
    /* X1*Z2^2 against X2*Z1^2 */
    if (qAffine) {
        memcpy(t0, X1, bytes);
    } else {
        m->sqr(t3, Z2, e);
        m->mul(t0, X1, t3, e);
    }
    if (pAffine) {
        memcpy(t1, X2, bytes);
    } else {
        m->sqr(t2, Z1, e);
        m->mul(t1, X2, t2, e);
    }
    int equal = !memcmp(t0, t1, bytes);
    /* Y1*Z2^3 against Y2*Z1^3 */
    if (equal) {
        if (qAffine) {
            memcpy(t0, Y1, bytes);
        } else {
            m->mul(t3, t3, Z2, e);
            m->mul(t0, t3, Y1, e);
        }
        if (pAffine) {
            memcpy(t1, Y2, bytes);
        } else {
            m->mul(t2, Z1, t2, e);
            m->mul(t1, t2, Y2, e);
        }
        equal = !memcmp(t0, t1, bytes);
    }
    gsPoolRelease(e, 4);
    return equal;
}

uint32_t gfec_ComparePoint_sscm(const _cpGFpECPoint* pP, const _cpGFpECPoint* pQ, _cpGFpEC* pEC)
{
    gsModEngine* e = gfecEngine(pEC);
    const gsModMethod* m = e->method;
    const int n = e->modLen;
    const uint32_t *X1 = pP->pData, *Y1 = X1 + n, *Z1 = Y1 + n;
    const uint32_t *X2 = pQ->pData, *Y2 = X2 + n, *Z2 = Y2 + n;
    uint32_t* t0 = gsPoolTake(e, 1);
    uint32_t* t1 = gsPoolTake(e, 1);
    uint32_t* t2 = gsPoolTake(e, 1);
    uint32_t* t3 = gsPoolTake(e, 1);
    /* X1*Z2^2 against X2*Z1^2, then Y1*Z2^3 against Y2*Z1^3, all computed whatever they give */
    m->sqr(t3, Z2, e);
    m->mul(t0, X1, t3, e);
    m->sqr(t2, Z1, e);
    m->mul(t1, X2, t2, e);
    uint32_t same = cpCtEqualWords(t0, t1, n);
    m->mul(t3, t3, Z2, e);
    m->mul(t0, t3, Y1, e);
    m->mul(t2, t2, Z1, e);
    m->mul(t1, t2, Y2, e);
    same &= cpCtEqualWords(t0, t1, n);
    gsPoolRelease(e, 4);
    gfpWipeFreePools(e);
    /* at infinity the products are all 0: the flags decide */
    const uint32_t pFinite = cpCtMaskNonZero32((uint32_t)pP->flags & ecPointFlagFinite);
    const uint32_t qFinite = cpCtMaskNonZero32((uint32_t)pQ->flags & ecPointFlagFinite);
    return (pFinite & qFinite & same) | ~(pFinite | qFinite);
}

int gfec_IsPointOnCurve(const _cpGFpECPoint* pP, _cpGFpEC* pEC)
{
    if (!(pP->flags & ecPointFlagFinite))
        return 0;
    gsModEngine* e = gfecEngine(pEC);
    const gsModMethod* m = e->method;
    const int n = e->modLen;
    const uint32_t *X = pP->pData, *Y = X + n, *Z = Y + n;

    /* y^2 - x^3 - a*x*z^4 - b*z^6 = 0 */
    uint32_t* t0 = gsPoolTake(e, 1);
    uint32_t* t1 = gsPoolTake(e, 1);
    m->sqr(t0, Y, e);
    m->sqr(t1, X, e);
    m->mul(t1, t1, X, e);
    m->sub(t0, t0, t1, e);
    if (pP->flags & ecPointFlagAffine) {
        m->mul(t1, X, pEC->pA, e);
        m->sub(t0, t0, t1, e);
        m->sub(t0, t0, pEC->pB, e);
    } else {
        uint32_t* t2 = gsPoolTake(e, 1);
        uint32_t* t3 = gsPoolTake(e, 1);
        m->sqr(t3, Z, e);
        m->sqr(t2, t3, e);
        m->mul(t3, t3, t2, e);
        m->mul(t2, t2, X, e);
        m->mul(t2, t2, pEC->pA, e);
        m->mul(t3, t3, pEC->pB, e);
        m->sub(t0, t0, t2, e);
        m->sub(t0, t0, t3, e);
        gsPoolRelease(e, 2);
    }
    const int onCurve = gsIsZeroWords(t0, n);
    gsPoolRelease(e, 2);
    return onCurve;
}
