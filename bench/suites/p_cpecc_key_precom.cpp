// Key generation, public key and key-pair check on the six standard curves for which the
// library holds a precomputed base-point table, bound to each curve (suites/ecc_key_suite.h).
#include "suites/ecc_key_suite.h"

static cpECCKeyStatics s;

ECC_KEY_TESTS(TimcpECCKeyPrecom, s, true)
