/* RSA exponentiation: the four method records, the choice between them, and the
 * general-register engines on 32-bit words through the engine's methods. */
#include <string.h>
#include "rsa/rsa_internal.h"
#include "modular/window_walk.h"

int gsRSA_WinSize(int eBits)
{
    return eBits > 4096 ? 6 : eBits > 2666 ? 5 : eBits > 717 ? 4 : eBits > 178 ? 3 : eBits > 41 ? 2 : 1;
}


/* Scratch words of the general-register engines for a bits-bit modulus. */
static int gsMontExpBinBuffer(int bits) { return cpWordsOf(bits); }

static int gsMontExpWinBuffer(int bits)
{
    const int len = cpWordsOf(bits);
    /* the 16 words cover the table's rounding to 64 bytes and the exponent area's extra word */
    return gsGetScrambleBufferSize(len, gsRSA_WinSize(bits)) + 2 * len + 16;
}

/* The general-register engines, below. */
static int gsMontExpBin_BNU(uint32_t* y, const uint32_t* x, int xLen, const uint32_t* e, int eBits,
                            gsModEngine* engine, uint32_t* buffer);
static int gsMontExpWin_BNU_sscm(uint32_t* y, const uint32_t* x, int xLen, const uint32_t* e, int eBits,
                                 gsModEngine* engine, uint32_t* buffer);

static const gsMethod_RSA gprPublic = {8, 8192, gsMontExpBinBuffer, gsMontExpBin_BNU};
static const gsMethod_RSA gprPrivate = {8, 8192, gsMontExpWinBuffer, gsMontExpWin_BNU_sscm};
static const gsMethod_RSA sse2Public = {256, 13312, gsMontExpBinBuffer_sse2, gsMontExpBin_BNU_sse2};
static const gsMethod_RSA sse2Private = {256, 13312, gsMontExpWinBuffer_sse2, gsMontExpWin_BNU_sscm_sse2};

const gsMethod_RSA* gsMethod_RSA_gpr_public(void) { return &gprPublic; }
const gsMethod_RSA* gsMethod_RSA_gpr_private(void) { return &gprPrivate; }
const gsMethod_RSA* gsMethod_RSA_sse2_public(void) { return &sse2Public; }
const gsMethod_RSA* gsMethod_RSA_sse2_private(void) { return &sse2Private; }

const gsMethod_RSA* gsRSA_ChooseMethod(int bits, bool isPrivate)
{
    const gsMethod_RSA* m = isPrivate ? &sse2Private : &sse2Public;
    if (bits < m->loBits || bits > m->hiBits)
        m = isPrivate ? &gprPrivate : &gprPublic;
    return m;
}

/* r (n words) = a (aLen <= n words) zero-extended; r may be a. */
static void zeroExtend(uint32_t* r, const uint32_t* a, int aLen, int n)
{
    memmove(r, a, 4 * (size_t)aLen);
    memset(r + aLen, 0, 4 * (size_t)(n - aLen));
}

static int gsMontExpBin_BNU(uint32_t* y, const uint32_t* x, int xLen, const uint32_t* e, int eBits,
                            gsModEngine* engine, uint32_t* buffer)
{
    const int n = engine->modLen;
    uint32_t* base = buffer;
    zeroExtend(base, x, xLen, n);
    engine->method->encode(base, base, engine);
    memcpy(y, base, 4 * (size_t)n);
    gsEngineSteps steps = {engine, y, base};
    gsBinaryWalk(steps, e, cpTrimLen_BNU(e, cpWordsOf(eBits)));
    engine->method->decode(y, y, engine);
    return n;
}

static int gsMontExpWin_BNU_sscm(uint32_t* y, const uint32_t* x, int xLen, const uint32_t* e, int eBits,
                                 gsModEngine* engine, uint32_t* buffer)
{
    const int n = engine->modLen;
    zeroExtend(y, x, xLen, n);
    engine->method->encode(y, y, engine);
    gsMontExpWin_BNU_mont_sscm(y, y, n, e, eBits, engine, buffer);
    engine->method->decode(y, y, engine);
    return n;
}

int gsMontExpWin_BNU_mont_sscm(uint32_t* y, const uint32_t* x, int xLen, const uint32_t* e, int eBits,
                               gsModEngine* engine, uint32_t* buffer)
{
    const int n = engine->modLen;
    /* No test for a zero exponent or base: entry 0 is the Montgomery one and a zero base gives
     * zero entries, so both come out of the same sequence of operations. */
    const int w = gsRSA_WinSize(eBits);
    uint32_t* table = cpAlignPtr<uint32_t>(buffer, 64);
    uint32_t* A = table + gsGetScrambleBufferSize(n, w); /* the powers, then the reads */
    uint32_t* X = A + n;                                 /* the base */
    zeroExtend(X, x, xLen, n);
    gsEngineSteps steps = {engine, y, X};
    gsWindowStream s = {e, cpWordsOf(eBits), gsWindowTableOf(gsTableScrambled, table, n, w), A};
    gsWindowTablePut(&s.table, 0, engine->pMontR);
    gsWindowPowers(steps, &s.table, X, A);
    gsWindowWalk(steps, &s, 1, gsDigitsPlain, eBits, w);
    return n;
}
