/* Long division of word arrays (Knuth's algorithm D). Variable time by design: the quotient
 * estimates, corrections and add-backs depend on the operands. */
#include "bignum/bn_state.h"

/* Shifts n words left by s (0 < s < 32) from the top down; returns the bits shifted out. */
static uint32_t shiftLeft(uint32_t* a, int n, int s)
{
    uint32_t out = a[n - 1] >> (32 - s);
    for (int k = n - 1; k > 0; k--)
        a[k] = (a[k] << s) | (a[k - 1] >> (32 - s));
    a[0] <<= s;
    return out;
}

/* Shifts n words right by s (0 < s < 32), taking `in` as the word above a[n-1]. */
static void shiftRight(uint32_t* a, int n, int s, uint32_t in)
{
    for (int k = 0; k < n - 1; k++)
        a[k] = (a[k] >> s) | (a[k + 1] << (32 - s));
    a[n - 1] = (a[n - 1] >> s) | (in << (32 - s));
}

int cpDiv_BNU32(uint32_t* q, int* pnQ, uint32_t* x, int nX, uint32_t* y, int nY)
{
    nY = cpTrimLen_BNU(y, nY);
    nX = cpTrimLen_BNU(x, nX);

    if (nX < nY) {
        if (q) {
            q[0] = 0;
            *pnQ = 1;
        }
        return nX;
    }

    if (nY == 1) {
        /* Short division; every partial quotient fits a word because r < d. */
        uint32_t d = y[0];
        uint64_t r = 0;
        for (int k = nX - 1; k >= 0; k--) {
            uint64_t t = (r << 32) | x[k];
            uint64_t qd = t / d;
            if (q)
                q[k] = (uint32_t)qd;
            r = t - qd * d;
        }
        x[0] = (uint32_t)r;
        if (q)
            *pnQ = cpTrimLen_BNU(q, nX);
        return 1;
    }

    const int n = nY, m = nX - nY;
    /* Normalise: the divisor's top bit set; the dividend's overflow goes to x[nX]. */
    const int s = cpNLZ_BNU32(y[n - 1]);
    if (s) {
        x[nX] = shiftLeft(x, nX, s);
        shiftLeft(y, n, s);
    } else {
        x[nX] = 0;
    }
    const uint64_t ytop = y[n - 1], ynext = y[n - 2];
    const uint64_t BASE = (uint64_t)1 << 32;

    for (int i = m; i >= 0; i--) {
        /* Estimate from the top two words; a full 64-bit quotient, as it can reach 2^32+1. */
        uint64_t u = ((uint64_t)x[i + n] << 32) | x[i + n - 1];
        uint64_t qh = u / ytop;
        uint64_t rh = u - qh * ytop;
        /* At most two corrections leave the estimate at the true digit or one above. The
         * product qh*ynext is only formed once qh < 2^32, so it fits 64 bits. */
        while (qh >= BASE || qh * ynext > ((rh << 32) | x[i + n - 2])) {
            qh--;
            rh += ytop;
            if (rh >= BASE)
                break;
        }
        uint32_t qd = (uint32_t)qh;

        uint32_t borrow = cpSubMulDgt_BNU32(x + i, y, n, qd);
        x[i + n] -= borrow;
        if (x[i + n]) {
            /* The digit was one too large: add the divisor back once. */
            qd--;
            x[i + n] += cpAdd_BNU32(x + i, y, x + i, n);
        }
        if (q)
            q[i] = qd;
    }

    if (s) {
        shiftRight(x, nX, s, x[nX]);
        shiftRight(y, n, s, 0);
    }
    if (q)
        *pnQ = cpTrimLen_BNU(q, m + 1);
    return cpTrimLen_BNU(x, nX);
}
