/*
 * Puts a probe in front of each library function the integer public-key benchmarks use, and keeps
 * the operands of the measured calls for the tests to inspect. A probe whose last argument is
 * empty records nothing; the others store up to four values in one of the Operands objects defined
 * here. These objects are shared state: a later call of the same function overwrites the earlier
 * record, and the registered reset clears them all. The random generator at the end is written out
 * by hand, because the library also calls it back.
 */
#include "probe.h"

namespace probe {

// One record for each measured operation, except that dlpCall serves three functions: shared
// secret, public key and DSA verification. Its slots differ between them: the context is in the
// fourth slot for the shared secret and in the third for the other two, so a reader must know
// which call came last.
Operands gcd, modInv, montMul, montSet, primeTest, prngGen, rsaEncrypt, rsaDecrypt, rsaKeys, dlpCall;

// The variable exists only so that its initialiser registers the lambda before the tests run. A
// new Operands object has to be added to the chain below too, or its record would survive a reset
// and look like a call of the next test.
static const bool s_resets = onReset([] {
    gcd = modInv = montMul = montSet = primeTest = prngGen = rsaEncrypt = rsaDecrypt = rsaKeys = dlpCall = Operands{};
});

}  // namespace probe

// Each entry gives the function, its parameters with types, the same names as call arguments, and
// the recording step, which may be empty. The slots follow what the tests look up and not always
// the parameter order: qelsPrimeTest stores prime, param and result, and qelsRSA_GenerateKeys
// leaves out its input e. Unused slots are null.
QEL_PROBE(qelsBigNumGetSize, (int len, int* size), (len, size), )
QEL_PROBE(qelsBigNumInit, (int len, _cpBigNum* bn), (len, bn), )
QEL_PROBE(qelsGetSize_BN, (const _cpBigNum* bn, int* room), (bn, room), )
QEL_PROBE(qelsSet_BN, (QelsBigNumSGN sgn, int len, const uint32_t* words, _cpBigNum* bn), (sgn, len, words, bn), )
QEL_PROBE(qelsMod_BN, (const _cpBigNum* a, const _cpBigNum* m, _cpBigNum* r), (a, m, r), )
QEL_PROBE(qelsCmp_BN, (const _cpBigNum* a, const _cpBigNum* b, uint32_t* result), (a, b, result), )
QEL_PROBE(qelsGcd_BN, (const _cpBigNum* a, const _cpBigNum* b, _cpBigNum* g), (a, b, g),
          probe::gcd = probe::Operands{{a, b, g, nullptr}})
QEL_PROBE(qelsModInv_BN, (const _cpBigNum* a, const _cpBigNum* m, _cpBigNum* inv), (a, m, inv),
          probe::modInv = probe::Operands{{a, m, inv, nullptr}})
QEL_PROBE(qelsMontGetSize, (QelsExpMethod method, int len, int* size), (method, len, size), )
QEL_PROBE(qelsMontInit, (QelsExpMethod method, int len, _cpMontgomery* mont), (method, len, mont), )
QEL_PROBE(qelsMontSet, (const uint32_t* modulus, int len, _cpMontgomery* mont), (modulus, len, mont),
          probe::montSet = probe::Operands{{modulus, (const void*)(intptr_t)len, mont, nullptr}})
QEL_PROBE(qelsMontMul, (const _cpBigNum* a, const _cpBigNum* b, _cpMontgomery* mont, _cpBigNum* r), (a, b, mont, r),
          probe::montMul = probe::Operands{{a, b, mont, r}})
QEL_PROBE(qelsPRNGGetSize, (int* size), (size), )
QEL_PROBE(qelsPRNGInit, (int bits, _cpPRNG* prng), (bits, prng), )
QEL_PROBE(qelsPRNGSetSeed, (const _cpBigNum* seed, _cpPRNG* prng), (seed, prng), )
QEL_PROBE(qelsPrimeGetSize, (int bits, int* size), (bits, size), )
QEL_PROBE(qelsPrimeInit, (int bits, _cpPrime* prime), (bits, prime), )
QEL_PROBE(qelsPrimeTest,
          (int trials, QelCheckVerdict* result, _cpPrime* prime, QelRandomBitsFunc rnd, void* param),
          (trials, result, prime, rnd, param), probe::primeTest = probe::Operands{{prime, param, result, nullptr}})

QEL_PROBE(qelsRSA_GetSizePublicKey, (int bitsN, int bitsE, int* size), (bitsN, bitsE, size), )
QEL_PROBE(qelsRSA_GetSizePrivateKeyType1, (int bitsN, int bitsD, int* size), (bitsN, bitsD, size), )
QEL_PROBE(qelsRSA_GetSizePrivateKeyType2, (int bitsP, int bitsQ, int* size), (bitsP, bitsQ, size), )
QEL_PROBE(qelsRSA_InitPublicKey, (int bitsN, int bitsE, _cpRSAPublicKeyCtx* key, int size), (bitsN, bitsE, key, size), )
QEL_PROBE(qelsRSA_InitPrivateKeyType1, (int bitsN, int bitsD, _cpRSAPrivateKeyCtx* key, int size),
          (bitsN, bitsD, key, size), )
QEL_PROBE(qelsRSA_InitPrivateKeyType2, (int bitsP, int bitsQ, _cpRSAPrivateKeyCtx* key, int size),
          (bitsP, bitsQ, key, size), )
QEL_PROBE(qelsRSA_Encrypt, (const _cpBigNum* x, _cpBigNum* y, const _cpRSAPublicKeyCtx* key, uint8_t* buffer),
          (x, y, key, buffer), probe::rsaEncrypt = probe::Operands{{x, y, key, buffer}})
QEL_PROBE(qelsRSA_Decrypt, (const _cpBigNum* x, _cpBigNum* y, const _cpRSAPrivateKeyCtx* key, uint8_t* buffer),
          (x, y, key, buffer), probe::rsaDecrypt = probe::Operands{{x, y, key, buffer}})

QEL_PROBE(qelsRSA_GenerateKeys,
          (const _cpBigNum* e, _cpBigNum* n, _cpBigNum* eOut, _cpBigNum* d, _cpRSAPrivateKeyCtx* key, uint8_t* buffer,
           int trials, _cpPrime* prime, QelRandomBitsFunc rnd, void* param),
          (e, n, eOut, d, key, buffer, trials, prime, rnd, param), probe::rsaKeys = probe::Operands{{n, eOut, d, key}})

QEL_PROBE(qelsPRNGen_BN, (_cpBigNum* bn, int bits, _cpPRNG* prng), (bn, bits, prng), )
QEL_PROBE(qelsDLPGetSize, (int bitsP, int bitsR, int* size), (bitsP, bitsR, size), )
QEL_PROBE(qelsDLPInit, (int bitsP, int bitsR, _cpDLP* dlp), (bitsP, bitsR, dlp), )
QEL_PROBE(qelsDLPGenKeyPair, (_cpBigNum* prv, _cpBigNum* pub, _cpDLP* dlp, QelRandomBitsFunc rnd, void* param),
          (prv, pub, dlp, rnd, param), )
QEL_PROBE(qelsDLPSetKeyPair, (const _cpBigNum* prv, const _cpBigNum* pub, _cpDLP* dlp), (prv, pub, dlp), )
QEL_PROBE(qelsDLPSharedSecretDH, (const _cpBigNum* prv, const _cpBigNum* pub, _cpBigNum* share, _cpDLP* dlp),
          (prv, pub, share, dlp), probe::dlpCall = probe::Operands{{prv, pub, share, dlp}})
QEL_PROBE(qelsDLPPublicKey, (const _cpBigNum* prv, _cpBigNum* pub, _cpDLP* dlp), (prv, pub, dlp),
          probe::dlpCall = probe::Operands{{prv, pub, dlp, nullptr}})
QEL_PROBE(qelsDLPSignDSA, (const _cpBigNum* msg, const _cpBigNum* prv, _cpBigNum* r, _cpBigNum* s, _cpDLP* dlp),
          (msg, prv, r, s, dlp), )
QEL_PROBE(qelsDLPVerifyDSA,
          (const _cpBigNum* msg, const _cpBigNum* r, const _cpBigNum* s, QelDLPResult* result, _cpDLP* dlp),
          (msg, r, s, result, dlp), probe::dlpCall = probe::Operands{{msg, result, dlp, nullptr}})

QEL_PROBE(qelsDLPGenerateDH,
          (const _cpBigNum* seedIn, int trials, _cpDLP* dlp, _cpBigNum* seedOut, int* counter, QelRandomBitsFunc rnd,
           void* param),
          (seedIn, trials, dlp, seedOut, counter, rnd, param), )
QEL_PROBE(qelsDLPGenerateDSA,
          (const _cpBigNum* seedIn, int trials, _cpDLP* dlp, _cpBigNum* seedOut, int* counter, QelRandomBitsFunc rnd,
           void* param),
          (seedIn, trials, dlp, seedOut, counter, rnd, param), )
QEL_PROBE(qelsPrimeGen, (int bits, int trials, _cpPrime* prime, QelRandomBitsFunc rnd, void* param),
          (bits, trials, prime, rnd, param), )

// Also the random source the library calls back during generation and tests: recorded as the
// measured call's operands only, never failed.
extern "C" QelStatusCode qelsPRNGen(uint32_t* out, int bits, void* prng)
{
    typedef QelStatusCode (*Real)(uint32_t*, int, void*);
    // RTLD_NEXT finds the next definition after this one in the search order; a plain lookup by
    // name could return this function and make it call itself without end. The static keeps the
    // lookup to the first call.
    static const Real real = (Real)dlsym(RTLD_NEXT, "qelsPRNGen");
    // Callbacks from the library land here as well, so after a key generation or prime test the
    // record may hold the library's own request. The bit count is stored as a number in a pointer
    // slot: cast it back through intptr_t and never dereference it.
    probe::prngGen = probe::Operands{{out, (const void*)(intptr_t)bits, prng, nullptr}};
    return real(out, bits, prng);
}
