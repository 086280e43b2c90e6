/* AES-CMAC: the SP 800-38B examples, messages in pieces, subkeys, the held-back last block. */
#include <cstring>
#include "aead_fixture.h"
#include "cipher/aes_cmac.h"

using namespace aeadtest;

namespace {

Bytes tagOf(Cmac& c, const Bytes& msg, const std::vector<int>& pattern)
{
    feed(msg, pattern, [&](const uint8_t* p, int n) { EXPECT_EQ(qelStsNoErr, qelsAES_CMACUpdate(p, n, c.ctx)); });
    Bytes tag(16);
    EXPECT_EQ(qelStsNoErr, qelsAES_CMACFinal(tag.data(), 16, c.ctx));
    return tag;
}

std::vector<qeltest::VectorRecord> examples()
{
    std::vector<qeltest::VectorRecord> all;
    for (const char* bits : {"128", "192", "256"}) {
        auto r = qeltest::readVectorFile(std::string("CMAC/nist-800-38b-aes") + bits + ".txt");
        EXPECT_EQ(4u, r.size()) << bits;
        all.insert(all.end(), r.begin(), r.end());
    }
    return all;
}

}  // namespace

/* The SP 800-38B examples (the AES-128 ones are those of RFC 4493): messages of 0, 16, 40 and
 * 64 bytes, in one piece and in the pieces of every pattern below, on one context. */
TEST(AesCmac, Sp800_38bExamples)
{
    const std::vector<std::vector<int>> patterns = {{}, {1}, {16}, {1, 15, 24}, {16, 16, 8}, {15}, {17}, {0, 16, 0, 3}};
    for (const auto& rec : examples()) {
        Cmac c(rec.bytes("KEY"), 7);
        for (const auto& pattern : patterns)
            EXPECT_EQ(rec.text("OUTPUT"), toHex(tagOf(c, rec.bytes("MESSAGE"), pattern))) << rec.where();
    }
}

/* Every split of the 64-byte example into two or three pieces gives its tag. */
TEST(AesCmac, EverySplit)
{
    const auto all = examples();
    const auto& rec = all[3];
    const Bytes msg = rec.bytes("MESSAGE");
    ASSERT_EQ(64u, msg.size());
    Cmac c(rec.bytes("KEY"));
    for (int a = 0; a <= 64; a++)
        for (int b = 0; a + b <= 64; b++)
            ASSERT_EQ(rec.text("OUTPUT"), toHex(tagOf(c, msg, {a, b, 64 - a - b}))) << a << "+" << b;
}

TEST(AesCmac, SubkeysOfRfc4493)
{
    Cmac c(fromHex("2b7e151628aed2a6abf7158809cf4f3c"));
    const cpAesCmacCtx* ctx = cpAlignPtr<cpAesCmacCtx>(c.ctx, 16);
    EXPECT_EQ("fbeed618357133667c85e08f7236a8de", toHex(ctx->k1, 16));
    EXPECT_EQ("f7ddac306ae266ccf90bc11ee46d513b", toHex(ctx->k2, 16));

    /* Doubling with and without the carry out of the top bit. */
    const Bytes top = fromHex("80000000000000000000000000000001"), low = fromHex("40000000000000000000000000000080");
    Bytes out(16);
    cpAesCmacDouble(out.data(), top.data());
    EXPECT_EQ("00000000000000000000000000000085", toHex(out));
    cpAesCmacDouble(out.data(), low.data());
    EXPECT_EQ("80000000000000000000000000000100", toHex(out));
}

/* GetTag leaves the message open; Final closes it and the next Update starts a new one. */
TEST(AesCmac, GetTagAndFinal)
{
    const auto all = examples();
    const Bytes msg40 = all[2].bytes("MESSAGE"), msg16 = all[1].bytes("MESSAGE");
    Cmac c(all[0].bytes("KEY"));
    Bytes tag(16), tag4(4);

    /* The empty message: GetTag and Final both give it. */
    ASSERT_EQ(qelStsNoErr, qelsAES_CMACGetTag(tag.data(), 16, c.ctx));
    EXPECT_EQ(all[0].text("OUTPUT"), toHex(tag));
    ASSERT_EQ(qelStsNoErr, qelsAES_CMACFinal(tag.data(), 16, c.ctx));
    EXPECT_EQ(all[0].text("OUTPUT"), toHex(tag));

    /* The first 16 bytes' tag, then the message goes on to 40 bytes. */
    ASSERT_EQ(qelStsNoErr, qelsAES_CMACUpdate(msg40.data(), 16, c.ctx));
    ASSERT_EQ(qelStsNoErr, qelsAES_CMACGetTag(tag.data(), 16, c.ctx));
    EXPECT_EQ(all[1].text("OUTPUT"), toHex(tag));
    ASSERT_EQ(qelStsNoErr, qelsAES_CMACGetTag(tag4.data(), 4, c.ctx));
    EXPECT_EQ(all[1].text("OUTPUT").substr(0, 8), toHex(tag4));
    ASSERT_EQ(qelStsNoErr, qelsAES_CMACUpdate(msg40.data() + 16, 24, c.ctx));
    ASSERT_EQ(qelStsNoErr, qelsAES_CMACFinal(tag4.data(), 4, c.ctx));
    EXPECT_EQ(all[2].text("OUTPUT").substr(0, 8), toHex(tag4));

    /* After Final: the tag of the next message alone. */
    ASSERT_EQ(qelStsNoErr, qelsAES_CMACUpdate(msg16.data(), 16, c.ctx));
    ASSERT_EQ(qelStsNoErr, qelsAES_CMACGetTag(tag.data(), 16, c.ctx));
    EXPECT_EQ(all[1].text("OUTPUT"), toHex(tag));
}

TEST(AesCmac, Arguments)
{
    int size = 0;
    EXPECT_EQ(qelStsNullPtrErr, qelsAES_CMACGetSize(nullptr));
    ASSERT_EQ(qelStsNoErr, qelsAES_CMACGetSize(&size));
#if defined(__i386__)
    EXPECT_EQ(655, size);
#endif
    const Bytes key(16, 3);
    std::vector<uint8_t> buf((size_t)size, 0);
    EXPECT_EQ(qelStsNullPtrErr, qelsAES_CMACInit(key.data(), 16, nullptr, size));
    EXPECT_EQ(qelStsMemAllocErr, qelsAES_CMACInit(key.data(), 16, buf.data(), size - 1));
    EXPECT_EQ(qelStsLengthErr, qelsAES_CMACInit(key.data(), 20, buf.data(), size));
    EXPECT_TRUE(std::vector<uint8_t>(buf.size(), 0) == buf); /* a failed Init leaves no context */

    uint8_t tag[16], byte = 0;
    EXPECT_EQ(qelStsContextMatchErr, qelsAES_CMACUpdate(&byte, 1, buf.data()));
    EXPECT_EQ(qelStsContextMatchErr, qelsAES_CMACGetTag(tag, 20, buf.data()));
    EXPECT_EQ(qelStsLengthErr, qelsAES_CMACFinal(tag, 20, buf.data())); /* the length comes first */
    EXPECT_EQ(qelStsContextMatchErr, qelsAES_CMACFinal(tag, 16, buf.data()));

    Cmac c(key);
    const std::vector<uint8_t> before = c.buffer;
    EXPECT_EQ(qelStsNoErr, qelsAES_CMACUpdate(nullptr, 0, c.ctx));
    EXPECT_EQ(qelStsNullPtrErr, qelsAES_CMACUpdate(nullptr, -1, c.ctx));
    EXPECT_EQ(qelStsLengthErr, qelsAES_CMACUpdate(&byte, -1, c.ctx));
    EXPECT_EQ(qelStsNullPtrErr, qelsAES_CMACUpdate(nullptr, 1, c.ctx));
    EXPECT_EQ(qelStsNullPtrErr, qelsAES_CMACUpdate(&byte, 1, nullptr));
    EXPECT_EQ(qelStsLengthErr, qelsAES_CMACGetTag(tag, 0, c.ctx));
    EXPECT_EQ(qelStsLengthErr, qelsAES_CMACGetTag(tag, 17, c.ctx));
    EXPECT_EQ(qelStsNullPtrErr, qelsAES_CMACGetTag(nullptr, 16, c.ctx));
    EXPECT_EQ(qelStsNullPtrErr, qelsAES_CMACFinal(nullptr, 16, c.ctx));
    EXPECT_TRUE(before == c.buffer);
}
