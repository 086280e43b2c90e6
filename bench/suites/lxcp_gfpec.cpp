// The base of the benchmarks of curves over the field interface, its fourteen fixed curves and
// the parameter that chooses them.
#include "suites/lxcp_gfpec.h"

#include "foundation/tb_base.h"
#include "suites/lxcp_gfpparams.h"

#include "suites/lxcp_gfpec_curves.inc"

// Sets up curves over the field interface: a shared ground field for each fixed curve, then a
// curve context from stored parameters, then points on that context. beginTest has the field base
// make the primes before it builds the fields from them, and endTest takes everything down in
// reverse. createGFpEC borrows a shared field, so it belongs between those two calls, and
// createGFpECPoint needs a finished context. The curve type is the index into both the field table
// and the parameter table.
_cpGFp* pfixGFp112r1 = nullptr;
_cpGFp* pfixGFp112r2 = nullptr;
_cpGFp* pfixGFp128r1 = nullptr;
_cpGFp* pfixGFp128r2 = nullptr;
_cpGFp* pfixGFp160r1 = nullptr;
_cpGFp* pfixGFp160r2 = nullptr;
_cpGFp* pfixGFp192r1 = nullptr;
_cpGFp* pfixGFp224r1 = nullptr;
_cpGFp* pfixGFp256r1 = nullptr;
_cpGFp* pfixGFp384r1 = nullptr;
_cpGFp* pfixGFp521r1 = nullptr;
_cpGFp* pfixGFpSM2 = nullptr;
_cpGFp* pfixGFpNYSA2 = nullptr;
_cpGFp* pfixGFpNYSA2q2 = nullptr;

namespace {

struct FixedCurve {
    const char* name;  // in the parameter
    _cpGFp** field;
};

// Rows follow fixECoPrimeType, as does EC_Fq_DataBase; the two must change together. The first
// thirteen also keep the order of the fixed primes, which primeOf depends on.
const FixedCurve kCurves[fixECoPrimeCount] = {
    {"ECP112r1", &pfixGFp112r1}, {"ECP112r2", &pfixGFp112r2}, {"ECP128r1", &pfixGFp128r1},
    {"ECP128r2", &pfixGFp128r2}, {"ECP160r1", &pfixGFp160r1}, {"ECP160r2", &pfixGFp160r2},
    {"ECP192r1", &pfixGFp192r1}, {"ECP224r1", &pfixGFp224r1}, {"ECP256r1", &pfixGFp256r1},
    {"ECP384r1", &pfixGFp384r1}, {"ECP521r1", &pfixGFp521r1}, {"ECPSM2", &pfixGFpSM2},
    {"ECPNYSA2", &pfixGFpNYSA2}, {"ECPNYSA2q2", &pfixGFpNYSA2q2},
};

bool inType(fixECoPrimeType type)
{
    // The unsigned cast covers negative values with one comparison: -1 becomes 4294967295, which
    // is not below 14.
    return (unsigned)type < (unsigned)fixECoPrimeCount;
}

// The fixed prime of the curve's ground field: the curves over GF(p) follow the primes' order,
// the twist lies over the BN curve's field.
fixPrimeType primeOf(fixECoPrimeType type)
{
    // The twist stands at index 13, one past the last fixed prime, so a plain cast would name no
    // prime.
    return type == fixECPNYSA2q2 ? fixNYSA2 : (fixPrimeType)type;
}

}  // namespace

// ---- cpgfpECTest ----

void cpgfpECTest::beginTest()
{
    // Has to come first: underlyingPrime yields null until the base has made the primes.
    cpgfpTest::beginTest();
    for (int i = 0; i < fixECoPrimeCount; ++i) {
        _cpGFp*& gf = *kCurves[i].field;
        if (gf != nullptr)
            continue;
        const fixECoPrimeType type = (fixECoPrimeType)i;
        // The twist's field is built from pfixGFpNYSA2, which the previous pass of the loop made
        // at index 12. Moving the twist ahead of it would hand over a null field.
        if (type == fixECPNYSA2q2)
            gf = newNYSA2_GFq2(pfixGFpNYSA2);
        else
            gf = newGF(underlyingPrime(type), getGFpMethod(primeOf(type), false));
    }
}

void cpgfpECTest::endTest()
{
    // Going backwards frees the twist's field before the field it was built from. The primes go
    // last, in the base's endTest.
    for (int i = fixECoPrimeCount - 1; i >= 0; --i)
        cpgfpTest::deleteGF(*kCurves[i].field);
    cpgfpTest::endTest();
}

_cpBigNum* cpgfpECTest::underlyingPrime(fixECoPrimeType type)
{
    return inType(type) ? cpgfpTest::underlyingPrime(primeOf(type)) : nullptr;
}

int cpgfpECTest::underlyingPrimeBitsize(fixECoPrimeType type)
{
    // For the twist this is 256, the size of the prime underneath and not of the field built over
    // it.
    return inType(type) ? getGFpBitsize(primeOf(type)) : 0;
}

_cpGFp* cpgfpECTest::underlyingGF(fixECoPrimeType type)
{
    // A shared field on loan: endTest frees it, so callers must not.
    return inType(type) ? *kCurves[type].field : nullptr;
}

const EC_Fq_Params* cpgfpECTest::ecParams(fixECoPrimeType type)
{
    return inType(type) ? &EC_Fq_DataBase[type] : nullptr;
}

bool cpgfpECTest::createGFpEC(_cpGFpEC*& ec, fixECoPrimeType type)
{
    const EC_Fq_Params* params = ecParams(type);
    // Failing here or at the size query leaves ec as the caller set it.
    if (params == nullptr)
        return false;
    _cpGFp* gf = underlyingGF(type);
    int size = 0;
    if (gfpFailed(qelsGFpECGetSize(gf, &size), "qelsGFpECGetSize"))
        return false;
    ec = static_cast<_cpGFpEC*>(tbMalloc(size, 0, 0, nullptr));
    if (ec == nullptr)
        return false;
    // All four elements are made in gf, the same field that the context is initialised with below.
    // The lengths count 32-bit words.
    _cpGFpElement* a = newGFelement(params->a, params->aLen, gf);
    _cpGFpElement* b = newGFelement(params->b, params->bLen, gf);
    _cpGFpElement* gx = newGFelement(params->gx, params->gxLen, gf);
    _cpGFpElement* gy = newGFelement(params->gy, params->gyLen, gf);
    // newBN wants bits, hence the factor 32: an order of 8 words is passed as 256.
    _cpBigNum* r = newBN(params->r, params->rLen * 32);
    _cpBigNum* h = newBN(params->h, params->hLen * 32);
    // The subgroup is set only on a context that was initialised. The outcome is stored instead of
    // returned so that the six temporaries are released on failure as well, while ec stays with
    // the caller for deleteGFpEC.
    const bool made = !gfpFailed(qelsGFpECInit(gf, a, b, ec), "qelsGFpECInit") &&
                      !gfpFailed(qelsGFpECSetSubgroup(gx, gy, r, h, ec), "qelsGFpECSetSubgroup");
    lxcpTest::deleteBN(h);
    lxcpTest::deleteBN(r);
    deleteGFelement(gy);
    deleteGFelement(gx);
    deleteGFelement(b);
    deleteGFelement(a);
    return made;
}

void cpgfpECTest::deleteGFpEC(_cpGFpEC*& ec)
{
    tbFree(ec);
    ec = nullptr;
}

bool cpgfpECTest::createGFpECPoint(_cpGFpEC* ec, _cpGFpECPoint*& point, const _cpGFpElement* x,
                                   const _cpGFpElement* y)
{
    int size = 0;
    if (gfpFailed(qelsGFpECPointGetSize(ec, &size), "qelsGFpECPointGetSize"))
        return false;
    // A block that cannot be had makes the initialisation refuse the null point.
    point = static_cast<_cpGFpECPoint*>(tbMalloc(size, 0, 0, nullptr));
    // x and y are handed on as given; point already holds its block, so a failure leaves it for
    // deleteGFpECPoint.
    return !gfpFailed(qelsGFpECPointInit(x, y, point, ec), "qelsGFpECPointInit");
}

void cpgfpECTest::deleteGFpECPoint(_cpGFpECPoint*& point)
{
    tbFree(point);
    point = nullptr;
}

// ---- the parameter ----

void cpECoGFTypeItr::init()
{
    tbIterator_NSC<fixECoPrimeType>::init("fix_ec_over_prime_name");
    for (int i = 0; i < fixECoPrimeCount; ++i)
        (*this)[(fixECoPrimeType)i] = kCurves[i].name;
}

void cpECoGFTypeItr::addAll()
{
    // Goes through this class's own add, which checks the range.
    for (int i = 0; i < fixECoPrimeCount; ++i)
        add((fixECoPrimeType)i);
}

void cpECoGFTypeItr::add(fixECoPrimeType value)
{
    // A value outside the type has no name in the map and is dropped without a report. The
    // qualified call reaches the base's add; an unqualified one would call this method again.
    if (inType(value))
        tbMapIterator<fixECoPrimeType>::add(value);
}
