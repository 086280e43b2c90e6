/* Small byte-block helpers of the cipher modes. */
#ifndef QEL_CIPHER_BLOCKS_H
#define QEL_CIPHER_BLOCKS_H

#include <emmintrin.h>
#include <stdint.h>
#include <string.h>

/* dst = a XOR b over n bytes; dst may equal a or b. */
static inline void cpXorBytes(uint8_t* dst, const uint8_t* a, const uint8_t* b, int n)
{
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        __m128i x = _mm_xor_si128(_mm_loadu_si128((const __m128i*)(a + i)), _mm_loadu_si128((const __m128i*)(b + i)));
        _mm_storeu_si128((__m128i*)(dst + i), x);
    }
    for (; i + 8 <= n; i += 8) {
        uint64_t x, y;
        memcpy(&x, a + i, 8);
        memcpy(&y, b + i, 8);
        x ^= y;
        memcpy(dst + i, &x, 8);
    }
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

#endif
