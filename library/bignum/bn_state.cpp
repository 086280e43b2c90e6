/* Big-number state: size, construction, access, comparison. */
#include "bignum/bn_state.h"

// Builds and reads the record behind a caller's pointer: a header followed by two word arrays in
// the same block of memory. A caller sizes the block with qelsBigNumGetSize and passes it to
// qelsBigNumInit, which writes the id that BN_VALID demands in the later calls on that state.
// Values enter through qelsSet_BN trimmed of zero top words, while the readers measure the value
// afresh, so a record counting extra zero words gives the same results. The two random-number
// entries check their arguments and then report an unsupported mode.
static const int BN_HEADER = (int)sizeof(_cpBigNum);

// For length 4 this is the header plus 2 * 4 * 5 = 40 bytes plus 3.
static int bnBytes(int length)
{
    /* header, two arrays of length+1 words, slack for rounding the pointer up to 4 */
    return BN_HEADER + 2 * 4 * (length + 1) + 3;
}

QelStatusCode qelsBigNumGetSize(int length, int* pSize)
{
    if (!pSize)
        return qelStsNullPtrErr;
    if (length < 1 || length > BN_MAXLEN)
        return qelStsLengthErr;
    *pSize = bnBytes(length);
    return qelStsNoErr;
}

QelStatusCode qelsBigNumInit(int length, _cpBigNum* pBN)
{
    if (length < 1 || length > BN_MAXLEN)
        return qelStsLengthErr;
    if (!pBN)
        return qelStsNullPtrErr;
    _cpBigNum* s = BN_STATE(pBN);
    s->sign = qelBigNumPositive;
    s->size = 1;
    s->room = length;
    // Both pointers are absolute addresses inside the caller's block, so a plain byte copy of the
    // state would still refer to the old arrays.
    s->number = (uint32_t*)((uint8_t*)s + BN_HEADER);
    s->buffer = s->number + length + 1;
    // Runs to length inclusive, because each array has one word more than room.
    for (int i = 0; i <= length; i++) {
        s->number[i] = 0;
        s->buffer[i] = 0;
    }
    s->id = BN_ID;
    return qelStsNoErr;
}

QelStatusCode qelsSet_BN(QelsBigNumSGN sgn, int length, const uint32_t* pData, _cpBigNum* pBN)
{
    if (!pData || !pBN)
        return qelStsNullPtrErr;
    _cpBigNum* s = BN_STATE(pBN);
    if (!BN_VALID(s))
        return qelStsContextMatchErr;
    if (length <= 0)
        return qelStsLengthErr;
    // Trimmed before the capacity test: the words {5, 0, 0} count as length 1 and fit a state of
    // room 1.
    length = cpTrimLen_BNU(pData, length);
    if (length > s->room)
        return qelStsOutOfRangeErr;
    for (int i = 0; i < length; i++)
        s->number[i] = pData[i];
    // Clears what a longer earlier value left above the new one.
    for (int i = length; i < s->room; i++)
        s->number[i] = 0;
    s->size = length;
    // Zero is stored as positive whatever sgn says, since qelsCmp_BN decides on differing signs
    // before it looks at magnitudes.
    s->sign = (length == 1 && pData[0] == 0) ? qelBigNumPositive : sgn;
    return qelStsNoErr;
}

QelStatusCode qelsGet_BN(QelsBigNumSGN* pSgn, int* pLength, uint32_t* pData, const _cpBigNum* pBN)
{
    if (!pSgn || !pLength || !pData || !pBN)
        return qelStsNullPtrErr;
    const _cpBigNum* s = BN_STATE(pBN);
    if (!BN_VALID(s))
        return qelStsContextMatchErr;
    // pData must have space for this many words; zero still takes one.
    int length = BN_LEN(s);
    for (int i = 0; i < length; i++)
        pData[i] = s->number[i];
    *pSgn = s->sign;
    *pLength = length;
    return qelStsNoErr;
}

/* Bit length of a state's value, 1 for zero. */
static int bnBitSize(const _cpBigNum* s)
{
    int bits = BN_BITS(s);
    return bits ? bits : 1;
}

// Hands out the state's own array, not a copy, so later writes to the state show through *ppData.
// Each output may be null.
QelStatusCode qelsRef_BN(QelsBigNumSGN* pSgn, int* pBitSize, uint32_t** ppData, const _cpBigNum* pBN)
{
    if (!pBN)
        return qelStsNullPtrErr;
    const _cpBigNum* s = BN_STATE(pBN);
    if (!BN_VALID(s))
        return qelStsContextMatchErr;
    if (pSgn)
        *pSgn = s->sign;
    if (pBitSize)
        *pBitSize = bnBitSize(s);
    if (ppData)
        *ppData = s->number;
    return qelStsNoErr;
}

QelStatusCode qelsExtGet_BN(QelsBigNumSGN* pSgn, int* pBitSize, uint32_t* pData, const _cpBigNum* pBN)
{
    if (!pBN)
        return qelStsNullPtrErr;
    const _cpBigNum* s = BN_STATE(pBN);
    if (!BN_VALID(s))
        return qelStsContextMatchErr;
    int bits = bnBitSize(s);
    // Whole words covering the bits: 33 bits give 2, and zero, reported as 1 bit, gives 1.
    if (pData)
        for (int i = 0; i < (bits + 31) / 32; i++)
            pData[i] = s->number[i];
    if (pSgn)
        *pSgn = s->sign;
    if (pBitSize)
        *pBitSize = bits;
    return qelStsNoErr;
}

QelStatusCode qelsGetSize_BN(const _cpBigNum* pBN, int* pSize)
{
    if (!pBN || !pSize)
        return qelStsNullPtrErr;
    const _cpBigNum* s = BN_STATE(pBN);
    if (!BN_VALID(s))
        return qelStsContextMatchErr;
    *pSize = s->room;
    return qelStsNoErr;
}

QelStatusCode qelsCmp_BN(const _cpBigNum* pA, const _cpBigNum* pB, uint32_t* pResult)
{
    if (!pA || !pB || !pResult)
        return qelStsNullPtrErr;
    const _cpBigNum* a = BN_STATE(pA);
    const _cpBigNum* b = BN_STATE(pB);
    if (!BN_VALID(a) || !BN_VALID(b))
        return qelStsContextMatchErr;
    bool negA = BN_NEGATIVE(a), negB = BN_NEGATIVE(b);
    int order;
    if (negA != negB)
        order = negA ? -1 : 1;
    else {
        // For two negatives the larger magnitude is the smaller number: -5 against -3 gives 1
        // here, turned into -1.
        order = cpCmp_BNU(a->number, BN_LEN(a), b->number, BN_LEN(b));
        if (negA)
            order = -order;
    }
    *pResult = order > 0 ? qelCmpGreater : order < 0 ? qelCmpLess : qelCmpEqual;
    return qelStsNoErr;
}

QelStatusCode qelsCmpZero_BN(const _cpBigNum* pBN, uint32_t* pResult)
{
    if (!pBN || !pResult)
        return qelStsNullPtrErr;
    const _cpBigNum* s = BN_STATE(pBN);
    if (!BN_VALID(s))
        return qelStsContextMatchErr;
    /* Every sign other than negative reads as positive, so a result is always written. */
    if (BN_IS_ZERO(s))
        *pResult = qelCmpEqual;
    else
        *pResult = BN_NEGATIVE(s) ? qelCmpLess : qelCmpGreater;
    return qelStsNoErr;
}

// Leaves pRand unchanged on every path.
QelStatusCode qelsTRNGenRDSEED_BN(_cpBigNum* pRand, int nBits, void* pCtx)
{
    (void)pCtx;
    if (!pRand)
        return qelStsNullPtrErr;
    const _cpBigNum* s = BN_STATE(pRand);
    if (!BN_VALID(s))
        return qelStsContextMatchErr;
    if (nBits <= 0 || nBits > 32 * s->room)
        return qelStsLengthErr;
    return qelStsNotSupportedModeErr;
}

QelStatusCode qelsTRNGenRDSEED(uint32_t* pRand, int nBits, void* pCtx)
{
    (void)pCtx;
    if (!pRand)
        return qelStsNullPtrErr;
    if (nBits <= 0)
        return qelStsLengthErr;
    return qelStsNotSupportedModeErr;
}
