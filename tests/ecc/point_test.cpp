/* Point-level operations on base points of P-256, P-521, SM2, the BN curve and the BN twist over
 * GF(q^2): the infinity encodings, affine and Jacobian forms of one point, reading back (also
 * over every kind of extension field), the point of an abscissa, negation and the curve
 * equation; every pool back where it was. */
#include "ecc_fixture.h"

using namespace ecctest;

/* The fields of the extension-field model (tests/gfpx), which its Fields builds. */
namespace gfpxtest {
static const std::vector<FieldSpec> kFields = {
#define GFPX_FIELDS
#include "gfpx/vectors.inc"
#undef GFPX_FIELDS
};
const std::vector<FieldSpec>& fieldSpecs() { return kFields; }
}  // namespace gfpxtest

namespace {

const char* const kCurves[] = {"secp256r1", "secp521r1", "tpmSM2_p256", "tpmBN_p256p", "bnTwist"};

/* A curve with its base point as elements. */
TEST(EcPoint, AffineAndJacobianFormsOfOnePoint)
{
    for (const char* name : kCurves) {
        SCOPED_TRACE(name);
        CurveWithG t(name);
        const int n = t.n();
        Point A(n), J(n), K(n), O(n);
        setAffine(A, t.gx.data(), t.gy.data(), t.c);
        ASSERT_EQ(A->flags, 3);
        setJacobian(J, t.gx.data(), t.gy.data(), name == std::string("bnTwist") ? "1234 5678" : "1234", t.c);
        setJacobian(K, t.gx.data(), t.gy.data(), name == std::string("bnTwist") ? "99 1" : "abcdef01", t.c);

        EXPECT_EQ(gfec_IsPointOnCurve(A, t.c.ec()), 1);
        EXPECT_EQ(gfec_IsPointOnCurve(J, t.c.ec()), 1);
        EXPECT_EQ(gfec_IsPointOnCurve(O, t.c.ec()), 0) << "infinity";
        EXPECT_EQ(gfec_ComparePoint(A, J, t.c.ec()), 1);
        EXPECT_EQ(gfec_ComparePoint(J, A, t.c.ec()), 1);
        EXPECT_EQ(gfec_ComparePoint(J, K, t.c.ec()), 1);
        EXPECT_EQ(gfec_ComparePoint(O, O, t.c.ec()), 1);
        EXPECT_EQ(gfec_ComparePoint(O, J, t.c.ec()), 0);
        EXPECT_EQ(gfec_ComparePoint(A, O, t.c.ec()), 0);

        /* reading back the Jacobian form gives the affine coordinates, each output alone too */
        Elem x(t.cf.f()), y(t.cf.f());
        EXPECT_EQ(gfec_GetPoint(x.data(), y.data(), J, t.c.ec()), 1);
        EXPECT_EQ(x.raw(), t.gx.raw());
        EXPECT_EQ(y.raw(), t.gy.raw());
        Elem y2(t.cf.f());
        EXPECT_EQ(gfec_GetPoint(nullptr, y2.data(), K, t.c.ec()), 1);
        EXPECT_EQ(y2.raw(), t.gy.raw());
        EXPECT_EQ(gfec_GetPoint(x.data(), y.data(), O, t.c.ec()), 0);
        EXPECT_EQ(x.raw(), H(Words(n, 0)));
        EXPECT_EQ(y.raw(), H(Words(n, 0)));

        /* a changed Y is off the curve and a different point, in either form */
        t.cf.f().engine()->method->add(J.Y(), J.Y(), J.Z(), t.cf.f().engine());
        EXPECT_EQ(gfec_IsPointOnCurve(J, t.c.ec()), 0);
        EXPECT_EQ(gfec_ComparePoint(A, J, t.c.ec()), 0);
        EXPECT_EQ(gfec_ComparePoint(K, J, t.c.ec()), 0);
        A.Y()[0] ^= 1;
        EXPECT_EQ(gfec_IsPointOnCurve(A, t.c.ec()), 0);
        EXPECT_TRUE(t.c.poolsAtRest());
    }
}

TEST(EcPoint, NegationChangesOnlyY)
{
    for (const char* name : kCurves) {
        SCOPED_TRACE(name);
        CurveWithG t(name);
        const int n = t.n();
        Point P(n), R(n), O(n), RO(n);
        setJacobian(P, t.gx.data(), t.gy.data(), "77", t.c);
        const std::string before = P.raw();
        gfec_NegPoint(R, P, t.c.ec());
        EXPECT_EQ(P.raw(), before);
        EXPECT_EQ(R->flags, P->flags);
        EXPECT_EQ(gfec_IsPointOnCurve(R, t.c.ec()), 1);
        EXPECT_EQ(gfec_ComparePoint(R, P, t.c.ec()), 0);
        gfec_NegPoint(P, P, t.c.ec());
        EXPECT_EQ(P.raw(), R.raw());
        EXPECT_EQ(H(P.X(), n), before.substr(before.size() - 8 * n)) << "X kept";
        gfec_NegPoint(P, P, t.c.ec());
        EXPECT_EQ(P.raw(), before);
        gfec_NegPoint(RO, O, t.c.ec());
        EXPECT_EQ(RO->flags, 0);
        EXPECT_EQ(RO.raw(), H(Words(3 * n, 0)));
        EXPECT_TRUE(t.c.poolsAtRest());
    }
}

/* (0, 0) is infinity where b != 0 and a point where b = 0; (0, one) is then infinity. */
TEST(EcPoint, InfinityEncodings)
{
    CurveField cf("secp256r1");
    Field& f = cf.f();
    const int n = f.n();
    Elem zero(f, "0"), one(f, "1");
    struct Row {
        const char* b;
        Elem* y;
        int finite;
    };
    for (const Row& r : {Row{"7", &zero, 0}, Row{"7", &one, 1}, Row{"0", &zero, 1}, Row{"0", &one, 0}}) {
        SCOPED_TRACE(std::string("b=") + r.b + (r.y == &one ? " y=1" : " y=0"));
        Curve c(f, "3", r.b);
        Point P(n);
        std::memset(P->pData, 0x5A, 12 * (size_t)n);
        EXPECT_EQ(gfec_SetPoint(P->pData, zero.data(), r.y->data(), c.ec()), r.finite);
        const std::string expected = r.finite ? one.raw() + r.y->raw() + zero.raw() : H(Words(3 * n, 0));
        EXPECT_EQ(P.raw(), expected);
        EXPECT_TRUE(c.poolsAtRest());
    }
}

TEST(EcPoint, PointOfAnAbscissa)
{
    for (const char* name : {"secp256r1", "secp521r1", "tpmSM2_p256", "tpmBN_p256p"}) {
        SCOPED_TRACE(name);
        CurveWithG t(name);
        const int n = t.n();
        Point P(n), G(n);
        setAffine(G, t.gx.data(), t.gy.data(), t.c);
        ASSERT_EQ(gfec_MakePoint(P, t.gx.data(), t.c.ec()), 1);
        EXPECT_EQ(P->flags, 3);
        EXPECT_EQ(gfec_IsPointOnCurve(P, t.c.ec()), 1);
        Point N(n);
        gfec_NegPoint(N, G, t.c.ec());
        EXPECT_TRUE(gfec_ComparePoint(P, G, t.c.ec()) || gfec_ComparePoint(P, N, t.c.ec()));
        EXPECT_TRUE(t.c.poolsAtRest());
    }
    /* x = 1 on P-256: 1 - 3 + b is not a square (found offline) */
    CurveWithG t("secp256r1");
    Point P(t.n());
    Elem x(t.cf.f(), "1");
    std::memset(P->pData, 0x5A, 12 * (size_t)t.n());
    EXPECT_EQ(gfec_MakePoint(P, x.data(), t.c.ec()), 0);
    EXPECT_EQ(P->flags, 0);
    EXPECT_EQ(P.raw(), H(Words(3 * t.n(), 0)));
    EXPECT_TRUE(t.c.poolsAtRest());
}

/* A field of the model's table by name. */
int modelField(const std::string& name)
{
    const std::vector<gfpxtest::FieldSpec>& all = gfpxtest::fieldSpecs();
    for (size_t i = 0; i < all.size(); i++)
        if (name == all[i].name)
            return (int)i;
    ADD_FAILURE() << "no field " << name;
    return 0;
}

/* A reduced element from a seed: root values below 2^(32 rLen - 3), Montgomery form. */
void pseudoElement(uint32_t* out, Field& f, uint32_t seed)
{
    const int n = f.n(), r = f.rootLen();
    Words plain((size_t)n);
    for (int i = 0; i < n; i++)
        plain[(size_t)i] = (seed = seed * 2654435761u + 12345u) >> (i % r == r - 1 ? 3 : 0);
    ASSERT_NE(cpGFpxSet(out, plain.data(), n, f.engine()), nullptr);
}

/* Every element of every pool of the field's tower that is not taken is zero. */
bool freePoolsWiped(Field& f)
{
    for (gsModEngine* e = f.engine(); e; e = e->pParent)
        for (size_t i = (size_t)e->poolUsed * e->peLen; i < (size_t)e->poolLen * e->peLen; i++)
            if (e->pPool[i])
                return false;
    return true;
}

/* The affine form of (X, Y, Z) is (X/Z^2, Y/Z^3), against the field's (Euclidean) inverse, over a
 * prime field and over extensions of every kernel family and tower level; a Z of 0 gives (0, 0)
 * over each. Nothing of Z^-1 stays in the pools. */
TEST(EcPoint, AffineConversionOverEveryField)
{
    gfpxtest::Fields model;
    CurveField p256("secp256r1");
    std::vector<Field*> fields = {&p256.f()};
    for (const char* name : {"p32^3 binomial", "p64^2 binomial", "p64^5 binomial", "p64^4 general", "p32^2^2 tower",
                             "q^2", "q^6", "q^12"})
        fields.push_back(&model.at(modelField(name)));
    for (Field* f : fields) {
        gsModEngine* e = f->engine();
        const int n = f->n();
        SCOPED_TRACE(n);
        Curve c(*f, "0", "1");
        Point J(n);
        Elem x(*f), y(*f), inv(*f), t(*f), want(*f);
        for (uint32_t k = 0; k < 3; k++) {
            pseudoElement(J.X(), *f, 3 * k + 1);
            pseudoElement(J.Y(), *f, 3 * k + 2);
            pseudoElement(J.Z(), *f, 3 * k + 3);
            if (k == 2)
                std::memset(J.Z(), 0, 4 * (size_t)n);
            J->flags = ecPointFlagFinite;
            ASSERT_EQ(gfec_GetPoint(x.data(), y.data(), J, c.ec()), 1);
            EXPECT_TRUE(freePoolsWiped(*f)) << k;
            EXPECT_TRUE(c.poolsAtRest()) << k;
            if (k == 2) {
                EXPECT_EQ(x.raw(), H(Words((size_t)n, 0)));
                EXPECT_EQ(y.raw(), H(Words((size_t)n, 0)));
                continue;
            }
            ASSERT_NE(cpGFpxInv(inv.data(), J.Z(), e), nullptr);
            e->method->sqr(t.data(), inv.data(), e);
            e->method->mul(want.data(), J.X(), t.data(), e);
            EXPECT_EQ(x.raw(), want.raw()) << k;
            e->method->mul(t.data(), t.data(), inv.data(), e);
            e->method->mul(want.data(), J.Y(), t.data(), e);
            EXPECT_EQ(y.raw(), want.raw()) << k;
        }
    }
}

}  // namespace
