/* Failures found once the result was partly written (a carry out, a product or quotient that
 * does not fit, no inverse) leave a state that every later call can take as an operand: its
 * size normalised, so that no capacity test undercounts the words a kernel writes. */
#include <memory>
#include "support/big_numbers.h"

using namespace bntest;

namespace {

/* A state in memory of exactly the size the library asks for, so that a write past its arrays
 * is out of bounds (AddressSanitizer). */
class Tight {
public:
    explicit Tight(int room, const std::string& value = "0")
    {
        int bytes = 0;
        EXPECT_EQ(qelsBigNumGetSize(room, &bytes), qelStsNoErr);
        mem_.reset(new uint8_t[bytes]);
        p_ = (_cpBigNum*)mem_.get();
        EXPECT_EQ(qelsBigNumInit(room, p_), qelStsNoErr);
        bool neg = value[0] == '-';
        Words w = W(neg ? value.substr(1) : value);
        EXPECT_EQ(qelsSet_BN(neg ? qelBigNumNegative : qelBigNumPositive, (int)w.size(), w.data(), p_),
                  qelStsNoErr);
    }
    _cpBigNum* ptr() { return p_; }
    std::string out(QelStatusCode s) const
    {
        return std::to_string(s) + ":" + (p_->sign == qelBigNumNegative ? "-" : "") + H(p_->number, p_->size);
    }

private:
    std::unique_ptr<uint8_t[]> mem_;
    _cpBigNum* p_;
};

/* Every arithmetic export with x as an operand, results in states of x's room. */
std::string useAsOperand(_cpBigNum* x)
{
    const int room = x->room;
    Tight three(1, "3"), seven(1, "7"), big(room, "-" + std::string(8 * room - 1, 'f'));
    std::string s;
    using Op = QelStatusCode (*)(const _cpBigNum*, const _cpBigNum*, _cpBigNum*);
    struct { Op f; _cpBigNum* a; _cpBigNum* b; } ops[] = {
        {qelsAdd_BN, x, x}, {qelsSub_BN, x, three.ptr()}, {qelsSub_BN, big.ptr(), x},
        {qelsMul_BN, x, x}, {qelsMul_BN, x, three.ptr()}, {qelsMAC_BN_I, x, x},
        {qelsMod_BN, x, seven.ptr()}, {qelsMod_BN, big.ptr(), x}, {qelsGcd_BN, x, three.ptr()},
        {qelsGcd_BN, big.ptr(), x}, {qelsModInv_BN, x, seven.ptr()}, {qelsModInv_BN, three.ptr(), x},
    };
    for (auto& o : ops) {
        Tight r(room, "1");
        s += r.out(o.f(o.a, o.b, r.ptr())) + " ";
    }
    Tight q(room), r(room), q1(1), r1(1);
    s += q.out(qelsDiv_BN(big.ptr(), x, q.ptr(), r.ptr())) + r.out(0) + " ";
    s += q1.out(qelsDiv_BN(x, three.ptr(), q1.ptr(), r1.ptr())) + r1.out(0) + " ";
    uint8_t str[4 * 4] = {};
    s += std::to_string(qelsGetOctString_BN(str, sizeof str, x)) + H((uint32_t*)str, 4) + " ";
    uint32_t c = 9;
    qelsCmp_BN(x, big.ptr(), &c);
    s += std::to_string(c);
    /* and x as the accumulator of its own MAC */
    s += " " + Tight(1).out(qelsMAC_BN_I(x, x, x)) + H(x->number, x->size);
    return s;
}

/* The state is valid and behaves as a fresh state holding the same value. */
void expectUsable(_cpBigNum* r, const char* what)
{
    ASSERT_GE(r->size, 1) << what;
    ASSERT_LE(r->size, r->room) << what;
    EXPECT_TRUE(r->size == 1 || r->number[r->size - 1] != 0) << what << ": size above a zero top word";
    EXPECT_FALSE(r->size == 1 && r->number[0] == 0 && r->sign == qelBigNumNegative) << what;
    QelsBigNumSGN sg;
    int len = 0;
    Words w(r->room);
    ASSERT_EQ(qelsGet_BN(&sg, &len, w.data(), r), qelStsNoErr);
    Tight copy(r->room, (sg == qelBigNumNegative ? "-" : "") + H(w.data(), len));
    EXPECT_EQ(useAsOperand(r), useAsOperand(copy.ptr())) << what;
}

}  // namespace

TEST(BigNumLateErrors, ResultStaysAValidOperand)
{
    {
        Tight a(2, "ffffffffffffffff"), one(1, "1"), r(2, "123456789abcdef0");
        EXPECT_EQ(qelsAdd_BN(a.ptr(), one.ptr(), r.ptr()), qelStsOutOfRangeErr);
        expectUsable(r.ptr(), "Add carry out");
    }
    {
        Tight a(2, "-ffffffffffffffff"), one(1, "1"), r(2, "123456789abcdef0");
        EXPECT_EQ(qelsSub_BN(a.ptr(), one.ptr(), r.ptr()), qelStsOutOfRangeErr);
        expectUsable(r.ptr(), "Sub carry out");
    }
    {
        /* the product 1_00000000_fffffffe: its middle word, at R's old top, is zero */
        Tight a(2, "100000002"), b(1, "ffffffff"), r(2, "-123456789abcdef0");
        EXPECT_EQ(qelsMul_BN(a.ptr(), b.ptr(), r.ptr()), qelStsOutOfRangeErr);
        expectUsable(r.ptr(), "Mul product too long");
    }
    {
        /* R = 2^64 - 1 plus 1*1 carries out of both words */
        Tight one(1, "1"), r(2, "ffffffffffffffff");
        EXPECT_EQ(qelsMAC_BN_I(one.ptr(), one.ptr(), r.ptr()), qelStsOutOfRangeErr);
        expectUsable(r.ptr(), "MAC carry out");
        Tight s(2);
        EXPECT_EQ(qelsMAC_BN_I(r.ptr(), r.ptr(), s.ptr()), qelStsNoErr);
    }
    {
        Tight a(2, "600000000"), m(2, "900000000"), inv(2, "fedcba9876543210");
        EXPECT_EQ(qelsModInv_BN(a.ptr(), m.ptr(), inv.ptr()), qelStsBadModulusErr);
        expectUsable(inv.ptr(), "ModInv without inverse");
        EXPECT_EQ(inv.out(0), "0:00000000");
    }
}

TEST(BigNumLateErrors, TooLongQuotientLeavesQUntouched)
{
    /* 3*2^32 / 2 needs two quotient words; Q has one. Found before anything is written. */
    Tight a(2, "300000000"), d(1, "2"), q(1, "-1"), r(1, "9");
    EXPECT_EQ(qelsDiv_BN(a.ptr(), d.ptr(), q.ptr(), r.ptr()), qelStsOutOfRangeErr);
    EXPECT_EQ(q.out(0), "0:-00000001");
    EXPECT_EQ(r.out(0), "0:00000009");
    EXPECT_EQ(q.ptr()->number[1], 0u) << "the extra word is not written either";
    /* equal top words: the quotient's extra digit is 1, so it is refused too */
    Tight a2(3, "50000000700000000"), d2(2, "500000007"), q2(1, "4"), r2(2);
    EXPECT_EQ(qelsDiv_BN(a2.ptr(), d2.ptr(), q2.ptr(), r2.ptr()), qelStsOutOfRangeErr);
    EXPECT_EQ(q2.out(0), "0:00000004");
    /* top words below the divisor: the quotient has one word less and fits */
    Tight a3(3, "50000000600000000"), q3(1);
    EXPECT_EQ(qelsDiv_BN(a3.ptr(), d2.ptr(), q3.ptr(), r2.ptr()), qelStsNoErr);
    EXPECT_EQ(q3.out(0), "0:ffffffff");
}
