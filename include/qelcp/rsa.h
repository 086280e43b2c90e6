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
#include "qelcp/hash.h"
#include "qelcp/prime.h"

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

/* Scratch bytes of every call that takes a buffer with the key: the public size for
 * encryption and verification, the private size for decryption and signing (the check of a
 * signature against the public key included), and a type 2 key's for GenerateKeys and
 * ValidateKeys. A public and a type 1 key must be set and get the size for the N set now: ask
 * again after setting a longer one. A type 2 key gets the size for the largest key it can
 * hold: Init's factor sizes until a key is set, the set factors' sizes after (the limits of
 * every later Set and generation). */
QelStatusCode qelsRSA_GetBufferSizePublicKey(int* pSize, const _cpRSAPublicKeyCtx* pKey);
QelStatusCode qelsRSA_GetBufferSizePrivateKey(int* pSize, const _cpRSAPrivateKeyCtx* pKey);

/* Y = X^e mod N and Y = X^d mod N, 0 <= X < N; Y's room at least ceil(bits(N)/32) words. Y may
 * be X. */
QelStatusCode qelsRSA_Encrypt(const _cpBigNum* pX, _cpBigNum* pY, const _cpRSAPublicKeyCtx* pKey,
                              uint8_t* pBuffer);
QelStatusCode qelsRSA_Decrypt(const _cpBigNum* pX, _cpBigNum* pY, const _cpRSAPrivateKeyCtx* pKey,
                              uint8_t* pBuffer);

/* ---- key generation and validation ----
 *
 * GenerateKeys draws two primes of the factor sizes the type 2 key was laid out for (or last
 * set with), with nTrials Miller-Rabin rounds each (0 or less: a default by size), and fills
 * the type 2 key; pModulus (N), pPublicExp (a copy of e, pSrcPublicExp: odd, at least 3) and
 * pPrivateExp (d, optional) receive what a public and a type 1 key are set from. N exceeds e:
 * an e longer than N, or not below the product of the largest numbers of the two factor sizes,
 * gives qelStsSizeErr before anything is drawn (the copy of e already written); for an e as
 * long as N, factors that give N not above it are drawn again like any other rejected
 * candidate. qelStsInsufficientEntropy (a warning) when no factor was found within 5 times its
 * bit size of candidates; qelStsErr when the callback failed while a candidate was drawn. A
 * callback that fails while a Miller-Rabin witness is drawn only rejects that candidate. On
 * both failures the key is left unset.
 * pPrimeGen is not used (it may be null).
 *
 * ValidateKeys writes qelIsValid, qelIsInvalid, or qelIsComposite (a factor is not prime) for a
 * public key, a type 2 key and optionally a type 1 key of one RSA key. The buffer is the one
 * the type 2 key's private operations take. A failing callback's status is returned (a
 * positive one as qelStsErr) and no verdict is written. */
QelStatusCode qelsRSA_GenerateKeys(const _cpBigNum* pSrcPublicExp, _cpBigNum* pModulus, _cpBigNum* pPublicExp,
                                   _cpBigNum* pPrivateExp, _cpRSAPrivateKeyCtx* pPrivateKeyType2,
                                   uint8_t* pBuffer, int nTrials, _cpPrime* pPrimeGen,
                                   QelRandomBitsFunc rndFunc, void* pRndParam);
QelStatusCode qelsRSA_ValidateKeys(QelCheckVerdict* pResult, const _cpRSAPublicKeyCtx* pPublicKey,
                                   const _cpRSAPrivateKeyCtx* pPrivateKeyType2,
                                   const _cpRSAPrivateKeyCtx* pPrivateKeyType1, uint8_t* pBuffer, int nTrials,
                                   _cpPrime* pPrimeGen, QelRandomBitsFunc rndFunc, void* pRndParam);

/* ---- encryption schemes (PKCS #1 v2.2) ----
 *
 * The seed of OAEP (hash size bytes) and the padding string of v1.5 (k - srcLen - 3 non-zero
 * bytes; null pads with 0xFF) come from the caller; k is the byte size of N. Ciphertexts have
 * k bytes. The destination of an encryption must not overlap the other inputs. Decryption
 * writes the message and its length; a ciphertext that does not decode gives
 * qelStsUnderRunErr (OAEP) or qelStsPaddingErr (v1.5) with length 0 and nothing copied. The
 * buffer is the one the key's own operations take. */
QelStatusCode qelsRSAEncrypt_OAEP(const uint8_t* pSrc, int srcLen, const uint8_t* pLabel, int labLen,
                                  const uint8_t* pSeed, uint8_t* pDst, const _cpRSAPublicKeyCtx* pKey,
                                  QelHashAlgorithm hashAlg, uint8_t* pBuffer);
QelStatusCode qelsRSAEncrypt_OAEP_rmf(const uint8_t* pSrc, int srcLen, const uint8_t* pLabel, int labLen,
                                      const uint8_t* pSeed, uint8_t* pDst, const _cpRSAPublicKeyCtx* pKey,
                                      const _cpHashMethodRecord* pMethod, uint8_t* pBuffer);
QelStatusCode qelsRSADecrypt_OAEP(const uint8_t* pSrc, const uint8_t* pLabel, int labLen, uint8_t* pDst,
                                  int* pDstLen, const _cpRSAPrivateKeyCtx* pKey, QelHashAlgorithm hashAlg,
                                  uint8_t* pBuffer);
QelStatusCode qelsRSADecrypt_OAEP_rmf(const uint8_t* pSrc, const uint8_t* pLabel, int labLen, uint8_t* pDst,
                                      int* pDstLen, const _cpRSAPrivateKeyCtx* pKey,
                                      const _cpHashMethodRecord* pMethod, uint8_t* pBuffer);
QelStatusCode qelsRSAEncrypt_PKCSv15(const uint8_t* pSrc, int srcLen, const uint8_t* pRndPS, uint8_t* pDst,
                                     const _cpRSAPublicKeyCtx* pKey, uint8_t* pBuffer);
QelStatusCode qelsRSADecrypt_PKCSv15(const uint8_t* pSrc, uint8_t* pDst, int* pDstLen,
                                     const _cpRSAPrivateKeyCtx* pKey, uint8_t* pBuffer);

/* ---- signatures (PKCS #1 v2.2) ----
 *
 * Signatures have k bytes. Signing with the public key given checks the result with it and, on
 * a mismatch, leaves k zero bytes (v1.5: qelStsSizeErr, PSS: qelStsErr). Verification returns
 * qelStsNoErr once its arguments pass and reports the outcome in *pIsValid (1 or 0). PSS takes
 * the salt from the caller; the verifier accepts any salt length. v1.5 refuses SM3. */
QelStatusCode qelsRSASign_PKCS1v15(const uint8_t* pMsg, int msgLen, uint8_t* pSign,
                                   const _cpRSAPrivateKeyCtx* pPrvKey, const _cpRSAPublicKeyCtx* pPubKey,
                                   QelHashAlgorithm hashAlg, uint8_t* pBuffer);
QelStatusCode qelsRSASign_PKCS1v15_rmf(const uint8_t* pMsg, int msgLen, uint8_t* pSign,
                                       const _cpRSAPrivateKeyCtx* pPrvKey, const _cpRSAPublicKeyCtx* pPubKey,
                                       const _cpHashMethodRecord* pMethod, uint8_t* pBuffer);
QelStatusCode qelsRSAVerify_PKCS1v15(const uint8_t* pMsg, int msgLen, const uint8_t* pSign, int* pIsValid,
                                     const _cpRSAPublicKeyCtx* pKey, QelHashAlgorithm hashAlg, uint8_t* pBuffer);
QelStatusCode qelsRSAVerify_PKCS1v15_rmf(const uint8_t* pMsg, int msgLen, const uint8_t* pSign, int* pIsValid,
                                         const _cpRSAPublicKeyCtx* pKey, const _cpHashMethodRecord* pMethod,
                                         uint8_t* pBuffer);
QelStatusCode qelsRSASign_PSS(const uint8_t* pMsg, int msgLen, const uint8_t* pSalt, int saltLen, uint8_t* pSign,
                              const _cpRSAPrivateKeyCtx* pPrvKey, const _cpRSAPublicKeyCtx* pPubKey,
                              QelHashAlgorithm hashAlg, uint8_t* pBuffer);
QelStatusCode qelsRSASign_PSS_rmf(const uint8_t* pMsg, int msgLen, const uint8_t* pSalt, int saltLen,
                                  uint8_t* pSign, const _cpRSAPrivateKeyCtx* pPrvKey,
                                  const _cpRSAPublicKeyCtx* pPubKey, const _cpHashMethodRecord* pMethod,
                                  uint8_t* pBuffer);
QelStatusCode qelsRSAVerify_PSS(const uint8_t* pMsg, int msgLen, const uint8_t* pSign, int* pIsValid,
                                const _cpRSAPublicKeyCtx* pKey, QelHashAlgorithm hashAlg, uint8_t* pBuffer);
QelStatusCode qelsRSAVerify_PSS_rmf(const uint8_t* pMsg, int msgLen, const uint8_t* pSign, int* pIsValid,
                                    const _cpRSAPublicKeyCtx* pKey, const _cpHashMethodRecord* pMethod,
                                    uint8_t* pBuffer);

QEL_EXTERN_C_END

#endif
