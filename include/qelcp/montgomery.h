/* Montgomery arithmetic on big numbers: conversion into the Montgomery domain, the Montgomery
 * product and exponentiation modulo an odd modulus of up to 512 words.
 *
 * The context lives in caller memory: ask qelsMontGetSize for the byte count, allocate it,
 * lay it out with qelsMontInit and give it a modulus with qelsMontSet (again whenever the
 * modulus changes). Always pass the same pointer; the context lies at that pointer rounded up
 * to a multiple of 4. A context serves one thread at a time. */
#ifndef QELCP_MONTGOMERY_H
#define QELCP_MONTGOMERY_H

#include "qelcp/core.h"
#include "qelcp/bignum.h"

QEL_EXTERN_C_BEGIN

/* Exponentiation method of qelsMontGetSize and qelsMontInit: accepted and not read (the
 * context always exponentiates by the binary method). */
typedef enum {
    qelsBinaryMethod = 0,
    qelsSlidingWindows = 1
} QelsExpMethod;

typedef struct _cpMontgomery _cpMontgomery;

/* Byte size of a context for moduli of 1 to maxLen (at most 512) 32-bit words. */
QelStatusCode qelsMontGetSize(QelsExpMethod method, int maxLen, int* pSize);
QelStatusCode qelsMontInit(QelsExpMethod method, int maxLen, _cpMontgomery* pCtx);
/* Sets the odd modulus of len words; leading zero words are dropped. */
QelStatusCode qelsMontSet(const uint32_t* pModulus, int len, _cpMontgomery* pCtx);
/* The modulus without leading zero words, and its word count. */
QelStatusCode qelsMontGet(uint32_t* pModulus, int* pLen, const _cpMontgomery* pCtx);

/* R = A*2^(32n) mod m, n the modulus' word count; 0 <= A < m. */
QelStatusCode qelsMontForm(const _cpBigNum* pA, _cpMontgomery* pCtx, _cpBigNum* pR);
/* R = A*B*2^(-32n) mod m; 0 <= A, B < m. */
QelStatusCode qelsMontMul(const _cpBigNum* pA, const _cpBigNum* pB, _cpMontgomery* pCtx, _cpBigNum* pR);
/* R = A^E in the Montgomery domain (A a Montgomery form, 0 <= A < m; E >= 0 an ordinary
 * number): E = 0 gives the Montgomery one, 2^(32n) mod m. Variable time: for public exponents. */
QelStatusCode qelsMontExp(const _cpBigNum* pA, const _cpBigNum* pE, _cpMontgomery* pCtx, _cpBigNum* pR);

QEL_EXTERN_C_END

#endif
