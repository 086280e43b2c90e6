// The measurement engine's settings, the choice of the timing method and the progress texts.
#include "session/tb_tool.h"

#include <cstdio>

#include "foundation/cpu_ticker.h"
#include "foundation/tb_stream.h"
#include "foundation/tb_trace.h"

// Holds the settings of a measurement, picks the timing method from them and keeps the figures of
// the last timing. The normal path is to set a method once and call timing for each combination;
// timing resets the old figures, stores the functions and hands over to the loop, statistic,
// iterative or automatic procedure. The static members are shared by all engines, the others
// belong to one engine and are copied with it. Old-style methods take the same path through an
// adapter that reads two pointers of this file.
int tbTool::numIntLoops = 1;
int tbTool::tResolution = 4;
int tbTool::m_numMilliseconds = 100;
int tbTool::m_minNumLoops = 8;
int tbTool::m_numExtLoops = 8;
tbResult (*tbTool::m_pCheckStatus)(int status) = nullptr;
int tbTool::m_priority = 0;

// The common engine. Each test copies it at the start of its run, so changes made here reach the
// tests that start later.
tbTool g_tool;

namespace {

// The engine and the method of an old-style timing.
tbOldMethod s_funcOld = nullptr;
// Both pointers are set by timing just before use and are shared by all engines, so only one
// old-style timing can run at a time.
tbTool* s_pTool = nullptr;

// An old-style method reports the clocks of all n calls in m_numClocks; the engine's loop
// functions report the clocks of one call.
tbResult s_funcLoop(int n, long long* clocks)
{
    tbResult r = s_funcOld(*s_pTool, n);
    // Scaled by the clock factor, then divided with rounding to the nearest: 1004 clocks over 8
    // calls give (1004 + 4) / 8 = 126. For n of 1 or less the total is taken as it is, which also
    // avoids a division by zero.
    long long total = s_pTool->m_numClocks * tbCpuTicker::getClockFactor();
    *clocks = n > 1 ? (total + n / 2) / n : total;
    return r;
}

// Takes a long long so that callers can multiply or shift first and limit afterwards. Only the
// upper end is limited; lower bounds are up to the caller.
int clampCount(long long n)
{
    return n > tbTool::MAX_COUNT ? (int)tbTool::MAX_COUNT : (int)n;
}

}  // namespace

tbString& tbTool::failureText()
{
    // Nothing in the engine adds to it at present; bestTiming empties it when it starts.
    static tbString info("");
    return info;
}

tbTool::tbTool()
    : m_runResult(TB_RES_UNDEFINED), m_funcTicks(0.0), m_usedLoops(0), m_accuracy(0.05), m_method(METHOD_AUTO),
      m_manualLoops(10), m_startLoops(1), m_stopLoops(2048), m_statMode(false), m_setAndUse(false), m_minClocks(100),
      m_statCalls(12), m_statClocks(10000), m_initBeforeStart(false), m_reactToStatus(false), m_resultText(""),
      m_numClocks(0), m_measuredAccuracy(1.0), m_autoStart(0), m_autoStop(0), m_funcLoop(nullptr),
      m_funcStat(nullptr), m_funcCall(nullptr), m_funcInit(nullptr)
{
    reset();
}

tbTool::tbTool(const tbTool& other) : tbTool()
{
    copyFrom(other);
}

tbTool& tbTool::operator=(const tbTool& other)
{
    if (this != &other)
        copyFrom(other);
    return *this;
}

tbTool::~tbTool() {}

// Lists the members one by one, so a new member must be added here too, or the copy of g_tool that
// a test takes will lack its value.
void tbTool::copyFrom(const tbTool& o)
{
    m_runResult = o.m_runResult;
    m_funcTicks = o.m_funcTicks;
    m_usedLoops = o.m_usedLoops;
    m_accuracy = o.m_accuracy;
    m_method = o.m_method;
    m_manualLoops = o.m_manualLoops;
    m_startLoops = o.m_startLoops;
    m_stopLoops = o.m_stopLoops;
    m_statMode = o.m_statMode;
    m_setAndUse = o.m_setAndUse;
    m_minClocks = o.m_minClocks;
    m_statCalls = o.m_statCalls;
    m_statClocks = o.m_statClocks;
    m_initBeforeStart = o.m_initBeforeStart;
    m_reactToStatus = o.m_reactToStatus;
    m_resultText = o.m_resultText;
    m_numClocks = o.m_numClocks;
    m_measuredAccuracy = o.m_measuredAccuracy;
    m_autoStart = o.m_autoStart;
    m_autoStop = o.m_autoStop;
    m_funcLoop = o.m_funcLoop;
    m_funcStat = o.m_funcStat;
    m_funcCall = o.m_funcCall;
    m_funcInit = o.m_funcInit;
}

// Clears figures and functions but no setting, so the chosen method holds from one combination to
// the next. The accuracy goes back to 1.0, which getAccuracyStr shows as 100.0%.
void tbTool::reset()
{
    m_runResult = TB_RES_UNDEFINED;
    m_measuredAccuracy = 1.0;
    m_funcTicks = 0.0;
    m_resultText = "";
    m_funcLoop = nullptr;
    m_funcStat = nullptr;
    m_funcCall = nullptr;
    m_funcInit = nullptr;
    m_usedLoops = 0;
    m_numClocks = 0;
}

void tbTool::internalFail(int line)
{
    g_ostrm << MSG_ERROR << "TB internal fail: file " << tbString(__FILE__).getFileName() << ", line " << line
            << "\n" << MSG_RESTORE_FLUSH;
}

// Runs the chosen method, or a replacement when no registered function fits it. The replacement
// changes m_method of this engine, so later calls go straight to it and the notice is not repeated
// until the method is set again.
tbResult tbTool::timing(tbFuncLoop funcLoop, tbFuncStat funcStat, tbFuncCall funcCall, tbFuncInit funcInit)
{
    // Must come before the functions are stored, because it clears them.
    reset();
    if (!funcLoop && !funcStat && !funcCall) {
        g_ostrm << MSG_ERROR
                << " Internal test problem: The test cannot execute standard timing.\n"
                   " No one of funcLoop, funcStat or funcCall is registered in the test.\n"
                << MSG_RESTORE_FLUSH;
        return TB_RES_FAIL;
    }
    m_funcLoop = funcLoop;
    m_funcStat = funcStat;
    m_funcCall = funcCall;
    m_funcInit = funcInit;

    switch (m_method) {
    case METHOD_MANUAL:
        if (funcLoop || funcCall) {
            g_trace.traceIn("customLoopTiming");
            customLoopTiming();
            g_trace.traceOut("customLoopTiming");
            break;
        }
        g_ostrm << MSG_ERROR
                << " ATTENTION! The test cannot execute Manual loop timing.\n"
                   " Statistic timing will be run instead.\n"
                << MSG_RESTORE;
        // With neither a loop nor a call function, funcStat is known to be set by the check above,
        // so the second call finds its function and the recursion ends there. The manual loop
        // count becomes the number of calls.
        setMethodStat(m_manualLoops, 0);
        return timing(nullptr, funcStat, nullptr, funcInit);
    case METHOD_STAT:
        if (funcStat || funcCall) {
            g_trace.traceIn("statisticTiming");
            statisticTiming();
            g_trace.traceOut("statisticTiming");
            break;
        }
        g_ostrm << MSG_ERROR
                << " ATTENTION! The test cannot execute Statistic timing.\n"
                   " Manual loop timing will be run instead.\n"
                << MSG_RESTORE;
        // The mirror case: only funcLoop can be left here, and the manual branch accepts it. The
        // number of calls becomes the loop count.
        setMethodLoop(m_statCalls);
        return timing(funcLoop, nullptr, nullptr, funcInit);
    case METHOD_ITERATIVE:
        g_trace.traceIn("iterativeTiming");
        bestTiming(m_startLoops, m_stopLoops, m_minClocks);
        g_trace.traceOut("iterativeTiming");
        break;
    case METHOD_AUTO:
        g_trace.traceIn("autoTiming");
        autoLoopTiming();
        g_trace.traceOut("autoTiming");
        break;
    default:
        internalFail(__LINE__);
        m_runResult = TB_RES_FAIL;
        return TB_RES_FAIL;
    }
    return m_runResult;
}

// Presents the old method as a loop function. A null method passes on no function at all, which
// ends in the error message and a fail.
tbResult tbTool::timing(tbOldMethod oldMethod)
{
    s_funcOld = oldMethod;
    s_pTool = this;
    return timing(oldMethod ? s_funcLoop : nullptr, nullptr, nullptr, nullptr);
}

void tbTool::setMethodAuto()
{
    m_method = METHOD_AUTO;
}

// Counts below 2 become 1 and counts above MAX_COUNT become MAX_COUNT.
void tbTool::setMethodLoop(int n)
{
    m_method = METHOD_MANUAL;
    m_manualLoops = n < 2 ? 1 : clampCount(n);
}

void tbTool::setMethodStat(int calls, long long clocks)
{
    m_method = METHOD_STAT;
    m_statCalls = calls;
    m_statClocks = clocks;
}

// Keeps at least a factor of eight between the bounds: start 100 with stop 500 gives a stop of
// 800, while stop 2000 stays. The product is formed in long long, so a large start is limited by
// clampCount and does not overflow.
void tbTool::setMethodBest(int start, int stop, long long minClocks)
{
    m_method = METHOD_ITERATIVE;
    m_startLoops = start < 2 ? 1 : clampCount(start);
    const long long eight = 8LL * start;
    m_stopLoops = eight >= stop ? clampCount(eight < 0 ? 0 : eight) : clampCount(stop);
    m_minClocks = minClocks;
}

bool tbTool::getMethodAuto() const
{
    return m_method == METHOD_AUTO;
}

// When another method is set the arguments are left untouched, so the caller must look at the
// return value first. The two getters below work the same way.
bool tbTool::getMethodLoop(int& n) const
{
    if (m_method != METHOD_MANUAL)
        return false;
    n = m_manualLoops;
    return true;
}

bool tbTool::getMethodStat(int& calls, long long& clocks) const
{
    if (m_method != METHOD_STAT)
        return false;
    calls = m_statCalls;
    clocks = m_statClocks;
    return true;
}

bool tbTool::getMethodBest(int& start, int& stop, long long& minClocks) const
{
    if (m_method != METHOD_ITERATIVE)
        return false;
    start = m_startLoops;
    stop = m_stopLoops;
    minClocks = m_minClocks;
    return true;
}

// Gives the built-in constants; bounds changed by setLoopFactor do not show here.
void tbTool::getAutoParameters(int& start, int& stop, long long& minClocks)
{
    start = AUTO_START;
    stop = AUTO_STOP;
    minClocks = AUTO_MIN_CLOCKS;
}

// A negative factor raises the bounds by powers of two and a positive one lowers them: -3 gives a
// start of 8 and a stop of 8 * AUTO_STOP, 2 gives a quarter of each constant. Zero clears both
// bounds.
void tbTool::setLoopFactor(int f)
{
    if (f == 0) {
        m_autoStart = 0;
        m_autoStop = 0;
    } else if (f < 0) {
        // Shifts beyond the largest count stop at it.
        const int shift = -f > 30 ? 30 : -f;
        m_autoStart = clampCount(1LL << shift);
        m_autoStop = clampCount((long long)AUTO_STOP << shift);
    } else {
        // A shift by the full width of an int or more is undefined in C++, hence the limit.
        const int shift = f > 31 ? 31 : f;
        m_autoStart = AUTO_START >> shift;
        m_autoStop = AUTO_STOP >> shift;
    }
}

// Takes a fraction: 0.05 gives "5.0%". Below 0.1 percent a second decimal is kept, so 0.0005 gives
// "0.05%" and not a rounded "0.1%".
tbString tbTool::getAccuracyStr(double a)
{
    char text[32];
    const double p = a * 100.0;
    std::snprintf(text, sizeof text, p < 0.1 ? "%.2f%c" : "%.1f%c", p, '%');
    // Cuts a huge value to 18 characters; a shorter text has its own end before this place.
    text[18] = '\0';
    return tbString(text);
}

tbString tbTool::clockStr(long long v)
{
    double d = (double)v;
    tbString zeros("");
    // The value is printed as an int, so a larger one is divided by ten and each division is made
    // up for by a zero: 12345678901 becomes "12345678900". The dropped digits are lost, which
    // suits a display but not a calculation.
    while (d > 2147483647.0 || d < -2147483648.0) {
        d /= 10.0;
        zeros << "0";
    }
    tbString text("");
    text << (int)d << zeros;
    return text;
}

void tbTool::writeInfo(tbString& p)
{
    if (g_ostrm.beginMessage(MSG_INFO)) {
        g_ostrm << p;
        g_ostrm.endMessage();
    }
    // Emptied even when the message was not shown, so the caller can go on collecting text in the
    // same string.
    p = "";
}

void tbTool::writeError()
{
    // The text is written only while the output level is below the info level; it is emptied in
    // both cases.
    if (g_ostrm.m_outLevel < MSG_INFO)
        g_ostrm << MSG_ERROR << failureText() << MSG_RESTORE_FLUSH;
    failureText() = "";
}

tbString tbTool::countLabel() const
{
    return tbString(m_statMode ? "numCalls" : "numLoops");
}
