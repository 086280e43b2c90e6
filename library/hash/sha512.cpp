/* SHA-512 compression (FIPS 180-4, 6.4.2), shared by SHA-384, SHA-512, SHA-512/224 and
 * SHA-512/256. All 64-bit arithmetic runs in the 64-bit lanes of SSE2 vectors (a 32-bit
 * processor has no 64-bit integer registers); each rotation is two shifts and an or. The whole
 * schedule is expanded, two words at a time, before the rounds. The chaining value stays in
 * vectors across the blocks of a call and is written back once. */
#include <emmintrin.h>
#include "hash/sha512_message.h"

#define SHA512_ROTR(x, n) _mm_or_si128(_mm_srli_epi64(x, n), _mm_slli_epi64(x, 64 - (n)))
#define SHA512_XOR3(x, y, z) _mm_xor_si128(_mm_xor_si128(x, y), z)

namespace {

QEL_INLINE __m128i sigma0(__m128i x)
{
    return SHA512_XOR3(SHA512_ROTR(x, 1), SHA512_ROTR(x, 8), _mm_srli_epi64(x, 7));
}
QEL_INLINE __m128i sigma1(__m128i x)
{
    return SHA512_XOR3(SHA512_ROTR(x, 19), SHA512_ROTR(x, 61), _mm_srli_epi64(x, 6));
}
QEL_INLINE __m128i bigSigma0(__m128i x)
{
    __m128i r28 = SHA512_ROTR(x, 28);
    __m128i r34 = SHA512_ROTR(x, 34);
    return SHA512_XOR3(r28, r34, SHA512_ROTR(r34, 5));
}
QEL_INLINE __m128i bigSigma1(__m128i x)
{
    __m128i r14 = SHA512_ROTR(x, 14);
    __m128i r18 = SHA512_ROTR(x, 18);
    return SHA512_XOR3(r14, r18, SHA512_ROTR(r18, 23));
}

/* W[16..79], two words per pass. */
QEL_INLINE void expand(uint64_t* W)
{
    for (int t = 16; t < 80; t += 2) {
        __m128i w2 = _mm_load_si128((const __m128i*)(W + t - 2));
        __m128i w7 = _mm_loadu_si128((const __m128i*)(W + t - 7));
        __m128i w15 = _mm_loadu_si128((const __m128i*)(W + t - 15));
        __m128i w16 = _mm_load_si128((const __m128i*)(W + t - 16));
        __m128i w = _mm_add_epi64(_mm_add_epi64(sigma1(w2), w7), _mm_add_epi64(sigma0(w15), w16));
        _mm_store_si128((__m128i*)(W + t), w);
    }
}

}  // namespace

/* One round in the low lanes: the new e lands in d's vector and the new a in h's. */
#define SHA512_ROUND(a, b, c, d, e, f, g, h, t)                                                   \
    {                                                                                             \
        __m128i wk = _mm_add_epi64(_mm_loadl_epi64((const __m128i*)(W + (t))),                    \
                                   _mm_loadl_epi64((const __m128i*)(K + (t))));                   \
        __m128i ch = _mm_xor_si128(_mm_and_si128(_mm_xor_si128(f, g), e), g);                     \
        __m128i t1 = _mm_add_epi64(_mm_add_epi64(h, bigSigma1(e)), _mm_add_epi64(ch, wk));        \
        __m128i maj = _mm_xor_si128(_mm_and_si128(_mm_xor_si128(a, b), _mm_xor_si128(b, c)), b);  \
        d = _mm_add_epi64(d, t1);                                                                 \
        h = _mm_add_epi64(t1, _mm_add_epi64(bigSigma0(a), maj));                                  \
    }

QEL_HOT_KERNEL void UpdateSHA512(void* pHash, const uint8_t* pMsg, int len, const void* pConsts)
{
    const uint64_t* K = (const uint64_t*)pConsts;
    uint8_t* hash = (uint8_t*)pHash;
    alignas(16) uint64_t W[80];

    __m128i H[8];
    for (int i = 0; i < 8; i++)
        H[i] = _mm_loadl_epi64((const __m128i*)(hash + 8 * i));

    for (; len > 0; len -= 128, pMsg += 128) {
        cpSHA512LoadMessage(W, pMsg);
        expand(W);

        __m128i a = H[0], b = H[1], c = H[2], d = H[3], e = H[4], f = H[5], g = H[6], h = H[7];
        for (int t = 0; t < 80; t += 8) {
            SHA512_ROUND(a, b, c, d, e, f, g, h, t + 0)
            SHA512_ROUND(h, a, b, c, d, e, f, g, t + 1)
            SHA512_ROUND(g, h, a, b, c, d, e, f, t + 2)
            SHA512_ROUND(f, g, h, a, b, c, d, e, t + 3)
            SHA512_ROUND(e, f, g, h, a, b, c, d, t + 4)
            SHA512_ROUND(d, e, f, g, h, a, b, c, t + 5)
            SHA512_ROUND(c, d, e, f, g, h, a, b, t + 6)
            SHA512_ROUND(b, c, d, e, f, g, h, a, t + 7)
        }
        H[0] = _mm_add_epi64(H[0], a);
        H[1] = _mm_add_epi64(H[1], b);
        H[2] = _mm_add_epi64(H[2], c);
        H[3] = _mm_add_epi64(H[3], d);
        H[4] = _mm_add_epi64(H[4], e);
        H[5] = _mm_add_epi64(H[5], f);
        H[6] = _mm_add_epi64(H[6], g);
        H[7] = _mm_add_epi64(H[7], h);
    }

    for (int i = 0; i < 8; i++)
        _mm_storel_epi64((__m128i*)(hash + 8 * i), H[i]);
}
