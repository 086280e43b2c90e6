/* GHASH on the 2 KB table of the hash key H, SSSE3 build, in constant time.
 *
 * GCM bit order: in a block, the top bit of byte 0 is the coefficient of x^0 and the low bit of
 * byte 15 that of x^127; the field polynomial is x^128 + x^7 + x^2 + x + 1.
 *
 * X * H is the sum over the bytes j of X of (byte j) * H * x^(8j), and byte * H is
 * T4[high nibble] ^ T0[low nibble] (sub-tables 4 and 0 of the table: the nibble multiples of H
 * at x^0 and at x^4). The table is never read at an address the data chooses: at the start of a
 * call, sub-tables 4 and 0 are transposed into 16 rows each (row i holds byte i of the 16
 * entries), and pshufb picks byte i of the entries of all 16 nibbles of X at once. Row i's
 * bytes then go to byte i + j of the product, a shift by i bytes; the bytes shifted past byte 15
 * make up a polynomial of degree below 120 times x^128, which folds back as itself times
 * 1 + x + x^2 + x^7 without a second overflow.
 *
 * The block is held byte-reversed: byte 15 of the block in lane 0, so that the block as a
 * little-endian 128-bit number has the coefficient of x^t at bit 127 - t and a multiplication
 * by x^m is a right shift by m bits. The reduction table argument is not read. */
#include <emmintrin.h>
#include <tmmintrin.h>
#include "cipher/aes_gcm.h"
#include "frame/constant_time.h"

namespace {

/* Rows of sub-tables 4 (high nibbles) and 0 (low nibbles). They are derived from H: wiped when
 * a call ends. */
struct alignas(16) Rows {
    __m128i hi[16], lo[16];
};

/* rows[i] = byte i of the 16 entries of a sub-table, entry n in lane n: four rounds of
 * interleaving, from bytes to 64-bit halves. */
void transpose(__m128i* rows, const uint8_t* sub)
{
    __m128i a[16], b[16];
    for (int n = 0; n < 16; n++)
        a[n] = _mm_load_si128((const __m128i*)(sub + 16 * n));
    /* b[k]: entries 2k, 2k+1 of columns 0..7, b[k + 8] of columns 8..15, 16-bit units */
    for (int k = 0; k < 8; k++) {
        b[k] = _mm_unpacklo_epi8(a[2 * k], a[2 * k + 1]);
        b[k + 8] = _mm_unpackhi_epi8(a[2 * k], a[2 * k + 1]);
    }
    /* a[4g + k]: entries 4k .. 4k+3 of columns 4g .. 4g+3, 32-bit units */
    for (int h = 0; h < 2; h++)
        for (int k = 0; k < 4; k++) {
            a[4 * (2 * h) + k] = _mm_unpacklo_epi16(b[8 * h + 2 * k], b[8 * h + 2 * k + 1]);
            a[4 * (2 * h + 1) + k] = _mm_unpackhi_epi16(b[8 * h + 2 * k], b[8 * h + 2 * k + 1]);
        }
    /* b[2p + m]: entries 8m .. 8m+7 of columns 2p, 2p+1, 64-bit units */
    for (int g = 0; g < 4; g++)
        for (int m = 0; m < 2; m++) {
            b[2 * (2 * g) + m] = _mm_unpacklo_epi32(a[4 * g + 2 * m], a[4 * g + 2 * m + 1]);
            b[2 * (2 * g + 1) + m] = _mm_unpackhi_epi32(a[4 * g + 2 * m], a[4 * g + 2 * m + 1]);
        }
    for (int p = 0; p < 8; p++) {
        rows[2 * p] = _mm_unpacklo_epi64(b[2 * p], b[2 * p + 1]);
        rows[2 * p + 1] = _mm_unpackhi_epi64(b[2 * p], b[2 * p + 1]);
    }
}

void loadRows(Rows* r, const uint8_t* pTable)
{
    transpose(r->hi, pTable + 256 * 4);
    transpose(r->lo, pTable);
}

QEL_INLINE __m128i reversed(__m128i x)
{
    return _mm_shuffle_epi8(x, _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0));
}

/* x * H, both byte-reversed. */
QEL_INLINE __m128i mulReversed(__m128i x, const Rows& r)
{
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i hi = _mm_and_si128(_mm_srli_epi16(x, 4), nibble);
    const __m128i lo = _mm_and_si128(x, nibble);

    /* Row i, shifted down by i lanes: into low (lanes that stay) and high (lanes that pass below
     * lane 0, i.e. past byte 15 of the block). Shifts of whole 64-bit halves do the work; the
     * bits that cross between the halves come from the swapped row and gather in cross, whose
     * low half belongs to low and high half to high. */
    __m128i low = _mm_setzero_si128(), high = _mm_setzero_si128(), cross = _mm_setzero_si128();
#pragma GCC unroll 16
    for (int i = 0; i < 16; i++) {
        const __m128i v = _mm_xor_si128(_mm_shuffle_epi8(r.hi[i], hi), _mm_shuffle_epi8(r.lo[i], lo));
        if (i == 0) {
            low = _mm_xor_si128(low, v);
            continue;
        }
        const __m128i swapped = _mm_shuffle_epi32(v, 0x4E);
        if (i < 8) {
            low = _mm_xor_si128(low, _mm_srli_epi64(v, 8 * i));
            cross = _mm_xor_si128(cross, _mm_slli_epi64(swapped, 64 - 8 * i));
        } else if (i == 8) {
            cross = _mm_xor_si128(cross, swapped);
        } else {
            high = _mm_xor_si128(high, _mm_slli_epi64(v, 128 - 8 * i));
            cross = _mm_xor_si128(cross, _mm_srli_epi64(swapped, 8 * i - 64));
        }
    }
    const __m128i crossLow = _mm_move_epi64(cross);
    low = _mm_xor_si128(low, crossLow);
    high = _mm_xor_si128(high, _mm_xor_si128(cross, crossLow));

    /* high * x^128 = high * (1 + x + x^2 + x^7): right shifts by 1, 2 and 7 bits of the 128-bit
     * number (its lowest byte is 0, so nothing leaves at the bottom). */
    const __m128i top = _mm_srli_si128(high, 8);
    const __m128i halves = _mm_xor_si128(_mm_xor_si128(_mm_srli_epi64(high, 1), _mm_srli_epi64(high, 2)),
                                         _mm_srli_epi64(high, 7));
    const __m128i carried = _mm_xor_si128(_mm_xor_si128(_mm_slli_epi64(top, 63), _mm_slli_epi64(top, 62)),
                                          _mm_slli_epi64(top, 57));
    return _mm_xor_si128(_mm_xor_si128(low, high), _mm_xor_si128(halves, carried));
}

}  // namespace

extern "C" QEL_HOT_KERNEL void AesGcmMulGcm_table2K(uint8_t* pX, const uint8_t* pTable, const uint16_t* pReduction)
{
    (void)pReduction;
    Rows r;
    loadRows(&r, pTable);
    const __m128i x = reversed(_mm_loadu_si128((const __m128i*)pX));
    _mm_storeu_si128((__m128i*)pX, reversed(mulReversed(x, r)));
    cpCtWipe(&r, sizeof r);
}

extern "C" QEL_HOT_KERNEL void AesGcmAuth_table2K(uint8_t* pHash, const uint8_t* pSrc, int len, const uint8_t* pTable,
                                                  const uint16_t* pReduction)
{
    (void)pReduction;
    if (len < 16)
        return;
    Rows r;
    loadRows(&r, pTable);
    __m128i h = reversed(_mm_loadu_si128((const __m128i*)pHash));
    for (; len >= 16; len -= 16, pSrc += 16)
        h = mulReversed(_mm_xor_si128(h, reversed(_mm_loadu_si128((const __m128i*)pSrc))), r);
    _mm_storeu_si128((__m128i*)pHash, reversed(h));
    cpCtWipe(&r, sizeof r);
}
