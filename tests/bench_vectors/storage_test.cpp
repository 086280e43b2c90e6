// Test-data vectors: type, tracked storage, placement, reserved copies, element access.
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "bench_foundation/capture.h"
#include "fixture.h"

TEST_F(VectorTest, RefusedSizesPrintTheMemoryFailLine)
{
    struct { lxType type; int n; const char* line; } cases[] = {
        {lx8u, 0, "-- Memory fail: can't allocate 0 bytes\n"},
        {lx8u, -3, "-- Memory fail: can't allocate -3 bytes\n"},
        {lxUndef, 16, "-- Memory fail: can't allocate 0 bytes\n"},       // element size 0
        {(lxType)0x308, 16, "-- Memory fail: can't allocate 0 bytes\n"},  // not a type
        // Counted in 64 bits: no wrap into a short block.
        {lx64fc, 200000000, "-- Memory fail: can't allocate 3200000000 bytes\n"},
        {lx32f, INT_MAX, "-- Memory fail: can't allocate 8589934588 bytes\n"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.line);
        lxVector v(c.type);
        ConsoleCapture console(MSG_ERROR);
        EXPECT_FALSE(v.createVector(c.n, SET_RANDOM, 0, 0));
        EXPECT_EQ(console.text(), c.line);
        EXPECT_EQ(v.m_pData, nullptr);
        EXPECT_EQ(v.m_len, 0);
        EXPECT_EQ(lxVector::m_seed, 7u);  // no fill ran
        EXPECT_TRUE(liveBlocks().empty());
    }
    // The line is an error: shown at the lowest output level, and only there.
    lxVector v(lx8u);
    ConsoleCapture quiet(0);
    EXPECT_FALSE(v.createVector(0, 0));
    EXPECT_EQ(quiet.text(), "");
}

TEST_F(VectorTest, StorageAndAliasesOfEveryType)
{
    const int bytes[] = {1, 2, 4, 8, 1, 2, 4, 8, 2, 4, 4, 8, 16, 4, 8, 8, 16};
    for (int i = 0; i < 17; ++i) {
        lxType t = kAllTypes[i];
        std::string text = s(lxFunc::typeToString(t));
        SCOPED_TRACE(text);
        lxVector v(t);
        EXPECT_EQ(s(v.m_func), "_" + text + "_");
        ASSERT_TRUE(v.createVector(3, 0));
        ASSERT_TRUE(v.reserveCopy());
        ASSERT_TRUE(v.createVector(10, SET_ZERO, 0, 0));  // the first block and its copy go
        EXPECT_EQ(v.getReservedData(), nullptr);
        EXPECT_EQ(v.size(), 10 * bytes[i]);
        EXPECT_EQ(v.objectSize(), v.size());
        EXPECT_EQ(s(v.objectInfo()), "Vector " + text + " len=10");
        std::vector<const void*> a = aliases(v);
        for (int k = 0; k < 17; ++k)
            EXPECT_EQ(a[k], k == i ? v.m_pData : nullptr) << k;

        // The registry holds exactly this block, owned by the vector.
        std::vector<LiveBlock> blocks = liveBlocks();
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(blocks[0].p, v.m_pData);
        EXPECT_EQ(blocks[0].size, v.size());
        EXPECT_EQ(blocks[0].owner, &v);
        EXPECT_EQ(v.getPointerAt(3), (char*)v.m_pData + 3 * bytes[i]);

        v.deleteVector();
        EXPECT_TRUE(liveBlocks().empty());
        EXPECT_EQ(v.m_pData, nullptr);
        EXPECT_EQ(v.m_len, 0);
        EXPECT_EQ(v.getPointerAt(0), nullptr);
        for (const void* p : aliases(v))
            EXPECT_EQ(p, nullptr);
        v.deleteVector();  // again: nothing to do
    }

    lxVector undefined;
    EXPECT_EQ(undefined.m_type, lxUndef);
    EXPECT_EQ(s(undefined.m_func), "_undef_");
    EXPECT_EQ(s(undefined.objectInfo()), "Vector undef len=0");

    // Made from a function name: the argument's type and channel token.
    lxVector dst(lxFunc("qelsAdd_16s32f_C3P3R"), lxDst);
    EXPECT_EQ(dst.m_type, lx32f);
    EXPECT_EQ(s(dst.m_func), "_32f_P3");
    EXPECT_EQ(dst.elementSize(), 4);
    lxVector src(lxFunc("qelsAdd_16s32f_C3P3R"), 1);
    EXPECT_EQ(src.m_type, lx16s);
    EXPECT_EQ(s(src.m_func), "_16s_C3");
}

TEST_F(VectorTest, Placement)
{
    struct {
        bool byByte, firstOnly;
        int first, second;  // misalignment of two 32s vectors of one combination
    } cases[] = {
        {true, true, 3, 0},
        {true, false, 3, 3},
        {false, true, 12, 0},  // 3 elements of 4 bytes
        {false, false, 12, 12},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.byByte << c.firstOnly);
        reset();
        tbSetVectorAlign(3);
        tbSetAlignByByte(c.byByte);
        tbSetAlignSrc(c.firstOnly);
        lxVector a(lx32s), b(lx32s);
        ASSERT_TRUE(a.createVector(8, -1));
        ASSERT_TRUE(b.createVector(8, -1));
        EXPECT_EQ((uintptr_t)a.m_pData % 64, (uintptr_t)c.first);
        EXPECT_EQ((uintptr_t)b.m_pData % 64, (uintptr_t)c.second);
        EXPECT_EQ(tbTest::m_vectorNum, 2);
        EXPECT_EQ(tbTest::m_vectorShift, 1024);
    }

    // createVectorExt takes no part in the shift: the same data either way.
    reset();
    lxVector a(lx8u), b(lx8u);
    lxVector::m_seed = 7;
    ASSERT_TRUE(a.createVectorExt(16, 512, SET_RANDOM, 0, 255));
    lxVector::m_seed = 7;
    ASSERT_TRUE(b.createVectorExt(16, 0, SET_RANDOM, 0, 255));
    EXPECT_EQ(std::memcmp(a.m_pData, b.m_pData, 16), 0);
}

TEST_F(VectorTest, ReservedCopy)
{
    lxVector v(lx16sc);
    EXPECT_FALSE(v.reserveCopy());  // no storage
    ASSERT_TRUE(v.createVector(8, SET_RANDOM, 0, 0));
    EXPECT_FALSE(v.setReservedCopy());  // no copy yet
    std::vector<unsigned char> before((unsigned char*)v.m_pData, (unsigned char*)v.m_pData + v.size());

    EXPECT_EQ(tbTest::reserveAllVectors(), 1);
    ASSERT_NE(v.getReservedData(), nullptr);
    v.setVector(SET_MAX, 0, 0);
    EXPECT_EQ(tbTest::resetAllVectors(), 1);
    EXPECT_EQ(std::memcmp(v.m_pData, before.data(), before.size()), 0);

    v.deleteVector();
    EXPECT_EQ(v.getReservedData(), nullptr);
    EXPECT_FALSE(v.setReservedCopy());
}

TEST_F(VectorTest, ElementAccess)
{
    lxVector c(lx16sc);
    ASSERT_TRUE(c.createVector(2, 0));
    c.m_p16sc[1] = {-3, 7};
    double re = 0, im = 0;
    c.getIndex(1, re, im);
    EXPECT_EQ(re, -3.0);
    EXPECT_EQ(im, 7.0);
    EXPECT_EQ(c.getIndex(1), -3.0);
    EXPECT_EQ(c.minValue(), -32768.0);  // the range of 16s
    EXPECT_EQ(c.maxValue(), 32767.0);

    lxVector u(lx64u);
    ASSERT_TRUE(u.createVector(2, 0));
    u.m_p64u[0] = 9223372036854775808ull;
    u.m_p64u[1] = 18446744073709551615ull;
    im = 5;
    u.getIndex(0, re, im);
    EXPECT_EQ(re, 9223372036854775808.0);  // read as unsigned
    EXPECT_EQ(im, 5.0);                    // real types leave im alone
    EXPECT_EQ(u.getIndex(1), 18446744073709551616.0);

    lxVector s32(lx32u);
    ASSERT_TRUE(s32.createVector(1, 0));
    s32.m_p32u[0] = 0x80000000u;
    EXPECT_EQ(s32.getIndex(0), 2147483648.0);

    // No storage: no address, nothing read.
    lxVector empty(lx8u);
    re = im = 9;
    empty.getIndex(0, re, im);
    EXPECT_EQ(re, 9.0);
    EXPECT_EQ(empty.getIndex(0), 0.0);

    EXPECT_EQ(MAXABS_32F, 0.4 * std::sqrt(3.4028234663852886e38));  // about 7.38e18
    EXPECT_EQ(MAXABS_64F, 0.4 * std::sqrt(1.7976931348623157e308));  // about 5.36e153

    // Ranges of codes outside the table.
    lxVector odd((lxType)0x308);
    EXPECT_EQ(odd.minValue(), 0.0);
    EXPECT_EQ(odd.maxValue(), 1.0);
    EXPECT_EQ(lxVector::getMinAbsValue((lxType)0x308), 0.0);
    EXPECT_EQ(lxVector::getMinAbsValue(lx16sc), 1.0);
    EXPECT_EQ(lxVector::getMinAbsValue(lx32fc), 1.1754943508222875e-38);
    EXPECT_EQ(lxVector::getMinAbsValue(lx64f), 2.2250738585072014e-308);
}
