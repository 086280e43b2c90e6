/* Standard curves: the table of the thirteen parameter sets, the initialisers that turn a curve
 * context into one of them and the binders of the six precomputed base-point tables. */
#include <string.h>
#include "ecc/data/curve_params.h"
#include "ecc/std_curves.h"

#define QEL_STD_CURVE(c, method, table)                                                                          \
    {c##_p, c##_a, c##_b, c##_gx, c##_gy, c##_r, c##_h, (int)(sizeof(c##_p) / 4), (int)(sizeof(c##_a) / 4), \
     (int)(sizeof(c##_r) / 4), method, table}

const gfecStdCurve gfecStdCurves[gfecStdCount] = {
    QEL_STD_CURVE(secp112r1, qelsGFpMethod_pArb, NULL),
    QEL_STD_CURVE(secp112r2, qelsGFpMethod_pArb, NULL),
    QEL_STD_CURVE(secp128r1, qelsGFpMethod_pArb, NULL),
    QEL_STD_CURVE(secp128r2, qelsGFpMethod_pArb, NULL),
    QEL_STD_CURVE(secp160r1, qelsGFpMethod_pArb, NULL),
    QEL_STD_CURVE(secp160r2, qelsGFpMethod_pArb, NULL),
    QEL_STD_CURVE(secp192r1, qelsGFpMethod_p192r1, gfpec_precom_nistP192r1_fun),
    QEL_STD_CURVE(secp224r1, qelsGFpMethod_p224r1, gfpec_precom_nistP224r1_fun),
    QEL_STD_CURVE(secp256r1, qelsGFpMethod_p256r1, gfpec_precom_nistP256r1_fun),
    QEL_STD_CURVE(secp384r1, qelsGFpMethod_p384r1, gfpec_precom_nistP384r1_fun),
    QEL_STD_CURVE(secp521r1, qelsGFpMethod_p521r1, gfpec_precom_nistP521r1_fun),
    QEL_STD_CURVE(tpmSM2_p256, qelsGFpMethod_p256sm2, gfpec_precom_sm2_fun),
    QEL_STD_CURVE(tpmBN_p256p, qelsGFpMethod_pArb, NULL),
};
#undef QEL_STD_CURVE

/* True when the engine is a prime field's whose modulus is the curve's prime (same word count,
 * equal words). */
static bool holdsStdPrime(const gsModEngine* e, const gfecStdCurve* c)
{
    return !GFP_IS_EXTENSION(e) && e->modLen == c->pWords && !memcmp(e->pModulus, c->p, 4 * (size_t)c->pWords);
}

/* Binds the curve's table to a context (already aligned, id checked): qelStsBadArgErr, nothing
 * stored, when the field is an extension, its prime is not the curve's or G is not the table's
 * first entry (a context without a subgroup has G = 0). */
static QelStatusCode bindStdTable(_cpGFpEC* ec, const gfecStdCurve* c)
{
    if (!holdsStdPrime(gfecEngine(ec), c))
        return qelStsBadArgErr;
    const cpPrecompBaseTable* tbl = c->table();
    const int n = gfecElemLen(ec);
    /* the table's first entry is G itself, affine */
    uint32_t* first = gfecPoolTake(ec, 1);
    tbl->select(first, tbl->table, 1);
    const bool sameG = !memcmp(first, ec->pG, 4 * (size_t)(2 * n));
    gfecPoolRelease(ec, 1);
    if (!sameG)
        return qelStsBadArgErr;
    ec->pBaseTable = tbl;
    return qelStsNoErr;
}

QelStatusCode gfecSetCurve(_cpGFpEC* ec, const gfecCurveWords* w)
{
    _cpGFp* gf = ec->pGF;
    gsModEngine* e = gf->pEngine;
    const int n = e->modLen;
    uint32_t* t = gsPoolTake(e, 2);
    _cpGFpElement x = {GFPE_ID, n, t};
    _cpGFpElement y = {GFPE_ID, n, t + e->peLen};
    const _cpBigNum order = {BN_ID, qelBigNumPositive, w->rLen, w->rLen, (uint32_t*)w->r, NULL};
    const _cpBigNum cofactor = {BN_ID, qelBigNumPositive, 1, 1, (uint32_t*)&w->h, NULL};
    QelStatusCode sts;
    if ((sts = qelsGFpSetElement(w->a, cpSignificantLen_BNU(w->a, w->aLen), &x, gf)) == qelStsNoErr &&
        (sts = qelsGFpSetElement(w->b, cpSignificantLen_BNU(w->b, w->bLen), &y, gf)) == qelStsNoErr &&
        (sts = qelsGFpECSet(&x, &y, ec)) == qelStsNoErr &&
        (sts = qelsGFpSetElement(w->gx, cpSignificantLen_BNU(w->gx, w->gxLen), &x, gf)) == qelStsNoErr &&
        (sts = qelsGFpSetElement(w->gy, cpSignificantLen_BNU(w->gy, w->gyLen), &y, gf)) == qelStsNoErr)
        sts = qelsGFpECSetSubgroup(&x, &y, &order, &cofactor, ec);
    gsPoolRelease(e, 2);
    return sts;
}

/* The words of a standard curve's parameter set, with which every step of gfecSetCurve
 * succeeds on a context over the curve's prime field. */
static gfecCurveWords stdCurveWords(const gfecStdCurve* c)
{
    const int k = c->coefWords;
    const gfecCurveWords w = {c->a, c->b, c->gx, c->gy, c->r, k, k, k, k, c->rWords, c->h[0]};
    return w;
}

/* The checks of a standard initialiser, then a fresh context set to the curve. */
static QelStatusCode initStd(const _cpGFp* pGF, _cpGFpEC* pEC, int curve)
{
    if (!pGF || !pEC)
        return qelStsNullPtrErr;
    const _cpGFp* gf = GFP_STATE(pGF);
    if (!GFP_VALID(gf))
        return qelStsContextMatchErr;
    if (!holdsStdPrime(gf->pEngine, &gfecStdCurves[curve]))
        return qelStsBadArgErr;
    qelsGFpECInit(pGF, NULL, NULL, pEC);
    const gfecCurveWords w = stdCurveWords(&gfecStdCurves[curve]);
    /* the standard parameters over their own prime: nothing here can be refused */
    const QelStatusCode set = gfecSetCurve(ECP_STATE(pEC), &w);
    assert(set == qelStsNoErr && "curve: a standard curve refused over its own prime");
    (void)set;
    return qelStsNoErr;
}

/* The checks of a binder, then the binding. */
static QelStatusCode bindStd(_cpGFpEC* pEC, int curve)
{
    if (!pEC)
        return qelStsNullPtrErr;
    _cpGFpEC* ec = ECP_STATE(pEC);
    if (!ECP_VALID(ec))
        return qelStsContextMatchErr;
    return bindStdTable(ec, &gfecStdCurves[curve]);
}

#define QEL_STD_INIT(NAME, CURVE) \
    QelStatusCode qelsGFpECInitStd##NAME(const _cpGFp* pGF, _cpGFpEC* pEC) { return initStd(pGF, pEC, CURVE); }
QEL_STD_INIT(128r1, gfecStd128r1)
QEL_STD_INIT(128r2, gfecStd128r2)
QEL_STD_INIT(192r1, gfecStd192r1)
QEL_STD_INIT(224r1, gfecStd224r1)
QEL_STD_INIT(256r1, gfecStd256r1)
QEL_STD_INIT(384r1, gfecStd384r1)
QEL_STD_INIT(521r1, gfecStd521r1)
QEL_STD_INIT(SM2, gfecStdSM2)
QEL_STD_INIT(BN256, gfecStdBN256)
#undef QEL_STD_INIT

#define QEL_STD_BIND(NAME, CURVE) \
    QelStatusCode qelsGFpECBindGxyTblStd##NAME(_cpGFpEC* pEC) { return bindStd(pEC, CURVE); }
QEL_STD_BIND(192r1, gfecStd192r1)
QEL_STD_BIND(224r1, gfecStd224r1)
QEL_STD_BIND(256r1, gfecStd256r1)
QEL_STD_BIND(384r1, gfecStd384r1)
QEL_STD_BIND(521r1, gfecStd521r1)
QEL_STD_BIND(SM2, gfecStdSM2)
#undef QEL_STD_BIND
