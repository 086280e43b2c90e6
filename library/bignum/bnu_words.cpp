/* Small word-array helpers: bit counts, shift right, the plain 32-bit add/subtract/multiply by
 * one word used by division and gcd, and big-endian octet-string conversion. */
#include "bignum/bnu.h"

int cpNLZ_BNU(uint32_t x)
{
    /* Halving search; a zero word has 32 leading zeros. */
    if (x == 0)
        return 32;
    int n = 0;
    // Each test asks whether the upper half of what is left is empty and, if so, shifts the lower
    // half up. For 0x00000100 the steps add 16, 4, 2 and 1, giving 23.
    if (!(x & 0xFFFF0000u)) { n += 16; x <<= 16; }
    if (!(x & 0xFF000000u)) { n += 8; x <<= 8; }
    if (!(x & 0xF0000000u)) { n += 4; x <<= 4; }
    if (!(x & 0xC0000000u)) { n += 2; x <<= 2; }
    if (!(x & 0x80000000u)) { n += 1; }
    return n;
}

int cpNLZ_BNU32(uint32_t x)
{
    return cpNLZ_BNU(x);
}

int cpNTZ_BNU(uint32_t x)
{
    // Without this exit the halving steps below would count only 31 for a zero word.
    if (x == 0)
        return 32;
    int n = 0;
    if (!(x & 0x0000FFFFu)) { n += 16; x >>= 16; }
    if (!(x & 0x000000FFu)) { n += 8; x >>= 8; }
    if (!(x & 0x0000000Fu)) { n += 4; x >>= 4; }
    if (!(x & 0x00000003u)) { n += 2; x >>= 2; }
    if (!(x & 0x00000001u)) { n += 1; }
    return n;
}

int cpLSR_BNU(uint32_t* r, const uint32_t* a, int n, int nBits)
{
    int w = nBits / 32, s = nBits % 32, m = n - w;
    if (m <= 0) {
        /* everything shifted out (outside the contract, but never outside the arrays) */
        for (int i = 0; i < n; i++)
            r[i] = 0;
        return n;
    }
    // A whole-word shift needs its own path, since shifting a 32-bit word left by 32 - 0 is
    // undefined.
    if (s == 0) {
        for (int i = 0; i < m; i++)
            r[i] = a[w + i];
    } else {
        // Going upward reads only words at or above the one being written, so r may equal a.
        for (int i = 0; i < m - 1; i++)
            r[i] = (a[w + i] >> s) | (a[w + i + 1] << (32 - s));
        r[m - 1] = a[n - 1] >> s;
    }
    for (int i = m; i < n; i++)
        r[i] = 0;
    return n;
}

uint32_t cpAdd_BNU32(uint32_t* r, const uint32_t* a, const uint32_t* b, int n)
{
    uint32_t c = 0;
    for (int i = 0; i < n; i++) {
        uint64_t t = (uint64_t)a[i] + b[i] + c;
        r[i] = (uint32_t)t;
        c = (uint32_t)(t >> 32);
    }
    return c;
}

uint32_t cpSub_BNU32(uint32_t* r, const uint32_t* a, const uint32_t* b, int n)
{
    uint32_t borrow = 0;
    for (int i = 0; i < n; i++) {
        // A negative difference wraps modulo 2^64 and sets bit 63, which becomes the next borrow.
        uint64_t t = (uint64_t)a[i] - b[i] - borrow;
        r[i] = (uint32_t)t;
        borrow = (uint32_t)(t >> 63);
    }
    return borrow;
}

uint32_t cpMulDgt_BNU32(uint32_t* r, const uint32_t* a, int n, uint32_t d)
{
    uint32_t c = 0;
    for (int i = 0; i < n; i++) {
        // The largest product plus the largest carry is 2^64 - 2^32, so t cannot overflow.
        uint64_t t = (uint64_t)a[i] * d + c;
        r[i] = (uint32_t)t;
        c = (uint32_t)(t >> 32);
    }
    return c;
}

uint32_t cpSubMulDgt_BNU32(uint32_t* r, const uint32_t* a, int n, uint32_t d)
{
    uint32_t b = 0;
    for (int i = 0; i < n; i++) {
        uint64_t p = (uint64_t)a[i] * d;
        uint32_t lo = (uint32_t)p;
        uint32_t x = r[i];
        uint32_t y = x - b;
        // Taking off the old borrow and then the low product half can each wrap; both wraps join
        // the high half as the next borrow.
        uint32_t wraps = x < b;
        r[i] = y - lo;
        wraps += y < lo;
        b = (uint32_t)(p >> 32) + wraps; /* the whole borrow stays below 2^32 */
    }
    return b;
}

uint32_t cpInc_BNU32(uint32_t* r, const uint32_t* a, int n, uint32_t d)
{
    uint32_t c = d;
    // Stops as soon as the carry dies and leaves the higher words of r unwritten, so r must
    // already hold them, as it does when r equals a.
    for (int i = 0; i < n && c; i++) {
        uint32_t x = a[i] + c;
        c = x < c;
        r[i] = x;
    }
    return c;
}

int cpToOctStr_BNU(uint8_t* str, int len, const uint32_t* a, int n)
{
    while (n > 1 && a[n - 1] == 0)
        n--;
    int nlz = cpNLZ_BNU(a[n - 1]);
    int bits = 32 * n - nlz;
    // A value that does not fit returns 0 before str is touched.
    if (8 * (int64_t)len < bits)
        return 0;
    for (int i = 0; i < len; i++)
        str[i] = 0;
    if (a[n - 1] == 0)
        return len;

    // Right-aligns the value behind zero padding: 0x00012345 with len 5 has 17 bits, so three
    // bytes 01 23 45 start at str + 2.
    uint8_t* p = str + len - (bits + 7) / 8;
    /* The significant bytes of the top word, then every lower word in full. */
    uint32_t top = a[n - 1];
    for (int k = 3 - nlz / 8; k >= 0; k--)
        *p++ = (uint8_t)(top >> (8 * k));
    for (int w = n - 2; w >= 0; w--) {
        uint32_t x = a[w];
        *p++ = (uint8_t)(x >> 24);
        *p++ = (uint8_t)(x >> 16);
        *p++ = (uint8_t)(x >> 8);
        *p++ = (uint8_t)x;
    }
    return len;
}

int cpToOctStr_BNU32(uint8_t* str, int len, const uint32_t* a, int n)
{
    return cpToOctStr_BNU(str, len, a, n);
}

int cpFromOctStr_BNU(uint32_t* a, const uint8_t* str, int len)
{
    int full = len / 4, k = 0;
    const uint8_t* p = str + len; /* one past the least significant byte */
    for (; k < full; k++, p -= 4)
        a[k] = ((uint32_t)p[-4] << 24) | ((uint32_t)p[-3] << 16) | ((uint32_t)p[-2] << 8) | p[-1];
    // The leftover leading bytes form a shorter top word: 01 02 03 04 05 gives a[0] = 0x02030405
    // and a[1] = 0x01. Leading zero bytes still count towards the returned length.
    if (len % 4) {
        uint32_t x = 0;
        for (int i = 0; i < len % 4; i++)
            x = (x << 8) | str[i];
        a[k++] = x;
    }
    return k;
}

int cpFromOctStr_BNU32(uint32_t* a, const uint8_t* str, int len)
{
    // An empty string writes no words, so this makes the result a one-word zero.
    a[0] = 0;
    int n = cpFromOctStr_BNU(a, str, len);
    return n ? n : 1;
}
