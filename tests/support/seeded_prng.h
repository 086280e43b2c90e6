/* The library's pseudo-random generator with a fixed seed: a reproducible source of random bits
 * for the tests that draw candidates, witnesses or keys through a random-bits callback
 * (pass qelsPRNGen and ctx()). */
#ifndef QEL_TEST_SEEDED_PRNG_H
#define QEL_TEST_SEEDED_PRNG_H

#include <gtest/gtest.h>
#include <cstdint>
#include <string>
#include <vector>
#include "support/big_numbers.h"
#include "qelcp/prng.h"

namespace qeltest {

class SeededPrng {
public:
    /* seedHex: the seed as big-endian hex, at most 256 bits. */
    explicit SeededPrng(const std::string& seedHex)
    {
        int size = 0;
        EXPECT_EQ(qelsPRNGGetSize(&size), qelStsNoErr);
        mem_.resize((size_t)size);
        EXPECT_EQ(qelsPRNGInit(160, ctx()), qelStsNoErr);
        bntest::BigNum seed(8, seedHex);
        EXPECT_EQ(qelsPRNGSetSeed(seed.ptr(), ctx()), qelStsNoErr);
    }
    _cpPRNG* ctx() { return (_cpPRNG*)mem_.data(); }

private:
    std::vector<uint8_t> mem_;
};

}  // namespace qeltest

#endif
