/* Arithmetic methods of the modular engine and the method tables.
 *
 * Multiplicative methods: one schoolbook product or square into a double-length temporary (one
 * take of 2 pool elements), then Montgomery reduction, whose final subtraction is chosen by
 * mask. Additive methods: two candidates, one kept by mask. Neither kind branches on values.
 * On x86_64, even word counts go to the 64-bit digit kernels instead, which need no temporary
 * from 2 to 16 words, where the additive methods take them too. */
#include "modular/mod_engine.h"
#include "bignum/bnu.h"
#include "frame/constant_time_words.h"

/* ---- multiplicative ---- */

QEL_HOT_KERNEL uint32_t* gs_mont_red(uint32_t* r, uint32_t* t, gsModEngine* e)
{
#if defined(__x86_64__)
    // Two 32-bit words form one 64-bit digit, so this kernel needs an even length; an odd length
    // takes the word-wise reduction below. The test reads the public length and no value. Either
    // way t is destroyed, and no pool element is taken.
    if ((e->modLen & 1) == 0) {
        cpMontRed64_BNU(r, t, e->pModulus, e->modLen, e->montFactor);
        return r;
    }
#endif
    cpMontRedAdc_BNU(r, t, e->pModulus, e->modLen, e->montFactor);
    return r;
}

/* The product and square through a double-length temporary from the pool. */
static __attribute__((noinline)) QEL_HOT_KERNEL uint32_t* mulPooled(uint32_t* r, const uint32_t* a, const uint32_t* b,
                                                                    gsModEngine* e)
{
    const int n = e->modLen;
    // Two elements are contiguous and hold 2*peLen >= 2*n words, the full size of the product.
    uint32_t* t = gsPoolTake(e, 2);
#if defined(__x86_64__)
    if ((n & 1) == 0)
        cpMontMul64_BNU(r, a, b, e->pModulus, n, e->montFactor, t);
    else
#endif
    {
        // With a and b below m the product is below m*m, hence below m*R as the reduction
        // requires. r is first written by the reduction, when a and b are no longer read, so r may
        // be either of them.
        cpMulAdc_BNU_school(t, a, n, b, n);
        cpMontRedAdc_BNU(r, t, e->pModulus, n, e->montFactor);
    }
    gsPoolRelease(e, 2);
    return r;
}

static __attribute__((noinline)) QEL_HOT_KERNEL uint32_t* sqrPooled(uint32_t* r, const uint32_t* a, gsModEngine* e)
{
    const int n = e->modLen;
    uint32_t* t = gsPoolTake(e, 2);
#if defined(__x86_64__)
    if ((n & 1) == 0)
        cpMontSqr64_BNU(r, a, e->pModulus, n, e->montFactor, t);
    else
#endif
    {
        // Same bound and same aliasing rule as in mulPooled: a^2 is complete in t before r
        // changes.
        cpSqrAdc_BNU_school(t, a, n);
        cpMontRedAdc_BNU(r, t, e->pModulus, n, e->montFactor);
    }
    gsPoolRelease(e, 2);
    return r;
}

/* The straight-line sizes jump to their kernel without a frame of their own. */
QEL_HOT_KERNEL uint32_t* gs_mont_mul(uint32_t* r, const uint32_t* a, const uint32_t* b, gsModEngine* e)
{
#if defined(__x86_64__)
    const int n = e->modLen;
    // The table is indexed by the number of 64-bit digits: n = 8 words uses entry 4. This path
    // leaves the pool alone; the fallback needs two free elements.
    if (QEL_MONT64_STRAIGHT(n))
        return cpMont64Table[n >> 1].mul(r, a, b, e->pModulus, e->montFactor);
#endif
    return mulPooled(r, a, b, e);
}

QEL_HOT_KERNEL uint32_t* gs_mont_sqr(uint32_t* r, const uint32_t* a, gsModEngine* e)
{
#if defined(__x86_64__)
    const int n = e->modLen;
    if (QEL_MONT64_STRAIGHT(n))
        return cpMont64Table[n >> 1].sqr(r, a, e->pModulus, e->montFactor);
#endif
    return sqrPooled(r, a, e);
}

uint32_t* gs_mont_encode(uint32_t* r, const uint32_t* a, gsModEngine* e)
{
    // The product divides by R once, so a * R^2 / R leaves a*R mod m.
    return gs_mont_mul(r, a, e->pMontR2, e);
}

uint32_t* gs_mont_decode(uint32_t* r, const uint32_t* a, gsModEngine* e)
{
    // Decoding is a bare reduction of a, zero-extended to 2*n words: a < m is below m*R, and the
    // result is a/R mod m. The copy is needed because the reduction overwrites its input while a
    // is const.
    const int n = e->modLen;
    uint32_t* t = gsPoolTake(e, 2);
    for (int i = 0; i < n; i++) {
        t[i] = a[i];
        t[n + i] = 0;
    }
    gs_mont_red(r, t, e);
    gsPoolRelease(e, 2);
    return r;
}

/* ---- additive ---- */

static __attribute__((noinline)) uint32_t* addPooled(uint32_t* r, const uint32_t* a, const uint32_t* b, gsModEngine* e)
{
    const int n = e->modLen;
    uint32_t* t = gsPoolTake(e, 1);
    // The sum is below 2m but may exceed n words, so its carry goes along as the top word. For one
    // word, m = 0xFFFFFFFB and a = b = 0xFFFFFFFA leave 0xFFFFFFF4 with carry 1; the low word
    // alone looks smaller than m, yet m must come off, giving 0xFFFFFFF9.
    cpCtSubIfAtLeast(r, cpAdd_BNU(r, a, b, n), e->pModulus, n, t);
    gsPoolRelease(e, 1);
    return r;
}

uint32_t* gs_mont_add(uint32_t* r, const uint32_t* a, const uint32_t* b, gsModEngine* e)
{
#if defined(__x86_64__)
    const int n = e->modLen;
    if (QEL_MONT64_STRAIGHT(n))
        return cpMont64Table[n >> 1].add(r, a, b, e->pModulus);
#endif
    return addPooled(r, a, b, e);
}

static __attribute__((noinline)) uint32_t* subWords(uint32_t* r, const uint32_t* a, const uint32_t* b, gsModEngine* e)
{
    const int n = e->modLen;
    // A borrow means a < b and a difference wrapped by 2^(32n); adding m under the mask wraps it
    // back. With m = 13, 3 - 5 becomes 11. No scratch is needed.
    cpCtAddIfMask(r, cpCtMaskFromBit32(cpSub_BNU(r, a, b, n)), e->pModulus, n);
    return r;
}

uint32_t* gs_mont_sub(uint32_t* r, const uint32_t* a, const uint32_t* b, gsModEngine* e)
{
#if defined(__x86_64__)
    const int n = e->modLen;
    if (QEL_MONT64_STRAIGHT(n))
        return cpMont64Table[n >> 1].sub(r, a, b, e->pModulus);
#endif
    return subWords(r, a, b, e);
}

static __attribute__((noinline)) uint32_t* negPooled(uint32_t* r, const uint32_t* a, gsModEngine* e)
{
    const int n = e->modLen;
    uint32_t* t = gsPoolTake(e, 1);
    // As a is below m this cannot borrow, and the result lies in 1..m. With m = 13, a = 5 gives 8
    // and a = 0 gives 13, which the next step turns into 0.
    cpSub_BNU(r, e->pModulus, a, n);
    cpCtSubIfAtLeast(r, 0, e->pModulus, n, t); /* m - a reaches m only for a = 0 */
    gsPoolRelease(e, 1);
    return r;
}

uint32_t* gs_mont_neg(uint32_t* r, const uint32_t* a, gsModEngine* e)
{
#if defined(__x86_64__)
    // Sixteen words cover the longest straight-line size. Computing 0 - a maps a = 0 to 0 without
    // a special case.
    static const uint32_t zero[16] = {0};
    const int n = e->modLen;
    if (QEL_MONT64_STRAIGHT(n))
        return cpMont64Table[n >> 1].sub(r, zero, a, e->pModulus);
#endif
    return negPooled(r, a, e);
}

uint32_t* gs_mont_mul2(uint32_t* r, const uint32_t* a, gsModEngine* e)
{
    return gs_mont_add(r, a, a, e);
}

uint32_t* gs_mont_mul3(uint32_t* r, const uint32_t* a, gsModEngine* e)
{
#if defined(__x86_64__)
    const int n = e->modLen;
    if (QEL_MONT64_STRAIGHT(n)) {
        // 2a goes to a separate buffer because a is read again by the second addition, and r may
        // be a.
        uint32_t t[16];
        cpMont64Table[n >> 1].add(t, a, a, e->pModulus);
        return cpMont64Table[n >> 1].add(r, a, t, e->pModulus);
    }
#endif
    // The nested additions can take an element of their own, so this path needs two free elements.
    // Each addition reduces: with m = 13 and a = 9, 2a is 5 and the result is 1.
    uint32_t* t = gsPoolTake(e, 1);
    gs_mont_add(t, a, a, e);
    gs_mont_add(r, a, t, e);
    gsPoolRelease(e, 1);
    return r;
}

uint32_t* gs_mont_div2(uint32_t* r, const uint32_t* a, gsModEngine* e)
{
    const int n = e->modLen;
#if defined(__x86_64__)
    if (QEL_MONT64_STRAIGHT(n))
        return cpMont64Table[n >> 1].half(r, a, e->pModulus);
#endif
    uint32_t* t = gsPoolTake(e, 1); /* n + 1 words: the sum's carry is its top word */
    // m is odd, so adding it to an odd a makes the sum even without changing the residue, and the
    // halving is exact. With m = 13, a = 5 gives 18/2 = 9, while a = 6 adds nothing and gives 3.
    uint32_t odd = cpCtMaskFromBit32(a[0]);
    for (int i = 0; i < n; i++)
        t[i] = e->pModulus[i] & odd;
    // For one word, m = 0xFFFFFFFB and a = 0xFFFFFFF9 sum to 0x1FFFFFFF4; shifting n + 1 words
    // brings the carry down and gives 0xFFFFFFFA. The result is below m again, so the low n words
    // suffice.
    t[n] = cpAdd_BNU(t, t, a, n);
    cpLSR_BNU(t, t, n + 1, 1);
    for (int i = 0; i < n; i++)
        r[i] = t[i];
    gsPoolRelease(e, 1);
    return r;
}

/* ---- tables ---- */

extern const gsModMethod gsArithGFpTable = {gs_mont_encode, gs_mont_decode, gs_mont_mul, gs_mont_sqr, NULL,
                                            gs_mont_add, gs_mont_sub, gs_mont_neg, gs_mont_div2, gs_mont_mul2,
                                            gs_mont_mul3};
// The initialisers are positional: decode, red and the six additive slots are null here, so code
// holding this table must not call through them.
static const gsModMethod arithMont = {gs_mont_encode, NULL, gs_mont_mul, gs_mont_sqr, NULL,
                                      NULL, NULL, NULL, NULL, NULL, NULL};
static const gsModMethod arithRSA = {gs_mont_encode, gs_mont_decode, gs_mont_mul, gs_mont_sqr, gs_mont_red,
                                     NULL, NULL, NULL, NULL, NULL, NULL};
// Same entries as arithRSA but a distinct object, so the method pointer tells the two apart.
// Neither has an add slot, which is why gsModSignCore calls gs_mont_add directly.
static const gsModMethod arithDLP = {gs_mont_encode, gs_mont_decode, gs_mont_mul, gs_mont_sqr, gs_mont_red,
                                     NULL, NULL, NULL, NULL, NULL, NULL};

const gsModMethod* gsArithGFp(void) { return &gsArithGFpTable; }
const gsModMethod* gsModArithMont(void) { return &arithMont; }
const gsModMethod* gsModArithRSA(void) { return &arithRSA; }
const gsModMethod* gsModArithDLP(void) { return &arithDLP; }
