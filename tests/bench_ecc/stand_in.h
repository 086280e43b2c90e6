// A stand-in for the library's curve functions, for the curve benchmarks' unit tests: every
// call passes through the export probe (recorded, can be failed or scripted), and the curve
// functions then act on a small model instead of the library. A point holds the multiple of
// the base point it stands for, so sums, negations and products are plain arithmetic; a curve
// holds its type, sizes, how often it was set again from its own parameters, its bound table
// and its stored key pairs. The order of a curve of b order bits is 2^b - 1. Keys are drawn
// from the caller's random source as the library draws them; a signature is a pair of sums of
// multiples that the matching verification recomputes from the stored or given public key. Big numbers,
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
    int table;      // the curve type whose base-point table is bound; 0 for none
    // The key pairs stored by qelsECCPSetKeyPair, as multiples of the base point.
    uint64_t regPrivate, regPublic, ephPrivate, ephPublic;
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
// The operands of every shared-secret call, in order.
struct SharedSecret {
    const _cpBigNum* privateKey;
    const _cpGFpECPoint* publicKey;
    bool cofactor;  // qelsECCPSharedSecretDHC
};
extern std::vector<SharedSecret> sharedSecrets;
// The private key of every key generation, in order.
extern std::vector<std::vector<uint32_t>> generatedKeys;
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
// The cofactor of a standard curve; 0 for another value.
int cofactorOf(int type);
// The low 64 bits of a big number.
uint64_t to64(const _cpBigNum* bn);

}  // namespace standin
