// One test end to end: the walk over every combination, data preparation and release, the
// console lines, the results-table rows and the summary row; failures inside a test, trapped
// signals included, end that test and never the next.
#include <functional>
#include <string>

#include "engine_fixture.h"
#include "foundation/tb_cstream.h"
#include "foundation/tb_iterator.h"
#include "session/tb_run_settings.h"
#include "session/tb_test_list.h"

namespace {

// The summary row of a test, as the session's report writers make it from the test.
void summaryTitle(const tbTest* t)
{
    // Leaves the line open: no newline is written, so summaryResult has to follow on the same
    // stream to finish the row.
    g_ustrm << t->funcName() << ",Timing,";
}

// Completes the row that summaryTitle began and ends it with the newline. A question mark replaces
// a dash where a bad status was recorded: m_badStatus87 in the fourth field of the whole row,
// m_badStatusSSX in the sixth.
void summaryResult(const tbTest* t)
{
    g_ustrm << "-," << (t->m_badStatus87 ? "?" : "-") << ",-," << (t->m_badStatusSSX ? "?" : "-") << ","
            << t->info().name << "," << t->srcName() << "," << tbResultLabel(t->result()) << "\n";
}

// A test over two parameters, a (1, 2) and b (10, 20, 30), with one data block per line.
class WalkTest : public tbTest {
public:
    // The defaults give a test that can be timed both by loop and by single call. The source path
    // mixes both kinds of slash, yet the summary row is expected to show just walk_bench.cpp. Of
    // the slash-separated tag, the first part appears as the test name and LX_REG turns up in the
    // registration line.
    explicit WalkTest(const char* funcName = "qelsWalk", tbFuncLoop loop = fake::loop, tbFuncCall call = fake::call)
        : tbTest(call, nullptr, loop, nullptr, funcName, "/src/bench\\walk_bench.cpp", "TimWalk/walk test/LX_REG")
    {
    }
    // m_parms receives pointers to the member iterators, so they stay valid as long as the test
    // object. With emptyB the values of b are dropped again after filling, which leaves a
    // registered parameter without values.
    bool canStart() override
    {
        a.init("a");
        a.add(1);
        a.add(2);
        b.init("b");
        b.add(10);
        b.add(20);
        b.add(30);
        if (emptyB)
            b.reset();
        m_parms.push_back(&a);
        m_parms.push_back(&b);
        return start;
    }
    // The combination is logged before prepare is looked at, so a line whose preparation fails
    // still counts as visited. The "no data" case below relies on this to see six attempts.
    bool initData() override
    {
        log += "init(" + std::to_string(a.value()) + "," + std::to_string(b.value()) + ") ";
        if (!prepare)
            return false;
        data = allocate(64, 0);
        return true;
    }
    // Clearing the pointer after the release keeps a second call from freeing the same block. The
    // word in the log lets a test see whether a line was released before the next was prepared.
    void flushData() override
    {
        if (data)
            deallocate(data);
        data = nullptr;
        log += "flush ";
    }

    tbIterator<int> a, b;
    void* data = nullptr;
    std::string log;
    bool start = true;
    bool prepare = true;
    bool emptyB = false;
};

class RunTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // g_tool is global and the tests change its method, so a copy is kept here and put back in
        // TearDown.
        m_savedTool = g_tool;
        g_tool.setMethodLoop(10);
        // The expected rows have 14 fields: function name, a, b and six dashes make the first
        // nine, then nLps=10, 250, a blank, 0.25 and a dash make the last five.
        tbTest::m_numParmsColm = 9;
        tbTest::m_numResultColm = 5;
        g_runSettings.writeTestTitle = summaryTitle;
        g_runSettings.writeTestResult = summaryResult;
        fake::cost = 250;
    }
    // Undoes the global settings in reverse before the base fixture takes down its own, so no
    // later test writes through these two summary functions.
    void TearDown() override
    {
        g_tool = m_savedTool;
        g_runSettings.writeTestTitle = nullptr;
        g_runSettings.writeTestResult = nullptr;
        EngineTest::TearDown();
    }
    tbTool m_savedTool;
};

}  // namespace

TEST_F(RunTest, OneTestEndToEnd)
{
    ConsoleCapture console(MSG_ERROR | MSG_WARNING | MSG_PERF);
    TableCapture table(g_cstrm);
    TableCapture summary(g_ustrm);
    WalkTest test;
    EXPECT_EQ(test.run(), TB_RES_OK);
    // The second parameter varies fastest, and each flush comes before the next init, so no two
    // lines hold data at the same time.
    EXPECT_EQ(test.log,
              "init(1,10) flush init(1,20) flush init(1,30) flush "
              "init(2,10) flush init(2,20) flush init(2,30) flush ");
    // The figure is for one call, not for the ten loops of the line.
    EXPECT_EQ(test.tool().funcTicks(), 250.0);
    std::string lines;
    for (const char* a : {"1", "2"})
        for (const char* b : {"10", "20", "30"})
            lines += std::string("a=") + a + " b=" + b + " \n  nLps=10     perf=      250/        1=      250 clocks\n";
    EXPECT_EQ(console.text(),
              " a = 1; 2\n b = 10; 20; 30\n"
              "   Test has been registered by LX_REG macro with loopMethod, funcCall.\n"
              "   loopMethod is called for measuring.\n" +
                  lines);
    std::string rows;
    for (const char* ab : {"1,10", "1,20", "1,30", "2,10", "2,20", "2,30"})
        rows += std::string("qelsWalk,") + ab + ",-,-,-,-,-,-,nLps=10,250, ,0.25,-\n";
    EXPECT_EQ(table.text(), rows);
    EXPECT_EQ(summary.text(), "qelsWalk,Timing,-,-,-,-,TimWalk,walk_bench.cpp,OK\n");
    // After a clean walk the list of allocated blocks is either absent or empty, which shows that
    // all six blocks were given back.
    EXPECT_EQ(pAddressList == nullptr || pAddressList->empty(), true);
}

namespace {

// Stores to address 0 in assembly. The same store in C++ would be undefined behaviour, which the
// compiler may drop or change; volatile keeps the instruction in place.
void badStore()
{
    asm volatile("movl $1, 0" ::: "memory");
}

// Loads 1 into eax, extends its sign into edx and divides the pair by a zeroed ecx, which makes
// the processor raise a divide error. Integer division by zero in C++ would be undefined, so it
// could not be relied on to trap.
void divideByZero()
{
    asm volatile("xorl %%ecx, %%ecx\n\tmovl $1, %%eax\n\tcltd\n\tidivl %%ecx" ::: "eax", "ecx", "edx", "cc");
}

tbResult segvLoop(int, long long*)
{
    badStore();
    return TB_RES_OK;
}

int fpeCall()
{
    divideByZero();
    return 0;
}

}  // namespace

TEST_F(RunTest, SignalsInsideATestEndOnlyThatTest)
{
    ConsoleCapture console(MSG_ERROR);
    TableCapture summary(g_ustrm);
    // With no loop function in the second test, the engine has to use the single call, so the
    // fault strikes on that path.
    tbTestList list;
    // A fault in the test's loop function, one in the single call the engine times itself
    // (the fault leaves the test's data behind), and a sound test after them.
    WalkTest segv("qelsSegv", segvLoop), fpe("qelsFpe", nullptr, fpeCall), sound("qelsSound");
    list.push_back(&segv);
    list.push_back(&fpe);
    list.push_back(&sound);
    tbConditions all;
    EXPECT_TRUE(list.runTests(all));
    EXPECT_EQ(segv.result(), TB_RES_EXCPTFAIL);
    EXPECT_EQ(fpe.result(), TB_RES_EXCPTFAIL);
    EXPECT_EQ(sound.result(), TB_RES_OK);
    // The 22 characters cover the first line's init and flush and the start of the second init: 11
    // + 6 + 5. They show that the third test walks on normally after two trapped faults.
    EXPECT_EQ(sound.log.substr(0, 22), "init(1,10) flush init(");
    EXPECT_EQ(console.text(),
              "--QEL. Signal: Illegal storage access. in qelFunctionCalls\n"
              "--QEL. Signal: FP fail, such as overflow, division by zero, invalid operation. in qelFunctionCalls\n");
    EXPECT_EQ(summary.text(),
              "qelsSegv,Timing,-,-,-,-,TimWalk,walk_bench.cpp,EXCPTFAIL\n"
              "qelsFpe,Timing,-,-,-,-,TimWalk,walk_bench.cpp,EXCPTFAIL\n"
              "qelsSound,Timing,-,-,-,-,TimWalk,walk_bench.cpp,OK\n");
    EXPECT_EQ(list.m_total, 3);
    EXPECT_EQ(list.exactCount(TB_RES_EXCPTFAIL), 2);
    EXPECT_EQ(list.fails(), 2);
    EXPECT_EQ(list.successes(), 1);
    EXPECT_EQ(list.undefined(), 0);
    EXPECT_EQ(tbTestList::m_pCurrentTest, nullptr);
    // The data of the interrupted lines stays behind.
    int live = 0;
    // Each pass frees the block it got, so the next call finds another one or null and the loop
    // ends. The count is 2: one block from the first combination of each faulting test.
    while (void* p = tbMallocFirst(nullptr, nullptr)) {
        tbFree(p);
        ++live;
    }
    EXPECT_EQ(live, 2);
}

namespace {

// Counts newlines, so each finished results row adds one; the six combinations of a full walk give
// 6.
int csvRows(const std::string& table)
{
    int n = 0;
    for (char c : table)
        n += c == '\n';
    return n;
}

}  // namespace

TEST_F(RunTest, WhatEndsATest)
{
    struct Case {
        const char* name;
        // Runs after the fake clock and g_tool are reset and the test is built, so it may change
        // the test, the globals or both.
        std::function<void(WalkTest&)> setUp;
        OutputLevel mask;
        tbResult result;
        const char* line;  // a line of the console, or ""
        int rows;
        int lines;         // combinations whose data was prepared
    };
    // A failed preparation skips just its own line, so all six are tried. An accuracy failure, a
    // library failure or an absent timing function ends the walk at the first line. A bad status
    // lets the walk finish with six rows, and the verdict becomes a warning only when warnings are
    // shown: with errors only the result stays OK.
    const Case cases[] = {
        {"refused start", [](WalkTest& t) { t.start = false; }, 7, TB_RES_DATAFAIL, "-- Can't start timing\n", 0, 0},
        {"empty value list", [](WalkTest& t) { t.emptyB = true; }, 7, TB_RES_DATAFAIL,
         "-- One of argument list for timing is empty\n", 0, 0},
        {"no data", [](WalkTest& t) { t.prepare = false; }, 7, TB_RES_DATAFAIL,
         "-- Fail while initialization of function data\n", 0, 6},
        {"accuracy fail", [](WalkTest&) { g_tool.setMethodAuto(); fake::cost = 0; }, 7, TB_RES_ACCURFAIL,
         "-- accuracy fail on test parameters:\na=1 b=10 \n", 0, 1},
        {"bad status", [](WalkTest&) { fake::badFrom = 0; fake::badTo = 1000; }, 7, TB_RES_BADSTSWRN,
         "a=1 b=10 \n-- Status    87: ?Zerodivide \n-- modified control status on test parameters:\na=1 b=10 \n"
         "-- performance:\n  nLps=10     perf=      250/        1=      250 clocks\na=1 b=20 \n",
         6, 6},
        {"bad status, errors only", [](WalkTest&) { fake::badFrom = 0; fake::badTo = 1000; }, MSG_ERROR, TB_RES_OK,
         "", 6, 6},
        {"no timing function", [](WalkTest& t) { t.m_funcLoop = nullptr; t.m_funcCall = nullptr; }, 7, TB_RES_FAIL,
         "-- Internal test problem: runTiming() function returns undefined result\n", 0, 1},
        {"-C without cache support", [](WalkTest&) { tbTest::m_cache = true; }, 7, TB_RES_UNDEFINED,
         "-- Can't run In-Outof-Cache timing: no program support for function qelsWalk\n", 0, 0},
        {"-Q", [](WalkTest&) { g_runSettings.nameExit = true; }, 7, TB_RES_OK, "", 0, 0},
        {"library failure", [](WalkTest&) { fake::runResult = TB_RES_FUNCFAIL; }, 7, TB_RES_FUNCFAIL,
         "-- lib function fail on test parameters:\na=1 b=10 \n", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake::reset();
        fake::cost = 250;
        // Set again for each case, because the accuracy case switches the shared tool to the Auto
        // method.
        g_tool.setMethodLoop(10);
        WalkTest test;
        c.setUp(test);
        std::string console, table, summary;
        tbResult r;
        {
            ConsoleCapture out(c.mask);
            TableCapture csv(g_cstrm);
            TableCapture sum(g_ustrm);
            r = test.run();
            console = out.text();
            table = csv.text();
            summary = sum.text();
        }
        // Both are global switches set by single cases; left on, they would change every case that
        // follows.
        tbTest::m_cache = false;
        g_runSettings.nameExit = false;
        EXPECT_EQ(r, c.result);
        EXPECT_NE(console.find(c.line), std::string::npos) << console;
        EXPECT_EQ(csvRows(table), c.rows);
        int prepared = 0;
        for (size_t at = test.log.find("init("); at != std::string::npos; at = test.log.find("init(", at + 1))
            ++prepared;
        EXPECT_EQ(prepared, c.lines);
        // The result label is the last field of the summary row, newline included.
        EXPECT_EQ(summary.substr(summary.rfind(',') + 1), std::string(tbResultLabel(c.result)) + "\n");
        // The errors-only case returns OK, so the row count brings it in as well: the status flag
        // must be set even when the verdict does not show it.
        if (c.result == TB_RES_BADSTSWRN || c.rows == 6) {
            EXPECT_TRUE(test.m_badStatus87);
            EXPECT_NE(summary.find("qelsWalk,Timing,-,?,-,-,"), std::string::npos);
        }
    }
}

namespace {

// Filled from inside the timed function, since the mask in force during the run cannot be seen
// once run() has returned.
OutputLevel s_maskDuringRun = 0;

tbResult throwingLoop(int, long long*)
{
    s_maskDuringRun = g_ostrm.m_outLevel;
    throw tbException(tbString("no key"));
}

}  // namespace

TEST_F(RunTest, TimingRunsWithPerformanceLinesShownAndTheMaskComesBack)
{
    ConsoleCapture console(MSG_ERROR | MSG_WARNING);
    WalkTest test("qelsThrow", throwingLoop);
    EXPECT_EQ(test.run(), TB_RES_EXCPTFAIL);
    // The capture asked for errors and warnings only; the performance bit was added for the run
    // and, as the next check shows, taken off again even though the loop threw.
    EXPECT_EQ(s_maskDuringRun, MSG_ERROR | MSG_WARNING | MSG_PERF);
    EXPECT_EQ(g_ostrm.m_outLevel, MSG_ERROR | MSG_WARNING);
    EXPECT_EQ(console.text(), "--QEL. Exception: no key in qelFunctionCalls\n");
    EXPECT_EQ(test.log, "init(1,10) ");  // the interrupted line's data is not released
    // Frees the block that the interrupted line left allocated, so that it does not show up in a
    // later test's count.
    while (void* p = tbMallocFirst(nullptr, nullptr))
        tbFree(p);
}
