// A benchmark source with one scripted test.
#include "program.h"

ScriptedRun& runOfA()
{
    static ScriptedRun run;
    return run;
}

namespace {

using TimScriptedA = TimScripted<runOfA>;
LX_TIMING(qelsAESEncryptCBC, scriptedCall<runOfA>())
LX_REG(TimScriptedA, qelsAESEncryptCBC);

}  // namespace
