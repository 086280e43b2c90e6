// The pieces of a test's output: the number format of the tables, the registration text,
// the result line of each method, the name rows, the registration tag and the test data
// placement.
#include <gtest/gtest.h>

#include <string>

#include "bench_foundation/capture.h"
#include "foundation/cpu_ticker.h"
#include "foundation/tb_cstream.h"
#include "session/tb_run_settings.h"
#include "session/tb_test.h"

namespace {

// These functions matter here as non-null pointers, which mark a method as registered. No test in
// this file starts a measurement, so noLoop can leave its clocks unwritten.
tbResult noLoop(int, long long*)
{
    return TB_RES_OK;
}
tbResult noStat(int*, long long*, int)
{
    return TB_RES_OK;
}
int noCall()
{
    return 0;
}

// Fixes the function name and source, so that the expected rows can begin with qelsPlain, and
// leaves open which of the four function pointers are null.
class PlainTest : public tbTest {
public:
    PlainTest(tbFuncCall call, tbFuncInit init, tbFuncLoop loop, tbFuncStat stat, const char* tag = "T")
        : tbTest(call, init, loop, stat, "qelsPlain", "src/p.cpp", tag)
    {
    }
};

}  // namespace

TEST(TbTestOutput, FormatClocks)
{
    PlainTest t(nullptr, nullptr, noLoop, nullptr);
    struct Case {
        double v;
        const char* text;
    };
    for (const Case& c : {Case{0, ""}, Case{-3, ""}, Case{0.00005, "5.000e-05"}, Case{0.0001, "0.000100"},
                          Case{0.5, "0.500"}, Case{5, "5.00"}, Case{50, "50.0"}, Case{500, "500"},
                          Case{10000000, "10000000"}, Case{12345678, "1.235e+07"}, Case{0.05, "0.0500"},
                          Case{0.005, "0.00500"}})
        EXPECT_STREQ(t.formatClocks(c.v).c_str(), c.text) << c.v;
}

TEST(TbTestOutput, RegistrationText)
{
    struct Case {
        tbFuncCall call;
        tbFuncInit init;
        tbFuncLoop loop;
        tbFuncStat stat;
        const char* tag;
        int method;
        bool statMode, setAndUse;
        const char* text;
    };
    const char* head = "   Test has been registered";
    // The cases pin the order of choice. With method 0 the statistic mode decides between loop and
    // statistic; method 2 takes the statistic function even without that mode, and method 1 keeps
    // the loop function even with it. Set&Use under method 1 goes to the single call. Where just
    // one function is registered it is named whatever the method, as in the last case, where
    // method 1 ends at statMethod.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, nullptr, "T", 0, false, false,
         " without any function to call.\n No standard timing method is available"},
        {noCall, noCall, noLoop, noStat, "T//LX_REG", 0, false, false,
         " by LX_REG macro with loopMethod, statMethod, funcCall, funcInit.\n   loopMethod is called for measuring."},
        {noCall, nullptr, noLoop, noStat, "T", 0, true, false,
         " with loopMethod, statMethod, funcCall.\n   statMethod is called for measuring."},
        {noCall, nullptr, noLoop, noStat, "T", 2, false, false,
         " with loopMethod, statMethod, funcCall.\n   statMethod is called for measuring."},
        {noCall, nullptr, noLoop, noStat, "T", 1, true, false,
         " with loopMethod, statMethod, funcCall.\n   loopMethod is called for measuring."},
        {noCall, nullptr, noLoop, noStat, "T", 1, false, true,
         " with loopMethod, statMethod, funcCall.\n   funcCall with Set&Use is called for measuring."},
        {noCall, nullptr, nullptr, nullptr, "T", 0, false, false, " with funcCall.\n   funcCall is called for measuring."},
        {nullptr, nullptr, nullptr, noStat, "T", 1, false, false,
         " with statMethod.\n   statMethod is called for measuring."},
    };
    for (const Case& c : cases) {
        PlainTest t(c.call, c.init, c.loop, c.stat, c.tag);
        t.m_tool.m_method = c.method;
        t.m_tool.m_statMode = c.statMode;
        t.m_tool.m_setAndUse = c.setAndUse;
        EXPECT_EQ(std::string(t.regInfo().c_str()), std::string(head) + c.text);
    }
}

TEST(TbTestOutput, ResultLineAndCells)
{
    tbCpuTicker::m_freqMHz = 2000;
    PlainTest t(nullptr, nullptr, noLoop, nullptr);
    t.m_tool.m_method = tbTool::METHOD_AUTO;
    t.m_tool.m_funcTicks = 1234.5;
    t.m_tool.m_measuredAccuracy = 0.063;
    t.m_tool.m_resultText = "nLps=64 acc=6.3%";
    EXPECT_STREQ(t.testResultString().c_str(),
                 "  acc=6.3%   nLps=64 acc=6.3%  perf= 1.23e+03/        1=     1234 clocks");
    // The manual method leaves the accuracy field blank but keeps its width, so that the perf
    // column stays aligned with the automatic line above.
    t.m_tool.m_method = tbTool::METHOD_MANUAL;
    t.m_tool.m_resultText = "";
    EXPECT_STREQ(t.testResultString().c_str(), "              perf= 1.23e+03/        1=     1234 clocks");

    // A line with result 8 writes its error and the parameter line at level 1, and no row.
    ConsoleCapture console(MSG_ERROR | MSG_WARNING | MSG_PERF);
    CapturedFile table;
    // The global list keeps a pointer to a stream owned by this local object, so the entry has to
    // be erased before the test returns.
    g_cstrm.push_back(&table.out());
    tbTest::m_numParmsColm = 2;
    tbTest::m_numResultColm = 5;
    t.outputResult(TB_RES_DATAFAIL);
    EXPECT_EQ(console.text(), "-- test data fail on test parameters:\n\n");
    EXPECT_EQ(table.text(), "");
    t.outputResult(TB_RES_OK);
    EXPECT_EQ(table.text(), "qelsPlain,-,-,1234, ,0.617,-\n");

    // Name rows: -q+ into the results table; none for the built-in tests.
    g_runSettings.nameMode = 1;
    t.putTableName();
    PlainTest builtIn(nullptr, nullptr, noLoop, nullptr);
    // The name alone marks a test as built in, so changing it after construction is enough to
    // suppress the row.
    builtIn.m_funcName = "__tbVaronCpu";
    builtIn.putTableName();
    g_runSettings.nameMode = 0;
    g_cstrm.erase(--g_cstrm.end());
    EXPECT_EQ(table.text(), "qelsPlain,-,-,1234, ,0.617,-\nqelsPlain,-,parmNames,-,-,-,-\n");
    tbCpuTicker::m_freqMHz = 0;
}

// The tag is cut at its first two slashes into name, description and macro, and later slashes stay
// in the macro, so a/b/c/d ends in c/d. A double slash leaves the description empty.
TEST(TbTestOutput, RegistrationTagAndSourceName)
{
    struct Case {
        const char* tag;
        const char* name;
        const char* description;
        const char* macro;
    };
    for (const Case& c : {Case{"TimAES", "TimAES", "", ""}, Case{"TimAES/ECB mode", "TimAES", "ECB mode", ""},
                          Case{"TimAES_CCM//LX_REG", "TimAES_CCM", "", "LX_REG"},
                          Case{"a/b/c/d", "a", "b", "c/d"}}) {
        tbTestInfo info{tbString(c.tag)};
        EXPECT_STREQ(info.name.c_str(), c.name);
        EXPECT_STREQ(info.description.c_str(), c.description);
        EXPECT_STREQ(info.macro.c_str(), c.macro);
    }
    // The path mixes both separators, so the name must start after the last one of either kind.
    tbTest t(noLoop, nullptr, "f", "C:\\bench\\suites/x\\tim_aes.cpp", "T");
    EXPECT_STREQ(t.srcName().c_str(), "tim_aes.cpp");
    EXPECT_FALSE(t.isFloatFunction());
}

TEST(TbTestOutput, DataPlacement)
{
    const int savedAlign = tbGetVectorAlign(), savedShift = tbGetVectorShift();
    const bool savedSrc = tbGetAlignSrc();
    tbSetVectorAlign(8);
    tbSetVectorShift(512);
    tbTest::m_vectorShift = 0;
    tbTest::m_vectorNum = 0;
    int shifts[70];
    for (int i = 0; i < 70; ++i) {
        // Read before the allocation, so entry i is the shift that block i gets. It grows by 512 a
        // block: entry 63 is 63 * 512 = 32256, and at 64 * 512 = 32768 it wraps to 0.
        shifts[i] = tbTest::m_vectorShift;
        void* p = tbTest::allocate(16, 0);
        ASSERT_NE(p, nullptr);
        tbTest::deallocate(p);
    }
    EXPECT_EQ(shifts[1], 512);
    EXPECT_EQ(shifts[63], 32256);
    EXPECT_EQ(shifts[64], 0);
    // Freeing a block does not lower the count, so it stands at 70 although no block is left.
    EXPECT_EQ(tbTest::m_vectorNum, 70);

    // A negative alignment is a multiple of the vector alignment; with first-vector-only
    // alignment the later blocks of a combination get none.
    tbSetVectorShift(0);
    // The blocks above have moved the running shift on. It is cleared along with the step, so that
    // alignment alone places the next two blocks.
    tbTest::m_vectorShift = 0;
    tbSetAlignSrc(true);
    // A count of 0 makes the next block the first of its combination, the one that still gets its
    // alignment.
    tbTest::m_vectorNum = 0;
    void* first = tbTest::allocate(16, -2);
    void* second = tbTest::allocate(16, -2);
    // With a vector alignment of 8, the argument -2 asks for 2 * 8 = 16 bytes past a TB_ALIGN_MAX
    // boundary; the second block lies on the boundary itself.
    EXPECT_EQ((uintptr_t)first % TB_ALIGN_MAX, 16u);
    EXPECT_EQ((uintptr_t)second % TB_ALIGN_MAX, 0u);
    tbTest::deallocate(first);
    tbTest::deallocate(second);
    tbSetAlignSrc(savedSrc);
    tbSetVectorAlign(savedAlign);
    tbSetVectorShift(savedShift);
    // Both counters are static and would otherwise carry over into the placement of later tests'
    // data.
    tbTest::m_vectorNum = 0;
    tbTest::m_vectorShift = 0;
}
