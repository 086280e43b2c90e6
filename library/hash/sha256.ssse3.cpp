/* SHA-256 compression (FIPS 180-4, 6.2.2) for processors with SSSE3: the message schedule is
 * computed four words at a time in vectors (byte reversal by one pshufb), the rounds run in
 * 32-bit integer code. No branch and no address depends on the message or the hash words. */
#include <tmmintrin.h>
#include "hash/hash_internal.h"

namespace {

/* Reverses the bytes of each of four 32-bit words. */
alignas(16) const uint8_t SWP_BYTE[16] = {3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12};

/* sigma0 and sigma1 of the words in lanes 0 and 2 of `dup`, where each of those words has been
 * copied into both halves of its 64-bit lane: a 64-bit shift leaves the rotation in the low
 * half. The results lie in lanes 0 and 2. */
QEL_INLINE __m128i sigma0Pair(__m128i dup)
{
    __m128i r7 = _mm_srli_epi64(dup, 7);
    __m128i r18 = _mm_srli_epi64(r7, 11);
    return _mm_xor_si128(_mm_xor_si128(r7, r18), _mm_srli_epi32(dup, 3));
}
QEL_INLINE __m128i sigma1Pair(__m128i dup)
{
    __m128i r17 = _mm_srli_epi64(dup, 17);
    __m128i r19 = _mm_srli_epi64(r17, 2);
    return _mm_xor_si128(_mm_xor_si128(r17, r19), _mm_srli_epi32(dup, 10));
}

#define SHA256_DUP_LO(v) _mm_shuffle_epi32(v, 0x50) /* words 0,0,1,1 */
#define SHA256_DUP_HI(v) _mm_shuffle_epi32(v, 0xFA) /* words 2,2,3,3 */

/* The next four schedule words from the window x0 (oldest) .. x3 (newest). */
QEL_INLINE __m128i sha256Schedule4(__m128i x0, __m128i x1, __m128i x2, __m128i x3)
{
    __m128i w15 = _mm_alignr_epi8(x1, x0, 4); /* W[t-15] .. W[t-12] */
    __m128i w7 = _mm_alignr_epi8(x3, x2, 4);  /* W[t-7]  .. W[t-4]  */

    __m128i lo = _mm_add_epi32(sigma1Pair(SHA256_DUP_HI(x3)), SHA256_DUP_LO(w7));
    lo = _mm_add_epi32(lo, sigma0Pair(SHA256_DUP_LO(w15)));
    lo = _mm_add_epi32(lo, SHA256_DUP_LO(x0)); /* W[t], W[t+1] in lanes 0 and 2 */

    __m128i hi = _mm_add_epi32(sigma1Pair(_mm_shuffle_epi32(lo, 0xA0)), SHA256_DUP_HI(w7));
    hi = _mm_add_epi32(hi, sigma0Pair(SHA256_DUP_HI(w15)));
    hi = _mm_add_epi32(hi, SHA256_DUP_HI(x0)); /* W[t+2], W[t+3] in lanes 0 and 2 */

    return _mm_unpacklo_epi64(_mm_shuffle_epi32(lo, 0x08), _mm_shuffle_epi32(hi, 0x08));
}

}  // namespace

#define SHA256_S0(x) (cpRotR32(x, 2) ^ cpRotR32(x, 13) ^ cpRotR32(x, 22))
#define SHA256_S1(x) (cpRotR32(x, 6) ^ cpRotR32(x, 11) ^ cpRotR32(x, 25))

/* One round: the new e goes into d's variable and the new a into h's, and the next round
 * names every variable one place further on. */
#define SHA256_ROUND(a, b, c, d, e, f, g, h, wk)                       \
    h += SHA256_S1(e) + ((((f) ^ (g)) & (e)) ^ (g)) + (wk);            \
    d += h;                                                            \
    h += SHA256_S0(a) + ((((a) ^ (b)) & ((b) ^ (c))) ^ (b));

#define SHA256_ROUNDS4_A(wk)                      \
    SHA256_ROUND(a, b, c, d, e, f, g, h, wk[0])  \
    SHA256_ROUND(h, a, b, c, d, e, f, g, wk[1])  \
    SHA256_ROUND(g, h, a, b, c, d, e, f, wk[2])  \
    SHA256_ROUND(f, g, h, a, b, c, d, e, wk[3])
#define SHA256_ROUNDS4_B(wk)                      \
    SHA256_ROUND(e, f, g, h, a, b, c, d, wk[0])  \
    SHA256_ROUND(d, e, f, g, h, a, b, c, wk[1])  \
    SHA256_ROUND(c, d, e, f, g, h, a, b, wk[2])  \
    SHA256_ROUND(b, c, d, e, f, g, h, a, wk[3])

/* W + K of one group of four into the scratch. */
#define SHA256_WK(x, k) _mm_store_si128((__m128i*)wk, _mm_add_epi32(x, _mm_load_si128((const __m128i*)(k))))

QEL_HOT_KERNEL void UpdateSHA256(void* pHash, const uint8_t* pMsg, int len, const void* pConsts)
{
    const uint32_t* K = (const uint32_t*)pConsts;
    const __m128i swap = _mm_load_si128((const __m128i*)SWP_BYTE);
    uint8_t* hash = (uint8_t*)pHash;
    alignas(16) uint32_t wk[4];

    for (; len > 0; len -= 64, pMsg += 64) {
        uint32_t a = cpLoad32(hash), b = cpLoad32(hash + 4), c = cpLoad32(hash + 8), d = cpLoad32(hash + 12);
        uint32_t e = cpLoad32(hash + 16), f = cpLoad32(hash + 20), g = cpLoad32(hash + 24), h = cpLoad32(hash + 28);

        __m128i x0 = _mm_shuffle_epi8(_mm_loadu_si128((const __m128i*)pMsg), swap);
        __m128i x1 = _mm_shuffle_epi8(_mm_loadu_si128((const __m128i*)(pMsg + 16)), swap);
        __m128i x2 = _mm_shuffle_epi8(_mm_loadu_si128((const __m128i*)(pMsg + 32)), swap);
        __m128i x3 = _mm_shuffle_epi8(_mm_loadu_si128((const __m128i*)(pMsg + 48)), swap);

        SHA256_WK(x0, K + 0);
        SHA256_ROUNDS4_A(wk)
        SHA256_WK(x1, K + 4);
        SHA256_ROUNDS4_B(wk)
        SHA256_WK(x2, K + 8);
        SHA256_ROUNDS4_A(wk)
        SHA256_WK(x3, K + 12);
        SHA256_ROUNDS4_B(wk)

        for (const uint32_t* k = K + 16; k < K + 64; k += 16) {
            x0 = sha256Schedule4(x0, x1, x2, x3);
            SHA256_WK(x0, k + 0);
            SHA256_ROUNDS4_A(wk)
            x1 = sha256Schedule4(x1, x2, x3, x0);
            SHA256_WK(x1, k + 4);
            SHA256_ROUNDS4_B(wk)
            x2 = sha256Schedule4(x2, x3, x0, x1);
            SHA256_WK(x2, k + 8);
            SHA256_ROUNDS4_A(wk)
            x3 = sha256Schedule4(x3, x0, x1, x2);
            SHA256_WK(x3, k + 12);
            SHA256_ROUNDS4_B(wk)
        }

        cpStore32(hash, cpLoad32(hash) + a);
        cpStore32(hash + 4, cpLoad32(hash + 4) + b);
        cpStore32(hash + 8, cpLoad32(hash + 8) + c);
        cpStore32(hash + 12, cpLoad32(hash + 12) + d);
        cpStore32(hash + 16, cpLoad32(hash + 16) + e);
        cpStore32(hash + 20, cpLoad32(hash + 20) + f);
        cpStore32(hash + 24, cpLoad32(hash + 24) + g);
        cpStore32(hash + 28, cpLoad32(hash + 28) + h);
    }
}
