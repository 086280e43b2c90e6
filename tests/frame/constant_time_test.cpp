/* Tables of the constant-time helpers and the byte helpers. Their freedom from secret-dependent
 * branches and addresses is checked under valgrind (tests/constant_time). */
#include <gtest/gtest.h>
#include <cstring>
#include "frame/bytes.h"
#include "frame/constant_time_words.h"

namespace {
// Compares the constant-time helpers with plain operators and worked constants, and the byte
// helpers with values built byte by byte. The helpers that decide something answer with a mask,
// this value for true and 0 for false, and the select, subtract and add helpers take or return the
// same kind of mask. The tests share no changing state and can run in any order. Inputs sit where
// a shortcut would go wrong: at sign boundaries, in single differing words, at odd lengths and at
// unaligned addresses.
const uint32_t ONES = 0xFFFFFFFFu;
}

TEST(ConstantTime, Masks)
{
    // The pairs around 0x80000000 catch a signed comparison, which would order them the other way
    // round; the neighbours at the top catch a borrow lost in the subtraction.
    struct { uint32_t a, b; } cases[] = {
        {0, 0}, {0, 1}, {1, 0}, {5, 5}, {0x7FFFFFFFu, 0x80000000u}, {0x80000000u, 0x7FFFFFFFu},
        {0xFFFFFFFFu, 0}, {0, 0xFFFFFFFFu}, {0xFFFFFFFEu, 0xFFFFFFFFu}, {0xFFFFFFFFu, 0xFFFFFFFFu},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.a << " " << c.b);
        EXPECT_EQ(cpCtMaskEq32(c.a, c.b), c.a == c.b ? ONES : 0);
        EXPECT_EQ(cpCtMaskLt32(c.a, c.b), c.a < c.b ? ONES : 0);
        EXPECT_EQ(cpCtMaskNonZero32(c.a), c.a ? ONES : 0);
        EXPECT_EQ(cpCtMaskZero32(c.a), c.a ? 0 : ONES);
        EXPECT_EQ(cpCtMaskFromBit32(c.a), (c.a & 1) ? ONES : 0) << "only the low bit counts";
        // b supplies the low half and a the high half, so only b's low bit may decide: a = 1, b =
        // 0 gives 2^32 and the mask 0.
        uint64_t a64 = ((uint64_t)c.a << 32) | c.b;
        EXPECT_EQ(cpCtMaskFromBit64(a64), (a64 & 1) ? ~0ull : 0);
    }
    // With these values a - b can overflow, so its sign alone would mislead: INT32_MIN - 1 wraps
    // to a positive number although INT32_MIN is the smaller.
    const int ints[] = {INT32_MIN, INT32_MIN + 1, -1, 0, 1, INT32_MAX - 1, INT32_MAX};
    for (int a : ints)
        for (int b : ints) {
            EXPECT_EQ(cpCtMaskEqInt(a, b), a == b ? ONES : 0) << a << " " << b;
            EXPECT_EQ(cpCtMaskLtInt(a, b), a < b ? ONES : 0) << a << " " << b;
        }
}

TEST(ConstantTime, Select)
{
    EXPECT_EQ(cpCtSelect32(ONES, 0x12345678u, 0x9ABCDEF0u), 0x12345678u);
    EXPECT_EQ(cpCtSelect32(0, 0x12345678u, 0x9ABCDEF0u), 0x9ABCDEF0u);
    // The value lies wholly in the upper half, so a mask cut to 32 bits would lose it.
    EXPECT_EQ(cpCtSelect64(~0ull, 1ull << 63, 7), 1ull << 63);
    EXPECT_EQ(cpCtSelect64(0, 1ull << 63, 7), 7u);
    EXPECT_EQ(cpCtSelect8(ONES, 0xAB, 0xCD), 0xAB);
    EXPECT_EQ(cpCtSelect8(0, 0xAB, 0xCD), 0xCD);

    uint32_t a[4] = {1, 2, 3, 4}, b[4] = {5, 6, 7, 8}, r[4];
    cpCtSelectWords32(r, ONES, a, b, 4);
    EXPECT_EQ(memcmp(r, a, sizeof r), 0);
    cpCtSelectWords32(r, 0, a, b, 4);
    EXPECT_EQ(memcmp(r, b, sizeof r), 0);
    // The destination is also the second source. The mask takes a's words, and the fourth word
    // keeps its 8 because the count ends before it.
    cpCtSelectWords32(b, ONES, a, b, 3); /* in place, three of four words */
    EXPECT_EQ(b[0], 1u);
    EXPECT_EQ(b[2], 3u);
    EXPECT_EQ(b[3], 8u);
}

/* The word-array helpers against the plain comparisons, over numbers that differ in one word at
 * a time (low, middle, top), equal numbers and zero; a one-step reduction around the modulus. */
TEST(ConstantTime, Words)
{
    // Words run from the lowest up. With the top bit set, twice m exceeds 2^96, so a single
    // subtraction reduces any three-word number.
    const uint32_t m[3] = {0xFFFFFFF1u, 0x12345678u, 0x80000000u};
    // Each row is below m by a different word. In the last, both lower words are at their maximum
    // and must not outweigh the smaller top word.
    const uint32_t below[3][3] = {{0xFFFFFFF0u, 0x12345678u, 0x80000000u},
                                  {0xFFFFFFF1u, 0x12345677u, 0x80000000u},
                                  {0xFFFFFFFFu, 0xFFFFFFFFu, 0x7FFFFFFFu}};
    const uint32_t zero[3] = {0, 0, 0}, one[3] = {1, 0, 0};
    for (const auto& b : below) {
        EXPECT_EQ(cpCtLessWords(b, m, 3), ONES);
        EXPECT_EQ(cpCtLessWords(m, b, 3), 0u);
        EXPECT_EQ(cpCtEqualWords(b, m, 3), 0u);
    }
    EXPECT_EQ(cpCtLessWords(m, m, 3), 0u);
    EXPECT_EQ(cpCtEqualWords(m, m, 3), ONES);
    EXPECT_EQ(cpCtIsZeroWords(zero, 3), ONES);
    EXPECT_EQ(cpCtIsZeroWords(one, 3), 0u);
    // Looks at 0x80000000 alone: a value with just its top bit set is not zero.
    EXPECT_EQ(cpCtIsZeroWords(m + 2, 1), 0u);
    /* a shorter operand, zero-extended */
    EXPECT_EQ(cpCtLessWordsZx(m, 2, m, 3), ONES);
    // The shorter number may still be the larger one; its missing words count as zero and do not
    // make it smaller.
    EXPECT_EQ(cpCtLessWordsZx(m + 2, 1, one, 3), 0u); /* 2^31 against 1 */
    EXPECT_EQ(cpCtLessWordsZx(one, 1, m, 3), ONES);

    /* x - m when x >= m (or a carry above the words); x + m under a mask */
    struct Case {
        // x and carry together stand for carry * 2^96 + x. In the last row, 0x10 - 0xFFFFFFF1
        // leaves 0x1F and a borrow, 0 - 0x12345678 - 1 leaves 0xEDCBA987 and a borrow, 0 -
        // 0x80000000 - 1 leaves 0x7FFFFFFF, and the final borrow cancels the carry.
        uint32_t x[3], carry, want[3], mask;
    } cases[] = {
        {{0xFFFFFFF0u, 0x12345678u, 0x80000000u}, 0, {0xFFFFFFF0u, 0x12345678u, 0x80000000u}, 0},
        {{0xFFFFFFF1u, 0x12345678u, 0x80000000u}, 0, {0, 0, 0}, ONES},
        {{0xFFFFFFF2u, 0x12345678u, 0x80000000u}, 0, {1, 0, 0}, ONES},
        {{0x10u, 0, 0}, 1, {0x1Fu, 0xEDCBA987u, 0x7FFFFFFFu}, ONES}, /* 2^96 + 16 - m */
    };
    for (const Case& c : cases) {
        // x is a copy because the helper reduces in place and the original is compared again
        // below; t is its work space.
        uint32_t x[3] = {c.x[0], c.x[1], c.x[2]}, t[3];
        EXPECT_EQ(cpCtSubIfAtLeast(x, c.carry, m, 3, t), c.mask);
        EXPECT_EQ(memcmp(x, c.want, sizeof x), 0) << std::hex << c.x[0];
        // The carry out of the addition must equal the carry that the subtraction used up: 1 in
        // the last row, 0 in the others.
        EXPECT_EQ(cpCtAddIfMask(x, c.mask, m, 3), c.carry); /* adding m back restores x */
        EXPECT_EQ(memcmp(x, c.x, sizeof x), 0);
    }

    // Zero words count only at the top: {0, 0, 7, 0} has length 3. The number zero still has
    // length 1, not 0.
    const uint32_t trims[][4] = {{0, 0, 0, 0}, {5, 0, 0, 0}, {0, 0, 7, 0}, {1, 2, 3, 4}};
    const int lens[] = {1, 1, 3, 4};
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(cpCtTrimLen(trims[i], 4), lens[i]);
}

TEST(ConstantTime, EqualBytes)
{
    // 33 is no multiple of a word size, so a helper working by words would also have to handle a
    // last single byte.
    uint8_t x[33], y[33];
    for (int i = 0; i < 33; i++)
        x[i] = y[i] = (uint8_t)(7 * i + 3);
    EXPECT_EQ(cpCtEqualBytes(x, y, 33), ONES);
    EXPECT_EQ(cpCtEqualBytes(x, y, 0), ONES) << "empty strings are equal";
    for (int pos : {0, 1, 16, 31, 32})
        for (uint8_t bit : {0x01, 0x80}) {
            y[pos] ^= bit;
            EXPECT_EQ(cpCtEqualBytes(x, y, 33), 0u) << pos;
            // The length ends just before the changed byte, so a read beyond it would show as a
            // difference; at position 0 nothing is compared.
            EXPECT_EQ(cpCtEqualBytes(x, y, (size_t)pos), ONES) << "bytes before " << pos;
            // The same xor again restores the byte, so only one difference exists at a time.
            y[pos] ^= bit;
        }
}

TEST(ConstantTime, Lookup)
{
    uint32_t entries[5 * 4];
    // Word j of entry i is 10 * i + j, so each value names its place: index 17 is entry 4, word 1,
    // and holds 41.
    for (int i = 0; i < 20; i++)
        entries[i] = (uint32_t)(i / 4 * 10 + i % 4);
    for (int i = 0; i < 5; i++) {
        // 99 is not in the table, whose largest value is 43, so a word left unwritten shows.
        uint32_t r[4] = {99, 99, 99, 99};
        cpCtLookupEntry32(r, entries, 5, 4, i);
        for (int j = 0; j < 4; j++)
            EXPECT_EQ(r[j], (uint32_t)(10 * i + j));
    }
    /* an index outside the table matches no entry: zero, never a read outside */
    uint32_t r[4] = {1, 1, 1, 1};
    // Index 5 is the first beyond the five entries. The ones in r must be overwritten with zeros,
    // not kept.
    cpCtLookupEntry32(r, entries, 5, 4, 5);
    EXPECT_EQ(r[0] | r[1] | r[2] | r[3], 0u);
}

TEST(ConstantTime, BarrierAndWipe)
{
    EXPECT_EQ(cpCtBarrier32(0xCAFEF00Du), 0xCAFEF00Du);
    EXPECT_EQ(cpCtBarrier64(0xFEDCBA9876543210ull), 0xFEDCBA9876543210ull);
    uint8_t buf[19];
    memset(buf, 0xA5, sizeof buf);
    // Starts at an odd offset and runs for 17 bytes, with one byte left at each end to show a wipe
    // that reaches too far.
    cpCtWipe(buf + 1, 17);
    EXPECT_EQ(buf[0], 0xA5);
    for (int i = 1; i < 18; i++)
        EXPECT_EQ(buf[i], 0) << i;
    EXPECT_EQ(buf[18], 0xA5);
    cpCtWipe(buf, 0);
    EXPECT_EQ(buf[0], 0xA5);
}

TEST(Bytes, LoadsStoresAndSwaps)
{
    // Offset 7 plus 8 bytes ends at index 14, so each load stays inside.
    uint8_t b[17];
    for (int i = 0; i < 17; i++)
        b[i] = (uint8_t)(i + 1);
    /* every offset, so unaligned addresses are covered */
    for (int off = 0; off < 8; off++) {
        // The expected words are put together by shifts, which do not depend on the machine's byte
        // order: at offset 0, le is 0x04030201 and be is 0x01020304.
        uint32_t le = 0, be = 0;
        uint64_t le64 = 0, be64 = 0;
        for (int k = 0; k < 4; k++) {
            le |= (uint32_t)b[off + k] << (8 * k);
            be = (be << 8) | b[off + k];
        }
        for (int k = 0; k < 8; k++) {
            le64 |= (uint64_t)b[off + k] << (8 * k);
            be64 = (be64 << 8) | b[off + k];
        }
        EXPECT_EQ(cpLoad32(b + off), le);
        EXPECT_EQ(cpLoadBE32(b + off), be);
        EXPECT_EQ(cpLoad64(b + off), le64);
        EXPECT_EQ(cpLoadBE64(b + off), be64);

        uint8_t s[16] = {};
        cpStoreBE32(s + off, be);
        // Storing in the order used for loading must give back the source bytes.
        EXPECT_EQ(memcmp(s + off, b + off, 4), 0);
        cpStore32(s + off, le);
        EXPECT_EQ(memcmp(s + off, b + off, 4), 0);
        cpStoreBE64(s + off, be64);
        EXPECT_EQ(memcmp(s + off, b + off, 8), 0);
        // The big-endian store left the very bytes expected next; without clearing them, a
        // cpStore64 that wrote nothing would pass.
        memset(s, 0, sizeof s);
        cpStore64(s + off, le64);
        EXPECT_EQ(memcmp(s + off, b + off, 8), 0);
        // The offset is at most 7, so the index is at most 15 and stays in the array.
        EXPECT_EQ(s[(off + 8) % 16], 0) << "nothing past the word";
    }
    EXPECT_EQ(cpSwap32(0x11223344u), 0x44332211u);
    EXPECT_EQ(cpSwap64(0x1122334455667788ull), 0x8877665544332211ull);
}

TEST(Bytes, Rotations)
{
    // The rotated value has both end bits set, so bits lost at either end show. Counts 0 and 32
    // must return it unchanged, although a plain shift of a 32-bit value by 32 is undefined in
    // C++. Left by 31 equals right by 1: 0xC0000000.
    struct { int n; uint32_t l, r; } c32[] = {
        {0, 0x80000001u, 0x80000001u}, {1, 0x00000003u, 0xC0000000u}, {4, 0x00000018u, 0x18000000u},
        {31, 0xC0000000u, 0x00000003u}, {32, 0x80000001u, 0x80000001u},
    };
    for (auto& c : c32) {
        EXPECT_EQ(cpRotL32(0x80000001u, c.n), c.l) << c.n;
        EXPECT_EQ(cpRotR32(0x80000001u, c.n), c.r) << c.n;
    }
}
