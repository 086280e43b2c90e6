/* What the two HMAC forms share: the context head (id and the two pad blocks) and the key
 * set-up and finishing steps, told once over the operations of the embedded hash state. */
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

/* The embedded hash state as HMAC drives it. */
typedef struct {
    QelStatusCode (*update)(const uint8_t* pSrc, int len, void* pHashState);
    QelStatusCode (*final)(uint8_t* pMD, void* pHashState);
} cpHmacHashOps;

/* Init after the checks: the embedded state is initialised for the algorithm; pBlockBuffer is
 * its block buffer, wiped once the key has been hashed through it. */
void cpHmacSetKey(uint8_t* pCtx, void* pHashState, uint8_t* pBlockBuffer, const cpHmacHashOps* ops,
                  const uint8_t* pKey, int keyLen, int blockBytes, int digestBytes);

/* Final after the checks: writes tagLen bytes of the tag and re-arms the context. */
QelStatusCode cpHmacFinish(uint8_t* pCtx, void* pHashState, const cpHmacHashOps* ops, uint8_t* pTag, int tagLen,
                           int blockBytes, int digestBytes);

#endif
