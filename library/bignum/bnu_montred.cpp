/* Montgomery reduction: n steps that each clear the lowest remaining digit of t by adding a
 * multiple of m, then a final subtraction of m chosen by a mask, never by a branch. Sizes 4 to
 * 16 digits run as straight-line code (the same steps, unrolled per size). */
#include "bignum/bnu.h"
#include "frame/constant_time_words.h"
#include "frame/internal.h"

QEL_INLINE void montRedSteps(uint32_t* r, uint32_t* t, const uint32_t* m, int n, uint32_t k)
{
    uint32_t e = 0; /* the extension digit above t[2n-1]: 0 or 1 */
#pragma GCC unroll 16
    for (int i = 0; i < n; i++) {
        uint32_t u = t[i] * k;
        uint64_t c = 0;
#pragma GCC unroll 16
        for (int j = 0; j < n; j++) {
            uint64_t v = (uint64_t)u * m[j] + t[i + j] + c;
            t[i + j] = (uint32_t)v;
            c = v >> 32;
        }
        uint64_t v = (uint64_t)t[i + n] + c + e;
        t[i + n] = (uint32_t)v;
        e = (uint32_t)(v >> 32);
    }

    /* y = t[n..2n) + e*R; r = y - m when y >= m, else y. */
    const uint32_t* y = t + n;
    int64_t b = 0;
#pragma GCC unroll 16
    for (int j = 0; j < n; j++) {
        b += (int64_t)y[j] - (int64_t)m[j];
        r[j] = (uint32_t)b;
        b >>= 32; /* 0 or -1 */
    }
    uint32_t noBorrow = ((uint32_t)b & 1) ^ 1;
    cpCtSelectWords32(r, cpCtMaskFromBit32(noBorrow | e), r, y, n);
}

template <int N>
__attribute__((noinline)) QEL_HOT_KERNEL static void montRedFixed(uint32_t* r, uint32_t* t, const uint32_t* m,
                                                                  uint32_t k)
{
    montRedSteps(r, t, m, N, k);
}

QEL_HOT_KERNEL void cpMontRedAdc_BNU(uint32_t* r, uint32_t* t, const uint32_t* m, int n, uint32_t montFactor)
{
    switch (n) {
    case 4: montRedFixed<4>(r, t, m, montFactor); return;
    case 5: montRedFixed<5>(r, t, m, montFactor); return;
    case 6: montRedFixed<6>(r, t, m, montFactor); return;
    case 7: montRedFixed<7>(r, t, m, montFactor); return;
    case 8: montRedFixed<8>(r, t, m, montFactor); return;
    case 9: montRedFixed<9>(r, t, m, montFactor); return;
    case 10: montRedFixed<10>(r, t, m, montFactor); return;
    case 11: montRedFixed<11>(r, t, m, montFactor); return;
    case 12: montRedFixed<12>(r, t, m, montFactor); return;
    case 13: montRedFixed<13>(r, t, m, montFactor); return;
    case 14: montRedFixed<14>(r, t, m, montFactor); return;
    case 15: montRedFixed<15>(r, t, m, montFactor); return;
    case 16: montRedFixed<16>(r, t, m, montFactor); return;
    default: montRedSteps(r, t, m, n, montFactor); return;
    }
}
