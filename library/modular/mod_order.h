/* Arithmetic modulo a prime order, shared by the signature schemes: the R of a DL context
 * (DSA) and the order n of a curve's subgroup (ECDSA, Nyberg-Rueppel, SM2). The engine is set
 * up over the prime m (any method table with encode and mul); the values are plain (not
 * Montgomery) numbers of modLen words below m. Secret operands (keys, per-signature k) are read
 * in fixed time: the sequence of operations depends on m and its length alone. */
#ifndef QEL_MODULAR_MOD_ORDER_H
#define QEL_MODULAR_MOD_ORDER_H

#include "modular/mod_engine.h"

extern "C" {

/* r = a^-1 * R mod m, the Montgomery form of the inverse (what gs_mont_inv gives), for a plain
 * 0 < a < m and a prime m: a^(m-2) by fixed windows of 4 bits over the public exponent m - 2
 * (the binary method above 33 words), uniform in a. a = 0 gives 0. r may be a. Pool: 4
 * elements. Returns r. */
uint32_t* gsModInvPrime(uint32_t* r, const uint32_t* a, gsModEngine* e);

/* s = k^-1 * (h + x*r) mod m, the signing equation of DSA and ECDSA, for plain k, x, r, h below
 * m and 0 < k. work: modLen words (k^-1, wiped on return). s overlaps none of the inputs. The
 * pool elements the computation used are wiped (they held copies of x and k^-1). Pool: 4
 * elements. */
void gsModSignCore(uint32_t* s, const uint32_t* k, const uint32_t* x, const uint32_t* r, const uint32_t* h,
                   gsModEngine* e, uint32_t* work);

}

#endif
