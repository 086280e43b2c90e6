// The root class of every test: one test measures one function, named by its function name,
// over every combination of values of its parameters, with its own measurement engine. The
// session keeps the tests in a tbTestList, asks tobeRun to select them and calls run on each
// selected one.
#pragma once

#include <ctime>

#include "foundation/tb_base.h"
#include "foundation/tb_iterator.h"
#include "foundation/tb_list.h"
#include "foundation/tb_parameter.h"
#include "foundation/tb_stepiterator.h"
#include "foundation/tb_stream.h"
#include "foundation/tb_string.h"
#include "session/tb_cache_iterator.h"
#include "session/tb_conditions.h"
#include "session/tb_result.h"
#include "session/tb_tool.h"

// Start and end of a run, in seconds of the system clock.
struct tbDate {
    tbDate() { m_start = m_stop = (long)time(nullptr); }
    void start() { m_start = (long)time(nullptr); }
    void stop() { m_stop = (long)time(nullptr); }
    long m_start;
    long m_stop;
};

// The parts of a registration tag "name/description/macro".
struct tbTestInfo {
    tbTestInfo() {}
    explicit tbTestInfo(tbString tag);
    tbString name;
    tbString description;
    tbString macro;
};

class tbTest {
public:
    tbTest(tbFuncLoop funcLoop, tbFuncStat funcStat, tbString funcName, tbString srcPath, tbString tag);
    tbTest(tbFuncCall funcCall, tbFuncInit funcInit, tbFuncLoop funcLoop, tbFuncStat funcStat, tbString funcName,
           tbString srcPath, tbString tag);
    tbTest(tbOldMethod oldMethod, tbString funcName, tbString srcPath, tbString tag);
    virtual ~tbTest();

    tbTest(const tbTest&) = delete;
    tbTest& operator=(const tbTest&) = delete;

    // Selection, run and order.
    virtual bool tobeRun(tbConditions& conditions);
    virtual tbResult run();
    virtual int compareFunc(const tbTest* other) const;
    virtual bool putTableResult_Deprecated(tbResult r);

    // What a derived test supplies.
    virtual bool canStart() { return true; }
    virtual void flushStart() {}
    virtual bool canContinue();
    virtual bool initData() { return true; }
    virtual void flushData() {}
    virtual tbResult runTiming();
    virtual double getFlops() { return -1.0; }
    virtual double getDivisor() { return 1.0; }
    virtual tbString getUnit() { return tbString(" "); }

    // Cells and lines.
    virtual void funcToCstrm();
    virtual void parmsFromIstrm();
    virtual void parmsToOstrm();
    virtual void parmsToCstrm();
    virtual void parmsNameToCstrm();
    virtual void resultToCstrm(tbResult r);
    virtual void constToOstrm() {}
    virtual void beginTest() { initSettings(); }
    virtual void endTest() {}
    virtual tbString getComment();
    virtual bool isFloatFunction() { return getFlops() > 0; }
    virtual bool isHotLine();
    virtual void initSettings();
    virtual int printAllMemoryBlocks(tbString title) { (void)title; return 0; }
    virtual tbString formatClocks(double v);
    virtual tbString regInfo();
    virtual void putTableParms();
    virtual void putTableResult(tbResult r);
    virtual void putTextParms();
    virtual void putTextParms(MessageLevel level);
    virtual void loopData();
    virtual void outputResult(tbResult r);
    virtual void outputConst();
    virtual void outputRegInfo();
    virtual void putTextResult(tbResult r);

    // Test data.
    static void* allocate(int size, int align) { return allocate(size, align, nullptr); }
    static void* allocate(int size, int align, tbObject* owner);
    static void deallocate(void* p) { tbFree(p); }
    static int reserveAllVectors();
    static int resetAllVectors();
    void regCacheParm(tbIterator<int>& sizeParm, tbObject* object, tbCacheSetter setter);
    void regCacheParm(tbStepIterator<int>& sizeParm, tbObject* object, tbCacheSetter setter);
    void setTimingResult(double ticks, tbString comment);
    bool setDeprecatedFlag(bool flag);

    // The run's steps and the floating-point status around timed runs.
    bool setIniSection(tbString section);
    void startAndStop();
    tbResult checkCtrlStatus();
    static bool badCtrlStatus(bool& x87, bool& sse);
    static void clearCtrlStatus();
    static void printCtrlStatus(bool x87, bool sse);
    static void initCtrlStatus();

    // Result figures and texts.
    double performance(bool flops);
    tbString perfString(bool flops);
    tbString testResultString();
    void putTextError(tbResult r);
    void putTableName();
    void putTableNameLine();

    // Reached by the session's reports.
    const tbString& funcName() const { return m_funcName; }
    const tbString& srcName() const { return m_srcName; }
    const tbTestInfo& info() const { return m_info; }
    tbResult result() const { return m_result; }
    const tbTool& tool() const { return m_tool; }
    tbCacheIterator* cacheIterator() const { return m_pCacheIterator; }
    tbList<tbParameter*>& parms() { return m_parms; }

    bool m_deprecatedRow;
    tbDate m_date;
    tbString m_funcName;
    tbString m_srcName;
    tbTestInfo m_info;
    tbTool m_tool;
    tbResult m_result;
    tbFuncLoop m_funcLoop;
    tbFuncStat m_funcStat;
    tbFuncCall m_funcCall;
    tbFuncInit m_funcInit;
    tbOldMethod m_oldMethod;
    bool m_firstStep;
    bool m_badStatus87;
    bool m_badStatusSSX;
    tbList<tbParameter*> m_parms;  // not owned
    tbCacheIterator* m_pCacheIterator;  // owned
    bool m_cacheRetry;

    static tbResult m_currentResult;  // running result of the test that runs now
    static bool m_cache;              // -C
    static int m_hot;                 // -H: 1 Interest column, 2 hot functions only
    static bool m_pressing;           // -P
    static int m_numParmsColm;        // results-table columns before the result columns
    static int m_numResultColm;
    static int m_vectorNum;           // blocks allocated in the current combination
    static int m_vectorShift;         // offset of the next block

protected:
    // Raises m_currentResult to at least `r`.
    static void raiseCurrent(int r) { m_currentResult = tbRaiseResult(m_currentResult, r); }

private:
    void construct(tbString funcName, tbString srcPath, tbString tag);
    void dropCacheIterator();
    void measureLine();
    bool runSteps(OutputLevel& maskToRestore);
};

// "-- Can't run <what> timing: no program support for function <function>\n" at level 1.
void printNotSupportTiming(tbString what, tbString function);
