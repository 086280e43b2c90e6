/*
 * Finds the processor frequency by counting time-stamp ticks across whole seconds of time(),
 * averaging two samples and rounding to a table of nominal values. The priority pair shares two
 * file-level variables, so tbResetPriority acts only after a tbSetPriority with a nonzero mode.
 * The host and system texts are fixed buffers filled on construction.
 */
#include "foundation/cpu_ticker.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include "foundation/cpu_support.h"
#include "foundation/tb_string.h"

int tbCpuTicker::m_freqMHz = 0;

namespace {

// Nominal processor frequencies in MHz.
const int corvex_mhz[] = {60,   66,   75,   90,   100,  120,  133,  150,  166,  185,
                          200,  220,  240,  266,  300,  333,  400,  450,  500,  530,
                          550,  600,  800,  1000, 1400, 1700, 1800, 1900, 2000, 2200,
                          2260, 2400, 2500, 2530, 2600, 2660, 2800, 3060};

// Ticks from now to the next boundary of time()'s whole seconds.
int64_t ticksToNextSecond()
{
    const uint64_t c0 = qelGetCpuClocks();
    const time_t t0 = time(nullptr);
    // A call made just after a boundary spans nearly a full second, any other only the rest of the
    // current one.
    while (difftime(time(nullptr), t0) < 1.0) {
    }
    return (int64_t)(qelGetCpuClocks() - c0);
}

int _prio = 0;
bool _bSavedPrio = false;

}  // namespace

int tbCpuTicker::measuredMHz(int64_t sample1, int64_t sample2)
{
    const float sum = (float)sample1 + (float)sample2;
    // Ticks per second over a million are MHz, and 0.5 averages the two: twice 2400000000 gives
    // 4800 * 0.5 = 2400.
    return (int)(sum / 1000000.0 * 0.5);
}

int tbCpuTicker::nominalMHz(int mhz)
{
    // Only an entry less than 1000 MHz away can be the nearest; an earlier entry wins a tie.
    int best = -1;
    int bestDiff = 1000;
    for (int i = 0; i < (int)(sizeof corvex_mhz / sizeof corvex_mhz[0]); i++) {
        const int diff = abs(corvex_mhz[i] - mhz);
        if (diff < bestDiff) {
            bestDiff = diff;
            best = i;
        }
    }
    // The limit is relative to the measured value: 2390 is 10 from 2400, or 0.4 %, and becomes
    // 2400; 3500 is 440 from 3060, or 12.6 %, and stays.
    if (best >= 0 && mhz > 0 && (double)bestDiff / (double)mhz < 0.03)
        return corvex_mhz[best];
    return mhz;
}

int tbCpuTicker::getFreq()
{
    if (m_freqMHz)
        return m_freqMHz;
    // The first sample only aligns the start to a second boundary.
    ticksToNextSecond();
    const int64_t s1 = ticksToNextSecond();
    const int64_t s2 = ticksToNextSecond();
    m_freqMHz = nominalMHz(measuredMHz(s1, s2));
    return m_freqMHz;
}

void tbSetPriority(int mode)
{
    if (mode == 0) {
        _bSavedPrio = false;
        return;
    }
    _bSavedPrio = true;
    const bool root = getuid() == 0;
    // There is one slot: a second call before tbResetPriority saves the already changed priority.
    if (root)
        _prio = getpriority(PRIO_PROCESS, 0);
    int value;
    switch (mode) {
    case 1: value = -20; break;
    case 2: value = 0; break;
    case 3: value = 10; break;
    default: return;
    }
    if (root)
        setpriority(PRIO_PROCESS, 0, value);
}

void tbResetPriority()
{
    if (!_bSavedPrio)
        return;
    _bSavedPrio = false;
    if (getuid() == 0)
        setpriority(PRIO_PROCESS, 0, _prio);
}

int tbProcessorCount(long online) { return online < 2 ? 1 : (int)online; }

int tbGetNumOfProcessors() { return tbProcessorCount(sysconf(_SC_NPROCESSORS_ONLN)); }

tbHost::tbHost()
{
    m_name[0] = '\0';
    if (gethostname(m_name, sizeof m_name) != 0)
        m_name[0] = '\0';
    m_name[sizeof m_name - 1] = '\0';  // a truncated name need not be terminated
}

tbOS::tbOS()
{
    m_text[0] = '\0';
    struct utsname u;
    // If uname fails, the text stays empty.
    if (uname(&u) == 0)
        *this = tbOS(u);
}

tbOS::tbOS(const struct utsname& u)
{
    snprintf(m_text, sizeof m_text, "%s (%s, %s)", u.sysname, u.release, u.machine);
}
