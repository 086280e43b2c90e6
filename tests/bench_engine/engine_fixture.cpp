/*
 * Replaces the cycle counter with a number that call() advances by cost clocks, so the minimum and
 * sum taken in loop() and stat() are exact. The scripted variants leave that clock alone and
 * report listed values. Each timing function logs its requested count in asked before afterRun(),
 * which takes the run's index from that log. The state is global, so reset() must run before each
 * test.
 */
#include "engine_fixture.h"

namespace fake {

uint64_t now = 0;
long long cost = 0;
int status = 0;
std::vector<long long> script;
size_t next = 0;
std::vector<int> asked;
int calls = 0;
int badFrom = -1, badTo = -1;
tbResult runResult = TB_RES_OK;

uint64_t read()
{
    return now;
}

int call()
{
    now += cost;
    ++calls;
    return status;
}

namespace {

void afterRun()
{
    const int run = (int)asked.size() - 1;
    if (run >= badFrom && run <= badTo)
        g_ctrl87.m_sw |= 0x4;  // zero divide, as the status word reads after the run
}

}  // namespace

tbResult loop(int n, long long* clocks)
{
    asked.push_back(n);
    call();
    long long best = -1;
    uint64_t t0 = qel_StartCpuClocks(), t1 = qel_StopCpuClocks();
    // Without this, a count of 0 would report the starting -1; two readings with no call between
    // them give 0.
    if (n == 0)
        best = (long long)(t1 - t0);
    for (int i = 0; i < n; ++i) {
        t0 = qel_StartCpuClocks();
        call();
        t1 = qel_StopCpuClocks();
        if (best < 0 || (long long)(t1 - t0) < best)
            best = (long long)(t1 - t0);
    }
    *clocks = best;
    afterRun();
    return runResult;
}

tbResult stat(int* calls, long long* clocks, int inner)
{
    asked.push_back(*calls);
    if (inner < 1)
        inner = 1;
    long long best = -1, sum = 0;
    int made = 0;
    // Both targets must be met. With cost 100, 10 calls, 2500 clocks and inner 4, a batch takes
    // 400 clocks, so seven batches run: 28 calls, 2800 clocks, and 100 reported per call.
    while (made < *calls || sum < *clocks) {
        const uint64_t t0 = qel_StartCpuClocks();
        for (int i = 0; i < inner; ++i)
            call();
        const uint64_t t1 = qel_StopCpuClocks();
        const long long batch = (long long)(t1 - t0);
        sum += batch;
        made += inner;
        if (best < 0 || batch < best)
            best = batch;
        if (batch <= 0 && made >= *calls)
            break;  // a clock that does not move never reaches a target
    }
    *calls = made;
    *clocks = best / inner;
    afterRun();
    return runResult;
}

tbResult scriptedLoop(int n, long long* clocks)
{
    asked.push_back(n);
    *clocks = script.empty() ? 0 : script[next < script.size() ? next : script.size() - 1];
    // The index may run past the end of script, whose last value then repeats.
    ++next;
    afterRun();
    return runResult;
}

tbResult scriptedStat(int* calls, long long* clocks, int inner)
{
    (void)inner;
    asked.push_back(*calls);
    *clocks = script.empty() ? 0 : script[next < script.size() ? next : script.size() - 1];
    ++next;
    afterRun();
    return runResult;
}

void reset()
{
    now = 1000;
    cost = 0;
    status = 0;
    script.clear();
    next = 0;
    asked.clear();
    calls = 0;
    // Run indexes start at 0, so a range of -1 to -1 flags no run.
    badFrom = badTo = -1;
    runResult = TB_RES_OK;
}

}  // namespace fake
