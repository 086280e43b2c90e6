/* The parameter sets against OpenSSL's explicit parameters for the twelve curves it knows (all
 * but the BN curve): p, a, b, G, the order and the cofactor, word for word. */
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/obj_mac.h>
#include "curves.h"

namespace {

using namespace curvetest;

/* The value as n little-endian words; empty when it does not fit. */
Words words(const BIGNUM* v, int n)
{
    std::vector<unsigned char> bytes(4 * (size_t)n);
    if (BN_bn2lebinpad(v, bytes.data(), (int)bytes.size()) < 0)
        return {};
    Words w(n);
    for (size_t i = 0; i < bytes.size(); i++)
        w[i / 4] |= (uint32_t)bytes[i] << (8 * (i % 4));
    return w;
}

TEST(CurveData, ParameterSetsAreOpenSslsExplicitParameters)
{
    const struct {
        const char* curve;
        int nid;
    } known[] = {
        {"secp112r1", NID_secp112r1}, {"secp112r2", NID_secp112r2}, {"secp128r1", NID_secp128r1},
        {"secp128r2", NID_secp128r2}, {"secp160r1", NID_secp160r1}, {"secp160r2", NID_secp160r2},
        {"secp192r1", NID_X9_62_prime192v1}, {"secp224r1", NID_secp224r1},
        {"secp256r1", NID_X9_62_prime256v1}, {"secp384r1", NID_secp384r1},
        {"secp521r1", NID_secp521r1}, {"tpmSM2_p256", NID_sm2},
    };
    BN_CTX* ctx = BN_CTX_new();
    BIGNUM *p = BN_new(), *a = BN_new(), *b = BN_new(), *x = BN_new(), *y = BN_new();
    for (const auto& k : known) {
        SCOPED_TRACE(k.curve);
        const CurveRow& c = curve(k.curve);
        EC_GROUP* g = EC_GROUP_new_by_curve_name(k.nid);
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(EC_GROUP_get_curve(g, p, a, b, ctx), 1);
        ASSERT_EQ(EC_POINT_get_affine_coordinates(g, EC_GROUP_get0_generator(g), x, y, ctx), 1);
        const int n = c.pWords;
        EXPECT_EQ(words(p, n), widen(c.p, n, n));
        EXPECT_EQ(words(a, n), widen(c.a, c.coefWords, n));
        EXPECT_EQ(words(b, n), widen(c.b, c.coefWords, n));
        EXPECT_EQ(words(x, n), widen(c.gx, c.coefWords, n));
        EXPECT_EQ(words(y, n), widen(c.gy, c.coefWords, n));
        EXPECT_EQ(words(EC_GROUP_get0_order(g), c.rWords), widen(c.r, c.rWords, c.rWords));
        EXPECT_EQ(words(EC_GROUP_get0_cofactor(g), 1), widen(c.h, 1, 1));
        EC_GROUP_free(g);
    }
    for (BIGNUM* v : {p, a, b, x, y})
        BN_free(v);
    BN_CTX_free(ctx);
}

}  // namespace
