/* Helpers of the curve tests: the curves the tests run on (standard parameter sets over their
 * prime fields, and the BN curve's sextic twist over GF(q^2)), curve contexts in test-owned
 * memory, point records and Jacobian forms of points. */
#ifndef QEL_TEST_ECC_FIXTURE_H
#define QEL_TEST_ECC_FIXTURE_H

#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "curve_data/curves.h"
#include "ecc/gfpec.h"
#include "gfpx/gfpx_fixture.h"

namespace ecctest {

using bntest::H;
using bntest::W;
using bntest::Words;
using gfpxtest::Elem;
using gfpxtest::Field;

/* One curve: its field and its parameters as root coefficients ("c0 c1 ..." in hex, plain). */
struct CurveSpec {
    std::string name;
    std::string a, b, gx, gy, order, cofactor;
};

inline std::string hexOf(const uint32_t* v, int words) { return H(v, words); }

/* A standard curve's parameters from the library's own arrays. */
inline CurveSpec standard(const std::string& name)
{
    const curvetest::CurveRow& c = curvetest::curve(name);
    auto hx = [&](const uint32_t* v, size_t bytes) { return H(v, (int)(bytes / 4)); };
    return {name, hx(c.a, c.aSize), hx(c.b, c.bSize), hx(c.gx, c.gxSize), hx(c.gy, c.gySize), hx(c.r, c.rSize),
            hx(c.h, c.hSize)};
}

/* The twist y^2 = x^3 + 3/xi of the BN curve over GF(q^2) = GF(q)[u]/(u^2 + 1), xi = 2 + u, with a
 * point found offline (Python: x = 1, y a square root of 1 + 3/xi) and the subgroup order of the
 * BN curve. */
inline CurveSpec bnTwist()
{
    const curvetest::CurveRow& c = curvetest::curve("tpmBN_p256p");
    return {"bnTwist",
            "0 0",
            "999999999997c3ae5dbd2b05c2442f92a15109fd0b28064e7eb24eb7027eb673 "
            "333333333332968f749463ac9616ba8635c5adff03b8021a2a3b6f92562a3cd0",
            "1 0",
            "7c31775ff0a45454833eac39f20070b04b52130b6f1673680112549dae63e614 "
            "8db6e1319258fab6bf6e8eb49d92d7dbfaf77e7d203d1df4476c33122423f3cc",
            H(c.r, (int)(c.rSize / 4)),
            "1"};
}

/* brainpoolP160r1 (RFC 5639), not among the library's curves: an order of 160 bits, a multiple
 * of the scalar walks' window of 5. */
const char* const kBrainpoolP160r1Prime = "e95e4a5f737059dc60dfc7ad95b3d8139515620f";
inline CurveSpec brainpoolP160r1()
{
    return {"brainpoolP160r1",
            "340e7be2a280eb74e2be61bada745d97e8f7c300",
            "1e589a8595423412134faa2dbdec95c8d8675e58",
            "bed5af16ea3f6a4f62938c4631eb5af7bdbcdbc3",
            "1667cb477a1a8ec338f94741669c976316da6321",
            "e95e4a5f737059dc60df5991d45029409e60fc09",
            "1"};
}

/* toy18: y^2 = x^3 - 3x + 22 over 2^18 - 5, of 3 * 0x1561f points, a cofactor of 3 with points
 * of order 3 (tests/ecc/gen_vectors.py). */
const char* const kToy18Prime = "3fffb";
inline CurveSpec toy18() { return {"toy18", "3fff8", "16", "e397", "3be5a", "1561f", "3"}; }

/* A field for a curve: the prime field of a standard curve (or of brainpoolP160r1 or toy18), or
 * GF(q^2) for the twist (its ground kept alongside). */
class CurveField {
public:
    explicit CurveField(const std::string& name)
    {
        if (name == "brainpoolP160r1" || name == "toy18") {
            ground_.reset(new Field(W(name == "toy18" ? kToy18Prime : kBrainpoolP160r1Prime)));
            return;
        }
        const curvetest::CurveRow& c = curvetest::curve(name == "bnTwist" ? "tpmBN_p256p" : name);
        ground_.reset(new Field(Words(c.p, c.p + c.pSize / 4)));
        if (name == "bnTwist") {
            ext_.reset(new Field(*ground_, 2, {ground_->words("1")}, qelsGFpxMethod_binom2()));
            EXPECT_EQ(ext_->status(), qelStsNoErr);
        }
    }
    Field& f() { return ext_ ? *ext_ : *ground_; }
    Field& ground() { return *ground_; }

private:
    std::unique_ptr<Field> ground_, ext_;
};

inline CurveSpec curveByName(const std::string& name)
{
    if (name == "bnTwist")
        return bnTwist();
    if (name == "toy18")
        return toy18();
    return name == "brainpoolP160r1" ? brainpoolP160r1() : standard(name);
}

/* A curve context in its own memory, `misalign` bytes past a 64-byte boundary. */
class Curve {
public:
    Curve(Field& f, const std::string& a, const std::string& b, int misalign = 1) : f_(&f)
    {
        int size = 0;
        EXPECT_EQ(qelsGFpECGetSize(f.ctx(), &size), qelStsNoErr);
        mem_.reset(new qeltest::Placed(size, misalign));
        Elem ea(f, a), eb(f, b);
        status_ = qelsGFpECInit(f.ctx(), ea, eb, ctx());
    }
    /* Made by an initialiser of a standard curve. */
    Curve(Field& f, QelStatusCode (*init)(const _cpGFp*, _cpGFpEC*), int misalign = 1) : f_(&f)
    {
        int size = 0;
        EXPECT_EQ(qelsGFpECGetSize(f.ctx(), &size), qelStsNoErr);
        mem_.reset(new qeltest::Placed(size, misalign));
        status_ = init(f.ctx(), ctx());
    }
    QelStatusCode status() const { return status_; }
    _cpGFpEC* ctx() { return mem_->as<_cpGFpEC>(); }
    _cpGFpEC* ec() { return ECP_STATE(ctx()); }
    Field& field() { return *f_; }
    int n() { return f_->n(); }
    bool guardIntact() const { return mem_->guardIntact(); }
    std::vector<uint8_t> bytes() { return std::vector<uint8_t>(mem_->bytes(), mem_->bytes() + mem_->size()); }
    /* The pools at rest: the point pool at its base, every field engine and the order engine idle. */
    bool poolsAtRest()
    {
        return ec()->pPool == gfecPoolBase(ec()) && f_->poolsAtRest() && ec()->pOrderEngine->poolUsed == 0;
    }

private:
    Field* f_;
    std::unique_ptr<qeltest::Placed> mem_;
    QelStatusCode status_;
};

/* A point record laid out by hand (head, then X|Y|Z), as the point exports will lay it out. */
class Point {
public:
    explicit Point(int n) : mem_((sizeof(_cpGFpECPoint) + 3) / 4 + 3 * (size_t)n, 0)
    {
        p_ = (_cpGFpECPoint*)mem_.data();
        p_->id = GFPEC_POINT_ID;
        p_->flags = 0;
        p_->elemLen = n;
        p_->pData = (uint32_t*)((uint8_t*)p_ + sizeof(_cpGFpECPoint));
    }
    _cpGFpECPoint* operator->() { return p_; }
    operator _cpGFpECPoint*() { return p_; }
    uint32_t* X() { return p_->pData; }
    uint32_t* Y() { return p_->pData + p_->elemLen; }
    uint32_t* Z() { return p_->pData + 2 * p_->elemLen; }
    std::string raw() { return H(p_->pData, 3 * p_->elemLen); }

private:
    std::vector<uint32_t> mem_;
    _cpGFpECPoint* p_;
};

/* P := (x, y) affine from Montgomery words. */
inline void setAffine(Point& P, const uint32_t* x, const uint32_t* y, Curve& c)
{
    P->flags = gfec_SetPoint(P->pData, x, y, c.ec()) ? 3 : 0;
}

/* P := (l^2 x, l^3 y, l), the same point in Jacobian form, l a plain field value. */
inline void setJacobian(Point& P, const uint32_t* x, const uint32_t* y, const std::string& l, Curve& c)
{
    Field& f = c.field();
    gsModEngine* e = f.engine();
    const int n = f.n();
    Elem lam(f, l), l2(f), l3(f);
    e->method->sqr(l2.data(), lam.data(), e);
    e->method->mul(l3.data(), l2.data(), lam.data(), e);
    e->method->mul(P.X(), x, l2.data(), e);
    e->method->mul(P.Y(), y, l3.data(), e);
    std::memcpy(P.Z(), lam.data(), 4 * (size_t)n);
    P->flags = 2;
}

/* A curve with its base point as elements and, on demand, a subgroup. */
struct CurveWithG {
    CurveField cf;
    CurveSpec s;
    Curve c;
    Elem gx, gy;
    explicit CurveWithG(const std::string& name)
        : cf(name), s(curveByName(name)), c(cf.f(), s.a, s.b), gx(cf.f(), s.gx), gy(cf.f(), s.gy)
    {
        EXPECT_EQ(c.status(), qelStsNoErr);
    }
    int n() { return cf.f().n(); }
    /* A big number of a signed hex value, room one word more than the value. */
    static std::unique_ptr<bntest::BigNum> bn(const std::string& hex)
    {
        const int words = (int)W(hex[0] == '-' ? hex.substr(1) : hex).size();
        return std::unique_ptr<bntest::BigNum>(new bntest::BigNum(words + 1, hex));
    }
    QelStatusCode set(const std::string& order, const std::string& cofactor)
    {
        auto r = bn(order), h = bn(cofactor);
        return qelsGFpECSetSubgroup(gx, gy, r->ptr(), h->ptr(), c.ctx());
    }
};

}  // namespace ecctest

#endif
