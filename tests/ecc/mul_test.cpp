/* Scalar multiplication: k*G (with and without a base-point table), k*Q and k1*G + k2*Q against
 * Python's values on the six curves with tables, the BN curve, brainpoolP160r1 and the BN twist
 * over GF(q^2); the small scalars and the order; the last addition of the variable-base walk
 * meeting equal operands; points of small order, on a curve with a cofactor and off a curve of
 * cofactor 1 through both exports of k*P; every pool back at its level and cleared. */
#include "api_fixture.h"
#include "mul_fixture.h"

using namespace ecctest;

namespace {

const char* const kAllCurves[] = {"secp192r1", "secp224r1", "secp256r1", "secp384r1", "secp521r1",
                                  "tpmSM2_p256", "tpmBN_p256p", "brainpoolP160r1", "bnTwist", "toy18"};

/* What each row asks, by every entry point that computes it. */
TEST(EcMul, MultiplesMatchPython)
{
    for (const char* name : kAllCurves) {
        SCOPED_TRACE(name);
        MulCurve m(name);
        const int n = m.n();
        auto G = m.G(), Q = m.Q();
        const bool hasTable = baseTableOf(name) != nullptr;
        for (const MulRow& row : mulRows()) {
            if (row.curve != std::string(name) || row.op == std::string("G") || row.op == std::string("Q"))
                continue;
            SCOPED_TRACE(std::string(row.op) + " " + row.k1 + " " + row.k2);
            auto want = m.affine(row.x, row.y);
            Words k1 = W(row.k1), k2 = W(row.k2[0] ? row.k2 : "0");
            Point R(n);
            const std::string op = row.op;
            for (int table = 0; table <= (int)hasTable; table++) {
                m.bind(table);
                if (op == "kG") {
                    gfec_MulBasePoint(R, k1.data(), (int)k1.size(), m.ec(), m.scratch());
                    EXPECT_TRUE(m.same(R, *want)) << "table " << table;
                    EXPECT_EQ(R->flags, 2);
                    /* the same scalar with zero words above it */
                    const std::string short_ = R.raw();
                    Words longer = k1;
                    longer.resize(m.order().size() + 1, 0);
                    gfec_MulBasePoint(R, longer.data(), (int)longer.size(), m.ec(), m.scratch());
                    EXPECT_EQ(R.raw(), short_);
                } else if (op == "prod") {
                    gfec_BasePointProduct(R, k1.data(), (int)k1.size(), *Q, k2.data(), (int)k2.size(), m.ec(),
                                          m.scratch());
                    EXPECT_TRUE(m.same(R, *want)) << "table " << table;
                    EXPECT_EQ(R->flags, 2);
                }
                EXPECT_TRUE(m.poolsClean());
            }
            if (op == "kG" || op == "kQ") {
                gfec_MulPoint(R, op == "kG" ? *G : *Q, k1.data(), (int)k1.size(), m.ec(), m.scratch());
                EXPECT_TRUE(m.same(R, *want));
                EXPECT_EQ(R->flags, 2);
                EXPECT_TRUE(m.poolsClean());
            }
        }
    }
}

/* k = 0, 1, 2, n - 1 and n on every walk; u1 = 0 in the joint product. */
TEST(EcMul, SmallScalarsAndTheOrder)
{
    for (const char* name : {"secp256r1", "secp521r1", "tpmBN_p256p", "brainpoolP160r1", "bnTwist"}) {
        SCOPED_TRACE(name);
        MulCurve m(name);
        const int n = m.n();
        auto G = m.G(), Q = m.Q();
        Point P(n), R(n), S(n);
        const MulRow& g = mulRow(name, "G");
        Elem gx(m.cf.f(), g.x), gy(m.cf.f(), g.y);
        setJacobian(P, gx.data(), gy.data(), std::string(name) == "bnTwist" ? "5 7" : "1234567", m.c);
        const Words zero(1, 0), one(1, 1), two(1, 2), nMinus1 = m.orderPlus(-1), order = m.order();
        const bool hasTable = baseTableOf(name) != nullptr;

        /* k = 0 and k = n: infinity on every walk */
        for (const Words* k : {&zero, &order}) {
            gfec_MulPoint(R, P, k->data(), (int)k->size(), m.ec(), m.scratch());
            EXPECT_TRUE(atInfinity(R));
            for (int table = 0; table <= (int)hasTable; table++) {
                m.bind(table);
                gfec_MulBasePoint(R, k->data(), (int)k->size(), m.ec(), m.scratch());
                EXPECT_TRUE(atInfinity(R)) << "table " << table;
                gfec_BasePointProduct(R, k->data(), (int)k->size(), P, zero.data(), 1, m.ec(), m.scratch());
                EXPECT_TRUE(atInfinity(R)) << "table " << table;
            }
        }
        /* k = 1: P's own words; the fixed-base walk gives (G.x, G.y, one) */
        gfec_MulPoint(R, P, one.data(), 1, m.ec(), m.scratch());
        EXPECT_EQ(R.raw(), P.raw());
        EXPECT_EQ(R->flags, 2);
        for (int table = 0; table <= (int)hasTable; table++) {
            m.bind(table);
            gfec_MulBasePoint(R, one.data(), 1, m.ec(), m.scratch());
            EXPECT_EQ(R.raw(), G->raw()) << "table " << table;
            EXPECT_EQ(R->flags, 2) << "table " << table;
        }
        /* k = 2 is the doubling; k = n - 1 the negation */
        gfec_MulPoint(R, P, two.data(), 1, m.ec(), m.scratch());
        gfec_DblPoint(S, P, m.ec());
        EXPECT_TRUE(m.same(R, S));
        gfec_MulPoint(R, P, nMinus1.data(), (int)nMinus1.size(), m.ec(), m.scratch());
        gfec_NegPoint(S, P, m.ec());
        EXPECT_TRUE(m.same(R, S));
        for (int table = 0; table <= (int)hasTable; table++) {
            m.bind(table);
            gfec_MulBasePoint(R, nMinus1.data(), (int)nMinus1.size(), m.ec(), m.scratch());
            EXPECT_TRUE(m.same(R, S)) << "table " << table;
            /* u1 = 0: u2*Q */
            const Words u2 = W(mulRow(name, "Q").k1);
            gfec_BasePointProduct(R, zero.data(), 1, *Q, u2.data(), (int)u2.size(), m.ec(), m.scratch());
            gfec_MulPoint(S, *Q, u2.data(), (int)u2.size(), m.ec(), m.scratch());
            EXPECT_TRUE(m.same(R, S)) << "table " << table;
            gfec_NegPoint(S, P, m.ec());
        }
        EXPECT_TRUE(m.poolsClean());
    }
}

/* For k = n - 2d (1 <= d <= 16) the last window's addition of the variable-base walk adds -d*G
 * to (n - d)*G = -d*G: a doubling. k = n - 18 on P-521 and k = n - 6 on SM2 are such scalars (their
 * last signed digits are -9 and -3); the sweep covers every scalar within 33 of the order, whose
 * products must be -(n - k)*G, on both walks of k*G. */
TEST(EcMul, LastAdditionMeetsEqualOperands)
{
    for (const char* name : {"secp521r1", "tpmSM2_p256", "brainpoolP160r1"}) {
        SCOPED_TRACE(name);
        MulCurve m(name);
        const int n = m.n();
        auto G = m.G();
        Point R(n), S(n);
        const bool hasTable = baseTableOf(name) != nullptr;
        for (int d = 1; d <= 33; d++) {
            SCOPED_TRACE("n - " + std::to_string(d));
            const Words k = m.orderPlus(-d), small(1, (uint32_t)d);
            gfec_MulPoint(S, *G, small.data(), 1, m.ec(), m.scratch());
            gfec_NegPoint(S, S, m.ec());
            gfec_MulPoint(R, *G, k.data(), (int)k.size(), m.ec(), m.scratch());
            EXPECT_TRUE(m.same(R, S));
            if (hasTable) {
                m.bind(true);
                gfec_MulBasePoint(R, k.data(), (int)k.size(), m.ec(), m.scratch());
                EXPECT_TRUE(m.same(R, S)) << "table";
                m.bind(false);
            }
        }
        EXPECT_TRUE(m.poolsClean());
    }
}

/* With a cofactor other than 1, a point of small order meets equal operands in any window
 * (K*T = +-d*T whenever K = +-d modulo 3): k*T must still be (k mod 3)*T, and k*(G + T) must be
 * k*G + (k mod 3)*T. */
TEST(EcMul, SmallOrderPointsOnACurveWithACofactor)
{
    MulCurve m("toy18");
    const int n = m.n();
    auto G = m.G();
    auto T = m.affine(mulRow("toy18", "T").x, mulRow("toy18", "T").y);
    Point negT(n), M(n), R(n), S(n), kT(n);
    gfec_NegPoint(negT, *T, m.ec());
    gfec_AddPoint(M, *G, *T, m.ec());
    uint32_t k = 0;
    for (int i = 0; i < 300; i++, k = k * 2654435761u + 12345u) {
        k %= 0x1561f + 1;
        SCOPED_TRACE(k);
        gfec_MulPoint(R, *T, &k, 1, m.ec(), m.scratch());
        if (k % 3 == 0)
            EXPECT_TRUE(atInfinity(R));
        else
            EXPECT_TRUE(m.same(R, k % 3 == 1 ? *T : negT));
        gfec_MulPoint(R, M, &k, 1, m.ec(), m.scratch());
        gfec_MulPoint(S, *G, &k, 1, m.ec(), m.scratch());
        if (k % 3)
            gfec_AddPoint(S, S, k % 3 == 1 ? *T : negT, m.ec());
        EXPECT_TRUE(m.same(R, S));
    }
    EXPECT_TRUE(m.c.poolsAtRest()); /* the additions above leave their slots */
}

/* A point T of order 3 off P-256 (of y^2 = x^3 - 3x + b' for another b'), which the setters take
 * without a curve test. The formulas never read b, so the complete addition gives N*T on T's own
 * curve: (N mod 3)*T, that is infinity, T or -T, for every N up to the order, through both
 * exports of k*P, with and without the base-point table bound; and N*G through the public key
 * once T is the subgroup's G, which the subgroup setter takes unchecked too. */
TEST(EcMul, PointOffACurveOfCofactorOne)
{
    MulCurve m("secp256r1");
    const MulRow& off = mulRow("secp256r1", "offT");
    int size = 0;
    ASSERT_EQ(qelsECCPGetSize(256, &size), qelStsNoErr);
    std::vector<uint32_t> eccpMem((size_t)size / 4 + 1);
    _cpGFpEC* eccp = (_cpGFpEC*)eccpMem.data();
    ASSERT_EQ(qelsECCPInit(256, eccp), qelStsNoErr);
    ASSERT_EQ(qelsECCPSetStd256r1(eccp), qelStsNoErr);

    const struct {
        const char* what;
        Words N;
    } scalars[] = {
        {"n", m.order()},
        {"n - 1", m.orderPlus(-1)},
        {"n - 2", m.orderPlus(-2)},
        {"n - 3", m.orderPlus(-3)},
        {"n - 5", m.orderPlus(-5)},
        {"random, 0 mod 3", W("9b7b3ae681e74ef5e8e25d940ed904759531985d5d9dc9f81818e811892f902b")},
        {"random, 1 mod 3", W("b0859923605ed4e7b57fb17799a0b49054e6962ed8932449bb5621728fa0f044")},
        {"random, 2 mod 3", W("b5a659214a23d5962217beaddbc496cb8e81973e0becd7b03898d190f9ebdacc")},
    };
    /* way 0: qelsGFpECMulPoint, 1: qelsECCPMulPointScalar, each without and with the table; 2: the
     * public key N*G with G = T (N below the order) */
    for (int way = 0; way <= 2; way++) {
        _cpGFpEC* ctx = way == 1 ? eccp : m.c.ctx();
        ApiPoint T(ctx), negT(ctx), R(ctx);
        if (way == 1) {
            bntest::BigNum x(9, off.x), y(9, off.y);
            ASSERT_EQ(qelsECCPSetPoint(x.ptr(), y.ptr(), T, ctx), qelStsNoErr);
        } else {
            Elem x(m.cf.f(), off.x), y(m.cf.f(), off.y);
            ASSERT_EQ(qelsGFpECSetPoint(x, y, T, ctx), qelStsNoErr);
            if (way == 2) {
                auto order = CurveWithG::bn(H(m.order())), one = CurveWithG::bn("1");
                ASSERT_EQ(qelsGFpECSetSubgroup(x, y, order->ptr(), one->ptr(), ctx), qelStsNoErr);
            }
        }
        ASSERT_EQ(verdictOf(T, ctx), qelECCResult_InvalidPoint);
        ASSERT_EQ(qelsGFpECNegPoint(T, negT, ctx), qelStsNoErr);
        std::vector<uint8_t> scratch = scratchFor(ctx);
        for (int table = 0; table <= (way < 2); table++) {
            if (table) {
                ASSERT_EQ(way ? qelsECCPBindGxyTblStd256r1(ctx) : qelsGFpECBindGxyTblStd256r1(ctx), qelStsNoErr);
            }
            for (const auto& k : scalars) {
                SCOPED_TRACE(std::string(way == 0 ? "qelsGFpECMulPoint" : way == 1 ? "qelsECCPMulPointScalar"
                                                                                   : "qelsGFpECPublicKey") +
                             ", N = " + k.what + (table ? ", table" : ""));
                auto N = CurveWithG::bn(H(k.N));
                if (way == 2 && k.N == m.order())
                    continue;
                ASSERT_EQ(way == 0   ? qelsGFpECMulPoint(T, N->ptr(), R, ctx, scratch.data())
                          : way == 1 ? qelsECCPMulPointScalar(T, N->ptr(), R, ctx)
                                     : qelsGFpECPublicKey(N->ptr(), R, ctx, scratch.data()),
                          qelStsNoErr);
                uint64_t mod3 = 0; /* 2^32 = 1 mod 3 */
                for (uint32_t w : k.N)
                    mod3 += w % 3;
                switch (mod3 % 3) {
                case 0: EXPECT_EQ(verdictOf(R, ctx), qelECCResult_PointAtInfinity); break;
                case 1: EXPECT_EQ(affineHex(R, ctx), affineHex(T, ctx)); break;
                default: EXPECT_EQ(affineHex(R, ctx), affineHex(negT, ctx)); break;
                }
            }
        }
    }
    EXPECT_TRUE(m.poolsClean());
}

}  // namespace
