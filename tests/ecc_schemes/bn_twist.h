/* A curve over an extension field for the key and Diffie-Hellman tests and their constant-time
 * checks: the BN curve's sextic twist y^2 = x^3 + 3/xi over GF(q^2) = GF(q)[u]/(u^2 + 1),
 * xi = 2 + u, with the subgroup of G2 (order r, the BN curve's order; cofactor 2q - r), set up
 * through the exports in memory of its own. No test framework here: the valgrind checks use it
 * too. Numbers are big-endian hex; an element of GF(q^2) is c1 then c0 (c0 + c1 u), 64 digits
 * each. */
#ifndef QEL_TEST_ECC_SCHEMES_BN_TWIST_H
#define QEL_TEST_ECC_SCHEMES_BN_TWIST_H

#include <cstdint>
#include <string>
#include <vector>
#include "ecc/gfpec.h"
#include "qelcp.h"

namespace bntwist {

const char* const kPrime = "fffffffffffcf0cd46e5f25eee71a49f0cdc65fb12980a82d3292ddbaed33013";
const char* const kB = "333333333332968f749463ac9616ba8635c5adff03b8021a2a3b6f92562a3cd0"
                       "999999999997c3ae5dbd2b05c2442f92a15109fd0b28064e7eb24eb7027eb673";
const char* const kGx = "592d1ef653a85a8046ccdc254fbb565643433bf6289653e27df7b212baa189be"
                        "e20171c54aa3da0521670413743ccf22d25d52683d32470ef6021343bf282394";
const char* const kGy = "1ab442f989afe5adf80274f87645e2532cdc61819093d6132c90fe8951b92421"
                        "ae60a4e751ffd350c621e703312826bd55e8b59a4d916838414db822dd2335ae";
const char* const kOrder = "fffffffffffcf0cd46e5f25eee71a49e0cdc65fb1299921af62d536cd10b500d";
const char* const kCofactor = "fffffffffffcf0cd46e5f25eee71a4a00cdc65fb129682eab025084a8c9b1019";

/* A key pair (d, d*G) and the shared secrets of k with it, x(k*Q) and x(h*k*Q), from the model
 * (Python, affine double-and-add over GF(q^2)). */
const char* const kD = "1f2e3d4c5b6a79880796a5b4c3d2e1f00f1e2d3c4b5a69788796a5b4c3d2e1f0";
const char* const kQx = "555a7c2858d876b79af98544fbe316ecebe626cae10ef8e1ac4c0c51850c0477"
                        "6da32226c3d3466df8d2956d7abd536e78c5293ca6b1b984977b5b396149e996";
const char* const kQy = "92b3e577c5270676ed067fbe134b85c5302f8236bf616038f70ecfd0d39f37eb"
                        "f16b09c710aba51201fa3d038a86a0b4a85193b9484f42d1b374e6b990999790";
const char* const kK = "5ec7e7f00dbabe0123456789abcdef0123456789abcdef0123456789abcdef01";
const char* const kShareDH = "0b8675eb566ee035179d96147dfe1af4fd9a3c4248c6c47d0a836e0ee6ae38c7"
                             "147bfbd582b9d47d2ebb9ad4764282cb1c33663b24b70cc48c297007e5af9f68";
const char* const kShareDHC = "66e9a38c252798d4f59c3fb9b39f144a6b12254bb89b90177672242a91081c70"
                              "bba4788c17f603a50c2f4b19665d442b0a6608efcb5454570948a53ec97740fd";

/* Big-endian hex (8 digits a word) to little-endian words. */
inline std::vector<uint32_t> words(std::string hex)
{
    hex.insert(0, (8 - hex.size() % 8) % 8, '0');
    std::vector<uint32_t> w(hex.size() / 8);
    for (size_t i = 0; i < w.size(); i++)
        w[i] = (uint32_t)std::stoul(hex.substr(hex.size() - 8 * (i + 1), 8), nullptr, 16);
    return w;
}

/* The twist's field, curve, subgroup and a scratch of two scalars; status() is the first
 * failing status of the set-up. */
class Curve {
public:
    Curve()
    {
        int size = 0;
        qelsGFpGetSize(256, &size);
        ground_.resize((size_t)size);
        std::vector<uint8_t> prime = number(kPrime);
        keep(qelsGFpInitArbitrary((_cpBigNum*)prime.data(), 256, ground()));
        std::vector<uint8_t> one = element(ground(), "1");
        qelsGFpxGetSize(ground(), 2, &size);
        field_.resize((size_t)size);
        keep(qelsGFpxInitBinomial(ground(), 2, (_cpGFpElement*)one.data(), qelsGFpxMethod_binom2(), gf()));
        std::vector<uint8_t> a = element(gf(), "0"), b = element(gf(), kB);
        qelsGFpECGetSize(gf(), &size);
        curve_.resize((size_t)size);
        keep(qelsGFpECInit(gf(), (_cpGFpElement*)a.data(), (_cpGFpElement*)b.data(), ctx()));
        std::vector<uint8_t> gx = element(gf(), kGx), gy = element(gf(), kGy);
        std::vector<uint8_t> r = number(kOrder), h = number(kCofactor);
        keep(qelsGFpECSetSubgroup((_cpGFpElement*)gx.data(), (_cpGFpElement*)gy.data(), (_cpBigNum*)r.data(),
                                  (_cpBigNum*)h.data(), ctx()));
        qelsGFpECScratchBufferSize(2, ctx(), &size);
        scratch_.resize((size_t)size);
    }
    QelStatusCode status() const { return status_; }
    _cpGFp* ground() { return (_cpGFp*)ground_.data(); }
    _cpGFp* gf() { return (_cpGFp*)field_.data(); }
    _cpGFpEC* ctx() { return (_cpGFpEC*)curve_.data(); }
    _cpGFpEC* ec() { return ECP_STATE(ctx()); }
    uint8_t* scratch() { return scratch_.data(); }

    /* An element record of field f holding the hex value (plain). */
    std::vector<uint8_t> element(_cpGFp* f, const std::string& hex)
    {
        int size = 0;
        qelsGFpElementGetSize(f, &size);
        std::vector<uint8_t> mem((size_t)size);
        const std::vector<uint32_t> w = words(hex);
        keep(qelsGFpElementInit(w.data(), (int)w.size(), (_cpGFpElement*)mem.data(), f));
        return mem;
    }
    /* A point record of the curve: (x, y) as plain hex, or infinity when x is empty. */
    std::vector<uint8_t> point(const std::string& x = "", const std::string& y = "")
    {
        int size = 0;
        qelsGFpECPointGetSize(ctx(), &size);
        std::vector<uint8_t> mem((size_t)size);
        _cpGFpECPoint* p = (_cpGFpECPoint*)mem.data();
        if (x.empty()) {
            keep(qelsGFpECPointInit(nullptr, nullptr, p, ctx()));
        } else {
            std::vector<uint8_t> ex = element(gf(), x), ey = element(gf(), y);
            keep(qelsGFpECPointInit((_cpGFpElement*)ex.data(), (_cpGFpElement*)ey.data(), p, ctx()));
        }
        return mem;
    }
    /* A big number of room words holding the hex value. */
    std::vector<uint8_t> number(const std::string& hex, int room = 17)
    {
        int size = 0;
        qelsBigNumGetSize(room, &size);
        std::vector<uint8_t> mem((size_t)size);
        const std::vector<uint32_t> w = words(hex);
        keep(qelsBigNumInit(room, (_cpBigNum*)mem.data()));
        keep(qelsSet_BN(qelBigNumPositive, (int)w.size(), w.data(), (_cpBigNum*)mem.data()));
        return mem;
    }

private:
    void keep(QelStatusCode sts)
    {
        if (status_ == qelStsNoErr)
            status_ = sts;
    }
    std::vector<uint8_t> ground_, field_, curve_, scratch_;
    QelStatusCode status_ = qelStsNoErr;
};

}  // namespace bntwist

#endif
