/* Big-number state: sizing, construction, access, comparison and argument checks. */
#include "support/big_numbers.h"

using namespace bntest;

// The size is the header, two arrays of room + 1 words each, and 3 bytes of slack for aligning the
// state. For room 1 on i386 that is 24 + 2*2*4 + 3 = 43, and for room 512 it is 24 + 8*513 + 3 =
// 4131. Rooms from 1 to 512 are accepted.
TEST(BigNumState, SizeAndInitChecks)
{
    int bytes = 0;
#if defined(__i386__)
    static_assert(sizeof(_cpBigNum) == 24, "six 32-bit header fields");
    ASSERT_EQ(qelsBigNumGetSize(1, &bytes), qelStsNoErr);
    EXPECT_EQ(bytes, 43);
    ASSERT_EQ(qelsBigNumGetSize(512, &bytes), qelStsNoErr);
    EXPECT_EQ(bytes, 4131);
#else
    ASSERT_EQ(qelsBigNumGetSize(512, &bytes), qelStsNoErr);
    EXPECT_EQ(bytes, (int)sizeof(_cpBigNum) + 8 * 513 + 3);
#endif
    EXPECT_EQ(qelsBigNumGetSize(0, &bytes), qelStsLengthErr);
    EXPECT_EQ(qelsBigNumGetSize(513, &bytes), qelStsLengthErr);
    EXPECT_EQ(qelsBigNumGetSize(0, nullptr), qelStsNullPtrErr) << "the pointer is tested first";
    // The two functions check in opposite orders, so a call with both arguments bad tells them
    // apart.
    EXPECT_EQ(qelsBigNumInit(0, nullptr), qelStsLengthErr) << "the length is tested first";
    EXPECT_EQ(qelsBigNumInit(513, nullptr), qelStsLengthErr);
    EXPECT_EQ(qelsBigNumInit(1, nullptr), qelStsNullPtrErr);
}

// Places the state at each of the four byte offsets within a word. The library moves it up to the
// next 4-byte boundary, so an offset of 1 skips 3 bytes and an offset of 0 skips none; this is
// what the slack in the size pays for.
TEST(BigNumState, InitLayoutAndRounding)
{
    for (int mis = 0; mis < 4; mis++) {
        BigNum x(3, mis);
        _cpBigNum* s = x.st();
        EXPECT_EQ((uintptr_t)s % 4, 0u);
        EXPECT_EQ((uintptr_t)s - (uintptr_t)x.ptr(), (uintptr_t)((4 - mis) % 4));
        EXPECT_EQ(0, memcmp(s, "NGIB", 4)) << "id bytes in memory";
        EXPECT_TRUE(s->sign == qelBigNumPositive);
        EXPECT_TRUE(s->size == 1);
        EXPECT_TRUE(s->room == 3);
        uint32_t* number = s->number; /* copies: the header fields are packed */
        uint32_t* buffer = s->buffer;
        EXPECT_EQ((uint8_t*)number, (uint8_t*)s + sizeof(_cpBigNum));
        // The digits take room + 1 = 4 words, and the second array follows them directly.
        EXPECT_EQ(buffer, number + 4);
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(s->number[i] | s->buffer[i], 0u);
        /* every operation finds the state from the same pointer */
        x.set("-0123456789abcdef");
        // Reads the room through the caller's unaligned pointer, not through the aligned one used
        // for the layout checks.
        int room = 0;
        EXPECT_EQ(qelsGetSize_BN(x.ptr(), &room), qelStsNoErr);
        EXPECT_EQ(room, 3);
        EXPECT_EQ(x.hex(), "-0123456789abcdef");
    }
}

// Room is checked against the significant words, not the count passed in: {7, 9, 0, 0, 0} fits a
// room of 2, while {1, 2, 3} does not. A refused call leaves the stored value and sign alone.
TEST(BigNumState, SetAndGet)
{
    BigNum x(2);
    const uint32_t five[5] = {7, 9, 0, 0, 0};
    EXPECT_EQ(qelsSet_BN(qelBigNumNegative, 5, five, x.ptr()), qelStsNoErr) << "top zeros are dropped";
    EXPECT_EQ(x.st()->size, 2);
    EXPECT_EQ(x.hex(), "-0000000900000007");
    // A count of zero is an error here; the value zero is passed as one zero word.
    EXPECT_EQ(qelsSet_BN(qelBigNumPositive, 0, five, x.ptr()), qelStsLengthErr);
    const uint32_t three[3] = {1, 2, 3};
    EXPECT_EQ(qelsSet_BN(qelBigNumPositive, 3, three, x.ptr()), qelStsOutOfRangeErr);
    EXPECT_EQ(x.hex(), "-0000000900000007") << "the old value stays";
    EXPECT_EQ(qelsSet_BN(qelBigNumPositive, 1, nullptr, x.ptr()), qelStsNullPtrErr);
    EXPECT_EQ(qelsSet_BN(qelBigNumPositive, 1, three, nullptr), qelStsNullPtrErr);

    /* zero with a negative sign is stored positive */
    const uint32_t zero[1] = {0};
    // Keeping a single form of zero lets comparisons go by sign first without finding -0 below 0.
    EXPECT_EQ(qelsSet_BN(qelBigNumNegative, 1, zero, x.ptr()), qelStsNoErr);
    EXPECT_TRUE(x.st()->sign == qelBigNumPositive);
    uint32_t cmp = 9;
    EXPECT_EQ(qelsCmpZero_BN(x.ptr(), &cmp), qelStsNoErr);
    EXPECT_EQ(cmp, (uint32_t)qelCmpEqual);

    QelsBigNumSGN sgn;
    int len = 0;
    // Filled with 5 so that the zero read back is known to have been written.
    uint32_t out[2] = {5, 5};
    EXPECT_EQ(qelsGet_BN(&sgn, &len, out, x.ptr()), qelStsNoErr);
    EXPECT_EQ(len, 1) << "zero reads as one word";
    EXPECT_EQ(out[0], 0u);
    EXPECT_EQ(sgn, qelBigNumPositive);
    EXPECT_EQ(qelsGet_BN(nullptr, &len, out, x.ptr()), qelStsNullPtrErr);
    EXPECT_EQ(qelsGet_BN(&sgn, nullptr, out, x.ptr()), qelStsNullPtrErr);
    EXPECT_EQ(qelsGet_BN(&sgn, &len, nullptr, x.ptr()), qelStsNullPtrErr);
    EXPECT_EQ(qelsGet_BN(&sgn, &len, out, nullptr), qelStsNullPtrErr);
}

// Lengths are in bits of the magnitude, without the sign, and zero counts as 1 bit. One function
// hands out a pointer to the state's own digits, the other copies them into the caller's array.
TEST(BigNumState, RefAndExtGetBitLengths)
{
    struct { const char* value; int bits; } cases[] = {
        {"0", 1}, {"1", 1}, {"ffffffff", 32}, {"100000000", 33}, {"-80000000", 32},
    };
    for (auto& c : cases) {
        BigNum x(3, c.value);
        QelsBigNumSGN s1, s2;
        int b1 = 0, b2 = 0;
        uint32_t* ref = nullptr;
        // The marker words show how far the copy went. The longest value here has 33 bits, so
        // words[n] stays inside the array.
        uint32_t words[3] = {0xEEEEEEEEu, 0xEEEEEEEEu, 0xEEEEEEEEu};
        EXPECT_EQ(qelsRef_BN(&s1, &b1, &ref, x.ptr()), qelStsNoErr);
        EXPECT_EQ(qelsExtGet_BN(&s2, &b2, words, x.ptr()), qelStsNoErr);
        EXPECT_EQ(b1, c.bits) << c.value;
        EXPECT_EQ(b2, c.bits) << c.value;
        QelsBigNumSGN sign = x.st()->sign;
        uint32_t* number = x.st()->number;
        EXPECT_EQ(s1, sign);
        EXPECT_EQ(s2, sign);
        EXPECT_EQ(ref, number);
        // Rounds bits up to words: 1 and 32 bits give 1 word, 33 bits give 2.
        int n = (c.bits + 31) / 32;
        EXPECT_EQ(H(words, n), H(x.st()->number, n));
        EXPECT_EQ(words[n], 0xEEEEEEEEu) << "only the significant words are copied";
        /* every out pointer is optional */
        EXPECT_EQ(qelsRef_BN(nullptr, nullptr, nullptr, x.ptr()), qelStsNoErr);
        EXPECT_EQ(qelsExtGet_BN(nullptr, nullptr, nullptr, x.ptr()), qelStsNoErr);
    }
    // The state itself is required, even when nothing is asked for.
    EXPECT_EQ(qelsRef_BN(nullptr, nullptr, nullptr, nullptr), qelStsNullPtrErr);
    EXPECT_EQ(qelsExtGet_BN(nullptr, nullptr, nullptr, nullptr), qelStsNullPtrErr);
}

// Covers each way a comparison can be decided: by sign, by word count, and by digits from the top
// down. For two negative numbers the larger magnitude is the smaller value, so -2^32 is less than
// -5.
TEST(BigNumState, Compare)
{
    struct { const char* a; const char* b; uint32_t expect; } cases[] = {
        {"-5", "-3", qelCmpLess},
        {"-3", "2", qelCmpLess},
        {"2", "-3", qelCmpGreater},
        {"100000000", "5", qelCmpGreater}, /* sizes differ */
        {"-100000000", "-5", qelCmpLess},
        {"1ffffffff", "2fffffffe", qelCmpLess}, /* equal sizes, top word decides */
        {"3ffffffff", "3fffffffe", qelCmpGreater},
        {"0", "0", qelCmpEqual},
        {"-7fffffff00000001", "-7fffffff00000001", qelCmpEqual},
    };
    for (auto& c : cases) {
        BigNum a(3, c.a), b(3, c.b);
        // 99 is none of the expected results, so a call that wrote nothing would be noticed.
        uint32_t r = 99;
        EXPECT_EQ(qelsCmp_BN(a.ptr(), b.ptr(), &r), qelStsNoErr);
        EXPECT_EQ(r, c.expect) << c.a << " vs " << c.b;
    }
    BigNum a(2, "-5");
    uint32_t r = 99;
    // Both operands may be the same state.
    EXPECT_EQ(qelsCmp_BN(a.ptr(), a.ptr(), &r), qelStsNoErr);
    EXPECT_EQ(r, (uint32_t)qelCmpEqual);
    EXPECT_EQ(qelsCmpZero_BN(a.ptr(), &r), qelStsNoErr);
    EXPECT_EQ(r, (uint32_t)qelCmpLess);
    a.set("5");
    EXPECT_EQ(qelsCmpZero_BN(a.ptr(), &r), qelStsNoErr);
    EXPECT_EQ(r, (uint32_t)qelCmpGreater);

    /* A sign that is neither value reads as positive: a result is always written. */
    const uint32_t seven = 7;
    // The cast forces in a sign outside the enumeration. The value then compares as greater than
    // zero and as equal to a plain 7.
    EXPECT_EQ(qelsSet_BN((QelsBigNumSGN)5, 1, &seven, a.ptr()), qelStsNoErr);
    r = 99;
    EXPECT_EQ(qelsCmpZero_BN(a.ptr(), &r), qelStsNoErr);
    EXPECT_EQ(r, (uint32_t)qelCmpGreater);
    BigNum b(1, "7");
    EXPECT_EQ(qelsCmp_BN(a.ptr(), b.ptr(), &r), qelStsNoErr);
    EXPECT_EQ(r, (uint32_t)qelCmpEqual);
}

// Passes null pointers and a block that was never initialised. All of its bytes are zero, so its
// id does not match and the calls report a context error.
TEST(BigNumState, ArgumentChecks)
{
    BigNum good(2, "5");
    // 64 bytes are more than the header needs, so the id check reads memory that belongs to the
    // vector.
    std::vector<uint8_t> junk(64, 0);
    _cpBigNum* bad = (_cpBigNum*)junk.data();
    uint32_t r;
    int n;
    QelsBigNumSGN s;
    uint32_t w[2] = {1, 1};
    EXPECT_EQ(qelsSet_BN(qelBigNumPositive, 1, w, bad), qelStsContextMatchErr);
    EXPECT_EQ(qelsGet_BN(&s, &n, w, bad), qelStsContextMatchErr);
    // The null output is optional in this call, so the context error can come only from the state.
    EXPECT_EQ(qelsRef_BN(&s, &n, nullptr, bad), qelStsContextMatchErr);
    EXPECT_EQ(qelsExtGet_BN(&s, &n, w, bad), qelStsContextMatchErr);
    EXPECT_EQ(qelsGetSize_BN(bad, &n), qelStsContextMatchErr);
    EXPECT_EQ(qelsGetSize_BN(good.ptr(), nullptr), qelStsNullPtrErr);
    EXPECT_EQ(qelsGetSize_BN(nullptr, &n), qelStsNullPtrErr);
    EXPECT_EQ(qelsCmp_BN(nullptr, good.ptr(), &r), qelStsNullPtrErr);
    EXPECT_EQ(qelsCmp_BN(good.ptr(), nullptr, &r), qelStsNullPtrErr);
    EXPECT_EQ(qelsCmp_BN(good.ptr(), good.ptr(), nullptr), qelStsNullPtrErr);
    EXPECT_EQ(qelsCmp_BN(bad, good.ptr(), &r), qelStsContextMatchErr);
    EXPECT_EQ(qelsCmp_BN(good.ptr(), bad, &r), qelStsContextMatchErr);
    EXPECT_EQ(qelsCmpZero_BN(nullptr, &r), qelStsNullPtrErr);
    EXPECT_EQ(qelsCmpZero_BN(good.ptr(), nullptr), qelStsNullPtrErr);
    EXPECT_EQ(qelsCmpZero_BN(bad, &r), qelStsContextMatchErr);
    // None of the refused calls changed the valid operand.
    EXPECT_EQ(good.hex(), "00000005");
}

// Arguments are checked before the mode is reported as unsupported, so bad ones get their own
// error. A room of 2 words holds 64 bits: 65 is a length error, while 64 passes the checks and
// reaches the unsupported result.
TEST(BigNumState, HardwareSeedIsNotOffered)
{
    BigNum x(2);
    uint32_t w[2];
    EXPECT_EQ(qelsTRNGenRDSEED_BN(x.ptr(), 65, nullptr), qelStsLengthErr);
    EXPECT_EQ(qelsTRNGenRDSEED_BN(x.ptr(), 0, nullptr), qelStsLengthErr);
    EXPECT_EQ(qelsTRNGenRDSEED_BN(x.ptr(), 64, nullptr), qelStsNotSupportedModeErr);
    EXPECT_EQ(qelsTRNGenRDSEED_BN(nullptr, 64, nullptr), qelStsNullPtrErr);
    EXPECT_EQ(qelsTRNGenRDSEED(w, 32, nullptr), qelStsNotSupportedModeErr);
    EXPECT_EQ(qelsTRNGenRDSEED(w, 0, nullptr), qelStsLengthErr);
    EXPECT_EQ(qelsTRNGenRDSEED(nullptr, 32, nullptr), qelStsNullPtrErr);
}
