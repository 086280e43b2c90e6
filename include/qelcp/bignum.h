/* Signed multi-precision integers (big numbers).
 *
 * A big number lives in caller memory: ask qelsBigNumGetSize for the byte count, allocate it
 * and build the state with qelsBigNumInit. Always pass the same pointer afterwards; the state
 * lies at that pointer rounded up to a multiple of 4.
 *
 * Every export of the library that takes a big number, as an operand or for a result, first
 * tests that it is one: its id, and a count of words in use from 1 to its capacity. A state that
 * fails (one whose fields the caller's own code overwrote) is refused with qelStsContextMatchErr
 * before anything of it is read or written.
 *
 * The exports write every count of words in use without zero words above the value. A count
 * that includes some (set by the caller's own code, within the capacity) gives the same number,
 * and every export takes it as that number; only the curve exports that read a private key or
 * scalar in constant time over the order's words read such an argument over its count as given,
 * and refuse a count past the order's words as they refuse a longer key.
 *
 * Operands (the const arguments) are only read, never written, so a state may be shared by
 * threads as an operand and may lie in read-only memory.
 *
 * Timing: every export here runs in variable time. Do not pass values through them whose
 * timing must not leak (private exponents, private keys, nonces) expecting constant time:
 *  - lengths: operations work on normalised lengths, found by trimming zero top words and by
 *    counting leading zero bits with branches, so bit lengths show in the timing;
 *  - qelsSetOctString_BN skips leading zero bytes; qelsGetOctString_BN counts the bits;
 *  - qelsAdd_BN, qelsSub_BN: branch on the signs and on which magnitude is larger, and stop
 *    propagating a borrow where it dies out;
 *  - qelsMul_BN, qelsMAC_BN_I: product lengths from the counted bit lengths; the accumulation
 *    branches on the signs and on the comparison of magnitudes;
 *  - qelsCmp_BN, qelsCmpZero_BN: stop at the first differing word;
 *  - qelsDiv_BN, qelsMod_BN, qelsGcd_BN, qelsModInv_BN: quotient estimates, corrections and
 *    Euclid steps depend on the values.
 * The constant-time work of the modular code uses the word kernels (add, subtract, product,
 * square, Montgomery reduction), whose time depends on the word counts alone. */
#ifndef QELCP_BIGNUM_H
#define QELCP_BIGNUM_H

#include "qelcp/core.h"

QEL_EXTERN_C_BEGIN

/* A 32-bit field; in C++ every 32-bit value is a valid object of the type, so a state holding
 * some other sign reads back as it was stored. */
#ifdef __cplusplus
typedef enum : int32_t {
#else
typedef enum {
#endif
    qelBigNumNegative = 0,
    qelBigNumPositive = 1
} QelsBigNumSGN;

/* Results of qelsCmp_BN and qelsCmpZero_BN. */
enum {
    qelCmpEqual = 0,
    qelCmpGreater = 1,
    qelCmpLess = 2
};

typedef struct _cpBigNum _cpBigNum;

/* State: size, construction, access. Capacities are 1 to 512 words of 32 bits. */
QelStatusCode qelsBigNumGetSize(int length, int* pSize);
QelStatusCode qelsBigNumInit(int length, _cpBigNum* pBN);
QelStatusCode qelsSet_BN(QelsBigNumSGN sgn, int length, const uint32_t* pData, _cpBigNum* pBN);
QelStatusCode qelsGet_BN(QelsBigNumSGN* pSgn, int* pLength, uint32_t* pData, const _cpBigNum* pBN);
/* Sign, bit length (1 for zero) and the state's own word array; every out pointer is optional. */
QelStatusCode qelsRef_BN(QelsBigNumSGN* pSgn, int* pBitSize, uint32_t** ppData, const _cpBigNum* pBN);
/* As qelsRef_BN, but copies the words; every out pointer is optional. */
QelStatusCode qelsExtGet_BN(QelsBigNumSGN* pSgn, int* pBitSize, uint32_t* pData, const _cpBigNum* pBN);
/* The capacity in words (not the length in use). */
QelStatusCode qelsGetSize_BN(const _cpBigNum* pBN, int* pSize);
QelStatusCode qelsCmp_BN(const _cpBigNum* pA, const _cpBigNum* pB, uint32_t* pResult);
QelStatusCode qelsCmpZero_BN(const _cpBigNum* pBN, uint32_t* pResult);

/* Hardware-seed random numbers are not offered: after the argument checks these return
 * qelStsNotSupportedModeErr. */
QelStatusCode qelsTRNGenRDSEED_BN(_cpBigNum* pRand, int nBits, void* pCtx);
QelStatusCode qelsTRNGenRDSEED(uint32_t* pRand, int nBits, void* pCtx);

/* Arithmetic. The result may be the same state as either operand. */
QelStatusCode qelsAdd_BN(const _cpBigNum* pA, const _cpBigNum* pB, _cpBigNum* pR);
QelStatusCode qelsSub_BN(const _cpBigNum* pA, const _cpBigNum* pB, _cpBigNum* pR);
QelStatusCode qelsMul_BN(const _cpBigNum* pA, const _cpBigNum* pB, _cpBigNum* pR);
/* R = R + A*B */
QelStatusCode qelsMAC_BN_I(const _cpBigNum* pA, const _cpBigNum* pB, _cpBigNum* pR);

/* Truncating division: |A| = |Q|*|B| + |R|, R takes the sign of A. */
QelStatusCode qelsDiv_BN(const _cpBigNum* pA, const _cpBigNum* pB, _cpBigNum* pQ, _cpBigNum* pR);
/* R = A mod M in [0, M). */
QelStatusCode qelsMod_BN(const _cpBigNum* pA, const _cpBigNum* pM, _cpBigNum* pR);
/* G = gcd(|A|, |B|). */
QelStatusCode qelsGcd_BN(const _cpBigNum* pA, const _cpBigNum* pB, _cpBigNum* pG);
/* Inv = A^-1 mod M. */
QelStatusCode qelsModInv_BN(const _cpBigNum* pA, const _cpBigNum* pM, _cpBigNum* pInv);

/* Big-endian octet strings. */
QelStatusCode qelsSetOctString_BN(const uint8_t* pStr, int strLen, _cpBigNum* pBN);
QelStatusCode qelsGetOctString_BN(uint8_t* pStr, int strLen, const _cpBigNum* pBN);

QEL_EXTERN_C_END

#endif
