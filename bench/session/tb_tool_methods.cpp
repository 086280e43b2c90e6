// The timing methods of the measurement engine: Auto and Iterative (one algorithm, prior
// measurement, iteration and simple measurements), Statistic and Manual. Every figure they
// take from a timed run is already the clocks of one call.
#include <cmath>

#include "foundation/cpu_ticker.h"
#include "foundation/tb_stream.h"
#include "foundation/tb_trace.h"
#include "session/tb_test.h"
#include "session/tb_tool.h"

namespace {

// Negative counts become 0. The upper clamp keeps a product that was widened to 64 bits within the
// range of an int.
int clampCount(long long n)
{
    if (n > tbTool::MAX_COUNT)
        return tbTool::MAX_COUNT;
    return n < 0 ? 0 : (int)n;
}

bool badStatus()
{
    bool x87 = false, sse = false;
    return tbTest::badCtrlStatus(x87, sse);
}

void printBadStatus()
{
    bool x87 = false, sse = false;
    if (tbTest::badCtrlStatus(x87, sse))
        tbTest::printCtrlStatus(x87, sse);
}

// The clock target of the statistic iteration step: m_numMilliseconds x 100 x MHz.
double statTarget()
{
    return tbTool::m_numMilliseconds * 100.0 * tbCpuTicker::getFreq();
}

void warning(const char* text)
{
    g_ostrm << MSG_WARNING << text << MSG_RESTORE;
}

// Ends a timing early with result r; a failed accuracy also reports the failure text.
void autoExit(tbTool& tool, tbResult r)
{
    // The result is replaced here, not raised through updateResult, so a lower code r would also
    // overwrite a higher one.
    tool.m_runResult = r;
    tbString P("    Auto method: exit\n");
    tbTool::writeInfo(P);
    if (r == TB_RES_ACCURFAIL)
        tbTool::writeError();
}

}  // namespace

void tbTool::autoLoopTiming()
{
    int start, stop;
    long long minClocks;
    getAutoParameters(start, stop, minClocks);
    // An override of 0 means none, so the fixed limit stays; start and stop can be overridden
    // independently, minClocks cannot.
    if (m_autoStart != 0)
        start = m_autoStart;
    if (m_autoStop != 0)
        stop = m_autoStop;
    bestTiming(start, stop, minClocks);
}

// The prior measurement: one run in loop mode, so a statistic function is not used here even if
// the test has one. The result tells bestTiming whether to go on, lengthen the run or give up.
tbResult tbTool::startIterations(int n, long long minClocks)
{
    m_usedLoops = n;
    g_trace.traceIn("runTimFunc");
    runTimFunc(n, &m_funcTicks, true);
    g_trace.traceOut("runTimFunc");
    if (m_runResult > TB_RES_WRN)
        return m_runResult;
    if (m_funcTicks <= 0)
        return TB_RES_ACCURFAIL;
    // The total is rebuilt from the per-call figure: 8 loops at 500 clocks give 4000, which is
    // below a minimum of 10000 and yields TB_RES_ACCURWRN.
    if (m_funcTicks * m_usedLoops < (double)minClocks)
        return TB_RES_ACCURWRN;
    return TB_RES_OK;
}

// Refines the figure left in m_funcTicks by the previous run. A statistic function gets a single
// run; otherwise the loop count is doubled until two successive figures agree or max is reached.
tbResult tbTool::continueIterations(int start, int max)
{
    if (m_funcStat) {
        double target = statTarget();
        m_usedLoops = m_minNumLoops;
        // Short functions are timed in batches of 100, so that the timer resolution weighs less.
        // With a resolution of 1 clock, a 40-clock function gives 2.5 and batches of 100, a
        // 60-clock one gives 1.67 and single calls.
        numIntLoops = (tResolution * 100.0) / m_funcTicks >= 2.0 ? 100 : 1;
        g_trace.traceIn("runTimFunc");
        runTimFunc(m_minNumLoops, &target, false);
        g_trace.traceOut("runTimFunc");
        if (m_funcTicks <= 0)
            return TB_RES_ACCURFAIL;
        // There is no second run to compare with. The zero also makes bestTiming accept this
        // figure without simple measurements.
        m_measuredAccuracy = 0;
        return (badStatus() && m_reactToStatus) ? TB_RES_BADSTSWRN : TB_RES_OK;
    }

    m_usedLoops = start < max ? start : max;
    double prev = m_funcTicks;
    for (;;) {
        g_trace.traceIn("runTimFunc");
        runTimFunc(m_usedLoops, &m_funcTicks, false);
        g_trace.traceOut("runTimFunc");
        if (m_funcTicks <= 0)
            return TB_RES_ACCURFAIL;
        // Relative difference against the mean of both figures: 110 then 100 gives 20 / 210 =
        // 9.5%, and 98 after that gives 4 / 198 = 2.0%. The divisor is positive because
        // m_funcTicks was checked just above.
        m_measuredAccuracy = 2.0 * std::fabs(m_funcTicks - prev) / (m_funcTicks + prev);
        if (badStatus() && m_reactToStatus) {
            // The figure of the run with the bad status is dropped for the previous one, and the
            // halved count is what badStatusRetry repeats.
            m_funcTicks = prev;
            m_usedLoops >>= 1;
            return TB_RES_BADSTSWRN;
        }
        if (m_accuracy >= m_measuredAccuracy)
            return TB_RES_OK;
        prev = m_funcTicks;
        // Testing before doubling leaves m_usedLoops at the count that was really run. The product
        // needs 64 bits, since twice MAX_COUNT does not fit an int.
        if (2LL * m_usedLoops > max)
            return TB_RES_ACCURWRN;
        m_usedLoops *= 2;
    }
}

tbResult tbTool::repeatTiming(int n, int count)
{
    enum { MAX_SAMPLES = 6 };
    if (count > MAX_SAMPLES)
        count = MAX_SAMPLES;
    double x[MAX_SAMPLES];
    int k = 0;
    // If the last run had the same count, its figure serves as the first sample, so a count of 3
    // costs only two new runs.
    if (n == m_usedLoops)
        x[k++] = m_funcTicks;
    m_usedLoops = n;
    const tbString label = countLabel();
    tbString P;
    for (; k < count; ++k) {
        // The clock target of a statistic run: that of the statistic iteration it repeats.
        x[k] = statTarget();
        g_trace.traceIn("runTimFunc");
        runTimFunc(m_usedLoops, &x[k], false);
        g_trace.traceOut("runTimFunc");
        P << "        " << label << "   = " << m_usedLoops << "\n"
          << "        numClocks  = " << m_numClocks << "\n"
          << "        funcClocks = " << x[k] << "\n";
        writeInfo(P);
    }
    double sum = 0, best = x[0];
    for (k = 0; k < count; ++k) {
        sum += x[k];
        if (x[k] < best)
            best = x[k];
    }
    // Accuracy is the largest deviation from the mean, while the reported figure is the smallest
    // sample. Samples of 96, 100 and 104 give 4 / 100 = 4% and a result of 96 clocks.
    const double mean = sum / count;
    double worst = 0;
    for (k = 0; k < count; ++k) {
        const double d = std::fabs(x[k] - mean);
        if (d > worst)
            worst = d;
    }
    // Runs that found no clocks agree on nothing.
    m_measuredAccuracy = mean > 0 ? worst / mean : 1.0;
    m_funcTicks = best;

    const bool bad = m_reactToStatus && badStatus();
    tbResult d = m_accuracy < m_measuredAccuracy ? TB_RES_ACCURWRN : TB_RES_OK;
    // A bad status takes precedence over the accuracy, so the caller sees TB_RES_BADSTSWRN even
    // when the samples agree.
    if (bad) {
        d = TB_RES_BADSTSWRN;
        printBadStatus();
    }
    P << "        accuracy   = " << getAccuracyStr(m_measuredAccuracy) << "\n"
      << "        bestClocks = " << m_funcTicks << "\n"
      << "        result     = " << tbResultString(d) << "\n";
    writeInfo(P);
    return d;
}

void tbTool::badStatusRetry()
{
    // The retry accepts twice the required accuracy, 10% for a setting of 5%. bestTiming still
    // compares with the single value, so 7% passes here but is reported with "acc=" and a warning.
    const double tolerance = 2 * m_accuracy;
    if (m_reactToStatus)
        printBadStatus();
    warning("-- Attempting to avoid bad control status\n");
    tbString P("    Reduce loops to avoid bad ctrl status.\n    Simple Measurements: \n");
    writeInfo(P);
    // The status must be cleared before the runs, or what earlier runs left behind would be judged
    // again. Of the six samples the first is the figure already held, so five runs follow.
    tbTest::clearCtrlStatus();
    const tbResult r6 = repeatTiming(m_usedLoops, 6);
    if (r6 != TB_RES_BADSTSWRN && tolerance >= m_measuredAccuracy) {
        warning("-- Attempt is successful\n");
        return;
    }
    P = "    Cannot avoid bad ctrl status\n";
    writeInfo(P);
    warning("-- Attempt fails: ");
    warning(r6 == TB_RES_BADSTSWRN ? "Bad control status repeats.\n" : "Accuracy is unsatisfactory.\n");
}

void tbTool::bestTiming(int start, int stop, long long minClocks)
{
    m_reactToStatus = m_initBeforeStart;
    // The text is shared by all engines, so it is emptied before this timing collects its own.
    failureText() = "";
    if (!m_funcStat && !m_funcCall)
        m_statMode = false;
    const tbString label = countLabel();
    tbString P;
    P << "    Auto method: start\n" << "        minClocks  = " << clockStr(minClocks) << "\n";
    writeInfo(P);

    // Counts are kept in 64 bits and clamped where they are handed to a run.
    long long s = start, m = stop;
    // The second pass exists only to repeat the measurement with larger counts after a first one
    // that found no clocks or too few.
    for (int pass = 0; pass < 2; ++pass) {
        P << "    Prior Measurement: \n" << "        " << label << "   = " << clampCount(s) << "\n";
        writeInfo(P);
        const tbResult r = startIterations(clampCount(s), minClocks);
        P << "        numClocks  = " << m_numClocks << "\n"
          << "        funcClocks = " << m_funcTicks << "\n"
          << "        result     = " << tbResultString(r) << "\n";
        writeInfo(P);
        if (r == TB_RES_ACCURFAIL) {
            if (pass == 0) {
                s *= 10;
                m *= 10;
                continue;
            }
            autoExit(*this, TB_RES_ACCURFAIL);
            return;
        }
        if (r == TB_RES_ACCURWRN) {
            if (pass == 0) {
                // Aims at twice the minimum, so that the repeated run clears it with a margin; the
                // cap keeps the doubling from overflowing.
                const long long twice = minClocks > (1LL << 61) ? (1LL << 62) : 2 * minClocks;
                const long long q = m_numClocks > 0 ? twice / m_numClocks : 0;
                long long f = 0;
                // Finds the smallest power of two not below q, at most 2^30. With a minimum of
                // 10000 and 3000 clocks measured, q is 20000 / 3000 = 6 and f becomes 8, so a
                // start of 1 and a stop of 2048 turn into 8 and 16384.
                if (q > 0)
                    for (f = 1LL << 30; f / 2 >= q; f /= 2) {
                    }
                s = clampCount(s * f);
                m = clampCount(m * f);
                continue;
            }
            // A second run that is still too short is accepted as the basis for the iteration.
            break;
        }
        if (r >= TB_RES_DATAFAIL) {
            autoExit(*this, r);
            return;
        }
        break;
    }

    long long i = 4LL * m_usedLoops;
    // If the prior run already reached the stop count, nothing is iterated and its figure stands.
    while (m_usedLoops < m) {
        P << "    Iteration Measurement: \n"
          << "        startLoops = " << clampCount(i) << "\n"
          << "        maxLoops   = " << clampCount(m) << "\n";
        writeInfo(P);
        tbResult r = continueIterations(clampCount(i), clampCount(m));
        P << "        stopLoops  = " << m_usedLoops << "\n"
          << "        stopClocks = " << m_numClocks << "\n"
          << "        accuracy   = " << getAccuracyStr(m_measuredAccuracy) << "\n"
          << "        funcClocks = " << m_funcTicks << "\n"
          << "        result     = " << tbResultString(r) << "\n";
        writeInfo(P);
        if (r == TB_RES_ACCURFAIL) {
            // Clock intervals are multiplied by this factor, so a short run may show none at all.
            // Counts grow tenfold until they reach the factor: with 64, i goes from 4 to 40 to
            // 400, and a failure at 400 ends the timing.
            if (tbCpuTicker::getClockFactor() > i) {
                i = clampCount(i * 10);
                m = clampCount(m * 10);
                continue;
            }
            autoExit(*this, TB_RES_ACCURFAIL);
            return;
        }
        if (r == TB_RES_BADSTSWRN) {
            badStatusRetry();
            break;
        }
        // Agreement within 1% needs no confirmation. A figure between that and the required
        // accuracy is still checked by repeated runs.
        if (m_measuredAccuracy <= 0.01)
            break;
        P = "    Simple Measurements: \n";
        writeInfo(P);
        r = repeatTiming(m_usedLoops, 3);
        // Only samples that scatter too much send the loop round again with four times the count;
        // continueIterations limits that to m, which ends the loop.
        if (r != TB_RES_ACCURWRN)
            break;
        i = 4LL * m_usedLoops;
    }

    m_resultText = m_statMode ? "nCalls=" : "nLps=";
    m_resultText << m_usedLoops;
    if (m_measuredAccuracy > m_accuracy) {
        m_resultText << " acc=" << getAccuracyStr(m_measuredAccuracy);
        updateResult(TB_RES_ACCURWRN);
    }
    P = "    Auto method: stop\n";
    writeInfo(P);
}

void tbTool::statisticTiming()
{
    if (g_ostrm.beginMessage(MSG_INFO)) {
        g_ostrm << "    Statistical method:\n"
                << "        minCalls   = " << m_statCalls << "\n"
                << "        maxClocks  = " << clockStr(m_statClocks) << "\n";
        g_ostrm.endMessage();
    }
    // The run replaces the minimum with the calls really made, so it works on a copy and the
    // setting survives.
    int calls = m_statCalls;
    g_trace.traceIn("runTimFuncStat");
    runTimFuncStat(m_statClocks, &calls, &m_funcTicks);
    g_trace.traceOut("runTimFuncStat");
    m_measuredAccuracy = 0;
    m_resultText = "nCalls=";
    m_resultText << calls;
    if (g_ostrm.beginMessage(MSG_INFO)) {
        g_ostrm << "        numCalls   = " << calls << "\n"
                << "        funcClocks = " << m_funcTicks << "\n"
                << "        result     = " << tbResultString(m_runResult) << "\n";
        g_ostrm.endMessage();
    }
}

void tbTool::customLoopTiming()
{
    if (g_ostrm.beginMessage(MSG_INFO)) {
        g_ostrm << "    Manual method: \n" << "        numLoops   = " << m_manualLoops << "\n";
        g_ostrm.endMessage();
    }
    g_trace.traceIn("runTimFunc");
    // Loop mode makes exactly the set number of calls and passes over a statistic function.
    runTimFunc(m_manualLoops, &m_funcTicks, true);
    g_trace.traceOut("runTimFunc");
    // One run offers nothing to compare, so no accuracy is claimed.
    m_measuredAccuracy = 0;
    m_resultText = "nLps=";
    m_resultText << m_manualLoops;
    if (g_ostrm.beginMessage(MSG_INFO)) {
        g_ostrm << "        funcClocks = " << m_funcTicks << "\n"
                << "        result     = " << tbResultString(m_runResult) << "\n";
        g_ostrm.endMessage();
    }
}
