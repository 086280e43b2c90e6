/* The fixed-algorithm hash contexts (MD5, SHA-1, SHA-224/256, SHA-384/512, SM3): one record
 * layout, sized by the algorithm's row of cpHashAlgAttr, and the operations on it. */
#ifndef QEL_HASH_FIXED_CONTEXT_H
#define QEL_HASH_FIXED_CONTEXT_H

#include "hash/hash_internal.h"

/* A context lies at the caller's pointer rounded up to 4 and holds no pointers, so its bytes
 * are its packed image:
 *   id (u32) | buffer index (i32) | byte counter (u64, or low and high u64: as wide as the
 *   length field) | block buffer (blockBytes) | hash value (stateBytes, native words) */
typedef struct {
    uint32_t id;
    const cpHashAttrRow* alg;
    bool clearBufferOnInit; /* MD5, SHA-1 and SM3 clear the block buffer on Init */
} cpFixedHash;

extern const cpFixedHash cpFixedMD5, cpFixedSHA1, cpFixedSHA224, cpFixedSHA256, cpFixedSHA384,
    cpFixedSHA512, cpFixedSM3;

QelStatusCode cpFixedGetSize(const cpFixedHash* fx, int* pSize);
QelStatusCode cpFixedInit(const cpFixedHash* fx, void* pState);
QelStatusCode cpFixedUpdate(const cpFixedHash* fx, const uint8_t* pMsg, int len, void* pState);
QelStatusCode cpFixedFinal(const cpFixedHash* fx, uint8_t* pDigest, void* pState);
QelStatusCode cpFixedGetTag(const cpFixedHash* fx, uint8_t* pTag, int tagLen, const void* pState);
QelStatusCode cpFixedMessageDigest(const cpFixedHash* fx, const uint8_t* pMsg, int len, uint8_t* pDigest);
QelStatusCode cpFixedPack(const cpFixedHash* fx, const void* pState, uint8_t* pBuffer);
QelStatusCode cpFixedUnpack(const cpFixedHash* fx, const uint8_t* pBuffer, void* pState);
QelStatusCode cpFixedDuplicate(const cpFixedHash* fx, const void* pSrc, void* pDst);

#endif
