/* RSA encryption schemes of PKCS #1 v2.2: RSAES-OAEP (hash by id or by method record, MGF1 with
 * the same hash) and RSAES-PKCS1-v1_5. The seed and the padding string come from the caller.
 *
 * Decoding after the private operation never branches on the decrypted bytes: every check of
 * the encoded message runs over all of it and the verdicts meet in one mask, so a failure looks
 * the same whatever its cause, and the status, the length and the copy of the message are
 * chosen from that mask without a branch. Encryption and decryption wipe the whole scratch afterwards: it held the
 * message. */
#include <string.h>
#include "rsa/rsa_scheme.h"
#include "frame/constant_time.h"

/* ---- OAEP ---- */

static QelStatusCode oaepEncrypt(const uint8_t* pSrc, int srcLen, const uint8_t* pLabel, int labLen,
                                 const uint8_t* pSeed, uint8_t* pDst, const _cpRSAPublicKeyCtx* pKey,
                                 const cpRSAHash* h, uint8_t* pBuffer)
{
    const _cpRSAPublicKeyCtx* key = RSA_PUB(pKey);
    if (key->id != RSA_PUB_ID)
        return qelStsContextMatchErr;
    if (key->bitsN < 1)
        return qelStsIncompleteContextErr;
    if (srcLen < 0 || labLen < 0)
        return qelStsLengthErr;
    const int k = cpRSA_Bytes(key->bitsN), hLen = cpRSAHashLen(h);
    if (k < 2 * hLen + 2 || srcLen > k - 2 * hLen - 2)
        return qelStsLengthErr;

    uint32_t* buffer = cpAlignPtr<uint32_t>(pBuffer, 4);
    uint8_t lHash[RSA_MAX_DIGEST];
    uint8_t* seed = pDst + 1;
    uint8_t* db = pDst + 1 + hLen;
    const int dbLen = k - hLen - 1;

    /* DB = lHash || 0...0 || 0x01 || M, masked with MGF1(seed) */
    memset(pDst, 0, (size_t)k);
    cpRSADigest(h, pLabel, labLen, lHash);
    memcpy(db, lHash, (size_t)hLen);
    db[dbLen - srcLen - 1] = 0x01;
    memcpy(db + dbLen - srcLen, pSrc, (size_t)srcLen);
    uint8_t* mask = (uint8_t*)buffer;
    cpRSAMaskXor(h, pSeed, hLen, db, dbLen, mask);
    memcpy(seed, pSeed, (size_t)hLen);
    cpRSAMaskXor(h, db, dbLen, seed, hLen, mask);

    _cpBigNum X;
    uint32_t* scratch = cpRSA_LayNumber(&X, buffer, cpRSA_Words(key->bitsN));
    cpRSA_FromOctets(&X, pDst, k); /* EM[0] = 0: below N */
    gsRSApub_cipher(&X, &X, key, scratch);
    cpRSA_ToOctets(pDst, k, &X);
    cpCtWipe(buffer, (size_t)cpRSA_PublicBufferBytes(key) - 3);
    return qelStsNoErr;
}

/* How a scheme decodes EM (k bytes, with k more bytes of room after it): the constant-time mask
 * of a well-formed message and where the message starts. */
typedef uint32_t (*DecodeFn)(uint8_t* em, int k, const void* ctx, uint32_t* pMsgIndex);

/* The private operation on a k-byte ciphertext and the decoding of its EM, in which a message
 * never starts before `firstMsgIndex`. A ciphertext not below N or a malformed EM gives
 * `failure`, with length 0 and nothing copied; otherwise the message and its length.
 *
 * EM and everything found in it are secret until the status: EM is written over the full k
 * bytes, the message is moved to where the longest one starts, and each of the k -
 * firstMsgIndex bytes of the destination (the room the caller gives) gets a message byte or its
 * own value back, so that neither where the message starts nor whether the decoding failed
 * steers a branch or an address. The whole scratch is wiped: it held the message. */
static QelStatusCode decryptAndDecode(const uint8_t* pSrc, uint8_t* pDst, int* pDstLen,
                                      const _cpRSAPrivateKeyCtx* key, uint8_t* pBuffer, QelStatusCode failure,
                                      int firstMsgIndex, DecodeFn decode, const void* ctx)
{
    const int k = cpRSA_Bytes(key->bitsN), nsN = cpRSA_Words(key->bitsN);
    *pDstLen = 0;
    uint32_t* buffer = cpAlignPtr<uint32_t>(pBuffer, 4);
    _cpBigNum X;
    uint32_t* scratch = cpRSA_LayNumber(&X, buffer, nsN);
    cpRSA_FromOctets(&X, pSrc, k);
    if (!cpRSA_BelowModulus(&X, key->pMontN))
        return failure;
    gsRSAprv_cipher_any(&X, &X, key, scratch);
    /* EM after the number, where the cipher's scratch was; the cipher wrote at least nsN words */
    uint8_t* em = (uint8_t*)scratch;
    cpCtWordsToOctets(em, k, X.number, nsN);
    uint32_t msgIndex = 0;
    const uint32_t good = decode(em, k, ctx, &msgIndex);

    const int room = k - firstMsgIndex;
    uint8_t* msg = em + firstMsgIndex;
    const uint32_t mLen = cpCtSelect32(good, (uint32_t)k - msgIndex, 0);
    cpCtShiftDownBytes(msg, (size_t)room, cpCtSelect32(good, msgIndex - (uint32_t)firstMsgIndex, 0));
    for (int i = 0; i < room; i++) /* the barrier keeps i - mLen from becoming an address */
        pDst[i] = cpCtSelect8(cpCtMaskLt32(cpCtBarrier32((uint32_t)i), mLen), msg[i], pDst[i]);
    *pDstLen = (int)mLen;
    const QelStatusCode sts = (QelStatusCode)cpCtSelect32(good, (uint32_t)qelStsNoErr, (uint32_t)failure);
    cpCtWipe(buffer, (size_t)cpRSA_PrivateBufferBytes(key) - 3);
    return sts;
}

uint32_t cpRSA_OaepDecode(uint8_t* em, int k, const uint8_t* lHash, const cpRSAHash* h, uint32_t* pMsgIndex)
{
    const int hLen = cpRSAHashLen(h), dbLen = k - hLen - 1;
    uint8_t* seed = em + 1;
    uint8_t* db = em + 1 + hLen;
    uint8_t* mask = em + k;
    cpRSAMaskXor(h, db, dbLen, seed, hLen, mask);
    cpRSAMaskXor(h, seed, hLen, db, dbLen, mask);

    /* EM[0] = 0, lHash' = lHash, then zero bytes up to a 0x01: all read, one verdict */
    uint32_t good = cpCtMaskZero32(em[0]) & cpCtEqualBytes(db, lHash, (size_t)hLen);
    uint32_t found = 0, sepIndex = 0;
    for (int i = hLen; i < dbLen; i++) {
        const uint32_t nonZero = cpCtMaskNonZero32(db[i]);
        const uint32_t first = ~found & nonZero;
        good &= ~first | cpCtMaskEq32(db[i], 1);
        sepIndex = cpCtSelect32(first, (uint32_t)i, sepIndex);
        found |= nonZero;
    }
    *pMsgIndex = sepIndex + 2 + (uint32_t)hLen;
    return good & found;
}

namespace {

typedef struct {
    const cpRSAHash* h;
    uint8_t lHash[RSA_MAX_DIGEST];
} OaepLabel;

}  // namespace

static uint32_t oaepDecode(uint8_t* em, int k, const void* ctx, uint32_t* pMsgIndex)
{
    const OaepLabel* label = (const OaepLabel*)ctx;
    return cpRSA_OaepDecode(em, k, label->lHash, label->h, pMsgIndex);
}

static QelStatusCode oaepDecrypt(const uint8_t* pSrc, const uint8_t* pLabel, int labLen, uint8_t* pDst,
                                 int* pDstLen, const _cpRSAPrivateKeyCtx* pKey, const cpRSAHash* h,
                                 uint8_t* pBuffer)
{
    const _cpRSAPrivateKeyCtx* key = RSA_PRV(pKey);
    if (key->id != RSA_PRV1_ID && key->id != RSA_PRV2_ID)
        return qelStsContextMatchErr;
    if (key->bitsN < 1)
        return qelStsIncompleteContextErr;
    if (labLen < 0)
        return qelStsLengthErr;
    const int k = cpRSA_Bytes(key->bitsN), hLen = cpRSAHashLen(h);
    if (k < 2 * hLen + 2)
        return qelStsLengthErr;

    OaepLabel label;
    label.h = h;
    cpRSADigest(h, pLabel, labLen, label.lHash);
    return decryptAndDecode(pSrc, pDst, pDstLen, key, pBuffer, qelStsUnderRunErr, 2 * hLen + 2, oaepDecode, &label);
}

/* The argument checks both forms share, in their order: an id is checked before the pointers,
 * a record after them. */
static QelStatusCode oaepEncryptArgs(const uint8_t* pSrc, int srcLen, const uint8_t* pLabel, int labLen,
                                     const uint8_t* pSeed, uint8_t* pDst, const _cpRSAPublicKeyCtx* pKey,
                                     const cpRSAHashName* name, uint8_t* pBuffer)
{
    cpRSAHash h;
    const bool known = cpRSAHashResolve(name, &h);
    if (!name->byMethod && !known)
        return qelStsNotSupportedModeErr;
    if (!pSrc || !pDst || !pSeed || cpRSAHashMissing(name) || !pKey || !pBuffer || (!pLabel && labLen))
        return qelStsNullPtrErr;
    if (!known)
        return qelStsNotSupportedModeErr;
    return oaepEncrypt(pSrc, srcLen, pLabel, labLen, pSeed, pDst, pKey, &h, pBuffer);
}

static QelStatusCode oaepDecryptArgs(const uint8_t* pSrc, const uint8_t* pLabel, int labLen, uint8_t* pDst,
                                     int* pDstLen, const _cpRSAPrivateKeyCtx* pKey, const cpRSAHashName* name,
                                     uint8_t* pBuffer)
{
    cpRSAHash h;
    const bool known = cpRSAHashResolve(name, &h);
    if (!name->byMethod && !known)
        return qelStsNotSupportedModeErr;
    if (!pSrc || !pDst || !pDstLen || cpRSAHashMissing(name) || !pKey || !pBuffer || (!pLabel && labLen))
        return qelStsNullPtrErr;
    if (!known)
        return qelStsNotSupportedModeErr;
    return oaepDecrypt(pSrc, pLabel, labLen, pDst, pDstLen, pKey, &h, pBuffer);
}

QelStatusCode qelsRSAEncrypt_OAEP(const uint8_t* pSrc, int srcLen, const uint8_t* pLabel, int labLen,
                                  const uint8_t* pSeed, uint8_t* pDst, const _cpRSAPublicKeyCtx* pKey,
                                  QelHashAlgorithm hashAlg, uint8_t* pBuffer)
{
    const cpRSAHashName name = cpRSAHashNameId(hashAlg);
    return oaepEncryptArgs(pSrc, srcLen, pLabel, labLen, pSeed, pDst, pKey, &name, pBuffer);
}

QelStatusCode qelsRSAEncrypt_OAEP_rmf(const uint8_t* pSrc, int srcLen, const uint8_t* pLabel, int labLen,
                                      const uint8_t* pSeed, uint8_t* pDst, const _cpRSAPublicKeyCtx* pKey,
                                      const _cpHashMethodRecord* pMethod, uint8_t* pBuffer)
{
    const cpRSAHashName name = cpRSAHashNameRecord(pMethod);
    return oaepEncryptArgs(pSrc, srcLen, pLabel, labLen, pSeed, pDst, pKey, &name, pBuffer);
}

QelStatusCode qelsRSADecrypt_OAEP(const uint8_t* pSrc, const uint8_t* pLabel, int labLen, uint8_t* pDst,
                                  int* pDstLen, const _cpRSAPrivateKeyCtx* pKey, QelHashAlgorithm hashAlg,
                                  uint8_t* pBuffer)
{
    const cpRSAHashName name = cpRSAHashNameId(hashAlg);
    return oaepDecryptArgs(pSrc, pLabel, labLen, pDst, pDstLen, pKey, &name, pBuffer);
}

QelStatusCode qelsRSADecrypt_OAEP_rmf(const uint8_t* pSrc, const uint8_t* pLabel, int labLen, uint8_t* pDst,
                                      int* pDstLen, const _cpRSAPrivateKeyCtx* pKey,
                                      const _cpHashMethodRecord* pMethod, uint8_t* pBuffer)
{
    const cpRSAHashName name = cpRSAHashNameRecord(pMethod);
    return oaepDecryptArgs(pSrc, pLabel, labLen, pDst, pDstLen, pKey, &name, pBuffer);
}

/* ---- PKCS #1 v1.5 ---- */

QelStatusCode qelsRSAEncrypt_PKCSv15(const uint8_t* pSrc, int srcLen, const uint8_t* pRndPS, uint8_t* pDst,
                                     const _cpRSAPublicKeyCtx* pKey, uint8_t* pBuffer)
{
    if (!pKey || !pBuffer)
        return qelStsNullPtrErr;
    const _cpRSAPublicKeyCtx* key = RSA_PUB(pKey);
    if (key->id != RSA_PUB_ID)
        return qelStsContextMatchErr;
    if (key->bitsN < 1)
        return qelStsIncompleteContextErr;
    if (!pSrc || !pDst)
        return qelStsNullPtrErr;
    if (srcLen < 0)
        return qelStsLengthErr;
    const int k = cpRSA_Bytes(key->bitsN);
    if (srcLen > k - 11)
        return qelStsSizeErr;

    /* EM = 0x00 0x02 PS 0x00 M, built after the number's words */
    uint32_t* buffer = cpAlignPtr<uint32_t>(pBuffer, 4);
    _cpBigNum X;
    uint32_t* scratch = cpRSA_LayNumber(&X, buffer, cpRSA_Words(key->bitsN));
    uint8_t* em = (uint8_t*)scratch;
    const int psLen = k - srcLen - 3;
    em[0] = 0x00;
    em[1] = 0x02;
    if (pRndPS)
        memcpy(em + 2, pRndPS, (size_t)psLen);
    else
        memset(em + 2, 0xFF, (size_t)psLen);
    em[2 + psLen] = 0x00;
    memcpy(em + 3 + psLen, pSrc, (size_t)srcLen);
    cpRSA_FromOctets(&X, em, k);
    gsRSApub_cipher(&X, &X, key, scratch);
    cpRSA_ToOctets(pDst, k, &X);
    cpCtWipe(buffer, (size_t)cpRSA_PublicBufferBytes(key) - 3);
    return qelStsNoErr;
}

uint32_t cpRSA_Pkcs15Decode(const uint8_t* em, int k, uint32_t* pMsgIndex)
{
    /* the first zero byte from EM[2] on, with at least 8 bytes of padding before it */
    uint32_t found = 0, zeroIndex = 0;
    for (int i = 2; i < k; i++) {
        const uint32_t isZero = cpCtMaskZero32(em[i]);
        zeroIndex = cpCtSelect32(~found & isZero, (uint32_t)i, zeroIndex);
        found |= isZero;
    }
    *pMsgIndex = zeroIndex + 1;
    return cpCtMaskZero32(em[0]) & cpCtMaskEq32(em[1], 2) & found & ~cpCtMaskLt32(zeroIndex, 2 + 8);
}

static uint32_t pkcs15Decode(uint8_t* em, int k, const void*, uint32_t* pMsgIndex)
{
    return cpRSA_Pkcs15Decode(em, k, pMsgIndex);
}

QelStatusCode qelsRSADecrypt_PKCSv15(const uint8_t* pSrc, uint8_t* pDst, int* pDstLen,
                                     const _cpRSAPrivateKeyCtx* pKey, uint8_t* pBuffer)
{
    if (!pKey || !pBuffer)
        return qelStsNullPtrErr;
    const _cpRSAPrivateKeyCtx* key = RSA_PRV(pKey);
    if (key->id != RSA_PRV1_ID && key->id != RSA_PRV2_ID)
        return qelStsContextMatchErr;
    if (key->bitsN < 1)
        return qelStsIncompleteContextErr;
    if (!pSrc || !pDst || !pDstLen)
        return qelStsNullPtrErr;
    if (key->bitsN < 88)
        return qelStsSizeErr;

    return decryptAndDecode(pSrc, pDst, pDstLen, key, pBuffer, qelStsPaddingErr, 11, pkcs15Decode, NULL);
}
