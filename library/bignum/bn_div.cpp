/* Truncating division with quotient and remainder, and the least non-negative residue. The
 * dividend is worked on in its own state's buffer; the divisor is normalised in place and
 * restored before the call returns. */
#include "bignum/bn_state.h"

static void copyWords(uint32_t* dst, const uint32_t* src, int n)
{
    for (int i = 0; i < n; i++)
        dst[i] = src[i];
}

QelStatusCode qelsDiv_BN(const _cpBigNum* pA, const _cpBigNum* pB, _cpBigNum* pQ, _cpBigNum* pR)
{
    if (!pA || !pB || !pQ || !pR)
        return qelStsNullPtrErr;
    const _cpBigNum* a = BN_STATE(pA);
    _cpBigNum* b = (_cpBigNum*)BN_STATE(pB); /* its number array is shifted and restored */
    _cpBigNum* q = BN_STATE(pQ);
    _cpBigNum* r = BN_STATE(pR);
    if (!BN_VALID(a) || !BN_VALID(b) || !BN_VALID(q) || !BN_VALID(r))
        return qelStsContextMatchErr;
    /* The quotient is written while B and the remainder are still needed. */
    if (q == b || q == r)
        return qelStsBadArgErr;
    if (BN_IS_ZERO(b))
        return qelStsDivByZeroErr;
    if (b->size > r->room)
        return qelStsOutOfRangeErr;
    if (a->size - b->size > q->room)
        return qelStsOutOfRangeErr;

    bool negA = BN_NEGATIVE(a), negB = BN_NEGATIVE(b);
    uint32_t* x = a->buffer;
    copyWords(x, a->number, a->size);
    int nQ = 0;
    int len = cpDiv_BNU32(q->number, &nQ, x, a->size, b->number, b->size);
    /* A quotient one word longer than the capacity test admits still lies inside Q's room+1
     * words, but Q cannot hold it as a value. */
    if (nQ > q->room)
        return qelStsOutOfRangeErr;

    copyWords(r->number, x, len);
    q->size = nQ;
    q->sign = (negA == negB || (nQ == 1 && q->number[0] == 0)) ? qelBigNumPositive : qelBigNumNegative;
    r->size = len;
    r->sign = (negA && !(len == 1 && r->number[0] == 0)) ? qelBigNumNegative : qelBigNumPositive;
    return qelStsNoErr;
}

QelStatusCode qelsMod_BN(const _cpBigNum* pA, const _cpBigNum* pM, _cpBigNum* pR)
{
    if (!pA || !pM || !pR)
        return qelStsNullPtrErr;
    const _cpBigNum* a = BN_STATE(pA);
    _cpBigNum* m = (_cpBigNum*)BN_STATE(pM); /* its number array is shifted and restored */
    _cpBigNum* r = BN_STATE(pR);
    if (!BN_VALID(a) || !BN_VALID(m) || !BN_VALID(r))
        return qelStsContextMatchErr;
    if (BN_NEGATIVE(m) || BN_IS_ZERO(m))
        return qelStsBadModulusErr;
    if (m->size > r->room)
        return qelStsOutOfRangeErr;

    int nA = cpTrimLen_BNU(a->number, a->size);
    if (nA == 1 && a->number[0] == 0) {
        r->number[0] = 0;
        r->size = 1;
        r->sign = qelBigNumPositive;
        return qelStsNoErr;
    }

    bool negA = BN_NEGATIVE(a);
    uint32_t* x = a->buffer;
    copyWords(x, a->number, a->size);
    int len = cpDiv_BNU32(nullptr, nullptr, x, a->size, m->number, m->size);

    if (!negA || (len == 1 && x[0] == 0)) {
        copyWords(r->number, x, len);
        r->size = len;
    } else {
        /* M - r, formed from the words of M and of the remainder still in A's buffer, so that
         * R may be M itself. */
        int nM = m->size;
        uint32_t borrow = cpSub_BNU(r->number, m->number, x, len);
        if (nM > len)
            cpDec_BNU(r->number + len, m->number + len, nM - len, borrow);
        r->size = cpTrimLen_BNU(r->number, nM);
    }
    r->sign = qelBigNumPositive;
    return qelStsNoErr;
}
