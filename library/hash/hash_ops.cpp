/* What the two generic state forms do alike (size query, Duplicate, Pack, Unpack), and the
 * hash operations record that drives either form for HMAC, mask generation and the schemes. */
#include "hash/hash_state.h"

QelStatusCode cpHashFormGetSize(const cpHashForm* form, int* pSize)
{
    if (!pSize)
        return qelStsNullPtrErr;
    *pSize = form->stateBytes + form->placementSlack;
    return qelStsNoErr;
}

QelStatusCode cpHashFormDuplicate(const cpHashForm* form, const void* pSrc, void* pDst)
{
    if (!pSrc || !pDst)
        return qelStsNullPtrErr;
    const uint8_t* src = form->place((void*)pSrc);
    if (!cpHashStateOk(src))
        return qelStsContextMatchErr;
    memcpy(form->place(pDst), src, (size_t)form->stateBytes);
    return qelStsNoErr;
}

QelStatusCode cpHashFormPack(const cpHashForm* form, const void* pState, uint8_t* pBuffer, int bufSize)
{
    if (!pState || !pBuffer)
        return qelStsNullPtrErr;
    const uint8_t* st = form->place((void*)pState);
    if (!cpHashStateOk(st))
        return qelStsContextMatchErr;
    if (bufSize < form->stateBytes + form->placementSlack)
        return qelStsNoMemErr;
    memcpy(pBuffer, st, (size_t)form->stateBytes);
    return qelStsNoErr;
}

QelStatusCode cpHashFormUnpack(const cpHashForm* form, const uint8_t* pBuffer, void* pState)
{
    if (!pState || !pBuffer)
        return qelStsNullPtrErr;
    if (!form->unpack(pBuffer, form->place(pState)))
        return qelStsContextMatchErr;
    return qelStsNoErr;
}

void cpHashOpsInit(const cpHashOps* h, void* pState) { h->form->init(h, pState); }

QelStatusCode cpHashOpsUpdate(const cpHashOps* h, const uint8_t* pSrc, int len, void* pState)
{
    return h->form->update(pSrc, len, pState);
}

QelStatusCode cpHashOpsFinal(const cpHashOps* h, uint8_t* pMD, void* pState) { return h->form->final(pMD, pState); }

QelStatusCode cpHashOpsDigest(const cpHashOps* h, const uint8_t* pMsg, int len, uint8_t* pMD)
{
    return h->form->digest(h, pMsg, len, pMD);
}
