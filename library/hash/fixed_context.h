/* The fixed-algorithm hash contexts (MD5, SHA-1, SHA-224/256, SHA-384/512, SM3): one record
 * layout told by a descriptor per algorithm, and the operations on it. */
#ifndef QEL_HASH_FIXED_CONTEXT_H
#define QEL_HASH_FIXED_CONTEXT_H

#include "hash/hash_internal.h"

/* A context lies at the caller's pointer rounded up to 4 and holds no pointers, so its bytes
 * are its packed image:
 *   id (u32) | buffer index (i32) | byte counter (u64, or low and high u64) |
 *   block buffer (B bytes) | hash value (native words) */
typedef struct {
    uint32_t id;
    int32_t blockBytes;
    int32_t counterBytes; /* 8 or 16; also the size of the padding's length field */
    int32_t hashBytes;
    int32_t digestBytes;
    cpDigestOrder digestOrder;
    bool littleEndianLength;
    bool clearBufferOnInit; /* MD5, SHA-1 and SM3 clear the block buffer on Init */
    cpHashCompressFunc kernel;
    const void* consts;
    const void* iv;
} cpFixedHash;

extern const cpFixedHash cpFixedMD5, cpFixedSHA1, cpFixedSHA224, cpFixedSHA256, cpFixedSHA384,
    cpFixedSHA512, cpFixedSM3;

QelStatusCode cpFixedGetSize(const cpFixedHash* alg, int* pSize);
QelStatusCode cpFixedInit(const cpFixedHash* alg, void* pState);
QelStatusCode cpFixedUpdate(const cpFixedHash* alg, const uint8_t* pMsg, int len, void* pState);
QelStatusCode cpFixedFinal(const cpFixedHash* alg, uint8_t* pDigest, void* pState);
QelStatusCode cpFixedGetTag(const cpFixedHash* alg, uint8_t* pTag, int tagLen, const void* pState);
QelStatusCode cpFixedMessageDigest(const cpFixedHash* alg, const uint8_t* pMsg, int len, uint8_t* pDigest);
QelStatusCode cpFixedPack(const cpFixedHash* alg, const void* pState, uint8_t* pBuffer);
QelStatusCode cpFixedUnpack(const cpFixedHash* alg, const uint8_t* pBuffer, void* pState);
QelStatusCode cpFixedDuplicate(const cpFixedHash* alg, const void* pSrc, void* pDst);

/* One-call SHA-2 cores: on success the hash words hold the digest bytes (big-endian words). */
QelStatusCode cpSHA256MessageDigest(uint32_t hash[8], const uint8_t* pMsg, int len, const uint32_t iv[8]);
QelStatusCode cpSHA512MessageDigest(uint64_t hash[8], const uint8_t* pMsg, int len, const uint64_t iv[8]);

#endif
