/* Finite fields: prime fields GF(p) for an odd prime p of 2 to 1024 bits, and extension fields
 * GF(p^d) built over a prime field or over another extension (degree 2 to 8 a step).
 *
 * A field context lives in caller memory: ask qelsGFpGetSize (prime field) or qelsGFpxGetSize
 * (extension field) for the byte count, allocate it and lay it out with one of the
 * initialisers. The context lies at the caller's pointer rounded up to a multiple of 4 and holds
 * absolute pointers into itself: it cannot be moved or copied, and an extension field reaches
 * the field below it through a pointer, so the ground context must stay in place, unchanged,
 * for as long as the extension is used. Nothing is ever allocated; there is no release call.
 *
 * A method record (_cpGFpMethod) is a static description of a field's arithmetic that a getter
 * returns and an initialiser takes. The prime-field records serve one fixed standard prime
 * (p192r1, p224r1, p256r1, p384r1, p521r1, p256sm2, p256bn), any 256-bit prime (p256) or any
 * prime (pArb); the extension-field records serve binomial moduli x^d + g0 (binom2, binom3,
 * binom for any degree, and the nysa2 pair of the pairing tower over the 256-bit
 * Barreto-Naehrig prime) or general moduli (com).
 *
 * Field elements (_cpGFpElement) are caller records too, of the size qelsGFpElementGetSize
 * reports, laid out with qelsGFpElementInit and used at exactly the caller's address. An
 * element names no field: it fits every context with the same element length. Values are
 * kept in Montgomery form; words exchanged through the interface are plain little-endian
 * 32-bit integers and octet strings are big-endian (an extension element: its coefficients
 * one after another, lowest degree first). Every element export also accepts an extension
 * field, unless said otherwise below.
 *
 * Computing calls take their temporaries from a pool inside the field context, so one
 * context (and everything built on it) serves one thread at a time. */
#ifndef QELCP_FIELD_H
#define QELCP_FIELD_H

#include "qelcp/core.h"
#include "qelcp/bignum.h"
#include "qelcp/hash.h"
#include "qelcp/prng.h"

QEL_EXTERN_C_BEGIN

typedef struct _cpGFp _cpGFp;
typedef struct _cpGFpMethod _cpGFpMethod;
typedef struct _cpGFpElement _cpGFpElement;

/* Result of qelsGFpCmpElement, qelsGFpIsZeroElement and qelsGFpIsUnityElement. Greater and Less
 * compare the stored (Montgomery) words of prime-field elements, not their values; over an
 * extension field a comparison gives Equal or NotEqual. The tests give Equal (the element is
 * zero, or one) or NotEqual. A 32-bit field (in C++ every 32-bit value is a valid object of the
 * type). */
#ifdef __cplusplus
typedef enum : int32_t {
#else
typedef enum {
#endif
    qelGFpCompare_Equal = 0,
    qelGFpCompare_Greater = 1,
    qelGFpCompare_Less = 2,
    qelGFpCompare_NotEqual = 3
} QelGFpCompareResult;

/* Prime fields. primeBitSize is p's exact bit length, 2 to 1024 (else qelStsSizeErr). */
QelStatusCode qelsGFpGetSize(int primeBitSize, int* pSize);
/* The general initialiser: a null pPrime takes the method's fixed prime (qelsGFpInitFixed), a
 * null pMethod any odd prime with the generic arithmetic (qelsGFpInitArbitrary). The prime must
 * be odd, at least 3 and exactly primeBitSize bits long; a method must be a prime-field record
 * of that bit size (or of any size), and one with a fixed prime accepts only that prime. The
 * prime is not tested for primality: it is the caller's to guarantee. */
QelStatusCode qelsGFpInit(const _cpBigNum* pPrime, int primeBitSize, const _cpGFpMethod* pMethod, _cpGFp* pGF);
QelStatusCode qelsGFpInitFixed(int primeBitSize, const _cpGFpMethod* pMethod, _cpGFp* pGF);
QelStatusCode qelsGFpInitArbitrary(const _cpBigNum* pPrime, int primeBitSize, _cpGFp* pGF);

/* Method records of prime fields; each getter always returns the same static record. */
const _cpGFpMethod* qelsGFpMethod_p192r1(void);
const _cpGFpMethod* qelsGFpMethod_p224r1(void);
const _cpGFpMethod* qelsGFpMethod_p256r1(void);
const _cpGFpMethod* qelsGFpMethod_p384r1(void);
const _cpGFpMethod* qelsGFpMethod_p521r1(void);
const _cpGFpMethod* qelsGFpMethod_p256sm2(void);
const _cpGFpMethod* qelsGFpMethod_p256bn(void);
const _cpGFpMethod* qelsGFpMethod_p256(void);
const _cpGFpMethod* qelsGFpMethod_pArb(void);

/* Extension fields of degree 2 to 8 over pGroundGF (a prime field or an extension). The modulus
 * is the monic x^degree + g_(degree-1)·x^(degree-1) + ... + g_0; the caller chooses an
 * irreducible one (nothing tests it). InitBinomial takes a binomial method record and sets g_0
 * from pGroundElm; Init takes a general-polynomial record (qelsGFpxMethod_com) and sets g_0 to
 * g_(nElm-1) from the 1 to degree listed ground elements, the rest to zero. A record that serves
 * one degree only serves that degree. */
QelStatusCode qelsGFpxGetSize(const _cpGFp* pGroundGF, int degree, int* pSize);
QelStatusCode qelsGFpxInitBinomial(const _cpGFp* pGroundGF, int degree, const _cpGFpElement* pGroundElm,
                                   const _cpGFpMethod* pMethod, _cpGFp* pGFpx);
QelStatusCode qelsGFpxInit(const _cpGFp* pGroundGF, int degree, const _cpGFpElement* const ppGroundElm[], int nElm,
                           const _cpGFpMethod* pMethod, _cpGFp* pGFpx);

/* Method records of extension fields; each getter always returns the same static record. */
const _cpGFpMethod* qelsGFpxMethod_binom2(void);
const _cpGFpMethod* qelsGFpxMethod_binom3(void);
const _cpGFpMethod* qelsGFpxMethod_binom(void);
const _cpGFpMethod* qelsGFpxMethod_binom2_nysa2(void);
const _cpGFpMethod* qelsGFpxMethod_binom3_nysa2(void);
const _cpGFpMethod* qelsGFpxMethod_com(void);

/* Elements. The exports below refuse null pointers (qelStsNullPtrErr), records with the wrong
 * id (qelStsContextMatchErr) and elements of another length than the field's
 * (qelStsOutOfRangeErr). */
QelStatusCode qelsGFpElementGetSize(const _cpGFp* pGF, int* pSize);
/* Lays out pR for this field and sets it from lenA plain words, as qelsGFpSetElement. */
QelStatusCode qelsGFpElementInit(const uint32_t* pA, int lenA, _cpGFpElement* pR, _cpGFp* pGF);
/* Value from lenA plain words (at most the field's word count); a null pA with lenA 0 gives
 * zero. A value (or coefficient) not below p gives qelStsOutOfRangeErr. */
QelStatusCode qelsGFpSetElement(const uint32_t* pA, int lenA, _cpGFpElement* pR, _cpGFp* pGF);
/* Value from a non-negative big number. */
QelStatusCode qelsGFpSetElementRegular(const _cpBigNum* pBN, _cpGFpElement* pR, _cpGFp* pGF);
/* The plain value into lenA words (at least the field's word count). */
QelStatusCode qelsGFpGetElement(const _cpGFpElement* pA, uint32_t* pDataA, int lenA, _cpGFp* pGF);
QelStatusCode qelsGFpCpyElement(const _cpGFpElement* pA, _cpGFpElement* pR, const _cpGFp* pGF);
/* Big-endian strings of at most the field's byte width (each coefficient takes p's byte
 * length, ceil(bits/8)). */
QelStatusCode qelsGFpSetElementOctString(const uint8_t* pStr, int strSize, _cpGFpElement* pR, _cpGFp* pGF);
QelStatusCode qelsGFpGetElementOctString(const _cpGFpElement* pA, uint8_t* pStr, int strSize, _cpGFp* pGF);
/* A random element: each prime-field value is bits + 128 random bits from rndFunc, reduced
 * modulo p. A failing generator gives qelStsErr. */
QelStatusCode qelsGFpSetElementRandom(_cpGFpElement* pR, _cpGFp* pGF, QelRandomBitsFunc rndFunc, void* pRndParam);
/* The digest of the message, read as a big-endian number and reduced modulo p (prime fields
 * only, else qelStsBadArgErr). An algorithm the library does not offer gives
 * qelStsNotSupportedModeErr. */
QelStatusCode qelsGFpSetElementHash(const uint8_t* pMsg, int msgLen, _cpGFpElement* pElm, _cpGFp* pGF,
                                    QelHashAlgorithm hashID);
QelStatusCode qelsGFpSetElementHash_rmf(const uint8_t* pMsg, int msgLen, _cpGFpElement* pElm, _cpGFp* pGF,
                                        const _cpHashMethodRecord* pMethod);

/* Arithmetic. R may be A or B. Sub gives A - B. */
QelStatusCode qelsGFpAdd(const _cpGFpElement* pA, const _cpGFpElement* pB, _cpGFpElement* pR, _cpGFp* pGF);
QelStatusCode qelsGFpSub(const _cpGFpElement* pA, const _cpGFpElement* pB, _cpGFpElement* pR, _cpGFp* pGF);
QelStatusCode qelsGFpMul(const _cpGFpElement* pA, const _cpGFpElement* pB, _cpGFpElement* pR, _cpGFp* pGF);
QelStatusCode qelsGFpSqr(const _cpGFpElement* pA, _cpGFpElement* pR, _cpGFp* pGF);
QelStatusCode qelsGFpNeg(const _cpGFpElement* pA, _cpGFpElement* pR, _cpGFp* pGF);
/* A zero A gives qelStsDivByZeroErr; an extension element without an inverse qelStsBadArgErr.
 * Variable time in A (a Euclidean algorithm over an extension field). */
QelStatusCode qelsGFpInv(const _cpGFpElement* pA, _cpGFpElement* pR, _cpGFp* pGF);
/* Prime fields only (else qelStsBadArgErr): the root of the pair +-r that is at most (p-1)/2; a
 * non-residue gives qelStsQuadraticNonResidueErr. Not constant-time. */
QelStatusCode qelsGFpSqrt(const _cpGFpElement* pA, _cpGFpElement* pR, _cpGFp* pGF);
/* Conjugate in a degree-2 extension (other fields: qelStsBadArgErr). */
QelStatusCode qelsGFpConj(const _cpGFpElement* pA, _cpGFpElement* pR, _cpGFp* pGF);
/* A op B with B an element of the extension's ground field (prime fields: qelStsBadArgErr). */
QelStatusCode qelsGFpAdd_PE(const _cpGFpElement* pA, const _cpGFpElement* pParentB, _cpGFpElement* pR,
                            _cpGFp* pGF);
QelStatusCode qelsGFpSub_PE(const _cpGFpElement* pA, const _cpGFpElement* pParentB, _cpGFpElement* pR,
                            _cpGFp* pGF);
QelStatusCode qelsGFpMul_PE(const _cpGFpElement* pA, const _cpGFpElement* pParentB, _cpGFpElement* pR,
                            _cpGFp* pGF);

/* R = A^E (the exponent's sign is ignored). With a scratch buffer of the size
 * qelsGFpScratchBufferSize gives for one exponent the exponentiation uses the best window;
 * with none a window of 1. */
QelStatusCode qelsGFpExp(const _cpGFpElement* pA, const _cpBigNum* pE, _cpGFpElement* pR, _cpGFp* pGF,
                         uint8_t* pScratchBuffer);
/* R = product of A_i^E_i, 1 <= nItems <= 6 (one item is qelsGFpExp). With a scratch buffer
 * sized for nItems exponents: one joint pass; with none R is written before the later bases
 * are read, so R may be the first base but no other. */
QelStatusCode qelsGFpMultiExp(const _cpGFpElement* const ppElmA[], const _cpBigNum* const ppE[], int nItems,
                              _cpGFpElement* pR, _cpGFp* pGF, uint8_t* pScratchBuffer);
/* Bytes of the exponentiation scratch for nExponents (1 to 6) exponents of expBitSize bits (at
 * least 1); a buffer sized for one exponent also serves every shorter one. */
QelStatusCode qelsGFpScratchBufferSize(int nExponents, int expBitSize, const _cpGFp* pGF, int* pBufferSize);

/* Comparison and tests; *pResult is a QelGFpCompareResult. */
QelStatusCode qelsGFpCmpElement(const _cpGFpElement* pA, const _cpGFpElement* pB, int* pResult, const _cpGFp* pGF);
QelStatusCode qelsGFpIsZeroElement(const _cpGFpElement* pA, int* pResult, const _cpGFp* pGF);
QelStatusCode qelsGFpIsUnityElement(const _cpGFpElement* pA, int* pResult, const _cpGFp* pGF);

QEL_EXTERN_C_END

#endif
