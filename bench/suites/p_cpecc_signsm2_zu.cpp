// SM2 signing and verification on the SM2 curve with the library's general base-point
// multiplication (suites/ecc_sm2_suite.h).
#include "suites/ecc_sm2_suite.h"

static cpECCSM2Statics s;

ECC_SM2_TESTS(TimcpECCSM2, s, false)
