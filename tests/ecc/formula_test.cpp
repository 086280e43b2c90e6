/* The point formulas on P-256 (a = -3), the BN curve (a = 0) and brainpoolP160r1 (any a): the
 * doubling against Python's 2G, the full addition's equal, opposite and infinite operands (the
 * branch and the masked form alike), the mixed addition's infinity encodings, and doubling a
 * point with y = 0. */
#include "mul_fixture.h"
#include "ecc/gfpec_formulas.h"

using namespace ecctest;

namespace {

TEST(EcFormulas, DoublingAndFullAddition)
{
    for (const char* name : {"secp256r1", "tpmBN_p256p", "brainpoolP160r1"}) {
        SCOPED_TRACE(name);
        MulCurve m(name);
        const int n = m.n();
        _cpGFpEC* ec = m.ec();
        auto G = m.G(), Q = m.Q();
        const MulRow& two = mulRow(name, "kG"); /* the first kG row is 2G */
        ASSERT_EQ(std::string(two.k1), "2");
        auto G2 = m.affine(two.x, two.y);
        Point J(n), R(n), S(n), O(n), negJ(n);
        Elem gx(m.cf.f(), mulRow(name, "G").x), gy(m.cf.f(), mulRow(name, "G").y);
        setJacobian(J, gx.data(), gy.data(), "abcdef", m.c);
        gfec_NegPoint(negJ, J, ec);

        gfec_DblPoint(R, J, ec);
        EXPECT_TRUE(m.same(R, *G2));
        EXPECT_EQ(R->flags, 2);
        Point inPlace(n); /* the doubling in place */
        std::memcpy(inPlace.X(), J.X(), 4 * 3 * (size_t)n);
        gfec_DblPoint(inPlace, inPlace, ec);
        EXPECT_EQ(inPlace.raw(), R.raw());

        for (gfecEqualCase mode : {gfecEqualBranch, gfecEqualMasked}) {
            SCOPED_TRACE(mode == gfecEqualBranch ? "branch" : "masked");
            /* P + P is 2P; P + (-P) all zeros; P + O and O + P the other's words */
            gfecPointAdd(S.X(), J.X(), G->X(), ec, mode);
            EXPECT_EQ(S.raw(), R.raw()) << "the doubling of the first operand";
            gfecPointAdd(S.X(), J.X(), negJ.X(), ec, mode);
            EXPECT_EQ(S.raw(), H(Words(3 * n, 0)));
            gfecPointAdd(S.X(), J.X(), O.X(), ec, mode);
            EXPECT_EQ(S.raw(), J.raw());
            gfecPointAdd(S.X(), O.X(), J.X(), ec, mode);
            EXPECT_EQ(S.raw(), J.raw());
            gfecPointAdd(S.X(), O.X(), O.X(), ec, mode);
            EXPECT_EQ(S.raw(), H(Words(3 * n, 0)));
            /* distinct points: G + Q against Q + G, and the output as an operand */
            gfecPointAdd(S.X(), J.X(), Q->X(), ec, mode);
            S->flags = 2;
            Point T(n);
            std::memcpy(T.X(), Q->X(), 4 * 3 * (size_t)n);
            gfecPointAdd(T.X(), T.X(), J.X(), ec, mode);
            T->flags = 2;
            EXPECT_TRUE(m.same(S, T));
        }
        gfec_AddPoint(S, J, negJ, ec);
        EXPECT_EQ(S->flags, 0);
        gfec_AddPoint(S, J, J, ec);
        EXPECT_EQ(S.raw(), R.raw());
        EXPECT_EQ(S->flags, 2);
        EXPECT_TRUE(m.c.poolsAtRest());
    }
}

TEST(EcFormulas, MixedAdditionInfinityEncodings)
{
    MulCurve m("secp256r1");
    const int n = m.n();
    _cpGFpEC* ec = m.ec();
    auto G = m.G(), Q = m.Q();
    Point J(n), R(n), S(n);
    Elem qx(m.cf.f(), mulRow("secp256r1", "Q").x), qy(m.cf.f(), mulRow("secp256r1", "Q").y);
    setJacobian(J, qx.data(), qy.data(), "1234", m.c);
    const Words zeros(2 * n, 0);
    Words gxy(G->X(), G->X() + 2 * n);

    /* P + A against the full addition */
    gfec_affine_point_add(R.X(), J.X(), gxy.data(), ec);
    gfec_point_add(S.X(), J.X(), G->X(), ec);
    R->flags = S->flags = 2;
    EXPECT_TRUE(m.same(R, S));
    /* A = (0, 0) leaves P's words; P with X = Y = 0 (any Z) gives (x, y, one); both give zeros */
    gfec_affine_point_add(R.X(), J.X(), zeros.data(), ec);
    EXPECT_EQ(R.raw(), J.raw());
    Point Pinf(n);
    std::memcpy(Pinf.Z(), J.Z(), 4 * (size_t)n);
    gfec_affine_point_add(R.X(), Pinf.X(), gxy.data(), ec);
    EXPECT_EQ(R.raw(), G->raw());
    gfec_affine_point_add(R.X(), Pinf.X(), zeros.data(), ec);
    EXPECT_EQ(R.raw(), H(Words(3 * n, 0)));
    /* equal operands are not recognised: Z = 0 */
    gfec_affine_point_add(R.X(), G->X(), gxy.data(), ec);
    EXPECT_TRUE(gsIsZeroWords(R.Z(), n));
    (void)Q;
    EXPECT_TRUE(m.c.poolsAtRest());
}

/* y^2 = x^3 - 3x - 18 over P-256's field holds (3, 0), a point of order 2. */
TEST(EcFormulas, DoublingAPointWithYZeroGivesInfinity)
{
    CurveField cf("secp256r1");
    Field& f = cf.f();
    const std::string p = H(f.engine()->pModulus, f.n());
    auto minus = [&](uint32_t v) {
        Words w = W(p);
        w[0] -= v; /* p's low word is far above 18 */
        return H(w);
    };
    Curve c(f, minus(3), minus(18));
    ASSERT_EQ(c.status(), qelStsNoErr);
    Elem x(f, "3"), y(f, "0");
    Point P(f.n()), R(f.n());
    setAffine(P, x.data(), y.data(), c);
    ASSERT_EQ(P->flags, 3);
    ASSERT_EQ(gfec_IsPointOnCurve(P, c.ec()), 1);
    gfec_DblPoint(R, P, c.ec());
    EXPECT_EQ(R->flags, 0);
    EXPECT_TRUE(gsIsZeroWords(R.Z(), f.n()));
}

}  // namespace
