// The SM2 signature benchmarks of the older curve interface, written once for the two sources
// that run them: signing and verification on the SM2 curve, in clocks per call, one
// measurement per test (no parameters). TimcpECCSM2 uses the library's general base-point
// multiplication ("tbl:off"), TimcpECCSM2Precom binds the precomputed SM2 table first
// ("tbl:on").
//
// Every initData makes the tests' own generator in the library's initial state (never seeded),
// so every pass makes the same two key pairs; the digest has 39 words, which signing reduces
// modulo the order. A Verify test signs once with the signing function its name names and
// verifies that genuine signature at every call.
//
// A source holds its statics in one cpECCSM2Statics and instantiates the tests:
//     static cpECCSM2Statics s;
//     ECC_SM2_TESTS(TimcpECCSM2, s, false)
#pragma once

#include "layer/lxbench.h"
#include "qelcp/ecc.h"
#include "qelcp/prng.h"

struct cpECCSM2Statics {
    int feBitSize = 256;
    _cpPRNG* PRNG = nullptr;
    _cpGFpEC* pECC = nullptr;
    _cpGFpECPoint* pRegPublic = nullptr;
    _cpGFpECPoint* pEphPublic = nullptr;
    _cpBigNum* pRegPrivate = nullptr;
    _cpBigNum* pEphPrivate = nullptr;
    _cpBigNum* pSignR = nullptr;
    _cpBigNum* pSignS = nullptr;
    _cpBigNum* pMsgDigest = nullptr;
    QelECCResult vfy = qelECCResult_Valid;  // not read
};

class cpECCSM2Test : public lxcpTest {
public:
    // Words of the digest: longer than the order, reduced by the signing function.
    enum { DIGEST_WORDS = 39 };

    cpECCSM2Test(tbFuncCall funcCall, tbFuncInit funcInit, tbFuncLoop funcLoop, tbFuncStat funcStat, tbString funcName,
                 tbString srcPath, tbString tag, cpECCSM2Statics& s, bool precomputed)
        : lxcpTest(funcCall, funcInit, funcLoop, funcStat, funcName, srcPath, tag), m_s(s), m_precomputed(precomputed)
    {
    }
    ~cpECCSM2Test() override {}

    bool canStart() override;
    bool initData() override;
    // Frees every block and clears every static, so that a later pass that fails early frees
    // nothing twice.
    void flushData() override;
    void parmsToCstrm() override;

    // The one signature of a Verify test; false, without a call, unless the name it derived
    // is "qelsECCPSignSM2".
    bool callSign(const _cpBigNum* msgDigest, const _cpBigNum* regPrivate, const _cpBigNum* ephPrivate,
                  _cpBigNum* signR, _cpBigNum* signS, _cpGFpEC* ecc);

    bool isVerify = false;
    tbString signName;

private:
    cpECCSM2Statics& m_s;
    bool m_precomputed;
};

// The test class CLASS of an SM2 source (its own, in an unnamed namespace) on its statics S
// (PRECOMPUTED: the SM2 table bound), its two timed functions and its two tests.
#define ECC_SM2_TESTS(CLASS, S, PRECOMPUTED)                                                                         \
    namespace {                                                                                                      \
    class CLASS : public cpECCSM2Test {                                                                              \
    public:                                                                                                          \
        CLASS(tbFuncCall funcCall, tbFuncInit funcInit, tbFuncLoop funcLoop, tbFuncStat funcStat, tbString funcName, \
              tbString srcPath, tbString tag)                                                                        \
            : cpECCSM2Test(funcCall, funcInit, funcLoop, funcStat, funcName, srcPath, tag, S, PRECOMPUTED)           \
        {                                                                                                            \
        }                                                                                                            \
    };                                                                                                               \
    }                                                                                                                \
    LX_TIMING(qelsECCPSignSM2,                                                                                       \
              qelsECCPSignSM2(S.pMsgDigest, S.pRegPrivate, S.pEphPrivate, S.pSignR, S.pSignS, S.pECC))               \
    LX_TIMING(qelsECCPVerifySM2, qelsECCPVerifySM2(S.pMsgDigest, S.pRegPublic, S.pSignR, S.pSignS, &S.vfy, S.pECC))  \
    LX_REG(CLASS, qelsECCPSignSM2);                                                                                  \
    LX_REG(CLASS, qelsECCPVerifySM2);
