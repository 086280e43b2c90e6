/* Prime-field contexts: size, layout, the prime's constants and the non-residue search, the
 * initialisers and the nine method records. */
#include <string.h>
#include "field/gfp.h"
#include "field/curve_primes.h"
#include "modular/mod_exp.h"

/* ---- method records ----
 * Constant-initialised with the prime-field table; a getter stores the same pointer again, as a
 * relaxed atomic, so getters called from several threads do not race. */

enum { M_P192R1, M_P224R1, M_P256BN, M_P256, M_P256R1, M_P384R1, M_P521R1, M_PARB, M_P256SM2, M_COUNT };

static _cpGFpMethod methods[M_COUNT] = {
    {GFP_METHOD_PRIME + 6, 192, secp192r1_p, &gsArithGFpTable},
    {GFP_METHOD_PRIME + 7, 224, secp224r1_p, &gsArithGFpTable},
    {GFP_METHOD_PRIME, 256, tpmBN_p256p_p, &gsArithGFpTable},
    {GFP_METHOD_PRIME, 256, NULL, &gsArithGFpTable},
    {GFP_METHOD_PRIME + 8, 256, secp256r1_p, &gsArithGFpTable},
    {GFP_METHOD_PRIME + 9, 384, secp384r1_p, &gsArithGFpTable},
    {GFP_METHOD_PRIME + 10, 521, secp521r1_p, &gsArithGFpTable},
    {GFP_METHOD_PRIME, 0, NULL, &gsArithGFpTable},
    {GFP_METHOD_PRIME + 11, 256, tpmSM2_p256_p, &gsArithGFpTable},
};

static const _cpGFpMethod* methodOf(int k)
{
    __atomic_store_n(&methods[k].arith, gsArithGFp(), __ATOMIC_RELAXED);
    return &methods[k];
}

const _cpGFpMethod* qelsGFpMethod_p192r1(void) { return methodOf(M_P192R1); }
const _cpGFpMethod* qelsGFpMethod_p224r1(void) { return methodOf(M_P224R1); }
const _cpGFpMethod* qelsGFpMethod_p256bn(void) { return methodOf(M_P256BN); }
const _cpGFpMethod* qelsGFpMethod_p256(void) { return methodOf(M_P256); }
const _cpGFpMethod* qelsGFpMethod_p256r1(void) { return methodOf(M_P256R1); }
const _cpGFpMethod* qelsGFpMethod_p384r1(void) { return methodOf(M_P384R1); }
const _cpGFpMethod* qelsGFpMethod_p521r1(void) { return methodOf(M_P521R1); }
const _cpGFpMethod* qelsGFpMethod_pArb(void) { return methodOf(M_PARB); }
const _cpGFpMethod* qelsGFpMethod_p256sm2(void) { return methodOf(M_P256SM2); }

/* ---- layout ---- */

int cpGFpGetSize(int modBits, int poolElemBits, int poolCount)
{
    return (int)sizeof(_cpGFp) + gsModEngineLayoutSize(modBits, cpWordsOf(poolElemBits), poolCount, 2);
}

static bool bitsInRange(int bits) { return bits >= GFP_MIN_BITS && bits <= GFP_MAX_BITS; }

QelStatusCode cpGFpInitGFp(int primeBitSize, _cpGFp* pGF)
{
    if (!bitsInRange(primeBitSize))
        return qelStsSizeErr;
    if (!pGF)
        return qelStsNullPtrErr;
    _cpGFp* ctx = GFP_STATE(pGF);
    gsModEngine* e = gfpEngineOf(ctx);
    gsModEngineLayout(e, primeBitSize, cpWordsOf(primeBitSize + 32), GFP_POOL, 2, NULL);
    e->modLen32 = e->modLen;
    memset(e->pModulus, 0, 4 * 5 * (size_t)e->modLen); /* m, R, R^2, half modulus, non-residue */
    ctx->id = GFP_ID;
    ctx->pEngine = e;
    return qelStsNoErr;
}

/* The smallest c >= 2 with c^((p-1)/2) = -1, into pQnr in Montgomery form. An Euler power other
 * than 1 or -1 proves p composite; so does a search past 2*(ln p)^2 candidates (below bits^2),
 * a bound the least non-residue of a prime stays under, or past p - 1. Returns false then. */
static bool findNonResidue(gsModEngine* e)
{
    const int n = e->modLen;
    const int limit = e->modBitLen * e->modBitLen + 2;
    uint32_t* t = gsPoolTake(e, 3);
    uint32_t* u = t + n;
    uint32_t* one = t + 2 * n;
    memcpy(one, e->pMontR, 4 * (size_t)n);
    memcpy(t, e->pHalfModulus, 4 * (size_t)n);
    memcpy(e->pQnr, e->pMontR, 4 * (size_t)n);
    bool found = false;
    for (int c = 2; c <= limit; c++) {
        cpGFpAdd(e->pQnr, e->pQnr, one, e);
        if (gsIsZeroWords(e->pQnr, n))
            break; /* every c below p tried */
        cpGFpExp(u, e->pQnr, t, n, e);
        if (memcmp(u, one, 4 * (size_t)n) == 0)
            continue;
        cpGFpNeg(u, u, e);
        found = memcmp(u, one, 4 * (size_t)n) == 0;
        break;
    }
    gsPoolRelease(e, 3);
    return found;
}

QelStatusCode cpGFpSetGFp(const uint32_t* pPrime, int primeBitSize, const _cpGFpMethod* pMethod, _cpGFp* pGF)
{
    (void)primeBitSize; /* the layout's sizes hold */
    gsModEngine* e = pGF->pEngine;
    e->method = __atomic_load_n(&pMethod->arith, __ATOMIC_RELAXED);
    gsModEngineSetModulus(e, pPrime);
    cpLSR_BNU(e->pHalfModulus, e->pModulus, e->modLen, 1);
    if (!findNonResidue(e)) {
        pGF->id = 0;
        return qelStsBadArgErr;
    }
    return qelStsNoErr;
}

/* ---- exports ---- */

QelStatusCode qelsGFpGetSize(int primeBitSize, int* pSize)
{
    if (!pSize)
        return qelStsNullPtrErr;
    if (!bitsInRange(primeBitSize))
        return qelStsSizeErr;
    *pSize = cpGFpGetSize(primeBitSize, primeBitSize + 32, GFP_POOL) + 4;
    return qelStsNoErr;
}

/* The checks of a prime given as a big number (after its id): negative, not of `bits` bits,
 * below 3 or even. */
static bool primeShapeOk(const _cpBigNum* p, int bits)
{
    if (BN_NEGATIVE(p) || BN_BITS(p) != bits)
        return false;
    if (BN_LEN(p) == 1 && p->number[0] < 3)
        return false;
    return (p->number[0] & 1) != 0;
}

static QelStatusCode initWith(const uint32_t* prime, int bits, const _cpGFpMethod* method, _cpGFp* pGF)
{
    QelStatusCode sts = cpGFpInitGFp(bits, pGF);
    if (sts != qelStsNoErr)
        return sts;
    return cpGFpSetGFp(prime, bits, method, GFP_STATE(pGF));
}

QelStatusCode qelsGFpInitFixed(int primeBitSize, const _cpGFpMethod* pMethod, _cpGFp* pGF)
{
    if (!pMethod || !pGF)
        return qelStsNullPtrErr;
    if (!(pMethod->id & GFP_METHOD_PRIME) || !pMethod->pFixedModulus || primeBitSize != pMethod->modulusSize)
        return qelStsBadArgErr;
    return initWith(pMethod->pFixedModulus, primeBitSize, pMethod, pGF);
}

QelStatusCode qelsGFpInitArbitrary(const _cpBigNum* pPrime, int primeBitSize, _cpGFp* pGF)
{
    if (!pGF)
        return qelStsNullPtrErr;
    if (!bitsInRange(primeBitSize))
        return qelStsSizeErr;
    if (!pPrime)
        return qelStsNullPtrErr;
    const _cpBigNum* p = BN_STATE(pPrime);
    if (!BN_VALID(p))
        return qelStsContextMatchErr;
    if (!primeShapeOk(p, primeBitSize))
        return qelStsBadArgErr;
    return initWith(p->number, primeBitSize, qelsGFpMethod_pArb(), pGF);
}

QelStatusCode qelsGFpInit(const _cpBigNum* pPrime, int primeBitSize, const _cpGFpMethod* pMethod, _cpGFp* pGF)
{
    if (!pPrime) {
        if (!pMethod)
            return qelStsNullPtrErr;
        if (!bitsInRange(primeBitSize))
            return qelStsSizeErr;
        return qelsGFpInitFixed(primeBitSize, pMethod, pGF);
    }
    if (!bitsInRange(primeBitSize))
        return qelStsSizeErr;
    if (!pMethod)
        return qelsGFpInitArbitrary(pPrime, primeBitSize, pGF);
    const _cpBigNum* p = BN_STATE(pPrime);
    if (!BN_VALID(p))
        return qelStsContextMatchErr;
    if (!primeShapeOk(p, primeBitSize))
        return qelStsBadArgErr;
    if (!(pMethod->id & GFP_METHOD_PRIME))
        return qelStsBadArgErr;
    if (pMethod->modulusSize != 0 && pMethod->modulusSize != primeBitSize)
        return qelStsBadArgErr;
    if (pMethod->pFixedModulus && memcmp(p->number, pMethod->pFixedModulus, 4 * (size_t)cpWordsOf(primeBitSize)) != 0)
        return qelStsBadArgErr;
    return initWith(p->number, primeBitSize, pMethod, pGF);
}
