// Golden files: the help texts, a run of two scripted tests with every output file, and the
// CPU report of a recorded processor. Time, host, system and processor are fixed.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "bench_cpu/recorded_cpus.h"
#include "foundation/tb_iterator.h"
#include "session/tb_clock.h"
#include "session/tb_info_tests.h"
#include "session/tb_registry.h"
#include "session/tb_test.h"
#include "session/tb_tool.h"
#include "session_fixture.h"

namespace {

// Counts destroyed ScriptedTest objects. SetUp() clears it, so a test can check that the session
// deletes what was registered.
int g_deleted = 0;

// Serves as both start and stop reader, so the difference between two readings is 0 and golden
// output can't vary with the machine's speed.
uint64_t frozenClock()
{
    return 0;
}

// The clocks of one call: 250 for the first function, 1500 for the second.
tbResult loopA(int, long long* clocks)
{
    *clocks = 250;
    return TB_RES_OK;
}
tbResult loopB(int, long long* clocks)
{
    *clocks = 1500;
    return TB_RES_OK;
}

// A scripted test over one or two parameters; counts its deletions.
class ScriptedTest : public tbTest {
public:
    ScriptedTest(const char* funcName, tbFuncLoop loop, const char* tag, bool two)
        : tbTest(loop, nullptr, funcName, "/src/bench/scripted_bench.cpp", tag), m_two(two)
    {
    }
    ~ScriptedTest() override { ++g_deleted; }
    // The parameters are entered when the test starts. m_parms receives the addresses of members,
    // so the list is valid only as long as this object lives.
    bool canStart() override
    {
        len.init("len");
        len.add(16);
        len.add(64);
        m_parms.push_back(&len);
        if (m_two) {
            key.init("keySize");
            key.add(128);
            m_parms.push_back(&key);
        }
        return true;
    }
    // The divisor follows the current length, 16 and then 64, so the same clocks give a different
    // figure for each.
    double getDivisor() override { return len.value(); }
    tbString getUnit() override { return tbString("B"); }

    tbIterator<int> len, key;
    bool m_two;
};

// The recorded current processor with a brand string.
RecordedCpu brandedCpu()
{
    RecordedCpu cpu = modernCpu();
    // The array is filled with zeros after the text; its 48 bytes make exactly the 12 words packed
    // below.
    const char brand[48] = "Varon(R) Core(TM) i7-870 CPU @ 2.93GHz";
    for (uint32_t i = 0; i < 12; ++i) {
        uint32_t word = 0;
        // Byte 3 is shifted in first, so the first character ends up in the lowest byte of the
        // word. The cast to uint8_t prevents sign extension into the higher bytes.
        for (int b = 3; b >= 0; --b)
            word = word << 8 | (uint8_t)brand[4 * i + b];
        // Each leaf takes four words: word 5, for example, goes to leaf 0x80000003, register index
        // 1.
        cpu.leaf(0x80000002u + i / 4)[i % 4] = word;
    }
    return cpu;
}

// The fixed 10 keeps the timing set-up the same in each run that registers this function.
void manualTen(tbTool& tool)
{
    tool.setMethodLoop(10);
}

class GoldenTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        g_deleted = 0;
        // The readers are saved after the base set-up, so these are the ones it leaves in place.
        // TearDown() undoes the steps in reverse order and restores them before the base class
        // cleans up.
        m_start = qel_StartCpuClocks;
        m_stop = qel_StopCpuClocks;
        qel_StartCpuClocks = frozenClock;
        qel_StopCpuClocks = frozenClock;
    }
    void TearDown() override
    {
        qel_StartCpuClocks = m_start;
        qel_StopCpuClocks = m_stop;
        SessionTest::TearDown();
    }
    tbClockReader m_start = nullptr;
    tbClockReader m_stop = nullptr;
};


}  // namespace

TEST_F(GoldenTest, HelpTexts)
{
    struct Case {
        const char* option;
        const char* golden;
        bool library;
    };
    const Case cases[] = {
        {"-h", "help_short.txt", true},          {"-h", "help_short_nolib.txt", false},
        {"-?", "help_short_hidden.txt", true},   {"-hh", "help_extended.txt", true},
        {"-??", "help_extended_hidden.txt", true}, {"-hS", "help_key_S.txt", true},
        {"-hx", "help_key_x.txt", true},         {"-he", "help_key_e.txt", true},
        {"-h?", "help_key_question.txt", true},  {"-v", "version.txt", true},
    };
    for (const Case& c : cases) {
        // The framework has already called SetUp() once. Closing that session before opening a new
        // one gives each case a fresh state and leaves one open session for the framework's own
        // TearDown().
        TearDown();
        SetUp();
        if (c.library)
            qel_Init = [] { return (QelStatusCode)qelStsNoErr; };
        const std::string dir = freshDir("help");
        EXPECT_EQ(runSession({dir + "/qelcpbench", c.option, "-g"}), 0);
        // The directory is part of the printed text and differs between machines, so it is masked
        // before the comparison.
        expectGolden(c.golden, replaced(console(), dir, "<dir>"));
        // Only the end-of-run file: no header, no footer, the CPU test deleted.
        expectGolden("help_end.txt", readFile(dir + "/qelcpbench.end"));
        EXPECT_EQ(pTestList, nullptr);
    }
}

TEST_F(GoldenTest, HelpLineCounts)
{
    qel_Init = [] { return (QelStatusCode)qelStsNoErr; };
    runSession({"/opt/qelcpbench", "-h"});
    const std::string withLibrary = console();
    TearDown();
    SetUp();
    runSession({"/opt/qelcpbench", "-h"});
    const std::string without = console();
    // Counts the newlines after the header. The header must occur in the text: otherwise npos plus
    // its length wraps to a small index and nearly the whole text is counted.
    auto linesAfter = [](const std::string& text, const std::string& header) {
        const size_t at = text.find(header);
        int n = 0;
        for (size_t i = at + header.size(); i < text.size(); ++i)
            n += text[i] == '\n';
        return n;
    };
    EXPECT_EQ(linesAfter(withLibrary, "QUICK HELP\n"), 43);
    EXPECT_EQ(linesAfter(without, "QUICK HELP\n"), 41);
}

TEST_F(GoldenTest, RunOfTwoScriptedTests)
{
    CpuReplay cpu(brandedCpu());
    // Ownership passes to the session: the test never deletes these objects, and g_deleted must be
    // 2 after the run.
    tbRegTest(new ScriptedTest("qelsFakeHash", loopA, "TimFakeHash/hash of a fake function", false));
    tbRegTest(new ScriptedTest("qelsFakeCipher", loopB, "TimFakeCipher", true));
    tbRegHotFunction("qelsFakeCipher");
    tbRegTimingMethod(manualTen);
    const std::string dir = freshDir("run");
    // The output options name no files, so each file gets the program path plus its own ending.
    // That makes the first word decide where the files are written.
    EXPECT_EQ(runSession({dir + "/qelcpbench", "-B", "-LP", "-o", "-r", "-q", "-u", "-H", "-g", "-fqelsFake"}), 0);
    EXPECT_EQ(g_deleted, 2);
    EXPECT_EQ(pTestList, nullptr);
    // The copy has to match the console exactly; the directory is masked only for the golden
    // comparison after it.
    EXPECT_EQ(console(), readFile(dir + "/qelcpbench.txt"));
    expectGolden("run_console_copy.txt", replaced(readFile(dir + "/qelcpbench.txt"), dir, "<dir>"));
    expectGolden("run_results.csv", readFile(dir + "/qelcpbench.csv"));
    expectGolden("run_names.csv", readFile(dir + "/qelcpbench_name.csv"));
    expectGolden("run_summary.csv", readFile(dir + "/qelcpbench_sum.csv"));
    expectGolden("run_end.txt", readFile(dir + "/qelcpbench.end"));
}

// An -e run writes the report title to the tables it is given: the summary table with its
// header row, the parameter-name table.
TEST_F(GoldenTest, EnumerationWritesTheTableTitles)
{
    CpuReplay cpu(brandedCpu());
    tbRegTest(new ScriptedTest("qelsFakeHash", loopA, "TimFakeHash", false));
    const std::string dir = freshDir("enum");
    EXPECT_EQ(runSession({dir + "/qelcpbench", "-e", "-u", "-q"}), 0);
    expectGolden("enum_summary.csv", readFile(dir + "/qelcpbench_sum.csv"));
    expectGolden("enum_names.csv", readFile(dir + "/qelcpbench_name.csv"));
}

// -h and -v leave the files of the output options as they were, and the option log says so.
TEST_F(GoldenTest, HelpAndVersionLeaveOutputFilesAlone)
{
    const char* const files[] = {"qelcpbench.txt", "qelcpbench.csv", "qelcpbench_name.csv", "qelcpbench_sum.csv"};
    for (const char* end : {"-h", "-v"}) {
        TearDown();
        SetUp();
        const std::string dir = freshDir("keep");
        // Known content beforehand reveals both a truncated file and an appended one.
        for (const char* file : files)
            std::ofstream(dir + "/" + file) << "kept\n";
        EXPECT_EQ(runSession({dir + "/qelcpbench", end, "-r", "-R", "-o", "-q", "-u", "-U"}), 0);
        for (const char* file : files)
            EXPECT_EQ(readFile(dir + "/" + file), "kept\n") << end << " " << file;
        if (std::string(end) == "-h") {
            const std::string text = console();
            // Just the text before the product line is compared, because the help that follows has
            // its own golden files.
            expectGolden("help_keeps_files.txt", replaced(text.substr(0, text.find("Tarvo ")), dir, "<dir>"));
        }
    }
}

TEST_F(GoldenTest, EarlyEndsDeleteEveryTestOnce)
{
    for (const char* option : {"-v", "-e", "-@missing"}) {
        TearDown();
        SetUp();
        tbRegTest(new ScriptedTest("qelsFakeHash", loopA, "TimFakeHash", false));
        tbRegTest(new ScriptedTest("qelsFakeCipher", loopB, "TimFakeCipher", true));
        runSession({"/nonexistent/qelcpbench", option});
        // A count below 2 would mean a leak, one above 2 a double delete.
        EXPECT_EQ(g_deleted, 2) << option;
        EXPECT_EQ(pTestList, nullptr) << option;
    }
}

TEST_F(GoldenTest, HotOnlySelectsExactlyTheHotTests)
{
    // No registration, or one of the hot function: -HONLY runs no test, or only that one.
    for (bool withHot : {false, true}) {
        TearDown();
        SetUp();
        tbRegTest(new ScriptedTest("qelsFakeHash", loopA, "TimFakeHash", false));
        tbRegTest(new ScriptedTest("qelsFakeCipher", loopB, "TimFakeCipher", true));
        if (withHot)
            tbRegHotFunction("qelsFakeCipher");
        tbRegTimingMethod(manualTen);
        const std::string dir = freshDir("hot");
        runSession({dir + "/qelcpbench", "-B", "-HONLY", "-u"});
        const std::string sum = readFile(dir + "/qelcpbench_sum.csv");
        // The comma ties the search to the end of the name field, so a longer function name can't
        // match. The built-in CPU test must be absent as well, since it isn't hot either.
        EXPECT_EQ(sum.find("qelsFakeHash,"), std::string::npos);
        EXPECT_EQ(sum.find("__tbVaronCpu,"), std::string::npos);
        EXPECT_EQ(sum.find("qelsFakeCipher,") != std::string::npos, withHot);
    }
}

namespace {

QelStatusCode recordedFeatures(uint64_t* mask)
{
    *mask = 0x1FFull | (1ull << 27);  // MMX to AVX, and bit 27, which no row names
    return qelStsNoErr;
}
uint64_t recordedEnabled()
{
    return 0x1F;
}

// Runs the CPU test without a session and returns what it prints at the given level. The capture
// is opened before the test object exists, and the caller must already have a CpuReplay in place.
std::string cpuReport(OutputLevel mask)
{
    ConsoleCapture capture(mask);
    __tbVaronCpuTest test("tb_session.cpp");
    test.loopData();
    EXPECT_EQ(tbTest::m_currentResult, TB_RES_OK);
    return capture.text();
}

}  // namespace

TEST_F(GoldenTest, CpuReport)
{
    {
        // Each replay sits in a block of its own, so one recorded processor is gone before the
        // next is set up.
        CpuReplay cpu(brandedCpu());
        qel_GetCpuFeatures = recordedFeatures;
        qel_GetEnabledCpuFeatures = recordedEnabled;
        expectGolden("cpu_modern.txt", cpuReport(MSG_ERROR | MSG_PERF));
        // Level E alone loses the two largest-leaf lines only.
        const std::string errorsOnly = cpuReport(MSG_ERROR);
        EXPECT_EQ(errorsOnly.find("Largest"), std::string::npos);
        EXPECT_NE(errorsOnly.find("Feature Flags"), std::string::npos);
    }
    // The two feature hooks set above would otherwise still apply; unbinding and then binding the
    // defaults gives the remaining reports the state without a library.
    tbUnbindHooks();
    tbBindDefaultHooks();
    {
        // Another vendor, no library bound: the attention lines and no feature table.
        CpuReplay cpu(otherVendorCpu());
        expectGolden("cpu_other_vendor.txt", cpuReport(MSG_ERROR | MSG_PERF));
    }
    {
        CpuReplay cpu(oldCpu());
        expectGolden("cpu_old.txt", cpuReport(MSG_ERROR | MSG_PERF));
    }
}
