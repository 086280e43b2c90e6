// A library benchmark of one scripted function with 16 random bytes of test data.
#include "layer/lxbench.h"
#include "program.h"

ScriptedRun& runOfB()
{
    static ScriptedRun run;
    return run;
}

namespace {

lxVector s_data(lx8u);

volatile unsigned char s_sink;

int measured()
{
    s_sink = s_data.m_p8u[0];
    return 0;
}

class TimScriptedB : public lxcpTest {
public:
    using lxcpTest::lxcpTest;
    bool canStart() override
    {
        ++runOfB().runs;
        m_tool.setMethodLoop(4);
        return true;
    }
    bool initData() override
    {
        if (!s_data.createVector(16, SET_RANDOM, 0, 255))
            return false;
        runOfB().bytes.assign(s_data.m_p8u, s_data.m_p8u + 16);
        return true;
    }
    void flushData() override { s_data.deleteVector(); }
};

LX_TIMING(qelsScripted_8u, measured())
LX_REG(TimScriptedB, qelsScripted_8u);

}  // namespace
