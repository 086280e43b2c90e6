/* Helpers of the DL tests: a context in test-owned memory, a seeded random source, big numbers
 * from hex, and the domain parameters of FIPS 186-2's example. */
#ifndef QEL_TEST_DLP_FIXTURE_H
#define QEL_TEST_DLP_FIXTURE_H

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "support/big_numbers.h"
#include "dl/dlp_internal.h"
#include "support/placed.h"
#include "support/seeded_prng.h"

namespace dlptest {

using bntest::BigNum;

inline int dlpSize(int bitsP, int bitsR)
{
    int size = 0;
    EXPECT_EQ(qelsDLPGetSize(bitsP, bitsR, &size), qelStsNoErr);
    return size;
}

/* A context `misalign` bytes past a 64-byte boundary, followed by guard bytes that must stay
 * (support/placed.h). */
class Dlp : public qeltest::Placed {
public:
    Dlp(int bitsP, int bitsR, int misalign = 1) : Placed(dlpSize(bitsP, bitsR), misalign, 0xC5), p_(as<_cpDLP>())
    {
        EXPECT_EQ(qelsDLPInit(bitsP, bitsR, p_), qelStsNoErr);
    }
    _cpDLP* ptr() { return p_; }
    _cpDLP* st() { return DLP_STATE(p_); }

private:
    _cpDLP* p_;
};

/* The DL tests' random-bits source: the seeded generator, with this default seed. */
class Rng : public qeltest::SeededPrng {
public:
    explicit Rng(const std::string& seed = "31415926535897932384626433832795028841") : SeededPrng(seed) {}
};

/* A callback that fails with the status it is given (through pParam). */
inline QelStatusCode failingRng(uint32_t*, int, void* pParam) { return *(QelStatusCode*)pParam; }

/* Value of a big number as hex without leading zeros ("0" for zero); checks the invariants. */
inline std::string hexOf(BigNum& bn)
{
    std::string h = bn.hex();
    size_t i = h.find_first_not_of('0');
    return i == std::string::npos ? "0" : h.substr(i);
}
inline std::string lower(std::string s)
{
    for (char& c : s)
        c = (char)tolower((unsigned char)c);
    size_t i = s.find_first_not_of('0');
    return i == std::string::npos ? "0" : s.substr(i);
}

/* FIPS 186-2, Appendix 5: L = 512. */
struct Fips186Example {
    const char* seed = "d5014e4b60ef2ba8b6211b4062ba3224e0427dd3";
    int counter = 105;
    const char* p = "8df2a494492276aa3d25759bb06869cbeac0d83afb8d0cf7cbb8324f0d7882e5d0762fc5b7210eafc2e9adac32ab7aac"
                    "49693dfbf83724c2ec0736ee31c80291";
    const char* q = "c773218c737ec8ee993b4f2ded30f48edace915f";
    const char* g = "626d027839ea0a13413163a55b4cb500299d5522956cefcb3bff10f399ce2c2e71cb9de5fa24babf58e5b79521925c9c"
                    "c42e9f6f464b088cc572af53e6d78802";
    const char* x = "2070b3223dba372fde1c0ffc7b2e3b498b260614";
    const char* y = "19131871d75b1612a819f29d78d1b0d7346f7aa77bb62a859bfd6c5675da9d212d3a36ef1672ef660b8c7c255cc0ec74"
                    "858fba33f44c06699630a76b030ee333";
    const char* k = "358dad571462710f50e254cf1a376b2bdeaadfbf";
    const char* digest = "a9993e364706816aba3e25717850c26c9cd0d89d"; /* SHA-1("abc") */
    const char* r = "8bac1ab66410435cb7181f95b16ab97c92b341c0";
    const char* s = "41e2345f1f56df2458f426d155b4ba2db6dcd8c8";
};

/* Sets P, R, G from hex. */
inline QelStatusCode setParams(_cpDLP* ctx, const std::string& p, const std::string& q, const std::string& g)
{
    BigNum P(80, p), R(80, q), G(80, g);
    return qelsDLPSet(P.ptr(), R.ptr(), G.ptr(), ctx);
}

/* The public key of x under the context's parameters. */
inline std::string publicKey(_cpDLP* ctx, const std::string& x)
{
    BigNum X(80, x), Y(80);
    EXPECT_EQ(qelsDLPPublicKey(X.ptr(), Y.ptr(), ctx), qelStsNoErr);
    return hexOf(Y);
}

}  // namespace dlptest

#endif
