// The base of the benchmarks of curves over the field interface (cpgfpECTest): fourteen fixed
// curves, eleven SEC 2 curves, the SM2 curve, the 256-bit BN curve over GF(q) and its sextic
// twist over GF(q^2); the field contexts they are defined over; curve contexts with their
// subgroup and points made from the curve table; and the parameter "fix_ec_over_prime_name"
// that runs a test once per curve.
//
// The field contexts are made by the beginTest of each curve test (those that do not exist yet)
// and freed by its endTest, so every test works on fields made for it alone. Curve contexts and
// points belong to the test that asks for them.
#pragma once

#include "foundation/tb_enumiterator.h"
#include "qelcp/ecc.h"
#include "suites/lxcp_gfp.h"

// The fixed curves, in the order of the parameter's values and of EC_Fq_DataBase; every int is a
// value of the type, so one outside the curves can be told apart and refused.
enum fixECoPrimeType : int {
    fixECP112r1,    // secp112r1 over the 112-bit prime
    fixECP112r2,    // secp112r2 over the same prime, cofactor 4
    fixECP128r1,    // secp128r1 over 2^128 - 2^97 - 1
    fixECP128r2,    // secp128r2 over the same prime, cofactor 4
    fixECP160r1,    // secp160r1: a 161-bit order
    fixECP160r2,    // secp160r2: a 161-bit order
    fixECP192r1,    // secp192r1 (NIST P-192)
    fixECP224r1,    // secp224r1 (NIST P-224)
    fixECP256r1,    // secp256r1 (NIST P-256)
    fixECP384r1,    // secp384r1 (NIST P-384)
    fixECP521r1,    // secp521r1 (NIST P-521)
    fixECPSM2,      // the SM2 recommended curve
    fixECPNYSA2,    // the BN curve y^2 = x^3 + 3 over GF(q)
    fixECPNYSA2q2,  // its sextic twist y^2 = x^3 + 3/xi over GF(q^2), xi = 2 + u, u^2 = -1
};
const int fixECoPrimeCount = 14;

// One curve's domain parameters: numbers as 32-bit words, least significant first, with their
// word counts. An element of GF(q^2) is the words of c0, then those of c1 (c0 + c1*u).
struct EC_Fq_Params {
    const char* name;
    const unsigned int* a;
    int aLen;
    const unsigned int* b;
    int bLen;
    const unsigned int* gx;  // the subgroup generator G
    int gxLen;
    const unsigned int* gy;
    int gyLen;
    const unsigned int* r;  // the order of G
    int rLen;
    const unsigned int* h;  // the cofactor
    int hLen;
};

// Indexed by fixECoPrimeType; complete at compile time (bench/suites/data/gen_field_constants.py
// writes it).
extern const EC_Fq_Params EC_Fq_DataBase[fixECoPrimeCount];

// The fields the curves are defined over, in type order; null outside a curve test.
extern _cpGFp* pfixGFp112r1;
extern _cpGFp* pfixGFp112r2;
extern _cpGFp* pfixGFp128r1;
extern _cpGFp* pfixGFp128r2;
extern _cpGFp* pfixGFp160r1;
extern _cpGFp* pfixGFp160r2;
extern _cpGFp* pfixGFp192r1;
extern _cpGFp* pfixGFp224r1;
extern _cpGFp* pfixGFp256r1;
extern _cpGFp* pfixGFp384r1;
extern _cpGFp* pfixGFp521r1;
extern _cpGFp* pfixGFpSM2;
extern _cpGFp* pfixGFpNYSA2;    // GF(q) with the general 256-bit method record
extern _cpGFp* pfixGFpNYSA2q2;  // GF(q^2) over it, the pairing tower's first level

class cpgfpECTest : public cpgfpTest {
public:
    using cpgfpTest::cpgfpTest;

    // The field tests' start, then each curve field that does not exist yet: the prime fields
    // with the method record of the prime's own field test ("std"), GF(q^2) over GF(q). A field
    // that cannot be made stays null (its maker has said why).
    void beginTest() override;
    // Frees the fields from GF(q^2) back to the first, then ends as the field tests do.
    void endTest() override;

    // Values outside the type (compared unsigned) give null, or 0 for the bit size. The twist
    // and the BN curve share the prime q.
    static _cpBigNum* underlyingPrime(fixECoPrimeType type);
    static int underlyingPrimeBitsize(fixECoPrimeType type);
    static _cpGFp* underlyingGF(fixECoPrimeType type);
    static const EC_Fq_Params* ecParams(fixECoPrimeType type);

    // A curve context of `type` with its subgroup set, in a block taken for it; false after a
    // failure line. Outside the type, or when the size query fails, `ec` is left as it was;
    // once the block is taken it stays in `ec` for deleteGFpEC, whatever the outcome. The
    // coefficients, generator, order and cofactor made on the way are freed on every path.
    static bool createGFpEC(_cpGFpEC*& ec, fixECoPrimeType type);
    static void deleteGFpEC(_cpGFpEC*& ec);
    // A point of `ec`: (x, y), or the point at infinity when they are null; false after a
    // failure line. The block taken stays in `point` for deleteGFpECPoint.
    static bool createGFpECPoint(_cpGFpEC* ec, _cpGFpECPoint*& point, const _cpGFpElement* x,
                                 const _cpGFpElement* y);
    static void deleteGFpECPoint(_cpGFpECPoint*& point);
};

// "fix_ec_over_prime_name": the fixed curves by name ("ECP112r1" ... "ECPNYSA2q2"); a typed
// value selects the first whose name begins with it, case ignored.
class cpECoGFTypeItr : public tbMapIterator<fixECoPrimeType> {
public:
    // Empties the value list and names the parameter; the names are given once and kept.
    void init();
    // Appends every curve in type order.
    void addAll();
    // Appends `value`; ignores one outside the type (compared unsigned).
    void add(fixECoPrimeType value) override;
};
