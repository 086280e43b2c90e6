/* Montgomery context: one modular engine with the Montgomery method table, behind the public
 * conversion, product and exponentiation of big numbers. */
#include <string.h>
#include "modular/mod_exp.h"
#include "modular/mont_context.h"

namespace {

/* Byte offset of the engine from the record's 4-aligned start, and the size a caller gives
 * (with the 3 bytes of the start's alignment): the record, then the engine for maxLen words. */
typedef struct {
    size_t engine, bytes;
} MontLayout;

}  // namespace

static MontLayout layoutOf(int maxLen)
{
    int engineBytes = 0;
    gsModEngineGetSize(32 * maxLen, MONT_POOL, &engineBytes);
    MontLayout at;
    at.engine = sizeof(_cpMontgomery);
    at.bytes = at.engine + (size_t)engineBytes + 3;
    return at;
}

QelStatusCode qelsMontGetSize(QelsExpMethod method, int maxLen, int* pSize)
{
    (void)method;
    if (!pSize)
        return qelStsNullPtrErr;
    if (maxLen < 1 || maxLen > MONT_MAXLEN)
        return qelStsLengthErr;
    *pSize = (int)layoutOf(maxLen).bytes;
    return qelStsNoErr;
}

QelStatusCode qelsMontInit(QelsExpMethod method, int maxLen, _cpMontgomery* pCtx)
{
    (void)method;
    if (maxLen < 1 || maxLen > MONT_MAXLEN)
        return qelStsLengthErr;
    if (!pCtx)
        return qelStsNullPtrErr;
    _cpMontgomery* ctx = MONT_STATE(pCtx);
    ctx->maxLen = maxLen;
    ctx->pEngine = (gsModEngine*)((uint8_t*)ctx + layoutOf(maxLen).engine);
    gsModEngineLayout(ctx->pEngine, 32 * maxLen, maxLen, MONT_POOL, 0, gsModArithMont());
    ctx->id = MONT_ID;
    return qelStsNoErr;
}

QelStatusCode qelsMontSet(const uint32_t* pModulus, int len, _cpMontgomery* pCtx)
{
    if (!pModulus || !pCtx)
        return qelStsNullPtrErr;
    _cpMontgomery* ctx = MONT_STATE(pCtx);
    if (ctx->id != MONT_ID)
        return qelStsContextMatchErr;
    if (len <= 0)
        return qelStsLengthErr;
    if (!(pModulus[0] & 1))
        return qelStsBadModulusErr;
    if (len > ctx->maxLen)
        return qelStsOutOfRangeErr;
    /* Leading zero words are dropped: the engine holds the modulus at its significant length,
     * which the range tests of the operations rely on. An odd modulus keeps word 0. */
    len = cpTrimLen_BNU(pModulus, len);
    int bits = 32 * len - cpNLZ_BNU(pModulus[len - 1]);
    gsModEngine* e = ctx->pEngine;
    return gsModEngineInit(e, pModulus, bits, e->poolLen, gsModArithMont());
}

QelStatusCode qelsMontGet(uint32_t* pModulus, int* pLen, const _cpMontgomery* pCtx)
{
    if (!pCtx || !pModulus || !pLen)
        return qelStsNullPtrErr;
    const _cpMontgomery* ctx = MONT_STATE(pCtx);
    if (ctx->id != MONT_ID)
        return qelStsContextMatchErr;
    const gsModEngine* e = ctx->pEngine;
    int len = cpTrimLen_BNU(e->pModulus, e->modLen);
    memcpy(pModulus, e->pModulus, 4 * (size_t)len);
    *pLen = len;
    return qelStsNoErr;
}

/* A below the modulus: decided on the lengths, then on the words from the top. */
static bool belowModulus(const _cpBigNum* a, const gsModEngine* e)
{
    return cpCmp_BNU(a->number, BN_LEN(a), e->pModulus, e->modLen) < 0;
}

/* n words of the value of a state below the modulus, zero-extended. */
static void loadWords(uint32_t* r, const _cpBigNum* a, int n)
{
    const int len = BN_LEN(a);
    memcpy(r, a->number, 4 * (size_t)len);
    memset(r + len, 0, 4 * (size_t)(n - len));
}

/* R's value from n result words: trimmed, positive. */
static void storeWords(_cpBigNum* r, const uint32_t* words, int n)
{
    memmove(r->number, words, 4 * (size_t)n);
    r->size = cpTrimLen_BNU(r->number, n);
    r->sign = qelBigNumPositive;
}

QelStatusCode qelsMontForm(const _cpBigNum* pA, _cpMontgomery* pCtx, _cpBigNum* pR)
{
    if (!pA || !pCtx || !pR)
        return qelStsNullPtrErr;
    _cpMontgomery* ctx = MONT_STATE(pCtx);
    const _cpBigNum* a = BN_STATE(pA);
    _cpBigNum* r = BN_STATE(pR);
    if (ctx->id != MONT_ID || !BN_VALID(a) || !BN_VALID(r))
        return qelStsContextMatchErr;
    gsModEngine* e = ctx->pEngine;
    if (BN_NEGATIVE(a))
        return qelStsBadArgErr;
    if (!belowModulus(a, e))
        return qelStsScaleRangeErr;
    if (r->room < e->modLen)
        return qelStsOutOfRangeErr;

    const int n = e->modLen, entry = e->poolUsed;
    uint32_t* t = gsPoolTake(e, 1);
    loadWords(t, a, n);
    e->method->encode(r->number, t, e);
    storeWords(r, r->number, n);
    gsPoolRelease(e, 1);
    gsPoolCheckLevel(e, entry);
    return qelStsNoErr;
}

QelStatusCode qelsMontMul(const _cpBigNum* pA, const _cpBigNum* pB, _cpMontgomery* pCtx, _cpBigNum* pR)
{
    if (!pA || !pB || !pCtx || !pR)
        return qelStsNullPtrErr;
    _cpMontgomery* ctx = MONT_STATE(pCtx);
    const _cpBigNum* a = BN_STATE(pA);
    const _cpBigNum* b = BN_STATE(pB);
    _cpBigNum* r = BN_STATE(pR);
    if (ctx->id != MONT_ID || !BN_VALID(a) || !BN_VALID(b) || !BN_VALID(r))
        return qelStsContextMatchErr;
    gsModEngine* e = ctx->pEngine;
    if (BN_NEGATIVE(a) || BN_NEGATIVE(b))
        return qelStsBadArgErr;
    if (!belowModulus(a, e) || !belowModulus(b, e))
        return qelStsScaleRangeErr;
    if (r->room < e->modLen)
        return qelStsOutOfRangeErr;

    const int n = e->modLen, entry = e->poolUsed;
    uint32_t* ab = gsPoolTake(e, 2);
    loadWords(ab, a, n);
    loadWords(ab + n, b, n);
    e->method->mul(r->number, ab, ab + n, e);
    storeWords(r, r->number, n);
    gsPoolRelease(e, 2);
    gsPoolCheckLevel(e, entry);
    return qelStsNoErr;
}

QelStatusCode qelsMontExp(const _cpBigNum* pA, const _cpBigNum* pE, _cpMontgomery* pCtx, _cpBigNum* pR)
{
    if (!pA || !pE || !pCtx || !pR)
        return qelStsNullPtrErr;
    _cpMontgomery* ctx = MONT_STATE(pCtx);
    const _cpBigNum* a = BN_STATE(pA);
    const _cpBigNum* x = BN_STATE(pE);
    _cpBigNum* r = BN_STATE(pR);
    if (ctx->id != MONT_ID || !BN_VALID(a) || !BN_VALID(x) || !BN_VALID(r))
        return qelStsContextMatchErr;
    gsModEngine* e = ctx->pEngine;
    if (r->room < e->modLen)
        return qelStsOutOfRangeErr;
    if (BN_NEGATIVE(a))
        return qelStsBadArgErr;
    if (!belowModulus(a, e))
        return qelStsScaleRangeErr;
    if (BN_NEGATIVE(x))
        return qelStsBadArgErr;

    /* The result goes to a pool element first: R may be the same state as E, whose words the
     * exponentiation reads to the end. */
    const int entry = e->poolUsed;
    uint32_t* y = gsPoolTake(e, 1);
    int n = cpMontExpBin_BNU(y, a->number, BN_LEN(a), x->number, x->size, e);
    storeWords(r, y, n);
    gsPoolRelease(e, 1);
    gsPoolCheckLevel(e, entry);
    return qelStsNoErr;
}
