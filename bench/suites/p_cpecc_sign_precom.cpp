// ECDSA and Nyberg-Rueppel signing and verification on the six standard curves for which the
// library holds a precomputed base-point table, bound to each curve (suites/ecc_sign_suite.h).
#include "suites/ecc_sign_suite.h"

static cpECCSignStatics s;

class TimcpECCSignPrecom : public cpECCSignTest {
public:
    TimcpECCSignPrecom(tbFuncCall funcCall, tbFuncInit funcInit, tbFuncLoop funcLoop, tbFuncStat funcStat,
                       tbString funcName, tbString srcPath, tbString tag)
        : cpECCSignTest(funcCall, funcInit, funcLoop, funcStat, funcName, srcPath, tag, s, true)
    {
    }
};

ECC_SIGN_TESTS(TimcpECCSignPrecom, s)
