/* The RC4 stream cipher. */
#ifndef QELCP_ARCFOUR_H
#define QELCP_ARCFOUR_H

#include "qelcp/core.h"

QEL_EXTERN_C_BEGIN

/* The RC4 state lives in caller memory: ask qelsARCFourGetSize for its byte count and pass the
 * same buffer pointer to every call (the library aligns it inside). It keeps the permutation
 * of the key, so Reset restarts the keystream without the key. */
typedef struct _cpArcFourCtx QelsARCFourState;

QelStatusCode qelsARCFourGetSize(int* pSize);
/* keyLen: 1 to 256 bytes. */
QelStatusCode qelsARCFourInit(const uint8_t* pKey, int keyLen, QelsARCFourState* pCtx);
/* *pIsWeak = 1 for a key of the weak class the library recognises (one byte 0x80, or a first
 * and second byte that add up to 0 modulo 256), else 0. */
QelStatusCode qelsARCFourCheckKey(const uint8_t* pKey, int keyLen, int* pIsWeak);
/* XOR len (at least 1) bytes of keystream into the data, continuing where the last call
 * stopped; pSrc may equal pDst. Both are the same operation. */
QelStatusCode qelsARCFourEncrypt(const uint8_t* pSrc, uint8_t* pDst, int len, QelsARCFourState* pCtx);
QelStatusCode qelsARCFourDecrypt(const uint8_t* pSrc, uint8_t* pDst, int len, QelsARCFourState* pCtx);
/* Back to the first keystream byte of the key. */
QelStatusCode qelsARCFourReset(QelsARCFourState* pCtx);
/* The state, keystream position included, as a flat image of the record (qelsARCFourGetSize
 * less 3 bytes: 1292 in libqelcp_ssse3, 524 in libqelcp_sse2), and back. Images of different
 * library builds do not interchange, and Unpack does not check the image: an image of the other
 * build goes undetected. */
QelStatusCode qelsARCFourPack(const QelsARCFourState* pCtx, uint8_t* pBuffer);
QelStatusCode qelsARCFourUnpack(const uint8_t* pBuffer, QelsARCFourState* pCtx);

QEL_EXTERN_C_END

#endif
