/* Exponentiation in the Montgomery domain: binary (variable time and uniform) over word
 * arrays, fixed window (plain and scrambled table) over big-number states. */
#include <string.h>
#include "modular/window_walk.h"
#include "frame/constant_time_words.h"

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
    /* A zero base needs no case of its own: it stays zero. */
    uint32_t* t = gsPoolTake(engine, 1);
    zeroExtend(t, x, xLen, n);
    copyWords(r, t, n);
    gsEngineSteps steps = {engine, r, t};
    gsBinaryWalk(steps, e, eLen);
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

namespace {

/* Squares and products of the big-number forms: a schoolbook product into the 2n words of P,
 * reduced by the engine's red slot, or on x86_64 for an even n the 64-bit digit kernels with P
 * as their work space; power() multiplies by the base x (for the table). */
struct ReduceSteps {
    gsModEngine* e;
    gsModReduce red;
    uint32_t* P;
    uint32_t* acc;
    const uint32_t* x;
    int n;
    void square()
    {
#if defined(__x86_64__)
        if ((n & 1) == 0) {
            cpMontSqr64_BNU(acc, acc, e->pModulus, n, e->montFactor, P);
            return;
        }
#endif
        cpSqrAdc_BNU_school(P, acc, n);
        red(acc, P, e);
    }
    void product(uint32_t* dst, const uint32_t* a, const uint32_t* b)
    {
#if defined(__x86_64__)
        if ((n & 1) == 0) {
            cpMontMul64_BNU(dst, a, b, e->pModulus, n, e->montFactor, P);
            return;
        }
#endif
        cpMulAdc_BNU_school(P, a, n, b, n);
        red(dst, P, e);
    }
    void multiply(const uint32_t* entry, uint32_t) { product(acc, acc, entry); }
    void assign(const uint32_t* entry, uint32_t) { copyWords(acc, entry, n); }
    void power(uint32_t* dst, const uint32_t* src) { product(dst, src, x); }
};

}  // namespace

/* The two windowed forms differ in the table: plain (public exponents, zero windows skipped)
 * or scrambled and read in constant time. The exponent e (eSize words) is read over eBits
 * bits, at least its own. */
static void expWindow(_cpBigNum* Y, const _cpBigNum* X, const uint32_t* e, int eSize, int eBits,
                      gsModEngine* engine, uint32_t* table, gsTableKind kind)
{
    const int n = engine->modLen;
    const int entry = engine->poolUsed;
    const uint32_t* one = engine->pMontR;
    uint32_t* y = Y->number;

    if (eBits == 0) {
        copyWords(y, one, n);
    } else if (kind == gsTablePlain && gsIsZeroWords(X->number, X->size)) {
        memset(y, 0, 4 * (size_t)n);
    } else {
        const int w = cpMontExp_WinSize(eBits);
        zeroExtend(y, X->number, X->size, n);
        ReduceSteps steps = {engine, engine->method->red, gsPoolTake(engine, 2), y, y, n};
        /* Y's buffer builds the powers of a scrambled table and then receives its reads. */
        gsWindowStream s = {e, eSize, gsWindowTableOf(kind, table, n, w), Y->buffer};
        gsWindowTablePut(&s.table, 0, one);
        gsWindowPowers(steps, &s.table, y, Y->buffer);
        gsWindowWalk(steps, &s, 1, gsDigitsPlain, eBits, w);
        gsPoolRelease(engine, 2);
    }
    Y->size = kind == gsTablePlain ? cpTrimLen_BNU(y, n) : cpCtTrimLen(y, n);
    Y->sign = qelBigNumPositive;
    gsPoolCheckLevel(engine, entry);
}

void cpMontExpWin_BN(_cpBigNum* Y, const _cpBigNum* X, const _cpBigNum* E, gsModEngine* engine,
                     uint32_t* pTable)
{
    expWindow(Y, X, E->number, E->size, BN_BITS(E), engine, pTable, gsTablePlain);
}

/* Not inlined into the form below, which would then take a second copy of the scrambled walk. */
__attribute__((noinline)) void cpMontExpWinBits_BN_sscm(_cpBigNum* Y, const _cpBigNum* X, const uint32_t* e,
                                                        int eBits, gsModEngine* engine, uint8_t* pTable)
{
    expWindow(Y, X, e, cpWordsOf(eBits), eBits, engine, cpAlignPtr<uint32_t>(pTable, 64), gsTableScrambled);
}

/* Over E's own length: BN_BITS(E) bits span E's size in words (0 bits for zero). */
void cpMontExpWin_BN_sscm(_cpBigNum* Y, const _cpBigNum* X, const _cpBigNum* E, gsModEngine* engine,
                          uint8_t* pTable)
{
    cpMontExpWinBits_BN_sscm(Y, X, E->number, BN_BITS(E), engine, pTable);
}
