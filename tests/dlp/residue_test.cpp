/* Nothing derived from a secret stays in the DL context after an operation on it: the context is
 * searched, after Diffie-Hellman, DSA signing, key generation and a public key, for the secrets
 * and the values the computation forms from them (Montgomery forms, k^-1, x r, the window entry
 * the last bits of the exponent choose). The stored key pair is the caller's and not searched. */
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "dlp_fixture.h"

namespace {

using namespace dlptest;

const int kRoom = 80;

std::string mulMod(const std::string& a, const std::string& b, const std::string& m)
{
    BigNum A(kRoom, a), B(kRoom, b), M(kRoom, m), T(2 * kRoom), R(kRoom);
    EXPECT_EQ(qelsMul_BN(A.ptr(), B.ptr(), T.ptr()), qelStsNoErr);
    EXPECT_EQ(qelsMod_BN(T.ptr(), M.ptr(), R.ptr()), qelStsNoErr);
    return hexOf(R);
}
std::string addMod(const std::string& a, const std::string& b, const std::string& m)
{
    BigNum A(kRoom, a), B(kRoom, b), M(kRoom, m), T(kRoom + 1), R(kRoom);
    EXPECT_EQ(qelsAdd_BN(A.ptr(), B.ptr(), T.ptr()), qelStsNoErr);
    EXPECT_EQ(qelsMod_BN(T.ptr(), M.ptr(), R.ptr()), qelStsNoErr);
    return hexOf(R);
}
std::string invMod(const std::string& a, const std::string& m)
{
    BigNum A(kRoom, a), M(kRoom, m), R(kRoom);
    EXPECT_EQ(qelsModInv_BN(A.ptr(), M.ptr(), R.ptr()), qelStsNoErr);
    return hexOf(R);
}
/* The Montgomery form of a modulo m for an engine of `words` words: a * 2^(32 words) mod m. */
std::string mont(const std::string& a, const std::string& m, int words)
{
    return mulMod(a, "1" + std::string(8 * (size_t)words, '0'), m);
}

/* A context with the parameters of FIPS 186-2's example, searched for values after a call. */
struct Searched {
    Fips186Example e;
    Dlp d{512, 160};
    std::vector<std::string> secrets; /* hex */

    Searched() { EXPECT_EQ(setParams(d.ptr(), e.p, e.q, e.g), qelStsNoErr); }
    /* base^j in P's Montgomery form, j = 2 .. 15: the entries the last window of a 160-bit
     * exponent (4 bits) picks from the table (1 and base itself are stored anyway). */
    void windowEntries(const std::string& base)
    {
        std::string power = base;
        for (int j = 2; j < 16; j++) {
            power = mulMod(power, base, e.p);
            secrets.push_back(mont(power, e.p, 16));
        }
    }
    /* The first secret found, as "value: offset", or "". Two consecutive words of a value (not
     * both zero) found at any 4-byte step count as a copy. */
    std::string found()
    {
        const _cpDLP* c = d.st();
        const uint8_t* start = (const uint8_t*)c;
        const uint8_t* end = (const uint8_t*)d.ptr() + d.size();
        const uint8_t* keyX = (const uint8_t*)c->pKeyX->number;
        const uint8_t* keyXEnd = keyX + 4 * (size_t)(c->pKeyX->room + 1);
        for (const std::string& hex : secrets) {
            bntest::Words w = bntest::W(hex);
            for (size_t i = 0; i + 1 < w.size(); i++) {
                if (!w[i] && !w[i + 1])
                    continue;
                for (const uint8_t* p = start; p + 8 <= end; p += 4)
                    if ((p < keyX || p >= keyXEnd) && !memcmp(p, &w[i], 8))
                        return hex + ": offset " + std::to_string(p - start);
            }
        }
        return "";
    }
};

TEST(DlpResidue, DiffieHellman)
{
    Searched s;
    const std::string xB = "1234567890abcdef1234567890abcdef12345678";
    const std::string yB = publicKey(s.d.ptr(), xB);
    BigNum X(kRoom, s.e.x), Y(kRoom, yB), S(kRoom);
    ASSERT_EQ(qelsDLPSharedSecretDH(X.ptr(), Y.ptr(), S.ptr(), s.d.ptr()), qelStsNoErr);
    const std::string shared = hexOf(S);
    s.secrets = {s.e.x, shared, mont(shared, s.e.p, 16)};
    s.windowEntries(yB);
    EXPECT_EQ("", s.found());
}

TEST(DlpResidue, DsaSigning)
{
    Searched s;
    const Fips186Example& e = s.e;
    BigNum K(kRoom, e.k), Kpub(kRoom);
    ASSERT_EQ(qelsDLPPublicKey(K.ptr(), Kpub.ptr(), s.d.ptr()), qelStsNoErr);
    ASSERT_EQ(qelsDLPSetKeyPair(K.ptr(), Kpub.ptr(), s.d.ptr()), qelStsNoErr);
    BigNum D(kRoom, e.digest), X(kRoom, e.x), r(8), sig(8);
    ASSERT_EQ(qelsDLPSignDSA(D.ptr(), X.ptr(), r.ptr(), sig.ptr(), s.d.ptr()), qelStsNoErr);
    ASSERT_EQ(hexOf(sig), e.s);
    const std::string kInv = invMod(e.k, e.q), xr = mulMod(e.x, e.r, e.q);
    s.secrets = {e.x,        e.k,  mont(e.k, e.q, 5), kInv, mont(kInv, e.q, 5), mont(e.x, e.q, 5),
                 xr,         addMod(xr, e.digest, e.q)};
    EXPECT_EQ("", s.found());
}

TEST(DlpResidue, KeyGenerationAndPublicKey)
{
    {
        Searched s;
        Rng rng;
        BigNum X(kRoom), Y(kRoom);
        ASSERT_EQ(qelsDLPGenKeyPair(X.ptr(), Y.ptr(), s.d.ptr(), qelsPRNGen, rng.ctx()), qelStsNoErr);
        s.secrets = {hexOf(X)};
        s.windowEntries(s.e.g);
        EXPECT_EQ("", s.found()) << "key generation";
    }
    Searched s;
    EXPECT_EQ(publicKey(s.d.ptr(), s.e.x), s.e.y);
    s.secrets = {s.e.x};
    s.windowEntries(s.e.g);
    EXPECT_EQ("", s.found()) << "public key";
}

}  // namespace
