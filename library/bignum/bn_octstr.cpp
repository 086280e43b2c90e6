/* Big-number states to and from big-endian octet strings. */
#include "bignum/bn_state.h"

QelStatusCode qelsSetOctString_BN(const uint8_t* pStr, int strLen, _cpBigNum* pBN)
{
    if (!pStr || !pBN)
        return qelStsNullPtrErr;
    _cpBigNum* s = BN_STATE(pBN);
    if (!BN_VALID(s))
        return qelStsContextMatchErr;
    if (strLen < 0)
        return qelStsLengthErr;
    while (strLen > 0 && *pStr == 0) {
        pStr++;
        strLen--;
    }
    if (strLen > 4 * s->room)
        return qelStsSizeErr;
    if (strLen == 0) {
        s->number[0] = 0;
        s->size = 1;
    } else {
        s->size = cpFromOctStr_BNU(s->number, pStr, strLen); /* top byte non-zero: normalised */
    }
    s->sign = qelBigNumPositive;
    return qelStsNoErr;
}

QelStatusCode qelsGetOctString_BN(uint8_t* pStr, int strLen, const _cpBigNum* pBN)
{
    if (!pStr || !pBN)
        return qelStsNullPtrErr;
    const _cpBigNum* s = BN_STATE(pBN);
    if (!BN_VALID(s))
        return qelStsContextMatchErr;
    if (BN_NEGATIVE(s))
        return qelStsRangeErr;
    if (strLen < 0)
        return qelStsLengthErr;
    /* A length of 0 fails even for zero: the routine answers with the length it wrote. */
    if (cpToOctStr_BNU(pStr, strLen, s->number, s->size) == 0)
        return qelStsLengthErr;
    return qelStsNoErr;
}
