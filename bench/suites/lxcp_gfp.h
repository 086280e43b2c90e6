// The base of the field benchmarks (cpgfpTest), the thirteen fixed primes they run on and the
// parameters that choose them ("fix_prime_name") or a field size ("gf bitsize").
//
// The objects every field test shares (the generator, the number 1 and the primes as big
// numbers) are made by the beginTest of each field test and freed by its endTest, so each test
// starts from a generator in the library's initial state; the tests only borrow them.
#pragma once

#include "foundation/tb_enumiterator.h"
#include "layer/lxcp.h"
#include "qelcp/field.h"

// The fixed primes, in the order of the parameter's values.
enum fixPrimeType {
    fixP112r1,  // SEC 2 secp112r1: (2^128 - 3) / 76439
    fixP112r2,  // the same prime (secp112r2 uses it too)
    fixP128r1,  // secp128r1: 2^128 - 2^97 - 1
    fixP128r2,  // the same prime
    fixP160r1,  // 2^160 - 2^31 - 1
    fixP160r2,  // 2^160 - 2^32 - 21389
    fixP192r1,  // NIST P-192
    fixP224r1,  // NIST P-224
    fixP256r1,  // NIST P-256
    fixP384r1,  // NIST P-384
    fixP521r1,  // NIST P-521: 2^521 - 1, 17 words
    fixSM2,     // the SM2 recommended curve's prime
    fixNYSA2,   // the 256-bit Barreto-Naehrig prime of the pairing tower
};
const int fixPrimeCount = 13;

// Values, least significant word first, in exactly ceil(bits / 32) words
// (bench/suites/data/gen_field_constants.py writes them).
extern const unsigned int tb_dataPrime112r1[4];
extern const unsigned int tb_dataPrime112r2[4];
extern const unsigned int tb_dataPrime128r1[4];
extern const unsigned int tb_dataPrime128r2[4];
extern const unsigned int tb_dataPrime160r1[5];
extern const unsigned int tb_dataPrime160r2[5];
extern const unsigned int tb_dataPrime192r1[6];
extern const unsigned int tb_dataPrime224r1[7];
extern const unsigned int tb_dataPrime256r1[8];
extern const unsigned int tb_dataPrime384r1[12];
extern const unsigned int tb_dataPrime521r1[17];
extern const unsigned int tb_dataPrimeSM2[8];
extern const unsigned int tb_dataPrimeNYSA2[8];

// The field tests' shared objects; null outside a field test.
extern _cpPRNG* tb_gfpPRNGState;  // generator of random elements and points (160 seed bits)
extern _cpBigNum* tb_BNone;       // 1, with room for one word
extern _cpBigNum* pfixPrime112r1;
extern _cpBigNum* pfixPrime112r2;
extern _cpBigNum* pfixPrime128r1;
extern _cpBigNum* pfixPrime128r2;
extern _cpBigNum* pfixPrime160r1;
extern _cpBigNum* pfixPrime160r2;
extern _cpBigNum* pfixPrime192r1;
extern _cpBigNum* pfixPrime224r1;
extern _cpBigNum* pfixPrime256r1;
extern _cpBigNum* pfixPrime384r1;
extern _cpBigNum* pfixPrime521r1;
extern _cpBigNum* pfixPrimeSM2;
extern _cpBigNum* pfixPrimeNYSA2;

// True when a library status ends the set-up (a failure line), after lxTest::checkStatus has
// reported it under `name`; a note goes on.
inline bool gfpFailed(QelStatusCode status, const char* name)
{
    return lxTest::checkStatus(status, tbString(name)) > TB_RES_WRN;
}

class cpgfpTest : public lxcpTest {
public:
    using lxcpTest::lxcpTest;

    // The function cells without a default type.
    void funcToCstrm() override;
    // The layer's start, then each shared object that does not exist yet; a maker that fails
    // has reported why and leaves its pointer null.
    void beginTest() override;
    // Frees the shared objects, the generator first, the primes from the last.
    void endTest() override;

    // Bits of the prime; 0 for a value outside the type.
    static int getGFpBitsize(fixPrimeType type);
    // The prime as a big number while a field test runs; null otherwise or outside the type.
    static _cpBigNum* underlyingPrime(fixPrimeType type);
    // The arbitrary-prime record when `common`, else the prime's own (the arbitrary-prime one
    // for the 112- to 160-bit primes and outside the type; the general 256-bit one for NYSA2).
    static const _cpGFpMethod* getGFpMethod(fixPrimeType type, bool common);

    // The prime field of `type` into `gf`; false after a failure line. A block taken stays in
    // `gf` for deleteGF, also on failure.
    static bool createGF(_cpGFp*& gf, fixPrimeType type, bool common);
    static void deleteGF(_cpGFp*& gf);
    // An element of `gf` with the value of `count` words (null words and 0: zero) into `e`;
    // false after a failure line, a block taken staying in `e` for deleteGFelement.
    static bool createGFelement(_cpGFp* gf, _cpGFpElement*& e, const unsigned int* words, int count);
    static void deleteGFelement(_cpGFpElement*& e);
};

// "fix_prime_name": the fixed primes by name ("P112r1" ... "SM2", "NYSA2"); a typed value
// selects the first whose name begins with it, case ignored.
class cpGFTypeItr : public tbMapIterator<fixPrimeType> {
public:
    // Empties the value list and names the parameter; the names are given once and kept.
    void init();
    // Appends every prime in type order.
    void addAll();
};

// "gf bitsize": a field size; the sizes of the fixed primes are the valid ones.
class cpGFBitSizeItr : public tbEnumIterator<int> {
public:
    void init(tbString unused);
    // Appends the thirteen primes' sizes in type order, repeated sizes included.
    void addAll();
};
