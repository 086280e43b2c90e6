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

/* The table a multiplication keeps in the caller's scratch for each of its scalars: the points
 * P .. 16P, indexed by 4 bits, at the scratch's first 64-byte boundary. */
#define GFEC_TABLE_BITS 4
#define GFEC_TABLE_POINTS (1 << GFEC_TABLE_BITS)
#define GFEC_SCRATCH_ALIGN 64

/* Bytes of n such tables for points of pointLen words. */
QEL_INLINE int gfecTablesBytes(int n, int pointLen) { return n * GFEC_TABLE_POINTS * 4 * pointLen; }

/* Field slots (elemLen words each) that the point formulas use at the point pool's top without
 * taking them: the doubling, the addition and the mixed addition of an affine point. */
#define GFEC_DOUBLE_SLOTS 3
#define GFEC_ADD_SLOTS 9
#define GFEC_MIXED_ADD_SLOTS 7
/* The same in points of the pool (three slots to a point), and what the addition that computes
 * the doubling beside the sum reaches: the addition's slots, the point it takes for the doubling
 * and the doubling's slots above that. */
#define GFEC_SLOT_POINTS(slots) (((slots) + 2) / 3)
#define GFEC_DOUBLE_POINTS GFEC_SLOT_POINTS(GFEC_DOUBLE_SLOTS)
#define GFEC_ADD_POINTS GFEC_SLOT_POINTS(GFEC_ADD_SLOTS)
#define GFEC_MIXED_ADD_POINTS GFEC_SLOT_POINTS(GFEC_MIXED_ADD_SLOTS)
#define GFEC_MASKED_ADD_POINTS (GFEC_ADD_POINTS + 1 + GFEC_DOUBLE_POINTS)

#define ecPointFlagAffine 1
#define ecPointFlagFinite 2

#define GFEC_A_ANY 0
#define GFEC_A_MINUS3 1
#define GFEC_A_ZERO 2

/* A selector of a precomputed base-point table: out (2*elemLen words, x then y) := entry idx - 1
 * of the slot at `slot`, or all zeros (the affine point at infinity) when idx is 0 or above the
 * slot's entry count; every word of the slot is read whatever idx is. out must not overlap the
 * slot. */
typedef void (*cpSelectAffinePoint)(uint32_t* out, const uint32_t* slot, int32_t idx);

/* A precomputed base-point table: window width w, its selector and its first word. Slot i holds
 * the 2^(w-1) affine points j * 2^(w*i) * G, j = 1 .. 2^(w-1), Montgomery form. */
struct cpPrecompBaseTable {
    int32_t w;
    cpSelectAffinePoint select;
    const uint32_t* table;
};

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
/* The word behind the pool's last point. */
QEL_INLINE uint32_t* gfecPoolEnd(const _cpGFpEC* ec) { return gfecPoolBase(ec) + (size_t)GFEC_POOL_POINTS * ec->pointLen; }

QEL_INLINE uint32_t* gfecPoolTake(_cpGFpEC* ec, int k)
{
    uint32_t* p = ec->pPool;
    assert(p + (size_t)k * ec->pointLen <= gfecPoolEnd(ec) && "curve: point pool exhausted");
    ec->pPool = p + (size_t)k * ec->pointLen;
    return p;
}
QEL_INLINE void gfecPoolRelease(_cpGFpEC* ec, int k)
{
    ec->pPool -= (size_t)k * ec->pointLen;
    assert(ec->pPool >= gfecPoolBase(ec) && "curve: point pool released below its base");
}

/* A point record over coordinates stored affine in the context (G, a key slot of the older
 * interface), flags from Z: finite and affine when Z is not zero, else at infinity. */
QEL_INLINE _cpGFpECPoint gfecStoredPoint(uint32_t* pData, const _cpGFpEC* ec)
{
    const int n = gfecElemLen(ec);
    _cpGFpECPoint p = {GFPEC_POINT_ID, 0, n, pData};
    if (!gsIsZeroWords(pData + 2 * n, n))
        p.flags = ecPointFlagAffine | ecPointFlagFinite;
    return p;
}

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
 * (0, one) when b = 0, told without a branch. Returns 1 for a finite point, 0 for infinity. */
int gfec_SetPoint(uint32_t* pData, const uint32_t* pX, const uint32_t* pY, _cpGFpEC* pEC);
/* Affine x and y (each when given, Montgomery form); 0 at infinity (by the flags) with the
 * outputs zeroed. A Jacobian point is read in constant time (Z^-1 by cpGFpxInv_sscm; a Z of 0
 * gives x = y = 0), and nothing it computed is left in the free elements of the field's pools. */
int gfec_GetPoint(uint32_t* pX, uint32_t* pY, const _cpGFpECPoint* pP, _cpGFpEC* pEC);
/* The point with abscissa x (affine, flags 3) and 1, or infinity and 0 when x^3 + ax + b is not a
 * square. Prime fields only (an extension field has no square root here: 0). */
int gfec_MakePoint(_cpGFpECPoint* pP, const uint32_t* pX, _cpGFpEC* pEC);
/* R = -P; R may be P. */
_cpGFpECPoint* gfec_NegPoint(_cpGFpECPoint* pR, const _cpGFpECPoint* pP, _cpGFpEC* pEC);
/* 1 when P and Q are the same point. Public points: it stops at the first difference and spares
 * the products of an affine point. */
int gfec_ComparePoint(const _cpGFpECPoint* pP, const _cpGFpECPoint* pQ, _cpGFpEC* pEC);
/* The same verdict as a mask (all ones when equal), in constant time for secret points: every
 * product is computed, infinity is read from the flags by mask, and the free elements of the
 * field's pools are wiped afterwards. */
uint32_t gfec_ComparePoint_sscm(const _cpGFpECPoint* pP, const _cpGFpECPoint* pQ, _cpGFpEC* pEC);
/* 1 when the finite point P satisfies the curve equation. */
int gfec_IsPointOnCurve(const _cpGFpECPoint* pP, _cpGFpEC* pEC);

/* ---- point formulas on coordinate arrays (X|Y|Z, Jacobian, Montgomery form) ----
 * Their field temporaries are the elemLen-word slots at the top of the point pool, used without
 * taking them. An output may be an input. */

/* R = 2*P; a point with Z = 0 stays there. */
void gfec_point_double(uint32_t* pR, const uint32_t* pP, _cpGFpEC* pEC);
/* R = P + Q, complete: infinity, equal and opposite operands handled. */
void gfec_point_add(uint32_t* pR, const uint32_t* pP, const uint32_t* pQ, _cpGFpEC* pEC);
/* R = P + A for an affine A = x|y ((0, 0) is infinity); P counts as infinity when X = Y = 0.
 * Equal or opposite operands give Z = 0. */
void gfec_affine_point_add(uint32_t* pR, const uint32_t* pP, const uint32_t* pA, _cpGFpEC* pEC);

/* ---- doubling and addition of point records; flags set from Z ---- */
_cpGFpECPoint* gfec_DblPoint(_cpGFpECPoint* pR, const _cpGFpECPoint* pP, _cpGFpEC* pEC);
_cpGFpECPoint* gfec_AddPoint(_cpGFpECPoint* pR, const _cpGFpECPoint* pP, const _cpGFpECPoint* pQ, _cpGFpEC* pEC);

/* ---- scalar multiplication ----
 * A scalar is read as ceil(scalarBitSize/32) words, least significant first, its bits at and
 * above scalarBitSize zero (a buffer of orderLen + 1 words serves too); the walks run over
 * scalarBitSize = the order's bit length whatever the value, in constant time. A scratch is the
 * caller's buffer of gfecTablesBytes(n, pointLen) + GFEC_SCRATCH_ALIGN bytes for n tables
 * (qelsGFpECScratchBufferSize). */

/* Scrambled table (64-byte aligned) := P, 2P, ..., 16P. */
void setupTable(uint32_t* pTable, const uint32_t* pP, _cpGFpEC* pEC);
/* R = k*P, signed windows of 5 bits over a table of P in the scratch. P is public: the walk
 * tests it on the curve and takes its faster addition only for a finite point of the curve when
 * the cofactor is 1; every other point gets the complete addition's k*P, on the curve
 * y^2 = x^3 + ax + b' through P for a point off the curve (no formula reads b). */
void gfec_point_mul(uint32_t* pR, const uint32_t* pP, const uint32_t* pScalar, int scalarBitSize, _cpGFpEC* pEC,
                    uint8_t* pScratch);
/* R = k*G over the bound precomputed table (pEC->pBaseTable set). */
void gfec_base_point_mul(uint32_t* pR, const uint32_t* pScalar, int scalarBitSize, _cpGFpEC* pEC);
/* R = kP*P + kQ*Q over two tables in the scratch and one chain of doublings. */
void gfec_point_prod(uint32_t* pR, const uint32_t* pP, const uint32_t* pScalarP, const uint32_t* pQ,
                     const uint32_t* pScalarQ, int scalarBitSize, _cpGFpEC* pEC, uint8_t* pScratch);

/* Entry points on point records, for scalars of at most orderLen + 1 words below 2^orderBits
 * (scalarLen words, words above orderLen + 1 zero); the result's flags are 2 or 0 (never affine).
 * The subgroup must be set. R = k*P. */
_cpGFpECPoint* gfec_MulPoint(_cpGFpECPoint* pR, const _cpGFpECPoint* pP, const uint32_t* pScalar, int scalarLen,
                             _cpGFpEC* pEC, uint8_t* pScratch);
/* R = k*G; the scratch is used only without a bound table, where G is tested on the curve. */
_cpGFpECPoint* gfec_MulBasePoint(_cpGFpECPoint* pR, const uint32_t* pScalar, int scalarLen, _cpGFpEC* pEC,
                                 uint8_t* pScratch);
/* R = kG*G + kP*P (scratch of two tables); P a point of the curve (the verifications check it). */
_cpGFpECPoint* gfec_BasePointProduct(_cpGFpECPoint* pR, const uint32_t* pScalarG, int lenG, const _cpGFpECPoint* pP,
                                     const uint32_t* pScalarP, int lenP, _cpGFpEC* pEC, uint8_t* pScratch);

/* ---- precomputed base-point tables of six standard curves ---- */
void p192r1_select_ap_w7(uint32_t* pOut, const uint32_t* pSlot, int32_t idx);
void p224r1_select_ap_w7(uint32_t* pOut, const uint32_t* pSlot, int32_t idx);
void p256r1_select_ap_w7(uint32_t* pOut, const uint32_t* pSlot, int32_t idx);
void p384r1_select_ap_w5(uint32_t* pOut, const uint32_t* pSlot, int32_t idx);
void p521r1_select_ap_w5(uint32_t* pOut, const uint32_t* pSlot, int32_t idx);

const cpPrecompBaseTable* gfpec_precom_nistP192r1_fun(void);
const cpPrecompBaseTable* gfpec_precom_nistP224r1_fun(void);
const cpPrecompBaseTable* gfpec_precom_nistP256r1_fun(void);
const cpPrecompBaseTable* gfpec_precom_nistP384r1_fun(void);
const cpPrecompBaseTable* gfpec_precom_nistP521r1_fun(void);
const cpPrecompBaseTable* gfpec_precom_sm2_fun(void);

}

#endif
