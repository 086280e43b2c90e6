/* RSA exponentiation: the four method records, the choice between them, and the
 * general-register engines on 32-bit words through the engine's methods. */
#include <string.h>
#include "modular/rsa_internal.h"
#include "modular/mod_exp.h"
#include "frame/constant_time.h"

int gsRSA_WinSize(int eBits)
{
    return eBits > 4096 ? 6 : eBits > 2666 ? 5 : eBits > 717 ? 4 : eBits > 178 ? 3 : eBits > 41 ? 2 : 1;
}

static int wordsOf(int bits) { return (bits + 31) / 32; }

int gsMontExpBinBuffer(int bits) { return wordsOf(bits); }

int gsMontExpWinBuffer(int bits)
{
    const int len = wordsOf(bits);
    /* the 16 words cover the table's rounding to 64 bytes and the exponent area's extra word */
    return gsGetScrambleBufferSize(len, gsRSA_WinSize(bits)) + 2 * len + 16;
}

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

int gsMontExpBin_BNU(uint32_t* y, const uint32_t* x, int xLen, const uint32_t* e, int eBits,
                     gsModEngine* engine, uint32_t* buffer)
{
    const int n = engine->modLen;
    const gsModMethod* mt = engine->method;
    if (gsIsZeroWords(x, xLen)) {
        memset(y, 0, 4 * (size_t)n);
        return n;
    }
    uint32_t* base = buffer;
    memcpy(base, x, 4 * (size_t)xLen);
    memset(base + xLen, 0, 4 * (size_t)(n - xLen));
    mt->encode(base, base, engine);
    memcpy(y, base, 4 * (size_t)n);

    const int eLen = cpTrimLen_BNU(e, wordsOf(eBits));
    /* the top one bit is the copy of x; every bit below it squares, and a one multiplies */
    int bit = 31 - cpNLZ_BNU(e[eLen - 1]);
    for (int i = eLen - 1; i >= 0; i--, bit = 32) {
        const uint32_t word = e[i];
        while (bit-- > 0) {
            mt->sqr(y, y, engine);
            if ((word >> bit) & 1)
                mt->mul(y, y, base, engine);
        }
    }
    mt->decode(y, y, engine);
    return n;
}

int gsMontExpWin_BNU_sscm(uint32_t* y, const uint32_t* x, int xLen, const uint32_t* e, int eBits,
                          gsModEngine* engine, uint32_t* buffer)
{
    const int n = engine->modLen;
    memmove(y, x, 4 * (size_t)xLen);
    memset(y + xLen, 0, 4 * (size_t)(n - xLen));
    engine->method->encode(y, y, engine);
    gsMontExpWin_BNU_mont_sscm(y, y, n, e, eBits, engine, buffer);
    engine->method->decode(y, y, engine);
    return n;
}

/* The w-bit window at bit p of the exponent area: the 32 bits read at byte offset 2*(p/16). */
QEL_INLINE uint32_t windowAt(const uint32_t* E, int p, int w)
{
    uint32_t v;
    memcpy(&v, (const uint8_t*)E + 2 * (p / 16), 4);
    return (v >> (p % 16)) & ((1u << w) - 1);
}

int gsMontExpWin_BNU_mont_sscm(uint32_t* y, const uint32_t* x, int xLen, const uint32_t* e, int eBits,
                               gsModEngine* engine, uint32_t* buffer)
{
    const int n = engine->modLen;
    const gsModMethod* mt = engine->method;
    const int eLen = wordsOf(eBits);
    /* No test for a zero exponent or base: entry 0 is the Montgomery one and a zero base gives
     * zero entries, so both come out of the same sequence of operations. */
    const int w = gsRSA_WinSize(eBits);
    const int entries = 1 << w;
    uint32_t* table = cpAlignPtr<uint32_t>(buffer, 64);
    uint32_t* A = table + gsGetScrambleBufferSize(n, w);
    uint32_t* E = A + n;

    memmove(A, x, 4 * (size_t)xLen);
    memset(A + xLen, 0, 4 * (size_t)(n - xLen));
    gsScramblePut(table, 0, engine->pMontR, n, w);
    memcpy(E, A, 4 * (size_t)n);
    for (int i = 1; i < entries; i++) {
        gsScramblePut(table, i, A, n, w);
        if (i < entries - 1)
            mt->mul(A, A, E, engine);
    }

    memcpy(E, e, 4 * (size_t)eLen);
    memset(E + eLen, 0, 4 * (size_t)(n + 1 - eLen));

    /* every window, a zero one included, is read in full and multiplied */
    int p = w * ((eBits + w - 1) / w - 1);
    gsScrambleGet_sscm(y, n, table, (int)windowAt(E, p, w), w);
    for (p -= w; p >= 0; p -= w) {
        for (int k = 0; k < w; k++)
            mt->sqr(y, y, engine);
        gsScrambleGet_sscm(A, n, table, (int)windowAt(E, p, w), w);
        mt->mul(y, y, A, engine);
    }
    return n;
}

void gsRSApub_cipher(_cpBigNum* Y, const _cpBigNum* X, const _cpRSAPublicKeyCtx* key, uint32_t* buffer)
{
    const gsMethod_RSA* m = gsRSA_ChooseMethod(key->bitsN, false);
    const int n = m->exp(Y->number, X->number, X->size, key->pE, key->bitsE, key->pMontN, buffer);
    Y->size = cpTrimLen_BNU(Y->number, n);
    Y->sign = qelBigNumPositive;
}
