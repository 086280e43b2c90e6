/* Validation of the domain parameters held in a DL context: the checks common to DSA and
 * Diffie-Hellman (odd primes P and R, R dividing P - 1, G of order R), then each scheme's size
 * ranges. The parameters are public: variable-time arithmetic. */
#include <string.h>
#include "dl/dlp_internal.h"
#include "modular/mod_exp.h"
#include "modular/prime.h"
#include "modular/prng.h"

// Returns -1 when a primality test reports failure, otherwise a qelDL verdict for the first check
// that fails. The order matters: the later steps rely on P being odd and on R being prime.
int DLPValidate(int nTrials, _cpDLP* pCtx, QelRandomBitsFunc rndFunc, void* pRndParam)
{
    _cpDLP* ctx = DLP_STATE(pCtx);
    gsModEngine* eP = ctx->pEngP0;
    const gsModEngine* eR = ctx->pEngR;
    const uint32_t* p = eP->pModulus;
    const uint32_t* r = eR->pModulus;
    const int nP = eP->modLen, nR = eR->modLen;
    _cpPrime* prime = PRIME_STATE(ctx->pPrimeGen);
    int verdict;

    if (!(p[0] & 1))
        return qelDLBaseIsEven;
    // Zero means composite and a negative value means the test itself failed, so the two leave by
    // different returns.
    if ((verdict = cpPrimeTest(p, nP, nTrials, prime, rndFunc, pRndParam)) <= 0)
        return verdict < 0 ? -1 : qelDLCompositeBase;
    if (!(r[0] & 1))
        return qelDLOrderIsEven;
    if ((verdict = cpPrimeTest(r, nR, nTrials, prime, rndFunc, pRndParam)) <= 0)
        return verdict < 0 ? -1 : qelDLCompositeOrder;

    BigNumList* list = dlpList(ctx);
    _cpBigNum* T1 = cpBigNumListGet(&list);
    _cpBigNum* T2 = cpBigNumListGet(&list);
    uint32_t* x = T1->number;
    memcpy(x, p, 4 * (size_t)nP);
    // P is odd here, so the subtraction cannot borrow and touching the lowest word is enough.
    x[0] -= 1;
    // No quotient is wanted; the remainder replaces P - 1 in x, and R divides P - 1 exactly when
    // it is zero.
    cpDiv_BNU32(NULL, NULL, x, nP, r, nR);
    if (!gsIsZeroWords(x, nP))
        return qelDLInvalidCofactor;

    /* 1 < G < P, then G^R = 1 */
    const _cpBigNum* G = ctx->pGenc;
    // The stored generator is in Montgomery form with its high zero words trimmed, so it is padded
    // back to nP words for the field arithmetic.
    uint32_t* gm = T2->buffer;
    memcpy(gm, G->number, 4 * (size_t)G->size);
    memset(gm + G->size, 0, 4 * (size_t)(nP - G->size));
    dlpDecodeP(T2, gm, ctx);
    // The range test needs the decoded value; this refuses 0 and 1. With 1 excluded and R prime,
    // G^R = 1 then proves that the order is exactly R.
    if (T2->size == 1 && T2->number[0] <= 1)
        return qelDLInvalidGenerator;
    cpMontExpBin_BNU(x, gm, nP, r, nR, eP);
    // The power is still in Montgomery form, so it is compared with pMontR, the encoded 1, without
    // decoding.
    if (cpOrderSameLen_BNU(x, eP->pMontR, nP) != 0)
        return qelDLInvalidGenerator;
    return qelDLValid;
}

/* Whether v (n words) has exactly `bits` bits and is not 2^(bits-1) itself: 2^(bits-1) < v < 2^bits
 * for a value of at most ceil(bits/32) words. */
static bool inRange(const uint32_t* v, int n, int bits)
{
    n = cpTrimLen_BNU(v, n);
    if (32 * n - cpNLZ_BNU(v[n - 1]) != bits)
        return false;
    // For bits = 161 the value has 6 words and top is 1 << (160 % 32) = 1, so the lower five words
    // decide.
    const uint32_t top = 1u << ((bits - 1) % 32);
    if (v[n - 1] != top)
        return true;
    return !gsIsZeroWords(v, n - 1);
}

static QelStatusCode validate(int nTrials, QelDLPResult* pResult, _cpDLP* pCtx, QelRandomBitsFunc rndFunc,
                              void* pRndParam, bool dh)
{
    QelStatusCode sts = dlpCheckComplete(pCtx);
    if (sts != qelStsNoErr)
        return sts;
    _cpDLP* ctx = DLP_STATE(pCtx);
    if (nTrials < 1)
        return qelStsBadArgErr;
    if (!pResult || !rndFunc || (dh && !pRndParam))
        return qelStsNullPtrErr;

    cpRndCall source = cpRndCallOf(rndFunc, pRndParam);
    const int common = DLPValidate(nTrials, ctx, cpRndCallBits, &source);
    // The callback's own status was kept in source, and *pResult stays unwritten on this path.
    if (common < 0)
        return dlpCallbackFailure(source.status);
    if (common != qelDLValid) {
        *pResult = (QelDLPResult)common;
        return qelStsNoErr;
    }
    const int L = ctx->bitSizeP, N = ctx->bitSizeR;
    // L = 2048 with N = 256 passes for Diffie-Hellman, while DSA refuses it at P, which is judged
    // before R.
    const bool sizeP = dh ? L >= 512 && L % 256 == 0 : L >= 512 && L <= 1024 && L % 64 == 0;
    const bool sizeR = dh ? N >= 160 : N == 160;
    if (!sizeP || !inRange(ctx->pEngP0->pModulus, ctx->pEngP0->modLen, L))
        *pResult = qelDLInvalidBaseRange;
    else if (!sizeR || !inRange(ctx->pEngR->pModulus, ctx->pEngR->modLen, N))
        *pResult = qelDLInvalidOrderRange;
    else
        *pResult = qelDLValid;
    return qelStsNoErr;
}

QelStatusCode qelsDLPValidateDSA(int nTrials, QelDLPResult* pResult, _cpDLP* pCtx, QelRandomBitsFunc rndFunc,
                                 void* pRndParam)
{
    return validate(nTrials, pResult, pCtx, rndFunc, pRndParam, false);
}

QelStatusCode qelsDLPValidateDH(int nTrials, QelDLPResult* pResult, _cpDLP* pCtx, QelRandomBitsFunc rndFunc,
                                void* pRndParam)
{
    return validate(nTrials, pResult, pCtx, rndFunc, pRndParam, true);
}
