/* Modular engine: size, set-up with the Montgomery constants, packed images. */
#include <string.h>
#include "modular/mod_engine.h"
#include "bignum/bn_state.h"

static int modLenOf(int modBits) { return (modBits + 31) / 32; }

QelStatusCode gsModEngineGetSize(int modBits, int poolLen, int* pSize)
{
    if (modBits < 1 || poolLen < 1)
        return qelStsLengthErr;
    int modLen = modLenOf(modBits);
    *pSize = (int)sizeof(gsModEngine) + 12 * modLen + 4 * modLen * poolLen;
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

/* Reduces the n-word number at x modulo the engine's m in place and zero-extends the remainder
 * to modLen words. The division writes the word above x's significant length; the callers give
 * it room inside the engine. */
static void reduceInPlace(gsModEngine* e, uint32_t* x, int n)
{
    int len = cpDiv_BNU32(NULL, NULL, x, n, e->pModulus, e->modLen);
    for (int i = len; i < e->modLen; i++)
        x[i] = 0;
}

QelStatusCode gsModEngineInit(gsModEngine* e, const uint32_t* pModulus, int modBits, int poolLen,
                              const gsModMethod* method)
{
    if (modBits <= 0)
        return qelStsLengthErr;
    if (pModulus && !(pModulus[0] & 1))
        return qelStsBadModulusErr;
    if (poolLen <= 0 || (pModulus && poolLen < 2))
        return qelStsLengthErr;

    const int n = modLenOf(modBits);
    memset(e, 0, sizeof *e);
    e->pParent = NULL;
    e->extDegree = 1;
    e->modBitLen = modBits;
    e->modLen = n;
    e->peLen = n;
    e->method = method;
    e->pModulus = (uint32_t*)((uint8_t*)e + sizeof(gsModEngine));
    e->pMontR = e->pModulus + n;
    e->pMontR2 = e->pMontR + n;
    e->pPool = e->pMontR2 + n;
    e->poolUsed = 0;
    e->poolLen = poolLen;
    if (!pModulus)
        return qelStsNoErr;

    memcpy(e->pModulus, pModulus, 4 * (size_t)n);
    e->montFactor = gsMontFactor(pModulus[0]);

    /* R = 2^(32n) over the n+1 words from pMontR (the extra word is R^2's first), reduced. */
    memset(e->pMontR, 0, 4 * (size_t)n);
    e->pMontR2[0] = 1;
    reduceInPlace(e, e->pMontR, n + 1);

    /* R^2 = R * 2^(32n) over the 2n words from pMontR2 (the upper half is pool element 0),
     * reduced; the division's extra word is the first of pool element 1. */
    memset(e->pMontR2, 0, 4 * (size_t)n);
    memcpy(e->pPool, e->pMontR, 4 * (size_t)n);
    reduceInPlace(e, e->pMontR2, 2 * n);
    return qelStsNoErr;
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

int gsModEngineImageSize(int modBits) { return (int)sizeof(gsModEngine) + 12 * modLenOf(modBits); }

int gsPackModEngineCtx(const gsModEngine* e, uint8_t* pDst)
{
    const int n = e->modLen;
    gsModEngine img;
    memcpy(&img, e, sizeof img);
    /* Addresses of this process mean nothing in an image: offsets and a table number instead. */
    img.pParent = NULL;
    img.method = (const gsModMethod*)(uintptr_t)numberOf(e->method);
    img.pModulus = (uint32_t*)(uintptr_t)((uint8_t*)e->pModulus - (const uint8_t*)e);
    img.pMontR = (uint32_t*)(uintptr_t)((uint8_t*)e->pMontR - (const uint8_t*)e);
    img.pMontR2 = (uint32_t*)(uintptr_t)((uint8_t*)e->pMontR2 - (const uint8_t*)e);
    img.pHalfModulus = NULL;
    img.pQnr = NULL;
    img.pPool = NULL;
    memcpy(pDst, &img, sizeof img);
    memcpy(pDst + sizeof img, e->pModulus, 4 * (size_t)n);
    memcpy(pDst + sizeof img + 4 * n, e->pMontR, 4 * (size_t)n);
    memcpy(pDst + sizeof img + 8 * n, e->pMontR2, 4 * (size_t)n);
    return (int)sizeof img + 12 * n;
}

QelStatusCode gsUnpackModEngineCtx(const uint8_t* pSrc, gsModEngine* e, int maxModBits, int poolLen)
{
    gsModEngine img;
    memcpy(&img, pSrc, sizeof img);
    const int bits = img.modBitLen, n = img.modLen;
    const size_t hdr = sizeof img;
    /* Every length must be what the image's own bit size gives and fit what the caller
     * reserved; every offset must be the one the layout gives. */
    if (bits < 1 || bits > maxModBits || bits > 32 * BN_MAXLEN || n != modLenOf(bits) ||
        img.peLen != n || img.extDegree != 1 || img.poolLen != poolLen || img.poolUsed != 0 ||
        (uintptr_t)img.pModulus != hdr || (uintptr_t)img.pMontR != hdr + 4 * (size_t)n ||
        (uintptr_t)img.pMontR2 != hdr + 8 * (size_t)n || img.pParent || img.pHalfModulus ||
        img.pQnr || img.pPool)
        return qelStsContextMatchErr;
    const gsModMethod* method = methodOf((uint32_t)(uintptr_t)img.method);
    const uint32_t* m = (const uint32_t*)(pSrc + hdr);
    uint32_t m0;
    memcpy(&m0, m, 4);
    if (!method || !(m0 & 1) || img.montFactor != gsMontFactor(m0))
        return qelStsContextMatchErr;

    img.method = method;
    img.pModulus = (uint32_t*)((uint8_t*)e + hdr);
    img.pMontR = img.pModulus + n;
    img.pMontR2 = img.pMontR + n;
    img.pPool = img.pMontR2 + n;
    memmove(img.pModulus, pSrc + hdr, 12 * (size_t)n); /* the image may lie in place */
    memcpy(e, &img, hdr);
    return qelStsNoErr;
}
