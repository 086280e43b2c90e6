/* RSA signatures of PKCS #1 v2.2: RSASSA-PKCS1-v1_5 and RSASSA-PSS (MGF1 with the message's
 * hash), each with the hash named by id or by method record. Signing is deterministic (PSS
 * takes its salt from the caller) and, given the public key, checks its own result.
 *
 * Scratch (words from the buffer rounded up to 4): the number being signed or verified (nsN + 2
 * words), then the scratch of the RSA cipher. The check of a signature lays two more numbers of
 * nsN + 2 words and the public exponentiation over N where the private cipher's scratch was:
 * the private key's size counts them, N's public engine being of the other family than the
 * factors' when they are below 256 bits and N is not (rsa_prim.cpp). */
#include <string.h>
#include "rsa/rsa_scheme.h"
#include "frame/constant_time_words.h"

/* DER prefixes of DigestInfo by algorithm id (RFC 8017, 9.2, note 1); SM3 has none. */
static const uint8_t prefixSHA1[] = {0x30, 0x21, 0x30, 0x09, 0x06, 0x05, 0x2b, 0x0e, 0x03, 0x02, 0x1a, 0x05, 0x00,
                                     0x04, 0x14};
#define SHA2_PREFIX(total, last, len)                                                                            \
    {0x30, total, 0x30, 0x0d, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, last, 0x05, 0x00, 0x04, \
     len}
static const uint8_t prefixSHA256[] = SHA2_PREFIX(0x31, 0x01, 0x20);
static const uint8_t prefixSHA224[] = SHA2_PREFIX(0x2d, 0x04, 0x1c);
static const uint8_t prefixSHA512[] = SHA2_PREFIX(0x51, 0x03, 0x40);
static const uint8_t prefixSHA384[] = SHA2_PREFIX(0x41, 0x02, 0x30);
static const uint8_t prefixSHA512_224[] = SHA2_PREFIX(0x2d, 0x05, 0x1c);
static const uint8_t prefixSHA512_256[] = SHA2_PREFIX(0x31, 0x06, 0x20);
static const uint8_t prefixMD5[] = {0x30, 0x20, 0x30, 0x0c, 0x06, 0x08, 0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x02,
                                    0x05, 0x05, 0x00, 0x04, 0x10};

static const struct {
    const uint8_t* prefix;
    int32_t len;
} pksc15_salt[qelHashAlgorithm_Count] = {
    {NULL, 0},
    {prefixSHA1, sizeof prefixSHA1},
    {prefixSHA256, sizeof prefixSHA256},
    {prefixSHA224, sizeof prefixSHA224},
    {prefixSHA512, sizeof prefixSHA512},
    {prefixSHA384, sizeof prefixSHA384},
    {prefixMD5, sizeof prefixMD5},
    {NULL, 0}, /* SM3 */
    {prefixSHA512_224, sizeof prefixSHA512_224},
    {prefixSHA512_256, sizeof prefixSHA512_256},
};

/* ---- shared steps ---- */

/* Signs the emLen-byte encoded message at the start of pSign: pSign = EM^d as k bytes. With a
 * public key the result is raised back and must give EM; otherwise pSign is zeroed. Returns the
 * mask of success. The scratch is sized for the private key's N: a public key with a modulus of
 * another size belongs to another key and fails the check before anything is computed. Until
 * the check has passed the signature is a secret: it is read over N's words, compared by mask
 * and written or zeroed by mask. */
static uint32_t signEncoded(uint8_t* pSign, int emLen, const _cpRSAPrivateKeyCtx* key, const _cpRSAPublicKeyCtx* pub,
                            uint32_t* buffer)
{
    const int k = cpRSA_Bytes(key->bitsN), nsN = cpRSA_Words(key->bitsN);
    if (pub && pub->bitsN != key->bitsN) {
        memset(pSign, 0, (size_t)k);
        return 0;
    }
    _cpBigNum Y;
    uint32_t* scratch = cpRSA_LayNumber(&Y, buffer, nsN);
    cpRSA_FromOctets(&Y, pSign, emLen);
    gsRSAprv_cipher_any(&Y, &Y, key, scratch);
    Y.size = nsN; /* Y < N: zero above its length */

    uint32_t ok = ~0u;
    if (pub) {
        /* the cipher's scratch is free again: the check's numbers go there */
        _cpBigNum Z, X;
        uint32_t* p = cpRSA_LayNumber(&Z, scratch, nsN);
        p = cpRSA_LayNumber(&X, p, nsN);
        memset(X.number, 0, 4 * (size_t)nsN);
        cpRSA_FromOctets(&X, pSign, emLen);
        gsRSApub_cipher(&Z, &Y, pub, p);
        ok = cpCtEqualWords(Z.number, X.number, nsN);
    }
    cpCtWordsToOctets(pSign, k, Y.number, nsN);
    for (int i = 0; i < k; i++)
        pSign[i] &= (uint8_t)ok;
    cpCtWipe(buffer, 4 * (size_t)(nsN + 2));
    return ok;
}

/* The public operation on a k-byte signature into bytes at *pEM (k bytes, in the scratch);
 * false when the signature is not below N. */
static bool openSignature(const uint8_t* pSign, const _cpRSAPublicKeyCtx* key, uint32_t* buffer, uint8_t** pEM)
{
    const int k = cpRSA_Bytes(key->bitsN), nsN = cpRSA_Words(key->bitsN);
    _cpBigNum X;
    uint32_t* em = cpRSA_LayNumber(&X, buffer, nsN);
    uint32_t* scratch = em + nsN + 2;
    cpRSA_FromOctets(&X, pSign, k);
    if (!cpRSA_BelowModulus(&X, key->pMontN))
        return false;
    gsRSApub_cipher(&X, &X, key, scratch);
    *pEM = (uint8_t*)em;
    cpRSA_ToOctets(*pEM, k, &X);
    return true;
}

/* Checks of the optional public key of a signing. */
static QelStatusCode checkOptionalPublicKey(const _cpRSAPublicKeyCtx* pPubKey)
{
    return pPubKey ? cpRSA_CheckPublicKey(pPubKey) : qelStsNoErr;
}

/* ---- PKCS #1 v1.5 ---- */

/* EM = 0x00 0x01 FF...FF 0x00 prefix digest, k bytes at pEM (k >= prefixLen + digestLen + 11). */
static void encodePKCS15(uint8_t* pEM, int k, const uint8_t* digest, int digestLen, const uint8_t* prefix,
                         int prefixLen)
{
    memset(pEM, 0xFF, (size_t)k);
    pEM[0] = 0x00;
    pEM[1] = 0x01;
    pEM[k - prefixLen - digestLen - 1] = 0x00;
    memcpy(pEM + k - prefixLen - digestLen, prefix, (size_t)prefixLen);
    memcpy(pEM + k - digestLen, digest, (size_t)digestLen);
}

int GenerateSing(const uint8_t* digest, int digestLen, const uint8_t* prefix, int prefixLen, uint8_t* pSign,
                 const _cpRSAPrivateKeyCtx* privateKey, const _cpRSAPublicKeyCtx* publicKey, uint8_t* buffer)
{
    const _cpRSAPrivateKeyCtx* key = RSA_PRV(privateKey);
    const int k = cpRSA_Bytes(key->bitsN);
    if (k < prefixLen + digestLen + 11)
        return 0;
    encodePKCS15(pSign, k, digest, digestLen, prefix, prefixLen);
    return (int)(signEncoded(pSign, k, key, publicKey ? RSA_PUB(publicKey) : NULL, cpAlignPtr<uint32_t>(buffer, 4)) & 1);
}

static QelStatusCode signPKCS15(const uint8_t* pMsg, int msgLen, uint8_t* pSign, const _cpRSAPrivateKeyCtx* pPrvKey,
                                const _cpRSAPublicKeyCtx* pPubKey, const cpRSAHash* h, uint8_t* pBuffer)
{
    uint8_t digest[RSA_MAX_DIGEST];
    cpRSADigest(h, pMsg, msgLen, digest);
    const int ok = GenerateSing(digest, cpRSAHashLen(h), pksc15_salt[h->alg].prefix, pksc15_salt[h->alg].len, pSign,
                                pPrvKey, pPubKey, pBuffer);
    return (QelStatusCode)cpCtSelect32(cpCtMaskFromBit32((uint32_t)ok), (uint32_t)qelStsNoErr, (uint32_t)qelStsSizeErr);
}

static QelStatusCode verifyPKCS15(const uint8_t* pMsg, int msgLen, const uint8_t* pSign, int* pIsValid,
                                  const _cpRSAPublicKeyCtx* pKey, const cpRSAHash* h, uint8_t* pBuffer)
{
    *pIsValid = 0;
    const _cpRSAPublicKeyCtx* key = RSA_PUB(pKey);
    const int k = cpRSA_Bytes(key->bitsN), hLen = cpRSAHashLen(h);
    if (k < pksc15_salt[h->alg].len + hLen + 11)
        return qelStsSizeErr;
    uint32_t* buffer = cpAlignPtr<uint32_t>(pBuffer, 4);
    uint8_t* em;
    if (!openSignature(pSign, key, buffer, &em))
        return qelStsNoErr;
    uint8_t digest[RSA_MAX_DIGEST];
    cpRSADigest(h, pMsg, msgLen, digest);
    uint8_t* expected = em + k;
    encodePKCS15(expected, k, digest, hLen, pksc15_salt[h->alg].prefix, pksc15_salt[h->alg].len);
    *pIsValid = memcmp(em, expected, (size_t)k) == 0;
    return qelStsNoErr;
}

/* The hash of a v1.5 signature: offered and with a DigestInfo prefix (not SM3). */
static bool pkcs15Hash(const cpRSAHashName* name, cpRSAHash* h)
{
    return cpRSAHashResolve(name, h) && pksc15_salt[h->alg].prefix;
}

static QelStatusCode signPKCS15Args(const uint8_t* pMsg, int msgLen, uint8_t* pSign, const _cpRSAPrivateKeyCtx* pPrvKey,
                                    const _cpRSAPublicKeyCtx* pPubKey, const cpRSAHashName* name, uint8_t* pBuffer)
{
    if (!pPrvKey || !pBuffer || cpRSAHashMissing(name))
        return qelStsNullPtrErr;
    QelStatusCode sts = cpRSA_CheckPrivateKey(pPrvKey);
    if (sts != qelStsNoErr)
        return sts;
    cpRSAHash h;
    if (!pkcs15Hash(name, &h))
        return qelStsNotSupportedModeErr;
    if ((sts = checkOptionalPublicKey(pPubKey)) != qelStsNoErr)
        return sts;
    if (!pMsg || !pSign)
        return qelStsNullPtrErr;
    if (msgLen < 0)
        return qelStsLengthErr;
    return signPKCS15(pMsg, msgLen, pSign, pPrvKey, pPubKey, &h, pBuffer);
}

static QelStatusCode verifyPKCS15Args(const uint8_t* pMsg, int msgLen, const uint8_t* pSign, int* pIsValid,
                                      const _cpRSAPublicKeyCtx* pKey, const cpRSAHashName* name, uint8_t* pBuffer)
{
    if (!pKey || !pBuffer || cpRSAHashMissing(name))
        return qelStsNullPtrErr;
    QelStatusCode sts = cpRSA_CheckPublicKey(pKey);
    if (sts != qelStsNoErr)
        return sts;
    cpRSAHash h;
    if (!pkcs15Hash(name, &h))
        return qelStsNotSupportedModeErr;
    if (!pMsg || !pSign || !pIsValid)
        return qelStsNullPtrErr;
    if (msgLen < 0)
        return qelStsLengthErr;
    return verifyPKCS15(pMsg, msgLen, pSign, pIsValid, pKey, &h, pBuffer);
}

QelStatusCode qelsRSASign_PKCS1v15(const uint8_t* pMsg, int msgLen, uint8_t* pSign,
                                   const _cpRSAPrivateKeyCtx* pPrvKey, const _cpRSAPublicKeyCtx* pPubKey,
                                   QelHashAlgorithm hashAlg, uint8_t* pBuffer)
{
    const cpRSAHashName name = cpRSAHashNameId(hashAlg);
    return signPKCS15Args(pMsg, msgLen, pSign, pPrvKey, pPubKey, &name, pBuffer);
}

QelStatusCode qelsRSASign_PKCS1v15_rmf(const uint8_t* pMsg, int msgLen, uint8_t* pSign,
                                       const _cpRSAPrivateKeyCtx* pPrvKey, const _cpRSAPublicKeyCtx* pPubKey,
                                       const _cpHashMethodRecord* pMethod, uint8_t* pBuffer)
{
    const cpRSAHashName name = cpRSAHashNameRecord(pMethod);
    return signPKCS15Args(pMsg, msgLen, pSign, pPrvKey, pPubKey, &name, pBuffer);
}

QelStatusCode qelsRSAVerify_PKCS1v15(const uint8_t* pMsg, int msgLen, const uint8_t* pSign, int* pIsValid,
                                     const _cpRSAPublicKeyCtx* pKey, QelHashAlgorithm hashAlg, uint8_t* pBuffer)
{
    const cpRSAHashName name = cpRSAHashNameId(hashAlg);
    return verifyPKCS15Args(pMsg, msgLen, pSign, pIsValid, pKey, &name, pBuffer);
}

QelStatusCode qelsRSAVerify_PKCS1v15_rmf(const uint8_t* pMsg, int msgLen, const uint8_t* pSign, int* pIsValid,
                                         const _cpRSAPublicKeyCtx* pKey, const _cpHashMethodRecord* pMethod,
                                         uint8_t* pBuffer)
{
    const cpRSAHashName name = cpRSAHashNameRecord(pMethod);
    return verifyPKCS15Args(pMsg, msgLen, pSign, pIsValid, pKey, &name, pBuffer);
}

/* ---- PSS ---- */

/* H = Hash(0x00 * 8 || mHash || salt). */
static void hashPrime(const cpRSAHash* h, const uint8_t* mHash, const uint8_t* salt, int saltLen, uint8_t* pH)
{
    static const uint8_t zeros[8] = {0};
    alignas(16) uint8_t state[QEL_HASH_OPS_STATE_BYTES];
    cpHashOpsInit(&h->ops, state);
    cpHashOpsUpdate(&h->ops, zeros, 8, state);
    cpHashOpsUpdate(&h->ops, mHash, cpRSAHashLen(h), state);
    cpHashOpsUpdate(&h->ops, salt, saltLen, state);
    cpHashOpsFinal(&h->ops, pH, state);
}

/* Arguments common to both forms of PSS signing and verification, after the hash. */
static QelStatusCode checkMessage(const uint8_t* pMsg, int msgLen)
{
    if (msgLen < 0)
        return qelStsLengthErr;
    return (msgLen > 0 && !pMsg) ? qelStsNullPtrErr : qelStsNoErr;
}

static QelStatusCode checkSalt(const uint8_t* pSalt, int saltLen)
{
    if (saltLen < 0)
        return qelStsLengthErr;
    return (saltLen > 0 && !pSalt) ? qelStsNullPtrErr : qelStsNoErr;
}

static QelStatusCode signPSS(const uint8_t* pMsg, int msgLen, const uint8_t* pSalt, int saltLen, uint8_t* pSign,
                             const _cpRSAPrivateKeyCtx* pPrvKey, const _cpRSAPublicKeyCtx* pPubKey,
                             const cpRSAHash* h, uint8_t* pBuffer)
{
    if (!pPrvKey || !pBuffer)
        return qelStsNullPtrErr;
    QelStatusCode sts = cpRSA_CheckPrivateKey(pPrvKey);
    if (sts == qelStsNoErr)
        sts = checkOptionalPublicKey(pPubKey);
    if (sts != qelStsNoErr)
        return sts;
    const _cpRSAPrivateKeyCtx* key = RSA_PRV(pPrvKey);
    const int emBits = key->bitsN - 1, emLen = (emBits + 7) >> 3, hLen = cpRSAHashLen(h);
    if (saltLen > emLen - hLen - 2) /* the lengths of the key and the hash are small */
        return qelStsLengthErr;

    /* EM = maskedDB || H || 0xBC, DB = 0...0 || 0x01 || salt */
    const int dbLen = emLen - hLen - 1;
    uint8_t mHash[RSA_MAX_DIGEST];
    cpRSADigest(h, pMsg, msgLen, mHash);
    uint8_t* H = pSign + dbLen;
    hashPrime(h, mHash, pSalt, saltLen, H);
    pSign[emLen - 1] = 0xBC;
    memset(pSign, 0, (size_t)dbLen);
    pSign[dbLen - saltLen - 1] = 0x01;
    if (saltLen)
        memcpy(pSign + dbLen - saltLen, pSalt, (size_t)saltLen);
    uint32_t* buffer = cpAlignPtr<uint32_t>(pBuffer, 4);
    cpRSAMaskXor(h, H, hLen, pSign, dbLen, (uint8_t*)buffer);
    pSign[0] &= 0xFF >> (8 * emLen - emBits);

    const uint32_t ok = signEncoded(pSign, emLen, key, pPubKey ? RSA_PUB(pPubKey) : NULL, buffer);
    return (QelStatusCode)cpCtSelect32(ok, (uint32_t)qelStsNoErr, (uint32_t)qelStsErr);
}

static QelStatusCode verifyPSS(const uint8_t* pMsg, int msgLen, const uint8_t* pSign, int* pIsValid,
                               const _cpRSAPublicKeyCtx* pKey, const cpRSAHash* h, uint8_t* pBuffer)
{
    QelStatusCode sts = cpRSA_CheckPublicKey(pKey);
    if (sts != qelStsNoErr)
        return sts;
    const _cpRSAPublicKeyCtx* key = RSA_PUB(pKey);
    const int k = cpRSA_Bytes(key->bitsN), hLen = cpRSAHashLen(h);
    if (k <= hLen + 2)
        return qelStsLengthErr;

    *pIsValid = 0;
    uint8_t mHash[RSA_MAX_DIGEST];
    cpRSADigest(h, pMsg, msgLen, mHash);
    uint8_t* em;
    if (!openSignature(pSign, key, cpAlignPtr<uint32_t>(pBuffer, 4), &em))
        return qelStsNoErr;
    /* EM has emLen bytes: with k - emLen = 1 the top byte of the k-byte result must be 0 */
    const int emBits = key->bitsN - 1, emLen = (emBits + 7) >> 3;
    if (emLen < k) {
        if (em[0] != 0)
            return qelStsNoErr;
        em++;
    }
    const int dbLen = emLen - hLen - 1;
    const uint8_t topMask = (uint8_t)(0xFF >> (8 * emLen - emBits));
    if (emLen < hLen + 2 || em[emLen - 1] != 0xBC || (em[0] & ~topMask))
        return qelStsNoErr;
    const uint8_t* H = em + dbLen;
    cpRSAMaskXor(h, H, hLen, em, dbLen, em + emLen);
    em[0] &= topMask;
    int j = 0;
    while (j < dbLen && em[j] == 0)
        j++;
    if (j == dbLen || em[j] != 0x01)
        return qelStsNoErr;
    uint8_t H2[RSA_MAX_DIGEST];
    hashPrime(h, mHash, em + j + 1, dbLen - j - 1, H2);
    *pIsValid = memcmp(H, H2, (size_t)hLen) == 0;
    return qelStsNoErr;
}

/* The argument checks both forms share, in their order: an id is checked first, a record
 * after the pointers. */
static QelStatusCode signPSSArgs(const uint8_t* pMsg, int msgLen, const uint8_t* pSalt, int saltLen, uint8_t* pSign,
                                 const _cpRSAPrivateKeyCtx* pPrvKey, const _cpRSAPublicKeyCtx* pPubKey,
                                 const cpRSAHashName* name, uint8_t* pBuffer)
{
    cpRSAHash h;
    const bool known = cpRSAHashResolve(name, &h);
    if (!name->byMethod && !known)
        return qelStsNotSupportedModeErr;
    QelStatusCode sts = checkMessage(pMsg, msgLen);
    if (sts != qelStsNoErr)
        return sts;
    if (!pSign || cpRSAHashMissing(name))
        return qelStsNullPtrErr;
    if ((sts = checkSalt(pSalt, saltLen)) != qelStsNoErr)
        return sts;
    if (!known)
        return qelStsNotSupportedModeErr;
    return signPSS(pMsg, msgLen, pSalt, saltLen, pSign, pPrvKey, pPubKey, &h, pBuffer);
}

static QelStatusCode verifyPSSArgs(const uint8_t* pMsg, int msgLen, const uint8_t* pSign, int* pIsValid,
                                   const _cpRSAPublicKeyCtx* pKey, const cpRSAHashName* name, uint8_t* pBuffer)
{
    cpRSAHash h;
    const bool known = cpRSAHashResolve(name, &h);
    if (!name->byMethod && !known)
        return qelStsNotSupportedModeErr;
    QelStatusCode sts = checkMessage(pMsg, msgLen);
    if (sts != qelStsNoErr)
        return sts;
    if (!pSign || !pIsValid || cpRSAHashMissing(name) || !pKey || !pBuffer)
        return qelStsNullPtrErr;
    if (!known)
        return qelStsNotSupportedModeErr;
    return verifyPSS(pMsg, msgLen, pSign, pIsValid, pKey, &h, pBuffer);
}

QelStatusCode qelsRSASign_PSS(const uint8_t* pMsg, int msgLen, const uint8_t* pSalt, int saltLen, uint8_t* pSign,
                              const _cpRSAPrivateKeyCtx* pPrvKey, const _cpRSAPublicKeyCtx* pPubKey,
                              QelHashAlgorithm hashAlg, uint8_t* pBuffer)
{
    const cpRSAHashName name = cpRSAHashNameId(hashAlg);
    return signPSSArgs(pMsg, msgLen, pSalt, saltLen, pSign, pPrvKey, pPubKey, &name, pBuffer);
}

QelStatusCode qelsRSASign_PSS_rmf(const uint8_t* pMsg, int msgLen, const uint8_t* pSalt, int saltLen,
                                  uint8_t* pSign, const _cpRSAPrivateKeyCtx* pPrvKey,
                                  const _cpRSAPublicKeyCtx* pPubKey, const _cpHashMethodRecord* pMethod,
                                  uint8_t* pBuffer)
{
    const cpRSAHashName name = cpRSAHashNameRecord(pMethod);
    return signPSSArgs(pMsg, msgLen, pSalt, saltLen, pSign, pPrvKey, pPubKey, &name, pBuffer);
}

QelStatusCode qelsRSAVerify_PSS(const uint8_t* pMsg, int msgLen, const uint8_t* pSign, int* pIsValid,
                                const _cpRSAPublicKeyCtx* pKey, QelHashAlgorithm hashAlg, uint8_t* pBuffer)
{
    const cpRSAHashName name = cpRSAHashNameId(hashAlg);
    return verifyPSSArgs(pMsg, msgLen, pSign, pIsValid, pKey, &name, pBuffer);
}

QelStatusCode qelsRSAVerify_PSS_rmf(const uint8_t* pMsg, int msgLen, const uint8_t* pSign, int* pIsValid,
                                    const _cpRSAPublicKeyCtx* pKey, const _cpHashMethodRecord* pMethod,
                                    uint8_t* pBuffer)
{
    const cpRSAHashName name = cpRSAHashNameRecord(pMethod);
    return verifyPSSArgs(pMsg, msgLen, pSign, pIsValid, pKey, &name, pBuffer);
}
