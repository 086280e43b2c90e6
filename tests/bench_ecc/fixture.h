// The set-up of the curve benchmarks' unit tests (support/bench_suite_fixture.h), the stand-in's
// records cleared, and a check that every test leaves the tracked blocks as it found them. The
// curve tests' generator is not counted: it lives for the whole run on purpose.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench_foundation/capture.h"
#include "bench_vectors/fixture.h"
#include "stand_in.h"
#include "suites.h"
#include "suites/lxcp_ecc.h"
#include "support/bench_suite_fixture.h"

class EccTest : public BenchSuiteTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The live tracked blocks but the curve tests' generator.
    static std::vector<void*> blocks();
    // The test of `function` registered by `source`, started and stepped to its combination
    // `index` (from 0).
    static cp_eccTest* prepared(const std::string& function, const std::string& source, int index = 0);
    // A whole run; the results table (parameter-name line first) and the console at `mask`.
    static tbResult run(const std::string& function, const std::string& source, std::string* table,
                        std::string* console, OutputLevel mask = (OutputLevel)MSG_ERROR);
    // From now on every clock read is also recorded in probe::calls, as "clock".
    static void recordClockReads();

private:
    std::vector<void*> m_blocks;
};

int count(const std::string& text, const std::string& piece);

// The 13 standard prime curves in the order the tests run them, their field sizes, and the
// eight field sizes.
extern const std::vector<std::string> kCurves;
extern const std::vector<int> kCurveBits;
extern const std::vector<int> kSizes;
// The indexes in kCurves of the six curves with a precomputed base-point table.
extern const std::vector<int> kPrecomputed;

// The result cells of a measurement of 1000 clocks per call, and of the parameter-name line.
extern const std::string kMeasured;
extern const std::string kNames;
