/* Word-array (BNU) arithmetic: unsigned integers held as arrays of 32-bit digits, least
 * significant first, with the digit count passed separately.
 *
 * Rules every kernel here follows:
 *  - no checks and no status: counts are at least 1 and pointers valid (the caller's duty);
 *  - only digits below the counts are read, only digits below the result length are written;
 *  - the linear kernels (add, subtract, increment, multiply-add by one digit) allow the result
 *    to be the same array as any operand; the product, square and reduction kernels state
 *    their own rules;
 *  - fixed timing: the sequence of operations and memory accesses depends on the counts alone;
 *    carries travel through 64-bit accumulators, never through branches.
 * The routines named *_BNU32 are the plain 32-bit helpers of division, gcd and conversion;
 * some of them stop early on a dead carry and are not fixed-time (marked below). */
#ifndef QEL_BIGNUM_BNU_H
#define QEL_BIGNUM_BNU_H

#include <stdint.h>

extern "C" {

/* ---- linear kernels (fixed time) ---- */

/* r = a + b over n digits; returns the carry out (0 or 1). */
uint32_t cpAdd_BNU(uint32_t* r, const uint32_t* a, const uint32_t* b, int n);
/* r = a - b over n digits; returns the borrow out (1 when a < b). */
uint32_t cpSub_BNU(uint32_t* r, const uint32_t* a, const uint32_t* b, int n);
/* r = a + d over all n digits; returns the carry out. */
uint32_t cpInc_BNU(uint32_t* r, const uint32_t* a, int n, uint32_t d);
/* r = r + a*d over n digits; returns the carry digit. */
uint32_t cpAddMulDgt_BNU(uint32_t* r, const uint32_t* a, int n, uint32_t d);

/* r = a - d; stops as soon as the borrow dies out (not fixed-time), copying the rest of a
 * when r is not a. Returns the borrow out, or d itself when n <= 0. */
uint32_t cpDec_BNU(uint32_t* r, const uint32_t* a, int n, uint32_t d);

/* ---- product, square, Montgomery reduction (fixed time) ---- */

/* r[0..nA+nB) = a*b. r must not overlap a or b. When a and b are the same pointer, nA must
 * equal nB and the square is taken. Returns the top digit r[nA+nB-1]. */
uint32_t cpMulAdc_BNU_school(uint32_t* r, const uint32_t* a, int nA, const uint32_t* b, int nB);
/* r[0..2n) = a*a. r must not overlap a. */
void cpSqrAdc_BNU_school(uint32_t* r, const uint32_t* a, int n);
/* r[0..n) = t * 2^(-32n) mod m for a 2n-digit t (overwritten), odd m and
 * montFactor = -m[0]^(-1) mod 2^32. Fully reduced when t < m * 2^(32n). r may be t itself but
 * must not overlap t[n..2n); m overlaps neither. */
void cpMontRedAdc_BNU(uint32_t* r, uint32_t* t, const uint32_t* m, int n, uint32_t montFactor);

#if defined(__x86_64__)
/* The same Montgomery operations on 64-bit digits (pairs of words), for an even n: with
 * R = 2^(32n) and montFactor as above, r = a*b/R mod m, r = a^2/R mod m and r = t/R mod m.
 * a, b < m; r may be a or b (and t, as above). Counts 2 to 16 run straight-line and ignore
 * `work`; longer even counts need `work` of 2n words, which must not overlap r, a, b or m. */
void cpMontMul64_BNU(uint32_t* r, const uint32_t* a, const uint32_t* b, const uint32_t* m, int n,
                     uint32_t montFactor, uint32_t* work);
void cpMontSqr64_BNU(uint32_t* r, const uint32_t* a, const uint32_t* m, int n, uint32_t montFactor, uint32_t* work);
void cpMontRed64_BNU(uint32_t* r, uint32_t* t, const uint32_t* m, int n, uint32_t montFactor);
/* Whether those take n words without work space. */
#define QEL_MONT64_STRAIGHT(n) (((n) & 1) == 0 && (n) >= 2 && (n) <= 16)
/* The straight-line operations of one such n, at cpMont64Table[n/2]: the Montgomery product
 * and square as above, and a + b, a - b and a/2 modulo the odd m, for operands below m. Every
 * result may be written over an operand; each returns r. */
typedef struct {
    uint32_t* (*mul)(uint32_t* r, const uint32_t* a, const uint32_t* b, const uint32_t* m, uint32_t montFactor);
    uint32_t* (*sqr)(uint32_t* r, const uint32_t* a, const uint32_t* m, uint32_t montFactor);
    uint32_t* (*add)(uint32_t* r, const uint32_t* a, const uint32_t* b, const uint32_t* m);
    uint32_t* (*sub)(uint32_t* r, const uint32_t* a, const uint32_t* b, const uint32_t* m);
    uint32_t* (*half)(uint32_t* r, const uint32_t* a, const uint32_t* m);
} cpMont64Kernels;
extern const cpMont64Kernels cpMont64Table[9];
#endif

/* ---- word helpers ---- */

/* Leading zero bits of x, 32 for 0. */
int cpNLZ_BNU(uint32_t x);
int cpNLZ_BNU32(uint32_t x);
/* Trailing zero bits of x, 32 for 0. */
int cpNTZ_BNU(uint32_t x);

/* r[0..n) = a[0..n) >> nBits for 0 <= nBits < 32n; the vacated top words are cleared.
 * r may be a. Returns n. */
int cpLSR_BNU(uint32_t* r, const uint32_t* a, int n, int nBits);

/* Plain 32-bit helpers: nothing written and 0 returned when n <= 0 (cpInc_BNU32: d).
 * Each processes words upwards and reads a word before writing the same index, so r may be a
 * (or b). */
uint32_t cpAdd_BNU32(uint32_t* r, const uint32_t* a, const uint32_t* b, int n);
uint32_t cpSub_BNU32(uint32_t* r, const uint32_t* a, const uint32_t* b, int n);
/* r = low n words of a*d; returns the top word of the (n+1)-word product. */
uint32_t cpMulDgt_BNU32(uint32_t* r, const uint32_t* a, int n, uint32_t d);
/* r -= a*d over n words; returns the borrow word still to be taken from r[n]. */
uint32_t cpSubMulDgt_BNU32(uint32_t* r, const uint32_t* a, int n, uint32_t d);
/* Adds d at word 0 and carries upwards while a carry remains (meant for r = a; words past the
 * carry are not written, so not fixed-time). Returns the final carry. */
uint32_t cpInc_BNU32(uint32_t* r, const uint32_t* a, int n, uint32_t d);

/* ---- octet strings (big-endian) ---- */

/* Writes a (top zero words ignored) as exactly len bytes, zero-padded on the left. Returns len,
 * or 0 without writing when the value needs more than len bytes. */
int cpToOctStr_BNU(uint8_t* str, int len, const uint32_t* a, int n);
int cpToOctStr_BNU32(uint8_t* str, int len, const uint32_t* a, int n);
/* Reads len bytes into ceil(len/4) words and returns that count (0 for len 0, nothing written). */
int cpFromOctStr_BNU(uint32_t* a, const uint8_t* str, int len);
/* As cpFromOctStr_BNU, but an empty string gives one zero word (returns at least 1). */
int cpFromOctStr_BNU32(uint32_t* a, const uint8_t* str, int len);

/* ---- division, gcd, inverse (variable time: never on secrets that need constant time) ---- */

/* Long division of x by y (y not zero). Leading zero words of both are ignored. x needs one
 * word above its trimmed length; y is only read. The remainder replaces the low words of x
 * (the words above it up to x's length become zero) and its length (at least 1) is returned;
 * with q given, the quotient (nX-nY+1 words written) and its trimmed length (through pnQ) are
 * written too. q and x are distinct arrays, neither overlapping y. */
int cpDiv_BNU32(uint32_t* q, int* pnQ, uint32_t* x, int nX, const uint32_t* y, int nY);
/* gcd of two words; gcd(a, 0) = a. */
uint32_t cpGcd_BNU(uint32_t a, uint32_t b);
/* inv = a^-1 mod m by extended Euclid. Returns the inverse's length, 0 when a and m share a
 * factor. m (nM+1 words) is work space and holds m again on return, so it must be a private
 * copy (never a shared or read-only modulus); a is copied into bufA
 * (nA+1 words); bufInv holds the quotients (max(nM, nA) words); bufM is a cofactor (nM words).
 * a must not be zero and m must exceed 1. inv needs nM words; those above the returned length
 * are left with working values, not zeros. */
int cpModInv_BNU(uint32_t* inv, const uint32_t* a, int nA, uint32_t* m, int nM,
                 uint32_t* bufInv, uint32_t* bufA, uint32_t* bufM);

}

#endif
