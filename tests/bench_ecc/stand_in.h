// A stand-in for the library's curve functions, for the curve benchmarks' unit tests: every
// call passes through the export probe (recorded, can be failed or scripted), and the curve
// functions then act on a small model instead of the library. A point holds the multiple of
// the base point it stands for, so sums, negations and products are plain arithmetic; a curve
// holds its type, sizes and how often it was set again from its own parameters. Big numbers,
// the generator and the reduction are the library's own, recorded on their way.
#pragma once

#include <cstdint>
#include <vector>

#include "qelcp.h"
#include "qelcp/ecc.h"
#include "support/export_probe.h"

namespace standin {

struct Curve {
    uint32_t id;
    int feBits;
    int type;       // 0 until a standard curve is set
    int orderBits;
    int arbitrary;  // qelsECCPSet calls with the curve's own parameters
};

struct Point {
    uint32_t id;
    int feBits;
    uint64_t multiple;  // 0: the point at infinity
    bool affine;        // last set from coordinates
};

// A measured or preparatory addition: the operands' multiples, and whether both were one object.
struct Addition {
    uint64_t p, q;
    bool sameObject;
};
extern std::vector<Addition> additions;
// The coordinates of every qelsECCPSetPoint, in order: x's words, then y's.
extern std::vector<std::vector<uint32_t>> setPointX, setPointY;

// The stand-in state behind a pointer the benchmark holds.
const Curve& curve(const _cpGFpEC* ecc);
const Point& point(const _cpGFpECPoint* p);

// The words of a big number (its size), by the library's own call.
std::vector<uint32_t> words(const _cpBigNum* bn);
// Whether a < b, by the library's own comparison.
bool less(const _cpBigNum* a, const _cpBigNum* b);

// The bit length of the order of a standard curve; 0 for another value.
int orderBitsOf(int type);

}  // namespace standin
