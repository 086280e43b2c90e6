// The library objects of the benchmarks: random words, big numbers, Montgomery, generator,
// prime and DL contexts, made through the library's own interface from reproducible random
// data and placed in tracked memory.
#include <climits>
#include <memory>
#include <vector>

#include "layer/lxcp.h"
#include "layer/lxrandom.h"
#include "session/tb_test.h"

// The DL context functions (no public header of the library declares them yet).
extern "C" {
QelStatusCode qelsDLPGetSize(int bitSizeP, int bitSizeR, int* pSize);
QelStatusCode qelsDLPInit(int bitSizeP, int bitSizeR, _cpDLP* pCtx);
}

namespace {

const int kSeedBits = 512;     // seed size of the generators the benchmarks make
const int kSeedWords = 5;      // words drawn for a generator's seed
const int kOrderBits = 160;    // subgroup order of the DL contexts
const unsigned kTopBit = 0x80000000u;

// The library status through the test's status check; true for a failure that ends the test.
bool fails(QelStatusCode status, const char* name)
{
    return lxTest::checkStatus(status, tbString(name)) >= TB_RES_ACCURFAIL;
}

// The class seed's current value; the counter moves on by one (modulo 2^32).
unsigned nextSeed()
{
    const unsigned seed = (unsigned)lxcpTest::m_seed;
    lxcpTest::m_seed = (int)(seed + 1u);
    return seed;
}

// `n` words from the class seed; false when the random source has no storage.
bool drawWords(unsigned* words, int n)
{
    lxRandom random(nextSeed());
    if (!random.ok())
        return false;
    random.draw(words, n);
    return true;
}

// Steps common to every object: the size query, the tracked block, the library's
// initialisation. `Size` and `Init` call the library and return its status.
template <class T, class Size, class Init>
bool makeObject(T*& object, const char* sizeName, Size size, const char* initName, Init init)
{
    int bytes = 0;
    if (fails(size(&bytes), sizeName))
        return false;
    object = (T*)tbTest::allocate(bytes, -1);
    return !fails(init(object), initName);
}

template <class T>
void freeObject(T*& object)
{
    tbTest::deallocate(object);
    object = nullptr;
}

bool makeBN(int len, _cpBigNum*& bn)
{
    return makeObject(
        bn, "qelsBigNumGetSize", [&](int* bytes) { return qelsBigNumGetSize(len, bytes); }, "qelsBigNumInit",
        [&](_cpBigNum* p) { return qelsBigNumInit(len, p); });
}

bool roomOf(const _cpBigNum* bn, int& room)
{
    return !fails(qelsGetSize_BN(bn, &room), "qelsGetSize_BN");
}

}  // namespace

// ---- random words ----

unsigned lxcpTest::rand_32u()
{
    lxRandom random(nextSeed());
    return random.draw();
}

unsigned* lxcpTest::rand_32u(unsigned* words, int n)
{
    return rand_32u(words, n, nextSeed());
}

unsigned* lxcpTest::rand_32u(unsigned* words, int n, unsigned seed)
{
    lxRandom random(seed);
    random.draw(words, n);
    return words;
}

// ---- big numbers ----

bool lxcpTest::createBN(int len, _cpBigNum*& bn, int)
{
    return makeBN(len, bn) && setBN_Random(bn, len);
}

bool lxcpTest::createBN(int len, int count, _cpBigNum*& bn, int)
{
    return makeBN(len, bn) && setBN_Random(bn, count);
}

bool lxcpTest::createBN_1(int len, _cpBigNum*& bn, int)
{
    if (!makeBN(len, bn))
        return false;
    std::vector<unsigned> words((size_t)len);
    if (!drawWords(words.data(), len))
        return false;
    words[len - 1] = (words[len - 1] & ~kTopBit) | (kTopBit >> 1);
    words[0] |= 1u;
    return !fails(qelsSet_BN(qelBigNumPositive, len, words.data(), bn), "qelsSet_BN");
}

bool lxcpTest::setBN_Random(_cpBigNum* bn, int count)
{
    int room = 0;
    if (!roomOf(bn, room))
        return false;
    const int n = count < 0 ? room : count;
    if (n > room)
        return false;
    std::vector<unsigned> words((size_t)room, 0u);
    if (!drawWords(words.data(), n))
        return false;
    if (n >= 1) {
        words[n - 1] |= kTopBit;
        words[0] |= 1u;
    }
    return !fails(qelsSet_BN(qelBigNumPositive, room, words.data(), bn), "qelsSet_BN");
}

bool lxcpTest::setBN(_cpBigNum* bn, const unsigned* words, QelsBigNumSGN sgn)
{
    int room = 0;
    if (!roomOf(bn, room))
        return false;
    return !fails(qelsSet_BN(sgn, room, words, bn), "qelsSet_BN");
}

bool lxcpTest::setBN(_cpBigNum* bn, unsigned value, QelsBigNumSGN sgn)
{
    int room = 0;
    if (!roomOf(bn, room))
        return false;
    const std::vector<unsigned> words((size_t)room, value);
    return qelsSet_BN(sgn, room, words.data(), bn) == qelStsNoErr;
}

void lxcpTest::deleteBN(_cpBigNum*& bn)
{
    freeObject(bn);
}

// ---- contexts ----

bool lxcpTest::createMont(QelsExpMethod method, int len, _cpMontgomery*& mont, int)
{
    if (!makeObject(
            mont, "qelsMontGetSize", [&](int* bytes) { return qelsMontGetSize(method, len, bytes); },
            "qelsMontInit", [&](_cpMontgomery* p) { return qelsMontInit(method, len, p); }))
        return false;
    std::vector<unsigned> modulus((size_t)len);
    if (!drawWords(modulus.data(), len))
        return false;
    modulus[len - 1] |= kTopBit;
    modulus[0] |= 1u;
    return !fails(qelsMontSet(modulus.data(), len, mont), "qelsMontSet");
}

void lxcpTest::deleteMont(_cpMontgomery*& mont)
{
    freeObject(mont);
}

bool lxcpTest::createPRNG(_cpPRNG*& prng, unsigned seed)
{
    if (!makeObject(
            prng, "qelsPRNGGetSize", [](int* bytes) { return qelsPRNGGetSize(bytes); }, "qelsPRNGInit",
            [](_cpPRNG* p) { return qelsPRNGInit(kSeedBits, p); }))
        return false;
    unsigned words[kSeedWords];
    rand_32u(words, kSeedWords, seed);
    words[0] |= 1u;
    words[kSeedWords - 1] |= kTopBit;

    // The seed as a temporary big number, released on every path.
    int bytes = 0;
    if (fails(qelsBigNumGetSize(kSeedWords, &bytes), "qelsBigNumGetSize"))
        return false;
    std::unique_ptr<unsigned char[]> memory(new unsigned char[bytes]);
    _cpBigNum* number = (_cpBigNum*)memory.get();
    if (fails(qelsBigNumInit(kSeedWords, number), "qelsBigNumInit") ||
        fails(qelsSet_BN(qelBigNumPositive, kSeedWords, words, number), "qelsSet_BN"))
        return false;
    return !fails(qelsPRNGSetSeed(number, prng), "qelsPRNGSetSeed");
}

void lxcpTest::deletePRNG(_cpPRNG*& prng)
{
    freeObject(prng);
}

bool lxcpTest::createPrime(int bits, _cpPrime*& prime, int)
{
    return makeObject(
        prime, "qelsPrimeGetSize", [&](int* bytes) { return qelsPrimeGetSize(bits, bytes); }, "qelsPrimeInit",
        [&](_cpPrime* p) { return qelsPrimeInit(bits, p); });
}

void lxcpTest::deletePrime(_cpPrime*& prime)
{
    freeObject(prime);
}

bool lxcpTest::createDSA(int bitsP, _cpDLP*& dlp, int)
{
    return makeObject(
        dlp, "qelsDLPGetSize", [&](int* bytes) { return qelsDLPGetSize(bitsP, kOrderBits, bytes); }, "qelsDLPInit",
        [&](_cpDLP* p) { return qelsDLPInit(bitsP, kOrderBits, p); });
}

void lxcpTest::deleteDSA(_cpDLP*& dlp)
{
    freeObject(dlp);
}

void lxcpTest::allocDSA_RSA(int sizes[4], unsigned* parts[4], int)
{
    for (int i = 0; i < 4; ++i)
        parts[i] = nullptr;
    long long rounded[4];
    long long sum = 0;
    for (int i = 0; i < 4; ++i) {
        rounded[i] = ((long long)sizes[i] + 31) / 32 * 32;
        sum += rounded[i];
        if (sizes[i] < 0 || sum > INT_MAX)
            return;
    }
    for (int i = 0; i < 4; ++i)
        sizes[i] = (int)rounded[i];
    unsigned char* block = (unsigned char*)tbTest::allocate((int)sum, -1);
    if (block == nullptr)
        return;
    for (int i = 0; i < 4; ++i) {
        parts[i] = (unsigned*)block;
        block += rounded[i];
    }
}
