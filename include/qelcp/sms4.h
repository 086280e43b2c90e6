/* SMS4 (the SM4 block cipher of GB/T 32907): key context, ECB, CBC, CFB, OFB and CTR. Every SMS4
 * operation runs on the caller's thread. */
#ifndef QELCP_SMS4_H
#define QELCP_SMS4_H

#include "qelcp/core.h"

QEL_EXTERN_C_BEGIN

/* The key context lives in caller memory: ask qelsSMS4GetSize for its byte count and pass the
 * same buffer pointer to every call (the library aligns it inside). Mode functions only read it,
 * so any number of threads may use one context at a time. */
typedef struct _cpSms4Ctx QelsSMS4Spec;

QelStatusCode qelsSMS4GetSize(int* pSize);
/* keyLen is at least 16; the first 16 bytes are the key. A null pKey stands for the all-zero key. */
QelStatusCode qelsSMS4Init(const uint8_t* pKey, int keyLen, QelsSMS4Spec* pCtx, int ctxSize);
QelStatusCode qelsSMS4SetKey(const uint8_t* pKey, int keyLen, QelsSMS4Spec* pCtx);

/* Whole 16-byte blocks; pSrc may equal pDst. CBC leaves pIV unchanged. */
QelStatusCode qelsSMS4EncryptECB(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsSMS4Spec* pCtx);
QelStatusCode qelsSMS4DecryptECB(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsSMS4Spec* pCtx);
QelStatusCode qelsSMS4EncryptCBC(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsSMS4Spec* pCtx,
                                 const uint8_t* pIV);
QelStatusCode qelsSMS4DecryptCBC(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsSMS4Spec* pCtx,
                                 const uint8_t* pIV);

/* Segments of 1 to 16 bytes (len a multiple of the segment size). CFB leaves pIV unchanged; OFB
 * writes its last register back to pIV, and decryption is the same operation. */
QelStatusCode qelsSMS4EncryptCFB(const uint8_t* pSrc, uint8_t* pDst, int len, int cfbBlkSize,
                                 const QelsSMS4Spec* pCtx, const uint8_t* pIV);
QelStatusCode qelsSMS4DecryptCFB(const uint8_t* pSrc, uint8_t* pDst, int len, int cfbBlkSize,
                                 const QelsSMS4Spec* pCtx, const uint8_t* pIV);
QelStatusCode qelsSMS4EncryptOFB(const uint8_t* pSrc, uint8_t* pDst, int len, int ofbBlkSize,
                                 const QelsSMS4Spec* pCtx, uint8_t* pIV);
QelStatusCode qelsSMS4DecryptOFB(const uint8_t* pSrc, uint8_t* pDst, int len, int ofbBlkSize,
                                 const QelsSMS4Spec* pCtx, uint8_t* pIV);

/* Any positive length; the low ctrNumBitSize (1 to 128) bits of the big-endian counter block
 * count and wrap. pCtrValue is left at the next unused counter. */
QelStatusCode qelsSMS4EncryptCTR(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsSMS4Spec* pCtx,
                                 uint8_t* pCtrValue, int ctrNumBitSize);
QelStatusCode qelsSMS4DecryptCTR(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsSMS4Spec* pCtx,
                                 uint8_t* pCtrValue, int ctrNumBitSize);

QEL_EXTERN_C_END

#endif
