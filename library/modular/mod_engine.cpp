/* Modular engine: size, set-up with the Montgomery constants (by long division for public
 * moduli, by masked doublings and Montgomery squarings for secret ones), packed images. */
#include <string.h>
#include "modular/mod_engine.h"
#include "bignum/bn_state.h"
#include "frame/constant_time_words.h"
#include "frame/bytes.h"

int gsModEngineLayoutSize(int modBits, int peLen, int poolLen, int extra)
{
    return (int)sizeof(gsModEngine) + 4 * cpWordsOf(modBits) * (3 + extra) + 4 * peLen * poolLen;
}

void gsModEngineLayout(gsModEngine* e, int modBits, int peLen, int poolLen, int extra, const gsModMethod* method)
{
    const int n = cpWordsOf(modBits);
    memset(e, 0, sizeof *e);
    e->pParent = NULL;
    e->extDegree = 1;
    e->modBitLen = modBits;
    e->modLen = n;
    e->peLen = peLen;
    e->method = method;
    e->pModulus = (uint32_t*)((uint8_t*)e + sizeof(gsModEngine));
    e->pMontR = e->pModulus + n;
    e->pMontR2 = e->pMontR + n;
    e->pHalfModulus = extra > 0 ? e->pMontR2 + n : NULL;
    e->pQnr = extra > 1 ? e->pMontR2 + 2 * n : NULL;
    e->pPool = e->pMontR2 + (size_t)n * (1 + extra);
    e->poolUsed = 0;
    e->poolLen = poolLen;
}

QelStatusCode gsModEngineGetSize(int modBits, int poolLen, int* pSize)
{
    if (modBits < 1 || poolLen < 1)
        return qelStsLengthErr;
    *pSize = gsModEngineLayoutSize(modBits, cpWordsOf(modBits), poolLen, 0);
    return qelStsNoErr;
}

uint32_t gsMontFactor(uint32_t m0)
{
    /* Newton's iteration for the inverse modulo 2^32: m0 is its own inverse modulo 8, and each
     * step doubles the number of correct low bits (3, 6, 12, 24, 48). */
    uint32_t x = m0;
    for (int i = 0; i < 4; i++)
        x *= 2u - m0 * x;
    return 0u - x;
}

/* Words from the end of R^2 to the end of the pool: the extra numbers and the pool. */
static size_t wordsAfterR2(const gsModEngine* e)
{
    return (size_t)(e->pPool - (e->pMontR2 + e->modLen)) + (size_t)e->poolLen * e->peLen;
}

/* Reduces the n-word number at x modulo the engine's m in place and zero-extends the remainder
 * to modLen words. The division writes the word above x's significant length; the callers give
 * it room inside the engine. */
static void reduceInPlace(gsModEngine* e, uint32_t* x, int n)
{
    int len = cpDiv_BNU32(NULL, NULL, x, n, e->pModulus, e->modLen);
    for (int i = len; i < e->modLen; i++)
        x[i] = 0;
}

QelStatusCode gsModEngineSetModulus(gsModEngine* e, const uint32_t* pModulus)
{
    const int n = e->modLen;
    if (!(pModulus[0] & 1))
        return qelStsBadModulusErr;
    if (wordsAfterR2(e) < (size_t)n + 1)
        return qelStsLengthErr;
    memcpy(e->pModulus, pModulus, 4 * (size_t)n);
    e->montFactor = gsMontFactor(pModulus[0]);

    /* R = 2^(32n) over the n+1 words from pMontR (the extra word is R^2's first), reduced. */
    memset(e->pMontR, 0, 4 * (size_t)n);
    e->pMontR2[0] = 1;
    reduceInPlace(e, e->pMontR, n + 1);

    /* R^2 = R * 2^(32n) over the 2n words from pMontR2, reduced; the upper half and the
     * division's extra word lie in the words after R^2. */
    uint32_t* upper = e->pMontR2 + n;
    memset(e->pMontR2, 0, 4 * (size_t)n);
    memcpy(upper, e->pMontR, 4 * (size_t)n);
    reduceInPlace(e, e->pMontR2, 2 * n);
    return qelStsNoErr;
}

/* x = 2x mod m for x < m. */
static void ctDoubleMod(uint32_t* x, const uint32_t* m, int n, uint32_t* t)
{
    const uint32_t carry = x[n - 1] >> 31;
    for (int i = n - 1; i > 0; i--)
        x[i] = (x[i] << 1) | (x[i - 1] >> 31);
    x[0] <<= 1;
    cpCtSubIfAtLeast(x, carry, m, n, t);
}

QelStatusCode gsModEngineSetModulus_sscm(gsModEngine* e, const uint32_t* pModulus)
{
    const int n = e->modLen;
    if (!(pModulus[0] & 1))
        return qelStsBadModulusErr;
    if ((size_t)e->poolLen * e->peLen < 2 * (size_t)n)
        return qelStsLengthErr;
    memcpy(e->pModulus, pModulus, 4 * (size_t)n);
    e->montFactor = gsMontFactor(pModulus[0]);
    const uint32_t* m = e->pModulus;
    uint32_t* r = e->pMontR;
    uint32_t* r2 = e->pMontR2;
    uint32_t* t = e->pPool; /* 2n words */

    /* R mod m: 2^(modBits-1) is at most 2m (equal only for m = 1 set with 2 bits), two masked
     * subtractions bring it below m, and each doubling up to 2^(32n) keeps it there. */
    const int top = e->modBitLen - 1;
    memset(r, 0, 4 * (size_t)n);
    r[top / 32] = 1u << (top % 32);
    cpCtSubIfAtLeast(r, 0, m, n, t);
    cpCtSubIfAtLeast(r, 0, m, n, t);
    for (int i = top; i < 32 * n; i++)
        ctDoubleMod(r, m, n, t);

    /* R^2 mod m: 2^n * R mod m is the Montgomery form of 2^n, and five Montgomery squarings
     * raise it to 2^(32n) = R, whose Montgomery form is R^2 mod m. */
    memcpy(r2, r, 4 * (size_t)n);
    for (int i = 0; i < n; i++)
        ctDoubleMod(r2, m, n, t);
    for (int i = 0; i < 5; i++) {
        cpSqrAdc_BNU_school(t, r2, n);
        cpMontRedAdc_BNU(r2, t, m, n, e->montFactor);
    }
    cpCtWipe(t, 8 * (size_t)n);
    return qelStsNoErr;
}

/* The checks of both set-ups, the layout and, given a modulus, its constants. */
static QelStatusCode init(gsModEngine* e, const uint32_t* pModulus, int modBits, int poolLen,
                          const gsModMethod* method, QelStatusCode (*setModulus)(gsModEngine*, const uint32_t*))
{
    if (modBits <= 0)
        return qelStsLengthErr;
    if (pModulus && !(pModulus[0] & 1))
        return qelStsBadModulusErr;
    if (poolLen <= 0 || (pModulus && poolLen < 2))
        return qelStsLengthErr;
    gsModEngineLayout(e, modBits, cpWordsOf(modBits), poolLen, 0, method);
    return pModulus ? setModulus(e, pModulus) : qelStsNoErr;
}

QelStatusCode gsModEngineInit(gsModEngine* e, const uint32_t* pModulus, int modBits, int poolLen,
                              const gsModMethod* method)
{
    return init(e, pModulus, modBits, poolLen, method, gsModEngineSetModulus);
}

QelStatusCode gsModEngineInit_sscm(gsModEngine* e, const uint32_t* pModulus, int modBits, int poolLen,
                                   const gsModMethod* method)
{
    return init(e, pModulus, modBits, poolLen, method, gsModEngineSetModulus_sscm);
}

/* ---- packed images ---- */

/* The method travels as its number in this list (0: none). */
static const gsModMethod* methodOf(uint32_t number)
{
    switch (number) {
    case 1: return gsArithGFp();
    case 2: return gsModArithMont();
    case 3: return gsModArithRSA();
    case 4: return gsModArithDLP();
    default: return NULL;
    }
}

static uint32_t numberOf(const gsModMethod* m)
{
    for (uint32_t i = 1; i <= 4; i++)
        if (methodOf(i) == m)
            return i;
    return 0;
}

int gsPackModEngineCtx(const gsModEngine* e, uint8_t* pDst)
{
    const int n = e->modLen;
    /* The numbers' addresses are taken before the header is written: pDst may be e itself. */
    const uint32_t* const numbers[3] = {e->pModulus, e->pMontR, e->pMontR2};
    gsModEngine img;
    memcpy(&img, e, sizeof img);
    /* Addresses of this process mean nothing in an image: offsets and a table number instead. */
    img.pParent = NULL;
    img.method = (const gsModMethod*)(uintptr_t)numberOf(e->method);
    img.pModulus = (uint32_t*)(uintptr_t)((const uint8_t*)numbers[0] - (const uint8_t*)e);
    img.pMontR = (uint32_t*)(uintptr_t)((const uint8_t*)numbers[1] - (const uint8_t*)e);
    img.pMontR2 = (uint32_t*)(uintptr_t)((const uint8_t*)numbers[2] - (const uint8_t*)e);
    img.pHalfModulus = NULL;
    img.pQnr = NULL;
    img.pPool = NULL;
    memcpy(pDst, &img, sizeof img);
    for (int i = 0; i < 3; i++)
        memmove(pDst + sizeof img + 4 * (size_t)n * i, numbers[i], 4 * (size_t)n);
    return (int)sizeof img + 12 * n;
}

/* The method of an image that gsUnpackModEngineCtx accepts for maxModBits and poolLen, null for
 * any other image. */
static const gsModMethod* imageMethod(const uint8_t* pSrc, int maxModBits, int poolLen)
{
    gsModEngine img;
    memcpy(&img, pSrc, sizeof img);
    const int bits = img.modBitLen, n = img.modLen;
    const size_t hdr = sizeof img;
    /* Every length must be what the image's own bit size gives and fit what the caller
     * reserved; every offset must be the one the layout gives. */
    if (bits < 1 || bits > maxModBits || bits > 32 * BN_MAXLEN || n != cpWordsOf(bits) ||
        img.peLen != n || img.extDegree != 1 || img.poolLen != poolLen || img.poolUsed != 0 ||
        (uintptr_t)img.pModulus != hdr || (uintptr_t)img.pMontR != hdr + 4 * (size_t)n ||
        (uintptr_t)img.pMontR2 != hdr + 8 * (size_t)n || img.pParent || img.pHalfModulus ||
        img.pQnr || img.pPool)
        return NULL;
    const uint32_t m0 = cpLoad32(pSrc + hdr);
    if (!(m0 & 1) || img.montFactor != gsMontFactor(m0))
        return NULL;
    return methodOf((uint32_t)(uintptr_t)img.method);
}

QelStatusCode gsCheckModEngineImage(const uint8_t* pSrc, int maxModBits, int poolLen, const gsModMethod* method)
{
    const gsModMethod* named = imageMethod(pSrc, maxModBits, poolLen);
    return named && named == method ? qelStsNoErr : qelStsContextMatchErr;
}

QelStatusCode gsUnpackModEngineCtx(const uint8_t* pSrc, gsModEngine* e, int maxModBits, int poolLen)
{
    const gsModMethod* method = imageMethod(pSrc, maxModBits, poolLen);
    if (!method)
        return qelStsContextMatchErr;
    gsModEngine img;
    memcpy(&img, pSrc, sizeof img);
    const int n = img.modLen;
    img.method = method;
    img.pModulus = (uint32_t*)((uint8_t*)e + sizeof img);
    img.pMontR = img.pModulus + n;
    img.pMontR2 = img.pMontR + n;
    img.pPool = img.pMontR2 + n;
    memmove(img.pModulus, pSrc + sizeof img, 12 * (size_t)n); /* the image may lie in place */
    memcpy(e, &img, sizeof img);
    return qelStsNoErr;
}
