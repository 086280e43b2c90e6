/* Signed addition, subtraction, multiplication and multiply-accumulate of states. */
#include "support/big_numbers.h"
#include "reference_vectors.h"

using namespace bntest;

namespace {

/* Normalised hex as BigNum::hex writes it. */
std::string norm(const std::string& v)
{
    bool neg = v[0] == '-';
    Words w = W(neg ? v.substr(1) : v);
    int n = (int)w.size();
    while (n > 1 && w[n - 1] == 0)
        n--;
    return (neg ? "-" : "") + H(w.data(), n);
}

using Op = QelStatusCode (*)(const _cpBigNum*, const _cpBigNum*, _cpBigNum*);

}  // namespace

TEST(BigNumArith, AgainstReference)
{
    const int ROOM = 50;
    std::vector<const RefVec*> all;
    for (const char* op : {"badd", "bsub", "bmul", "bmac"})
        for (const RefVec* v : refVectors(op))
            all.push_back(v);
    for (const RefVec* pv : all) {
        const RefVec& v = *pv;
        std::string op = v.op;
        BigNum a(ROOM, v.a), b(ROOM, v.b), r(ROOM, "ffffffff");
        QelStatusCode st;
        if (op == "badd")
            st = qelsAdd_BN(a.ptr(), b.ptr(), r.ptr());
        else if (op == "bsub")
            st = qelsSub_BN(a.ptr(), b.ptr(), r.ptr());
        else if (op == "bmul")
            st = qelsMul_BN(a.ptr(), b.ptr(), r.ptr());
        else {
            r.set(v.c);
            st = qelsMAC_BN_I(a.ptr(), b.ptr(), r.ptr());
        }
        EXPECT_EQ(st, qelStsNoErr) << op;
        EXPECT_EQ(r.hex(), norm(v.r)) << op << " " << v.a << " " << v.b;
        EXPECT_EQ(a.hex(), norm(v.a)) << "operands unchanged";

        /* the result may be the first operand */
        if (op != "bmac") {
            Op f = op == "badd" ? qelsAdd_BN : op == "bsub" ? qelsSub_BN : qelsMul_BN;
            EXPECT_EQ(f(a.ptr(), b.ptr(), a.ptr()), qelStsNoErr);
            EXPECT_EQ(a.hex(), norm(v.r)) << op << " into A";
            a.set(v.a);
            EXPECT_EQ(f(a.ptr(), b.ptr(), b.ptr()), qelStsNoErr);
            EXPECT_EQ(b.hex(), norm(v.r)) << op << " into B";
        }
    }
}

TEST(BigNumArith, AddSubSignsAndZero)
{
    struct { Op f; const char* a; const char* b; const char* r; } cases[] = {
        {qelsAdd_BN, "5", "-5", "00000000"},
        {qelsAdd_BN, "-5", "5", "00000000"},
        {qelsSub_BN, "3", "5", "-00000002"},
        {qelsSub_BN, "-3", "-5", "00000002"},
        {qelsSub_BN, "-3", "5", "-00000008"},
        {qelsAdd_BN, "-100000000", "1", "-ffffffff"},
        {qelsSub_BN, "1", "100000000", "-ffffffff"},
        {qelsAdd_BN, "ffffffffffffffff", "1", "000000010000000000000000"},
    };
    for (auto& c : cases) {
        BigNum a(3, c.a), b(3, c.b), r(3, "-77");
        EXPECT_EQ(c.f(a.ptr(), b.ptr(), r.ptr()), qelStsNoErr);
        EXPECT_EQ(r.hex(), c.r) << c.a << " " << c.b;
    }
    /* A - A clears every room word of R; A + (-A) writes only word 0 */
    BigNum a(3, "-123456789abcdef0"), na(3, "123456789abcdef0");
    BigNum r(3, "-111111112222222233333333");
    EXPECT_EQ(qelsSub_BN(a.ptr(), a.ptr(), r.ptr()), qelStsNoErr);
    EXPECT_EQ(H(r.st()->number, 3), H(Words(3, 0)));
    EXPECT_EQ(r.hex(), "00000000");
    r.set("-111111112222222233333333");
    EXPECT_EQ(qelsAdd_BN(a.ptr(), na.ptr(), r.ptr()), qelStsNoErr);
    EXPECT_EQ(r.hex(), "00000000");
    EXPECT_EQ(r.st()->number[2], 0x11111111u);
    /* R = 2A with all three the same state */
    BigNum x(3, "-80000000ffffffff");
    EXPECT_EQ(qelsAdd_BN(x.ptr(), x.ptr(), x.ptr()), qelStsNoErr);
    EXPECT_EQ(x.hex(), "-0000000100000001fffffffe");
}

TEST(BigNumArith, AddSubCapacity)
{
    /* 0xFFFFFFFF + 1: a carry beyond room 1 fails late; room 2 holds 2^32 */
    BigNum a(1, "ffffffff"), one(1, "1"), r1(1, "3"), r2(2);
    EXPECT_EQ(qelsAdd_BN(a.ptr(), one.ptr(), r1.ptr()), qelStsOutOfRangeErr);
    EXPECT_EQ(r1.st()->number[0], 0u) << "the low words are overwritten";
    EXPECT_EQ(r1.st()->size, 1);
    EXPECT_EQ(qelsAdd_BN(a.ptr(), one.ptr(), r2.ptr()), qelStsNoErr);
    EXPECT_EQ(r2.hex(), "0000000100000000");
    /* a two-word operand into room 1 fails before any write, even when the result fits */
    BigNum big(2, "100000000"), neg(2, "-ffffffff"), r(1, "9");
    EXPECT_EQ(qelsAdd_BN(big.ptr(), neg.ptr(), r.ptr()), qelStsOutOfRangeErr);
    EXPECT_EQ(r.hex(), "00000009");
}

TEST(BigNumArith, MulSignsCapacityAndAliasing)
{
    struct { const char* a; const char* b; const char* r; } cases[] = {
        {"-3", "4", "-0000000c"}, {"-3", "-4", "0000000c"}, {"0", "-4", "00000000"},
        {"100000000", "80000000", "8000000000000000"},
    };
    for (auto& c : cases) {
        BigNum a(2, c.a), b(2, c.b), r(2, "-5");
        EXPECT_EQ(qelsMul_BN(a.ptr(), b.ptr(), r.ptr()), qelStsNoErr);
        EXPECT_EQ(r.hex(), c.r);
    }
    /* zero times a 512-word number fits a room-1 state */
    Words w(512, 0xFFFFFFFFu);
    BigNum huge(512), zero(1), r1(1, "-5");
    ASSERT_EQ(qelsSet_BN(qelBigNumPositive, 512, w.data(), huge.ptr()), qelStsNoErr);
    EXPECT_EQ(qelsMul_BN(zero.ptr(), huge.ptr(), r1.ptr()), qelStsNoErr);
    EXPECT_EQ(r1.hex(), "00000000");
    /* 33 bits by 32 bits into room 2 passes the first test (64 >= 64) and fails late */
    BigNum a(2, "1ffffffff"), b(1, "ffffffff"), r2(2, "7");
    EXPECT_EQ(qelsMul_BN(a.ptr(), b.ptr(), r2.ptr()), qelStsOutOfRangeErr);
    EXPECT_EQ(r2.st()->size, 1);
    EXPECT_EQ(H(r2.st()->number, 3), "00000001fffffffd00000001") << "the whole product in room+1 words";
    /* too many bits: refused with R untouched */
    BigNum c(2, "1ffffffff"), r3(2, "7");
    EXPECT_EQ(qelsMul_BN(a.ptr(), c.ptr(), r3.ptr()), qelStsOutOfRangeErr);
    EXPECT_EQ(r3.hex(), "00000007");
    /* squaring in place through the buffer, and R = A * R */
    BigNum x(4, "-fedcba9876543210");
    EXPECT_EQ(qelsMul_BN(x.ptr(), x.ptr(), x.ptr()), qelStsNoErr);
    EXPECT_EQ(x.hex(), "fdbac097c8dc5accdeec6cd7a44a4100");
    BigNum y(4, "-fedcba9876543210"), z(4, "3");
    EXPECT_EQ(qelsMul_BN(y.ptr(), z.ptr(), z.ptr()), qelStsNoErr);
    EXPECT_EQ(z.hex(), "-00000002fc962fc962fc9630");
}

TEST(BigNumArith, MultiplyAccumulate)
{
    struct { const char* r; const char* a; const char* b; const char* expect; } cases[] = {
        {"c", "-3", "4", "00000000"},
        {"5", "-3", "4", "-00000007"},
        {"-5", "3", "4", "00000007"},
        {"-5", "-3", "4", "-00000011"},
        {"ffffffff", "1", "1", "0000000100000000"},
        {"100000000", "-1", "1", "ffffffff"},
    };
    for (auto& c : cases) {
        BigNum a(2, c.a), b(2, c.b), r(3, c.r);
        EXPECT_EQ(qelsMAC_BN_I(a.ptr(), b.ptr(), r.ptr()), qelStsNoErr);
        EXPECT_EQ(r.hex(), c.expect) << c.r << " + " << c.a << "*" << c.b;
    }
    /* a zero factor leaves R exactly as it was, words above size included */
    BigNum zero(1), b(1, "9"), r(3, "-5");
    r.st()->number[2] = 0xDEADBEEFu;
    EXPECT_EQ(qelsMAC_BN_I(zero.ptr(), b.ptr(), r.ptr()), qelStsNoErr);
    EXPECT_EQ(r.st()->number[2], 0xDEADBEEFu);
    EXPECT_EQ(r.hex(), "-00000005");
    /* R += R*R and R += A*A (squaring path) */
    BigNum s(3, "-3");
    EXPECT_EQ(qelsMAC_BN_I(s.ptr(), s.ptr(), s.ptr()), qelStsNoErr);
    EXPECT_EQ(s.hex(), "00000006");
    /* capacity: the product bound first, then a carry out of room words */
    BigNum big(2, "ffffffffffffffff"), r1(1, "1");
    EXPECT_EQ(qelsMAC_BN_I(big.ptr(), big.ptr(), r1.ptr()), qelStsOutOfRangeErr);
    EXPECT_EQ(r1.hex(), "00000001");
    BigNum f(1, "ffff"), r2(1, "2ffff");
    EXPECT_EQ(qelsMAC_BN_I(f.ptr(), f.ptr(), r2.ptr()), qelStsOutOfRangeErr);
    EXPECT_EQ(r2.st()->size, 1);
    EXPECT_EQ(r2.st()->number[0], 0x00010000u) << "the low room words of the sum";
}

TEST(BigNumArith, ArgumentChecks)
{
    BigNum a(1, "1");
    std::vector<uint8_t> junk(64, 0);
    _cpBigNum* bad = (_cpBigNum*)junk.data();
    for (Op f : {qelsAdd_BN, qelsSub_BN, qelsMul_BN, qelsMAC_BN_I}) {
        EXPECT_EQ(f(nullptr, a.ptr(), a.ptr()), qelStsNullPtrErr);
        EXPECT_EQ(f(a.ptr(), nullptr, a.ptr()), qelStsNullPtrErr);
        EXPECT_EQ(f(a.ptr(), a.ptr(), nullptr), qelStsNullPtrErr);
        EXPECT_EQ(f(bad, a.ptr(), a.ptr()), qelStsContextMatchErr);
        EXPECT_EQ(f(a.ptr(), bad, a.ptr()), qelStsContextMatchErr);
        EXPECT_EQ(f(a.ptr(), a.ptr(), bad), qelStsContextMatchErr);
    }
    EXPECT_EQ(a.hex(), "00000001");
}
