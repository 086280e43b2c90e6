// Key generation, public key and key-pair check on the six standard curves for which the
// library holds a precomputed base-point table, bound to each curve (suites/ecc_key_suite.h).
#include "suites/ecc_key_suite.h"

static cpECCKeyStatics s;

class TimcpECCKeyPrecom : public cpECCKeyTest {
public:
    TimcpECCKeyPrecom(tbFuncCall funcCall, tbFuncInit funcInit, tbFuncLoop funcLoop, tbFuncStat funcStat,
                      tbString funcName, tbString srcPath, tbString tag)
        : cpECCKeyTest(funcCall, funcInit, funcLoop, funcStat, funcName, srcPath, tag, s, true)
    {
    }
};

ECC_KEY_TESTS(TimcpECCKeyPrecom, s)
