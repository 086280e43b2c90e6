// Key generation, public key and key-pair check on the 13 standard prime curves with the
// library's general base-point multiplication (suites/ecc_key_suite.h).
#include "suites/ecc_key_suite.h"

static cpECCKeyStatics s;

ECC_KEY_TESTS(TimcpECCKey, s, false)
