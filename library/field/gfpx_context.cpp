/* Extension-field contexts: size, layout, the two initialisers and the six method records. */
#include <string.h>
#include "field/gfpx.h"

/* ---- method tables and records ---- */

#define GFPX_TABLE(mul, sqr)                                                                          \
    {cpGFpxEncode_com, cpGFpxDecode_com, mul,          sqr,           NULL,          cpGFpxAdd_com,   \
     cpGFpxSub_com,    cpGFpxNeg_com,    cpGFpxDiv2_com, cpGFpxMul2_com, cpGFpxMul3_com}

enum { X_BINOM2, X_BINOM3, X_BINOM, X_BINOM2_NYSA2, X_BINOM3_NYSA2, X_COM, X_COUNT };

static const gsModMethod tables[X_COUNT] = {
    GFPX_TABLE(cpGFpxMul_p2_binom, cpGFpxSqr_p2_binom),
    GFPX_TABLE(cpGFpxMul_p3_binom, cpGFpxSqr_p3_binom),
    GFPX_TABLE(cpGFpxMul_pd_binom, cpGFpxSqr_pd_binom),
    GFPX_TABLE(cpGFpxMul_p2_binom_nysa2, cpGFpxSqr_p2_binom_nysa2),
    GFPX_TABLE(cpGFpxMul_p3_binom_nysa2, cpGFpxSqr_p3_binom_nysa2),
    GFPX_TABLE(cpGFpxMul_com, cpGFpxSqr_com),
};

/* Constant-initialised with their tables; a getter stores the same pointer again, as a relaxed
 * atomic, so getters called from several threads do not race. */
static _cpGFpMethod methods[X_COUNT] = {
    {GFPX_METHOD_BINOM, 2, NULL, &tables[X_BINOM2]},
    {GFPX_METHOD_BINOM, 3, NULL, &tables[X_BINOM3]},
    {GFPX_METHOD_BINOM, 0, NULL, &tables[X_BINOM]},
    {GFPX_METHOD_BINOM | 0x220000u, 2, NULL, &tables[X_BINOM2_NYSA2]},
    {GFPX_METHOD_BINOM | 0x230000u, 3, NULL, &tables[X_BINOM3_NYSA2]},
    {GFPX_METHOD_COM, 0, NULL, &tables[X_COM]},
};

static const _cpGFpMethod* methodOf(int k)
{
    __atomic_store_n(&methods[k].arith, &tables[k], __ATOMIC_RELAXED);
    return &methods[k];
}

const _cpGFpMethod* qelsGFpxMethod_binom2(void) { return methodOf(X_BINOM2); }
const _cpGFpMethod* qelsGFpxMethod_binom3(void) { return methodOf(X_BINOM3); }
const _cpGFpMethod* qelsGFpxMethod_binom(void) { return methodOf(X_BINOM); }
const _cpGFpMethod* qelsGFpxMethod_binom2_nysa2(void) { return methodOf(X_BINOM2_NYSA2); }
const _cpGFpMethod* qelsGFpxMethod_binom3_nysa2(void) { return methodOf(X_BINOM3_NYSA2); }
const _cpGFpMethod* qelsGFpxMethod_com(void) { return methodOf(X_COM); }

int cpGFpxKernelPool(const gsModEngine* e)
{
    if (e->method == &tables[X_BINOM])
        return 4;
    if (e->method == &tables[X_COM])
        return 2;
    return 0;
}

/* ---- layout ---- */

/* Lays out an extension context of the given degree over the ground (both pointers rounded):
 * id, header, a zero modulus; the pool is not touched. */
static void InitGFpxCtx(const _cpGFp* pGroundGF, int degree, const _cpGFpMethod* pMethod, _cpGFp* pGFpx)
{
    gsModEngine* g = pGroundGF->pEngine;
    gsModEngine* e = gfpEngineOf(pGFpx);
    const int len = degree * g->modLen;
    pGFpx->id = GFP_ID;
    pGFpx->pEngine = e;
    memset(e, 0, sizeof(*e));
    e->pParent = g;
    e->extDegree = degree;
    e->modBitLen = 0;
    e->modLen = len;
    e->modLen32 = degree * g->modLen32;
    e->peLen = len;
    e->method = pMethod->arith;
    e->pModulus = (uint32_t*)(e + 1);
    e->poolUsed = 0;
    e->poolLen = GFPX_POOL;
    e->pPool = e->pModulus + len;
    memset(e->pModulus, 0, 4 * (size_t)len);
}

QelStatusCode qelsGFpxGetSize(const _cpGFp* pGroundGF, int degree, int* pSize)
{
    if (!pGroundGF || !pSize)
        return qelStsNullPtrErr;
    if (degree < GFPX_MIN_DEGREE || degree > GFPX_MAX_DEGREE)
        return qelStsBadArgErr;
    const _cpGFp* ground = GFP_STATE(pGroundGF);
    if (!GFP_VALID(ground))
        return qelStsContextMatchErr;
    const int64_t elementBytes = 4 * (int64_t)degree * ground->pEngine->modLen;
    if (elementBytes > GFPX_MAX_ELEMENT_BYTES) {
        *pSize = 0;
        return qelStsBadArgErr;
    }
    *pSize = 60 * (int)elementBytes + 76;
    return qelStsNoErr;
}

/* The record serves this degree (bit `kind` of its id set, its degree 0 or this one). */
static bool methodServes(const _cpGFpMethod* m, uint32_t kind, int degree)
{
    return degree >= GFPX_MIN_DEGREE && degree <= GFPX_MAX_DEGREE && (m->id & kind) != 0 &&
           (m->modulusSize == 0 || m->modulusSize == degree);
}

/* The tower records multiply by v = (0, 1, 0) at total degree 12: the ground must then be a
 * degree-3 extension of a degree-2 extension of a prime field. */
static bool towerShapeOk(const _cpGFpMethod* m, const gsModEngine* g, int degree)
{
    if (m != &methods[X_BINOM2_NYSA2] || degree * gfpTotalDegree(g) != 12)
        return true;
    const gsModEngine* g2 = g->pParent;
    return g->extDegree == 3 && g2 && g2->extDegree == 2 && g2->pParent && !g2->pParent->pParent;
}

QelStatusCode qelsGFpxInitBinomial(const _cpGFp* pGroundGF, int degree, const _cpGFpElement* pGroundElm,
                                   const _cpGFpMethod* pMethod, _cpGFp* pGFpx)
{
    if (!pGFpx || !pGroundGF || !pGroundElm || !pMethod)
        return qelStsNullPtrErr;
    const _cpGFp* ground = GFP_STATE(pGroundGF);
    if (!GFP_VALID(ground) || !GFPE_VALID(pGroundElm))
        return qelStsContextMatchErr;
    const gsModEngine* g = ground->pEngine;
    if (pGroundElm->elemLen != g->modLen)
        return qelStsOutOfRangeErr;
    if (!methodServes(pMethod, GFPX_METHOD_BINOM, degree) || !towerShapeOk(pMethod, g, degree))
        return qelStsBadArgErr;
    _cpGFp* ctx = GFP_STATE(pGFpx);
    InitGFpxCtx(ground, degree, pMethod, ctx);
    memcpy(ctx->pEngine->pModulus, pGroundElm->pData, 4 * (size_t)g->modLen);
    return qelStsNoErr;
}

QelStatusCode qelsGFpxInit(const _cpGFp* pGroundGF, int degree, const _cpGFpElement* const ppGroundElm[], int nElm,
                           const _cpGFpMethod* pMethod, _cpGFp* pGFpx)
{
    if (!pGFpx || !pGroundGF || !ppGroundElm || !pMethod)
        return qelStsNullPtrErr;
    const _cpGFp* ground = GFP_STATE(pGroundGF);
    if (!GFP_VALID(ground))
        return qelStsContextMatchErr;
    if (nElm < 1 || nElm > degree || !methodServes(pMethod, GFPX_METHOD_COM, degree))
        return qelStsBadArgErr;
    /* The coefficients are all checked before the record is laid out, so a refused list leaves
     * the buffer as it was. */
    const int gLen = ground->pEngine->modLen;
    for (int i = 0; i < nElm; i++) {
        if (!ppGroundElm[i])
            return qelStsNullPtrErr;
        if (!GFPE_VALID(ppGroundElm[i]))
            return qelStsContextMatchErr;
        if (ppGroundElm[i]->elemLen != gLen)
            return qelStsOutOfRangeErr;
    }
    _cpGFp* ctx = GFP_STATE(pGFpx);
    InitGFpxCtx(ground, degree, pMethod, ctx);
    for (int i = 0; i < nElm; i++)
        memcpy(ctx->pEngine->pModulus + (size_t)i * gLen, ppGroundElm[i]->pData, 4 * (size_t)gLen);
    return qelStsNoErr;
}
