// Makers of the field benchmarks' library objects and the NYSA2 pairing tower.
#include "suites/lxcp_gfpparams.h"

#include "foundation/tb_base.h"
#include "suites/lxcp_gfp.h"

namespace {

#include "suites/lxcp_gfpparams_tower.inc"

const int kGeneratorSeedBits = 160;
const int kNysa2Bits = 256;

template <class T>
T* block(int size)
{
    return static_cast<T*>(tbMalloc(size, 0, 0, nullptr));
}

// Gives the block back and nulls the pointer.
template <class T>
void release(T*& p)
{
    tbFree(p);
    p = nullptr;
}

int wordsOf(int bits)
{
    return (bits + 31) / 32;
}

// Size query, block, layout: the block, or null (and nothing kept) when a step fails.
template <class T, class Size, class Init>
T* make(const char* sizeName, Size size, const char* initName, Init init)
{
    int bytes = 0;
    if (gfpFailed(size(&bytes), sizeName))
        return nullptr;
    T* object = block<T>(bytes);
    if (gfpFailed(init(object), initName))
        release(object);
    return object;
}

// The prime field of `words` (bits long) through a temporary big number. `needPrime`: a
// temporary that cannot be made ends here; otherwise the initialisation receives null.
_cpGFp* primeField(const unsigned int* words, int bits, const _cpGFpMethod* method, bool needPrime)
{
    _cpBigNum* prime = newBN(words, bits);
    _cpGFp* gf = nullptr;
    if (prime != nullptr || !needPrime)
        gf = make<_cpGFp>(
            "qelsGFpGetSize", [&](int* bytes) { return qelsGFpGetSize(bits, bytes); }, "qelsGFpInit",
            [&](_cpGFp* p) { return qelsGFpInit(prime, bits, method, p); });
    release(prime);
    return gf;
}

// One level of the tower over `ground`: the ground constant g0 (`count` GF(q) words) as an
// element of `ground`, then the extension of `degree` modulo x^degree + g0.
_cpGFp* towerLevel(_cpGFp* ground, const unsigned int* g0, int count, int degree, const _cpGFpMethod* method)
{
    _cpGFpElement* constant = newGFelement(g0, count, ground);
    _cpGFp* gf = newGF(ground, degree, constant, method);
    release(constant);
    return gf;
}

}  // namespace

_cpPRNG* newPRNG()
{
    int bytes = 0;
    qelsPRNGGetSize(&bytes);
    _cpPRNG* prng = block<_cpPRNG>(bytes);
    qelsPRNGInit(kGeneratorSeedBits, prng);
    return prng;
}

void deletePRNG(_cpPRNG*& prng)
{
    release(prng);
}

_cpBigNum* newBN(const unsigned int* words, int bits)
{
    const int len = wordsOf(bits);
    _cpBigNum* bn = make<_cpBigNum>(
        "qelsBigNumGetSize", [&](int* bytes) { return qelsBigNumGetSize(len, bytes); }, "qelsBigNumInit",
        [&](_cpBigNum* p) { return qelsBigNumInit(len, p); });
    if (bn != nullptr && words != nullptr && gfpFailed(qelsSet_BN(qelBigNumPositive, len, words, bn), "qelsSet_BN"))
        release(bn);
    return bn;
}

void deleteBN(_cpBigNum*& bn)
{
    release(bn);
}

_cpGFpElement* newGFelement(const unsigned int* words, int count, _cpGFp* gf)
{
    return make<_cpGFpElement>(
        "qelsGFpElementGetSize", [&](int* bytes) { return qelsGFpElementGetSize(gf, bytes); }, "qelsGFpElementInit",
        [&](_cpGFpElement* e) { return qelsGFpElementInit(words, count, e, gf); });
}

void deleteGFelement(_cpGFpElement*& e)
{
    release(e);
}

_cpGFp* newGF(const unsigned int* prime, int bits, const _cpGFpMethod* method)
{
    return primeField(prime, bits, method, false);
}

_cpGFp* newGF(const _cpBigNum* prime, const _cpGFpMethod* method)
{
    int bits = 0;
    uint32_t* words = nullptr;
    if (qelsRef_BN(nullptr, &bits, &words, prime) != qelStsNoErr)
        return nullptr;
    return primeField(words, bits, method, true);
}

_cpGFp* newGF(const _cpGFp* ground, int degree, const _cpGFpElement* g, const _cpGFpMethod* method)
{
    return make<_cpGFp>(
        "qelsGFpxGetSize", [&](int* bytes) { return qelsGFpxGetSize(ground, degree, bytes); }, "qelsGFpxInitBinomial",
        [&](_cpGFp* gf) { return qelsGFpxInitBinomial(ground, degree, g, method, gf); });
}

void deleteGF(_cpGFp*& gf)
{
    release(gf);
}

_cpGFp* newNYSA2_GFq()
{
    _cpBigNum* prime = newBN(tb_dataPrimeNYSA2, kNysa2Bits);
    if (prime == nullptr)
        return nullptr;
    _cpGFp* gf = newGF(prime, qelsGFpMethod_p256());
    release(prime);
    return gf;
}

_cpGFp* newNYSA2_GFq2(_cpGFp* gfq)
{
    if (gfq == nullptr)
        return nullptr;
    return towerLevel(gfq, nysa20_beta, 8, 2, qelsGFpxMethod_binom2_nysa2());
}

_cpGFp* newNYSA2_GFq6(_cpGFp* gfq2)
{
    return towerLevel(gfq2, nysa20_negxi, 16, 3, qelsGFpxMethod_binom3_nysa2());
}

_cpGFp* newNYSA2_GFq12(_cpGFp* gfq6)
{
    return towerLevel(gfq6, nysa20_negvi, 48, 2, qelsGFpxMethod_binom2_nysa2());
}
