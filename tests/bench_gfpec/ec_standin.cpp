/*
 * Models the library's curve and point calls without doing any curve arithmetic. Small records
 * laid over the caller's memory hold an id, an element length and one flag, and the calls check
 * their arguments against them and return matching status codes. Curves made and calls received
 * are logged in shared vectors that a probe reset clears. A curve must be initialised before its
 * points, and its subgroup must be set before multiplication or the subgroup test, which otherwise
 * return qelStsContextMatchErr.
 */
#include "ec_standin.h"

#include <initializer_list>

namespace ecstandin {

// The size that qelsGFpECScratchBufferSize reports. Code that changes it gets 64 back at the next
// reset.
int scratchSize = 64;
// Initialising a curve adds an entry with the field and the values of a and b; the generator,
// order and cofactor are filled in when the subgroup is set.
std::vector<CurveMade> curves;
// Holds the point operations and the scratch size query in the order they came. The other size
// queries and the two calls that set up a curve are not noted here.
std::vector<Call> calls;

// The variable is there for its initialiser, which registers the reset during static
// initialisation. A new piece of shared state needs its line in this function too, or it would
// carry over from one test to the next.
static const bool s_resets = probe::onReset([] {
    scratchSize = 64;
    curves.clear();
    calls.clear();
});

// Returns copies of the operands in call order, so the result stays valid when the log is cleared.
// A name that was not called gives an empty vector.
std::vector<probe::Operands> callsOf(const std::string& name)
{
    std::vector<probe::Operands> found;
    for (const Call& c : calls)
        if (c.name == name)
            found.push_back(c.args);
    return found;
}

namespace {

// The ids sit at the start of each record and tell initialised memory from other memory. They
// differ, so a point passed where a curve is expected fails the check.
const uint32_t kCurveId = 0x4D435256;  // a curve of the model
const uint32_t kPointId = 0x4D505454;  // a point of the model

// qelsGFpECGetSize reports the size of this record as the size of a curve, so a field added here
// enlarges the caller's allocation by itself.
struct ModelCurve {
    uint32_t id;
    int words;  // of an element of its field
    // Cleared when the curve is initialised and set by qelsGFpECSetSubgroup, so initialising a
    // curve again takes its subgroup away.
    bool subgroup;
};

// Has to fit into the size reported by qelsGFpECPointGetSize, 16 + 12 * words, which is 112 bytes
// for 8 words. That formula does not follow this record when it grows.
struct ModelPoint {
    uint32_t id;
    int words;
    // False for the point at infinity. No coordinates are stored, so this flag is all the model
    // knows about a point's value.
    bool finite;
};

// Views the caller's memory as the model's record and drops const, so one helper serves reading
// and writing. It checks nothing: the pointer must not be null, and the id has to be compared
// before the other fields mean anything.
ModelCurve* curve(const _cpGFpEC* ec)
{
    return reinterpret_cast<ModelCurve*>(const_cast<_cpGFpEC*>(ec));
}

ModelPoint* point(const _cpGFpECPoint* p)
{
    return reinterpret_cast<ModelPoint*>(const_cast<_cpGFpECPoint*>(p));
}

// Stores the operands by position, so the order in the braces is the order a test finds in p. The
// longest lists have five entries, and p must have room for them. The scratch size query passes
// its count n cast to a pointer, and output pointers for sizes are left out there.
void note(const char* name, std::initializer_list<const void*> args)
{
    Call c{name, {}};
    int i = 0;
    for (const void* a : args)
        c.args.p[i++] = a;
    calls.push_back(c);
}

// The library's checks of a curve and its points: pointers, ids, lengths.
QelStatusCode checkPoints(const _cpGFpEC* ec, std::initializer_list<const _cpGFpECPoint*> points)
{
    // The order of the checks decides which status is returned. Null pointers come before ids, so
    // a null point together with an invalid curve gives qelStsNullPtrErr. With an empty list of
    // points just the curve is checked.
    if (ec == nullptr)
        return qelStsNullPtrErr;
    for (const _cpGFpECPoint* p : points)
        if (p == nullptr)
            return qelStsNullPtrErr;
    if (curve(ec)->id != kCurveId)
        return qelStsContextMatchErr;
    // Points are checked in the order given and the first failure is returned. The id comes before
    // the length, because the length of an uninitialised point means nothing. A point of 8 words
    // on a curve of 12 gives qelStsOutOfRangeErr.
    for (const _cpGFpECPoint* p : points) {
        if (point(p)->id != kPointId)
            return qelStsContextMatchErr;
        if (point(p)->words != curve(ec)->words)
            return qelStsOutOfRangeErr;
    }
    return qelStsNoErr;
}

// The same for elements of the curve's field.
QelStatusCode checkElements(int words, std::initializer_list<const _cpGFpElement*> elements)
{
    // A separate first pass, so that a null in any position wins over a wrong length in an earlier
    // element.
    for (const _cpGFpElement* e : elements)
        if (e == nullptr)
            return qelStsNullPtrErr;
    // An element without a value is reported as a wrong context; one with a value of another
    // length, say 6 words where the field has 8, as out of range.
    for (const _cpGFpElement* e : elements)
        if (standin::modelValue(e).size() != (size_t)words)
            return standin::modelValue(e).empty() ? qelStsContextMatchErr : qelStsOutOfRangeErr;
    return qelStsNoErr;
}

// One nonzero word is enough, so {0, 1} counts as positive, while zero words alone or no words at
// all do not. The sign is not looked at.
bool positive(const _cpBigNum* bn)
{
    const std::vector<uint32_t> w = standin::numberWords(bn);
    for (uint32_t word : w)
        if (word != 0)
            return true;
    return false;
}

}  // namespace

// Lets tests read the flag that the model carries along. Initialising a point sets it when both
// coordinates are given, and a random point sets it too. A sum is finite when either operand is,
// while a product, copy or negative takes it from its source. The id is not checked, so the point
// must have been initialised.
bool finite(const _cpGFpECPoint* p)
{
    return point(p)->finite;
}

}  // namespace ecstandin

using ecstandin::checkPoints;
using ecstandin::curve;
using ecstandin::note;
using ecstandin::point;

// The macro takes the signature, the arguments to pass on, an expression that records the call and
// the body of the model. The recording is empty here, so this query leaves no trace in the log. A
// negative word count means that gf is not a field of the model.
QEL_PROBE_OR_STAND_IN(qelsGFpECGetSize, (const _cpGFp* gf, int* size), (gf, size), (), {
    if (gf == nullptr || size == nullptr)
        return qelStsNullPtrErr;
    if (standin::modelFieldWords(gf) < 0)
        return qelStsContextMatchErr;
    *size = (int)sizeof(ecstandin::ModelCurve);
    return qelStsNoErr;
})

QEL_PROBE_OR_STAND_IN(
    qelsGFpECInit, (const _cpGFp* gf, const _cpGFpElement* a, const _cpGFpElement* b, _cpGFpEC* ec), (gf, a, b, ec),
    (ecstandin::curves.push_back({gf, standin::modelValue(a), standin::modelValue(b), {}, {}, {}, {}})), {
        if (gf == nullptr || ec == nullptr)
            return qelStsNullPtrErr;
        const int words = standin::modelFieldWords(gf);
        if (words < 0)
            return qelStsContextMatchErr;
        if (a != nullptr && b != nullptr) {
            // The coefficients are checked when both are given; if either is null the curve is
            // still initialised. The record is written after this check, so a failure leaves the
            // caller's memory as it was.
            const QelStatusCode status = ecstandin::checkElements(words, {a, b});
            if (status != qelStsNoErr)
                return status;
        }
        *curve(ec) = ecstandin::ModelCurve{ecstandin::kCurveId, words, false};
        return qelStsNoErr;
    })

QEL_PROBE_OR_STAND_IN(
    qelsGFpECSetSubgroup,
    (const _cpGFpElement* gx, const _cpGFpElement* gy, const _cpBigNum* order, const _cpBigNum* cofactor, _cpGFpEC* ec),
    (gx, gy, order, cofactor, ec), (), {
        if (order == nullptr || cofactor == nullptr)
            return qelStsNullPtrErr;
        QelStatusCode status = checkPoints(ec, {});
        if (status == qelStsNoErr)
            status = ecstandin::checkElements(curve(ec)->words, {gx, gy});
        if (status != qelStsNoErr)
            return status;
        if (!ecstandin::positive(order) || !ecstandin::positive(cofactor))
            return qelStsBadArgErr;
        if (!ecstandin::curves.empty()) {
            // The values go into the newest entry, whichever curve was passed, so the subgroup of
            // a curve has to be set before the next curve is initialised. After a reset there may
            // be no entry; the curve itself still gets its subgroup then. Order and cofactor were
            // found positive above, so rejected values are not recorded.
            ecstandin::CurveMade& made = ecstandin::curves.back();
            made.gx = standin::modelValue(gx);
            made.gy = standin::modelValue(gy);
            made.r = standin::numberWords(order);
            made.h = standin::numberWords(cofactor);
        }
        curve(ec)->subgroup = true;
        return qelStsNoErr;
    })

QEL_PROBE_OR_STAND_IN(qelsGFpECPointGetSize, (const _cpGFpEC* ec, int* size), (ec, size), (), {
    if (size == nullptr)
        return qelStsNullPtrErr;
    const QelStatusCode status = checkPoints(ec, {});
    if (status == qelStsNoErr)
        *size = 16 + 12 * curve(ec)->words;
    return status;
})

QEL_PROBE_OR_STAND_IN(
    qelsGFpECPointInit, (const _cpGFpElement* x, const _cpGFpElement* y, _cpGFpECPoint* p, const _cpGFpEC* ec),
    (x, y, p, ec), (note("qelsGFpECPointInit", {x, y, p, ec})), {
        if (p == nullptr)
            return qelStsNullPtrErr;
        const QelStatusCode status = checkPoints(ec, {});
        if (status == qelStsNoErr)
            *point(p) = ecstandin::ModelPoint{ecstandin::kPointId, curve(ec)->words, x != nullptr && y != nullptr};
        return status;
    })

QEL_PROBE_OR_STAND_IN(qelsGFpECScratchBufferSize, (int n, const _cpGFpEC* ec, int* size), (n, ec, size),
                      (note("qelsGFpECScratchBufferSize", {(const void*)(intptr_t)n, ec})), {
                          if (size == nullptr)
                              return qelStsNullPtrErr;
                          const QelStatusCode status = checkPoints(ec, {});
                          if (status != qelStsNoErr)
                              return status;
                          if (n < 1 || n > 6)
                              return qelStsBadArgErr;
                          *size = ecstandin::scratchSize;
                          return qelStsNoErr;
                      })

QEL_PROBE_OR_STAND_IN(
    qelsGFpECSetPointRandom, (_cpGFpECPoint * p, _cpGFpEC* ec, QelRandomBitsFunc rnd, void* param, uint8_t* scratch),
    (p, ec, rnd, param, scratch), (note("qelsGFpECSetPointRandom", {p, ec, (const void*)rnd, param, scratch})), {
        if (rnd == nullptr)
            return qelStsNullPtrErr;
        const QelStatusCode status = checkPoints(ec, {p});
        if (status == qelStsNoErr)
            point(p)->finite = true;
        return status;
    })

QEL_PROBE_OR_STAND_IN(
    qelsGFpECAddPoint, (const _cpGFpECPoint* p, const _cpGFpECPoint* q, _cpGFpECPoint* r, _cpGFpEC* ec),
    (p, q, r, ec), (note("qelsGFpECAddPoint", {p, q, r, ec})), {
        const QelStatusCode status = checkPoints(ec, {p, q, r});
        if (status == qelStsNoErr)
            point(r)->finite = point(p)->finite || point(q)->finite;
        return status;
    })

QEL_PROBE_OR_STAND_IN(qelsGFpECTstPoint, (const _cpGFpECPoint* p, int* result, const _cpGFpEC* ec),
                      (p, result, ec), (note("qelsGFpECTstPoint", {p, result, ec})), {
                          if (result == nullptr)
                              return qelStsNullPtrErr;
                          const QelStatusCode status = checkPoints(ec, {p});
                          if (status == qelStsNoErr)
                              *result = point(p)->finite ? qelECCResult_Valid : qelECCResult_PointAtInfinity;
                          return status;
                      })

QEL_PROBE_OR_STAND_IN(
    qelsGFpECTstPointInSubgroup, (const _cpGFpECPoint* p, int* result, _cpGFpEC* ec, uint8_t* scratch),
    (p, result, ec, scratch), (note("qelsGFpECTstPointInSubgroup", {p, result, ec, scratch})), {
        if (result == nullptr)
            return qelStsNullPtrErr;
        const QelStatusCode status = checkPoints(ec, {p});
        if (status != qelStsNoErr)
            return status;
        if (!curve(ec)->subgroup)
            return qelStsContextMatchErr;
        *result = point(p)->finite ? qelECCResult_Valid : qelECCResult_PointAtInfinity;
        return qelStsNoErr;
    })

QEL_PROBE_OR_STAND_IN(qelsGFpECCpyPoint, (const _cpGFpECPoint* p, _cpGFpECPoint* r, const _cpGFpEC* ec),
                      (p, r, ec), (note("qelsGFpECCpyPoint", {p, r, ec})), {
                          const QelStatusCode status = checkPoints(ec, {p, r});
                          if (status == qelStsNoErr)
                              *point(r) = *point(p);
                          return status;
                      })

QEL_PROBE_OR_STAND_IN(qelsGFpECNegPoint, (const _cpGFpECPoint* p, _cpGFpECPoint* r, const _cpGFpEC* ec),
                      (p, r, ec), (note("qelsGFpECNegPoint", {p, r, ec})), {
                          const QelStatusCode status = checkPoints(ec, {p, r});
                          if (status == qelStsNoErr)
                              *point(r) = *point(p);
                          return status;
                      })

QEL_PROBE_OR_STAND_IN(
    qelsGFpECCmpPoint, (const _cpGFpECPoint* p, const _cpGFpECPoint* q, int* result, const _cpGFpEC* ec),
    (p, q, result, ec), (note("qelsGFpECCmpPoint", {p, q, result, ec})), {
        if (result == nullptr)
            return qelStsNullPtrErr;
        const QelStatusCode status = checkPoints(ec, {p, q});
        if (status == qelStsNoErr)
            *result = p == q ? qelECCResult_PointsEqual : qelECCResult_PointsDifferent;
        return status;
    })

QEL_PROBE_OR_STAND_IN(
    qelsGFpECMulPoint,
    (const _cpGFpECPoint* p, const _cpBigNum* n, _cpGFpECPoint* r, _cpGFpEC* ec, uint8_t* scratch),
    (p, n, r, ec, scratch), (note("qelsGFpECMulPoint", {p, n, r, ec, scratch})), {
        if (n == nullptr || scratch == nullptr)
            return qelStsNullPtrErr;
        const QelStatusCode status = checkPoints(ec, {p, r});
        if (status != qelStsNoErr)
            return status;
        if (!curve(ec)->subgroup)
            return qelStsContextMatchErr;
        point(r)->finite = point(p)->finite;
        return qelStsNoErr;
    })
