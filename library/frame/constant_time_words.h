/* Constant-time helpers over word arrays (numbers of 32-bit words, least significant first):
 * the comparisons, selections and one-step reductions that secret residues, exponents and keys
 * go through. Every word of every operand is read whatever the values, no branch or address
 * depends on them, and each condition comes back as a mask of constant_time.h (all ones or
 * zero). Only the word counts, which are public, decide loop bounds.
 *
 *   cpCtSelectWords32   r = mask ? a : b
 *   cpCtIsZeroWords     a = 0
 *   cpCtEqualWords      a = b
 *   cpCtLessWords       a < b (cpCtLessWordsZx: a zero-extended from fewer words)
 *   cpCtSubIfAtLeast    x = x - m when x >= m (or a carry says x is above the word count)
 *   cpCtAddIfMask       x = x + (m and mask)
 *   cpCtTrimLen         significant word count, at least 1 */
#ifndef QEL_FRAME_CONSTANT_TIME_WORDS_H
#define QEL_FRAME_CONSTANT_TIME_WORDS_H

#include "frame/constant_time.h"

/* r[i] = mask ? a[i] : b[i] over n words; r may be a or b. */
QEL_INLINE void cpCtSelectWords32(uint32_t* r, uint32_t mask, const uint32_t* a, const uint32_t* b, int n)
{
    for (int i = 0; i < n; i++)
        r[i] = cpCtSelect32(mask, a[i], b[i]);
}

/* All ones when the n words of a are zero. */
QEL_INLINE uint32_t cpCtIsZeroWords(const uint32_t* a, int n)
{
    uint32_t any = 0;
    for (int i = 0; i < n; i++)
        any |= a[i];
    return cpCtMaskZero32(any);
}

/* All ones when the n words of a and b are equal. */
QEL_INLINE uint32_t cpCtEqualWords(const uint32_t* a, const uint32_t* b, int n)
{
    uint32_t diff = 0;
    for (int i = 0; i < n; i++)
        diff |= a[i] ^ b[i];
    return cpCtMaskZero32(diff);
}

/* All ones when a < b, both read as n words, a zero-extended from aLen <= n words: the borrow
 * of a - b. */
QEL_INLINE uint32_t cpCtLessWordsZx(const uint32_t* a, int aLen, const uint32_t* b, int n)
{
    uint32_t borrow = 0;
    for (int i = 0; i < n; i++)
        borrow = (uint32_t)(((uint64_t)(i < aLen ? a[i] : 0) - b[i] - borrow) >> 63);
    return cpCtMaskFromBit32(borrow);
}
QEL_INLINE uint32_t cpCtLessWords(const uint32_t* a, const uint32_t* b, int n) { return cpCtLessWordsZx(a, n, b, n); }

/* x = x - m when x >= m, for x < 2m plus `carry` * 2^(32n) (the carry a sum or a doubling
 * pushed out of the n words; 0 or 1). t: n words of work. Returns the mask of the subtraction. */
QEL_INLINE uint32_t cpCtSubIfAtLeast(uint32_t* x, uint32_t carry, const uint32_t* m, int n, uint32_t* t)
{
    uint32_t borrow = 0;
    for (int i = 0; i < n; i++) {
        const uint64_t d = (uint64_t)x[i] - m[i] - borrow;
        t[i] = (uint32_t)d;
        borrow = (uint32_t)(d >> 63);
    }
    const uint32_t mask = cpCtMaskFromBit32(carry | (borrow ^ 1));
    cpCtSelectWords32(x, mask, t, x, n);
    return mask;
}

/* x = x + (m AND mask) over n words (a modulus added back after a borrow); returns the carry. */
QEL_INLINE uint32_t cpCtAddIfMask(uint32_t* x, uint32_t mask, const uint32_t* m, int n)
{
    uint64_t carry = 0;
    for (int i = 0; i < n; i++) {
        carry += (uint64_t)x[i] + (m[i] & mask);
        x[i] = (uint32_t)carry;
        carry >>= 32;
    }
    return (uint32_t)carry;
}

/* Significant length of a (at least 1), every word looked at: the length of a secret result. */
QEL_INLINE int cpCtTrimLen(const uint32_t* a, int n)
{
    uint32_t len = 1;
    for (int i = 1; i < n; i++)
        len = cpCtSelect32(cpCtMaskNonZero32(a[i]), (uint32_t)i + 1, len);
    return (int)len;
}

#endif
