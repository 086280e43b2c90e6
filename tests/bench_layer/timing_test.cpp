// The timing functions of a measured function, the engine's figures for them, and repeated
// measurements over samples.
#include "layer_fixture.h"

namespace {

using TimingFunctions = LayerTest;

// One call of a generated timing function: the script it runs against, then the outputs expected
// from it.
struct TimingCase {
    const char* what;
    bool stat;          // statistic function, else loop function
    bool withInit;
    // The statistic function completes whole batches, so a target of 150 with batches of 100 makes
    // 200 calls and reports 200 through the same argument.
    int n;              // loop: timed calls; stat: call target
    // Both targets must be met: with n = 1, a target of 200 clocks and 40 clocks per call, timing
    // goes on until the fifth call.
    long long target;   // stat: clock target
    int batch;
    // In a statistic run, init 10 and cost 40 spend 50 clocks per single call, and taking off the
    // overhead of 10 leaves 40. With cost 0 the 10 clocks are not above the overhead, so 10 is
    // reported as it stands.
    long long tick, cost, initCost;
    // For a loop function entry 0 belongs to the untimed call. In {0, -8, 0, -5} the three timed
    // calls return -8, 0 and -5, and the last one decides the result.
    std::vector<int> statuses;
    // Expected.
    long long clocks;
    int callsOut;       // stat: the calls place on return
    int made;           // measured calls made
    tbResult result;
    // Only a negative status prints a line; the positive status 2 gives TB_RES_FUNCWRN in silence.
    const char* line;   // console text ("" for none)
};

TEST_F(TimingFunctions, EdgeCases)
{
    const TimingCase cases[] = {
        {"loop n=0: one untimed call, the cost of an empty start/stop pair", false, false, 0, 0, 0, 5, 40, 0, {},
         5, 0, 1, TB_RES_OK, ""},
        {"loop: smallest call, failures do not shorten it, last status reported", false, false, 3, 0, 0, 0, 40, 0,
         {0, -8, 0, -5}, 40, 0, 4, TB_RES_FUNCFAIL, "--QEL FAIL. status = -5 in scripted: text -5\n"},
        {"loop with init: init before the untimed and every timed call", false, true, 2, 0, 0, 0, 40, 7, {}, 40, 0,
         3, TB_RES_OK, ""},
        {"stat batch 0 times single calls", true, false, 5, 0, 0, 0, 40, 0, {}, 40, 5, 5, TB_RES_OK, ""},
        {"stat batch 1 times single calls", true, false, 5, 0, 1, 0, 40, 0, {}, 40, 5, 5, TB_RES_OK, ""},
        {"stat batch 100 times groups and divides", true, false, 150, 0, 100, 0, 40, 0, {}, 40, 200, 200, TB_RES_OK,
         ""},
        {"stat runs until the clock target too", true, false, 1, 200, 1, 0, 40, 0, {}, 40, 5, 5, TB_RES_OK, ""},
        {"stat first batch failing: count 0, its time, result 9", true, false, 5, 0, 1, 0, 40, 0, {-8}, 40, 0, 1,
         TB_RES_FUNCFAIL, "--QEL FAIL. status = -8 in scripted: text -8\n"},
        {"stat: the last nonzero batch-final status is reported", true, false, 4, 0, 1, 0, 40, 0, {3, 0, 2, 0}, 40,
         4, 4, TB_RES_FUNCWRN, ""},
        {"stat: the empty-loop cost (init) is taken off", true, true, 5, 0, 1, 0, 40, 10, {}, 40, 5, 5, TB_RES_OK,
         ""},
        {"stat: per call not above the overhead is reported unreduced", true, true, 5, 0, 1, 0, 0, 10, {}, 10, 5, 5,
         TB_RES_OK, ""},
        {"stat: both targets met on entry, nothing timed", true, false, 0, 0, 1, 0, 40, 0, {}, 0, 0, 0, TB_RES_OK,
         ""},
    };
    for (const TimingCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The reset comes first because it zeroes the very script values set below it.
        scripted::reset();
        scripted::tick = c.tick;
        scripted::cost = c.cost;
        scripted::initCost = c.initCost;
        scripted::statuses = c.statuses;
        // The current result is a static, so it is put back to undefined lest one case's outcome
        // carry over into the next.
        tbTest::m_currentResult = TB_RES_UNDEFINED;
        ConsoleCapture console(MSG_ERROR);
        // No case expects -1, so a loop function that fails to write its output is noticed.
        long long clocks = -1;
        int calls = c.n;
        tbResult r;
        if (c.stat) {
            // For a statistic function this argument works both ways: the clock target goes in and
            // the clocks per call come out.
            clocks = c.target;
            r = c.withInit ? scriptedInitStat(&calls, &clocks, c.batch) : scriptedStat(&calls, &clocks, c.batch);
            EXPECT_EQ(c.callsOut, calls);
        } else {
            r = c.withInit ? scriptedInitLoop(c.n, &clocks) : scriptedLoop(c.n, &clocks);
            // Init also runs before the untimed call, so n = 2 gives three inits.
            if (c.withInit) {
                EXPECT_EQ(c.n + 1, scripted::inits);
            }
        }
        EXPECT_EQ(c.clocks, clocks);
        EXPECT_EQ(c.made, scripted::calls);
        EXPECT_EQ(c.result, r);
        EXPECT_EQ(c.line, console.text());
    }
}

// A measured test on the scripted call.
class ScriptedTest : public lxcpTest {
public:
    ScriptedTest() : lxcpTest(scriptedCall, nullptr, scriptedLoop, scriptedStat, "qelsScripted", __FILE__, "Tim//LX_REG")
    {
    }
    // Sample i costs m_costs[i]; m_failData stops at that sample.
    bool setStatisticData(int sample) override
    {
        // The seed is recorded before the failure check, so the sample that cannot make its data
        // has its seed verified as well.
        m_seeds.push_back(lxcpTest::m_seed);
        if (sample == m_failData)
            return false;
        // The calls timed after this hook spend the sample's own cost, which makes each sample's
        // figure predictable.
        scripted::cost = m_costs[sample];
        return true;
    }
    std::vector<long long> m_costs;
    std::vector<int> m_seeds;
    int m_failData = -1;
};

using EngineFigures = LayerTest;

// Every timing method reports the clocks of one call, whatever the batch.
TEST_F(EngineFigures, FixedCostIsReportedPerCallByEveryMethod)
{
    // The lambdas in the table capture nothing, so they convert to this plain function pointer.
    struct Method {
        const char* what;
        void (*set)(tbTool&);
        int batch;
    };
    const Method methods[] = {
        {"Auto", [](tbTool& t) { t.setMethodAuto(); }, 1},
        {"Manual", [](tbTool& t) { t.setMethodLoop(10); }, 1},
        {"Statistic", [](tbTool& t) { t.setMethodStat(50, 1000); }, 1},
        {"Statistic, batches of 100", [](tbTool& t) { t.setMethodStat(50, 1000); }, 100},
        {"Iterative", [](tbTool& t) { t.setMethodBest(1, 64, 1000); }, 1},
        {"Set and use", [](tbTool& t) { t.setMethodLoop(10); t.m_setAndUse = true; }, 1},
    };
    for (const Method& m : methods) {
        SCOPED_TRACE(m.what);
        scripted::reset();
        scripted::cost = 37;
        // The batch size is a static that outlives the loop; SetUp sets it back to 1 for the next
        // test.
        tbTool::numIntLoops = m.batch;
        ScriptedTest test;
        test.beginTest();
        m.set(test.m_tool);
        EXPECT_EQ(TB_RES_OK, test.runTiming());
        EXPECT_DOUBLE_EQ(37.0, test.m_tool.funcTicks());
    }
}

using Samples = LayerTest;

TEST_F(Samples, RepeatedMeasurements)
{
    // Each case times up to three samples and checks the result, the stored mean, the result
    // comment and the printed deviation line.
    struct SampleCase {
        const char* what;
        std::vector<long long> costs;
        // The list runs on across samples, six entries to each. Entry 11 is therefore the last
        // timed call of the second sample, leaving one good measurement, while entry 5 is the last
        // of the first sample, leaving none.
        std::vector<int> statuses;  // of the measured calls, in order
        // Index of the sample whose data cannot be made, or -1 for none. With 1 the first sample
        // has been measured by then, yet no deviation line is printed.
        int failData;
        tbResult result;
        double mean;                // -1: no result stored
        const char* comment;
        const char* deviationLine;
    };
    // Manual timing of 5 calls: each sample makes 6 calls (one untimed).
    const SampleCase cases[] = {
        {"three samples", {100, 110, 90}, {}, -1, TB_RES_OK, 100.0, "nLps=5 dev=8%",
         "\t\tDeviation of 3 samples = 8%\n"},
        {"a failing sample ends the sampling; the figures are those measured before it", {100, 110, 90},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -8}, -1, TB_RES_FUNCFAIL, 100.0, "nLps=5 dev=0%",
         "\t\tDeviation of 1 samples = 0%\n"},
        {"the first sample failing stores nothing", {100, 110, 90}, {0, 0, 0, 0, 0, -8}, -1, TB_RES_FUNCFAIL, -1, "",
         ""},
        {"the data of a sample cannot be made: 8, nothing written", {100, 110, 90}, {}, 1, TB_RES_DATAFAIL, -1, "",
         ""},
    };
    for (const SampleCase& c : cases) {
        SCOPED_TRACE(c.what);
        scripted::reset();
        scripted::statuses = c.statuses;
        ScriptedTest test;
        test.m_costs = c.costs;
        test.m_failData = c.failData;
        test.beginTest();
        test.m_tool.setMethodLoop(5);
        test.m_tool.setFuncTicks(-1);
        test.m_tool.m_resultText = "";
        test.m_samples.reset();
        test.m_samples.add(3);
        test.m_samples.firstValue();
        ConsoleCapture console(tbOutputLevelOfLetter('P'));
        EXPECT_EQ(c.result, test.runTiming());
        std::string text = console.text();
        // The failure report shares the console with the deviation line, so it is cut out up to
        // and including its newline before the texts are compared.
        const size_t fail = text.find("--QEL FAIL.");
        if (fail != std::string::npos)
            text.erase(fail, text.find('\n', fail) + 1 - fail);
        EXPECT_EQ(c.deviationLine, text);
        if (c.mean >= 0) {
            EXPECT_DOUBLE_EQ(c.mean, test.m_tool.funcTicks());
            EXPECT_EQ(c.comment, std::string(test.m_tool.resultText().c_str()));
        }
        // Each sample draws from its own seed: the sample number plus the offset.
        for (size_t i = 0; i < test.m_seeds.size(); ++i)
            EXPECT_EQ((int)i + lxcpTest::SAMPLE_SEED_OFFSET, test.m_seeds[i]);
    }
}

TEST_F(Samples, SampleLinesAtInformationLevel)
{
    ScriptedTest test;
    test.m_costs = {100, 110, 90};
    test.beginTest();
    test.m_tool.setMethodLoop(5);
    test.m_samples.reset();
    test.m_samples.add(3);
    test.m_samples.firstValue();
    ConsoleCapture console(tbOutputLevelOfLetter('I'));
    test.runTiming();
    // The engine's own progress lines aside.
    std::string lines, text = console.text();
    // Walks the text line by line and keeps those that start with two tabs; the + 1 takes the
    // newline along, as the expected text has it.
    for (size_t at = 0, end; at < text.size(); at = end + 1) {
        end = text.find('\n', at);
        if (text.compare(at, 2, "\t\t") == 0)
            lines += text.substr(at, end + 1 - at);
    }
    // The information level adds one line per sample, in the order measured, ahead of the summary
    // line.
    EXPECT_EQ("\t\tacc=100.0%  nLps=  5  perf=  100 clocks per call\n"
              "\t\tacc=100.0%  nLps=  5  perf=  110 clocks per call\n"
              "\t\tacc=100.0%  nLps=  5  perf=   90 clocks per call\n"
              "\t\tDeviation of 3 samples = 8%\n",
              lines);
}

TEST_F(Samples, NoSamplesIsOneOrdinaryMeasurement)
{
    ScriptedTest test;
    test.m_costs = {100};
    test.beginTest();  // samples back to the single value 0
    EXPECT_EQ(0, test.m_samples.value());
    EXPECT_EQ(lxcpTest::SEED_START, lxcpTest::m_seed);
    // This cost survives because setStatisticData, which would replace it with 100, is not called
    // without samples; the empty seed list and the figure of 55 both show that.
    scripted::cost = 55;
    test.m_tool.setMethodLoop(5);
    ConsoleCapture console(MSG_PERF);
    EXPECT_EQ(TB_RES_OK, test.runTiming());
    EXPECT_TRUE(test.m_seeds.empty());
    EXPECT_DOUBLE_EQ(55.0, test.m_tool.funcTicks());
    EXPECT_EQ("", console.text());
}

TEST(DeviationText, WholePerCent)
{
    // Around the mean 100 the squared deviations are 0, 100 and 100. Divided by the count of 3
    // they average 66.7, whose root is 8.16, hence "8%"; dividing by count - 1 would give 10%.
    const double spread[] = {100, 110, 90};
    // With IEEE doubles these divisions yield infinity and NaN.
    const double inf = 1.0 / 0.0, nan = 0.0 / 0.0;
    // A mean that is zero, negative, infinite or NaN gives "0%". A tiny positive mean makes the
    // ratio far too large for an int, and the text then stops at the largest 32-bit value.
    struct {
        double mean;
        const double* values;
        int count;
        const char* text;
    } cases[] = {
        {100, spread, 3, "8%"},
        {100, spread, 1, "0%"},
        {0, spread, 3, "0%"},
        {-5, spread, 3, "0%"},
        {inf, spread, 3, "0%"},
        {nan, spread, 3, "0%"},
        {1e-300, spread, 3, "2147483647%"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.text, lxcpTest::getDeviationStr(c.mean, c.values, c.count).c_str()) << c.mean;
}

}  // namespace
