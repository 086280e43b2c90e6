// ECDSA and Nyberg-Rueppel signing and verification on the 13 standard prime curves, then on
// the curves of the eight field sizes set through the arbitrary-parameter path
// (suites/ecc_sign_suite.h).
#include "suites/ecc_sign_suite.h"

static cpECCSignStatics s;

ECC_SIGN_TESTS(TimcpECCSign, s, false)
