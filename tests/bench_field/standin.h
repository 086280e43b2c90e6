// The library calls of the field benchmarks, seen from the test: the program defines the
// library's exported names itself, so every call a benchmark makes passes through a stand-in
// that records it and can fail it. Big numbers and the generator go on to the library (dlsym
// RTLD_NEXT); the field exports go on to it too with `fake` off, and with `fake` on (the
// default) are answered by a small model that checks pointers and lengths, lays out records
// of its own and computes nothing, so the benchmarks run whether or not the library has them.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "qelcp.h"
#include "qelcp/field.h"

namespace standin {

// Every recorded call, in order (method getters and the generator as a callback excluded).
extern std::vector<std::string> calls;
// The index in `calls` of the call that fails with qelStsErr without going on; -1 for none.
extern int failAt;
// Field exports answered by the model (true) or by the library.
extern bool fake;
// The byte count the model's qelsGFpScratchBufferSize writes.
extern int scratchSize;

// A field initialisation: the prime's bit size and words (qelsGFpInit) or the degree and the
// modulus coefficient g0 (qelsGFpxInitBinomial), and the method record's name.
struct FieldInit {
    int bits;
    int degree;  // 1 for a prime field
    std::vector<uint32_t> words;
    std::string method;
};
extern std::vector<FieldInit> fieldInits;

// A scratch-size query.
struct ScratchQuery {
    int exponents;
    int bits;
};
extern std::vector<ScratchQuery> scratchQueries;

// The arguments of the last call of a measured kind, in order.
struct Operands {
    const void* p[6];
};
extern Operands exp, multiExp, sqrt, sqr, inv, random;

// The name of a method record of the model ("p256", "pArb", "binom2_nysa2", ...); "?" for
// another pointer, "null" for none.
std::string methodName(const _cpGFpMethod* method);
// Words of an element of the model.
int modelWords(const _cpGFpElement* e);

void reset();

}  // namespace standin
