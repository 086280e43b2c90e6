// What the value checks of a benchmark program built with checked library calls
// (value_checks.cpp of tests/bench_ecc and tests/bench_gfpec) find, written to the error
// stream, which a batch run shows with the program's own lines.
#pragma once

#include <cstdio>

#include "qelcp.h"

namespace valuecheck {

// A wrong value of `function`; the checked call then reports qelStsErr.
inline QelStatusCode wrong(const char* function, const char* what)
{
    std::fprintf(stderr, "value check: %s %s\n", function, what);
    return qelStsErr;
}

// Whether a library call that a check makes succeeded; a failure is written under its name.
inline bool succeeded(QelStatusCode status, const char* function)
{
    if (status != qelStsNoErr)
        std::fprintf(stderr, "value check: %s failed with status %d\n", function, (int)status);
    return status == qelStsNoErr;
}

}  // namespace valuecheck
