/* Prime testing (trial division by the 2048 smallest primes, then Miller-Rabin rounds) and
 * generation of random primes of an exact size.
 *
 * The numbers under test may be secrets (generated primes become keys). Everything a number
 * that passes goes through takes a time set by its length: trial division reads every word
 * against every small prime by products with reciprocals (no division instruction), the
 * witness is reduced by one subtraction kept by mask, each round exponentiates by the odd part
 * d of p - 1 over all of p's words with the constant-time binary method, and the squarings
 * after it run their full count with the outcome gathered in masks. What still shows is the
 * length of p and s, the count of low zero bits of p - 1 (a few bits of p: the number of
 * squarings), and, for numbers that fail, where they fail: a rejected candidate is discarded. */
#include <limits.h>
#include <string.h>
#include "bignum/bn_state.h"
#include "frame/constant_time_words.h"
#include "modular/mod_exp.h"
#include "modular/prime.h"

const cpSmallPrime PrimeList[PRIME_LIST_SIZE] = {
#include "modular/prime_table.inc"
};

enum { GEN_CANDIDATES = 1000 };

/* Largest maxBits of a context: the one whose byte count (the header, the engine's header, 3
 * bytes of alignment and 44 bytes a word) still fits an int. The numbers of the functions
 * without _BN are not limited otherwise. */
static const int PRIME_MAX_BITS =
    32 * (int)((INT_MAX - sizeof(_cpPrime) - sizeof(gsModEngine) - 3) / (16 + 4 * (3 + PRIME_POOL)));


/* x mod q for x < 2^31: the estimate (x * floor(2^32/q)) >> 32 is floor(x/q) or one less, so
 * the remainder is below 2q and one subtraction, kept by mask, finishes it. */
QEL_INLINE uint32_t smallMod(uint32_t x, const cpSmallPrime* q)
{
    const uint32_t est = (uint32_t)(((uint64_t)x * q->reciprocal) >> 32);
    const uint32_t r = x - est * q->prime;
    return r - (q->prime & ~cpCtMaskLt32(r, q->prime));
}

/* p mod q from the top word down, half a word at a time (the running remainder is below 2^15). */
static uint32_t residue(const uint32_t* p, int len, const cpSmallPrime* q)
{
    uint32_t r = 0;
    for (int i = len - 1; i >= 0; i--) {
        r = smallMod(r << 16 | p[i] >> 16, q);
        r = smallMod(r << 16 | (p[i] & 0xFFFF), q);
    }
    return r;
}

static bool inPrimeList(uint32_t x)
{
    int lo = 0, hi = PRIME_LIST_SIZE - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (PrimeList[mid].prime == x)
            return true;
        if (PrimeList[mid].prime < x)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return false;
}

int cpMimimalPrimeTest(const uint32_t* p, int len)
{
    if (len < 1)
        return 0;
    len = cpTrimLen_BNU(p, len);
    if (len == 1 && p[0] <= PrimeList[PRIME_LIST_SIZE - 1].prime && inPrimeList(p[0]))
        return 1;
    for (int i = 0; i < PRIME_LIST_SIZE; i++)
        if (residue(p, len, &PrimeList[i]) == 0) /* a divisor: p is rejected, openly */
            return 0;
    return 1;
}

int cpMillerRabinSquarings(uint32_t* x, int s, const uint32_t* minusOne, gsModEngine* engine)
{
    const int n = engine->modLen;
    const gsModMethod* mt = engine->method;
    const uint32_t* one = engine->pMontR;
    uint32_t decided = cpCtEqualWords(x, one, n) | cpCtEqualWords(x, minusOne, n);
    uint32_t pass = decided;
    for (int i = 1; i < s; i++) {
        mt->sqr(x, x, engine);
        const uint32_t isMinusOne = cpCtEqualWords(x, minusOne, n);
        pass |= ~decided & isMinusOne;
        decided |= isMinusOne | cpCtEqualWords(x, one, n);
    }
    return (int)(pass & 1);
}

int cpOddPartMinusOne(uint32_t* d, const uint32_t* p, int n)
{
    memmove(d, p, 4 * (size_t)n);
    d[0] &= ~1u; /* p - 1 */
    int s = 0;
    for (int i = 0; i < n; i++) {
        s += cpNTZ_BNU(d[i]);
        if (d[i])
            break;
    }
    cpLSR_BNU(d, d, n, s);
    return s;
}

/* One round with witness w (wLen words, 0 < w < m) for m - 1 = d * 2^s (d odd, dLen words),
 * the engine set to m: 1 when m passes, 0 when w proves it composite. x is the round's work
 * space (modLen words); w is overwritten. */
static int RabinMiller(int s, uint32_t* x, uint32_t* w, int wLen, const uint32_t* d, int dLen, gsModEngine* engine)
{
    const int n = engine->modLen;
    const int entry = engine->poolUsed;
    memset(w + wLen, 0, 4 * (size_t)(n - wLen));
    engine->method->encode(w, w, engine);
    cpMontExpBin_BNU_sscm(x, w, n, d, dLen, engine);

    uint32_t* minusOne = gsPoolTake(engine, 1);
    cpSub_BNU(minusOne, engine->pModulus, engine->pMontR, n);
    const int pass = cpMillerRabinSquarings(x, s, minusOne, engine);
    gsPoolRelease(engine, 1);
    gsPoolCheckLevel(engine, entry);
    return pass;
}

/* w (n words, below 2^bits) mod p for the bits-bit p: w < 2p, so one subtraction, kept by mask;
 * a witness of 0 becomes 1. t is n words of work space. */
static void reduceWitness(uint32_t* w, const uint32_t* p, int n, uint32_t* t)
{
    cpCtSubIfAtLeast(w, 0, p, n, t);
    w[0] |= cpCtIsZeroWords(w, n) & 1;
}

int cpPrimeTest(const uint32_t* p, int len, int nTrials, _cpPrime* pCtx, QelRandomBitsFunc rndFunc,
                void* pRndParam)
{
    len = cpTrimLen_BNU(p, len);
    if (len == 1 && p[0] <= 2)
        return p[0] == 2;
    const int bits = cpBitSize_BNU(p, len);
    if (!cpMimimalPrimeTest(p, len))
        return 0;

    /* p is odd from here on (2 divides every other even number). */
    gsModEngine* e = pCtx->pEngine;
    gsModEngineInit(e, p, bits, PRIME_POOL, gsModArithMont());

    /* p - 1 = d * 2^s with d odd. */
    uint32_t* d = pCtx->pT1;
    const int s = cpOddPartMinusOne(d, p, len);

    uint32_t* w = pCtx->pT2;
    uint32_t* x = pCtx->pT3;
    for (int t = 0; t < nTrials; t++) {
        memset(w, 0, 4 * (size_t)len);
        if (rndFunc(w, bits, pRndParam) != qelStsNoErr)
            return -1;
        w[len - 1] &= cpTopWordMask(bits); /* the callback may leave bits above the ones asked for */
        reduceWitness(w, p, len, x);
        if (!RabinMiller(s, x, w, len, d, len, e)) /* a composite: the verdict is public */
            return 0;
    }
    return 1;
}

/* The status of a generation whose callback failed on a candidate draw: the callback's own,
 * unless it is a positive one, which a caller would take for a warning over a valid result. */
static QelStatusCode callbackFailure(QelStatusCode sts) { return sts < 0 ? sts : qelStsErr; }

/* ---- the context ---- */

namespace {

/* Byte offsets of the parts of a record for maxBits bits from its 4-aligned start, and the
 * size a caller gives (with the 3 bytes of the start's alignment): the record, the number and
 * the three temporaries of L words, the engine (maxBits bits, PRIME_POOL elements). */
typedef struct {
    size_t prime, t1, t2, t3, engine, used, bytes;
} PrimeLayout;

}  // namespace

static PrimeLayout layoutOf(int maxBits)
{
    const size_t w = 4 * (size_t)cpWordsOf(maxBits);
    PrimeLayout at;
    at.prime = sizeof(_cpPrime);
    at.t1 = at.prime + w;
    at.t2 = at.t1 + w;
    at.t3 = at.t2 + w;
    at.engine = at.t3 + w;
    int engineBytes = 0;
    gsModEngineGetSize(maxBits, PRIME_POOL, &engineBytes);
    at.used = at.engine + (size_t)engineBytes;
    at.bytes = at.used + 3;
    return at;
}

QelStatusCode qelsPrimeGetSize(int maxBits, int* pSize)
{
    if (!pSize)
        return qelStsNullPtrErr;
    if (maxBits < 1 || maxBits > PRIME_MAX_BITS)
        return qelStsLengthErr;
    *pSize = (int)layoutOf(maxBits).bytes;
    return qelStsNoErr;
}

/* Points the header's fields at the parts of the record at ctx. */
static void placeParts(_cpPrime* ctx, const PrimeLayout& at)
{
    uint8_t* base = (uint8_t*)ctx;
    ctx->pPrime = (uint32_t*)(base + at.prime);
    ctx->pT1 = (uint32_t*)(base + at.t1);
    ctx->pT2 = (uint32_t*)(base + at.t2);
    ctx->pT3 = (uint32_t*)(base + at.t3);
    ctx->pEngine = (gsModEngine*)(base + at.engine);
}

QelStatusCode qelsPrimeInit(int maxBits, _cpPrime* pCtx)
{
    if (!pCtx)
        return qelStsNullPtrErr;
    if (maxBits < 1 || maxBits > PRIME_MAX_BITS)
        return qelStsLengthErr;
    _cpPrime* ctx = PRIME_STATE(pCtx);
    const PrimeLayout at = layoutOf(maxBits);
    /* Everything cleared: the number reads as 0 until set, and an image carries no stale bytes. */
    memset(ctx, 0, at.used);
    ctx->maxBits = maxBits;
    placeParts(ctx, at);
    gsModEngineLayout(ctx->pEngine, maxBits, cpWordsOf(maxBits), PRIME_POOL, 0, gsModArithMont());
    ctx->id = PRIME_ID;
    return qelStsNoErr;
}

QelStatusCode qelsPrimeSet(const uint32_t* pPrime, int nBits, _cpPrime* pCtx)
{
    if (!pCtx || !pPrime)
        return qelStsNullPtrErr;
    if (nBits < 1)
        return qelStsLengthErr;
    _cpPrime* ctx = PRIME_STATE(pCtx);
    if (ctx->id != PRIME_ID)
        return qelStsContextMatchErr;
    if (nBits > ctx->maxBits)
        return qelStsOutOfRangeErr;
    const int n = cpWordsOf(nBits), L = PRIME_LEN(ctx);
    memmove(ctx->pPrime, pPrime, 4 * (size_t)n);
    ctx->pPrime[n - 1] &= cpTopWordMask(nBits);
    memset(ctx->pPrime + n, 0, 4 * (size_t)(L - n));
    return qelStsNoErr;
}

QelStatusCode qelsPrimeSet_BN(const _cpBigNum* pPrime, _cpPrime* pCtx)
{
    if (!pPrime || !pCtx)
        return qelStsNullPtrErr;
    const _cpBigNum* bn = BN_STATE(pPrime);
    _cpPrime* ctx = PRIME_STATE(pCtx);
    if (!BN_VALID(bn) || ctx->id != PRIME_ID)
        return qelStsContextMatchErr;
    if (BN_BITS(bn) > ctx->maxBits)
        return qelStsOutOfRangeErr;
    const int n = BN_LEN(bn), L = PRIME_LEN(ctx);
    memcpy(ctx->pPrime, bn->number, 4 * (size_t)n);
    memset(ctx->pPrime + n, 0, 4 * (size_t)(L - n));
    return qelStsNoErr;
}

QelStatusCode qelsPrimeGet(uint32_t* pPrime, int* pLen, const _cpPrime* pCtx)
{
    if (!pCtx || !pPrime || !pLen)
        return qelStsNullPtrErr;
    const _cpPrime* ctx = PRIME_STATE(pCtx);
    if (ctx->id != PRIME_ID)
        return qelStsContextMatchErr;
    const int n = cpTrimLen_BNU(ctx->pPrime, PRIME_LEN(ctx));
    memcpy(pPrime, ctx->pPrime, 4 * (size_t)n);
    *pLen = n;
    return qelStsNoErr;
}

QelStatusCode qelsPrimeGet_BN(_cpBigNum* pPrime, const _cpPrime* pCtx)
{
    if (!pPrime || !pCtx)
        return qelStsNullPtrErr;
    _cpBigNum* bn = BN_STATE(pPrime);
    const _cpPrime* ctx = PRIME_STATE(pCtx);
    if (!BN_VALID(bn) || ctx->id != PRIME_ID)
        return qelStsContextMatchErr;
    const int n = cpTrimLen_BNU(ctx->pPrime, PRIME_LEN(ctx));
    if (n > bn->room)
        return qelStsOutOfRangeErr;
    memcpy(bn->number, ctx->pPrime, 4 * (size_t)n);
    bn->size = n;
    bn->sign = qelBigNumPositive;
    return qelStsNoErr;
}

/* ---- tests ---- */

/* A callback that fails inside a test ends it with qelStsErr and no verdict. */
static QelStatusCode runTest(const uint32_t* p, int len, int nTrials, QelCheckVerdict* pResult, _cpPrime* ctx,
                             QelRandomBitsFunc rndFunc, void* pRndParam)
{
    const int r = cpPrimeTest(p, len, nTrials, ctx, rndFunc, pRndParam);
    if (r < 0)
        return qelStsErr;
    *pResult = r ? qelIsPrime : qelIsComposite;
    return qelStsNoErr;
}

QelStatusCode qelsPrimeTest(int nTrials, QelCheckVerdict* pResult, _cpPrime* pCtx, QelRandomBitsFunc rndFunc,
                            void* pRndParam)
{
    if (!pResult || !pCtx || !rndFunc)
        return qelStsNullPtrErr;
    if (nTrials <= 0)
        return qelStsBadArgErr;
    _cpPrime* ctx = PRIME_STATE(pCtx);
    if (ctx->id != PRIME_ID)
        return qelStsContextMatchErr;
    return runTest(ctx->pPrime, PRIME_LEN(ctx), nTrials, pResult, ctx, rndFunc, pRndParam);
}

QelStatusCode qelsPrimeTest_BN(const _cpBigNum* pPrime, int nTrials, QelCheckVerdict* pResult, _cpPrime* pCtx,
                               QelRandomBitsFunc rndFunc, void* pRndParam)
{
    if (!pPrime || !pResult || !pCtx || !rndFunc)
        return qelStsNullPtrErr;
    if (nTrials <= 0)
        return qelStsBadArgErr;
    _cpPrime* ctx = PRIME_STATE(pCtx);
    const _cpBigNum* bn = BN_STATE(pPrime);
    if (ctx->id != PRIME_ID || !BN_VALID(bn))
        return qelStsContextMatchErr;
    /* The context's work space and engine hold maxBits bits. */
    if (BN_BITS(bn) > ctx->maxBits)
        return qelStsOutOfRangeErr;
    return runTest(bn->number, bn->size, nTrials, pResult, ctx, rndFunc, pRndParam);
}

/* ---- generation ---- */

/* Draws candidates of exactly nBits bits, odd, into the ceil(nBits/32) zeroed words at p and
 * tests each. A callback that fails on a candidate draw ends it with its own status. */
static QelStatusCode generate(uint32_t* p, int nBits, int nTrials, _cpPrime* ctx, QelRandomBitsFunc rndFunc,
                              void* pRndParam)
{
    const int n = cpWordsOf(nBits);
    const uint32_t top = 1u << ((nBits - 1) % 32);
    const uint32_t mask = cpTopWordMask(nBits);
    for (int k = 0; k < GEN_CANDIDATES; k++) {
        const QelStatusCode drawn = rndFunc(p, nBits, pRndParam);
        if (drawn != qelStsNoErr)
            return callbackFailure(drawn);
        p[0] |= 1;
        p[n - 1] = (p[n - 1] & mask) | top;
        const int r = cpPrimeTest(p, n, nTrials, ctx, rndFunc, pRndParam);
        if (r < 0) /* failed while drawing a witness: the test's status */
            return qelStsErr;
        if (r) /* the candidate that passes is the result */
            return qelStsNoErr;
    }
    return qelStsInsufficientEntropy;
}

QelStatusCode qelsPrimeGen(int nBits, int nTrials, _cpPrime* pCtx, QelRandomBitsFunc rndFunc, void* pRndParam)
{
    if (!pCtx || !rndFunc)
        return qelStsNullPtrErr;
    _cpPrime* ctx = PRIME_STATE(pCtx);
    if (ctx->id != PRIME_ID)
        return qelStsContextMatchErr;
    if (nBits <= 0)
        return qelStsLengthErr;
    if (nBits > ctx->maxBits)
        return qelStsOutOfRangeErr;
    if (nTrials <= 0)
        return qelStsBadArgErr;
    memset(ctx->pPrime, 0, 4 * (size_t)PRIME_LEN(ctx));
    return generate(ctx->pPrime, nBits, nTrials, ctx, rndFunc, pRndParam);
}

QelStatusCode qelsPrimeGen_BN(_cpBigNum* pPrime, int nBits, int nTrials, _cpPrime* pCtx, QelRandomBitsFunc rndFunc,
                              void* pRndParam)
{
    if (!pCtx)
        return qelStsNullPtrErr;
    _cpPrime* ctx = PRIME_STATE(pCtx);
    if (ctx->id != PRIME_ID)
        return qelStsContextMatchErr;
    if (!pPrime)
        return qelStsNullPtrErr;
    _cpBigNum* bn = BN_STATE(pPrime);
    if (!BN_VALID(bn))
        return qelStsContextMatchErr;
    if (nBits <= 0)
        return qelStsLengthErr;
    if (nBits > ctx->maxBits || cpWordsOf(nBits) > bn->room)
        return qelStsOutOfRangeErr;
    if (nTrials <= 0)
        return qelStsBadArgErr;
    if (!rndFunc)
        return qelStsNullPtrErr;
    memset(bn->number, 0, 4 * (size_t)bn->room);
    bn->size = cpWordsOf(nBits);
    bn->sign = qelBigNumPositive;
    return generate(bn->number, nBits, nTrials, ctx, rndFunc, pRndParam);
}

/* ---- images ---- */

int cpPackPrimeCtx(const _cpPrime* pCtx, uint8_t* pDst)
{
    const _cpPrime* ctx = PRIME_STATE(pCtx);
    uint8_t* dst = cpAlignPtr<uint8_t>(pDst, 4);
    /* The parts' addresses are taken before the header is written: dst may be ctx itself. */
    const _cpPrime parts = *ctx;
    const int L = PRIME_LEN(ctx);
    const PrimeLayout at = layoutOf(ctx->maxBits);
    _cpPrime img = parts;
    img.pPrime = (uint32_t*)(uintptr_t)at.prime;
    img.pT1 = (uint32_t*)(uintptr_t)at.t1;
    img.pT2 = (uint32_t*)(uintptr_t)at.t2;
    img.pT3 = (uint32_t*)(uintptr_t)at.t3;
    img.pEngine = (gsModEngine*)(uintptr_t)at.engine;
    memcpy(dst, &img, sizeof img);
    memmove(dst + at.prime, parts.pPrime, 4 * (size_t)L);
    /* The temporaries may hold secrets derived from the last number tested: not copied. */
    memset(dst + at.t1, 0, at.engine - at.t1);
    return (int)at.engine + gsPackModEngineCtx(parts.pEngine, dst + at.engine);
}

/* The layout of an image cpUnpackPrimeCtx accepts (src rounded up to 4), in *at; else
 * qelStsContextMatchErr. */
static QelStatusCode checkImage(const uint8_t* src, PrimeLayout* at)
{
    _cpPrime img;
    memcpy(&img, src, sizeof img);
    if (img.id != PRIME_ID || img.maxBits < 1 || img.maxBits > PRIME_MAX_BITS)
        return qelStsContextMatchErr;
    *at = layoutOf(img.maxBits);
    if ((uintptr_t)img.pPrime != at->prime || (uintptr_t)img.pT1 != at->t1 || (uintptr_t)img.pT2 != at->t2 ||
        (uintptr_t)img.pT3 != at->t3 || (uintptr_t)img.pEngine != at->engine)
        return qelStsContextMatchErr;
    /* The temporaries travel as the zeros Pack writes. The engine is the bare one Init lays out
     * (no number tested yet) or one a test set: a number above 2 that passed the trial division,
     * of up to the temporaries' L words, which the DL context's tests of its moduli can fill
     * beyond maxBits. */
    const int L = PRIME_LEN(&img);
    const uint8_t* engine = src + at->engine;
    if (gsCheckModEngineImage(engine, img.maxBits, 32 * L, PRIME_POOL, gsModArithMont()) != qelStsNoErr ||
        !gsIsZeroWords((const uint32_t*)(src + at->t1), 3 * L))
        return qelStsContextMatchErr;
    gsModEngine engineHdr;
    memcpy(&engineHdr, engine, sizeof engineHdr);
    const uint32_t* tested = (const uint32_t*)(engine + sizeof engineHdr);
    if (engineHdr.montFactor != 0 && (engineHdr.modBitLen < 2 || !cpMimimalPrimeTest(tested, engineHdr.modLen)))
        return qelStsContextMatchErr;
    return qelStsNoErr;
}

QelStatusCode cpCheckPrimeImage(const uint8_t* pSrc)
{
    PrimeLayout at;
    return checkImage(cpAlignPtr<uint8_t>(pSrc, 4), &at);
}

QelStatusCode cpUnpackPrimeCtx(const uint8_t* pSrc, _cpPrime* pCtx)
{
    const uint8_t* src = cpAlignPtr<uint8_t>(pSrc, 4);
    PrimeLayout at;
    if (checkImage(src, &at) != qelStsNoErr)
        return qelStsContextMatchErr;
    _cpPrime img;
    memcpy(&img, src, sizeof img);
    gsUnpackModEngineCtx(src + at.engine, (gsModEngine*)((uint8_t*)pCtx + at.engine), img.maxBits,
                         32 * PRIME_LEN(&img), PRIME_POOL, gsModArithMont());
    memmove((uint8_t*)pCtx + at.prime, src + at.prime, 4 * (size_t)PRIME_LEN(&img));
    memcpy(pCtx, &img, sizeof img);
    placeParts(pCtx, at);
    return qelStsNoErr;
}
