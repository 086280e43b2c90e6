// A benchmark source with one scripted test.
#include "program.h"

ScriptedRun& runOfB()
{
    static ScriptedRun run;
    return run;
}

namespace {

using TimScriptedB = TimScripted<runOfB>;
LX_TIMING(qelsScripted_8u, scriptedCall<runOfB>())
LX_REG(TimScriptedB, qelsScripted_8u);

}  // namespace
