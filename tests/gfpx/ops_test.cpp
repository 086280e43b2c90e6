/* Element operations over extension fields: conversions, conjugation, the ground-element
 * operations, random elements, the kernels' small identities, the pairing tower with its stored
 * constants, the exponentiations' pool and the polynomial division. */
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include "gfpx_fixture.h"

namespace gfpxtest {

static const char* kBN = "FFFFFFFFFFFCF0CD46E5F25EEE71A49F0CDC65FB12980A82D3292DDBAED33013";
static const char* kP32 = "FFFFF871";

namespace {

/* A deterministic generator: a counter through a multiplicative hash; fails when asked to. */
struct CounterRng {
    uint32_t state = 12345;
    bool fail = false;
    static QelStatusCode fn(uint32_t* p, int bits, void* param)
    {
        CounterRng* r = (CounterRng*)param;
        if (r->fail)
            return qelStsErr;
        for (int i = 0; i < (bits + 31) / 32; i++)
            p[i] = (r->state = r->state * 2654435761u + 97u);
        if (bits % 32)
            p[(bits - 1) / 32] &= (1u << (bits % 32)) - 1;
        return qelStsNoErr;
    }
};

/* The pairing tower over the BN prime, stored constants 1, -xi, -v (or the given ones). */
struct Tower {
    explicit Tower(const char* g6 = nullptr, const char* g12 = nullptr)
        : q(W(kBN)),
          q2(q, 2, {Words{1}}, qelsGFpxMethod_binom2_nysa2()),
          q6(q2, 3, {q2.words(g6 ? g6 : negXi())}, qelsGFpxMethod_binom3_nysa2()),
          q12(q6, 2, {q6.words(g12 ? g12 : negV())}, qelsGFpxMethod_binom2_nysa2())
    {
    }
    static std::string negXi() { return "FFFFFFFFFFFCF0CD46E5F25EEE71A49F0CDC65FB12980A82D3292DDBAED33011 "
                                        "FFFFFFFFFFFCF0CD46E5F25EEE71A49F0CDC65FB12980A82D3292DDBAED33012"; }
    static std::string negV() { return "0 0 FFFFFFFFFFFCF0CD46E5F25EEE71A49F0CDC65FB12980A82D3292DDBAED33012 0 0 0"; }
    Field q, q2, q6, q12;
};

}  // namespace

TEST(GfpxElements, ConversionsWorkOnRootCoefficients)
{
    Field p(W(kP32));
    Field e(p, 3, {Words{7}}, qelsGFpxMethod_binom3());
    Elem a(e);
    const Words two = {5, 6};
    ASSERT_EQ(qelsGFpSetElement(two.data(), 2, a, e.ctx()), qelStsNoErr); /* fewer words: zero above */
    EXPECT_EQ(a.hex(), hexOf(e, "5 6 0"));
    Words back(3);
    ASSERT_EQ(qelsGFpGetElement(a, back.data(), 3, e.ctx()), qelStsNoErr);
    ASSERT_EQ(qelsGFpSetElement(back.data(), 3, a, e.ctx()), qelStsNoErr); /* get then set */
    EXPECT_EQ(a.hex(), hexOf(e, "5 6 0"));
    for (const char* bad : {"FFFFF871 1 2", "1 2 FFFFF871"}) { /* p in the first or the last coefficient */
        const Words w = e.words(bad);
        EXPECT_EQ(qelsGFpSetElement(w.data(), 3, a, e.ctx()), qelStsOutOfRangeErr) << bad;
        EXPECT_EQ(a.hex(), hexOf(e, "5 6 0"));
        EXPECT_EQ(cpGFpxSet(a.data(), w.data(), 3, e.engine()), nullptr);
    }
    /* a read cut inside a coefficient writes no word past the count */
    Field q(W(kBN));
    Field q2(q, 2, {Words{1}}, qelsGFpxMethod_binom2());
    Elem b(q2, "1111 2222");
    Words out(16, 0xABABABABu);
    cpGFpxGet(out.data(), 11, b.data(), q2.engine());
    EXPECT_EQ(out[0], 0x1111u);
    EXPECT_EQ(out[8], 0x2222u);
    EXPECT_EQ(out[10], 0u);
    EXPECT_EQ(out[11], 0xABABABABu);
    /* octet strings: each coefficient the prime's byte length */
    std::vector<uint8_t> str(64, 0);
    str[31] = 0x11;
    str[63] = 0x22;
    ASSERT_EQ(qelsGFpSetElementOctString(str.data(), 64, b, q2.ctx()), qelStsNoErr);
    EXPECT_EQ(b.hex(), hexOf(q2, "11 22"));
    std::vector<uint8_t> out2(64, 0xFF);
    ASSERT_EQ(qelsGFpGetElementOctString(b, out2.data(), 64, q2.ctx()), qelStsNoErr);
    EXPECT_EQ(out2, str);
    EXPECT_TRUE(e.poolsAtRest());
    EXPECT_TRUE(q2.poolsAtRest());
}

TEST(GfpxElements, ComparisonsAndTests)
{
    Field p(W(kP32));
    Field e(p, 2, {Words{7}}, qelsGFpxMethod_binom2());
    Elem one(e, "1 0"), x(e, "1 1"), zero(e);
    int res = -1;
    EXPECT_EQ(qelsGFpIsUnityElement(one, &res, e.ctx()), qelStsNoErr);
    EXPECT_EQ(res, qelGFpCompare_Equal);
    EXPECT_EQ(qelsGFpIsUnityElement(x, &res, e.ctx()), qelStsNoErr);
    EXPECT_EQ(res, qelGFpCompare_NotEqual);
    EXPECT_EQ(qelsGFpIsZeroElement(zero, &res, e.ctx()), qelStsNoErr);
    EXPECT_EQ(res, qelGFpCompare_Equal);
    EXPECT_EQ(qelsGFpCmpElement(one, x, &res, e.ctx()), qelStsNoErr);
    EXPECT_EQ(res, qelGFpCompare_NotEqual);
    EXPECT_EQ(qelsGFpCmpElement(x, x, &res, e.ctx()), qelStsNoErr);
    EXPECT_EQ(res, qelGFpCompare_Equal);
}

TEST(GfpxElements, ConjugateAndGroundOperations)
{
    Field p(W(kP32));
    Field e(p, 2, {Words{7}}, qelsGFpxMethod_binom2());
    Field e3(p, 3, {Words{7}}, qelsGFpxMethod_binom3());
    Elem a(e, "5 3"), r(e);
    ASSERT_EQ(qelsGFpConj(a, r, e.ctx()), qelStsNoErr);
    EXPECT_EQ(r.hex(), hexOf(e, std::string("5 ") + "fffff86e"));
    const std::string a0 = a.raw().substr(8);
    ASSERT_EQ(qelsGFpConj(a, a, e.ctx()), qelStsNoErr);
    EXPECT_EQ(a.raw().substr(8), a0); /* in place: only coefficient 1 changes */
    EXPECT_EQ(a.hex(), r.hex());
    Elem c(e3, "1 2 3");
    EXPECT_EQ(qelsGFpConj(c, c, e3.ctx()), qelStsBadArgErr);

    std::vector<uint8_t> gRec = p.element(Words{10}), oneRec = p.element(Words{1});
    _cpGFpElement* g = (_cpGFpElement*)gRec.data();
    _cpGFpElement* one = (_cpGFpElement*)oneRec.data();
    Elem b(e3, "1 2 3"), s(e3);
    ASSERT_EQ(qelsGFpAdd_PE(b, g, s, e3.ctx()), qelStsNoErr);
    EXPECT_EQ(s.hex(), hexOf(e3, "b 2 3"));
    ASSERT_EQ(qelsGFpSub_PE(b, g, b, e3.ctx()), qelStsNoErr);
    EXPECT_EQ(b.hex(), hexOf(e3, "fffff868 2 3")); /* 1 - 10 = p - 9 */
    ASSERT_EQ(qelsGFpMul_PE(s, g, s, e3.ctx()), qelStsNoErr);
    EXPECT_EQ(s.hex(), hexOf(e3, "6e 14 1e"));
    ASSERT_EQ(qelsGFpMul_PE(s, one, s, e3.ctx()), qelStsNoErr);
    EXPECT_EQ(s.hex(), hexOf(e3, "6e 14 1e"));
    EXPECT_TRUE(e3.poolsAtRest());
}

TEST(GfpxElements, RandomElements)
{
    Field q(W(kBN));
    Field q2(q, 2, {Words{1}}, qelsGFpxMethod_binom2());
    Elem a(q2, "1 2"), b(q2);
    CounterRng rng;
    ASSERT_EQ(qelsGFpSetElementRandom(a, q2.ctx(), CounterRng::fn, &rng), qelStsNoErr);
    ASSERT_EQ(qelsGFpSetElementRandom(b, q2.ctx(), CounterRng::fn, &rng), qelStsNoErr);
    EXPECT_NE(a.hex(), b.hex());
    EXPECT_NE(a.hex().substr(0, 64), a.hex().substr(64)); /* each coefficient its own draw */
    rng.fail = true;
    const std::string before = a.raw();
    EXPECT_EQ(qelsGFpSetElementRandom(a, q2.ctx(), CounterRng::fn, &rng), qelStsErr);
    EXPECT_EQ(a.raw(), before);
    EXPECT_TRUE(q2.poolsAtRest());
}

/* x*x = -g0 in degree 2; x * x^2 = -g0 in degree 3; the same in every kernel that serves the
 * modulus, and a non-zero constant's inverse is the ground inverse. */
TEST(GfpxKernels, PowersOfX)
{
    Field p(W(kP32));
    const std::string minusG0 = "fffff86a"; /* -7 */
    /* (the tower record at total degree 2 would give -1: the next test) */
    for (const _cpGFpMethod* m : {qelsGFpxMethod_binom2(), qelsGFpxMethod_binom(), qelsGFpxMethod_com()}) {
        Field e(p, 2, {Words{7}}, m);
        Elem x(e, "0 1"), r(e);
        ASSERT_EQ(qelsGFpMul(x, x, r, e.ctx()), qelStsNoErr);
        EXPECT_EQ(r.hex(), hexOf(e, minusG0 + " 0"));
        ASSERT_EQ(qelsGFpSqr(x, r, e.ctx()), qelStsNoErr);
        EXPECT_EQ(r.hex(), hexOf(e, minusG0 + " 0"));
    }
    for (const _cpGFpMethod* m : {qelsGFpxMethod_binom3(), qelsGFpxMethod_binom(), qelsGFpxMethod_com(),
                                  qelsGFpxMethod_binom3_nysa2()}) {
        Field e(p, 3, {Words{7}}, m);
        Elem x(e, "0 1 0"), x2(e, "0 0 1"), r(e);
        ASSERT_EQ(qelsGFpMul(x, x2, r, e.ctx()), qelStsNoErr);
        EXPECT_EQ(r.hex(), hexOf(e, minusG0 + " 0 0"));
        Elem k(e, "2 0 0");
        ASSERT_EQ(qelsGFpInv(k, r, e.ctx()), qelStsNoErr);
        EXPECT_EQ(r.hex(), hexOf(e, "7ffffc39 0 0")); /* (p + 1) / 2 */
    }
}

/* The tower's fixed non-residues: u^2 = -1 whatever g0 is stored, v * v^2 = xi, w * w = v. */
TEST(GfpxTower, FixedNonResidues)
{
    Tower t;
    Field q2five(t.q, 2, {Words{5}}, qelsGFpxMethod_binom2_nysa2());
    Elem u(q2five, "0 1"), r2(q2five);
    ASSERT_EQ(qelsGFpMul(u, u, r2, q2five.ctx()), qelStsNoErr);
    EXPECT_EQ(r2.hex(), hexOf(q2five, std::string(kBN).substr(0, 62) + "12 0"));
    ASSERT_EQ(qelsGFpSqr(u, r2, q2five.ctx()), qelStsNoErr);
    EXPECT_EQ(r2.hex(), hexOf(q2five, std::string(kBN).substr(0, 62) + "12 0"));

    Elem v(t.q6, "0 0 1 0 0 0"), v2(t.q6, "0 0 0 0 1 0"), r6(t.q6);
    ASSERT_EQ(qelsGFpMul(v, v2, r6, t.q6.ctx()), qelStsNoErr);
    EXPECT_EQ(r6.hex(), hexOf(t.q6, "2 1 0 0 0 0"));
    Elem w(t.q12, "0 0 0 0 0 0 1"), r12(t.q12);
    ASSERT_EQ(qelsGFpMul(w, w, r12, t.q12.ctx()), qelStsNoErr);
    EXPECT_EQ(r12.hex(), hexOf(t.q12, "0 0 1 0 0 0 0 0 0 0 0 0"));
    ASSERT_EQ(qelsGFpSqr(w, r12, t.q12.ctx()), qelStsNoErr);
    EXPECT_EQ(r12.hex(), hexOf(t.q12, "0 0 1 0 0 0 0 0 0 0 0 0"));
    EXPECT_TRUE(t.q12.poolsAtRest());
}

/* A * A^-1 = 1 at every level of the tower built with the stored 1, -xi, -v; A^q is the
 * conjugate in GF(q^2). Built with xi and v instead, the inverse (which reads the stored
 * coefficients) no longer matches the kernels (which do not). */
TEST(GfpxTower, InverseAgreesWithTheKernelsOnlyWithTheStoredConstants)
{
    CounterRng rng;
    Tower t;
    for (Field* f : {&t.q2, &t.q6, &t.q12}) {
        Elem a(*f), inv(*f), prod(*f);
        ASSERT_EQ(qelsGFpSetElementRandom(a, f->ctx(), CounterRng::fn, &rng), qelStsNoErr);
        ASSERT_EQ(qelsGFpInv(a, inv, f->ctx()), qelStsNoErr);
        ASSERT_EQ(qelsGFpMul(a, inv, prod, f->ctx()), qelStsNoErr);
        int res = -1;
        ASSERT_EQ(qelsGFpIsUnityElement(prod, &res, f->ctx()), qelStsNoErr);
        EXPECT_EQ(res, qelGFpCompare_Equal) << f->engine()->modLen;
        EXPECT_TRUE(f->poolsAtRest());
    }
    Elem a(t.q2), ap(t.q2), conj(t.q2);
    ASSERT_EQ(qelsGFpSetElementRandom(a, t.q2.ctx(), CounterRng::fn, &rng), qelStsNoErr);
    bntest::BigNum q(9, kBN);
    ASSERT_EQ(qelsGFpExp(a, q.ptr(), ap, t.q2.ctx(), nullptr), qelStsNoErr);
    ASSERT_EQ(qelsGFpConj(a, conj, t.q2.ctx()), qelStsNoErr);
    EXPECT_EQ(ap.hex(), conj.hex());

    Tower plain("2 1", "0 0 1 0 0 0");
    Elem b(plain.q6), inv(plain.q6), prod(plain.q6);
    ASSERT_EQ(qelsGFpSetElementRandom(b, plain.q6.ctx(), CounterRng::fn, &rng), qelStsNoErr);
    ASSERT_EQ(qelsGFpInv(b, inv, plain.q6.ctx()), qelStsNoErr);
    ASSERT_EQ(qelsGFpMul(b, inv, prod, plain.q6.ctx()), qelStsNoErr);
    int res = -1;
    ASSERT_EQ(qelsGFpIsUnityElement(prod, &res, plain.q6.ctx()), qelStsNoErr);
    EXPECT_EQ(res, qelGFpCompare_NotEqual);
}

/* Over a one-word prime the scratch-less exponentiation's padded table and the any-degree
 * kernel's four elements do not fit the 14 together: the table goes unpadded and no take
 * exceeds the pool (the assertions are on in this program). Multi-exponentiation without
 * scratch holds one element more. */
TEST(GfpxExp, ScratchlessOverAOneWordGroundStaysInThePool)
{
    Field p(W(kP32));
    for (const _cpGFpMethod* m : {qelsGFpxMethod_binom(), qelsGFpxMethod_com(), qelsGFpxMethod_binom2()}) {
        Field e(p, 2, {Words{7}}, m);
        Elem a(e, "3 5"), b(e, "11 13"), r(e), s(e), t(e);
        bntest::BigNum x(3, "1234567890ABCDEF"), y(3, "FEDCBA987654321");
        ASSERT_EQ(qelsGFpExp(a, x.ptr(), r, e.ctx(), nullptr), qelStsNoErr);
        int one = 0, two = 0;
        ASSERT_EQ(qelsGFpScratchBufferSize(1, 64, e.ctx(), &one), qelStsNoErr);
        ASSERT_EQ(qelsGFpScratchBufferSize(2, 64, e.ctx(), &two), qelStsNoErr);
        std::vector<uint8_t> scratch((size_t)std::max(one, two));
        ASSERT_EQ(qelsGFpExp(a, x.ptr(), s, e.ctx(), scratch.data()), qelStsNoErr);
        EXPECT_EQ(r.hex(), s.hex());
        const _cpGFpElement* bases[] = {a, b};
        const _cpBigNum* exps[] = {x.ptr(), y.ptr()};
        ASSERT_EQ(qelsGFpMultiExp(bases, exps, 2, s, e.ctx(), nullptr), qelStsNoErr);
        ASSERT_EQ(qelsGFpMultiExp(bases, exps, 2, t, e.ctx(), scratch.data()), qelStsNoErr);
        EXPECT_EQ(s.hex(), t.hex());
        ASSERT_EQ(qelsGFpExp(b, y.ptr(), t, e.ctx(), nullptr), qelStsNoErr);
        ASSERT_EQ(qelsGFpMul(r, t, r, e.ctx()), qelStsNoErr);
        EXPECT_EQ(s.hex(), r.hex());
        EXPECT_TRUE(e.poolsAtRest());
    }
}

/* A scratch of exactly the bytes qelsGFpScratchBufferSize reports, 1 byte past a 64-byte
 * boundary (rounding its start up takes 63 of them) with guard bytes behind, over extension
 * fields from the smallest element (two words) to the pairing tower's GF(q^12) (96 words):
 * one exponent declared at a count whose best window is smaller than that of the count just
 * below (28, 101, 326, 967) and raised to that count below, the widest window (986 bits, the
 * first count from which every count takes it), and 2 to 6 exponents (their size takes no bit
 * count: three of 33 bits declared as 1). Each result is the one without scratch. */
TEST(GfpxExp, ExactReportedScratchOverEveryDegree)
{
    Fields table;
    auto named = [&](const std::string& name) -> Field& {
        int i = 0;
        while (fieldSpecs()[(size_t)i].name != name)
            i++;
        return table.at(i);
    };
    Tower t;
    const struct {
        const char* what;
        Field* f;
    } fields[] = {{"p32^2", &named("p32^2 binomial")}, {"p32^2^2", &named("p32^2^2 tower")}, {"q^12", &t.q12}};
    /* exponents, declared bits, bits of each exponent */
    const int cases[][3] = {{1, 28, 27}, {1, 101, 100}, {1, 326, 325}, {1, 967, 966}, {1, 986, 986},
                            {2, 64, 64},  {3, 1, 33},    {6, 64, 64}};
    for (const auto& fc : fields) {
        Field& f = *fc.f;
        Elem base(f);
        CounterRng rng;
        ASSERT_EQ(qelsGFpSetElementRandom(base, f.ctx(), CounterRng::fn, &rng), qelStsNoErr);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << fc.what << ": " << c[0] << " of " << c[2] << " bits for " << c[1]);
            Words ew((c[2] + 31) / 32, 0xFFFFFFFFu);
            if (c[2] % 32)
                ew.back() >>= 32 - c[2] % 32;
            bntest::BigNum x((int)ew.size() + 1, H(ew));
            const _cpGFpElement* bases[6];
            const _cpBigNum* exps[6];
            for (int i = 0; i < c[0]; i++) {
                bases[i] = base;
                exps[i] = x.ptr();
            }
            int size = 0;
            ASSERT_EQ(qelsGFpScratchBufferSize(c[0], c[1], f.ctx(), &size), qelStsNoErr);
            qeltest::Placed scratch(size, 1);
            Elem r(f), s(f);
            ASSERT_EQ(qelsGFpMultiExp(bases, exps, c[0], r, f.ctx(), scratch.bytes()), qelStsNoErr);
            ASSERT_EQ(qelsGFpMultiExp(bases, exps, c[0], s, f.ctx(), nullptr), qelStsNoErr);
            EXPECT_EQ(r.hex(), s.hex());
            EXPECT_TRUE(scratch.guardIntact());
            EXPECT_TRUE(f.poolsAtRest());
        }
    }
}

TEST(GfpxPolyDiv, QuotientTimesDivisorPlusRemainder)
{
    Field p(W(kP32));
    Field e(p, 4, {Words{3}}, qelsGFpxMethod_binom());
    Elem a(e, "5 6 7 8"), b(e, "1 2 3 0"), q(e), r(e), back(e);
    ASSERT_EQ(gfpxPolyDiv(q.data(), r.data(), a.data(), b.data(), e.engine()), r.data());
    /* degrees below the modulus's: the product is the polynomial product */
    ASSERT_EQ(qelsGFpMul(q, b, back, e.ctx()), qelStsNoErr);
    ASSERT_EQ(qelsGFpAdd(back, r, back, e.ctx()), qelStsNoErr);
    EXPECT_EQ(back.hex(), a.hex());
    EXPECT_EQ(r.hex().substr(0, 16), std::string(16, '0')); /* degree below 2 */
    /* in place, and a dividend of lower degree */
    ASSERT_EQ(gfpxPolyDiv(q.data(), a.data(), a.data(), b.data(), e.engine()), a.data());
    EXPECT_EQ(a.hex(), r.hex());
    Elem lowA(e, "9 1"), lowQ(e, "1 1 1 1");
    ASSERT_EQ(gfpxPolyDiv(lowQ.data(), lowA.data(), lowA.data(), b.data(), e.engine()), lowA.data());
    EXPECT_EQ(lowQ.hex(), hexOf(e, "0"));
    EXPECT_EQ(lowA.hex(), hexOf(e, "9 1"));
    EXPECT_EQ(gfpxPolyDiv(q.data(), r.data(), a.data(), b.data(), p.engine()), nullptr);
    EXPECT_TRUE(e.poolsAtRest());
}

}  // namespace gfpxtest
