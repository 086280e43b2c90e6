/* Signed addition, subtraction, multiplication and multiply-accumulate of big-number states.
 * Signs, capacities, aliasing and result lengths are decided here; the magnitude work is done
 * by the word-array kernels. */
#include "bignum/bn_state.h"

static QelsBigNumSGN signOf(bool negative)
{
    return negative ? qelBigNumNegative : qelBigNumPositive;
}

/* After a failure found once R was partly written (a carry or a product that does not fit):
 * R becomes a valid operand again, size 1 and positive, its value not meaningful. A size above
 * a zero top word would make later capacity tests undercount. */
static void cpSettleAfterError_BN(_cpBigNum* r)
{
    r->size = 1;
    r->sign = qelBigNumPositive;
}

/* R = A + B, with B's sign reversed for subtraction. */
static QelStatusCode addSigned(const _cpBigNum* pA, const _cpBigNum* pB, _cpBigNum* pR, bool subtract)
{
    if (!pA || !pB || !pR)
        return qelStsNullPtrErr;
    const _cpBigNum* a = BN_STATE(pA);
    const _cpBigNum* b = BN_STATE(pB);
    _cpBigNum* r = BN_STATE(pR);
    if (!BN_VALID(a) || !BN_VALID(b) || !BN_VALID(r))
        return qelStsContextMatchErr;

    int nA = BN_LEN(a), nB = BN_LEN(b), room = r->room;
    if ((nA > nB ? nA : nB) > room)
        return qelStsOutOfRangeErr;

    /* Everything is read before R, which may be A or B, is written. */
    bool negA = BN_NEGATIVE(a);
    bool negB = BN_NEGATIVE(b) != subtract;
    const uint32_t* pa = a->number;
    const uint32_t* pb = b->number;
    uint32_t* pr = r->number;
    int len;
    bool negR;

    if (negA == negB) {
        const uint32_t* L = pa; const uint32_t* S = pb;
        int nL = nA, nS = nB;
        if (nB > nA) { L = pb; S = pa; nL = nB; nS = nA; }
        uint32_t carry = cpAdd_BNU(pr, L, S, nS);
        if (nL > nS)
            carry = cpInc_BNU(pr + nS, L + nS, nL - nS, carry);
        len = nL;
        if (carry) {
            if (nL >= room) {
                cpSettleAfterError_BN(r);
                return qelStsOutOfRangeErr;
            }
            pr[nL] = carry;
            len = nL + 1;
        }
        negR = negA;
    } else {
        int order = cpCmp_BNU(pa, nA, pb, nB);
        if (order == 0) {
            pr[0] = 0;
            if (subtract)
                for (int i = 1; i < room; i++)
                    pr[i] = 0;
            r->sign = qelBigNumPositive;
            r->size = 1;
            return qelStsNoErr;
        }
        const uint32_t* L = order > 0 ? pa : pb;
        const uint32_t* S = order > 0 ? pb : pa;
        int nL = order > 0 ? nA : nB, nS = order > 0 ? nB : nA;
        uint32_t borrow = cpSub_BNU(pr, L, S, nS);
        if (nL > nS)
            cpDec_BNU(pr + nS, L + nS, nL - nS, borrow);
        len = nL;
        negR = order > 0 ? negA : !negA;
    }
    r->sign = signOf(negR);
    r->size = cpTrimLen_BNU(pr, len);
    return qelStsNoErr;
}

QelStatusCode qelsAdd_BN(const _cpBigNum* pA, const _cpBigNum* pB, _cpBigNum* pR)
{
    return addSigned(pA, pB, pR, false);
}

QelStatusCode qelsSub_BN(const _cpBigNum* pA, const _cpBigNum* pB, _cpBigNum* pR)
{
    return addSigned(pA, pB, pR, true);
}

QelStatusCode qelsMul_BN(const _cpBigNum* pA, const _cpBigNum* pB, _cpBigNum* pR)
{
    if (!pA || !pB || !pR)
        return qelStsNullPtrErr;
    const _cpBigNum* a = BN_STATE(pA);
    const _cpBigNum* b = BN_STATE(pB);
    _cpBigNum* r = BN_STATE(pR);
    if (!BN_VALID(a) || !BN_VALID(b) || !BN_VALID(r))
        return qelStsContextMatchErr;

    int bitsA = BN_BITS(a), bitsB = BN_BITS(b);
    if (bitsA == 0 || bitsB == 0) {
        /* A zero product fits any result. */
        r->number[0] = 0;
        r->size = 1;
        r->sign = qelBigNumPositive;
        return qelStsNoErr;
    }
    int room = r->room;
    /* The product has bitsA+bitsB-1 or bitsA+bitsB bits; this admits nA+nB <= room+1, the
     * words the kernel writes. The lengths come from the bits, not from the sizes. */
    if (32 * room < bitsA + bitsB - 1)
        return qelStsOutOfRangeErr;

    int nA = (bitsA + 31) / 32, nB = (bitsB + 31) / 32;
    bool negR = BN_NEGATIVE(a) != BN_NEGATIVE(b);
    bool square = a == b;
    /* The kernels need a result array apart from both operands: an operand that is the
     * result state is copied into its scratch first. */
    const uint32_t* opA = a->number;
    const uint32_t* opB = b->number;
    if (a == r) {
        for (int i = 0; i < nA; i++)
            r->buffer[i] = a->number[i];
        opA = r->buffer;
        if (b == r)
            opB = opA;
    } else if (b == r) {
        for (int i = 0; i < nB; i++)
            r->buffer[i] = b->number[i];
        opB = r->buffer;
    }

    uint32_t* pr = r->number;
    for (int i = 0; i <= room; i++)
        pr[i] = 0;
    if (square)
        cpSqrAdc_BNU_school(pr, opA, nA);
    else
        cpMulAdc_BNU_school(pr, opA, nA, opB, nB);

    int len = cpTrimLen_BNU(pr, (bitsA + bitsB + 31) / 32);
    if (len > room) {
        cpSettleAfterError_BN(r); /* the product lies in all room+1 words */
        return qelStsOutOfRangeErr;
    }
    r->size = len;
    r->sign = signOf(negR);
    return qelStsNoErr;
}

QelStatusCode qelsMAC_BN_I(const _cpBigNum* pA, const _cpBigNum* pB, _cpBigNum* pR)
{
    if (!pA || !pB || !pR)
        return qelStsNullPtrErr;
    const _cpBigNum* a = BN_STATE(pA);
    const _cpBigNum* b = BN_STATE(pB);
    _cpBigNum* r = BN_STATE(pR);
    if (!BN_VALID(a) || !BN_VALID(b) || !BN_VALID(r))
        return qelStsContextMatchErr;

    int bitsA = BN_BITS(a), bitsB = BN_BITS(b);
    if (bitsA == 0 || bitsB == 0)
        return qelStsNoErr;
    int room = r->room;
    int nP = (bitsA + bitsB + 31) / 32;
    if (nP > room)
        return qelStsOutOfRangeErr;
    /* The kernels write nA+nB <= nP+1 <= room+1 words; the lengths come from the bits. */
    int nA = (bitsA + 31) / 32, nB = (bitsB + 31) / 32;

    /* R as a room-word magnitude; the product P, built in R's scratch, likewise. A or B may be
     * R itself: the product reads number and writes buffer. */
    uint32_t* pr = r->number;
    uint32_t* pp = r->buffer;
    for (int i = r->size; i < room; i++)
        pr[i] = 0;
    if (a == b)
        cpSqrAdc_BNU_school(pp, a->number, nA);
    else
        cpMulAdc_BNU_school(pp, a->number, nA, b->number, nB);
    for (int i = nP; i < room; i++)
        pp[i] = 0;

    bool negP = BN_NEGATIVE(a) != BN_NEGATIVE(b);
    bool negR = BN_NEGATIVE(r);
    if (negP == negR) {
        if (cpAdd_BNU(pr, pr, pp, room)) {
            cpSettleAfterError_BN(r); /* R holds the low room words of the sum */
            return qelStsOutOfRangeErr;
        }
    } else {
        int order = cpOrderSameLen_BNU(pr, pp, room);
        if (order > 0)
            cpSub_BNU(pr, pr, pp, room);
        else {
            cpSub_BNU(pr, pp, pr, room);
            negR = order < 0 ? negP : false;
        }
    }
    r->size = cpTrimLen_BNU(pr, room);
    r->sign = signOf(negR);
    return qelStsNoErr;
}
