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
 * only valid in the process and library build that packed it: the builds keep their round keys
 * in different forms (libqelcp_sse2 transposed, libqelcp_ssse3 in a composite field), and an
 * image of the other build is not detected, it only encrypts wrongly. Unpack refuses an image
 * whose key length or round count is not AES's with qelStsContextMatchErr. */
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

/* Segments of 1 to 16 bytes (len a multiple of the segment size); pSrc may equal pDst. CFB
 * leaves pIV unchanged and may decrypt in parallel; OFB writes its last register back to pIV
 * so that the next call continues the keystream, and decryption is the same operation. */
QelStatusCode qelsAESEncryptCFB(const uint8_t* pSrc, uint8_t* pDst, int len, int cfbBlkSize,
                                const QelsAESSpec* pCtx, const uint8_t* pIV);
QelStatusCode qelsAESDecryptCFB(const uint8_t* pSrc, uint8_t* pDst, int len, int cfbBlkSize,
                                const QelsAESSpec* pCtx, const uint8_t* pIV);
QelStatusCode qelsAESEncryptOFB(const uint8_t* pSrc, uint8_t* pDst, int len, int ofbBlkSize,
                                const QelsAESSpec* pCtx, uint8_t* pIV);
QelStatusCode qelsAESDecryptOFB(const uint8_t* pSrc, uint8_t* pDst, int len, int ofbBlkSize,
                                const QelsAESSpec* pCtx, uint8_t* pIV);

/* Any positive length; the low ctrNumBitSize (1 to 128) bits of the big-endian counter block
 * count and wrap, the bits above stay. pCtrValue is left at the next unused counter (a
 * partial last block uses one whole value). Decryption is the same operation. */
QelStatusCode qelsAESEncryptCTR(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsAESSpec* pCtx,
                                uint8_t* pCtrValue, int ctrNumBitSize);
QelStatusCode qelsAESDecryptCTR(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsAESSpec* pCtx,
                                uint8_t* pCtrValue, int ctrNumBitSize);

/* XTS-AES with lengths in bits. The key is keyBits 256 or 512: the data key, then the tweak
 * key. The context API processes runs of one data unit of dataUnitBits bits from startBlock;
 * a unit that ends inside a block is processed by calls that run to its end. */
QelStatusCode qelsAES_XTSGetSize(int* pSize);
QelStatusCode qelsAES_XTSInit(const uint8_t* pKey, int keyBits, int dataUnitBits, void* pCtx, int ctxSize);
QelStatusCode qelsAES_XTSEncrypt(const uint8_t* pSrc, uint8_t* pDst, int bits, const void* pCtx,
                                 const uint8_t* pTweak, int startBlock);
QelStatusCode qelsAES_XTSDecrypt(const uint8_t* pSrc, uint8_t* pDst, int bits, const void* pCtx,
                                 const uint8_t* pTweak, int startBlock);
/* The same without a context: both key schedules are built on the stack and wiped. bits is at
 * most 2^27; the run ends with ciphertext stealing wherever it ends. */
QelStatusCode qelsAESEncryptXTS_Direct(const uint8_t* pSrc, uint8_t* pDst, int bits, int blockNumber,
                                       const uint8_t* pTweak, const uint8_t* pKey, int keyBits, int dataUnitBits);
QelStatusCode qelsAESDecryptXTS_Direct(const uint8_t* pSrc, uint8_t* pDst, int bits, int blockNumber,
                                       const uint8_t* pTweak, const uint8_t* pKey, int keyBits, int dataUnitBits);

QEL_EXTERN_C_END

#endif
