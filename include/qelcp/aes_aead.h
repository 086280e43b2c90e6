/* AES authenticated modes: GCM, CMAC and SIV. */
#ifndef QELCP_AES_AEAD_H
#define QELCP_AES_AEAD_H

#include "qelcp/core.h"

QEL_EXTERN_C_BEGIN

/* AES-GCM (SP 800-38D) as a streaming context in caller memory: ask qelsAES_GCMGetSize for its
 * byte count and pass the same buffer to every call (the library aligns it inside). A message
 * is the IV, then the AAD, then the text, each in as many calls as the caller likes; GetTag may
 * be called at any point and leaves the message open. Decryption does not check the tag: the
 * caller compares GetTag's output with the tag it received. One context serves one thread. */
QelStatusCode qelsAES_GCMGetSize(int* pSize);
/* keyLen is 16, 24 or 32 bytes; a null pKey stands for the all-zero key. */
QelStatusCode qelsAES_GCMInit(const uint8_t* pKey, int keyLen, void* pCtx, int ctxSize);
/* Starts a new message with the same key. */
QelStatusCode qelsAES_GCMReset(void* pCtx);
QelStatusCode qelsAES_GCMProcessIV(const uint8_t* pIV, int ivLen, void* pCtx);
QelStatusCode qelsAES_GCMProcessAAD(const uint8_t* pAAD, int aadLen, void* pCtx);
/* Reset, ProcessIV and ProcessAAD in one call. */
QelStatusCode qelsAES_GCMStart(const uint8_t* pIV, int ivLen, const uint8_t* pAAD, int aadLen, void* pCtx);
/* pSrc may equal pDst. A message holds at most 2^36 - 32 bytes of text (2^39 - 256 bits);
 * beyond that the call returns qelStsLengthErr and changes nothing. */
QelStatusCode qelsAES_GCMEncrypt(const uint8_t* pSrc, uint8_t* pDst, int len, void* pCtx);
QelStatusCode qelsAES_GCMDecrypt(const uint8_t* pSrc, uint8_t* pDst, int len, void* pCtx);
/* The first tagLen (1 to 16) bytes of the tag of everything given so far. */
QelStatusCode qelsAES_GCMGetTag(uint8_t* pTag, int tagLen, const void* pCtx);

/* AES-CMAC (SP 800-38B, RFC 4493) as a streaming context in caller memory. GetTag gives the tag
 * of what was taken so far and leaves the message open; Final gives it and starts a new message
 * with the same key. */
QelStatusCode qelsAES_CMACGetSize(int* pSize);
QelStatusCode qelsAES_CMACInit(const uint8_t* pKey, int keyLen, void* pCtx, int ctxSize);
QelStatusCode qelsAES_CMACUpdate(const uint8_t* pSrc, int len, void* pCtx);
QelStatusCode qelsAES_CMACGetTag(uint8_t* pTag, int tagLen, const void* pCtx);
QelStatusCode qelsAES_CMACFinal(uint8_t* pTag, int tagLen, void* pCtx);

/* AES-SIV (RFC 5297). S2V over `count` strings (the last one is treated as the final string);
 * a string of length 0 may have a null pointer; a null pKey is the all-zero key. */
QelStatusCode qelsAES_S2V_CMAC(const uint8_t* pKey, int keyLen, const uint8_t* const* pStrings,
                               const int* pLengths, int count, uint8_t* pV);
/* Both keys are keyLen (16, 24 or 32) bytes; the associated data are numAD strings. pSrc may
 * equal pDst. */
QelStatusCode qelsAES_SIVEncrypt(const uint8_t* pSrc, uint8_t* pDst, int len, uint8_t* pSIV,
                                 const uint8_t* pAuthKey, const uint8_t* pConfKey, int keyLen,
                                 const uint8_t* const* pAD, const int* pADLen, int numAD);
/* *pAuthPassed is 1 when the SIV checks out; when it does not it is 0 and the len bytes written
 * to pDst are zeros (the status is qelStsNoErr either way). */
QelStatusCode qelsAES_SIVDecrypt(const uint8_t* pSrc, uint8_t* pDst, int len, int* pAuthPassed,
                                 const uint8_t* pAuthKey, const uint8_t* pConfKey, int keyLen,
                                 const uint8_t* const* pAD, const int* pADLen, int numAD,
                                 const uint8_t* pSIV);

QEL_EXTERN_C_END

#endif
