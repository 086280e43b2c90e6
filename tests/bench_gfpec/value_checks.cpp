// qelcpbench with the measured curve calls over the field interface checked on their way to
// the library: the on-curve and subgroup tests must find the random point valid, the product
// by the order less one must be the negation of the point, and the comparison must find the
// two random points different. A wrong value, or a library call of a check that fails, is
// written to the error stream under its function's name and the call reports qelStsErr, which
// the run shows as a failure.
#include <vector>

#include "qelcp.h"
#include "qelcp/ecc.h"
#include "support/export_probe.h"
#include "support/value_check.h"

namespace {

using valuecheck::succeeded;
using valuecheck::wrong;

template <class F>
F library(const char* name)
{
    return probe::next<F>(name);
}

// Whether r is -p on the curve: the library's own negation of p compared with r.
bool isNegation(const _cpGFpECPoint* p, const _cpGFpECPoint* r, _cpGFpEC* ec)
{
    static const auto neg = library<decltype(&qelsGFpECNegPoint)>("qelsGFpECNegPoint");
    static const auto cmp = library<decltype(&qelsGFpECCmpPoint)>("qelsGFpECCmpPoint");
    int size = 0;
    if (!succeeded(qelsGFpECPointGetSize(ec, &size), "qelsGFpECPointGetSize"))
        return false;
    std::vector<unsigned char> memory((size_t)size);
    _cpGFpECPoint* minusP = reinterpret_cast<_cpGFpECPoint*>(memory.data());
    int result = -1;
    return succeeded(qelsGFpECPointInit(nullptr, nullptr, minusP, ec), "qelsGFpECPointInit") &&
           succeeded(neg(p, minusP, ec), "qelsGFpECNegPoint") &&
           succeeded(cmp(r, minusP, &result, ec), "qelsGFpECCmpPoint") && result == qelECCResult_PointsEqual;
}

}  // namespace

extern "C" QelStatusCode qelsGFpECTstPoint(const _cpGFpECPoint* p, int* result, const _cpGFpEC* ec)
{
    static const auto real = library<decltype(&qelsGFpECTstPoint)>("qelsGFpECTstPoint");
    const QelStatusCode status = real(p, result, ec);
    if (status == qelStsNoErr && *result != qelECCResult_Valid)
        return wrong("qelsGFpECTstPoint", "did not find the point on the curve");
    return status;
}

extern "C" QelStatusCode qelsGFpECTstPointInSubgroup(const _cpGFpECPoint* p, int* result, _cpGFpEC* ec,
                                                      uint8_t* scratch)
{
    static const auto real = library<decltype(&qelsGFpECTstPointInSubgroup)>("qelsGFpECTstPointInSubgroup");
    const QelStatusCode status = real(p, result, ec, scratch);
    if (status == qelStsNoErr && *result != qelECCResult_Valid)
        return wrong("qelsGFpECTstPointInSubgroup", "did not find the point in the subgroup");
    return status;
}

extern "C" QelStatusCode qelsGFpECMulPoint(const _cpGFpECPoint* p, const _cpBigNum* n, _cpGFpECPoint* r,
                                            _cpGFpEC* ec, uint8_t* scratch)
{
    static const auto real = library<decltype(&qelsGFpECMulPoint)>("qelsGFpECMulPoint");
    const QelStatusCode status = real(p, n, r, ec, scratch);
    if (status == qelStsNoErr && !isNegation(p, r, ec))
        return wrong("qelsGFpECMulPoint", "did not give the negation of the point");
    return status;
}

extern "C" QelStatusCode qelsGFpECCmpPoint(const _cpGFpECPoint* p, const _cpGFpECPoint* q, int* result,
                                            const _cpGFpEC* ec)
{
    static const auto real = library<decltype(&qelsGFpECCmpPoint)>("qelsGFpECCmpPoint");
    const QelStatusCode status = real(p, q, result, ec);
    if (status == qelStsNoErr && *result != qelECCResult_PointsDifferent)
        return wrong("qelsGFpECCmpPoint", "did not find the points different");
    return status;
}
