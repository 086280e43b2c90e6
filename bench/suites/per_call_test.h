// The figure of a benchmark class whose measured call is one whole operation: clocks per call
// (divisor 1), with the unit text and the type cell of its rows that its family shows.
#pragma once

#include "layer/lxcp.h"

// RSA and discrete-log schemes: unit " ", type "1u".
struct SchemeCallCells {
    static constexpr const char* unit = " ";
    static constexpr const char* type = "1u";
};
// Big numbers, primes and the generator: no unit, type "bit".
struct NumberCallCells {
    static constexpr const char* unit = "";
    static constexpr const char* type = "bit";
};
// Montgomery: unit " ", type "bit".
struct MontCallCells {
    static constexpr const char* unit = " ";
    static constexpr const char* type = "bit";
};

template <class Cells>
class PerCallTest : public lxcpTest {
public:
    using lxcpTest::lxcpTest;

    double getDivisor() override { return 1.0; }
    tbString getUnit() override { return tbString(Cells::unit); }
    void funcToCstrm() override { funcToCstrmWithType(Cells::type); }
};
