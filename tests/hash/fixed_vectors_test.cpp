/* The fixed-algorithm hashes on the published vectors: one-call digest, one Update, random
 * pieces with GetTag before Final, and a context at every address remainder modulo 4. */
#include <gtest/gtest.h>
#include <random>
#include "fixed_api.h"
#include "hash_test_util.h"

using namespace hashtest;
using qeltest::toHex;

namespace {

// Compares the digests of the fixed-algorithm hashes with known answers. Three of the tests walk
// the table from fixedApis and hand one interface with its cases, loaded from a file or built from
// references(), to checkCases; the SM3 test calls the library directly. Within checkCases one
// buffer holds the state for all cases, so Init has to come before each new series of Update
// calls. A failed ASSERT leaves only checkCases, so the calling test still goes on to the next
// algorithm.
void checkCases(const FixedApi& api, const std::vector<DigestCase>& cases)
{
    // Without this an empty case list would pass with nothing compared.
    ASSERT_FALSE(cases.empty());
    std::mt19937 rng(1234);
    // The 3 extra bytes keep 256 bytes available for the state at offsets 0 to 3.
    alignas(16) uint8_t mem[256 + 3];
    for (size_t n = 0; n < cases.size(); n++) {
        const DigestCase& c = cases[n];
        const uint8_t* msg = c.msg.empty() ? nullptr : c.msg.data();
        int len = (int)c.msg.size();
        uint8_t out[64];

        ASSERT_EQ(qelStsNoErr, api.digest(msg, len, out)) << c.where;
        EXPECT_EQ(toHex(c.md), toHex(out, api.digestBytes)) << api.name << " MessageDigest " << c.where;

        // mem is 16-byte aligned, so the offset is also the address remainder: case 5 puts the
        // state at remainder 1.
        void* st = mem + n % 4;
        ASSERT_EQ(qelStsNoErr, api.init(st));
        ASSERT_EQ(qelStsNoErr, api.update(msg, len, st));
        ASSERT_EQ(qelStsNoErr, api.final(out, st));
        EXPECT_EQ(toHex(c.md), toHex(out, api.digestBytes)) << api.name << " one Update " << c.where;

        ASSERT_EQ(qelStsNoErr, api.init(st));
        int pos = 0;
        for (int piece : randomPieces(len, rng, 3 * api.blockBytes)) {
            // An empty piece goes in with a null pointer, which Update has to accept as a no-op.
            ASSERT_EQ(qelStsNoErr, api.update(piece ? msg + pos : nullptr, piece, st));
            pos += piece;
        }
        ASSERT_EQ(qelStsNoErr, api.getTag(out, api.digestBytes, st));
        EXPECT_EQ(toHex(c.md), toHex(out, api.digestBytes)) << api.name << " GetTag " << c.where;
        // Final still has to give the full digest here, which shows that GetTag left the state as
        // it was.
        ASSERT_EQ(qelStsNoErr, api.final(out, st));
        EXPECT_EQ(toHex(c.md), toHex(out, api.digestBytes)) << api.name << " pieces " << c.where;
    }
}

}  // namespace

TEST(FixedHashVectors, ShortMessages)
{
    int count;
    const FixedApi* apis = fixedApis(&count);
    for (int i = 0; i < count; i++)
        checkCases(apis[i], loadDigestCases(apis[i].shortFile));
}

TEST(FixedHashVectors, LongMessages)
{
    int count;
    const FixedApi* apis = fixedApis(&count);
    for (int i = 0; i < count; i++)
        if (apis[i].longFile)
            checkCases(apis[i], loadDigestCases(apis[i].longFile));
}

TEST(FixedHashVectors, PublishedExamples)
{
    /* ids of the fixed interfaces in the table's order */
    const int ids[] = {6, 1, 3, 2, 5, 4, 7};
    int count;
    const FixedApi* apis = fixedApis(&count);
    // ids is indexed by table position and has seven entries, so a change to the table's order or
    // length needs the same change there.
    for (int i = 0; i < count; i++) {
        for (const Reference& r : references()) {
            if (r.id != ids[i])
                continue;
            std::vector<DigestCase> cases = {
                {textBytes(kAbc), qeltest::fromHex(r.abc), "abc"},
                {textBytes(kMsg56), qeltest::fromHex(r.msg56), "56-byte example"},
                {textBytes(kMsg112), qeltest::fromHex(r.msg112), "112-byte example"},
                {{}, qeltest::fromHex(r.empty), "empty"},
            };
            checkCases(apis[i], cases);
        }
    }
}

TEST(FixedHashVectors, Sm3StandardExamples)
{
    /* GB/T 32905 appendix A: "abc" and "abcd" repeated sixteen times */
    uint8_t out[32];
    Bytes abcd;
    for (int i = 0; i < 16; i++)
        for (char ch : std::string("abcd"))
            abcd.push_back((uint8_t)ch);
    // 16 times 4 is 64 bytes, exactly one SM3 block, so the padding fills a block of its own.
    ASSERT_EQ(qelStsNoErr, qelsSM3MessageDigest(abcd.data(), (int)abcd.size(), out));
    EXPECT_EQ("debe9ff92275b8a138604889c18e5a4d6fdb70e5387e5765293dcba39c0c5732", toHex(out, 32));
}
