// The set-up of unit tests of library benchmark sources compiled into a test program: the
// library hooks bound, a fake clock on which every read moves on by 1000 (each timed call then
// costs 1000 clocks), fresh engine statics with a Manual timing of 10 calls, the export probe's
// records cleared (support/export_probe.h); and the tests the sources registered, found by
// function name and, where several sources measure one function, by source file name; a test's
// set-up with each of its library calls failed in turn. BenchSuiteNoBlockTest adds that no
// tracked block lives before or after a test.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bench_vectors/fixture.h"
#include "foundation/cpu_ticker.h"
#include "layer/lxcp.h"
#include "session/tb_clock.h"
#include "session/tb_registry.h"
#include "session/tb_run_settings.h"
#include "session/tb_test_list.h"
#include "support/export_probe.h"

// One line of a results table as a run writes it: the function cells, six parameter cells ("-"
// where a test writes fewer) and the result cells, e.g. "nLps=10,1000, ,1,-" for 1000 clocks
// per call, or "parmNames,-,-,-,-" on the parameter-name line.
inline std::string benchTableLine(const std::string& function, std::vector<std::string> cells,
                                  const std::string& results)
{
    cells.resize(6, "-");
    std::string text = function + ",-,-";
    for (const std::string& cell : cells)
        text += "," + cell;
    return text + "," + results + "\n";
}

class BenchSuiteTest : public testing::Test {
protected:
    void SetUp() override
    {
        lxSetQelEnvironment();
        m_start = qel_StartCpuClocks;
        m_stop = qel_StopCpuClocks;
        qel_StartCpuClocks = qel_StopCpuClocks = fakeClock;
        m_tool = g_tool;
        g_tool.setMethodLoop(10);
        tbTool::numIntLoops = 1;
        tbCpuTicker::m_freqMHz = 1000;
        tbTest::m_currentResult = TB_RES_UNDEFINED;
        tbTest::m_numParmsColm = 9;
        tbTest::m_numResultColm = 5;
        tbTest::m_vectorNum = 0;
        tbTest::m_vectorShift = 0;
        probe::reset();
    }

    void TearDown() override
    {
        qel_StartCpuClocks = m_start;
        qel_StopCpuClocks = m_stop;
        g_tool = m_tool;
        g_runSettings.nameMode = 0;
    }

    // The test of "function" or of "function source", e.g. "qelsRSA_Decrypt p_cpngrsa.cpp".
    static lxcpTest* registered(const std::string& key)
    {
        const size_t blank = key.find(' ');
        const std::string function = key.substr(0, blank);
        const std::string source = blank == std::string::npos ? "" : key.substr(blank + 1);
        for (tbTestList::iterator it = pTestList->begin(); it != pTestList->end(); ++it)
            if (function == (*it)->funcName().c_str() && (source.empty() || source == (*it)->srcName().c_str()))
                return dynamic_cast<lxcpTest*>(*it);
        ADD_FAILURE() << key << " is not registered";
        return nullptr;
    }

    // The test started and stepped to its parameter combination `index` (from 0).
    static lxcpTest* prepared(const std::string& key, int index = 0)
    {
        lxcpTest* t = registered(key);
        t->beginTest();
        EXPECT_TRUE(t->canStart());
        t->m_firstStep = true;
        for (int i = 0; i <= index; ++i) {
            EXPECT_TRUE(t->canContinue());
            t->m_firstStep = false;
        }
        return t;
    }

    // The set-up of `t` (initData, then flushData) made failing each library call it makes in
    // turn (probe::failAt), then once with none failing; `check` gets whether initData succeeded
    // and the name of the failed call, "" on the last round. Returns the count of calls.
    static int failEachCall(lxcpTest* t, const std::function<void(bool ok, const std::string& failed)>& check)
    {
        for (int step = 0;; ++step) {
            probe::reset();
            probe::failAt = step;
            const bool ok = t->initData();
            t->flushData();
            const bool failed = step < (int)probe::calls.size();
            check(ok, failed ? probe::calls[(size_t)step] : std::string());
            if (!failed)
                return step;
        }
    }

private:
    static uint64_t fakeClock()
    {
        static uint64_t now = 0;
        return now += 1000;
    }

    tbClockReader m_start = nullptr;
    tbClockReader m_stop = nullptr;
    tbTool m_tool;
};

// For sources whose tests leave nothing behind: no tracked block (liveBlocks) before or after.
class BenchSuiteNoBlockTest : public BenchSuiteTest {
protected:
    void SetUp() override
    {
        BenchSuiteTest::SetUp();
        ASSERT_TRUE(liveBlocks().empty());
    }
    void TearDown() override
    {
        BenchSuiteTest::TearDown();
        EXPECT_TRUE(liveBlocks().empty()) << "a tracked block was left";
    }
};
