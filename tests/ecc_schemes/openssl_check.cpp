/* ECDSA and ECDH against OpenSSL (host build): OpenSSL verifies our signatures and we verify
 * its, and both sides of a Diffie-Hellman agree, on P-192 to P-521 with and without the
 * precomputed tables. */
#include "schemes_fixture.h"
#include "support/seeded_prng.h"
/* after the library's headers: OpenSSL defines BN_BITS as a macro */
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/ecdh.h>
#include <openssl/ecdsa.h>
#include <openssl/obj_mac.h>
#include <openssl/rand.h>

namespace {

using namespace schemes;

// The text from BN_bn2hex is allocated by OpenSSL, so it is copied into a std::string and released
// with OPENSSL_free.
std::string hexOf(const BIGNUM* v)
{
    char* s = BN_bn2hex(v);
    std::string out(s);
    OPENSSL_free(s);
    return out;
}

// Starting from a null pointer makes BN_hex2bn allocate the number. The caller owns the result and
// must free it or hand it to a call that takes ownership.
BIGNUM* bnOf(const std::string& hex)
{
    BIGNUM* v = nullptr;
    BN_hex2bn(&v, hex.c_str());
    return v;
}

struct Known {
    const char* curve;
    int nid;
    // Length in bytes of the digest to sign; 64 on P-521 gives 512 bits, fewer than the order's
    // 521.
    int digestBytes;
};
const Known kKnown[] = {{"P-192", NID_X9_62_prime192v1, 24}, {"P-224", NID_secp224r1, 28},
                        {"P-256", NID_X9_62_prime256v1, 32}, {"P-384", NID_secp384r1, 48},
                        {"P-521", NID_secp521r1, 64}};

/* Our key's public point as an OpenSSL key. */
EC_KEY* openSslKey(int nid, Point& q)
{
    // affine() gives both coordinates in hex with one space between them, and the split below
    // relies on that.
    const std::string xy = q.affine();
    EC_KEY* key = EC_KEY_new_by_curve_name(nid);
    BIGNUM *x = bnOf(xy.substr(0, xy.find(' '))), *y = bnOf(xy.substr(xy.find(' ') + 1));
    // The setter copies the coordinates and rejects a point off the curve, so x and y are freed
    // here either way. The key has no private half, and the caller frees it.
    EXPECT_EQ(EC_KEY_set_public_key_affine_coordinates(key, x, y), 1);
    BN_free(x);
    BN_free(y);
    return key;
}

TEST(OpenSsl, EcdsaBothWays)
{
    // One generator serves all curves and rounds, so our keys repeat from run to run but differ
    // between rounds. OpenSSL draws its own keys and nonces from its own source.
    qeltest::SeededPrng prng("0055aa");
    for (const Known& k : kKnown) {
        for (bool table : {false, true}) {
            SCOPED_TRACE(std::string(k.curve) + (table ? " (table)" : ""));
            Curve c(*stdSpec(k.curve), table);
            const int room = c.orderLen() + 1;
            for (int round = 0; round < 4; round++) {
                std::vector<uint8_t> digest((size_t)k.digestBytes);
                for (size_t i = 0; i < digest.size(); i++)
                    digest[i] = (uint8_t)(37 * i + 11 * round + 1);
                /* the number both sides sign: the digest's leftmost bits of the order's length */
                std::string e = qeltest::toHex(digest);
                // ECDSA_do_verify and ECDSA_do_sign shorten a long digest themselves, whereas our
                // functions receive a number already cut. A 32-byte digest with a 224-bit order
                // would shift right by 256 - 224 = 32 bits; 64 bytes on P-521 stay whole.
                if (8 * k.digestBytes > c.orderBits()) {
                    Words w = W(e), r(w.size());
                    cpLSR_BNU(r.data(), w.data(), (int)w.size(), 8 * k.digestBytes - c.orderBits());
                    e = H(r);
                }
                auto msg = num(e, (int)W(e).size() + 1);

                /* ours, verified by OpenSSL */
                BigNum d(room), eph(room), r(room), s(room);
                ASSERT_EQ(qelsGFpECPrivateKey(d.ptr(), c.ctx(), qelsPRNGen, prng.ctx()), qelStsNoErr);
                // The ephemeral key must lie in the same range as a private key, so the same
                // function draws it, anew for each signature.
                ASSERT_EQ(qelsGFpECPrivateKey(eph.ptr(), c.ctx(), qelsPRNGen, prng.ctx()), qelStsNoErr);
                Point q(c);
                ASSERT_EQ(qelsGFpECPublicKey(d.ptr(), q, c.ctx(), c.scratch()), qelStsNoErr);
                ASSERT_EQ(qelsGFpECSignDSA(msg->ptr(), d.ptr(), eph.ptr(), r.ptr(), s.ptr(), c.ctx(), c.scratch()),
                          qelStsNoErr);
                EC_KEY* ours = openSslKey(k.nid, q);
                ECDSA_SIG* sig = ECDSA_SIG_new();
                // The signature takes ownership of both numbers, and ECDSA_SIG_free releases them
                // with it.
                ECDSA_SIG_set0(sig, bnOf(r.hex()), bnOf(s.hex()));
                // The result is 1 for valid, 0 for invalid and -1 for an error, so it is compared
                // with 1 and not tested for being nonzero.
                EXPECT_EQ(ECDSA_do_verify(digest.data(), (int)digest.size(), sig, ours), 1);
                ECDSA_SIG_free(sig);
                EC_KEY_free(ours);

                /* OpenSSL's, verified by us */
                EC_KEY* theirs = EC_KEY_new_by_curve_name(k.nid);
                ASSERT_EQ(EC_KEY_generate_key(theirs), 1);
                ECDSA_SIG* their = ECDSA_do_sign(digest.data(), (int)digest.size(), theirs);
                ASSERT_NE(their, nullptr);
                BIGNUM *x = BN_new(), *y = BN_new();
                ASSERT_EQ(EC_POINT_get_affine_coordinates(EC_KEY_get0_group(theirs), EC_KEY_get0_public_key(theirs), x,
                                                          y, nullptr),
                          1);
                Point tq(c, hexOf(x), hexOf(y));
                // The get0 calls lend pointers into the signature, which therefore has to outlive
                // these conversions.
                auto tr = num(hexOf(ECDSA_SIG_get0_r(their)), room), ts = num(hexOf(ECDSA_SIG_get0_s(their)), room);
                // Starts outside the valid verdict, so a call that never wrote it would fail the
                // check.
                QelECCResult v = (QelECCResult)-1;
                ASSERT_EQ(qelsGFpECVerifyDSA(msg->ptr(), tq, tr->ptr(), ts->ptr(), &v, c.ctx(), c.scratch()), qelStsNoErr);
                EXPECT_EQ(v, qelECCResult_Valid);

                /* Diffie-Hellman between our key and theirs */
                BigNum share(c.elemLen() + 1), shareC(c.elemLen() + 1);
                ASSERT_EQ(qelsGFpECSharedSecretDH(d.ptr(), tq, share.ptr(), c.ctx(), c.scratch()), qelStsNoErr);
                ASSERT_EQ(qelsGFpECSharedSecretDHC(d.ptr(), tq, shareC.ptr(), c.ctx(), c.scratch()), qelStsNoErr);
                EC_KEY* ourPub = openSslKey(k.nid, q);
                // elemLen() counts 32-bit words; on P-521 17 words give 68 bytes, enough for the
                // 66-byte coordinate.
                std::vector<uint8_t> z((size_t)(c.elemLen() * 4));
                // With no derivation function OpenSSL returns the raw x coordinate at full field
                // width, leading zeros included, so norm() brings it to the form that hex()
                // prints.
                const int zLen = ECDH_compute_key(z.data(), z.size(), EC_KEY_get0_public_key(ourPub), theirs, nullptr);
                ASSERT_GT(zLen, 0);
                EXPECT_EQ(share.hex(), norm(qeltest::toHex(z.data(), (size_t)zLen)));
                EXPECT_EQ(shareC.hex(), share.hex());
                EC_KEY_free(ourPub);
                BN_free(x);
                BN_free(y);
                ECDSA_SIG_free(their);
                EC_KEY_free(theirs);
                EXPECT_TRUE(c.poolsAtRest());
            }
        }
    }
}

}  // namespace
