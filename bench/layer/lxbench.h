// The header of every library benchmark source: it registers the source's library hooks
// before anything else of the source, and gives the timing functions of a measured function
// and the registration of its test.
//
// A benchmark source defines its data as file statics, one timing set per measured function
// (the measured call, an expression that returns the library status and reads the current
// parameter values and data) and registers one test per measured function, in this order:
//
//     #include "layer/lxbench.h"
//
//     static lxVector s_src(lx8u), s_dst(lx8u);
//     static tbIterator<int> s_len;
//     static void* s_ctx;
//
//     class TimAES : public lxcpTest {
//     public:
//         using lxcpTest::lxcpTest;
//         bool canStart() override;     // installs s_len and the other parameters
//         bool initData() override;     // creates s_src, s_dst, s_ctx for one combination
//         void flushData() override;    // releases them
//     };
//
//     LX_TIMING(qelsAESEncryptECB,
//               qelsAESEncryptECB(s_src.m_p8u, s_dst.m_p8u, s_len.value(), (QelsAESSpec*)s_ctx))
//     LX_REG(TimAES, qelsAESEncryptECB)
//
// LX_TIMING(X, call) defines tcall_X, tim_X_loop and tim_X_stat; LX_TIMING_I(X, init, call)
// also tinit_X, which runs `init` (a statement) before every call. LX_REG registers the test
// with the tag "<Class>//LX_REG", LX_REG_I with "<Class>//LX_REG_I" and the init function.
// A sequence of library calls is one expression, e.g. an immediately called lambda:
//     LX_TIMING(wrap_qelsAES_CCMEncrypt, [] {
//         int st = qelsAES_CCMStart(...);
//         return st ? st : qelsAES_CCMEncrypt(...); }())
//
// A source in bench/suites/ joins qelcpbench whole (nothing is dropped by the linker); list
// its tests in tests/bench_layer/registered_tests.txt, which the program's listing must match.
#pragma once

#include <stdint.h>

#include "foundation/cpu_ticker.h"
#include "layer/lxcp.h"
#include "layer/lxvector.h"
#include "session/tb_clock.h"
#include "session/tb_registry.h"

// Every source that includes this header registers the environment and version hooks right
// after its header name tables (foundation/tb_string.h), before its own statics.
namespace {
[[maybe_unused]] const bool regQelEnvironment = tbRegQelEnvironment(lxSetQelEnvironment);
[[maybe_unused]] const bool regVersion_qelcp = tbRegQelVersion(lxGetQelVersion_qelcp);
}

// Stands for "no init function" in the templates below.
inline int lxNoInit()
{
    return 0;
}

// Keeps an empty loop in place: the optimiser may neither drop nor merge its iterations.
#define LX_COMPILER_BARRIER() __asm__ __volatile__("" ::: "memory")

// The loop function: one untimed call (after the init function), then n calls each timed on
// its own (init outside the interval); *clocks receives the smallest interval, or for n = 0
// the cost of an empty start/stop pair. The result is that of the last call's status.
template <int (*Call)(), int (*Init)() = lxNoInit>
tbResult lxTimingLoop(const char* name, int n, long long* clocks)
{
    constexpr bool hasInit = Init != lxNoInit;
    if (hasInit)
        Init();
    int status = Call();
    const uint64_t first = qel_StartCpuClocks();
    long long best = INT64_MAX;
    if (n <= 0) {
        best = (long long)(qel_StopCpuClocks() - first);
    } else {
        for (int i = 0; i < n; ++i) {
            if (hasInit)
                Init();
            const uint64_t t0 = qel_StartCpuClocks();
            status = Call();
            const uint64_t t1 = qel_StopCpuClocks();
            const long long interval = (long long)(t1 - t0);
            if (interval < best)
                best = interval;
        }
        (void)qel_StopCpuClocks();
    }
    *clocks = best;
    return lxTest::checkStatus(status, tbString(name));
}

// The statistic function: batches of `batch` calls (at least 1; init after each call, inside
// the interval) until at least *calls calls and *clocks clocks; a batch whose last call fails
// ends the run uncounted. *calls receives the calls counted, *clocks the smallest batch per
// call less the cost of one empty loop iteration (kept whole when it would not stay
// positive), 0 when no batch was timed. The result is that of the last nonzero status.
template <int (*Call)(), int (*Init)() = lxNoInit>
tbResult lxTimingStat(const char* name, int* calls, long long* clocks, int batch)
{
    constexpr bool hasInit = Init != lxNoInit;
    (void)qel_StartCpuClocks();
    long long emptyLoop = INT64_MAX;
    for (int round = 0; round < 100; ++round) {
        const uint64_t t0 = qel_StartCpuClocks();
        for (int i = 0; i < 100; ++i) {
            if (hasInit)
                Init();
            LX_COMPILER_BARRIER();
        }
        const uint64_t t1 = qel_StopCpuClocks();
        const long long interval = (long long)(t1 - t0);
        if (interval < emptyLoop)
            emptyLoop = interval;
    }
    const long long overhead = emptyLoop / 100;

    const int size = batch < 2 ? 1 : batch;
    const long long factor = tbCpuTicker::getClockFactor();
    (void)qel_StartCpuClocks();
    int count = 0;
    long long total = 0;
    long long smallest = INT64_MAX;
    int kept = 0;
    for (;;) {
        long long scaled;
        if (__builtin_mul_overflow(total, factor, &scaled))
            scaled = INT64_MAX;
        if ((count >= *calls && scaled >= *clocks) || count > INT32_MAX - size)
            break;
        int status = 0;
        const uint64_t t0 = qel_StartCpuClocks();
        for (int i = 0; i < size; ++i) {
            status = Call();
            if (hasInit)
                Init();
        }
        const uint64_t t1 = qel_StopCpuClocks();
        const long long interval = (long long)(t1 - t0);
        total += interval;
        if (interval < smallest)
            smallest = interval;
        if (status != 0)
            kept = status;
        if (status < 0)
            break;
        count += size;
    }
    *calls = count;
    if (smallest == INT64_MAX) {
        *clocks = 0;
    } else {
        const long long perCall = smallest / size;
        *clocks = perCall > overhead ? perCall - overhead : perCall;
    }
    return lxTest::checkStatus(kept, tbString(name));
}

#define LX_TIMING_FUNCTIONS_(X, INIT)                                                         \
    [[maybe_unused]] static tbResult tim_##X##_loop(int n, long long* clocks)                 \
    {                                                                                         \
        return lxTimingLoop<tcall_##X, INIT>(#X, n, clocks);                                  \
    }                                                                                         \
    [[maybe_unused]] static tbResult tim_##X##_stat(int* calls, long long* clocks, int batch) \
    {                                                                                         \
        return lxTimingStat<tcall_##X, INIT>(#X, calls, clocks, batch);                       \
    }

#define LX_TIMING(X, ...)                  \
    static int tcall_##X()                 \
    {                                      \
        return (__VA_ARGS__);              \
    }                                      \
    LX_TIMING_FUNCTIONS_(X, lxNoInit)

#define LX_TIMING_I(X, INIT, ...)          \
    static int tinit_##X()                 \
    {                                      \
        INIT;                              \
        return 0;                          \
    }                                      \
    static int tcall_##X()                 \
    {                                      \
        return (__VA_ARGS__);              \
    }                                      \
    LX_TIMING_FUNCTIONS_(X, tinit_##X)

#define LX_REG(CLASS, X)                                                                              \
    static const bool reg_##X = tbRegTest(new CLASS(tcall_##X, nullptr, tim_##X##_loop, tim_##X##_stat, \
                                                    tbString(#X), tbString(__FILE__), tbString(#CLASS "//LX_REG")))

#define LX_REG_I(CLASS, X)                                                                              \
    static const bool reg_##X = tbRegTest(new CLASS(tcall_##X, tinit_##X, tim_##X##_loop, tim_##X##_stat, \
                                                    tbString(#X), tbString(__FILE__), tbString(#CLASS "//LX_REG_I")))
