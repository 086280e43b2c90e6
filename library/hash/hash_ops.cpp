/* What the two generic state forms do alike (size query, Duplicate, Pack, Unpack), and the
 * hash operations record that drives either form for HMAC, mask generation and the schemes. */
#include <limits.h>
#include "hash/hash_state.h"

namespace {

QelStatusCode formGetSize(const cpHashForm* form, int* pSize)
{
    if (!pSize)
        return qelStsNullPtrErr;
    *pSize = form->stateBytes + form->placementSlack;
    return qelStsNoErr;
}

QelStatusCode formPack(const cpHashForm* form, const void* pState, uint8_t* pBuffer, int bufSize)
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

/* The image's stateId is taken as it is; by id its algorithm and buffered count are checked,
 * by record the record must be one of the library's and the buffered count inside its block. */
QelStatusCode formUnpack(const cpHashForm* form, const uint8_t* pBuffer, void* pState)
{
    if (!pState || !pBuffer)
        return qelStsNullPtrErr;
    if (!form->unpack(pBuffer, form->place(pState)))
        return qelStsContextMatchErr;
    return qelStsNoErr;
}

/* A duplicate is a pack into the destination's place, with no size to check. */
QelStatusCode formDuplicate(const cpHashForm* form, const void* pSrc, void* pDst)
{
    return formPack(form, pSrc, pDst ? form->place(pDst) : nullptr, INT_MAX);
}

}  // namespace

/* The exports of both forms that differ only in the form. */
#define QEL_HASH_FORM_EXPORTS(SUFFIX, CTX, FORM)                                                                 \
    QelStatusCode qelsHashGetSize##SUFFIX(int* pSize) { return formGetSize(&FORM, pSize); }                      \
    QelStatusCode qelsHashDuplicate##SUFFIX(const CTX* pSrcState, CTX* pDstState)                                \
    {                                                                                                            \
        return formDuplicate(&FORM, pSrcState, pDstState);                                                       \
    }                                                                                                            \
    QelStatusCode qelsHashPack##SUFFIX(const CTX* pState, uint8_t* pBuffer, int bufSize)                         \
    {                                                                                                            \
        return formPack(&FORM, pState, pBuffer, bufSize);                                                        \
    }                                                                                                            \
    QelStatusCode qelsHashUnpack##SUFFIX(const uint8_t* pBuffer, CTX* pState)                                    \
    {                                                                                                            \
        return formUnpack(&FORM, pBuffer, pState);                                                               \
    }

QEL_HASH_FORM_EXPORTS(, _cpHashCtx, cpHashFormById)
QEL_HASH_FORM_EXPORTS(_rmf, _cpHashCtx_rmf, cpHashFormByMethod)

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
