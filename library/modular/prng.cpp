/* The FIPS 186-2 pseudo-random generator (Appendix 3, the G function on SHA-1's compression
 * function) and the draws through a random-bits callback.
 *
 * The seed and every output are secrets (keys are drawn from them): the step below runs in
 * time that depends on the seed size and the requested length only. */
#include <string.h>
#include "bignum/bn_state.h"
#include "frame/constant_time_words.h"
#include "hash/hash_internal.h"
#include "modular/prng.h"

/* The record lies at the caller's pointer rounded up to 4. */
QEL_INLINE _cpPRNG* PRNG_STATE(void* p) { return cpAlignPtr<_cpPRNG>(p, 4); }
QEL_INLINE const _cpPRNG* PRNG_STATE(const void* p) { return cpAlignPtr<_cpPRNG>(p, 4); }

enum { PRNG_CONTEXT_BYTES = (int)sizeof(_cpPRNG) };

static_assert(sizeof(_cpPRNG) == 176, "the generator's record is 176 bytes");

static int seedWords(const _cpPRNG* g) { return cpWordsOf(g->seedBits); }

/* The mask of the top seed word: the seed's bits at and above seedBits are zero. */
static uint32_t topSeedMask(const _cpPRNG* g)
{
    const int r = g->seedBits % 32;
    return r ? (1u << r) - 1 : 0xFFFFFFFFu;
}

/* One step: x (5 words, least significant first) = G(T, XKEY + XAUG) mod Q, and
 * XKEY = XKEY + 1 + x, both modulo 2^seedBits. */
static void prngStep(_cpPRNG* g, uint32_t x[PRNG_BLOCK_WORDS])
{
    const int L = seedWords(g), B = g->seedBits / 8;
    const uint32_t top = topSeedMask(g);

    /* XVAL as B big-endian bytes, then zeros to a whole block. */
    uint32_t xval[PRNG_MAX_SEED_WORDS];
    cpAdd_BNU(xval, g->XKEY, g->XAUG, L);
    xval[L - 1] &= top;
    uint8_t block[64];
    for (int i = 0; i < B; i++) {
        const int byte = B - 1 - i; /* byte index from the least significant end */
        block[i] = (uint8_t)(xval[byte / 4] >> (8 * (byte % 4)));
    }
    memset(block + B, 0, sizeof block - (size_t)B);

    /* The compression without padding or length, from T. */
    uint32_t h[PRNG_BLOCK_WORDS];
    memcpy(h, g->T, sizeof h);
    UpdateSHA1(h, block, sizeof block, SHA1_cnt);

    /* x is H[0] || ... || H[4] read as one big-endian number. */
    for (int i = 0; i < PRNG_BLOCK_WORDS; i++)
        x[i] = h[PRNG_BLOCK_WORDS - 1 - i];

    /* x mod Q: Q has exactly 160 bits (or is the initial 2^160 - 1), so x < 2Q and one
     * subtraction, kept by mask, reduces it. */
    uint32_t d[PRNG_BLOCK_WORDS];
    const uint32_t borrow = cpSub_BNU(d, x, g->Q, PRNG_BLOCK_WORDS);
    cpCtSelectWords32(x, cpCtMaskFromBit32(borrow), x, d, PRNG_BLOCK_WORDS);

    /* XKEY = XKEY + 1 + x over the seed's words; carries out and bits above the seed dropped. */
    cpInc_BNU(g->XKEY, g->XKEY, L, 1);
    uint32_t xs[PRNG_MAX_SEED_WORDS] = {0};
    memcpy(xs, x, 4 * (size_t)(L < PRNG_BLOCK_WORDS ? L : PRNG_BLOCK_WORDS));
    cpAdd_BNU(g->XKEY, g->XKEY, xs, L);
    g->XKEY[L - 1] &= top;

    cpCtWipe(xval, sizeof xval);
    cpCtWipe(block, sizeof block);
    cpCtWipe(h, sizeof h);
    cpCtWipe(d, sizeof d);
    cpCtWipe(xs, sizeof xs);
}

/* The generator proper: ceil(nBits/32) words of output into pRand (the top word is not
 * masked), advancing the seed. No checks. Returns nBits. */
static int cpPRNGen(uint32_t* pRand, int nBits, _cpPRNG* pCtx)
{
    int n = cpWordsOf(nBits);
    uint32_t x[PRNG_BLOCK_WORDS];
    while (n > 0) {
        prngStep(pCtx, x);
        const int k = n < PRNG_BLOCK_WORDS ? n : PRNG_BLOCK_WORDS;
        memcpy(pRand, x, 4 * (size_t)k);
        pRand += k;
        n -= k;
    }
    cpCtWipe(x, sizeof x);
    return nBits;
}

QelStatusCode qelsPRNGGetSize(int* pSize)
{
    if (!pSize)
        return qelStsNullPtrErr;
    *pSize = PRNG_CONTEXT_BYTES + 3;
    return qelStsNoErr;
}

QelStatusCode qelsPRNGInit(int seedBits, _cpPRNG* pCtx)
{
    if (!pCtx)
        return qelStsNullPtrErr;
    if (seedBits < 1 || seedBits > 32 * PRNG_MAX_SEED_WORDS || seedBits % 8)
        return qelStsLengthErr;
    _cpPRNG* g = PRNG_STATE(pCtx);
    memset(g, 0, sizeof *g);
    g->id = PRNG_ID;
    g->seedBits = seedBits;
    memset(g->Q, 0xFF, sizeof g->Q);
    memcpy(g->T, cpHashIV[qelHashAlgorithm_SHA1], sizeof g->T);
    return qelStsNoErr;
}

/* The checks every setter makes, in this order; the states behind the pointers on success. */
static QelStatusCode setterArgs(const _cpBigNum* pBN, _cpPRNG* pCtx, const _cpBigNum** bn, _cpPRNG** g)
{
    if (!pCtx)
        return qelStsNullPtrErr;
    *g = PRNG_STATE(pCtx);
    if ((*g)->id != PRNG_ID)
        return qelStsContextMatchErr;
    if (!pBN)
        return qelStsNullPtrErr;
    *bn = BN_STATE(pBN);
    return BN_VALID(*bn) ? qelStsNoErr : qelStsContextMatchErr;
}

/* A seed-sized field (XKEY or XAUG) = the number's magnitude mod 2^seedBits. */
static QelStatusCode setSeedField(const _cpBigNum* pBN, _cpPRNG* pCtx, bool augment)
{
    const _cpBigNum* bn;
    _cpPRNG* g;
    QelStatusCode sts = setterArgs(pBN, pCtx, &bn, &g);
    if (sts != qelStsNoErr)
        return sts;
    uint32_t* f = augment ? g->XAUG : g->XKEY;
    const int L = seedWords(g), k = bn->size < L ? bn->size : L;
    memset(f, 0, 4 * PRNG_MAX_SEED_WORDS);
    memcpy(f, bn->number, 4 * (size_t)k);
    f[L - 1] &= topSeedMask(g);
    return qelStsNoErr;
}

QelStatusCode qelsPRNGSetSeed(const _cpBigNum* pSeed, _cpPRNG* pCtx)
{
    return setSeedField(pSeed, pCtx, false);
}

QelStatusCode qelsPRNGSetAugment(const _cpBigNum* pAug, _cpPRNG* pCtx)
{
    return setSeedField(pAug, pCtx, true);
}

QelStatusCode qelsPRNGGetSeed(const _cpPRNG* pCtx, _cpBigNum* pSeed)
{
    if (!pCtx)
        return qelStsNullPtrErr;
    const _cpPRNG* g = PRNG_STATE(pCtx);
    if (g->id != PRNG_ID)
        return qelStsContextMatchErr;
    if (!pSeed)
        return qelStsNullPtrErr;
    if (!BN_VALID(BN_STATE(pSeed)))
        return qelStsContextMatchErr;
    return qelsSet_BN(qelBigNumPositive, seedWords(g), g->XKEY, pSeed);
}

QelStatusCode qelsPRNGSetH0(const _cpBigNum* pH0, _cpPRNG* pCtx)
{
    const _cpBigNum* bn;
    _cpPRNG* g;
    QelStatusCode sts = setterArgs(pH0, pCtx, &bn, &g);
    if (sts != qelStsNoErr)
        return sts;
    const int k = bn->size < PRNG_BLOCK_WORDS ? bn->size : PRNG_BLOCK_WORDS;
    memset(g->T, 0, sizeof g->T);
    memcpy(g->T, bn->number, 4 * (size_t)k);
    return qelStsNoErr;
}

QelStatusCode qelsPRNGSetModulus(const _cpBigNum* pMod, _cpPRNG* pCtx)
{
    const _cpBigNum* bn;
    _cpPRNG* g;
    QelStatusCode sts = setterArgs(pMod, pCtx, &bn, &g);
    if (sts != qelStsNoErr)
        return sts;
    if (BN_BITS(bn) != 32 * PRNG_BLOCK_WORDS)
        return qelStsBadArgErr;
    memcpy(g->Q, bn->number, sizeof g->Q);
    return qelStsNoErr;
}

QelStatusCode qelsPRNGen(uint32_t* pRand, int nBits, void* pCtx)
{
    if (!pRand || !pCtx)
        return qelStsNullPtrErr;
    _cpPRNG* g = PRNG_STATE(pCtx);
    if (g->id != PRNG_ID)
        return qelStsContextMatchErr;
    if (nBits <= 0)
        return qelStsLengthErr;
    cpPRNGen(pRand, nBits, g);
    pRand[(nBits - 1) / 32] &= cpTopWordMask(nBits);
    return qelStsNoErr;
}

QelStatusCode qelsPRNGen_BN(_cpBigNum* pRand, int nBits, _cpPRNG* pCtx)
{
    if (!pCtx)
        return qelStsNullPtrErr;
    _cpPRNG* g = PRNG_STATE(pCtx);
    if (g->id != PRNG_ID)
        return qelStsContextMatchErr;
    if (!pRand)
        return qelStsNullPtrErr;
    _cpBigNum* r = BN_STATE(pRand);
    if (!BN_VALID(r))
        return qelStsContextMatchErr;
    if (nBits <= 0 || nBits > 32 * r->room)
        return qelStsLengthErr;
    const int n = cpWordsOf(nBits);
    cpPRNGen(r->number, nBits, g);
    r->number[n - 1] &= cpTopWordMask(nBits);
    r->size = cpTrimLen_BNU(r->number, n);
    r->sign = qelBigNumPositive;
    return qelStsNoErr;
}

/* The hardware generator is not offered: the same checks and refusal as the hardware-seed
 * entries of the big-number family. */
QelStatusCode qelsPRNGenRDRAND(uint32_t* pRand, int nBits, void* pCtx)
{
    return qelsTRNGenRDSEED(pRand, nBits, pCtx);
}

QelStatusCode qelsPRNGenRDRAND_BN(_cpBigNum* pRand, int nBits, void* pCtx)
{
    return qelsTRNGenRDSEED_BN(pRand, nBits, pCtx);
}

/* ---- draws through a callback ---- */

QelStatusCode cpRndCallBits(uint32_t* pRand, int nBits, void* pCall)
{
    cpRndCall* c = (cpRndCall*)pCall;
    const QelStatusCode sts = c->rndFunc(pRand, nBits, c->pRndParam);
    if (sts != qelStsNoErr)
        c->status = sts;
    return sts;
}

int cpPRNGenRange(uint32_t* pRand, const uint32_t* pLo, int loLen, const uint32_t* pHi, int hiLen,
                  QelRandomBitsFunc rndFunc, void* pRndParam)
{
    const int bits = 32 * hiLen - cpNLZ_BNU(pHi[hiLen - 1]);
    if (loLen > hiLen)
        return 0; /* lo >= hi: no number lies between them */
    for (int attempt = 0; attempt < 1000; attempt++) {
        if (rndFunc(pRand, bits, pRndParam) != qelStsNoErr)
            return -1;
        pRand[hiLen - 1] &= cpTopWordMask(bits);
        /* lo < r and r < hi, over hiLen words */
        const uint32_t inside = cpCtLessWordsZx(pLo, loLen, pRand, hiLen) & cpCtLessWords(pRand, pHi, hiLen);
        /* whether the draw is taken is public (the generator is asked again): a rejected value is
         * thrown away */
        if (cpCtDeclassify32(inside))
            return 1;
    }
    return 0;
}

int cpPRNGenPattern(uint32_t* pRand, int nBits, uint32_t botPattern, uint32_t topPattern,
                    QelRandomBitsFunc rndFunc, void* pRndParam)
{
    if (rndFunc(pRand, nBits, pRndParam) != qelStsNoErr)
        return -1;
    const int top = (nBits - 1) / 32;
    pRand[top] &= cpTopWordMask(nBits);
    pRand[0] |= botPattern;
    pRand[top] |= topPattern;
    return 1;
}
