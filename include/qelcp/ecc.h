/* Elliptic curves y^2 = x^3 + A·x + B over a prime field or an extension field (see field.h):
 * curve contexts with a subgroup, thirteen standard curves and the precomputed base-point
 * tables of six of them, points, key pairs, Diffie-Hellman and the DSA, Nyberg-Rueppel and SM2
 * signature schemes; and the older prime-curve interface (qelsECCP...) that keeps a curve, its
 * own prime field and a scratch in one caller buffer.
 *
 * A curve context lives in caller memory: ask qelsGFpECGetSize for the byte count over a field
 * context, allocate it and lay it out with qelsGFpECInit (then qelsGFpECSetSubgroup) or with a
 * standard initialiser. The context lies at the caller's pointer rounded up to a multiple of 4;
 * it points to its field context, which it does not own and which must stay in place for the
 * context's lifetime, and it holds absolute pointers into itself, so it cannot be moved or
 * copied. Points (_cpGFpECPoint) are caller records of the size qelsGFpECPointGetSize reports,
 * laid out with qelsGFpECPointInit and used at exactly the caller's address; like elements, they
 * fit every curve with the same element length. Computing calls take temporaries from pools
 * inside the curve and field contexts, so a context serves one thread at a time; scalar
 * multiplications also take a caller scratch of the size qelsGFpECScratchBufferSize reports
 * (one scalar, or two for the joint products of verifications).
 *
 * Checking functions (point, subgroup and key-pair tests, comparison, domain check, signature
 * verification) return qelStsNoErr once their arguments pass and write their finding as a
 * QelECCResult; an error status means the call itself was refused. Work on secret scalars runs
 * in constant time over the bit length of the order.
 *
 * The older interface: qelsECCPGetSize and qelsECCPInit for a field size of 2 to 1024 bits lay
 * out one buffer holding the curve context, its prime-field context and a scratch for two
 * scalars; pass that buffer wherever a _cpGFpEC is asked for, set a curve (qelsECCPSetStd, a
 * named setter or qelsECCPSet), optionally bind a base-point table, and make points with
 * qelsECCPPointInit for the same field size. Coordinates and keys are big numbers. The buffer
 * also keeps a regular and an ephemeral key pair (qelsECCPSetKeyPair) for its signatures. */
#ifndef QELCP_ECC_H
#define QELCP_ECC_H

#include "qelcp/core.h"
#include "qelcp/bignum.h"
#include "qelcp/hash.h"
#include "qelcp/prng.h"
#include "qelcp/field.h"

QEL_EXTERN_C_BEGIN

typedef struct _cpGFpEC _cpGFpEC;
typedef struct _cpGFpECPoint _cpGFpECPoint;

/* Finding of the checking functions; qelsECCGetResultString gives its text. Values 1, 2, 4, 6
 * and 8 have texts, but no check of this library reports them. A 32-bit field (in C++ every
 * 32-bit value is a valid object of the type). */
#ifdef __cplusplus
typedef enum : int32_t {
#else
typedef enum {
#endif
    qelECCResult_Valid = 0,
    qelECCResult_CompositeField = 1,
    qelECCResult_PolynomialTerms = 2,
    qelECCResult_ZeroDiscriminant = 3,
    qelECCResult_CompositeBaseOrder = 4,
    qelECCResult_InvalidBaseOrder = 5,
    qelECCResult_MOVReduction = 6,
    qelECCResult_AnomalousReduction = 7,
    qelECCResult_Supersingular = 8,
    qelECCResult_InvalidPrivateKey = 9,
    qelECCResult_InvalidPublicKey = 10,
    qelECCResult_InvalidKeyPair = 11,
    qelECCResult_PointOutOfGroup = 12,
    qelECCResult_PointAtInfinity = 13,
    qelECCResult_InvalidPoint = 14,
    qelECCResult_PointsEqual = 15,
    qelECCResult_PointsDifferent = 16,
    qelECCResult_InvalidSignature = 17
} QelECCResult;

/* Curve types of qelsECCPSetStd. The binary-field values name curves this library does not
 * implement; qelsECCPSetStd refuses them like any other value outside 0x10000..0x1000C. */
#ifdef __cplusplus
typedef enum : int32_t {
#else
typedef enum {
#endif
    ECCP112r1 = 0x10000,
    ECCP112r2 = 0x10001,
    ECCP128r1 = 0x10002,
    ECCP128r2 = 0x10003,
    ECCP160r1 = 0x10004,
    ECCP160r2 = 0x10005,
    ECCP192r1 = 0x10006,
    ECCP224r1 = 0x10007,
    ECCP256r1 = 0x10008,
    ECCP384r1 = 0x10009,
    ECCP521r1 = 0x1000A,
    SM2 = 0x1000B,
    TPM_BN_P256 = 0x1000C,
    ECCB113r1 = 0x20000,
    ECCB113r2 = 0x20001,
    ECCB131r1 = 0x20002,
    ECCB131r2 = 0x20003,
    ECCB163r1 = 0x20004,
    ECCB163r2 = 0x20005,
    ECCB193r1 = 0x20006,
    ECCB193r2 = 0x20007,
    ECCB233r1 = 0x20008,
    ECCB283r1 = 0x20009,
    ECCB409r1 = 0x2000A,
    ECCB571r1 = 0x2000B,
    ECCB163k1 = 0x40000,
    ECCB233k1 = 0x40001,
    ECCB239k1 = 0x40002,
    ECCB283k1 = 0x40003,
    ECCB409k1 = 0x40004,
    ECCB571k1 = 0x40005
} QelsECType;

/* Text of a finding; values outside 0..17 give "Unknown ECC result". */
const char* qelsECCGetResultString(QelECCResult value);

/* Curve context. Init lays out the curve over pGF and, when both coefficients are given, sets
 * them (else A = B = 0). Set copies the coefficients, which are neither reduced nor validated. */
QelStatusCode qelsGFpECGetSize(const _cpGFp* pGF, int* pSize);
QelStatusCode qelsGFpECInit(const _cpGFp* pGF, const _cpGFpElement* pA, const _cpGFpElement* pB, _cpGFpEC* pEC);
QelStatusCode qelsGFpECSet(const _cpGFpElement* pA, const _cpGFpElement* pB, _cpGFpEC* pEC);
/* The field (when ppGF is given) and the coefficients (each when given), written one after
 * the other as each passes its checks. */
QelStatusCode qelsGFpECGet(const _cpGFp** ppGF, _cpGFpElement* pA, _cpGFpElement* pB, const _cpGFpEC* pEC);
/* Bytes of the scalar-multiplication scratch for nScalars (1 to 6) scalars. */
QelStatusCode qelsGFpECScratchBufferSize(int nScalars, const _cpGFpEC* pEC, int* pSize);

/* Subgroup: the base point G = (Gx, Gy), its positive order (at most the field's bits + 1 long)
 * and the positive cofactor (at most one element long). Get needs a subgroup and writes each
 * output that is given, one after the other. */
QelStatusCode qelsGFpECSetSubgroup(const _cpGFpElement* pGx, const _cpGFpElement* pGy, const _cpBigNum* pOrder,
                                   const _cpBigNum* pCofactor, _cpGFpEC* pEC);
QelStatusCode qelsGFpECGetSubgroup(const _cpGFp** ppGF, _cpGFpElement* pGx, _cpGFpElement* pGy, _cpBigNum* pOrder,
                                   _cpBigNum* pCofactor, const _cpGFpEC* pEC);

/* Standard curves: lay out pEC over pGF, a prime field whose modulus is the curve's prime (else
 * qelStsBadArgErr), and set the curve's coefficients and subgroup. */
QelStatusCode qelsGFpECInitStd128r1(const _cpGFp* pGF, _cpGFpEC* pEC);
QelStatusCode qelsGFpECInitStd128r2(const _cpGFp* pGF, _cpGFpEC* pEC);
QelStatusCode qelsGFpECInitStd192r1(const _cpGFp* pGF, _cpGFpEC* pEC);
QelStatusCode qelsGFpECInitStd224r1(const _cpGFp* pGF, _cpGFpEC* pEC);
QelStatusCode qelsGFpECInitStd256r1(const _cpGFp* pGF, _cpGFpEC* pEC);
QelStatusCode qelsGFpECInitStd384r1(const _cpGFp* pGF, _cpGFpEC* pEC);
QelStatusCode qelsGFpECInitStd521r1(const _cpGFp* pGF, _cpGFpEC* pEC);
QelStatusCode qelsGFpECInitStdSM2(const _cpGFp* pGF, _cpGFpEC* pEC);
QelStatusCode qelsGFpECInitStdBN256(const _cpGFp* pGF, _cpGFpEC* pEC);

/* Bind the precomputed table of multiples of the named curve's G, through which every later
 * multiplication of G on the context runs. The context must hold that curve's prime and G
 * (else qelStsBadArgErr). The table stays bound while qelsGFpECSet and qelsGFpECSetSubgroup
 * set the same A, B, G and order again; other values unbind it. */
QelStatusCode qelsGFpECBindGxyTblStd192r1(_cpGFpEC* pEC);
QelStatusCode qelsGFpECBindGxyTblStd224r1(_cpGFpEC* pEC);
QelStatusCode qelsGFpECBindGxyTblStd256r1(_cpGFpEC* pEC);
QelStatusCode qelsGFpECBindGxyTblStd384r1(_cpGFpEC* pEC);
QelStatusCode qelsGFpECBindGxyTblStd521r1(_cpGFpEC* pEC);
QelStatusCode qelsGFpECBindGxyTblStdSM2(_cpGFpEC* pEC);

/* Domain check of the curve; writes 0, 3, 5, 7, 13 or 14. pScratch: the scratch for one scalar,
 * required even when a table is bound. */
QelStatusCode qelsGFpECVerify(QelECCResult* pResult, _cpGFpEC* pEC, uint8_t* pScratch);

/* Points. The exports below refuse null pointers (qelStsNullPtrErr), records with the wrong id
 * (qelStsContextMatchErr) and points or elements of another length than the curve's
 * (qelStsOutOfRangeErr). Coordinates given as elements are in the field's own form. */
QelStatusCode qelsGFpECPointGetSize(const _cpGFpEC* pEC, int* pSize);
/* Lays out pPoint: the affine point (x, y) when both are given, else the point at infinity. */
QelStatusCode qelsGFpECPointInit(const _cpGFpElement* pX, const _cpGFpElement* pY, _cpGFpECPoint* pPoint,
                                 const _cpGFpEC* pEC);
/* The affine point (x, y), not tested against the curve; (0, 0) (or (0, 1) on a curve with
 * B = 0) encodes the point at infinity. */
QelStatusCode qelsGFpECSetPoint(const _cpGFpElement* pX, const _cpGFpElement* pY, _cpGFpECPoint* pPoint,
                                const _cpGFpEC* pEC);
/* Prime fields only: the affine point of two non-negative big numbers, not tested against the
 * curve; a coordinate not below p leaves the point at infinity (status qelStsNoErr). */
QelStatusCode qelsGFpECSetPointRegular(const _cpBigNum* pX, const _cpBigNum* pY, _cpGFpECPoint* pPoint,
                                       const _cpGFpEC* pEC);
QelStatusCode qelsGFpECSetPointAtInfinity(_cpGFpECPoint* pPoint, const _cpGFpEC* pEC);
/* A random point of the curve (in the subgroup, when one is set); a failing generator, or over a
 * prime field 128 draws without a point, gives qelStsErr. Over an extension field the subgroup
 * must be set. */
QelStatusCode qelsGFpECSetPointRandom(_cpGFpECPoint* pPoint, _cpGFpEC* pEC, QelRandomBitsFunc rndFunc,
                                      void* pRndParam, uint8_t* pScratch);
/* Prime fields only: a point whose abscissa is x; none gives qelStsQuadraticNonResidueErr and
 * leaves the point at infinity. */
QelStatusCode qelsGFpECMakePoint(const _cpGFpElement* pX, _cpGFpECPoint* pPoint, const _cpGFpEC* pEC);
/* Prime fields only: one attempt to hash hdr (4 bytes, big-endian) and the message to a point,
 * multiplied by the cofactor when a subgroup is set; no point with that abscissa gives
 * qelStsQuadraticNonResidueErr. */
QelStatusCode qelsGFpECSetPointHash(uint32_t hdr, const uint8_t* pMsg, int msgLen, _cpGFpECPoint* pPoint,
                                    _cpGFpEC* pEC, QelHashAlgorithm hashID, uint8_t* pScratch);
QelStatusCode qelsGFpECSetPointHash_rmf(uint32_t hdr, const uint8_t* pMsg, int msgLen, _cpGFpECPoint* pPoint,
                                        _cpGFpEC* pEC, const _cpHashMethodRecord* pMethod, uint8_t* pScratch);
/* Affine coordinates, as elements or as big numbers (each output when given); the point at
 * infinity reads as (0, 0). The conversion inverts Z in constant time over every field, as
 * Z^(q-2) for the field's q elements, and leaves nothing of it in the field's pools. */
QelStatusCode qelsGFpECGetPoint(const _cpGFpECPoint* pPoint, _cpGFpElement* pX, _cpGFpElement* pY,
                                const _cpGFpEC* pEC);
QelStatusCode qelsGFpECGetPointRegular(const _cpGFpECPoint* pPoint, _cpBigNum* pX, _cpBigNum* pY,
                                       const _cpGFpEC* pEC);
/* *pResult: 13 at infinity, else 0 on the curve or 14 off it. */
QelStatusCode qelsGFpECTstPoint(const _cpGFpECPoint* pP, int* pResult, const _cpGFpEC* pEC);
/* As qelsGFpECTstPoint, and 12 when a point of the curve is not in the subgroup (needs one). */
QelStatusCode qelsGFpECTstPointInSubgroup(const _cpGFpECPoint* pP, int* pResult, _cpGFpEC* pEC, uint8_t* pScratch);
QelStatusCode qelsGFpECCpyPoint(const _cpGFpECPoint* pSrc, _cpGFpECPoint* pDst, const _cpGFpEC* pEC);
QelStatusCode qelsGFpECNegPoint(const _cpGFpECPoint* pP, _cpGFpECPoint* pR, const _cpGFpEC* pEC);
/* R = P + Q, doubled when P and Q are the same record. */
QelStatusCode qelsGFpECAddPoint(const _cpGFpECPoint* pP, const _cpGFpECPoint* pQ, _cpGFpECPoint* pR, _cpGFpEC* pEC);
/* R = N·P (R may be P); needs the subgroup; 0 <= N <= order, else qelStsBadArgErr. */
QelStatusCode qelsGFpECMulPoint(const _cpGFpECPoint* pP, const _cpBigNum* pN, _cpGFpECPoint* pR, _cpGFpEC* pEC,
                                uint8_t* pScratch);
/* *pResult: 15 when the points are equal, else 16. */
QelStatusCode qelsGFpECCmpPoint(const _cpGFpECPoint* pP, const _cpGFpECPoint* pQ, int* pResult,
                                const _cpGFpEC* pEC);

/* Keys; all need the subgroup. A private key d is valid when 0 < d < order (its sign is not
 * read; a size that counts more words than the order's is not below it, whatever they hold).
 * PrivateKey draws d by rejection sampling and returns a failing generator's status; it gives
 * up with qelStsErr after 128 rejected draws. PublicKey refuses an invalid d with
 * qelStsIvalidPrivateKey. TstKeyPair writes 0, 9, 10, 11 or 13 (either key may be null; a Q off
 * the curve is 10; an invalid d is 9 at once, Q unread). The shared secret is the plain
 * x-coordinate of (d mod order)·Q (DHC: (h·d mod order)·Q, h the cofactor); the peer's Q is
 * checked first: another length qelStsOutOfRangeErr, infinity qelStsShareKeyErr, off the curve
 * qelStsOutOfECErr; a d of more words than the order qelStsIvalidPrivateKey; a result at
 * infinity qelStsShareKeyErr. pShare is written only on success. */
QelStatusCode qelsGFpECPrivateKey(_cpBigNum* pPrivate, const _cpGFpEC* pEC, QelRandomBitsFunc rndFunc,
                                  void* pRndParam);
QelStatusCode qelsGFpECPublicKey(const _cpBigNum* pPrivate, _cpGFpECPoint* pPublic, _cpGFpEC* pEC, uint8_t* pScratch);
QelStatusCode qelsGFpECTstKeyPair(const _cpBigNum* pPrivate, const _cpGFpECPoint* pPublic, int* pResult,
                                  _cpGFpEC* pEC, uint8_t* pScratch);
QelStatusCode qelsGFpECSharedSecretDH(const _cpBigNum* pPrivate, const _cpGFpECPoint* pPublic, _cpBigNum* pShare,
                                      _cpGFpEC* pEC, uint8_t* pScratch);
QelStatusCode qelsGFpECSharedSecretDHC(const _cpBigNum* pPrivate, const _cpGFpECPoint* pPublic, _cpBigNum* pShare,
                                       _cpGFpEC* pEC, uint8_t* pScratch);

/* Signatures over prime-field curves with a subgroup (extension fields:
 * qelStsNotSupportedModeErr), of a digest already turned into a number, with the regular
 * private key d and a fresh ephemeral key k for every signature. A d or k that is negative or
 * not below the order gives qelStsIvalidPrivateKey (so does k = 0 for NR and SM2), a signature
 * component that comes out zero qelStsErr (draw another k); r and s are written positive, and
 * only on success. Verification writes 0 or 17 (17 also for a Q at infinity or off the curve).
 * Signing takes the scratch of one scalar, verification that of two (qelsGFpECScratchBufferSize
 * with 2): without a bound table its joint product u1·G + u2·Q keeps a table of each point. */
QelStatusCode qelsGFpECSignDSA(const _cpBigNum* pMsgDigest, const _cpBigNum* pRegPrivate, const _cpBigNum* pEphPrivate,
                               _cpBigNum* pSignR, _cpBigNum* pSignS, _cpGFpEC* pEC, uint8_t* pScratch);
QelStatusCode qelsGFpECSignNR(const _cpBigNum* pMsgDigest, const _cpBigNum* pRegPrivate, const _cpBigNum* pEphPrivate,
                              _cpBigNum* pSignR, _cpBigNum* pSignS, _cpGFpEC* pEC, uint8_t* pScratch);
QelStatusCode qelsGFpECSignSM2(const _cpBigNum* pMsgDigest, const _cpBigNum* pRegPrivate, const _cpBigNum* pEphPrivate,
                               _cpBigNum* pSignR, _cpBigNum* pSignS, _cpGFpEC* pEC, uint8_t* pScratch);
QelStatusCode qelsGFpECVerifyDSA(const _cpBigNum* pMsgDigest, const _cpGFpECPoint* pRegPublic, const _cpBigNum* pSignR,
                                 const _cpBigNum* pSignS, QelECCResult* pResult, _cpGFpEC* pEC, uint8_t* pScratch);
QelStatusCode qelsGFpECVerifyNR(const _cpBigNum* pMsgDigest, const _cpGFpECPoint* pRegPublic, const _cpBigNum* pSignR,
                                const _cpBigNum* pSignS, QelECCResult* pResult, _cpGFpEC* pEC, uint8_t* pScratch);
QelStatusCode qelsGFpECVerifySM2(const _cpBigNum* pMsgDigest, const _cpGFpECPoint* pRegPublic, const _cpBigNum* pSignR,
                                 const _cpBigNum* pSignS, QelECCResult* pResult, _cpGFpEC* pEC, uint8_t* pScratch);

/* The older prime-curve interface. pEC is the whole buffer of qelsECCPGetSize bytes; feBitSize
 * is 2 to 1024 (else qelStsSizeErr). Init sets no curve. A context made by qelsGFpECInit has no
 * such buffer: the exports below refuse it with qelStsContextMatchErr, except the five point
 * operations that hand their arguments to the qelsGFpEC... ones (SetPointAtInfinity,
 * CheckPoint, ComparePoint, NegativePoint, AddPoint). */
QelStatusCode qelsECCPGetSize(int feBitSize, int* pSize);
QelStatusCode qelsECCPInit(int feBitSize, _cpGFpEC* pEC);
/* The same for fixed field sizes: 128, 128, 192, 224, 256, 256, 384 and 521 bits. */
QelStatusCode qelsECCPGetSizeStd128r1(int* pSize);
QelStatusCode qelsECCPGetSizeStd128r2(int* pSize);
QelStatusCode qelsECCPGetSizeStd192r1(int* pSize);
QelStatusCode qelsECCPGetSizeStd224r1(int* pSize);
QelStatusCode qelsECCPGetSizeStd256r1(int* pSize);
QelStatusCode qelsECCPGetSizeStdSM2(int* pSize);
QelStatusCode qelsECCPGetSizeStd384r1(int* pSize);
QelStatusCode qelsECCPGetSizeStd521r1(int* pSize);
QelStatusCode qelsECCPInitStd128r1(_cpGFpEC* pEC);
QelStatusCode qelsECCPInitStd128r2(_cpGFpEC* pEC);
QelStatusCode qelsECCPInitStd192r1(_cpGFpEC* pEC);
QelStatusCode qelsECCPInitStd224r1(_cpGFpEC* pEC);
QelStatusCode qelsECCPInitStd256r1(_cpGFpEC* pEC);
QelStatusCode qelsECCPInitStdSM2(_cpGFpEC* pEC);
QelStatusCode qelsECCPInitStd384r1(_cpGFpEC* pEC);
QelStatusCode qelsECCPInitStd521r1(_cpGFpEC* pEC);

/* Curves. SetStd refuses a type outside ECCP112r1..TPM_BN_P256 with qelStsECCInvalidFlagErr and
 * a prime longer than the context's field size with qelStsRangeErr; the named setters are
 * SetStd with their type. Set takes any curve: A, B, Gx and Gy in 0..prime-1, an order no longer
 * than the context allows and a cofactor above 0 (else qelStsRangeErr); the prime is not
 * tested. A curve may be set again at any time. */
QelStatusCode qelsECCPSetStd(QelsECType type, _cpGFpEC* pEC);
QelStatusCode qelsECCPSetStd128r1(_cpGFpEC* pEC);
QelStatusCode qelsECCPSetStd128r2(_cpGFpEC* pEC);
QelStatusCode qelsECCPSetStd192r1(_cpGFpEC* pEC);
QelStatusCode qelsECCPSetStd224r1(_cpGFpEC* pEC);
QelStatusCode qelsECCPSetStd256r1(_cpGFpEC* pEC);
QelStatusCode qelsECCPSetStd384r1(_cpGFpEC* pEC);
QelStatusCode qelsECCPSetStd521r1(_cpGFpEC* pEC);
QelStatusCode qelsECCPSetStdSM2(_cpGFpEC* pEC);
QelStatusCode qelsECCPSet(const _cpBigNum* pPrime, const _cpBigNum* pA, const _cpBigNum* pB, const _cpBigNum* pGx,
                          const _cpBigNum* pGy, const _cpBigNum* pOrder, int cofactor, _cpGFpEC* pEC);
/* The domain parameters as positive big numbers (too little room: qelStsRangeErr), written only
 * after every check has passed. */
QelStatusCode qelsECCPGet(_cpBigNum* pPrime, _cpBigNum* pA, _cpBigNum* pB, _cpBigNum* pGx, _cpBigNum* pGy,
                          _cpBigNum* pOrder, int* pCofactor, _cpGFpEC* pEC);
QelStatusCode qelsECCPGetOrderBitSize(int* pBits, const _cpGFpEC* pEC);
/* Table binding as qelsGFpECBindGxyTblStd...: the context must hold the named curve. */
QelStatusCode qelsECCPBindGxyTblStd192r1(_cpGFpEC* pEC);
QelStatusCode qelsECCPBindGxyTblStd224r1(_cpGFpEC* pEC);
QelStatusCode qelsECCPBindGxyTblStd256r1(_cpGFpEC* pEC);
QelStatusCode qelsECCPBindGxyTblStd384r1(_cpGFpEC* pEC);
QelStatusCode qelsECCPBindGxyTblStd521r1(_cpGFpEC* pEC);
QelStatusCode qelsECCPBindGxyTblStdSM2(_cpGFpEC* pEC);
/* The domain check of qelsGFpECVerify; nTrials is not used. */
QelStatusCode qelsECCPValidate(int nTrials, QelECCResult* pResult, _cpGFpEC* pEC);

/* Points for a context of field size feBitSize (at least 2, no upper limit; Init gives
 * the point at infinity). Coordinates are plain big numbers; the point operations are those of
 * qelsGFpEC..., with the context's own scratch where one is needed. */
QelStatusCode qelsECCPPointGetSize(int feBitSize, int* pSize);
QelStatusCode qelsECCPPointInit(int feBitSize, _cpGFpECPoint* pPoint);
QelStatusCode qelsECCPSetPoint(const _cpBigNum* pX, const _cpBigNum* pY, _cpGFpECPoint* pPoint, _cpGFpEC* pEC);
QelStatusCode qelsECCPSetPointAtInfinity(_cpGFpECPoint* pPoint, _cpGFpEC* pEC);
QelStatusCode qelsECCPGetPoint(_cpBigNum* pX, _cpBigNum* pY, const _cpGFpECPoint* pPoint, _cpGFpEC* pEC);
/* *pResult: 13, 0 or 14 as qelsGFpECTstPoint. */
QelStatusCode qelsECCPCheckPoint(const _cpGFpECPoint* pPoint, QelECCResult* pResult, _cpGFpEC* pEC);
/* *pResult: 15 or 16 as qelsGFpECCmpPoint. */
QelStatusCode qelsECCPComparePoint(const _cpGFpECPoint* pP, const _cpGFpECPoint* pQ, QelECCResult* pResult,
                                   _cpGFpEC* pEC);
QelStatusCode qelsECCPNegativePoint(const _cpGFpECPoint* pP, _cpGFpECPoint* pR, _cpGFpEC* pEC);
QelStatusCode qelsECCPAddPoint(const _cpGFpECPoint* pP, const _cpGFpECPoint* pQ, _cpGFpECPoint* pR, _cpGFpEC* pEC);
QelStatusCode qelsECCPMulPointScalar(const _cpGFpECPoint* pP, const _cpBigNum* pK, _cpGFpECPoint* pR, _cpGFpEC* pEC);

/* Keys, as the qelsGFpEC... key functions with the context's scratch. GenKeyPair draws
 * 0 < d < order and computes d·G (a failing generator gives qelStsErr); the pair is not stored.
 * ValidateKeyPair writes 0, 9, 10, 11 or 13. */
QelStatusCode qelsECCPGenKeyPair(_cpBigNum* pPrivate, _cpGFpECPoint* pPublic, _cpGFpEC* pEC, QelRandomBitsFunc rndFunc,
                                 void* pRndParam);
QelStatusCode qelsECCPPublicKey(const _cpBigNum* pPrivate, _cpGFpECPoint* pPublic, _cpGFpEC* pEC);
QelStatusCode qelsECCPValidateKeyPair(const _cpBigNum* pPrivate, const _cpGFpECPoint* pPublic, QelECCResult* pResult,
                                      _cpGFpEC* pEC);
QelStatusCode qelsECCPSharedSecretDH(const _cpBigNum* pPrivate, const _cpGFpECPoint* pPublic, _cpBigNum* pShare,
                                     _cpGFpEC* pEC);
QelStatusCode qelsECCPSharedSecretDHC(const _cpBigNum* pPrivate, const _cpGFpECPoint* pPublic, _cpBigNum* pShare,
                                      _cpGFpEC* pEC);
/* Stores a key pair in the context: the regular one (regular != 0) or the ephemeral one
 * (regular == 0); a null key leaves its half as it was. Values are not validated here. */
QelStatusCode qelsECCPSetKeyPair(const _cpBigNum* pPrivate, const _cpGFpECPoint* pPublic, int regular, _cpGFpEC* pEC);

/* Signatures of the older interface. DSA and NR sign with the ephemeral pair stored in the
 * context (k and k·G: store a fresh pair for every signature, since two signatures made with
 * one pair reveal the private key) and verify against the stored regular public key; SM2 takes
 * its keys as arguments. Verification writes 0 or 17. */
QelStatusCode qelsECCPSignDSA(const _cpBigNum* pMsgDigest, const _cpBigNum* pRegPrivate, _cpBigNum* pSignR,
                              _cpBigNum* pSignS, _cpGFpEC* pEC);
QelStatusCode qelsECCPSignNR(const _cpBigNum* pMsgDigest, const _cpBigNum* pRegPrivate, _cpBigNum* pSignR,
                             _cpBigNum* pSignS, _cpGFpEC* pEC);
QelStatusCode qelsECCPSignSM2(const _cpBigNum* pMsgDigest, const _cpBigNum* pRegPrivate, const _cpBigNum* pEphPrivate,
                              _cpBigNum* pSignR, _cpBigNum* pSignS, _cpGFpEC* pEC);
QelStatusCode qelsECCPVerifyDSA(const _cpBigNum* pMsgDigest, const _cpBigNum* pSignR, const _cpBigNum* pSignS,
                                QelECCResult* pResult, _cpGFpEC* pEC);
QelStatusCode qelsECCPVerifyNR(const _cpBigNum* pMsgDigest, const _cpBigNum* pSignR, const _cpBigNum* pSignS,
                               QelECCResult* pResult, _cpGFpEC* pEC);
QelStatusCode qelsECCPVerifySM2(const _cpBigNum* pMsgDigest, const _cpGFpECPoint* pRegPublic, const _cpBigNum* pSignR,
                                const _cpBigNum* pSignS, QelECCResult* pResult, _cpGFpEC* pEC);

QEL_EXTERN_C_END

#endif
