/* Constant-time helpers. Every choice in the library that depends on a secret (key bytes,
 * plaintext, private exponents, residues, padding, tags) goes through these functions: a
 * condition becomes an all-ones or all-zero mask, and the mask selects, compares or looks up
 * without a branch and without a secret-dependent address.
 *
 *   cpCtBarrier     hides a value from the optimiser so that mask arithmetic is not turned back
 *                   into a branch
 *   cpCtMask*       all ones when the condition holds, else zero
 *   cpCtSelect*     mask ? a : b
 *   cpCtEqualBytes  all ones when two byte strings are equal (tags, padding); reads every byte
 *   cpCtLookup*     table[index] read by scanning the whole table
 *   cpCtScan*128    the same scan over 16-byte rows with SSE2 compares
 *   cpCtWipe        overwrites a secret with zeros (the stores cannot be dropped)
 *   cpCtDeclassify* a value computed from secrets that the library makes public on purpose
 *                   (a verdict its caller sees), named at that value just before the branch
 *                   that takes it
 * Word arrays (numbers) have their own helpers beside this file, in constant_time_words.h.
 *
 * The public lengths, counts and table sizes may be used for branches and addresses. */
#ifndef QEL_FRAME_CONSTANT_TIME_H
#define QEL_FRAME_CONSTANT_TIME_H

#include <stddef.h>
#include <stdint.h>
#include <emmintrin.h>
#include <string.h>
#include "frame/internal.h"

/* The value comes back unchanged, but the compiler no longer knows anything about it. */
QEL_INLINE uint32_t cpCtBarrier32(uint32_t x) { __asm__("" : "+r"(x)); return x; }
QEL_INLINE uint64_t cpCtBarrier64(uint64_t x)
{
#if defined(__x86_64__)
    __asm__("" : "+r"(x));
#else
    uint32_t lo = (uint32_t)x, hi = (uint32_t)(x >> 32);
    __asm__("" : "+r"(lo), "+r"(hi));
    x = ((uint64_t)hi << 32) | lo;
#endif
    return x;
}

/* Masks from conditions. */
QEL_INLINE uint32_t cpCtMaskFromBit32(uint32_t bit) { return 0u - cpCtBarrier32(bit & 1); }
QEL_INLINE uint32_t cpCtMaskNonZero32(uint32_t x) { return cpCtMaskFromBit32((x | (0u - x)) >> 31); }
QEL_INLINE uint32_t cpCtMaskZero32(uint32_t x) { return ~cpCtMaskNonZero32(x); }
QEL_INLINE uint32_t cpCtMaskEq32(uint32_t a, uint32_t b) { return cpCtMaskZero32(a ^ b); }
/* a < b, unsigned: the borrow of a - b. */
QEL_INLINE uint32_t cpCtMaskLt32(uint32_t a, uint32_t b)
{
    return cpCtMaskFromBit32((uint32_t)(((uint64_t)a - (uint64_t)b) >> 63));
}
QEL_INLINE uint64_t cpCtMaskFromBit64(uint64_t bit) { return 0ull - cpCtBarrier64(bit & 1); }
/* Masks of int comparisons, for secret indices and lengths held as int. */
QEL_INLINE uint32_t cpCtMaskEqInt(int a, int b) { return cpCtMaskEq32((uint32_t)a, (uint32_t)b); }
QEL_INLINE uint32_t cpCtMaskLtInt(int a, int b)
{
    /* the sign of the exact 64-bit difference, taken with an unsigned (defined) shift */
    return cpCtMaskFromBit32((uint32_t)((uint64_t)((int64_t)a - (int64_t)b) >> 63));
}

/* mask ? a : b, with mask all ones or all zero. */
QEL_INLINE uint32_t cpCtSelect32(uint32_t mask, uint32_t a, uint32_t b) { return b ^ (mask & (a ^ b)); }
QEL_INLINE uint64_t cpCtSelect64(uint64_t mask, uint64_t a, uint64_t b) { return b ^ (mask & (a ^ b)); }
QEL_INLINE uint8_t cpCtSelect8(uint32_t mask, uint8_t a, uint8_t b) { return (uint8_t)cpCtSelect32(mask, a, b); }

/* The n little-endian words of a as exactly len big-endian bytes, for a secret value: no word
 * count is trimmed, bytes above the words are 0 and words above len bytes are not read, so the
 * loop and every address follow len and n only. */
QEL_INLINE void cpCtWordsToOctets(uint8_t* dst, int len, const uint32_t* a, int n)
{
    for (int i = 0; i < len; i++) {
        const int pos = len - 1 - i; /* byte significance */
        dst[i] = pos / 4 < n ? (uint8_t)(a[pos / 4] >> (8 * (pos % 4))) : 0;
    }
}

/* Moves buf[shift .. n - 1] down to buf[0 ..] and fills the top with zeros, for a secret shift
 * below n: log2(n) passes, each of which reads and writes every byte. */
QEL_INLINE void cpCtShiftDownBytes(uint8_t* buf, size_t n, uint32_t shift)
{
    for (size_t step = 1; step < n; step <<= 1) {
        const uint32_t take = cpCtMaskNonZero32(shift & (uint32_t)step);
        for (size_t i = 0; i < n; i++)
            buf[i] = cpCtSelect8(take, i + step < n ? buf[i + step] : 0, buf[i]);
    }
}

/* All ones when the n bytes of a and b are equal; every byte is read. */
QEL_INLINE uint32_t cpCtEqualBytes(const void* a, const void* b, size_t n)
{
    const uint8_t* x = (const uint8_t*)a;
    const uint8_t* y = (const uint8_t*)b;
    uint32_t d = 0;
    for (size_t i = 0; i < n; i++) d |= (uint32_t)(x[i] ^ y[i]);
    return cpCtMaskZero32(d);
}

/* Copies entry `index` (of `width` words) of a table of `count` entries into r, for a secret
 * index: every entry is read and the wanted one kept by mask. */
QEL_INLINE void cpCtLookupEntry32(uint32_t* r, const uint32_t* table, int count, int width, int index)
{
    for (int j = 0; j < width; j++) r[j] = 0;
    for (int i = 0; i < count; i++) {
        uint32_t m = cpCtMaskEqInt(i, index);
        const uint32_t* e = table + (size_t)i * width;
        for (int j = 0; j < width; j++) r[j] |= e[j] & m;
    }
}

/* The same scan with SSE2 compares, for tables read in 16-byte rows (16-byte aligned): the OR of
 * every row ANDed with the lanes that equal the index. Bytes: `index` holds the index in all 16
 * bytes, row r covers entries 16r ... 16r + 15, and the entry comes back in its own byte lane.
 * Words: `index` holds it in all four words, row r covers entries 4r ... 4r + 3. An index past
 * the table selects nothing. */
QEL_INLINE __m128i cpCtScanBytes128(const __m128i* rows, int rowCount, __m128i index)
{
    const __m128i step = _mm_set1_epi8(16);
    __m128i lanes = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    __m128i r = _mm_setzero_si128();
    for (int i = 0; i < rowCount; i++) {
        r = _mm_or_si128(r, _mm_and_si128(_mm_load_si128(rows + i), _mm_cmpeq_epi8(lanes, index)));
        lanes = _mm_add_epi8(lanes, step);
    }
    return r;
}
QEL_INLINE __m128i cpCtScanWords128(const __m128i* rows, int rowCount, __m128i index)
{
    const __m128i step = _mm_set1_epi32(4);
    __m128i lanes = _mm_setr_epi32(0, 1, 2, 3);
    __m128i r = _mm_setzero_si128();
    for (int i = 0; i < rowCount; i++) {
        r = _mm_or_si128(r, _mm_and_si128(_mm_load_si128(rows + i), _mm_cmpeq_epi32(lanes, index)));
        lanes = _mm_add_epi32(lanes, step);
    }
    return r;
}

/* Overwrites a secret with zeros. */
QEL_INLINE void cpCtWipe(void* p, size_t n)
{
    memset(p, 0, n);
    __asm__ __volatile__("" : : "r"(p) : "memory");  /* the zeros count as read: not dead stores */
}

/* A verdict on secrets that is public by design, such as whether a drawn key is taken or the
 * generator asked again, returned for the branch that takes it. Out of line, in a file of its
 * own (frame/declassify.cpp, which lists the callers reviewed): the constant-time checks link
 * that one file built once more, where it tells valgrind's memcheck that the value is now
 * defined, and every other object as it ships. The call also keeps the optimiser from seeing
 * through the value. */
extern "C" uint32_t cpCtDeclassify32(uint32_t v);

#endif
