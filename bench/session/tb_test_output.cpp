// The figures a test publishes for every measured combination (clocks per element, time per
// call, MFlops) and the lines that carry them: the parameter and result lines of the
// console, the error lines, the rows of the results table and the name rows.
#include <cstdio>

#include "foundation/cpu_ticker.h"
#include "foundation/tb_cstream.h"
#include "foundation/tb_trace.h"
#include "session/tb_run_settings.h"
#include "session/tb_test.h"

namespace {

// A step that throws never reaches traceOut and stays open in g_trace, which is how run can name
// the failing step in its message.
template <class F>
void traced(const char* name, F step)
{
    g_trace.traceIn(name);
    step();
    g_trace.traceOut(name);
}

tbString number(double v)
{
    tbString t("");
    return t << v;
}

tbString padRight(const tbString& text, int width)
{
    tbString t(text);
    while (t.length() < width)
        t << ' ';
    return t;
}

// Text longer than the width is kept whole, so a wide figure shifts the line and is not cut. The
// same holds for padRight.
tbString padLeft(const tbString& text, int width)
{
    tbString t("");
    for (int n = text.length(); n < width; ++n)
        t << ' ';
    return t << text;
}

}  // namespace

void printNotSupportTiming(tbString what, tbString function)
{
    g_ostrm << MSG_ERROR << "-- Can't run " << what << " timing: no program support for function " << function
            << "\n" << MSG_RESTORE;
}

// Without flops the figure is clocks per element, the clocks of one call over getDivisor. With
// flops it is MFlops: 200 operations in 100 clocks at 3000 MHz give 200 * 3000 / 100 = 6000. A
// function without a flop count, or a call without measured clocks, gives 0, which formatClocks
// turns into an empty cell.
double tbTest::performance(bool flops)
{
    const double clocks = m_tool.funcTicks();
    if (!flops)
        return clocks / getDivisor();
    if (!isFloatFunction() || clocks <= 0)
        return 0;
    return getFlops() * tbCpuTicker::getFreq() / clocks;
}

tbString tbTest::perfString(bool flops)
{
    return formatClocks(performance(flops));
}

tbString tbTest::formatClocks(double v)
{
    // Written as a negation so that NaN gives an empty text as well as zero and negative values.
    if (!(v > 0))
        return tbString("");
    char text[64];
    if (v < 0.0001 || v > 10000000) {
        std::snprintf(text, sizeof text, "%.3e", v);
    } else {
        // Keeps about three significant digits: 123.4 gives "123", 12.34 gives "12.3" and 0.01234
        // gives "0.0123". The count is chosen before rounding, so 9.999 gives "10.00".
        const int d = v >= 100 ? 0 : v >= 10 ? 1 : v >= 1 ? 2 : v >= 0.1 ? 3 : v >= 0.01 ? 4 : v >= 0.001 ? 5 : 6;
        char format[16];
        std::snprintf(format, sizeof format, "%c.%df", '%', d);
        std::snprintf(text, sizeof text, format, v);
    }
    return tbString(text);
}

// Fills the first result cell. The deprecated flag replaces the whole text, which is what tells
// the extra row of putTableResult_Deprecated from the normal one.
tbString tbTest::getComment()
{
    if (m_deprecatedRow)
        return tbString("deprecated");
    tbString text("");
    if (m_pCacheIterator != nullptr)
        text << m_pCacheIterator->getComment() << " ";
    return text << m_tool.resultText();
}

// The perf part shows the whole division: 1200 clocks with a divisor of 100 end in "12.0 clocks".
// The accuracy is shown only for the automatic and iterative methods.
tbString tbTest::testResultString()
{
    tbString text("");
    const int method = m_tool.method();
    if (method == tbTool::METHOD_AUTO || method == tbTool::METHOD_ITERATIVE)
        text << "  acc=" << padRight(tbTool::getAccuracyStr(m_tool.measuredAccuracy()), 5);
    text << "  " << padRight(m_tool.resultText(), 10);
    text << "  perf=" << padLeft(number(m_tool.funcTicks()), 9) << "/" << padLeft(number(getDivisor()), 9) << "="
         << padLeft(perfString(false), 9) << " clocks";
    return text;
}

// Uses the level in force, so that putTextError gets its parameter line at the same warning or
// error level as its heading.
void tbTest::putTextParms()
{
    putTextParms(g_ostrm.m_msgLevel);
}

void tbTest::putTextParms(MessageLevel level)
{
    // When the level is not shown, parmsToOstrm is not called at all, and endMessage is called
    // only after a beginMessage that succeeded.
    if (!g_ostrm.beginMessage(level))
        return;
    if (m_pCacheIterator != nullptr)
        g_ostrm << m_pCacheIterator->getComment() << ":";
    traced("parmsToOstrm", [&] { parmsToOstrm(); });
    g_ostrm << "\n";
    g_ostrm.endMessage();
}

// Fails have no performance line. A success is written at performance level, a warning result at
// warning level with a heading of its own.
void tbTest::putTextResult(tbResult r)
{
    if (r < TB_RES_OK || r > TB_RES_WRN)
        return;
    if (!g_ostrm.beginMessage(r == TB_RES_OK ? MSG_PERF : MSG_WARNING))
        return;
    if (r != TB_RES_OK)
        g_ostrm << "-- performance:\n";
    g_ostrm << testResultString() << "\n";
    g_ostrm.endMessage();
}

void tbTest::putTextError(tbResult r)
{
    if (r < TB_RES_ACCURWRN)
        return;
    g_ostrm << (r <= TB_RES_WRN ? MSG_WARNING : MSG_ERROR) << "-- " << tbResultString(r) << " on test parameters:\n";
    putTextParms();
    g_ostrm << MSG_RESTORE;
}

// Console lines come first, then the table rows. A fail gets its error lines but no row, and an
// undefined result writes nothing.
void tbTest::outputResult(tbResult r)
{
    if (r == TB_RES_UNDEFINED)
        return;
    putTextError(r);
    putTextResult(r);
    if (r <= TB_RES_WRN) {
        putTableResult(r);
        putTableResult_Deprecated(r);
    }
}

tbString tbTest::regInfo()
{
    tbString text("   Test has been registered");
    if (!m_info.macro.empty())
        text << " by " << m_info.macro << " macro";
    tbString list("");
    auto add = [&list](const char* name) {
        if (!list.empty())
            list << ", ";
        list << name;
    };
    if (m_funcLoop)
        add("loopMethod");
    if (m_funcStat)
        add("statMethod");
    if (m_oldMethod)
        add("oldMethod");
    if (m_funcCall)
        add("funcCall");
    // The init function is added after this check, because alone it gives the engine nothing to
    // time.
    if (list.empty())
        return text << " without any function to call.\n No standard timing method is available";
    if (m_funcInit)
        add("funcInit");
    text << " with " << list << ".";

    const char* chosen;
    if (m_oldMethod) {
        chosen = "oldMethod";
    } else if (m_funcCall && m_tool.setAndUse()) {
        chosen = "funcCall with Set&Use";
    } else if (m_funcCall && !m_funcLoop && !m_funcStat) {
        chosen = "funcCall";
    } else {
        const int method = m_tool.method();
        // In the automatic and iterative methods m_statMode decides. The preferred kind gives way
        // to the other when it is not registered: a manual method with only statMethod names
        // statMethod, in line with the fallback in tbTool::timing.
        const bool preferStat = method == tbTool::METHOD_STAT ||
                                ((method == tbTool::METHOD_AUTO || method == tbTool::METHOD_ITERATIVE) && m_tool.statMode());
        if (preferStat)
            chosen = m_funcStat ? "statMethod" : "loopMethod";
        else
            chosen = m_funcLoop ? "loopMethod" : "statMethod";
    }
    return text << "\n   " << chosen << " is called for measuring.";
}

void tbTest::outputRegInfo()
{
    if (!g_ostrm.beginMessage(MSG_PERF))
        return;
    g_ostrm << regInfo() << "\n";
    g_ostrm.endMessage();
}

// Moves to the first result column at the end, so results line up however many parameter cells
// were written.
void tbTest::putTableParms()
{
    traced("funcToCstrm", [&] { funcToCstrm(); });
    traced("parmsToCstrm", [&] { parmsToCstrm(); });
    g_cstrm.setCurColm(m_numParmsColm);
}

void tbTest::resultToCstrm(tbResult r)
{
    (void)r;
    // Clocks divided by MHz are microseconds per call: 6000 clocks at 3000 MHz give 2. With an
    // unknown frequency an empty text is written in its place, so the number of values sent stays
    // the same.
    const int mhz = tbCpuTicker::getFreq();
    g_cstrm << getComment() << perfString(false) << getUnit()
            << (mhz > 0 ? number(m_tool.funcTicks() / mhz) : tbString("")) << perfString(true)
            << tbString(isHotLine() ? "Hot" : "");
}

void tbTest::putTableResult(tbResult r)
{
    putTableParms();
    traced("resultToCstrm", [&] { resultToCstrm(r); });
    g_cstrm.lineOut(m_numParmsColm + m_numResultColm);
}

// The flag is up only while this row is written, since getComment reads it. The row is held back
// by linePostpone, and loopData puts the held rows out after the last combination.
bool tbTest::putTableResult_Deprecated(tbResult r)
{
    if (setDeprecatedFlag(true)) {
        putTableParms();
        traced("resultToCstrm", [&] { resultToCstrm(r); });
        g_cstrm.linePostpone();
    }
    return setDeprecatedFlag(false);
}

void tbTest::putTableName()
{
    // Tests whose names begin with this prefix get no name row.
    if (m_funcName.find("__tb") == 0)
        return;
    if (g_runSettings.nameMode & 1)
        putTableNameLine();
    // The two bits of nameMode are independent, so 3 writes both rows. Here only the lists of
    // output streams change places: the row is built by g_cstrm as usual but goes to the streams
    // of g_qstrm, and the second swap puts the lists back.
    if (g_runSettings.nameMode & 2) {
        g_cstrm.tbList<o_stream*>::swap(g_qstrm);
        putTableNameLine();
        g_cstrm.tbList<o_stream*>::swap(g_qstrm);
    }
}

void tbTest::putTableNameLine()
{
    traced("funcToCstrm", [&] { funcToCstrm(); });
    traced("parmsNameToCstrm", [&] { parmsNameToCstrm(); });
    g_cstrm.setCurColm(m_numParmsColm);
    // This text stands in the first result column and marks the row as one of names, not of
    // measurements.
    g_cstrm << "parmNames";
    g_cstrm.lineOut(m_numParmsColm + m_numResultColm);
}
