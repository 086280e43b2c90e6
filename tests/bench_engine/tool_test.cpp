// The measurement engine with a scripted clock: the Auto worked example, the retries, the
// repeated runs, the accuracy thresholds, the bad-status retry, the fallbacks and the clock
// protocol of every method.
#include "engine_fixture.h"

namespace {

// The three forms in which a test can offer its function: a loop, a statistic function and a
// single call. A null member means the test does not have that form.
struct Funcs {
    tbFuncLoop loop;
    tbFuncStat stat;
    tbFuncCall call;
};

// Runs one complete timing, so every test that uses it goes through the engine's own choice of
// method and function.
tbResult timeWith(tbTool& tool, Funcs f)
{
    return tool.timing(f.loop, f.stat, f.call, nullptr);
}

}  // namespace

TEST_F(EngineTest, AutoWorkedExample)
{
    // 500 clocks per call: pass 0 finds 500 clocks below 10000, q = 40, f = 64, so the
    // second pass runs 64 loops with the maximum 131072, and the iteration starts at 256.
    ConsoleCapture console(0xF);
    fake::cost = 500;
    tbTool tool;
    EXPECT_EQ(timeWith(tool, {fake::loop, nullptr, nullptr}), TB_RES_OK);
    // One loop gives 500 clocks, below the 10000 wanted. 64 loops give 32000, which is enough, and
    // the iteration starts at four times that count: 256 loops and 128000 clocks.
    EXPECT_EQ(fake::asked, (std::vector<int>{1, 64, 256}));
    EXPECT_EQ(tool.funcTicks(), 500.0);
    EXPECT_STREQ(tool.resultText().c_str(), "nLps=256");
    // The preliminary pass and the iteration both found 500 clocks per call, so the difference is
    // exactly zero.
    EXPECT_EQ(tool.measuredAccuracy(), 0.0);
    // The wide mask lets the engine's progress lines through, and the whole text is compared, so a
    // change to any of these lines must be made here too.
    EXPECT_EQ(console.text(),
              "    Auto method: start\n"
              "        minClocks  = 10000\n"
              "    Prior Measurement: \n"
              "        numLoops   = 1\n"
              "        numClocks  = 500\n"
              "        funcClocks = 500\n"
              "        result     = wrong measure accuracy\n"
              "    Prior Measurement: \n"
              "        numLoops   = 64\n"
              "        numClocks  = 32000\n"
              "        funcClocks = 500\n"
              "        result     = successfully\n"
              "    Iteration Measurement: \n"
              "        startLoops = 256\n"
              "        maxLoops   = 131072\n"
              "        stopLoops  = 256\n"
              "        stopClocks = 128000\n"
              "        accuracy   = 0.00%\n"
              "        funcClocks = 500\n"
              "        result     = successfully\n"
              "    Auto method: stop\n");
}

TEST_F(EngineTest, ZeroClocksAreRetriedThenTheCountsGrowTenfold)
{
    ConsoleCapture console(MSG_ERROR);
    // The single zero in the script serves all four runs.
    fake::script = {0};
    tbTool tool;
    EXPECT_EQ(timeWith(tool, {fake::scriptedLoop, nullptr, nullptr}), TB_RES_ACCURFAIL);
    // Every run that reports no clocks is made twice; the second pass has 10 times the count.
    EXPECT_EQ(fake::asked, (std::vector<int>{1, 1, 10, 10}));
    EXPECT_STREQ(tool.resultText().c_str(), "");
    // When nothing could be measured, the accuracy reads 1.0, that is 100 %, and the result text
    // is empty.
    EXPECT_EQ(tool.measuredAccuracy(), 1.0);

    fake::reset();
    // Scripted values are clocks per call. Both runs of one loop report zero, then 10 loops at
    // 2000 give 20000 clocks, above the 10000 needed, so the iteration starts at 4 x 10 = 40
    // loops.
    fake::script = {0, 0, 2000};
    EXPECT_EQ(timeWith(tool, {fake::scriptedLoop, nullptr, nullptr}), TB_RES_OK);
    EXPECT_EQ(fake::asked, (std::vector<int>{1, 1, 10, 40}));
    EXPECT_STREQ(tool.resultText().c_str(), "nLps=40");
    EXPECT_EQ(tool.funcTicks(), 2000.0);
}

TEST_F(EngineTest, ARunWithoutClocksIsRepeatedOnlyWhileItsResultIsNoFailure)
{
    tbTool tool;
    // Sets the function directly, because runTimFunc is called here without timing(), which would
    // otherwise take it as an argument.
    tool.m_funcLoop = fake::scriptedLoop;
    fake::script = {0};
    double io = 0;
    tool.runTimFunc(5, &io, true);
    EXPECT_EQ(fake::asked.size(), 2u);
    // The repeat replaces the first run: the loops used are 5, not 10.
    EXPECT_EQ(tool.m_usedLoops, 5);

    fake::reset();
    fake::script = {0};
    fake::runResult = TB_RES_FUNCFAIL;
    // Clears what the first half left in the tool; the function is then set again before the next
    // run.
    tool.reset();
    tool.m_funcLoop = fake::scriptedLoop;
    tool.runTimFunc(5, &io, true);
    // A failed run also reports no clocks, but repeating it would only fail again, so the function
    // is called once and its result is kept.
    EXPECT_EQ(fake::asked.size(), 1u);
    EXPECT_EQ(tool.runResult(), TB_RES_FUNCFAIL);
}

TEST_F(EngineTest, EveryMethodReportsTheClocksOfOneCall)
{
    struct Case {
        const char* name;
        int method;
        bool setAndUse;
        Funcs funcs;
    };
    // The cases pair each method with the function forms it can use. The -S rows also supply
    // functions that must stay untouched.
    const Case cases[] = {
        {"Auto, loop", tbTool::METHOD_AUTO, false, {fake::loop, nullptr, nullptr}},
        {"Auto, loop and statistic", tbTool::METHOD_AUTO, false, {fake::loop, fake::stat, fake::call}},
        {"Auto, single call", tbTool::METHOD_AUTO, false, {nullptr, nullptr, fake::call}},
        {"Iterative, loop", tbTool::METHOD_ITERATIVE, false, {fake::loop, nullptr, nullptr}},
        {"Iterative, single call", tbTool::METHOD_ITERATIVE, false, {nullptr, nullptr, fake::call}},
        {"Statistic, statistic", tbTool::METHOD_STAT, false, {nullptr, fake::stat, nullptr}},
        {"Statistic, single call", tbTool::METHOD_STAT, false, {nullptr, nullptr, fake::call}},
        {"Manual, loop", tbTool::METHOD_MANUAL, false, {fake::loop, nullptr, nullptr}},
        {"Manual, single call", tbTool::METHOD_MANUAL, false, {nullptr, nullptr, fake::call}},
        {"-S Auto", tbTool::METHOD_AUTO, true, {fake::loop, fake::stat, fake::call}},
        {"-S Auto without statistic", tbTool::METHOD_AUTO, true, {fake::loop, nullptr, fake::call}},
        {"-S Iterative", tbTool::METHOD_ITERATIVE, true, {fake::loop, fake::stat, fake::call}},
        {"-S Statistic", tbTool::METHOD_STAT, true, {fake::loop, fake::stat, fake::call}},
        {"-S Manual", tbTool::METHOD_MANUAL, true, {fake::loop, fake::stat, fake::call}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake::reset();
        fake::cost = 700;
        tbTool tool;
        tool.m_method = c.method;
        tool.m_setAndUse = c.setAndUse;
        // Supplies the limits of 12 calls and 10000 clocks for the Statistic cases. It also
        // selects the Statistic method, so the method under test has to be assigned once more
        // after it.
        tool.setMethodStat(12, 10000);
        tool.m_method = c.method;
        EXPECT_EQ(timeWith(tool, c.funcs), TB_RES_OK);
        // Whatever the method and the number of calls, the figure is for one call and not a sum.
        EXPECT_EQ(tool.funcTicks(), 700.0);
        if (c.setAndUse) {  // only the single call is timed in set-and-use mode
            EXPECT_TRUE(fake::asked.empty());
        }
    }
}

TEST_F(EngineTest, AccuracyThresholdsOfTheIteration)
{
    tbTool tool;
    // Exactly the required accuracy ends a step with success.
    tool.m_funcLoop = fake::scriptedLoop;
    // Takes the place of an earlier step's figure. The new run gives 410, a difference of 20 on a
    // mean of 400, which is exactly 0.05.
    tool.m_funcTicks = 390;
    fake::script = {410};
    EXPECT_EQ(tool.continueIterations(8, 64), TB_RES_OK);
    EXPECT_EQ(tool.m_measuredAccuracy, 0.05);

    // 1 % exactly ends the iteration at once; a little more asks for three runs.
    struct Case {
        long long second;
        std::vector<int> asked;
        bool simple;
    };
    // Passes at 1 and 32 loops give 1000 and 995, and 128 loops give the third value. 1005 differs
    // from 995 by 10 on a mean of 1000, just 1 %. 1006 differs by 11 on 1000.5, about 1.1 %, so
    // two more runs at 128 make three in all.
    for (const Case& c : {Case{1005, {1, 32, 128}, false}, Case{1006, {1, 32, 128, 128, 128}, true}}) {
        SCOPED_TRACE(c.second);
        fake::reset();
        fake::script = {1000, 995, c.second};
        ConsoleCapture console(0xF);
        // A new tool for each case, so that no figure from the previous one takes part in the
        // comparison.
        tbTool t;
        EXPECT_EQ(timeWith(t, {fake::scriptedLoop, nullptr, nullptr}), TB_RES_OK);
        EXPECT_EQ(fake::asked, c.asked);
        EXPECT_EQ(console.text().find("Simple Measurements") != std::string::npos, c.simple);
        EXPECT_STREQ(t.resultText().c_str(), "nLps=128");
    }
}

TEST_F(EngineTest, LoopsExhaustedWithoutAgreementWarn)
{
    ConsoleCapture console(MSG_ERROR);
    // One value per run: 100 at one loop, then 200, 100 and 300 at four loops, far enough apart
    // that no two neighbours agree.
    fake::script = {100, 200, 100, 300};
    tbTool tool;
    tool.m_method = tbTool::METHOD_ITERATIVE;
    // A start of 1 and a stop of 4 leave the iteration almost no room to grow, and a target of 1
    // clock means that the clock total never holds it back.
    tool.m_startLoops = 1;
    tool.m_stopLoops = 4;
    tool.m_minClocks = 1;
    EXPECT_EQ(timeWith(tool, {fake::scriptedLoop, nullptr, nullptr}), TB_RES_ACCURWRN);
    // The step doubles no further than 4 and warns; three runs at 4 loops disagree too.
    EXPECT_EQ(fake::asked, (std::vector<int>{1, 4, 4, 4}));
    // The lowest of the three runs at four loops is reported, and the text carries the poor
    // accuracy along with the count.
    EXPECT_EQ(tool.funcTicks(), 100.0);
    EXPECT_STREQ(tool.resultText().c_str(), "nLps=4 acc=50.0%");
}

TEST_F(EngineTest, BadControlStatusRetriesWithHalfTheLoopsAndSixRuns)
{
    struct Case {
        int badTo;
        const char* verdict;
    };
    for (const Case& c : {Case{2, "-- Attempt is successful\n"},
                          Case{100, "-- Attempt fails: Bad control status repeats.\n"}}) {
        SCOPED_TRACE(c.verdict);
        fake::reset();
        // At 5000 clocks, one loop is too short and four give 20000, so the iteration starts at 16
        // loops.
        fake::cost = 5000;
        // Runs are numbered from 0, so 2 is the third run, the one with 16 loops. An end of 2
        // spoils that run alone, while 100 spoils all the retries as well.
        fake::badFrom = 2;  // the first iteration run
        fake::badTo = c.badTo;
        ConsoleCapture console(MSG_ERROR | MSG_WARNING);
        tbTool tool;
        tool.m_initBeforeStart = true;  // the engine reacts to the status
        timeWith(tool, {fake::loop, nullptr, nullptr});
        // The count drops from 16 to 8 and five runs follow. The sequence is the same whether or
        // not the status clears; only the verdict on the console differs.
        EXPECT_EQ(fake::asked, (std::vector<int>{1, 4, 16, 8, 8, 8, 8, 8}));
        EXPECT_STREQ(tool.resultText().c_str(), "nLps=8");
        EXPECT_EQ(tool.funcTicks(), 5000.0);
        const std::string text = console.text();
        EXPECT_NE(text.find("-- Status    87: "), std::string::npos);
        EXPECT_NE(text.find("-- Attempting to avoid bad control status\n"), std::string::npos);
        EXPECT_NE(text.find(c.verdict), std::string::npos) << text;
    }
}

TEST_F(EngineTest, StatisticMethodLimits)
{
    fake::cost = 700;
    tbTool tool;
    // No clock target: the call count alone.
    tool.setMethodStat(5, 0);
    EXPECT_EQ(timeWith(tool, {nullptr, nullptr, fake::call}), TB_RES_OK);
    EXPECT_STREQ(tool.resultText().c_str(), "nCalls=5");
    // No call count: until the clocks reach the target.
    tool.setMethodStat(0, 3000);
    EXPECT_EQ(timeWith(tool, {nullptr, nullptr, fake::call}), TB_RES_OK);
    // Four calls give 2800 clocks, still short of 3000; the fifth brings 3500 and ends the series.
    EXPECT_STREQ(tool.resultText().c_str(), "nCalls=5");
    EXPECT_EQ(tool.funcTicks(), 700.0);
    // Neither: no call at all.
    fake::calls = 0;
    tool.setMethodStat(0, 0);
    EXPECT_EQ(timeWith(tool, {nullptr, nullptr, fake::call}), TB_RES_OK);
    EXPECT_STREQ(tool.resultText().c_str(), "nCalls=0");
    // With no timed calls the figure is plain 0 and the result still OK.
    EXPECT_EQ(tool.funcTicks(), 0.0);
    EXPECT_EQ(fake::calls, 1);  // the untimed first call only

    // A statistic function's figure is already per call.
    fake::script = {100};
    tool.setMethodStat(12, 10000);
    EXPECT_EQ(timeWith(tool, {nullptr, fake::scriptedStat, nullptr}), TB_RES_OK);
    EXPECT_EQ(tool.funcTicks(), 100.0);
    // Twelve calls at 100 clocks come to 1200, well short of the 10000 target, so it is the call
    // count that ends the method here.
    EXPECT_STREQ(tool.resultText().c_str(), "nCalls=12");
}

TEST_F(EngineTest, FallbacksAndInternalFailures)
{
    ConsoleCapture console(MSG_ERROR);
    fake::cost = 300;
    tbTool tool;
    // The Manual method needs a loop or a single call, and the test below offers just a statistic
    // function.
    tool.setMethodLoop(7);
    EXPECT_EQ(timeWith(tool, {nullptr, fake::stat, nullptr}), TB_RES_OK);
    // The fallback changes the tool itself: the method becomes Statistic, the 7 loops become 7
    // calls and the clock target is set to 0, so the count alone decides.
    EXPECT_EQ(tool.method(), tbTool::METHOD_STAT);
    EXPECT_EQ(tool.m_statCalls, 7);
    EXPECT_EQ(tool.m_statClocks, 0);
    EXPECT_EQ(fake::asked, (std::vector<int>{7}));
    EXPECT_EQ(console.text(),
              " ATTENTION! The test cannot execute Manual loop timing.\n"
              " Statistic timing will be run instead.\n");

    // The opposite case: Statistic with only a loop function turns into Manual, and the 3 calls
    // become 3 loops.
    tool.setMethodStat(3, 10);
    EXPECT_EQ(timeWith(tool, {fake::loop, nullptr, nullptr}), TB_RES_OK);
    EXPECT_EQ(tool.method(), tbTool::METHOD_MANUAL);
    EXPECT_STREQ(tool.resultText().c_str(), "nLps=3");

    tbTool none;
    EXPECT_EQ(timeWith(none, {nullptr, nullptr, nullptr}), TB_RES_FAIL);
    // timing() reports the internal failure, while the run result stays undefined because no
    // function was ever called.
    EXPECT_EQ(none.runResult(), TB_RES_UNDEFINED);
    // A value that is none of the four methods; a loop function is present, so the failure comes
    // from the method alone.
    none.m_method = 7;
    EXPECT_EQ(timeWith(none, {fake::loop, nullptr, nullptr}), TB_RES_FAIL);
    EXPECT_NE(console.text().find("No one of funcLoop, funcStat or funcCall is registered in the test.\n"),
              std::string::npos);
    // Only the start of the message is compared, so the check does not depend on the line number
    // that follows.
    EXPECT_NE(console.text().find("TB internal fail: file tb_tool.cpp, line "), std::string::npos);

    // Set-and-use without a single-call function measures nothing.
    tbTool sau;
    sau.m_setAndUse = true;
    // The loop and statistic functions are there but are not used as a substitute, so the result
    // is undefined for both methods.
    for (int method : {tbTool::METHOD_MANUAL, tbTool::METHOD_STAT}) {
        sau.m_method = method;
        EXPECT_EQ(timeWith(sau, {fake::loop, fake::stat, nullptr}), TB_RES_UNDEFINED);
    }
}

TEST_F(EngineTest, OldStyleMethodsReportTheirTotal)
{
    tbTool tool;
    tool.setMethodLoop(10);
    // This form gets the tool and the loop count and must set m_numClocks to the total for all
    // loops. Ten loops give 3000 clocks, which the engine divides back to 300 per call.
    EXPECT_EQ(tool.timing([](tbTool& t, int n) {
        t.m_numClocks = 300LL * n;
        return TB_RES_OK;
    }),
              TB_RES_OK);
    EXPECT_EQ(tool.funcTicks(), 300.0);
}

TEST(TbTool, SettersAndTexts)
{
    tbTool t;
    int n = 0, start = 0, stop = 0;
    long long clocks = 0;
    // A count of zero is raised to 1, so there is at least one loop to run.
    t.setMethodLoop(0);
    EXPECT_TRUE(t.getMethodLoop(n));
    EXPECT_EQ(n, 1);
    t.setMethodLoop(2);
    t.getMethodLoop(n);
    EXPECT_EQ(n, 2);
    // The getter answers false because the Manual method is selected, which lets a caller find out
    // which method is set.
    EXPECT_FALSE(t.getMethodStat(n, clocks));
    // The start of 0 is raised to 1, while the stop of 5 stays as given.
    t.setMethodBest(0, 5, 10000);
    EXPECT_TRUE(t.getMethodBest(start, stop, clocks));
    EXPECT_EQ(start, 1);
    EXPECT_EQ(stop, 5);
    // The stop must leave room for growth: 500 is less than 8 x 100, so it is raised to 800.
    t.setMethodBest(100, 500, 7);
    t.getMethodBest(start, stop, clocks);
    EXPECT_EQ(stop, 800);
    // Eight times this start would overflow an int, so the stop is held at MAX_COUNT.
    t.setMethodBest(0x7FFFFFFF, 5, 7);  // 8 x start stays in range
    t.getMethodBest(start, stop, clocks);
    EXPECT_EQ(stop, (int)tbTool::MAX_COUNT);

    struct Factor {
        int f, start, stop;
    };
    // A negative factor raises both bounds: -3 gives a start of 2^3 = 8 and a stop of 2048 x 8 =
    // 16384. A positive one lowers the stop: 2 gives 2048 / 4 = 512. Zero sets both to 0. With -40
    // both bounds stop at 2^30, which still fits an int, and with 40 nothing is left of the stop.
    for (const Factor& c : {Factor{-3, 8, 16384}, Factor{2, 0, 512}, Factor{0, 0, 0}, Factor{-40, 1 << 30, 1 << 30},
                            Factor{40, 0, 0}}) {
        t.setLoopFactor(c.f);
        EXPECT_EQ(t.m_autoStart, c.start) << c.f;
        EXPECT_EQ(t.m_autoStop, c.stop) << c.f;
    }

    EXPECT_STREQ(tbTool::getAccuracyStr(0.05).c_str(), "5.0%");
    // A value under 0.1 % gets two decimals, since one decimal could not show it properly; from
    // 0.1 % on, one is enough.
    EXPECT_STREQ(tbTool::getAccuracyStr(0.0005).c_str(), "0.05%");
    EXPECT_STREQ(tbTool::getAccuracyStr(0.001).c_str(), "0.1%");
    EXPECT_STREQ(tbTool::clockStr(2147483647).c_str(), "2147483647");
    // One more than the largest 32-bit int: the last digit is replaced by a zero, so the 8 at the
    // end is lost.
    EXPECT_STREQ(tbTool::clockStr(2147483648LL).c_str(), "2147483640");
    EXPECT_STREQ(tbTool::clockStr(-5).c_str(), "-5");

    tbString p("x");
    ConsoleCapture console(MSG_ERROR);
    // The text is emptied even though the mask lets errors through only and nothing is printed, so
    // the caller can go on filling the same string.
    tbTool::writeInfo(p);
    EXPECT_TRUE(p.empty());
    EXPECT_EQ(console.text(), "");
}
