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
static uint32_t scalarInRange(const uint32_t* k, int len, bool nonZero, const gsModEngine* oe)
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
    return scalarInRange(k, n, true, oe) & cpCtIsZeroWords(k + n, slot - n);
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

/* r (n words) := x mod n for the affine x of the stored point (Montgomery form); t: elemLen + 1
 * words of work. The x of k·G is public. */
static void xModOrder(uint32_t* r, const uint32_t* xMont, uint32_t* t, const Work& w)
{
    const int len = w.fe->modLen;
    w.fe->method->decode(t, xMont, w.fe);
    const int rem = cpDiv_BNU32(NULL, NULL, t, len, w.oe->pModulus, w.n);
    memset(r, 0, 4 * (size_t)w.n);
    memcpy(r, t, 4 * (size_t)(rem < w.n ? rem : w.n));
}

/* dst (n words) := the low words of a number known to fit. */
static void load(uint32_t* dst, const uint32_t* src, int len, int n)
{
    memset(dst, 0, 4 * (size_t)n);
    memcpy(dst, src, 4 * (size_t)(len < n ? len : n));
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
    if (!verdict(scalarInRange(d->number, d->size, false, ec->pOrderEngine)))
        return qelStsIvalidPrivateKey;
    if (!verdict(storedScalarInRange(ec)))
        return qelStsEphemeralKeyErr;
    *ppRec = ec;
    return qelStsNoErr;
}

QelStatusCode qelsECCPSignDSA(const _cpBigNum* pMsgDigest, const _cpBigNum* pRegPrivate, _cpBigNum* pSignR,
                              _cpBigNum* pSignS, _cpGFpEC* pEC)
{
    _cpGFpEC* ec;
    QelStatusCode sts = signChecks(pMsgDigest, pRegPrivate, pSignR, pSignS, pEC, true, &ec);
    if (sts != qelStsNoErr)
        return sts;
    const _cpBigNum* e = BN_STATE(pMsgDigest);
    const _cpBigNum* d = BN_STATE(pRegPrivate);

    Work w = takeWork(ec, 6);
    uint32_t *r = w.at(0), *s = w.at(1), *k = w.at(2), *dv = w.at(3), *h = w.at(4), *t = w.at(5);
    xModOrder(r, ec->pPublicE, t, w);
    if (cpCtIsZeroWords(r, w.n)) {
        sts = qelStsEphemeralKeyErr;
    } else {
        load(k, ec->pPrivateE, w.n, w.n);
        load(dv, d->number, d->size, w.n);
        load(h, e->number, e->size, w.n);
        gsModSignCore(s, k, dv, r, h, w.oe, t);
        if (cpCtIsZeroWords(s, w.n)) /* s is the public output */
            sts = qelStsEphemeralKeyErr;
        else
            writeSignature(pSignR, pSignS, r, s, w.n);
    }
    releaseWork(w);
    return sts;
}

QelStatusCode qelsECCPSignNR(const _cpBigNum* pMsgDigest, const _cpBigNum* pRegPrivate, _cpBigNum* pSignR,
                             _cpBigNum* pSignS, _cpGFpEC* pEC)
{
    _cpGFpEC* ec;
    QelStatusCode sts = signChecks(pMsgDigest, pRegPrivate, pSignR, pSignS, pEC, false, &ec);
    if (sts != qelStsNoErr)
        return sts;
    const _cpBigNum* e = BN_STATE(pMsgDigest); /* its magnitude */
    const _cpBigNum* d = BN_STATE(pRegPrivate);

    Work w = takeWork(ec, 5);
    uint32_t *r = w.at(0), *s = w.at(1), *k = w.at(2), *dv = w.at(3), *t = w.at(4);
    xModOrder(r, ec->pPublicE, t, w);
    load(t, e->number, e->size, w.n);
    addMod(r, r, t, w.oe, s);
    if (cpCtIsZeroWords(r, w.n)) {
        sts = qelStsEphemeralKeyErr;
    } else {
        load(k, ec->pPrivateE, w.n, w.n);
        load(dv, d->number, d->size, w.n);
        mulMod(t, dv, r, w.oe);
        subMod(s, k, t, w.oe);
        /* s = 0 never verifies */
        if (cpCtIsZeroWords(s, w.n))
            sts = qelStsEphemeralKeyErr;
        else
            writeSignature(pSignR, pSignS, r, s, w.n);
    }
    releaseWork(w);
    return sts;
}

/* ---- SM2 ---- */

/* e (n words) := digest mod n; t: digest size + 1 words. The digest is public. */
static void digestModOrder(uint32_t* e, const _cpBigNum* digest, uint32_t* t, const Work& w)
{
    memcpy(t, digest->number, 4 * (size_t)digest->size);
    const int rem = cpDiv_BNU32(NULL, NULL, t, digest->size, w.oe->pModulus, w.n);
    load(e, t, rem, w.n);
    cpCtWipe(t, 4 * (size_t)(digest->size + 1));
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
    if (!verdict(scalarInRange(d->number, d->size, false, oe) &
                        scalarInRange(k->number, k->size, true, oe)))
        return qelStsIvalidPrivateKey;

    /* e in its own storage: the digest's words and the division's extra word */
    uint32_t digestWork[BN_MAXLEN + 1];
    Work w = takeWork(ec, 7);
    uint32_t *r = w.at(0), *s = w.at(1), *kv = w.at(2), *dv = w.at(3), *u = w.at(4), *t = w.at(5), *x = w.at(6);
    load(kv, k->number, k->size, w.n);
    load(dv, d->number, d->size, w.n);
    /* (1 + d)^-1, refused for d = n - 1 */
    cpInc_BNU(u, dv, w.n, 1);
    if (verdict(cpCtEqualWords(u, oe->pModulus, w.n))) {
        sts = qelStsErr;
    } else {
        gsModInvPrime(u, u, oe); /* Montgomery form */
        /* k·G in a pool point: the stored ephemeral pair stays as it is */
        uint32_t* block = gfecPoolTake(ec, 1);
        _cpGFpECPoint P = {GFPEC_POINT_ID, 0, gfecElemLen(ec), block};
        gfec_MulBasePoint(&P, kv, w.n, ec, ec->pScratch);
        gfec_GetPoint(x, NULL, &P, ec);
        cpCtWipe(block, 4 * (size_t)ec->pointLen);
        gfecPoolRelease(ec, 1);
        xModOrder(r, x, t, w);
        digestModOrder(s, digest, digestWork, w);
        addMod(r, r, s, oe, t);                          /* r = e + x1 */
        addMod(s, r, kv, oe, t);                         /* w = r + k */
        if (cpCtIsZeroWords(r, w.n) || verdict(cpCtIsZeroWords(s, w.n))) {
            sts = qelStsErr;
        } else {
            mulMod(t, r, dv, oe);                        /* r·d */
            subMod(t, kv, t, oe);                        /* k - r·d */
            oe->method->mul(s, t, u, oe);                /* (1 + d)^-1 (k - r·d) */
            if (cpCtIsZeroWords(s, w.n))
                sts = qelStsErr;
            else
                writeSignature(pSignR, pSignS, r, s, w.n);
        }
    }
    releaseWork(w);
    return sts;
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
