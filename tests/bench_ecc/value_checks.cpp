// qelcpbench with the measured curve calls checked on their way to the library: the on-curve
// check must find the point valid, the scalar of a multiplication must lie below the order of
// the curve, and the comparison must find the two points different. A wrong value is written
// to the error stream and the call reports qelStsErr, which the run shows as a failure.
#include <cstdio>
#include <vector>

#include "qelcp.h"
#include "qelcp/ecc.h"
#include "support/export_probe.h"

namespace {

QelStatusCode wrong(const char* function, const char* what)
{
    std::fprintf(stderr, "value check: %s %s\n", function, what);
    return qelStsErr;
}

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

// Whether k lies below the order of the curve's base point.
bool belowOrder(const _cpBigNum* k, _cpGFpEC* ecc)
{
    int orderBits = 0;
    if (qelsECCPGetOrderBitSize(&orderBits, ecc) != qelStsNoErr)
        return false;
    // The order is at most one bit longer than the field.
    const int words = (orderBits + 31) / 32;
    Number prime(words), a(words), b(words), gx(words), gy(words), order(words);
    int cofactor = 0;
    if (qelsECCPGet(prime.bn(), a.bn(), b.bn(), gx.bn(), gy.bn(), order.bn(), &cofactor, ecc) != qelStsNoErr)
        return false;
    uint32_t cmp = qelCmpEqual;
    return qelsCmp_BN(k, order.bn(), &cmp) == qelStsNoErr && cmp == qelCmpLess;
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
