/* RSAEP and RSADP against OpenSSL (host build): random keys of 1024, 2048 and 4096 bits made by
 * OpenSSL, loaded into keys of all three kinds, and raw (unpadded) encryption and decryption of
 * random values compared. */
#include <gtest/gtest.h>
#include <cctype>
#include <random>
#include <vector>
#include "support/big_numbers.h"
#include "rsa/rsa_internal.h"
/* after the library's headers: OpenSSL defines a macro of the name of one of their helpers */
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

using bntest::BigNum;

namespace {

// The string from BN_bn2hex belongs to the caller and is released once copied. Lower case is
// needed because the results are compared as text with the library's hex.
std::string hexOf(const BIGNUM* b)
{
    char* h = BN_bn2hex(b);
    std::string s(h);
    OPENSSL_free(h);
    for (char& c : s)
        c = (char)tolower((unsigned char)c);
    return s;
}

std::string param(EVP_PKEY* k, const char* name)
{
    // Starting from null makes OpenSSL allocate the number, which is why it is freed here.
    BIGNUM* b = nullptr;
    EXPECT_EQ(EVP_PKEY_get_bn_param(k, name, &b), 1) << name;
    std::string s = hexOf(b);
    BN_free(b);
    return s;
}

/* Raw RSA through OpenSSL, in and out as big-endian bytes of the modulus size. */
std::vector<uint8_t> opensslRaw(EVP_PKEY* k, const std::vector<uint8_t>& in, bool decrypt)
{
    // The operation must be initialised before the padding mode can be set on the context. Without
    // padding, OpenSSL expects an input as long as the modulus, and the output has that same
    // length.
    EVP_PKEY_CTX* c = EVP_PKEY_CTX_new(k, nullptr);
    EXPECT_EQ(decrypt ? EVP_PKEY_decrypt_init(c) : EVP_PKEY_encrypt_init(c), 1);
    EXPECT_EQ(EVP_PKEY_CTX_set_rsa_padding(c, RSA_NO_PADDING), 1);
    std::vector<uint8_t> out(in.size());
    size_t len = out.size();
    EXPECT_EQ(decrypt ? EVP_PKEY_decrypt(c, out.data(), &len, in.data(), in.size())
                      : EVP_PKEY_encrypt(c, out.data(), &len, in.data(), in.size()),
              1);
    EVP_PKEY_CTX_free(c);
    return out;
}

std::string hexBytes(const std::vector<uint8_t>& b)
{
    BIGNUM* v = BN_bin2bn(b.data(), (int)b.size(), nullptr);
    std::string s = BN_is_zero(v) ? "0" : hexOf(v);
    BN_free(v);
    return s;
}

// Brings both sides to one form before comparing: one pads to whole words and the other to whole
// bytes. For example, 0000001f and 1f both become 1f, and a string of zeros becomes a single 0.
std::string normHex(const std::string& h)
{
    size_t i = h.find_first_not_of('0');
    return i == std::string::npos ? "0" : h.substr(i);
}

// Runs one operation with a scratch buffer of the size the key asked for. The key is passed
// untyped so that public and private operations can share this helper; op must be the wrapper that
// matches the key's real type.
std::string ours(QelStatusCode (*op)(const _cpBigNum*, _cpBigNum*, const void*, uint8_t*), const void* key,
                 int bufBytes, const std::string& x, int words)
{
    BigNum X(words, x), Y(words);
    std::vector<uint8_t> buf(bufBytes);
    EXPECT_EQ(op(X.ptr(), Y.ptr(), key, buf.data()), qelStsNoErr);
    return normHex(bntest::H(Y.st()->number, Y.st()->size));
}

QelStatusCode encrypt(const _cpBigNum* x, _cpBigNum* y, const void* k, uint8_t* b)
{
    return qelsRSA_Encrypt(x, y, (const _cpRSAPublicKeyCtx*)k, b);
}
QelStatusCode decrypt(const _cpBigNum* x, _cpBigNum* y, const void* k, uint8_t* b)
{
    return qelsRSA_Decrypt(x, y, (const _cpRSAPrivateKeyCtx*)k, b);
}

TEST(RsaAgainstOpenSSL, RandomKeys)
{
    // The fixed seed repeats only the test values. The keys are freshly generated on each run, so
    // a failure may not recur with the same numbers.
    std::mt19937 rng(2048);
    for (int bits : {1024, 2048, 4096}) {
        SCOPED_TRACE(bits);
        EVP_PKEY* k = EVP_RSA_gen(bits);
        ASSERT_NE(k, nullptr);
        const std::string n = param(k, OSSL_PKEY_PARAM_RSA_N), e = param(k, OSSL_PKEY_PARAM_RSA_E),
                          d = param(k, OSSL_PKEY_PARAM_RSA_D), p = param(k, OSSL_PKEY_PARAM_RSA_FACTOR1),
                          q = param(k, OSSL_PKEY_PARAM_RSA_FACTOR2), dp = param(k, OSSL_PKEY_PARAM_RSA_EXPONENT1),
                          dq = param(k, OSSL_PKEY_PARAM_RSA_EXPONENT2),
                          qi = param(k, OSSL_PKEY_PARAM_RSA_COEFFICIENT1);
        // One word more than the modulus needs: 33 words for 1024 bits.
        const int words = bits / 32 + 1, half = bits / 2;
        /* OpenSSL's factors are of equal size: P = p, Q = q and qInv = q^-1 mod p as it gives them */
        int s0 = 0, s1 = 0, s2 = 0;
        // Each key goes through the same order: ask for the size, allocate, initialise, set the
        // numbers, and only then ask for the scratch size.
        qelsRSA_GetSizePublicKey(bits, 32, &s0);
        qelsRSA_GetSizePrivateKeyType1(bits, bits, &s1);
        qelsRSA_GetSizePrivateKeyType2(half, half, &s2);
        std::vector<uint8_t> m0(s0), m1(s1), m2(s2);
        auto* pub = (_cpRSAPublicKeyCtx*)m0.data();
        auto* prv1 = (_cpRSAPrivateKeyCtx*)m1.data();
        auto* prv2 = (_cpRSAPrivateKeyCtx*)m2.data();
        ASSERT_EQ(qelsRSA_InitPublicKey(bits, 32, pub, s0), qelStsNoErr);
        ASSERT_EQ(qelsRSA_InitPrivateKeyType1(bits, bits, prv1, s1), qelStsNoErr);
        ASSERT_EQ(qelsRSA_InitPrivateKeyType2(half, half, prv2, s2), qelStsNoErr);
        BigNum N(words, n), E(1, e), D(words, d), P(words, p), Q(words, q), DP(words, dp), DQ(words, dq), QI(words, qi);
        ASSERT_EQ(qelsRSA_SetPublicKey(N.ptr(), E.ptr(), pub), qelStsNoErr);
        ASSERT_EQ(qelsRSA_SetPrivateKeyType1(N.ptr(), D.ptr(), prv1), qelStsNoErr);
        ASSERT_EQ(qelsRSA_SetPrivateKeyType2(P.ptr(), Q.ptr(), DP.ptr(), DQ.ptr(), QI.ptr(), prv2), qelStsNoErr);
        int b0 = 0, b1 = 0, b2 = 0;
        qelsRSA_GetBufferSizePublicKey(&b0, pub);
        qelsRSA_GetBufferSizePrivateKey(&b1, prv1);
        qelsRSA_GetBufferSizePrivateKey(&b2, prv2);

        for (int t = 0; t < 4; t++) {
            /* a random value below N: top byte below N's */
            std::vector<uint8_t> x(bits / 8);
            for (auto& v : x) v = (uint8_t)rng();
            // The modulus has its top bit set, so its first two hex digits are its top byte, at
            // least 0x80. The remainder is smaller than that byte, which puts the whole value
            // below N. With a top byte of 0xc5, a random 0xf0 becomes 0x2b.
            x[0] = (uint8_t)(x[0] % (std::stoul(n.substr(0, 2), nullptr, 16)));
            // Only the last four bytes survive, so the value fits in one word while the OpenSSL
            // input keeps its full length.
            if (t == 1)
                std::fill(x.begin(), x.end() - 4, 0); /* a short value */
            const std::string xh = normHex(hexBytes(x));
            EXPECT_EQ(ours(encrypt, pub, b0, xh, words), normHex(hexBytes(opensslRaw(k, x, false))));
            // Raw RSA accepts any value below N as a ciphertext, so the random value is decrypted
            // directly. Both private key kinds must give this one result, which checks the
            // factor-based path against the plain exponent as well.
            const std::string want = normHex(hexBytes(opensslRaw(k, x, true)));
            EXPECT_EQ(ours(decrypt, prv1, b1, xh, words), want);
            EXPECT_EQ(ours(decrypt, prv2, b2, xh, words), want);
        }
        EVP_PKEY_free(k);
    }
}

}  // namespace
