// The base of the benchmarks of the library's curve functions (the qelsECCP family): the
// generator the curve tests share, curve contexts for a standard curve or for the curve of a
// field size set through the library's path for curves of arbitrary parameters, random curve
// points, and the library calls they make, each reported under its name.
//
// The library offers prime-field curves only: every operation calls it only for a function
// name with "ECCP"; for any other name it calls nothing and fails. Contexts and points are
// tracked blocks in the caller's variables, set as soon as they are allocated, so a factory
// that fails half-way leaves them for the caller's delete; the big numbers a factory needs
// for itself are released on every path.
#pragma once

#include "layer/lxcp.h"
#include "qelcp/bignum.h"
#include "qelcp/ecc.h"
#include "qelcp/prng.h"
#include "suites/ecc_params.h"

// The generator of the curve tests that need one as a random source: made by the first
// beginTest of a curve test, in the library's initial state, and kept to the end of the run.
extern _cpPRNG* cpPRNGState;

class cp_eccTest : public lxcpTest {
public:
    using lxcpTest::lxcpTest;
    ~cp_eccTest() override {}

    // The function cells without a data-type tag.
    void funcToCstrm() override;
    // The layer's start of a test, and the shared generator once per run.
    void beginTest() override;

    // 0 for a name with "ECCP", else 1 for one with "ECCB", else -1.
    int getECCMode() const;
    // Field bits of a curve type; 0 for a value that names no curve.
    static int getFeBitSize(QelsECType type);
    // The standard curve of a field size in the test's family; -1 for none.
    int getStdFlagECC(int feBits) const;
    // Bit length of the order of the curve's base point (0 when it cannot be had).
    int getOrderBitSize(const _cpGFpEC* ecc);

    // A context holding the standard curve `type`.
    bool createECC(QelsECType type, _cpGFpEC*& ecc);
    // A context holding the standard curve of `feBits` bits, set again as a curve of
    // arbitrary parameters (the library then uses its arithmetic for any prime).
    bool createECC(int feBits, _cpGFpEC*& ecc);
    // Sets the curve the context holds into it again, as a curve of arbitrary parameters.
    bool resetECC(int feBits, _cpGFpEC* ecc);
    static void deleteECC(_cpGFpEC*& ecc);
    // A point state holding k times the base point for a random odd one-word k, in affine form.
    bool createPoint(int feBits, _cpGFpEC* ecc, _cpGFpECPoint*& point);
    static void deletePoint(_cpGFpECPoint*& point);

    // The library calls, arguments in the library's order; true when the status leaves a
    // result below 7.
    bool callECCGetSize(int feBits, int* size);
    bool callECCInit(int feBits, _cpGFpEC* ecc);
    bool callECCSetStd(QelsECType type, _cpGFpEC* ecc);
    bool callECCSet(const _cpBigNum* prime, const _cpBigNum* a, const _cpBigNum* b, const _cpBigNum* gx,
                    const _cpBigNum* gy, const _cpBigNum* order, int cofactor, _cpGFpEC* ecc);
    bool callECCGet(_cpBigNum* prime, _cpBigNum* a, _cpBigNum* b, _cpBigNum* gx, _cpBigNum* gy, _cpBigNum* order,
                    int* cofactor, _cpGFpEC* ecc);
    bool callGetOrderBitSize(int* bits, const _cpGFpEC* ecc);
    bool callPointGetSize(int feBits, int* size);
    bool callPointInit(int feBits, _cpGFpECPoint* point);
    bool callSetPoint(const _cpBigNum* x, const _cpBigNum* y, _cpGFpECPoint* point, _cpGFpEC* ecc);
    bool callGenKeyPair(_cpBigNum* privateKey, _cpGFpECPoint* publicKey, _cpGFpEC* ecc, QelRandomBitsFunc rnd,
                        void* rndParam);
    bool callSetKeyPair(const _cpBigNum* privateKey, const _cpGFpECPoint* publicKey, QelBool regular, _cpGFpEC* ecc);

    // Binds the library's precomputed base-point table of the standard curve `type` to the
    // context, by the binding function named after that curve; a curve without a table binds
    // nothing and passes.
    bool bindGxyTable(QelsECType type, _cpGFpEC* ecc);

protected:
    // Appends "ECCType" to the test's parameters, filled with the curves for which the library
    // holds a precomputed base-point table: ECCP192r1, ECCP224r1, ECCP256r1, ECCP384r1,
    // ECCP521r1 and SM2.
    void addPrecomputedCurveParameter(cpECCTypeItr& parm);
    // Appends the curve parameter ("ECCType" or "feBitSize") to the test's parameters and
    // fills it for the test's function name.
    template <class CurveParameter>
    void addCurveParameter(CurveParameter& parm)
    {
        m_parms.push_back(&parm);
        parm.init(funcName());
        parm.addAll();
    }
    // A new number of `words` words below the order of the curve: random words with bit 31 of
    // the top one and bit 0 set, reduced modulo the order. The reduction's status is not
    // examined: where the order has more words than the number (the 160-bit curves) the number
    // stays as drawn, one bit shorter than the order.
    bool createScalar(int words, _cpGFpEC* ecc, _cpBigNum*& k);
    // Points p1 and p2 set from random coordinates of `words` words that differ by one in
    // word words/2 of X (component 0) or of Y (component 1).
    bool setPointPair(int words, _cpGFpECPoint* p1, _cpGFpECPoint* p2, _cpGFpEC* ecc, int component);
    // The field-size cell of a result row.
    static void bitSizeCell(int feBits);

private:
    bool isPrimeFamily() const { return getECCMode() == 0; }
    // The domain parameters of the context read out and set again as arbitrary ones.
    bool setArbitrary(int feBits, _cpGFpEC* ecc);
};
