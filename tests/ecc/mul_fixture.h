/* Helpers of the scalar-multiplication tests: the reference multiples of gen_vectors.py, a curve
 * with the vectors' base point as its subgroup, its base-point table and a scratch. */
#ifndef QEL_TEST_ECC_MUL_FIXTURE_H
#define QEL_TEST_ECC_MUL_FIXTURE_H

#include "ecc_fixture.h"

namespace ecctest {

/* { curve, op, k1, k2, x, y }: op "G" (the base point, k1 its order), "Q" (k1*G), "kG", "kQ",
 * "prod" (k1*G + k2*Q); hex, plain coordinates. */
struct MulRow {
    const char *curve, *op, *k1, *k2, *x, *y;
};

inline const std::vector<MulRow>& mulRows()
{
    static const std::vector<MulRow> rows = {
#include "vectors.inc"
    };
    return rows;
}

inline const MulRow& mulRow(const std::string& curve, const std::string& op)
{
    for (const MulRow& r : mulRows())
        if (curve == r.curve && op == r.op)
            return r;
    ADD_FAILURE() << "no row " << op << " of " << curve;
    return mulRows()[0];
}

/* The base-point table of a curve, or null. */
inline const cpPrecompBaseTable* baseTableOf(const std::string& curve)
{
    if (curve == "secp192r1") return gfpec_precom_nistP192r1_fun();
    if (curve == "secp224r1") return gfpec_precom_nistP224r1_fun();
    if (curve == "secp256r1") return gfpec_precom_nistP256r1_fun();
    if (curve == "secp384r1") return gfpec_precom_nistP384r1_fun();
    if (curve == "secp521r1") return gfpec_precom_nistP521r1_fun();
    if (curve == "tpmSM2_p256") return gfpec_precom_sm2_fun();
    return nullptr;
}

/* A curve whose subgroup is the vectors' base point (with the curve's cofactor), with a scratch
 * for two tables that starts off a 64-byte boundary. */
class MulCurve : public CurveWithG {
public:
    explicit MulCurve(const std::string& name) : CurveWithG(name), name_(name)
    {
        const MulRow& g = mulRow(name, "G");
        Elem x(cf.f(), g.x), y(cf.f(), g.y);
        auto r = bn(g.k1), h = bn(s.cofactor);
        EXPECT_EQ(qelsGFpECSetSubgroup(x, y, r->ptr(), h->ptr(), c.ctx()), qelStsNoErr);
        /* the order engine's set-up works in its pool: start from zeros to see what the walks
         * leave there */
        gsModEngine* oe = c.ec()->pOrderEngine;
        std::memset(oe->pPool, 0, 4 * (size_t)oe->poolLen * oe->peLen);
        order_ = W(g.k1);
        order_.resize(c.ec()->pOrderEngine->modLen, 0);
        int size = 0;
        EXPECT_EQ(qelsGFpECScratchBufferSize(2, c.ctx(), &size), qelStsNoErr);
        scratch_.assign((size_t)size + 64, 0);
    }
    const std::string& name() const { return name_; }
    _cpGFpEC* ec() { return c.ec(); }
    uint8_t* scratch() { return scratch_.data() + 64 - ((uintptr_t)scratch_.data() % 64) + 8; }
    const Words& order() const { return order_; }
    /* n + d (d may be negative), orderLen words. */
    Words orderPlus(int d) const
    {
        Words k = order_;
        int64_t carry = d;
        for (uint32_t& w : k) {
            const int64_t v = (int64_t)w + carry;
            w = (uint32_t)v;
            carry = v >> 32;
        }
        return k;
    }
    /* An affine point of plain hex coordinates (flags 3). */
    std::unique_ptr<Point> affine(const std::string& x, const std::string& y)
    {
        std::unique_ptr<Point> P(new Point(n()));
        Elem ex(cf.f(), x), ey(cf.f(), y);
        setAffine(*P, ex.data(), ey.data(), c);
        return P;
    }
    std::unique_ptr<Point> G() { return affine(mulRow(name_, "G").x, mulRow(name_, "G").y); }
    std::unique_ptr<Point> Q() { return affine(mulRow(name_, "Q").x, mulRow(name_, "Q").y); }
    void bind(bool table) { ec()->pBaseTable = table ? baseTableOf(name_) : nullptr; }
    bool same(Point& A, Point& B) { return gfec_ComparePoint(A, B, ec()) == 1; }
    /* Every pool back at its level, and what the walks left in the point pool and the order
     * engine's pool cleared. */
    bool poolsClean()
    {
        _cpGFpEC* e = ec();
        const uint32_t* pool = gfecPoolBase(e);
        const gsModEngine* oe = e->pOrderEngine;
        return c.poolsAtRest() && gsIsZeroWords(pool, GFEC_POOL_POINTS * e->pointLen) &&
               gsIsZeroWords(oe->pPool, oe->poolLen * oe->peLen);
    }

private:
    std::string name_;
    Words order_;
    std::vector<uint8_t> scratch_;
};

inline bool atInfinity(Point& R) { return R->flags == 0 && gsIsZeroWords(R.Z(), R->elemLen); }

}  // namespace ecctest

#endif
