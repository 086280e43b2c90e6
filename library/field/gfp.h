/* Field contexts, method records and elements: the records every field and curve routine works
 * on, and the internal routines behind the element exports.
 *
 * A field context (_cpGFp) is an id, a pointer to its engine and the engine itself, all in
 * caller memory at the caller's pointer rounded up to 4. A prime field's engine holds p, R mod p,
 * R^2 mod p, (p-1)/2 and the smallest quadratic non-residue (Montgomery form), then a pool of
 * GFP_POOL elements of modLen + 1 words. An extension field has the same id and the same engine
 * header, with pParent naming the engine of the field below it, extDegree its degree over it and
 * only its modulus polynomial and pool behind the header; the prime-field constants live in the
 * root engine at the bottom of the tower (gfpRootEngine).
 *
 * Elements (_cpGFpElement) are a head and the value's modLen words; a prime-field value is kept
 * in Montgomery form, fully reduced; an extension value is its coefficients over the root, lowest
 * first, each a root value. Every routine takes its temporaries from the engine's pool and gives
 * them back before it returns.
 *
 * The routines named cpGFpx* work for every field: over a prime field (no parent) they hand over
 * to the prime-field routines cpGFp*, over an extension they work coefficient by coefficient or
 * through the extension's own method table. The exports reach the arithmetic only through them
 * and through the engine's method table. */
#ifndef QEL_FIELD_GFP_H
#define QEL_FIELD_GFP_H

#include "modular/mod_engine.h"
#include "bignum/bn_state.h"

#define GFP_ID 0x4B61737Eu      /* a field context, prime or extension */
#define GFPE_ID 0x4B61737Fu     /* a field element */
#define GFP_POOL 16             /* pool elements of a prime field */
#define GFP_MIN_BITS 2
#define GFP_MAX_BITS 1024

/* Method-record ids: bit 0x1000 marks a prime-field record (0x1000, or 0x1000 plus a standard
 * curve's number); extension-field records carry their own bits and never this one. */
#define GFP_METHOD_PRIME 0x1000u

#pragma pack(push, 4)
/* The context's head; the engine header follows it directly (pEngine points there). */
struct _cpGFp {
    uint32_t id;
    gsModEngine* pEngine;
};

/* A method record: static, shared by all contexts. modulusSize is the prime's bit size (an
 * extension record: the degree it serves), 0 for any; pFixedModulus the fixed prime or null;
 * arith the method table, which every getter stores again (the same pointer) before returning
 * the record. */
struct _cpGFpMethod {
    uint32_t id;
    int32_t modulusSize;
    const uint32_t* pFixedModulus;
    const gsModMethod* arith;
};

/* An element: at exactly the caller's address; pData points at the words after the head. */
struct _cpGFpElement {
    uint32_t id;
    int32_t elemLen;
    uint32_t* pData;
};
#pragma pack(pop)

/* The context behind a caller's pointer. */
QEL_INLINE _cpGFp* GFP_STATE(_cpGFp* p) { return cpAlignPtr<_cpGFp>(p, 4); }
QEL_INLINE const _cpGFp* GFP_STATE(const _cpGFp* p) { return cpAlignPtr<_cpGFp>(p, 4); }
QEL_INLINE bool GFP_VALID(const _cpGFp* s) { return s->id == GFP_ID; }
QEL_INLINE bool GFPE_VALID(const _cpGFpElement* a) { return a->id == GFPE_ID; }
QEL_INLINE bool GFP_IS_EXTENSION(const gsModEngine* e) { return e->pParent != NULL; }
/* The engine header lies right behind the context's head. */
QEL_INLINE gsModEngine* gfpEngineOf(_cpGFp* ctx) { return (gsModEngine*)((uint8_t*)ctx + sizeof(_cpGFp)); }

/* The prime field at the bottom of a tower (the engine itself for a prime field). */
QEL_INLINE gsModEngine* gfpRootEngine(gsModEngine* e)
{
    while (e->pParent)
        e = e->pParent;
    return e;
}
/* Number of root coefficients of an element: the product of the degrees down the tower. */
QEL_INLINE int gfpTotalDegree(const gsModEngine* e)
{
    int d = 1;
    for (; e; e = e->pParent)
        d *= e->extDegree;
    return d;
}
/* r (modLen words) := one: the root's Montgomery one in the lowest coefficient, zeros above. */
QEL_INLINE uint32_t* gfpSetOne(uint32_t* r, gsModEngine* e)
{
    const gsModEngine* root = gfpRootEngine(e);
    for (int i = 0; i < e->modLen; i++)
        r[i] = i < root->modLen ? root->pMontR[i] : 0;
    return r;
}
/* Wipes the free elements of the pools of e and of every field below it (the extension
 * kernels take their temporaries from the ground's pools): what an operation on secrets leaves
 * there when it returns. */
QEL_INLINE void gfpWipeFreePools(gsModEngine* e)
{
    for (; e; e = e->pParent)
        gsPoolWipeFree(e);
}
/* Byte length of the root prime: ceil(bits(p)/8). */
QEL_INLINE int gfpPrimeBytes(const gsModEngine* root) { return (root->modBitLen + 7) / 8; }

/* The checks every element export makes, in this order: a null context or element
 * (qelStsNullPtrErr), a context or element id that is not theirs (qelStsContextMatchErr), an
 * element whose length is not the field's (qelStsOutOfRangeErr), for `count` elements at el.
 * On success *pE is the context's engine. */
QEL_INLINE QelStatusCode gfpCheckIds(const _cpGFp* pGF, const _cpGFpElement* const* el, int count, gsModEngine** pE)
{
    if (!pGF)
        return qelStsNullPtrErr;
    for (int i = 0; i < count; i++)
        if (!el[i])
            return qelStsNullPtrErr;
    const _cpGFp* ctx = GFP_STATE(pGF);
    if (!GFP_VALID(ctx))
        return qelStsContextMatchErr;
    for (int i = 0; i < count; i++)
        if (!GFPE_VALID(el[i]))
            return qelStsContextMatchErr;
    *pE = ctx->pEngine;
    return qelStsNoErr;
}
QEL_INLINE QelStatusCode gfpCheckLengths(const gsModEngine* e, const _cpGFpElement* const* el, int count)
{
    for (int i = 0; i < count; i++)
        if (el[i]->elemLen != e->modLen)
            return qelStsOutOfRangeErr;
    return qelStsNoErr;
}
QEL_INLINE QelStatusCode gfpCheckElements(const _cpGFp* pGF, const _cpGFpElement* const* el, int count, gsModEngine** pE)
{
    QelStatusCode sts = gfpCheckIds(pGF, el, count, pE);
    return sts != qelStsNoErr ? sts : gfpCheckLengths(*pE, el, count);
}

extern "C" {

/* ---- prime-field context ---- */

/* Bytes of a context for a modBits-bit prime with poolCount pool elements of poolElemBits bits
 * each, without alignment slack. */
int cpGFpGetSize(int modBits, int poolElemBits, int poolCount);
/* Lays out an empty context at pGF rounded up to 4 (constants zero, no method):
 * qelStsSizeErr for primeBitSize outside 2..1024, qelStsNullPtrErr for a null pGF. */
QelStatusCode cpGFpInitGFp(int primeBitSize, _cpGFp* pGF);
/* Fills a laid-out context (pGF already rounded) with the prime's ceil(bits/32) words: method,
 * Montgomery constants, half modulus and the smallest non-residue. The prime is not tested for
 * primality; a modulus that shows itself composite in the non-residue search gives
 * qelStsBadArgErr, and the context's id is then cleared. */
QelStatusCode cpGFpSetGFp(const uint32_t* pPrime, int primeBitSize, const _cpGFpMethod* pMethod, _cpGFp* pGF);

/* ---- prime-field routines (engine: a prime field's) ---- */

/* R = A + B and R = -A through the engine's method table. */
uint32_t* cpGFpAdd(uint32_t* pR, const uint32_t* pA, const uint32_t* pB, gsModEngine* e);
uint32_t* cpGFpNeg(uint32_t* pR, const uint32_t* pA, gsModEngine* e);
/* R = A^E by the binary method, variable time: public exponents only. */
uint32_t* cpGFpExp(uint32_t* pR, const uint32_t* pA, const uint32_t* pE, int nsE, gsModEngine* e);
/* R := Montgomery form of the nsA-word A; null (R untouched) when A >= p. */
uint32_t* cpGFpSet(uint32_t* pR, const uint32_t* pA, int nsA, gsModEngine* e);
/* pDst := plain value of A (modLen words), its words from modLen up to nsDst cleared. */
uint32_t* cpGFpGet(uint32_t* pDst, int nsDst, const uint32_t* pA, gsModEngine* e);
/* R := the big-endian string's value; null when strSize > 4*modLen or the value is >= p. */
uint32_t* cpGFpSetOctString(uint32_t* pR, const uint8_t* pStr, int strSize, gsModEngine* e);
/* The plain value big-endian into strSize bytes, writing nothing when it does not fit; returns
 * pStr either way. */
uint8_t* cpGFpGetOctString(uint8_t* pStr, int strSize, const uint32_t* pA, gsModEngine* e);
/* R := bits + 128 random bits reduced modulo p; null (R untouched) when the generator fails. */
uint32_t* cpGFpRand(uint32_t* pR, gsModEngine* e, QelRandomBitsFunc rndFunc, void* pRndParam);
/* R := a digest of digestBytes (at most 64) big-endian bytes, reduced modulo p. */
uint32_t* cpGFpSetDigest(uint32_t* pR, const uint8_t* pDigest, int digestBytes, gsModEngine* e);
/* Tonelli-Shanks: 1 with R the root at most (p-1)/2, 0 for a non-residue. Variable time. */
int cpGFpSqrt(uint32_t* pR, const uint32_t* pA, gsModEngine* e);
/* R = A^-1 for A != 0. Variable time. */
uint32_t* cpGFpInv(uint32_t* pR, const uint32_t* pA, gsModEngine* e);

/* ---- routines of every field (engine: prime or extension) ---- */

/* R from nsData plain words, coefficient by coefficient; null when one is not below p. */
uint32_t* cpGFpxSet(uint32_t* pR, const uint32_t* pData, int nsData, gsModEngine* e);
/* nsData plain words from A. */
uint32_t* cpGFpxGet(uint32_t* pData, int nsData, const uint32_t* pA, gsModEngine* e);
/* A random element; null when the generator fails. */
uint32_t* cpGFpxRand(uint32_t* pR, gsModEngine* e, QelRandomBitsFunc rndFunc, void* pRndParam);
/* Conjugate in a degree-2 extension. */
uint32_t* cpGFpxConj(uint32_t* pR, const uint32_t* pA, gsModEngine* e);
/* R = A + g, A - g, A * g for g an element of the field below. */
uint32_t* cpGFpxAdd_GFE(uint32_t* pR, const uint32_t* pA, const uint32_t* pG, gsModEngine* e);
uint32_t* cpGFpxSub_GFE(uint32_t* pR, const uint32_t* pA, const uint32_t* pG, gsModEngine* e);
uint32_t* cpGFpxMul_GFE(uint32_t* pR, const uint32_t* pA, const uint32_t* pG, gsModEngine* e);
/* R = A^-1 for A != 0; null (R untouched) when A has no inverse. Variable time. */
uint32_t* cpGFpxInv(uint32_t* pR, const uint32_t* pA, gsModEngine* e);
/* R = A^-1 for a secret A, in constant time: A^(p^D - 2) (p the root prime, D the total
 * degree) by the fixed-window exponentiation, its table on the stack (wiped). A = 0 gives 0. R
 * may be A. The pools' free elements keep what the products left there: the caller wipes them
 * (gfpWipeFreePools). */
uint32_t* cpGFpxInv_sscm(uint32_t* pR, const uint32_t* pA, gsModEngine* e);

/* The best window for a bits-bit exponent, 1 to 6: starting from 1 (cost bits + 1), raised
 * while ceil(bits/w) + 2^w - 1 strictly falls. A scratch buffer sized for bits holds a table of
 * 2^w elements for this w (qelsGFpScratchBufferSize). */
int cpGFpGetOptimalWinSize(int bits);
/* The window of the single exponentiation with a scratch buffer for a bits-bit exponent: the
 * smallest best window of the counts from bits up, so that a buffer sized for bits or for any
 * larger count holds its table. It is the best window of bits except at 20 counts below 986
 * (27, 100, ...), where it is one less. */
int cpGFpExpWinSize(int bits);
/* R = A^E, E a plain nsE-word integer of any length, in fixed windows read from a scrambled
 * table in constant time; the work depends on E's bit length only. With pScratch (a buffer of
 * 4*modLen*2^w + 63 bytes for w = cpGFpGetOptimalWinSize(b), b at least the bits of E) the
 * window is cpGFpExpWinSize(bits of E) and the table lies in it; without, the window is 1 and
 * the table comes from the pool. R may be A. */
uint32_t* cpGFpxExp(uint32_t* pR, const uint32_t* pA, const uint32_t* pE, int nsE, gsModEngine* e, uint8_t* pScratch);
/* R = prod A_i^E_i, 2 <= n <= 6, in one pass over a table of the 2^n products kept in pScratch
 * (4*modLen*2^n + 63 bytes). R may be any A_i. */
uint32_t* cpGFpxMultiExp(uint32_t* pR, const uint32_t* const ppA[], const uint32_t* const ppE[], const int nsE[],
                         int n, gsModEngine* e, uint8_t* pScratch);

}

#endif
