/* Products, squares, inverses and powers in every field of the model's table, through the
 * element exports, with every kernel that serves the field's modulus: the dedicated binomial
 * kernels, the any-degree one, the general one and the tower records where they read the
 * stored coefficient. Results in place equal results into separate memory, and every engine of
 * the tower has its pool back at rest after each call. The constant-time inverse gives the
 * model's inverses too. */
#include <gtest/gtest.h>
#include "gfpx_fixture.h"

namespace gfpxtest {

static const std::vector<FieldSpec> kFields = {
#define GFPX_FIELDS
#include "vectors.inc"
#undef GFPX_FIELDS
};
static const std::vector<CaseSpec> kCases = {
#define GFPX_CASES
#include "vectors.inc"
#undef GFPX_CASES
};
const std::vector<FieldSpec>& fieldSpecs() { return kFields; }
const std::vector<CaseSpec>& caseSpecs() { return kCases; }

/* The records that must give the model's results for a field: its own, and for a binomial
 * modulus the any-degree and general kernels, the dedicated kernel of its degree, and the tower
 * record of its degree where the total degree makes it read the stored g_0. */
static std::vector<std::string> methodsFor(Fields& fields, int index)
{
    const FieldSpec& s = kFields[(size_t)index];
    std::vector<std::string> out = {s.method};
    if (std::string(s.method) == "com")
        return out;
    out.push_back("binom");
    out.push_back("com");
    const int D = gfpTotalDegree(fields.at(index).engine());
    if (s.degree == 2 || s.degree == 3) {
        const std::string k = s.degree == 2 ? "binom2" : "binom3";
        out.push_back(k);
        if (D != 2 && D != 6 && D != 12)
            out.push_back(k + "_nysa2");
    }
    return out;
}

static void runCase(Fields& fields, const CaseSpec& c, const std::string& method)
{
    Field& f = fields.at(c.field, method);
    SCOPED_TRACE(std::string(kFields[(size_t)c.field].name) + " with " + method + ": " + c.op);
    const std::string op = c.op;
    Elem a(f, c.a), r(f);
    if (op == "mul" || op == "sqr") {
        const std::string want = hexOf(f, c.r);
        Elem b(f, op == "mul" ? c.b : c.a);
        ASSERT_EQ(qelsGFpMul(a, b, r, f.ctx()), qelStsNoErr);
        EXPECT_EQ(r.hex(), want);
        if (op == "sqr") {
            ASSERT_EQ(qelsGFpSqr(a, r, f.ctx()), qelStsNoErr);
            EXPECT_EQ(r.hex(), want);
            ASSERT_EQ(qelsGFpMul(b, b, b, f.ctx()), qelStsNoErr); /* R = A = B */
            EXPECT_EQ(b.hex(), want);
            ASSERT_EQ(qelsGFpSqr(a, a, f.ctx()), qelStsNoErr);
            EXPECT_EQ(a.hex(), want);
        } else {
            ASSERT_EQ(qelsGFpMul(a, b, b, f.ctx()), qelStsNoErr); /* R = B */
            EXPECT_EQ(b.hex(), want);
            ASSERT_EQ(qelsGFpMul(a, r, a, f.ctx()), qelStsNoErr); /* R = A: A * (A B) */
            Elem ab(f, c.r), a2(f);
            ASSERT_EQ(qelsGFpMul(ab, Elem(f, c.a), a2, f.ctx()), qelStsNoErr);
            EXPECT_EQ(a.hex(), a2.hex());
        }
    } else if (op == "inv") {
        if (!*c.r) { /* a factor of a reducible modulus: refused, R untouched */
            const std::string before = r.raw();
            EXPECT_EQ(qelsGFpInv(a, r, f.ctx()), qelStsBadArgErr);
            EXPECT_EQ(r.raw(), before);
        } else {
            ASSERT_EQ(qelsGFpInv(a, r, f.ctx()), qelStsNoErr);
            EXPECT_EQ(r.hex(), hexOf(f, c.r));
            ASSERT_EQ(qelsGFpInv(a, a, f.ctx()), qelStsNoErr);
            EXPECT_EQ(a.hex(), hexOf(f, c.r));
        }
    } else if (op == "exp") {
        const Words e = W(std::string((8 - strlen(c.b) % 8) % 8, '0') + c.b);
        bntest::BigNum exp((int)e.size() + 1);
        ASSERT_EQ(qelsSet_BN(qelBigNumPositive, (int)e.size(), e.data(), exp.ptr()), qelStsNoErr);
        const std::string want = hexOf(f, c.r);
        ASSERT_EQ(qelsGFpExp(a, exp.ptr(), r, f.ctx(), nullptr), qelStsNoErr);
        EXPECT_EQ(r.hex(), want);
        int size = 0;
        ASSERT_EQ(qelsGFpScratchBufferSize(1, 32 * (int)e.size(), f.ctx(), &size), qelStsNoErr);
        std::vector<uint8_t> scratch((size_t)size);
        ASSERT_EQ(qelsGFpExp(a, exp.ptr(), a, f.ctx(), scratch.data()), qelStsNoErr);
        EXPECT_EQ(a.hex(), want);
    }
    EXPECT_TRUE(f.poolsAtRest());
    EXPECT_TRUE(f.guardIntact());
}

TEST(GfpxVectors, EveryCaseWithEveryKernelOfItsModulus)
{
    Fields fields;
    for (const CaseSpec& c : kCases)
        for (const std::string& m : methodsFor(fields, c.field))
            runCase(fields, c, m);
}

/* The constant-time inverse, a power of A, in place, with the field's own kernels: one case of
 * every field (under the emulator, of every field of at most 32 words; GF(q^6) and GF(q^12)
 * meet it in the curve tests' affine conversion). */
TEST(GfpxVectors, ConstantTimeInverse)
{
    Fields fields;
    std::vector<bool> done(kFields.size(), false);
    for (const CaseSpec& c : kCases) {
        if (std::string(c.op) != "inv" || !*c.r || done[(size_t)c.field])
            continue;
        done[(size_t)c.field] = true;
        Field& f = fields.at(c.field);
#ifndef QEL_TEST_LARGE_SIZES
        if (f.n() > 32)
            continue;
#endif
        SCOPED_TRACE(kFields[(size_t)c.field].name);
        Elem a(f, c.a);
        cpGFpxInv_sscm(a.data(), a.data(), f.engine());
        EXPECT_EQ(a.hex(), hexOf(f, c.r));
        EXPECT_TRUE(f.poolsAtRest());
    }
}

}  // namespace gfpxtest
