// Shared set-up of the field benchmark tests: the registered tests, the fake clock, the
// engine's statics and the stand-in reset, and the tracked blocks.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bench_foundation/capture.h"
#include "bench_vectors/fixture.h"
#include "foundation/cpu_ticker.h"
#include "layer/lxcp.h"
#include "session/tb_clock.h"
#include "session/tb_registry.h"
#include "session/tb_run_settings.h"
#include "session/tb_test_list.h"
#include "standin.h"
#include "suites/lxcp_gfp.h"

namespace fieldtest {

const char kPrimeSource[] = "p_cpgfp_vu.cpp";
const char kTowerSource[] = "p_cpgfpx_vu.cpp";

// The test of `function` registered by `source`.
inline cpgfpTest* registered(const std::string& function, const std::string& source)
{
    for (tbTestList::iterator it = pTestList->begin(); it != pTestList->end(); ++it)
        if (function == (*it)->funcName().c_str() && source == (*it)->srcName().c_str())
            return dynamic_cast<cpgfpTest*>(*it);
    ADD_FAILURE() << function << " of " << source << " is not registered";
    return nullptr;
}

inline int count(const std::string& text, const std::string& piece)
{
    int n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++n;
    return n;
}

inline std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        out.push_back(text.substr(start, end - start));
    return out;
}

inline uint64_t fakeClock()
{
    static uint64_t now = 0;
    return now += 1000;  // each timed call costs 1000 clocks
}

// The library bound, the fake clock, fresh engine statics, a loop method of 10 calls and the
// stand-in's model; no tracked block before or after a test.
class FieldTest : public testing::Test {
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
        standin::reset();
        ASSERT_TRUE(liveBlocks().empty());
    }
    void TearDown() override
    {
        qel_StartCpuClocks = m_start;
        qel_StopCpuClocks = m_stop;
        g_tool = m_tool;
        g_runSettings.nameMode = 0;
        standin::reset();
        EXPECT_TRUE(liveBlocks().empty()) << "a tracked block was left";
    }

    // The test started (shared objects made) and on its combination `index` (from 0); the
    // caller ends it with endTest.
    static cpgfpTest* prepared(const char* function, const char* source, int index = 0)
    {
        cpgfpTest* t = registered(function, source);
        t->beginTest();
        EXPECT_TRUE(t->canStart());
        t->m_firstStep = true;
        for (int i = 0; i <= index; ++i) {
            EXPECT_TRUE(t->canContinue());
            t->m_firstStep = false;
        }
        return t;
    }

    // A whole run; with `parm`, its values are `values` for this run and `defaults` afterwards.
    // The console (with `mask`) and the results table (the parameter-name line first) are
    // captured.
    static tbResult run(const char* function, const char* source, OutputLevel mask, std::string* console,
                        std::string* table, const char* parm = nullptr, const char* values = nullptr,
                        const char* defaults = nullptr)
    {
        if (parm != nullptr)
            g_istrm.m_dataList.set(parm, values);
        g_runSettings.nameMode = 1;
        ConsoleCapture out(mask);
        TableCapture rows(g_cstrm);
        const tbResult r = registered(function, source)->run();
        if (parm != nullptr)
            g_istrm.m_dataList.set(parm, defaults);
        *console = out.text();
        *table = rows.text();
        return r;
    }

private:
    tbClockReader m_start = nullptr;
    tbClockReader m_stop = nullptr;
    tbTool m_tool;
};

}  // namespace fieldtest
