// The part of a benchmark class whose parameters and test data live in one record of its
// source: the record installs the parameters (installParms) and tells the bytes one measured
// call processes (bytes); the figure is clocks per byte.
#pragma once

#include "layer/lxcp.h"

template <class Data, Data& D>
class PerByteTest : public lxcpTest {
public:
    using lxcpTest::lxcpTest;

    bool canStart() override
    {
        D.installParms(m_parms);
        return true;
    }
    double getDivisor() override { return (double)D.bytes(); }
    tbString getUnit() override { return tbString("e"); }
};
