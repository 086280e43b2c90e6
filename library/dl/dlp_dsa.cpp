/* DSA signatures over a DL context.
 *
 * Signing: r = (G^k mod P) mod R from the stored pair (k, G^k), s = k^-1 (H + x r) mod R. k and x
 * are secrets: the signing equation runs in fixed time on the R engine (mod_order.h) and the
 * range tests read every word; the verdict that refuses x or k is public, named so at its value
 * just before its branch (cpCtDeclassify32). Nothing makes R prime: a k without an inverse modulo
 * R gives qelStsErr, never a signature, chosen by mask like the signature it withholds.
 * Verification handles public values only: s is inverted by the variable-time inverse, which
 * works for any odd R (an s without an inverse is no signature), and the two exponentiations
 * modulo P run on up to two threads, each with its own engine and window table. */
#include <string.h>
#include <omp.h>
#include "dl/dlp_internal.h"
#include "modular/mod_exp.h"
#include "modular/mod_order.h"
#include "frame/constant_time_words.h"

/* dst (n words) = the low n words of bn's value, zero-extended: its value when it fits. */
static void widen(uint32_t* dst, const _cpBigNum* bn, int n)
{
    const int len = bn->size < n ? bn->size : n;
    memcpy(dst, bn->number, 4 * (size_t)len);
    memset(dst + len, 0, 4 * (size_t)(n - len));
}

/* H = the digest reduced modulo R, over R's words in h. R is set in Rbn. */
static void reduceDigest(uint32_t* h, const _cpBigNum* digest, _cpBigNum* H, const _cpBigNum* Rbn, int n)
{
    qelsMod_BN(digest, Rbn, H);
    widen(h, H, n);
}

/* R as a big number in bn. */
static void setR(_cpBigNum* bn, const gsModEngine* eR)
{
    qelsSet_BN(qelBigNumPositive, eR->modLen, eR->pModulus, bn);
}

/* r = (value of the Montgomery form m modulo P) mod R into rOut (n words of R); x is work of
 * P's modLen + 1 words. */
static void reduceModR(uint32_t* rOut, const uint32_t* m, const _cpDLP* ctx, uint32_t* x)
{
    gsModEngine* eP = ctx->pEngP0;
    const gsModEngine* eR = ctx->pEngR;
    eP->method->decode(x, m, eP);
    const int len = cpDiv_BNU32(NULL, NULL, x, eP->modLen, eR->pModulus, eR->modLen);
    memcpy(rOut, x, 4 * (size_t)len);
    memset(rOut + len, 0, 4 * (size_t)(eR->modLen - len));
}

/* A result of n words into a caller's big number under a mask (left as it is without it):
 * positive, normalised in fixed time, the rest of its room cleared. */
static void putResult(_cpBigNum* bn, const uint32_t* v, int n, uint32_t mask)
{
    const uint32_t len = (uint32_t)cpCtTrimLen(v, n);
    for (int i = 0; i < bn->room; i++)
        bn->number[i] = cpCtSelect32(mask, i < n ? v[i] : 0, bn->number[i]);
    bn->size = (int32_t)cpCtSelect32(mask, len, (uint32_t)bn->size);
    bn->sign = (QelsBigNumSGN)cpCtSelect32(mask, (uint32_t)qelBigNumPositive, (uint32_t)bn->sign);
}

QelStatusCode qelsDLPSignDSA(const _cpBigNum* pMsgDigest, const _cpBigNum* pPrvKey, _cpBigNum* pSignR,
                             _cpBigNum* pSignS, _cpDLP* pCtx)
{
    QelStatusCode sts = dlpCheckComplete(pCtx);
    if (sts != qelStsNoErr)
        return sts;
    _cpDLP* ctx = DLP_STATE(pCtx);
    if ((sts = dlpCheckBN(pMsgDigest)) != qelStsNoErr)
        return sts;
    const _cpBigNum* D = BN_STATE(pMsgDigest);
    if (BN_NEGATIVE(D) || BN_IS_ZERO(D))
        return qelStsMessageErr;
    if ((sts = dlpCheckBN(pPrvKey)) != qelStsNoErr)
        return sts;
    const _cpBigNum* x = BN_STATE(pPrvKey);

    gsModEngine* eR = ctx->pEngR;
    const int n = eR->modLen;
    BigNumList* list = dlpList(ctx);
    _cpBigNum* T1 = cpBigNumListGet(&list);
    _cpBigNum* T2 = cpBigNumListGet(&list);
    _cpBigNum* T3 = cpBigNumListGet(&list);
    _cpBigNum* T4 = cpBigNumListGet(&list);
    _cpBigNum* T5 = cpBigNumListGet(&list);

    /* 0 < x < R, read over R's words in fixed time (and any words its size counts above them,
     * which must be zero) */
    const uint32_t* R = eR->pModulus;
    uint32_t* xw = T1->buffer;
    widen(xw, x, n);
    if (BN_NEGATIVE(x) ||
        !cpCtDeclassify32(~cpCtIsZeroWords(xw, n) & cpCtLessWords(xw, R, n) & dlpZeroFrom(x, n))) {
        dlpWipeScratch(ctx);
        return qelStsIvalidPrivateKey;
    }
    if ((sts = dlpCheckBN(pSignR)) != qelStsNoErr || (sts = dlpCheckBN(pSignS)) != qelStsNoErr)
        goto wipe;
    {
        _cpBigNum* sigR = BN_STATE(pSignR);
        _cpBigNum* sigS = BN_STATE(pSignS);
        if (32 * sigR->room < ctx->bitSizeR || 32 * sigS->room < ctx->bitSizeR) {
            sts = qelStsRangeErr;
            goto wipe;
        }

        /* the per-signature k: 0 < k < R, in fixed time */
        const _cpBigNum* k = ctx->pKeyX;
        uint32_t* kw = T2->buffer;
        widen(kw, k, n);

        /* r from the stored G^k */
        uint32_t* r = T3->buffer;
        uint32_t* h = T4->buffer;
        widen(T3->number, ctx->pKeyY, ctx->pEngP0->modLen);
        reduceModR(r, T3->number, ctx, T4->number);
        if (BN_NEGATIVE(k) ||
            !cpCtDeclassify32(~cpCtIsZeroWords(kw, n) & cpCtLessWords(kw, R, n) & dlpZeroFrom(k, n)) ||
            gsIsZeroWords(r, n)) {
            sts = qelStsEphemeralKeyErr;
            goto wipe;
        }
        setR(T4, eR);
        reduceDigest(h, D, T5, T4, n);

        uint32_t* s = T2->number;
        const uint32_t inverted = gsModSignCore(s, kw, xw, r, h, eR, T1->number);
        /* a k without an inverse (qelStsErr), then s = 0 (qelStsEphemeralKeyErr) */
        const uint32_t sNonZero = ~cpCtIsZeroWords(s, n);
        uint32_t verdict = cpCtSelect32(sNonZero, (uint32_t)qelStsNoErr, (uint32_t)qelStsEphemeralKeyErr);
        verdict = cpCtSelect32(inverted, verdict, (uint32_t)qelStsErr);
        putResult(sigR, r, n, inverted & sNonZero);
        putResult(sigS, s, n, inverted & sNonZero);
        sts = (QelStatusCode)verdict;
    }
wipe:
    /* x, k, k^-1, G^k and every product of them, in the list and in the pools */
    dlpWipeScratch(ctx);
    return sts;
}

QelStatusCode qelsDLPVerifyDSA(const _cpBigNum* pMsgDigest, const _cpBigNum* pSignR, const _cpBigNum* pSignS,
                               QelDLPResult* pResult, _cpDLP* pCtx)
{
    if (!pCtx || !pResult)
        return qelStsNullPtrErr;
    QelStatusCode sts = dlpCheckComplete(pCtx);
    if (sts != qelStsNoErr)
        return sts;
    _cpDLP* ctx = DLP_STATE(pCtx);
    if ((sts = dlpCheckBN(pMsgDigest)) != qelStsNoErr)
        return sts;
    const _cpBigNum* D = BN_STATE(pMsgDigest);
    if (BN_NEGATIVE(D))
        return qelStsMessageErr;
    if ((sts = dlpCheckBN(pSignR)) != qelStsNoErr || (sts = dlpCheckBN(pSignS)) != qelStsNoErr)
        return sts;
    const _cpBigNum* sigR = BN_STATE(pSignR);
    const _cpBigNum* sigS = BN_STATE(pSignS);

    gsModEngine* eR = ctx->pEngR;
    const int n = eR->modLen;
    const uint32_t* R = eR->pModulus;
    const int rLen = cpTrimLen_BNU(R, n);
    /* 0 < r < R and 0 < s < R (public values) */
    const _cpBigNum* const sig[2] = {sigR, sigS};
    for (const _cpBigNum* v : sig) {
        const int len = BN_LEN(v);
        if (BN_NEGATIVE(v) || (len == 1 && v->number[0] == 0) || cpCmp_BNU(v->number, len, R, rLen) >= 0) {
            *pResult = qelDLInvalidSignature;
            return qelStsNoErr;
        }
    }

    BigNumList* list = dlpList(ctx);
    _cpBigNum* T1 = cpBigNumListGet(&list);
    _cpBigNum* T2 = cpBigNumListGet(&list);
    _cpBigNum* U1 = cpBigNumListGet(&list);
    _cpBigNum* U2 = cpBigNumListGet(&list);
    _cpBigNum* A = cpBigNumListGet(&list);
    _cpBigNum* B = cpBigNumListGet(&list);

    /* u1 = H s^-1, u2 = r s^-1 */
    const gsModMethod* mt = eR->method;
    uint32_t* h = T1->buffer;
    uint32_t* w = T2->buffer;
    uint32_t* rw = T2->number;
    setR(T1, eR);
    reduceDigest(h, D, U1, T1, n);
    widen(rw, sigS, n);
    if (!gs_mont_inv(w, rw, eR)) {
        *pResult = qelDLInvalidSignature;
        return qelStsNoErr;
    }
    widen(rw, sigR, n);
    mt->mul(U1->number, h, w, eR);
    mt->mul(U2->number, rw, w, eR);
    U1->size = cpTrimLen_BNU(U1->number, n);
    U2->size = cpTrimLen_BNU(U2->number, n);

    /* A = G^u1 and B = Y^u2 (Montgomery forms), one engine and table each */
    _cpBigNum* const bases[2] = {ctx->pGenc, ctx->pKeyY};
    _cpBigNum* const exps[2] = {U1, U2};
    _cpBigNum* const outs[2] = {A, B};
    gsModEngine* const engines[2] = {ctx->pEngP0, ctx->pEngP1};
    uint32_t* const tables[2] = {ctx->pWinTable0, ctx->pWinTable1};
    const int threads = qelcpGetEnabledNumThreads() >= 2 ? 2 : 1;
#pragma omp parallel for num_threads(threads) schedule(static)
    for (int i = 0; i < 2; i++) {
        const _cpBigNum* E = exps[i];
        if (ctx->useWindow && cpMontExp_WinSize(BN_BITS(E)) != 1) {
            cpMontExpWin_BN(outs[i], bases[i], E, engines[i], tables[i]);
        } else {
            gsModEngine* e = engines[i];
            cpMontExpBin_BNU(outs[i]->number, bases[i]->number, bases[i]->size, E->number, E->size, e);
            outs[i]->size = cpTrimLen_BNU(outs[i]->number, e->modLen);
        }
    }

    /* v = (A B mod P) mod R */
    gsModEngine* eP = ctx->pEngP0;
    const int np = eP->modLen;
    widen(T1->number, A, np);
    widen(T2->number, B, np);
    eP->method->mul(T1->number, T1->number, T2->number, eP);
    reduceModR(h, T1->number, ctx, T2->number);
    widen(rw, sigR, n);
    *pResult = cpOrderSameLen_BNU(h, rw, n) == 0 ? qelDLValid : qelDLInvalidSignature;
    return qelStsNoErr;
}
