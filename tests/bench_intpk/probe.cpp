#include "probe.h"

#include <dlfcn.h>

namespace probe {

std::vector<std::string> calls;
int failAt = -1;
std::deque<QelStatusCode> primeGen, rsaKeyGen, dlpGen;
Operands gcd, modInv, montMul, montSet, primeTest, prngGen, rsaEncrypt, rsaDecrypt, rsaKeys, dlpCall;

void reset()
{
    calls.clear();
    failAt = -1;
    primeGen.clear();
    rsaKeyGen.clear();
    dlpGen.clear();
    dlpCall = Operands{};
    gcd = modInv = montMul = montSet = primeTest = prngGen = rsaEncrypt = rsaDecrypt = rsaKeys = Operands{};
}

// Records the call; true when it is the one to fail.
static bool fails(const char* name)
{
    calls.push_back(name);
    return (int)calls.size() - 1 == failAt;
}

}  // namespace probe

// NAME with its parameter list and argument list; the statement that follows them runs first.
#define PROBE(NAME, PARAMS, ARGS, ...)                                      \
    extern "C" QelStatusCode NAME PARAMS                                        \
    {                                                                           \
        typedef QelStatusCode(*Real) PARAMS;                                    \
        static const Real real = (Real)dlsym(RTLD_NEXT, #NAME);                 \
        __VA_ARGS__;                                                            \
        if (probe::fails(#NAME))                                                \
            return qelStsErr;                                                   \
        return real ARGS;                                                       \
    }

PROBE(qelsBigNumGetSize, (int len, int* size), (len, size), )
PROBE(qelsBigNumInit, (int len, _cpBigNum* bn), (len, bn), )
PROBE(qelsGetSize_BN, (const _cpBigNum* bn, int* room), (bn, room), )
PROBE(qelsSet_BN, (QelsBigNumSGN sgn, int len, const uint32_t* words, _cpBigNum* bn), (sgn, len, words, bn), )
PROBE(qelsMod_BN, (const _cpBigNum* a, const _cpBigNum* m, _cpBigNum* r), (a, m, r), )
PROBE(qelsCmp_BN, (const _cpBigNum* a, const _cpBigNum* b, uint32_t* result), (a, b, result), )
PROBE(qelsGcd_BN, (const _cpBigNum* a, const _cpBigNum* b, _cpBigNum* g), (a, b, g),
      probe::gcd = probe::Operands{{a, b, g, nullptr}})
PROBE(qelsModInv_BN, (const _cpBigNum* a, const _cpBigNum* m, _cpBigNum* inv), (a, m, inv),
      probe::modInv = probe::Operands{{a, m, inv, nullptr}})
PROBE(qelsMontGetSize, (QelsExpMethod method, int len, int* size), (method, len, size), )
PROBE(qelsMontInit, (QelsExpMethod method, int len, _cpMontgomery* mont), (method, len, mont), )
PROBE(qelsMontSet, (const uint32_t* modulus, int len, _cpMontgomery* mont), (modulus, len, mont),
      probe::montSet = probe::Operands{{modulus, (const void*)(intptr_t)len, mont, nullptr}})
PROBE(qelsMontMul, (const _cpBigNum* a, const _cpBigNum* b, _cpMontgomery* mont, _cpBigNum* r), (a, b, mont, r),
      probe::montMul = probe::Operands{{a, b, mont, r}})
PROBE(qelsPRNGGetSize, (int* size), (size), )
PROBE(qelsPRNGInit, (int bits, _cpPRNG* prng), (bits, prng), )
PROBE(qelsPRNGSetSeed, (const _cpBigNum* seed, _cpPRNG* prng), (seed, prng), )
PROBE(qelsPrimeGetSize, (int bits, int* size), (bits, size), )
PROBE(qelsPrimeInit, (int bits, _cpPrime* prime), (bits, prime), )
PROBE(qelsPrimeTest,
      (int trials, QelCheckVerdict* result, _cpPrime* prime, QelRandomBitsFunc rnd, void* param),
      (trials, result, prime, rnd, param), probe::primeTest = probe::Operands{{prime, param, result, nullptr}})

PROBE(qelsRSA_GetSizePublicKey, (int bitsN, int bitsE, int* size), (bitsN, bitsE, size), )
PROBE(qelsRSA_GetSizePrivateKeyType1, (int bitsN, int bitsD, int* size), (bitsN, bitsD, size), )
PROBE(qelsRSA_GetSizePrivateKeyType2, (int bitsP, int bitsQ, int* size), (bitsP, bitsQ, size), )
PROBE(qelsRSA_InitPublicKey, (int bitsN, int bitsE, _cpRSAPublicKeyCtx* key, int size), (bitsN, bitsE, key, size), )
PROBE(qelsRSA_InitPrivateKeyType1, (int bitsN, int bitsD, _cpRSAPrivateKeyCtx* key, int size),
      (bitsN, bitsD, key, size), )
PROBE(qelsRSA_InitPrivateKeyType2, (int bitsP, int bitsQ, _cpRSAPrivateKeyCtx* key, int size),
      (bitsP, bitsQ, key, size), )
PROBE(qelsRSA_Encrypt, (const _cpBigNum* x, _cpBigNum* y, const _cpRSAPublicKeyCtx* key, uint8_t* buffer),
      (x, y, key, buffer), probe::rsaEncrypt = probe::Operands{{x, y, key, buffer}})
PROBE(qelsRSA_Decrypt, (const _cpBigNum* x, _cpBigNum* y, const _cpRSAPrivateKeyCtx* key, uint8_t* buffer),
      (x, y, key, buffer), probe::rsaDecrypt = probe::Operands{{x, y, key, buffer}})

extern "C" QelStatusCode qelsRSA_GenerateKeys(const _cpBigNum* e, _cpBigNum* n, _cpBigNum* eOut, _cpBigNum* d,
                                              _cpRSAPrivateKeyCtx* key, uint8_t* buffer, int trials,
                                              _cpPrime* prime, QelRandomBitsFunc rnd, void* param)
{
    typedef QelStatusCode (*Real)(const _cpBigNum*, _cpBigNum*, _cpBigNum*, _cpBigNum*, _cpRSAPrivateKeyCtx*,
                                  uint8_t*, int, _cpPrime*, QelRandomBitsFunc, void*);
    static const Real real = (Real)dlsym(RTLD_NEXT, "qelsRSA_GenerateKeys");
    if (probe::fails("qelsRSA_GenerateKeys"))
        return qelStsErr;
    probe::rsaKeys = probe::Operands{{n, eOut, d, key}};
    if (!probe::rsaKeyGen.empty()) {
        const QelStatusCode status = probe::rsaKeyGen.front();
        probe::rsaKeyGen.pop_front();
        if (status != qelStsNoErr)
            return status;
    }
    return real(e, n, eOut, d, key, buffer, trials, prime, rnd, param);
}

PROBE(qelsPRNGen_BN, (_cpBigNum* bn, int bits, _cpPRNG* prng), (bn, bits, prng), )
PROBE(qelsDLPGetSize, (int bitsP, int bitsR, int* size), (bitsP, bitsR, size), )
PROBE(qelsDLPInit, (int bitsP, int bitsR, _cpDLP* dlp), (bitsP, bitsR, dlp), )
PROBE(qelsDLPGenKeyPair, (_cpBigNum* prv, _cpBigNum* pub, _cpDLP* dlp, QelRandomBitsFunc rnd, void* param),
      (prv, pub, dlp, rnd, param), )
PROBE(qelsDLPSetKeyPair, (const _cpBigNum* prv, const _cpBigNum* pub, _cpDLP* dlp), (prv, pub, dlp), )
PROBE(qelsDLPSharedSecretDH, (const _cpBigNum* prv, const _cpBigNum* pub, _cpBigNum* share, _cpDLP* dlp),
      (prv, pub, share, dlp), probe::dlpCall = probe::Operands{{prv, pub, share, dlp}})
PROBE(qelsDLPPublicKey, (const _cpBigNum* prv, _cpBigNum* pub, _cpDLP* dlp), (prv, pub, dlp),
      probe::dlpCall = probe::Operands{{prv, pub, dlp, nullptr}})
PROBE(qelsDLPSignDSA, (const _cpBigNum* msg, const _cpBigNum* prv, _cpBigNum* r, _cpBigNum* s, _cpDLP* dlp),
      (msg, prv, r, s, dlp), )
PROBE(qelsDLPVerifyDSA,
      (const _cpBigNum* msg, const _cpBigNum* r, const _cpBigNum* s, QelDLPResult* result, _cpDLP* dlp),
      (msg, r, s, result, dlp), probe::dlpCall = probe::Operands{{msg, result, dlp, nullptr}})

// Domain-parameter generation: scripted statuses first.
#define PROBE_DLP_GENERATE(NAME)                                                                                 \
    extern "C" QelStatusCode NAME(const _cpBigNum* seedIn, int trials, _cpDLP* dlp, _cpBigNum* seedOut,          \
                                  int* counter, QelRandomBitsFunc rnd, void* param)                              \
    {                                                                                                            \
        typedef QelStatusCode (*Real)(const _cpBigNum*, int, _cpDLP*, _cpBigNum*, int*, QelRandomBitsFunc, void*); \
        static const Real real = (Real)dlsym(RTLD_NEXT, #NAME);                                                  \
        if (probe::fails(#NAME))                                                                                 \
            return qelStsErr;                                                                                    \
        if (!probe::dlpGen.empty()) {                                                                            \
            const QelStatusCode status = probe::dlpGen.front();                                                  \
            probe::dlpGen.pop_front();                                                                           \
            if (status != qelStsNoErr)                                                                           \
                return status;                                                                                   \
        }                                                                                                        \
        return real(seedIn, trials, dlp, seedOut, counter, rnd, param);                                          \
    }
PROBE_DLP_GENERATE(qelsDLPGenerateDH)
PROBE_DLP_GENERATE(qelsDLPGenerateDSA)

// Scripted statuses first; generation itself is a probed call like the others.
extern "C" QelStatusCode qelsPrimeGen(int bits, int trials, _cpPrime* prime, QelRandomBitsFunc rnd, void* param)
{
    typedef QelStatusCode (*Real)(int, int, _cpPrime*, QelRandomBitsFunc, void*);
    static const Real real = (Real)dlsym(RTLD_NEXT, "qelsPrimeGen");
    if (probe::fails("qelsPrimeGen"))
        return qelStsErr;
    if (!probe::primeGen.empty()) {
        const QelStatusCode status = probe::primeGen.front();
        probe::primeGen.pop_front();
        if (status != qelStsNoErr)
            return status;
    }
    return real(bits, trials, prime, rnd, param);
}

// Also the random source the library calls back during generation and tests: recorded as the
// measured call's operands only, never failed.
extern "C" QelStatusCode qelsPRNGen(uint32_t* out, int bits, void* prng)
{
    typedef QelStatusCode (*Real)(uint32_t*, int, void*);
    static const Real real = (Real)dlsym(RTLD_NEXT, "qelsPRNGen");
    probe::prngGen = probe::Operands{{out, (const void*)(intptr_t)bits, prng, nullptr}};
    return real(out, bits, prng);
}
