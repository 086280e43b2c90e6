/* RSA encryption schemes and signatures: the PKCS #1 example vectors (OAEP, v1.5 encryption,
 * PSS), NIST CAVP SigGen15/SigVer15 and SigGenPSS/SigVerPSS, and the arguments, limits and
 * malformed encodings around them. */
#include <gtest/gtest.h>
#include <algorithm>
#include <climits>
#include <map>
#include "rsa_test_keys.h"
#include "rsa/rsa_scheme.h"
#include "support/stack_residue.h"

using qeltest::Bytes;
using qeltest::fromHex;
using qeltest::toHex;
using rsatest::Key;
using rsatest::Mem;

namespace {

// File names are appended directly to this prefix, so it has to end in a slash.
const std::string kCavp = "asymmetric/RSA/FIPS_186-2/";

// Records come back in file order, and the tests rely on it: a KEY record has to precede the
// messages that use it. "oaep" reads oaep_examples.txt in RSA_EXAMPLES_DIR.
std::vector<qeltest::VectorRecord> examples(const char* name)
{
    return qeltest::readVectorPath(std::string(RSA_EXAMPLES_DIR) + "/" + name + "_examples.txt");
}

#if defined(__i386__)
constexpr bool kEmulated = true; /* big private keys are slow under the emulator */
#else
constexpr bool kEmulated = false;
#endif

QelHashAlgorithm hashOf(const std::string& name)
{
    // The lookup uses at(), so a hash name outside this table throws and fails the test instead of
    // running it with a wrong algorithm.
    static const std::map<std::string, QelHashAlgorithm> ids = {
        {"SHA1", qelHashAlgorithm_SHA1},     {"SHA224", qelHashAlgorithm_SHA224}, {"SHA256", qelHashAlgorithm_SHA256},
        {"SHA384", qelHashAlgorithm_SHA384}, {"SHA512", qelHashAlgorithm_SHA512}};
    return ids.at(name);
}

// Gives the method record that the _rmf functions take where the plain ones take an id. An id
// outside the switch gives null.
const _cpHashMethodRecord* methodOf(QelHashAlgorithm alg)
{
    switch (alg) {
    case qelHashAlgorithm_SHA1: return qelsHashMethod_SHA1();
    case qelHashAlgorithm_SHA224: return qelsHashMethod_SHA224();
    case qelHashAlgorithm_SHA256: return qelsHashMethod_SHA256();
    case qelHashAlgorithm_SHA384: return qelsHashMethod_SHA384();
    case qelHashAlgorithm_SHA512: return qelsHashMethod_SHA512();
    case qelHashAlgorithm_SM3: return qelsHashMethod_SM3();
    default: return nullptr;
    }
}

/* Raw RSA on byte strings (through the primitives), for crafting encodings. */
Bytes rawPrivate(Key& key, const Bytes& em)
{
    // Room for the modulus in 32-bit words plus two spare: 34 words for 1024 bits. The type 2
    // private key does the work, so the key must have one, and em as a number must be below N.
    const int words = key.bitsN / 32 + 2;
    bntest::BigNum X(words, rsatest::strip(toHex(em))), Y(words);
    Mem buf = key.prvBuffer(key.Prv2());
    EXPECT_EQ(qelsRSA_Decrypt(X.ptr(), Y.ptr(), key.Prv2(), buf.p()), qelStsNoErr);
    Bytes out(key.k());
    // The result is written as exactly k bytes, so a leading zero byte of an encoding survives and
    // callers can index the block from its start.
    cpToOctStr_BNU(out.data(), key.k(), Y.st()->number, Y.st()->size);
    return out;
}
// The inverse of rawPrivate. It turns a crafted block into the ciphertext that decrypts to it, and
// it recovers the encoded block from a signature. Here too the input must be below N.
Bytes rawPublic(Key& key, const Bytes& x)
{
    const int words = key.bitsN / 32 + 2;
    bntest::BigNum X(words, rsatest::strip(toHex(x))), Y(words);
    Mem buf = key.pubBuffer();
    EXPECT_EQ(qelsRSA_Encrypt(X.ptr(), Y.ptr(), key.Pub(), buf.p()), qelStsNoErr);
    Bytes out(key.k());
    cpToOctStr_BNU(out.data(), key.k(), Y.st()->number, Y.st()->size);
    return out;
}

/* N as k bytes, and S + N when that still fits. */
Bytes modulusBytes(Key& key)
{
    Bytes n(key.k());
    // The modulus is read from the engine inside the public key context, so the public key has to
    // be set before this is called.
    const gsModEngine* e = RSA_PUB(key.Pub())->pMontN;
    cpToOctStr_BNU(n.data(), key.k(), e->pModulus, e->modLen);
    return n;
}
// Big-endian addition in place; b must be at least as long as a. False means the sum needed one
// more byte, and a then holds it without that carry. For example 0xFF + 0x01 in the last byte
// leaves 0x00 and carries 1 into the byte before it.
bool addBytes(Bytes& a, const Bytes& b)
{
    unsigned carry = 0;
    // The index is unsigned, so it is tested before it is decremented; the loop ends after byte 0
    // without wrapping round.
    for (size_t i = a.size(); i-- > 0;) {
        carry += a[i] + b[i];
        a[i] = (uint8_t)carry;
        carry >>= 8;
    }
    return carry == 0;
}

/* Key number `which` (from 1) of a set of examples, loaded. */
void exampleKey(const char* set, int which, Key& key)
{
    // The && makes `which` count down on KEY records alone; message records in between do not use
    // it up.
    for (const auto& r : examples(set))
        if (r.has("KEY") && --which == 0) {
            key.load(r);
            return;
        }
    // FAIL returns from the enclosing function and needs that function to be void, which is why
    // the key comes back through a reference.
    FAIL() << "not enough keys in " << set;
}
void firstKey(const char* set, Key& key) { exampleKey(set, 1, key); }

/* ---- OAEP ---- */

TEST(RsaOaep, ExampleVectors)
{
    // The key lives outside the loop: a KEY record loads it and the messages after it use it until
    // the next KEY record.
    Key key;
    int count = 0;
    for (const auto& r : examples("oaep")) {
        SCOPED_TRACE(r.where());
        if (r.has("KEY")) {
            key.load(r);
            continue;
        }
        const Bytes msg = r.bytes("MSG"), seed = r.bytes("SEED"), ct = r.bytes("CT");
        Bytes out(key.k(), 0xEE), out2(key.k());
        Mem pb = key.pubBuffer();
        // The seed is passed in instead of drawn at random, so the ciphertext is fixed and can be
        // compared byte for byte with the vector.
        ASSERT_EQ(qelsRSAEncrypt_OAEP(msg.data(), (int)msg.size(), nullptr, 0, seed.data(), out.data(), key.Pub(),
                                      qelHashAlgorithm_SHA1, pb.p()),
                  qelStsNoErr);
        EXPECT_EQ(toHex(out), toHex(ct));
        // The form that takes a method record has to give the same ciphertext as the form that
        // takes a hash id.
        ASSERT_EQ(qelsRSAEncrypt_OAEP_rmf(msg.data(), (int)msg.size(), nullptr, 0, seed.data(), out2.data(),
                                          key.Pub(), qelsHashMethod_SHA1(), pb.p()),
                  qelStsNoErr);
        EXPECT_EQ(toHex(out2), toHex(ct));
        // The type 2 key decrypts each example. Type 1 joins in when count is 0, 6, 12 and so on
        // up to 54, which makes ten decryptions over the 60 messages.
        for (_cpRSAPrivateKeyCtx* prv : {key.Prv2(), key.Prv1()}) {
            if (prv == key.Prv1() && count % 6) /* type 1 on one example per key */
                continue;
            Bytes dec(key.k(), 0xEE);
            int len = -1;
            Mem b = key.prvBuffer(prv);
            ASSERT_EQ(qelsRSADecrypt_OAEP(ct.data(), nullptr, 0, dec.data(), &len, prv, qelHashAlgorithm_SHA1, b.p()),
                      qelStsNoErr);
            // Cutting the buffer to the reported length makes the comparison below cover the
            // length as well as the contents.
            dec.resize(len);
            EXPECT_EQ(toHex(dec), toHex(msg));
        }
        count++;
    }
    // The total guards against a file that is empty, cut short or parsed wrongly, where the loop
    // would pass without testing much.
    EXPECT_EQ(count, 60);
}

TEST(RsaOaep, LengthsLabelsAndDecodingFailures)
{
    Key key; /* 1024 bits */
    firstKey("oaep", key);
    Mem pb = key.pubBuffer(), vb = key.prvBuffer(key.Prv2());
    // OAEP takes a seed as long as the digest, 32 bytes for SHA-256; the function is given no
    // length for it.
    const Bytes seed(32, 0x5A);
    // The message has 63 bytes, one over the limit, so even the call that must be refused points
    // at real data.
    Bytes msg(63, 0x41), ct(128), dec(128, 0xEE);
    int len = -1;
    // Both lambdas share ct: enc writes it and decrypt reads it. The cases below also overwrite ct
    // directly to feed decrypt a crafted ciphertext.
    auto enc = [&](int n, const uint8_t* label, int labLen) {
        return qelsRSAEncrypt_OAEP(msg.data(), n, label, labLen, seed.data(), ct.data(), key.Pub(),
                                   qelHashAlgorithm_SHA256, pb.p());
    };
    // The output and the length are reset before each call, so what an earlier success left there
    // cannot pass for the result of this one.
    auto decrypt = [&](const uint8_t* label, int labLen) {
        std::fill(dec.begin(), dec.end(), 0xEE);
        len = -1;
        return qelsRSADecrypt_OAEP(ct.data(), label, labLen, dec.data(), &len, key.Prv2(), qelHashAlgorithm_SHA256,
                                   vb.p());
    };
    /* k = 128, SHA-256: at most 62 bytes */
    EXPECT_EQ(enc(62, nullptr, 0), qelStsNoErr);
    // The limit is k - 2 * 32 - 2 = 128 - 64 - 2 = 62: two digest-sized fields, the leading zero
    // byte and the 0x01 separator take the rest.
    EXPECT_EQ(decrypt(nullptr, 0), qelStsNoErr);
    EXPECT_EQ(len, 62);
    EXPECT_EQ(enc(63, nullptr, 0), qelStsLengthErr);
    EXPECT_EQ(enc(-1, nullptr, 0), qelStsLengthErr);

    /* an empty message; a label that differs in one byte */
    const uint8_t label[] = "label";
    // The length 5 leaves out the terminating zero of the string literal.
    EXPECT_EQ(enc(0, label, 5), qelStsNoErr);
    EXPECT_EQ(decrypt(label, 5), qelStsNoErr);
    EXPECT_EQ(len, 0);
    const uint8_t other[] = "labeL";
    // The hash of the label is part of the encoded block, so a different label shows up as a
    // decoding failure, with the same status as a damaged block.
    EXPECT_EQ(decrypt(other, 5), qelStsUnderRunErr);
    EXPECT_EQ(len, 0);
    EXPECT_EQ(dec[0], 0xEE) << "nothing copied on failure";
    // No label means the empty label, which is not the one this ciphertext was made with.
    EXPECT_EQ(decrypt(nullptr, 0), qelStsUnderRunErr);

    /* malformed encodings made with the raw private operation: EM[0] not 0 (as far as N
     * allows), no 0x01 separator, a wrong byte before the separator */
    EXPECT_EQ(enc(10, nullptr, 0), qelStsNoErr);
    Bytes em = rawPrivate(key, ct); /* EM itself: raw RSADP of a valid ciphertext */
    ASSERT_EQ(em[0], 0);
    // The ciphertext still decrypts as it stands, so the failures in the loop come from the byte
    // that is changed there.
    EXPECT_EQ(decrypt(nullptr, 0), qelStsNoErr);
    // With 32-byte digests, position 1 lies in the masked seed (bytes 1 to 32), while 40 and 127
    // lie in the masked data block (33 to 127). Seed and data block mask each other, so one
    // changed byte in either part scrambles the label hash after unmasking.
    for (int pos : {0, 1, 40, 127}) {
        Bytes bad = em;
        // Byte 0 changes by 0x01 alone: the block then starts with 01 and stays below a 1024-bit
        // N, whose top bit is set. The other positions can take 0x80 because byte 0 remains zero.
        bad[pos] ^= pos == 0 ? 0x01 : 0x80;
        ct = rawPublic(key, bad);
        EXPECT_EQ(decrypt(nullptr, 0), qelStsUnderRunErr) << pos;
        EXPECT_EQ(len, 0);
    }

    /* a ciphertext of N or more */
    ct = modulusBytes(key);
    // A ciphertext out of range gives the same status as a bad encoding, so the caller cannot tell
    // the two apart.
    EXPECT_EQ(decrypt(nullptr, 0), qelStsUnderRunErr);
    std::fill(ct.begin(), ct.end(), 0xFF);
    EXPECT_EQ(decrypt(nullptr, 0), qelStsUnderRunErr);

    /* a key of 520 bits (k = 65): not even an empty message fits with SHA-256 */
    Key small;
    // "8", 128 zeros and "1" are 130 hex digits, so 520 bits with the top bit set. The room for a
    // message is 65 - 64 - 2 = -1, and a limit below zero has to refuse even length 0.
    small.setPublic("8" + std::string(128, '0') + "1", "10001");
    Mem sb = small.pubBuffer();
    EXPECT_EQ(qelsRSAEncrypt_OAEP(msg.data(), 0, nullptr, 0, seed.data(), ct.data(), small.Pub(),
                                  qelHashAlgorithm_SHA256, sb.p()),
              qelStsLengthErr);
}

TEST(RsaOaep, ArgumentChecks)
{
    Key key;
    firstKey("oaep", key);
    Mem pb = key.pubBuffer(), vb = key.prvBuffer(key.Prv2());
    Bytes msg(8), seed(20), ct(128);
    int len = 0;
    /* the hash is checked before any pointer */
    for (QelHashAlgorithm bad : {0, 10, -1}) {
        // With null for each pointer, a null pointer status here would mean that the order of the
        // checks had changed.
        EXPECT_EQ(qelsRSAEncrypt_OAEP(nullptr, 0, nullptr, 0, nullptr, nullptr, nullptr, bad, nullptr),
                  qelStsNotSupportedModeErr);
        EXPECT_EQ(qelsRSADecrypt_OAEP(nullptr, nullptr, 0, nullptr, nullptr, nullptr, bad, nullptr),
                  qelStsNotSupportedModeErr);
    }
    // A null label is accepted with length 0, but not with a length of 1.
    EXPECT_EQ(qelsRSAEncrypt_OAEP(msg.data(), 8, nullptr, 1, seed.data(), ct.data(), key.Pub(), 1, pb.p()),
              qelStsNullPtrErr);
    EXPECT_EQ(qelsRSAEncrypt_OAEP_rmf(msg.data(), 8, nullptr, 0, seed.data(), ct.data(), key.Pub(), nullptr, pb.p()),
              qelStsNullPtrErr);
    // The cast gets a private key context past the compiler, so the function has to recognise the
    // wrong kind of context at run time. The decryption below is tried the other way round.
    EXPECT_EQ(qelsRSAEncrypt_OAEP(msg.data(), 8, nullptr, 0, seed.data(), ct.data(),
                                  (const _cpRSAPublicKeyCtx*)key.Prv2(), 1, pb.p()),
              qelStsContextMatchErr);
    EXPECT_EQ(qelsRSADecrypt_OAEP(ct.data(), nullptr, 0, msg.data(), &len, (const _cpRSAPrivateKeyCtx*)key.Pub(), 1,
                                  vb.p()),
              qelStsContextMatchErr);
    // This pair fixes the order of two checks: a null label with a non-zero length is reported as
    // a null pointer, and a negative length is reported once the label pointer is there.
    EXPECT_EQ(qelsRSADecrypt_OAEP(ct.data(), nullptr, -1, msg.data(), &len, key.Prv2(), 1, vb.p()), qelStsNullPtrErr);
    EXPECT_EQ(qelsRSADecrypt_OAEP(ct.data(), msg.data(), -1, msg.data(), &len, key.Prv2(), 1, vb.p()), qelStsLengthErr);
    /* a hash method record that is not the library's own */
    _cpHashMethodRecord* foreign = (_cpHashMethodRecord*)seed.data();
    // The pointer is not null but leads to the zero bytes of seed. It is refused as an unsupported
    // mode, where a null record above gave a null pointer error.
    EXPECT_EQ(qelsRSAEncrypt_OAEP_rmf(msg.data(), 8, nullptr, 0, seed.data(), ct.data(), key.Pub(), foreign, pb.p()),
              qelStsNotSupportedModeErr);
}

/* ---- PKCS #1 v1.5 encryption ---- */

TEST(RsaPkcs15Encryption, ExampleVectors)
{
    Key key;
    int count = 0;
    for (const auto& r : examples("v15crypt")) {
        SCOPED_TRACE(r.where());
        if (r.has("KEY")) {
            key.load(r);
            continue;
        }
        const Bytes msg = r.bytes("MSG"), ps = r.bytes("SEED"), ct = r.bytes("CT");
        // The block is 00 02, padding, 00, message, so the padding must fill k - length - 3 bytes.
        // The encryption takes no padding length, and a shorter string in the vector would be read
        // past its end.
        ASSERT_EQ((int)ps.size(), key.k() - (int)msg.size() - 3);
        Bytes out(key.k());
        Mem pb = key.pubBuffer();
        ASSERT_EQ(qelsRSAEncrypt_PKCSv15(msg.data(), (int)msg.size(), ps.data(), out.data(), key.Pub(), pb.p()),
                  qelStsNoErr);
        EXPECT_EQ(toHex(out), toHex(ct));
        // Under the emulator three decryptions in four are skipped. The count still has to
        // advance, both for the total and to reach the next example that is decrypted.
        if (kEmulated && count % 4)
            { count++; continue; }
        // Each tenth example uses the type 1 key. Under the emulator the count must also be a
        // multiple of 4, so that becomes each twentieth: 15 of the 300 examples instead of 30.
        _cpRSAPrivateKeyCtx* prv = count % 10 == 0 ? key.Prv1() : key.Prv2();
        Bytes dec(key.k(), 0xEE);
        int len = -1;
        Mem b = key.prvBuffer(prv);
        ASSERT_EQ(qelsRSADecrypt_PKCSv15(ct.data(), dec.data(), &len, prv, b.p()), qelStsNoErr);
        dec.resize(len);
        EXPECT_EQ(toHex(dec), toHex(msg));
        count++;
    }
    EXPECT_EQ(count, 300);
}

TEST(RsaPkcs15Encryption, LimitsPaddingAndMalformedBlocks)
{
    Key key; /* 1024 bits */
    firstKey("v15crypt", key);
    Mem pb = key.pubBuffer(), vb = key.prvBuffer(key.Prv2());
    Bytes msg(118, 0x33), ct(128), dec(128, 0xEE);
    int len = -1;
    // The limit is k - 11 = 117 bytes. One more is a size error, whereas a negative length is a
    // length error.
    EXPECT_EQ(qelsRSAEncrypt_PKCSv15(msg.data(), 118, nullptr, ct.data(), key.Pub(), pb.p()), qelStsSizeErr);
    EXPECT_EQ(qelsRSAEncrypt_PKCSv15(msg.data(), -1, nullptr, ct.data(), key.Pub(), pb.p()), qelStsLengthErr);
    ASSERT_EQ(qelsRSAEncrypt_PKCSv15(msg.data(), 117, nullptr, ct.data(), key.Pub(), pb.p()), qelStsNoErr);
    /* a null padding string pads with 0xFF */
    Bytes em = rawPrivate(key, ct);
    // 117 bytes of message leave 128 - 117 - 3 = 8 bytes of padding, so the first 11 bytes hold
    // the whole frame: 00 02, eight ff, 00.
    EXPECT_EQ(toHex(Bytes(em.begin(), em.begin() + 11)), "0002ffffffffffffffff00");
    ASSERT_EQ(qelsRSADecrypt_PKCSv15(ct.data(), dec.data(), &len, key.Prv2(), vb.p()), qelStsNoErr);
    EXPECT_EQ(len, 117);

    /* blocks that must be refused, each with nothing copied and length 0: seven bytes of
     * padding, a wrong block type, a non-zero first byte, no zero separator */
    struct Case {
        const char* what;
        // Since 0x11 is not zero, the filler counts as padding up to the separator. A block
        // starting with 01 or 00 is below N, so rawPublic can take it.
        uint8_t b0, b1; /* the first two bytes; the rest is 0x11 (N starts with 0xa8) */
        // Padding runs from byte 2 to the byte before this one: 9 gives seven bytes, one too few,
        // and 20 gives eighteen, which leaves the header as the sole defect.
        int zeroAt;     /* where the separator goes, or -1 */
    } cases[] = {
        {"seven bytes of padding", 0, 2, 9},
        {"block type 1", 0, 1, 20},
        {"first byte not zero", 1, 2, 20},
        {"no separator", 0, 2, -1},
    };
    // The output is filled and the length spoilt before each case, so a zero length and an
    // untouched buffer must be the work of the refusal itself.
    for (const Case& c : cases) {
        Bytes block(128, 0x11);
        block[0] = c.b0, block[1] = c.b1;
        if (c.zeroAt >= 0)
            block[c.zeroAt] = 0;
        Bytes bad = rawPublic(key, block);
        std::fill(dec.begin(), dec.end(), 0xEE);
        len = -1;
        EXPECT_EQ(qelsRSADecrypt_PKCSv15(bad.data(), dec.data(), &len, key.Prv2(), vb.p()), qelStsPaddingErr)
            << c.what;
        EXPECT_EQ(len, 0) << c.what;
        EXPECT_EQ(dec[0], 0xEE) << c.what;
    }
    /* eight bytes of padding is the least accepted */
    Bytes block(128, 0x11);
    // The separator at 10 leaves bytes 2 to 9 as padding, eight of them, and bytes 11 to 127 as
    // the message, which is the 117 expected below.
    block[0] = 0, block[1] = 2, block[10] = 0;
    Bytes good = rawPublic(key, block);
    ASSERT_EQ(qelsRSADecrypt_PKCSv15(good.data(), dec.data(), &len, key.Prv2(), vb.p()), qelStsNoErr);
    EXPECT_EQ(len, 128 - 11);

    /* a ciphertext equal to N */
    ct = modulusBytes(key);
    // Again the status is that of bad padding, not one of its own for a ciphertext out of range.
    EXPECT_EQ(qelsRSADecrypt_PKCSv15(ct.data(), dec.data(), &len, key.Prv2(), vb.p()), qelStsPaddingErr);

    /* keys below 88 bits are refused */
    Key tiny;
    // 22 hex digits starting with f are 88 bits. A zero ciphertext decrypts to a zero block, which
    // has no block type 2, so a padding error shows that the size check was passed.
    tiny.setType1("ffffffffffffffffffff6f", "3"); /* 88 bits: accepted in size */
    Mem tb = tiny.prvBuffer(tiny.Prv1());
    Bytes c(11, 0);
    EXPECT_EQ(qelsRSADecrypt_PKCSv15(c.data(), dec.data(), &len, tiny.Prv1(), tb.p()), qelStsPaddingErr);
    // The leading 7 drops the top bit. The key still fills 11 bytes, so the size limit has to be
    // counted in bits to refuse it.
    tiny.setType1("7fffffffffffffffffff6f", "3"); /* 87 bits */
    EXPECT_EQ(qelsRSADecrypt_PKCSv15(c.data(), dec.data(), &len, tiny.Prv1(), tb.p()), qelStsSizeErr);
}

/* The scratch held the message and the decrypted block: afterwards every byte of it is either
 * wiped or was never touched. */
TEST(RsaEncryptionSchemes, ScratchKeepsNoMessage)
{
    Key key;
    firstKey("oaep", key);
    // 0xA5 marks bytes that the call never touched. The message byte 0x3E and the seed byte 0x11
    // differ from both 0xA5 and 0, so a leftover of either is noticed.
    auto patterned = [](Mem m) {
        std::fill(m.v.begin(), m.v.end(), 0xA5);
        return m;
    };
    auto clean = [](const Mem& m) {
        return std::all_of(m.v.begin(), m.v.end(), [](uint8_t b) { return b == 0 || b == 0xA5; });
    };
    const Bytes msg(40, 0x3E), seed(20, 0x11);
    Bytes ct(key.k()), out(key.k());
    int len = 0;
    Mem pb = patterned(key.pubBuffer());
    ASSERT_EQ(qelsRSAEncrypt_OAEP(msg.data(), 40, nullptr, 0, seed.data(), ct.data(), key.Pub(), 1, pb.p()),
              qelStsNoErr);
    EXPECT_TRUE(clean(pb));
    // The scratch is made and patterned anew for each key form, because each asks for its own size
    // and a used buffer would already hold zeros.
    for (_cpRSAPrivateKeyCtx* prv : key.privateKeys()) {
        Mem vb = patterned(key.prvBuffer(prv));
        ASSERT_EQ(qelsRSADecrypt_OAEP(ct.data(), nullptr, 0, out.data(), &len, prv, 1, vb.p()), qelStsNoErr);
        EXPECT_TRUE(clean(vb));
    }
    // The pattern is laid again before the v1.5 encryption; otherwise the marks from the OAEP call
    // would no longer tell what this call touched.
    pb = patterned(key.pubBuffer());
    ASSERT_EQ(qelsRSAEncrypt_PKCSv15(msg.data(), 40, nullptr, ct.data(), key.Pub(), pb.p()), qelStsNoErr);
    EXPECT_TRUE(clean(pb));
    Mem vb = patterned(key.prvBuffer(key.Prv2()));
    ASSERT_EQ(qelsRSADecrypt_PKCSv15(ct.data(), out.data(), &len, key.Prv2(), vb.p()), qelStsNoErr);
    EXPECT_TRUE(clean(vb));
}

/* Nothing of the decrypted message stays on the stack below the caller (see
 * support/stack_residue.h): both schemes, both key types. */
QEL_RESIDUE_TEST(RsaResidue, DecryptionLeavesNoPlaintextOnTheStack)
{
    Key key;
    firstKey("oaep", key);
    Bytes msg(32);
    // 11, 48, 85 and so on modulo 256: 37 is odd, so the 32 bytes all differ, and finding them on
    // the stack by chance is very unlikely.
    for (size_t i = 0; i < msg.size(); i++)
        msg[i] = (uint8_t)(37 * i + 11);
    const Bytes seed(20, 0x11);
    Bytes oaep(key.k()), v15(key.k()), out(key.k());
    Mem pb = key.pubBuffer();
    ASSERT_EQ(qelsRSAEncrypt_OAEP(msg.data(), 32, nullptr, 0, seed.data(), oaep.data(), key.Pub(), 1, pb.p()),
              qelStsNoErr);
    ASSERT_EQ(qelsRSAEncrypt_PKCSv15(msg.data(), 32, nullptr, v15.data(), key.Pub(), pb.p()), qelStsNoErr);
    for (_cpRSAPrivateKeyCtx* prv : key.privateKeys())
        for (bool isOaep : {true, false}) {
            SCOPED_TRACE(testing::Message() << (prv == key.Prv1() ? "type 1" : "type 2") << (isOaep ? ", OAEP" : ", v1.5"));
            Mem vb = key.prvBuffer(prv);
            int len = 0;
            std::fill(out.begin(), out.end(), 0);
            // The stack is cleared right before the decryption, so copies of the message that the
            // encryptions above left there do not count against it.
            qeltest::clearStack();
            // The status is kept and checked later: an assertion at this point would call other
            // functions, which could overwrite the stack before it is searched.
            const QelStatusCode sts =
                isOaep ? qelsRSADecrypt_OAEP(oaep.data(), nullptr, 0, out.data(), &len, prv, 1, vb.p())
                       : qelsRSADecrypt_PKCSv15(v15.data(), out.data(), &len, prv, vb.p());
            // The search comes before any other check for the same reason, and its result is
            // stored before EXPECT_FALSE runs.
            const bool left = qeltest::leftOnStack(msg);
            EXPECT_FALSE(left);
            EXPECT_EQ(sts, qelStsNoErr);
            // This shows that the message really was decrypted; without it a call that did nothing
            // would pass the search.
            EXPECT_EQ(toHex(Bytes(out.begin(), out.begin() + len)), toHex(msg));
        }
}

/* ---- signatures: vectors ---- */

/* Signs with every private key form the key has and compares; verifies. */
void checkSignature(Key& key, bool pss, QelHashAlgorithm alg, const Bytes& msg, const Bytes& salt, const Bytes& sig,
                    bool sign)
{
    // The expected signature is verified first, with the public key alone, so this part also works
    // when `sign` is false or the key has no private form.
    Mem pb = key.pubBuffer();
    int valid = -1;
    if (pss)
        ASSERT_EQ(qelsRSAVerify_PSS(msg.data(), (int)msg.size(), sig.data(), &valid, key.Pub(), alg, pb.p()),
                  qelStsNoErr);
    else
        ASSERT_EQ(qelsRSAVerify_PKCS1v15(msg.data(), (int)msg.size(), sig.data(), &valid, key.Pub(), alg, pb.p()),
                  qelStsNoErr);
    EXPECT_EQ(valid, 1);
    if (!sign)
        return;
    // PSS is given the salt of the vector, so both schemes are deterministic here and the
    // signatures can be compared byte for byte. Passing the public key as well makes the signing
    // check its own result.
    for (_cpRSAPrivateKeyCtx* prv : key.privateKeys()) {
        Bytes out(key.k(), 0xEE);
        Mem b = key.prvBuffer(prv);
        if (pss)
            ASSERT_EQ(qelsRSASign_PSS(msg.data(), (int)msg.size(), salt.data(), (int)salt.size(), out.data(), prv,
                                      key.Pub(), alg, b.p()),
                      qelStsNoErr);
        else
            ASSERT_EQ(qelsRSASign_PKCS1v15(msg.data(), (int)msg.size(), out.data(), prv, key.Pub(), alg, b.p()),
                      qelStsNoErr);
        EXPECT_EQ(toHex(out), toHex(sig));
    }
}

TEST(RsaPss, ExampleVectors)
{
    Key key;
    int count = 0;
    for (const auto& r : examples("pss")) {
        SCOPED_TRACE(r.where());
        if (r.has("KEY")) {
            // Starting from a fresh Key keeps any private form of the previous key out of
            // privateKeys().
            key = Key();
            key.load(r);
            continue;
        }
        // Each example is verified; under the emulator one in three is also signed, 20 of the 60.
        checkSignature(key, true, qelHashAlgorithm_SHA1, r.bytes("MSG"), r.bytes("SALT"), r.bytes("SIG"),
                       !kEmulated || count % 3 == 0);
        count++;
    }
    EXPECT_EQ(count, 60);
}

/* CAVP signature generation files with the private exponent added: n, e, d, then records. */
void cavpSigGen(const std::string& file, bool pss)
{
    Key key;
    // The modulus is kept from its own record until the record with e and d arrives, since both
    // are needed to build a key.
    std::string n;
    // Signings so far for each section and hash. A new entry starts at 0, so the test `++ == 0`
    // below holds for the first record of each group and for no later one.
    std::map<std::string, int> signedPer;
    int count = 0;
    for (const auto& r : qeltest::readVectorFile(kCavp + file)) {
        SCOPED_TRACE(r.where());
        if (r.has("n")) {
            n = r.text("n");
            continue;
        }
        if (r.has("d")) {
            key = Key();
            key.setPublic(n, r.text("e"));
            // With n and d alone the key has just a type 1 private form, so that is the one
            // checkSignature signs with.
            key.setType1(n, r.text("d"));
            continue;
        }
        // Up to 2048 bits a native run signs without consulting the counter, and the emulator
        // signs the first of each group. Above that a native run signs the first of each group and
        // the emulator signs nothing. Verification is done in all cases.
        const QelHashAlgorithm alg = hashOf(r.text("SHAAlg"));
        /* every signature up to 2048 bits, one per hash above (none under the emulator) */
        const bool sign = key.bitsN <= 2048 ? !kEmulated || signedPer[r.section + r.text("SHAAlg")]++ == 0
                                            : !kEmulated && signedPer[r.section + r.text("SHAAlg")]++ == 0;
        checkSignature(key, pss, alg, r.bytes("Msg"), pss ? r.bytes("SaltVal") : Bytes(), r.bytes("S"), sign);
        count++;
    }
    EXPECT_EQ(count, 250);
}

TEST(RsaPkcs15Signature, CavpSigGen) { cavpSigGen("SigGen15_186-2.txt", false); }
TEST(RsaPss, CavpSigGen) { cavpSigGen("SigGenPSS_186-2.txt", true); }

/* CAVP verification files: n per size, then e, Msg, S and the expected result. */
void cavpSigVer(const std::string& file, bool pss)
{
    std::string n;
    int count = 0, passes = 0;
    for (const auto& r : qeltest::readVectorFile(kCavp + file)) {
        SCOPED_TRACE(r.where());
        if (r.has("n")) {
            n = r.text("n");
            continue;
        }
        // Records without S carry no signature to verify and are left out of the count.
        if (!r.has("S"))
            continue;
        // The exponent comes with each record, so the key is built anew each time from the last
        // modulus seen.
        Key key;
        key.setPublic(n, r.text("e"));
        Mem pb = key.pubBuffer();
        const Bytes msg = r.bytes("Msg"), sig = r.bytes("S");
        const QelHashAlgorithm alg = hashOf(r.text("SHAAlg"));
        int valid = -1;
        const QelStatusCode sts =
            pss ? qelsRSAVerify_PSS(msg.data(), (int)msg.size(), sig.data(), &valid, key.Pub(), alg, pb.p())
                : qelsRSAVerify_PKCS1v15(msg.data(), (int)msg.size(), sig.data(), &valid, key.Pub(), alg, pb.p());
        // A wrong signature is not an error of the call: the status must be qelStsNoErr either
        // way, and the verdict is in `valid`.
        ASSERT_EQ(sts, qelStsNoErr);
        const bool expected = r.text("Result")[0] == 'P';
        EXPECT_EQ(valid, expected ? 1 : 0) << r.text("Result");
        passes += expected;
        count++;
    }
    EXPECT_EQ(count, 450);
    // Counting the passes separately makes sure both verdicts occur: 75 signatures accepted and
    // 375 refused. A misread Result column would show here.
    EXPECT_EQ(passes, 75);
}

TEST(RsaPkcs15Signature, CavpSigVer) { cavpSigVer("SigVer15_186-3.rsp", false); }
TEST(RsaPss, CavpSigVer) { cavpSigVer("SigVerPSS_186-3.rsp", true); }

/* ---- signatures: arguments, limits, defects ---- */

struct SignatureKey : ::testing::Test {
    Key key; /* 1024 bits, from the PSS examples */
    // The scratch for the public key and for the type 2 private key. A test that signs with the
    // type 1 key needs a buffer of its own.
    Mem pb, vb;
    // The key is loaded first because both buffer sizes are taken from it.
    void SetUp() override
    {
        firstKey("pss", key);
        pb = key.pubBuffer();
        vb = key.prvBuffer(key.Prv2());
    }
    // Signs with the type 2 key and hands the status back, so it serves for calls that must fail
    // too. The signature is refilled with 0xEE each time. A null `pub` leaves out the check of the
    // result, and v1.5 ignores the salt.
    QelStatusCode sign(bool pss, const Bytes& msg, Bytes& sig, QelHashAlgorithm alg, const Bytes& salt = Bytes(),
                       const _cpRSAPublicKeyCtx* pub = nullptr)
    {
        sig.assign(key.k(), 0xEE);
        return pss ? qelsRSASign_PSS(msg.data(), (int)msg.size(), salt.data(), (int)salt.size(), sig.data(),
                                     key.Prv2(), pub, alg, vb.p())
                   : qelsRSASign_PKCS1v15(msg.data(), (int)msg.size(), sig.data(), key.Prv2(), pub, alg, vb.p());
    }
    // Returns the verdict, 1 or 0, or -1 if the call never set it. It expects the call itself to
    // succeed, so argument errors have to be tested without it.
    int verify(bool pss, const Bytes& msg, const Bytes& sig, QelHashAlgorithm alg)
    {
        int valid = -1;
        const QelStatusCode sts =
            pss ? qelsRSAVerify_PSS(msg.data(), (int)msg.size(), sig.data(), &valid, key.Pub(), alg, pb.p())
                : qelsRSAVerify_PKCS1v15(msg.data(), (int)msg.size(), sig.data(), &valid, key.Pub(), alg, pb.p());
        EXPECT_EQ(sts, qelStsNoErr);
        return valid;
    }
};

TEST_F(SignatureKey, DefectsOfSignatureMessageAndHashAreInvalid)
{
    const Bytes msg = fromHex("616263"), salt(20, 0x77);
    for (bool pss : {false, true}) {
        SCOPED_TRACE(pss ? "PSS" : "v1.5");
        Bytes sig;
        ASSERT_EQ(sign(pss, msg, sig, qelHashAlgorithm_SHA256, salt, key.Pub()), qelStsNoErr);
        EXPECT_EQ(verify(pss, msg, sig, qelHashAlgorithm_SHA256), 1);
        Bytes flipped = sig;
        flipped[100] ^= 0x04;
        // The public operation spreads the one flipped bit over the whole block, so no part of the
        // encoding survives.
        EXPECT_EQ(verify(pss, msg, flipped, qelHashAlgorithm_SHA256), 0);
        EXPECT_EQ(verify(pss, fromHex("616264"), sig, qelHashAlgorithm_SHA256), 0);
        // The signature is right for this message, but for a different hash than the one the
        // verifier is told.
        EXPECT_EQ(verify(pss, msg, sig, qelHashAlgorithm_SHA224), 0);
        /* S + N and N itself */
        Bytes big = sig;
        // S + N gives the same result modulo N as S, so it would verify if the range were not
        // checked first. It can be tried only when the sum still fits in k bytes.
        if (addBytes(big, modulusBytes(key))) {
            EXPECT_EQ(verify(pss, msg, big, qelHashAlgorithm_SHA256), 0);
        }
        // N itself is the smallest value out of range; modulo N it is 0.
        EXPECT_EQ(verify(pss, msg, modulusBytes(key), qelHashAlgorithm_SHA256), 0);
        /* the method-record forms agree */
        int valid = -1;
        Bytes sig2(key.k());
        const _cpHashMethodRecord* m = methodOf(qelHashAlgorithm_SHA256);
        // The fixture's vb is sized for the type 2 key, so the type 1 key gets its own scratch.
        Mem vb1 = key.prvBuffer(key.Prv1()); /* and a type 1 key gives the same signature */
        if (pss) {
            ASSERT_EQ(qelsRSASign_PSS_rmf(msg.data(), 3, salt.data(), 20, sig2.data(), key.Prv1(), key.Pub(), m, vb1.p()),
                      qelStsNoErr);
            EXPECT_EQ(qelsRSAVerify_PSS_rmf(msg.data(), 3, sig.data(), &valid, key.Pub(), m, pb.p()), qelStsNoErr);
        } else {
            ASSERT_EQ(qelsRSASign_PKCS1v15_rmf(msg.data(), 3, sig2.data(), key.Prv1(), key.Pub(), m, vb1.p()),
                      qelStsNoErr);
            EXPECT_EQ(qelsRSAVerify_PKCS1v15_rmf(msg.data(), 3, sig.data(), &valid, key.Pub(), m, pb.p()),
                      qelStsNoErr);
        }
        // One comparison covers two things: the method-record form and the type 1 key give the
        // same bytes as the id form with the type 2 key.
        EXPECT_EQ(toHex(sig2), toHex(sig));
        EXPECT_EQ(valid, 1);
    }
}

TEST_F(SignatureKey, EmptyMessagesSaltsAndHashes)
{
    Bytes sig;
    /* v1.5: an empty message needs a pointer; SM3 and unknown ids are refused */
    uint8_t none = 0;
    // The calls below bypass sign(), which would have sized the buffer, so it is given its k bytes
    // here.
    sig.assign(key.k(), 0);
    EXPECT_EQ(qelsRSASign_PKCS1v15(&none, 0, sig.data(), key.Prv2(), nullptr, qelHashAlgorithm_SHA1, vb.p()),
              qelStsNoErr);
    int valid = -1;
    EXPECT_EQ(qelsRSAVerify_PKCS1v15(&none, 0, sig.data(), &valid, key.Pub(), qelHashAlgorithm_SHA1, pb.p()),
              qelStsNoErr);
    EXPECT_EQ(valid, 1);
    // With v1.5 a null message is refused even when its length is 0, unlike PSS further down.
    EXPECT_EQ(qelsRSASign_PKCS1v15(nullptr, 0, sig.data(), key.Prv2(), nullptr, qelHashAlgorithm_SHA1, vb.p()),
              qelStsNullPtrErr);
    EXPECT_EQ(qelsRSAVerify_PKCS1v15(nullptr, 0, sig.data(), &valid, key.Pub(), qelHashAlgorithm_SHA1, pb.p()),
              qelStsNullPtrErr);
    // The cast gives the elements of the braced list one type, which the loop needs to compile.
    for (QelHashAlgorithm bad : {(QelHashAlgorithm)qelHashAlgorithm_SM3, 0, 10}) {
        EXPECT_EQ(sign(false, Bytes(1), sig, bad), qelStsNotSupportedModeErr) << bad;
        EXPECT_EQ(qelsRSAVerify_PKCS1v15(&none, 0, sig.data(), &valid, key.Pub(), bad, pb.p()),
                  qelStsNotSupportedModeErr);
    }
    EXPECT_EQ(qelsRSASign_PKCS1v15_rmf(&none, 0, sig.data(), key.Prv2(), nullptr, qelsHashMethod_SM3(), vb.p()),
              qelStsNotSupportedModeErr);

    /* PSS: null message and salt with length 0; SM3 accepted; the verifier finds any salt length */
    sig.assign(key.k(), 0);
    // For PSS a null message and a null salt are fine as long as their lengths are 0. The null
    // public key means that the result is not checked, so the verification below does that.
    ASSERT_EQ(qelsRSASign_PSS(nullptr, 0, nullptr, 0, sig.data(), key.Prv2(), nullptr, qelHashAlgorithm_SHA256, vb.p()),
              qelStsNoErr);
    EXPECT_EQ(qelsRSAVerify_PSS(nullptr, 0, sig.data(), &valid, key.Pub(), qelHashAlgorithm_SHA256, pb.p()),
              qelStsNoErr);
    EXPECT_EQ(valid, 1);
    // 94 is the longest salt for this key: 128 - 32 - 2. The verifier is not told the length and
    // has to find it from the separator in the block.
    for (int saltLen : {0, 20, 32, 94}) {
        ASSERT_EQ(sign(true, Bytes(5, 1), sig, qelHashAlgorithm_SHA256, Bytes(saltLen, 9)), qelStsNoErr) << saltLen;
        EXPECT_EQ(verify(true, Bytes(5, 1), sig, qelHashAlgorithm_SHA256), 1) << saltLen;
    }
    EXPECT_EQ(sign(true, Bytes(5, 1), sig, qelHashAlgorithm_SHA256, Bytes(95, 9)), qelStsLengthErr);
    ASSERT_EQ(sign(true, Bytes(5, 1), sig, qelHashAlgorithm_SM3, Bytes(8, 9)), qelStsNoErr);
    EXPECT_EQ(verify(true, Bytes(5, 1), sig, qelHashAlgorithm_SM3), 1);
    // Here too the hash id is judged before any pointer, so nulls everywhere still give the mode
    // error.
    for (QelHashAlgorithm bad : {0, 10})
        EXPECT_EQ(qelsRSAVerify_PSS(nullptr, 0, nullptr, nullptr, nullptr, bad, nullptr), qelStsNotSupportedModeErr);
}

/* The check of a signing with the public key of another RSA key, of any size, fails with k zero
 * bytes in the signature, and nothing is written outside the caller's buffers (the scratch is
 * the exact size the private key asks for). */
TEST(RsaSignatureCheck, PublicKeyOfAnotherKeyOfAnySize)
{
    Key k1024, k2048, other2048;
    exampleKey("pss", 1, k1024);
    exampleKey("pss", 10, k2048);
    exampleKey("oaep", 10, other2048);
    // The tenth keys of both sets have to be 2048 bits, or the "same size" and "1024 bits" cases
    // would not test what they say.
    ASSERT_EQ(k2048.bitsN, 2048);
    ASSERT_EQ(other2048.bitsN, 2048);
    Key k3072, k4096;
    // 1 + 766 + 1 = 768 hex digits, so 3072 bits; the next line makes 4096 in the same way. The
    // leading c sets the top bit and the final b makes the number odd. No private key is needed
    // for them.
    k3072.setPublic("c" + std::string(766, '5') + "b", "10001");
    k4096.setPublic("c" + std::string(1022, '5') + "b", "10001");
    const struct {
        const char* what;
        Key* signer;
        Key* pub;
    } cases[] = {{"1024 bits less", &k2048, &k1024},
                 {"same size", &k2048, &other2048},
                 {"1024 bits more", &k2048, &k3072},
                 {"3072 bits more, 1024-bit signer", &k1024, &k4096}};
    const Bytes msg(3, 1);
    for (const auto& c : cases)
        for (bool pss : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (pss ? ", PSS" : ", v1.5"));
            Key& key = *c.signer;
            // The scratch is sized by the signer's key and not by the public key, so a public key
            // 3072 bits larger must not lead to writes past its end.
            Mem buf = key.prvBuffer(key.Prv2());
            Bytes sig(key.k(), 0xEE);
            const QelStatusCode sts =
                pss ? qelsRSASign_PSS(msg.data(), 3, nullptr, 0, sig.data(), key.Prv2(), c.pub->Pub(),
                                      qelHashAlgorithm_SHA256, buf.p())
                    : qelsRSASign_PKCS1v15(msg.data(), 3, sig.data(), key.Prv2(), c.pub->Pub(),
                                           qelHashAlgorithm_SHA256, buf.p());
            // The two schemes report the failed check differently: PSS with qelStsErr, v1.5 with
            // qelStsSizeErr.
            EXPECT_EQ(sts, pss ? qelStsErr : qelStsSizeErr);
            EXPECT_EQ(toHex(sig), std::string(2 * key.k(), '0'));
        }
}

/* Lengths at the limits, up to INT_MAX, which no comparison may overflow into acceptance. */
TEST(RsaSchemeLengths, LimitsUpToIntMax)
{
    Key key; /* 1024 bits, SHA-256: k = 128 */
    firstKey("pss", key);
    Mem pb = key.pubBuffer(), vb = key.prvBuffer(key.Prv2());
    const Bytes msg(8, 0x61), seed(32, 0x5A);
    // The buffer has 200 bytes, enough for the lengths near the limits. The lengths near INT_MAX
    // must be refused before any of the data is read.
    Bytes small(200, 0x33), out(key.k());
    enum Scheme { kOaep, kPkcs15, kPss };
    // The largest accepted lengths are 128 - 64 - 2 = 62, 128 - 11 = 117 and 128 - 32 - 2 = 94.
    // INT_MAX - 33 is the smallest salt length for which length + 32 + 2 no longer fits an int,
    // and a sum that wrapped negative would look short enough.
    const struct {
        Scheme scheme;
        int len;
        QelStatusCode want;
    } cases[] = {
        {kOaep, 62, qelStsNoErr},          {kOaep, 63, qelStsLengthErr},          {kOaep, INT_MAX, qelStsLengthErr},
        {kPkcs15, 117, qelStsNoErr},       {kPkcs15, 118, qelStsSizeErr},         {kPkcs15, INT_MAX, qelStsSizeErr},
        {kPss, 94, qelStsNoErr},           {kPss, 95, qelStsLengthErr},           {kPss, INT_MAX - 20, qelStsLengthErr},
        {kPss, INT_MAX - 33, qelStsLengthErr}, {kPss, INT_MAX, qelStsLengthErr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "scheme " << c.scheme << ", length " << c.len);
        // Refilled for each case, so that the check for "nothing written" below is not misled by
        // an earlier success.
        std::fill(out.begin(), out.end(), 0xEE);
        QelStatusCode sts;
        switch (c.scheme) {
        case kOaep:
            sts = qelsRSAEncrypt_OAEP(small.data(), c.len, nullptr, 0, seed.data(), out.data(), key.Pub(),
                                      qelHashAlgorithm_SHA256, pb.p());
            break;
        case kPkcs15:
            sts = qelsRSAEncrypt_PKCSv15(small.data(), c.len, nullptr, out.data(), key.Pub(), pb.p());
            break;
        default: /* the salt length */
            sts = qelsRSASign_PSS(msg.data(), 8, small.data(), c.len, out.data(), key.Prv2(), key.Pub(),
                                  qelHashAlgorithm_SHA256, vb.p());
        }
        EXPECT_EQ(sts, c.want);
        if (c.want != qelStsNoErr) {
            EXPECT_EQ(toHex(out), std::string(2 * key.k(), 'e')) << "nothing written";
        }
    }
}

TEST_F(SignatureKey, MalformedPssEncodingsAreInvalid)
{
    /* a valid EM, recovered with the public operation, then spoilt and signed raw */
    const Bytes msg(7, 0x42);
    Bytes sig;
    ASSERT_EQ(sign(true, msg, sig, qelHashAlgorithm_SHA1, Bytes(20, 3)), qelStsNoErr);
    // With SHA-1 the block is 107 bytes of masked data, 20 bytes of hash and the trailer 0xBC, so
    // 107 + 20 + 1 = 128.
    const Bytes em = rawPublic(key, sig); /* 1024 bits: EM has 128 bytes, its top bit clear */
    ASSERT_EQ(em[127], 0xBC);
    struct Case {
        const char* what;
        int pos;
        // XORed into the byte at `pos`, except for two marker values: 0xFF stores 0x80 there, and
        // 0x00 clears the separator through the mask.
        uint8_t xorWith;
    } cases[] = {{"trailer", 127, 0x01}, /* top bit set; 0x80 stays below N, which starts 0xa5 */
                 {"cleared top bit", 0, 0xFF},
                 /* DB = 0...0 01 salt: the 0x01 sits at 128 - 20 - 20 - 2 = 86 */
                 {"separator", 86, 0x00}};
    for (const Case& c : cases) {
        Bytes bad = em;
        if (c.xorWith == 0xFF)
            bad[c.pos] = 0x80;
        else if (c.xorWith)
            bad[c.pos] ^= c.xorWith;
        else {
            /* the separator becomes 0: DB's byte XORed with its own value through the mask */
            Bytes mask(107);
            // The mask is generated from the 20-byte hash that starts at offset 107 and covers the
            // 107 bytes before it.
            ASSERT_EQ(qelsMGF(em.data() + 107, 20, mask.data(), 107, qelHashAlgorithm_SHA1), qelStsNoErr);
            // The stored byte is data XOR mask, so storing the mask byte itself unmasks to 0. The
            // first non-zero byte is then a salt byte, 3, where 0x01 is required.
            bad[c.pos] = mask[c.pos];
        }
        EXPECT_EQ(verify(true, msg, rawPrivate(key, bad), qelHashAlgorithm_SHA1), 0) << c.what;
    }
    // The same block unspoilt is accepted after the same raw signing, so the refusals above are
    // due to the changes and not to the method.
    EXPECT_EQ(verify(true, msg, rawPrivate(key, em), qelHashAlgorithm_SHA1), 1);
}

TEST(RsaSignatureLimits, KeysTooShortForTheHash)
{
    /* 512 bits: SHA-512 needs 19 + 64 + 11 = 94 bytes; 256 bits: PSS needs k > 66 with SHA-512 */
    Key k512, k256;
    const std::string n512 = "c" + std::string(126, '5') + "b";
    k512.setPublic(n512, "3");
    // Length is what matters in this test: the calls are refused for the size of the modulus, so n
    // and the exponents need not form a working key.
    k512.setType1(n512, "5");
    k256.setPublic("c" + std::string(62, '5') + "b", "3");
    Mem b512 = k512.prvBuffer(k512.Prv1()), p512 = k512.pubBuffer(), p256 = k256.pubBuffer();
    Bytes sig(64, 0xEE);
    uint8_t m = 0;
    // 94 bytes are needed and the 512-bit modulus has 64.
    EXPECT_EQ(qelsRSASign_PKCS1v15(&m, 1, sig.data(), k512.Prv1(), nullptr, qelHashAlgorithm_SHA512, b512.p()),
              qelStsSizeErr);
    EXPECT_EQ(sig[0], 0xEE) << "nothing written";
    int valid = -1;
    EXPECT_EQ(qelsRSAVerify_PKCS1v15(&m, 1, sig.data(), &valid, k512.Pub(), qelHashAlgorithm_SHA512, p512.p()),
              qelStsSizeErr);
    // On this error the verdict is set to 0 as well, so a caller that looks only at `valid` does
    // not see an acceptance.
    EXPECT_EQ(valid, 0);
    // Here k is 32, well below the 64 + 2 bytes that the digest and the fixed bytes take. PSS
    // reports this as a length error, v1.5 as a size error.
    EXPECT_EQ(qelsRSAVerify_PSS(&m, 1, sig.data(), &valid, k256.Pub(), qelHashAlgorithm_SHA512, p256.p()),
              qelStsLengthErr);
}

/* The v1.5 signing of a digest under any prefix: the encoding has room for at least eight 0xFF
 * bytes, the check with another key's public key zeros the signature, and a modulus too short
 * leaves it untouched. Both private key types give the same signature. */
TEST(RsaPkcs15Signature, GenerateSingOfADigest)
{
    Key key, other;
    exampleKey("pss", 1, key);
    exampleKey("oaep", 1, other);
    ASSERT_EQ(key.bitsN, 1024);
    ASSERT_EQ(other.bitsN, 1024);
    // Both forms must be present, or the comparison of type 1 with type 2 would quietly cover just
    // one of them.
    ASSERT_EQ(key.privateKeys().size(), 2u);
    const int k = key.k();
    // The block has 3 fixed bytes, so the padding is k - 3 - prefix - digest. With 5 + (k - 16) it
    // is exactly 8; with k - 15 it is 7 and must be refused.
    const struct {
        const char* what;
        int prefixLen, digestLen;
        // Null means that the signature is not checked after it is made.
        Key* pub;
        // What GenerateSing returns: 1 for success and 0 for failure, not a status code.
        int result;
    } cases[] = {
        {"a prefix and a digest, checked", 19, 32, &key, 1},
        {"exactly eight 0xFF bytes", 5, k - 16, nullptr, 1},
        {"one byte too long", 5, k - 15, &key, 0},
        {"the check with another key's public key", 19, 32, &other, 0},
    };
    for (const auto& c : cases)
        for (_cpRSAPrivateKeyCtx* prv : key.privateKeys()) {
            SCOPED_TRACE(testing::Message() << c.what << (prv == key.Prv1() ? ", type 1" : ", type 2"));
            Bytes prefix(c.prefixLen), digest(c.digestLen);
            for (int i = 0; i < c.prefixLen; i++)
                prefix[i] = (uint8_t)(0x30 + i);
            for (int i = 0; i < c.digestLen; i++)
                digest[i] = (uint8_t)(0xA5 ^ i);
            Mem buf = key.prvBuffer(prv);
            Bytes sig(k, 0xEE);
            EXPECT_EQ(GenerateSing(digest.data(), c.digestLen, prefix.data(), c.prefixLen, sig.data(), prv,
                                   c.pub ? c.pub->Pub() : nullptr, buf.p()),
                      c.result);
            // The expected block is built by hand: all 0xFF, then 00 01 in front, then the
            // separator. For 19 + 32 bytes the separator is at 128 - 51 - 1 = 76, with 0xFF from 2
            // to 75.
            if (c.result) {
                Bytes em(k, 0xFF);
                em[0] = 0x00;
                em[1] = 0x01;
                em[k - c.prefixLen - c.digestLen - 1] = 0x00;
                std::copy(prefix.begin(), prefix.end(), em.end() - c.prefixLen - c.digestLen);
                std::copy(digest.begin(), digest.end(), em.end() - c.digestLen);
                // rawPrivate uses the type 2 key, so in the type 1 rounds this also compares the
                // two key forms.
                EXPECT_EQ(toHex(sig), toHex(rawPrivate(key, em)));
            } else {
                // The contents tell the two failures apart: zeros if a signature was made and then
                // failed the check, the 0xEE fill if the encoding was refused beforehand.
                EXPECT_EQ(toHex(sig), std::string(2 * k, c.pub == &other ? '0' : 'e'));
            }
        }
}

}  // namespace
