/* RSA key generation and validation, and the two tests they share: coprimality with the public
 * exponent and one Miller-Rabin round on a factor's own engine.
 *
 * Generation draws P and Q, each odd with exactly its bit size, tests them (e coprime with
 * p - 1, trial division, Miller-Rabin rounds with random witnesses) and computes
 * d = e^-1 mod (P-1)(Q-1), dP, dQ and qInv into the type 2 key. Candidates are secrets. For a
 * candidate that passes, trial division, the Miller-Rabin rounds (on the constant-time private
 * engine) and the comparisons with e take steps set by its size (and by s, the count of low
 * zero bits of p - 1); the coprimality test with e (a gcd), the bit length of |P - Q| and the
 * inverses and reductions that give d, dP, dQ and qInv are variable-time code (bnu.h), whose
 * steps depend on the factors. A rejected candidate is thrown away. Everything secret the
 * search leaves in the scratch is wiped before returning, and a failed search leaves the key
 * unset with its factor areas and engines cleared.
 *
 * Validation answers, for a public key and its private keys, whether they form one RSA key. */
#include <string.h>
#include "rsa/rsa_internal.h"
#include "modular/prng.h"
#include "modular/prime.h"
#include "bignum/bnu.h"
#include "frame/constant_time_words.h"


/* The status of a failing random-bits callback: its own, unless positive (a warning would pass
 * for a result). */
static QelStatusCode callbackFailure(QelStatusCode sts) { return sts < 0 ? sts : qelStsErr; }

/* Miller-Rabin rounds by factor size when the caller gives none. */
static int defaultRounds(int bits)
{
    static const struct {
        int bits, rounds;
    } table[] = {{1300, 2}, {850, 3}, {650, 4}, {550, 5}, {450, 6}, {400, 7},
                 {350, 8},  {300, 9}, {250, 12}, {200, 15}, {150, 18}};
    for (const auto& row : table)
        if (bits >= row.bits)
            return row.rounds;
    return 27;
}

/* A big-number state over room + 1 words of number and as many of buffer at p (header given). */
static uint32_t* layState(_cpBigNum* bn, uint32_t* p, int room, const uint32_t* value, int len)
{
    bn->id = BN_ID;
    bn->sign = qelBigNumPositive;
    bn->room = room;
    bn->number = p;
    bn->buffer = p + room + 1;
    memset(p, 0, 4 * (size_t)(2 * room + 2));
    if (value)
        memcpy(p, value, 4 * (size_t)len);
    bn->size = cpTrimLen_BNU(p, len > 0 ? len : 1);
    return p + 2 * room + 2;
}

/* The scratch words of cpIsCoPrime for operands of at most aLen and bLen words. */
static int coPrimeWords(int aLen, int bLen) { return 2 * (aLen + bLen + (aLen > bLen ? aLen : bLen)) + 6; }

/* 1 when gcd(a, b) = 1, else 0. buffer: coPrimeWords(aLen, bLen) words. */
static int cpIsCoPrime(const uint32_t* a, int aLen, const uint32_t* b, int bLen, uint32_t* buffer)
{
    aLen = cpTrimLen_BNU(a, aLen);
    bLen = cpTrimLen_BNU(b, bLen);
    const int longLen = aLen > bLen ? aLen : bLen;
    _cpBigNum A, B, G;
    uint32_t* p = layState(&A, buffer, aLen, a, aLen);
    p = layState(&B, p, bLen, b, bLen);
    layState(&G, p, longLen, NULL, 1);
    if (qelsGcd_BN(&A, &B, &G) != qelStsNoErr)
        return 0;
    const _cpBigNum* one = cpBN_OneRef();
    return G.sign == one->sign && G.size == one->size && G.number[0] == one->number[0];
}

/* One Miller-Rabin round with witness w (wLen words, 1 < w < m - 1; overwritten) for the odd
 * modulus m of the engine, m - 1 = q * 2^s with q odd of qBits bits, minusOne = m - (R mod m).
 * 1 when m passes, 0 when w proves it composite. buffer: the scratch of the private
 * general-register engine for qBits bits. */
static int cpMillerRabinTest(uint32_t* w, int wLen, const uint32_t* q, int qBits, int s, const uint32_t* minusOne,
                             gsModEngine* engine, uint32_t* buffer)
{
    const int n = engine->modLen;
    memset(w + wLen, 0, 4 * (size_t)(n - wLen));
    engine->method->encode(w, w, engine);
    gsMontExpWin_BNU_mont_sscm(w, w, n, q, qBits, engine, buffer);
    return cpMillerRabinSquarings(w, s, minusOne, engine);
}

/* Everything the scratch holds is secret (candidates, p - 1, d, phi and their copies): all of
 * it, as much as the caller was told to give for the key, is wiped. */
static void wipeScratch(uint8_t* pBuffer, const _cpRSAPrivateKeyCtx* key)
{
    cpCtWipe(cpAlignPtr<uint8_t>(pBuffer, 4), (size_t)cpRSA_PrivateBufferBytes(key) - 3);
}

/* ---- a factor's probable-prime rounds ---- */

/* The scratch words of probablePrime for a factor of `bits` bits (n words): p - 1, its odd part,
 * the witness (n + 1), the image of -1, then the exponentiation's scratch. */
static int probablePrimeWords(int bits)
{
    const int n = cpWordsOf(bits);
    return 4 * n + 1 + gsMethod_RSA_gpr_private()->bufferWords(bits);
}

/* nRounds Miller-Rabin rounds on the modulus of `engine` (set up for it): 1 prime, 0 composite
 * or no witness found, -1 the callback failed. */
static int probablePrime(gsModEngine* engine, int bits, int nRounds, QelRandomBitsFunc rndFunc, void* pRndParam,
                         uint32_t* buffer)
{
    const int n = engine->modLen;
    uint32_t* T = buffer;
    uint32_t* odd = T + n;
    uint32_t* W = odd + n;
    uint32_t* minusOne = W + n + 1;
    uint32_t* expBuffer = minusOne + n;

    /* p - 1 = odd * 2^s */
    cpDec_BNU(T, engine->pModulus, n, 1);
    const int s = cpOddPartMinusOne(odd, engine->pModulus, n);
    cpSub_BNU(minusOne, engine->pModulus, engine->pMontR, n);

    static const uint32_t one = 1;
    const int tLen = cpTrimLen_BNU(T, n);
    for (int r = 0; r < nRounds; r++) {
        const int got = cpPRNGenRange(W, &one, 1, T, tLen, rndFunc, pRndParam);
        if (got < 0)
            return -1;
        if (got == 0 || !cpMillerRabinTest(W, tLen, odd, bits - s, s, minusOne, engine, expBuffer))
            return 0;
    }
    return 1;
}

/* ---- generation ---- */

namespace {

typedef struct {
    int bits, n;
    gsModEngine* engine;
    uint32_t* cand; /* n words, in the scratch */
} Factor;

}  // namespace

/* One candidate for a factor: drawn, e coprime with it minus 1, trial division, rounds.
 * `accept` (may be null) is asked between the draw and the tests. 1 accepted, 0 rejected (also
 * when the callback fails on a witness: the next candidate draw asks it again), -1 the
 * callback failed on the candidate's draw. */
static int tryCandidate(Factor* f, const uint32_t* e, int nsE, int nRounds,
                        bool (*accept)(const Factor* f, const void* ctx), const void* ctx,
                        QelRandomBitsFunc rndFunc, void* pRndParam, uint32_t* work)
{
    if (cpPRNGenPattern(f->cand, f->bits, 1, 1u << ((f->bits - 1) % 32), rndFunc, pRndParam) < 0)
        return -1;
    if (accept && !accept(f, ctx))
        return 0;
    cpDec_BNU(work, f->cand, f->n, 1);
    if (!cpIsCoPrime(e, nsE, work, f->n, work + f->n))
        return 0;
    gsModEngineInit_sscm(f->engine, f->cand, f->bits, 2, gsModArithRSA());
    if (!cpMimimalPrimeTest(f->cand, f->n))
        return 0;
    return probablePrime(f->engine, f->bits, nRounds, rndFunc, pRndParam, work) > 0;
}

/* The scratch words of one candidate of `bits` bits with an exponent of nsE words: p - 1 and the
 * coprimality test, then the probable-prime rounds. */
static int candidateWords(int bits, int nsE)
{
    const int n = cpWordsOf(bits), co = n + coPrimeWords(nsE, n), pp = probablePrimeWords(bits);
    return co > pp ? co : pp;
}

/* Searches a factor within 5 * bits candidates: 1 found, 0 none, -1 the callback failed on a
 * candidate's draw. */
static int searchFactor(Factor* f, const uint32_t* e, int nsE, int nRounds,
                        bool (*accept)(const Factor* f, const void* ctx), const void* ctx,
                        QelRandomBitsFunc rndFunc, void* pRndParam, uint32_t* work)
{
    for (int attempt = 0; attempt < 5 * f->bits; attempt++) {
        const int r = tryCandidate(f, e, nsE, nRounds, accept, ctx, rndFunc, pRndParam, work);
        if (r != 0)
            return r;
    }
    return 0;
}

namespace {

/* What the candidates are held to beside primality. */
typedef struct {
    const Factor* P;
    const Factor* Q;
    uint32_t* product; /* nsP + nsQ words */
    /* e (nsE words) when it has as many bits as N: N must exceed it. Null when e is shorter,
     * which every N of its full size exceeds. */
    const uint32_t* e;
    int nsE;
} Rules;

}  // namespace

/* All ones: the largest number of `bits` bits, in cpWordsOf(bits) words. */
static void largestOfBits(uint32_t* w, int bits)
{
    const int n = cpWordsOf(bits);
    memset(w, 0xFF, 4 * (size_t)n);
    w[n - 1] = cpTopWordMask(bits);
}

/* N = P * Q from the two factors' areas into the rules' product. */
static void productOf(const Rules* rules)
{
    cpMulAdc_BNU_school(rules->product, rules->P->cand, rules->P->n, rules->Q->cand, rules->Q->n);
}

/* Whether the product exceeds e, in constant time: a candidate that passes must not show
 * through the comparison where its words differ from e's. */
static bool productAboveE(const Rules* rules)
{
    return cpCtLessWordsZx(rules->e, rules->nsE, rules->product, rules->P->n + rules->Q->n) != 0;
}

/* P, for an e as long as N: some Q of its size gives N above e. While P is searched, Q's area
 * holds the largest number of Q's size. */
static bool acceptP(const Factor*, const void* ctx)
{
    const Rules* rules = (const Rules*)ctx;
    productOf(rules);
    return productAboveE(rules);
}

/* Q beside P: not P, far from P when both are of one large size, N of exactly bitsP + bitsQ
 * bits, and N above an e as long as N. */
static bool acceptQ(const Factor* Q, const void* ctx)
{
    const Rules* rules = (const Rules*)ctx;
    const Factor* P = rules->P;
    if (Q->bits == P->bits) {
        uint32_t* diff = rules->product;
        if (cpSub_BNU(diff, P->cand, Q->cand, P->n))
            cpSub_BNU(diff, Q->cand, P->cand, P->n);
        if (gsIsZeroWords(diff, P->n))
            return false;
        if (P->bits >= 512 && cpBitSize_BNU(diff, P->n) < P->bits - 100)
            return false;
    }
    productOf(rules);
    return cpBitSize_BNU(rules->product, P->n + Q->n) == P->bits + Q->bits && (!rules->e || productAboveE(rules));
}

/* An output number from n words (its room checked before). */
static void putNumber(_cpBigNum* bn, const uint32_t* w, int n)
{
    memcpy(bn->number, w, 4 * (size_t)n);
    memset(bn->number + n, 0, 4 * (size_t)(bn->room - n));
    bn->size = cpTrimLen_BNU(bn->number, n);
    bn->sign = qelBigNumPositive;
}

/* Zeroes an engine's numbers and pool: the modulus and its Montgomery constants. */
static void wipeEngine(gsModEngine* e)
{
    cpCtWipe(e->pModulus, 4 * (size_t)e->modLen);
    cpCtWipe(e->pMontR, 4 * (size_t)e->modLen);
    cpCtWipe(e->pMontR2, 4 * (size_t)e->modLen);
    gsPoolWipeFree(e);
}

/* The scratch words of finishKey: p - 1, q - 1, phi, d, t, bufInv, bufA, bufM. */
static int finishWords(int nsP, int nsQ, int nsE)
{
    const int nPQ = nsP + nsQ;
    return nsP + nsQ + 3 * (nPQ + 1) + (nPQ + nsE) + (nPQ + nsE + 1) + nPQ;
}

/* The key from its factors (the candidates that stood, in the scratch): dP, dQ and qInv into
 * the key, its three engines set up for P, Q and N, N into pN and d into pD when given. */
static void finishKey(_cpRSAPrivateKeyCtx* key, const Factor* P, const Factor* Q, const uint32_t* e, int nsE,
                      _cpBigNum* pN, _cpBigNum* pD, uint32_t* work)
{
    const int nsP = P->n, nsQ = Q->n, nPQ = nsP + nsQ, bitsN = P->bits + Q->bits, nsN = cpWordsOf(bitsN);
    uint32_t* pm1 = work;           /* nsP */
    uint32_t* qm1 = pm1 + nsP;      /* nsQ */
    uint32_t* phi = qm1 + nsQ;      /* nPQ + 1 */
    uint32_t* d = phi + nPQ + 1;    /* nPQ + 1 */
    uint32_t* t = d + nPQ + 1;      /* nPQ + 1 */
    uint32_t* bufInv = t + nPQ + 1; /* nPQ + nsE */
    uint32_t* bufA = bufInv + nPQ + nsE; /* nPQ + nsE + 1 */
    uint32_t* bufM = bufA + nPQ + nsE + 1; /* nPQ */

    cpDec_BNU(pm1, P->cand, nsP, 1);
    cpDec_BNU(qm1, Q->cand, nsQ, 1);
    cpMulAdc_BNU_school(phi, pm1, nsP, qm1, nsQ);
    phi[nPQ] = 0;
    const int phiLen = cpTrimLen_BNU(phi, nPQ);
    memset(d, 0, 4 * (size_t)(nPQ + 1));
    const int dLen = cpModInv_BNU(d, e, nsE, phi, phiLen, bufInv, bufA, bufM);

    /* dP, dQ: d reduced modulo P - 1 and Q - 1 */
    memcpy(t, d, 4 * (size_t)(nPQ + 1));
    cpDiv_BNU32(NULL, NULL, t, dLen, pm1, nsP);
    memcpy(key->pDp, t, 4 * (size_t)nsP);
    memcpy(t, d, 4 * (size_t)(nPQ + 1));
    cpDiv_BNU32(NULL, NULL, t, dLen, qm1, nsQ);
    memcpy(key->pDq, t, 4 * (size_t)nsQ);

    /* the engines for the factors that stand, qInv = Q^-1 mod P in P's Montgomery form */
    gsModEngineInit_sscm(key->pMontP, P->cand, P->bits, 2, gsModArithRSA());
    gsModEngineInit_sscm(key->pMontQ, Q->cand, Q->bits, 2, gsModArithRSA());
    memcpy(phi, P->cand, 4 * (size_t)nsP);
    phi[nsP] = 0;
    memset(t, 0, 4 * (size_t)(nPQ + 1));
    const int qInvLen = cpModInv_BNU(t, Q->cand, nsQ, phi, nsP, bufInv, bufA, bufM);
    /* the inverse may leave working words above its length: only its own words are the value */
    memset(t + qInvLen, 0, 4 * (size_t)(nPQ + 1 - qInvLen));
    key->pMontP->method->encode(key->pQinv, t, key->pMontP);

    /* N */
    cpMulAdc_BNU_school(t, P->cand, nsP, Q->cand, nsQ);
    gsModEngineInit(key->pMontN, t, bitsN, 2, gsModArithRSA());
    putNumber(pN, t, nsN);
    if (pD)
        putNumber(pD, d, dLen);
    key->bitsN = bitsN;
}

/* The checks of an input or output big number: null, not a big number. */
static QelStatusCode checkBN(const _cpBigNum* p)
{
    if (!p)
        return qelStsNullPtrErr;
    return BN_VALID(BN_STATE(p)) ? qelStsNoErr : qelStsContextMatchErr;
}

QelStatusCode qelsRSA_GenerateKeys(const _cpBigNum* pSrcPublicExp, _cpBigNum* pModulus, _cpBigNum* pPublicExp,
                                   _cpBigNum* pPrivateExp, _cpRSAPrivateKeyCtx* pPrivateKeyType2,
                                   uint8_t* pBuffer, int nTrials, _cpPrime* pPrimeGen,
                                   QelRandomBitsFunc rndFunc, void* pRndParam)
{
    (void)pPrimeGen;
    QelStatusCode sts = checkBN(pSrcPublicExp);
    if (sts != qelStsNoErr)
        return sts;
    /* e is public: its size trimmed, for every check and use below */
    const _cpBigNum srcE = BN_TRIMMED(BN_STATE(pSrcPublicExp));
    const _cpBigNum* E = &srcE;
    if (BN_IS_ZERO(E) || BN_NEGATIVE(E))
        return qelStsOutOfRangeErr;
    if (!(E->number[0] & 1) || (E->size == 1 && E->number[0] < 3))
        return qelStsBadArgErr;
    if ((sts = checkBN(pModulus)) != qelStsNoErr || (sts = checkBN(pPublicExp)) != qelStsNoErr)
        return sts;
    _cpBigNum* N = BN_STATE(pModulus);
    _cpBigNum* eOut = BN_STATE(pPublicExp);
    if (eOut->room < E->size)
        return qelStsSizeErr;
    _cpBigNum* D = pPrivateExp ? BN_STATE(pPrivateExp) : NULL;
    if (D && !BN_VALID(D))
        return qelStsContextMatchErr;
    if (!pPrivateKeyType2)
        return qelStsNullPtrErr;
    _cpRSAPrivateKeyCtx* key = RSA_PRV(pPrivateKeyType2);
    if (key->id != RSA_PRV2_ID)
        return qelStsContextMatchErr;
    if (!pBuffer || !rndFunc)
        return qelStsNullPtrErr;

    const int nRounds = nTrials > 0 ? nTrials : defaultRounds(key->bitsP);
    putNumber(eOut, E->number, E->size);
    const int nsP = cpWordsOf(key->bitsP), nsQ = cpWordsOf(key->bitsQ), nsN = cpWordsOf(key->bitsP + key->bitsQ);
    if (N->room < nsN || (D && D->room < nsN))
        return qelStsSizeErr;
    /* an exponent longer than N fits no key (and one longer in words would outgrow the scratch) */
    const int eBits = BN_BITS(E);
    if (eBits > key->bitsP + key->bitsQ)
        return qelStsSizeErr;

    /* scratch: the candidates, the product of the rules, then the work of the tests */
    uint32_t* buffer = cpAlignPtr<uint32_t>(pBuffer, 4);
    Factor P = {key->bitsP, nsP, key->pMontP, buffer};
    Factor Q = {key->bitsQ, nsQ, key->pMontQ, P.cand + nsP};
    uint32_t* product = Q.cand + nsQ;
    uint32_t* work = product + nsP + nsQ;
    const bool eAsLongAsN = eBits == key->bitsP + key->bitsQ;
    const Rules rules = {&P, &Q, product, eAsLongAsN ? E->number : NULL, E->size};

    /* An exponent as long as N: N must exceed it. None fits when the product of the largest
     * numbers of the factors' sizes does not (refused before anything is drawn, the scratch
     * zeroed again); otherwise P must leave room for some Q of its size (Q's area holds the
     * largest while P is searched) and Q must give N above e, each a rejection like any other. */
    if (eAsLongAsN) {
        largestOfBits(P.cand, key->bitsP);
        largestOfBits(Q.cand, key->bitsQ);
        productOf(&rules);
        if (!productAboveE(&rules)) {
            memset(buffer, 0, 4 * (size_t)(2 * (nsP + nsQ)));
            return qelStsSizeErr;
        }
    }

    key->bitsN = 0;
    /* a failing callback gives qelStsErr, whatever its own status */
    int r = searchFactor(&P, E->number, E->size, nRounds, eAsLongAsN ? acceptP : NULL, &rules, rndFunc, pRndParam,
                         work);
    if (r > 0)
        r = searchFactor(&Q, E->number, E->size, nRounds, acceptQ, &rules, rndFunc, pRndParam, work);
    if (r > 0) {
        finishKey(key, &P, &Q, E->number, E->size, N, D, work);
        sts = qelStsNoErr;
    } else {
        /* nothing usable stays behind: the key refuses every operation until set again */
        sts = r < 0 ? qelStsErr : qelStsInsufficientEntropy;
        cpCtWipe(key->pDp, 4 * (size_t)nsP);
        cpCtWipe(key->pDq, 4 * (size_t)nsQ);
        cpCtWipe(key->pQinv, 4 * (size_t)nsP);
        wipeEngine(key->pMontP);
        wipeEngine(key->pMontQ);
        wipeEngine(key->pMontN);
    }
    gsPoolWipeFree(key->pMontP);
    gsPoolWipeFree(key->pMontQ);
    wipeScratch(pBuffer, key);
    return sts;
}

/* ---- validation ---- */

/* Whether a (na words) and b (nb words) are the same number: an engine set up from factors
 * can hold a modulus over one word more than the number needs. */
static bool sameValue(const uint32_t* a, int na, const uint32_t* b, int nb)
{
    na = cpTrimLen_BNU(a, na);
    return na == cpTrimLen_BNU(b, nb) && memcmp(a, b, 4 * (size_t)na) == 0;
}

/* Whether x (nx words) mod m (nm words) is 1. t: nx + 1 words, overwritten. */
static bool remainderIsOne(const uint32_t* x, int nx, const uint32_t* m, int nm, uint32_t* t)
{
    memcpy(t, x, 4 * (size_t)nx);
    t[nx] = 0;
    const int len = cpDiv_BNU32(NULL, NULL, t, nx, m, nm);
    return len == 1 && t[0] == 1;
}

/* a * b mod m is 1 (a: na words, b: nb words). t: na + nb + 1 words. */
static bool productModIsOne(const uint32_t* a, int na, const uint32_t* b, int nb, const uint32_t* m, int nm,
                            uint32_t* t, uint32_t* u)
{
    cpMulAdc_BNU_school(u, a, na, b, nb);
    return remainderIsOne(u, na + nb, m, nm, t);
}

/* The scratch words of checkFactor for a factor of `bits` bits: the rounds; f - 1 and the
 * coprimality test; f - 1, dF * e (n + nsE words in n + nsE + 1) and the division's copy of it
 * (n + nsE + 1). */
static int checkFactorWords(int bits, int nsE)
{
    const int n = cpWordsOf(bits);
    int words = candidateWords(bits, nsE);
    if (3 * n + 2 * nsE + 2 > words)
        words = 3 * n + 2 * nsE + 2;
    return words;
}

/* The checks of one factor: trial division and rounds (qelIsComposite), e coprime with f - 1
 * and dF * e = 1 mod f - 1 (qelIsInvalid); qelIsValid when all pass. -1: the callback failed. */
static int checkFactor(gsModEngine* eF, int bits, const uint32_t* dF, const uint32_t* e, int nsE, int nRounds,
                       QelRandomBitsFunc rndFunc, void* pRndParam, uint32_t* work)
{
    const int n = eF->modLen;
    if (!cpMimimalPrimeTest(eF->pModulus, n))
        return qelIsComposite;
    const int r = probablePrime(eF, bits, nRounds, rndFunc, pRndParam, work);
    if (r < 0)
        return -1;
    if (r == 0)
        return qelIsComposite;
    uint32_t* fm1 = work;
    cpDec_BNU(fm1, eF->pModulus, n, 1);
    if (!cpIsCoPrime(e, nsE, fm1, n, fm1 + n))
        return qelIsInvalid;
    uint32_t* u = fm1 + n;
    uint32_t* t = u + n + nsE + 1;
    return productModIsOne(dF, n, e, nsE, fm1, n, t, u) ? qelIsValid : qelIsInvalid;
}

/* The scratch words of privateExponentFits: phi, e * D, the division's copy, the states of P - 1,
 * Q - 1 and their gcd (2 room + 2 each), lambda (at most phi's words). */
static int exponentFitsWords(int nsP, int nsQ, int nsN, int nsE)
{
    const int nPQ = nsP + nsQ, larger = nsP > nsQ ? nsP : nsQ;
    return (nPQ + 1) + 2 * (nsE + nsN + 1) + (2 * nsP + 2) + (2 * nsQ + 2) + (2 * larger + 2) + nPQ;
}

/* e * D = 1 modulo phi(N) or lambda(N), with P and Q from their engines. */
static bool privateExponentFits(const gsModEngine* eP, const gsModEngine* eQ, const uint32_t* N, int nsN,
                                const uint32_t* e, int nsE, const uint32_t* D, uint32_t* work)
{
    const int nsP = eP->modLen, nsQ = eQ->modLen, nPQ = nsP + nsQ;
    uint32_t* phi = work;         /* nPQ + 1 */
    uint32_t* eD = phi + nPQ + 1; /* nsE + nsN + 1 */
    uint32_t* t = eD + nsE + nsN + 1;

    /* phi = N - P - Q + 1 over nPQ words */
    memcpy(phi, N, 4 * (size_t)nsN);
    memset(phi + nsN, 0, 4 * (size_t)(nPQ + 1 - nsN));
    uint32_t borrow = cpSub_BNU(phi, phi, eP->pModulus, nsP);
    cpDec_BNU(phi + nsP, phi + nsP, nPQ - nsP, borrow);
    borrow = cpSub_BNU(phi, phi, eQ->pModulus, nsQ);
    cpDec_BNU(phi + nsQ, phi + nsQ, nPQ - nsQ, borrow);
    cpInc_BNU(phi, phi, nPQ, 1);
    const int phiLen = cpTrimLen_BNU(phi, nPQ);

    cpMulAdc_BNU_school(eD, e, nsE, D, nsN);
    if (remainderIsOne(eD, nsE + nsN, phi, phiLen, t))
        return true;

    /* lambda = phi / gcd(P - 1, Q - 1) */
    _cpBigNum A, B, G;
    uint32_t* p = t + nsE + nsN + 1;
    p = layState(&A, p, nsP, eP->pModulus, nsP);
    cpDec_BNU(A.number, A.number, nsP, 1);
    A.size = cpTrimLen_BNU(A.number, nsP);
    p = layState(&B, p, nsQ, eQ->pModulus, nsQ);
    cpDec_BNU(B.number, B.number, nsQ, 1);
    B.size = cpTrimLen_BNU(B.number, nsQ);
    p = layState(&G, p, nsP > nsQ ? nsP : nsQ, NULL, 1);
    if (qelsGcd_BN(&A, &B, &G) != qelStsNoErr)
        return false;
    uint32_t* lambda = p; /* the quotient: at most phiLen <= nPQ words */
    int lambdaLen = 0;
    phi[nPQ] = 0;
    cpDiv_BNU32(lambda, &lambdaLen, phi, phiLen, G.number, G.size);
    return remainderIsOne(eD, nsE + nsN, lambda, lambdaLen, t);
}

QelStatusCode qelsRSA_ValidateKeys(QelCheckVerdict* pResult, const _cpRSAPublicKeyCtx* pPublicKey,
                                   const _cpRSAPrivateKeyCtx* pPrivateKeyType2,
                                   const _cpRSAPrivateKeyCtx* pPrivateKeyType1, uint8_t* pBuffer, int nTrials,
                                   _cpPrime* pPrimeGen, QelRandomBitsFunc rndFunc, void* pRndParam)
{
    (void)pPrimeGen;
    QelStatusCode sts = cpRSA_CheckPublicKey(pPublicKey);
    if (sts != qelStsNoErr)
        return sts;
    if (!pPrivateKeyType2)
        return qelStsNullPtrErr;
    const _cpRSAPrivateKeyCtx* key2 = RSA_PRV(pPrivateKeyType2);
    if (key2->id != RSA_PRV2_ID)
        return qelStsContextMatchErr;
    if (key2->bitsN <= 0)
        return qelStsIncompleteContextErr;
    const _cpRSAPrivateKeyCtx* key1 = pPrivateKeyType1 ? RSA_PRV(pPrivateKeyType1) : NULL;
    if (key1 && key1->id != RSA_PRV1_ID)
        return qelStsContextMatchErr;
    if (key1 && key1->bitsN <= 0)
        return qelStsIncompleteContextErr;
    if (!pResult || !pBuffer || !rndFunc)
        return qelStsNullPtrErr;

    const _cpRSAPublicKeyCtx* pub = RSA_PUB(pPublicKey);
    const uint32_t* e = pub->pE;
    const int nsE = cpWordsOf(pub->bitsE);
    const gsModEngine* eN = pub->pMontN;
    const uint32_t* N = eN->pModulus;
    const int nsN = eN->modLen;
    gsModEngine* eP = key2->pMontP;
    gsModEngine* eQ = key2->pMontQ;
    const int nsP = eP->modLen, nsQ = eQ->modLen;
    const int nRounds = nTrials > 0 ? nTrials : defaultRounds(key2->bitsP);
    uint32_t* work = cpAlignPtr<uint32_t>(pBuffer, 4);

    cpRndCall source = cpRndCallOf(rndFunc, pRndParam); /* a failure is reported with its status */
    int verdict = qelIsValid;
    /* the public exponent: odd, at least 3, below N */
    if (!(e[0] & 1) || (nsE == 1 && e[0] < 3))
        verdict = qelIsInvalid;
    else if (nsE > nsN || (nsE == nsN && cpOrderSameLen_BNU(e, N, nsN) >= 0))
        verdict = qelIsInvalid;
    /* the moduli: P * Q and every key's N */
    if (verdict == qelIsValid) {
        cpMulAdc_BNU_school(work, eP->pModulus, nsP, eQ->pModulus, nsQ);
        if (!sameValue(work, nsP + nsQ, N, nsN) || !sameValue(key2->pMontN->pModulus, key2->pMontN->modLen, N, nsN) ||
            (key1 && !sameValue(key1->pMontN->pModulus, key1->pMontN->modLen, N, nsN)))
            verdict = qelIsInvalid;
    }
    /* the factors */
    if (verdict == qelIsValid)
        verdict = checkFactor(eP, key2->bitsP, key2->pDp, e, nsE, nRounds, cpRndCallBits, &source, work);
    if (verdict == qelIsValid)
        verdict = checkFactor(eQ, key2->bitsQ, key2->pDq, e, nsE, nRounds, cpRndCallBits, &source, work);
    /* qInv * Q = 1 mod P */
    if (verdict == qelIsValid) {
        uint32_t* qInv = work;
        uint32_t* u = qInv + nsP;
        uint32_t* t = u + nsP + nsQ + 1;
        eP->method->decode(qInv, key2->pQinv, eP);
        if (!productModIsOne(qInv, nsP, eQ->pModulus, nsQ, eP->pModulus, nsP, t, u))
            verdict = qelIsInvalid;
    }
    if (verdict == qelIsValid && key1 && !privateExponentFits(eP, eQ, N, nsN, e, nsE, key1->pD, work))
        verdict = qelIsInvalid;

    wipeScratch(pBuffer, key2);
    if (verdict < 0)
        return callbackFailure(source.status);
    *pResult = (QelCheckVerdict)verdict;
    return qelStsNoErr;
}

/* ---- scratch ---- */

static int maxOf(int a, int b) { return a > b ? a : b; }

int cpRSA_KeyToolsBufferWords(int bitsP, int bitsQ)
{
    const int nsP = cpWordsOf(bitsP), nsQ = cpWordsOf(bitsQ), nPQ = nsP + nsQ;
    /* the longest exponent either takes: generation refuses one longer than N, validation finds
     * one invalid */
    const int nsN = cpWordsOf(bitsP + bitsQ), nsE = nsN;

    /* generation: the candidates and the rules' product, then the search's or the key's work */
    const int search = maxOf(candidateWords(bitsP, nsE), candidateWords(bitsQ, nsE));
    const int generation = 2 * nPQ + maxOf(search, finishWords(nsP, nsQ, nsE));

    /* validation: P * Q; each factor; qInv, its product with Q and the division's copy; d */
    int validation = maxOf(nPQ, maxOf(checkFactorWords(bitsP, nsE), checkFactorWords(bitsQ, nsE)));
    validation = maxOf(validation, nsP + 2 * (nPQ + 1));
    validation = maxOf(validation, exponentFitsWords(nsP, nsQ, nsN, nsE));
    return maxOf(generation, validation);
}
