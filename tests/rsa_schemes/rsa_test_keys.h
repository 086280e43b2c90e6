/* RSA keys of the scheme tests: public, type 1 and type 2 contexts in test-owned memory, loaded
 * from hex, with scratch buffers of exactly the sizes the library asks for. */
#ifndef QEL_TEST_RSA_TEST_KEYS_H
#define QEL_TEST_RSA_TEST_KEYS_H

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "support/big_numbers.h"
#include "rsa/rsa_internal.h"
#include "support/placed.h"
#include "support/seeded_prng.h"
#include "support/vectors.h"

namespace rsatest {

using qeltest::Bytes;

inline int bitsOfHex(const std::string& h)
{
    bntest::Words w = bntest::W(h);
    int n = cpTrimLen_BNU(w.data(), (int)w.size());
    return 32 * n - cpNLZ_BNU(w[n - 1]);
}

/* Hex of a value, for BigNum (empty or all zeros gives "0"). */
inline std::string strip(const std::string& h)
{
    size_t i = h.find_first_not_of('0');
    return i == std::string::npos ? "0" : h.substr(i);
}

/* Memory for a context or a buffer, starting one byte past an aligned address so that every
 * function must round it; exactly the size asked for follows, so that the sanitizer sees any
 * overrun. */
struct Mem {
    std::vector<uint8_t> v;
    explicit Mem(int size = 0) : v(size + 1) {}
    uint8_t* p() { return v.data() + 1; }
    template <typename T> T* as() { return (T*)p(); }
};

/* One RSA key in its three forms (the private ones as far as loaded). Contexts point into their
 * own memory: a loaded key is not copied. */
struct Key {
    int bitsN = 0;
    bool hasType1 = false, hasType2 = false;
    Mem pub, prv1, prv2;
    _cpRSAPublicKeyCtx* Pub() { return pub.as<_cpRSAPublicKeyCtx>(); }
    _cpRSAPrivateKeyCtx* Prv1() { return prv1.as<_cpRSAPrivateKeyCtx>(); }
    _cpRSAPrivateKeyCtx* Prv2() { return prv2.as<_cpRSAPrivateKeyCtx>(); }

    void setPublic(const std::string& n, const std::string& e)
    {
        bitsN = bitsOfHex(n);
        int size = 0;
        ASSERT_EQ(qelsRSA_GetSizePublicKey(bitsN, bitsOfHex(e), &size), qelStsNoErr);
        pub = Mem(size);
        ASSERT_EQ(qelsRSA_InitPublicKey(bitsN, bitsOfHex(e), Pub(), size), qelStsNoErr);
        bntest::BigNum N(bitsN / 32 + 2, strip(n)), E(bitsN / 32 + 2, strip(e));
        ASSERT_EQ(qelsRSA_SetPublicKey(N.ptr(), E.ptr(), Pub()), qelStsNoErr);
    }
    void setType1(const std::string& n, const std::string& d)
    {
        bitsN = bitsOfHex(n);
        int size = 0;
        ASSERT_EQ(qelsRSA_GetSizePrivateKeyType1(bitsN, bitsN, &size), qelStsNoErr);
        prv1 = Mem(size);
        ASSERT_EQ(qelsRSA_InitPrivateKeyType1(bitsN, bitsN, Prv1(), size), qelStsNoErr);
        bntest::BigNum N(bitsN / 32 + 2, strip(n)), D(bitsN / 32 + 2, strip(d));
        ASSERT_EQ(qelsRSA_SetPrivateKeyType1(N.ptr(), D.ptr(), Prv1()), qelStsNoErr);
        hasType1 = true;
    }
    void setType2(const std::string& p, const std::string& q, const std::string& dp, const std::string& dq,
                  const std::string& qinv)
    {
        const int bp = bitsOfHex(p), bq = bitsOfHex(q), mx = bp > bq ? bp : bq;
        int size = 0;
        ASSERT_EQ(qelsRSA_GetSizePrivateKeyType2(mx, mx, &size), qelStsNoErr);
        prv2 = Mem(size);
        ASSERT_EQ(qelsRSA_InitPrivateKeyType2(mx, mx, Prv2(), size), qelStsNoErr);
        const int room = mx / 32 + 2;
        bntest::BigNum P(room, strip(p)), Q(room, strip(q)), DP(room, strip(dp)), DQ(room, strip(dq)),
            QI(room, strip(qinv));
        ASSERT_EQ(qelsRSA_SetPrivateKeyType2(P.ptr(), Q.ptr(), DP.ptr(), DQ.ptr(), QI.ptr(), Prv2()), qelStsNoErr);
        hasType2 = true;
    }
    /* From a record with N, E and any of D and P, Q, DP, DQ, QINV (lower- or upper-case keys). */
    void load(const qeltest::VectorRecord& r, bool upper = true)
    {
        auto f = [&](const char* up, const char* low) { return r.text(upper ? up : low); };
        setPublic(f("N", "n"), f("E", "e"));
        if (r.has(upper ? "D" : "d"))
            setType1(f("N", "n"), f("D", "d"));
        if (r.has("P"))
            setType2(r.text("P"), r.text("Q"), r.text("DP"), r.text("DQ"), r.text("QINV"));
    }

    std::vector<_cpRSAPrivateKeyCtx*> privateKeys()
    {
        std::vector<_cpRSAPrivateKeyCtx*> v;
        if (hasType1)
            v.push_back(Prv1());
        if (hasType2)
            v.push_back(Prv2());
        return v;
    }

    /* The scratch sizes the keys ask for. */
    int pubBufferSize()
    {
        int size = 0;
        EXPECT_EQ(qelsRSA_GetBufferSizePublicKey(&size, Pub()), qelStsNoErr);
        return size;
    }
    static int prvBufferSize(_cpRSAPrivateKeyCtx* k)
    {
        int size = 0;
        EXPECT_EQ(qelsRSA_GetBufferSizePrivateKey(&size, k), qelStsNoErr);
        return size;
    }
    /* Scratch of exactly those sizes: plain, or placed `misalign` bytes past a 64-byte boundary,
     * filled with `fill` and guarded. */
    Mem pubBuffer() { return Mem(pubBufferSize()); }
    Mem prvBuffer(_cpRSAPrivateKeyCtx* k) { return Mem(prvBufferSize(k)); }
    qeltest::Placed pubPlaced() { return qeltest::Placed(pubBufferSize()); }
    static qeltest::Placed prvPlaced(_cpRSAPrivateKeyCtx* k, int misalign = 1, uint8_t fill = 0xEE)
    {
        return qeltest::Placed(prvBufferSize(k), misalign, fill);
    }
    int k() const { return (bitsN + 7) / 8; }
};

/* The seeded generator, with the RSA tests' default seed. */
struct Prng : qeltest::SeededPrng {
    explicit Prng(const std::string& seed = "0123456789abcdef0123456789abcdef") : SeededPrng(seed) {}
};

}  // namespace rsatest

#endif
