// The curves of the curve benchmarks and their two parameters: "ECCType", the standard
// curves by name, and "feBitSize", the field sizes of the curves of arbitrary parameters.
// Both hold a curve family taken from the test's function name: prime-field curves for a name
// with "ECCP", binary-field curves (named only; the library has no functions for them)
// otherwise.
#pragma once

#include "foundation/tb_enumiterator.h"
#include "foundation/tb_string.h"

#include "qelcp/ecc.h"

// A standard curve: its type value, name and field size in bits.
struct cpECCCurve {
    QelsECType type;
    const char* name;
    int feBits;
};

// The curves of a family (0 prime, any other value binary), in the order the tests run them;
// `count` receives their number.
const cpECCCurve* cpECCCurves(int curveKind, int* count);
// The field sizes of a family, smallest first; `count` receives their number (8).
const int* cpECCBitSizes(int curveKind, int* count);
// The family of a function name: 0 with "ECCP", else 1.
int cpECCCurveKind(const tbString& functionName);

// "ECCType": the standard curves of the family, shown and read by name.
class cpECCTypeItr : public tbMapIterator<QelsECType> {
public:
    ~cpECCTypeItr() override {}

    // Empties the values, names the parameter "ECCType", takes the family of `functionName`
    // and names its curves (a curve already named keeps its name).
    void init(tbString functionName);
    // Appends every curve of the family.
    void addAll();
    // Appends a curve of the family; any other value is ignored.
    void add(QelsECType value) override;

    int curveKind = -1;  // -1 until init; anything but 0 counts as binary
};

// "feBitSize": the field sizes of the family, in decimal.
class cpECCBitSizeItr : public tbEnumIterator<int> {
public:
    ~cpECCBitSizeItr() override {}

    // Empties the values, names the parameter "feBitSize", takes the family of `functionName`
    // and accepts its sizes.
    void init(tbString functionName);
    // Appends every size of the family.
    void addAll();
    // Appends a size of the family; any other value is ignored.
    void add(int value) override;

    int curveKind = -1;  // -1 until init; anything but 0 counts as binary
};

// Fills "differentComponent" of the comparison tests: the values 0 and 1, named "X" and "Y"
// (names given once stay).
void cpDifferentComponentInit(tbMapIterator<int>& diff);
