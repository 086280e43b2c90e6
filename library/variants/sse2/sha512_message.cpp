/* SHA-512 message load with SSE2 only: each 64-bit word is byte-reversed in two steps, a word
 * shuffle that reverses its four 16-bit pieces and a swap of the two bytes of each piece. */
#include <emmintrin.h>
#include "hash/sha512_message.h"

QEL_HOT_KERNEL void cpSHA512LoadMessage(uint64_t* W, const uint8_t* pMsg)
{
    for (int i = 0; i < 16; i += 2) {
        __m128i m = _mm_loadu_si128((const __m128i*)(pMsg + 8 * i));
        m = _mm_shufflehi_epi16(_mm_shufflelo_epi16(m, 0x1B), 0x1B);
        m = _mm_or_si128(_mm_srli_epi16(m, 8), _mm_slli_epi16(m, 8));
        _mm_store_si128((__m128i*)(W + i), m);
    }
}
