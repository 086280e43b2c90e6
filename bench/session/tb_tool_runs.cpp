// Timed runs of the measurement engine: one call of a test's timing function between the
// capture of the x87/SSE status and a raised process priority, and the engine's own loop and
// statistic timings through the single-call function.
#include "foundation/cpu_ticker.h"
#include "foundation/fp_control.h"
#include "foundation/tb_stream.h"
#include "foundation/tb_trace.h"
#include "session/tb_clock.h"
#include "session/tb_test.h"
#include "session/tb_tool.h"

namespace {

// a x b for counts and clocks, saturating instead of overflowing.
long long saturatingProduct(long long a, long long b)
{
    // On overflow the signs of the factors decide which end of the range is returned.
    long long p;
    if (__builtin_mul_overflow(a, b, &p))
        return ((a < 0) != (b < 0)) ? INT64_MIN : INT64_MAX;
    return p;
}

long long interval(uint64_t t0, uint64_t t1)
{
    // Unsigned subtraction stays correct when the counter wraps between the readings. The signed
    // result makes a stop value of 90 after a start of 100 come out as -10, not as a huge
    // interval.
    return (long long)(int64_t)(t1 - t0);
}

}  // namespace

void tbTool::ctrlStart()
{
    g_ctrl87.start();
    g_ssx.start();
}

void tbTool::ctrlStop()
{
    g_ctrl87.stop();
    g_ssx.stop();
}

void tbTool::storeRun(long long reported, bool perCall, int n, double* io)
{
    // At least one call is assumed, which avoids a division by zero. For 64 calls, a per-call
    // report of 50 gives a total of 3200, and a total of 3200 gives 50 per call.
    const int calls = n > 1 ? n : 1;
    if (perCall) {
        m_numClocks = saturatingProduct(reported, calls);
        m_funcTicks = (double)reported;
    } else {
        m_numClocks = reported;
        m_funcTicks = (double)reported / calls;
    }
    *io = m_funcTicks;
}

// On entry *io carries the clock target for a statistic function; on exit it holds the figure. A
// run that finds no clocks is repeated once.
void tbTool::runTimFunc(int n, double* io, bool loopMode)
{
    const int wanted = n;
    for (int attempt = 0; attempt < 2; ++attempt) {
        m_numClocks = 0;
        // A statistic run overwrites n with the calls it made, so a second attempt has to start
        // from the requested count.
        n = wanted;
        long long reported = 0;
        bool perCall = true;  // the test's own functions report one call
        tbResult r;
        if (m_setAndUse) {
            if (!m_funcCall) {
                m_runResult = TB_RES_UNDEFINED;
                return;
            }
            // The clock target is left at 0 here, so timCall_Stat is governed by the call count
            // alone.
            g_trace.traceIn("qelFunctionCalls");
            if (loopMode)
                r = timCall_Loop(n, &reported, true);
            else
                r = timCall_Stat(&n, &reported, true);
            g_trace.traceOut("qelFunctionCalls");
            perCall = false;
        } else {
            // The initialisation runs before ctrlStart, which keeps its floating-point work out of
            // the captured status.
            if (m_initBeforeStart && m_funcInit) {
                g_trace.traceIn("initFunc call");
                m_funcInit();
                g_trace.traceOut("initFunc call");
            }
            ctrlStart();
            g_trace.traceIn("qelFunctionCalls");
            tbSetPriority(m_priority);
            if (!loopMode && m_funcStat) {
                // Converting a double beyond the long long range is undefined, so targets from
                // 9.2e18, just under 2^63, are saturated.
                reported = *io >= 9.2e18 ? INT64_MAX : (long long)*io;
                r = m_funcStat(&n, &reported, numIntLoops);
            } else if (m_funcLoop) {
                r = m_funcLoop(n, &reported);
            } else if (m_funcCall) {
                r = timCall_Loop(n, &reported, false);
                perCall = false;
            } else {
                internalFail(__LINE__);
                r = TB_RES_FAIL;
            }
            // Priority goes back to normal before the trace output, so only the measured call runs
            // with it raised.
            tbResetPriority();
            g_trace.traceOut("qelFunctionCalls");
            ctrlStop();
        }
        updateResult(r);
        storeRun(reported, perCall, n, io);
        // m_runResult accumulates over runs, so an error from an earlier run also prevents the
        // second attempt.
        if (m_runResult > TB_RES_WRN || m_numClocks > 0)
            break;
    }
    m_usedLoops = n;
}

// A single run without repetition. It leaves m_numClocks and m_usedLoops alone; the caller gets
// the calls made and the clocks per call through the pointers.
void tbTool::runTimFuncStat(long long clocks, int* calls, double* ticks)
{
    tbResult r;
    bool perCall = true;
    if (m_setAndUse) {
        if (!m_funcCall) {
            m_runResult = TB_RES_UNDEFINED;
            return;
        }
        r = timCall_Stat(calls, &clocks, true);
        perCall = false;
    } else {
        ctrlStart();
        tbSetPriority(m_priority);
        g_trace.traceIn("qelFunctionCalls");
        if (m_funcStat) {
            r = m_funcStat(calls, &clocks, numIntLoops);
        } else {
            r = timCall_Stat(calls, &clocks, false);
            perCall = false;
        }
        g_trace.traceOut("qelFunctionCalls");
        tbResetPriority();
        ctrlStop();
    }
    // No completed call means no figure, and the division below would fail. Otherwise an engine
    // total of 4000 clocks over 20 calls becomes 200.
    if (*calls <= 0)
        *ticks = 0;
    else
        *ticks = perCall ? (double)clocks : (double)clocks / *calls;
    updateResult(r);
}

bool tbTool::untimedFirstCall(int& status, tbResult& early)
{
    if (!m_funcCall) {
        internalFail(__LINE__);
        early = TB_RES_FAIL;
        return false;
    }
    if (m_funcInit)
        m_funcInit();
    status = m_funcCall();
    // A negative status ends the timing only if a check function is set; without one the
    // measurement goes on.
    if (m_pCheckStatus && status < 0) {
        early = m_pCheckStatus(status);
        return false;
    }
    return true;
}

tbResult tbTool::timCall_Loop(int n, long long* clocks, bool restore)
{
    int s = 0;
    tbResult early;
    if (!untimedFirstCall(s, early))
        return early;

    const uint64_t t0 = qel_StartCpuClocks();
    // One interval spans the whole loop, so the clocks of the initialisation and of the vector
    // reset are part of the total.
    for (int i = 0; i < n; ++i) {
        if (m_funcInit)
            m_funcInit();
        if (restore)
            tbTest::resetAllVectors();
        const int v = m_funcCall();
        if (v < 0) {
            s = v;
            break;
        }
        // Zero does not erase an earlier positive status, so a warning from one call, even the
        // untimed first, reaches the check at the end.
        if (v > 0)
            s = v;
    }
    const uint64_t t1 = qel_StopCpuClocks();
    *clocks = saturatingProduct(interval(t0, t1), tbCpuTicker::getClockFactor());
    return m_pCheckStatus ? m_pCheckStatus(s) : TB_RES_OK;
}

tbResult tbTool::timCall_Stat(int* calls, long long* clocks, bool restore)
{
    int s = 0;
    tbResult early;
    if (!untimedFirstCall(s, early))
        return early;

    const long long factor = tbCpuTicker::getClockFactor();
    long long total = 0;
    int i = 0;
    // The call count stops at the largest int, so the count cannot overflow.
    while (i < INT32_MAX && (i < *calls || saturatingProduct(total, factor) < *clocks)) {
        // The initialisation stays outside the timed interval here, while the vector reset falls
        // inside it.
        if (m_funcInit)
            m_funcInit();
        const uint64_t t0 = qel_StartCpuClocks();
        if (restore)
            tbTest::resetAllVectors();
        const int st1 = m_funcCall();
        const uint64_t t1 = qel_StopCpuClocks();
        total += interval(t0, t1);
        // Each timed call is followed by an untimed one, whose status can end the loop. The loop
        // needs both limits met: with 10 calls, a target of 5000 and 200 clocks per call, it goes
        // on to 25 calls.
        const int st2 = m_funcCall();
        if (st2 < 0) {
            s = st2;
            break;
        }
        s = st2 > 0 ? st2 : st1;
        // Only completed rounds are counted, so a failure in the first round returns 0 calls,
        // which callers must allow for.
        ++i;
    }
    *calls = i;
    *clocks = saturatingProduct(total, factor);
    return m_pCheckStatus ? m_pCheckStatus(s) : TB_RES_OK;
}
