/* Standard curves: the table of the thirteen parameter sets, the initialisers that turn a curve
 * context into one of them and the binders of the six precomputed base-point tables. */
#include <string.h>
#include "ecc/curve_params.h"
#include "ecc/std_curves.h"

#define QEL_STD_CURVE(c, table)                                                                                  \
    {c##_p, c##_a, c##_b, c##_gx, c##_gy, c##_r, c##_h, (int)(sizeof(c##_p) / 4), (int)(sizeof(c##_a) / 4), \
     (int)(sizeof(c##_r) / 4), table}

const gfecStdCurve gfecStdCurves[gfecStdCount] = {
    QEL_STD_CURVE(secp112r1, NULL),
    QEL_STD_CURVE(secp112r2, NULL),
    QEL_STD_CURVE(secp128r1, NULL),
    QEL_STD_CURVE(secp128r2, NULL),
    QEL_STD_CURVE(secp160r1, NULL),
    QEL_STD_CURVE(secp160r2, NULL),
    QEL_STD_CURVE(secp192r1, gfpec_precom_nistP192r1_fun),
    QEL_STD_CURVE(secp224r1, gfpec_precom_nistP224r1_fun),
    QEL_STD_CURVE(secp256r1, gfpec_precom_nistP256r1_fun),
    QEL_STD_CURVE(secp384r1, gfpec_precom_nistP384r1_fun),
    QEL_STD_CURVE(secp521r1, gfpec_precom_nistP521r1_fun),
    QEL_STD_CURVE(tpmSM2_p256, gfpec_precom_sm2_fun),
    QEL_STD_CURVE(tpmBN_p256p, NULL),
};
#undef QEL_STD_CURVE

bool gfecHoldsStdPrime(const gsModEngine* e, const gfecStdCurve* c)
{
    return !GFP_IS_EXTENSION(e) && e->modLen == c->pWords && !memcmp(e->pModulus, c->p, 4 * (size_t)c->pWords);
}

QelStatusCode gfecBindStdTable(_cpGFpEC* ec, const gfecStdCurve* c)
{
    if (!gfecHoldsStdPrime(gfecEngine(ec), c))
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

/* A field element of n words over given storage. */
static _cpGFpElement elementAt(uint32_t* data, int n)
{
    _cpGFpElement el;
    el.id = GFPE_ID;
    el.elemLen = n;
    el.pData = data;
    return el;
}

/* A positive big number that views constant words (size = room = len, no scratch). */
static _cpBigNum numberView(const uint32_t* words, int len)
{
    _cpBigNum bn;
    bn.id = BN_ID;
    bn.sign = qelBigNumPositive;
    bn.size = len;
    bn.room = len;
    bn.number = (uint32_t*)words;
    bn.buffer = NULL;
    return bn;
}

/* Words of a coefficient as loaded: its stored count, less one for a zero top word. */
static int loadedWords(const uint32_t* v, int words) { return v[words - 1] ? words : words - 1; }

void gfecSetStdCurve(_cpGFpEC* ec, const gfecStdCurve* c)
{
    _cpGFp* gf = ec->pGF;
    gsModEngine* e = gf->pEngine;
    const int n = e->modLen;
    _cpGFpElement x = elementAt(gsPoolTake(e, 1), n);
    _cpGFpElement y = elementAt(gsPoolTake(e, 1), n);

    /* with the constants of the table every step succeeds */
    qelsGFpSetElement(c->a, loadedWords(c->a, c->coefWords), &x, gf);
    qelsGFpSetElement(c->b, loadedWords(c->b, c->coefWords), &y, gf);
    qelsGFpECSet(&x, &y, ec);
    const _cpBigNum order = numberView(c->r, c->rWords);
    const _cpBigNum cofactor = numberView(c->h, 1);
    qelsGFpSetElement(c->gx, loadedWords(c->gx, c->coefWords), &x, gf);
    qelsGFpSetElement(c->gy, loadedWords(c->gy, c->coefWords), &y, gf);
    qelsGFpECSetSubgroup(&x, &y, &order, &cofactor, ec);

    gsPoolRelease(e, 2);
}

/* The checks of a standard initialiser, then a fresh context set to the curve. */
static QelStatusCode initStd(const _cpGFp* pGF, _cpGFpEC* pEC, int curve)
{
    if (!pGF || !pEC)
        return qelStsNullPtrErr;
    const _cpGFp* gf = GFP_STATE(pGF);
    if (!GFP_VALID(gf))
        return qelStsContextMatchErr;
    if (!gfecHoldsStdPrime(gf->pEngine, &gfecStdCurves[curve]))
        return qelStsBadArgErr;
    qelsGFpECInit(pGF, NULL, NULL, pEC);
    gfecSetStdCurve(ECP_STATE(pEC), &gfecStdCurves[curve]);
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
    return gfecBindStdTable(ec, &gfecStdCurves[curve]);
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
