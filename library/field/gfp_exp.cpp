/* Exponentiation of field elements, prime or extension, through the engine's method table: one
 * base in fixed windows, several in one joint pass, both over scrambled tables read in constant
 * time and both on the library's one window walk. */
#include <limits.h>
#include <string.h>
#include "field/gfp.h"
#include "field/gfpx.h"
#include "modular/window_walk.h"

/* Window 1 for 0 bits and below. The costs are counted in 64 bits, where bits + 1 and
 * bits + i - 1 hold for every int. */
int cpGFpGetOptimalWinSize(int bits)
{
    int w = 1;
    int64_t cost = (int64_t)bits + 1;
    for (int i = 2; i <= 6; i++) {
        const int64_t c = ((int64_t)bits + i - 1) / i + (1 << i) - 1;
        if (c >= cost)
            break;
        w = i;
        cost = c;
    }
    return w;
}

/* The window only rises with the bit count, except at a few single counts where it falls back
 * by one (28 after 27, 101 after 100...), each followed within a few counts by the window it
 * left. The smallest window of the counts from bits up is therefore that of bits or of one of
 * the next 16; from 986 on every count takes 6. Counts past INT_MAX are not looked at. */
int cpGFpExpWinSize(int bits)
{
    int w = cpGFpGetOptimalWinSize(bits);
    for (int64_t b = (int64_t)bits + 1; b <= (int64_t)bits + 16 && b <= INT_MAX; b++) {
        const int v = cpGFpGetOptimalWinSize((int)b);
        w = v < w ? v : w;
    }
    return w;
}

/* Bit length of the nsE-word e (leading zero words dropped); 0 for zero. */
static int bitsOf(const uint32_t* pE, int nsE) { return nsE > 0 ? cpBitSize_BNU(pE, nsE) : 0; }

/* The scrambled table's start: the area rounded up to 64 bytes. */
static uint32_t* tableAt(void* area) { return cpAlignPtr<uint32_t>(area, 64); }

/* R = A^E (E of `bits` bits) in windows of w bits over a scrambled table at tbl; t: one
 * element of work. */
static void expWindows(uint32_t* pR, const uint32_t* pA, const uint32_t* pE, int nsE, int bits, int w,
                       uint32_t* tbl, uint32_t* t, gsModEngine* e)
{
    const gsWindowTable table = gsWindowTableOf(gsTableScrambled, tbl, e->modLen, w);
    gsEngineSteps steps = {e, pR, pA};
    gsWindowTablePut(&table, 0, gfpSetOne(t, e));
    gsWindowPowers(steps, &table, pA, t);
    const gsWindowStream s = {pE, nsE, table, t};
    gsWindowWalk(steps, &s, 1, gsDigitsPlain, bits, w);
}

uint32_t* cpGFpxExp(uint32_t* pR, const uint32_t* pA, const uint32_t* pE, int nsE, gsModEngine* e, uint8_t* pScratch)
{
    const int n = e->modLen;
    const int bits = bitsOf(pE, nsE);
    if (bits == 0)
        return gfpSetOne(pR, e);

    uint32_t* t = gsPoolTake(e, 1);
    /* Without scratch: a two-entry table from the pool, with the slack that aligns it to 64
     * bytes when the pool can spare that beside what the multiplication kernels take (an
     * extension over a one-word prime could not); else the table lies at the pool element
     * itself, which the constant-time read serves as well (it reads every word anyway). */
    int c = 0;
    if (pScratch) {
        expWindows(pR, pA, pE, nsE, bits, cpGFpExpWinSize(bits), tableAt(pScratch), t, e);
    } else {
        const int padded = (4 * e->peLen + 63) / (4 * e->peLen) + 2;
        const bool spare = e->poolUsed + padded + cpGFpxKernelPool(e) <= e->poolLen;
        c = spare ? padded : (2 * n + e->peLen - 1) / e->peLen;
        uint32_t* area = gsPoolTake(e, c);
        expWindows(pR, pA, pE, nsE, bits, 1, spare ? tableAt(area) : area, t, e);
    }
    gsPoolRelease(e, c + 1);
    return pR;
}

/* The stack area of the constant-time inverse: the widest window (6) over the longest prime. An
 * extension's element may be longer; its window is then the widest whose table fits here (for
 * the pairing tower's GF(q^12), 96 words: 4 instead of 6, about 6 % more products), and an
 * element of more than 1024 words takes the pool's two-entry table. */
#define GFP_INV_AREA (4 * ((GFP_MAX_BITS + 31) / 32) * (1 << 6) + 63)

static size_t tableBytes(int n, int w) { return 4 * (size_t)n * ((size_t)1 << w) + 63; }

uint32_t* cpGFpxInv_sscm(uint32_t* pR, const uint32_t* pA, gsModEngine* e)
{
    const int n = e->modLen;
    /* the exponent p^D - 2, p the root prime and D the total degree: public, made once a call */
    const int taken = GFP_IS_EXTENSION(e) ? 2 : 1;
    uint32_t* pw = gsPoolTake(e, taken);
    if (taken == 1) {
        cpDec_BNU(pw, e->pModulus, n, 2);
    } else {
        const gsModEngine* root = gfpRootEngine(e);
        const int rLen = root->modLen;
        uint32_t* prod = pw + e->peLen;
        memcpy(pw, root->pModulus, 4 * (size_t)rLen);
        for (int len = rLen; len < n; len += rLen) {
            cpMulAdc_BNU_school(prod, pw, len, root->pModulus, rLen);
            memcpy(pw, prod, 4 * (size_t)(len + rLen));
        }
        cpDec_BNU(pw, pw, n, 2);
        gsPoolRelease(e, 1);
    }
    const int bits = cpBitSize_BNU(pw, n);

    uint8_t area[GFP_INV_AREA];
    int w = cpGFpGetOptimalWinSize(bits);
    while (w > 0 && tableBytes(n, w) > sizeof area)
        w--;
    if (w > 0) {
        uint32_t* t = gsPoolTake(e, 1);
        expWindows(pR, pA, pw, n, bits, w, tableAt(area), t, e);
        gsPoolRelease(e, 1);
        cpCtWipe(area, tableBytes(n, w));
    } else {
        cpGFpxExp(pR, pA, pw, n, e, NULL);
    }
    gsPoolRelease(e, 1);
    return pR;
}

uint32_t* cpGFpxMultiExp(uint32_t* pR, const uint32_t* const ppA[], const uint32_t* const ppE[], const int nsE[],
                         int n, gsModEngine* e, uint8_t* pScratch)
{
    const int len = e->modLen;
    const gsModMethod* m = e->method;
    uint32_t* tbl = tableAt(pScratch);
    uint32_t* t = gsPoolTake(e, 1);

    /* entry k: the product of the bases A_i whose bit i is set in k; each new entry is an
     * earlier one times one base. */
    gsScramblePut(tbl, 0, gfpSetOne(t, e), len, n);
    for (int i = 0; i < n; i++) {
        gsScramblePut(tbl, 1 << i, ppA[i], len, n);
        for (int k = 1; k < (1 << i); k++) {
            gsScrambleGet(t, len, tbl, k, n);
            m->mul(t, t, ppA[i], e);
            gsScramblePut(tbl, (1 << i) + k, t, len, n);
        }
    }

    int bits = 0;
    gsWindowStream s[6];
    for (int i = 0; i < n; i++) {
        const int b = bitsOf(ppE[i], nsE[i]);
        bits = b > bits ? b : bits;
        s[i].e = ppE[i];
        s[i].eLen = nsE[i];
        s[i].table = gsWindowTableOf(gsTableScrambled, tbl, len, n);
        s[i].entry = t;
    }
    if (bits == 0) {
        gfpSetOne(pR, e);
    } else {
        gsEngineSteps steps = {e, pR, NULL};
        gsWindowWalk(steps, s, n, gsDigitsJoint, bits, 1);
    }
    gsPoolRelease(e, 1);
    return pR;
}
