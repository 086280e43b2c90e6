/* The older prime-curve interface: the buffer's size and layout, curves by type or from big
 * numbers, the domain parameters read back, table binding and the domain check. */
#include <string.h>
#include "ecc/eccp.h"
#include "ecc/std_curves.h"
#include "bignum/bnu.h"

/* ---- size and layout ---- */

static bool bitsInRange(int feBitSize) { return feBitSize >= ECCP_MIN_BITS && feBitSize <= ECCP_MAX_BITS; }

static int recordBytes(int feBitSize) { return cpGFpECGetSize(1, feBitSize); }
static int fieldBytes(int feBitSize) { return cpGFpGetSize(feBitSize, feBitSize + 32, GFP_POOL); }

QelStatusCode qelsECCPGetSize(int feBitSize, int* pSize)
{
    if (!pSize)
        return qelStsNullPtrErr;
    if (!bitsInRange(feBitSize))
        return qelStsSizeErr;
    *pSize = recordBytes(feBitSize) + fieldBytes(feBitSize) + cpECCPScratchSize(feBitSize) + ECCP_ALIGN_SLACK;
    return qelStsNoErr;
}

QelStatusCode qelsECCPInit(int feBitSize, _cpGFpEC* pEC)
{
    if (!pEC)
        return qelStsNullPtrErr;
    if (!bitsInRange(feBitSize))
        return qelStsSizeErr;
    _cpGFpEC* ec = ECP_STATE(pEC);
    _cpGFp* field = cpAlignPtr<_cpGFp>((_cpGFp*)((uint8_t*)ec + recordBytes(feBitSize)), 4);
    uint8_t* scratch = cpAlignPtr<uint8_t>((uint8_t*)field + fieldBytes(feBitSize), 64);

    QelStatusCode sts = cpGFpInitGFp(feBitSize, field);
    if (sts == qelStsNoErr) {
        /* The field has no prime until a curve is set; its arithmetic table is there already, so
         * that a call made before (which computes nothing meaningful) never meets a null slot. */
        field->pEngine->method = gsArithGFp();
        sts = qelsGFpECInit(field, NULL, NULL, ec);
    }
    if (sts == qelStsNoErr) {
        ec->bIsZero = 0;
        const int n = gfecElemLen(ec);
        memset(ec->pPublic, 0, 4 * (size_t)(2 * 3 * n));              /* both public slots */
        memset(ec->pPrivate, 0, 4 * (size_t)(2 * gfecMaxOrderLen(ec))); /* both private slots */
    }
    ec->pScratch = scratch;
    return sts;
}

#define ECCP_FIXED_SIZE(NAME, BITS)                                                                                 \
    QelStatusCode qelsECCPGetSizeStd##NAME(int* pSize) { return qelsECCPGetSize(BITS, pSize); }                  \
    QelStatusCode qelsECCPInitStd##NAME(_cpGFpEC* pEC) { return qelsECCPInit(BITS, pEC); }
ECCP_FIXED_SIZE(128r1, 128)
ECCP_FIXED_SIZE(128r2, 128)
ECCP_FIXED_SIZE(192r1, 192)
ECCP_FIXED_SIZE(224r1, 224)
ECCP_FIXED_SIZE(256r1, 256)
ECCP_FIXED_SIZE(SM2, 256)
ECCP_FIXED_SIZE(384r1, 384)
ECCP_FIXED_SIZE(521r1, 521)
#undef ECCP_FIXED_SIZE

/* ---- setting a curve ---- */

QelStatusCode ECCPSetDP(const _cpGFpMethod* pMethod, int pLen, const uint32_t* pP, int aLen, const uint32_t* pA,
                        int bLen, const uint32_t* pB, int gxLen, const uint32_t* pGx, int gyLen, const uint32_t* pGy,
                        int rLen, const uint32_t* pR, uint32_t cofactor, _cpGFpEC* pEC)
{
    _cpGFpEC* ec;
    QelStatusCode sts = eccpRecord(pEC, &ec);
    if (sts != qelStsNoErr)
        return sts;
    _cpGFp* field = ec->pGF;
    gsModEngine* e = field->pEngine;
    const int n = e->modLen;
    pLen = cpSignificantLen_BNU(pP, pLen);
    if (pLen == 0 || cpBitSize_BNU(pP, pLen) > e->modBitLen || pLen < n)
        return qelStsRangeErr;
    /* Montgomery arithmetic needs an odd modulus */
    if (!(pP[0] & 1))
        return qelStsBadArgErr;

    /* A table bound to another prime's curve never fits the new one; the same curve set again
     * keeps it (the setters of the curve interface compare the rest). */
    if (memcmp(e->pModulus, pP, 4 * (size_t)n) != 0)
        ec->pBaseTable = NULL;
    sts = cpGFpSetGFp(pP, e->modBitLen, pMethod, field);
    if (sts != qelStsNoErr) {
        /* a composite prime: the field keeps its layout and takes the next curve */
        field->id = GFP_ID;
        ec->subgroup = 0;
        return sts;
    }

    const gfecCurveWords w = {pA, pB, pGx, pGy, pR, aLen, bLen, gxLen, gyLen, rLen, cofactor};
    sts = gfecSetCurve(ec, &w);
    /* a curve set halfway is no curve: every computing call refuses the context until the next */
    if (sts != qelStsNoErr)
        ec->subgroup = 0;
    return sts;
}

QelStatusCode qelsECCPSetStd(QelsECType type, _cpGFpEC* pEC)
{
    if (!pEC)
        return qelStsNullPtrErr;
    /* the row in unsigned arithmetic: every int value of type, the extremes included */
    const unsigned row = (unsigned)type - (unsigned)ECCP112r1;
    if (row >= (unsigned)gfecStdCount)
        return qelStsECCInvalidFlagErr;
    const gfecStdCurve* c = &gfecStdCurves[row];
    return ECCPSetDP(c->method(), c->pWords, c->p, c->coefWords, c->a, c->coefWords, c->b, c->coefWords, c->gx,
                     c->coefWords, c->gy, c->rWords, c->r, c->h[0], ECP_STATE(pEC));
}

/* qelsECCPSetStd with the type, its null test included */
#define ECCP_NAMED_SETTER(NAME, TYPE) \
    QelStatusCode qelsECCPSetStd##NAME(_cpGFpEC* pEC) { return qelsECCPSetStd(TYPE, pEC); }
ECCP_NAMED_SETTER(128r1, ECCP128r1)
ECCP_NAMED_SETTER(128r2, ECCP128r2)
ECCP_NAMED_SETTER(192r1, ECCP192r1)
ECCP_NAMED_SETTER(224r1, ECCP224r1)
ECCP_NAMED_SETTER(256r1, ECCP256r1)
ECCP_NAMED_SETTER(384r1, ECCP384r1)
ECCP_NAMED_SETTER(521r1, ECCP521r1)
ECCP_NAMED_SETTER(SM2, SM2)
#undef ECCP_NAMED_SETTER

/* A big-number argument: null → qelStsNullPtrErr, another id → qelStsContextMatchErr. */
static QelStatusCode bnArg(const _cpBigNum* pBN, const _cpBigNum** ppState)
{
    if (!pBN)
        return qelStsNullPtrErr;
    const _cpBigNum* bn = BN_STATE(pBN);
    if (!BN_VALID(bn))
        return qelStsContextMatchErr;
    *ppState = bn;
    return qelStsNoErr;
}

/* The signed test 0 <= v < p of a coefficient or coordinate. */
static bool belowPrime(const _cpBigNum* v, const _cpBigNum* p)
{
    if (BN_NEGATIVE(v) || BN_NEGATIVE(p))
        return false;
    return cpCmp_BNU(v->number, BN_LEN(v), p->number, BN_LEN(p)) < 0;
}

QelStatusCode qelsECCPSet(const _cpBigNum* pPrime, const _cpBigNum* pA, const _cpBigNum* pB, const _cpBigNum* pGx,
                          const _cpBigNum* pGy, const _cpBigNum* pOrder, int cofactor, _cpGFpEC* pEC)
{
    _cpGFpEC* ec;
    QelStatusCode sts = eccpRecord(pEC, &ec);
    if (sts != qelStsNoErr)
        return sts;
    const _cpBigNum *p, *a, *b, *gx, *gy, *r;
    if ((sts = bnArg(pPrime, &p)) != qelStsNoErr)
        return sts;
    if (BN_BITS(p) > gfecEngine(ec)->modBitLen)
        return qelStsRangeErr;
    if (!pA || !pB)
        return qelStsNullPtrErr;
    if ((sts = bnArg(pA, &a)) != qelStsNoErr || (sts = bnArg(pB, &b)) != qelStsNoErr)
        return sts;
    if (!belowPrime(a, p) || !belowPrime(b, p))
        return qelStsRangeErr;
    if (!pGx || !pGy || !pOrder)
        return qelStsNullPtrErr;
    if ((sts = bnArg(pGx, &gx)) != qelStsNoErr || (sts = bnArg(pGy, &gy)) != qelStsNoErr ||
        (sts = bnArg(pOrder, &r)) != qelStsNoErr)
        return sts;
    if (!belowPrime(gx, p) || !belowPrime(gy, p))
        return qelStsRangeErr;
    if (BN_BITS(r) > ec->orderBits || cofactor <= 0)
        return qelStsRangeErr;
    return ECCPSetDP(qelsGFpMethod_pArb(), p->size, p->number, a->size, a->number, b->size, b->number, gx->size,
                     gx->number, gy->size, gy->number, r->size, r->number, (uint32_t)cofactor, ec);
}

/* ---- reading the curve back ---- */

static int bnRoom(const _cpBigNum* pBN) { return BN_STATE(pBN)->room; }

QelStatusCode qelsECCPGet(_cpBigNum* pPrime, _cpBigNum* pA, _cpBigNum* pB, _cpBigNum* pGx, _cpBigNum* pGy,
                          _cpBigNum* pOrder, int* pCofactor, _cpGFpEC* pEC)
{
    _cpGFpEC* ec;
    QelStatusCode sts = eccpRecord(pEC, &ec);
    if (sts != qelStsNoErr)
        return sts;
    gsModEngine* e = gfecEngine(ec);
    const int n = e->modLen;
    if (!pPrime)
        return qelStsNullPtrErr;
    if (!eccpBnValid(pPrime))
        return qelStsContextMatchErr;
    if (bnRoom(pPrime) < n)
        return qelStsRangeErr;
    if (!pA || !pB)
        return qelStsNullPtrErr;
    if (!eccpBnValid(pA) || !eccpBnValid(pB))
        return qelStsContextMatchErr;
    if (bnRoom(pA) < n || bnRoom(pB) < n)
        return qelStsRangeErr;
    if (!pGx || !pGy || !pOrder)
        return qelStsNullPtrErr;
    if (!eccpBnValid(pGx) || !eccpBnValid(pGy) || !eccpBnValid(pOrder))
        return qelStsContextMatchErr;
    if (bnRoom(pGx) < n || bnRoom(pGy) < n || 32 * bnRoom(pOrder) < ec->orderBits)
        return qelStsRangeErr;
    if (!pCofactor)
        return qelStsNullPtrErr;

    qelsSet_BN(qelBigNumPositive, n, e->pModulus, pPrime);
    uint32_t* t = gsPoolTake(e, 1);
    const uint32_t* stored[] = {ec->pA, ec->pB, ec->pG, ec->pG + n};
    _cpBigNum* out[] = {pA, pB, pGx, pGy};
    for (int i = 0; i < 4; i++) {
        e->method->decode(t, stored[i], e);
        qelsSet_BN(qelBigNumPositive, n, t, out[i]);
    }
    gsPoolRelease(e, 1);
    qelsSet_BN(qelBigNumPositive, gfecOrderLen(ec), ec->pOrderEngine->pModulus, pOrder);
    *pCofactor = (int)ec->pCofactor[0];
    return qelStsNoErr;
}

QelStatusCode qelsECCPGetOrderBitSize(int* pBits, const _cpGFpEC* pEC)
{
    const _cpGFpEC* ec;
    const QelStatusCode sts = eccpRecord(pEC, &ec);
    if (sts != qelStsNoErr)
        return sts;
    if (!pBits)
        return qelStsNullPtrErr;
    *pBits = ec->orderBits;
    return qelStsNoErr;
}

/* ---- table binding and the domain check ---- */

/* The binders of the curve interface make the same checks in the same order once the buffer is
 * known for one: over an ECCP context's prime field their extension test never fires. */
#define ECCP_BINDER(NAME)                                                                                           \
    QelStatusCode qelsECCPBindGxyTblStd##NAME(_cpGFpEC* pEC)                                                        \
    {                                                                                                               \
        _cpGFpEC* ec;                                                                                               \
        const QelStatusCode sts = eccpRecord(pEC, &ec);                                                             \
        return sts != qelStsNoErr ? sts : qelsGFpECBindGxyTblStd##NAME(ec);                                         \
    }
ECCP_BINDER(192r1)
ECCP_BINDER(224r1)
ECCP_BINDER(256r1)
ECCP_BINDER(384r1)
ECCP_BINDER(521r1)
ECCP_BINDER(SM2)
#undef ECCP_BINDER

QelStatusCode qelsECCPValidate(int nTrials, QelECCResult* pResult, _cpGFpEC* pEC)
{
    (void)nTrials;
    if (!pResult || !pEC)
        return qelStsNullPtrErr;
    _cpGFpEC* ec;
    QelStatusCode sts = eccpRecord(pEC, &ec);
    if (sts != qelStsNoErr)
        return sts;
    return qelsGFpECVerify(pResult, ec, ec->pScratch);
}
