// SM2 signing and verification on the SM2 curve with the library's general base-point
// multiplication (suites/ecc_sm2_suite.h).
#include "suites/ecc_sm2_suite.h"

static cpECCSM2Statics s;

class TimcpECCSM2 : public cpECCSM2Test {
public:
    TimcpECCSM2(tbFuncCall funcCall, tbFuncInit funcInit, tbFuncLoop funcLoop, tbFuncStat funcStat,
                tbString funcName, tbString srcPath, tbString tag)
        : cpECCSM2Test(funcCall, funcInit, funcLoop, funcStat, funcName, srcPath, tag, s, false)
    {
    }
};

ECC_SM2_TESTS(TimcpECCSM2, s)
