// The library calls of the integer public-key benchmarks, seen from the test: every call a
// benchmark makes passes through a probe (support/export_probe.h) that records it, can fail it
// or answer it from a script (qelsPrimeGen, qelsRSA_GenerateKeys, qelsDLPGenerateDH and
// qelsDLPGenerateDSA before they generate) and hands it on to the library. The generator's own
// calls as a callback are not recorded.
#pragma once

#include "qelcp.h"
#include "support/export_probe.h"

namespace probe {

// The operands of the last measured call of each kind.
struct Operands {
    const void* p[4];
};
extern Operands gcd, modInv, montMul, montSet, primeTest, prngGen;
// Of the last measured RSA call and of the last key generation (n, e, d, type 2 key).
extern Operands rsaEncrypt, rsaDecrypt, rsaKeys;
// Of the last measured discrete-log call: its arguments in order.
extern Operands dlpCall;

}  // namespace probe
