// The standard curves and field sizes of the curve benchmarks, and their two parameters.
#include "suites/ecc_params.h"

namespace {

// The cast lets the tables give type values as plain numbers.
#define CURVE(value, name, bits) {(QelsECType)(value), name, bits}
// TPM_BN_P256 runs before SM2, against the order of their values.
const cpECCCurve kPrimeCurves[] = {
    CURVE(0x10000, "ECCP112r1", 112), CURVE(0x10001, "ECCP112r2", 112), CURVE(0x10002, "ECCP128r1", 128),
    CURVE(0x10003, "ECCP128r2", 128), CURVE(0x10004, "ECCP160r1", 160), CURVE(0x10005, "ECCP160r2", 160),
    CURVE(0x10006, "ECCP192r1", 192), CURVE(0x10007, "ECCP224r1", 224), CURVE(0x10008, "ECCP256r1", 256),
    CURVE(0x10009, "ECCP384r1", 384), CURVE(0x1000A, "ECCP521r1", 521), CURVE(0x1000C, "TPM_BN_P256", 256),
    CURVE(0x1000B, "SM2", 256),
};
// The values form two blocks, 0x20000 to 0x2000B and 0x40000 to 0x40005. cpECCTypeItr::add repeats
// these bounds as literals, so a row outside them is dropped unless the bounds are changed too.
const cpECCCurve kBinaryCurves[] = {
    CURVE(0x20000, "ECCB113r1", 113), CURVE(0x20001, "ECCB113r2", 113), CURVE(0x20002, "ECCB131r1", 131),
    CURVE(0x20003, "ECCB131r2", 131), CURVE(0x20004, "ECCB163r1", 163), CURVE(0x20005, "ECCB163r2", 163),
    CURVE(0x20006, "ECCB193r1", 193), CURVE(0x20007, "ECCB193r2", 193), CURVE(0x20008, "ECCB233r1", 233),
    CURVE(0x20009, "ECCB283r1", 283), CURVE(0x2000A, "ECCB409r1", 409), CURVE(0x2000B, "ECCB571r1", 571),
    CURVE(0x40000, "ECCB163k1", 163), CURVE(0x40001, "ECCB233k1", 233), CURVE(0x40002, "ECCB239k1", 239),
    CURVE(0x40003, "ECCB283k1", 283), CURVE(0x40004, "ECCB409k1", 409), CURVE(0x40005, "ECCB571k1", 571),
};
#undef CURVE

// cpECCBitSizes reports a fixed count of 8 for either table, so both must keep eight entries or
// that number must change.
const int kPrimeSizes[] = {112, 128, 160, 192, 224, 256, 384, 521};
const int kBinarySizes[] = {113, 131, 163, 193, 233, 283, 409, 571};

// N is deduced from the array, so the table itself must be passed, not a pointer to it.
template <class T, int N>
bool holds(const T (&table)[N], int value)
{
    for (const T& item : table)
        if ((int)item == value)
            return true;
    return false;
}

}  // namespace

const cpECCCurve* cpECCCurves(int curveKind, int* count)
{
    if (curveKind == 0) {
        *count = (int)(sizeof kPrimeCurves / sizeof kPrimeCurves[0]);
        return kPrimeCurves;
    }
    *count = (int)(sizeof kBinaryCurves / sizeof kBinaryCurves[0]);
    return kBinaryCurves;
}

const int* cpECCBitSizes(int curveKind, int* count)
{
    *count = 8;
    return curveKind == 0 ? kPrimeSizes : kBinarySizes;
}

// For example, "qelsECCPGenKeyPair" gives 0; a name without the text falls to the binary family,
// with no error for an unknown one.
int cpECCCurveKind(const tbString& functionName)
{
    return functionName.found("ECCP") ? 0 : 1;
}

// ---- "ECCType" ----

void cpECCTypeItr::init(tbString functionName)
{
    tbMapIterator<QelsECType>::init(tbString("ECCType"));
    curveKind = cpECCCurveKind(functionName);
    int n = 0;
    // This only attaches names to the family's values; none is selected until add or addAll runs.
    const cpECCCurve* curves = cpECCCurves(curveKind, &n);
    for (int i = 0; i < n; ++i)
        (*this)[curves[i].type] = curves[i].name;
}

// Relies on curveKind from init: while it is still -1, the binary curves would be appended.
void cpECCTypeItr::addAll()
{
    int n = 0;
    const cpECCCurve* curves = cpECCCurves(curveKind, &n);
    for (int i = 0; i < n; ++i)
        add(curves[i].type);
}

void cpECCTypeItr::add(QelsECType value)
{
    // The ranges are tested instead of searching the table. In the prime family 0x1000B (SM2)
    // passes and 0x20000 is dropped; in the binary family it is the reverse.
    const int v = (int)value;
    const bool accepted = curveKind == 0 ? v >= 0x10000 && v <= 0x1000C
                                         : (v >= 0x20000 && v <= 0x2000B) || (v >= 0x40000 && v <= 0x40005);
    if (accepted)
        tbMapIterator<QelsECType>::add(value);
}

// ---- "feBitSize" ----

void cpECCBitSizeItr::init(tbString functionName)
{
    tbEnumIterator<int>::init(tbString("feBitSize"));
    curveKind = cpECCCurveKind(functionName);
    int n = 0;
    const int* sizes = cpECCBitSizes(curveKind, &n);
    // Registers the sizes as valid without appending them; addAll or add does that.
    for (int i = 0; i < n; ++i)
        addValidation(sizes[i]);
}

void cpECCBitSizeItr::addAll()
{
    int n = 0;
    const int* sizes = cpECCBitSizes(curveKind, &n);
    for (int i = 0; i < n; ++i)
        add(sizes[i]);
}

void cpECCBitSizeItr::add(int value)
{
    // With the prime family 256 is appended and 233 is dropped; with the binary family 233 is
    // appended and 256 is dropped.
    if (curveKind == 0 ? holds(kPrimeSizes, value) : holds(kBinarySizes, value))
        tbEnumIterator<int>::add(value);
}

// ---- "differentComponent" ----

void cpDifferentComponentInit(tbMapIterator<int>& diff)
{
    diff[0] = "X";
    diff[1] = "Y";
    // init empties the values, so the two add calls must come after it; the names set above
    // survive it.
    diff.init(tbString("differentComponent"));
    diff.add(0);
    diff.add(1);
}
