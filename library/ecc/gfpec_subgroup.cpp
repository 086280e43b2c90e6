/* The subgroup of a curve: base point, order (with the engine of arithmetic modulo it) and
 * cofactor. The setter checks everything before it writes, so a refused call leaves the
 * context as it was. */
#include <string.h>
#include "bignum/bnu.h"
#include "ecc/gfpec.h"

/* Words of one order-engine element for an orderLen-word order: orderLen + 1, the room of a
 * scalar buffer, when the area laid out for maxOrderLen words holds the engine that way. */
static int scalarElementWords(int orderBits, int maxOrderBits)
{
    const int orderLen = (orderBits + 31) / 32;
    int room = 0, need = 0;
    gsModEngineGetSize(maxOrderBits, GFEC_ORDER_POOL, &room);
    need = gsModEngineLayoutSize(orderBits, orderLen + 1, GFEC_ORDER_POOL, 0);
    return need <= room ? orderLen + 1 : orderLen;
}

QelStatusCode qelsGFpECSetSubgroup(const _cpGFpElement* pGx, const _cpGFpElement* pGy, const _cpBigNum* pOrder,
                                   const _cpBigNum* pCofactor, _cpGFpEC* pEC)
{
    if (!pEC)
        return qelStsNullPtrErr;
    _cpGFpEC* ec = ECP_STATE(pEC);
    if (!ECP_VALID(ec))
        return qelStsContextMatchErr;
    if (!pGx || !pGy)
        return qelStsNullPtrErr;
    if (!GFPE_VALID(pGx) || !GFPE_VALID(pGy))
        return qelStsContextMatchErr;
    if (!pOrder || !pCofactor)
        return qelStsNullPtrErr;
    const _cpBigNum* order = BN_STATE(pOrder);
    if (!BN_VALID(order))
        return qelStsContextMatchErr;
    if (BN_NEGATIVE(order))
        return qelStsBadArgErr;
    const _cpBigNum* cofactor = BN_STATE(pCofactor);
    if (!BN_VALID(cofactor))
        return qelStsContextMatchErr;
    if (BN_NEGATIVE(cofactor))
        return qelStsBadArgErr;
    gsModEngine* e = gfecEngine(ec);
    const int n = e->modLen;
    if (pGx->elemLen != n || pGy->elemLen != n)
        return qelStsOutOfRangeErr;

    const int maxOrderBits = gfecMaxOrderBits(ec);
    const int orderBits = BN_BITS(order);
    if (orderBits > maxOrderBits)
        return qelStsRangeErr;
    /* arithmetic modulo the order needs it odd */
    if (orderBits == 0)
        return qelStsLengthErr;
    if (!(order->number[0] & 1))
        return qelStsBadModulusErr;
    if (BN_BITS(cofactor) > 32 * n)
        return qelStsRangeErr;

    /* A bound table holds multiples of the G of the order it was bound for: another G or order
     * drops it (a longer order would also walk past its last slot), the same ones keep it. */
    const bool sameG = !memcmp(ec->pG, pGx->pData, 4 * (size_t)n) && !memcmp(ec->pG + n, pGy->pData, 4 * (size_t)n);
    const bool sameOrder = ec->subgroup && ec->orderBits == orderBits &&
                           !cpCmp_BNU(ec->pOrderEngine->pModulus, gfecOrderLen(ec), order->number, BN_LEN(order));
    if (!sameG || !sameOrder)
        ec->pBaseTable = NULL;

    gfec_SetPoint(ec->pG, pGx->pData, pGy->pData, ec);
    ec->orderBits = orderBits;
    gsModEngine* oe = ec->pOrderEngine;
    const int peLen = scalarElementWords(orderBits, maxOrderBits);
    gsModEngineLayout(oe, orderBits, peLen, GFEC_ORDER_POOL, 0, gsModArithMont());
    memset(oe->pPool, 0, 4 * (size_t)peLen * GFEC_ORDER_POOL);
    QelStatusCode sts = gsModEngineSetModulus(oe, order->number);
    assert(sts == qelStsNoErr);
    (void)sts;
    memset(ec->pCofactor, 0, 4 * (size_t)n);
    memcpy(ec->pCofactor, cofactor->number, 4 * (size_t)BN_LEN(cofactor));
    ec->subgroup = 1;
    return qelStsNoErr;
}

/* A big-number output: the n significant words of src (at least one). */
static QelStatusCode getNumber(_cpBigNum* pBN, const uint32_t* src, int len)
{
    _cpBigNum* bn = BN_STATE(pBN);
    int size = len;
    while (size > 1 && src[size - 1] == 0)
        size--;
    if (!BN_VALID(bn))
        return qelStsContextMatchErr;
    if (bn->room < size)
        return qelStsLengthErr;
    memset(bn->number, 0, 4 * (size_t)bn->room);
    memcpy(bn->number, src, 4 * (size_t)size);
    bn->size = size;
    bn->sign = qelBigNumPositive;
    return qelStsNoErr;
}

QelStatusCode qelsGFpECGetSubgroup(const _cpGFp** ppGF, _cpGFpElement* pGx, _cpGFpElement* pGy, _cpBigNum* pOrder,
                                   _cpBigNum* pCofactor, const _cpGFpEC* pEC)
{
    if (!pEC)
        return qelStsNullPtrErr;
    const _cpGFpEC* ec = ECP_STATE(pEC);
    if (!ECP_VALID(ec) || !ec->subgroup)
        return qelStsContextMatchErr;
    const int n = gfecElemLen(ec);
    if (ppGF)
        *ppGF = ec->pGF;
    QelStatusCode sts = qelStsNoErr;
    if (pGx && (sts = gfecGetElement(pGx, ec->pG, n)) != qelStsNoErr)
        return sts;
    if (pGy && (sts = gfecGetElement(pGy, ec->pG + n, n)) != qelStsNoErr)
        return sts;
    if (pOrder && (sts = getNumber(pOrder, ec->pOrderEngine->pModulus, gfecOrderLen(ec))) != qelStsNoErr)
        return sts;
    if (pCofactor && (sts = getNumber(pCofactor, ec->pCofactor, n)) != qelStsNoErr)
        return sts;
    return qelStsNoErr;
}
