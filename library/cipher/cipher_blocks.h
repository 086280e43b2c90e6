/* Small byte-block helpers of the cipher modes. */
#ifndef QEL_CIPHER_BLOCKS_H
#define QEL_CIPHER_BLOCKS_H

#include <stdint.h>
#include <string.h>

/* dst = a XOR b over n bytes; dst may equal a or b. */
static inline void cpXorBytes(uint8_t* dst, const uint8_t* a, const uint8_t* b, int n)
{
    int i = 0;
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

static inline void cpXorBlock16(uint8_t* dst, const uint8_t* a, const uint8_t* b)
{
    uint64_t a0, a1, b0, b1;
    memcpy(&a0, a, 8);
    memcpy(&a1, a + 8, 8);
    memcpy(&b0, b, 8);
    memcpy(&b1, b + 8, 8);
    a0 ^= b0;
    a1 ^= b1;
    memcpy(dst, &a0, 8);
    memcpy(dst + 8, &a1, 8);
}

#endif
