// The set-up of the curve benchmarks' unit tests: the fake clock (each timed call costs 1000
// clocks), fresh engine statics, the stand-in's records cleared, and a check that every test
// leaves the tracked blocks as it found them. The curve tests' generator is not counted: it
// lives for the whole run on purpose.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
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
#include "stand_in.h"
#include "suites.h"
#include "suites/lxcp_ecc.h"

class EccTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The live tracked blocks but the curve tests' generator.
    static std::vector<void*> blocks();
    // The test of `function` registered by `source`.
    static cp_eccTest* registered(const std::string& function, const std::string& source);
    // The test started and stepped to its combination `index` (from 0).
    static cp_eccTest* prepared(const std::string& function, const std::string& source, int index = 0);
    // A whole run; the results table (parameter-name line first) and the console at `mask`.
    static tbResult run(cp_eccTest* test, std::string* table, std::string* console,
                        OutputLevel mask = (OutputLevel)MSG_ERROR);

private:
    tbClockReader m_start = nullptr;
    tbClockReader m_stop = nullptr;
    tbTool m_tool;
    std::vector<void*> m_blocks;
};

int count(const std::string& text, const std::string& piece);
