/* Helpers of the key, Diffie-Hellman and signature tests: standard curves set up through the
 * exported initialisers (with or without their precomputed table), curves of other parameters
 * set through qelsGFpECInit and qelsGFpECSetSubgroup, points and numbers in test memory, and
 * hashing a message to the number ECDSA signs. */
#ifndef QEL_TEST_ECC_SCHEMES_FIXTURE_H
#define QEL_TEST_ECC_SCHEMES_FIXTURE_H

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "support/big_numbers.h"
#include "support/placed.h"
#include "support/vectors.h"
#include "ecc/gfpec.h"
#include "qelcp.h"

namespace schemes {

using bntest::BigNum;
using bntest::H;
using bntest::W;
using bntest::Words;

/* Plain hex without leading zero words, as BigNum::hex gives it (8 digits a word). */
inline std::string norm(const std::string& hex)
{
    Words w = W(hex.empty() ? "0" : hex);
    while (w.size() > 1 && w.back() == 0)
        w.pop_back();
    return H(w);
}

struct StdSpec {
    const char* name; /* as the NIST files name it */
    int bits;
    const _cpGFpMethod* (*method)(void);
    QelStatusCode (*init)(const _cpGFp*, _cpGFpEC*);
    QelStatusCode (*bind)(_cpGFpEC*);
    const char* prime; /* of a field without a method of its own: set by qelsGFpInitArbitrary */
};

inline const std::vector<StdSpec>& stdSpecs()
{
    static const std::vector<StdSpec> all = {
        {"P-192", 192, qelsGFpMethod_p192r1, qelsGFpECInitStd192r1, qelsGFpECBindGxyTblStd192r1, nullptr},
        {"P-224", 224, qelsGFpMethod_p224r1, qelsGFpECInitStd224r1, qelsGFpECBindGxyTblStd224r1, nullptr},
        {"P-256", 256, qelsGFpMethod_p256r1, qelsGFpECInitStd256r1, qelsGFpECBindGxyTblStd256r1, nullptr},
        {"P-384", 384, qelsGFpMethod_p384r1, qelsGFpECInitStd384r1, qelsGFpECBindGxyTblStd384r1, nullptr},
        {"P-521", 521, qelsGFpMethod_p521r1, qelsGFpECInitStd521r1, qelsGFpECBindGxyTblStd521r1, nullptr},
        {"SM2", 256, qelsGFpMethod_p256sm2, qelsGFpECInitStdSM2, qelsGFpECBindGxyTblStdSM2, nullptr},
    };
    return all;
}

/* secp128r2, whose cofactor is 4 (no table, no fixed field). */
inline const StdSpec& secp128r2()
{
    static const StdSpec s = {"secp128r2", 128, nullptr, qelsGFpECInitStd128r2, nullptr, "fffffffdffffffffffffffffffffffff"};
    return s;
}

inline const StdSpec* stdSpec(const std::string& name)
{
    for (const StdSpec& s : stdSpecs())
        if (name == s.name)
            return &s;
    return nullptr;
}

/* A curve context with its field, its subgroup and a scratch of two scalars, in test memory. */
class Curve {
public:
    /* A standard curve through its initialiser, bound to its table when asked. */
    Curve(const StdSpec& s, bool table)
    {
        int size = 0;
        EXPECT_EQ(qelsGFpGetSize(s.bits, &size), qelStsNoErr);
        field_.reset(new qeltest::Placed(size, 1));
        if (s.prime) {
            BigNum prime((int)W(s.prime).size() + 1, s.prime);
            EXPECT_EQ(qelsGFpInitArbitrary(prime.ptr(), s.bits, gf()), qelStsNoErr);
        } else {
            EXPECT_EQ(qelsGFpInitFixed(s.bits, s.method(), gf()), qelStsNoErr);
        }
        layOut();
        EXPECT_EQ(s.init(gf(), ctx()), qelStsNoErr);
        if (table) {
            EXPECT_EQ(s.bind(ctx()), qelStsNoErr);
        }
        finish();
    }
    /* y^2 = x^3 + ax + b over GF(p) with the subgroup (G, order, cofactor); plain hex values. */
    Curve(const std::string& p, const std::string& a, const std::string& b, const std::string& gx,
          const std::string& gy, const std::string& order, const std::string& cofactor)
    {
        const Words pw = W(p);
        const int bits = cpBitSize_BNU(pw.data(), (int)pw.size());
        int size = 0;
        EXPECT_EQ(qelsGFpGetSize(bits, &size), qelStsNoErr);
        field_.reset(new qeltest::Placed(size, 1));
        BigNum prime((int)pw.size() + 1, p);
        EXPECT_EQ(qelsGFpInitArbitrary(prime.ptr(), bits, gf()), qelStsNoErr);
        layOut();
        auto ea = element(a), eb = element(b), ex = element(gx), ey = element(gy);
        EXPECT_EQ(qelsGFpECInit(gf(), el(ea), el(eb), ctx()), qelStsNoErr);
        BigNum r((int)W(order).size() + 1, order), h(2, cofactor);
        EXPECT_EQ(qelsGFpECSetSubgroup(el(ex), el(ey), r.ptr(), h.ptr(), ctx()), qelStsNoErr);
        finish();
    }

    _cpGFp* gf() { return field_->as<_cpGFp>(); }
    _cpGFpEC* ctx() { return curve_->as<_cpGFpEC>(); }
    _cpGFpEC* ec() { return ECP_STATE(ctx()); }
    uint8_t* scratch() { return scratch_.data(); }
    int elemLen() { return gfecElemLen(ec()); }
    int orderLen() { return gfecOrderLen(ec()); }
    int orderBits() { return ec()->orderBits; }
    std::string order() { return H(ec()->pOrderEngine->pModulus, orderLen()); }
    /* Every pool back where it was: the point pool, the field's and the order engine's. */
    bool poolsAtRest()
    {
        return ec()->pPool == gfecPoolBase(ec()) && gfecEngine(ec())->poolUsed == 0 &&
               ec()->pOrderEngine->poolUsed == 0;
    }

    /* Whether the words of v (n of them) stand anywhere in the field's or the curve's memory. */
    bool holds(const uint32_t* v, int n)
    {
        for (qeltest::Placed* m : {field_.get(), curve_.get()})
            for (int at = 0; at + 4 * n <= m->size(); at += 4)
                if (memcmp(m->bytes() + at, v, 4 * (size_t)n) == 0)
                    return true;
        return false;
    }

    std::vector<uint8_t> element(const std::string& hex)
    {
        int size = 0;
        EXPECT_EQ(qelsGFpElementGetSize(gf(), &size), qelStsNoErr);
        std::vector<uint8_t> mem((size_t)size);
        const Words w = W(hex);
        EXPECT_EQ(qelsGFpElementInit(w.data(), (int)w.size(), (_cpGFpElement*)mem.data(), gf()), qelStsNoErr);
        return mem;
    }
    static _cpGFpElement* el(std::vector<uint8_t>& m) { return (_cpGFpElement*)m.data(); }

private:
    void layOut()
    {
        int size = 0;
        EXPECT_EQ(qelsGFpECGetSize(gf(), &size), qelStsNoErr);
        curve_.reset(new qeltest::Placed(size, 2));
    }
    void finish()
    {
        int size = 0;
        EXPECT_EQ(qelsGFpECScratchBufferSize(2, ctx(), &size), qelStsNoErr);
        scratch_.assign((size_t)size, 0);
    }
    std::unique_ptr<qeltest::Placed> field_, curve_;
    std::vector<uint8_t> scratch_;
};

/* A point record of a curve. */
class Point {
public:
    explicit Point(Curve& c) : c_(&c)
    {
        int size = 0;
        EXPECT_EQ(qelsGFpECPointGetSize(c.ctx(), &size), qelStsNoErr);
        mem_.assign((size_t)size, 0);
        EXPECT_EQ(qelsGFpECPointInit(nullptr, nullptr, ptr(), c.ctx()), qelStsNoErr);
    }
    Point(Curve& c, const std::string& x, const std::string& y) : Point(c) { set(x, y); }
    _cpGFpECPoint* ptr() { return (_cpGFpECPoint*)mem_.data(); }
    operator _cpGFpECPoint*() { return ptr(); }
    /* Plain affine coordinates, not checked against the curve. */
    void set(const std::string& x, const std::string& y)
    {
        BigNum bx((int)W(x).size() + 1, x), by((int)W(y).size() + 1, y);
        EXPECT_EQ(qelsGFpECSetPointRegular(bx.ptr(), by.ptr(), ptr(), c_->ctx()), qelStsNoErr);
    }
    /* "x y" in plain hex (normalised), "inf" at infinity. */
    std::string affine()
    {
        if (ptr()->flags == 0)
            return "inf";
        BigNum x(c_->elemLen() + 1), y(c_->elemLen() + 1);
        EXPECT_EQ(qelsGFpECGetPointRegular(ptr(), x.ptr(), y.ptr(), c_->ctx()), qelStsNoErr);
        return x.hex() + " " + y.hex();
    }
    std::vector<uint8_t> bytes() const { return mem_; }

private:
    Curve* c_;
    std::vector<uint8_t> mem_;
};

/* A number of room `room` words holding hex ("-" for negative). */
inline std::unique_ptr<BigNum> num(const std::string& hex, int room)
{
    return std::unique_ptr<BigNum>(new BigNum(room, hex));
}

/* The digest of msg by the hash of the NIST section name ("SHA-256"), cut to the order's bit
 * length (its leftmost bits, FIPS 186-4 6.4), as hex. */
inline std::string nistDigest(const qeltest::Bytes& msg, const std::string& hash, int orderBits)
{
    QelHashAlgorithm id = hash == "SHA-1"     ? qelHashAlgorithm_SHA1
                          : hash == "SHA-224" ? qelHashAlgorithm_SHA224
                          : hash == "SHA-256" ? qelHashAlgorithm_SHA256
                          : hash == "SHA-384" ? qelHashAlgorithm_SHA384
                                              : qelHashAlgorithm_SHA512;
    uint8_t md[64];
    EXPECT_EQ(qelsHashMessage(msg.data(), (int)msg.size(), md, id), qelStsNoErr);
    const int len = hash == "SHA-1" ? 20 : hash == "SHA-224" ? 28 : hash == "SHA-256" ? 32 : hash == "SHA-384" ? 48 : 64;
    std::string hex = qeltest::toHex(md, (size_t)len);
    Words w = W(hex);
    if (8 * len > orderBits) {
        const int shift = 8 * len - orderBits;
        Words r(w.size(), 0);
        cpLSR_BNU(r.data(), w.data(), (int)w.size(), shift);
        w = r;
    }
    return H(w);
}

}  // namespace schemes

#endif
