// A scripted clock and scripted timing functions for the measurement engine: the clock
// moves only when a scripted call spends clocks, so every figure the engine reports is known.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bench_foundation/capture.h"
#include "foundation/cpu_ticker.h"
#include "foundation/fp_control.h"
#include "foundation/tb_trace.h"
#include "session/tb_clock.h"
#include "session/tb_test.h"
#include "session/tb_tool.h"

namespace fake {

extern uint64_t now;
extern long long cost;                  // clocks one call spends
extern int status;                      // status the single call returns
extern std::vector<long long> script;   // per-call clocks the scripted loop function reports, in turn
extern size_t next;
extern std::vector<int> asked;          // loop or call counts the engine asked for
extern int calls;                       // single calls made
extern int badFrom, badTo;              // runs (counted from 0) that flag an x87 zero divide
extern tbResult runResult;              // result of the scripted functions

uint64_t read();
int call();
// The loop function of a library benchmark: one untimed call, then the smallest of n timed
// calls (the clocks of one call).
tbResult loop(int n, long long* clocks);
// The statistic function of a library benchmark: batches of `inner` calls until at least
// *calls calls and the clock target; the smallest batch divided by `inner`.
tbResult stat(int* calls, long long* clocks, int inner);
// Reports the next value of `script` as the clocks of one call.
tbResult scriptedLoop(int n, long long* clocks);
tbResult scriptedStat(int* calls, long long* clocks, int inner);

void reset();

}  // namespace fake

// Installs the scripted clock, a known frequency and fresh engine statics; restores the
// real clock afterwards.
class EngineTest : public testing::Test {
protected:
    void SetUp() override
    {
        fake::reset();
        m_start = qel_StartCpuClocks;
        m_stop = qel_StopCpuClocks;
        qel_StartCpuClocks = fake::read;
        qel_StopCpuClocks = fake::read;
        tbCpuTicker::m_freqMHz = 1000;
        tbTool::numIntLoops = 1;
        g_ctrl87.clear();
        g_ssx.clear();
    }
    void TearDown() override
    {
        qel_StartCpuClocks = m_start;
        qel_StopCpuClocks = m_stop;
        g_ctrl87.clear();
        g_ssx.clear();
        g_trace.clear();
        g_trace.clean();
    }

private:
    tbClockReader m_start = nullptr;
    tbClockReader m_stop = nullptr;
};
