// The base of every library benchmark (lxcpTest) and the small parameters of the layer: the
// samples count, the in-place switch and the address list.
#pragma once

#include "foundation/tb_iterator.h"
#include "foundation/tb_list.h"
#include "foundation/tb_string.h"
#include "layer/lxtest.h"
#include "qelcp/bignum.h"
#include "qelcp/montgomery.h"
#include "qelcp/prime.h"
#include "qelcp/prng.h"

extern "C" {
typedef struct _cpDLP _cpDLP;
}

// The number of samples one measurement is repeated over. Written into a CSV line as the
// count and its unit (two cells), as m_zeroText for a count below 1, or as one empty cell
// when unnamed.
class cpSample_Itr : public tbIterator<int> {
public:
    ~cpSample_Itr() override {}
    tbCStream& toCStream(tbCStream& cs) const override;

    tbString m_unitText;
    tbString m_zeroText;
};

// "in-place", false then true. Writes no cell: an in-place line gets "I" appended to its
// descriptor cell (cell 2), where the library's names carry their in-place mark.
class cpInplace_Itr : public tbIterator<bool> {
public:
    cpInplace_Itr();
    ~cpInplace_Itr() override {}
    tbCStream& toCStream(tbCStream& cs) const override;
};

struct cpAddress {
    void* m_first;
    void* m_second;  // the lookup key
};

// Pairs of addresses; owns its nodes, not the addresses.
class cpAddressList : public tbList<cpAddress> {
public:
    ~cpAddressList() override {}
    // Appends the pair; nothing when either pointer is null.
    void add(void* first, void* second);
    // Unlinks the first pair whose second pointer is `second` and returns its first one;
    // null when `second` is null or not found.
    void* remove(void* second);
};

class lxcpTest : public lxTest {
public:
    // lxcpTest::m_seed at the start of every test, and the seed of sample i: i + offset.
    enum { SEED_START = 1, SAMPLE_SEED_OFFSET = 1 };

    lxcpTest(tbFuncCall funcCall, tbFuncInit funcInit, tbFuncLoop funcLoop, tbFuncStat funcStat, tbString funcName,
             tbString srcPath, tbString tag);
    ~lxcpTest() override;

    tbResult runTiming() override;
    void funcToCstrm() override;
    void beginTest() override;
    // Prepares the data of sample `sample` (from 0) before it is measured; false ends the
    // measurement with result 8. The base has nothing to prepare.
    virtual bool setStatisticData(int sample);

    // `count` measurements, each on its own seed, reported as their mean with the spread in
    // a "Deviation of <count> samples = <d>%" line and the comment "nLps=<n> dev=<d>%".
    tbResult runStatisticTiming(int count);
    // Prefix and base name, the type part (or `defaultType` when the name has none) and the
    // descriptor, as three cells.
    void funcToCstrmWithType(tbString defaultType);
    // 100 * (standard deviation / mean) in whole per cent, rounded, and "%"; "0%" when the
    // mean is not a positive finite number.
    static tbString getDeviationStr(double mean, const double* values, int count);

    // ---- Library objects for the benchmarks (lxcp_objects.cpp) ----
    //
    // Random words come from lxRandom. Operations without a seed argument use m_seed and
    // advance it by one; the others leave it alone. Objects are tracked blocks
    // (tbTest::allocate(bytes, -1)); a create that fails after the allocation leaves the object
    // allocated and the pointer set for its delete operation. Every library status goes
    // through checkStatus with the function's name unless noted; false means a result of 7 or
    // more. The trailing int of the creates is the caller's vector shift and has no effect.

    // One word, `n` words, or `n` words from `seed`.
    static unsigned rand_32u();
    static unsigned* rand_32u(unsigned* words, int n);
    static unsigned* rand_32u(unsigned* words, int n, unsigned seed);

    // Room for `len` words; value: `len` (or `count`) random words with bit 31 of the top one
    // and bit 0 set.
    static bool createBN(int len, _cpBigNum*& bn, int shift = 0);
    static bool createBN(int len, int count, _cpBigNum*& bn, int shift = 0);
    // Room and value of `len` random words, the top two bits 01 and bit 0 set.
    static bool createBN_1(int len, _cpBigNum*& bn, int shift = 0);
    // A new positive value of `count` random words (the whole room when negative), bit 31 of
    // the top one and bit 0 set, zeros above. A `count` above the room gives false, without a
    // line and with nothing changed.
    static bool setBN_Random(_cpBigNum* bn, int count);
    static bool setBN(_cpBigNum* bn) { return setBN_Random(bn, -1); }
    // The value of `words`, which must hold as many words as the room.
    static bool setBN(_cpBigNum* bn, const unsigned* words, QelsBigNumSGN sgn);
    // Every word of the room equal to `value`; qelsSet_BN's status is tested without a line.
    static bool setBN(_cpBigNum* bn, unsigned value, QelsBigNumSGN sgn);
    // Words of a bit length.
    static int getBNLength(int bits) { return (int)(((long long)bits + 31) >> 5); }
    static void deleteBN(_cpBigNum*& bn);

    // A context for `len`-word moduli holding a random odd modulus of exactly 32 * len bits.
    static bool createMont(QelsExpMethod method, int len, _cpMontgomery*& mont, int shift = 0);
    static void deleteMont(_cpMontgomery*& mont);
    // A generator with 512 seed bits, seeded with five random words from `seed` (word 0 odd,
    // bit 31 of word 4 set).
    static bool createPRNG(_cpPRNG*& prng, unsigned seed);
    static void deletePRNG(_cpPRNG*& prng);
    // A prime context for `bits`-bit numbers.
    static bool createPrime(int bits, _cpPrime*& prime, int shift = 0);
    static void deletePrime(_cpPrime*& prime);
    // A DL context for a `bitsP`-bit modulus and a 160-bit order.
    static bool createDSA(int bitsP, _cpDLP*& dlp, int shift = 0);
    static void deleteDSA(_cpDLP*& dlp);
    // One tracked block in four parts: each size rounded up to a multiple of 32 (written back)
    // and each part beginning where the one before ends. All parts null when the block cannot
    // be had (a negative size or a sum beyond the int range included); the caller frees
    // parts[0].
    static void allocDSA_RSA(int sizes[4], unsigned* parts[4], int shift = 0);

    cpSample_Itr m_samples;
    cpAddressList m_addressList;

    static int m_seed;  // seed of the next random operation of the benchmark's library objects
};
