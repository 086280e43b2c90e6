// The curve exports the curve benchmark calls, seen from the test (support/export_probe.h): each
// call is recorded and can be failed; a small model answers it, checking pointers, ids and
// lengths as the library does, over the field model of ../bench_field/standin.h. It keeps what
// a curve was made from and whether a point is finite, and computes nothing else: the
// comparison finds two points equal only when they are one record. With probe::toLibrary set
// the calls go on to the library.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "../bench_field/standin.h"
#include "qelcp/ecc.h"

namespace ecstandin {

// The byte count qelsGFpECScratchBufferSize writes.
extern int scratchSize;

// What one curve was made from: the field and coefficients of qelsGFpECInit, the generator,
// order and cofactor of the qelsGFpECSetSubgroup after it (empty until then).
struct CurveMade {
    const _cpGFp* gf;
    std::vector<uint32_t> a, b, gx, gy, r, h;
};
extern std::vector<CurveMade> curves;

// A curve call and its arguments, in order.
struct Call {
    std::string name;
    probe::Operands args;
};
extern std::vector<Call> calls;

// The arguments of every recorded call of `name`, in order.
std::vector<probe::Operands> callsOf(const std::string& name);
// Whether a point of the model is finite.
bool finite(const _cpGFpECPoint* point);

}  // namespace ecstandin
