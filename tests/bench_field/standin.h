// The library calls of the field benchmarks, seen from the test (support/export_probe.h): every
// call a benchmark makes is recorded and can be failed. Big numbers and the generator go on to
// the library; the field exports are answered by a small model that checks pointers and
// lengths, lays out records of its own and computes nothing, so the benchmarks run whether or
// not the library has them; with probe::toLibrary set they go on to the library too.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "qelcp.h"
#include "qelcp/field.h"
#include "support/export_probe.h"

namespace standin {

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
extern probe::Operands exp, multiExp, sqrt, sqr, inv, random;

// The name of a method record of the model ("p256", "pArb", "binom2_nysa2", ...); "?" for
// another pointer, "null" for none.
std::string methodName(const _cpGFpMethod* method);
// Words of an element of the model.
int modelWords(const _cpGFpElement* e);
// The value of an element of the model; none for another record.
std::vector<uint32_t> modelValue(const _cpGFpElement* e);
// The words of a big number (trimmed), read from the library without being recorded; none
// for a null pointer or another record.
std::vector<uint32_t> numberWords(const _cpBigNum* bn);
// Words of an element of a field of the model; -1 for another record.
int modelFieldWords(const _cpGFp* gf);

}  // namespace standin
