/* Arithmetic modulo the order of a group, shared by the signature schemes: the R of a DL context
 * (DSA) and the order n of a curve's subgroup (ECDSA, Nyberg-Rueppel, SM2). The engine is set
 * up over the odd modulus m (any method table with encode and mul); the values are plain (not
 * Montgomery) numbers of modLen words below m. The order is meant to be prime, but nothing makes
 * it so: the inversion says whether it found the inverse, so that a composite m never yields a
 * wrong signature. Secret operands (keys, per-signature k) are read in fixed time: the sequence
 * of operations depends on m and its length alone. */
#ifndef QEL_MODULAR_MOD_ORDER_H
#define QEL_MODULAR_MOD_ORDER_H

#include "modular/mod_engine.h"

extern "C" {

/* r = a^-1 * R mod m, the Montgomery form of the inverse (what gs_mont_inv gives), for a plain
 * a < m: a^(m-2) by fixed windows of 4 bits over the public exponent m - 2 (the binary method
 * above 33 words), uniform in a. That power is the inverse exactly when a^(m-1) = 1 (mod m):
 * for every 0 < a < m when m is prime, never for a = 0 or an a that shares a factor with m. One
 * product checks it: returns the mask of a r = 1 (mod m), all ones when r is the inverse, 0
 * when it is not (r then holds the power, no inverse). r may not overlap a. Pool: 4 elements. */
uint32_t gsModInvPrime(uint32_t* r, const uint32_t* a, gsModEngine* e);

/* s = k^-1 * (h + x*r) mod m, the signing equation of DSA and ECDSA, for plain k, x, r, h below
 * m. work: modLen words (k^-1, wiped on return). s overlaps none of the inputs. The pool
 * elements the computation used are wiped (they held copies of x and k^-1). Returns the mask of
 * gsModInvPrime: where it is 0 (k = 0, or k without an inverse modulo a composite m), s is no
 * signature. Pool: 4 elements. */
uint32_t gsModSignCore(uint32_t* s, const uint32_t* k, const uint32_t* x, const uint32_t* r, const uint32_t* h,
                       gsModEngine* e, uint32_t* work);

}

#endif
