/*
 * Runs a fake clock held in plain globals, so the time a measured function appears to take is
 * exactly what the scripted call and init add to it. The LX_TIMING macros turn those calls into
 * timing functions, and the thin wrappers below them make these callable from the tests. The
 * fixture points the engine's clock and status-text hooks at the fake versions before each test
 * and puts the saved ones back afterwards. Because the script is shared global state, a test must
 * set its costs and statuses after the reset.
 */
#include "layer_fixture.h"

#include <cstdio>

namespace scripted {

uint64_t now = 0;
long long tick = 0;
long long cost = 0;
long long initCost = 0;
std::vector<int> statuses;
int calls = 0;
int inits = 0;

uint64_t read()
{
    // The value from before the advance is returned, so an empty start/stop pair with tick 5 reads
    // 1000 and 1005 and measures 5.
    const uint64_t v = now;
    now += tick;
    return v;
}

int call()
{
    now += cost;
    const int st = calls < (int)statuses.size() ? statuses[calls] : 0;
    ++calls;
    return st;
}

int init()
{
    now += initCost;
    ++inits;
    return 0;
}

const char* statusText(int status)
{
    // One shared buffer: the next call overwrites the text an earlier pointer refers to.
    static char text[32];
    std::snprintf(text, sizeof text, "text %d", status);
    return text;
}

void reset()
{
    now = 1000;
    tick = cost = initCost = 0;
    statuses.clear();
    calls = inits = 0;
}

}  // namespace scripted

LX_TIMING(scripted, scripted::call())
LX_TIMING_I(scriptedI, scripted::init(), scripted::call())

tbResult scriptedLoop(int n, long long* clocks) { return tim_scripted_loop(n, clocks); }
tbResult scriptedStat(int* calls, long long* clocks, int batch) { return tim_scripted_stat(calls, clocks, batch); }
tbResult scriptedInitLoop(int n, long long* clocks) { return tim_scriptedI_loop(n, clocks); }
tbResult scriptedInitStat(int* calls, long long* clocks, int batch) { return tim_scriptedI_stat(calls, clocks, batch); }
int scriptedCall() { return tcall_scripted(); }
int scriptedInit() { return tinit_scriptedI(); }

void LayerTest::SetUp()
{
    scripted::reset();
    // The hooks must be saved before they are replaced, or TearDown would restore the fakes.
    m_start = qel_StartCpuClocks;
    m_stop = qel_StopCpuClocks;
    m_statusText = qel_GetStatusString;
    qel_StartCpuClocks = scripted::read;
    qel_StopCpuClocks = scripted::read;
    qel_GetStatusString = scripted::statusText;
    tbCpuTicker::m_freqMHz = 1000;
    tbTool::numIntLoops = 1;
    tbTest::m_currentResult = TB_RES_UNDEFINED;
    lxTest::m_checkErrorsOnly = false;
    g_ctrl87.clear();
    g_ssx.clear();
    g_cstrm.setCurColm(0);
    for (int i = 0; i < tbCStream::MAX_COLMS; ++i)
        g_cstrm.m_colms[i] = "";
}

void LayerTest::TearDown()
{
    qel_StartCpuClocks = m_start;
    qel_StopCpuClocks = m_stop;
    qel_GetStatusString = m_statusText;
    g_ctrl87.clear();
    g_ssx.clear();
    g_trace.clear();
    g_trace.clean();
}

std::vector<std::string> LayerTest::cells(int n)
{
    // The texts are copied, so later writes to the row leave the result alone; n must not exceed
    // MAX_COLMS.
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i)
        out.push_back(g_cstrm.m_colms[i].c_str());
    return out;
}
