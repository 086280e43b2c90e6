// The ECDSA and Nyberg-Rueppel benchmarks of the older curve interface, written once for the
// two sources that run them: signing and verification in clocks per call.
//
// TimcpECCSign measures in two passes: first the 13 standard prime curves of "ECCType", each
// from the library's tables (rows with the curve and "tbl:off"), then the field sizes of
// "feBitSize", each the standard r1 curve of the size set as a curve of arbitrary parameters
// (rows with the size alone). TimcpECCSignPrecom measures once over the six curves with a
// precomputed base-point table, bound to the context ("tbl:on").
//
// initData makes two key pairs from the shared generator and stores the ephemeral one and the
// regular private key in the context; signing takes the stored ephemeral pair, so every timed
// call writes the same signature. A Verify test signs once with the signing function its name
// names, stores the regular public key and verifies that genuine signature at every call. The
// digest has one word less than a field element, so it stays below the order.
//
// A source holds its statics in one cpECCSignStatics and instantiates the tests:
//     static cpECCSignStatics s;
//     ECC_SIGN_TESTS(TimcpECCSign, s, false)
#pragma once

#include "layer/lxbench.h"
#include "suites/lxcp_ecc.h"

struct cpECCSignStatics {
    cpECCTypeItr flag;        // "ECCType"
    cpECCBitSizeItr bitSize;  // "feBitSize", of the two-pass test only
    int feBitSize = 0;        // field bits of the current curve
    _cpGFpEC* pECC = nullptr;
    _cpGFpECPoint* pEphPublic = nullptr;
    _cpGFpECPoint* pDevPublic = nullptr;  // the regular public key
    _cpBigNum* pEphPrivate = nullptr;
    _cpBigNum* pDevPrivate = nullptr;     // the regular private key
    _cpBigNum* pSignC = nullptr;          // r
    _cpBigNum* pSignD = nullptr;          // s
    _cpBigNum* pMsgDigest = nullptr;
    QelECCResult verifyResult = qelECCResult_Valid;  // not read
};

class cpECCSignTest : public cp_eccTest {
public:
    cpECCSignTest(tbFuncCall funcCall, tbFuncInit funcInit, tbFuncLoop funcLoop, tbFuncStat funcStat,
                  tbString funcName, tbString srcPath, tbString tag, cpECCSignStatics& s, bool precomputed)
        : cp_eccTest(funcCall, funcInit, funcLoop, funcStat, funcName, srcPath, tag),
          m_s(s),
          m_precomputed(precomputed),
          m_stdPass(precomputed)
    {
    }
    ~cpECCSignTest() override {}

    bool canStart() override;
    // The two-pass test: the curves, then the sizes; the other walks its one list.
    bool canContinue() override;
    bool initData() override;
    void flushData() override;
    void parmsToCstrm() override;

    // The one signature of a Verify test, by the signing function its name names; false,
    // without a call, for a name that names neither.
    bool callSign(const _cpBigNum* msgDigest, const _cpBigNum* regPrivate, _cpBigNum* signC, _cpBigNum* signD,
                  _cpGFpEC* ecc);

    bool isVerify = false;
    tbString signName;

private:
    cpECCSignStatics& m_s;
    bool m_precomputed;
    bool m_stdPass;  // over the standard curves ("ECCType"), else over the sizes
};

// The test class CLASS of a signature source (its own, in an unnamed namespace) on its statics S
// (PRECOMPUTED: the six curves with a table, bound, in one pass), its four timed functions and its
// four tests.
#define ECC_SIGN_TESTS(CLASS, S, PRECOMPUTED)                                                                        \
    namespace {                                                                                                      \
    class CLASS : public cpECCSignTest {                                                                             \
    public:                                                                                                          \
        CLASS(tbFuncCall funcCall, tbFuncInit funcInit, tbFuncLoop funcLoop, tbFuncStat funcStat, tbString funcName, \
              tbString srcPath, tbString tag)                                                                        \
            : cpECCSignTest(funcCall, funcInit, funcLoop, funcStat, funcName, srcPath, tag, S, PRECOMPUTED)          \
        {                                                                                                            \
        }                                                                                                            \
    };                                                                                                               \
    }                                                                                                                \
    LX_TIMING(qelsECCPSignDSA, qelsECCPSignDSA(S.pMsgDigest, S.pDevPrivate, S.pSignC, S.pSignD, S.pECC))             \
    LX_TIMING(qelsECCPSignNR, qelsECCPSignNR(S.pMsgDigest, S.pDevPrivate, S.pSignC, S.pSignD, S.pECC))               \
    LX_TIMING(qelsECCPVerifyDSA, qelsECCPVerifyDSA(S.pMsgDigest, S.pSignC, S.pSignD, &S.verifyResult, S.pECC))       \
    LX_TIMING(qelsECCPVerifyNR, qelsECCPVerifyNR(S.pMsgDigest, S.pSignC, S.pSignD, &S.verifyResult, S.pECC))         \
    LX_REG(CLASS, qelsECCPSignDSA);                                                                                  \
    LX_REG(CLASS, qelsECCPSignNR);                                                                                   \
    LX_REG(CLASS, qelsECCPVerifyDSA);                                                                                \
    LX_REG(CLASS, qelsECCPVerifyNR);
