// A library benchmark of one scripted function with 16 random bytes of test data.
#include "layer/lxbench.h"
#include "program.h"

ScriptedRun& runOfA()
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

class TimScriptedA : public lxcpTest {
public:
    using lxcpTest::lxcpTest;
    bool canStart() override
    {
        ++runOfA().runs;
        m_tool.setMethodLoop(4);
        return true;
    }
    bool initData() override
    {
        if (!s_data.createVector(16, SET_RANDOM, 0, 255))
            return false;
        runOfA().bytes.assign(s_data.m_p8u, s_data.m_p8u + 16);
        return true;
    }
    void flushData() override { s_data.deleteVector(); }
};

LX_TIMING(qelsAESEncryptCBC, measured())
LX_REG(TimScriptedA, qelsAESEncryptCBC);

}  // namespace
