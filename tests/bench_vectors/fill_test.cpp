// Test-data vectors: constants, extremes, the Jaehne signal, sequences and the generator.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include "fixture.h"

namespace {

#include "generator_expected.inc"

// All scalars of a vector as doubles, complex parts in memory order.
std::vector<double> scalars(const lxVector& v)
{
    // Returns m_len values, or twice as many for a complex type. Doubles hold integers exactly
    // only up to 2^53, so the tests read the 64-bit limits from the vector's memory instead.
    std::vector<double> out;
    bool complex = (v.m_type & lxComplexFlag) != 0;
    for (int i = 0; i < v.m_len; ++i) {
        double re = 0, im = 0;
        v.getIndex(i, re, im);
        out.push_back(re);
        if (complex)
            out.push_back(im);
    }
    return out;
}

std::vector<double> bytesOf(const unsigned char* p, int n) { return std::vector<double>(p, p + n); }

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

// The bytes written by the model of the generator (generator_model.py).
TEST_F(VectorTest, GeneratorMatchesItsModel)
{
    lxVector v(lx8u);
    ASSERT_TRUE(v.createVector(48, SET_RANDOM, 0, 255));
    EXPECT_EQ(scalars(v), bytesOf(kFill8u, 48));
    // The seed left behind is checked as well as the data, since the next fill goes on from it.
    EXPECT_EQ(lxVector::m_seed, kSeedAfter8u);
    lxVector::m_seed = 7;
    v.setVector(SET_RANDOM, 0, 0);  // the type's range: the same bytes
    EXPECT_EQ(scalars(v), bytesOf(kFill8u, 48));

    lxVector c(lx16sc);
    lxVector::m_seed = 7;
    ASSERT_TRUE(c.createVector(4, 0));
    // Four complex elements take eight draws, one for each part.
    c.setRandom();  // 8 scalars
    EXPECT_EQ(scalars(c), std::vector<double>(kFill16sc, kFill16sc + 8));
    EXPECT_EQ(lxVector::m_seed, kSeedAfter16sc);

    // Two fills of 16 go on from the word the first left; one fill of 32 differs.
    lxVector h(lx8u);
    // Each comparison with the model starts from seed 7; without the reset the draws would go on
    // from the fill before.
    lxVector::m_seed = 7;
    ASSERT_TRUE(h.createVector(16, 0));
    h.setRandom(0, 255);
    std::vector<double> two = scalars(h);
    EXPECT_EQ(lxVector::m_seed, kSeedAfterFirst16);
    h.setRandom(0, 255);
    EXPECT_EQ(lxVector::m_seed, kSeedAfterSecond16);
    std::vector<double> second = scalars(h);
    two.insert(two.end(), second.begin(), second.end());
    EXPECT_EQ(two, bytesOf(kTwoFills8u, 32));
    lxVector w(lx8u);
    lxVector::m_seed = 7;
    ASSERT_TRUE(w.createVector(32, 0));
    w.setRandom(0, 255);
    EXPECT_EQ(scalars(w), bytesOf(kOneFill32, 32));
    EXPECT_EQ(lxVector::m_seed, kSeedAfterOne32);

    lxVector f(lx64f);
    lxVector::m_seed = 7;
    ASSERT_TRUE(f.createVector(6, SET_RANDOM, 0, 0));  // float types draw from -1..1
    // Compares the stored bits, so even a difference in the last place of a double counts, which a
    // printed value could hide.
    EXPECT_EQ(std::memcmp(f.m_pData, kFill64f, sizeof kFill64f), 0);
    EXPECT_EQ(lxVector::m_seed, kSeedAfter64f);
}

TEST_F(VectorTest, RandomRanges)
{
    // lo and hi are the bounds asked for, min and max the limits of what may come out. For
    // -50..300 on lx8u the request is first cut to 0..255, and the top value then stays out as in
    // the first row.
    struct { lxType type; double lo, hi; double min, max; } cases[] = {
        {lx8u, 0, 255, 0, 254},       // 255 never occurs
        {lx8u, 200, 100, 100, 200},   // negative scale
        {lx8u, -50, 300, 0, 254},     // bounds clamped to the type
        {lx32f, 5, 5, -1, 1},         // lo == hi on a float type: -1..1
        {lx16s, 0, 0, -32768, 32766},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.lo << ".." << c.hi);
        lxVector v(c.type);
        ASSERT_TRUE(v.createVector(4096, SET_RANDOM, c.lo, c.hi));
        std::vector<double> x = scalars(v);
        double lo = *std::min_element(x.begin(), x.end());
        double hi = *std::max_element(x.begin(), x.end());
        EXPECT_GE(lo, c.min);
        EXPECT_LE(hi, c.max);
        // One percent of the width is allowed at either end: for 0..254 that is 2.54, so the
        // smallest byte must be at most 2 and the largest at least 252. With 4096 draws each byte
        // value comes about 16 times on average.
        EXPECT_LE(lo, c.min + (c.max - c.min) * 0.01);  // the range is covered
        EXPECT_GE(hi, c.max - (c.max - c.min) * 0.01);
    }

    // One element over the whole float range; the others stay.
    lxVector f(lx32f);
    ASSERT_TRUE(f.createVector(64, SET_ZERO, 0, 0));
    double big = 0;
    for (int i = 0; i < 64; ++i) {
        // Equal bounds mean something else for a single element: setVector draws from -1..1 on a
        // float type, while setIndex uses the whole float range.
        f.setIndex(i, SET_RANDOM, 5, 5);
        big = std::fmax(big, std::fabs(f.getIndex(i)));
        EXPECT_LE(std::fabs(f.getIndex(i)), (float)MAXABS_32F);
    }
    // Far above 1, so draws from -1..1 could not pass. The largest of the 64 is taken because a
    // single draw may well be small.
    EXPECT_GT(big, 1e17);

    // Nothing to fill: the generator does not move, except for an explicit seed.
    lxVector empty(lx8u);
    unsigned seed = lxVector::m_seed;
    empty.setRandom(0, 255);
    EXPECT_EQ(lxVector::m_seed, seed);
    empty.setRandom(0, 255, 99);
    EXPECT_EQ(lxVector::m_seed, 99u);
}

TEST_F(VectorTest, ConstantsAndConversions)
{
    enum Fill { CONST, CONST64, DEFAULT, MAX, MIN };
    // want lists one element. Integers keep the low bits: 300 is 256 + 44 and gives 44. Values
    // beyond 64 bits saturate first and are cut afterwards, so 1e20 becomes the largest 64-bit
    // integer, whose low bits are all ones: 255 as lx8u and -1 as lx32s. Minus infinity becomes
    // the smallest one, whose low byte is 0. A float has 24 significant bits, so 16777217 is
    // stored as 16777216.
    struct { lxType type; Fill fill; double re, im; std::vector<double> want; } cases[] = {
        {lx8u, CONST, 300, 0, {44}},  // low 8 bits
        {lx8u, CONST, -1, 0, {255}},
        {lx8u, DEFAULT, 0, 0, {2}},
        {lx64f, DEFAULT, 0, 0, {1.00001}},
        {lx32fc, DEFAULT, 0, 0, {(float)1.00001, (float)1.00001}},
        {lx16sc, CONST, -3, 7, {-3, 7}},
        {lx16s, CONST, -3, 7, {-3}},
        {lx32u, CONST, -1, 0, {4294967295.0}},
        {lx8u, CONST64, 0x1234, 0, {0x34}},
        {lx32f, CONST64, 16777217, 0, {16777216}},
        {lx32sc, CONST64, -5, 6, {-5, 6}},
        {lx8u, MAX, 0, 0, {255}},
        {lx64u, MAX, 0, 0, {9223372036854775808.0}},
        {lx32fc, MAX, 0, 0, {(float)MAXABS_32F, (float)MAXABS_32F}},
        {lx16sc, MIN, 0, 0, {-32768, -32768}},
        {lx64f, MIN, 0, 0, {-MAXABS_64F}},
        // No undefined conversion: NaN stores 0; the rest saturates at 64 bits first.
        {lx8u, CONST, kNaN, 0, {0}},
        {lx32s, CONST, kNaN, 0, {0}},
        {lx8u, CONST, kInf, 0, {255}},
        {lx8u, CONST, -kInf, 0, {0}},
        {lx8u, CONST, 1e20, 0, {255}},
        {lx32s, CONST, 1e20, 0, {-1}},
        {lx64u, CONST, -1, 0, {18446744073709551616.0}},
        {lx64u, CONST, kInf, 0, {9223372036854775807.0}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << s(lxFunc::typeToString(c.type)) << " fill " << c.fill << " " << c.re);
        lxVector v(c.type);
        ASSERT_TRUE(v.createVector(3, 0));
        switch (c.fill) {
        case CONST: v.setVector(SET_CONST, c.re, c.im); break;
        case CONST64: v.setConst_64s((long long)c.re, (long long)c.im); break;
        // The two nines must have no effect: the expected values are 2 for integers and 1.00001
        // for floats.
        case DEFAULT: v.setVector(SET_DEFAULT, 9, 9); break;
        case MAX: v.setVector(SET_MAX, 0, 0); break;
        case MIN: v.setVector(SET_MIN, 0, 0); break;
        }
        std::vector<double> want;
        // The expected element is repeated for the whole length, so a fill that stops after the
        // first element is noticed.
        for (int i = 0; i < 3; ++i)
            want.insert(want.end(), c.want.begin(), c.want.end());
        EXPECT_EQ(scalars(v), want);
    }

    // 64-bit integers exactly.
    lxVector s64(lx64sc);
    // Read through the typed pointers, because as a double LLONG_MAX would round up to 2^63 and an
    // error of one would go unseen.
    ASSERT_TRUE(s64.createVector(2, 0));
    s64.setMaxValue();
    EXPECT_EQ(s64.m_p64sc[1].re, LLONG_MAX);
    EXPECT_EQ(s64.m_p64sc[1].im, LLONG_MAX);
    s64.setMinValue();
    EXPECT_EQ(s64.m_p64sc[0].im, LLONG_MIN);
    // The parts saturate on their own, one at each end of the range.
    s64.setConst(1e300, -1e300);
    EXPECT_EQ(s64.m_p64sc[0].re, LLONG_MAX);
    EXPECT_EQ(s64.m_p64sc[0].im, LLONG_MIN);
    lxVector u64(lx64u);
    ASSERT_TRUE(u64.createVector(1, 0));
    u64.setMaxValue();
    EXPECT_EQ(u64.m_p64u[0], 9223372036854775808ull);

    // One element only.
    lxVector b(lx8u);
    ASSERT_TRUE(b.createVector(4, SET_ZERO, 0, 0));
    // Valid positions are 0 to 3, so 4 is the first one outside. Only position 2 may change in
    // these four calls.
    b.setIndex(2, SET_DEFAULT, 0, 0);
    b.setIndex(4, SET_DEFAULT, 0, 0);   // outside: nothing
    b.setIndex(-1, SET_DEFAULT, 0, 0);
    b.setIndex(1, (SetMode)8, 0, 0);    // not a mode: nothing
    EXPECT_EQ(scalars(b), (std::vector<double>{0, 0, 2, 0}));
    b.setIndex(0, SET_CONST, 7, 0);
    b.setIndex(1, SET_MAX, 0, 0);
    // For a single element the sequence is just its first value, so lo is stored and hi plays no
    // part.
    b.setIndex(3, SET_SEQUENCE, 9, 0);
    EXPECT_EQ(scalars(b), (std::vector<double>{7, 255, 2, 9}));
    lxVector e(lx64s);
    ASSERT_TRUE(e.createVector(1, 0));
    e.setIndex(0, SET_MAX, 0, 0);
    EXPECT_EQ(e.m_p64s[0], LLONG_MAX);
}

TEST_F(VectorTest, Jaehne)
{
    lxVector v(lx8u);
    ASSERT_TRUE(v.createVector(16, SET_ZERO, 0, 0));
    v.setJaehne();
    std::vector<double> x = scalars(v);
    EXPECT_EQ(x[0], 127);  // sin 0, plus the offset 127.5
    // This is pi/2 divided by the length. Element e has the angle k * e * e, so e = 4 gives k * 16
    // = pi/2, the peak: 127.5 + 127.5 = 255.
    double k = 1.5707963267948966 / 16;
    for (int e = 0; e < 16; ++e)
        EXPECT_EQ(x[e], (int)(std::sin((k * e) * e) * 127.5 + 127.5)) << e;
    EXPECT_EQ(x[4], 255);  // the peak, sin(pi/2)

    // A negative magnitude leaves the data of the call before as it was.
    v.setJaehne(-1);  // nothing
    EXPECT_EQ(scalars(v), x);
    // For lx8u the bound is 127.5, which gives the same signal as the call without a magnitude.
    v.setJaehne(1000);  // the magnitude is bounded by half the range
    EXPECT_EQ(scalars(v), x);

    // The 64s peak is 2^63, one beyond the type: it saturates.
    lxVector s(lx64s);
    ASSERT_TRUE(s.createVector(16, 0));
    s.setJaehne();
    // A signed type has no offset, so sin 0 is stored as 0 and not as the middle of the range.
    EXPECT_EQ(s.m_p64s[0], 0);
    EXPECT_EQ(s.m_p64s[4], LLONG_MAX);

    // Float types: magnitude 1, no offset, both parts of a complex element.
    lxVector f(lx32fc);
    ASSERT_TRUE(f.createVector(16, 0));
    f.setJaehne();
    double re = 0, im = 0;
    // Element 4 is the peak again, since the length is 16 here too; a float holds 1 exactly, so no
    // tolerance is needed.
    f.getIndex(4, re, im);
    EXPECT_EQ(re, 1.0);
    EXPECT_EQ(im, 1.0);
    f.getIndex(0, re, im);
    EXPECT_EQ(re, 0.0);
}

TEST_F(VectorTest, Sequences)
{
    // Builds the list in head followed by count copies of value, for rows too long to write out.
    auto seq = [](std::initializer_list<double> head, int count, double value) {
        std::vector<double> v(head);
        v.insert(v.end(), count, value);
        return v;
    };
    // A step of 1 runs from 0 to 10 and starts again at 0, a period of 11: the last of the 20
    // elements is 19 % 11 = 8.
    std::vector<double> wrap8u;
    for (int i = 0; i < 20; ++i)
        wrap8u.push_back(i % 11);
    // The step is the width over the length, 10 / 20 = 0.5, so the last element is 9.5 and the
    // upper bound is not reached.
    std::vector<double> half32f;
    for (int i = 0; i < 20; ++i)
        half32f.push_back(i * 0.5);

    enum Call { VECTOR, TWO, FOUR_WRAP, FOUR_HOLD };
    // setSequence with two bounds does reach the upper one: 3..7 over 5 elements has the step 4 /
    // 4 = 1. With an explicit step, a value above hi goes back to lo when wrapping and stays at hi
    // when holding, so 10..5 gives 10, 10 or 10, 5. The bound 300 is cut to 255 on lx8u. Going
    // down by 100 on lx8s passes no test, and the low 8 bits remain: -200 becomes 56 and -300
    // becomes -44.
    struct { lxType type; int n; Call call; double lo, hi, step; std::vector<double> want; } cases[] = {
        {lx8u, 20, VECTOR, 0, 10, 0, wrap8u},    // step 0.5 raised to 1
        {lx32f, 20, VECTOR, 0, 10, 0, half32f},  // step 0.5
        {lx8u, 1, TWO, 3, 7, 0, {3}},
        {lx8u, 5, TWO, 3, 7, 0, {3, 4, 5, 6, 7}},
        {lx16sc, 3, TWO, -1, 1, 0, {-1, -1, 0, 0, 1, 1}},
        {lx8u, 6, FOUR_HOLD, 0, 300, 100, {0, 100, 200, 255, 255, 255}},
        {lx8u, 4, FOUR_WRAP, 10, 5, 1, {10, 10, 10, 10}},
        {lx8u, 4, FOUR_HOLD, 10, 5, 1, {10, 5, 5, 5}},
        {lx8s, 4, FOUR_WRAP, 0, 100, -100, {0, -100, 56, -44}},  // only the top is tested
        {lx8u, 300, VECTOR, 0, 0, 0, seq({}, 300, 0)},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << s(lxFunc::typeToString(c.type)) << " n=" << c.n << " " << c.lo << ".."
                                        << c.hi);
        lxVector v(c.type);
        ASSERT_TRUE(v.createVector(c.n, 0));
        // VECTOR gets there through the general setVector, the others call setSequence directly;
        // the two forms choose their step differently, so both need rows.
        switch (c.call) {
        case VECTOR: v.setVector(SET_SEQUENCE, c.lo, c.hi); break;
        case TWO: v.setSequence(c.lo, c.hi); break;
        case FOUR_WRAP: v.setSequence(c.lo, c.hi, c.step, true); break;
        case FOUR_HOLD: v.setSequence(c.lo, c.hi, c.step, false); break;
        }
        EXPECT_EQ(scalars(v), c.want);
    }
}
