// Running one test: reset, install the parameters, walk every combination of their values
// (prepare the data, measure, check the floating-point status, write the lines, release the
// data) and end with a result. Whatever goes wrong inside the test ends the test, never the
// session.
#include <type_traits>

#include "foundation/cpu_ticker.h"
#include "foundation/fp_control.h"
#include "foundation/tb_cstream.h"
#include "foundation/tb_except.h"
#include "foundation/tb_inifile.h"
#include "foundation/tb_istream.h"
#include "foundation/tb_trace.h"
#include "session/tb_run_settings.h"
#include "session/tb_test.h"

namespace {

// One traced step. An exception leaves the step open, so that the failure can name it.
template <class F>
auto traced(const char* name, F step)
{
    g_trace.traceIn(name);
    // A void step has no value to hold while the trace step is closed, so it needs a branch of its
    // own.
    if constexpr (std::is_void<decltype(step())>::value) {
        step();
        g_trace.traceOut(name);
    } else {
        auto r = step();
        g_trace.traceOut(name);
        return r;
    }
}

void writeError(const tbString& text)
{
    g_ostrm << MSG_ERROR << text << MSG_RESTORE;
}

// The open trace steps, to start every combination from the same ones. Kept outside the
// walk's frame: a trapped fault abandons that frame without running its destructors.
struct TraceSnapshot {
    tbStringList names;
    tbString indent;

    // Copies the names and the indent separately, because restore refills the list directly and
    // not through traceIn.
    void take()
    {
        names.clear();
        for (tbTrace::iterator it = g_trace.begin(); it != g_trace.end(); ++it)
            names.push_back(*it);
        indent = g_trace.m_indent;
    }
    void restore() const
    {
        g_trace.clear();
        for (tbStringList::iterator it = names.begin(); it != names.end(); ++it)
            g_trace.push_back(*it);
        g_trace.m_indent = indent;
    }
};

// One snapshot serves all tests, as loopData takes it afresh at the start of each walk. A walk
// started inside another would overwrite it.
TraceSnapshot& walkTrace()
{
    static TraceSnapshot snapshot;
    return snapshot;
}

}  // namespace

// Guards the steps and turns an exception into the result TB_RES_EXCPTFAIL. The stream state is
// saved first, because interrupted steps may leave a raised output level or pushed message levels
// behind. After a failure the report, the flushes and endTest still follow.
tbResult tbTest::run()
{
    OutputLevel mask = g_ostrm.m_outLevel;
    const MessageLevel level = g_ostrm.m_msgLevel;
    const int levels = g_ostrm.m_levelStack.size();
    bool ran = true;
    try {
        // runSteps stores the output level in mask once beginTest has applied the settings, so a
        // later failure goes back to the level of this test and not to the one before it.
        tsGuarded([&] { ran = runSteps(mask); });
    } catch (const tbException& e) {
        // The timed call may have been left at a raised priority.
        tbResetPriority();
        m_currentResult = TB_RES_EXCPTFAIL;
        g_ostrm.setOutLevel(mask);
        // Message levels pushed by the interrupted steps are dropped.
        while (g_ostrm.m_levelStack.size() > levels)
            g_ostrm.m_levelStack.erase(g_ostrm.m_levelStack.begin());
        g_ostrm.m_msgLevel = level;
        // Written after the stream state is restored. The current trace name is that of the step
        // the exception left open.
        writeError(tbString(e.msg()) + " in " + g_trace.getCurName() + "\n");
    }
    // m_result is still OK here, and by that runTests knows a test that was turned away from one
    // that ended undefined.
    if (!ran)
        return TB_RES_UNDEFINED;

    // Set before the callback, which gets the test itself and can read the result from it.
    m_result = m_currentResult;
    m_date.stop();
    traced("testResult", [&] {
        if (g_runSettings.writeTestResult)
            g_runSettings.writeTestResult(this);
    });
    g_ostrm.flush();
    g_cstrm.flush();
    g_ustrm.flush();
    traced("endTest", [&] { endTest(); });
    return m_result;
}

// Returns false only when setIniSection turns the test away; every other outcome is left in
// m_currentResult. The output level goes back through mask, so that run has it even when a later
// step throws.
bool tbTest::runSteps(OutputLevel& mask)
{
    m_result = TB_RES_OK;
    m_currentResult = TB_RES_UNDEFINED;
    // Each run starts from a fresh copy of the common engine, so what one test changes in its
    // settings does not reach the next. The macro check must follow the copy, which would
    // overwrite it.
    m_tool = g_tool;
    if (m_info.macro.found("Ibs"))
        m_tool.m_initBeforeStart = true;
    // A test that failed leaves steps open, and they would otherwise show up in this one's
    // messages.
    g_trace.clean();
    if (!traced("setIniSection", [&] { return setIniSection(m_funcName); }))
        return false;
    traced("beginTest", [&] { beginTest(); });

    mask = g_ostrm.m_outLevel;
    m_date.start();
    traced("testTitle", [&] {
        g_ostrm << MSG_ERROR;
        if (g_runSettings.writeTestTitle)
            g_runSettings.writeTestTitle(this);
        g_ostrm << MSG_RESTORE;
    });

    if (!traced("canStart", [&] { return canStart(); })) {
        writeError("-- Can't start timing\n");
        m_currentResult = TB_RES_DATAFAIL;
    } else if (!m_cache || m_pCacheIterator != nullptr) {
        // With -C only a test that has a cache iterator gets here. Another one is reported as not
        // supported, and its result stays undefined.
        traced("parmsFromIstrm", [&] { parmsFromIstrm(); });
        putTableName();
        // Writing the ini file or only the name rows needs no measurement, so the test ends as a
        // success.
        if (g_istrm.iniWrite() || g_runSettings.nameExit) {
            m_currentResult = TB_RES_OK;
        } else {
            outputRegInfo();
            traced("loopData", [&] { loopData(); });
        }
    } else {
        printNotSupportTiming("In-Outof-Cache", m_funcName);
    }
    traced("flushStart", [&] { flushStart(); });
    return true;
}

// Each pass takes the next combination, prepares, measures and releases it, and a fail ends the
// walk at once. flushData also follows an initData that returned false or a size that was refused,
// so both must leave the test in a state flushData can handle.
void tbTest::loopData()
{
    m_firstStep = true;
    TraceSnapshot& trace = walkTrace();
    trace.take();
    g_cstrm.identicalLinesStart(m_numParmsColm);
    bool prepared = false;
    bool more = false;
    do {
        trace.restore();
        m_vectorNum = 0;
        more = traced("canContinue", [&] { return canContinue(); });
        if (!more)
            break;
        m_firstStep = false;
        if (traced("initData", [&] { return initData(); })) {
            // The constants are put out once, after the first data that could be prepared.
            if (!prepared)
                outputConst();
            prepared = true;
            // The combination is not measured. canContinue sees the flag on the next pass and
            // tries another size for the same combination, after flushData has released this one.
            if (m_pCacheIterator != nullptr && !m_pCacheIterator->validateSize())
                m_cacheRetry = true;
            else
                measureLine();
        }
        traced("flushData", [&] { flushData(); });
    } while (m_currentResult <= TB_RES_WRN);

    if (!more) {
        // m_firstStep is still set when the very first canContinue fails, which means that some
        // parameter has no value.
        if (m_firstStep) {
            writeError("-- One of argument list for timing is empty\n");
            raiseCurrent(TB_RES_DATAFAIL);
        } else if (m_currentResult == TB_RES_UNDEFINED) {
            writeError("-- Fail while initialization of function data\n");
            raiseCurrent(TB_RES_DATAFAIL);
        }
    }
    g_cstrm.linePostponeOut(m_numParmsColm + m_numResultColm);
    if (g_cstrm.identicalLinesStop()) {
        g_ostrm << MSG_WARNING << "-- Notice: duplicate lines in performance table (csv-file)\n" << MSG_RESTORE;
        // When warnings are not shown the notice does not lower the result of the test.
        // raiseCurrent keeps a worse result that is already there.
        raiseCurrent(g_ostrm.m_outLevel <= MSG_ERROR ? TB_RES_OK : TB_RES_DATAWRN);
    }
}

// Measures one prepared combination and merges the result into m_currentResult. Steps that touch
// the floating-point status stand close around runTiming, so that what checkCtrlStatus finds comes
// from the timed calls.
void tbTest::measureLine()
{
    putTextParms((MessageLevel)MSG_PERF);
    if (m_tool.m_setAndUse)
        traced("reserveAllVectors", [&] { return reserveAllVectors(); });
    if (m_hot == 2 && !isHotLine()) {
        g_ostrm << "  measuring is omitted: not hot line\n";
        return;
    }
    printAllMemoryBlocks("before function calls");
    const OutputLevel mask = g_ostrm.m_outLevel;
    initCtrlStatus();
    // With just errors and warnings on, performance lines are let through while the timing runs;
    // the old level returns right after it.
    if (mask == (MSG_ERROR | MSG_WARNING))
        g_ostrm.setOutLevel(MSG_ERROR | MSG_WARNING | MSG_PERF);
    const tbResult r = traced("runTiming", [&] { return runTiming(); });
    g_ostrm.setOutLevel(mask);
    if (r == TB_RES_UNDEFINED) {
        writeError("-- Internal test problem: runTiming() function returns undefined result\n");
        raiseCurrent(TB_RES_FAIL);
    } else {
        printAllMemoryBlocks("after function calls");
    }
    const tbResult status = checkCtrlStatus();
    // The higher code wins: a bad status turns a success into a warning but cannot hide a fail. A
    // good status is undefined, the lowest code, and changes nothing.
    const tbResult c = status > r ? status : r;
    // With only errors shown, a warning counts as a success for the test as a whole, while
    // outputResult below still gets the real code.
    if (mask <= MSG_ERROR && c >= TB_RES_ACCURWRN && c <= TB_RES_WRN)
        raiseCurrent(TB_RES_OK);
    else
        raiseCurrent(c);
    outputResult(c);
}

// Moves to the next combination; false ends the walk. With values 1, 2 and then 10, 20 the order
// is (1,10), (1,20), (2,10), (2,20), after which both wrap round and the result is false. A test
// without parameters gets one pass, since m_firstStep is true only before it.
bool tbTest::canContinue()
{
    if (m_parms.empty())
        return m_firstStep;
    if (m_pCacheIterator != nullptr && m_cacheRetry) {
        m_cacheRetry = false;
        // On success the other parameters stay as they are. Otherwise the walk ends with a data
        // fail, which keeps loopData from adding its own message about initialization.
        if (m_pCacheIterator->repeatValue())
            return true;
        g_ostrm << MSG_ERROR;
        m_pCacheIterator->outputInfo();
        putTextParms();
        g_ostrm << "-- Fail to allocate " << m_pCacheIterator->getComment() << " data\n" << MSG_RESTORE;
        raiseCurrent(TB_RES_DATAFAIL);
        return false;
    }
    if (m_firstStep) {
        for (tbList<tbParameter*>::iterator it = m_parms.begin(); it != m_parms.end(); ++it)
            if (!(*it)->firstValue())
                return false;
        return true;
    }
    // An odometer: the last parameter turns fastest.
    tbList<tbParameter*>::iterator it = m_parms.end();
    while (it != m_parms.begin()) {
        --it;
        if ((*it)->nextValue())
            return true;
        (*it)->firstValue();
    }
    return false;
}

// The standard functions go before an old-style method. With none registered the result is
// undefined, which measureLine reports as a fail.
tbResult tbTest::runTiming()
{
    if (m_funcLoop || m_funcStat || m_funcCall)
        return m_tool.timing(m_funcLoop, m_funcStat, m_funcCall, m_funcInit);
    if (m_oldMethod)
        return m_tool.timing(m_oldMethod);
    return TB_RES_UNDEFINED;
}

bool tbTest::setIniSection(tbString section)
{
    tbIniFile* ini = g_istrm.m_iniFile;
    // With -P a test that has no section in the ini file is skipped. Without an ini file nothing
    // is skipped.
    if (m_pressing && ini != nullptr && !ini->sectionExist(section))
        return false;
    if (ini != nullptr && g_istrm.iniWrite())
        ini->write(section);
    g_istrm.setIniSection(section);
    return true;
}

// A dry pass for selectCommonParms: parameters are installed but nothing is measured. The output
// is held at errors, and an exception is reported and not passed on, so that one test cannot stop
// the selection.
void tbTest::startAndStop()
{
    const OutputLevel mask = g_ostrm.m_outLevel;
    g_ostrm.setOutLevel(MSG_ERROR);
    try {
        tsGuarded([&] {
            beginTest();
            canStart();
            flushStart();
            endTest();
        });
    } catch (const tbException& e) {
        writeError(tbString(e.msg()) + " in startAndStop of " + m_funcName + " test\n");
    }
    g_ostrm.setOutLevel(mask);
}

void tbTest::initCtrlStatus()
{
    if (is_W_flagUsed) {
        tb87::setExceptionValue(0x20);
        tbSSX::setExceptionValue(0x1000);
    }
    g_ctrl87.init();
    g_ssx.init();
}

// Reads both units before combining them, so both flags are set even when the first one is already
// bad.
bool tbTest::badCtrlStatus(bool& x87, bool& sse)
{
    x87 = g_ctrl87.badStatus();
    sse = g_ssx.badStatus();
    return x87 || sse;
}

void tbTest::clearCtrlStatus()
{
    g_ctrl87.clear();
    g_ssx.clear();
}

// The status is cleared on either path, and on the bad one only after printing, which reads it.
// The two members collect over all combinations and tell that some line was bad.
tbResult tbTest::checkCtrlStatus()
{
    bool x87 = false, sse = false;
    if (!badCtrlStatus(x87, sse)) {
        clearCtrlStatus();
        return TB_RES_UNDEFINED;
    }
    m_badStatus87 = m_badStatus87 || x87;
    m_badStatusSSX = m_badStatusSSX || sse;
    printCtrlStatus(x87, sse);
    clearCtrlStatus();
    return TB_RES_BADSTSWRN;
}

void tbTest::printCtrlStatus(bool x87, bool sse)
{
    if (x87)
        g_ostrm << MSG_WARNING << "-- Status    87: " << g_ctrl87.strSW() << "\n" << MSG_RESTORE;
    if (sse)
        g_ostrm << MSG_WARNING << "-- Status    SSX: " << g_ssx.strExceptionState() << "\n" << MSG_RESTORE;
}
