/* DES key contexts and triple DES (encrypt-decrypt-encrypt over three DES keys) in ECB, CBC,
 * CFB, OFB and CTR mode. */
#ifndef QELCP_DES_H
#define QELCP_DES_H

#include "qelcp/core.h"

QEL_EXTERN_C_BEGIN

/* A DES key context lives in caller memory: ask qelsDESGetSize for its byte count and pass the
 * same buffer pointer to every call (the library aligns it inside). The modes only read it. */
typedef struct _cpDesCtx QelsDESSpec;

QelStatusCode qelsDESGetSize(int* pSize);
/* key: 8 bytes; the parity bits are ignored and weak keys are not refused. */
QelStatusCode qelsDESInit(const uint8_t* pKey, QelsDESSpec* pCtx);
/* The context as a flat image of 264 bytes (byte order of the key schedule included), and back.
 * Unpack does not check the image. */
QelStatusCode qelsDESPack(const QelsDESSpec* pCtx, uint8_t* pBuffer);
QelStatusCode qelsDESUnpack(const uint8_t* pBuffer, QelsDESSpec* pCtx);

/* Triple DES: E3 = E(ctx3) o D(ctx2) o E(ctx1); the same context three times is single DES.
 * Whole 8-byte blocks (CFB and OFB: segments of 1 to 8 bytes; CTR: any length); pSrc may equal
 * pDst. The padding argument is not read. ECB, CBC and CFB decryption and CTR use up to
 * qelcpSetNumThreads threads, one per 16 blocks (segments). CBC and CFB leave pIV unchanged;
 * OFB writes its last register back to pIV; CTR leaves the 8-byte big-endian counter block,
 * whose low ctrNumBitSize (1 to 64) bits count, at the next unused value. */
QelStatusCode qelsTDESEncryptECB(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsDESSpec* pCtx1,
                                 const QelsDESSpec* pCtx2, const QelsDESSpec* pCtx3, int padding);
QelStatusCode qelsTDESDecryptECB(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsDESSpec* pCtx1,
                                 const QelsDESSpec* pCtx2, const QelsDESSpec* pCtx3, int padding);
QelStatusCode qelsTDESEncryptCBC(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsDESSpec* pCtx1,
                                 const QelsDESSpec* pCtx2, const QelsDESSpec* pCtx3, const uint8_t* pIV,
                                 int padding);
QelStatusCode qelsTDESDecryptCBC(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsDESSpec* pCtx1,
                                 const QelsDESSpec* pCtx2, const QelsDESSpec* pCtx3, const uint8_t* pIV,
                                 int padding);
QelStatusCode qelsTDESEncryptCFB(const uint8_t* pSrc, uint8_t* pDst, int len, int cfbBlkSize,
                                 const QelsDESSpec* pCtx1, const QelsDESSpec* pCtx2, const QelsDESSpec* pCtx3,
                                 const uint8_t* pIV, int padding);
QelStatusCode qelsTDESDecryptCFB(const uint8_t* pSrc, uint8_t* pDst, int len, int cfbBlkSize,
                                 const QelsDESSpec* pCtx1, const QelsDESSpec* pCtx2, const QelsDESSpec* pCtx3,
                                 const uint8_t* pIV, int padding);
QelStatusCode qelsTDESEncryptOFB(const uint8_t* pSrc, uint8_t* pDst, int len, int ofbBlkSize,
                                 const QelsDESSpec* pCtx1, const QelsDESSpec* pCtx2, const QelsDESSpec* pCtx3,
                                 uint8_t* pIV);
QelStatusCode qelsTDESDecryptOFB(const uint8_t* pSrc, uint8_t* pDst, int len, int ofbBlkSize,
                                 const QelsDESSpec* pCtx1, const QelsDESSpec* pCtx2, const QelsDESSpec* pCtx3,
                                 uint8_t* pIV);
QelStatusCode qelsTDESEncryptCTR(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsDESSpec* pCtx1,
                                 const QelsDESSpec* pCtx2, const QelsDESSpec* pCtx3, uint8_t* pCtrValue,
                                 int ctrNumBitSize);
QelStatusCode qelsTDESDecryptCTR(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsDESSpec* pCtx1,
                                 const QelsDESSpec* pCtx2, const QelsDESSpec* pCtx3, uint8_t* pCtrValue,
                                 int ctrNumBitSize);

QEL_EXTERN_C_END

#endif
