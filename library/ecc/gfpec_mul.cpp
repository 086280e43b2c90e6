/* Scalar multiplication on the library's one window walk (modular/window_walk.h), with Booth
 * digits read in constant time:
 *   variable base  k*P: windows of 5 bits from the top over a scrambled table of P .. 16P in
 *                  the caller's scratch, five doublings and one addition a window;
 *   fixed base     k*G: one window a slot of the bound precomputed table, from the bottom, one
 *                  selection and one mixed addition a window, no doubling;
 *   joint          kP*P + kQ*Q: two scrambled tables and one chain of doublings.
 * The number of windows, doublings, additions and table reads follows the order's bit length
 * alone; every table read scans the whole table and a negative digit negates its entry by mask.
 *
 * Equal operands. The variable-base walk adds to T = K*P (after the doublings) the entry
 * +-d*P, d <= 16; equal abscissas mean K = +-d modulo the order of P. Above the last window K is
 * a multiple of 32 below n - 16 (k rounded to a multiple of 2^(b+5), shifted down by the
 * window's position b >= 5), so for a P of order n that happens only for K = d = 0, where the
 * infinity masks decide: with a cofactor of 1 every point of the curve but infinity has order n,
 * and for such a point those additions skip the case. Any other point may have a small order and
 * meet the case anywhere: a point of a curve with another cofactor, or a point off the curve,
 * which the walk multiplies on the curve y^2 = x^3 + ax + b' through it (no formula reads b),
 * whatever its order there. For those every addition computes the doubling beside the sum and
 * keeps it by mask. Whether P is on the curve is public and the caller's to say: the exported
 * k*P tests its point, Diffie-Hellman, the key and subgroup tests and the verifications have
 * checked theirs, and k*G without a table tests G, which the subgroup setter takes unchecked.
 * In the last window K = k - sd, and K = +-sd mod n for k = n (opposite points) and for
 * k = n - 2|sd| (equal points, a doubling): that addition always takes the masked doubling. The
 * fixed-base walk's mixed addition meets equal operands for no scalar up to n
 * (library/ecc/data/fixed_base_model.py shows it for the six tables); opposite ones only at
 * k = n, whose result, infinity, is right. The joint walk serves public scalars and branches. */
#include <string.h>
#include "ecc/gfpec_formulas.h"
#include "frame/constant_time_words.h"
#include "modular/window_walk.h"

#define GFEC_WINDOW 5 /* bits of a window of the variable-base and joint walks (their tables: gfpec.h) */

/* Points a table's set-up takes from the pool while it builds the multiples. */
#define GFEC_SETUP_POINTS 3

static uint32_t* tableIn(uint8_t* scratch) { return cpAlignPtr<uint32_t>(scratch, GFEC_SCRATCH_ALIGN); }

static gsWindowTable windowTable(uint32_t* words, const _cpGFpEC* ec)
{
    gsWindowTable t = gsWindowTableOf(gsTableScrambled, words, ec->pointLen, GFEC_TABLE_BITS);
    t.offset = -1; /* entry j is (j + 1)P: digit 0 reads no entry, zeros, infinity */
    return t;
}

/* Y of a point (or of an affine x|y) := -Y where mask is all ones; t: one field element. */
static void negateYIf(uint32_t* point, uint32_t mask, uint32_t* t, gsModEngine* e)
{
    const int n = e->modLen;
    e->method->neg(t, point + n, e);
    cpCtSelectWords32(point + n, mask, t, point + n, n);
}

/* Clears `points` points of the pool from p (as far as the pool reaches): what a walk on a
 * secret scalar leaves there. */
static void wipePoints(const _cpGFpEC* ec, uint32_t* p, int points)
{
    const uint32_t* end = gfecPoolEnd(ec);
    const size_t words = (size_t)points * ec->pointLen;
    cpCtWipe(p, 4 * (p + words <= end ? words : (size_t)(end - p)));
}

void setupTable(uint32_t* pTable, const uint32_t* pP, _cpGFpEC* pEC)
{
    const gsWindowTable t = gsWindowTableOf(gsTableScrambled, pTable, pEC->pointLen, GFEC_TABLE_BITS);
    uint32_t* U = gfecPoolTake(pEC, GFEC_SETUP_POINTS);
    uint32_t* V = U + pEC->pointLen;
    uint32_t* W = V + pEC->pointLen;
    /* entry i holds (i + 1)P; each multiple is a doubling or P plus one already made */
    gsWindowTablePut(&t, 0, pP);
    gfec_point_double(U, pP, pEC);     gsWindowTablePut(&t, 1, U);  /* 2P */
    gfec_point_add(V, pP, U, pEC);     gsWindowTablePut(&t, 2, V);  /* 3P */
    gfec_point_double(U, U, pEC);      gsWindowTablePut(&t, 3, U);  /* 4P */
    gfec_point_add(W, pP, U, pEC);     gsWindowTablePut(&t, 4, W);  /* 5P */
    gfec_point_double(W, W, pEC);      gsWindowTablePut(&t, 9, W);  /* 10P */
    gfec_point_add(W, pP, W, pEC);     gsWindowTablePut(&t, 10, W); /* 11P */
    gfec_point_double(V, V, pEC);      gsWindowTablePut(&t, 5, V);  /* 6P */
    gfec_point_add(W, pP, V, pEC);     gsWindowTablePut(&t, 6, W);  /* 7P */
    gfec_point_double(W, W, pEC);      gsWindowTablePut(&t, 13, W); /* 14P */
    gfec_point_add(W, pP, W, pEC);     gsWindowTablePut(&t, 14, W); /* 15P */
    gfec_point_double(V, V, pEC);      gsWindowTablePut(&t, 11, V); /* 12P */
    gfec_point_add(V, pP, V, pEC);     gsWindowTablePut(&t, 12, V); /* 13P */
    gfec_point_double(U, U, pEC);      gsWindowTablePut(&t, 7, U);  /* 8P */
    gfec_point_add(V, pP, U, pEC);     gsWindowTablePut(&t, 8, V);  /* 9P */
    gfec_point_double(U, U, pEC);      gsWindowTablePut(&t, 15, U); /* 16P */
    gfecPoolRelease(pEC, GFEC_SETUP_POINTS);
}

namespace {

/* The steps of the variable-base and joint walks on the accumulator T: doublings, and additions
 * of the entry read into H, negated by mask. `additions` counts those still to come, so that the
 * last one meets equal operands as `last` says and the others as `inner`. */
struct gfecPointSteps {
    _cpGFpEC* ec;
    gsModEngine* e;
    uint32_t* T;
    uint32_t* H;
    uint32_t* t;
    int additions;
    gfecEqualCase inner, last;

    void square() { gfec_point_double(T, T, ec); }
    void assign(const uint32_t* entry, uint32_t negative)
    {
        memcpy(T, entry, 4 * (size_t)ec->pointLen);
        negateYIf(T, negative, t, e);
    }
    void multiply(const uint32_t* entry, uint32_t negative)
    {
        assert(entry == H);
        (void)entry;
        negateYIf(H, negative, t, e);
        gfecPointAdd(T, T, H, ec, --additions > 0 ? inner : last);
    }
};

}  // namespace

/* Additions of a walk over `streams` scalars of `bits` bits below its top window. */
static int lowerWindows(int bits, int streams)
{
    return streams * (gsWindowTop(gsDigitsBooth, bits, GFEC_WINDOW) / GFEC_WINDOW);
}

static bool cofactorIsOne(const _cpGFpEC* ec)
{
    const int n = gfecElemLen(ec);
    return ec->pCofactor[0] == 1 && gsIsZeroWords(ec->pCofactor + 1, n - 1);
}

/* Whether the additions of k*P can never meet equal operands: P a finite point of the curve
 * (public, so the test may branch) in a group of prime order. */
static bool equalOperandsUnreachable(const uint32_t* pP, _cpGFpEC* pEC)
{
    if (!cofactorIsOne(pEC))
        return false;
    _cpGFpECPoint p = {GFPEC_POINT_ID, 0, gfecElemLen(pEC), (uint32_t*)pP};
    gfecSetFlagsFromZ(&p, p.elemLen);
    return gfec_IsPointOnCurve(&p, pEC) != 0;
}

void gfec_point_mul(uint32_t* pR, const uint32_t* pP, const uint32_t* pScalar, int scalarBitSize, _cpGFpEC* pEC,
                    uint8_t* pScratch)
{
    const gfecEqualCase inner = equalOperandsUnreachable(pP, pEC) ? gfecEqualUnreachable : gfecEqualMasked;
    gsModEngine* e = gfecEngine(pEC);
    uint32_t* table = tableIn(pScratch);
    setupTable(table, pP, pEC);

    uint32_t* t = gsPoolTake(e, 1);
    uint32_t* T = gfecPoolTake(pEC, 2);
    uint32_t* H = T + pEC->pointLen;
    gfecPointSteps ops = {pEC, e, T, H, t, lowerWindows(scalarBitSize, 1), inner, gfecEqualMasked};
    const gsWindowStream s = {pScalar, (scalarBitSize + 31) / 32, windowTable(table, pEC), H};
    gsWindowWalk(ops, &s, 1, gsDigitsBooth, scalarBitSize, GFEC_WINDOW);
    memcpy(pR, T, 4 * (size_t)pEC->pointLen);

    /* T, H and the formulas' slots above them, the masked addition's included */
    wipePoints(pEC, T, 2 + GFEC_MASKED_ADD_POINTS);
    gfecPoolRelease(pEC, 2);
    cpCtWipe(t, 4 * (size_t)e->modLen);
    gsPoolRelease(e, 1);
}

void gfec_point_prod(uint32_t* pR, const uint32_t* pP, const uint32_t* pScalarP, const uint32_t* pQ,
                     const uint32_t* pScalarQ, int scalarBitSize, _cpGFpEC* pEC, uint8_t* pScratch)
{
    gsModEngine* e = gfecEngine(pEC);
    uint32_t* tableP = tableIn(pScratch);
    uint32_t* tableQ = tableP + GFEC_TABLE_POINTS * (size_t)pEC->pointLen;
    setupTable(tableP, pP, pEC);
    setupTable(tableQ, pQ, pEC);

    uint32_t* t = gsPoolTake(e, 1);
    uint32_t* T = gfecPoolTake(pEC, 2);
    uint32_t* H = T + pEC->pointLen;
    gfecPointSteps ops = {pEC, e, T, H, t, lowerWindows(scalarBitSize, 2), gfecEqualBranch, gfecEqualBranch};
    const int len = (scalarBitSize + 31) / 32;
    const gsWindowStream s[2] = {{pScalarP, len, windowTable(tableP, pEC), H},
                                 {pScalarQ, len, windowTable(tableQ, pEC), H}};
    gsWindowWalk(ops, s, 2, gsDigitsBooth, scalarBitSize, GFEC_WINDOW);
    memcpy(pR, T, 4 * (size_t)pEC->pointLen);

    /* the tables' building points and their additions' slots, which cover T, H and the slots of
     * the walk's additions */
    wipePoints(pEC, T, GFEC_SETUP_POINTS + GFEC_ADD_POINTS);
    gfecPoolRelease(pEC, 2);
    cpCtWipe(t, 4 * (size_t)e->modLen);
    gsPoolRelease(e, 1);
}

namespace {

/* The steps of the fixed-base walk: window i selects from slot i of the table (x|y into A),
 * negates by mask, and sets R (i = 0, with Z = one) or adds A to it. */
struct gfecBaseSteps {
    _cpGFpEC* ec;
    gsModEngine* e;
    const cpPrecompBaseTable* table;
    size_t slotWords;
    uint32_t* R;
    uint32_t* A;
    uint32_t* t;

    void window(int i, gsWindowDigit d)
    {
        uint32_t* to = i == 0 ? R : A;
        table->select(to, table->table + (size_t)i * slotWords, (int32_t)d.index);
        negateYIf(to, d.negative, t, e);
        if (i == 0)
            gfpSetOne(R + 2 * e->modLen, e);
        else
            gfec_affine_point_add(R, R, A, ec);
    }
};

}  // namespace

void gfec_base_point_mul(uint32_t* pR, const uint32_t* pScalar, int scalarBitSize, _cpGFpEC* pEC)
{
    gsModEngine* e = gfecEngine(pEC);
    const cpPrecompBaseTable* table = pEC->pBaseTable;
    uint32_t* t = gsPoolTake(e, 1);
    uint32_t* A = gfecPoolTake(pEC, 1);
    const size_t slotWords = ((size_t)1 << (table->w - 1)) * 2 * e->modLen;
    gfecBaseSteps ops = {pEC, e, table, slotWords, pR, A, t};
    gsWindowWalkFixedBase(ops, pScalar, (scalarBitSize + 31) / 32, scalarBitSize, table->w);

    wipePoints(pEC, A, 1 + GFEC_MIXED_ADD_POINTS); /* A and the mixed addition's slots */
    gfecPoolRelease(pEC, 1);
    cpCtWipe(t, 4 * (size_t)e->modLen);
    gsPoolRelease(e, 1);
}

/* ---- entry points on point records ---- */

/* buf (orderLen words) := the scalar, zero-extended. Its words are taken by the stated length,
 * never by their values; words from orderLen up are zero by the callers' contract (the scalar
 * is below 2^orderBits) and the walks read no bit at or above orderBits. */
static void loadScalar(uint32_t* buf, const uint32_t* k, int len, int orderLen)
{
    const int n = len < orderLen ? len : orderLen;
    for (int i = 0; i < orderLen; i++)
        buf[i] = i < n ? k[i] : 0;
}

_cpGFpECPoint* gfec_MulPoint(_cpGFpECPoint* pR, const _cpGFpECPoint* pP, const uint32_t* pScalar, int scalarLen,
                             _cpGFpEC* pEC, uint8_t* pScratch)
{
    gsModEngine* oe = pEC->pOrderEngine;
    uint32_t* k = gsPoolTake(oe, 1);
    loadScalar(k, pScalar, scalarLen, oe->modLen);
    gfec_point_mul(pR->pData, pP->pData, k, oe->modBitLen, pEC, pScratch);
    cpCtWipe(k, 4 * (size_t)oe->modLen);
    gsPoolRelease(oe, 1);
    gfpWipeFreePools(gfecEngine(pEC)); /* the products of the walk's secret intermediates */
    gfecSetFlagsFromZ(pR, gfecElemLen(pEC));
    return pR;
}

_cpGFpECPoint* gfec_MulBasePoint(_cpGFpECPoint* pR, const uint32_t* pScalar, int scalarLen, _cpGFpEC* pEC,
                                 uint8_t* pScratch)
{
    gsModEngine* oe = pEC->pOrderEngine;
    uint32_t* k = gsPoolTake(oe, 1);
    loadScalar(k, pScalar, scalarLen, oe->modLen);
    if (pEC->pBaseTable) {
        gfec_base_point_mul(pR->pData, k, oe->modBitLen, pEC);
    } else {
        gfec_point_mul(pR->pData, pEC->pG, k, oe->modBitLen, pEC, pScratch);
    }
    cpCtWipe(k, 4 * (size_t)oe->modLen);
    gsPoolRelease(oe, 1);
    gfpWipeFreePools(gfecEngine(pEC));
    gfecSetFlagsFromZ(pR, gfecElemLen(pEC));
    return pR;
}

_cpGFpECPoint* gfec_BasePointProduct(_cpGFpECPoint* pR, const uint32_t* pScalarG, int lenG, const _cpGFpECPoint* pP,
                                     const uint32_t* pScalarP, int lenP, _cpGFpEC* pEC, uint8_t* pScratch)
{
    assert(gfec_IsPointOnCurve(pP, pEC) && "curve: a product's point off the curve");
    gsModEngine* oe = pEC->pOrderEngine;
    const int orderLen = oe->modLen, bits = oe->modBitLen;
    uint32_t* kG = gsPoolTake(oe, 2);
    uint32_t* kP = kG + oe->peLen;
    loadScalar(kG, pScalarG, lenG, orderLen);
    loadScalar(kP, pScalarP, lenP, orderLen);
    if (pEC->pBaseTable) {
        uint32_t* U = gfecPoolTake(pEC, 2);
        uint32_t* V = U + pEC->pointLen;
        gfec_base_point_mul(U, kG, bits, pEC);
        gfec_point_mul(V, pP->pData, kP, bits, pEC, pScratch);
        gfec_point_add(pR->pData, U, V, pEC);
        wipePoints(pEC, U, 2 + GFEC_ADD_POINTS); /* U, V and the slots of the addition */
        gfecPoolRelease(pEC, 2);
    } else {
        gfec_point_prod(pR->pData, pEC->pG, kG, pP->pData, kP, bits, pEC, pScratch);
    }
    cpCtWipe(kG, 4 * (size_t)(oe->peLen + orderLen));
    gsPoolRelease(oe, 2);
    gfpWipeFreePools(gfecEngine(pEC));
    gfecSetFlagsFromZ(pR, gfecElemLen(pEC));
    return pR;
}
