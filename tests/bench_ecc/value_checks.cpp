// qelcpbench with the measured curve calls checked on their way to the library: the on-curve
// check must find the point valid, the scalar of a multiplication must lie below the order of
// the curve, and the comparison must find the two points different; a key generation right
// after a re-seed must give the key pair the last one after the same seed gave on the curve;
// every key-pair check and every verification must find its input valid; the cofactor variant
// of Diffie-Hellman must give the plain variant's secret exactly on the curves of cofactor 1.
// A wrong value, or a library call of a check that fails, is written to the error stream under
// its function's name and the call reports qelStsErr, which the run shows as a failure.
#include <map>
#include <vector>

#include "qelcp.h"
#include "qelcp/ecc.h"
#include "support/export_probe.h"
#include "support/value_check.h"

namespace {

using valuecheck::succeeded;
using valuecheck::wrong;

// A big number of `words` words in memory of its own.
class Number {
public:
    explicit Number(int words)
    {
        int size = 0;
        qelsBigNumGetSize(words, &size);
        m_mem.resize((size_t)size);
        qelsBigNumInit(words, bn());
    }
    _cpBigNum* bn() { return (_cpBigNum*)m_mem.data(); }

private:
    std::vector<unsigned char> m_mem;
};

// Words enough for a field element or a number below the order of the curve: the order is at
// most one bit longer than the field, and at most two bits shorter.
int curveWords(_cpGFpEC* ecc)
{
    int orderBits = 0;
    if (!succeeded(qelsECCPGetOrderBitSize(&orderBits, ecc), "qelsECCPGetOrderBitSize"))
        return 0;
    return (orderBits + 31) / 32 + 1;
}

// The order (or, with `cofactor`, the cofactor) of the curve; false when it cannot be read.
bool curveOrder(_cpGFpEC* ecc, Number& order, int* cofactor)
{
    const int words = curveWords(ecc);
    Number prime(words), a(words), b(words), gx(words), gy(words);
    return words > 0 && succeeded(qelsECCPGet(prime.bn(), a.bn(), b.bn(), gx.bn(), gy.bn(), order.bn(), cofactor, ecc),
                                  "qelsECCPGet");
}

// Whether k lies below the order of the curve's base point.
bool belowOrder(const _cpBigNum* k, _cpGFpEC* ecc)
{
    Number order(curveWords(ecc) > 0 ? curveWords(ecc) : 1);
    int cofactor = 0;
    uint32_t cmp = qelCmpEqual;
    return curveOrder(ecc, order, &cofactor) && succeeded(qelsCmp_BN(k, order.bn(), &cmp), "qelsCmp_BN") &&
           cmp == qelCmpLess;
}

// The words of a big number.
std::vector<uint32_t> wordsOf(const _cpBigNum* bn)
{
    int bits = 0;
    uint32_t* w = nullptr;
    if (!succeeded(qelsRef_BN(nullptr, &bits, &w, bn), "qelsRef_BN"))
        return {};
    return std::vector<uint32_t>(w, w + (bits + 31) / 32);
}

// Re-seeded key generations: the seed a generator last got, until a key generation uses it,
// and by curve context the seed and the key pair (private key, x, y) of its last re-seeded
// generation. A context laid out again is forgotten.
std::map<const void*, std::vector<uint32_t>> pendingSeed;
struct SeededPair {
    std::vector<uint32_t> seed, key, x, y;
};
std::map<const void*, SeededPair> seededPairs;

// The status of a checking call that must have found its input valid.
QelStatusCode foundValid(QelStatusCode status, const QelECCResult* result, const char* function, const char* what)
{
    return status == qelStsNoErr && *result != qelECCResult_Valid ? wrong(function, what) : status;
}

}  // namespace

extern "C" QelStatusCode qelsECCPCheckPoint(const _cpGFpECPoint* p, QelECCResult* result, _cpGFpEC* ecc)
{
    static const auto real = probe::next<decltype(&qelsECCPCheckPoint)>("qelsECCPCheckPoint");
    const QelStatusCode status = real(p, result, ecc);
    if (status == qelStsNoErr && *result != qelECCResult_Valid)
        return wrong("qelsECCPCheckPoint", "did not find the point on the curve");
    return status;
}

extern "C" QelStatusCode qelsECCPMulPointScalar(const _cpGFpECPoint* p, const _cpBigNum* k, _cpGFpECPoint* r,
                                                 _cpGFpEC* ecc)
{
    static const auto real = probe::next<decltype(&qelsECCPMulPointScalar)>("qelsECCPMulPointScalar");
    const QelStatusCode status = real(p, k, r, ecc);
    if (status == qelStsNoErr && !belowOrder(k, ecc))
        return wrong("qelsECCPMulPointScalar", "got a scalar not below the order");
    return status;
}

extern "C" QelStatusCode qelsECCPComparePoint(const _cpGFpECPoint* p, const _cpGFpECPoint* q, QelECCResult* result,
                                               _cpGFpEC* ecc)
{
    static const auto real = probe::next<decltype(&qelsECCPComparePoint)>("qelsECCPComparePoint");
    const QelStatusCode status = real(p, q, result, ecc);
    if (status == qelStsNoErr && *result != qelECCResult_PointsDifferent)
        return wrong("qelsECCPComparePoint", "did not find the points different");
    return status;
}

extern "C" QelStatusCode qelsPRNGSetSeed(const _cpBigNum* seed, _cpPRNG* prng)
{
    static const auto real = probe::next<decltype(&qelsPRNGSetSeed)>("qelsPRNGSetSeed");
    const QelStatusCode status = real(seed, prng);
    if (status == qelStsNoErr)
        pendingSeed[prng] = wordsOf(seed);
    return status;
}

extern "C" QelStatusCode qelsECCPInit(int feBits, _cpGFpEC* ecc)
{
    static const auto real = probe::next<decltype(&qelsECCPInit)>("qelsECCPInit");
    seededPairs.erase(ecc);
    return real(feBits, ecc);
}

extern "C" QelStatusCode qelsECCPGenKeyPair(_cpBigNum* privateKey, _cpGFpECPoint* publicKey, _cpGFpEC* ecc,
                                             QelRandomBitsFunc rnd, void* param)
{
    static const auto real = probe::next<decltype(&qelsECCPGenKeyPair)>("qelsECCPGenKeyPair");
    const auto seed = pendingSeed.find(param);
    const bool reseeded = seed != pendingSeed.end();
    SeededPair pair;
    if (reseeded) {
        pair.seed = seed->second;
        pendingSeed.erase(seed);
    }
    const QelStatusCode status = real(privateKey, publicKey, ecc, rnd, param);
    if (status != qelStsNoErr || !reseeded)
        return status;
    Number x(curveWords(ecc)), y(curveWords(ecc));
    if (!succeeded(qelsECCPGetPoint(x.bn(), y.bn(), publicKey, ecc), "qelsECCPGetPoint"))
        return wrong("qelsECCPGenKeyPair", "made a public key that cannot be read");
    pair.key = wordsOf(privateKey);
    pair.x = wordsOf(x.bn());
    pair.y = wordsOf(y.bn());
    const auto last = seededPairs.find(ecc);
    if (last != seededPairs.end() && last->second.seed == pair.seed &&
        (last->second.key != pair.key || last->second.x != pair.x || last->second.y != pair.y))
        return wrong("qelsECCPGenKeyPair", "made another key pair from the same seed");
    seededPairs[ecc] = pair;
    return status;
}

extern "C" QelStatusCode qelsECCPValidateKeyPair(const _cpBigNum* privateKey, const _cpGFpECPoint* publicKey,
                                                  QelECCResult* result, _cpGFpEC* ecc)
{
    static const auto real = probe::next<decltype(&qelsECCPValidateKeyPair)>("qelsECCPValidateKeyPair");
    return foundValid(real(privateKey, publicKey, result, ecc), result, "qelsECCPValidateKeyPair",
                      "did not find the key pair valid");
}

extern "C" QelStatusCode qelsECCPSharedSecretDHC(const _cpBigNum* privateKey, const _cpGFpECPoint* publicKey,
                                                  _cpBigNum* share, _cpGFpEC* ecc)
{
    static const auto real = probe::next<decltype(&qelsECCPSharedSecretDHC)>("qelsECCPSharedSecretDHC");
    const QelStatusCode status = real(privateKey, publicKey, share, ecc);
    if (status != qelStsNoErr)
        return status;
    Number plain(curveWords(ecc)), order(curveWords(ecc));
    int cofactor = 0;
    if (!curveOrder(ecc, order, &cofactor) ||
        !succeeded(qelsECCPSharedSecretDH(privateKey, publicKey, plain.bn(), ecc), "qelsECCPSharedSecretDH"))
        return wrong("qelsECCPSharedSecretDHC", "has no plain secret to compare with");
    if ((wordsOf(plain.bn()) == wordsOf(share)) != (cofactor == 1))
        return wrong("qelsECCPSharedSecretDHC", cofactor == 1 ? "differs from the plain secret with cofactor 1"
                                                               : "equals the plain secret with a cofactor above 1");
    return status;
}

extern "C" QelStatusCode qelsECCPVerifyDSA(const _cpBigNum* digest, const _cpBigNum* r, const _cpBigNum* s,
                                            QelECCResult* result, _cpGFpEC* ecc)
{
    static const auto real = probe::next<decltype(&qelsECCPVerifyDSA)>("qelsECCPVerifyDSA");
    return foundValid(real(digest, r, s, result, ecc), result, "qelsECCPVerifyDSA", "did not find the signature valid");
}

extern "C" QelStatusCode qelsECCPVerifyNR(const _cpBigNum* digest, const _cpBigNum* r, const _cpBigNum* s,
                                           QelECCResult* result, _cpGFpEC* ecc)
{
    static const auto real = probe::next<decltype(&qelsECCPVerifyNR)>("qelsECCPVerifyNR");
    return foundValid(real(digest, r, s, result, ecc), result, "qelsECCPVerifyNR", "did not find the signature valid");
}

extern "C" QelStatusCode qelsECCPVerifySM2(const _cpBigNum* digest, const _cpGFpECPoint* regPublic,
                                            const _cpBigNum* r, const _cpBigNum* s, QelECCResult* result,
                                            _cpGFpEC* ecc)
{
    static const auto real = probe::next<decltype(&qelsECCPVerifySM2)>("qelsECCPVerifySM2");
    return foundValid(real(digest, regPublic, r, s, result, ecc), result, "qelsECCPVerifySM2",
                      "did not find the signature valid");
}
