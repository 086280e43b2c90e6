/* Signatures of the older prime-curve interface. DSA and Nyberg-Rueppel sign with the ephemeral
 * pair stored in the context (k and k·G: r comes from the stored point, no multiplication) and
 * verify against the stored regular public key; SM2 takes its keys as arguments. DSA and NR want
 * the digest below the order n and do not reduce it; SM2 reduces it.
 *
 * Keys are checked before use: d below n (more words than n: not below), a stored k in 0 < k < n
 * (qelStsEphemeralKeyErr: k = 0 has no inverse in DSA and gives d away in NR), SM2's k in
 * 0 < k < n (qelStsIvalidPrivateKey). The arithmetic modulo n runs in the order engine on
 * orderLen-word values in constant time (the inverses as powers, mod_order.h); working values
 * live in the field's pool elements, which are wiped before they go back, and r and s are
 * written only on success. The verifications hand over to those of the curve interface. */
#include <string.h>
#include "ecc/eccp.h"
#include "bignum/bnu.h"
#include "frame/constant_time_words.h"
#include "modular/mod_order.h"

/* ---- checks ---- */

/* A verdict on secret keys (in range or not) made public: the call's status depends on it. */
static bool verdict(uint32_t mask) { return mask != 0; }

static bool bnValid(const _cpBigNum* pBN) { return BN_VALID(BN_STATE(pBN)); }

/* The context of a signature: null, id, and no curve set (qelStsContextMatchErr). */
static QelStatusCode signContext(_cpGFpEC* pEC, _cpGFpEC** ppRec)
{
    QelStatusCode sts = eccpRecord(pEC, ppRec);
    if (sts == qelStsNoErr && !(*ppRec)->subgroup)
        sts = qelStsContextMatchErr;
    return sts;
}

/* Magnitude of a public number below n: by word count, then from the top word. */
static bool belowOrder(const _cpBigNum* v, const gsModEngine* oe)
{
    if (v->size != oe->modLen)
        return v->size < oe->modLen;
    return cpOrderSameLen_BNU(v->number, oe->pModulus, oe->modLen) < 0;
}

/* All ones when the secret scalar of `len` words lies below n (and, with nonZero, above 0); a
 * scalar of more words than n is refused by its length, which is public. */
uint32_t eccpScalarInRange(const uint32_t* k, int len, bool nonZero, const gsModEngine* oe)
{
    const int n = oe->modLen;
    if (len > n)
        return 0;
    uint32_t ok = cpCtLessWordsZx(k, len, oe->pModulus, n);
    if (nonZero)
        ok &= ~cpCtIsZeroWords(k, len);
    return ok;
}

/* The stored ephemeral scalar: its slot holds maxOrderLen words; words above orderLen (a key
 * stored for a longer order) count as not below n. */
static uint32_t storedScalarInRange(const _cpGFpEC* ec)
{
    const gsModEngine* oe = ec->pOrderEngine;
    const int n = oe->modLen;
    const uint32_t* k = ec->pPrivateE;
    const int slot = gfecMaxOrderLen(ec);
    return eccpScalarInRange(k, n, true, oe) & cpCtIsZeroWords(k + n, slot - n);
}

/* An output state: room·32 below orderBits → qelStsRangeErr. */
static bool roomFits(const _cpBigNum* pBN, const _cpGFpEC* ec) { return 32 * BN_STATE(pBN)->room >= ec->orderBits; }

/* ---- working values: orderLen-word numbers below n in the field's pool elements ---- */

struct Work {
    gsModEngine* fe;
    gsModEngine* oe;
    int n;       /* orderLen */
    int count;   /* elements taken */
    uint32_t* base;
    uint32_t* at(int i) const { return base + (size_t)i * fe->peLen; }
};

static Work takeWork(_cpGFpEC* ec, int count)
{
    Work w = {gfecEngine(ec), ec->pOrderEngine, ec->pOrderEngine->modLen, count, NULL};
    w.base = gsPoolTake(w.fe, count);
    memset(w.base, 0, 4 * (size_t)count * w.fe->peLen);
    return w;
}
static void releaseWork(Work& w)
{
    cpCtWipe(w.base, 4 * (size_t)w.count * w.fe->peLen);
    gsPoolRelease(w.fe, w.count);
    gsPoolWipeFree(w.oe);
}

/* dst (n words) := the low words of a number known to fit. */
static void load(uint32_t* dst, const uint32_t* src, int len, int n)
{
    memset(dst, 0, 4 * (size_t)n);
    memcpy(dst, src, 4 * (size_t)(len < n ? len : n));
}

/* r (n words) := x mod n for a field value x in Montgomery form; t: elemLen + 1 words of work.
 * When x fits the order's words this is one Montgomery product in and one out of the order
 * engine (x < 2^(32·orderLen) = R, so x·R^2·R^-1 is reduced by the product), uniform in x; a
 * field longer than the order divides (x of k·G is public: only its timing under a shorter
 * order reads it). */
static void xModOrder(uint32_t* r, const uint32_t* xMont, uint32_t* t, const Work& w)
{
    const int len = w.fe->modLen;
    w.fe->method->decode(t, xMont, w.fe);
    if (len <= w.n) {
        uint32_t one[ECCP_MAX_ORDER_WORDS] = {1};
        load(r, t, len, w.n);
        w.oe->method->encode(r, r, w.oe);
        w.oe->method->mul(r, r, one, w.oe);
        return;
    }
    const int rem = cpDiv_BNU32(NULL, NULL, t, len, w.oe->pModulus, w.n);
    load(r, t, rem, w.n);
}

/* r = a - b mod n, for a, b below n, in constant time. */
static void subMod(uint32_t* r, const uint32_t* a, const uint32_t* b, const gsModEngine* oe)
{
    const uint32_t borrow = cpSub_BNU(r, a, b, oe->modLen);
    cpCtAddIfMask(r, cpCtMaskFromBit32(borrow), oe->pModulus, oe->modLen);
}

/* r = a + b mod n, for a, b below n, in constant time; t: n words. */
static void addMod(uint32_t* r, const uint32_t* a, const uint32_t* b, const gsModEngine* oe, uint32_t* t)
{
    const uint32_t carry = cpAdd_BNU(r, a, b, oe->modLen);
    cpCtSubIfAtLeast(r, carry, oe->pModulus, oe->modLen, t);
}

/* r = a·b mod n for plain a, b below n. */
static void mulMod(uint32_t* r, const uint32_t* a, const uint32_t* b, gsModEngine* oe)
{
    oe->method->encode(r, a, oe);
    oe->method->mul(r, r, b, oe);
}

/* The signature into the two states (room checked), sign positive, size trimmed. */
static void writeSignature(_cpBigNum* pSignR, _cpBigNum* pSignS, const uint32_t* r, const uint32_t* s, int n)
{
    _cpBigNum* out[] = {BN_STATE(pSignR), BN_STATE(pSignS)};
    const uint32_t* val[] = {r, s};
    for (int i = 0; i < 2; i++) {
        memset(out[i]->number, 0, 4 * (size_t)out[i]->room);
        memcpy(out[i]->number, val[i], 4 * (size_t)n);
        out[i]->size = cpCtTrimLen(val[i], n);
        out[i]->sign = qelBigNumPositive;
    }
}

/* ---- DSA and Nyberg-Rueppel with the stored ephemeral pair ---- */

/* The checks the two share after the context and the private key: digest (DSA: its sign), the
 * outputs and their rooms, then (DSA) the digest below n. */
static QelStatusCode signChecks(const _cpBigNum* pMsgDigest, const _cpBigNum* pRegPrivate, _cpBigNum* pSignR,
                                _cpBigNum* pSignS, _cpGFpEC* pEC, bool dsa, _cpGFpEC** ppRec)
{
    _cpGFpEC* ec;
    QelStatusCode sts = signContext(pEC, &ec);
    if (sts != qelStsNoErr)
        return sts;
    if (!pRegPrivate)
        return qelStsNullPtrErr;
    if (!bnValid(pRegPrivate))
        return qelStsContextMatchErr;
    if (!pMsgDigest)
        return qelStsNullPtrErr;
    if (!bnValid(pMsgDigest))
        return qelStsContextMatchErr;
    const _cpBigNum* e = BN_STATE(pMsgDigest);
    if (dsa && BN_NEGATIVE(e))
        return qelStsMessageErr;
    if (!pSignR || !pSignS)
        return qelStsNullPtrErr;
    if (!bnValid(pSignR) || !bnValid(pSignS))
        return qelStsContextMatchErr;
    if (!roomFits(pSignR, ec) || !roomFits(pSignS, ec))
        return qelStsRangeErr;
    if (!belowOrder(e, ec->pOrderEngine))
        return qelStsMessageErr;
    /* the keys: d below n, the stored k in 0 < k < n */
    const _cpBigNum* d = BN_STATE(pRegPrivate);
    if (!verdict(eccpScalarInRange(d->number, d->size, false, ec->pOrderEngine)))
        return qelStsIvalidPrivateKey;
    if (!verdict(storedScalarInRange(ec)))
        return qelStsEphemeralKeyErr;
    *ppRec = ec;
    return qelStsNoErr;
}

uint32_t eccpSignDSACore(uint32_t* pR, uint32_t* pS, const uint32_t* pE, const uint32_t* pD, int dLen, _cpGFpEC* ec)
{
    Work w = takeWork(ec, 6);
    uint32_t *r = w.at(0), *s = w.at(1), *k = w.at(2), *dv = w.at(3), *h = w.at(4), *t = w.at(5);
    xModOrder(r, ec->pPublicE, t, w);
    load(k, ec->pPrivateE, w.n, w.n);
    load(dv, pD, dLen, w.n);
    load(h, pE, w.n, w.n);
    gsModSignCore(s, k, dv, r, h, w.oe, t);
    const uint32_t ok = ~cpCtIsZeroWords(r, w.n) & ~cpCtIsZeroWords(s, w.n);
    memcpy(pR, r, 4 * (size_t)w.n);
    memcpy(pS, s, 4 * (size_t)w.n);
    releaseWork(w);
    return ok;
}

QelStatusCode qelsECCPSignDSA(const _cpBigNum* pMsgDigest, const _cpBigNum* pRegPrivate, _cpBigNum* pSignR,
                              _cpBigNum* pSignS, _cpGFpEC* pEC)
{
    _cpGFpEC* ec;
    QelStatusCode sts = signChecks(pMsgDigest, pRegPrivate, pSignR, pSignS, pEC, true, &ec);
    if (sts != qelStsNoErr)
        return sts;
    const int n = ec->pOrderEngine->modLen;
    uint32_t e[ECCP_MAX_ORDER_WORDS], r[ECCP_MAX_ORDER_WORDS], s[ECCP_MAX_ORDER_WORDS];
    load(e, BN_STATE(pMsgDigest)->number, BN_STATE(pMsgDigest)->size, n);
    const _cpBigNum* d = BN_STATE(pRegPrivate);
    /* a zero r or s: the stored pair is unusable */
    if (!verdict(eccpSignDSACore(r, s, e, d->number, d->size, ec)))
        return qelStsEphemeralKeyErr;
    writeSignature(pSignR, pSignS, r, s, n);
    return qelStsNoErr;
}

uint32_t eccpSignNRCore(uint32_t* pR, uint32_t* pS, const uint32_t* pE, const uint32_t* pD, int dLen, _cpGFpEC* ec)
{
    Work w = takeWork(ec, 5);
    uint32_t *r = w.at(0), *s = w.at(1), *k = w.at(2), *dv = w.at(3), *t = w.at(4);
    xModOrder(r, ec->pPublicE, t, w);
    load(t, pE, w.n, w.n);
    addMod(r, r, t, w.oe, s); /* r = x1 + e */
    load(k, ec->pPrivateE, w.n, w.n);
    load(dv, pD, dLen, w.n);
    mulMod(t, dv, r, w.oe);
    subMod(s, k, t, w.oe); /* s = k - d·r */
    /* s = 0 never verifies */
    const uint32_t ok = ~cpCtIsZeroWords(r, w.n) & ~cpCtIsZeroWords(s, w.n);
    memcpy(pR, r, 4 * (size_t)w.n);
    memcpy(pS, s, 4 * (size_t)w.n);
    releaseWork(w);
    return ok;
}

QelStatusCode qelsECCPSignNR(const _cpBigNum* pMsgDigest, const _cpBigNum* pRegPrivate, _cpBigNum* pSignR,
                             _cpBigNum* pSignS, _cpGFpEC* pEC)
{
    _cpGFpEC* ec;
    QelStatusCode sts = signChecks(pMsgDigest, pRegPrivate, pSignR, pSignS, pEC, false, &ec);
    if (sts != qelStsNoErr)
        return sts;
    const int n = ec->pOrderEngine->modLen;
    uint32_t e[ECCP_MAX_ORDER_WORDS], r[ECCP_MAX_ORDER_WORDS], s[ECCP_MAX_ORDER_WORDS];
    load(e, BN_STATE(pMsgDigest)->number, BN_STATE(pMsgDigest)->size, n); /* the magnitude */
    const _cpBigNum* d = BN_STATE(pRegPrivate);
    if (!verdict(eccpSignNRCore(r, s, e, d->number, d->size, ec)))
        return qelStsEphemeralKeyErr;
    writeSignature(pSignR, pSignS, r, s, n);
    return qelStsNoErr;
}

/* ---- SM2 ---- */

uint32_t eccpSignSM2Core(uint32_t* pR, uint32_t* pS, const uint32_t* pE, const uint32_t* pD, int dLen,
                         const uint32_t* pK, int kLen, _cpGFpEC* ec)
{
    gsModEngine* oe = ec->pOrderEngine;
    Work w = takeWork(ec, 7);
    uint32_t *r = w.at(0), *s = w.at(1), *kv = w.at(2), *dv = w.at(3), *u = w.at(4), *t = w.at(5), *x = w.at(6);
    load(kv, pK, kLen, w.n);
    load(dv, pD, dLen, w.n);
    /* (1 + d)^-1 in Montgomery form; d = n - 1 gives u = n, whose inverse comes out 0 */
    cpInc_BNU(u, dv, w.n, 1);
    uint32_t ok = ~cpCtEqualWords(u, oe->pModulus, w.n);
    cpCtSelectWords32(u, ok, u, dv, w.n); /* any value below n in its place */
    gsModInvPrime(u, u, oe);
    /* k·G in a pool point: the stored ephemeral pair stays as it is. With 0 < k < n the
     * product is finite, which its flags would say only after a look at the secret Z. */
    uint32_t* block = gfecPoolTake(ec, 1);
    _cpGFpECPoint P = {GFPEC_POINT_ID, 0, gfecElemLen(ec), block};
    gfec_MulBasePoint(&P, kv, w.n, ec, ec->pScratch);
    P.flags = ecPointFlagFinite;
    gfec_GetPoint(x, NULL, &P, ec);
    cpCtWipe(block, 4 * (size_t)ec->pointLen);
    gfecPoolRelease(ec, 1);
    xModOrder(r, x, t, w);
    load(s, pE, w.n, w.n);
    addMod(r, r, s, oe, t);  /* r = e + x1 */
    addMod(s, r, kv, oe, t); /* r + k, zero for k = n - r */
    ok &= ~cpCtIsZeroWords(r, w.n) & ~cpCtIsZeroWords(s, w.n);
    mulMod(t, r, dv, oe);         /* r·d */
    subMod(t, kv, t, oe);         /* k - r·d */
    oe->method->mul(s, t, u, oe); /* (1 + d)^-1 (k - r·d) */
    ok &= ~cpCtIsZeroWords(s, w.n);
    memcpy(pR, r, 4 * (size_t)w.n);
    memcpy(pS, s, 4 * (size_t)w.n);
    releaseWork(w);
    return ok;
}

QelStatusCode qelsECCPSignSM2(const _cpBigNum* pMsgDigest, const _cpBigNum* pRegPrivate, const _cpBigNum* pEphPrivate,
                              _cpBigNum* pSignR, _cpBigNum* pSignS, _cpGFpEC* pEC)
{
    _cpGFpEC* ec;
    QelStatusCode sts = signContext(pEC, &ec);
    if (sts != qelStsNoErr)
        return sts;
    if (!pRegPrivate || !pEphPrivate)
        return qelStsNullPtrErr;
    if (!bnValid(pRegPrivate) || !bnValid(pEphPrivate))
        return qelStsContextMatchErr;
    if (!pMsgDigest)
        return qelStsNullPtrErr;
    if (!bnValid(pMsgDigest))
        return qelStsContextMatchErr;
    const _cpBigNum* digest = BN_STATE(pMsgDigest);
    if (BN_NEGATIVE(digest))
        return qelStsMessageErr;
    if (!pSignS || !pSignR)
        return qelStsNullPtrErr;
    if (!bnValid(pSignR) || !bnValid(pSignS))
        return qelStsContextMatchErr;
    if (!roomFits(pSignR, ec) || !roomFits(pSignS, ec))
        return qelStsRangeErr;
    const _cpBigNum* d = BN_STATE(pRegPrivate);
    const _cpBigNum* k = BN_STATE(pEphPrivate);
    gsModEngine* oe = ec->pOrderEngine;
    /* d below n; k in 0 < k < n (k = 0 would give d away) */
    if (!verdict(eccpScalarInRange(d->number, d->size, false, oe) &
                        eccpScalarInRange(k->number, k->size, true, oe)))
        return qelStsIvalidPrivateKey;

    const int n = oe->modLen;
    uint32_t e[ECCP_MAX_ORDER_WORDS], r[ECCP_MAX_ORDER_WORDS], s[ECCP_MAX_ORDER_WORDS];
    {
        /* e in storage of its own: the digest's words and the division's extra word */
        uint32_t t[BN_MAXLEN + 1];
        memcpy(t, digest->number, 4 * (size_t)digest->size);
        const int rem = cpDiv_BNU32(NULL, NULL, t, digest->size, oe->pModulus, n);
        load(e, t, rem, n);
    }
    /* d = n - 1, a zero r or s, or r + k = n */
    if (!verdict(eccpSignSM2Core(r, s, e, d->number, d->size, k->number, k->size, ec)))
        return qelStsErr;
    writeSignature(pSignR, pSignS, r, s, n);
    return qelStsNoErr;
}

/* ---- verification through the curve interface ---- */

/* The stored regular public key as a point record. */
static _cpGFpECPoint storedPublic(_cpGFpEC* ec) { return eccpSlotPoint(ec->pPublic, ec); }

/* The verifications' checks of the context and the digest (null, id, curve; digest null, id). */
static QelStatusCode verifyDigest(const _cpBigNum* pMsgDigest, _cpGFpEC* pEC, _cpGFpEC** ppRec)
{
    QelStatusCode sts = signContext(pEC, ppRec);
    if (sts != qelStsNoErr)
        return sts;
    if (!pMsgDigest)
        return qelStsNullPtrErr;
    return bnValid(pMsgDigest) ? qelStsNoErr : qelStsContextMatchErr;
}

QelStatusCode qelsECCPVerifyDSA(const _cpBigNum* pMsgDigest, const _cpBigNum* pSignR, const _cpBigNum* pSignS,
                                QelECCResult* pResult, _cpGFpEC* pEC)
{
    _cpGFpEC* ec;
    QelStatusCode sts = verifyDigest(pMsgDigest, pEC, &ec);
    if (sts != qelStsNoErr)
        return sts;
    const _cpBigNum* e = BN_STATE(pMsgDigest);
    if (BN_NEGATIVE(e))
        return qelStsMessageErr;
    if (!pResult || !pSignR || !pSignS)
        return qelStsNullPtrErr;
    if (!bnValid(pSignR) || !bnValid(pSignS))
        return qelStsContextMatchErr;
    if (BN_NEGATIVE(BN_STATE(pSignR)) || BN_NEGATIVE(BN_STATE(pSignS)))
        return qelStsRangeErr;
    if (!belowOrder(e, ec->pOrderEngine))
        return qelStsMessageErr;
    const _cpGFpECPoint Q = storedPublic(ec);
    return qelsGFpECVerifyDSA(pMsgDigest, &Q, pSignR, pSignS, pResult, ec, ec->pScratch);
}

QelStatusCode qelsECCPVerifyNR(const _cpBigNum* pMsgDigest, const _cpBigNum* pSignR, const _cpBigNum* pSignS,
                               QelECCResult* pResult, _cpGFpEC* pEC)
{
    _cpGFpEC* ec;
    QelStatusCode sts = verifyDigest(pMsgDigest, pEC, &ec);
    if (sts != qelStsNoErr)
        return sts;
    const _cpBigNum* e = BN_STATE(pMsgDigest);
    if (BN_IS_ZERO(e) || !belowOrder(e, ec->pOrderEngine))
        return qelStsMessageErr;
    if (!pResult || !pSignR || !pSignS)
        return qelStsNullPtrErr;
    if (!bnValid(pSignR) || !bnValid(pSignS))
        return qelStsContextMatchErr;
    /* a negative component is a bad signature here, not a refused call */
    if (BN_NEGATIVE(BN_STATE(pSignR)) || BN_NEGATIVE(BN_STATE(pSignS))) {
        *pResult = qelECCResult_InvalidSignature;
        return qelStsNoErr;
    }
    /* the digest's magnitude, whatever its sign */
    _cpBigNum magnitude = *e;
    magnitude.sign = qelBigNumPositive;
    const _cpGFpECPoint Q = storedPublic(ec);
    return qelsGFpECVerifyNR(&magnitude, &Q, pSignR, pSignS, pResult, ec, ec->pScratch);
}

QelStatusCode qelsECCPVerifySM2(const _cpBigNum* pMsgDigest, const _cpGFpECPoint* pRegPublic, const _cpBigNum* pSignR,
                                const _cpBigNum* pSignS, QelECCResult* pResult, _cpGFpEC* pEC)
{
    _cpGFpEC* ec;
    QelStatusCode sts = verifyDigest(pMsgDigest, pEC, &ec);
    if (sts != qelStsNoErr)
        return sts;
    if (BN_NEGATIVE(BN_STATE(pMsgDigest)))
        return qelStsMessageErr;
    if (!pRegPublic)
        return qelStsNullPtrErr;
    if (!ECP_POINT_VALID(pRegPublic))
        return qelStsContextMatchErr;
    if (pRegPublic->elemLen != gfecElemLen(ec))
        return qelStsOutOfRangeErr;
    if (!pResult || !pSignR || !pSignS)
        return qelStsNullPtrErr;
    if (!bnValid(pSignR) || !bnValid(pSignS))
        return qelStsContextMatchErr;
    if (BN_NEGATIVE(BN_STATE(pSignR)) || BN_NEGATIVE(BN_STATE(pSignS)))
        return qelStsRangeErr;
    return qelsGFpECVerifySM2(pMsgDigest, pRegPublic, pSignR, pSignS, pResult, ec, ec->pScratch);
}
