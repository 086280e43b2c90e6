// ECDSA and Nyberg-Rueppel signing and verification on the six standard curves for which the
// library holds a precomputed base-point table, bound to each curve (suites/ecc_sign_suite.h).
#include "suites/ecc_sign_suite.h"

static cpECCSignStatics s;

ECC_SIGN_TESTS(TimcpECCSignPrecom, s, true)
