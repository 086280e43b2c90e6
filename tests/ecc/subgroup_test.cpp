/* The subgroup setter and getter: the check order of each, a refusal leaving the context as it
 * was, the longest order, the cofactor's room, read-back, and the order engine kept inside its
 * area with room for scalar buffers where the area allows. */
#include <functional>
#include "ecc_fixture.h"

using namespace ecctest;

namespace {

// Each refusal is tried twice, on a context that has a subgroup and on one that has none, and the
// record's bytes must be the same afterwards. The limits are then approached from the other side,
// with the longest order and cofactor that are accepted.
TEST(EcSubgroup, SetChecksInOrderAndRefusalsChangeNothing)
{
    CurveWithG t("secp256r1");
    ASSERT_EQ(t.set(t.s.order, t.s.cofactor), qelStsNoErr);
    auto order = CurveWithG::bn(t.s.order), cof = CurveWithG::bn("1");
    auto neg = CurveWithG::bn("-" + t.s.order), negCof = CurveWithG::bn("-1");
    auto tooLong = CurveWithG::bn("3" + std::string(63, '0') + "1");        /* 258 bits, odd */
    auto longest = CurveWithG::bn("1" + std::string(63, '0') + "1");       /* 257 bits */
    // This value has 253 bits, well within the limit, so being even is its one fault. In the same
    // way the order of 258 bits above is odd and fails by its length alone.
    auto zero = CurveWithG::bn("0"), even = CurveWithG::bn(std::string(63, '1') + "2");
    auto cofLong = CurveWithG::bn("1" + std::string(64, '0'));              /* 257 bits */
    auto cofMax = CurveWithG::bn(std::string(64, 'f'));                     /* 256 bits */
    Field& f = t.cf.f();
    CurveField other("secp521r1");
    // An element of the P-521 field has 17 words where P-256 has 8. It is a genuine element with a
    // valid id, so the length check is the one that stops it.
    Elem longer(other.f(), "1");
    std::vector<uint8_t> junk(256, 0);
    // One zeroed buffer serves as a big number, an element and a curve; it has no valid id as any
    // of them.
    _cpBigNum* notBn = (_cpBigNum*)junk.data();
    _cpGFpElement* notElem = (_cpGFpElement*)junk.data();
    _cpGFpEC* notCurve = (_cpGFpEC*)junk.data();
    _cpGFpElement *gx = t.gx, *gy = t.gy;
    _cpBigNum *r = order->ptr(), *h = cof->ptr();
    _cpGFpEC* ec = t.c.ctx();
    (void)f;

    struct Row {
        const char* what;
        std::function<QelStatusCode()> call;
        QelStatusCode sts;
    };
    // A row whose name says "before" passes two faults, and the status belongs to the check that
    // comes first. With an x that has no id and a null y, for example, the null pointer is
    // reported, so both pointers are tested before either id.
    const Row rows[] = {
        {"null curve", [&] { return qelsGFpECSetSubgroup(gx, gy, r, h, nullptr); }, qelStsNullPtrErr},
        {"not a curve, before a null x", [&] { return qelsGFpECSetSubgroup(nullptr, gy, r, h, notCurve); }, qelStsContextMatchErr},
        {"null x", [&] { return qelsGFpECSetSubgroup(nullptr, gy, r, h, ec); }, qelStsNullPtrErr},
        {"null y, before x's id", [&] { return qelsGFpECSetSubgroup(notElem, nullptr, r, h, ec); }, qelStsNullPtrErr},
        {"y's id, before a null order", [&] { return qelsGFpECSetSubgroup(gx, notElem, nullptr, h, ec); }, qelStsContextMatchErr},
        {"null cofactor, before the order's id", [&] { return qelsGFpECSetSubgroup(gx, gy, notBn, nullptr, ec); }, qelStsNullPtrErr},
        {"order's id", [&] { return qelsGFpECSetSubgroup(gx, gy, notBn, h, ec); }, qelStsContextMatchErr},
        {"negative order, before the cofactor's id", [&] { return qelsGFpECSetSubgroup(gx, gy, neg->ptr(), notBn, ec); }, qelStsBadArgErr},
        {"cofactor's id", [&] { return qelsGFpECSetSubgroup(gx, gy, r, notBn, ec); }, qelStsContextMatchErr},
        {"negative cofactor, before x's length", [&] { return qelsGFpECSetSubgroup(longer, gy, r, negCof->ptr(), ec); }, qelStsBadArgErr},
        {"x's length", [&] { return qelsGFpECSetSubgroup(longer, gy, r, h, ec); }, qelStsOutOfRangeErr},
        {"y's length", [&] { return qelsGFpECSetSubgroup(gx, longer, r, h, ec); }, qelStsOutOfRangeErr},
        {"order of 258 bits", [&] { return qelsGFpECSetSubgroup(gx, gy, tooLong->ptr(), h, ec); }, qelStsRangeErr},
        {"zero order", [&] { return qelsGFpECSetSubgroup(gx, gy, zero->ptr(), h, ec); }, qelStsLengthErr},
        {"even order", [&] { return qelsGFpECSetSubgroup(gx, gy, even->ptr(), h, ec); }, qelStsBadModulusErr},
        {"cofactor of 257 bits", [&] { return qelsGFpECSetSubgroup(gx, gy, r, cofLong->ptr(), ec); }, qelStsRangeErr},
    };
    /* refusals on a context with a subgroup and on one without */
    for (int withSubgroup : {1, 0}) {
        // The order of the two passes matters: the first uses the subgroup set at the top, and
        // initialising the curve again then takes it away for the second.
        if (!withSubgroup) {
            ASSERT_EQ(qelsGFpECInit(t.cf.f().ctx(), nullptr, nullptr, ec), qelStsNoErr);
        }
        for (const Row& row : rows) {
            const std::vector<uint8_t> before = t.c.bytes();
            EXPECT_EQ(row.call(), row.sts) << row.what;
            EXPECT_TRUE(t.c.bytes() == before) << row.what << ": the record changed";
        }
    }
    // The lengths of the test's own inputs are confirmed, since the cases lie one bit either side
    // of the limits: 257 against 258 bits for the order, 256 against 257 for the cofactor.
    ASSERT_EQ(BN_BITS(tooLong->st()), 258);
    ASSERT_EQ(BN_BITS(cofLong->st()), 257);
    ASSERT_EQ(BN_BITS(longest->st()), 257);
    EXPECT_EQ(qelsGFpECSetSubgroup(gx, gy, longest->ptr(), cofMax->ptr(), ec), qelStsNoErr);
    EXPECT_EQ(t.c.ec()->orderBits, 257);
    EXPECT_EQ(t.c.ec()->subgroup, 1);
    EXPECT_TRUE(t.c.guardIntact());
    EXPECT_TRUE(t.c.poolsAtRest());
}

TEST(EcSubgroup, ReadBackOnEveryCurve)
{
    for (const char* name : {"secp256r1", "secp521r1", "tpmSM2_p256", "tpmBN_p256p", "bnTwist", "secp160r1"}) {
        SCOPED_TRACE(name);
        CurveWithG t(name);
        const int n = t.n();
        ASSERT_EQ(t.set(t.s.order, t.s.cofactor), qelStsNoErr);
        _cpGFpEC* ec = t.c.ec();
        const Words order = W(t.s.order);
        const int orderBits = cpBitSize_BNU(order.data(), (int)order.size());
        EXPECT_EQ(ec->orderBits, orderBits);
        gsModEngine* oe = ec->pOrderEngine;
        // Rounding up to whole words gives 8 for 256 bits, 6 for 161 and 17 for 521. P-256 allows
        // orders of 257 bits, or 9 words, so its engine has a word to spare for wider pool
        // elements; P-521 and secp160r1 have none.
        const int orderLen = (orderBits + 31) / 32;
        EXPECT_EQ(oe->modLen, orderLen);
        EXPECT_EQ((const void*)oe->method, (const void*)gsModArithMont());
        EXPECT_EQ(oe->poolLen, 4);
        // The product wraps to 32 bits, and 0xFFFFFFFF is -1 there: montFactor is the negated
        // inverse of the lowest modulus word. That inverse exists because the order is odd.
        EXPECT_EQ(oe->montFactor * oe->pModulus[0], 0xFFFFFFFFu);
        /* room for scalar buffers of orderLen + 1 words where the area holds it */
        EXPECT_EQ(oe->peLen, orderLen < gfecMaxOrderLen(ec) ? orderLen + 1 : orderLen);
        // Wider elements make the pool longer, so the end of its four elements is checked against
        // the cofactor, which lies directly behind the engine's area.
        EXPECT_LE((uint8_t*)(oe->pPool + 4 * oe->peLen), (uint8_t*)ec->pCofactor);

        const _cpGFp* gf = nullptr;
        Elem x(t.cf.f()), y(t.cf.f());
        bntest::BigNum r((int)order.size()), h(n);
        ASSERT_EQ(qelsGFpECGetSubgroup(&gf, x, y, r.ptr(), h.ptr(), t.c.ctx()), qelStsNoErr);
        EXPECT_EQ(gf, GFP_STATE(t.cf.f().ctx()));
        EXPECT_EQ(x.raw(), t.gx.raw());
        EXPECT_EQ(y.raw(), t.gy.raw());
        EXPECT_EQ(W(r.hex()), W(t.s.order));
        EXPECT_EQ(W(h.hex()), W(t.s.cofactor));
        /* G is stored affine, Z the field's one */
        Elem one(t.cf.f(), "1");
        // The stored point is X, Y, Z of n words each, so Z starts at 2 * n. It is compared with
        // the field's internal form of one, not with the integer 1.
        EXPECT_EQ(H(ec->pG + 2 * n, n), one.raw());
        EXPECT_TRUE(t.c.guardIntact());
        EXPECT_TRUE(t.c.poolsAtRest());
    }
}

/* On P-521 and on a 161-bit order (secp160r1) the order takes every word of the engine's area:
 * the words behind the engine stay as they were, its elements keep orderLen words. */
TEST(EcSubgroup, TheOrderEngineStaysInItsArea)
{
    for (const char* name : {"secp521r1", "secp160r1", "secp256r1"}) {
        SCOPED_TRACE(name);
        CurveWithG t(name);
        _cpGFpEC* ec = t.c.ec();
        int engineBytes = 0;
        // The size is asked for the longest order the curve allows and for four pool elements, the
        // same count the engine reports after the subgroup is set.
        gsModEngineGetSize(gfecMaxOrderBits(ec), 4, &engineBytes);
        uint8_t* behind = (uint8_t*)ec->pOrderEngine + engineBytes;
        ASSERT_EQ(behind, (uint8_t*)ec->pCofactor);
        /* the cofactor area and everything behind it as guards */
        std::memset(behind, 0xA5, 4 * (size_t)t.n());
        const std::vector<uint8_t> all = t.c.bytes();
        // The n words of the cofactor are skipped, because setting the subgroup rewrites them;
        // they are checked word by word instead. Everything after them must keep its bytes.
        const size_t tailAt = (size_t)(behind - (uint8_t*)t.c.ctx()) + 4 * (size_t)t.n();
        ASSERT_EQ(t.set(t.s.order, t.s.cofactor), qelStsNoErr);
        // The area was filled with 0xA5, so a setter that stored just the significant word of the
        // cofactor would leave that pattern in the upper ones.
        EXPECT_EQ(ec->pCofactor[0], 1u);
        for (int i = 1; i < t.n(); i++)
            EXPECT_EQ(ec->pCofactor[i], 0u) << i;
        const std::vector<uint8_t> after = t.c.bytes();
        EXPECT_TRUE(std::equal(all.begin() + (long)tailAt, all.end(), after.begin() + (long)tailAt));
        /* and nothing of the engine reaches past its area */
        gsModEngine* oe = ec->pOrderEngine;
        EXPECT_LE((uint8_t*)(oe->pPool + oe->poolLen * oe->peLen), behind);
        EXPECT_LE((uint8_t*)(oe->pMontR2 + oe->modLen), behind);
    }
}

TEST(EcSubgroup, GetChecksAndTheCofactorReplaced)
{
    CurveWithG t("secp256r1");
    const _cpGFp* gf = nullptr;
    // The order of P-256 takes 8 words; seven are one too few and serve for the length refusal
    // below.
    bntest::BigNum r(8), h(8), small(7);
    EXPECT_EQ(qelsGFpECGetSubgroup(&gf, nullptr, nullptr, r.ptr(), h.ptr(), nullptr), qelStsNullPtrErr);
    EXPECT_EQ(qelsGFpECGetSubgroup(&gf, nullptr, nullptr, r.ptr(), h.ptr(), t.c.ctx()), qelStsContextMatchErr)
        << "no subgroup yet";
    // Without a subgroup the getter stops before its first output, so even the field pointer is
    // not written.
    EXPECT_EQ(gf, nullptr);

    ASSERT_EQ(t.set(t.s.order, "123456789abcdef01"), qelStsNoErr); /* a cofactor of three words */
    EXPECT_EQ(qelsGFpECGetSubgroup(nullptr, nullptr, nullptr, nullptr, h.ptr(), t.c.ctx()), qelStsNoErr);
    EXPECT_EQ(W(h.hex()), W("123456789abcdef01"));
    // Going from three words down to one shows that the upper words are cleared; left in place,
    // they would be read back as part of the new cofactor.
    ASSERT_EQ(t.set(t.s.order, "1"), qelStsNoErr);
    EXPECT_EQ(qelsGFpECGetSubgroup(nullptr, nullptr, nullptr, nullptr, h.ptr(), t.c.ctx()), qelStsNoErr);
    EXPECT_EQ(W(h.hex()), W("1"));

    /* written one after the other: the field pointer and Gx before a short order */
    Elem x(t.cf.f()), y(t.cf.f());
    // Unlike the setter, the getter does not undo what it has done: after this failure the caller
    // already holds the field pointer and the x coordinate.
    EXPECT_EQ(qelsGFpECGetSubgroup(&gf, x, y, small.ptr(), h.ptr(), t.c.ctx()), qelStsLengthErr);
    EXPECT_EQ(gf, GFP_STATE(t.cf.f().ctx()));
    EXPECT_EQ(x.raw(), t.gx.raw());
    std::vector<uint8_t> junk(64, 0);
    // Outputs may be null and are then skipped, so each of these calls reaches the check of the
    // one argument it does pass.
    EXPECT_EQ(qelsGFpECGetSubgroup(nullptr, nullptr, nullptr, (_cpBigNum*)junk.data(), nullptr, t.c.ctx()),
              qelStsContextMatchErr);
    EXPECT_EQ(qelsGFpECGetSubgroup(nullptr, (_cpGFpElement*)junk.data(), nullptr, nullptr, nullptr, t.c.ctx()),
              qelStsContextMatchErr);
    CurveField other("secp521r1");
    Elem longer(other.f(), "1");
    EXPECT_EQ(qelsGFpECGetSubgroup(nullptr, nullptr, longer, nullptr, nullptr, t.c.ctx()), qelStsOutOfRangeErr);
}

}  // namespace
