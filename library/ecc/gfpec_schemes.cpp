/* Arithmetic modulo the order, abscissas of products and the equations of ECDSA, Nyberg-Rueppel
 * and SM2, shared by both curve interfaces. */
#include <string.h>
#include "ecc/gfpec_schemes.h"
#include "bignum/bn_state.h"
#include "frame/constant_time_words.h"
#include "modular/mod_order.h"

/* ---- numbers modulo the order ---- */

void gfec_ReduceOrder(uint32_t* r, const uint32_t* a, int aLen, int aBits, _cpGFpEC* ec)
{
    gsModEngine* oe = ec->pOrderEngine;
    const int orderLen = oe->modLen;
    /* n >= 2^(orderBits - 1), so a < 2^aBits <= n*R: one reduction leaves a/R mod n, and the
     * product with R^2 takes the R back out */
    if (aLen <= 2 * orderLen && aBits <= ec->orderBits - 1 + 32 * orderLen) {
        uint32_t* t = gsPoolTake(oe, 2);
        memcpy(t, a, 4 * (size_t)aLen);
        memset(t + aLen, 0, 4 * (size_t)(2 * orderLen - aLen));
        gs_mont_red(r, t, oe);
        cpCtWipe(t, 4 * (size_t)(2 * orderLen));
        gsPoolRelease(oe, 2);
        gs_mont_mul(r, r, oe->pMontR2, oe);
        gsPoolWipeFree(oe);
        return;
    }
    /* a subgroup far smaller than the field, or a long digest: public values */
    uint32_t t[BN_MAXLEN + 2];
    memcpy(t, a, 4 * (size_t)aLen);
    t[aLen] = 0;
    const int len = cpDiv_BNU32(NULL, NULL, t, aLen, oe->pModulus, orderLen);
    memset(r, 0, 4 * (size_t)orderLen);
    memcpy(r, t, 4 * (size_t)(len < orderLen ? len : orderLen));
    cpCtWipe(t, 4 * (size_t)(aLen + 1));
}

void gfec_DigestModOrder(uint32_t* e, const _cpBigNum* digest, _cpGFpEC* ec)
{
    const int len = BN_LEN(digest);
    gfec_ReduceOrder(e, digest->number, len, 32 * len, ec);
}

/* The one loader of a value below n (gfpec_schemes.h): v := the `len` words at `words`
 * zero-extended, masked. A count below 1 holds no value. */
static uint32_t loadBelowOrder(uint32_t* v, const uint32_t* words, int len, gfecKeyRange range, _cpGFpEC* ec)
{
    const gsModEngine* oe = ec->pOrderEngine;
    const int orderLen = oe->modLen;
    const int low = len < 1 ? 0 : len < orderLen ? len : orderLen;
    memcpy(v, words, 4 * (size_t)low);
    memset(v + low, 0, 4 * (size_t)(orderLen - low));
    uint32_t ok = len < 1 ? 0 : cpCtLessWords(v, oe->pModulus, orderLen);
    if (len > orderLen)
        ok &= cpCtIsZeroWords(words + orderLen, len - orderLen);
    if (range == gfecKeyFromOne)
        ok &= ~cpCtIsZeroWords(v, orderLen);
    for (int i = 0; i < orderLen; i++)
        v[i] &= ok;
    return ok;
}

/* The count of a big number's words that the loader reads: `len`, none where that lies above
 * orderLen. */
static int numberLen(int len, const _cpGFpEC* ec)
{
    return len <= ec->pOrderEngine->modLen ? len : 0;
}

uint32_t gfec_LoadPrivateKey(uint32_t* v, const _cpBigNum* key, gfecKeyRange range, _cpGFpEC* ec)
{
    return loadBelowOrder(v, key->number, numberLen(key->size, ec), range, ec);
}

uint32_t gfec_LoadKeySlot(uint32_t* v, const uint32_t* slot, gfecKeyRange range, _cpGFpEC* ec)
{
    return loadBelowOrder(v, slot, gfecMaxOrderLen(ec), range, ec);
}

uint32_t gfec_LoadPublicNumber(uint32_t* v, const _cpBigNum* bn, _cpGFpEC* ec)
{
    return loadBelowOrder(v, bn->number, numberLen(BN_LEN(bn), ec), gfecKeyFromZero, ec);
}

/* A signature's r and s as orderLen-word numbers; 1 when both lie in 1 .. n - 1 (public). */
static int signatureWords(uint32_t* r, uint32_t* s, const _cpBigNum* R, const _cpBigNum* S, _cpGFpEC* ec)
{
    if (BN_IS_ZERO(R) || BN_IS_ZERO(S))
        return 0;
    return (gfec_LoadPublicNumber(r, R, ec) & gfec_LoadPublicNumber(s, S, ec)) != 0;
}

void gfec_PutNumberMasked(_cpBigNum* bn, const uint32_t* v, int words, uint32_t mask)
{
    const uint32_t size = (uint32_t)cpCtTrimLen(v, words);
    for (int i = 0; i < bn->room; i++)
        bn->number[i] = cpCtSelect32(mask, i < words ? v[i] : 0, bn->number[i]);
    bn->size = (int32_t)cpCtSelect32(mask, size, (uint32_t)bn->size);
    bn->sign = (QelsBigNumSGN)cpCtSelect32(mask, (uint32_t)qelBigNumPositive, (uint32_t)bn->sign);
}

/* ---- points ---- */

/* A point record over coordinates of the pool, read as Jacobian whatever they hold: the affine
 * conversion maps Z = 0 to x = y = 0 over every field, so no branch looks at Z. */
static _cpGFpECPoint jacobianRecord(uint32_t* pData, _cpGFpEC* ec)
{
    _cpGFpECPoint p;
    p.id = GFPEC_POINT_ID;
    p.flags = ecPointFlagFinite;
    p.elemLen = gfecElemLen(ec);
    p.pData = pData;
    return p;
}

/* x = the plain abscissa of the point at pData (0 at infinity); the mask of the point finite. */
static uint32_t plainAbscissa(uint32_t* x, uint32_t* pData, _cpGFpEC* ec)
{
    gsModEngine* fe = gfecEngine(ec);
    const int elemLen = fe->modLen;
    const _cpGFpECPoint p = jacobianRecord(pData, ec);
    const uint32_t finite = ~cpCtIsZeroWords(pData + 2 * elemLen, elemLen);
    gfec_GetPoint(x, NULL, &p, ec);
    fe->method->decode(x, x, fe);
    return finite;
}

void gfec_WipeFreePools(_cpGFpEC* ec)
{
    gfpWipeFreePools(gfecEngine(ec));
    cpCtWipe(ec->pPool, 4 * (size_t)(gfecPoolEnd(ec) - ec->pPool));
}

/* x1 = x(P) mod n for P's Jacobian coordinates (3*elemLen words, whatever flags a record
 * would carry); the mask of P finite. Field pool: what gfec_GetPoint takes, plus 2 elements. */
static uint32_t abscissaModOrder(uint32_t* x1, const uint32_t* pData, _cpGFpEC* ec)
{
    gsModEngine* fe = gfecEngine(ec);
    const int elemLen = fe->modLen;
    uint32_t* x = gsPoolTake(fe, 1);
    const uint32_t finite = plainAbscissa(x, (uint32_t*)pData, ec);
    gfec_ReduceOrder(x1, x, elemLen, fe->modBitLen, ec);
    cpCtWipe(x, 4 * (size_t)elemLen);
    gsPoolRelease(fe, 1);
    return finite;
}

/* x1 = x(k*G) mod n for a k of orderLen words below n; the mask of k*G finite. Borrows one
 * point of the point pool (wiped). */
static uint32_t ephemeralAbscissa(uint32_t* x1, const uint32_t* k, _cpGFpEC* ec, uint8_t* scratch)
{
    uint32_t* data = gfecPoolTake(ec, 1);
    _cpGFpECPoint t = jacobianRecord(data, ec);
    gfec_MulBasePoint(&t, k, ec->pOrderEngine->modLen, ec, scratch);
    const uint32_t finite = abscissaModOrder(x1, data, ec);
    cpCtWipe(data, 4 * (size_t)ec->pointLen);
    gfecPoolRelease(ec, 1);
    gfec_WipeFreePools(ec);
    return finite;
}

uint32_t gfec_SharedAbscissa(uint32_t* x, const uint32_t* s, const _cpGFpECPoint* Q, _cpGFpEC* ec,
                             uint8_t* scratch)
{
    uint32_t* data = gfecPoolTake(ec, 1);
    _cpGFpECPoint t = jacobianRecord(data, ec);
    gfec_MulPoint(&t, Q, s, ec->pOrderEngine->modLen, ec, scratch);
    const uint32_t finite = plainAbscissa(x, data, ec);
    cpCtWipe(data, 4 * (size_t)ec->pointLen);
    gfecPoolRelease(ec, 1);
    gfec_WipeFreePools(ec);
    return finite;
}

/* 1 when Q is a finite point that satisfies the curve equation (a peer's key before use). */
static int isPeerPoint(const _cpGFpECPoint* Q, _cpGFpEC* ec)
{
    const int elemLen = gfecElemLen(ec);
    return !gsIsZeroWords(Q->pData + 2 * elemLen, elemLen) && gfec_IsPointOnCurve(Q, ec);
}

int gfec_BelowOrder(const _cpBigNum* v, const _cpGFpEC* ec)
{
    const gsModEngine* oe = ec->pOrderEngine;
    return cpCmp_BNU(v->number, BN_LEN(v), oe->pModulus,
                     cpTrimLen_BNU(oe->pModulus, oe->modLen)) < 0;
}

/* ---- signing ---- */

gfecSignMasks gfec_SignDSA_core(uint32_t* r, uint32_t* s, const uint32_t* e, const uint32_t* d, const uint32_t* k,
                                const uint32_t* x1, _cpGFpEC* ec)
{
    gsModEngine* oe = ec->pOrderEngine;
    const int orderLen = oe->modLen;
    uint32_t work[GFEC_MAX_ORDER_LEN];
    memcpy(r, x1, 4 * (size_t)orderLen);
    const uint32_t inverted = gsModSignCore(s, k, d, r, e, oe, work);
    return {inverted, ~cpCtIsZeroWords(r, orderLen) & ~cpCtIsZeroWords(s, orderLen)};
}

gfecSignMasks gfec_SignNR_core(uint32_t* r, uint32_t* s, const uint32_t* e, const uint32_t* d, const uint32_t* k,
                               const uint32_t* x1, _cpGFpEC* ec)
{
    gsModEngine* oe = ec->pOrderEngine;
    const int orderLen = oe->modLen;
    uint32_t dr[GFEC_MAX_ORDER_LEN];
    gs_mont_add(r, x1, e, oe);
    gs_mont_encode(dr, d, oe);
    gs_mont_mul(dr, dr, r, oe);
    gs_mont_sub(s, k, dr, oe);
    cpCtWipe(dr, sizeof dr);
    gsPoolWipeFree(oe);
    return {~0u, ~cpCtIsZeroWords(r, orderLen) & ~cpCtIsZeroWords(s, orderLen)};
}

gfecSignMasks gfec_SignSM2_core(uint32_t* r, uint32_t* s, const uint32_t* e, const uint32_t* d, const uint32_t* k,
                                const uint32_t* x1, _cpGFpEC* ec)
{
    gsModEngine* oe = ec->pOrderEngine;
    const int orderLen = oe->modLen;
    uint32_t w[GFEC_MAX_ORDER_LEN], t[GFEC_MAX_ORDER_LEN], u[GFEC_MAX_ORDER_LEN];
    gs_mont_add(r, e, x1, oe);
    gs_mont_add(w, r, k, oe);
    const uint32_t usable = ~cpCtIsZeroWords(r, orderLen) & ~cpCtIsZeroWords(w, orderLen);
    gs_mont_encode(t, r, oe);
    gs_mont_mul(t, t, d, oe);                         /* r d */
    gs_mont_sub(w, k, t, oe);                         /* k - r d */
    cpInc_BNU(u, d, orderLen, 1);                     /* 1 + d, n at the most */
    const uint32_t inverted = gsModInvPrime(t, u, oe); /* (1 + d)^-1 R */
    gs_mont_mul(s, t, w, oe);
    cpCtWipe(w, sizeof w);
    cpCtWipe(t, sizeof t);
    cpCtWipe(u, sizeof u);
    gsPoolWipeFree(oe);
    return {inverted, usable & ~cpCtIsZeroWords(s, orderLen)};
}

QelStatusCode gfec_FinishSigning(const gfecSigning& w, uint32_t dOk, uint32_t kOk, QelStatusCode kSts,
                                 gfecSignMasks m, QelStatusCode unusableSts, _cpBigNum* pR, _cpBigNum* pS,
                                 _cpGFpEC* ec)
{
    const int orderLen = ec->pOrderEngine->modLen;
    const uint32_t done = dOk & kOk & m.inverted & m.usable;
    gfec_PutNumberMasked(BN_STATE(pR), w.r, orderLen, done);
    gfec_PutNumberMasked(BN_STATE(pS), w.s, orderLen, done);
    uint32_t sts = cpCtSelect32(m.usable, (uint32_t)qelStsNoErr, (uint32_t)unusableSts);
    sts = cpCtSelect32(m.inverted, sts, (uint32_t)qelStsErr);
    sts = cpCtSelect32(kOk, sts, (uint32_t)kSts);
    sts = cpCtSelect32(dOk, sts, (uint32_t)qelStsIvalidPrivateKey);
    return (QelStatusCode)sts;
}

QelStatusCode gfec_SignWithEphemeral(gfecSignCore core, gfecKeyNMinus1 keyNMinus1, gfecSigning& w, uint32_t keysOk,
                                     _cpBigNum* pR, _cpBigNum* pS, _cpGFpEC* ec, uint8_t* scratch)
{
    const gsModEngine* oe = ec->pOrderEngine;
    const int orderLen = oe->modLen;
    uint32_t notNMinus1 = ~0u;
    if (keyNMinus1 != gfecKeyNMinus1Signs) {
        cpInc_BNU(w.r, w.d, orderLen, 1); /* d < n: no carry out */
        notNMinus1 = ~cpCtEqualWords(w.r, oe->pModulus, orderLen);
    }
    if (keyNMinus1 == gfecKeyNMinus1IsBadKey)
        keysOk &= notNMinus1;
    ephemeralAbscissa(w.x1, w.k, ec, scratch);
    gfecSignMasks m = core(w.r, w.s, w.e, w.d, w.k, w.x1, ec);
    if (keyNMinus1 == gfecKeyNMinus1HasNoInverse)
        m.inverted &= notNMinus1;
    return gfec_FinishSigning(w, keysOk, keysOk, qelStsIvalidPrivateKey, m, qelStsErr, pR, pS, ec);
}

/* ---- key pairs ---- */

int gfec_KeyPairVerdict(const uint32_t* d, const _cpGFpECPoint* Q, _cpGFpEC* ec, uint8_t* scratch)
{
    const gsModEngine* oe = ec->pOrderEngine;
    const int elemLen = gfecElemLen(ec);
    if (gsIsZeroWords(Q->pData + 2 * elemLen, elemLen))
        return qelECCResult_PointAtInfinity;
    /* on the curve first: a point of a twist can pass the order test too */
    if (!gfec_IsPointOnCurve(Q, ec))
        return qelECCResult_InvalidPublicKey;
    uint32_t* data = gfecPoolTake(ec, 1);
    _cpGFpECPoint t = {GFPEC_POINT_ID, 0, elemLen, data};
    int result = qelECCResult_Valid;
    gfec_MulPoint(&t, Q, oe->pModulus, oe->modLen, ec, scratch);
    if (!gsIsZeroWords(data + 2 * elemLen, elemLen)) {
        result = qelECCResult_InvalidPublicKey;
    } else if (d) {
        gfec_MulBasePoint(&t, d, oe->modLen, ec, scratch);
        result = (int)cpCtSelect32(gfec_ComparePoint_sscm(&t, Q, ec), (uint32_t)qelECCResult_Valid,
                                   (uint32_t)qelECCResult_InvalidKeyPair);
    }
    cpCtWipe(data, 4 * (size_t)ec->pointLen);
    gfecPoolRelease(ec, 1);
    gfec_WipeFreePools(ec);
    return result;
}

/* ---- verification ---- */

/* v = x(u1 G + u2 Q) mod n; 0 when that point is at infinity. */
static int jointAbscissa(uint32_t* v, const uint32_t* u1, const uint32_t* u2, const _cpGFpECPoint* Q,
                         _cpGFpEC* ec, uint8_t* scratch)
{
    const int orderLen = ec->pOrderEngine->modLen;
    uint32_t* data = gfecPoolTake(ec, 1);
    _cpGFpECPoint p = jacobianRecord(data, ec);
    gfec_BasePointProduct(&p, u1, orderLen, Q, u2, orderLen, ec, scratch);
    const uint32_t finite = abscissaModOrder(v, data, ec);
    gfecPoolRelease(ec, 1);
    return finite != 0;
}

static int verdict(const uint32_t* a, const uint32_t* b, int orderLen)
{
    return memcmp(a, b, 4 * (size_t)orderLen) == 0 ? qelECCResult_Valid : qelECCResult_InvalidSignature;
}

int gfec_VerifyDSA_core(const uint32_t* e, const uint32_t* r, const uint32_t* s, const _cpGFpECPoint* Q,
                        _cpGFpEC* ec, uint8_t* scratch)
{
    gsModEngine* oe = ec->pOrderEngine;
    const int orderLen = oe->modLen;
    uint32_t w[GFEC_MAX_ORDER_LEN], u1[GFEC_MAX_ORDER_LEN], u2[GFEC_MAX_ORDER_LEN], v[GFEC_MAX_ORDER_LEN];
    if (!gs_mont_inv(w, s, oe)) /* s^-1 R; none for an s that shares a factor with n */
        return qelECCResult_InvalidSignature;
    gs_mont_mul(u1, w, e, oe);
    gs_mont_mul(u2, w, r, oe);
    if (!jointAbscissa(v, u1, u2, Q, ec, scratch))
        return qelECCResult_InvalidSignature;
    return verdict(v, r, orderLen);
}

int gfec_VerifyNR_core(const uint32_t* e, const uint32_t* r, const uint32_t* s, const _cpGFpECPoint* Q,
                       _cpGFpEC* ec, uint8_t* scratch)
{
    gsModEngine* oe = ec->pOrderEngine;
    const int orderLen = oe->modLen;
    uint32_t v[GFEC_MAX_ORDER_LEN];
    if (!jointAbscissa(v, s, r, Q, ec, scratch))
        return qelECCResult_InvalidSignature;
    gs_mont_sub(v, r, v, oe); /* r - x mod n: the digest when the signature holds */
    return verdict(v, e, orderLen);
}

int gfec_VerifySM2_core(const uint32_t* e, const uint32_t* r, const uint32_t* s, const _cpGFpECPoint* Q,
                        _cpGFpEC* ec, uint8_t* scratch)
{
    gsModEngine* oe = ec->pOrderEngine;
    const int orderLen = oe->modLen;
    uint32_t t[GFEC_MAX_ORDER_LEN], v[GFEC_MAX_ORDER_LEN];
    gs_mont_add(t, r, s, oe);
    if (gsIsZeroWords(t, orderLen) || !jointAbscissa(v, s, t, Q, ec, scratch))
        return qelECCResult_InvalidSignature;
    gs_mont_add(v, e, v, oe);
    return verdict(v, r, orderLen);
}

int gfec_VerifyVerdict(gfecVerifyCore core, const _cpBigNum* digest, const _cpGFpECPoint* Q, const _cpBigNum* R,
                       const _cpBigNum* S, _cpGFpEC* ec, uint8_t* scratch)
{
    uint32_t e[GFEC_MAX_ORDER_LEN], r[GFEC_MAX_ORDER_LEN], s[GFEC_MAX_ORDER_LEN];
    if (!signatureWords(r, s, R, S, ec) || !isPeerPoint(Q, ec))
        return qelECCResult_InvalidSignature;
    gfec_DigestModOrder(e, digest, ec);
    return core(e, r, s, Q, ec, scratch);
}
