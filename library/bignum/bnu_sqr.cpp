/* Squaring kernel: each cross product a[i]*a[j] (i < j) once, then one pass that doubles them
 * and adds the diagonal squares, n(n+1)/2 digit multiplications in all. Sizes up to 17 digits
 * run as straight-line code (the same steps, unrolled per size); larger ones loop. */
#include "bignum/bnu.h"
#include "frame/internal.h"

/* The steps for n >= 3; inlined with a constant n they unroll into one sequence per size. */
QEL_INLINE void sqrSteps(uint32_t* r, const uint32_t* a, int n)
{
    /* Row 0 is the first writer of r[1..n]. */
    uint64_t c = 0;
    r[0] = 0;
#pragma GCC unroll 17
    for (int j = 1; j < n; j++) {
        uint64_t v = (uint64_t)a[0] * a[j] + c;
        r[j] = (uint32_t)v;
        c = v >> 32;
    }
    r[n] = (uint32_t)c;

#pragma GCC unroll 17
    for (int i = 1; i < n - 1; i++) {
        c = 0;
#pragma GCC unroll 17
        for (int j = i + 1; j < n; j++) {
            uint64_t v = (uint64_t)a[i] * a[j] + r[i + j] + c;
            r[i + j] = (uint32_t)v;
            c = v >> 32;
        }
        r[i + n] = (uint32_t)c; /* no earlier row wrote this digit */
    }
    r[2 * n - 1] = 0;

    /* Double each digit on its own and add the squares; the carry stays at most 2. */
    c = 0;
#pragma GCC unroll 17
    for (int i = 0; i < n; i++) {
        uint64_t q = (uint64_t)a[i] * a[i];
        uint64_t v = 2 * (uint64_t)r[2 * i] + (uint32_t)q + c;
        r[2 * i] = (uint32_t)v;
        c = v >> 32;
        v = 2 * (uint64_t)r[2 * i + 1] + (q >> 32) + c;
        r[2 * i + 1] = (uint32_t)v;
        c = v >> 32;
    }
}

template <int N>
__attribute__((noinline)) QEL_HOT_KERNEL static void sqrFixed(uint32_t* r, const uint32_t* a)
{
    sqrSteps(r, a, N);
}

/* 18 digits and more: the same steps as loops. */
QEL_HOT_KERNEL static void sqrLoops(uint32_t* r, const uint32_t* a, int n)
{
    uint64_t c = 0;
    r[0] = 0;
    for (int j = 1; j < n; j++) {
        uint64_t v = (uint64_t)a[0] * a[j] + c;
        r[j] = (uint32_t)v;
        c = v >> 32;
    }
    r[n] = (uint32_t)c;
    for (int i = 1; i < n - 1; i++) {
        c = 0;
        for (int j = i + 1; j < n; j++) {
            uint64_t v = (uint64_t)a[i] * a[j] + r[i + j] + c;
            r[i + j] = (uint32_t)v;
            c = v >> 32;
        }
        r[i + n] = (uint32_t)c;
    }
    r[2 * n - 1] = 0;
    c = 0;
    for (int i = 0; i < n; i++) {
        uint64_t q = (uint64_t)a[i] * a[i];
        uint64_t v = 2 * (uint64_t)r[2 * i] + (uint32_t)q + c;
        r[2 * i] = (uint32_t)v;
        c = v >> 32;
        v = 2 * (uint64_t)r[2 * i + 1] + (q >> 32) + c;
        r[2 * i + 1] = (uint32_t)v;
        c = v >> 32;
    }
}

static void sqr2(uint32_t* r, const uint32_t* a)
{
    uint64_t p = (uint64_t)a[0] * a[1];
    uint64_t q = (uint64_t)a[0] * a[0];
    r[0] = (uint32_t)q;
    uint64_t s = (q >> 32) + 2 * (uint64_t)(uint32_t)p;
    r[1] = (uint32_t)s;
    uint64_t top = (uint64_t)a[1] * a[1] + 2 * (p >> 32) + (s >> 32);
    r[2] = (uint32_t)top;
    r[3] = (uint32_t)(top >> 32);
}

QEL_HOT_KERNEL void cpSqrAdc_BNU_school(uint32_t* r, const uint32_t* a, int n)
{
    switch (n) {
    case 1: {
        uint64_t q = (uint64_t)a[0] * a[0];
        r[0] = (uint32_t)q;
        r[1] = (uint32_t)(q >> 32);
        return;
    }
    case 2: sqr2(r, a); return;
    case 3: sqrFixed<3>(r, a); return;
    case 4: sqrFixed<4>(r, a); return;
    case 5: sqrFixed<5>(r, a); return;
    case 6: sqrFixed<6>(r, a); return;
    case 7: sqrFixed<7>(r, a); return;
    case 8: sqrFixed<8>(r, a); return;
    case 9: sqrFixed<9>(r, a); return;
    case 10: sqrFixed<10>(r, a); return;
    case 11: sqrFixed<11>(r, a); return;
    case 12: sqrFixed<12>(r, a); return;
    case 13: sqrFixed<13>(r, a); return;
    case 14: sqrFixed<14>(r, a); return;
    case 15: sqrFixed<15>(r, a); return;
    case 16: sqrFixed<16>(r, a); return;
    case 17: sqrFixed<17>(r, a); return;
    default: sqrLoops(r, a, n); return;
    }
}
