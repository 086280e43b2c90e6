/* AES: key context, ECB, CBC, CFB, OFB, CTR and XTS. */
#ifndef QELCP_AES_H
#define QELCP_AES_H

#include "qelcp/core.h"

QEL_EXTERN_C_BEGIN

/* The AES key context lives in caller memory: ask qelsAESGetSize for its byte count and pass the
 * same buffer pointer to every call (the library aligns it inside). Mode functions only read
 * it, so any number of threads may use one context at a time. */
typedef struct _cpAesCtx QelsAESSpec;

QelStatusCode qelsAESGetSize(int* pSize);
/* keyLen is 16, 24 or 32 bytes. A null pKey stands for the all-zero key of keyLen bytes. */
QelStatusCode qelsAESInit(const uint8_t* pKey, int keyLen, QelsAESSpec* pCtx, int ctxSize);
/* Rebuilds an initialised context with a new key (a null pKey again means all zeros). */
QelStatusCode qelsAESSetKey(const uint8_t* pKey, int keyLen, QelsAESSpec* pCtx);
/* Copies the record to a flat image of at least qelsAESGetSize bytes, and back. An image is
 * only valid in the process and library build that packed it; Unpack refuses an image whose
 * key length or round count is not AES's with qelStsContextMatchErr. */
QelStatusCode qelsAESPack(const QelsAESSpec* pCtx, uint8_t* pBuffer, int bufSize);
QelStatusCode qelsAESUnpack(const uint8_t* pBuffer, QelsAESSpec* pCtx, int ctxSize);

/* Whole 16-byte blocks; pSrc may equal pDst. CBC leaves pIV unchanged. The parallel paths use
 * up to qelcpSetNumThreads threads, one per 32 blocks. */
QelStatusCode qelsAESEncryptECB(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsAESSpec* pCtx);
QelStatusCode qelsAESDecryptECB(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsAESSpec* pCtx);
QelStatusCode qelsAESEncryptCBC(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsAESSpec* pCtx,
                                const uint8_t* pIV);
QelStatusCode qelsAESDecryptCBC(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsAESSpec* pCtx,
                                const uint8_t* pIV);

QEL_EXTERN_C_END

#endif
