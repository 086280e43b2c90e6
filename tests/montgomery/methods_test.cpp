/* Methods of the engine: products against the big-number library's own product and division,
 * the additive methods at their edges, the inverse, and the tables. */
#include <set>
#include <random>
#include "mont_fixture.h"
#include "modular/mod_order.h"

using namespace monttest;
using bntest::BigNum;

namespace {

/* a*b mod m through qelsMul_BN and qelsMod_BN, an independent path. */
Words mulMod(const Words& a, const Words& b, const Words& m)
{
    const int n = (int)m.size();
    BigNum A(n), B(n), M(n), P(2 * n), R(n);
    qelsSet_BN(qelBigNumPositive, n, a.data(), A.ptr());
    qelsSet_BN(qelBigNumPositive, n, b.data(), B.ptr());
    qelsSet_BN(qelBigNumPositive, n, m.data(), M.ptr());
    EXPECT_EQ(qelsMul_BN(A.ptr(), B.ptr(), P.ptr()), qelStsNoErr);
    EXPECT_EQ(qelsMod_BN(P.ptr(), M.ptr(), R.ptr()), qelStsNoErr);
    Words r(R.st()->number, R.st()->number + R.st()->size);
    r.resize(n, 0);
    return r;
}

bool coprime(const Words& a, const Words& m)
{
    const int n = (int)m.size();
    BigNum A(n), M(n), G(n);
    qelsSet_BN(qelBigNumPositive, n, a.data(), A.ptr());
    qelsSet_BN(qelBigNumPositive, n, m.data(), M.ptr());
    EXPECT_EQ(qelsGcd_BN(A.ptr(), M.ptr(), G.ptr()), qelStsNoErr);
    return G.hex() == "00000001";
}

TEST(Methods, Tables)
{
    struct Row {
        const gsModMethod* t;
        bool decode, red, additive;
    } rows[] = {{gsArithGFp(), true, false, true},
                {gsModArithMont(), false, false, false},
                {gsModArithRSA(), true, true, false},
                {gsModArithDLP(), true, true, false}};
    for (const Row& r : rows) {
        EXPECT_EQ(r.t->encode, &gs_mont_encode);
        EXPECT_EQ(r.t->mul, &gs_mont_mul);
        EXPECT_EQ(r.t->sqr, &gs_mont_sqr);
        EXPECT_EQ(r.t->decode, r.decode ? &gs_mont_decode : nullptr);
        EXPECT_EQ(r.t->red, r.red ? &gs_mont_red : nullptr);
        EXPECT_EQ(r.t->add, r.additive ? &gs_mont_add : nullptr);
        EXPECT_EQ(r.t->sub, r.additive ? &gs_mont_sub : nullptr);
        EXPECT_EQ(r.t->neg, r.additive ? &gs_mont_neg : nullptr);
        EXPECT_EQ(r.t->div2, r.additive ? &gs_mont_div2 : nullptr);
        EXPECT_EQ(r.t->mul2, r.additive ? &gs_mont_mul2 : nullptr);
        EXPECT_EQ(r.t->mul3, r.additive ? &gs_mont_mul3 : nullptr);
    }
    EXPECT_NE(gsModArithRSA(), gsModArithDLP());
}

/* decode(encode(a)) = a, mul(encode a, encode b) = encode(a*b mod m), sqr and red agree with
 * mul, for one modulus of every size; results may overwrite operands. */
TEST(Methods, ProductsAgainstBigNumbers)
{
    for (const Modulus& mod : moduli()) {
        const int n = mod.n;
        SCOPED_TRACE(n);
        const Words m = fit(mod.m, n);
        Engine e(m, gsModArithRSA());
        const Words a = fit(mod.powers[RANDOM_BASE].a, n), b = fit(mod.powers.back().a, n);
        const Words ea = encode(e.get(), a), eb = encode(e.get(), b);
        EXPECT_EQ(H(decode(e.get(), ea)), H(a));
        EXPECT_EQ(H(ea), H(mulMod(a, fit(mod.r, n), m)));

        Words r = ea;
        gs_mont_mul(r.data(), r.data(), eb.data(), e.get());
        EXPECT_EQ(H(decode(e.get(), r)), H(mulMod(a, b, m)));
        r = ea;
        gs_mont_sqr(r.data(), r.data(), e.get());
        Words s(n);
        gs_mont_mul(s.data(), ea.data(), ea.data(), e.get());
        EXPECT_EQ(H(r), H(s));
        EXPECT_EQ(H(decode(e.get(), r)), H(mulMod(a, a, m)));

        /* red of a product below m*R */
        Words t(2 * n, 0);
        cpMulAdc_BNU_school(t.data(), ea.data(), n, eb.data(), n);
        gs_mont_red(r.data(), t.data(), e.get());
        gs_mont_mul(s.data(), ea.data(), eb.data(), e.get());
        EXPECT_EQ(H(r), H(s));
        EXPECT_EQ(e->poolUsed, 0);
    }
}

/* Additive methods need elements of modLen + 1 words, as field code lays them out. */
TEST(Methods, AdditiveEdges)
{
    /* m close to 2^64, so that sums of two residues carry out of the words */
    const Words m = {0xFFFFFFC5u, 0xFFFFFFFFu};
    const Words one = {1, 0}, zero = {0, 0}, m1 = {0xFFFFFFC4u, 0xFFFFFFFFu}, m2 = {0xFFFFFFC3u, 0xFFFFFFFFu},
                m3 = {0xFFFFFFC2u, 0xFFFFFFFFu}, half = {0xFFFFFFE2u, 0x7FFFFFFFu}, halfUp = {0xFFFFFFE3u, 0x7FFFFFFFu};
    Engine e(m, gsArithGFp(), 4, 1);
    auto un = [&](gsModUnary f, const Words& a) {
        Words r(2);
        EXPECT_EQ(f(r.data(), a.data(), e.get()), r.data());
        EXPECT_EQ(e->poolUsed, 0);
        return H(r);
    };
    auto bin = [&](gsModBinary f, const Words& a, const Words& b) {
        Words r = a; /* the result over the first operand */
        f(r.data(), r.data(), b.data(), e.get());
        EXPECT_EQ(e->poolUsed, 0);
        return H(r);
    };
    EXPECT_EQ(un(gs_mont_neg, zero), H(zero));
    EXPECT_EQ(un(gs_mont_neg, one), H(m1));
    EXPECT_EQ(bin(gs_mont_add, m1, m1), H(m2));
    EXPECT_EQ(bin(gs_mont_add, m1, one), H(zero));
    EXPECT_EQ(bin(gs_mont_add, one, one), H(Words{2, 0}));
    EXPECT_EQ(bin(gs_mont_sub, zero, one), H(m1));
    EXPECT_EQ(bin(gs_mont_sub, m1, m2), H(one));
    EXPECT_EQ(bin(gs_mont_sub, one, one), H(zero));
    EXPECT_EQ(un(gs_mont_div2, one), H(halfUp));
    EXPECT_EQ(un(gs_mont_div2, m1), H(half));
    EXPECT_EQ(un(gs_mont_div2, Words{6, 0}), H(Words{3, 0}));
    EXPECT_EQ(un(gs_mont_mul2, m1), H(m2));
    EXPECT_EQ(un(gs_mont_mul3, m1), H(m3));
    EXPECT_EQ(un(gs_mont_mul3, Words{5, 0}), H(Words{15, 0}));
}

/* a * inv(a) = 1: the inverse is a^-1 * R, so its Montgomery product with a is 1. Random values
 * reach both corrections (k at most and above 32*modLen); 0 and values sharing a factor with m
 * have no inverse and leave r as it was. */
TEST(Methods, Inverse)
{
    int small = 0, large = 0, shared = 0;
    for (const Modulus& mod : moduli()) {
        const int n = mod.n;
        if (mod.m == "1" || !sweepWords(n))
            continue;
        const Words m = fit(mod.m, n);
        Engine e(m, gsModArithMont());
        SCOPED_TRACE(n);
        std::set<std::string> seen;
        for (const Power& p : mod.powers) {
            if (!seen.insert(p.a).second)
                continue;
            Words a = fit(p.a, n), r(n, 0x5A5A5A5Au), keep = r, s(n);
            bool zero = H(a) == H(Words(n, 0));
            if (zero) {
                EXPECT_EQ(gs_mont_inv(r.data(), a.data(), e.get()), nullptr);
                EXPECT_EQ(H(r), H(keep));
                continue;
            }
            int k = alm_mont_inv(s.data(), a.data(), e.get());
            if (!coprime(a, m)) {
                /* the reference moduli are random odd numbers, not primes */
                shared++;
                EXPECT_EQ(k, 0) << p.where;
                EXPECT_EQ(gs_mont_inv(r.data(), a.data(), e.get()), nullptr);
                EXPECT_EQ(H(r), H(keep));
                continue;
            }
            ASSERT_GT(k, 0) << p.where;
            (k <= 32 * n ? small : large)++;
            ASSERT_EQ(gs_mont_inv(r.data(), a.data(), e.get()), r.data());
            gs_mont_mul(s.data(), r.data(), a.data(), e.get());
            Words one(n, 0);
            one[0] = 1;
            EXPECT_EQ(H(s), H(one)) << p.where;
            EXPECT_EQ(e->poolUsed, 0);
        }
    }
    EXPECT_GT(small, 0);
    EXPECT_GT(large, 0);
    EXPECT_GT(shared, 0);

    /* inv(1) = R mod m */
    const Modulus& mod = moduli()[9];
    Engine e(fit(mod.m, mod.n), gsModArithMont());
    Words one(mod.n, 0), r(mod.n);
    one[0] = 1;
    gs_mont_inv(r.data(), one.data(), e.get());
    EXPECT_EQ(H(r), H(fit(mod.r, mod.n)));

    /* a shared factor: m = 3 * 5 * 7 * ... * 23, a = 21 */
    Words comp = {3u * 5 * 7 * 11 * 13 * 17 * 19 * 23};
    Engine c(comp, gsModArithMont());
    Words a = {21}, keep = {7};
    r = keep;
    EXPECT_EQ(gs_mont_inv(r.data(), a.data(), c.get()), nullptr);
    EXPECT_EQ(H(r), H(keep));
    EXPECT_EQ(c->poolUsed, 0);
    Words coprime = {29};
    EXPECT_EQ(gs_mont_inv(r.data(), coprime.data(), c.get()), r.data());
}

/* Inversion modulo a prime (Fermat, uniform in the operand) agrees with the almost Montgomery
 * inverse; the signing equation s = k^-1 (h + x r) holds as s k = h + x r, and what it leaves in
 * the pool is wiped. A one-word prime checks both against 64-bit arithmetic. */
TEST(PrimeOrder, InverseAndSigningEquation)
{
    const uint32_t p = 0xFFFFFFFBu; /* prime */
    auto mulmod = [&](uint64_t a, uint64_t b) { return a * b % p; };
    auto inverse = [&](uint64_t a) {
        uint64_t r = 1, e = p - 2;
        for (; e; e >>= 1, a = mulmod(a, a))
            if (e & 1)
                r = mulmod(r, a);
        return r;
    };
    Engine small(Words{p}, gsModArithMont());
    std::mt19937 g(3);
    for (int i = 0; i < 200; i++) {
        const uint32_t k = g() % (p - 1) + 1, x = g() % p, r = g() % p, h = g() % p;
        uint32_t inv = 0, s = 0, work = 0;
        EXPECT_EQ(gsModInvPrime(&inv, &k, small.get()), ~0u);
        EXPECT_EQ(H(decode(small.get(), Words{inv})), H(Words{(uint32_t)inverse(k)}));
        EXPECT_EQ(gsModSignCore(&s, &k, &x, &r, &h, small.get(), &work), ~0u);
        EXPECT_EQ(s, (uint32_t)mulmod(inverse(k), (h + mulmod(x, r)) % p));
        EXPECT_EQ(small->poolUsed, 0);
    }
    const uint32_t zero = 0;
    uint32_t inv = 7;
    EXPECT_EQ(gsModInvPrime(&inv, &zero, small.get()), 0u);
    EXPECT_EQ(inv, 0u);

    /* the order of the P-256 group */
    const Words n = {0xFC632551u, 0xF3B9CAC2u, 0xA7179E84u, 0xBCE6FAADu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0xFFFFFFFFu};
    Engine e(n, gsModArithMont());
    for (int i = 0; i < 20; i++) {
        Words k(8), x(8), r(8), h(8), inv1(8), inv2(8), sig(8), work(8, 0x55555555u);
        for (int j = 0; j < 8; j++) {
            k[j] = g();
            x[j] = g();
            r[j] = g();
            h[j] = g();
        }
        k[7] = x[7] = r[7] = h[7] = g() >> 1; /* below n */
        EXPECT_EQ(gsModInvPrime(inv1.data(), k.data(), e.get()), ~0u);
        ASSERT_NE(gs_mont_inv(inv2.data(), k.data(), e.get()), nullptr);
        EXPECT_EQ(H(inv1), H(inv2));
        gsModSignCore(sig.data(), k.data(), x.data(), r.data(), h.data(), e.get(), work.data());
        EXPECT_EQ(H(work), H(Words(8, 0))) << "k^-1 left in the work words";
        EXPECT_EQ(e->poolUsed, 0);
        for (int j = 0; j < e->poolLen * e->peLen; j++)
            ASSERT_EQ(e->pPool[j], 0u) << "pool word " << j << " left after signing";
        Words lhs(8), rhs(8);
        gs_mont_mul(lhs.data(), encode(e.get(), sig).data(), k.data(), e.get());
        gs_mont_mul(rhs.data(), encode(e.get(), x).data(), r.data(), e.get());
        gs_mont_add(rhs.data(), rhs.data(), h.data(), e.get());
        EXPECT_EQ(H(lhs), H(rhs));
    }
}

/* Modulo a composite m the power a^(m-2) is the inverse only for a Fermat liar (a^(m-1) = 1):
 * the mask tells which, and no a that shares a factor with m passes. m = 2^32 - 1 = 3 5 17 257
 * 65537, against 64-bit arithmetic. */
TEST(PrimeOrder, InverseReportsWhetherItHolds)
{
    const uint64_t m = 0xFFFFFFFFu;
    auto power = [&](uint64_t a, uint64_t x) {
        uint64_t r = 1;
        for (; x; x >>= 1, a = a * a % m)
            if (x & 1)
                r = r * a % m;
        return r;
    };
    Engine e(Words{(uint32_t)m}, gsModArithMont());
    std::vector<uint32_t> values = {0, 1, 2, 3, 5, 0xFFFFu, 0x10001u, 0xFFFFFFFEu};
    std::mt19937 g(5);
    for (int i = 0; i < 100; i++)
        values.push_back((uint32_t)(g() % m));
    int liars = 0;
    for (const uint32_t a : values) {
        const bool liar = power(a, m - 1) == 1;
        liars += liar;
        uint32_t inv = 0, s = 0, work = 0;
        const uint32_t x = 5, r = 7, h = 9;
        EXPECT_EQ(gsModInvPrime(&inv, &a, e.get()), liar ? ~0u : 0u) << a;
        EXPECT_EQ(gsModSignCore(&s, &a, &x, &r, &h, e.get(), &work), liar ? ~0u : 0u) << a;
        if (liar) {
            EXPECT_EQ(decode(e.get(), Words{inv})[0] * (uint64_t)a % m, 1u) << a;
        }
        EXPECT_EQ(e->poolUsed, 0);
    }
    EXPECT_EQ(liars, 2); /* 1 and m - 1 */
}

}  // namespace
