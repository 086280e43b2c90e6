/* Point formulas in Jacobian coordinates over any field: doubling, the complete addition, the
 * mixed addition of an affine point, and the doubling and addition of point records.
 *
 * A coordinate array is X|Y|Z, each elemLen words in Montgomery form, standing for the affine
 * point (X/Z^2, Y/Z^3); Z = 0 is the point at infinity. The field temporaries T0, T1, ... are
 * the elemLen-word slots at the top of the context's point pool, used without taking them; an
 * output may be an input, because each formula writes its output last or after the last read of
 * what it overwrites. All arithmetic goes through the field engine's method table. */
#include <string.h>
#include "ecc/gfpec_formulas.h"
#include "frame/constant_time_words.h"

/* The first of `slots` field slots at the pool's top, used without taking them (the formulas'
 * temporaries): they must lie inside the pool. */
QEL_INLINE uint32_t* gfecPoolSlots(const _cpGFpEC* ec, int slots)
{
    assert(ec->pPool + (size_t)slots * gfecElemLen(ec) <= gfecPoolEnd(ec) && "curve: formula slots past the point pool");
    (void)slots;
    return ec->pPool;
}

/* R = 2P. M = 3X^2 + aZ^4 (with the shortcuts of a = -3 and a = 0), S = 4XY^2,
 * X3 = M^2 - 2S, Y3 = M(S - X3) - 8Y^4, Z3 = 2YZ. */
void gfec_point_double(uint32_t* pR, const uint32_t* pP, _cpGFpEC* pEC)
{
    gsModEngine* e = gfecEngine(pEC);
    const gsModMethod* m = e->method;
    const int n = e->modLen;
    const uint32_t *X = pP, *Y = pP + n, *Z = pP + 2 * n;
    uint32_t *RX = pR, *RY = pR + n, *RZ = pR + 2 * n;
    uint32_t* T0 = gfecPoolSlots(pEC, GFEC_DOUBLE_SLOTS);
    uint32_t* T1 = T0 + n;
    uint32_t* T2 = T1 + n;

    m->mul2(T2, Y, e);      /* 2Y */
    m->sqr(T0, Z, e);       /* Z^2 */
    m->sqr(T1, T2, e);      /* 4Y^2 */
    m->mul(RZ, T2, Z, e);   /* Z3 = 2YZ */
    m->sqr(RY, T1, e);      /* 16Y^4 */
    m->mul(T2, T1, X, e);   /* S = 4XY^2 */
    m->div2(RY, RY, e);     /* 8Y^4 */

    switch (pEC->aKind) {
    case GFEC_A_MINUS3: /* 3(X + Z^2)(X - Z^2) */
        m->add(T1, X, T0, e);
        m->sub(T0, X, T0, e);
        m->mul(T1, T1, T0, e);
        m->mul3(T1, T1, e);
        break;
    case GFEC_A_ZERO: /* 3X^2 */
        m->sqr(T1, X, e);
        m->mul3(T1, T1, e);
        break;
    default: /* 3X^2 + aZ^4 */
        m->sqr(T1, X, e);
        m->mul3(T1, T1, e);
        m->sqr(T0, T0, e);
        m->mul(T0, T0, pEC->pA, e);
        m->add(T1, T1, T0, e);
        break;
    }

    m->mul2(T0, T2, e);     /* 2S */
    m->sqr(RX, T1, e);
    m->sub(RX, RX, T0, e);  /* X3 = M^2 - 2S */
    m->sub(T2, T2, RX, e);
    m->mul(T2, T2, T1, e);
    m->sub(RY, T2, RY, e);  /* Y3 = M(S - X3) - 8Y^4 */
}

/* R = P + Q:
 *   U1 = X1 Z2^2, U2 = X2 Z1^2, S1 = Y1 Z2^3, S2 = Y2 Z1^3, H = U2 - U1, r = S2 - S1,
 *   X3 = r^2 - H^3 - 2 U1 H^2, Y3 = r (U1 H^2 - X3) - S1 H^3, Z3 = Z1 Z2 H,
 * then Q where P is at infinity and P where Q is, by masks. Operands with equal abscissas and
 * neither at infinity (H = 0) are the doubling (r = 0) or opposite points (r != 0, infinity);
 * `equal` says how that case is met. Slots: T0..T8 (three points), and for gfecEqualMasked two
 * more points for the doubling. */
template <gfecEqualCase equal>
static void pointAdd(uint32_t* pR, const uint32_t* pP, const uint32_t* pQ, _cpGFpEC* pEC)
{
    gsModEngine* e = gfecEngine(pEC);
    const gsModMethod* m = e->method;
    const int n = e->modLen;
    const uint32_t *X1 = pP, *Y1 = pP + n, *Z1 = pP + 2 * n;
    const uint32_t *X2 = pQ, *Y2 = pQ + n, *Z2 = pQ + 2 * n;
    uint32_t* T0 = gfecPoolSlots(pEC, GFEC_ADD_SLOTS);
    uint32_t *T1 = T0 + n, *T2 = T1 + n, *T3 = T2 + n, *T4 = T3 + n;
    uint32_t *T5 = T4 + n, *T6 = T5 + n, *T7 = T6 + n, *T8 = T7 + n;

    const uint32_t pInf = cpCtIsZeroWords(Z1, n);
    const uint32_t qInf = cpCtIsZeroWords(Z2, n);

    m->mul(T2, Y1, Z2, e);
    m->sqr(T0, Z2, e);
    m->mul(T3, Y2, Z1, e);
    m->sqr(T1, Z1, e);
    m->mul(T2, T2, T0, e);  /* S1 */
    m->mul(T3, T3, T1, e);  /* S2 */
    m->mul(T0, X1, T0, e);  /* U1 */
    m->mul(T1, X2, T1, e);  /* U2 */
    m->sub(T5, T3, T2, e);  /* r */
    m->sub(T4, T1, T0, e);  /* H */

    const uint32_t finite = ~(pInf | qInf);
    const uint32_t sameX = finite & cpCtIsZeroWords(T4, n);
    if (equal == gfecEqualBranch && sameX) {
        if (cpCtIsZeroWords(T5, n))
            gfec_point_double(pR, pP, pEC);
        else
            memset(pR, 0, 4 * (size_t)(3 * n));
        return;
    }
    assert((equal != gfecEqualUnreachable || !sameX) && "curve: equal abscissas where the walk cannot meet them");

    m->mul(T8, Z1, Z2, e);
    m->sqr(T1, T4, e);      /* H^2 */
    m->mul(T8, T8, T4, e);  /* Z3 */
    m->sqr(T3, T5, e);      /* r^2 */
    m->mul(T4, T4, T1, e);  /* H^3 */
    m->mul(T0, T0, T1, e);  /* U1 H^2 */
    m->sub(T6, T3, T4, e);
    m->mul2(T1, T0, e);
    m->mul(T2, T2, T4, e);  /* S1 H^3 */
    m->sub(T6, T6, T1, e);  /* X3 */
    m->sub(T7, T0, T6, e);
    m->mul(T7, T7, T5, e);
    m->sub(T7, T7, T2, e);  /* Y3 */

    if (equal == gfecEqualMasked) {
        /* the doubling of P beside the sum, kept where the abscissas are equal and r = 0; equal
         * abscissas with r != 0 (opposite points) give zeros */
        const uint32_t twice = sameX & cpCtIsZeroWords(T5, n);
        const uint32_t opposite = sameX & ~twice;
        uint32_t* D = gfecPoolTake(pEC, GFEC_ADD_POINTS + 1) + GFEC_ADD_POINTS * (size_t)pEC->pointLen;
        gfec_point_double(D, pP, pEC);
        cpCtSelectWords32(T6, twice, D, T6, 3 * n);
        gfecPoolRelease(pEC, GFEC_ADD_POINTS + 1);
        for (int i = 0; i < 3 * n; i++)
            T6[i] &= ~opposite;
    }
    cpCtSelectWords32(T6, pInf, pQ, T6, 3 * n);
    cpCtSelectWords32(T6, qInf, pP, T6, 3 * n);
    memcpy(pR, T6, 4 * (size_t)(3 * n));
}

void gfecPointAdd(uint32_t* pR, const uint32_t* pP, const uint32_t* pQ, _cpGFpEC* pEC, gfecEqualCase equal)
{
    switch (equal) {
    case gfecEqualBranch: pointAdd<gfecEqualBranch>(pR, pP, pQ, pEC); return;
    case gfecEqualMasked: pointAdd<gfecEqualMasked>(pR, pP, pQ, pEC); return;
    default: pointAdd<gfecEqualUnreachable>(pR, pP, pQ, pEC); return;
    }
}

void gfec_point_add(uint32_t* pR, const uint32_t* pP, const uint32_t* pQ, _cpGFpEC* pEC)
{
    pointAdd<gfecEqualBranch>(pR, pP, pQ, pEC);
}

/* R = P + A, A affine (x, y), (0, 0) standing for infinity; P at infinity when X = Y = 0:
 *   U2 = x Z^2, S2 = y Z^3, H = U2 - X, r = S2 - Y,
 *   X3 = r^2 - H^3 - 2 X H^2, Y3 = r (X H^2 - X3) - Y H^3, Z3 = Z H,
 * then (x, y, one) where only P is at infinity, P where only A is, zeros where both are.
 * Slots T0..T6. */
void gfec_affine_point_add(uint32_t* pR, const uint32_t* pP, const uint32_t* pA, _cpGFpEC* pEC)
{
    gsModEngine* e = gfecEngine(pEC);
    const gsModMethod* m = e->method;
    const int n = e->modLen;
    const uint32_t *X = pP, *Y = pP + n, *Z = pP + 2 * n;
    const uint32_t *x = pA, *y = pA + n;
    uint32_t* T0 = gfecPoolSlots(pEC, GFEC_MIXED_ADD_SLOTS);
    uint32_t *T1 = T0 + n, *T2 = T1 + n, *T3 = T2 + n, *T4 = T3 + n, *T5 = T4 + n, *T6 = T5 + n;

    const uint32_t pInf = cpCtIsZeroWords(X, n) & cpCtIsZeroWords(Y, n);
    const uint32_t aInf = cpCtIsZeroWords(x, n) & cpCtIsZeroWords(y, n);

    m->sqr(T3, Z, e);
    m->mul(T1, y, Z, e);
    m->mul(T0, x, T3, e);   /* U2 */
    m->mul(T1, T1, T3, e);  /* S2 */
    m->sub(T2, T0, X, e);   /* H */
    m->sub(T3, T1, Y, e);   /* r */
    m->mul(T6, T2, Z, e);   /* Z3 */
    m->sqr(T0, T2, e);      /* H^2 */
    m->sqr(T1, T3, e);      /* r^2 */
    m->mul(T2, T2, T0, e);  /* H^3 */
    m->mul(T0, X, T0, e);   /* X H^2 */
    m->mul(T5, T2, Y, e);   /* Y H^3 */
    m->mul2(T4, T0, e);
    m->sub(T4, T1, T4, e);
    m->sub(T4, T4, T2, e);  /* X3 */
    m->sub(T0, T0, T4, e);
    m->mul(T0, T0, T3, e);
    m->sub(T5, T0, T5, e);  /* Y3 */

    /* X3|Y3|Z3 in T4|T5|T6 */
    const uint32_t onlyP = pInf & ~aInf;
    cpCtSelectWords32(T4, onlyP, x, T4, n);
    cpCtSelectWords32(T5, onlyP, y, T5, n);
    const uint32_t* one = gfpRootEngine(e)->pMontR;
    const int rootLen = gfpRootEngine(e)->modLen;
    for (int i = 0; i < n; i++)
        T6[i] = cpCtSelect32(onlyP, i < rootLen ? one[i] : 0, T6[i]);
    cpCtSelectWords32(T4, aInf, pP, T4, 3 * n); /* both at infinity: P's X = Y = 0 ... */
    for (int i = 0; i < n; i++)
        T6[i] &= ~(pInf & aInf);                 /* ... and Z = 0 */
    memcpy(pR, T4, 4 * (size_t)(3 * n));
}

/* Flags of a computed point: finite exactly when Z != 0, never marked affine. */
void gfecSetFlagsFromZ(_cpGFpECPoint* pR, int n)
{
    pR->flags = (int32_t)(~cpCtIsZeroWords(pR->pData + 2 * n, n) & ecPointFlagFinite);
}

_cpGFpECPoint* gfec_DblPoint(_cpGFpECPoint* pR, const _cpGFpECPoint* pP, _cpGFpEC* pEC)
{
    gfec_point_double(pR->pData, pP->pData, pEC);
    gfecSetFlagsFromZ(pR, gfecElemLen(pEC));
    return pR;
}

_cpGFpECPoint* gfec_AddPoint(_cpGFpECPoint* pR, const _cpGFpECPoint* pP, const _cpGFpECPoint* pQ, _cpGFpEC* pEC)
{
    gfec_point_add(pR->pData, pP->pData, pQ->pData, pEC);
    gfecSetFlagsFromZ(pR, gfecElemLen(pEC));
    return pR;
}
