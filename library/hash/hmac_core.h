/* HMAC over either generic hash form: the context head (id and the two pad blocks) and every
 * operation, told once over the form of the embedded hash state. The by-id context holds a
 * `_cpHashCtx` right after the pads; the method-record context a `_cpHashCtx_rmf` at the
 * address after the pads rounded up to 4, so it is always passed by the same pointer. */
#ifndef QEL_HASH_HMAC_CORE_H
#define QEL_HASH_HMAC_CORE_H

#include "hash/hash_state.h"

#define QEL_HMAC_ID 0x484D4143u

enum {
    HM_ID = 0,
    HM_IPAD = 4,
    HM_OPAD = HM_IPAD + QEL_HASH_MAX_BLOCK,
    HM_HASH = HM_OPAD + QEL_HASH_MAX_BLOCK, /* the embedded state, or where its placement starts */
};

#if defined(__i386__)
static_assert(HM_HASH + HS_SIZE == 488 && HM_HASH + RS_SIZE == 480, "HMAC context sizes with 4-byte pointers");
#endif

/* The exported operations after the form's own first checks (the id or the record). */
QelStatusCode cpHmacGetSize(const cpHashForm* form, int* pSize);
QelStatusCode cpHmacInit(const cpHashOps* h, const uint8_t* pKey, int keyLen, void* pCtx);
QelStatusCode cpHmacUpdate(const cpHashForm* form, const uint8_t* pSrc, int len, void* pCtx);
QelStatusCode cpHmacFinal(const cpHashForm* form, uint8_t* pMD, int mdLen, void* pCtx);
QelStatusCode cpHmacGetTag(const cpHashForm* form, uint8_t* pMD, int mdLen, const void* pCtx);
QelStatusCode cpHmacMessage(const cpHashOps* h, const uint8_t* pMsg, int msgLen, const uint8_t* pKey, int keyLen,
                            uint8_t* pMD, int mdLen);
QelStatusCode cpHmacDuplicate(const cpHashForm* form, const void* pSrcCtx, void* pDstCtx);
QelStatusCode cpHmacPack(const cpHashForm* form, const void* pCtx, uint8_t* pBuffer, int bufSize);
QelStatusCode cpHmacUnpack(const cpHashForm* form, const uint8_t* pBuffer, void* pCtx);

#endif
