/* Exponentiation: every routine and the public export against Python's pow, for moduli of 1 to
 * 64 words, bases 0, 1, m-1 and random, exponents 0, 1, all ones, random and exact bit lengths
 * around the window boundaries. */
#include "mont_fixture.h"

using namespace monttest;
using bntest::BigNum;

namespace {

/* A state holding n words (zero-extended value), room n. */
void setWords(BigNum& s, const Words& w)
{
    ASSERT_EQ(qelsSet_BN(qelBigNumPositive, (int)w.size(), w.data(), s.ptr()), qelStsNoErr);
}

Words valueOf(BigNum& s, int n)
{
    Words w(s.st()->number, s.st()->number + s.st()->size);
    w.resize(n, 0);
    return w;
}

TEST(Exponentiation, WindowWidths)
{
    const int cases[][2] = {{0, 1}, {9, 1}, {10, 2}, {25, 2}, {26, 3}, {70, 3}, {71, 4},
                            {197, 4}, {198, 5}, {539, 5}, {540, 6}, {16384, 6}};
    for (auto& c : cases)
        EXPECT_EQ(cpMontExp_WinSize(c[0]), c[1]) << c[0];
}

TEST(Exponentiation, AllRoutinesAgainstReference)
{
    ASSERT_EQ(moduli().size(), 64u);
    for (const Modulus& mod : moduli()) {
        const int n = mod.n;
        if (!sweepWords(n))
            continue;
        const Words m = fit(mod.m, n);
        Engine mont(m, gsModArithMont());
        Engine dlp(m, gsModArithDLP());
        ASSERT_EQ(H(mont->pMontR, n), H(fit(mod.r, n))) << "n=" << n;
        ASSERT_EQ(H(mont->pMontR2, n), H(fit(mod.r2, n))) << "n=" << n;

        for (const Power& p : mod.powers) {
            SCOPED_TRACE(p.where);
            const Words a = fit(p.a, n), want = fit(p.y, n);
            const Words e = bntest::W(p.e);
            const int eLen = (int)e.size();
            const Words x = encode(mont.get(), a);

            /* binary forms over word arrays; the result written over the base */
            Words r = x;
            EXPECT_EQ(cpMontExpBin_BNU(r.data(), r.data(), n, e.data(), eLen, mont.get()), n);
            EXPECT_EQ(H(decode(mont.get(), r)), H(want)) << "binary";
            r = x;
            EXPECT_EQ(cpMontExpBin_BNU_sscm(r.data(), r.data(), n, e.data(), eLen, mont.get()), n);
            EXPECT_EQ(H(decode(mont.get(), r)), H(want)) << "uniform binary";

            /* windowed forms over states; the result in the base's own state */
            BigNum X(n), E(eLen), Y(n);
            setWords(E, e);
            for (bool scrambled : {false, true}) {
                setWords(X, x);
                BigNum& out = scrambled ? X : Y;
                if (scrambled) {
                    std::vector<uint8_t> table(((size_t)n * 4 << 6) + 63);
                    cpMontExpWin_BN_sscm(out.st(), X.st(), E.st(), dlp.get(), table.data());
                } else {
                    std::vector<uint32_t> table((size_t)n << 6);
                    cpMontExpWin_BN(out.st(), X.st(), E.st(), dlp.get(), table.data());
                }
                EXPECT_EQ(H(decode(dlp.get(), valueOf(out, n))), H(want)) << (scrambled ? "scrambled" : "plain");
                out.hex(); /* size trimmed, sign positive */
            }
            EXPECT_EQ(mont->poolUsed, 0);
            EXPECT_EQ(dlp->poolUsed, 0);
            if (HasFailure())
                return;
        }
    }
}

/* The export: form, exponentiate, and out of the Montgomery domain by a product with 1. */
TEST(Exponentiation, ExportAgainstReference)
{
    for (const Modulus& mod : moduli()) {
        const int n = mod.n;
        if (!sweepWords(n))
            continue;
        const Words m = fit(mod.m, n);
        int size = 0;
        ASSERT_EQ(qelsMontGetSize(qelsBinaryMethod, n, &size), qelStsNoErr);
        std::vector<uint8_t> mem(size + 1); /* the context starts one byte in */
        auto* ctx = (_cpMontgomery*)(mem.data() + 1);
        ASSERT_EQ(qelsMontInit(qelsBinaryMethod, n, ctx), qelStsNoErr);
        ASSERT_EQ(qelsMontSet(m.data(), n, ctx), qelStsNoErr);
        BigNum one(1, mod.m == "1" ? "0" : "1"); /* 1 mod m */
        for (const Power& p : mod.powers) {
            SCOPED_TRACE(p.where);
            BigNum A(n, p.a), E(64, p.e), R(n);
            ASSERT_EQ(qelsMontForm(A.ptr(), ctx, A.ptr()), qelStsNoErr);
            ASSERT_EQ(qelsMontExp(A.ptr(), E.ptr(), ctx, R.ptr()), qelStsNoErr);
            ASSERT_EQ(qelsMontMul(R.ptr(), one.ptr(), ctx, R.ptr()), qelStsNoErr);
            BigNum want(n, p.y);
            ASSERT_EQ(R.hex(), want.hex());
        }
    }
}

/* With leading zero bits in the exponent's top word the uniform form starts at the Montgomery
 * one and walks them; words of zeros above the exponent change nothing either. */
TEST(Exponentiation, UniformBinaryWalksLeadingZeros)
{
    const Modulus& mod = moduli()[5];
    const int n = mod.n;
    Engine e(fit(mod.m, n), gsModArithMont());
    const Words x = encode(e.get(), fit(mod.powers[RANDOM_BASE].a, n));
    Words exps[] = {{0x5}, {0x12345, 0}, {0xFFFFFFFF, 0x1, 0, 0}, {0, 0}};
    for (const Words& ex : exps) {
        Words r1(n), r2(n);
        cpMontExpBin_BNU(r1.data(), x.data(), n, ex.data(), (int)ex.size(), e.get());
        cpMontExpBin_BNU_sscm(r2.data(), x.data(), n, ex.data(), (int)ex.size(), e.get());
        EXPECT_EQ(H(r1), H(r2));
    }
}

}  // namespace
