/* Scalar multiplication against OpenSSL's EC_POINT_mul (host build): k*G with and without the
 * base-point table, k*Q and u1*G + u2*Q for random scalars below the order, on the six curves
 * with tables and brainpoolP160r1. */
#include <random>
#include "mul_fixture.h"
/* after the library's headers: OpenSSL's bn.h defines a macro BN_BITS */
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/obj_mac.h>

using namespace ecctest;

namespace {

struct Ossl {
    EC_GROUP* g;
    BN_CTX* ctx = BN_CTX_new();
    explicit Ossl(int nid) : g(EC_GROUP_new_by_curve_name(nid)) {}
    ~Ossl()
    {
        EC_GROUP_free(g);
        BN_CTX_free(ctx);
    }
    /* hex of a BIGNUM, lower case */
    static std::string hex(const BIGNUM* v)
    {
        char* s = BN_bn2hex(v);
        std::string r(s);
        OPENSSL_free(s);
        for (char& ch : r)
            ch = (char)tolower(ch);
        return r;
    }
    /* u1*G + u2*Q (either scalar may be null) as affine hex coordinates */
    std::pair<std::string, std::string> mul(const BIGNUM* u1, const EC_POINT* Q, const BIGNUM* u2)
    {
        EC_POINT* r = EC_POINT_new(g);
        BIGNUM *x = BN_new(), *y = BN_new();
        EXPECT_EQ(EC_POINT_mul(g, r, u1, Q, u2, ctx), 1);
        EXPECT_EQ(EC_POINT_get_affine_coordinates(g, r, x, y, ctx), 1);
        std::pair<std::string, std::string> xy(hex(x), hex(y));
        BN_free(x);
        BN_free(y);
        EC_POINT_free(r);
        return xy;
    }
};

BIGNUM* bnOf(const Words& w)
{
    BIGNUM* b = nullptr;
    BN_hex2bn(&b, H(w).c_str());
    return b;
}

TEST(EcMulOpenSsl, RandomScalars)
{
    const struct {
        const char* curve;
        int nid;
    } curves[] = {
        {"secp192r1", NID_X9_62_prime192v1}, {"secp224r1", NID_secp224r1}, {"secp256r1", NID_X9_62_prime256v1},
        {"secp384r1", NID_secp384r1},        {"secp521r1", NID_secp521r1}, {"tpmSM2_p256", NID_sm2},
        {"brainpoolP160r1", NID_brainpoolP160r1},
    };
    std::mt19937 rng(20261217);
    for (const auto& c : curves) {
        SCOPED_TRACE(c.curve);
        MulCurve m(c.curve);
        Ossl o(c.nid);
        ASSERT_NE(o.g, nullptr);
        const int n = m.n();
        auto G = m.G(), Q = m.Q();
        EC_POINT* q = EC_POINT_new(o.g);
        BIGNUM* qk = bnOf(W(mulRow(c.curve, "Q").k1));
        ASSERT_EQ(EC_POINT_mul(o.g, q, qk, nullptr, nullptr, o.ctx), 1);
        /* a random scalar below the order: random words, the top one below the order's */
        auto draw = [&] {
            Words k(m.order().size());
            for (uint32_t& w : k)
                w = rng();
            k.back() %= m.order().back();
            return k;
        };
        for (int i = 0; i < 16; i++) {
            const Words k1 = draw(), k2 = draw();
            BIGNUM *b1 = bnOf(k1), *b2 = bnOf(k2);
            SCOPED_TRACE(H(k1) + " " + H(k2));
            Point R(n);
            auto kG = o.mul(b1, nullptr, nullptr);
            auto want = m.affine(kG.first, kG.second);
            for (int table = 0; table <= 1; table++) {
                m.bind(table);
                gfec_MulBasePoint(R, k1.data(), (int)k1.size(), m.ec(), m.scratch());
                EXPECT_TRUE(m.same(R, *want)) << "k*G, table " << table;
            }
            auto kQ = o.mul(nullptr, q, b1);
            want = m.affine(kQ.first, kQ.second);
            gfec_MulPoint(R, *Q, k1.data(), (int)k1.size(), m.ec(), m.scratch());
            EXPECT_TRUE(m.same(R, *want)) << "k*Q";
            auto sum = o.mul(b1, q, b2);
            want = m.affine(sum.first, sum.second);
            for (int table = 0; table <= 1; table++) {
                m.bind(table);
                gfec_BasePointProduct(R, k1.data(), (int)k1.size(), *Q, k2.data(), (int)k2.size(), m.ec(), m.scratch());
                EXPECT_TRUE(m.same(R, *want)) << "u1*G + u2*Q, table " << table;
            }
            BN_free(b1);
            BN_free(b2);
        }
        (void)G;
        BN_free(qk);
        EC_POINT_free(q);
    }
}

}  // namespace
