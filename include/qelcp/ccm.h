/* CCM (SP 800-38C) for AES and SMS4 as a streaming context. Calls: Init; MessageLen and TagLen
 * (either order); Start with the nonce and all of the AAD; Encrypt or Decrypt in pieces of any
 * size; GetTag. Decryption does not check the tag: compare the GetTag output with the tag
 * received, in constant time.
 *
 * Init clears the record: Start, Encrypt, Decrypt and GetTag answer qelStsIncompleteContextErr
 * until the message and tag lengths have been set, and Encrypt, Decrypt and GetTag until Start
 * has run after the last change of either length. Start refuses (qelStsLengthErr) a message
 * length that does not fit the length field of its nonce (15 - nonce length bytes). The two
 * families share the record's id but not their key contexts: each answers
 * qelStsContextMatchErr to the other's record. */
#ifndef QELCP_CCM_H
#define QELCP_CCM_H

#include "qelcp/core.h"

QEL_EXTERN_C_BEGIN

typedef struct _cpAesCcmCtx QelsAES_CCMState;
typedef struct _cpSms4CcmCtx QelsSMS4_CCMState;

/* AES-CCM: keyLen 16, 24 or 32. */
QelStatusCode qelsAES_CCMGetSize(int* pSize);
QelStatusCode qelsAES_CCMInit(const uint8_t* pKey, int keyLen, QelsAES_CCMState* pState, int ctxSize);
QelStatusCode qelsAES_CCMMessageLen(uint64_t msgLen, QelsAES_CCMState* pState);
/* 4 to 16, even. */
QelStatusCode qelsAES_CCMTagLen(int tagLen, QelsAES_CCMState* pState);
/* Nonce of 7 to 13 bytes. */
QelStatusCode qelsAES_CCMStart(const uint8_t* pIV, int ivLen, const uint8_t* pAD, int adLen,
                               QelsAES_CCMState* pState);
QelStatusCode qelsAES_CCMEncrypt(const uint8_t* pSrc, uint8_t* pDst, int len, QelsAES_CCMState* pState);
QelStatusCode qelsAES_CCMDecrypt(const uint8_t* pSrc, uint8_t* pDst, int len, QelsAES_CCMState* pState);
/* The first tagLen bytes (1 up to the set tag length) of the tag of the text processed so far. */
QelStatusCode qelsAES_CCMGetTag(uint8_t* pTag, int tagLen, const QelsAES_CCMState* pState);

/* SMS4-CCM: keyLen at least 16, the first 16 bytes used. */
QelStatusCode qelsSMS4_CCMGetSize(int* pSize);
QelStatusCode qelsSMS4_CCMInit(const uint8_t* pKey, int keyLen, QelsSMS4_CCMState* pState, int ctxSize);
QelStatusCode qelsSMS4_CCMMessageLen(uint64_t msgLen, QelsSMS4_CCMState* pState);
QelStatusCode qelsSMS4_CCMTagLen(int tagLen, QelsSMS4_CCMState* pState);
QelStatusCode qelsSMS4_CCMStart(const uint8_t* pIV, int ivLen, const uint8_t* pAD, int adLen,
                                QelsSMS4_CCMState* pState);
QelStatusCode qelsSMS4_CCMEncrypt(const uint8_t* pSrc, uint8_t* pDst, int len, QelsSMS4_CCMState* pState);
QelStatusCode qelsSMS4_CCMDecrypt(const uint8_t* pSrc, uint8_t* pDst, int len, QelsSMS4_CCMState* pState);
QelStatusCode qelsSMS4_CCMGetTag(uint8_t* pTag, int tagLen, const QelsSMS4_CCMState* pState);

QEL_EXTERN_C_END

#endif
