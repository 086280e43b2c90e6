/* Generation of DL domain parameters from a seed with SHA-1: the search of FIPS 186-2 for DSA
 * (R of 160 bits) and the search of ANSI X9.42 for Diffie-Hellman.
 *
 * Both find R from hashes of the seed, then P = X - (X mod 2R) + 1 for X built from hashes of
 * the following seed values, then G = h^((P-1)/R) mod P for the first h that gives G != 1.
 * Domain parameters are public: the arithmetic here is variable time. */
#include <string.h>
#include "dl/dlp_internal.h"
#include "modular/mod_exp.h"
#include "modular/prime.h"
#include "modular/prng.h"

enum {
    SHA1_BYTES = 20,
    BLOCK_WORDS = 5, /* one digest, 160 bits */
    DSA_SEEDS = 100,
    DSA_COUNTERS = 4096,
    DSA_GENERATORS = 100,
    DH_SEEDS = 4096,
    DH_GENERATORS = 4096,
};


/* SHA-1 of the n-word v written as `octets` big-endian bytes in buf. */
static void hashNumber(uint8_t* digest, const uint32_t* v, int n, int octets, uint8_t* buf)
{
    cpToOctStr_BNU32(buf, octets, v, n);
    qelsSHA1MessageDigest(buf, octets, digest);
}
/* The same with the number's shortest string. */
static void hashShortest(uint8_t* digest, const uint32_t* v, int n, uint8_t* buf)
{
    hashNumber(digest, v, n, (cpBitSize_BNU(v, n) + 7) / 8, buf);
}

/* The last `bytes` bytes of a digest (its low-order part) as words at w (at least
 * ceil(bytes/4) words written, the rest of the block up to BLOCK_WORDS left alone). */
static void putBlock(uint32_t* w, const uint8_t* digest, int bytes)
{
    cpFromOctStr_BNU(w, digest + SHA1_BYTES - bytes, bytes);
}

/* v = (v + 1) mod 2^bits over ceil(bits/32) words. */
static void incModPow2(uint32_t* v, int bits)
{
    const int n = cpWordsOf(bits);
    cpInc_BNU32(v, v, n, 1);
    v[n - 1] &= cpTopWordMask(bits);
}

/* v = v + d over n words (v has room for the carry). */
static void addWord(uint32_t* v, int n, uint32_t d) { cpInc_BNU32(v, v, n, d); }

/* P = X - (X mod 2R) + 1 over nP words; x has nP + 1 words and is destroyed; twoR has nR + 1
 * words of room. */
static void primeCandidate(uint32_t* p, uint32_t* x, int nP, const uint32_t* r, int nR, uint32_t* twoR)
{
    memcpy(p, x, 4 * (size_t)nP);
    memcpy(twoR, r, 4 * (size_t)nR);
    twoR[nR] = cpAdd_BNU(twoR, twoR, twoR, nR);
    const int cLen = cpDiv_BNU32(NULL, NULL, x, nP, twoR, nR + 1);
    memset(x + cLen, 0, 4 * (size_t)(nP - cLen));
    cpSub_BNU(p, p, x, nP);
    addWord(p, nP, 1);
}

/* cpPrimeTest's verdict; a failing callback ends the generation with its status. */
static int isPrime(const uint32_t* v, int n, int nTrials, _cpDLP* ctx, QelRandomBitsFunc rndFunc, void* pRndParam,
                   QelStatusCode* pSts)
{
    cpRndCall source = cpRndCallOf(rndFunc, pRndParam);
    const int r = cpPrimeTest(v, n, nTrials, PRIME_STATE(ctx->pPrimeGen), cpRndCallBits, &source);
    if (r < 0)
        *pSts = dlpCallbackFailure(source.status);
    return r;
}

/* P = X - (X mod 2R) + 1 for X = w with bit L - 1 set (w holds L bits, nP + 1 words of room, and
 * is destroyed): 1 when P has L bits and is prime, 0 when not, -1 when the callback failed. */
static int tryPrimeP(uint32_t* p, uint32_t* w, int L, const uint32_t* r, int nR, uint32_t* twoR, int nTrials,
                     _cpDLP* ctx, QelRandomBitsFunc rndFunc, void* pRndParam, QelStatusCode* pSts)
{
    const int nP = cpWordsOf(L);
    const uint32_t top = 1u << ((L - 1) % 32);
    w[nP - 1] |= top;
    primeCandidate(p, w, nP, r, nR, twoR);
    if (!(p[nP - 1] & top))
        return 0; /* below 2^(L-1); an odd P with that bit is above it */
    return isPrime(p, nP, nTrials, ctx, rndFunc, pRndParam, pSts);
}

/* Engines set to P (pBits bits) and R (rBits bits); e = (P-1)/R into e (returns its length),
 * using work (nP + 1 words). */
static int setEngines(_cpDLP* ctx, const uint32_t* p, int pBits, const uint32_t* r, int rBits, uint32_t* e,
                      uint32_t* work)
{
    dlpSetEngineR(ctx, r, rBits);
    dlpSetEnginesP(ctx, p, pBits);
    const int nP = cpWordsOf(pBits), nR = cpWordsOf(rBits);
    memcpy(work, p, 4 * (size_t)nP);
    work[0] -= 1; /* P odd */
    int nE = 0;
    cpDiv_BNU32(e, &nE, work, nP, r, nR);
    return nE;
}

/* gm (modLen words) = h^e mod P in Montgomery form; whether it is not 1. h has at most modLen
 * words below P; work holds modLen words. */
static bool tryGenerator(_cpDLP* ctx, const uint32_t* h, int hLen, const uint32_t* e, int nE, uint32_t* gm,
                         uint32_t* work)
{
    gsModEngine* eP = ctx->pEngP0;
    const int n = eP->modLen;
    dlpEncodeP(work, h, hLen, ctx);
    cpMontExpBin_BNU(gm, work, n, e, nE, eP);
    return cpOrderSameLen_BNU(gm, eP->pMontR, n) != 0;
}

/* Copies the seed out (positive, normalised). */
static void putSeed(_cpBigNum* out, const uint32_t* s, int n)
{
    if (out)
        qelsSet_BN(qelBigNumPositive, n, s, out);
}

/* The checks common to both generators after the context's: its sizes, trials, callback. */
static QelStatusCode checkStart(bool sizesOk, int nTrials, QelRandomBitsFunc rndFunc)
{
    if (!sizesOk)
        return qelStsSizeErr;
    if (nTrials < 1)
        return qelStsBadArgErr;
    if (!rndFunc)
        return qelStsNullPtrErr;
    return qelStsNoErr;
}

/* Generation starts from an empty context: no parameters, no key pair. G is stored only once
 * found, so a search that stops short leaves it 0. */
static void resetContext(_cpDLP* ctx)
{
    ctx->flags = 0;
    dlpClearKeyPair(ctx);
    dlpClearG(ctx);
}

QelStatusCode qelsDLPGenerateDSA(const _cpBigNum* pSeedIn, int nTrials, _cpDLP* pCtx, _cpBigNum* pSeedOut,
                                 int* pCounter, QelRandomBitsFunc rndFunc, void* pRndParam)
{
    if (!pCtx)
        return qelStsNullPtrErr;
    _cpDLP* ctx = DLP_STATE(pCtx);
    if (ctx->id != DLP_ID)
        return qelStsContextMatchErr;
    const int L = ctx->bitSizeP;
    QelStatusCode sts =
        checkStart(ctx->bitSizeR == 160 && L >= 512 && L <= 1024 && L % 64 == 0, nTrials, rndFunc);
    if (sts != qelStsNoErr)
        return sts;
    resetContext(ctx);
    const _cpBigNum* seedIn = pSeedIn ? BN_STATE(pSeedIn) : NULL;
    _cpBigNum* seedOut = pSeedOut ? BN_STATE(pSeedOut) : NULL;
    int g = 160;
    if (seedIn) {
        if (!BN_VALID(seedIn))
            return qelStsContextMatchErr;
        g = BN_BITS(seedIn) > 160 ? BN_BITS(seedIn) : 160;
        if (g > L)
            return qelStsRangeErr;
    }
    if (seedOut && !BN_VALID(seedOut))
        return qelStsContextMatchErr;
    if (seedOut && 32 * seedOut->room < g)
        return qelStsRangeErr;

    BigNumList* list = dlpList(ctx);
    _cpBigNum* S = cpBigNumListGet(&list);
    _cpBigNum* Rq = cpBigNumListGet(&list);
    _cpBigNum* W = cpBigNumListGet(&list);
    _cpBigNum* P = cpBigNumListGet(&list);
    _cpBigNum* T = cpBigNumListGet(&list);
    _cpBigNum* Gc = cpBigNumListGet(&list);
    uint32_t* s = S->number;
    uint8_t* octets = (uint8_t*)S->buffer;
    const int gw = cpWordsOf(g), gOctets = (g + 7) / 8;
    uint32_t* r = Rq->number;
    uint8_t d1[SHA1_BYTES], d2[SHA1_BYTES];

    memset(s, 0, 4 * (size_t)(S->room + 1));
    if (seedIn) {
        memcpy(s, seedIn->number, 4 * (size_t)BN_LEN(seedIn));
    } else if ((sts = rndFunc(s, g, pRndParam)) != qelStsNoErr) {
        return dlpCallbackFailure(sts);
    }
    s[gw - 1] &= cpTopWordMask(g);

    /* R from U = SHA-1(S) xor SHA-1(S + 1) */
    for (int seeds = 1;; seeds++) {
        putSeed(seedOut, s, gw);
        hashNumber(d1, s, gw, gOctets, octets);
        incModPow2(s, g);
        hashNumber(d2, s, gw, gOctets, octets);
        for (int i = 0; i < SHA1_BYTES; i++)
            d1[i] ^= d2[i];
        putBlock(r, d1, SHA1_BYTES);
        r[0] |= 1;
        r[BLOCK_WORDS - 1] |= 0x80000000u;
        const int verdict = isPrime(r, BLOCK_WORDS, nTrials, ctx, rndFunc, pRndParam, &sts);
        if (verdict < 0)
            return sts;
        if (verdict)
            break;
        if (seeds == DSA_SEEDS)
            return qelStsInsufficientEntropy;
        if ((sts = rndFunc(s, g, pRndParam)) != qelStsNoErr)
            return dlpCallbackFailure(sts);
        s[gw - 1] &= cpTopWordMask(g);
    }

    /* P from W = V_0 + V_1 2^160 + ... + (V_n mod 2^b) 2^(160n), X = W + 2^(L-1) */
    const int n = (L - 1) / 160, b = (L - 1) % 160;
    uint32_t* w = W->number;
    uint32_t* p = P->number;
    int counter = 0;
    for (;; counter++) {
        if (counter == DSA_COUNTERS)
            return qelStsInsufficientEntropy;
        memset(w, 0, 4 * (size_t)(W->room + 1));
        for (int k = 0; k <= n; k++) {
            incModPow2(s, g);
            hashNumber(d1, s, gw, gOctets, octets);
            putBlock(w + BLOCK_WORDS * k, d1, k < n ? SHA1_BYTES : (b + 7) / 8);
        }
        const int verdict = tryPrimeP(p, w, L, r, BLOCK_WORDS, T->number, nTrials, ctx, rndFunc, pRndParam, &sts);
        if (verdict < 0)
            return sts;
        if (verdict)
            break;
    }
    if (pCounter)
        *pCounter = counter;

    /* G = h^((P-1)/R) for h = 2, 3, ... */
    uint32_t* e = W->number;
    const int nE = setEngines(ctx, p, L, r, 160, e, T->number);
    for (uint32_t h = 2;; h++) {
        if (h == 2 + DSA_GENERATORS)
            return qelStsInsufficientEntropy;
        if (tryGenerator(ctx, &h, 1, e, nE, Gc->number, T->number))
            break;
    }
    dlpSetG(ctx, Gc->number);
    ctx->flags = DLP_COMPLETE;
    return qelStsNoErr;
}

QelStatusCode qelsDLPGenerateDH(const _cpBigNum* pSeedIn, int nTrials, _cpDLP* pCtx, _cpBigNum* pSeedOut,
                                int* pCounter, QelRandomBitsFunc rndFunc, void* pRndParam)
{
    if (!pCtx)
        return qelStsNullPtrErr;
    _cpDLP* ctx = DLP_STATE(pCtx);
    if (ctx->id != DLP_ID)
        return qelStsContextMatchErr;
    const int L = ctx->bitSizeP, bitsR = ctx->bitSizeR;
    QelStatusCode sts = checkStart(bitsR >= 160 && L >= 512 && L % 256 == 0, nTrials, rndFunc);
    if (sts != qelStsNoErr)
        return sts;
    resetContext(ctx);

    BigNumList* list = dlpList(ctx);
    _cpBigNum* S = cpBigNumListGet(&list);
    _cpBigNum* Tn = cpBigNumListGet(&list);
    _cpBigNum* Rq = cpBigNumListGet(&list);
    _cpBigNum* W = cpBigNumListGet(&list);
    _cpBigNum* P = cpBigNumListGet(&list);
    _cpBigNum* Gc = cpBigNumListGet(&list);
    const int room = S->room;

    const _cpBigNum* seedIn = pSeedIn ? BN_STATE(pSeedIn) : NULL;
    _cpBigNum* seedOut = pSeedOut ? BN_STATE(pSeedOut) : NULL;
    int seedBits = bitsR;
    if (seedIn) {
        if (!BN_VALID(seedIn))
            return qelStsContextMatchErr;
        seedBits = BN_BITS(seedIn);
        if (seedBits < bitsR || BN_LEN(seedIn) > room)
            return qelStsRangeErr;
    }
    if (seedOut && !BN_VALID(seedOut))
        return qelStsContextMatchErr;
    /* a seed longer than the output's room is not written: refused here */
    if (seedOut && 32 * seedOut->room < seedBits)
        return qelStsRangeErr;

    /* S and T grow by increments: their arrays keep room words, zero above the value. The
     * increments stay within room: S ends near seed + 2m + 4096 l. */
    uint32_t* s = S->number;
    uint32_t* t = Tn->number;
    uint8_t* octets = (uint8_t*)S->buffer;
    const int m = (bitsR + 159) / 160, l = (L + 159) / 160;
    const int nR = cpWordsOf(bitsR), nP = cpWordsOf(L);
    uint32_t* r = Rq->number;
    uint8_t d1[SHA1_BYTES], d2[SHA1_BYTES];

    memset(s, 0, 4 * (size_t)(room + 1));
    if (seedIn)
        memcpy(s, seedIn->number, 4 * (size_t)BN_LEN(seedIn));
    bool draw = !seedIn;
    for (int seeds = 1;; seeds++) {
        if (draw) {
            memset(s, 0, 4 * (size_t)(room + 1));
            if ((sts = rndFunc(s, seedBits, pRndParam)) != qelStsNoErr)
                return dlpCallbackFailure(sts);
            s[cpWordsOf(seedBits) - 1] &= cpTopWordMask(seedBits);
        }
        draw = true;
        putSeed(seedOut, s, room);

        /* U = sum of (SHA-1(S + k) xor SHA-1(S + m + k)) 2^(160k), k < m */
        memcpy(t, s, 4 * (size_t)(room + 1));
        addWord(t, room, (uint32_t)m);
        memset(r, 0, 4 * (size_t)(Rq->room + 1));
        for (int k = 0; k < m; k++) {
            hashShortest(d1, s, room, octets);
            hashShortest(d2, t, room, octets);
            for (int i = 0; i < SHA1_BYTES; i++)
                d1[i] ^= d2[i];
            putBlock(r + BLOCK_WORDS * k, d1, k < m - 1 ? SHA1_BYTES : (bitsR - 160 * (m - 1) + 7) / 8);
            addWord(s, room, 1);
            addWord(t, room, 1);
        }
        memset(r + nR, 0, 4 * (size_t)(Rq->room + 1 - nR));
        r[nR - 1] &= cpTopWordMask(bitsR);
        r[nR - 1] |= 1u << ((bitsR - 1) % 32);
        r[0] |= 1;
        const int verdict = isPrime(r, nR, nTrials, ctx, rndFunc, pRndParam, &sts);
        if (verdict < 0)
            return sts;
        if (verdict)
            break;
        if (seeds == DH_SEEDS)
            return qelStsInsufficientEntropy;
    }

    /* P from W = sum of SHA-1(S + k) 2^(160k), k < l, S starting at the seed + 2m */
    addWord(s, room, (uint32_t)m);
    uint32_t* w = W->number;
    uint32_t* p = P->number;
    const int counters = 4096 * ((L + 1023) / 1024);
    int counter = 0;
    for (;; counter++) {
        if (counter == counters)
            return qelStsInsufficientEntropy;
        memset(w, 0, 4 * (size_t)(W->room + 1));
        for (int k = 0; k < l; k++) {
            hashShortest(d1, s, room, octets);
            putBlock(w + BLOCK_WORDS * k, d1, k < l - 1 ? SHA1_BYTES : (L - 160 * (l - 1) + 7) / 8);
            addWord(s, room, 1);
        }
        const int verdict = tryPrimeP(p, w, L, r, nR, t, nTrials, ctx, rndFunc, pRndParam, &sts);
        if (verdict < 0)
            return sts;
        if (verdict)
            break;
    }
    if (pCounter)
        *pCounter = counter;

    /* G = h^((P-1)/R) for random h in (0, P) */
    uint32_t* e = W->number;
    const int nE = setEngines(ctx, p, L, r, bitsR, e, t);
    uint32_t* h = S->number;
    for (int draws = 0;; draws++) {
        if (draws == DH_GENERATORS)
            return qelStsInsufficientEntropy;
        memset(h, 0, 4 * (size_t)(room + 1));
        if ((sts = rndFunc(h, L, pRndParam)) != qelStsNoErr)
            return dlpCallbackFailure(sts);
        h[nP - 1] &= cpTopWordMask(L);
        const int hLen = cpDiv_BNU32(NULL, NULL, h, nP, p, nP);
        if (hLen == 1 && h[0] == 0)
            continue;
        if (tryGenerator(ctx, h, hLen, e, nE, Gc->number, t))
            break;
    }
    dlpSetG(ctx, Gc->number);
    ctx->flags = DLP_COMPLETE;
    return qelStsNoErr;
}
