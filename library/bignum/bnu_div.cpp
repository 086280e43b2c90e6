/* Long division of word arrays (Knuth's algorithm D). Variable time by design: the quotient
 * estimates, corrections and add-backs depend on the operands.
 *
 * The divisor is never shifted. Each quotient digit is estimated from the top words of the
 * divisor and of the current remainder window as if both were shifted left until the divisor's
 * top bit is set; shifting both by the same amount leaves the digit unchanged, so the estimate
 * keeps Knuth's guarantee (the true digit or one above) while the multiply-subtract runs on the
 * unshifted numbers. */
#include "bignum/bn_state.h"

/* The top word of (hi:lo) << s, for 0 <= s < 32. */
static inline uint32_t shiftedTop(uint32_t hi, uint32_t lo, int s)
{
    return s ? (hi << s) | (lo >> (32 - s)) : hi;
}

int cpDiv_BNU32(uint32_t* q, int* pnQ, uint32_t* x, int nX, const uint32_t* y, int nY)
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
    const int s = cpNLZ_BNU32(y[n - 1]);
    const uint64_t ytop = shiftedTop(y[n - 1], y[n - 2], s);
    const uint64_t ynext = shiftedTop(y[n - 2], n > 2 ? y[n - 3] : 0, s);
    const uint64_t BASE = (uint64_t)1 << 32;
    x[nX] = 0;

    for (int i = m; i >= 0; i--) {
        /* The window x[i..i+n] is below y * 2^32; its top three words, shifted by s. */
        uint32_t* w = x + i;
        uint32_t u2 = shiftedTop(w[n], w[n - 1], s);
        uint32_t u1 = shiftedTop(w[n - 1], w[n - 2], s);
        uint32_t u0 = shiftedTop(w[n - 2], n > 2 ? w[n - 3] : 0, s);
        /* Estimate from the top two words; a full 64-bit quotient, as it can reach 2^32+1. */
        uint64_t u = ((uint64_t)u2 << 32) | u1;
        uint64_t qh = u / ytop;
        uint64_t rh = u - qh * ytop;
        /* At most two corrections leave the estimate at the true digit or one above. The
         * product qh*ynext is only formed once qh < 2^32, so it fits 64 bits. */
        while (qh >= BASE || qh * ynext > ((rh << 32) | u0)) {
            qh--;
            rh += ytop;
            if (rh >= BASE)
                break;
        }
        uint32_t qd = (uint32_t)qh;

        uint32_t borrow = cpSubMulDgt_BNU32(w, y, n, qd);
        w[n] -= borrow;
        if (w[n]) {
            /* The digit was one too large: add the divisor back once. */
            qd--;
            w[n] += cpAdd_BNU32(w, y, w, n);
        }
        if (q)
            q[i] = qd;
    }

    if (q)
        *pnQ = cpTrimLen_BNU(q, m + 1);
    return cpTrimLen_BNU(x, n);
}
