/* Extension fields GF(p^d) = F[x]/(m(x)) over a ground field F, a prime field or another
 * extension, so that towers such as GF(q) < GF(q^2) < GF(q^6) < GF(q^12) are contexts stacked
 * on one another.
 *
 * An extension context is a field context (gfp.h) whose engine names the ground's engine as
 * pParent, its degree d (2 to 8) as extDegree and its element length L = d * gLen as modLen and
 * peLen; behind the header lie the modulus's low coefficients g_0 .. g_(d-1) (L words, m(x) =
 * x^d + g_(d-1) x^(d-1) + ... + g_0, monic) and a pool of GFPX_POOL elements of L words. An
 * element is its d coefficients, lowest first, each a ground element; unfolded down the tower,
 * a flat array of D root values (D the total degree), each in the root's Montgomery form.
 *
 * Arithmetic goes through the engine's method table: the coefficient-wise slots work on the D
 * root values directly (no temporaries, any operand may be the result); the mul and sqr slots are
 * the kernels below, which compute with the ground's table and take their temporaries from the
 * ground's pool, and from their own pool where the table says so. */
#ifndef QEL_FIELD_GFPX_H
#define QEL_FIELD_GFPX_H

#include "field/gfp.h"

#define GFPX_POOL 14            /* pool elements of an extension field */
#define GFPX_MIN_DEGREE 2
#define GFPX_MAX_DEGREE 8
#define GFPX_MAX_ELEMENT_BYTES 32768

/* Method-record ids: a binomial modulus x^d + g_0, a general one. */
#define GFPX_METHOD_BINOM 0x01000000u
#define GFPX_METHOD_COM 0x10000000u

extern "C" {

/* Elements of the extension's own pool that one product or square of the engine's kernels
 * takes at most (0 for a prime field): what an operation that calls them must leave free. */
int cpGFpxKernelPool(const gsModEngine* e);

/* ---- coefficient-wise slots: the root's slot of the same name over the D root values ---- */
uint32_t* cpGFpxEncode_com(uint32_t* pR, const uint32_t* pA, gsModEngine* e);
uint32_t* cpGFpxDecode_com(uint32_t* pR, const uint32_t* pA, gsModEngine* e);
uint32_t* cpGFpxAdd_com(uint32_t* pR, const uint32_t* pA, const uint32_t* pB, gsModEngine* e);
uint32_t* cpGFpxSub_com(uint32_t* pR, const uint32_t* pA, const uint32_t* pB, gsModEngine* e);
uint32_t* cpGFpxNeg_com(uint32_t* pR, const uint32_t* pA, gsModEngine* e);
uint32_t* cpGFpxDiv2_com(uint32_t* pR, const uint32_t* pA, gsModEngine* e);
uint32_t* cpGFpxMul2_com(uint32_t* pR, const uint32_t* pA, gsModEngine* e);
uint32_t* cpGFpxMul3_com(uint32_t* pR, const uint32_t* pA, gsModEngine* e);
uint32_t* cpGFpxNeg(uint32_t* pR, const uint32_t* pA, gsModEngine* e);

/* ---- multiplication and squaring kernels: R = A*B, R = A^2; R may be A and/or B ----
 * Binomial fields x^d + g_0: Karatsuba for degree 2 (4 ground temporaries, squaring 3) and 3
 * (6 ground, squaring 5); any degree by rotations of A (4 own). */
uint32_t* cpGFpxMul_p2_binom(uint32_t* pR, const uint32_t* pA, const uint32_t* pB, gsModEngine* e);
uint32_t* cpGFpxSqr_p2_binom(uint32_t* pR, const uint32_t* pA, gsModEngine* e);
uint32_t* cpGFpxMul_p3_binom(uint32_t* pR, const uint32_t* pA, const uint32_t* pB, gsModEngine* e);
uint32_t* cpGFpxSqr_p3_binom(uint32_t* pR, const uint32_t* pA, gsModEngine* e);
uint32_t* cpGFpxMul_pd_binom(uint32_t* pR, const uint32_t* pA, const uint32_t* pB, gsModEngine* e);
uint32_t* cpGFpxSqr_pd_binom(uint32_t* pR, const uint32_t* pA, gsModEngine* e);
/* The pairing tower: the degree-2 and degree-3 kernels with fixed non-residues chosen by the
 * total degree D: u^2 = -1 at D = 2, v^3 = xi = 2 + u at D = 6, w^2 = v at D = 12; the stored
 * g_0 elsewhere. */
uint32_t* cpGFpxMul_p2_binom_nysa2(uint32_t* pR, const uint32_t* pA, const uint32_t* pB, gsModEngine* e);
uint32_t* cpGFpxSqr_p2_binom_nysa2(uint32_t* pR, const uint32_t* pA, gsModEngine* e);
uint32_t* cpGFpxMul_p3_binom_nysa2(uint32_t* pR, const uint32_t* pA, const uint32_t* pB, gsModEngine* e);
uint32_t* cpGFpxSqr_p3_binom_nysa2(uint32_t* pR, const uint32_t* pA, gsModEngine* e);
/* General monic modulus: Horner's rule with the reduction folded in (2 own, 1 ground). */
uint32_t* cpGFpxMul_com(uint32_t* pR, const uint32_t* pA, const uint32_t* pB, gsModEngine* e);
uint32_t* cpGFpxSqr_com(uint32_t* pR, const uint32_t* pA, gsModEngine* e);

/* Polynomial division over the ground field: A = Q*B + R with deg R < deg B. R may be A; Q is
 * neither A nor B. B must not be zero (null then, nothing written); a prime-field engine gives
 * null. Variable time. */
uint32_t* gfpxPolyDiv(uint32_t* pQ, uint32_t* pR, const uint32_t* pA, const uint32_t* pB, gsModEngine* e);

}

#endif
