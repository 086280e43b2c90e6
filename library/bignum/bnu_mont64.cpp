/* Montgomery multiplication, squaring and reduction on 64-bit digits, for the x86_64 builds.
 *
 * The numbers stay arrays of 32-bit words; an even count n of them is read as n/2 digits of 64
 * bits (little-endian pairs, through a 4-aligned may_alias type), so R = 2^(32n) = 2^(64*n/2)
 * and every Montgomery value the 32-bit kernels produce is valid here too. The 64-bit factor
 * -m^-1 mod 2^64 is lifted from the 32-bit one by one Newton step.
 *
 * Product: word-by-word interleaved (each row of a*b[i] followed by one reduction step) in a
 * running sum of N+2 digits. Square: the half product doubled plus the diagonal, then N
 * reduction steps. Both end with the subtraction of m chosen by a mask. Digit counts 1 to 8
 * (2 to 16 words) run as straight-line code with the work space on the stack, reached through a
 * table by size that also holds the additive operations modulo m; longer ones loop over the
 * caller's work space. Nothing branches on values or forms an address from them. */
#if defined(__x86_64__)

#include <stddef.h>
#include "bignum/bnu.h"
#include "frame/constant_time.h"
#include "frame/internal.h"

namespace {

typedef unsigned __int128 u128;
/* A pair of words read as one digit: 4-aligned as the arrays are, and allowed to alias them. */
typedef uint64_t digit __attribute__((may_alias, aligned(4)));

QEL_INLINE uint64_t liftFactor(uint32_t montFactor, uint64_t m0)
{
    /* x = m^-1 mod 2^32; one Newton step x(2 - m x) doubles the bits that are right. */
    uint64_t x = (uint32_t)(0u - montFactor);
    x *= 2 - m0 * x;
    return 0 - x;
}

/* r = y + e*2^(64N), less m when that is at least m (y < 2m). */
template <int N>
QEL_INLINE void finalSubtract(digit* r, const digit* y, uint64_t e, const digit* m)
{
    uint64_t d[N];
    uint64_t borrow = 0;
#pragma GCC unroll 8
    for (int j = 0; j < N; j++) {
        u128 v = (u128)y[j] - m[j] - borrow;
        d[j] = (uint64_t)v;
        borrow = (uint64_t)(v >> 64) & 1;
    }
    const uint64_t keep = cpCtMaskFromBit64(e | (borrow ^ 1));
#pragma GCC unroll 8
    for (int j = 0; j < N; j++)
        r[j] = cpCtSelect64(keep, d[j], y[j]);
}

/* The same for long sizes, with r for the difference (r does not overlap y). */
QEL_INLINE void finalSubtractLong(digit* r, const digit* y, uint64_t e, const digit* m, int N)
{
    uint64_t borrow = 0;
    for (int j = 0; j < N; j++) {
        u128 v = (u128)y[j] - m[j] - borrow;
        r[j] = (uint64_t)v;
        borrow = (uint64_t)(v >> 64) & 1;
    }
    const uint64_t keep = cpCtMaskFromBit64(e | (borrow ^ 1));
    for (int j = 0; j < N; j++)
        r[j] = cpCtSelect64(keep, r[j], y[j]);
}

/* t[0..N+2) = a*b/2^(64N) + a multiple of m, below 2m; t is work space. */
QEL_INLINE void mulSteps(digit* t, const digit* a, const digit* b, const digit* m, int N, uint64_t k)
{
#pragma GCC unroll 8
    for (int j = 0; j < N + 2; j++)
        t[j] = 0;
#pragma GCC unroll 8
    for (int i = 0; i < N; i++) {
        const uint64_t bi = b[i];
        uint64_t c = 0;
#pragma GCC unroll 8
        for (int j = 0; j < N; j++) {
            u128 v = (u128)a[j] * bi + t[j] + c;
            t[j] = (uint64_t)v;
            c = (uint64_t)(v >> 64);
        }
        u128 s = (u128)t[N] + c;
        t[N] = (uint64_t)s;
        t[N + 1] = (uint64_t)(s >> 64);

        const uint64_t u = t[0] * k;
        u128 v = (u128)u * m[0] + t[0];
        c = (uint64_t)(v >> 64);
#pragma GCC unroll 8
        for (int j = 1; j < N; j++) {
            v = (u128)u * m[j] + t[j] + c;
            t[j - 1] = (uint64_t)v;
            c = (uint64_t)(v >> 64);
        }
        s = (u128)t[N] + c;
        t[N - 1] = (uint64_t)s;
        t[N] = t[N + 1] + (uint64_t)(s >> 64);
    }
}

/* t[0..2N) = a^2. */
QEL_INLINE void sqrSteps(digit* t, const digit* a, int N)
{
    /* the products a[i]*a[j], i < j */
    t[0] = 0;
#pragma GCC unroll 8
    for (int i = 0; i < N; i++) {
        uint64_t c = 0;
#pragma GCC unroll 8
        for (int j = i + 1; j < N; j++) {
            u128 v = (u128)a[i] * a[j] + (i == 0 ? 0 : t[i + j]) + c;
            t[i + j] = (uint64_t)v;
            c = (uint64_t)(v >> 64);
        }
        t[i + N] = c;
    }
    /* doubled, plus the squares */
    uint64_t top = 0, c = 0;
#pragma GCC unroll 8
    for (int i = 0; i < N; i++) {
        const uint64_t lo = t[2 * i], hi = t[2 * i + 1];
        const uint64_t dlo = (lo << 1) | top, dhi = (hi << 1) | (lo >> 63);
        top = hi >> 63;
        const u128 sq = (u128)a[i] * a[i];
        u128 v = (u128)dlo + (uint64_t)sq + c;
        t[2 * i] = (uint64_t)v;
        v = (u128)dhi + (uint64_t)(sq >> 64) + (uint64_t)(v >> 64);
        t[2 * i + 1] = (uint64_t)v;
        c = (uint64_t)(v >> 64);
    }
}

/* N reduction steps on t[0..2N); returns the extension digit (0 or 1) above t[2N-1]. The
 * result, below 2m when t < m*2^(64N), is t[N..2N) plus that digit times 2^(64N). */
QEL_INLINE uint64_t redSteps(digit* t, const digit* m, int N, uint64_t k)
{
    uint64_t e = 0;
#pragma GCC unroll 8
    for (int i = 0; i < N; i++) {
        const uint64_t u = t[i] * k;
        uint64_t c = 0;
#pragma GCC unroll 8
        for (int j = 0; j < N; j++) {
            u128 v = (u128)u * m[j] + t[i + j] + c;
            t[i + j] = (uint64_t)v;
            c = (uint64_t)(v >> 64);
        }
        u128 v = (u128)t[i + N] + c + e;
        t[i + N] = (uint64_t)v;
        e = (uint64_t)(v >> 64);
    }
    return e;
}

template <int N>
QEL_HOT_KERNEL uint32_t* montMulFixed(uint32_t* r, const uint32_t* a, const uint32_t* b, const uint32_t* m,
                                      uint32_t montFactor)
{
    const digit* m64 = (const digit*)m;
    const uint64_t k = liftFactor(montFactor, m64[0]);
    uint64_t t[N + 2];
    mulSteps(t, (const digit*)a, (const digit*)b, m64, N, k);
    finalSubtract<N>((digit*)r, t, t[N], m64);
    return r;
}

template <int N>
QEL_HOT_KERNEL uint32_t* montSqrFixed(uint32_t* r, const uint32_t* a, const uint32_t* m, uint32_t montFactor)
{
    const digit* m64 = (const digit*)m;
    const uint64_t k = liftFactor(montFactor, m64[0]);
    uint64_t t[2 * N];
    sqrSteps(t, (const digit*)a, N);
    const uint64_t e = redSteps(t, m64, N, k);
    finalSubtract<N>((digit*)r, t + N, e, m64);
    return r;
}

template <int N>
__attribute__((noinline)) QEL_HOT_KERNEL void montRedFixed(uint32_t* r, uint32_t* t, const uint32_t* m,
                                                           uint32_t montFactor)
{
    const digit* m64 = (const digit*)m;
    const uint64_t k = liftFactor(montFactor, m64[0]);
    digit* t64 = (digit*)t;
    const uint64_t e = redSteps(t64, m64, N, k);
    finalSubtract<N>((digit*)r, t64 + N, e, m64);
}

/* r = a + b mod m */
template <int N>
QEL_HOT_KERNEL uint32_t* modAddFixed(uint32_t* r, const uint32_t* a, const uint32_t* b, const uint32_t* m)
{
    const digit *a64 = (const digit*)a, *b64 = (const digit*)b;
    uint64_t s[N], c = 0;
#pragma GCC unroll 8
    for (int j = 0; j < N; j++) {
        u128 v = (u128)a64[j] + b64[j] + c;
        s[j] = (uint64_t)v;
        c = (uint64_t)(v >> 64);
    }
    finalSubtract<N>((digit*)r, s, c, (const digit*)m);
    return r;
}

/* r = a - b mod m: m added back under the mask of the borrow */
template <int N>
QEL_HOT_KERNEL uint32_t* modSubFixed(uint32_t* r, const uint32_t* a, const uint32_t* b, const uint32_t* m)
{
    const digit *a64 = (const digit*)a, *b64 = (const digit*)b, *m64 = (const digit*)m;
    uint64_t d[N], borrow = 0;
#pragma GCC unroll 8
    for (int j = 0; j < N; j++) {
        u128 v = (u128)a64[j] - b64[j] - borrow;
        d[j] = (uint64_t)v;
        borrow = (uint64_t)(v >> 64) & 1;
    }
    const uint64_t add = cpCtMaskFromBit64(borrow);
    uint64_t c = 0;
#pragma GCC unroll 8
    for (int j = 0; j < N; j++) {
        u128 v = (u128)d[j] + (m64[j] & add) + c;
        ((digit*)r)[j] = (uint64_t)v;
        c = (uint64_t)(v >> 64);
    }
    return r;
}

/* r = a/2 mod m: a + (m if a is odd), halved with the carry as its top bit */
template <int N>
QEL_HOT_KERNEL uint32_t* modHalfFixed(uint32_t* r, const uint32_t* a, const uint32_t* m)
{
    const digit *a64 = (const digit*)a, *m64 = (const digit*)m;
    const uint64_t odd = cpCtMaskFromBit64(a64[0]);
    uint64_t s[N], c = 0;
#pragma GCC unroll 8
    for (int j = 0; j < N; j++) {
        u128 v = (u128)a64[j] + (m64[j] & odd) + c;
        s[j] = (uint64_t)v;
        c = (uint64_t)(v >> 64);
    }
#pragma GCC unroll 8
    for (int j = 0; j < N - 1; j++)
        ((digit*)r)[j] = (s[j] >> 1) | (s[j + 1] << 63);
    ((digit*)r)[N - 1] = (s[N - 1] >> 1) | (c << 63);
    return r;
}

template <int N>
constexpr cpMont64Kernels kernelsOf()
{
    return {montMulFixed<N>, montSqrFixed<N>, modAddFixed<N>, modSubFixed<N>, modHalfFixed<N>};
}

}  // namespace

extern const cpMont64Kernels cpMont64Table[9] = {{},          kernelsOf<1>(), kernelsOf<2>(), kernelsOf<3>(), kernelsOf<4>(),
                                                 kernelsOf<5>(), kernelsOf<6>(), kernelsOf<7>(), kernelsOf<8>()};

#define MONT64_SIZES(call) \
    case 2: call(1); return; \
    case 4: call(2); return; \
    case 6: call(3); return; \
    case 8: call(4); return; \
    case 10: call(5); return; \
    case 12: call(6); return; \
    case 14: call(7); return; \
    case 16: call(8); return;

QEL_HOT_KERNEL void cpMontMul64_BNU(uint32_t* r, const uint32_t* a, const uint32_t* b, const uint32_t* m, int n,
                                    uint32_t montFactor, uint32_t* work)
{
    if (QEL_MONT64_STRAIGHT(n)) {
        cpMont64Table[n >> 1].mul(r, a, b, m, montFactor);
        return;
    }
    const int N = n / 2;
    const digit* m64 = (const digit*)m;
    digit* t = (digit*)work;
    mulSteps(t, (const digit*)a, (const digit*)b, m64, N, liftFactor(montFactor, m64[0]));
    finalSubtractLong((digit*)r, t, t[N], m64, N);
}

QEL_HOT_KERNEL void cpMontSqr64_BNU(uint32_t* r, const uint32_t* a, const uint32_t* m, int n, uint32_t montFactor,
                                    uint32_t* work)
{
    if (QEL_MONT64_STRAIGHT(n)) {
        cpMont64Table[n >> 1].sqr(r, a, m, montFactor);
        return;
    }
    const int N = n / 2;
    const digit* m64 = (const digit*)m;
    digit* t = (digit*)work;
    sqrSteps(t, (const digit*)a, N);
    const uint64_t e = redSteps(t, m64, N, liftFactor(montFactor, m64[0]));
    finalSubtractLong((digit*)r, t + N, e, m64, N);
}

QEL_HOT_KERNEL void cpMontRed64_BNU(uint32_t* r, uint32_t* t, const uint32_t* m, int n, uint32_t montFactor)
{
#define RED(N) montRedFixed<N>(r, t, m, montFactor)
    switch (n) { MONT64_SIZES(RED) }
#undef RED
    const int N = n / 2;
    const digit* m64 = (const digit*)m;
    digit* t64 = (digit*)t;
    const uint64_t e = redSteps(t64, m64, N, liftFactor(montFactor, m64[0]));
    finalSubtractLong((digit*)r, t64 + N, e, m64, N);
}

#endif
