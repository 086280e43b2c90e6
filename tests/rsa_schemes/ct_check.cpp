/* Constant-time check of RSA decryption and signing under valgrind's memcheck. The decoders
 * alone, with the encoded message secret: a branch or an address that depends on it (on where the
 * separator is, or on which check fails) fails the run; well-formed and malformed messages take
 * the same path and only the returned mask and index are declared public. Then the exported
 * decryptions end to end, with the private key secret (the ciphertext is public): the private
 * operation, the conversion of EM to bytes, the decoding, the status, the length and the copy of
 * the message may not depend on it until the caller has the results. Last the exported
 * signatures, with the private key secret: the signature, its check against the public key and
 * the status may not depend on it before they are returned. */
#include <cstring>
#include <vector>
#include "support/ct/ct_check.h"
#include "rsa/rsa_scheme.h"
#include "qelcp.h"

namespace {

const int k = 128;

struct Decoded {
    uint32_t good, index;
};

/* v1.5: 0x00 0x02, padding, 0x00, message of mLen bytes, with one byte spoilt at `bad`. */
Decoded pkcs15(int mLen, int bad)
{
    std::vector<uint8_t> em(k, 0x5A);
    em[0] = 0, em[1] = 2, em[k - mLen - 1] = 0;
    if (bad >= 0)
        em[bad] ^= 0x07;
    qelct::secret(em.data(), k);
    Decoded d;
    d.good = cpRSA_Pkcs15Decode(em.data(), k, &d.index);
    qelct::release(&d, sizeof d);
    return d;
}

QEL_CT_CASE(pkcs15_padding)
{
    for (int mLen : {0, 5, 117}) {
        const Decoded d = pkcs15(mLen, -1);
        QEL_CT_EXPECT(d.good == ~0u && (int)d.index == k - mLen);
    }
    QEL_CT_EXPECT(pkcs15(118, -1).good == 0); /* seven bytes of padding */
    QEL_CT_EXPECT(pkcs15(20, 0).good == 0);
    QEL_CT_EXPECT(pkcs15(20, 1).good == 0);
}

/* OAEP with SHA-1: EM built from DB = lHash 0...0 0x01 M and a seed, one byte spoilt at `bad`
 * of DB (or -1). */
Decoded oaep(int mLen, int bad)
{
    cpRSAHash h;
    cpRSAHashById(&h, qelHashAlgorithm_SHA1);
    const int hLen = 20, dbLen = k - hLen - 1;
    uint8_t lHash[RSA_MAX_DIGEST];
    cpRSADigest(&h, nullptr, 0, lHash);
    std::vector<uint8_t> em(2 * k, 0), mask(k);
    uint8_t* db = em.data() + 1 + hLen;
    memcpy(db, lHash, hLen);
    db[dbLen - mLen - 1] = 1;
    for (int i = 0; i < mLen; i++)
        db[dbLen - mLen + i] = (uint8_t)(i + 1);
    if (bad >= 0)
        db[bad] ^= 0x10;
    for (int i = 0; i < hLen; i++)
        em[1 + i] = (uint8_t)(0xC0 + i);
    cpRSAMaskXor(&h, em.data() + 1, hLen, db, dbLen, mask.data());
    cpRSAMaskXor(&h, db, dbLen, em.data() + 1, hLen, mask.data());

    qelct::secret(em.data(), k);
    Decoded d;
    d.good = cpRSA_OaepDecode(em.data(), k, lHash, &h, &d.index);
    qelct::release(&d, sizeof d);
    qelct::release(em.data(), 2 * k);
    return d;
}

QEL_CT_CASE(oaep_padding)
{
    for (int mLen : {0, 1, 86}) {
        const Decoded d = oaep(mLen, -1);
        QEL_CT_EXPECT(d.good == ~0u && (int)d.index == k - mLen);
    }
    QEL_CT_EXPECT(oaep(10, 3).good == 0);   /* lHash */
    QEL_CT_EXPECT(oaep(10, 50).good == 0);  /* a zero byte of the padding */
    QEL_CT_EXPECT(oaep(10, 96).good == 0);  /* the separator 0x01 becomes 0x11 */
}

/* A number state in its own memory. */
struct Num {
    std::vector<uint8_t> mem;
    _cpBigNum* bn;
    explicit Num(int room, uint32_t value = 0)
    {
        int size = 0;
        qelsBigNumGetSize(room, &size);
        mem.resize((size_t)size);
        bn = (_cpBigNum*)mem.data();
        qelsBigNumInit(room, bn);
        qelsSet_BN(qelBigNumPositive, 1, &value, bn);
    }
};

template <typename T>
T* laid(std::vector<uint8_t>& mem, int size)
{
    mem.resize((size_t)size);
    return (T*)mem.data();
}

/* A 1024-bit key in its three forms, generated from a fixed seed (once: keys() below). */
struct Keys {
    std::vector<uint8_t> prngMem, pubMem, prv1Mem, prv2Mem;
    _cpRSAPublicKeyCtx* pub;
    _cpRSAPrivateKeyCtx *prv1, *prv2;
    Keys()
    {
        int size = 0;
        qelsPRNGGetSize(&size);
        _cpPRNG* prng = laid<_cpPRNG>(prngMem, size);
        qelsPRNGInit(160, prng);
        Num seed(5, 0x5EED), e(1, 65537), n(33), eOut(33), d(33);
        qelsPRNGSetSeed(seed.bn, prng);
        qelsRSA_GetSizePrivateKeyType2(512, 512, &size);
        prv2 = laid<_cpRSAPrivateKeyCtx>(prv2Mem, size);
        qelsRSA_InitPrivateKeyType2(512, 512, prv2, size);
        int bufSize = 0;
        qelsRSA_GetBufferSizePrivateKey(&bufSize, prv2);
        std::vector<uint8_t> buffer((size_t)bufSize);
        QEL_CT_EXPECT(qelsRSA_GenerateKeys(e.bn, n.bn, eOut.bn, d.bn, prv2, buffer.data(), 0, nullptr, qelsPRNGen,
                                           prng) == qelStsNoErr);
        qelsRSA_GetSizePublicKey(1024, 17, &size);
        pub = laid<_cpRSAPublicKeyCtx>(pubMem, size);
        qelsRSA_InitPublicKey(1024, 17, pub, size);
        QEL_CT_EXPECT(qelsRSA_SetPublicKey(n.bn, eOut.bn, pub) == qelStsNoErr);
        qelsRSA_GetSizePrivateKeyType1(1024, 1024, &size);
        prv1 = laid<_cpRSAPrivateKeyCtx>(prv1Mem, size);
        qelsRSA_InitPrivateKeyType1(1024, 1024, prv1, size);
        QEL_CT_EXPECT(qelsRSA_SetPrivateKeyType1(n.bn, d.bn, prv1) == qelStsNoErr);
    }
    /* Everything private in the keys: d; P, Q and their constants, dP, dQ, qInv. */
    void markSecret()
    {
        const _cpRSAPrivateKeyCtx* k1 = RSA_PRV(prv1);
        const _cpRSAPrivateKeyCtx* k2 = RSA_PRV(prv2);
        qelct::secret(k1->pD, 4 * 32);
        for (const gsModEngine* e : {k2->pMontP, k2->pMontQ})
            qelct::secret(e->pModulus, 12 * (size_t)e->modLen); /* modulus, R, R^2 */
        qelct::secret(k2->pDp, 4 * 16);
        qelct::secret(k2->pDq, 4 * 16);
        qelct::secret(k2->pQinv, 4 * 16);
    }
};

/* The key of every case, generated at its first use. */
Keys& keys()
{
    static Keys k;
    return k;
}

enum Scheme { kOaepById, kOaepByRecord, kPkcs15 };

/* One decryption, its status, length and message declared public afterwards. */
QelStatusCode decrypt(Scheme scheme, const std::vector<uint8_t>& ct, const uint8_t* label, int labLen,
                      _cpRSAPrivateKeyCtx* key, std::vector<uint8_t>& out, int& len)
{
    int size = 0;
    qelsRSA_GetBufferSizePrivateKey(&size, key);
    std::vector<uint8_t> buffer((size_t)size);
    out.assign(128, 0xEE);
    len = -1;
    QelStatusCode sts;
    if (scheme == kPkcs15)
        sts = qelsRSADecrypt_PKCSv15(ct.data(), out.data(), &len, key, buffer.data());
    else if (scheme == kOaepById)
        sts = qelsRSADecrypt_OAEP(ct.data(), label, labLen, out.data(), &len, key, qelHashAlgorithm_SHA256,
                                  buffer.data());
    else
        sts = qelsRSADecrypt_OAEP_rmf(ct.data(), label, labLen, out.data(), &len, key, qelsHashMethod_SHA256(),
                                      buffer.data());
    qelct::release(&sts, sizeof sts);
    qelct::release(&len, sizeof len);
    qelct::release(out.data(), out.size());
    return sts;
}

QEL_CT_CASE(decryption_end_to_end)
{
    Keys& keys = ::keys();
    int size = 0;
    qelsRSA_GetBufferSizePublicKey(&size, keys.pub);
    std::vector<uint8_t> pubBuffer((size_t)size), msg(40), seed(32, 0x5A), oaep(128), v15(128), out;
    for (size_t i = 0; i < msg.size(); i++)
        msg[i] = (uint8_t)(i * 29 + 3);
    const uint8_t label[] = "label";
    QEL_CT_EXPECT(qelsRSAEncrypt_OAEP(msg.data(), 40, label, 5, seed.data(), oaep.data(), keys.pub,
                                      qelHashAlgorithm_SHA256, pubBuffer.data()) == qelStsNoErr);
    QEL_CT_EXPECT(qelsRSAEncrypt_PKCSv15(msg.data(), 40, nullptr, v15.data(), keys.pub, pubBuffer.data()) ==
                  qelStsNoErr);
    std::vector<uint8_t> badV15 = v15;
    badV15[127] ^= 1; /* decrypts to an EM without structure */
    keys.markSecret();
    for (_cpRSAPrivateKeyCtx* key : {keys.prv1, keys.prv2}) {
        int len = 0;
        for (Scheme scheme : {kOaepById, kOaepByRecord}) {
            QEL_CT_EXPECT(decrypt(scheme, oaep, label, 5, key, out, len) == qelStsNoErr);
            QEL_CT_EXPECT(len == 40 && memcmp(out.data(), msg.data(), 40) == 0);
            QEL_CT_EXPECT(decrypt(scheme, oaep, label, 4, key, out, len) == qelStsUnderRunErr);
            QEL_CT_EXPECT(len == 0 && out[0] == 0xEE);
        }
        QEL_CT_EXPECT(decrypt(kPkcs15, v15, nullptr, 0, key, out, len) == qelStsNoErr);
        QEL_CT_EXPECT(len == 40 && memcmp(out.data(), msg.data(), 40) == 0);
        QEL_CT_EXPECT(decrypt(kPkcs15, badV15, nullptr, 0, key, out, len) == qelStsPaddingErr);
        QEL_CT_EXPECT(len == 0 && out[0] == 0xEE);
    }
}

enum Signer { kPkcs15ById, kPkcs15ByRecord, kPssById, kPssByRecord };

/* One signature of msg, its status and bytes declared public afterwards; pub (or null) is the
 * public key the signature is checked against before it is released. */
QelStatusCode sign(Signer signer, const std::vector<uint8_t>& msg, _cpRSAPrivateKeyCtx* key,
                   const _cpRSAPublicKeyCtx* pub, std::vector<uint8_t>& out)
{
    int size = 0;
    qelsRSA_GetBufferSizePrivateKey(&size, key);
    std::vector<uint8_t> buffer((size_t)size);
    static const uint8_t salt[20] = {0x5A, 0x01, 0x02};
    out.assign(k, 0xEE);
    const int n = (int)msg.size();
    QelStatusCode sts;
    if (signer == kPkcs15ById)
        sts = qelsRSASign_PKCS1v15(msg.data(), n, out.data(), key, pub, qelHashAlgorithm_SHA256, buffer.data());
    else if (signer == kPkcs15ByRecord)
        sts = qelsRSASign_PKCS1v15_rmf(msg.data(), n, out.data(), key, pub, qelsHashMethod_SHA256(), buffer.data());
    else if (signer == kPssById)
        sts = qelsRSASign_PSS(msg.data(), n, salt, 20, out.data(), key, pub, qelHashAlgorithm_SHA256, buffer.data());
    else
        sts = qelsRSASign_PSS_rmf(msg.data(), n, salt, 20, out.data(), key, pub, qelsHashMethod_SHA256(),
                                  buffer.data());
    qelct::release(&sts, sizeof sts);
    qelct::release(out.data(), out.size());
    return sts;
}

/* The four signing exports (v1.5 and PSS, each with the hash by id and by record) with the
 * private key secret, in every combination they accept: both forms of the key, each with the
 * check against the public key and without it. The signatures are verified with the public key
 * once made public. */
QEL_CT_CASE(signing_end_to_end)
{
    Keys& keys = ::keys();
    keys.markSecret();
    const std::vector<uint8_t> msg(40, 0x3C);
    int size = 0;
    qelsRSA_GetBufferSizePublicKey(&size, keys.pub);
    std::vector<uint8_t> pubBuffer((size_t)size), sig;
    const _cpRSAPublicKeyCtx* const pubs[] = {keys.pub, nullptr};
    for (Signer signer : {kPkcs15ById, kPkcs15ByRecord, kPssById, kPssByRecord})
        for (_cpRSAPrivateKeyCtx* key : {keys.prv1, keys.prv2})
            for (const _cpRSAPublicKeyCtx* pub : pubs) {
                QEL_CT_EXPECT(sign(signer, msg, key, pub, sig) == qelStsNoErr);
                int valid = 0;
                if (signer == kPkcs15ById || signer == kPkcs15ByRecord)
                    qelsRSAVerify_PKCS1v15(msg.data(), 40, sig.data(), &valid, keys.pub, qelHashAlgorithm_SHA256,
                                           pubBuffer.data());
                else
                    qelsRSAVerify_PSS(msg.data(), 40, sig.data(), &valid, keys.pub, qelHashAlgorithm_SHA256,
                                      pubBuffer.data());
                QEL_CT_EXPECT(valid == 1);
            }
}

}  // namespace
