/* AES-SIV and S2V: the RFC 5297 examples, tampering, in place, arguments, and OpenSSL's AES-SIV
 * as a second opinion in the host build. */
#include <cstring>
#include "aead_fixture.h"
#if defined(AEAD_OPENSSL_ORACLE)
#include <openssl/evp.h>
#endif

using namespace aeadtest;

namespace {

/* A SIV case: the two keys, the AD strings and the plaintext. */
struct SivCase {
    // The two keys must have the same length: keyLen() returns the size of authKey, and that one
    // number is passed to the library for both.
    Bytes authKey, confKey;
    std::vector<Bytes> ad;
    Bytes plain;

    /* The arrays have one spare entry: they must not be null even when there is no AD. */
    std::vector<const uint8_t*> ptrs() const
    {
        // The entries point into the storage of the ad strings, so the case must outlive the array
        // and its ad must not change while the array is in use. An empty string becomes a null
        // pointer, paired with length 0 at the same index in lens().
        std::vector<const uint8_t*> p;
        for (const auto& a : ad)
            p.push_back(a.empty() ? nullptr : a.data());
        // Callers pass ad.size() as the count, so this entry is not taken as a string.
        // Rfc5297Examples puts the plaintext into it when it calls S2V directly.
        p.push_back(nullptr);
        return p;
    }
    std::vector<int> lens() const
    {
        // Index i belongs to index i of ptrs(), and the extra 0 at the end matches the spare
        // pointer there. The two arrays must keep the same size.
        std::vector<int> l;
        for (const auto& a : ad)
            l.push_back((int)a.size());
        l.push_back(0);
        return l;
    }
    int keyLen() const { return (int)authKey.size(); }
};

// The 16-byte SIV is held apart from the ciphertext, which is as long as the plaintext, because
// the library takes them as separate buffers.
struct SivOut {
    Bytes siv, cipher;
};

SivOut encrypt(const SivCase& c)
{
    // The status is checked with EXPECT because an ASSERT returns without a value and so does not
    // compile in a function with a result. After a failure the caller still gets these buffers,
    // and its own comparisons run as well.
    SivOut o = {Bytes(16), Bytes(c.plain.size())};
    auto p = c.ptrs();
    auto l = c.lens();
    EXPECT_EQ(qelStsNoErr, qelsAES_SIVEncrypt(c.plain.data(), o.cipher.data(), (int)c.plain.size(), o.siv.data(),
                                              c.authKey.data(), c.confKey.data(), c.keyLen(), p.data(), l.data(),
                                              (int)c.ad.size()));
    return o;
}

/* Decrypts; returns the result flag and the output. */
int decrypt(const SivCase& c, const SivOut& o, Bytes* plain)
{
    // The filler is neither zero nor empty, so zeros seen after a refused decryption must have
    // been written by the call.
    plain->assign(o.cipher.size(), 0xEE);
    auto p = c.ptrs();
    auto l = c.lens();
    // -1 is neither of the two results, so a call that leaves the flag alone cannot pass for an
    // accepted or a refused message.
    int ok = -1;
    EXPECT_EQ(qelStsNoErr, qelsAES_SIVDecrypt(o.cipher.data(), plain->data(), (int)o.cipher.size(), &ok,
                                              c.authKey.data(), c.confKey.data(), c.keyLen(), p.data(), l.data(),
                                              (int)c.ad.size(), o.siv.data()));
    return ok;
}

/* The examples file: the key is the authentication key followed by the confidentiality key;
 * "Tag" is the SIV. */
std::vector<std::pair<SivCase, SivOut>> examples()
{
    std::vector<std::pair<SivCase, SivOut>> out;
    for (const auto& rec : qeltest::readVectorFile("ciphers/AES/SIV/openssl.txt")) {
        const Bytes key = rec.bytes("Key");
        SivCase c;
        // Splitting at half the length serves all key sizes: 32 bytes give two 16-byte keys, 48
        // give two of 24, and 64 give two of 32.
        c.authKey.assign(key.begin(), key.begin() + (long)key.size() / 2);
        c.confKey.assign(key.begin() + (long)key.size() / 2, key.end());
        // S2V depends on the order of its strings, so they are added in this fixed order. A record
        // without one of the fields just has fewer strings.
        for (const char* f : {"AAD", "AAD2", "AAD3"})
            if (rec.has(f))
                c.ad.push_back(rec.bytes(f));
        c.plain = rec.bytes("Plaintext");
        out.push_back({c, {rec.bytes("Tag"), rec.bytes("Ciphertext")}});
    }
    // The count guards the callers: with an empty list the loop in Rfc5297Examples would pass
    // without testing anything, and TamperingIsRefused reads element 1.
    EXPECT_EQ(4u, out.size());
    return out;
}

}  // namespace

/* RFC 5297 A.1 (deterministic, one AD) and A.2 (nonce-based: two ADs and a nonce), and the same
 * with 192- and 256-bit keys. */
TEST(AesSiv, Rfc5297Examples)
{
    for (const auto& e : examples()) {
        const SivCase& c = e.first;
        SivOut o = encrypt(c);
        EXPECT_EQ(toHex(e.second.siv), toHex(o.siv));
        EXPECT_EQ(toHex(e.second.cipher), toHex(o.cipher));
        Bytes plain;
        // The input is the published SIV and ciphertext, not o, so decryption is tested even if
        // encryption went wrong.
        EXPECT_EQ(1, decrypt(c, e.second, &plain));
        EXPECT_EQ(toHex(c.plain), toHex(plain));

        /* S2V over the AD strings and the plaintext is the SIV. */
        std::vector<const uint8_t*> p = c.ptrs();
        std::vector<int> l = c.lens();
        // The plaintext takes the spare last entry, and the call below passes p.size() as the
        // count. With one AD string that makes two strings: the AD, then the plaintext.
        p.back() = c.plain.data();
        l.back() = (int)c.plain.size();
        Bytes v(16);
        ASSERT_EQ(qelStsNoErr, qelsAES_S2V_CMAC(c.authKey.data(), c.keyLen(), p.data(), l.data(), (int)p.size(), v.data()));
        EXPECT_EQ(toHex(e.second.siv), toHex(v));

        /* In place gives the same. */
        Bytes buf = c.plain, siv(16);
        // p and l now end with the plaintext, so the AD arrays are built afresh.
        auto ap = c.ptrs();
        auto al = c.lens();
        ASSERT_EQ(qelStsNoErr, qelsAES_SIVEncrypt(buf.data(), buf.data(), (int)buf.size(), siv.data(), c.authKey.data(),
                                                  c.confKey.data(), c.keyLen(), ap.data(), al.data(), (int)c.ad.size()));
        EXPECT_EQ(toHex(e.second.cipher), toHex(buf));
        // buf holds the ciphertext just made in place, and siv the value that came with it.
        // Decryption has to bring the plaintext back over the same bytes.
        int ok = -1;
        ASSERT_EQ(qelStsNoErr, qelsAES_SIVDecrypt(buf.data(), buf.data(), (int)buf.size(), &ok, c.authKey.data(),
                                                  c.confKey.data(), c.keyLen(), ap.data(), al.data(), (int)c.ad.size(),
                                                  siv.data()));
        EXPECT_EQ(1, ok);
        EXPECT_EQ(toHex(c.plain), toHex(buf));
    }
}

/* One flipped bit of the ciphertext, the SIV or an AD string: result 0, success, and the output
 * holds zeros rather than unauthenticated plaintext. */
TEST(AesSiv, TamperingIsRefused)
{
    const auto all = examples();
    // The second example is used because one of the changes below touches ad[2], which needs three
    // AD strings. Both references point into all, which therefore has to stay alive.
    const SivCase& c = all[1].first;
    const SivOut& good = all[1].second;
    Bytes plain;
    // Rounds 0 to 2 flip a single bit. Round 3 removes the last AD string, so the number of
    // strings is covered by the check as well as their contents.
    for (int what = 0; what < 4; what++) {
        // Fresh copies in each round keep the changes apart, so a refusal is due to one change
        // alone.
        SivCase c2 = c;
        SivOut o = good;
        if (what == 0)
            o.cipher[5] ^= 0x01;
        else if (what == 1)
            o.siv[15] ^= 0x80;
        else if (what == 2)
            c2.ad[2][0] ^= 0x10;
        else
            c2.ad.pop_back();
        // decrypt() also expects qelStsNoErr here. A caller that looks at the status and not at
        // the flag would miss the refusal.
        EXPECT_EQ(0, decrypt(c2, o, &plain)) << what;
        EXPECT_EQ(toHex(Bytes(plain.size(), 0)), toHex(plain)) << what;
    }
}

TEST(AesSiv, S2VEdges)
{
    const Bytes key = fromHex("fffefdfcfbfaf9f8f7f6f5f4f3f2f1f0");
    Bytes v(16), expect(16);

    /* No strings: CMAC of the block 0...01. */
    const uint8_t* none = nullptr;
    // The count is 0, yet both array arguments are real addresses. Arguments shows that
    // qelsAES_SIVEncrypt refuses null arrays even with no strings.
    const int noLen = 0;
    ASSERT_EQ(qelStsNoErr, qelsAES_S2V_CMAC(key.data(), 16, &none, &noLen, 0, v.data()));
    // The expected value comes from the separate CMAC functions under the same key, not from S2V
    // itself.
    Cmac c(key);
    const Bytes one = fromHex("00000000000000000000000000000001");
    ASSERT_EQ(qelStsNoErr, qelsAES_CMACUpdate(one.data(), 16, c.ctx));
    ASSERT_EQ(qelStsNoErr, qelsAES_CMACFinal(expect.data(), 16, c.ctx));
    EXPECT_EQ(toHex(expect), toHex(v));

    /* An empty AD string with a null pointer, and no AD at all. */
    SivCase s = {key, fromHex("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff"), {Bytes()}, fromHex("112233")};
    Bytes plain;
    SivOut o = encrypt(s);
    EXPECT_EQ(1, decrypt(s, o, &plain));
    EXPECT_EQ("112233", toHex(plain));
    s.ad.clear();
    SivOut o2 = encrypt(s);
    // An empty string is still a string: S2V mixes its CMAC into the result, while with no AD that
    // step is missing. The two SIVs must therefore differ although neither case has any AD bytes.
    EXPECT_NE(toHex(o.siv), toHex(o2.siv));
    EXPECT_EQ(1, decrypt(s, o2, &plain));

    /* A null key is the all-zero key. */
    const uint8_t* str = one.data();
    const int len = 16;
    Bytes zeroKey(16, 0), v0(16);
    // qelsAES_SIVEncrypt behaves differently and answers a null key with qelStsNullPtrErr, as
    // Arguments checks.
    ASSERT_EQ(qelStsNoErr, qelsAES_S2V_CMAC(nullptr, 16, &str, &len, 1, v.data()));
    ASSERT_EQ(qelStsNoErr, qelsAES_S2V_CMAC(zeroKey.data(), 16, &str, &len, 1, v0.data()));
    EXPECT_EQ(toHex(v0), toHex(v));
}

TEST(AesSiv, Arguments)
{
    const Bytes key(16, 1), src(20, 2);
    // These start as zeros, and the comparisons with zeros further down rely on that to show that
    // refused calls wrote nothing.
    Bytes dst(20), siv(16), v(16);
    // The second string is null with length 0, which is a valid empty string. The basic argument
    // set is thus correct, and a call fails because of what it changes.
    const uint8_t* ad[2] = {src.data(), nullptr};
    int adLen[2] = {4, 0};
    int ok = 0;
    auto enc = [&](const uint8_t* s, uint8_t* d, int n, uint8_t* sv, const uint8_t* ak, const uint8_t* ck, int kl,
                   const uint8_t* const* a, const int* al, int na) {
        return qelsAES_SIVEncrypt(s, d, n, sv, ak, ck, kl, a, al, na);
    };
    const uint8_t* k = key.data();
    EXPECT_EQ(qelStsNullPtrErr, enc(nullptr, dst.data(), 20, siv.data(), k, k, 16, ad, adLen, 2));
    EXPECT_EQ(qelStsNullPtrErr, enc(src.data(), nullptr, 20, siv.data(), k, k, 16, ad, adLen, 2));
    EXPECT_EQ(qelStsLengthErr, enc(src.data(), dst.data(), 0, siv.data(), k, k, 16, ad, adLen, 2));
    EXPECT_EQ(qelStsNullPtrErr, enc(src.data(), dst.data(), 20, siv.data(), nullptr, k, 16, ad, adLen, 2));
    EXPECT_EQ(qelStsNullPtrErr, enc(src.data(), dst.data(), 20, siv.data(), k, nullptr, 16, ad, adLen, 2));
    // 20 is not an AES key length; 16, 24 and 32 are. The 31 in the decryption checks is refused
    // for the same reason.
    EXPECT_EQ(qelStsLengthErr, enc(src.data(), dst.data(), 20, siv.data(), k, k, 20, ad, adLen, 2));
    EXPECT_EQ(qelStsNullPtrErr, enc(src.data(), dst.data(), 20, nullptr, k, k, 16, ad, adLen, 2));
    EXPECT_EQ(qelStsNullPtrErr, enc(src.data(), dst.data(), 20, siv.data(), k, k, 16, nullptr, adLen, 2));
    EXPECT_EQ(qelStsNullPtrErr, enc(src.data(), dst.data(), 20, siv.data(), k, k, 16, ad, nullptr, 2));
    EXPECT_EQ(qelStsNullPtrErr, enc(src.data(), dst.data(), 20, siv.data(), k, k, 16, nullptr, nullptr, 0));
    EXPECT_EQ(qelStsLengthErr, enc(src.data(), dst.data(), 20, siv.data(), k, k, 16, ad, adLen, -1));
    // A null string is accepted with length 0, but with length 3 there would be bytes to read
    // through it.
    adLen[1] = 3;
    EXPECT_EQ(qelStsNullPtrErr, enc(src.data(), dst.data(), 20, siv.data(), k, k, 16, ad, adLen, 2));
    adLen[0] = -1;
    // Two entries are wrong now, since adLen[1] is still 3 with a null pointer. The negative
    // length of the first string is the error reported.
    EXPECT_EQ(qelStsLengthErr, enc(src.data(), dst.data(), 20, siv.data(), k, k, 16, ad, adLen, 2));
    EXPECT_EQ(toHex(Bytes(20, 0)), toHex(dst)); /* nothing written */
    EXPECT_EQ(toHex(Bytes(16, 0)), toHex(siv));
    // The lengths become valid again, so the decryption and S2V calls below fail for their own
    // reasons.
    adLen[0] = 4;
    adLen[1] = 0;

    EXPECT_EQ(qelStsNullPtrErr, qelsAES_SIVDecrypt(src.data(), dst.data(), 20, nullptr, k, k, 16, ad, adLen, 2, siv.data()));
    EXPECT_EQ(qelStsNullPtrErr, qelsAES_SIVDecrypt(src.data(), dst.data(), 20, &ok, k, k, 16, ad, adLen, 2, nullptr));
    EXPECT_EQ(qelStsLengthErr, qelsAES_SIVDecrypt(src.data(), dst.data(), 20, &ok, k, k, 31, ad, adLen, 2, siv.data()));
    EXPECT_EQ(qelStsLengthErr, qelsAES_SIVDecrypt(src.data(), dst.data(), 20, &ok, k, k, 16, ad, adLen, -2, siv.data()));

    EXPECT_EQ(qelStsNullPtrErr, qelsAES_S2V_CMAC(k, 16, ad, adLen, 2, nullptr));
    EXPECT_EQ(qelStsLengthErr, qelsAES_S2V_CMAC(k, 16, ad, adLen, -1, v.data()));
    EXPECT_EQ(qelStsNullPtrErr, qelsAES_S2V_CMAC(k, 16, nullptr, adLen, 2, v.data()));
    EXPECT_EQ(qelStsNullPtrErr, qelsAES_S2V_CMAC(k, 16, ad, nullptr, 2, v.data()));
    EXPECT_EQ(qelStsLengthErr, qelsAES_S2V_CMAC(k, 20, ad, adLen, 2, v.data()));
    EXPECT_EQ(toHex(Bytes(16, 0)), toHex(v));
}

#if defined(AEAD_OPENSSL_ORACLE)
/* Plaintexts of 1 to 48 bytes (the padded and the XOR-at-the-end paths and their border) with
 * 0 to 3 AD strings, against OpenSSL. */
TEST(AesSiv, AgreesWithOpenSsl)
{
    uint32_t seed = 21;
    for (int keyLen : {16, 24, 32}) {
        // The name counts one of the two keys: keyLen 16 gives AES-128-SIV, although OpenSSL is
        // handed 32 key bytes.
        const std::string name = "AES-" + std::to_string(8 * keyLen) + "-SIV";
        // A fetched cipher belongs to the caller, so it is freed after the length loop. One fetch
        // serves all 48 plaintext lengths.
        EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, name.c_str(), nullptr);
        ASSERT_NE(nullptr, cipher) << name;
        for (int n = 1; n <= 48; n++) {
            SivCase c = {randomBytes((size_t)keyLen, seed), randomBytes((size_t)keyLen, seed), {}, randomBytes((size_t)n, seed)};
            // The number of strings and their lengths follow from n. For n = 7 there are three
            // strings, of 3, 12 and 21 bytes.
            for (int a = 0; a < n % 4; a++)
                c.ad.push_back(randomBytes((size_t)(a * 9 + n % 5 + 1), seed));
            const SivOut ours = encrypt(c);

            // OpenSSL takes the keys as one string, authentication key first, so the other key is
            // appended before the init call.
            Bytes key = c.authKey, cipherText(c.plain.size()), tag(16);
            key.insert(key.end(), c.confKey.begin(), c.confKey.end());
            EVP_CIPHER_CTX* x = EVP_CIPHER_CTX_new();
            int l = 0;
            ASSERT_EQ(1, EVP_EncryptInit_ex(x, cipher, nullptr, key.data(), nullptr));
            // An update with a null output adds one complete AD string. Joining the strings into
            // one update would give S2V a different input and another SIV.
            for (const Bytes& ad : c.ad)
                ASSERT_EQ(1, EVP_EncryptUpdate(x, nullptr, &l, ad.data(), (int)ad.size()));
            ASSERT_EQ(1, EVP_EncryptUpdate(x, cipherText.data(), &l, c.plain.data(), n));
            ASSERT_EQ(1, EVP_EncryptFinal_ex(x, cipherText.data() + l, &l));
            // The SIV depends on the whole plaintext, so it can be fetched only after the
            // encryption above.
            ASSERT_EQ(1, EVP_CIPHER_CTX_ctrl(x, EVP_CTRL_AEAD_GET_TAG, 16, tag.data()));
            EVP_CIPHER_CTX_free(x);
            EXPECT_EQ(toHex(tag), toHex(ours.siv)) << keyLen << " " << n;
            EXPECT_EQ(toHex(cipherText), toHex(ours.cipher)) << keyLen << " " << n;
        }
        EVP_CIPHER_free(cipher);
    }
}
#endif
