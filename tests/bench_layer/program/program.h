// Two scripted library benchmarks, registered from two sources the way every benchmark
// source registers (program_a.cpp, program_b.cpp), and what they saw when they ran. Each
// measures a trivial call on 16 random bytes of test data.
#pragma once

#include <vector>

#include "layer/lxbench.h"

struct ScriptedRun {
    int runs = 0;
    std::vector<unsigned char> bytes;  // the random test data of the last combination
    lxVector data{lx8u};
};
ScriptedRun& runOfA();
ScriptedRun& runOfB();

// The measured call reads the test data (and always succeeds).
template <ScriptedRun& (*RunOf)()>
int scriptedCall()
{
    return RunOf().data.m_p8u[0] & 0x100;
}

template <ScriptedRun& (*RunOf)()>
class TimScripted : public lxcpTest {
public:
    using lxcpTest::lxcpTest;
    bool canStart() override
    {
        ++RunOf().runs;
        m_tool.setMethodLoop(4);
        return true;
    }
    bool initData() override
    {
        lxVector& data = RunOf().data;
        if (!data.createVector(16, SET_RANDOM, 0, 255))
            return false;
        RunOf().bytes.assign(data.m_p8u, data.m_p8u + 16);
        return true;
    }
    void flushData() override { RunOf().data.deleteVector(); }
};
