// Key generation, public key and key-pair check on the 13 standard prime curves with the
// library's general base-point multiplication (suites/ecc_key_suite.h).
#include "suites/ecc_key_suite.h"

static cpECCKeyStatics s;

class TimcpECCKey : public cpECCKeyTest {
public:
    TimcpECCKey(tbFuncCall funcCall, tbFuncInit funcInit, tbFuncLoop funcLoop, tbFuncStat funcStat, tbString funcName,
                tbString srcPath, tbString tag)
        : cpECCKeyTest(funcCall, funcInit, funcLoop, funcStat, funcName, srcPath, tag, s, false)
    {
    }
};

ECC_KEY_TESTS(TimcpECCKey, s)
