/* Schoolbook product kernel. Equal operand pointers take the squaring schedule; equal counts of
 * 4 to 17 digits run as straight-line code; everything else runs the row loop. */
#include "bignum/bnu.h"
#include "frame/internal.h"

/* Equal sizes: row 0 stores without adding (it is the first writer of r[0..n]), so r needs no
 * clearing. Inlined with a constant n it unrolls into one sequence per size. */
QEL_INLINE void mulSquareSteps(uint32_t* r, const uint32_t* a, const uint32_t* b, int n)
{
    uint64_t c = 0;
    uint32_t bj = b[0];
#pragma GCC unroll 17
    for (int i = 0; i < n; i++) {
        uint64_t t = (uint64_t)a[i] * bj + c;
        r[i] = (uint32_t)t;
        c = t >> 32;
    }
    r[n] = (uint32_t)c;
#pragma GCC unroll 17
    for (int j = 1; j < n; j++) {
        bj = b[j];
        c = 0;
#pragma GCC unroll 17
        for (int i = 0; i < n; i++) {
            uint64_t t = (uint64_t)a[i] * bj + r[i + j] + c;
            r[i + j] = (uint32_t)t;
            c = t >> 32;
        }
        r[j + n] = (uint32_t)c;
    }
}

template <int N>
__attribute__((noinline)) QEL_HOT_KERNEL static void mulFixed(uint32_t* r, const uint32_t* a, const uint32_t* b)
{
    mulSquareSteps(r, a, b, N);
}

/* One row: r[0..nA) += a*d, returns the carry digit. */
QEL_INLINE uint32_t mulRow(uint32_t* r, const uint32_t* a, int nA, uint32_t d)
{
    uint64_t c = 0;
#pragma GCC unroll 8
    for (int i = 0; i < nA; i++) {
        uint64_t t = (uint64_t)a[i] * d + r[i] + c;
        r[i] = (uint32_t)t;
        c = t >> 32;
    }
    return (uint32_t)c;
}

QEL_HOT_KERNEL static void mulGeneric(uint32_t* r, const uint32_t* a, int nA, const uint32_t* b, int nB)
{
    for (int i = 0; i < nA + nB; i++)
        r[i] = 0;
    for (int j = 0; j < nB; j++)
        r[j + nA] = mulRow(r + j, a, nA, b[j]);
}

QEL_HOT_KERNEL uint32_t cpMulAdc_BNU_school(uint32_t* r, const uint32_t* a, int nA, const uint32_t* b, int nB)
{
    if (a == b) {
        cpSqrAdc_BNU_school(r, a, nA);
        return r[2 * nA - 1];
    }
    if (nA == nB) {
        switch (nA) {
        case 4: mulFixed<4>(r, a, b); return r[7];
        case 5: mulFixed<5>(r, a, b); return r[9];
        case 6: mulFixed<6>(r, a, b); return r[11];
        case 7: mulFixed<7>(r, a, b); return r[13];
        case 8: mulFixed<8>(r, a, b); return r[15];
        case 9: mulFixed<9>(r, a, b); return r[17];
        case 10: mulFixed<10>(r, a, b); return r[19];
        case 11: mulFixed<11>(r, a, b); return r[21];
        case 12: mulFixed<12>(r, a, b); return r[23];
        case 13: mulFixed<13>(r, a, b); return r[25];
        case 14: mulFixed<14>(r, a, b); return r[27];
        case 15: mulFixed<15>(r, a, b); return r[29];
        case 16: mulFixed<16>(r, a, b); return r[31];
        case 17: mulFixed<17>(r, a, b); return r[33];
        default: break;
        }
    }
    mulGeneric(r, a, nA, b, nB);
    return r[nA + nB - 1];
}
