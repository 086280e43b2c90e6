/* The older prime-curve interface (qelsECCP...): one caller buffer holding a curve record, the
 * prime-field context it lies over and a scratch for two scalars of the multiplications.
 *
 * Buffer layout for a field size of feBitSize bits (L = ceil(feBitSize/32)): the curve record at
 * the buffer's first 4-aligned address (cpGFpECGetSize(1, feBitSize) bytes), the field context
 * at the first 4-aligned address behind it (cpGFpGetSize(feBitSize, feBitSize + 32, GFP_POOL)
 * bytes: 16 pool elements of L + 1 words) and the scratch at the first 64-aligned address
 * behind that (384·L bytes: two tables of 16 points of 3·L words), named by the record's
 * pScratch. The field context keeps feBitSize as its modulus bit length; a curve replaces its
 * prime's words and constants. */
#ifndef QEL_ECC_ECCP_H
#define QEL_ECC_ECCP_H

#include "ecc/gfpec.h"

#define ECCP_MIN_BITS 2
#define ECCP_MAX_BITS 1024
#define ECCP_ALIGN_SLACK 72 /* the record's 4-alignment and the scratch's 64-alignment */

extern "C" {

/* Scratch bytes of a context over feBitSize bits: the tables of the joint multiplication. */
QEL_INLINE int cpECCPScratchSize(int feBitSize) { return gfecTablesBytes(2, 3 * ((feBitSize + 31) / 32)); }

/* Sets the curve of an ECCP record (already rounded to 4): the prime (pLen words, which must be
 * the field's element length and no longer than its bits), then a, b, gx, gy and the order r,
 * each a word count and little-endian words, and the cofactor. The field is re-set to the prime
 * with the method record; the coefficients and the subgroup go through the curve interface.
 * Refused before anything changes: a record that is not an ECCP buffer's (another id, or a
 * context of the curve interface: qelStsContextMatchErr), a prime longer than the field's bits
 * or of fewer words (qelStsRangeErr), an even prime (qelStsBadArgErr). A failure after the
 * field was re-set (a composite prime, a coefficient or coordinate not below it, an order the
 * subgroup refuses) returns its status and leaves the context without a curve (subgroup 0),
 * which every computing call refuses. */
QelStatusCode ECCPSetDP(const _cpGFpMethod* pMethod, int pLen, const uint32_t* pP, int aLen, const uint32_t* pA,
                        int bLen, const uint32_t* pB, int gxLen, const uint32_t* pGx, int gyLen, const uint32_t* pGy,
                        int rLen, const uint32_t* pR, uint32_t cofactor, _cpGFpEC* pEC);

}

/* A curve record laid out by qelsECCPInit. A context of the curve interface carries the same id
 * but has no scratch (qelsGFpECInit leaves pScratch null) and lies over a field context of its
 * caller's, which setting a curve here would re-set under any other curve sharing it. */
QEL_INLINE bool eccpIsBuffer(const _cpGFpEC* ec) { return ECP_VALID(ec) && ec->pScratch != NULL; }

/* The record of an ECCP buffer and the checks every export that uses the buffer starts with:
 * null → qelStsNullPtrErr, another id or a context of the curve interface →
 * qelStsContextMatchErr. */
template <typename EC>
QEL_INLINE QelStatusCode eccpRecord(EC* pEC, EC** ppRec)
{
    if (!pEC)
        return qelStsNullPtrErr;
    EC* ec = ECP_STATE(pEC);
    if (!eccpIsBuffer(ec))
        return qelStsContextMatchErr;
    *ppRec = ec;
    return qelStsNoErr;
}

/* A big-number argument's id, at its 4-aligned address. */
QEL_INLINE bool eccpBnValid(const _cpBigNum* pBN) { return BN_VALID(BN_STATE(pBN)); }

#endif
