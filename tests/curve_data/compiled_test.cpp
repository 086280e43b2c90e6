/* The standard curves' constant data as the library build compiles them: the shapes of the
 * parameter arrays and base-point tables, the tables' alignment, and their values read through
 * the library's own Montgomery arithmetic (G on its curve, every table entry on the curve, the
 * first entry G in the field's Montgomery form). */
#include <gtest/gtest.h>
#include "curves.h"
#include "ecc/data/precomputed_tables.h"
#include "modular/mod_engine.h"

namespace {

using namespace curvetest;

struct TableRow {
    const char* array;
    const char* curve;
    const uint32_t* table;
    size_t size; /* bytes as declared */
    int w, slots, bytes;
};

#define TABLE(t, c, w, slots, bytes) {#t, #c, t, sizeof(t), w, slots, bytes}

/* The six base-point tables: window bits, slots, bytes. */
const TableRow kTables[] = {
    TABLE(ec_p192r1_precomputed, secp192r1, 7, 28, 86016),
    TABLE(ec_p224r1_precomputed, secp224r1, 7, 33, 118272),
    TABLE(ec_p256r1_precomputed, secp256r1, 7, 37, 151552),
    TABLE(ec_p384r1_precomputed, secp384r1, 5, 77, 118272),
    TABLE(ec_p521r1_precomputed, secp521r1, 5, 105, 228480),
    TABLE(precomputed_ec_sm2, tpmSM2_p256, 7, 37, 151552),
};
#undef TABLE

int bitLength(const uint32_t* a, int n)
{
    while (n > 0 && a[n - 1] == 0)
        n--;
    return n == 0 ? 0 : 32 * n - __builtin_clz(a[n - 1]);
}

/* a < b over n words. */
bool below(const uint32_t* a, const uint32_t* b, int n)
{
    for (int i = n - 1; i >= 0; i--)
        if (a[i] != b[i])
            return a[i] < b[i];
    return false;
}

/* A GF(p) engine over a curve's prime in its own memory, with the curve's a and b in
 * Montgomery form, and the curve equation on Montgomery-form coordinates. */
class Field {
public:
    explicit Field(const CurveRow& c) : n_(c.pWords)
    {
        int size = 0;
        EXPECT_EQ(gsModEngineGetSize(c.pBits, 4, &size), qelStsNoErr);
        mem_.assign((size_t)size / 4 + 1, 0);
        e_ = (gsModEngine*)mem_.data();
        EXPECT_EQ(gsModEngineInit(e_, c.p, c.pBits, 4, gsArithGFp()), qelStsNoErr);
        EXPECT_EQ(e_->modLen, n_);
        a_ = encode(c.a, c.coefWords);
        b_ = encode(c.b, c.coefWords);
    }
    int n() const { return n_; }
    /* Montgomery form of a plain value of `words` words (zero-extended). */
    Words encode(const uint32_t* v, int words)
    {
        Words plain = widen(v, words, n_), r(n_);
        gs_mont_encode(r.data(), plain.data(), e_);
        return r;
    }
    /* y^2 = x^3 + a*x + b for x, y in Montgomery form. */
    bool onCurve(const uint32_t* x, const uint32_t* y)
    {
        Words lhs(n_), rhs(n_), t(n_);
        gs_mont_sqr(lhs.data(), y, e_);
        gs_mont_sqr(rhs.data(), x, e_);
        gs_mont_add(rhs.data(), rhs.data(), a_.data(), e_);
        gs_mont_mul(rhs.data(), rhs.data(), x, e_);
        gs_mont_add(rhs.data(), rhs.data(), b_.data(), e_);
        return lhs == rhs;
    }
    const uint32_t* modulus() const { return e_->pModulus; }

private:
    int n_;
    std::vector<uint32_t> mem_;
    gsModEngine* e_;
    Words a_, b_;
};

TEST(CurveData, ParameterSetsHaveTheirShapesAndGOnTheCurve)
{
    for (const CurveRow& c : curves()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.pSize, 4u * c.pWords);
        EXPECT_EQ(c.aSize, 4u * c.coefWords);
        EXPECT_EQ(c.bSize, 4u * c.coefWords);
        EXPECT_EQ(c.gxSize, 4u * c.coefWords);
        EXPECT_EQ(c.gySize, 4u * c.coefWords);
        EXPECT_EQ(c.rSize, 4u * c.rWords);
        EXPECT_EQ(c.hSize, 4u);
        EXPECT_EQ(bitLength(c.p, c.pWords), c.pBits);
        EXPECT_EQ(c.p[0] & 1, 1u);
        EXPECT_NE(c.r[c.rWords - 1], 0u) << "the order's top word is zero";
        EXPECT_EQ(c.h[0], c.cofactor);
        Field f(c);
        for (const uint32_t* v : {c.a, c.b, c.gx, c.gy})
            EXPECT_TRUE(below(widen(v, c.coefWords, c.pWords).data(), c.p, c.pWords));
        Words x = f.encode(c.gx, c.coefWords), y = f.encode(c.gy, c.coefWords);
        EXPECT_TRUE(f.onCurve(x.data(), y.data()));
        y[0] ^= 1;
        EXPECT_FALSE(f.onCurve(x.data(), y.data()));
    }
}

TEST(CurveData, TablesHaveTheirSizesAndAlignment)
{
    size_t total = 0;
    for (const TableRow& t : kTables) {
        SCOPED_TRACE(t.array);
        const CurveRow& c = curve(t.curve);
        EXPECT_EQ(t.size, (size_t)t.bytes);
        EXPECT_EQ(t.slots, 1 + bitLength(c.r, c.rWords) / t.w);
        EXPECT_EQ(t.bytes, t.slots * (1 << (t.w - 1)) * 2 * c.pWords * 4);
        EXPECT_EQ((uintptr_t)t.table % 64, 0u);
        total += t.size;
    }
    EXPECT_EQ(total, 854144u);
}

TEST(CurveData, TablesHoldAffinePointsInMontgomeryFormStartingWithG)
{
    for (const TableRow& t : kTables) {
        SCOPED_TRACE(t.array);
        const CurveRow& c = curve(t.curve);
        Field f(c);
        const int n = f.n(), entries = t.slots << (t.w - 1);
        EXPECT_EQ(Words(t.table, t.table + n), f.encode(c.gx, c.coefWords));
        EXPECT_EQ(Words(t.table + n, t.table + 2 * n), f.encode(c.gy, c.coefWords));
        int bad = 0;
        for (int k = 0; k < entries; k++) {
            const uint32_t* x = t.table + (size_t)k * 2 * n;
            if (!below(x, f.modulus(), n) || !below(x + n, f.modulus(), n) || !f.onCurve(x, x + n))
                bad++;
        }
        EXPECT_EQ(bad, 0) << "entries off the curve or not below p";
    }
}

}  // namespace
