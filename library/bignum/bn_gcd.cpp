/* Greatest common divisor by Lehmer's method: runs of Euclid steps are found from the top words
 * in 64-bit arithmetic and applied to the whole numbers as one 2x2 matrix of single-word
 * cofactors; a long division steps in when the top words settle no quotient. Variable time. */
#include "bignum/bn_state.h"
#include "frame/constant_time.h"

uint32_t cpGcd_BNU(uint32_t a, uint32_t b)
{
    uint32_t h = a > b ? a : b;
    uint32_t l = a > b ? b : a;
    while (l) {
        uint32_t t = h % l;
        h = l;
        l = t;
    }
    return h;
}

static void copyWords(uint32_t* dst, const uint32_t* src, int n)
{
    for (int i = 0; i < n; i++)
        dst[i] = src[i];
}

static void zeroWords(uint32_t* dst, int n)
{
    for (int i = 0; i < n; i++)
        dst[i] = 0;
}

/* G = the magnitude words[0..n); every word of G's room is written. */
static void setResult(_cpBigNum* g, const uint32_t* words, int n)
{
    zeroWords(g->number, g->room);
    copyWords(g->number, words, n);
    g->size = n;
    g->sign = qelBigNumPositive;
}

static void setWordResult(_cpBigNum* g, uint32_t w)
{
    setResult(g, &w, 1);
}

/* dst = |m| * src over n words, the top word dropped. */
static void mulEntry(uint32_t* dst, const uint32_t* src, int n, int64_t m)
{
    cpMulDgt_BNU32(dst, src, n, (uint32_t)(m < 0 ? -m : m));
}

QelStatusCode qelsGcd_BN(const _cpBigNum* pA, const _cpBigNum* pB, _cpBigNum* pG)
{
    if (!pA || !pB || !pG)
        return qelStsNullPtrErr;
    const _cpBigNum* a = BN_STATE(pA);
    const _cpBigNum* b = BN_STATE(pB);
    _cpBigNum* g = BN_STATE(pG);
    if (!BN_VALID(a) || !BN_VALID(b) || !BN_VALID(g))
        return qelStsContextMatchErr;
    /* G's arrays hold temporaries while A and B are still read. */
    if (g == a || g == b)
        return qelStsBadArgErr;
    const int nA = BN_LEN(a), nB = BN_LEN(b);
    if ((nA < nB ? nA : nB) > g->room)
        return qelStsOutOfRangeErr;
    bool zeroA = BN_IS_ZERO(a), zeroB = BN_IS_ZERO(b);
    if (zeroA && zeroB)
        return qelStsBadArgErr;

    /* gcd(0, B) = |B|, which must fit G. */
    if (zeroA || zeroB) {
        const _cpBigNum* o = zeroA ? b : a;
        const int nO = zeroA ? nB : nA;
        if (nO > g->room)
            return qelStsOutOfRangeErr;
        setResult(g, o->number, nO);
        return qelStsNoErr;
    }

    int order = cpCmp_BNU(a->number, nA, b->number, nB);
    if (order == 0) {
        setResult(g, a->number, nA);
        return qelStsNoErr;
    }
    const _cpBigNum* x = order > 0 ? a : b;
    const _cpBigNum* y = order > 0 ? b : a;
    int nX = order > 0 ? nA : nB, nY = order > 0 ? nB : nA;
    if (nX == 1) {
        setWordResult(g, cpGcd_BNU(x->number[0], y->number[0]));
        return qelStsNoErr;
    }

    /* The operands are only read: the working numbers live in two local arrays (wiped before
     * returning) and G's two arrays hold the temporaries of the matrix steps. */
    const int cap = nX + 1;
    uint32_t localX[BN_MAXLEN + 1], localY[BN_MAXLEN + 1];
    uint32_t* X = localX;
    uint32_t* Y = localY;
    uint32_t* T1 = g->buffer;
    uint32_t* T2 = g->number;
    zeroWords(X, cap);
    copyWords(X, x->number, nX);
    zeroWords(Y, cap);
    copyWords(Y, y->number, nY);
    zeroWords(T1, g->room);
    zeroWords(T2, g->room);

    while (nX > 1) {
        int64_t m11 = 1, m12 = 0, m21 = 0, m22 = 1;
        if (nY == nX) {
            /* Lehmer step on the top words: collect quotients while both bounds agree. */
            int64_t u = X[nX - 1], v = Y[nX - 1];
            for (;;) {
                if (v + m21 == 0 || v + m22 == 0)
                    break;
                uint64_t q1 = (uint64_t)(u + m11) / (uint64_t)(v + m21);
                uint64_t q2 = (uint64_t)(u + m12) / (uint64_t)(v + m22);
                if (q1 != q2)
                    break;
                int64_t q = (int64_t)q1, t;
                t = m11 - q * m21; m11 = m21; m21 = t;
                t = m12 - q * m22; m12 = m22; m22 = t;
                t = u - q * v; u = v; v = t;
            }
        }

        if (m12 == 0) {
            /* Division step: (X, Y) = (Y, X mod Y); the remainder replaces X's low words. */
            int len = cpDiv_BNU32(nullptr, nullptr, X, nX, Y, nY);
            uint32_t* t = X;
            X = Y;
            Y = t;
            nX = nY;
            nY = len;
        } else {
            /* Matrix step over n words. Entries of one row have opposite signs (or one is 0);
             * each new value is formed modulo 2^(32n), which is exact because it is
             * non-negative and below the old X. */
            int n = nY;
            /* new X = m11*X + m12*Y in T1 */
            if (m11 <= 0 && m12 >= 0) {
                mulEntry(T1, Y, n, m12);
                mulEntry(T2, X, n, m11);
                cpSub_BNU32(T1, T1, T2, n);
            } else if (m12 <= 0 && m11 >= 0) {
                mulEntry(T1, X, n, m11);
                mulEntry(T2, Y, n, m12);
                cpSub_BNU32(T1, T1, T2, n);
            } else {
                mulEntry(T1, X, n, m11);
                mulEntry(T2, Y, n, m12);
                cpAdd_BNU32(T1, T1, T2, n);
            }
            /* new Y = m21*X + m22*Y in T2; the first product is parked in the array whose old
             * value this row no longer needs. */
            if (m21 <= 0 && m22 >= 0) {
                mulEntry(T2, X, n, m21);
                copyWords(X, T2, n);
                mulEntry(T2, Y, n, m22);
                cpSub_BNU32(T2, T2, X, n);
            } else if (m22 <= 0 && m21 >= 0) {
                mulEntry(T2, Y, n, m22);
                copyWords(Y, T2, n);
                mulEntry(T2, X, n, m21);
                cpSub_BNU32(T2, T2, Y, n);
            } else {
                mulEntry(T2, Y, n, m22);
                copyWords(Y, T2, n);
                mulEntry(T2, X, n, m21);
                cpAdd_BNU32(T2, T2, Y, n);
            }
            copyWords(Y, T2, n);
            copyWords(X, T1, n);
        }

        nX = cpTrimLen_BNU(X, nX);
        nY = cpTrimLen_BNU(Y, nY);
        if (nY == 1 && Y[0] == 0)
            break;
    }
    if (nX > 1)
        setResult(g, X, nX);
    else
        setWordResult(g, cpGcd_BNU(X[0], Y[0]));
    cpCtWipe(localX, 4 * (size_t)cap);
    cpCtWipe(localY, 4 * (size_t)cap);
    return qelStsNoErr;
}
