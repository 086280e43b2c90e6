/* Modular engine: size, set-up with the Montgomery constants (by long division for public
 * moduli, by masked doublings and Montgomery squarings for secret ones), packed images. */
#include <string.h>
#include "modular/mod_engine.h"
#include "bignum/bn_state.h"
#include "frame/constant_time_words.h"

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

/* Reduces the nX-word number at x modulo the n-word m in place and zero-extends the remainder to
 * n words. The division writes the word above x's significant length: the callers give it room. */
static void reduceInPlace(uint32_t* x, int nX, const uint32_t* m, int n)
{
    int len = cpDiv_BNU32(NULL, NULL, x, nX, m, n);
    for (int i = len; i < n; i++)
        x[i] = 0;
}

/* R mod m into the n words at r and R^2 mod m into the n words after them, for an odd n-word m.
 * The divisions work over 3n + 1 words from r: R's dividend ends in R^2's first word, R^2's
 * upper half and the division's extra word lie after R^2. */
static void montConstants(uint32_t* r, const uint32_t* m, int n)
{
    /* R = 2^(32n) over the n+1 words from r, reduced. */
    uint32_t* r2 = r + n;
    memset(r, 0, 4 * (size_t)n);
    r2[0] = 1;
    reduceInPlace(r, n + 1, m, n);

    /* R^2 = R * 2^(32n) over the 2n words from r2, reduced. */
    memset(r2, 0, 4 * (size_t)n);
    memcpy(r2 + n, r, 4 * (size_t)n);
    reduceInPlace(r2, 2 * n, m, n);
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
    montConstants(e->pMontR, e->pModulus, n); /* the layout puts R^2 after R, then the extra numbers or the pool */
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

/* The header of an image as gsPackModEngineCtx writes it for an engine laid out by
 * gsModEngineLayout for `bits` bits, poolLen elements of modLen words, no extra number and
 * `method`, its constants not yet set. */
static gsModEngine imageHeaderOf(int bits, int poolLen, const gsModMethod* method)
{
    const int n = cpWordsOf(bits);
    const size_t hdr = sizeof(gsModEngine);
    gsModEngine img;
    memset(&img, 0, sizeof img);
    img.extDegree = 1;
    img.modBitLen = bits;
    img.modLen = img.peLen = n;
    img.method = (const gsModMethod*)(uintptr_t)numberOf(method);
    img.pModulus = (uint32_t*)(uintptr_t)hdr;
    img.pMontR = (uint32_t*)(uintptr_t)(hdr + 4 * (size_t)n);
    img.pMontR2 = (uint32_t*)(uintptr_t)(hdr + 8 * (size_t)n);
    img.poolLen = poolLen;
    return img;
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
    /* An engine never given a modulus holds no numbers: whatever its memory held before the
     * layout stays out of the image. */
    for (int i = 0; i < 3; i++) {
        uint8_t* to = pDst + sizeof img + 4 * (size_t)n * i;
        if (e->montFactor != 0)
            memmove(to, numbers[i], 4 * (size_t)n);
        else
            memset(to, 0, 4 * (size_t)n);
    }
    return (int)sizeof img + 12 * n;
}

QelStatusCode gsCheckModEngineImage(const uint8_t* pSrc, int layoutBits, int maxModBits, int poolLen,
                                    const gsModMethod* method)
{
    gsModEngine img;
    memcpy(&img, pSrc, sizeof img);
    const uint32_t* m = (const uint32_t*)(pSrc + sizeof img);
    /* An engine never set (montFactor 0) is the layout for layoutBits bits; a set one is laid
     * out for its modulus's bit size, at most maxModBits and what a big number holds (its
     * constants are recomputed below, on the stack). */
    const bool set = img.montFactor != 0;
    const int bits = set ? img.modBitLen : layoutBits;
    if (bits < 1 || (set && (bits > maxModBits || bits > 32 * BN_MAXLEN)))
        return qelStsContextMatchErr;
    gsModEngine expected = imageHeaderOf(bits, poolLen, method);
    expected.montFactor = img.montFactor;
    if (memcmp(&img, &expected, sizeof img) != 0)
        return qelStsContextMatchErr;
    const int n = img.modLen;
    if (!set)
        return gsIsZeroWords(m, 3 * n) ? qelStsNoErr : qelStsContextMatchErr;

    /* The modulus: odd, of exactly the bit size the header gives; its constants its own. */
    if (!(m[0] & 1) || cpBitSize_BNU(m, n) != bits || img.montFactor != gsMontFactor(m[0]))
        return qelStsContextMatchErr;
    uint32_t constants[3 * BN_MAXLEN + 1];
    montConstants(constants, m, n);
    return memcmp(constants, m + n, 8 * (size_t)n) == 0 ? qelStsNoErr : qelStsContextMatchErr;
}

QelStatusCode gsUnpackModEngineCtx(const uint8_t* pSrc, gsModEngine* e, int layoutBits, int maxModBits, int poolLen,
                                   const gsModMethod* method)
{
    if (gsCheckModEngineImage(pSrc, layoutBits, maxModBits, poolLen, method) != qelStsNoErr)
        return qelStsContextMatchErr;
    gsModEngine img;
    memcpy(&img, pSrc, sizeof img);
    /* the image may lie in place: its numbers are moved before the header is written */
    uint32_t* numbers = (uint32_t*)((uint8_t*)e + sizeof img);
    memmove(numbers, pSrc + sizeof img, 12 * (size_t)img.modLen);
    gsModEngineLayout(e, img.modBitLen, img.modLen, poolLen, 0, method);
    e->montFactor = img.montFactor;
    return qelStsNoErr;
}
