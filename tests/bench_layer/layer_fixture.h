// A scripted clock and a scripted measured call for the function-test layer: the clock moves
// only when the call or its init function spends clocks (or by `tick` per read), so every
// figure a timing function reports is known. Console output is captured.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bench_foundation/capture.h"
#include "foundation/cpu_ticker.h"
#include "foundation/fp_control.h"
#include "foundation/tb_cstream.h"
#include "foundation/tb_trace.h"
#include "layer/lxbench.h"

namespace scripted {

extern uint64_t now;
extern long long tick;             // clocks every clock read advances after reading
extern long long cost;             // clocks one measured call spends
extern long long initCost;         // clocks one init call spends
extern std::vector<int> statuses;  // status of call i; 0 beyond the list
extern int calls;
extern int inits;

uint64_t read();
int call();
int init();
// Status text of the fake status table: "text <status>".
const char* statusText(int status);
void reset();

}  // namespace scripted

// The scripted measured call, with and without an init function.
tbResult scriptedLoop(int n, long long* clocks);
tbResult scriptedStat(int* calls, long long* clocks, int batch);
tbResult scriptedInitLoop(int n, long long* clocks);
tbResult scriptedInitStat(int* calls, long long* clocks, int batch);
int scriptedCall();
int scriptedInit();

// Installs the scripted clock and status texts, fresh engine statics and an empty CSV row;
// restores the clock readers and the status-text hook afterwards.
class LayerTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The CSV cells 0 .. n-1 of the row being built.
    static std::vector<std::string> cells(int n);

private:
    tbClockReader m_start = nullptr;
    tbClockReader m_stop = nullptr;
    const char* (*m_statusText)(QelStatusCode) = nullptr;
};
