/* Key pairs and Diffie-Hellman: the checks of each export in order, what is written and what
 * is left alone, the private key's range, the peer's point, and the cofactor; over prime
 * fields and over GF(q^2). */
#include <sys/mman.h>
#include <functional>
#include "bn_twist.h"
#include "schemes_fixture.h"
#include "support/seeded_prng.h"

namespace {

using namespace schemes;

/* P-256's base point and order. */
const char* kGx = "6b17d1f2e12c4247f8bce6e563a440f277037d812deb33a0f4a13945d898c296";
const char* kGy = "4fe342e2fe1a7f9b8ee7eb4a7c0f9e162bce33576b315ececbb6406837bf51f5";
const char* kN = "ffffffff00000000ffffffffffffffffbce6faada7179e84f3b9cac2fc632551";

// With table false d*G comes from the general walk, with table true from the precomputed table of
// the base point. Curve and field are the same either way, so a point record of one object may be
// handed to a call on the other.
struct P256 : Curve {
    P256(bool table = false) : Curve(*stdSpec("P-256"), table) {}
};

/* A curve without its subgroup. */
struct NoSubgroup {
    // The curve in mem is built on base's field, so base has to be declared first: it is then
    // constructed before mem and destroyed after it.
    P256 base;
    std::unique_ptr<qeltest::Placed> mem;
    NoSubgroup()
    {
        int size = 0;
        qelsGFpECGetSize(base.gf(), &size);
        mem.reset(new qeltest::Placed(size, 0));
        // The record is a valid curve with a valid id, but no call gives it a base point and
        // order. It therefore passes the id check and reaches the separate check for a subgroup.
        EXPECT_EQ(qelsGFpECInit(base.gf(), nullptr, nullptr, ctx()), qelStsNoErr);
    }
    _cpGFpEC* ctx() { return mem->as<_cpGFpEC>(); }
};

/* A generator callback: the words of `values` in turn (the last one repeated), or a status. */
struct Script {
    // At least one value is needed, even for a script that fails, because draw picks its value
    // before it looks at failWith.
    std::vector<Words> values;
    QelStatusCode failWith = qelStsNoErr;
    int calls = 0;
    static QelStatusCode draw(uint32_t* out, int bits, void* p)
    {
        Script* s = (Script*)p;
        // The index stops at the last value, so with two values the calls see 0, 1, 1, 1 and so
        // on. The count goes up before the failure test, so a failed draw is counted too.
        const Words& w = s->values[(size_t)std::min<int>(s->calls++, (int)s->values.size() - 1)];
        if (s->failWith != qelStsNoErr)
            return s->failWith;
        // The whole request is filled, 8 words for 256 bits and 17 for 521, with zeros above a
        // short value. A value longer than the request loses its upper words.
        for (int i = 0; i < (bits + 31) / 32; i++)
            out[i] = i < (int)w.size() ? w[(size_t)i] : 0;
        return qelStsNoErr;
    }
};

TEST(PrivateKey, ChecksInOrder)
{
    P256 c;
    NoSubgroup bare;
    Script s{{W("5")}};
    // A private key on P-256 can take eight words: d has room for nine, small for seven, so small
    // is a good record that fails on its room alone.
    BigNum d(9), small(7);
    // All zero words: readable memory that does not carry the id of a curve or a big number, which
    // is what the context checks look for.
    uint32_t junk[16] = {0};
    EXPECT_EQ(qelsGFpECPrivateKey(d.ptr(), nullptr, Script::draw, &s), qelStsNullPtrErr);
    EXPECT_EQ(qelsGFpECPrivateKey(d.ptr(), c.ctx(), nullptr, &s), qelStsNullPtrErr);
    EXPECT_EQ(qelsGFpECPrivateKey(d.ptr(), (_cpGFpEC*)junk, Script::draw, &s), qelStsContextMatchErr);
    // The curve without a subgroup gives the same status as a wrong id, since there is no order to
    // draw a key below.
    EXPECT_EQ(qelsGFpECPrivateKey(d.ptr(), bare.ctx(), Script::draw, &s), qelStsContextMatchErr);
    EXPECT_EQ(qelsGFpECPrivateKey(nullptr, c.ctx(), Script::draw, &s), qelStsNullPtrErr);
    EXPECT_EQ(qelsGFpECPrivateKey((_cpBigNum*)junk, c.ctx(), Script::draw, &s), qelStsContextMatchErr);
    EXPECT_EQ(qelsGFpECPrivateKey(small.ptr(), c.ctx(), Script::draw, &s), qelStsSizeErr);
    // The generator is not asked for anything until the arguments have passed, so a refused call
    // uses up no random numbers.
    EXPECT_EQ(s.calls, 0);
    EXPECT_TRUE(c.poolsAtRest());
}

TEST(PrivateKey, RejectsZeroAndValuesNotBelowTheOrder)
{
    P256 c;
    /* 0, n, all ones (n + more), then n - 1: the fourth draw is taken */
    Script s{{W("0"), W(kN), Words(8, 0xFFFFFFFF), W(kN)}};
    // The low word of n is fc632551, so taking one from it cannot borrow and the value is exactly
    // n - 1, the largest key allowed.
    s.values[3][0]--;
    BigNum d(9, "77");
    ASSERT_EQ(qelsGFpECPrivateKey(d.ptr(), c.ctx(), Script::draw, &s), qelStsNoErr);
    // Three refusals and one success. The draws are compared with n and thrown away, not reduced:
    // reducing n + more would have ended the loop at the third.
    EXPECT_EQ(s.calls, 4);
    Words expect = W(kN);
    expect[0]--;
    EXPECT_EQ(d.hex(), H(expect));
    EXPECT_TRUE(c.poolsAtRest());

    /* short values come back normalised */
    Script one{{W("1")}};
    ASSERT_EQ(qelsGFpECPrivateKey(d.ptr(), c.ctx(), Script::draw, &one), qelStsNoErr);
    // The generator wrote eight words, but the size of the result counts one, so a single group of
    // eight digits is printed.
    EXPECT_EQ(d.hex(), "00000001");
}

TEST(PrivateKey, WritesNothingWhenTheGeneratorFailsOrNeverHits)
{
    P256 c;
    BigNum d(9, "1234");
    const std::string before = d.hex();
    Script broken{{W("5")}, (QelStatusCode)-77};
    // The generator's own status comes back unchanged, and one failure ends the search: it is not
    // treated as a draw to be repeated.
    EXPECT_EQ(qelsGFpECPrivateKey(d.ptr(), c.ctx(), Script::draw, &broken), (QelStatusCode)-77);
    EXPECT_EQ(broken.calls, 1);
    EXPECT_EQ(d.hex(), before);

    Script stuck{{W(kN)}};
    EXPECT_EQ(qelsGFpECPrivateKey(d.ptr(), c.ctx(), Script::draw, &stuck), qelStsErr);
    // The search is bounded at 128 draws, so a generator stuck on a refused value ends in an error
    // and not in an endless loop. The record keeps its old value, as the key is stored after a
    // hit.
    EXPECT_EQ(stuck.calls, 128);
    EXPECT_EQ(d.hex(), before);
    EXPECT_TRUE(c.poolsAtRest());
}

TEST(PrivateKey, DrawsFromTheLibraryGenerator)
{
    // The orders take six and seventeen words. For P-521 the top word holds just 9 bits (521 = 16
    // * 32 + 9), so a draw must be cut to the bit length and not to whole words.
    for (const char* curve : {"P-192", "P-521"}) {
        Curve c(*stdSpec(curve), false);
        qeltest::SeededPrng prng("0123456789abcdef");
        BigNum d(c.orderLen());
        ASSERT_EQ(qelsGFpECPrivateKey(d.ptr(), c.ctx(), qelsPRNGen, prng.ctx()), qelStsNoErr);
        Words v = W(d.hex());
        // The key comes back without leading zero words, while the comparison reads the full
        // length of the order from both sides, so the upper words are put back as zeros.
        v.resize((size_t)c.orderLen(), 0);
        EXPECT_LT(cpCmp_BNU(v.data(), c.orderLen(), W(c.order()).data(), c.orderLen()), 0);
    }
}

TEST(PublicKey, ChecksInOrderAndTheKeyRange)
{
    P256 c;
    Curve small(*stdSpec("P-192"), false), large(*stdSpec("P-384"), false);
    uint32_t junk[16] = {0};
    BigNum d(9, "2");
    // shortQ has coordinates of six words, too small for the eight of P-256, and is refused with a
    // range error. The points start at infinity, which is how a write by a refused call would
    // show.
    Point q(c), shortQ(small), longQ(large);
    struct Case {
        const char* what;
        std::function<QelStatusCode()> call;
        QelStatusCode sts;
    };
    // Each row spoils one argument and keeps the others good, so the status tells which check
    // answered. The calls are wrapped so that they run in the loop below, with the row's name at
    // hand for the message.
    const std::vector<Case> cases = {
        {"no curve", [&] { return qelsGFpECPublicKey(d.ptr(), q, nullptr, c.scratch()); }, qelStsNullPtrErr},
        {"no scratch", [&] { return qelsGFpECPublicKey(d.ptr(), q, c.ctx(), nullptr); }, qelStsNullPtrErr},
        {"curve id", [&] { return qelsGFpECPublicKey(d.ptr(), q, (_cpGFpEC*)junk, c.scratch()); }, qelStsContextMatchErr},
        {"no d", [&] { return qelsGFpECPublicKey(nullptr, q, c.ctx(), c.scratch()); }, qelStsNullPtrErr},
        {"d id", [&] { return qelsGFpECPublicKey((_cpBigNum*)junk, q, c.ctx(), c.scratch()); }, qelStsContextMatchErr},
        {"no Q", [&] { return qelsGFpECPublicKey(d.ptr(), nullptr, c.ctx(), c.scratch()); }, qelStsNullPtrErr},
        {"Q id", [&] { return qelsGFpECPublicKey(d.ptr(), (_cpGFpECPoint*)junk, c.ctx(), c.scratch()); }, qelStsContextMatchErr},
        {"Q short", [&] { return qelsGFpECPublicKey(d.ptr(), shortQ, c.ctx(), c.scratch()); }, qelStsRangeErr},
    };
    for (const Case& k : cases)
        EXPECT_EQ(k.call(), k.sts) << k.what;
    EXPECT_EQ(q.affine(), "inf");

    Words n = W(kN), n1 = n, big = n;
    n1[0]--;
    // big is n + 2^256: its low eight words are n and a ninth word is 1. A check that read just
    // eight words would take it for n, so the length has to be looked at as well.
    big.push_back(1);
    std::vector<std::pair<std::string, std::unique_ptr<BigNum>>> bad;
    // Zero and n are the two ends just outside 1 .. n - 1. For -n the sign does not help, since
    // the magnitude is what is compared.
    for (const std::string& v : {std::string("0"), H(n), H(big), std::string("-") + H(n), H(n1)})
        bad.emplace_back(v, num(v, 10));
    bad.back().first += ", its size counting a zero word above the order's";
    // The value stays n - 1, which is accepted further down with its normal size. Nine counted
    // words against the order's eight are enough for the refusal, whatever the ninth holds.
    bad.back().second->widen(9);
    for (auto& k : bad) {
        EXPECT_EQ(qelsGFpECPublicKey(k.second->ptr(), q, c.ctx(), c.scratch()), qelStsIvalidPrivateKey) << k.first;
        EXPECT_EQ(q.affine(), "inf") << k.first;
    }
    /* a size field outside 1 .. room: no big number */
    for (auto& u : bntest::missizedNumbers(9, "2")) {
        EXPECT_EQ(qelsGFpECPublicKey(u->ptr(), q, c.ctx(), c.scratch()), qelStsContextMatchErr) << u->st()->size;
        EXPECT_EQ(q.affine(), "inf") << u->st()->size;
    }
    /* n - 1 gives -G; a negative d counts by its magnitude; a longer record is accepted */
    auto last = num(H(n1), 9), minusTwo = num("-2", 9);
    ASSERT_EQ(qelsGFpECPublicKey(last->ptr(), q, c.ctx(), c.scratch()), qelStsNoErr);
    Words negY = W("ffffffff00000001000000000000000000000000ffffffffffffffffffffffff"), gy = W(kGy);
    // negY starts as the field's prime p and becomes p - y, the ordinate of -G. As y < p, the
    // subtraction leaves no borrow to handle.
    cpSub_BNU(negY.data(), negY.data(), gy.data(), 8);
    EXPECT_EQ(q.affine(), norm(kGx) + " " + H(negY));
    Point two(c), twoLong(large);
    ASSERT_EQ(qelsGFpECPublicKey(minusTwo->ptr(), two, c.ctx(), c.scratch()), qelStsNoErr);
    // The record belongs to P-384, with room for twelve words a coordinate, and takes a P-256
    // point. Room beyond the curve's need is allowed, while too little is refused above.
    ASSERT_EQ(qelsGFpECPublicKey(d.ptr(), twoLong, c.ctx(), c.scratch()), qelStsNoErr);
    EXPECT_EQ(two.affine(), "7cf27b188d034f7e8a52380304b51ac3c08969e277f21b35a60b48fc47669978 "
                            "07775510db8ed040293d9ac69f7430dbba7dade63ce982299e04b79d227873d1");
    // 24 words are three coordinates of eight words, packed at the length of P-256 even in the
    // longer record. The raw words can be compared because d = 2 and d = -2 take the same walk on
    // the same curve and so end with the same Z.
    EXPECT_EQ(memcmp(twoLong.ptr()->pData, two.ptr()->pData, 4 * 24), 0);
    EXPECT_TRUE(c.poolsAtRest());
}

/* A page that may not be read: what a caller's unset or freed point may point to. */
struct Unreadable {
    // Any read of this page ends the process with a signal, so a case that passes it shows that Q
    // was not touched at all, which a status alone could not.
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ~Unreadable() { munmap(page, 4096); }
    const _cpGFpECPoint* point() const { return (const _cpGFpECPoint*)page; }
};

TEST(TstKeyPair, Verdicts)
{
    P256 c;
    uint32_t junk[16] = {0};
    Unreadable unreadable;
    ASSERT_NE(unreadable.page, MAP_FAILED);
    BigNum d(9, "1d"), d1(9, "1e"), zero(9, "0"), n(9, kN), wide(9, "1d");
    // The value is that of d, but the size now counts nine words, one more than the order has.
    wide.widen(9);
    Point q(c), q1(c), inf(c), off(c, kGx, "5"), neg(c), other(c);
    ASSERT_EQ(qelsGFpECPublicKey(d.ptr(), q, c.ctx(), c.scratch()), qelStsNoErr);
    ASSERT_EQ(qelsGFpECPublicKey(d1.ptr(), q1, c.ctx(), c.scratch()), qelStsNoErr);
    ASSERT_EQ(qelsGFpECNegPoint(q, neg, c.ctx()), qelStsNoErr);
    const std::string xy = q.affine();
    // The same point as q, rebuilt from its plain coordinates, so its Z is 1 where q keeps the Z
    // of its walk. The test has to compare the points they stand for and not their words.
    Point affine(c, xy.substr(0, xy.find(' ')), xy.substr(xy.find(' ') + 1));
    /* d*G in the Jacobian form of the table's walk, beside the general walk's */
    P256 table(true);
    ASSERT_EQ(qelsGFpECPublicKey(d.ptr(), other, table.ctx(), table.scratch()), qelStsNoErr);
    // If both walks gave the same words, the case with the table's point below would repeat the
    // plain pair and prove nothing about differing Z.
    ASSERT_NE(memcmp(other.ptr()->pData, q.ptr()->pData, 4 * 24), 0);
    Curve small(*stdSpec("P-192"), false);
    Point shortQ(small);
    int result = -1;
    EXPECT_EQ(qelsGFpECTstKeyPair(&*d.ptr(), q, nullptr, c.ctx(), c.scratch()), qelStsNullPtrErr);
    EXPECT_EQ(qelsGFpECTstKeyPair(d.ptr(), q, &result, c.ctx(), nullptr), qelStsNullPtrErr);
    EXPECT_EQ(qelsGFpECTstKeyPair(d.ptr(), q, &result, (_cpGFpEC*)junk, c.scratch()), qelStsContextMatchErr);
    EXPECT_EQ(qelsGFpECTstKeyPair((_cpBigNum*)junk, q, &result, c.ctx(), c.scratch()), qelStsContextMatchErr);
    for (const auto& u : bntest::missizedNumbers(9, "1d"))
        EXPECT_EQ(qelsGFpECTstKeyPair(u->ptr(), q, &result, c.ctx(), c.scratch()), qelStsContextMatchErr)
            << u->st()->size;
    // With a good d the id of Q is checked and junk is an error. With d out of range the same junk
    // is never reached, and the call gives a verdict instead, as the cases below show.
    EXPECT_EQ(qelsGFpECTstKeyPair(d.ptr(), (_cpGFpECPoint*)junk, &result, c.ctx(), c.scratch()), qelStsContextMatchErr);

    struct Case {
        const char* what;
        // Either pointer may be null, which leaves out that half of the test. With both given, the
        // pair is compared as well.
        const _cpBigNum* d;
        const _cpGFpECPoint* q;
        int result;
    };
    // The order of the verdicts is fixed: first the range of d, then Q at infinity, then Q on the
    // curve, last the match. So d = n with Q at infinity reports the private key. Every row
    // returns a good status, since a bad key is a result here and not an error.
    const std::vector<Case> cases = {
        {"nothing", nullptr, nullptr, qelECCResult_Valid},
        {"d alone", d.ptr(), nullptr, qelECCResult_Valid},
        {"zero d, junk Q", zero.ptr(), (_cpGFpECPoint*)junk, qelECCResult_InvalidPrivateKey},
        {"zero d, Q not readable", zero.ptr(), unreadable.point(), qelECCResult_InvalidPrivateKey},
        {"d = n, Q not readable", n.ptr(), unreadable.point(), qelECCResult_InvalidPrivateKey},
        {"zero d, Q of another length", zero.ptr(), shortQ, qelECCResult_InvalidPrivateKey},
        {"d = n", n.ptr(), q, qelECCResult_InvalidPrivateKey},
        {"d = n, Q at infinity", n.ptr(), inf, qelECCResult_InvalidPrivateKey},
        {"d of the pair, its size counting a zero word above the order's", wide.ptr(), q,
         qelECCResult_InvalidPrivateKey},
        {"Q at infinity", nullptr, inf, qelECCResult_PointAtInfinity},
        {"Q off the curve", nullptr, off, qelECCResult_InvalidPublicKey},
        {"pair", d.ptr(), q, qelECCResult_Valid},
        {"pair, Q affine", d.ptr(), affine, qelECCResult_Valid},
        {"pair, Q of the table's walk", d.ptr(), other, qelECCResult_Valid},
        {"Q alone", nullptr, q1, qelECCResult_Valid},
        {"(d + 1) G", d.ptr(), q1, qelECCResult_InvalidKeyPair},
        {"-(d G): the same x", d.ptr(), neg, qelECCResult_InvalidKeyPair},
    };
    for (const Case& k : cases) {
        // Reset for each row, so that a call which returns without writing a verdict cannot pass
        // on the one left by the row before.
        result = -1;
        EXPECT_EQ(qelsGFpECTstKeyPair(k.d, k.q, &result, c.ctx(), c.scratch()), qelStsNoErr) << k.what;
        EXPECT_EQ(result, k.result) << k.what;
        EXPECT_TRUE(c.poolsAtRest()) << k.what;
    }
}

/* On P-224 (p = 1 mod 4) the curve with -b is isomorphic to P-224 through (x, y) -> (-x, iy):
 * this point of it has the order of G, so only the curve equation tells it apart. */
const char* kTwistX = "48f1f342944b4080cdec6f46b5fc3e2ba93deeddcbcd7f29eea3e2e0";
const char* kTwistY = "bf8407d3ce991aa8f4c6dad7fa5ddd4a6767f838ccd447d842c7eb13";

TEST(TstKeyPair, APointOfTheIsomorphicCurveIsNoKey)
{
    Curve c(*stdSpec("P-224"), false);
    Point t(c, kTwistX, kTwistY);
    int result = -1;
    // The test cannot rest on n*Q being infinity, which holds for this point too: the addition
    // formulas do not use b, so the walk would not notice the other curve.
    EXPECT_EQ(qelsGFpECTstKeyPair(nullptr, t, &result, c.ctx(), c.scratch()), qelStsNoErr);
    EXPECT_EQ(result, qelECCResult_InvalidPublicKey);
    BigNum d(8, "3"), share(8, "abc");
    // The shared secret makes the same check of the peer's point before using d, and reports it as
    // an error status where the key-pair test gives a verdict.
    EXPECT_EQ(qelsGFpECSharedSecretDH(d.ptr(), t, share.ptr(), c.ctx(), c.scratch()), qelStsOutOfECErr);
    EXPECT_EQ(share.hex(), "00000abc");
}

TEST(TstKeyPair, PointOutsideTheSubgroupOfACofactorCurve)
{
    /* secp128r2 has cofactor 4: a point of the curve found from an abscissa is outside the
     * subgroup unless its order divides n */
    Curve c(secp128r2(), false);
    _cpGFpEC* ec = c.ctx();
    Point pt(c);
    _cpGFpECPoint* p = pt.ptr();
    int size = 0;
    ASSERT_EQ(qelsGFpElementGetSize(c.gf(), &size), qelStsNoErr);
    std::vector<uint8_t> xm((size_t)size);
    int inGroup = 0, tried = 0;
    // Abscissas are tried from 1 upwards. About half of them have no point, as the right side of
    // the equation is not a square, and of the points found about one in four lies in the
    // subgroup, so 63 values are plenty for four hits.
    for (uint32_t x = 1; x < 64 && tried < 4; x++) {
        qelsGFpElementInit(&x, 1, (_cpGFpElement*)xm.data(), c.gf());
        if (qelsGFpECMakePoint((_cpGFpElement*)xm.data(), p, ec) != qelStsNoErr)
            continue;
        ASSERT_EQ(qelsGFpECTstPointInSubgroup(p, &inGroup, ec, c.scratch()), qelStsNoErr);
        // Points that happen to lie in the subgroup are valid public keys and would rightly pass,
        // so they are left out.
        if (inGroup != qelECCResult_PointOutOfGroup)
            continue;
        tried++;
        int result = -1;
        EXPECT_EQ(qelsGFpECTstKeyPair(nullptr, p, &result, ec, c.scratch()), qelStsNoErr);
        EXPECT_EQ(result, qelECCResult_InvalidPublicKey);
    }
    // Without this count the test would pass even if the loop had found no point to check.
    EXPECT_EQ(tried, 4);
}

TEST(SharedSecret, ChecksInOrderAndNothingWrittenOnError)
{
    P256 c;
    Curve small(*stdSpec("P-192"), false);
    uint32_t junk[16] = {0};
    // 5a5a marks the share so that any write shows. shortShare has seven words where a P-256
    // abscissa needs eight, so it is refused before the product, whatever the value of x would be.
    BigNum d(9, "7"), share(9, "5a5a"), shortShare(7, "5a5a"), wideD(9, "7");
    wideD.widen(9);
    Words big = W(kN);
    big.push_back(1);
    // n + 2^256 is nine words long. It is refused for its length, while a number above n that fits
    // in eight words is accepted and reduced.
    auto longD = num(H(big), 10);
    const auto missized = bntest::missizedNumbers(9, "7");
    Point q(c, kGx, kGy), inf(c), off(c, kGx, "5"), shortQ(small);
    // Both functions must answer alike, status by status. The cofactor of P-256 is 1, so it
    // changes none of the results either.
    for (auto fn : {qelsGFpECSharedSecretDH, qelsGFpECSharedSecretDHC}) {
        struct Case {
            const char* what;
            const _cpBigNum* d;
            const _cpGFpECPoint* q;
            _cpBigNum* share;
            _cpGFpEC* ec;
            uint8_t* scratch;
            QelStatusCode sts;
        };
        std::vector<Case> cases = {
            {"no curve", d.ptr(), q, share.ptr(), nullptr, c.scratch(), qelStsNullPtrErr},
            {"no scratch", d.ptr(), q, share.ptr(), c.ctx(), nullptr, qelStsNullPtrErr},
            {"curve id", d.ptr(), q, share.ptr(), (_cpGFpEC*)junk, c.scratch(), qelStsContextMatchErr},
            {"no d", nullptr, q, share.ptr(), c.ctx(), c.scratch(), qelStsNullPtrErr},
            {"d id", (_cpBigNum*)junk, q, share.ptr(), c.ctx(), c.scratch(), qelStsContextMatchErr},
            {"no Q", d.ptr(), nullptr, share.ptr(), c.ctx(), c.scratch(), qelStsNullPtrErr},
            {"Q id", d.ptr(), (_cpGFpECPoint*)junk, share.ptr(), c.ctx(), c.scratch(), qelStsContextMatchErr},
            {"no share", d.ptr(), q, nullptr, c.ctx(), c.scratch(), qelStsNullPtrErr},
            {"share id", d.ptr(), q, (_cpBigNum*)junk, c.ctx(), c.scratch(), qelStsContextMatchErr},
            {"share short", d.ptr(), q, shortShare.ptr(), c.ctx(), c.scratch(), qelStsRangeErr},
            {"Q of another length", d.ptr(), shortQ, share.ptr(), c.ctx(), c.scratch(), qelStsOutOfRangeErr},
            {"d too long", longD->ptr(), q, share.ptr(), c.ctx(), c.scratch(), qelStsIvalidPrivateKey},
            {"d counted past the order's length", wideD.ptr(), q, share.ptr(), c.ctx(), c.scratch(),
             qelStsIvalidPrivateKey},
            {"Q at infinity", d.ptr(), inf, share.ptr(), c.ctx(), c.scratch(), qelStsShareKeyErr},
            {"Q off the curve", d.ptr(), off, share.ptr(), c.ctx(), c.scratch(), qelStsOutOfECErr},
        };
        for (const auto& u : missized)
            cases.push_back({"d sized 0, -1, INT_MIN, room + 1", u->ptr(), q, share.ptr(), c.ctx(), c.scratch(),
                             qelStsContextMatchErr});
        for (const Case& k : cases) {
            EXPECT_EQ(fn(k.d, k.q, k.share, k.ec, k.scratch), k.sts) << k.what;
            // Looked at after each row, so the first call that writes to the share is named, and
            // not just the fact that one did.
            EXPECT_EQ(share.hex(), "00005a5a") << k.what;
        }
        /* d = 0 and d = n give infinity: share unchanged */
        BigNum zero(9, "0"), n(9, kN);
        // Unlike the public key, the shared secret does not refuse these keys for their range: the
        // product is computed, turns out to be infinity, and has no x to hand out. The status is
        // thus the one given for a peer's point at infinity.
        EXPECT_EQ(fn(zero.ptr(), q, share.ptr(), c.ctx(), c.scratch()), qelStsShareKeyErr);
        EXPECT_EQ(fn(n.ptr(), q, share.ptr(), c.ctx(), c.scratch()), qelStsShareKeyErr);
        EXPECT_EQ(share.hex(), "00005a5a");
        EXPECT_TRUE(c.poolsAtRest());
    }
}

TEST(SharedSecret, KeysAreReducedModuloTheOrder)
{
    /* a private key above the order (as the curve benchmarks pass) gives the share of its
     * residue: n + 2 on P-256, and a full 544-bit number on P-521 */
    P256 c;
    Point g(c, kGx, kGy);
    Words n2 = W(kN);
    // The low word fc632551 becomes fc632553 without a carry, so the number still has eight words
    // and passes the length check.
    n2[0] += 2;
    auto d = num(H(n2), 9);
    BigNum two(9, "2"), share(9), expect(9);
    ASSERT_EQ(qelsGFpECSharedSecretDH(d->ptr(), g, share.ptr(), c.ctx(), c.scratch()), qelStsNoErr);
    ASSERT_EQ(qelsGFpECSharedSecretDH(two.ptr(), g, expect.ptr(), c.ctx(), c.scratch()), qelStsNoErr);
    EXPECT_EQ(share.hex(), expect.hex());
    // This is x(2G), a fixed value, so the test would also catch both calls being wrong in the
    // same way.
    EXPECT_EQ(share.hex(), "7cf27b188d034f7e8a52380304b51ac3c08969e277f21b35a60b48fc47669978");

    Curve p521(*stdSpec("P-521"), true);
    // The number fills all 17 words, 23 bits more than the order's 521, so taking n away once
    // would not be enough to reduce it. The residue gets an 18th word as working room for the
    // division.
    Words full(17, 0xDEADBEEF), residue(18, 0);
    std::copy(full.begin(), full.end(), residue.begin());
    Words order = W(p521.order());
    // With no quotient asked for, the division leaves the remainder in residue itself and returns
    // its length in words. The array is then cut to that length.
    const int len = cpDiv_BNU32(nullptr, nullptr, residue.data(), 17, order.data(), 17);
    residue.resize((size_t)len);
    auto dFull = num(H(full), 18), dRes = num(H(residue), 18);
    Point q(p521);
    ASSERT_EQ(qelsGFpECPublicKey(num("123456789", 18)->ptr(), q, p521.ctx(), p521.scratch()), qelStsNoErr);
    BigNum s1(18), s2(18);
    for (auto fn : {qelsGFpECSharedSecretDH, qelsGFpECSharedSecretDHC}) {
        ASSERT_EQ(fn(dFull->ptr(), q, s1.ptr(), p521.ctx(), p521.scratch()), qelStsNoErr);
        ASSERT_EQ(fn(dRes->ptr(), q, s2.ptr(), p521.ctx(), p521.scratch()), qelStsNoErr);
        EXPECT_EQ(s1.hex(), s2.hex());
    }
}

TEST(SharedSecret, WithAndWithoutTheCofactor)
{
    /* cofactor 1: both agree for every d; cofactor 4 (secp128r2): DHC(d) = DH(4d mod n) */
    P256 c;
    Point g(c, kGx, kGy);
    qeltest::SeededPrng prng("5eed");
    // Random keys, as with cofactor 1 the two functions have to agree for any d in range.
    for (int i = 0; i < 4; i++) {
        BigNum d(9), a(9), b(9);
        ASSERT_EQ(qelsGFpECPrivateKey(d.ptr(), c.ctx(), qelsPRNGen, prng.ctx()), qelStsNoErr);
        ASSERT_EQ(qelsGFpECSharedSecretDH(d.ptr(), g, a.ptr(), c.ctx(), c.scratch()), qelStsNoErr);
        ASSERT_EQ(qelsGFpECSharedSecretDHC(d.ptr(), g, b.ptr(), c.ctx(), c.scratch()), qelStsNoErr);
        EXPECT_EQ(a.hex(), b.hex());
    }

    Curve c128(secp128r2(), false);
    _cpGFpEC* ec = c128.ctx();
    Point qp(c128);
    _cpGFpECPoint* q = qp.ptr();
    // The order of this curve takes four words, so five are room enough. With d = 3fffffff, 4d =
    // fffffffc is far below the order: nothing is reduced and the expected key can be written down
    // directly.
    BigNum seven(5, "7"), d(5, "3fffffff"), d4(5), share(5), expect(5);
    ASSERT_EQ(qelsGFpECPublicKey(seven.ptr(), q, ec, c128.scratch()), qelStsNoErr);
    ASSERT_EQ(qelsGFpECSharedSecretDHC(d.ptr(), q, share.ptr(), ec, c128.scratch()), qelStsNoErr);
    d4.set("fffffffc");
    ASSERT_EQ(qelsGFpECSharedSecretDH(d4.ptr(), q, expect.ptr(), ec, c128.scratch()), qelStsNoErr);
    EXPECT_EQ(share.hex(), expect.hex());
    ASSERT_EQ(qelsGFpECSharedSecretDH(d.ptr(), q, expect.ptr(), ec, c128.scratch()), qelStsNoErr);
    // The share without the cofactor has to differ, otherwise the equality above would also hold
    // for a DHC that ignores it.
    EXPECT_NE(share.hex(), expect.hex());
}

/* On the BN twist over GF(q^2) (bn_twist.h) the products' affine forms come through the field's
 * constant-time inverse: d*G and both shared secrets are the model's, and the key-pair test
 * tells the pair from (d + 1, d*G). */
TEST(SharedSecret, OverAnExtensionField)
{
    bntwist::Curve t;
    ASSERT_EQ(t.status(), qelStsNoErr);
    const std::string d = bntwist::kD;
    // The last digit of d is 0, so replacing it by 1 gives d + 1, a key in range whose public
    // point is not q.
    std::vector<uint8_t> dm = t.number(d), d1 = t.number(d.substr(0, 63) + "1"), km = t.number(bntwist::kK);
    std::vector<uint8_t> qm = t.point(), share = t.number("5a5a"), x = t.element(t.gf(), "0"), y = t.element(t.gf(), "0");
    // The helpers that build these records note a failure in the curve's status and return the
    // memory all the same, so the status is read again before the records are used.
    ASSERT_EQ(t.status(), qelStsNoErr);
    _cpGFpECPoint* q = (_cpGFpECPoint*)qm.data();
    ASSERT_EQ(qelsGFpECPublicKey((_cpBigNum*)dm.data(), q, t.ctx(), t.scratch()), qelStsNoErr);
    ASSERT_EQ(qelsGFpECGetPoint(q, (_cpGFpElement*)x.data(), (_cpGFpElement*)y.data(), t.ctx()), qelStsNoErr);
    // The sixteen words are c0 in the lower eight and c1 in the upper eight. Printed from the top
    // they read c1 then c0, the order of the model's constants.
    auto plain = [&](std::vector<uint8_t>& el) {
        Words w(16);
        EXPECT_EQ(qelsGFpGetElement((_cpGFpElement*)el.data(), w.data(), 16, t.gf()), qelStsNoErr);
        return H(w);
    };
    EXPECT_EQ(plain(x), bntwist::kQx);
    EXPECT_EQ(plain(y), bntwist::kQy);

    // The pointer is taken once and read after each call: the calls write into the same memory, so
    // s shows the new words and size each time.
    const _cpBigNum* s = BN_STATE((_cpBigNum*)share.data());
    ASSERT_EQ(qelsGFpECSharedSecretDH((_cpBigNum*)km.data(), q, (_cpBigNum*)share.data(), t.ctx(), t.scratch()),
              qelStsNoErr);
    // The share over GF(q^2) is the whole element read as one number, c0 + c1 * 2^256, and so
    // takes up to sixteen words, twice the length of the order.
    EXPECT_EQ(H(s->number, s->size), bntwist::kShareDH);
    ASSERT_EQ(qelsGFpECSharedSecretDHC((_cpBigNum*)km.data(), q, (_cpBigNum*)share.data(), t.ctx(), t.scratch()),
              qelStsNoErr);
    EXPECT_EQ(H(s->number, s->size), bntwist::kShareDHC);

    int result = -1;
    EXPECT_EQ(qelsGFpECTstKeyPair((_cpBigNum*)dm.data(), q, &result, t.ctx(), t.scratch()), qelStsNoErr);
    EXPECT_EQ(result, qelECCResult_Valid);
    EXPECT_EQ(qelsGFpECTstKeyPair((_cpBigNum*)d1.data(), q, &result, t.ctx(), t.scratch()), qelStsNoErr);
    EXPECT_EQ(result, qelECCResult_InvalidKeyPair);
    _cpGFpEC* ec = t.ec();
    EXPECT_TRUE(ec->pPool == gfecPoolBase(ec) && ec->pOrderEngine->poolUsed == 0);
    // The walk goes from the engine of GF(q^2) down to that of GF(q). Each has a pool of its own,
    // so both must have given back what they took.
    for (gsModEngine* e = gfecEngine(ec); e; e = e->pParent)
        EXPECT_EQ(e->poolUsed, 0);
}

TEST(SharedSecret, LeavesNoCopyOfTheKeyOrTheShareInTheContexts)
{
    /* the scalar in the order engine's pool, the walk's sums in the point pool and x (plain and
     * in Montgomery form) in the field's pool are wiped; so are d and d*G's partial sums of a
     * public key and every key of a signature */
    for (bool table : {false, true}) {
        // A new curve for each choice of table, so nothing left by the first round can be found in
        // the second.
        P256 c(table);
        const std::string dHex = "c0ffee00deadbeef0123456789abcdef00112233445566778899aabbccddeeff";
        BigNum d(9, dHex), share(9), r(9), s(9), e(9, "1234");
        Point g(c, kGx, kGy), q(c);
        ASSERT_EQ(qelsGFpECSharedSecretDH(d.ptr(), g, share.ptr(), c.ctx(), c.scratch()), qelStsNoErr);
        Words x = W(share.hex()), xm(8), dw = W(dHex);
        gsModEngine* fe = gfecEngine(c.ec());
        // x passes through the field's pool in two forms, and wiping one would leave the other to
        // be found, so the test needs the Montgomery form of x as well.
        fe->method->encode(xm.data(), x.data(), fe);
        // The search is for the full run of eight words. It comes straight after the call, before
        // later work could overwrite a copy and hide it.
        EXPECT_FALSE(c.holds(x.data(), 8));
        EXPECT_FALSE(c.holds(xm.data(), 8));
        EXPECT_FALSE(c.holds(dw.data(), 8));
        ASSERT_EQ(qelsGFpECSharedSecretDHC(d.ptr(), g, share.ptr(), c.ctx(), c.scratch()), qelStsNoErr);
        ASSERT_EQ(qelsGFpECPublicKey(d.ptr(), q, c.ctx(), c.scratch()), qelStsNoErr);
        EXPECT_FALSE(c.holds(dw.data(), 8));
        BigNum k(9, "f00dfacecafe0123456789abcdef0123456789abcdef0123456789abcdef0123");
        const Words kw = W(k.hex());
        // The search is repeated after each signature, so that a scheme which leaves d or k behind
        // is caught before the next one reuses the same pools.
        for (auto sign : {qelsGFpECSignDSA, qelsGFpECSignNR, qelsGFpECSignSM2}) {
            ASSERT_EQ(sign(e.ptr(), d.ptr(), k.ptr(), r.ptr(), s.ptr(), c.ctx(), c.scratch()), qelStsNoErr);
            EXPECT_FALSE(c.holds(dw.data(), 8));
            EXPECT_FALSE(c.holds(kw.data(), 8));
        }
    }
}

}  // namespace
