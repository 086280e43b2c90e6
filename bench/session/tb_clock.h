// The two clock readers through which every timed interval of the benchmark is taken: a
// timed interval is the stop reading minus the start reading, as a signed 64-bit number.
// The environment hook of the library layer binds them to the RDTSCP or RDTSC readers; until
// then they read RDTSC. Tests replace them with a scripted clock.
#pragma once

#include <stdint.h>

typedef uint64_t (*tbClockReader)();

extern tbClockReader qel_StartCpuClocks;
extern tbClockReader qel_StopCpuClocks;
