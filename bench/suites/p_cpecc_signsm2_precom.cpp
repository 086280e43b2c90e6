// SM2 signing and verification on the SM2 curve with the library's precomputed SM2 base-point
// table bound to the context (suites/ecc_sm2_suite.h).
#include "suites/ecc_sm2_suite.h"

static cpECCSM2Statics s;

class TimcpECCSM2Precom : public cpECCSM2Test {
public:
    TimcpECCSM2Precom(tbFuncCall funcCall, tbFuncInit funcInit, tbFuncLoop funcLoop, tbFuncStat funcStat,
                      tbString funcName, tbString srcPath, tbString tag)
        : cpECCSM2Test(funcCall, funcInit, funcLoop, funcStat, funcName, srcPath, tag, s, true)
    {
    }
};

ECC_SM2_TESTS(TimcpECCSM2Precom, s)
