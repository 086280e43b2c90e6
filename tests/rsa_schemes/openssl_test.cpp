/* Keys made by our key generation against OpenSSL (host build): OpenSSL accepts the key,
 * verifies our PKCS#1 v1.5 and PSS signatures and decrypts our OAEP and v1.5 ciphertexts; we
 * verify its signatures and decrypt its ciphertexts. */
#include <gtest/gtest.h>
#include <cctype>
#include "rsa_test_keys.h"
/* after the library's headers: OpenSSL defines a macro of the name of one of their helpers */
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>

using bntest::BigNum;
using qeltest::Bytes;
using rsatest::Key;
using rsatest::Mem;
using rsatest::Prng;

namespace {

/* Our key of bitsN bits, and the same key as an OpenSSL key. */
struct Pair {
    // `key` holds the library's contexts and `pkey` the OpenSSL copy, which the Pair owns. Freeing
    // is harmless if the import failed, since EVP_PKEY_free accepts null.
    Key key;
    EVP_PKEY* pkey = nullptr;
    ~Pair() { EVP_PKEY_free(pkey); }

    // Generates into the type 2 context, rebuilds the public and type 1 contexts from the
    // resulting numbers, then hands the same numbers to OpenSSL as hex. Checks here are EXPECT
    // because gtest's ASSERT macros cannot be used in a constructor.
    explicit Pair(int bitsN, Prng& prng)
    {
        // For 1024 bits: two 512-bit factors, and 34 words per number, two more than the 32 the
        // modulus fills.
        const int half = bitsN / 2, words = bitsN / 32 + 2;
        int size = 0;
        EXPECT_EQ(qelsRSA_GetSizePrivateKeyType2(half, half, &size), qelStsNoErr);
        key.prv2 = Mem(size);
        EXPECT_EQ(qelsRSA_InitPrivateKeyType2(half, half, key.Prv2(), size), qelStsNoErr);
        BigNum E(1, "10001"), N(words), eOut(words), D(words);
        // The scratch size is asked of the context, so this has to follow its initialization.
        Mem buf = key.prvBuffer(key.Prv2());
        // Starts at the retry status so that the loop is entered. Only this status leads to
        // another attempt, four in all; success or any other error ends the loop at once.
        QelStatusCode sts = qelStsInsufficientEntropy;
        for (int i = 0; i < 4 && sts == qelStsInsufficientEntropy; i++)
            sts = qelsRSA_GenerateKeys(E.ptr(), N.ptr(), eOut.ptr(), D.ptr(), key.Prv2(), buf.p(), 0, nullptr,
                                       qelsPRNGen, prng.ctx());
        EXPECT_EQ(sts, qelStsNoErr);
        // Generation filled the type 2 context directly, without setType2, so the flag is set by
        // hand; otherwise privateKeys() would leave this form out.
        key.hasType2 = true;
        // Uses the exponent the generator returned, not the one passed in. This call also sets
        // bitsN, from which key.k() sizes the test's buffers.
        key.setPublic(N.hex(), eOut.hex());
        key.setType1(N.hex(), D.hex());

        BigNum P(words), Q(words), DP(words), DQ(words), QI(words);
        EXPECT_EQ(qelsRSA_GetPrivateKeyType2(P.ptr(), Q.ptr(), DP.ptr(), DQ.ptr(), QI.ptr(), key.Prv2()), qelStsNoErr);
        OSSL_PARAM_BLD* bld = OSSL_PARAM_BLD_new();
        std::vector<BIGNUM*> bns;
        // BN_hex2bn allocates the number because `b` is null. The builder keeps only the pointer
        // until OSSL_PARAM_BLD_to_param runs, so the numbers are collected in `bns` and freed at
        // the end.
        auto push = [&](const char* name, BigNum& v) {
            BIGNUM* b = nullptr;
            BN_hex2bn(&b, v.hex().c_str());
            bns.push_back(b);
            OSSL_PARAM_BLD_push_BN(bld, name, b);
        };
        push(OSSL_PKEY_PARAM_RSA_N, N);
        push(OSSL_PKEY_PARAM_RSA_E, eOut);
        push(OSSL_PKEY_PARAM_RSA_D, D);
        // Order matters: the coefficient is the inverse of factor 2 modulo factor 1, and each
        // exponent belongs to the factor of the same number.
        push(OSSL_PKEY_PARAM_RSA_FACTOR1, P);
        push(OSSL_PKEY_PARAM_RSA_FACTOR2, Q);
        push(OSSL_PKEY_PARAM_RSA_EXPONENT1, DP);
        push(OSSL_PKEY_PARAM_RSA_EXPONENT2, DQ);
        push(OSSL_PKEY_PARAM_RSA_COEFFICIENT1, QI);
        OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(bld);
        EVP_PKEY_CTX* c = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
        EXPECT_EQ(EVP_PKEY_fromdata_init(c), 1);
        // The new key holds its own copies, so parameters, builder and numbers can all be released
        // afterwards.
        EXPECT_EQ(EVP_PKEY_fromdata(c, &pkey, EVP_PKEY_KEYPAIR, params), 1);
        EVP_PKEY_CTX_free(c);
        OSSL_PARAM_free(params);
        OSSL_PARAM_BLD_free(bld);
        for (BIGNUM* b : bns)
            BN_free(b);
    }
};

/* The padding settings of one scheme on an OpenSSL context. */
void configure(EVP_PKEY_CTX* c, bool oaepOrPss, bool signing, const uint8_t* label, int labLen)
{
    // One padding constant serves v1.5 signatures and v1.5 encryption alike, so `signing` and the
    // label do not matter here.
    if (!oaepOrPss) {
        EXPECT_EQ(EVP_PKEY_CTX_set_rsa_padding(c, RSA_PKCS1_PADDING), 1);
        return;
    }
    if (signing) {
        EXPECT_EQ(EVP_PKEY_CTX_set_rsa_padding(c, RSA_PKCS1_PSS_PADDING), 1);
        // Must equal the length of the salt the test gives to qelsRSASign_PSS; when verifying, it
        // is the length OpenSSL insists on.
        EXPECT_EQ(EVP_PKEY_CTX_set_rsa_pss_saltlen(c, 32), 1);
        EXPECT_EQ(EVP_PKEY_CTX_set_rsa_mgf1_md(c, EVP_sha256()), 1);
        return;
    }
    EXPECT_EQ(EVP_PKEY_CTX_set_rsa_padding(c, RSA_PKCS1_OAEP_PADDING), 1);
    // OAEP uses a hash twice, for the label and inside MGF1; both are set to SHA-256 to match the
    // library calls.
    EXPECT_EQ(EVP_PKEY_CTX_set_rsa_oaep_md(c, EVP_sha256()), 1);
    EXPECT_EQ(EVP_PKEY_CTX_set_rsa_mgf1_md(c, EVP_sha256()), 1);
    if (labLen) {
        // The set0 call takes ownership of the pointer, so it gets a copy from OpenSSL's allocator
        // and not the caller's bytes. With no label, OpenSSL's default empty one stays.
        void* copy = OPENSSL_memdup(label, labLen);
        EXPECT_EQ(EVP_PKEY_CTX_set0_rsa_oaep_label(c, copy, labLen), 1);
    }
}

Bytes opensslSign(EVP_PKEY* k, bool pss, const Bytes& msg)
{
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    // Owned by `md` and released with it, so it is not freed separately.
    EVP_PKEY_CTX* c = nullptr;
    EXPECT_EQ(EVP_DigestSignInit(md, &c, EVP_sha256(), nullptr, k), 1);
    configure(c, pss, true, nullptr, 0);
    size_t len = 0;
    // With a null output this only reports the signature size; the second call signs.
    EXPECT_EQ(EVP_DigestSign(md, nullptr, &len, msg.data(), msg.size()), 1);
    Bytes sig(len);
    EXPECT_EQ(EVP_DigestSign(md, sig.data(), &len, msg.data(), msg.size()), 1);
    EVP_MD_CTX_free(md);
    return sig;
}

bool opensslVerify(EVP_PKEY* k, bool pss, const Bytes& msg, const Bytes& sig)
{
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    EVP_PKEY_CTX* c = nullptr;
    EXPECT_EQ(EVP_DigestVerifyInit(md, &c, EVP_sha256(), nullptr, k), 1);
    configure(c, pss, true, nullptr, 0);
    const int r = EVP_DigestVerify(md, sig.data(), sig.size(), msg.data(), msg.size());
    EVP_MD_CTX_free(md);
    // Failure can be 0 or negative, so only exactly 1 counts as valid.
    return r == 1;
}

Bytes opensslCrypt(EVP_PKEY* k, bool oaep, bool decrypt, const Bytes& in, const Bytes& label)
{
    EVP_PKEY_CTX* c = EVP_PKEY_CTX_new(k, nullptr);
    EXPECT_EQ(decrypt ? EVP_PKEY_decrypt_init(c) : EVP_PKEY_encrypt_init(c), 1);
    configure(c, oaep, false, label.data(), (int)label.size());
    size_t len = 0;
    EXPECT_EQ(decrypt ? EVP_PKEY_decrypt(c, nullptr, &len, in.data(), in.size())
                      : EVP_PKEY_encrypt(c, nullptr, &len, in.data(), in.size()),
              1);
    Bytes out(len);
    EXPECT_EQ(decrypt ? EVP_PKEY_decrypt(c, out.data(), &len, in.data(), in.size())
                      : EVP_PKEY_encrypt(c, out.data(), &len, in.data(), in.size()),
              1);
    // When decrypting, the first call gives only an upper bound: 128 bytes for a 1024-bit key,
    // while the 7-byte message needs 7.
    out.resize(len);
    EVP_PKEY_CTX_free(c);
    return out;
}

TEST(RsaSchemesOpenSsl, GeneratedKeysBothWays)
{
    // One generator with a fixed seed runs through all the sizes, so each key continues its
    // stream.
    Prng prng("5eed5eed5eed5eed5eed5eed5eed5eed");
    for (int bits : {1024, 2048, 3072}) {
        SCOPED_TRACE(bits);
        Pair pair(bits, prng);
        Key& key = pair.key;
        EVP_PKEY_CTX* chk = EVP_PKEY_CTX_new(pair.pkey, nullptr);
        EXPECT_EQ(EVP_PKEY_check(chk), 1) << "OpenSSL accepts the generated key";
        EVP_PKEY_CTX_free(chk);

        Mem pb = key.pubBuffer();
        const Bytes msg = {'i', 'n', 't', 'e', 'r', 'o', 'p'}, salt(32, 0x3C), seed(32, 0x5D);
        const Bytes label = {'L', 'a', 'b'};
        // Runs twice, since Pair fills both the type 1 and the type 2 form; both must give the
        // same results.
        for (_cpRSAPrivateKeyCtx* prv : key.privateKeys()) {
            Mem vb = key.prvBuffer(prv);
            /* our signatures, their verification */
            Bytes sig(key.k());
            ASSERT_EQ(qelsRSASign_PKCS1v15(msg.data(), (int)msg.size(), sig.data(), prv, key.Pub(),
                                           qelHashAlgorithm_SHA256, vb.p()),
                      qelStsNoErr);
            EXPECT_TRUE(opensslVerify(pair.pkey, false, msg, sig));
            EXPECT_EQ(sig, opensslSign(pair.pkey, false, msg)) << "v1.5 signing is deterministic";
            // PSS signatures are not compared byte for byte, because OpenSSL draws its own random
            // salt; verification is the test.
            ASSERT_EQ(qelsRSASign_PSS(msg.data(), (int)msg.size(), salt.data(), 32, sig.data(), prv, key.Pub(),
                                      qelHashAlgorithm_SHA256, vb.p()),
                      qelStsNoErr);
            EXPECT_TRUE(opensslVerify(pair.pkey, true, msg, sig));

            /* their ciphertexts, our decryption */
            for (bool oaep : {false, true}) {
                const Bytes ct = opensslCrypt(pair.pkey, oaep, false, msg, oaep ? label : Bytes());
                Bytes out(key.k());
                int len = 0;
                ASSERT_EQ(oaep ? qelsRSADecrypt_OAEP(ct.data(), label.data(), 3, out.data(), &len, prv,
                                                     qelHashAlgorithm_SHA256, vb.p())
                               : qelsRSADecrypt_PKCSv15(ct.data(), out.data(), &len, prv, vb.p()),
                          qelStsNoErr);
                // `out` is as long as the modulus; only the first `len` bytes are message.
                EXPECT_EQ(Bytes(out.begin(), out.begin() + len), msg);
            }
        }
        /* their signatures, our verification */
        for (bool pss : {false, true}) {
            const Bytes sig = opensslSign(pair.pkey, pss, msg);
            // The verdict comes separately from the status, so it starts at 0 and both are
            // checked.
            int valid = 0;
            ASSERT_EQ(pss ? qelsRSAVerify_PSS(msg.data(), (int)msg.size(), sig.data(), &valid, key.Pub(),
                                              qelHashAlgorithm_SHA256, pb.p())
                          : qelsRSAVerify_PKCS1v15(msg.data(), (int)msg.size(), sig.data(), &valid, key.Pub(),
                                                   qelHashAlgorithm_SHA256, pb.p()),
                      qelStsNoErr);
            EXPECT_EQ(valid, 1);
        }
        /* our ciphertexts, their decryption */
        Bytes ct(key.k());
        ASSERT_EQ(qelsRSAEncrypt_OAEP(msg.data(), (int)msg.size(), label.data(), 3, seed.data(), ct.data(), key.Pub(),
                                      qelHashAlgorithm_SHA256, pb.p()),
                  qelStsNoErr);
        EXPECT_EQ(opensslCrypt(pair.pkey, true, true, ct, label), msg);
        // The v1.5 block is 00 02, padding, 00, message, and must fill the modulus: 128 - 7 - 3 =
        // 118 padding bytes for 1024 bits. They must be nonzero, as the first zero ends the
        // padding.
        Bytes ps(key.k() - msg.size() - 3, 0x6B);
        ASSERT_EQ(qelsRSAEncrypt_PKCSv15(msg.data(), (int)msg.size(), ps.data(), ct.data(), key.Pub(), pb.p()),
                  qelStsNoErr);
        EXPECT_EQ(opensslCrypt(pair.pkey, false, true, ct, Bytes()), msg);
    }
}

}  // namespace
