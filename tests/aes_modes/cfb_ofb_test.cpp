/* CFB and OFB with segments of 1 to 16 bytes. */
#include <cstring>
#include "aes_fixture.h"

using namespace aestest;

namespace {

// CFB takes the IV as const, while OFB writes its register back through the pointer. That
// difference in the last parameter is why the two modes need separate pointer types.
typedef QelStatusCode (*CfbFn)(const uint8_t*, uint8_t*, int, int, const QelsAESSpec*, const uint8_t*);
typedef QelStatusCode (*OfbFn)(const uint8_t*, uint8_t*, int, int, const QelsAESSpec*, uint8_t*);

const char* const kPlain =
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
/* SP 800-38A F.3 and F.4, IV 000102...0f; CFB8 over the first 18 bytes. */
const struct {
    // The cfb8 strings have 36 hex digits, for 18 bytes; the cfb128 and ofb strings cover all 64
    // bytes of kPlain.
    const char *key, *cfb8, *cfb128, *ofb;
} kSp800_38a[] = {
    {"2b7e151628aed2a6abf7158809cf4f3c", "3b79424c9c0dd436bace9e0ed4586a4f32b9",
     "3b3fd92eb72dad20333449f8e83cfb4ac8a64537a0b3a93fcde3cdad9f1ce58b26751f67a3cbb140b1808cf187a4f4dfc04b05357c5d1c0eeac4c66f9ff7f2e6",
     "3b3fd92eb72dad20333449f8e83cfb4a7789508d16918f03f53c52dac54ed8259740051e9c5fecf64344f7a82260edcc304c6528f659c77866a510d9c1d6ae5e"},
    {"8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b", "cda2521ef0a905ca44cd057cbf0d47a0678a",
     "cdc80d6fddf18cab34c25909c99a417467ce7f7f81173621961a2b70171d3d7a2e1e8a1dd59b88b1c8e60fed1efac4c9c05f9f9ca9834fa042ae8fba584b09ff",
     "cdc80d6fddf18cab34c25909c99a4174fcc28b8d4c63837c09e81700c11004018d9a9aeac0f6596f559c6d4daf59a5f26d9f200857ca6c3e9cac524bd9acc92a"},
    {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4", "dc1f1a8520a64db55fcc8ac554844e889700",
     "dc7e84bfda79164b7ecd8486985d386039ffed143b28b1c832113c6331e5407bdf10132415e54b92a13ed0a8267ae2f975a385741ab9cef82031623d55b1e471",
     "dc7e84bfda79164b7ecd8486985d38604febdc6740d20b3ac88f6ad82a4fb08d71ab47a086e86eedf39d1c5bba97c4080126141d67f37be8538f5a8be740e484"},
};

// A new vector is returned each time because OFB changes the IV it is given. A second run with the
// same vector would start from another register.
Bytes iv0()
{
    Bytes iv(16);
    for (int i = 0; i < 16; i++)
        iv[i] = (uint8_t)i;
    return iv;
}

/* Runs fn out of place and in place over `in` with a fresh copy of iv each time. */
void expectFeedback(const std::string& what, const QelsAESSpec* ctx, int seg, const Bytes& in, const std::string& expect,
                    bool ofb, bool encrypt)
{
    // The first pass reads in and writes out; the second reads and writes buf, a copy of the
    // input. Both must give the same bytes, so the library may not depend on input it has already
    // overwritten.
    for (int inPlace = 0; inPlace < 2; inPlace++) {
        Bytes iv = iv0(), out(in.size(), 0xEE), buf = in;
        const uint8_t* src = inPlace ? buf.data() : in.data();
        uint8_t* dst = inPlace ? buf.data() : out.data();
        QelStatusCode sts;
        if (ofb)
            sts = (encrypt ? qelsAESEncryptOFB : qelsAESDecryptOFB)(src, dst, (int)in.size(), seg, ctx, iv.data());
        else
            sts = (encrypt ? qelsAESEncryptCFB : qelsAESDecryptCFB)(src, dst, (int)in.size(), seg, ctx, iv.data());
        ASSERT_EQ(qelStsNoErr, sts) << what;
        EXPECT_EQ(expect, toHex(inPlace ? buf : out)) << what << (inPlace ? " in place" : "");
    }
}

}  // namespace

TEST(AesCfbOfb, Sp800_38aExamples)
{
    const Bytes plain = fromHex(kPlain);
    // With one-byte segments the 16-byte register is full of ciphertext after 16 steps. Bytes 17
    // and 18 are therefore the first whose keystream no longer depends directly on any IV byte.
    const Bytes plain18(plain.begin(), plain.begin() + 18);
    for (const auto& ex : kSp800_38a) {
        AesKey k(fromHex(ex.key));
        expectFeedback("CFB8 enc", k.ctx, 1, plain18, ex.cfb8, false, true);
        expectFeedback("CFB8 dec", k.ctx, 1, fromHex(ex.cfb8), toHex(plain18), false, false);
        expectFeedback("CFB128 enc", k.ctx, 16, plain, ex.cfb128, false, true);
        expectFeedback("CFB128 dec", k.ctx, 16, fromHex(ex.cfb128), kPlain, false, false);
        expectFeedback("OFB enc", k.ctx, 16, plain, ex.ofb, true, true);
        expectFeedback("OFB dec", k.ctx, 16, fromHex(ex.ofb), kPlain, true, false);
    }
}

TEST(AesCfbOfb, AesavsFiles)
{
    // CFB8 and CFB128 share a folder, so the file prefix separates them and fixes the segment
    // length. The ofb flag chooses the function family and whether the IV may change.
    const struct {
        const char* folder;
        const char* prefix;
        int seg;
        bool ofb;
    } modes[] = {{"CFB", "CFB8", 1, false}, {"CFB", "CFB128", 16, false}, {"OFB", "OFB", 16, true}};
    for (const auto& m : modes) {
        for (const std::string& file : aesavsFiles(m.folder, m.prefix)) {
            auto records = qeltest::readVectorFile(file);
            // Without this check an empty file would pass, because the loop below would never run.
            ASSERT_FALSE(records.empty()) << file;
            for (const auto& r : records) {
                AesKey k(r.bytes("KEY"));
                // The record's section sets the direction, and input and expected output swap
                // places with it. Any section other than ENCRYPT is handled as decryption.
                const bool encrypt = r.section == "ENCRYPT";
                const Bytes in = r.bytes(encrypt ? "PLAINTEXT" : "CIPHERTEXT");
                const Bytes expect = r.bytes(encrypt ? "CIPHERTEXT" : "PLAINTEXT");
                Bytes iv = r.bytes("IV"), out(in.size());
                const Bytes ivBefore = iv;
                QelStatusCode sts =
                    m.ofb ? (encrypt ? qelsAESEncryptOFB : qelsAESDecryptOFB)(in.data(), out.data(), (int)in.size(), m.seg, k.ctx, iv.data())
                          : (encrypt ? qelsAESEncryptCFB : qelsAESDecryptCFB)(in.data(), out.data(), (int)in.size(), m.seg, k.ctx, iv.data());
                ASSERT_EQ(qelStsNoErr, sts) << r.where();
                EXPECT_EQ(toHex(expect), toHex(out)) << r.where();
                // CFB must leave the caller's IV as it was. OFB is left out because it stores its
                // register there.
                if (!m.ofb) {
                    EXPECT_EQ(ivBefore, iv) << r.where();
                }
            }
        }
    }
}

TEST(AesCfbOfb, ArgumentChecksInOrderWithNothingWritten)
{
    AesKey k(pattern(16, 1));
    alignas(16) uint8_t junk[600] = {0};
    // This is a non-null pointer to 600 zero bytes instead of an initialised key, so it gets past
    // the null check and fails as a context.
    const QelsAESSpec* bad = (const QelsAESSpec*)junk;
    uint8_t src[32] = {0}, iv[16] = {0}, dst[32];
    memset(dst, 0xAA, sizeof dst);
    // Rows that break two rules at once fix the order of the checks: context pointer, context id,
    // other pointers, length, segment size, whole segments. A null src with a bad context gives
    // the context error, and length 0 with segment 17 gives the length error. Length 32 with
    // segment 17 leaves a remainder, yet the size error is reported. The last row, 10 bytes in
    // segments of 4, leaves 2 bytes over and breaks that last rule alone.
    const struct {
        const uint8_t* src;
        uint8_t* dst;
        int len, seg;
        const QelsAESSpec* ctx;
        uint8_t* iv;
        QelStatusCode cfb, ofb;
    } cases[] = {
        {src, dst, 32, 16, nullptr, iv, qelStsNullPtrErr, qelStsNullPtrErr},
        {nullptr, dst, 32, 16, bad, iv, qelStsContextMatchErr, qelStsContextMatchErr},
        {nullptr, dst, 32, 16, k.ctx, iv, qelStsNullPtrErr, qelStsNullPtrErr},
        {src, dst, 32, 17, k.ctx, nullptr, qelStsNullPtrErr, qelStsNullPtrErr},
        {src, nullptr, 32, 16, k.ctx, iv, qelStsNullPtrErr, qelStsNullPtrErr},
        {src, dst, 0, 16, k.ctx, iv, qelStsLengthErr, qelStsLengthErr},
        {src, dst, 0, 17, k.ctx, iv, qelStsLengthErr, qelStsLengthErr},
        {src, dst, 32, 0, k.ctx, iv, qelStsCFBSizeErr, qelStsOFBSizeErr},
        {src, dst, 32, 17, k.ctx, iv, qelStsCFBSizeErr, qelStsOFBSizeErr},
        {src, dst, 10, 4, k.ctx, iv, qelStsUnderRunErr, qelStsUnderRunErr},
    };
    // The same arguments go through both modes and both directions. The expected results differ
    // between the modes just for a bad segment size, where each has its own code.
    for (const auto& c : cases) {
        for (CfbFn fn : {qelsAESEncryptCFB, qelsAESDecryptCFB})
            EXPECT_EQ(c.cfb, fn(c.src, c.dst, c.len, c.seg, c.ctx, c.iv)) << c.len << " " << c.seg;
        for (OfbFn fn : {qelsAESEncryptOFB, qelsAESDecryptOFB})
            EXPECT_EQ(c.ofb, fn(c.src, c.dst, c.len, c.seg, c.ctx, c.iv)) << c.len << " " << c.seg;
    }
    // dst and iv are shared by all the calls, so one look at the end covers every refused call,
    // including OFB, which could have changed the IV.
    for (uint8_t b : dst)
        ASSERT_EQ(0xAA, b);
    for (uint8_t b : iv)
        ASSERT_EQ(0, b);
}

TEST(AesCfbOfb, OfbCarriesItsRegisterInTheIvAndInvertsItself)
{
    AesKey k(pattern(24, 2));
    const Bytes plain = pattern(15 * 7, 3);
    for (int seg : {16, 7, 5, 1}) {
        // The length is cut to whole segments. 105 bytes are used in full with segments of 7, 5
        // and 1, but 16-byte segments leave 96.
        const int len = seg * (int)(plain.size() / seg);
        Bytes ivWhole = iv0(), ivParts = iv0(), whole(len), parts(len);
        ASSERT_EQ(qelStsNoErr, qelsAESEncryptOFB(plain.data(), whole.data(), len, seg, k.ctx, ivWhole.data()));
        // The cut must fall between segments, because other lengths are refused. For segments of 7
        // there are 15, so the first part takes 7 of them, or 49 bytes, and the second takes 56.
        const int half = seg * (len / seg / 2);
        ASSERT_EQ(qelStsNoErr, qelsAESEncryptOFB(plain.data(), parts.data(), half, seg, k.ctx, ivParts.data()));
        // The second half goes through the decryption function although it is plaintext. OFB XORs
        // the same keystream in both directions, so the parts still join up, provided ivParts
        // carries the register over from the first call.
        ASSERT_EQ(qelStsNoErr,
                  qelsAESDecryptOFB(plain.data() + half, parts.data() + half, len - half, seg, k.ctx, ivParts.data()));
        EXPECT_EQ(toHex(whole), toHex(parts)) << seg;
        EXPECT_EQ(ivWhole, ivParts) << seg;
        // XOR of ciphertext and plaintext gives back the keystream. With shorter segments the
        // register is shifted and holds pieces of several cipher outputs, so this simple
        // comparison holds for 16 alone.
        if (seg == 16) { /* the register is the last keystream block */
            uint8_t last[16];
            for (int i = 0; i < 16; i++)
                last[i] = whole[len - 16 + i] ^ plain[len - 16 + i];
            EXPECT_EQ(toHex(last, 16), toHex(ivWhole));
        }
        // ivWhole has moved on to the end of the message, so decryption needs the starting IV
        // again.
        Bytes iv = iv0(), back(len);
        ASSERT_EQ(qelStsNoErr, qelsAESDecryptOFB(whole.data(), back.data(), len, seg, k.ctx, iv.data()));
        EXPECT_EQ(Bytes(plain.begin(), plain.begin() + len), back) << seg;
    }
}

TEST(AesCfbOfb, ParallelCfbDecryptionEqualsSerial)
{
    AesKey k(pattern(16, 4));
    const Bytes iv = pattern(16, 5);
    // A CFB register is made of earlier ciphertext, which is all known when decrypting, so
    // segments can be done independently. With 5-byte segments a full register reaches back over
    // four of them, and 1665 bytes do not end on a 16-byte border, which makes the cuts between
    // threads harder.
    const struct {
        int seg, segments;
    } cases[] = {{1, 128}, {16, 100}, {5, 333}, {16, 1024}, {3, 63}};
    for (const auto& c : cases) {
        const int len = c.seg * c.segments;
        const Bytes plain = pattern(len, c.seg);
        Bytes cipher(len), serial(len);
        ASSERT_EQ(qelStsNoErr, qelsAESEncryptCFB(plain.data(), cipher.data(), len, c.seg, k.ctx, iv.data()));
        // This result is checked against the plaintext before any LibraryThreads object exists, so
        // a later mismatch points to the thread setting and not to the cipher text.
        ASSERT_EQ(qelStsNoErr, qelsAESDecryptCFB(cipher.data(), serial.data(), len, c.seg, k.ctx, iv.data()));
        ASSERT_EQ(plain, serial);
        for (int n : {4, 16}) {
            LibraryThreads team(n);
            Bytes out(len), buf = cipher;
            ASSERT_EQ(qelStsNoErr, qelsAESDecryptCFB(cipher.data(), out.data(), len, c.seg, k.ctx, iv.data()));
            EXPECT_EQ(plain, out) << c.seg << "x" << c.segments << ", " << n << " threads";
            // In place is the delicate case: the first segments of one thread's share need
            // ciphertext from the share before it, which another thread may be overwriting with
            // plaintext.
            ASSERT_EQ(qelStsNoErr, qelsAESDecryptCFB(buf.data(), buf.data(), len, c.seg, k.ctx, iv.data()));
            EXPECT_EQ(plain, buf) << c.seg << "x" << c.segments << ", " << n << " threads, in place";
        }
    }
}
