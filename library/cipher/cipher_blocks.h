/* Small byte-block helpers of the cipher modes. */
#ifndef QEL_CIPHER_BLOCKS_H
#define QEL_CIPHER_BLOCKS_H

#include <emmintrin.h>
#include <stdint.h>
#include <string.h>
#include "frame/bytes.h"

/* dst = a XOR b over n bytes; dst may equal a or b. */
static inline void cpXorBytes(uint8_t* dst, const uint8_t* a, const uint8_t* b, int n)
{
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        __m128i x = _mm_xor_si128(_mm_loadu_si128((const __m128i*)(a + i)), _mm_loadu_si128((const __m128i*)(b + i)));
        _mm_storeu_si128((__m128i*)(dst + i), x);
    }
    for (; i + 8 <= n; i += 8)
        cpStore64(dst + i, cpLoad64(a + i) ^ cpLoad64(b + i));
    for (; i < n; i++)
        dst[i] = a[i] ^ b[i];
}

/* One whole-vector load and store per block, so that a block just written is read back through
 * store forwarding (CBC encryption chains through it). */
static inline void cpXorBlock16(uint8_t* dst, const uint8_t* a, const uint8_t* b)
{
    __m128i x = _mm_xor_si128(_mm_loadu_si128((const __m128i*)a), _mm_loadu_si128((const __m128i*)b));
    _mm_storeu_si128((__m128i*)dst, x);
}

/* A 16-byte big-endian counter block whose low ctrBits bits (1 to 128) count modulo 2^ctrBits
 * while the bits above them stay, held as two 64-bit halves. */
struct cpCounter16 {
    uint64_t hi, lo, maskHi, maskLo;
};

static inline void cpCounter16Load(cpCounter16* c, const uint8_t* p, int ctrBits)
{
    c->hi = cpLoadBE64(p);
    c->lo = cpLoadBE64(p + 8);
    c->maskLo = ctrBits >= 64 ? ~(uint64_t)0 : ((uint64_t)1 << ctrBits) - 1;
    c->maskHi = ctrBits >= 128 ? ~(uint64_t)0 : ctrBits > 64 ? ((uint64_t)1 << (ctrBits - 64)) - 1 : 0;
}

/* The counter block as it is stored. */
static inline __m128i cpCounter16Block(const cpCounter16* c)
{
    return _mm_set_epi64x((long long)cpSwap64(c->lo), (long long)cpSwap64(c->hi));
}

/* Adds 1 to the 128-bit value and keeps the new low bits of the field only: the carry out of
 * the low half reaches the high half only when the field covers all of the low half. */
static inline void cpCounter16Step(cpCounter16* c)
{
    const uint64_t lo = c->lo + 1;
    const uint64_t hi = c->hi + (uint64_t)(lo == 0);
    c->lo = (c->lo & ~c->maskLo) | (lo & c->maskLo);
    c->hi = (c->hi & ~c->maskHi) | (hi & c->maskHi);
}

#endif
