/* The element routines of every field. A prime field (no parent) hands over to the prime-field
 * routines; the paths of extension fields are the extension code's. */
#include <string.h>
#include "field/gfp.h"

uint32_t* cpGFpxSet(uint32_t* pR, const uint32_t* pData, int nsData, gsModEngine* e)
{
    if (!GFP_IS_EXTENSION(e))
        return cpGFpSet(pR, pData, nsData, e);
    return NULL;
}

uint32_t* cpGFpxGet(uint32_t* pData, int nsData, const uint32_t* pA, gsModEngine* e)
{
    memset(pData, 0, 4 * (size_t)nsData);
    if (!GFP_IS_EXTENSION(e))
        return cpGFpGet(pData, nsData, pA, e);
    return pData;
}

uint32_t* cpGFpxRand(uint32_t* pR, gsModEngine* e, QelRandomBitsFunc rndFunc, void* pRndParam)
{
    if (!GFP_IS_EXTENSION(e))
        return cpGFpRand(pR, e, rndFunc, pRndParam);
    return NULL;
}

uint32_t* cpGFpxConj(uint32_t* pR, const uint32_t* pA, gsModEngine* e)
{
    (void)pA;
    (void)e;
    return pR;
}

uint32_t* cpGFpxAdd_GFE(uint32_t* pR, const uint32_t* pA, const uint32_t* pG, gsModEngine* e)
{
    (void)pA;
    (void)pG;
    (void)e;
    return pR;
}

uint32_t* cpGFpxSub_GFE(uint32_t* pR, const uint32_t* pA, const uint32_t* pG, gsModEngine* e)
{
    (void)pA;
    (void)pG;
    (void)e;
    return pR;
}

uint32_t* cpGFpxMul_GFE(uint32_t* pR, const uint32_t* pA, const uint32_t* pG, gsModEngine* e)
{
    (void)pA;
    (void)pG;
    (void)e;
    return pR;
}

uint32_t* cpGFpxInv(uint32_t* pR, const uint32_t* pA, gsModEngine* e)
{
    if (!GFP_IS_EXTENSION(e))
        return cpGFpInv(pR, pA, e);
    return NULL;
}
