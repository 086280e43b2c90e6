/* The 2 KB GHASH table of the hash key H, the same in every build (the kernels that read it are
 * ghash.<level>.cpp). GCM bit order: the top bit of byte 0 is the coefficient of x^0, the field
 * polynomial is x^128 + x^7 + x^2 + x + 1. No branch and no address depends on H. */
#include <emmintrin.h>
#include "cipher/aes_gcm.h"
#include "frame/bytes.h"
#include "frame/constant_time.h"

extern "C" void AesGcmPrecompute_table2K(uint8_t* pTable, const uint8_t* pH)
{
    /* V = H * x^j as a 128-bit big-endian number: multiplying by x is a right shift by one bit,
     * with 0xE1 into byte 0 when a bit leaves byte 15 (chosen by mask). All of H is read before
     * the first store, so pH may be the start of the table. */
    uint64_t hi = cpLoadBE64(pH), lo = cpLoadBE64(pH + 8);
    for (int j = 0; j < 104; j++) {
        const int i = j / 32, e = j % 32;
        if (e < 8) {
            uint8_t* p = e < 4 ? pTable + 256 * (4 + i) + 16 * (8 >> e) : pTable + 256 * i + 16 * (8 >> (e - 4));
            cpStoreBE64(p, hi);
            cpStoreBE64(p + 8, lo);
        }
        const uint64_t reduce = cpCtMaskFromBit64(lo) & 0xE100000000000000ull;
        lo = (lo >> 1) | (hi << 63);
        hi = (hi >> 1) ^ reduce;
    }
    /* Every other entry is the XOR of the powers its set bits name. */
    for (int t = 0; t < 8; t++) {
        uint8_t* s = pTable + 256 * t;
        _mm_store_si128((__m128i*)s, _mm_setzero_si128());
        for (int d = 2; d <= 8; d *= 2)
            for (int k = 1; k < d; k++)
                _mm_store_si128((__m128i*)(s + 16 * (d + k)),
                                _mm_xor_si128(_mm_load_si128((const __m128i*)(s + 16 * d)),
                                              _mm_load_si128((const __m128i*)(s + 16 * k))));
    }
}
