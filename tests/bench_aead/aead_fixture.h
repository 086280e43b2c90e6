// Drives a registered benchmark test of this program the way the session does, without the
// measurement: its parameters from "name=value" definitions (as -d gives them), then per
// combination initData, the test's data and context in view, measured calls and flushData.
#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "layer/lxbench.h"

// The tracked blocks that are alive now: the vectors that own one, in creation order, and the
// blocks without an owner (library contexts).
struct LiveBlocks {
    std::vector<lxVector*> vectors;
    std::vector<unsigned char*> contexts;
};
LiveBlocks liveBlocks();

// The registered test of a function; fails the calling test when there is none.
lxcpTest* findTest(const std::string& funcName);

class BenchDrive {
public:
    // beginTest, canStart and parmsFromIstrm of the test of `funcName`; each definition stays
    // in force until its name is defined again.
    BenchDrive(const std::string& funcName, const std::vector<const char*>& definitions);
    // The next combination (the odometer), false past the last.
    bool next();
    // The combination's initData as the session calls it.
    bool init();
    void flush() { m_test->flushData(); }
    int call() { return m_test->m_funcCall(); }
    // The current value text of a listed parameter; "" when the test has no such parameter.
    std::string value(const char* name);

    lxcpTest* m_test;
};

// Binds the library hooks once for the whole program.
class AeadBenchTest : public testing::Test {
protected:
    static void SetUpTestSuite();
};
