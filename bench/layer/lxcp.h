// The base of every library benchmark (lxcpTest) and the small parameters of the layer: the
// samples count, the in-place switch and the address list.
#pragma once

#include "foundation/tb_iterator.h"
#include "foundation/tb_list.h"
#include "foundation/tb_string.h"
#include "layer/lxtest.h"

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

    cpSample_Itr m_samples;
    cpAddressList m_addressList;

    static int m_seed;  // seed of the next random operation of the benchmark's library objects
};
