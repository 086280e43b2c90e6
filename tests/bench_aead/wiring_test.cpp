// What the measured calls compute, against OpenSSL on the same data: the benchmarks hand the
// library their key, nonce or IV, associated data and text the way the modes define them.
#include <openssl/evp.h>
#include <openssl/params.h>

#include "aead_fixture.h"
#include "qelcp/aes.h"
#include "qelcp/aes_aead.h"
#include "qelcp/ccm.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes bytesOf(const lxVector* v)
{
    return Bytes(v->m_p8u, v->m_p8u + v->m_len);
}

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const EVP_CIPHER* aesAead(size_t keyLen, bool ccm)
{
    switch (keyLen) {
    case 16: return ccm ? EVP_aes_128_ccm() : EVP_aes_128_gcm();
    case 24: return ccm ? EVP_aes_192_ccm() : EVP_aes_192_gcm();
    default: return ccm ? EVP_aes_256_ccm() : EVP_aes_256_gcm();
    }
}

// OpenSSL's AES-CCM or AES-GCM encryption of `text`; the 16-byte tag follows the ciphertext.
Bytes sealed(bool ccm, const Bytes& key, const Bytes& iv, const Bytes& ad, const Bytes& text)
{
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    Bytes out(text.size() + 16);
    int n = 0, total = 0;
    EXPECT_EQ(1, EVP_EncryptInit_ex(ctx, aesAead(key.size(), ccm), nullptr, nullptr, nullptr));
    EXPECT_EQ(1, EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_SET_IVLEN, (int)iv.size(), nullptr));
    if (ccm) {
        EXPECT_EQ(1, EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_SET_TAG, 16, nullptr));
    }
    EXPECT_EQ(1, EVP_EncryptInit_ex(ctx, nullptr, nullptr, key.data(), iv.data()));
    if (ccm) {
        EXPECT_EQ(1, EVP_EncryptUpdate(ctx, nullptr, &n, nullptr, (int)text.size()));
    }
    EXPECT_EQ(1, EVP_EncryptUpdate(ctx, nullptr, &n, ad.data(), (int)ad.size()));
    EXPECT_EQ(1, EVP_EncryptUpdate(ctx, out.data(), &n, text.data(), (int)text.size()));
    total = n;
    EXPECT_EQ(1, EVP_EncryptFinal_ex(ctx, out.data() + total, &n));
    EXPECT_EQ(1, EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_GET_TAG, 16, out.data() + text.size()));
    EVP_CIPHER_CTX_free(ctx);
    return out;
}

Bytes cmacOf(const Bytes& key, const Bytes& text)
{
    EVP_MAC* mac = EVP_MAC_fetch(nullptr, "CMAC", nullptr);
    EVP_MAC_CTX* ctx = EVP_MAC_CTX_new(mac);
    const char* cipher = key.size() == 16 ? "AES-128-CBC" : key.size() == 24 ? "AES-192-CBC" : "AES-256-CBC";
    OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string("cipher", const_cast<char*>(cipher), 0),
                           OSSL_PARAM_construct_end()};
    Bytes tag(16);
    size_t n = 0;
    EXPECT_EQ(1, EVP_MAC_init(ctx, key.data(), key.size(), params));
    EXPECT_EQ(1, EVP_MAC_update(ctx, text.data(), text.size()));
    EXPECT_EQ(1, EVP_MAC_final(ctx, tag.data(), &n, tag.size()));
    EVP_MAC_CTX_free(ctx);
    EVP_MAC_free(mac);
    return tag;
}

// OpenSSL's AES-XTS of one data unit under the zero tweak.
Bytes xtsOf(bool decrypt, const Bytes& key, const Bytes& text)
{
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    const unsigned char tweak[16] = {};
    Bytes out(text.size());
    int n = 0;
    EXPECT_EQ(1, EVP_CipherInit_ex(ctx, key.size() == 32 ? EVP_aes_128_xts() : EVP_aes_256_xts(), nullptr,
                                   key.data(), tweak, decrypt ? 0 : 1));
    EXPECT_EQ(1, EVP_CipherUpdate(ctx, out.data(), &n, text.data(), (int)text.size()));
    EVP_CIPHER_CTX_free(ctx);
    return out;
}

using Wiring = AeadBenchTest;

// CCM: each call is one complete message, so the second call gives the same text and tag. GCM:
// the message starts in initData and every call continues it, its tag covering all so far.
// Decryption turns the random input into the text whose encryption it is.
TEST_F(Wiring, AeadCalls)
{
    struct Case {
        const char* func;
        std::vector<const char*> definitions;
        bool decrypt;
    };
    const Case cases[] = {
        {"wrap_qelsAES_CCMEncrypt", {"len=20", "keyLen=16"}, false},
        {"wrap_qelsAES_CCMEncrypt", {"len=64", "keyLen=32"}, false},
        {"wrap_qelsAES_CCMDecrypt", {"len=48", "keyLen=24"}, true},
        {"wrap_AES_GCM_enc_auth", {"len=20", "keyLen=16"}, false},
        {"wrap_AES_GCM_enc_auth", {"len=64", "keyLen=24"}, false},
        {"wrap_AES_GCM_dec_verify", {"len=36", "keyLen=32"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.func) + " " + c.definitions[0] + " " + c.definitions[1]);
        const bool ccm = std::string(c.func).find("CCM") != std::string::npos;
        BenchDrive drive(c.func, c.definitions);
        ASSERT_TRUE(drive.next());
        ASSERT_TRUE(drive.init());
        // Key, nonce or IV, associated data, input, output and, for GCM, the tag; the context.
        LiveBlocks data = liveBlocks();
        ASSERT_EQ(ccm ? 5u : 6u, data.vectors.size());
        ASSERT_EQ(1u, data.contexts.size());
        const Bytes key = bytesOf(data.vectors[0]), iv = bytesOf(data.vectors[1]), ad = bytesOf(data.vectors[2]);
        EXPECT_EQ(12u, iv.size());
        EXPECT_EQ(16u, ad.size());
        Bytes in, out, tag(16);
        for (int call = 1; call <= 2; ++call) {
            ASSERT_EQ(0, drive.call());
            in = (ccm ? Bytes() : in) + bytesOf(data.vectors[3]);
            out = (ccm ? Bytes() : out) + bytesOf(data.vectors[4]);
            if (ccm)
                ASSERT_EQ(0, qelsAES_CCMGetTag(tag.data(), 16, (QelsAES_CCMState*)data.contexts[0]));
            else
                tag = bytesOf(data.vectors[5]);
            EXPECT_EQ(sealed(ccm, key, iv, ad, c.decrypt ? out : in), (c.decrypt ? in : out) + tag)
                << "after call " << call;
        }
        drive.flush();
    }
}

// The context takes every call's chunk: its tag is that of the chunks one after another.
TEST_F(Wiring, CmacCallsExtendOneMessage)
{
    for (const char* keyLen : {"keyLen=16", "keyLen=32"}) {
        SCOPED_TRACE(keyLen);
        BenchDrive drive("qelsAES_CMACUpdate", {"length=20", keyLen, "mdLen=16"});
        ASSERT_TRUE(drive.next());
        ASSERT_TRUE(drive.init());
        LiveBlocks data = liveBlocks();
        ASSERT_EQ(2u, data.vectors.size());  // chunk, key
        ASSERT_EQ(1u, data.contexts.size());
        const Bytes chunk = bytesOf(data.vectors[0]), key = bytesOf(data.vectors[1]);
        EXPECT_EQ(32u, chunk.size());
        Bytes all;
        for (int call = 0; call < 3; ++call) {
            ASSERT_EQ(0, drive.call());
            all = all + chunk;
        }
        Bytes tag(16);
        ASSERT_EQ(0, qelsAES_CMACGetTag(tag.data(), 16, data.contexts[0]));
        EXPECT_EQ(cmacOf(key, all), tag);
        drive.flush();
    }
}

// One whole data unit under the zero tweak; a unit that ends inside a block steals
// ciphertext.
TEST_F(Wiring, XtsCallIsOneDataUnit)
{
    const char* funcs[][2] = {{"qelsAES_XTSEncrypt", "qelsAES_XTSDecrypt"},
                              {"qelsAESEncryptXTS_Direct", "qelsAESDecryptXTS_Direct"}};
    const std::vector<const char*> definitions[] = {
        {"aesKeyLen=128", "dataLen=20"}, {"aesKeyLen=256", "dataLen=20"}, {"aesKeyLen=128", "dataLen=512"}};
    for (const auto& pair : funcs)
        for (int decrypt = 0; decrypt < 2; ++decrypt)
            for (const auto& d : definitions) {
                SCOPED_TRACE(std::string(pair[decrypt]) + " " + d[0] + " " + d[1]);
                BenchDrive drive(pair[decrypt], d);
                ASSERT_TRUE(drive.next());
                ASSERT_TRUE(drive.init());
                LiveBlocks data = liveBlocks();
                ASSERT_EQ(4u, data.vectors.size());  // key, input, output, tweak
                ASSERT_EQ(0, drive.call());
                EXPECT_EQ(Bytes(16, 0), bytesOf(data.vectors[3]));
                EXPECT_EQ(xtsOf(decrypt, bytesOf(data.vectors[0]), bytesOf(data.vectors[1])),
                          bytesOf(data.vectors[2]));
                drive.flush();
            }
}

}  // namespace
