/* Curve contexts and points: the records every curve routine works on, the point pool and the
 * point-level operations.
 *
 * A curve context (_cpGFpEC) lies in caller memory at the caller's pointer rounded up to 4: a
 * header of 19 fields, then A and B (elemLen words each, Montgomery form), the base point G
 * (pointLen = 3*elemLen words, affine: Z is the field's one), the order engine (4-aligned,
 * laid out for maxOrderBits = field bits + 1 with 4 pool elements), the cofactor (elemLen words,
 * a plain integer), the regular and ephemeral public points of the older interface, its two
 * private scalars (maxOrderLen words each) and the point pool of GFEC_POOL_POINTS points.
 *
 * A point (_cpGFpECPoint) lies at exactly the caller's address: a 16-byte head and the Jacobian
 * coordinates X|Y|Z in Montgomery form; Z = 0 is the point at infinity. Bit 1 of flags is set
 * exactly when Z != 0, bit 0 only when Z is the field's one. */
#ifndef QEL_ECC_GFPEC_H
#define QEL_ECC_GFPEC_H

#include "field/gfp.h"
#include "qelcp/ecc.h"

#define GFPEC_ID 0x4B617384u        /* a curve context */
#define GFPEC_POINT_ID 0x4B617385u  /* a point */
#define GFEC_POOL_POINTS 10         /* points of the point pool */
#define GFEC_ORDER_POOL 4           /* elements of the order engine's pool */
#define GFEC_MAX_SCALARS 6          /* scalars of one multiplication's scratch */

#define ecPointFlagAffine 1
#define ecPointFlagFinite 2

#define GFEC_A_ANY 0
#define GFEC_A_MINUS3 1
#define GFEC_A_ZERO 2

struct cpPrecompBaseTable;

#pragma pack(push, 4)
struct _cpGFpEC {
    uint32_t id;
    _cpGFp* pGF;                /* the field context (rounded); not owned */
    int32_t subgroup;           /* 1 once G, the order and the cofactor are set */
    int32_t pointLen;           /* 3 * elemLen */
    int32_t orderBits;          /* maxOrderBits until a subgroup is set */
    uint32_t* pA;
    uint32_t* pB;
    uint32_t* pG;
    uint32_t* pCofactor;
    int32_t aKind;              /* GFEC_A_* */
    int32_t bIsZero;
    const cpPrecompBaseTable* pBaseTable;
    gsModEngine* pOrderEngine;
    uint32_t* pPool;            /* top of the point pool */
    uint32_t* pPublic;          /* the older interface's key slots */
    uint32_t* pPublicE;
    uint32_t* pPrivate;
    uint32_t* pPrivateE;
    uint8_t* pScratch;          /* the older interface's scratch; null here */
};

struct _cpGFpECPoint {
    uint32_t id;
    int32_t flags;
    int32_t elemLen;
    uint32_t* pData;
};
#pragma pack(pop)

QEL_INLINE _cpGFpEC* ECP_STATE(_cpGFpEC* p) { return cpAlignPtr<_cpGFpEC>(p, 4); }
QEL_INLINE const _cpGFpEC* ECP_STATE(const _cpGFpEC* p) { return cpAlignPtr<_cpGFpEC>(p, 4); }
QEL_INLINE bool ECP_VALID(const _cpGFpEC* ec) { return ec->id == GFPEC_ID; }
QEL_INLINE bool ECP_POINT_VALID(const _cpGFpECPoint* p) { return p->id == GFPEC_POINT_ID; }

QEL_INLINE gsModEngine* gfecEngine(const _cpGFpEC* ec) { return ec->pGF->pEngine; }
QEL_INLINE int gfecElemLen(const _cpGFpEC* ec) { return gfecEngine(ec)->modLen; }
/* Bits of the field: the total degree times the root prime's bits. */
QEL_INLINE int gfecFieldBits(const gsModEngine* e) { return gfpTotalDegree(e) * gfpRootEngine((gsModEngine*)e)->modBitLen; }
QEL_INLINE int gfecMaxOrderBits(const _cpGFpEC* ec) { return gfecFieldBits(gfecEngine(ec)) + 1; }
QEL_INLINE int gfecMaxOrderLen(const _cpGFpEC* ec) { return (gfecMaxOrderBits(ec) + 31) / 32; }
QEL_INLINE int gfecOrderLen(const _cpGFpEC* ec) { return (ec->orderBits + 31) / 32; }

/* ---- the point pool: a stack of GFEC_POOL_POINTS points of pointLen words ---- */

/* The pool's first point: behind the two private scalars. */
QEL_INLINE uint32_t* gfecPoolBase(const _cpGFpEC* ec) { return ec->pPrivateE + gfecMaxOrderLen(ec); }

QEL_INLINE uint32_t* gfecPoolTake(_cpGFpEC* ec, int k)
{
    uint32_t* p = ec->pPool;
    assert(p + (size_t)k * ec->pointLen <= gfecPoolBase(ec) + (size_t)GFEC_POOL_POINTS * ec->pointLen &&
           "curve: point pool exhausted");
    ec->pPool = p + (size_t)k * ec->pointLen;
    return p;
}
QEL_INLINE void gfecPoolRelease(_cpGFpEC* ec, int k)
{
    ec->pPool -= (size_t)k * ec->pointLen;
    assert(ec->pPool >= gfecPoolBase(ec) && "curve: point pool released below its base");
}

/* Words of one scalar buffer of the order engine's pool: orderLen + 1 when the engine's area
 * holds elements that long, else orderLen (then buffers must come from elsewhere). */
QEL_INLINE int gfecScalarRoom(const _cpGFpEC* ec) { return ec->pOrderEngine->peLen; }

/* An element output of a getter: its id and length checked, then n words of src copied in. */
QEL_INLINE QelStatusCode gfecGetElement(_cpGFpElement* pR, const uint32_t* src, int n)
{
    if (!GFPE_VALID(pR))
        return qelStsContextMatchErr;
    if (pR->elemLen != n)
        return qelStsOutOfRangeErr;
    for (int i = 0; i < n; i++)
        pR->pData[i] = src[i];
    return qelStsNoErr;
}

extern "C" {

/* Bytes of a context over a field of the given total degree over a groundBits-bit prime (no
 * alignment slack); 0 when the order engine cannot be sized. */
int cpGFpECGetSize(int degree, int groundBits);

/* ---- point-level operations; no argument checks: the exports make them ---- */

/* data (3n words) := (x, y, one), or all zero when (x, y) encodes infinity: (0, 0) when b != 0,
 * (0, one) when b = 0. Returns 1 for a finite point, 0 for infinity. */
int gfec_SetPoint(uint32_t* pData, const uint32_t* pX, const uint32_t* pY, _cpGFpEC* pEC);
/* Affine x and y (each when given, Montgomery form); 0 at infinity with the outputs zeroed.
 * Over a prime field Z is inverted as Z^(p-2) in constant time. */
int gfec_GetPoint(uint32_t* pX, uint32_t* pY, const _cpGFpECPoint* pP, _cpGFpEC* pEC);
/* The point with abscissa x (affine, flags 3) and 1, or infinity and 0 when x^3 + ax + b is not a
 * square. Prime fields only (an extension field has no square root here: 0). */
int gfec_MakePoint(_cpGFpECPoint* pP, const uint32_t* pX, _cpGFpEC* pEC);
/* R = -P; R may be P. */
_cpGFpECPoint* gfec_NegPoint(_cpGFpECPoint* pR, const _cpGFpECPoint* pP, _cpGFpEC* pEC);
/* 1 when P and Q are the same point. */
int gfec_ComparePoint(const _cpGFpECPoint* pP, const _cpGFpECPoint* pQ, _cpGFpEC* pEC);
/* 1 when the finite point P satisfies the curve equation. */
int gfec_IsPointOnCurve(const _cpGFpECPoint* pP, _cpGFpEC* pEC);

}

#endif
