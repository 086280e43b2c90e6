/*
 * Defines the two replaceable clock readers with their initial TSC functions.
 */
#include "session/tb_clock.h"

#include "foundation/cpu_support.h"
#include "foundation/tb_string.h"

tbClockReader qel_StartCpuClocks = qelStartTsc;
tbClockReader qel_StopCpuClocks = qelStopTsc;
