/* Truncating division with quotient and remainder, and the least non-negative residue. The
 * operands are only read: the dividend is copied into the remainder's buffer when it fits there
 * (into a stack array, wiped afterwards, when it does not) and divided in that copy. */
#include "bignum/bn_state.h"
#include "frame/constant_time.h"

static void copyWords(uint32_t* dst, const uint32_t* src, int n)
{
    for (int i = 0; i < n; i++)
        dst[i] = src[i];
}

/* Work space for an nA-word dividend: nA+1 words of R's buffer, else the caller's local array. */
static uint32_t* dividendCopy(_cpBigNum* r, const uint32_t* a, int nA, uint32_t* local)
{
    uint32_t* x = r->room >= nA ? r->buffer : local;
    copyWords(x, a, nA);
    return x;
}

static void dropDividendCopy(uint32_t* x, int nA, uint32_t* local)
{
    if (x == local)
        cpCtWipe(local, 4 * (size_t)(nA + 1));
}

QelStatusCode qelsDiv_BN(const _cpBigNum* pA, const _cpBigNum* pB, _cpBigNum* pQ, _cpBigNum* pR)
{
    if (!pA || !pB || !pQ || !pR)
        return qelStsNullPtrErr;
    const _cpBigNum* a = BN_STATE(pA);
    const _cpBigNum* b = BN_STATE(pB);
    _cpBigNum* q = BN_STATE(pQ);
    _cpBigNum* r = BN_STATE(pR);
    if (!BN_VALID(a) || !BN_VALID(b) || !BN_VALID(q) || !BN_VALID(r))
        return qelStsContextMatchErr;
    /* The quotient is written while B is still read, and Q and R receive different values. */
    if (q == b || q == r)
        return qelStsBadArgErr;
    if (BN_IS_ZERO(b))
        return qelStsDivByZeroErr;
    int nA = BN_LEN(a), nB = BN_LEN(b);
    if (nB > r->room)
        return qelStsOutOfRangeErr;
    if (nA - nB > q->room)
        return qelStsOutOfRangeErr;
    /* The quotient has nA-nB+1 words exactly when the top nB words of A are at least B. */
    if (nA - nB + 1 > q->room && nA >= nB && cpOrderSameLen_BNU(a->number + nA - nB, b->number, nB) >= 0)
        return qelStsOutOfRangeErr;

    bool negA = BN_NEGATIVE(a), negB = BN_NEGATIVE(b);
    uint32_t local[BN_MAXLEN + 1];
    uint32_t* x = dividendCopy(r, a->number, nA, local);
    int nQ = 0;
    /* Q may be A: A is no longer read. Q has room for the nA-nB+1 digits the kernel writes. */
    int len = cpDiv_BNU32(q->number, &nQ, x, nA, b->number, nB);
    copyWords(r->number, x, len);
    dropDividendCopy(x, nA, local);

    q->size = nQ;
    q->sign = (negA == negB || BN_IS_ZERO(q)) ? qelBigNumPositive : qelBigNumNegative;
    r->size = len;
    r->sign = (negA && !BN_IS_ZERO(r)) ? qelBigNumNegative : qelBigNumPositive;
    return qelStsNoErr;
}

QelStatusCode qelsMod_BN(const _cpBigNum* pA, const _cpBigNum* pM, _cpBigNum* pR)
{
    if (!pA || !pM || !pR)
        return qelStsNullPtrErr;
    const _cpBigNum* a = BN_STATE(pA);
    const _cpBigNum* m = BN_STATE(pM);
    _cpBigNum* r = BN_STATE(pR);
    if (!BN_VALID(a) || !BN_VALID(m) || !BN_VALID(r))
        return qelStsContextMatchErr;
    if (BN_NEGATIVE(m) || BN_IS_ZERO(m))
        return qelStsBadModulusErr;
    int nM = BN_LEN(m);
    if (nM > r->room)
        return qelStsOutOfRangeErr;

    int nA = BN_LEN(a);
    if (nA == 1 && a->number[0] == 0) {
        r->number[0] = 0;
        r->size = 1;
        r->sign = qelBigNumPositive;
        return qelStsNoErr;
    }

    bool negA = BN_NEGATIVE(a);
    uint32_t local[BN_MAXLEN + 1];
    uint32_t* x = dividendCopy(r, a->number, nA, local);
    int len = cpDiv_BNU32(nullptr, nullptr, x, nA, m->number, nM);

    int written = len;
    if (!negA || (len == 1 && x[0] == 0)) {
        copyWords(r->number, x, len);
    } else {
        /* M - r, formed from the words of M and of the remainder copy, so that R may be M. */
        uint32_t borrow = cpSub_BNU(r->number, m->number, x, len);
        if (nM > len)
            cpDec_BNU(r->number + len, m->number + len, nM - len, borrow);
        written = nM;
    }
    dropDividendCopy(x, nA, local);
    r->size = cpTrimLen_BNU(r->number, written);
    r->sign = qelBigNumPositive;
    return qelStsNoErr;
}
