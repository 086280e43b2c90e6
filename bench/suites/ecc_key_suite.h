// The key-pair benchmarks of the older curve interface, written once for the two sources that
// run them: key generation, the public key of a given private key and the check of a key pair,
// in clocks per call, one combination per curve of "ECCType". TimcpECCKey runs the 13 standard
// prime curves with the library's general base-point multiplication ("tbl:off"),
// TimcpECCKeyPrecom the six curves with a precomputed base-point table, bound to the context
// before any key is made ("tbl:on").
//
// Key generation draws from the shared generator, which is put back on a fixed seed before
// every timed call (outside the interval of a single call; in a batch after each call, the
// overhead loop holding one re-seed per call), so every timed call makes the same key pair.
// The check works on the pair initData generated, the public key on a private key one word
// shorter than the order.
//
// A source holds its statics in one cpECCKeyStatics and instantiates the tests:
//     static cpECCKeyStatics s;
//     ECC_KEY_TESTS(TimcpECCKey, s, false)
#pragma once

#include "layer/lxbench.h"
#include "suites/lxcp_ecc.h"

struct cpECCKeyStatics {
    cpECCTypeItr flag;              // "ECCType"
    int feBitSize = 0;              // field bits of the current curve
    _cpGFpEC* pECC = nullptr;       // the curve
    _cpGFpECPoint* pP = nullptr;    // the public key
    _cpBigNum* pK = nullptr;        // the generated private key, read by the check
    _cpBigNum* pL = nullptr;        // the private key of the public-key test, below the order
    _cpBigNum* pSeed = nullptr;     // the generator's fixed seed, one word
    QelECCResult result = qelECCResult_Valid;  // the check's verdict, not read
};

class cpECCKeyTest : public cp_eccTest {
public:
    // The value of the one seed word of every key generation.
    enum : unsigned { SEED = 0x2F5A3C11u };

    cpECCKeyTest(tbFuncCall funcCall, tbFuncInit funcInit, tbFuncLoop funcLoop, tbFuncStat funcStat,
                 tbString funcName, tbString srcPath, tbString tag, cpECCKeyStatics& s, bool precomputed)
        : cp_eccTest(funcCall, funcInit, funcLoop, funcStat, funcName, srcPath, tag), m_s(s), m_precomputed(precomputed)
    {
    }
    ~cpECCKeyTest() override {}

    bool canStart() override;
    bool initData() override;
    void flushData() override;
    // Releases the seed canStart made.
    void endTest() override;
    void parmsToCstrm() override;
    void parmsNameToCstrm() override;

private:
    cpECCKeyStatics& m_s;
    bool m_precomputed;
};

// The test class CLASS of a key-pair source (its own, in an unnamed namespace) on its statics S
// (PRECOMPUTED: the six curves with a table, bound), its three timed functions and its three tests.
#define ECC_KEY_TESTS(CLASS, S, PRECOMPUTED)                                                                         \
    namespace {                                                                                                      \
    class CLASS : public cpECCKeyTest {                                                                              \
    public:                                                                                                          \
        CLASS(tbFuncCall funcCall, tbFuncInit funcInit, tbFuncLoop funcLoop, tbFuncStat funcStat, tbString funcName, \
              tbString srcPath, tbString tag)                                                                        \
            : cpECCKeyTest(funcCall, funcInit, funcLoop, funcStat, funcName, srcPath, tag, S, PRECOMPUTED)           \
        {                                                                                                            \
        }                                                                                                            \
    };                                                                                                               \
    }                                                                                                                \
    LX_TIMING_I(qelsECCPGenKeyPair, qelsPRNGSetSeed(S.pSeed, cpPRNGState),                                           \
                qelsECCPGenKeyPair(S.pK, S.pP, S.pECC, qelsPRNGen, cpPRNGState))                                     \
    LX_TIMING(qelsECCPPublicKey, qelsECCPPublicKey(S.pL, S.pP, S.pECC))                                              \
    LX_TIMING(qelsECCPValidateKeyPair, qelsECCPValidateKeyPair(S.pK, S.pP, &S.result, S.pECC))                       \
    LX_REG_I(CLASS, qelsECCPGenKeyPair);                                                                             \
    LX_REG(CLASS, qelsECCPPublicKey);                                                                                \
    LX_REG(CLASS, qelsECCPValidateKeyPair);
