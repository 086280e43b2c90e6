/* The pool checks of debug builds. This program links the family's sources compiled with their
 * assertions on, so every test in it also runs the checks that each export leaves the pool at
 * its entry level and that no take overruns the pool. */
#include "mont_fixture.h"
#include "modular/mont_context.h"

using namespace monttest;
using bntest::BigNum;

namespace {

/* A mul method that forgets to give back what it took. */
uint32_t* leakyMul(uint32_t* r, const uint32_t* a, const uint32_t* b, gsModEngine* e)
{
    gs_mont_mul(r, a, b, e);
    gsPoolTake(e, 1);
    return r;
}

TEST(PoolChecksDeathTest, ExportThatLeavesThePoolUnbalanced)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    const Modulus& mod = moduli()[3];
    int size = 0;
    qelsMontGetSize(qelsBinaryMethod, 4, &size);
    std::vector<uint8_t> mem(size);
    auto* ctx = (_cpMontgomery*)mem.data();
    ASSERT_EQ(qelsMontInit(qelsBinaryMethod, 4, ctx), qelStsNoErr);
    const Words m = fit(mod.m, 4);
    ASSERT_EQ(qelsMontSet(m.data(), 4, ctx), qelStsNoErr);
    BigNum A(4, mod.powers[RANDOM_BASE].a), R(4);
    gsModMethod leaky = *gsModArithMont();
    leaky.mul = leakyMul;
    MONT_STATE(ctx)->pEngine->method = &leaky;
    EXPECT_DEATH(qelsMontMul(A.ptr(), A.ptr(), ctx, R.ptr()), "scratch pool not balanced");
}

TEST(PoolChecksDeathTest, TakeBeyondThePool)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    const Modulus& mod = moduli()[3];
    /* an odd word count: its products take their temporary from the pool in every build */
    Engine e(fit(mod.m, 5), gsModArithMont(), 2); /* the binary exponentiation needs 3 */
    Words x = fit(mod.powers[RANDOM_BASE].a, 5), r(5), ex = {0x10001};
    EXPECT_DEATH(cpMontExpBin_BNU(r.data(), x.data(), 5, ex.data(), 1, e.get()), "scratch pool exhausted");
}

/* The exponentiations that the exports do not reach, each once under the checks, from a pool
 * that is already partly taken (as inside a caller's operation). */
TEST(PoolChecks, ExponentiationsRestoreTheLevel)
{
    const Modulus& mod = moduli()[9];
    const int n = mod.n;
    const Power& p = mod.powers.back();
    Engine e(fit(mod.m, n), gsModArithDLP(), 6);
    gsPoolTake(e.get(), 2);
    const Words x = encode(e.get(), fit(p.a, n)), ex = bntest::W(p.e);
    Words r(n);
    cpMontExpBin_BNU(r.data(), x.data(), n, ex.data(), (int)ex.size(), e.get());
    cpMontExpBin_BNU_sscm(r.data(), x.data(), n, ex.data(), (int)ex.size(), e.get());
    EXPECT_EQ(H(decode(e.get(), r)), H(fit(p.y, n)));
    BigNum X(n), E(64, p.e), Y(n);
    qelsSet_BN(qelBigNumPositive, n, x.data(), X.ptr());
    std::vector<uint32_t> plain((size_t)n << 6);
    std::vector<uint8_t> scrambled(((size_t)n * 4 << 6) + 63);
    cpMontExpWin_BN(Y.st(), X.st(), E.st(), e.get(), plain.data());
    cpMontExpWin_BN_sscm(X.st(), X.st(), E.st(), e.get(), scrambled.data());
    EXPECT_EQ(Y.hex(), X.hex());
    EXPECT_EQ(e->poolUsed, 2);
}

}  // namespace
