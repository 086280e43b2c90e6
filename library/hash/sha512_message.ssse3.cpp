/* SHA-512 message load with SSSE3: one pshufb reverses the bytes of two 64-bit words. */
#include <tmmintrin.h>
#include "hash/sha512_message.h"

namespace {
alignas(16) const uint8_t SWP_BYTE64[16] = {7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8};
}

QEL_HOT_KERNEL void cpSHA512LoadMessage(uint64_t* W, const uint8_t* pMsg)
{
    const __m128i swap = _mm_load_si128((const __m128i*)SWP_BYTE64);
    for (int i = 0; i < 16; i += 2) {
        __m128i m = _mm_loadu_si128((const __m128i*)(pMsg + 8 * i));
        _mm_store_si128((__m128i*)(W + i), _mm_shuffle_epi8(m, swap));
    }
}
