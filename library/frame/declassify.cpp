/* The one way a verdict on secrets becomes public: cpCtDeclassify32 (frame/constant_time.h),
 * called at the value just before the branch that takes it.
 *
 * The callers reviewed, one a line. Each verdict is one the caller is told anyway; the test
 * declassify_callers (tests/constant_time) reads the library's objects and fails on a call
 * from any function not listed here (a part the compiler split off a listed function counts as
 * that function), on a listed caller that calls no more, on the helper's address kept anywhere,
 * and on a valgrind client request, or valgrind's header, outside this file:
 *
 *   caller qelsGFpECPrivateKey     a drawn key is taken, or the generator asked again
 *   caller qelsGFpECTstKeyPair     the key-pair test's d lies in 1 .. n - 1, or is answered at once
 *   caller qelsGFpECMulPoint       the scalar lies above the order, and is refused
 *   caller cpPRNGenRange           a draw lies in the range asked for, or the generator is asked
 *                                  again, which it sees (a DL key pair's x, a witness of RSA key
 *                                  generation); a refused draw is never used
 *   caller qelsDLPPublicKey        x lies in 2 .. R - 1, or is refused (qelStsIvalidPrivateKey)
 *   caller qelsDLPValidateKeyPair  x lies in 2 .. R - 2, or is answered at once (result 9)
 *   caller qelsDLPSharedSecretDH   x has no more bits than R, or is refused
 *                                  (qelStsIvalidPrivateKey)
 *   caller qelsDLPSignDSA          x, then the stored k, lie in 1 .. R - 1, or are refused
 *                                  (qelStsIvalidPrivateKey, qelStsEphemeralKeyErr)
 *   caller qelsDLPSetKeyPair       the length of k without the zero words its size counts above
 *                                  its value: the size of its normalised record, which the
 *                                  stored key shows; too long a k is refused (qelStsRangeErr)
 *
 * A new call needs a line here, and the review of why its verdict may be public.
 *
 * Like the sources of the assertion-on copy (library/CMakeLists.txt), the file is built twice:
 * as it ships, where the value comes back unchanged, and with QEL_CT_VALIDATION for the
 * constant-time checks (tests/support/ct), where memcheck is told that the value is now defined,
 * so that it reports every other branch on a secret. The checks link the second copy ahead of
 * the library's archive and take every other object from the archive as it ships. */
#include "frame/constant_time.h"
#if defined(QEL_CT_VALIDATION)
#include <valgrind/memcheck.h>
#endif

uint32_t cpCtDeclassify32(uint32_t v)
{
#if defined(QEL_CT_VALIDATION)
    VALGRIND_MAKE_MEM_DEFINED(&v, sizeof v);
#endif
    return v;
}
