/* The linear multi-digit kernels: one digit per step, carries through a 64-bit accumulator. */
#include "bignum/bnu.h"

uint32_t cpAdd_BNU(uint32_t* r, const uint32_t* a, const uint32_t* b, int n)
{
    uint64_t acc = 0;
    for (int i = 0; i < n; i++) {
        acc += (uint64_t)a[i] + b[i];
        r[i] = (uint32_t)acc;
        acc >>= 32;
    }
    return (uint32_t)acc;
}

uint32_t cpSub_BNU(uint32_t* r, const uint32_t* a, const uint32_t* b, int n)
{
    /* The borrow travels as 0 or -1 in the accumulator's high half. */
    int64_t acc = 0;
    for (int i = 0; i < n; i++) {
        acc += (int64_t)a[i] - (int64_t)b[i];
        r[i] = (uint32_t)acc;
        acc >>= 32; /* arithmetic: 0 or -1 */
    }
    return (uint32_t)acc & 1;
}

uint32_t cpInc_BNU(uint32_t* r, const uint32_t* a, int n, uint32_t d)
{
    /* Every step runs, also after the carry died: r always receives all n digits. */
    uint64_t acc = d;
    for (int i = 0; i < n; i++) {
        acc += a[i];
        r[i] = (uint32_t)acc;
        acc >>= 32;
    }
    return (uint32_t)acc;
}

uint32_t cpAddMulDgt_BNU(uint32_t* r, const uint32_t* a, int n, uint32_t d)
{
    uint64_t c = 0;
    for (int i = 0; i < n; i++) {
        uint64_t t = (uint64_t)a[i] * d + r[i] + c;
        r[i] = (uint32_t)t;
        c = t >> 32;
    }
    return (uint32_t)c;
}

uint32_t cpDec_BNU(uint32_t* r, const uint32_t* a, int n, uint32_t d)
{
    int i = 0;
    for (; i < n && d; i++) {
        uint32_t x = a[i];
        r[i] = x - d;
        d = x < d;
    }
    if (r != a)
        for (; i < n; i++)
            r[i] = a[i];
    return d;
}
