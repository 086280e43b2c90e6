/* Discrete-logarithm schemes: domain parameters (P, R, G), their generation and validation,
 * key pairs, Diffie-Hellman and DSA.
 *
 * A DL context lives in caller memory: ask qelsDLPGetSize for the byte count for a P of up to
 * bitSizeP bits and an R of up to bitSizeR bits (bitSizeP >= 512, bitSizeR >= 160,
 * bitSizeP > bitSizeR), allocate it and lay it out with qelsDLPInit. Always pass the same
 * pointer; the context lies at that pointer rounded up to a multiple of 4. The context holds
 * one set of domain parameters: the prime P, the prime order R dividing P - 1 and a generator
 * G of the order-R subgroup, set with qelsDLPSet or qelsDLPSetDP, or generated; and one
 * stored key pair (X, Y), set with qelsDLPSetKeyPair. Operations need all three parameters.
 * A context serves one call at a time.
 *
 * DSA signing takes the signer's long-term private key as an argument and uses the stored key
 * pair as the per-signature (ephemeral) pair: the stored X is k and the stored Y is G^k mod P.
 * A fresh pair must be generated (qelsDLPGenKeyPair) and stored (qelsDLPSetKeyPair) for every
 * signature: two signatures made with one stored pair reveal the long-term private key.
 *
 * Secret values (private keys, k) are processed in constant time over the bit length of R.
 * Validation and verification return qelStsNoErr once their arguments pass and report their
 * outcome as a QelDLPResult. Values handed back in big numbers are positive and normalised. */
#ifndef QELCP_DLP_H
#define QELCP_DLP_H

#include "qelcp/core.h"
#include "qelcp/bignum.h"
#include "qelcp/prng.h"

QEL_EXTERN_C_BEGIN

typedef struct _cpDLP _cpDLP;

/* Outcome of validations and DSA verification; qelsDLGetResultString gives its text. A 32-bit
 * field (in C++ every 32-bit value is a valid object of the type). */
#ifdef __cplusplus
typedef enum : int32_t {
#else
typedef enum {
#endif
    qelDLValid = 0,
    qelDLBaseIsEven = 1,
    qelDLOrderIsEven = 2,
    qelDLInvalidBaseRange = 3,
    qelDLInvalidOrderRange = 4,
    qelDLCompositeBase = 5,
    qelDLCompositeOrder = 6,
    qelDLInvalidCofactor = 7,   /* R does not divide P - 1 */
    qelDLInvalidGenerator = 8,  /* G^R mod P is not 1 */
    qelDLInvalidPrivateKey = 9,
    qelDLInvalidPublicKey = 10,
    qelDLInvalidKeyPair = 11,
    qelDLInvalidSignature = 12
} QelDLPResult;

/* Which domain parameter qelsDLPSetDP and qelsDLPGetDP handle. */
typedef enum {
    qelDLPPrimeP = 1,
    qelDLPPrimeR = 2,
    qelDLPBaseG = 4
} QelDLPParamTag;

/* bitSizeP of 16384 or more is refused with qelStsSizeErr, like the sizes outside the rules
 * above: the context's scratch numbers hold bitSizeP + 1 bits, and a big number holds at most
 * 16384 (512 words). */
QelStatusCode qelsDLPGetSize(int bitSizeP, int bitSizeR, int* pSize);
QelStatusCode qelsDLPInit(int bitSizeP, int bitSizeR, _cpDLP* pCtx);
/* A position-independent image of the context. Neither call is told a length: Pack's pBuffer
 * must hold qelsDLPGetSize bytes for the context's bit sizes, Unpack reads a whole image and its
 * pCtx must hold qelsDLPGetSize bytes for the image's bit sizes. The two buffers either do not
 * overlap or are the same pointer (up to the rounding to a multiple of 4): the context then
 * becomes its image, or the image a context again; buffers that overlap otherwise give
 * qelStsBadArgErr and nothing is written. An image starts with the word 0x49444C50 ("PLDI" in
 * memory), not the context's id: every call but Unpack refuses it with qelStsContextMatchErr,
 * memory packed in place included. Unpack rebuilds a working context, at any address, from an
 * image that this library's calls could have made (its Montgomery constants are checked against
 * its moduli, every number and size against the context's rules); any other image gives
 * qelStsContextMatchErr and nothing is written. An unpacked context behaves as the one it was
 * packed from. */
QelStatusCode qelsDLPPack(const _cpDLP* pCtx, uint8_t* pBuffer);
QelStatusCode qelsDLPUnpack(const uint8_t* pBuffer, _cpDLP* pCtx);

/* P odd of at most bitSizeP bits' words, R odd of at most bitSizeR bits, G of at most P's
 * words (a number's zero words above its value do not count). Setting parameters clears the
 * stored key pair; setting P clears G too. */
QelStatusCode qelsDLPSet(const _cpBigNum* pP, const _cpBigNum* pR, const _cpBigNum* pG, _cpDLP* pCtx);
QelStatusCode qelsDLPGet(_cpBigNum* pP, _cpBigNum* pR, _cpBigNum* pG, const _cpDLP* pCtx);
QelStatusCode qelsDLPSetDP(const _cpBigNum* pDP, QelDLPParamTag tag, _cpDLP* pCtx);
QelStatusCode qelsDLPGetDP(_cpBigNum* pDP, QelDLPParamTag tag, const _cpDLP* pCtx);

/* Text of a result; values outside the table give "Unknown DL result". */
const char* qelsDLGetResultString(QelDLPResult code);

/* Parameter generation with SHA-1 from a seed (given, or drawn through rndFunc), nTrials
 * Miller-Rabin rounds per candidate. DSA: FIPS 186-2 (bitSizeR 160, bitSizeP 512 to 1024 in
 * steps of 64). DH: ANSI X9.42 (bitSizeR >= 160, bitSizeP a multiple of 256). The seed that gave
 * R and the counter that gave P are written when asked for. qelStsInsufficientEntropy (a
 * warning) when a search limit runs out; a failing callback's status (a positive one as
 * qelStsErr). The stored key pair is cleared. */
QelStatusCode qelsDLPGenerateDSA(const _cpBigNum* pSeedIn, int nTrials, _cpDLP* pCtx, _cpBigNum* pSeedOut,
                                 int* pCounter, QelRandomBitsFunc rndFunc, void* pRndParam);
QelStatusCode qelsDLPGenerateDH(const _cpBigNum* pSeedIn, int nTrials, _cpDLP* pCtx, _cpBigNum* pSeedOut,
                                int* pCounter, QelRandomBitsFunc rndFunc, void* pRndParam);

/* Checks of the parameters held (first defect found, or qelDLValid). A failing callback's
 * status is returned and no result written. */
QelStatusCode qelsDLPValidateDSA(int nTrials, QelDLPResult* pResult, _cpDLP* pCtx, QelRandomBitsFunc rndFunc,
                                 void* pRndParam);
QelStatusCode qelsDLPValidateDH(int nTrials, QelDLPResult* pResult, _cpDLP* pCtx, QelRandomBitsFunc rndFunc,
                                void* pRndParam);

/* Keys: 1 < X < R - 1, Y = G^X mod P. GenKeyPair draws X through rndFunc (up to 1000 draws,
 * then qelStsInsufficientEntropy; a failing callback's status is returned). SetKeyPair stores
 * either key or both (null skips one), normalised: the private key takes at most bitSizeR bits'
 * words once the zero words its size may count above its value are dropped (else
 * qelStsRangeErr), and is stored without them, a zero as positive and a sign field other than
 * qelBigNumNegative as positive. */
QelStatusCode qelsDLPGenKeyPair(_cpBigNum* pPrvKey, _cpBigNum* pPubKey, _cpDLP* pCtx, QelRandomBitsFunc rndFunc,
                                void* pRndParam);
QelStatusCode qelsDLPPublicKey(const _cpBigNum* pPrvKey, _cpBigNum* pPubKey, _cpDLP* pCtx);
/* ValidateKeyPair writes qelDLValid, then judges the private key given (a wrong id:
 * qelStsContextMatchErr; out of range: qelDLInvalidPrivateKey) before it looks at the public
 * key at all; then the public key's range and the pair. */
QelStatusCode qelsDLPValidateKeyPair(const _cpBigNum* pPrvKey, const _cpBigNum* pPubKey, QelDLPResult* pResult,
                                     _cpDLP* pCtx);
QelStatusCode qelsDLPSetKeyPair(const _cpBigNum* pPrvKey, const _cpBigNum* pPubKey, _cpDLP* pCtx);

/* pShare = pPubKey^pPrvKey mod P. The peer's key must satisfy 1 < Y < P - 1
 * (else qelStsShareKeyErr); the private key has at most bitSizeR bits. */
QelStatusCode qelsDLPSharedSecretDH(const _cpBigNum* pPrvKey, const _cpBigNum* pPubKey, _cpBigNum* pShare,
                                    _cpDLP* pCtx);

/* DSA over a digest already turned into a number (reduced modulo R here). Signing uses the
 * stored pair as (k, G^k): see above. An unusable k (0, negative, not below R) or a signature
 * component of 0 gives qelStsEphemeralKeyErr and writes nothing. Verification uses the stored
 * public key and runs its two exponentiations on up to two threads. */
QelStatusCode qelsDLPSignDSA(const _cpBigNum* pMsgDigest, const _cpBigNum* pPrvKey, _cpBigNum* pSignR,
                             _cpBigNum* pSignS, _cpDLP* pCtx);
QelStatusCode qelsDLPVerifyDSA(const _cpBigNum* pMsgDigest, const _cpBigNum* pSignR, const _cpBigNum* pSignS,
                               QelDLPResult* pResult, _cpDLP* pCtx);

QEL_EXTERN_C_END

#endif
