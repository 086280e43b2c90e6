// What the RSA and discrete-log benchmark sources share: blocks sized by a library query,
// bounded generation retries, and the size and weight cells of a big number.
#pragma once

#include <stdint.h>

#include "layer/lxcp.h"

#include "foundation/tb_base.h"
#include "foundation/tb_iterator.h"
#include "foundation/tb_stepiterator.h"
#include "session/tb_tool.h"
#include "foundation/tb_stream.h"

#include "qelcp/bignum.h"
#include "qelcp/dlp.h"
#include "qelcp/prng.h"
#include "qelcp/rsa.h"

// True when `status` stops the set-up (a result of 7 or more), after reporting it under `name`.
inline bool intpkFailed(int status, const char* name)
{
    return lxTest::checkStatus(status, tbString(name)) > TB_RES_WRN;
}

// A tracked block of `size` bytes; none for a size a failed query left at 0, so the call
// that takes the block reports its own error.
template <class T>
inline T* intpkBlock(int size)
{
    return size > 0 ? static_cast<T*>(tbMalloc(size, 0, 0, nullptr)) : nullptr;
}

template <class T>
inline void intpkFree(T*& p)
{
    tbFree(p);
    p = nullptr;
}

// A generator of `seedBits` seed bits left in its initial state: the same draws on every run.
inline bool intpkGenerator(int seedBits, _cpPRNG*& prng)
{
    int size = 0;
    if (intpkFailed(qelsPRNGGetSize(&size), "qelsPRNGGetSize"))
        return false;
    prng = intpkBlock<_cpPRNG>(size);
    return !intpkFailed(qelsPRNGInit(seedBits, prng), "qelsPRNGInit");
}

// Calls `generate` again while it reports that it found nothing (a positive status), at most
// `limit` times. A negative status or the last attempt's is reported once under `name`; true
// on success.
template <class Generate>
inline bool intpkGenerate(int limit, const char* name, Generate generate)
{
    int status = qelStsNoErr;
    for (int attempt = 0; attempt < limit; ++attempt) {
        status = generate();
        if (status <= qelStsNoErr)
            break;
    }
    if (status == qelStsNoErr)
        return true;
    intpkFailed(status, name);
    return false;
}

// Bit length of the number and its count of 1 bits over the words qelsRef_BN exposes.
inline void intpkSizeAndWeight(const _cpBigNum* bn, int* bits, int* weight)
{
    QelsBigNumSGN sign;
    uint32_t* words = nullptr;
    *bits = 0;
    *weight = 0;
    if (qelsRef_BN(&sign, bits, &words, bn) != qelStsNoErr || words == nullptr)
        return;
    for (int i = 0; i < (*bits + 31) / 32; ++i)
        *weight += __builtin_popcount(words[i]);
}

inline void intpkCell(int value)
{
    tbString cell("");
    g_cstrm << (cell << value);
}

// ---- RSA ----

// Names the modulus-size parameter afresh and gives it its sizes.
inline void rsaSizesInit(tbIterator<int>& bits, const char* name)
{
    bits.init(name);
    static const int kBits[] = {128, 256, 512, 1024, 2048, 3072, 4096};
    for (int b : kBits)
        bits.add(b);
}

// A generator with 512 seed bits and a prime context for `bits`-bit numbers.
inline bool rsaGenerators(int bits, _cpPRNG*& prng, _cpPrime*& prime)
{
    if (!intpkGenerator(512, prng))
        return false;
    int size = 0;
    if (intpkFailed(qelsPrimeGetSize(bits, &size), "qelsPrimeGetSize"))
        return false;
    prime = intpkBlock<_cpPrime>(size);
    return !intpkFailed(qelsPrimeInit(bits, prime), "qelsPrimeInit");
}

// A key pair with public exponent `e` into the type 2 key, n, e and (when given) d, at most
// 100 attempts. A success that gives back another exponent counts as qelStsErr.
inline bool rsaGenerateKeys(unsigned e, _cpBigNum* n, _cpBigNum* eOut, _cpBigNum* d, _cpRSAPrivateKeyCtx* key,
                            uint8_t* scratch, _cpPrime* prime, _cpPRNG* prng)
{
    _cpBigNum* wanted = nullptr;
    bool ok = lxcpTest::createBN(1, wanted) && !intpkFailed(qelsSet_BN(qelBigNumPositive, 1, &e, wanted), "qelsSet_BN");
    if (ok) {
        ok = intpkGenerate(100, "qelsRSA_GenerateKeys", [&]() -> int {
            const QelStatusCode status =
                qelsRSA_GenerateKeys(wanted, n, eOut, d, key, scratch, 0, prime, qelsPRNGen, prng);
            uint32_t cmp = 1;
            if (status == qelStsNoErr && (qelsCmp_BN(wanted, eOut, &cmp) != qelStsNoErr || cmp != 0))
                return qelStsErr;
            return status;
        });
    }
    lxcpTest::deleteBN(wanted);
    return ok;
}

// A random `bits`-bit number reduced below n.
inline void rsaInput(_cpBigNum* x, int bits, const _cpBigNum* n, _cpPRNG* prng)
{
    qelsPRNGen_BN(x, bits, prng);
    qelsMod_BN(x, n, x);
}

// ---- Discrete logarithm ----

// Names the P-size parameter afresh, gives it its range and makes the test's loops longer.
inline void dlpSizesInit(tbTool& tool, tbList<tbParameter*>& parms, tbStepIterator<int>& bitSizeP, int last, int step)
{
    tool.setLoopFactor(-3);
    parms.push_back(&bitSizeP);
    bitSizeP.initRange("bitSizeP", 512, last, '+', step);
}

// A generator with 160 seed bits in its initial state and a DL context holding domain
// parameters generated with it (DSA or DH), the generation called again only while it finds
// nothing, at most 16 times.
inline bool dlpDomain(int bitsP, int bitsR, bool dsa, _cpPRNG*& prng, _cpDLP*& dlp)
{
    if (!intpkGenerator(160, prng))
        return false;
    int size = 0;
    if (intpkFailed(qelsDLPGetSize(bitsP, bitsR, &size), "qelsDLPGetSize"))
        return false;
    dlp = intpkBlock<_cpDLP>(size);
    if (intpkFailed(qelsDLPInit(bitsP, bitsR, dlp), "qelsDLPInit"))
        return false;
    _cpPRNG* rnd = prng;
    _cpDLP* ctx = dlp;
    if (dsa)
        return intpkGenerate(16, "qelsDLPGenerateDSA", [rnd, ctx]() -> int {
            return qelsDLPGenerateDSA(nullptr, 50, ctx, nullptr, nullptr, qelsPRNGen, rnd);
        });
    return intpkGenerate(16, "qelsDLPGenerateDH", [rnd, ctx]() -> int {
        return qelsDLPGenerateDH(nullptr, 6, ctx, nullptr, nullptr, qelsPRNGen, rnd);
    });
}

inline bool dlpKeyPair(_cpBigNum* prv, _cpBigNum* pub, _cpDLP* dlp, _cpPRNG* prng)
{
    return !intpkFailed(qelsDLPGenKeyPair(prv, pub, dlp, qelsPRNGen, prng), "qelsDLPGenKeyPair");
}
