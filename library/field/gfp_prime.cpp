/* Prime-field routines on one value: sum and negation, conversions from and to words, octet
 * strings, random bits, the public-exponent power, the inverse and the square root. */
#include <string.h>
#include "field/gfp.h"
#include "modular/mod_exp.h"

// Keeps field values in Montgomery form and reaches the field arithmetic through the engine's
// method table. Temporaries are elements of the engine's pool, so each path that takes some must
// release the same number. Outside values enter in two ways: cpGFpSet, which cpGFpSetOctString
// also ends in, refuses a number not below p, while random bits and digests are reduced modulo p
// by reduceAndEncode. The square root builds on cpGFpExp and cpGFpNeg.
uint32_t* cpGFpAdd(uint32_t* pR, const uint32_t* pA, const uint32_t* pB, gsModEngine* e)
{
    return e->method->add(pR, pA, pB, e);
}

uint32_t* cpGFpNeg(uint32_t* pR, const uint32_t* pA, gsModEngine* e) { return e->method->neg(pR, pA, e); }

uint32_t* cpGFpExp(uint32_t* pR, const uint32_t* pA, const uint32_t* pE, int nsE, gsModEngine* e)
{
    // Leading zero words are dropped from both numbers, so the work depends on their values.
    const int nsA = cpTrimLen_BNU(pA, e->modLen);
    cpMontExpBin_BNU(pR, pA, nsA, pE, cpTrimLen_BNU(pE, nsE), e);
    return pR;
}

/* Pool elements that hold `words` words. */
static int elementsFor(const gsModEngine* e, int words) { return (words + e->peLen - 1) / e->peLen; }

uint32_t* cpGFpSet(uint32_t* pR, const uint32_t* pA, int nsA, gsModEngine* e)
{
    const int n = e->modLen;
    // Refused before anything is taken or written. More than modLen words fail even if the top
    // ones are zero.
    if (nsA > n || (nsA == n && cpOrderSameLen_BNU(pA, e->pModulus, n) >= 0))
        return NULL;
    uint32_t* t = gsPoolTake(e, 1);
    const int copy = nsA > 0 ? nsA : 0;
    memcpy(t, pA, 4 * (size_t)copy);
    memset(t + copy, 0, 4 * (size_t)(n - copy));
    e->method->encode(pR, t, e);
    gsPoolRelease(e, 1);
    return pR;
}

uint32_t* cpGFpGet(uint32_t* pDst, int nsDst, const uint32_t* pA, gsModEngine* e)
{
    const int n = e->modLen;
    uint32_t* t = gsPoolTake(e, 1);
    e->method->decode(t, pA, e);
    // Always modLen words, even for a smaller nsDst, so pDst must have room for them.
    memcpy(pDst, t, 4 * (size_t)n);
    for (int i = n; i < nsDst; i++)
        pDst[i] = 0;
    gsPoolRelease(e, 1);
    return pDst;
}

uint32_t* cpGFpSetOctString(uint32_t* pR, const uint8_t* pStr, int strSize, gsModEngine* e)
{
    if (strSize > 4 * e->modLen)
        return NULL;
    uint32_t* t = gsPoolTake(e, 1);
    const int words = cpFromOctStr_BNU(t, pStr, strSize);
    // cpGFpSet takes a second element while t is still held, so two must be free.
    uint32_t* r = cpGFpSet(pR, t, words, e);
    gsPoolRelease(e, 1);
    return r;
}

uint8_t* cpGFpGetOctString(uint8_t* pStr, int strSize, const uint32_t* pA, gsModEngine* e)
{
    uint32_t* t = gsPoolTake(e, 1);
    e->method->decode(t, pA, e);
    cpToOctStr_BNU(pStr, strSize, t, e->modLen);
    gsPoolRelease(e, 1);
    return pStr;
}

/* Reduces the `words`-word number at t modulo p in place, clears t up to modLen words and
 * encodes it into r. t holds words + 1 words (the division's normalising shift). */
static void reduceAndEncode(uint32_t* r, uint32_t* t, int words, gsModEngine* e)
{
    const int len = cpDiv_BNU32(NULL, NULL, t, words, e->pModulus, e->modLen);
    // encode reads modLen words: a 5-word remainder under an 8-word modulus needs words 5 to 7
    // cleared.
    for (int i = len; i < e->modLen; i++)
        t[i] = 0;
    e->method->encode(r, t, e);
}

uint32_t* cpGFpRand(uint32_t* pR, gsModEngine* e, QelRandomBitsFunc rndFunc, void* pRndParam)
{
    // The 128 extra bits make the bias of the reduction negligible. A 256-bit p gives 384 bits, 12
    // words plus the spare one: two pool elements of 8 words.
    const int bits = e->modBitLen + 128;
    const int words = cpWordsOf(bits);
    const int k = elementsFor(e, words + 1);
    uint32_t* t = gsPoolTake(e, k);
    memset(t, 0, 4 * (size_t)(words + 1));
    uint32_t* r = NULL;
    if (rndFunc(t, bits, pRndParam) == qelStsNoErr) {
        reduceAndEncode(pR, t, words, e);
        r = pR;
    }
    // Wiped on failure too, as t holds either raw random bits or the plain result.
    cpCtWipe(t, 4 * (size_t)(words + 1));
    gsPoolRelease(e, k);
    return r;
}

/* The digest (digestBytes big-endian bytes, at most 64) reduced modulo p into r. */
uint32_t* cpGFpSetDigest(uint32_t* pR, const uint8_t* digest, int digestBytes, gsModEngine* e)
{
    const int words = cpWordsOf(8 * digestBytes);
    const int k = elementsFor(e, words + 1);
    uint32_t* t = gsPoolTake(e, k);
    cpFromOctStr_BNU(t, digest, digestBytes);
    reduceAndEncode(pR, t, words, e);
    gsPoolRelease(e, k);
    return pR;
}

uint32_t* cpGFpInv(uint32_t* pR, const uint32_t* pA, gsModEngine* e)
{
    e->method->decode(pR, pA, e);
    gs_mont_inv(pR, pR, e);
    return pR;
}

int cpGFpSqrt(uint32_t* pR, const uint32_t* pA, gsModEngine* e)
{
    const int n = e->modLen;
    if (gsIsZeroWords(pA, n)) {
        memset(pR, 0, 4 * (size_t)n);
        return 1;
    }
    const gsModMethod* m = e->method;
    const uint32_t* one = e->pMontR;
    uint32_t* q = gsPoolTake(e, 4);
    uint32_t* x = q + e->peLen;
    uint32_t* y = x + e->peLen;
    uint32_t* z = y + e->peLen;
    // The plain integer 1 for the subtractions below, unlike `one`, which is 1 in Montgomery form.
    memset(z, 0, 4 * (size_t)n);
    z[0] = 1;

    /* p - 1 = 2^s * q with q odd */
    cpSub_BNU(q, e->pModulus, z, n);
    int s = 0, w = 0;
    while (q[w] == 0)
        w++, s += 32;
    s += cpNTZ_BNU(q[w]);
    if (w) {
        memmove(q, q + w, 4 * (size_t)(n - w));
        memset(q + n - w, 0, 4 * (size_t)w);
    }
    if (s % 32)
        cpLSR_BNU(q, q, n, s % 32);

    cpGFpExp(y, e->pQnr, q, n, e); /* a primitive 2^s-th root of unity */
    cpSub_BNU(q, q, z, n);
    cpLSR_BNU(q, q, n, 1); /* (q - 1) / 2 */
    cpGFpExp(x, pA, q, n, e);
    m->mul(z, x, x, e);
    m->mul(z, pA, z, e);   /* A^q */
    m->mul(pR, pA, x, e);  /* A^((q+1)/2) */

    int result = 1;
    // Each pass keeps R^2 = A * z and y of order 2^s, while s falls, until z is 1. For p = 13, A =
    // 10, non-residue 2: s = 2, q = 3, z = 12, R = 9, y = 8; one pass gives R = 7, z = 1, and the
    // final step turns 7 into 6.
    while (memcmp(z, one, 4 * (size_t)n) != 0) {
        memcpy(q, z, 4 * (size_t)n);
        int order = 1;
        for (int k = 0; k <= s - 2; k++) {
            m->sqr(q, q, e);
            if (memcmp(q, one, 4 * (size_t)n) == 0)
                break;
            order = k + 2;
        }
        // z^(2^(s-1)) is not 1, so A has no root and R is not one. With s = 1 the loop above is
        // skipped and order stays 1.
        if (order == s) {
            result = 0;
            break;
        }
        memcpy(q, y, 4 * (size_t)n);
        for (int k = 0; k < s - order - 1; k++)
            m->sqr(q, q, e);
        m->mul(y, q, q, e);
        m->mul(pR, q, pR, e);
        m->mul(z, y, z, e);
        s = order;
    }

    m->decode(q, pR, e);
    // Of the two roots R and p - R, the one not above pHalfModulus is returned, compared in plain
    // form.
    if (cpOrderSameLen_BNU(q, e->pHalfModulus, n) > 0)
        cpGFpNeg(pR, pR, e);
    gsPoolRelease(e, 4);
    return result;
}
