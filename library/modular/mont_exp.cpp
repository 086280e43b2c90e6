/* Exponentiation in the Montgomery domain: binary (variable time and uniform) over word
 * arrays, fixed window (plain and scrambled table) over big-number states. */
#include <string.h>
#include "modular/mod_exp.h"
#include "frame/constant_time.h"

int cpMontExp_WinSize(int eBits)
{
    return eBits > 539 ? 6 : eBits > 197 ? 5 : eBits > 70 ? 4 : eBits > 25 ? 3 : eBits > 9 ? 2 : 1;
}

static void copyWords(uint32_t* r, const uint32_t* a, int n) { memmove(r, a, 4 * (size_t)n); }

/* r (n words) = a (aLen <= n words) zero-extended; r may be a. */
static void zeroExtend(uint32_t* r, const uint32_t* a, int aLen, int n)
{
    copyWords(r, a, aLen);
    memset(r + aLen, 0, 4 * (size_t)(n - aLen));
}

int cpMontExpBin_BNU(uint32_t* r, const uint32_t* x, int xLen, const uint32_t* e, int eLen,
                     gsModEngine* engine)
{
    const int n = engine->modLen;
    const int entry = engine->poolUsed;
    eLen = cpTrimLen_BNU(e, eLen);
    if (eLen == 1 && e[0] == 0) {
        copyWords(r, engine->pMontR, n);
        return n;
    }
    if (gsIsZeroWords(x, xLen)) {
        memset(r, 0, 4 * (size_t)n);
        return n;
    }

    const gsModMethod* mt = engine->method;
    uint32_t* t = gsPoolTake(engine, 1);
    zeroExtend(t, x, xLen, n);
    copyWords(r, t, n);
    /* the exponent's leading one is the copy of x; every bit below it squares, and a 1 multiplies */
    int bit = 31 - cpNLZ_BNU(e[eLen - 1]);
    for (int i = eLen - 1; i >= 0; i--, bit = 32) {
        const uint32_t word = e[i];
        while (bit-- > 0) {
            mt->sqr(r, r, engine);
            if ((word >> bit) & 1)
                mt->mul(r, r, t, engine);
        }
    }
    gsPoolRelease(engine, 1);
    gsPoolCheckLevel(engine, entry);
    return n;
}

int cpMontExpBin_BNU_sscm(uint32_t* r, const uint32_t* x, int xLen, const uint32_t* e, int eLen,
                          gsModEngine* engine)
{
    const int n = engine->modLen;
    const int entry = engine->poolUsed;
    const gsModMethod* mt = engine->method;
    /* No shortcut for e = 0 or x = 0: starting from the Montgomery one, the uniform ladder gives
     * R mod m and 0 for them by itself, and a test would branch on the secret. */
    uint32_t* t = gsPoolTake(engine, 2);
    uint32_t* s = t + n;
    zeroExtend(t, x, xLen, n);
    copyWords(r, engine->pMontR, n);
    for (int i = eLen - 1; i >= 0; i--) {
        const uint32_t word = e[i];
        for (int bit = 31; bit >= 0; bit--) {
            mt->mul(r, r, r, engine);
            cpCtSelectWords32(s, cpCtMaskFromBit32(word >> bit), t, engine->pMontR, n);
            mt->mul(r, r, s, engine);
        }
    }
    gsPoolRelease(engine, 2);
    gsPoolCheckLevel(engine, entry);
    return n;
}

/* Bits p .. p+w-1 of the eSize-word exponent; bits past its end read as 0. */
static uint32_t windowAt(const uint32_t* e, int eSize, int p, int w)
{
    const int i = p / 32;
    const uint64_t lo = i < eSize ? e[i] : 0;
    const uint64_t hi = i + 1 < eSize ? e[i + 1] : 0;
    return (uint32_t)(((hi << 32 | lo) >> (p % 32)) & ((1u << w) - 1));
}

/* Significant length (at least 1) of a result that may be secret: every word is looked at. */
static int ctTrimLen(const uint32_t* a, int n)
{
    uint32_t len = 1;
    for (int i = 1; i < n; i++)
        len = cpCtSelect32(cpCtMaskNonZero32(a[i]), (uint32_t)i + 1, len);
    return (int)len;
}

/* The two windowed forms differ in the table (plain or scrambled) and in whether windows of 0
 * are skipped. The exponent e (eSize words) is read over eBits bits, at least its own. */
static void expWindow(_cpBigNum* Y, const _cpBigNum* X, const uint32_t* e, int eSize, int eBits,
                      gsModEngine* engine, uint32_t* table, bool scrambled)
{
    const int n = engine->modLen;
    const int entry = engine->poolUsed;
    const gsModReduce red = engine->method->red;
    const uint32_t* one = engine->pMontR;
    uint32_t* y = Y->number;

    if (eBits == 0) {
        copyWords(y, one, n);
    } else if (!scrambled && gsIsZeroWords(X->number, X->size)) {
        memset(y, 0, 4 * (size_t)n);
    } else {
        uint32_t* P = gsPoolTake(engine, 2);
        const int w = cpMontExp_WinSize(eBits);
        const int entries = 1 << w;
        zeroExtend(y, X->number, X->size, n);

        /* Table of x^0 .. x^(2^w - 1); the scrambled form builds each power in Y's buffer. */
        if (scrambled) {
            uint32_t* power = Y->buffer;
            gsScramblePut(table, 0, one, n, w);
            gsScramblePut(table, 1, y, n, w);
            copyWords(power, y, n);
            for (int j = 2; j < entries; j++) {
                cpMulAdc_BNU_school(P, power, n, y, n);
                red(power, P, engine);
                gsScramblePut(table, j, power, n, w);
            }
        } else {
            copyWords(table, one, n);
            copyWords(table + n, y, n);
            for (int j = 2; j < entries; j++) {
                cpMulAdc_BNU_school(P, table + (size_t)(j - 1) * n, n, y, n);
                red(table + (size_t)j * n, P, engine);
            }
        }

        int p = w * ((eBits + w - 1) / w - 1);
        uint32_t v = windowAt(e, eSize, p, w);
        if (scrambled)
            gsScrambleGet_sscm(y, n, table, (int)v, w);
        else
            copyWords(y, table + (size_t)v * n, n);

        for (p -= w; p >= 0; p -= w) {
            for (int k = 0; k < w; k++) {
                cpSqrAdc_BNU_school(P, y, n);
                red(y, P, engine);
            }
            v = windowAt(e, eSize, p, w);
            if (scrambled) {
                gsScrambleGet_sscm(Y->buffer, n, table, (int)v, w);
                cpMulAdc_BNU_school(P, y, n, Y->buffer, n);
                red(y, P, engine);
            } else if (v) {
                cpMulAdc_BNU_school(P, y, n, table + (size_t)v * n, n);
                red(y, P, engine);
            }
        }
        gsPoolRelease(engine, 2);
    }
    Y->size = scrambled ? ctTrimLen(y, n) : cpTrimLen_BNU(y, n);
    Y->sign = qelBigNumPositive;
    gsPoolCheckLevel(engine, entry);
}

static int bitsOf(const _cpBigNum* E) { return 32 * E->size - cpNLZ_BNU(E->number[E->size - 1]); }

void cpMontExpWin_BN(_cpBigNum* Y, const _cpBigNum* X, const _cpBigNum* E, gsModEngine* engine,
                     uint32_t* pTable)
{
    expWindow(Y, X, E->number, E->size, bitsOf(E), engine, pTable, false);
}

void cpMontExpWin_BN_sscm(_cpBigNum* Y, const _cpBigNum* X, const _cpBigNum* E, gsModEngine* engine,
                          uint8_t* pTable)
{
    expWindow(Y, X, E->number, E->size, bitsOf(E), engine, cpAlignPtr<uint32_t>(pTable, 64), true);
}

void cpMontExpWinBits_BN_sscm(_cpBigNum* Y, const _cpBigNum* X, const uint32_t* e, int eBits,
                              gsModEngine* engine, uint8_t* pTable)
{
    expWindow(Y, X, e, (eBits + 31) / 32, eBits, engine, cpAlignPtr<uint32_t>(pTable, 64), true);
}
