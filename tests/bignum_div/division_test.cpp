/* Long division and the truncating quotient and residue of states. */
#include "support/big_numbers.h"

using namespace bntest;

namespace {

struct DivResult {
    std::string q, r, x, y;
    int nQ, len;
};

/* Divides copies of x and y (x with its extra word, guarded) and reports everything. */
DivResult divide(const Words& x, const Words& y, int nX = -1, int nY = -1)
{
    Words xx = x;
    xx.resize(x.size() + 1, 0xCCCCCCCCu);
    Guarded gx(xx), gy(y), q((int)x.size());
    DivResult d;
    d.len = cpDiv_BNU32(q.data(), &d.nQ, gx.data(), nX < 0 ? (int)x.size() : nX, gy.data(),
                        nY < 0 ? (int)y.size() : nY);
    EXPECT_TRUE(gx.guardsIntact() && gy.guardsIntact() && q.guardsIntact());
    d.q = H(q.data(), d.nQ);
    d.r = H(gx.data(), d.len);
    d.x = H(gx.data(), (int)x.size());
    d.y = gy.hex();
    return d;
}

}  // namespace

TEST(LongDivision, WorkedExamples)
{
    /* one-word divisor: the remainder in x[0], the dividend's top word left */
    DivResult d = divide(W("0000000500000003"), W("00000002"));
    EXPECT_EQ(d.q, "0000000280000001");
    EXPECT_EQ(d.len, 1);
    EXPECT_EQ(d.x, "0000000500000001");

    /* dividend shorter than divisor: x untouched, quotient 0 */
    d = divide(W("0000000100000002"), W("000000010000000000000003"));
    EXPECT_EQ(d.len, 2);
    EXPECT_EQ(d.x, "0000000100000002");
    EXPECT_EQ(d.q, "00000000");
    EXPECT_EQ(d.nQ, 1);

    /* the add-back step */
    d = divide(W("3fffffff80000000000000007ffffffc"), W("800000000000000000000001"));
    EXPECT_EQ(d.q, "7ffffffe");
    EXPECT_EQ(d.r, "7ffffffffffffffffffffffe");
    EXPECT_EQ(d.y, "800000000000000000000001");
    EXPECT_EQ(d.x, H(W("000000007ffffffffffffffffffffffe")));

    /* an estimate of 2^32+1 corrected twice */
    d = divide(W("8000db11888da86900068ff1"), W("8000db11a04d35c5"));
    EXPECT_EQ(d.q, "ffffffff");
    EXPECT_EQ(d.r, "68414db5a053c5b6");
    EXPECT_EQ(d.y, "8000db11a04d35c5");
}

TEST(LongDivision, ZeroTopWordsAndNormalisation)
{
    /* lengths with zero top words give the results of the trimmed lengths */
    DivResult a = divide(W("00000000000000000123456789abcdef0000000011111111"), W("0000000000000001fedcba98"));
    DivResult b = divide(W("0123456789abcdef0000000011111111"), W("00000001fedcba98"));
    EXPECT_EQ(a.q, b.q);
    EXPECT_EQ(a.r, b.r);
    EXPECT_EQ(a.y, "0000000000000001fedcba98");
    /* a divisor whose top bit is set takes no shift; the remainder words above it are zero */
    DivResult c = divide(W("ffffffffffffffffffffffffffffffff"), W("ffffffff00000001"));
    EXPECT_EQ(c.q, "0000000100000000ffffffff");
    EXPECT_EQ(c.r, "fffffffe00000000");
    EXPECT_EQ(c.len, 2);
    EXPECT_EQ(c.x, H(W("0000000000000000fffffffe00000000")));
    /* without a quotient array */
    Words x = W("00000001000000000000000000000000"), y = W("0000000300000000"); /* 2^96, 3*2^32 */
    x.push_back(0);
    int len = cpDiv_BNU32(nullptr, nullptr, x.data(), 4, y.data(), 2);
    EXPECT_EQ(len, 2);
    EXPECT_EQ(H(x.data(), 2), "0000000100000000");
}

TEST(BigNumDivision, SignsOfQuotientAndRemainder)
{
    struct { const char* a; const char* b; const char* q; const char* r; } cases[] = {
        {"-7", "2", "-00000003", "-00000001"},
        {"7", "-2", "-00000003", "00000001"},
        {"-7", "-2", "00000003", "-00000001"},
        {"6", "-3", "-00000002", "00000000"},
        {"-1", "5", "00000000", "-00000001"},
        {"5", "100000000", "00000000", "00000005"},
    };
    for (auto& c : cases) {
        BigNum a(2, c.a), b(2, c.b), q(2, "-9"), r(2, "-9");
        EXPECT_EQ(qelsDiv_BN(a.ptr(), b.ptr(), q.ptr(), r.ptr()), qelStsNoErr);
        EXPECT_EQ(q.hex(), c.q) << c.a << " / " << c.b;
        EXPECT_EQ(r.hex(), c.r) << c.a << " / " << c.b;
    }
}

TEST(BigNumDivision, AliasingAndChecks)
{
    /* Q may be A, R may be A, R may be B */
    BigNum a(3, "-123456789abcdef01"), b(3, "fedcba9"), r(3);
    EXPECT_EQ(qelsDiv_BN(a.ptr(), b.ptr(), a.ptr(), r.ptr()), qelStsNoErr);
    EXPECT_EQ(a.hex(), "-00000012492492e4");
    EXPECT_EQ(r.hex(), "-091a2a7d");
    BigNum a2(3, "-123456789abcdef01"), q(3);
    EXPECT_EQ(qelsDiv_BN(a2.ptr(), b.ptr(), q.ptr(), a2.ptr()), qelStsNoErr);
    EXPECT_EQ(q.hex(), "-00000012492492e4");
    EXPECT_EQ(a2.hex(), "-091a2a7d");
    BigNum a3(3, "-123456789abcdef01");
    EXPECT_EQ(qelsDiv_BN(a3.ptr(), b.ptr(), q.ptr(), b.ptr()), qelStsNoErr);
    EXPECT_EQ(b.hex(), "-091a2a7d");

    /* Q the same as B or R would be overwritten while still needed */
    BigNum x(3, "77"), y(3, "5");
    EXPECT_EQ(qelsDiv_BN(x.ptr(), y.ptr(), y.ptr(), r.ptr()), qelStsBadArgErr);
    EXPECT_EQ(qelsDiv_BN(x.ptr(), y.ptr(), r.ptr(), r.ptr()), qelStsBadArgErr);
    EXPECT_EQ(y.hex(), "00000005");

    /* order of the tests: zero divisor before the capacities */
    BigNum big(3, "100000000000000000000"), zero(1), q1(1), r1(1, "4");
    EXPECT_EQ(qelsDiv_BN(big.ptr(), zero.ptr(), q1.ptr(), r1.ptr()), qelStsDivByZeroErr);
    BigNum b2(2, "100000000");
    EXPECT_EQ(qelsDiv_BN(big.ptr(), b2.ptr(), q1.ptr(), r1.ptr()), qelStsOutOfRangeErr) << "B longer than R's room";
    BigNum one(1, "3"), q3(3);
    EXPECT_EQ(qelsDiv_BN(big.ptr(), one.ptr(), q1.ptr(), r1.ptr()), qelStsOutOfRangeErr) << "Q's room";
    EXPECT_EQ(r1.hex(), "00000004");

    /* a quotient one word longer than the room test admits fails late; R is untouched */
    BigNum two(2, "300000000"), d(1, "2"), qs(1, "-1"), rs(1, "9");
    EXPECT_EQ(qelsDiv_BN(two.ptr(), d.ptr(), qs.ptr(), rs.ptr()), qelStsOutOfRangeErr);
    EXPECT_EQ(qs.st()->size, 1);
    EXPECT_EQ(rs.hex(), "00000009");
    EXPECT_EQ(two.hex(), "0000000300000000");
    /* the same quotient fits when it does: 2^32 / 2 */
    BigNum p(2, "100000000");
    EXPECT_EQ(qelsDiv_BN(p.ptr(), d.ptr(), qs.ptr(), rs.ptr()), qelStsNoErr);
    EXPECT_EQ(qs.hex(), "80000000");

    std::vector<uint8_t> junk(64, 0);
    _cpBigNum* bad = (_cpBigNum*)junk.data();
    EXPECT_EQ(qelsDiv_BN(nullptr, y.ptr(), q.ptr(), r.ptr()), qelStsNullPtrErr);
    EXPECT_EQ(qelsDiv_BN(x.ptr(), y.ptr(), q.ptr(), nullptr), qelStsNullPtrErr);
    EXPECT_EQ(qelsDiv_BN(x.ptr(), y.ptr(), bad, r.ptr()), qelStsContextMatchErr);
    EXPECT_EQ(qelsDiv_BN(x.ptr(), y.ptr(), q.ptr(), bad), qelStsContextMatchErr);
}

TEST(BigNumDivision, Residue)
{
    struct { const char* a; const char* m; const char* r; } cases[] = {
        {"7", "5", "00000002"}, {"-7", "5", "00000003"}, {"-a", "5", "00000000"}, {"0", "5", "00000000"},
        {"100000001", "300000000ffffffff", "0000000100000001"},
        {"-100000001", "300000000ffffffff", "00000002fffffffffffffffe"},
    };
    for (auto& c : cases) {
        BigNum a(3, c.a), m(3, c.m), r(3, "-1");
        EXPECT_EQ(qelsMod_BN(a.ptr(), m.ptr(), r.ptr()), qelStsNoErr);
        EXPECT_EQ(r.hex(), c.r) << c.a << " mod " << c.m;
        /* R the same as A, and R the same as M with a negative A */
        EXPECT_EQ(qelsMod_BN(a.ptr(), m.ptr(), a.ptr()), qelStsNoErr);
        EXPECT_EQ(a.hex(), c.r);
        a.set(c.a);
        EXPECT_EQ(qelsMod_BN(a.ptr(), m.ptr(), m.ptr()), qelStsNoErr);
        EXPECT_EQ(m.hex(), c.r) << c.a << " mod " << c.m << " into M";
    }
    BigNum a(2, "7"), neg(2, "-5"), zero(2), r(1), big(3, "100000000000000000");
    EXPECT_EQ(qelsMod_BN(a.ptr(), neg.ptr(), r.ptr()), qelStsBadModulusErr);
    EXPECT_EQ(qelsMod_BN(a.ptr(), zero.ptr(), r.ptr()), qelStsBadModulusErr);
    EXPECT_EQ(qelsMod_BN(a.ptr(), big.ptr(), r.ptr()), qelStsOutOfRangeErr);
    EXPECT_EQ(qelsMod_BN(nullptr, big.ptr(), r.ptr()), qelStsNullPtrErr);
}
