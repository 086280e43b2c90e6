// Library calls seen from a test: a test program that defines one of the library's exported
// names itself takes every call made through that name, from the code under test, before the
// library does. A probe records the call, can fail it, can answer it from a script, and then
// either hands it on to the library (QEL_PROBE: dlsym RTLD_NEXT) or runs a stand-in of its own
// (QEL_STAND_IN), for exports the test wants to control or the library does not offer yet.
//
//     QEL_PROBE(qelsMod_BN, (const _cpBigNum* a, const _cpBigNum* m, _cpBigNum* r), (a, m, r), )
//     QEL_STAND_IN(qelsECCPInit, (int bits, void* ecc), { return bits > 1 ? qelStsNoErr : qelStsSizeErr; })
//
// The statement after a probe's argument list runs before anything else, on every call (it
// may note the operands). Only a program linked against the shared library can hand calls
// on; the probes are its own definitions and take precedence over the library's exports.
#pragma once

#include <dlfcn.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "qelcp/core.h"

namespace probe {

// Every probed call, in order.
inline std::vector<std::string> calls;
// The index in `calls` of the call that fails with qelStsErr without going on; -1 for none.
inline int failAt = -1;
// Statuses an export returns in turn without going on, by export name; a 0 goes on.
inline std::map<std::string, std::deque<QelStatusCode>> scripts;
// What else a test program's probes keep between calls, cleared by reset().
inline std::vector<void (*)()> resets;

// Records the call of `name`; true when the probe answers it itself, with *status.
inline bool intercept(const char* name, QelStatusCode* status)
{
    calls.push_back(name);
    if ((int)calls.size() - 1 == failAt) {
        *status = qelStsErr;
        return true;
    }
    const auto script = scripts.find(name);
    if (script == scripts.end() || script->second.empty())
        return false;
    *status = script->second.front();
    script->second.pop_front();
    return *status != qelStsNoErr;
}

// Adds what `clear` forgets to what reset() clears; returns true, for a static initialiser.
inline bool onReset(void (*clear)())
{
    resets.push_back(clear);
    return true;
}

inline void reset()
{
    calls.clear();
    failAt = -1;
    scripts.clear();
    for (void (*clear)() : resets)
        clear();
}

// The library's own definition of an export the program defines itself.
template <class F>
F next(const char* name)
{
    return (F)dlsym(RTLD_NEXT, name);
}

// How often `name` was called.
inline int count(const std::string& name)
{
    int n = 0;
    for (const std::string& call : calls)
        n += call == name;
    return n;
}

}  // namespace probe

#define QEL_PROBE(NAME, PARAMS, ARGS, ...)                              \
    extern "C" QelStatusCode NAME PARAMS                                \
    {                                                                   \
        typedef QelStatusCode(*Real) PARAMS;                            \
        static const Real real = probe::next<Real>(#NAME);              \
        __VA_ARGS__;                                                    \
        QelStatusCode status_;                                          \
        if (probe::intercept(#NAME, &status_))                          \
            return status_;                                             \
        return real ARGS;                                               \
    }

#define QEL_STAND_IN(NAME, PARAMS, ...)                                 \
    extern "C" QelStatusCode NAME PARAMS                                \
    {                                                                   \
        QelStatusCode status_;                                          \
        if (probe::intercept(#NAME, &status_))                          \
            return status_;                                             \
        __VA_ARGS__                                                     \
    }
