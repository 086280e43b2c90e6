// The pseudo-random generator: qelsPRNGen writing 64 to 32768 bits per call, in clocks per call.
#include "layer/lxbench.h"
#include "suites/per_call_test.h"

#include "qelcp/prng.h"

// Seed of the measured generator (another than the prime benchmark's).
static const unsigned kGeneratorSeed = 0x5A17C0DEu;

static tbIterator<int> bitLen;
static lxVector seed(lx32u);  // receives the generated bits
static _cpPRNG* r;

namespace {

class TimPRNG : public PerCallTest<NumberCallCells> {
public:
    using PerCallTest::PerCallTest;

    bool canStart() override
    {
        m_parms.push_back(&bitLen);
        bitLen.init("bitLength(bits)");
        static const int kBits[] = {64, 128, 160, 192, 224, 256, 384, 512, 1024, 2048, 4096, 8192, 16384, 32768};
        for (int bits : kBits)
            bitLen.add(bits);
        return true;
    }

    bool initData() override
    {
        // Room for every bit the generator writes, also for a length that is no multiple of 32.
        const int words = (int)(((long long)bitLen.value() + 31) / 32);
        return seed.createVector(words, SET_RANDOM, 0, 0) && createPRNG(r, kGeneratorSeed);
    }

    void flushData() override
    {
        seed.deleteVector();
        deletePRNG(r);
    }
};

}  // namespace

// The bit count is read inside every timed call.
LX_TIMING(qelsPRNGen, qelsPRNGen(seed.m_p32u, bitLen.value(), r))

LX_REG(TimPRNG, qelsPRNGen);
