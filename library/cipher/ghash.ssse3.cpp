/* GHASH on the 2 KB table of the hash key H, SSSE3 build.
 *
 * GCM bit order: in a block, the top bit of byte 0 is the coefficient of x^0 and the low bit of
 * byte 15 that of x^127; the field polynomial is x^128 + x^7 + x^2 + x + 1.
 *
 * The table has eight sub-tables of 16 entries: T(4+i)[n] and Ti[n] are H times the nibble
 * polynomial n (bit value 8 the lowest power) at x^(32i) and at x^(32i+4). A product X * H is
 * built in four lanes: lane k gathers, for the four words w of X, the entries of the two nibbles
 * of byte 4w+k as if that byte stood at 4w, so it is short of a factor x^(8k); one-byte shifts
 * supply the factors, and the three bytes shifted out of byte 15 are folded back at once through
 * AesGcmConst_table.
 *
 * The entries are read at addresses given by the data being hashed: this table method is not
 * free of cache-timing effects, and is kept as the fast method without carry-less multiply. */
#include <emmintrin.h>
#include "cipher/aes_gcm.h"

namespace {

QEL_INLINE __m128i entry(const uint8_t* pTable, int subTable, unsigned offset)
{
    return _mm_load_si128((const __m128i*)(pTable + 256 * subTable + offset));
}

/* x * H. */
QEL_INLINE __m128i mulTable(__m128i x, const uint8_t* pTable, const uint16_t* pReduction)
{
    /* Word w of x holds the bytes 4w .. 4w+3 of lanes 0 .. 3; the entry offsets are 16 times
     * their high nibbles (sub-table 4+w) and their low nibbles (sub-table w). */
    __m128i a[4] = {_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
#pragma GCC unroll 4
    for (int w = 0; w < 4; w++) {
        const uint32_t word = (uint32_t)_mm_cvtsi128_si32(_mm_srli_si128(x, 4 * w));
        const uint32_t hi = word & 0xF0F0F0F0u, lo = (word << 4) & 0xF0F0F0F0u;
#pragma GCC unroll 4
        for (int k = 0; k < 4; k++) {
            const __m128i e = _mm_xor_si128(entry(pTable, 4 + w, (hi >> (8 * k)) & 0xFF),
                                            entry(pTable, w, (lo >> (8 * k)) & 0xFF));
            a[k] = _mm_xor_si128(a[k], e);
        }
    }

    /* a0 + x^8 (a1 + x^8 (a2 + x^8 a3)), each x^8 a byte shift that drops byte 15: the bytes
     * dropped at the three steps are z3 = a3[15], z2 = a2[15] ^ a3[14] and z1 = a1[15] ^ a2[14]
     * ^ a3[13]. Summed at once, the shifts run side by side; the dropped bytes, gathered by the
     * shifts to the right, fold back into bytes 0 .. 3 (z3 two bytes up, z2 one). */
    const __m128i c = _mm_xor_si128(_mm_xor_si128(a[0], _mm_slli_si128(a[1], 1)),
                                    _mm_xor_si128(_mm_slli_si128(a[2], 2), _mm_slli_si128(a[3], 3)));
    const __m128i z = _mm_xor_si128(_mm_srli_si128(a[1], 15), _mm_xor_si128(_mm_srli_si128(a[2], 14), _mm_srli_si128(a[3], 13)));
    const uint32_t zs = (uint32_t)_mm_cvtsi128_si32(z); /* z1, z2, z3 in bytes 0, 1, 2 */
    const uint32_t fold = (uint32_t)pReduction[zs & 0xFF] ^ ((uint32_t)pReduction[(zs >> 8) & 0xFF] << 8) ^
                          ((uint32_t)pReduction[zs >> 16] << 16);
    return _mm_xor_si128(c, _mm_cvtsi32_si128((int)fold));
}

}  // namespace

extern "C" void AesGcmMulGcm_table2K(uint8_t* pX, const uint8_t* pTable, const uint16_t* pReduction)
{
    _mm_storeu_si128((__m128i*)pX, mulTable(_mm_loadu_si128((const __m128i*)pX), pTable, pReduction));
}

extern "C" void AesGcmAuth_table2K(uint8_t* pHash, const uint8_t* pSrc, int len, const uint8_t* pTable,
                                   const uint16_t* pReduction)
{
    __m128i h = _mm_loadu_si128((const __m128i*)pHash);
    for (; len >= 16; len -= 16, pSrc += 16)
        h = mulTable(_mm_xor_si128(h, _mm_loadu_si128((const __m128i*)pSrc)), pTable, pReduction);
    _mm_storeu_si128((__m128i*)pHash, h);
}
