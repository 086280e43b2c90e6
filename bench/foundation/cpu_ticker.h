// Operating-system and processor services around the measurements: the processor frequency,
// the clock factor, the process priority around timed runs, the processor count and the
// host and operating-system texts.
#pragma once

#include <stdint.h>

struct utsname;

class tbCpuTicker {
public:
    // The processor frequency in MHz: measured against the system clock at the first call
    // (two to three seconds of busy waiting), then cached. A result of 0 is not cached.
    static int getFreq();
    // Factor from time-stamp ticks to clocks: 1.
    static int getClockFactor() { return 1; }

    // The frequency in MHz of two one-second time-stamp samples, summed in single precision.
    static int measuredMHz(int64_t sample1, int64_t sample2);
    // The nominal frequency that `mhz` rounds to: the nearest entry of the table when it
    // lies within 3 %, else `mhz` itself.
    static int nominalMHz(int mhz);

    static int m_freqMHz;
};

// Mode 0 leaves the priority alone; 1 high (nice -20), 2 normal (0), 3 low (10). Only root
// can change it; for others these calls change nothing and say nothing.
void tbSetPriority(int mode);
// Restores the priority saved by the last tbSetPriority.
void tbResetPriority();

// Online processors, at least 1.
int tbGetNumOfProcessors();
// The processor count for a sysconf result: values below 2, errors included, give 1.
int tbProcessorCount(long online);

class tbHost {
public:
    tbHost();  // gethostname; empty on failure
    const char* name() const { return m_name; }

    char m_name[1024];
};

class tbOS {
public:
    tbOS();  // from uname
    // sysname + " (" + release + ", " + machine + ")".
    explicit tbOS(const struct utsname& u);
    const char* text() const { return m_text; }

    char m_text[1024];
};
