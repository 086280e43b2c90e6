// The library calls of the benchmark sources, seen from the test: the program defines the
// library's exported names itself, so every call a benchmark makes passes through a probe that
// records it, can fail it, and hands it on to the library (dlsym RTLD_NEXT).
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "qelcp.h"

namespace probe {

// Every probed call, in order (the generator's own calls as a callback excluded).
extern std::vector<std::string> calls;
// The index in `calls` of the call that fails with qelStsErr without reaching the library; -1
// for none.
extern int failAt;
// Statuses that qelsPrimeGen returns in turn before generating; a 0 reaches the library.
extern std::deque<QelStatusCode> primeGen;
// Statuses that qelsRSA_GenerateKeys returns in turn before generating; a 0 reaches the library.
extern std::deque<QelStatusCode> rsaKeyGen;
// The same for domain-parameter generation (DH and DSA).
extern std::deque<QelStatusCode> dlpGen;

// The operands of the last measured call of each kind.
struct Operands {
    const void* p[4];
};
extern Operands gcd, modInv, montMul, montSet, primeTest, prngGen;
// Of the last measured RSA call and of the last key generation (n, e, d, type 2 key).
extern Operands rsaEncrypt, rsaDecrypt, rsaKeys;
// Of the last measured discrete-log call: its arguments in order.
extern Operands dlpCall;

void reset();

}  // namespace probe
