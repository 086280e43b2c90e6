/* Multiplication and squaring kernels of extension fields: the mul and sqr slots of the six
 * method tables. Every product, sum and difference of coefficients goes through the ground's
 * table, which recurses down the tower to the root's Montgomery arithmetic. Ground temporaries
 * are taken from the ground's pool at once and used as consecutive ground-length areas; own
 * temporaries come from the extension's pool (elements of exactly L words, adjacent). Each
 * kernel reads every operand coefficient before it writes a result coefficient that could
 * overlap it, so R may be A and/or B. No branch depends on the operands. */
#include <string.h>
#include "field/gfpx.h"

namespace {

/* The ground field of E as the kernels see it. */
struct Ground {
    gsModEngine* g;
    const gsModMethod* m;
    int n; /* words of a ground element */

    explicit Ground(gsModEngine* e) : g(e->pParent), m(e->pParent->method), n(e->pParent->modLen) {}
    uint32_t* take(int k) { return gsPoolTake(g, k); }
    void release(int k) { gsPoolRelease(g, k); }
    void mul(uint32_t* r, const uint32_t* a, const uint32_t* b) { m->mul(r, a, b, g); }
    void sqr(uint32_t* r, const uint32_t* a) { m->sqr(r, a, g); }
    void add(uint32_t* r, const uint32_t* a, const uint32_t* b) { m->add(r, a, b, g); }
    void sub(uint32_t* r, const uint32_t* a, const uint32_t* b) { m->sub(r, a, b, g); }
};

/* How a kernel of degree 2 or 3 reduces: by the stored g_0, or by the tower's fixed non-residue
 * of its level. */
enum Reduction { byStoredG0, byTower };

/* r := xi * x in GF(q^2) (engine h over GF(q)), xi = 2 + u: (2x0 - x1) + (x0 + 2x1) u, with
 * additions only. r may be x. */
void mulByXi(uint32_t* r, const uint32_t* x, gsModEngine* h)
{
    gsModEngine* p = h->pParent;
    const gsModMethod* m = p->method;
    const int n = p->modLen;
    const uint32_t* x0 = x;
    const uint32_t* x1 = x + n;
    uint32_t* s0 = gsPoolTake(p, 2);
    uint32_t* s1 = s0 + n;
    m->add(s0, x0, x0, p);
    m->add(s1, x0, x1, p);
    m->sub(r, s0, x1, p);
    m->add(r + n, s1, x1, p);
    gsPoolRelease(p, 2);
}

/* r := v * c in GF(q^6) (engine g6 over GF(q^2)), v^3 = xi: (xi c2, c0, c1). r may be c. */
void mulByV(uint32_t* r, const uint32_t* c, gsModEngine* g6)
{
    gsModEngine* h = g6->pParent;
    const int n = h->modLen;
    uint32_t* y = gsPoolTake(h, 1);
    mulByXi(y, c + 2 * n, h);
    memmove(r + 2 * n, c + n, 4 * (size_t)n);
    memmove(r + n, c, 4 * (size_t)n);
    memcpy(r, y, 4 * (size_t)n);
    gsPoolRelease(h, 1);
}

/* The tower's level of E: its total degree when that is 2, 6 or 12, else 0 (the stored g_0). */
int towerLevel(Reduction red, const gsModEngine* e)
{
    if (red != byTower)
        return 0;
    const int D = gfpTotalDegree(e);
    return D == 2 || D == 6 || D == 12 ? D : 0;
}

/* Degree 2, Karatsuba: a0 b0 + x^2 a1 b1 + x ((a0 + a1)(b0 + b1) - a0 b0 - a1 b1). */
uint32_t* mul2(uint32_t* pR, const uint32_t* pA, const uint32_t* pB, gsModEngine* e, Reduction red)
{
    Ground G(e);
    const int n = G.n;
    const uint32_t *a0 = pA, *a1 = pA + n, *b0 = pB, *b1 = pB + n;
    uint32_t *r0 = pR, *r1 = pR + n;
    uint32_t* t0 = G.take(4);
    uint32_t *t1 = t0 + n, *t2 = t1 + n, *t3 = t2 + n;
    G.mul(t0, a0, b0);
    G.mul(t1, a1, b1);
    G.add(t2, a0, a1);
    G.add(t3, b0, b1);
    G.mul(r1, t2, t3);
    G.sub(r1, r1, t0);
    G.sub(r1, r1, t1);
    switch (towerLevel(red, e)) {
    case 2: /* u^2 = -1 */
        G.sub(r0, t0, t1);
        break;
    case 12: /* w^2 = v */
        mulByV(t1, t1, G.g);
        G.add(r0, t0, t1);
        break;
    default: /* x^2 = -g0 */
        G.mul(t1, t1, e->pModulus);
        G.sub(r0, t0, t1);
    }
    G.release(4);
    return pR;
}

uint32_t* sqr2(uint32_t* pR, const uint32_t* pA, gsModEngine* e, Reduction red)
{
    Ground G(e);
    const int n = G.n;
    const uint32_t *a0 = pA, *a1 = pA + n;
    uint32_t *r0 = pR, *r1 = pR + n;
    uint32_t* t0 = G.take(3);
    uint32_t *t1 = t0 + n, *t2 = t1 + n;
    G.mul(t2, a0, a1);
    switch (towerLevel(red, e)) {
    case 2: /* (a0 + a1)(a0 - a1) */
        G.add(t0, a0, a1);
        G.sub(t1, a0, a1);
        G.mul(r0, t0, t1);
        break;
    case 12: /* (a0 - a1)(a0 - v a1) + a0 a1 + v a0 a1 = a0^2 + v a1^2 */
        G.sub(t0, a0, a1);
        mulByV(t1, a1, G.g);
        G.sub(t1, a0, t1);
        G.mul(t0, t0, t1);
        G.add(t0, t0, t2);
        mulByV(t1, t2, G.g);
        G.add(r0, t0, t1);
        break;
    default:
        G.sqr(t0, a0);
        G.sqr(t1, a1);
        G.mul(t1, t1, e->pModulus);
        G.sub(r0, t0, t1);
    }
    G.add(r1, t2, t2);
    G.release(3);
    return pR;
}

/* Degree 3, Karatsuba with six ground products. */
uint32_t* mul3(uint32_t* pR, const uint32_t* pA, const uint32_t* pB, gsModEngine* e, Reduction red)
{
    Ground G(e);
    const int n = G.n;
    const uint32_t *a0 = pA, *a1 = pA + n, *a2 = pA + 2 * n;
    const uint32_t *b0 = pB, *b1 = pB + n, *b2 = pB + 2 * n;
    uint32_t* T0 = G.take(6);
    uint32_t *T1 = T0 + n, *T2 = T1 + n, *T3 = T2 + n, *T4 = T3 + n, *T5 = T4 + n;
    G.add(T3, a0, a1);
    G.add(T0, b0, b1);
    G.mul(T3, T3, T0);
    G.mul(T0, a0, b0);
    G.add(T4, a1, a2);
    G.add(T1, b1, b2);
    G.mul(T4, T4, T1);
    G.mul(T1, a1, b1);
    G.add(T5, a2, a0);
    G.add(T2, b2, b0);
    G.mul(T5, T5, T2);
    G.mul(T2, a2, b2);
    G.sub(T3, T3, T0); /* a0 b1 + a1 b0 */
    G.sub(T3, T3, T1);
    G.sub(T4, T4, T1); /* a1 b2 + a2 b1 */
    G.sub(T4, T4, T2);
    G.sub(T5, T5, T2); /* a0 b2 + a2 b0 */
    G.sub(T5, T5, T0);
    if (towerLevel(red, e) == 6) { /* v^3 = xi */
        mulByXi(T4, T4, G.g);
        mulByXi(T2, T2, G.g);
        G.add(pR, T0, T4);
        G.add(pR + n, T3, T2);
    } else { /* x^3 = -g0 */
        G.mul(T4, T4, e->pModulus);
        G.mul(T2, T2, e->pModulus);
        G.sub(pR, T0, T4);
        G.sub(pR + n, T3, T2);
    }
    G.add(pR + 2 * n, T5, T1);
    G.release(6);
    return pR;
}

uint32_t* sqr3(uint32_t* pR, const uint32_t* pA, gsModEngine* e, Reduction red)
{
    Ground G(e);
    const int n = G.n;
    const uint32_t *a0 = pA, *a1 = pA + n, *a2 = pA + 2 * n;
    uint32_t *r0 = pR, *r1 = pR + n, *r2 = pR + 2 * n;
    uint32_t* T0 = G.take(5);
    uint32_t *T1 = T0 + n, *T2 = T1 + n, *T3 = T2 + n, *T4 = T3 + n;
    G.add(T2, a0, a2); /* (a0 - a1 + a2)^2 */
    G.sub(T2, T2, a1);
    G.sqr(T2, T2);
    G.sqr(T0, a0);
    G.sqr(T4, a2);
    G.mul(T1, a0, a1);
    G.mul(T3, a1, a2);
    G.add(T1, T1, T1);
    G.add(T3, T3, T3);
    G.add(r2, T1, T2); /* a1^2 + 2 a0 a2 */
    G.add(r2, r2, T3);
    G.sub(r2, r2, T0);
    G.sub(r2, r2, T4);
    if (towerLevel(red, e) == 6) {
        mulByXi(T4, T4, G.g);
        mulByXi(T3, T3, G.g);
        G.add(r1, T1, T4);
        G.add(r0, T0, T3);
    } else {
        G.mul(T4, T4, e->pModulus);
        G.sub(r1, T1, T4);
        G.mul(T3, T3, e->pModulus);
        G.sub(r0, T0, T3);
    }
    G.release(5);
    return pR;
}

}  // namespace

uint32_t* cpGFpxMul_p2_binom(uint32_t* pR, const uint32_t* pA, const uint32_t* pB, gsModEngine* e)
{
    return mul2(pR, pA, pB, e, byStoredG0);
}
uint32_t* cpGFpxSqr_p2_binom(uint32_t* pR, const uint32_t* pA, gsModEngine* e) { return sqr2(pR, pA, e, byStoredG0); }
uint32_t* cpGFpxMul_p3_binom(uint32_t* pR, const uint32_t* pA, const uint32_t* pB, gsModEngine* e)
{
    return mul3(pR, pA, pB, e, byStoredG0);
}
uint32_t* cpGFpxSqr_p3_binom(uint32_t* pR, const uint32_t* pA, gsModEngine* e) { return sqr3(pR, pA, e, byStoredG0); }
uint32_t* cpGFpxMul_p2_binom_nysa2(uint32_t* pR, const uint32_t* pA, const uint32_t* pB, gsModEngine* e)
{
    return mul2(pR, pA, pB, e, byTower);
}
uint32_t* cpGFpxSqr_p2_binom_nysa2(uint32_t* pR, const uint32_t* pA, gsModEngine* e) { return sqr2(pR, pA, e, byTower); }
uint32_t* cpGFpxMul_p3_binom_nysa2(uint32_t* pR, const uint32_t* pA, const uint32_t* pB, gsModEngine* e)
{
    return mul3(pR, pA, pB, e, byTower);
}
uint32_t* cpGFpxSqr_p3_binom_nysa2(uint32_t* pR, const uint32_t* pA, gsModEngine* e) { return sqr3(pR, pA, e, byTower); }

/* Any degree, x^d = -g0: A*B = sum b_i (x^i A mod m), where x^i A mod m is a window of L words
 * over (-g0 A, A) that starts i coefficients before the end of -g0 A. */
uint32_t* cpGFpxMul_pd_binom(uint32_t* pR, const uint32_t* pA, const uint32_t* pB, gsModEngine* e)
{
    const int d = e->extDegree;
    const int n = e->pParent->modLen;
    const int len = e->modLen;
    uint32_t* T0 = gsPoolTake(e, 4);
    uint32_t *T1 = T0 + len, *T2 = T1 + len, *T3 = T2 + len;
    cpGFpxMul_GFE(T2, pA, e->pModulus, e);
    cpGFpxNeg(T2, T2, e);
    memcpy(T3, pA, 4 * (size_t)len);
    cpGFpxMul_GFE(T0, pA, pB, e);
    for (int i = 1; i < d; i++) {
        cpGFpxMul_GFE(T1, T3 - i * n, pB + i * n, e);
        e->method->add(T0, T0, T1, e);
    }
    memcpy(pR, T0, 4 * (size_t)len);
    gsPoolRelease(e, 4);
    return pR;
}
uint32_t* cpGFpxSqr_pd_binom(uint32_t* pR, const uint32_t* pA, gsModEngine* e) { return cpGFpxMul_pd_binom(pR, pA, pA, e); }

/* General monic m(x), Horner's rule over the coefficients of B from the top, reducing
 * x^d = -(g_(d-1) x^(d-1) + ... + g_0) at every step. */
uint32_t* cpGFpxMul_com(uint32_t* pR, const uint32_t* pA, const uint32_t* pB, gsModEngine* e)
{
    const int d = e->extDegree;
    const int n = e->pParent->modLen;
    const int len = e->modLen;
    uint32_t* T0 = gsPoolTake(e, 2);
    uint32_t* T1 = T0 + len;
    uint32_t* c = gsPoolTake(e->pParent, 1);
    cpGFpxMul_GFE(T1, pA, pB + (d - 1) * n, e);
    for (int k = d - 2; k >= 0; k--) {
        memcpy(c, T1 + (d - 1) * n, 4 * (size_t)n);
        memmove(T1 + n, T1, 4 * (size_t)(len - n));
        memset(T1, 0, 4 * (size_t)n);
        cpGFpxMul_GFE(T0, e->pModulus, c, e);
        e->method->sub(T1, T1, T0, e);
        cpGFpxMul_GFE(T0, pA, pB + k * n, e);
        e->method->add(T1, T1, T0, e);
    }
    memcpy(pR, T1, 4 * (size_t)len);
    gsPoolRelease(e->pParent, 1);
    gsPoolRelease(e, 2);
    return pR;
}
uint32_t* cpGFpxSqr_com(uint32_t* pR, const uint32_t* pA, gsModEngine* e) { return cpGFpxMul_com(pR, pA, pA, e); }
