/* The Montgomery context's exports: sizes, check orders, results, nothing written on error and
 * the engine's pool left as found. */
#include <cstring>
#include "mont_fixture.h"
#include "modular/mont_context.h"
#include "support/placed.h"

using namespace monttest;
using bntest::BigNum;

namespace {

// EXPECT_EQ does not stop the test, so a failed query returns 0 here and the caller goes on with
// that size.
int montSize(int maxLen)
{
    int size = 0;
    EXPECT_EQ(qelsMontGetSize(qelsBinaryMethod, maxLen, &size), qelStsNoErr);
    return size;
}

/* A context in its own memory, one byte past an 8-byte boundary (support/placed.h). */
class Context : public qeltest::Placed {
public:
    // The base is built before p_, so the memory of montSize(maxLen) bytes exists when as() takes
    // the pointer from it.
    explicit Context(int maxLen) : Placed(montSize(maxLen)), p_(as<_cpMontgomery>())
    {
        // The size was asked for with qelsBinaryMethod while the init passes qelsSlidingWindows,
        // so these tests rely on one size serving both methods.
        EXPECT_EQ(qelsMontInit(qelsSlidingWindows, maxLen, p_), qelStsNoErr);
    }
    // Delegating runs the init first: qelsMontSet needs a context that is already marked as one
    // and knows its room. maxLen may exceed the length of m, which leaves room for a longer
    // modulus later.
    Context(const Words& m, int maxLen) : Context(maxLen)
    {
        EXPECT_EQ(qelsMontSet(m.data(), (int)m.size(), p_), qelStsNoErr);
    }
    _cpMontgomery* get() { return p_; }
    // Goes through MONT_STATE rather than p_ itself, because the memory handed out is misaligned
    // on purpose and the record's fields are read from where the macro puts them.
    gsModEngine* engine() { return MONT_STATE(p_)->pEngine; }

private:
    _cpMontgomery* p_;
};

/* A record that is no big number and no context. */
struct Foreign {
    // All words are zero, so the id read from here is 0 and not the 0x4D4F4E54 that an initialised
    // context carries.
    uint32_t words[64] = {};
    _cpBigNum* bn() { return (_cpBigNum*)words; }
    _cpMontgomery* mont() { return (_cpMontgomery*)words; }
};

// n is the modulus length in 32-bit words and starts at 1: ref(3) is entry 2, a three-word
// modulus.
const Modulus& ref(int n) { return moduli()[n - 1]; }

TEST(MontContext, Sizes)
{
    int size = -1;
    ASSERT_EQ(qelsMontGetSize(qelsBinaryMethod, 1, &size), qelStsNoErr);
    int engine = 0;
    // One word is 32 bits, and 4 is the number of pool elements, the same poolLen that the Init
    // test reads back.
    gsModEngineGetSize(32, 4, &engine);
    // The 3 extra bytes are what it can take to move any start address up to a multiple of 4.
    EXPECT_EQ(size, (int)sizeof(_cpMontgomery) + engine + 3);
#if defined(__i386__)
    EXPECT_EQ(sizeof(_cpMontgomery), 12u);
    // The i386 sizes follow 79 + 28 * maxLen: 79 + 28 = 107 for one word and 79 + 14336 = 14415
    // for 512. The engine's share at one word is 107 - 12 - 3 = 92 bytes.
    EXPECT_EQ(size, 107);
    ASSERT_EQ(qelsMontGetSize(qelsBinaryMethod, 512, &size), qelStsNoErr);
    EXPECT_EQ(size, 14415);
    ASSERT_EQ(qelsMontGetSize(qelsBinaryMethod, 100, &size), qelStsNoErr);
    EXPECT_EQ(size, 79 + 28 * 100);
#endif
    // Reset to a value no successful call gives, so a write by one of the refused calls would
    // show.
    size = -1;
    EXPECT_EQ(qelsMontGetSize(qelsBinaryMethod, 0, &size), qelStsLengthErr);
    EXPECT_EQ(qelsMontGetSize(qelsBinaryMethod, 513, &size), qelStsLengthErr);
    EXPECT_EQ(size, -1);
    // The length is bad as well, so this pins the pointer check before the length check.
    // qelsMontInit below has the opposite order.
    EXPECT_EQ(qelsMontGetSize(qelsBinaryMethod, 0, nullptr), qelStsNullPtrErr);
}

TEST(MontContext, Init)
{
    // Both arguments are wrong here and the length is reported; the null context only shows once
    // the length is valid.
    EXPECT_EQ(qelsMontInit(qelsBinaryMethod, 0, nullptr), qelStsLengthErr);
    EXPECT_EQ(qelsMontInit(qelsBinaryMethod, 513, nullptr), qelStsLengthErr);
    EXPECT_EQ(qelsMontInit(qelsBinaryMethod, 4, nullptr), qelStsNullPtrErr);

    Context c(7);
    const _cpMontgomery* s = MONT_STATE(c.get());
    EXPECT_EQ(s->id, 0x4D4F4E54u);
    EXPECT_EQ(s->maxLen, 7);
    // The engine lies directly behind the context record in the same memory, so the two share one
    // lifetime and the context cannot be moved by a plain copy without leaving this pointer
    // behind.
    EXPECT_EQ((uint8_t*)s->pEngine, (uint8_t*)s + sizeof(_cpMontgomery));
    EXPECT_EQ(s->pEngine->modLen, 7);
    EXPECT_EQ(s->pEngine->poolLen, 4);
    EXPECT_EQ(+s->pEngine->method, gsModArithMont());
}

TEST(MontContext, SetAndGet)
{
    const Words m5 = fit(ref(5).m, 5), m3 = fit(ref(3).m, 3);
    // Words run from least to most significant, so even is 2^32 + 2 and its parity comes from the
    // first word. m9 is odd and one word longer than the room of 8, which leaves its length as the
    // only fault.
    const Words even = {2, 1}, m9(9, 1);
    Context c(m5, 8);
    Foreign f;
    uint32_t out[9] = {};
    int len = 0;

    EXPECT_EQ(qelsMontSet(nullptr, 5, c.get()), qelStsNullPtrErr);
    EXPECT_EQ(qelsMontSet(m5.data(), 5, nullptr), qelStsNullPtrErr);
    EXPECT_EQ(qelsMontSet(m5.data(), 5, f.mont()), qelStsContextMatchErr);
    EXPECT_EQ(qelsMontSet(even.data(), 0, c.get()), qelStsLengthErr);  /* length before parity */
    EXPECT_EQ(qelsMontSet(m5.data(), -1, c.get()), qelStsLengthErr);
    EXPECT_EQ(qelsMontSet(Words(9, 2).data(), 9, c.get()), qelStsBadModulusErr); /* parity before room */
    EXPECT_EQ(qelsMontSet(m9.data(), 9, c.get()), qelStsOutOfRangeErr);
    /* refused calls keep the modulus */
    ASSERT_EQ(qelsMontGet(out, &len, c.get()), qelStsNoErr);
    // The length reported is that of the modulus, 5, not the room of 8.
    EXPECT_EQ(len, 5);
    EXPECT_EQ(H(out, len), H(m5));

    EXPECT_EQ(qelsMontGet(nullptr, &len, c.get()), qelStsNullPtrErr);
    EXPECT_EQ(qelsMontGet(out, nullptr, c.get()), qelStsNullPtrErr);
    EXPECT_EQ(qelsMontGet(out, &len, nullptr), qelStsNullPtrErr);
    EXPECT_EQ(qelsMontGet(out, &len, f.mont()), qelStsContextMatchErr);

    /* a shorter modulus in the same context */
    ASSERT_EQ(qelsMontSet(m3.data(), 3, c.get()), qelStsNoErr);
    ASSERT_EQ(qelsMontGet(out, &len, c.get()), qelStsNoErr);
    EXPECT_EQ(len, 3);
    EXPECT_EQ(H(out, len), H(m3));
    // Setting again needs no new init, but the engine must switch its length too: R is 2^(32 *
    // length), so the stored R mod m has to be the one for 2^96.
    EXPECT_EQ(c.engine()->modLen, 3);
    EXPECT_EQ(H(c.engine()->pMontR, 3), H(fit(ref(3).r, 3)));
}

/* Leading zero words are dropped: the engine works at the significant length, so the size-based
 * range test and the results are those of the shorter modulus. */
TEST(MontContext, SetDropsLeadingZeroWords)
{
    Words m = fit(ref(3).m, 3);
    // The zeros are appended at the most significant end, so the value stays the same while the
    // length passed to qelsMontSet becomes 6.
    m.resize(6, 0);
    Context c(m, 6);
    uint32_t out[6];
    int len = 0;
    ASSERT_EQ(qelsMontGet(out, &len, c.get()), qelStsNoErr);
    EXPECT_EQ(len, 3);
    EXPECT_EQ(c.engine()->modLen, 3);
    EXPECT_EQ(H(c.engine()->pMontR, 3), H(fit(ref(3).r, 3)));

    BigNum big(6), R(6);
    big.set(ref(3).m + "00000000"); /* m * 2^32: four words, not below m */
    EXPECT_EQ(qelsMontForm(big.ptr(), c.get(), R.ptr()), qelStsScaleRangeErr);
    const Power& p = ref(3).powers[15];
    BigNum A(6, p.a), E(6, p.e), one(1, "1");
    // The exponentiation takes its base in Montgomery form and leaves its result there. The base
    // is converted first, in place, and the final product with 1 divides the factor R out again,
    // giving the plain a^e mod m.
    ASSERT_EQ(qelsMontForm(A.ptr(), c.get(), A.ptr()), qelStsNoErr);
    ASSERT_EQ(qelsMontExp(A.ptr(), E.ptr(), c.get(), R.ptr()), qelStsNoErr);
    ASSERT_EQ(qelsMontMul(R.ptr(), one.ptr(), c.get(), R.ptr()), qelStsNoErr);
    EXPECT_EQ(R.hex(), BigNum(3, p.y).hex());
}

TEST(MontContext, Form)
{
    const Modulus& mod = ref(4);
    Context c(fit(mod.m, 4), 4);
    Foreign f;
    // small has one word less than the modulus, so any result is refused for room. M is the
    // smallest value out of range, being equal to the modulus, and big gets five words to hold
    // 2^128, one bit more than four words can.
    BigNum A(4, mod.powers[RANDOM_BASE].a), R(4), M(4, mod.m), neg(4, "-5"), small(3), zero(4, "0"), big(5);
    big.set("1" + std::string(32, '0'));
    R.set("abc");
    // Kept to prove that none of the refused calls below touches the result.
    const std::string before = R.hex();

    EXPECT_EQ(qelsMontForm(nullptr, c.get(), R.ptr()), qelStsNullPtrErr);
    EXPECT_EQ(qelsMontForm(A.ptr(), nullptr, R.ptr()), qelStsNullPtrErr);
    EXPECT_EQ(qelsMontForm(A.ptr(), c.get(), nullptr), qelStsNullPtrErr);
    EXPECT_EQ(qelsMontForm(f.bn(), f.mont(), f.bn()), qelStsContextMatchErr);
    EXPECT_EQ(qelsMontForm(f.bn(), c.get(), f.bn()), qelStsContextMatchErr);
    EXPECT_EQ(qelsMontForm(A.ptr(), c.get(), f.bn()), qelStsContextMatchErr);
    EXPECT_EQ(qelsMontForm(neg.ptr(), c.get(), small.ptr()), qelStsBadArgErr);  /* sign before range */
    EXPECT_EQ(qelsMontForm(M.ptr(), c.get(), small.ptr()), qelStsScaleRangeErr); /* range before room */
    EXPECT_EQ(qelsMontForm(big.ptr(), c.get(), R.ptr()), qelStsScaleRangeErr);
    // Sign and range are fine here, so only the three-word result is left to refuse.
    EXPECT_EQ(qelsMontForm(A.ptr(), c.get(), small.ptr()), qelStsOutOfRangeErr);
    EXPECT_EQ(R.hex(), before);

    ASSERT_EQ(qelsMontForm(zero.ptr(), c.get(), R.ptr()), qelStsNoErr);
    EXPECT_EQ(R.hex(), "00000000");
    /* a*R mod m: the Montgomery product of a and R^2 mod m */
    BigNum R2(4);
    R2.set(mod.r2);
    BigNum want(4);
    // A Montgomery product is x*y/R mod m, so a * R^2 / R leaves a*R. With m = 5, R = 8 and a = 3:
    // R^2 mod m is 4, 1/R is 2, and 3 * 4 * 2 = 24 gives 4, the same as 3 * 8 mod 5.
    ASSERT_EQ(qelsMontMul(A.ptr(), R2.ptr(), c.get(), want.ptr()), qelStsNoErr);
    ASSERT_EQ(qelsMontForm(A.ptr(), c.get(), R.ptr()), qelStsNoErr);
    EXPECT_EQ(R.hex(), want.hex());
    // Each buffer taken from the engine's pool must be given back. The pool has just four
    // elements, so a leak would starve later calls on the same context.
    EXPECT_EQ(c.engine()->poolUsed, 0);
}

TEST(MontContext, Mul)
{
    const Modulus& mod = ref(6);
    const Words m = fit(mod.m, 6);
    Context c(m, 6);
    Foreign f;
    BigNum A(6, mod.powers[RANDOM_BASE].a), B(6, mod.powers[TOP_BASE].a), M(6, mod.m), neg(6, "-1"), R(6), small(5);
    BigNum one(1, "1");
    R.set("77");
    const std::string before = R.hex();

    EXPECT_EQ(qelsMontMul(nullptr, B.ptr(), c.get(), R.ptr()), qelStsNullPtrErr);
    EXPECT_EQ(qelsMontMul(A.ptr(), nullptr, c.get(), R.ptr()), qelStsNullPtrErr);
    EXPECT_EQ(qelsMontMul(A.ptr(), B.ptr(), nullptr, R.ptr()), qelStsNullPtrErr);
    EXPECT_EQ(qelsMontMul(A.ptr(), B.ptr(), c.get(), nullptr), qelStsNullPtrErr);
    EXPECT_EQ(qelsMontMul(A.ptr(), B.ptr(), f.mont(), R.ptr()), qelStsContextMatchErr);
    EXPECT_EQ(qelsMontMul(f.bn(), B.ptr(), c.get(), R.ptr()), qelStsContextMatchErr);
    EXPECT_EQ(qelsMontMul(A.ptr(), f.bn(), c.get(), R.ptr()), qelStsContextMatchErr);
    EXPECT_EQ(qelsMontMul(A.ptr(), B.ptr(), c.get(), f.bn()), qelStsContextMatchErr);
    // With M and neg swapped in the next call the answer stays the same: the signs of both
    // operands are checked before the range of either.
    EXPECT_EQ(qelsMontMul(M.ptr(), neg.ptr(), c.get(), R.ptr()), qelStsBadArgErr);
    EXPECT_EQ(qelsMontMul(neg.ptr(), M.ptr(), c.get(), R.ptr()), qelStsBadArgErr);
    // The result is too small as well, so range comes before room; the last refused call has valid
    // operands and only then reports the room.
    EXPECT_EQ(qelsMontMul(M.ptr(), B.ptr(), c.get(), small.ptr()), qelStsScaleRangeErr);
    EXPECT_EQ(qelsMontMul(A.ptr(), M.ptr(), c.get(), small.ptr()), qelStsScaleRangeErr);
    EXPECT_EQ(qelsMontMul(A.ptr(), B.ptr(), c.get(), small.ptr()), qelStsOutOfRangeErr);
    EXPECT_EQ(R.hex(), before);

    /* Mul(Form a, Form b) = Form(a*b mod m); Mul(Form a, 1) = a; results over the operands */
    BigNum fa(6), fb(6), ab(6), fab(6);
    ASSERT_EQ(qelsMontForm(A.ptr(), c.get(), fa.ptr()), qelStsNoErr);
    ASSERT_EQ(qelsMontForm(B.ptr(), c.get(), fb.ptr()), qelStsNoErr);
    // The factors work out as aR * bR / R = abR, so the product stays in Montgomery form. It is
    // written over its second operand, while fa is kept for the call further down.
    ASSERT_EQ(qelsMontMul(fa.ptr(), fb.ptr(), c.get(), fb.ptr()), qelStsNoErr);
    // The product of two six-word numbers can take twelve words. This path uses plain
    // multiplication and reduction, so it checks the Montgomery one independently.
    BigNum P(12), Mm(6, mod.m);
    ASSERT_EQ(qelsMul_BN(A.ptr(), B.ptr(), P.ptr()), qelStsNoErr);
    ASSERT_EQ(qelsMod_BN(P.ptr(), Mm.ptr(), ab.ptr()), qelStsNoErr);
    ASSERT_EQ(qelsMontForm(ab.ptr(), c.get(), fab.ptr()), qelStsNoErr);
    EXPECT_EQ(fb.hex(), fab.hex());
    ASSERT_EQ(qelsMontMul(fa.ptr(), one.ptr(), c.get(), fa.ptr()), qelStsNoErr);
    EXPECT_EQ(fa.hex(), A.hex());
    EXPECT_EQ(c.engine()->poolUsed, 0);
}

TEST(MontContext, Exp)
{
    const Modulus& mod = ref(5);
    Context c(fit(mod.m, 5), 5);
    Foreign f;
    BigNum A(5, mod.powers[RANDOM_BASE].a), E(5, "10001"), M(5, mod.m), neg(5, "-3"), R(5), small(4), zero(5, "0");
    R.set("99");
    const std::string before = R.hex();

    EXPECT_EQ(qelsMontExp(nullptr, E.ptr(), c.get(), R.ptr()), qelStsNullPtrErr);
    EXPECT_EQ(qelsMontExp(A.ptr(), nullptr, c.get(), R.ptr()), qelStsNullPtrErr);
    EXPECT_EQ(qelsMontExp(A.ptr(), E.ptr(), nullptr, R.ptr()), qelStsNullPtrErr);
    EXPECT_EQ(qelsMontExp(A.ptr(), E.ptr(), c.get(), nullptr), qelStsNullPtrErr);
    EXPECT_EQ(qelsMontExp(A.ptr(), E.ptr(), f.mont(), R.ptr()), qelStsContextMatchErr);
    EXPECT_EQ(qelsMontExp(f.bn(), E.ptr(), c.get(), R.ptr()), qelStsContextMatchErr);
    EXPECT_EQ(qelsMontExp(A.ptr(), f.bn(), c.get(), R.ptr()), qelStsContextMatchErr);
    EXPECT_EQ(qelsMontExp(A.ptr(), E.ptr(), c.get(), f.bn()), qelStsContextMatchErr);
    EXPECT_EQ(qelsMontExp(M.ptr(), neg.ptr(), c.get(), small.ptr()), qelStsOutOfRangeErr); /* room first */
    EXPECT_EQ(qelsMontExp(neg.ptr(), neg.ptr(), c.get(), R.ptr()), qelStsBadArgErr);
    // The base is out of range and the exponent is negative: the base's range is reported first.
    // The exponent's sign shows only with a valid base, as in the next call.
    EXPECT_EQ(qelsMontExp(M.ptr(), neg.ptr(), c.get(), R.ptr()), qelStsScaleRangeErr);
    EXPECT_EQ(qelsMontExp(A.ptr(), neg.ptr(), c.get(), R.ptr()), qelStsBadArgErr);
    EXPECT_EQ(R.hex(), before);

    /* E = 0 gives the Montgomery one, also for A = 0; A = 0 otherwise gives 0 */
    BigNum one(5, mod.r);
    // Results stay in Montgomery form, so a power of 1 reads as R mod m and not as 1.
    ASSERT_EQ(qelsMontExp(zero.ptr(), zero.ptr(), c.get(), R.ptr()), qelStsNoErr);
    EXPECT_EQ(R.hex(), one.hex());
    ASSERT_EQ(qelsMontExp(zero.ptr(), E.ptr(), c.get(), R.ptr()), qelStsNoErr);
    EXPECT_EQ(R.hex(), "00000000");

    /* E = 1 gives A; the result may be the base's or the exponent's own state */
    BigNum E1(5, "1");
    // The base is taken as it stands, without conversion, so the first power must return exactly
    // A.
    ASSERT_EQ(qelsMontExp(A.ptr(), E1.ptr(), c.get(), R.ptr()), qelStsNoErr);
    EXPECT_EQ(R.hex(), A.hex());
    BigNum want(5);
    ASSERT_EQ(qelsMontExp(A.ptr(), E.ptr(), c.get(), want.ptr()), qelStsNoErr);
    // Copies take the overwriting, since A and E are still needed as intact operands: E in the
    // first in-place call and A in the second.
    BigNum A2(5, mod.powers[RANDOM_BASE].a), E2(5, "10001");
    ASSERT_EQ(qelsMontExp(A2.ptr(), E.ptr(), c.get(), A2.ptr()), qelStsNoErr);
    EXPECT_EQ(A2.hex(), want.hex());
    ASSERT_EQ(qelsMontExp(A.ptr(), E2.ptr(), c.get(), E2.ptr()), qelStsNoErr);
    EXPECT_EQ(E2.hex(), want.hex());
    EXPECT_EQ(c.engine()->poolUsed, 0);
}

}  // namespace
