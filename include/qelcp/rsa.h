/* RSA keys and the RSA primitives (RSAEP and RSADP).
 *
 * Keys live in caller memory, like every context of the library: ask the kind's GetSize for the
 * byte count, allocate it, lay the key out with Init for its maximum bit sizes and load it with
 * Set (again whenever the key changes). Always pass the same pointer; the key lies at that
 * pointer rounded up to a multiple of 4.
 *
 *   public key          (N, e)
 *   private key type 1  (N, d)
 *   private key type 2  (P, Q, dP, dQ, qInv), used with the Chinese remainder theorem
 *
 * Encrypt and Decrypt need a scratch buffer of the size the GetBufferSize functions give. The
 * private operations are constant time in the exponent and in the exponentiated residues. A key
 * and a buffer serve one thread at a time. */
#ifndef QELCP_RSA_H
#define QELCP_RSA_H

#include "qelcp/core.h"
#include "qelcp/bignum.h"

QEL_EXTERN_C_BEGIN

typedef struct _cpRSAPublicKeyCtx _cpRSAPublicKeyCtx;
typedef struct _cpRSAPrivateKeyCtx _cpRSAPrivateKeyCtx;

/* Sizes in bytes. maxBitsN: 8 to 8192; the exponent's maximum 1 to maxBitsN. Type 2: maxP >=
 * maxQ >= 1, maxP + maxQ from 8 to 8192. */
QelStatusCode qelsRSA_GetSizePublicKey(int maxBitsN, int maxBitsE, int* pSize);
QelStatusCode qelsRSA_GetSizePrivateKeyType1(int maxBitsN, int maxBitsD, int* pSize);
QelStatusCode qelsRSA_GetSizePrivateKeyType2(int maxBitsP, int maxBitsQ, int* pSize);

QelStatusCode qelsRSA_InitPublicKey(int maxBitsN, int maxBitsE, _cpRSAPublicKeyCtx* pKey, int ctxSize);
QelStatusCode qelsRSA_InitPrivateKeyType1(int maxBitsN, int maxBitsD, _cpRSAPrivateKeyCtx* pKey, int ctxSize);
QelStatusCode qelsRSA_InitPrivateKeyType2(int maxBitsP, int maxBitsQ, _cpRSAPrivateKeyCtx* pKey, int ctxSize);

/* N (and P, Q) odd; every value positive and within the key's sizes. A type 2 key keeps the
 * factor sizes of its last Set as the limits of the next one. */
QelStatusCode qelsRSA_SetPublicKey(const _cpBigNum* pN, const _cpBigNum* pE, _cpRSAPublicKeyCtx* pKey);
QelStatusCode qelsRSA_SetPrivateKeyType1(const _cpBigNum* pN, const _cpBigNum* pD, _cpRSAPrivateKeyCtx* pKey);
QelStatusCode qelsRSA_SetPrivateKeyType2(const _cpBigNum* pP, const _cpBigNum* pQ, const _cpBigNum* pDp,
                                         const _cpBigNum* pDq, const _cpBigNum* pQinv,
                                         _cpRSAPrivateKeyCtx* pKey);

/* Every output is optional (null skips it). */
QelStatusCode qelsRSA_GetPublicKey(_cpBigNum* pN, _cpBigNum* pE, const _cpRSAPublicKeyCtx* pKey);
QelStatusCode qelsRSA_GetPrivateKeyType1(_cpBigNum* pN, _cpBigNum* pD, const _cpRSAPrivateKeyCtx* pKey);
QelStatusCode qelsRSA_GetPrivateKeyType2(_cpBigNum* pP, _cpBigNum* pQ, _cpBigNum* pDp, _cpBigNum* pDq,
                                         _cpBigNum* pQinv, const _cpRSAPrivateKeyCtx* pKey);

/* Scratch bytes of Encrypt and Decrypt. A type 2 key that is not set yet gets the size for the
 * largest key it can hold. */
QelStatusCode qelsRSA_GetBufferSizePublicKey(int* pSize, const _cpRSAPublicKeyCtx* pKey);
QelStatusCode qelsRSA_GetBufferSizePrivateKey(int* pSize, const _cpRSAPrivateKeyCtx* pKey);

/* Y = X^e mod N and Y = X^d mod N, 0 <= X < N; Y's room at least ceil(bits(N)/32) words. Y may
 * be X. */
QelStatusCode qelsRSA_Encrypt(const _cpBigNum* pX, _cpBigNum* pY, const _cpRSAPublicKeyCtx* pKey,
                              uint8_t* pBuffer);
QelStatusCode qelsRSA_Decrypt(const _cpBigNum* pX, _cpBigNum* pY, const _cpRSAPrivateKeyCtx* pKey,
                              uint8_t* pBuffer);

QEL_EXTERN_C_END

#endif
