// The measurement engine: finds how many processor clocks one call of a measured function
// takes, by one of four methods (Auto, Manual, Statistic, Iterative), and reports the clocks
// per call, a result code, a short result text and the accuracy reached.
//
// Clock protocol. A test's own loop and statistic functions report the clocks of ONE call
// (the smallest timed call, or the smallest batch divided by its call count). Every method
// reports clocks per call: figures a test's functions report are taken as per call; only the
// totals the engine measures itself through the single-call function (timCall_Loop,
// timCall_Stat) are divided by their call count. m_numClocks holds the total clocks of the
// last timed run (per call times the calls made), which the prior measurement compares with
// its minimum.
#pragma once

#include "foundation/tb_string.h"
#include "session/tb_result.h"

typedef tbResult (*tbFuncLoop)(int n, long long* clocks);
typedef tbResult (*tbFuncStat)(int* calls, long long* clocks, int inner);
typedef int (*tbFuncCall)();
typedef int (*tbFuncInit)();
class tbTool;
typedef tbResult (*tbOldMethod)(tbTool& tool, int n);

class tbTool {
public:
    enum { METHOD_AUTO = 0, METHOD_MANUAL = 1, METHOD_STAT = 2, METHOD_ITERATIVE = 3 };
    // The fixed limits of the Auto method.
    enum { AUTO_START = 1, AUTO_STOP = 2048, AUTO_MIN_CLOCKS = 10000 };
    // The largest loop or call count the engine asks for; counts derived from the limits
    // are clamped to it.
    enum { MAX_COUNT = 0x40000000 };

    tbTool();
    tbTool(const tbTool& other);
    tbTool& operator=(const tbTool& other);
    virtual ~tbTool();

    void reset();

    // Runs the timing of the current method with the test's functions (any may be null).
    tbResult timing(tbFuncLoop funcLoop, tbFuncStat funcStat, tbFuncCall funcCall, tbFuncInit funcInit);
    // The old-style entry: `oldMethod(tool, n)` measures n calls and leaves their clocks in
    // the tool's m_numClocks.
    tbResult timing(tbOldMethod oldMethod);

    // Method settings (the timing-method dialog).
    void setMethodAuto();
    void setMethodLoop(int n);
    void setMethodStat(int calls, long long clocks);
    void setMethodBest(int start, int stop, long long minClocks);
    bool getMethodAuto() const;
    bool getMethodLoop(int& n) const;
    bool getMethodStat(int& calls, long long& clocks) const;
    bool getMethodBest(int& start, int& stop, long long& minClocks) const;
    static void getAutoParameters(int& start, int& stop, long long& minClocks);
    void setLoopFactor(int f);
    void setFuncTicks(double t) { m_funcTicks = t; }

    // "5.0%", "0.05%".
    static tbString getAccuracyStr(double a);
    // A clock count as text; above 2147483647 the leading digits followed by zeros.
    static tbString clockStr(long long v);

    // Results.
    tbResult runResult() const { return m_runResult; }
    double funcTicks() const { return m_funcTicks; }
    const tbString& resultText() const { return m_resultText; }
    double measuredAccuracy() const { return m_measuredAccuracy; }
    int method() const { return m_method; }
    bool statMode() const { return m_statMode; }
    bool setAndUse() const { return m_setAndUse; }

    void updateResult(tbResult r) { m_runResult = tbRaiseResult(m_runResult, r); }

    tbResult m_runResult;
    double m_funcTicks;        // clocks per call found by the last timing
    int m_usedLoops;           // loop or call count of the last timed run
    double m_accuracy;         // required accuracy of Auto and Iterative (0.05 = 5 %)
    int m_method;
    int m_manualLoops;
    int m_startLoops;
    int m_stopLoops;
    bool m_statMode;           // Auto/Iterative count calls ("numCalls", "nCalls=")
    bool m_setAndUse;          // -S: time through the single-call function, data restored
    long long m_minClocks;
    int m_statCalls;
    long long m_statClocks;
    bool m_initBeforeStart;    // call the initialisation function before every timed run
    bool m_reactToStatus;      // Auto/Iterative act on a bad x87/SSE status
    tbString m_resultText;     // "nLps=64", "nLps=64 acc=6.3%", "nCalls=12"
    long long m_numClocks;     // total clocks of the last timed run
    double m_measuredAccuracy;
    int m_autoStart;           // Auto start-count override (setLoopFactor), 0 none
    int m_autoStop;            // Auto stop-count override, 0 none
    tbFuncLoop m_funcLoop;
    tbFuncStat m_funcStat;
    tbFuncCall m_funcCall;
    tbFuncInit m_funcInit;

    // Session-wide settings.
    static int numIntLoops;        // calls per batch handed to a statistic function
    static int tResolution;        // timer resolution in clocks
    static int m_numMilliseconds;  // -c: size of the statistic iteration step
    static int m_minNumLoops;      // -j: minimum calls of the statistic iteration step
    static int m_numExtLoops;      // -J: stored only
    static tbResult (*m_pCheckStatus)(int status);  // judges single-call statuses; null
    static int m_priority;         // -Y

    // The method steps; public so that the steps can be driven and checked one by one.
    void autoLoopTiming();
    void bestTiming(int start, int stop, long long minClocks);
    tbResult startIterations(int n, long long minClocks);
    tbResult continueIterations(int start, int max);
    tbResult repeatTiming(int n, int count);
    void statisticTiming();
    void customLoopTiming();

    // Timed runs. On exit of runTimFunc *io and m_funcTicks hold the clocks per call,
    // m_numClocks the total clocks and m_usedLoops the loops or calls made.
    void runTimFunc(int n, double* io, bool loopMode);
    void runTimFuncStat(long long clocks, int* calls, double* ticks);
    // The engine's own timings through the single-call function: *clocks receives the total
    // clocks of the timed calls.
    tbResult timCall_Loop(int n, long long* clocks, bool restore);
    tbResult timCall_Stat(int* calls, long long* clocks, bool restore);
    static void ctrlStart();
    static void ctrlStop();

    // Progress texts: writeInfo shows p at MSG_INFO and empties it; writeError writes the
    // collected failure text at MSG_ERROR when the mask hides the progress lines.
    static void writeInfo(tbString& p);
    static void writeError();

private:
    // The failure text that writeError reports (shared by all engines).
    static tbString& failureText();
    void copyFrom(const tbTool& other);
    void internalFail(int line);
    tbString countLabel() const;
    void badStatusRetry();
    // Per-call figure and total of one run of n calls whose clocks came as `reported`.
    void storeRun(long long reported, bool perCall, int n, double* io);
    // The initialisation and the untimed first call of the engine's own timings; false,
    // with the result in `early`, when the timing ends there.
    bool untimedFirstCall(int& status, tbResult& early);
};

// The session-wide engine; every test's engine becomes a copy of it when the test starts.
extern tbTool g_tool;
