/*
 * Holds the registry of benchmark statics and the per-test harness for the curve benchmarks.
 * Statics enter the registry through addSuite and are looked up by source name. Each test
 * snapshots the tracked blocks in SetUp, and TearDown compares them with what is live once the
 * base class has cleaned up. A run goes through the registered test while both its table and its
 * console output are captured.
 */
#include "fixture.h"

std::vector<SuiteStatics>& suites()
{
    // Built on first use, so a static initialiser in another source can add to it whatever the
    // initialisation order.
    static std::vector<SuiteStatics> all;
    return all;
}

bool addSuite(const SuiteStatics& statics)
{
    suites().push_back(statics);
    return true;
}

const SuiteStatics& suite(const std::string& source)
{
    for (const SuiteStatics& s : suites())
        if (s.source == source)
            return s;
    // The failure does not stop the test, and front() needs at least one registered suite.
    ADD_FAILURE() << source << " is not in the program";
    return suites().front();
}

int count(const std::string& text, const std::string& piece)
{
    int n = 0;
    // Advancing by one counts overlapping matches: "aa" occurs twice in "aaa".
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++n;
    return n;
}

const std::vector<std::string> kCurves = {"ECCP112r1", "ECCP112r2", "ECCP128r1", "ECCP128r2", "ECCP160r1",
                                          "ECCP160r2", "ECCP192r1", "ECCP224r1", "ECCP256r1", "ECCP384r1",
                                          "ECCP521r1", "TPM_BN_P256", "SM2"};
const std::vector<int> kCurveBits = {112, 112, 128, 128, 160, 160, 192, 224, 256, 384, 521, 256, 256};
const std::vector<int> kSizes = {112, 128, 160, 192, 224, 256, 384, 521};
const std::vector<int> kPrecomputed = {6, 7, 8, 9, 10, 12};
const std::string kMeasured = "nLps=10,1000, ,1,-";
const std::string kNames = "parmNames,-,-,-,-";

void EccTest::recordClockReads()
{
    // Both pointers get the same lambda and so share one counter: reads of 1000 then 2000 make an
    // interval of 1000 clocks.
    qel_StartCpuClocks = qel_StopCpuClocks = [] {
        static uint64_t now = 0;
        probe::calls.push_back("clock");
        return now += 1000;
    };
}

void EccTest::SetUp()
{
    BenchSuiteTest::SetUp();
    m_blocks = blocks();
}

void EccTest::TearDown()
{
    BenchSuiteTest::TearDown();
    EXPECT_EQ(m_blocks, blocks()) << "the tracked blocks are not back to their level";
    probe::reset();
}

std::vector<void*> EccTest::blocks()
{
    std::vector<void*> live;
    for (const LiveBlock& b : liveBlocks())
        if (b.p != cpPRNGState)
            live.push_back(b.p);
    // Sorted so that the comparison in TearDown ignores the order of the blocks.
    std::sort(live.begin(), live.end());
    return live;
}

cp_eccTest* EccTest::prepared(const std::string& function, const std::string& source, int index)
{
    return dynamic_cast<cp_eccTest*>(BenchSuiteTest::prepared(function + " " + source, index));
}

tbResult EccTest::run(const std::string& function, const std::string& source, std::string* table,
                      std::string* console, OutputLevel mask)
{
    g_runSettings.nameMode = 1;
    ConsoleCapture out(mask);
    TableCapture rows(g_cstrm);
    const tbResult r = registered(function + " " + source)->run();
    *table = rows.text();
    *console = out.text();
    return r;
}
