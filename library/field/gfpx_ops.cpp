/* The element routines of every field. A prime field (no parent) hands over to the prime-field
 * routines; an extension works on its coefficients: root values for the conversions, ground
 * elements for conjugation, the ground-element operations and the inverse. */
#include <string.h>
#include "field/gfpx.h"

uint32_t* cpGFpxSet(uint32_t* pR, const uint32_t* pData, int nsData, gsModEngine* e)
{
    if (!GFP_IS_EXTENSION(e))
        return cpGFpSet(pR, pData, nsData, e);
    gsModEngine* root = gfpRootEngine(e);
    const int n = root->modLen;
    const int count = gfpTotalDegree(e);
    for (int i = 0; i < count; i++) {
        const int k = nsData < n ? (nsData > 0 ? nsData : 0) : n;
        if (!cpGFpSet(pR + i * n, pData, k, root))
            return NULL;
        pData += k;
        nsData -= k;
    }
    return pR;
}

uint32_t* cpGFpxGet(uint32_t* pData, int nsData, const uint32_t* pA, gsModEngine* e)
{
    memset(pData, 0, 4 * (size_t)nsData);
    if (!GFP_IS_EXTENSION(e))
        return cpGFpGet(pData, nsData, pA, e);
    gsModEngine* root = gfpRootEngine(e);
    const int n = root->modLen;
    const int count = gfpTotalDegree(e);
    uint32_t* out = pData;
    for (int i = 0; i < count && nsData > 0; i++) {
        if (nsData >= n) {
            cpGFpGet(out, n, pA + i * n, root);
        } else { /* a last, cut coefficient: through a temporary, so nothing is written past nsData */
            uint32_t* t = gsPoolTake(root, 1);
            cpGFpGet(t, n, pA + i * n, root);
            memcpy(out, t, 4 * (size_t)nsData);
            gsPoolRelease(root, 1);
            break;
        }
        out += n;
        nsData -= n;
    }
    return pData;
}

uint32_t* cpGFpxRand(uint32_t* pR, gsModEngine* e, QelRandomBitsFunc rndFunc, void* pRndParam)
{
    if (!GFP_IS_EXTENSION(e))
        return cpGFpRand(pR, e, rndFunc, pRndParam);
    gsModEngine* root = gfpRootEngine(e);
    const int n = root->modLen;
    const int count = gfpTotalDegree(e);
    for (int i = 0; i < count; i++)
        if (!cpGFpRand(pR + i * n, root, rndFunc, pRndParam))
            return NULL;
    return pR;
}

uint32_t* cpGFpxConj(uint32_t* pR, const uint32_t* pA, gsModEngine* e)
{
    gsModEngine* g = e->pParent;
    const int n = g->modLen;
    if (pR != pA)
        memcpy(pR, pA, 4 * (size_t)n);
    g->method->neg(pR + n, pA + n, g);
    return pR;
}

/* R := A with g added to (subtracted from) its constant coefficient. */
static uint32_t* withConstant(uint32_t* pR, const uint32_t* pA, const uint32_t* pG, gsModEngine* e, gsModBinary op)
{
    gsModEngine* g = e->pParent;
    const int n = g->modLen;
    if (pR != pA)
        memcpy(pR + n, pA + n, 4 * (size_t)(e->modLen - n));
    op(pR, pA, pG, g);
    return pR;
}

uint32_t* cpGFpxAdd_GFE(uint32_t* pR, const uint32_t* pA, const uint32_t* pG, gsModEngine* e)
{
    return withConstant(pR, pA, pG, e, e->pParent->method->add);
}

uint32_t* cpGFpxSub_GFE(uint32_t* pR, const uint32_t* pA, const uint32_t* pG, gsModEngine* e)
{
    return withConstant(pR, pA, pG, e, e->pParent->method->sub);
}

uint32_t* cpGFpxMul_GFE(uint32_t* pR, const uint32_t* pA, const uint32_t* pG, gsModEngine* e)
{
    gsModEngine* g = e->pParent;
    const int n = g->modLen;
    for (int i = 0; i < e->extDegree; i++)
        g->method->mul(pR + i * n, pA + i * n, pG, g);
    return pR;
}

/* ---- polynomials over the ground field: the inverse and the division (variable time) ---- */

/* Index of the highest non-zero coefficient of the d-coefficient a; -1 for zero. */
static int degreeOf(const uint32_t* a, int d, int n)
{
    for (int k = d - 1; k >= 0; k--)
        if (!gsIsZeroWords(a + k * n, n))
            return k;
    return -1;
}

uint32_t* gfpxPolyDiv(uint32_t* pQ, uint32_t* pR, const uint32_t* pA, const uint32_t* pB, gsModEngine* e)
{
    if (!GFP_IS_EXTENSION(e))
        return NULL;
    gsModEngine* g = e->pParent;
    const gsModMethod* m = g->method;
    const int d = e->extDegree;
    const int n = g->modLen;
    const int degA = degreeOf(pA, d, n);
    const int degB = degreeOf(pB, d, n);
    assert(degB >= 1 && "polynomial division: the library divides by polynomials of degree 1 or more");
    if (degB < 0)
        return NULL;

    memmove(pR, pA, 4 * (size_t)(degA + 1) * n);
    memset(pR + (degA + 1) * n, 0, 4 * (size_t)(d - degA - 1) * n);
    memset(pQ, 0, 4 * (size_t)e->modLen);
    if (degA < degB)
        return pR;

    uint32_t* t = gsPoolTake(g, 2);
    uint32_t* c = t + n;
    uint32_t* result = pR;
    if (!cpGFpxInv(c, pB + degB * n, g)) {
        result = NULL; /* a leading coefficient without inverse: the ground is no field */
    } else {
        for (int j = degA; j >= degB; j--) {
            uint32_t* rj = pR + j * n;
            if (gsIsZeroWords(rj, n))
                continue;
            uint32_t* q = pQ + (j - degB) * n;
            m->mul(q, rj, c, g);
            memset(rj, 0, 4 * (size_t)n);
            for (int l = 0; l < degB; l++) {
                m->mul(t, pB + l * n, q, g);
                m->sub(pR + (j - degB + l) * n, pR + (j - degB + l) * n, t, g);
            }
        }
    }
    gsPoolRelease(g, 2);
    return result;
}

/* The extended Euclidean algorithm over the ground field, with m(x) = x^d + g_(d-1) x^(d-1) +
 * ... + g_0 as read from the stored coefficients: the cofactor s with s*A = r (mod m) is carried
 * along until r is a constant, and A^-1 = s / r. */
uint32_t* cpGFpxInv(uint32_t* pR, const uint32_t* pA, gsModEngine* e)
{
    if (!GFP_IS_EXTENSION(e))
        return cpGFpInv(pR, pA, e);
    gsModEngine* g = e->pParent;
    const gsModMethod* m = e->method;
    const int d = e->extDegree;
    const int n = g->modLen;
    const int len = e->modLen;
    const int k = degreeOf(pA, d, n);
    if (k < 0)
        return NULL;

    if (k == 0) { /* a constant: its inverse in the ground field */
        uint32_t* t = gsPoolTake(g, 1);
        uint32_t* result = cpGFpxInv(t, pA, g) ? pR : NULL;
        if (result) {
            memcpy(pR, t, 4 * (size_t)n);
            memset(pR + n, 0, 4 * (size_t)(len - n));
        }
        gsPoolRelease(g, 1);
        return result;
    }

    uint32_t* rPrev = gsPoolTake(e, 6);
    uint32_t* sPrev = rPrev + len;
    uint32_t* r = sPrev + len;
    uint32_t* s = r + len;
    uint32_t* q = s + len;
    uint32_t* t = q + len;
    uint32_t* result = NULL;
    memcpy(rPrev, pA, 4 * (size_t)len);
    gfpSetOne(sPrev, e);

    /* First step, by hand since x^d is not stored: r = m - c x^(d-k) A with c = 1/a_k, then
     * (q', r) = r / A, so that m = (q' + c x^(d-k)) A + r. */
    uint32_t* c = gsPoolTake(g, 2);
    uint32_t* u = c + n;
    bool ok = cpGFpxInv(c, pA + k * n, g) != NULL;
    if (ok) {
        memcpy(r, e->pModulus, 4 * (size_t)len);
        for (int i = 0; i < k; i++) {
            g->method->mul(u, c, pA + i * n, g);
            g->method->sub(r + (d - k + i) * n, r + (d - k + i) * n, u, g);
        }
        ok = gfpxPolyDiv(q, r, r, pA, e) != NULL;
        memcpy(q + (d - k) * n, c, 4 * (size_t)n);
    }
    gsPoolRelease(g, 2);

    if (ok) {
        cpGFpxNeg(s, q, e);
        while (ok && degreeOf(r, d, n) >= 1) {
            ok = gfpxPolyDiv(q, rPrev, rPrev, r, e) != NULL; /* rPrev := rPrev mod r */
            m->neg(q, q, e);
            m->mul(t, q, s, e);
            m->add(sPrev, sPrev, t, e); /* sPrev := sPrev - q s */
            uint32_t* x = rPrev;
            rPrev = r;
            r = x;
            x = sPrev;
            sPrev = s;
            s = x;
        }
    }
    /* r = 0: A shares a factor with a reducible m */
    if (ok && degreeOf(r, d, n) == 0) {
        uint32_t* w = gsPoolTake(g, 1);
        if (cpGFpxInv(w, r, g)) {
            cpGFpxMul_GFE(pR, s, w, e);
            result = pR;
        }
        gsPoolRelease(g, 1);
    }
    gsPoolRelease(e, 6);
    return result;
}
