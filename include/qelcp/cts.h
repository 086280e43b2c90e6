/* CBC with ciphertext stealing (CBC-CS1, CS2 and CS3 of SP 800-38A's addendum) for AES and SMS4:
 * messages of any length from one block up (CS3: more than one block), without padding; the
 * ciphertext is as long as the plaintext. pSrc may equal pDst; pIV is only read. The calls run
 * on the caller's thread. */
#ifndef QELCP_CTS_H
#define QELCP_CTS_H

#include "qelcp/aes.h"
#include "qelcp/sms4.h"

QEL_EXTERN_C_BEGIN

QelStatusCode qelsAESEncryptCBC_CS1(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsAESSpec* pCtx,
                                    const uint8_t* pIV);
QelStatusCode qelsAESDecryptCBC_CS1(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsAESSpec* pCtx,
                                    const uint8_t* pIV);
QelStatusCode qelsAESEncryptCBC_CS2(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsAESSpec* pCtx,
                                    const uint8_t* pIV);
QelStatusCode qelsAESDecryptCBC_CS2(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsAESSpec* pCtx,
                                    const uint8_t* pIV);
QelStatusCode qelsAESEncryptCBC_CS3(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsAESSpec* pCtx,
                                    const uint8_t* pIV);
QelStatusCode qelsAESDecryptCBC_CS3(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsAESSpec* pCtx,
                                    const uint8_t* pIV);

QelStatusCode qelsSMS4EncryptCBC_CS1(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsSMS4Spec* pCtx,
                                     const uint8_t* pIV);
QelStatusCode qelsSMS4DecryptCBC_CS1(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsSMS4Spec* pCtx,
                                     const uint8_t* pIV);
QelStatusCode qelsSMS4EncryptCBC_CS2(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsSMS4Spec* pCtx,
                                     const uint8_t* pIV);
QelStatusCode qelsSMS4DecryptCBC_CS2(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsSMS4Spec* pCtx,
                                     const uint8_t* pIV);
QelStatusCode qelsSMS4EncryptCBC_CS3(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsSMS4Spec* pCtx,
                                     const uint8_t* pIV);
QelStatusCode qelsSMS4DecryptCBC_CS3(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsSMS4Spec* pCtx,
                                     const uint8_t* pIV);

QEL_EXTERN_C_END

#endif
