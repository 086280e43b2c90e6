/* The DES key context: the round-key format, the merged S-box and P table, placement, packing. */
#include <cstring>
#include "cipher/des.h"
#include "frame/bytes.h"
#include "tdes_fixture.h"

using namespace tdestest;

namespace {

/* Round keys r (0-based) of a key as the 8 bytes of the record. */
Bytes roundKey(const Bytes& key, int r, bool decrypt = false)
{
    cpDesCtx rec;
    SetKey_DES(key.data(), &rec);
    Bytes b(8);
    memcpy(b.data(), decrypt ? rec.decKeys[r] : rec.encKeys[r], 8);
    return b;
}

}  // namespace

TEST(DesKeySchedule, RoundKeysHoldTheSixBitGroupsInTheTableOrder)
{
    const struct {
        const char* key;
        const char* firstRoundKey;
        const char* why;
    } cases[] = {
        {"0040000000000000", "0100000000000000", "key bit 10 is subkey bit 1, the first bit of S-box 1's group"},
        {"0000000080000000", "0000000001000000", "key bit 33 is subkey bit 7, the first bit of S-box 2's group"},
        {"0000000000000000", "0000000000000000", "zero key"},
        {"ffffffffffffffff", "3f3f3f3f3f3f3f3f", "every group full, the two top bits of each byte clear"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.firstRoundKey, toHex(roundKey(fromHex(c.key), 0))) << c.why;
    for (int r = 1; r < 16; r++)
        EXPECT_EQ("0000000000000000", toHex(roundKey(fromHex("0000000000000000"), r)));

    /* Parity bits are not read; decryption keys are the encryption keys reversed. */
    const Bytes key = fromHex("133457799bbcdff1");
    Bytes flipped = key;
    for (size_t i = 0; i < flipped.size(); i += 3)
        flipped[i] ^= 1;
    for (int r = 0; r < 16; r++) {
        EXPECT_EQ(roundKey(key, r), roundKey(flipped, r)) << r;
        EXPECT_EQ(roundKey(key, 15 - r), roundKey(key, r, true)) << r;
    }
}

TEST(DesKeySchedule, TheMergedTableFollowsTheSBoxesAndP)
{
    /* P words: output bit 1 of S-box 1 lands on position 9, bit 4 on position 31. */
    EXPECT_EQ(0x00000200u, DESspbox.w[128 + 1]);
    EXPECT_EQ(0x80000000u, DESspbox.w[128 + 8]);
    /* Every S-box output bit reaches exactly one of the 32 positions. */
    uint32_t all = 0;
    for (int g = 0; g < 8; g++) {
        for (int j = 0; j < 4; j++) {
            const uint32_t w = DESspbox.w[128 + 16 * g + (1 << j)];
            EXPECT_EQ(1, __builtin_popcount(w));
            all |= w;
        }
    }
    EXPECT_EQ(0xFFFFFFFFu, all);
    /* S-box 1, input 0 (row 0, column 0) is 14 = 1110b, stored reversed as 0111b; input bits
     * b1 = 1 and b6 = 1 (row 3, column 0) give 15, reversed 15. */
    EXPECT_EQ(7u, DESspbox.w[0] & 0xFF);
    EXPECT_EQ(15u, (DESspbox.w[33 / 4] >> (8 * (33 % 4))) & 0xFF);
}

TEST(DesContext, PlacementPackingAndChecks)
{
    int size = 0;
    EXPECT_EQ(qelStsNullPtrErr, qelsDESGetSize(nullptr));
    ASSERT_EQ(qelStsNoErr, qelsDESGetSize(&size));
    EXPECT_EQ(271, size);

    const Bytes key = fromHex("0123456789abcdef");
    /* A buffer at 8n+1 gets its record at 8n+8, all of it inside the reported size. */
    alignas(8) uint8_t area[8 + 271 + 8];
    memset(area, 0xA5, sizeof area);
    QelsDESSpec* ctx = (QelsDESSpec*)(area + 8 + 1);
    EXPECT_EQ(qelStsNullPtrErr, qelsDESInit(nullptr, ctx));
    EXPECT_EQ(qelStsNullPtrErr, qelsDESInit(key.data(), nullptr));
    ASSERT_EQ(qelStsNoErr, qelsDESInit(key.data(), ctx));
    EXPECT_EQ("53454420", toHex(area + 16, 4)) << "the id at 8n+8";
    for (size_t i = 0; i < 16; i++)
        EXPECT_EQ(0xA5, area[i]) << i;
    for (size_t i = 8 + 1 + 271; i < sizeof area; i++)
        EXPECT_EQ(0xA5, area[i]) << i;
    EXPECT_EQ("a5a5a5a5", toHex(area + 20, 4)) << "bytes 4-7 are not written by Init";

    /* Pack to an unaligned image, Unpack into a buffer at 8m+5: the same 264 bytes at 8m+8. */
    uint8_t image[1 + 264];
    ASSERT_EQ(qelStsNoErr, qelsDESPack(ctx, image + 1));
    EXPECT_EQ(0, memcmp(image + 1, area + 16, 264));
    alignas(8) uint8_t other[8 + 271];
    ASSERT_EQ(qelStsNoErr, qelsDESUnpack(image + 1, (QelsDESSpec*)(other + 5)));
    EXPECT_EQ(0, memcmp(other + 8, area + 16, 264));

    EXPECT_EQ(qelStsNullPtrErr, qelsDESPack(nullptr, image));
    EXPECT_EQ(qelStsNullPtrErr, qelsDESPack(ctx, nullptr));
    EXPECT_EQ(qelStsNullPtrErr, qelsDESUnpack(image, nullptr));
    EXPECT_EQ(qelStsNullPtrErr, qelsDESUnpack(nullptr, ctx));
    /* Pack of something that is no DES record: refused, nothing written. */
    alignas(8) uint8_t notDes[271] = {0};
    memset(image, 0x5A, sizeof image);
    EXPECT_EQ(qelStsContextMatchErr, qelsDESPack((QelsDESSpec*)notDes, image));
    for (uint8_t b : image)
        ASSERT_EQ(0x5A, b);
}

TEST(DesContext, ForeignImagesStayInsideTheTable)
{
    /* An image of 0xFF bytes with a DES id: every round-key byte is above 63, so no S word
     * matches and f is 0 in every round; the cipher is then the two permutations and the final
     * swap of the halves, the same for every such image. */
    Bytes image(264, 0xFF);
    memcpy(image.data(), "SED ", 4);
    std::vector<uint8_t> buf(271);
    ASSERT_EQ(qelStsNoErr, qelsDESUnpack(image.data(), (QelsDESSpec*)buf.data()));
    const Bytes plain = fromHex("0123456789abcdef");
    Bytes out(8);
    const QelsDESSpec* k = (const QelsDESSpec*)buf.data();
    ASSERT_EQ(qelStsNoErr, qelsTDESEncryptECB(plain.data(), out.data(), 8, k, k, k, 2));
    /* With f = 0 each DES is IP^-1(swap(IP(x))), an involution: triple DES is one of them. */
    const cpDesCtx* rec = cpDesCtxAt((const void*)buf.data());
    const uint64_t once = Cipher_DES(cpLoad64(plain.data()), rec->encKeys, &DESspbox);
    EXPECT_EQ(once, cpLoad64(out.data()));
    EXPECT_EQ(cpLoad64(plain.data()), Cipher_DES(once, rec->encKeys, &DESspbox));
    EXPECT_NE(cpLoad64(plain.data()), once);
}
