// The set-up of the field benchmarks' unit tests (support/bench_suite_fixture.h, no tracked
// block before or after a test) and the tests registered by their two sources.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "bench_foundation/capture.h"
#include "bench_vectors/fixture.h"
#include "standin.h"
#include "suites/lxcp_gfp.h"
#include "support/bench_suite_fixture.h"

namespace fieldtest {

const char kPrimeSource[] = "p_cpgfp_vu.cpp";
const char kTowerSource[] = "p_cpgfpx_vu.cpp";

inline int count(const std::string& text, const std::string& piece)
{
    int n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++n;
    return n;
}

class FieldTest : public BenchSuiteNoBlockTest {
protected:
    // The test of `function` registered by `source`.
    static cpgfpTest* registered(const std::string& function, const std::string& source)
    {
        return dynamic_cast<cpgfpTest*>(BenchSuiteTest::registered(function + " " + source));
    }

    // The test started (shared objects made) and on its combination `index` (from 0); the
    // caller ends it with endTest.
    static cpgfpTest* prepared(const std::string& function, const std::string& source, int index = 0)
    {
        return dynamic_cast<cpgfpTest*>(BenchSuiteTest::prepared(function + " " + source, index));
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
};

}  // namespace fieldtest
