/* Schoolbook product kernel in portable 32-bit code: one row loop for every size, each 32 x 32
 * bit digit product assembled from four 16 x 16 bit half products, so no 64-bit multiply is
 * needed. Equal operands are not treated apart (a may be b). */
#include "bignum/bnu.h"
#include "frame/internal.h"

namespace {

/* (hi, lo) = a * b + c + d, which fits in 64 bits for 32-bit a, b, c, d. */
QEL_INLINE uint32_t mulAdd2(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t* pLo)
{
    const uint32_t al = a & 0xFFFF, ah = a >> 16, bl = b & 0xFFFF, bh = b >> 16;
    const uint32_t ll = bl * al;
    const uint32_t m1 = bh * al + (ll >> 16); /* at most 0xFFFF * 0xFFFF + 0xFFFF: no overflow */
    const uint32_t m = m1 + bl * ah;
    const uint32_t mCarry = (uint32_t)(m < m1) << 16;
    uint32_t lo = (ll & 0xFFFF) | (m << 16);
    uint32_t hi = bh * ah + (m >> 16) + mCarry;
    lo += c;
    hi += (uint32_t)(lo < c);
    lo += d;
    hi += (uint32_t)(lo < d);
    *pLo = lo;
    return hi;
}

}  // namespace

QEL_HOT_KERNEL uint32_t cpMulAdc_BNU_school(uint32_t* r, const uint32_t* a, int nA, const uint32_t* b, int nB)
{
    for (int k = 0; k < nA + nB; k++)
        r[k] = 0;
    uint32_t carry = 0;
    for (int i = 0; i < nB; i++) {
        const uint32_t d = b[i];
        uint32_t* row = r + i;
        carry = 0;
        int j = 0;
        for (; j + 1 < nA; j += 2) {
            carry = mulAdd2(a[j], d, row[j], carry, &row[j]);
            carry = mulAdd2(a[j + 1], d, row[j + 1], carry, &row[j + 1]);
        }
        if (j < nA)
            carry = mulAdd2(a[j], d, row[j], carry, &row[j]);
        row[nA] = carry;
    }
    return carry;
}
