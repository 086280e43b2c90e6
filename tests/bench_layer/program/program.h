// Two scripted library benchmarks, registered from two sources the way every benchmark
// source registers (program_a.cpp, program_b.cpp), and what they saw when they ran.
#pragma once

#include <vector>

struct ScriptedRun {
    int runs = 0;
    std::vector<unsigned char> bytes;  // the random test data of the last combination
};
ScriptedRun& runOfA();
ScriptedRun& runOfB();
