/* DL key pairs and the Diffie-Hellman shared secret.
 *
 * Private keys are secrets: their range tests read every word of R's length and combine the
 * outcomes in masks, and every exponentiation by a private key is the fixed-window one over
 * bitSizeR bits with a table read in constant time. The verdict that refuses a key is public and
 * named so at its value, just before the branch that takes it (cpCtDeclassify32); the key-pair
 * test compares G^x with Y by mask. */
#include <string.h>
#include "dl/dlp_internal.h"
#include "modular/prng.h"
#include "frame/constant_time_words.h"

/* R - 1 (or P - 1) over the modulus's words into r; returns its trimmed length. */
static int modulusMinusOne(uint32_t* r, const gsModEngine* e)
{
    cpDec_BNU(r, e->pModulus, e->modLen, 1);
    return cpTrimLen_BNU(r, e->modLen);
}

/* All ones when 1 < x < hi for a secret x (n words of hi): the words of x zero-extended into
 * work (n words), compared in fixed time, and any words its size counts above them zero. A
 * negative x is out of range. */
static uint32_t secretInRange(const _cpBigNum* x, const uint32_t* hi, int n, uint32_t* work)
{
    const int len = x->size < n ? x->size : n;
    memcpy(work, x->number, 4 * (size_t)len);
    memset(work + len, 0, 4 * (size_t)(n - len));
    const uint32_t belowTwo = cpCtIsZeroWords(work + 1, n - 1) & cpCtMaskLt32(work[0], 2);
    const uint32_t ok = ~belowTwo & cpCtLessWords(work, hi, n) & dlpZeroFrom(x, n) &
                        ~cpCtMaskEqInt((int)x->sign, (int)qelBigNumNegative);
    cpCtWipe(work, 4 * (size_t)n);
    return ok;
}

/* All ones when a secret x has at most `bits` bits: every word of x above them is zero. */
static uint32_t fitsBits(const _cpBigNum* x, int bits)
{
    const int n = cpWordsOf(bits);
    uint32_t above = 0;
    for (int i = n - 1; i < x->size; i++)
        above |= x->number[i] & (i == n - 1 ? ~cpTopWordMask(bits) : 0xFFFFFFFFu);
    return cpCtMaskZero32(above);
}

/* Whether 1 < y < P - 1 for a public y. */
static bool publicInRange(const _cpBigNum* y, const _cpDLP* ctx, uint32_t* work)
{
    const gsModEngine* e = ctx->pEngP0;
    if (BN_NEGATIVE(y))
        return false;
    const int len = BN_LEN(y);
    const int hiLen = modulusMinusOne(work, e);
    return cpCmp_BNU(y->number, len, cpBN_OneRef()->number, 1) > 0 && cpCmp_BNU(y->number, len, work, hiLen) < 0;
}

QelStatusCode qelsDLPSetKeyPair(const _cpBigNum* pPrvKey, const _cpBigNum* pPubKey, _cpDLP* pCtx)
{
    const QelStatusCode sts = dlpCheckComplete(pCtx);
    if (sts != qelStsNoErr)
        return sts;
    _cpDLP* ctx = DLP_STATE(pCtx);
    const _cpBigNum* X = pPrvKey ? BN_STATE(pPrvKey) : NULL;
    const _cpBigNum* Y = pPubKey ? BN_STATE(pPubKey) : NULL;
    /* Both keys are checked before either is stored. */
    if (X && !BN_VALID(X))
        return qelStsContextMatchErr;
    /* X's length without the zero words its size may count above its value: the size its
     * normalised record shows, public as that is (found in fixed time). */
    const int xLen = X ? (int)cpCtDeclassify32((uint32_t)cpCtTrimLen(X->number, X->size)) : 0;
    if (X && xLen > ctx->pKeyX->room)
        return qelStsRangeErr;
    if (Y && !BN_VALID(Y))
        return qelStsContextMatchErr;
    const int yLen = Y ? BN_LEN(Y) : 0;
    if (Y && yLen > ctx->pEngP0->modLen)
        return qelStsRangeErr;

    if (X) {
        _cpBigNum* K = ctx->pKeyX;
        cpCtWipe(K->number, 4 * (size_t)(K->room + 1));
        memcpy(K->number, X->number, 4 * (size_t)xLen);
        K->size = xLen;
        /* Stored as the library stores numbers: a zero, and a sign field of any value but the
         * negative one (every call reads such a field as positive), positive. By mask: the
         * value is secret. */
        const uint32_t zero = cpCtIsZeroWords(K->number, xLen);
        const uint32_t negative = cpCtMaskEqInt((int)X->sign, (int)qelBigNumNegative) & ~zero;
        K->sign = (QelsBigNumSGN)cpCtSelect32(negative, (uint32_t)qelBigNumNegative, (uint32_t)qelBigNumPositive);
    }
    if (Y) {
        _cpBigNum* K = ctx->pKeyY;
        dlpEncodeP(K->number, Y->number, yLen, ctx);
        K->size = cpTrimLen_BNU(K->number, ctx->pEngP0->modLen);
        K->sign = qelBigNumPositive;
    }
    return qelStsNoErr;
}

QelStatusCode qelsDLPValidateKeyPair(const _cpBigNum* pPrvKey, const _cpBigNum* pPubKey, QelDLPResult* pResult,
                                     _cpDLP* pCtx)
{
    if (!pResult || !pCtx)
        return qelStsNullPtrErr;
    const QelStatusCode sts = dlpCheckComplete(pCtx);
    if (sts != qelStsNoErr)
        return sts;
    _cpDLP* ctx = DLP_STATE(pCtx);
    BigNumList* list = dlpList(ctx);
    _cpBigNum* T = cpBigNumListGet(&list);
    /* The private key is judged in full before anything of the public key is looked at. */
    *pResult = qelDLValid;
    const _cpBigNum* X = pPrvKey ? BN_STATE(pPrvKey) : NULL;
    if (X) {
        if (!BN_VALID(X))
            return qelStsContextMatchErr;
        const int nsR = DLP_NSR(ctx);
        const int hiLen = modulusMinusOne(T->number, ctx->pEngR);
        memset(T->number + hiLen, 0, 4 * (size_t)(nsR - hiLen));
        if (!cpCtDeclassify32(secretInRange(X, T->number, nsR, T->buffer))) {
            *pResult = qelDLInvalidPrivateKey;
            return qelStsNoErr;
        }
    }
    if (!pPubKey)
        return qelStsNoErr;
    const _cpBigNum* Y = BN_STATE(pPubKey);
    if (!BN_VALID(Y))
        return qelStsContextMatchErr;
    if (!publicInRange(Y, ctx, T->number)) {
        *pResult = qelDLInvalidPublicKey;
        return qelStsNoErr;
    }
    if (!X)
        return qelStsNoErr;
    /* G^x and Y over P's words (Y < P - 1), compared by mask */
    const int n = ctx->pEngP0->modLen;
    const int yLen = BN_LEN(Y);
    dlpPowSecret(T->buffer, ctx->pGenc, X, &list, ctx);
    ctx->pEngP0->method->decode(T->number, T->buffer, ctx->pEngP0);
    memcpy(T->buffer, Y->number, 4 * (size_t)yLen);
    memset(T->buffer + yLen, 0, 4 * (size_t)(n - yLen));
    *pResult = (QelDLPResult)cpCtSelect32(cpCtEqualWords(T->number, T->buffer, n), (uint32_t)qelDLValid,
                                          (uint32_t)qelDLInvalidKeyPair);
    dlpWipeScratch(ctx);
    return qelStsNoErr;
}

QelStatusCode qelsDLPGenKeyPair(_cpBigNum* pPrvKey, _cpBigNum* pPubKey, _cpDLP* pCtx, QelRandomBitsFunc rndFunc,
                                void* pRndParam)
{
    QelStatusCode sts = dlpCheckComplete(pCtx);
    if (sts != qelStsNoErr)
        return sts;
    _cpDLP* ctx = DLP_STATE(pCtx);
    if (!rndFunc || !pPrvKey || !pPubKey)
        return qelStsNullPtrErr;
    _cpBigNum* X = BN_STATE(pPrvKey);
    _cpBigNum* Y = BN_STATE(pPubKey);
    if (!BN_VALID(X) || !BN_VALID(Y))
        return qelStsContextMatchErr;
    if (32 * X->room < ctx->bitSizeR || 32 * Y->room < ctx->bitSizeP)
        return qelStsRangeErr;

    /* 1 < x < R - 1, drawn into a temporary: the caller's numbers are written only on success. */
    BigNumList* list = dlpList(ctx);
    _cpBigNum* K = cpBigNumListGet(&list);
    _cpBigNum* T = cpBigNumListGet(&list);
    const uint32_t one[1] = {1};
    const int hiLen = modulusMinusOne(T->number, ctx->pEngR);
    cpRndCall source = cpRndCallOf(rndFunc, pRndParam);
    const int found = cpPRNGenRange(K->number, one, 1, T->number, hiLen, cpRndCallBits, &source);
    if (found <= 0) {
        dlpWipeScratch(ctx);
        return found < 0 ? dlpCallbackFailure(source.status) : qelStsInsufficientEntropy;
    }
    K->size = hiLen; /* over R's words: the significant ones are the key's secret */
    K->sign = qelBigNumPositive;
    dlpPowSecret(T->number, ctx->pGenc, K, &list, ctx);

    memset(X->number, 0, 4 * (size_t)X->room);
    memcpy(X->number, K->number, 4 * (size_t)hiLen);
    X->size = cpCtTrimLen(K->number, hiLen);
    X->sign = qelBigNumPositive;
    dlpDecodeP(Y, T->number, ctx);
    dlpWipeScratch(ctx);
    return qelStsNoErr;
}

QelStatusCode qelsDLPPublicKey(const _cpBigNum* pPrvKey, _cpBigNum* pPubKey, _cpDLP* pCtx)
{
    const QelStatusCode sts = dlpCheckComplete(pCtx);
    if (sts != qelStsNoErr)
        return sts;
    _cpDLP* ctx = DLP_STATE(pCtx);
    if (!pPrvKey || !pPubKey)
        return qelStsNullPtrErr;
    const _cpBigNum* X = BN_STATE(pPrvKey);
    _cpBigNum* Y = BN_STATE(pPubKey);
    if (!BN_VALID(X) || !BN_VALID(Y))
        return qelStsContextMatchErr;

    BigNumList* list = dlpList(ctx);
    _cpBigNum* T = cpBigNumListGet(&list);
    const gsModEngine* eR = ctx->pEngR;
    const int nsR = DLP_NSR(ctx);
    memcpy(T->number, eR->pModulus, 4 * (size_t)eR->modLen);
    memset(T->number + eR->modLen, 0, 4 * (size_t)(nsR - eR->modLen));
    if (!cpCtDeclassify32(secretInRange(X, T->number, nsR, T->buffer)))
        return qelStsIvalidPrivateKey;
    if (Y->room < DLP_NSP(ctx))
        return qelStsRangeErr;
    dlpPowSecret(T->number, ctx->pGenc, X, &list, ctx);
    dlpDecodeP(Y, T->number, ctx);
    dlpWipeScratch(ctx);
    return qelStsNoErr;
}

QelStatusCode qelsDLPSharedSecretDH(const _cpBigNum* pPrvKey, const _cpBigNum* pPubKey, _cpBigNum* pShare,
                                    _cpDLP* pCtx)
{
    QelStatusCode sts = dlpCheckComplete(pCtx);
    if (sts != qelStsNoErr)
        return sts;
    _cpDLP* ctx = DLP_STATE(pCtx);
    if ((sts = dlpCheckBN(pPrvKey)) != qelStsNoErr || (sts = dlpCheckBN(pPubKey)) != qelStsNoErr ||
        (sts = dlpCheckBN(pShare)) != qelStsNoErr)
        return sts;
    const _cpBigNum* X = BN_STATE(pPrvKey);
    const _cpBigNum* Y = BN_STATE(pPubKey);
    _cpBigNum* S = BN_STATE(pShare);
    if (S->room < DLP_NSP(ctx))
        return qelStsRangeErr;
    /* The exponent is read over bitSizeR bits. */
    if (BN_NEGATIVE(X) || !cpCtDeclassify32(fitsBits(X, ctx->bitSizeR)))
        return qelStsIvalidPrivateKey;

    BigNumList* list = dlpList(ctx);
    _cpBigNum* B = cpBigNumListGet(&list);
    /* A peer key of 0, 1 or P - 1 (or outside P) would force the secret into a tiny set. */
    if (!publicInRange(Y, ctx, B->number))
        return qelStsShareKeyErr;
    const int n = ctx->pEngP0->modLen;
    dlpEncodeP(B->number, Y->number, BN_LEN(Y), ctx);
    B->size = cpTrimLen_BNU(B->number, n);
    B->sign = qelBigNumPositive;
    dlpPowSecret(B->buffer, B, X, &list, ctx);
    dlpDecodeP(S, B->buffer, ctx);
    dlpWipeScratch(ctx);
    return qelStsNoErr;
}
