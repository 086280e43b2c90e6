// The option table and the command line: the option log of each key, the state it leaves,
// option files, the configuration file and the runs that end before anything is measured.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "foundation/tb_istream.h"
#include "session/tb_registry.h"
#include "session/tb_run_settings.h"
#include "session/tb_test.h"
#include "session/tb_test_list.h"
#include "session/tb_tool.h"
#include "session_fixture.h"

namespace {

// The folder and title in this path are the defaults that the row with empty -p and -n falls back
// to. The run without arguments also relies on there being no qelcpbench.cfg beside it.
const char* const kProgram = "/opt/bench/qelcpbench";
// The heading for keys given as arguments. Keys from the built-in line or from a configuration
// file come under a different first line, so reading the wrong source shows up as a text mismatch.
const std::string kHead = "Command line options: \n";

}  // namespace

// Compares both the whole console text and the values left behind, so a key that is logged as
// expected but has no effect still fails its row.
TEST_F(SessionTest, OptionLogAndState)
{
    // args leaves out the program path and log leaves out kHead; the loop adds both. With library
    // set, parse binds a library entry first, which makes -T and -N known keys. state returns true
    // when the session and the globals hold what the row expects.
    struct Case {
        std::vector<std::string> args;
        bool library;
        std::string log;
        std::function<bool(tbSession&)> state;
    };
    // m_askMode is a set of bits: timing method and common parameters make 3, misalignment adds 4
    // to give 7, and the parameters of each test add 8 to give 15; -B leaves 0 even when -A
    // follows. Numbers may have a 0x prefix and end at the first character that does not fit, so
    // 0x10 is 16 and 5x is 5, while 0 and abc are refused and keep the 100 and 8 set by TearDown.
    // A bare -d takes the next argument as its data, so "-d", "x" is logged as -dx.
    const Case cases[] = {
        {{"-B", "-x"}, false, "-B: batch mode\n-x: ignored: incorrect option key\n",
         [](tbSession& s) { return s.m_batMode && s.m_askMode == 0; }},
        {{"-ATimingParams", "-AMisalign"}, false,
         "-ATimingParams: ask timing method, common parameters from console\n"
         "-AMisalign: ask data misalignment from console\n",
         [](tbSession& s) { return s.m_askMode == 7; }},
        {{"-A"}, false, "-A: ask timing method, common parameters, data misalignment, each test parameters from console\n",
         [](tbSession& s) { return s.m_askMode == 15; }},
        {{"-B", "-A"}, false, "-B: batch mode\n-A: ask timing method, common parameters, data misalignment, each test "
                              "parameters from console\n",
         [](tbSession& s) { return s.m_askMode == 0; }},
        {{"-LX"}, false, "-LX: ignored: incorrect level of console output\n",
         [](tbSession& s) { return s.m_levelMode == 1; }},
        {{"-LDATA"}, false, "-LDATA: write fails,notes,performance results,tracing info,data info to console\n",
         [](tbSession& s) { return s.m_levelMode == 0x57; }},
        {{"-c0x10", "-j5x"}, false,
         "-c0x10: set measurement loop to (0x10) milliseconds\n-j5x: set minimun number of measurement loops to (5x)\n",
         [](tbSession&) { return tbTool::m_numMilliseconds == 16 && tbTool::m_minNumLoops == 5; }},
        {{"-c0", "-cabc", "-j0"}, false,
         "-c0: ignored: incorrect number of milliseconds\n-cabc: ignored: incorrect number of milliseconds\n"
         "-j0: ignored: incorrect number of loops\n",
         [](tbSession&) { return tbTool::m_numMilliseconds == 100 && tbTool::m_minNumLoops == 8; }},
        {{"-YL", "-Yx"}, false, "-YL: set low process priority\n-Yx: ignored: incorrect process priority value\n",
         [](tbSession&) { return tbTool::m_priority == 3; }},
        {{"-s-", "-s"}, false, "-s-: don't sort functions\n-s: sort functions\n",
         [](tbSession& s) { return !s.m_quickMode; }},
        {{"-s", "-s-"}, false, "-s: sort functions\n-s-: don't sort functions\n",
         [](tbSession& s) { return s.m_quickMode; }},
        {{"-e+x"}, false, "-e+x: enumerate tested functions and exit\n",
         [](tbSession& s) { return s.m_enumMode == 0 && tbSession::m_exitLevel == 1; }},
        {{"-e-", "-B"}, false, "-e-: enumerate not applied library functions and exit\n-B: ignored because of -e option\n",
         [](tbSession& s) { return s.m_enumMode == -1; }},
        {{"-e", "-h"}, false, "-e: ignored because of -h option\n-h: type short help and exit\n",
         [](tbSession& s) { return s.m_enumMode == 0 && tbSession::m_exitLevel == 2 && s_hintArg == 1; }},
        {{"-v", "-H"}, false, "-v: type the version number of the Tarvo and exit\n-H: ignored because of -v option\n",
         [](tbSession&) { return s_version && tbSession::m_exitLevel == 3 && tbTest::m_hot == 1; }},
        {{"-hx", "-??"}, false,
         "-hx: type extended help for -x key and exit\n-??: type extended help with hidden keys and exit\n",
         [](tbSession&) { return s_hintArg == '?' && !s_hintHide; }},
        {{"-Q"}, false, "-Q: ignored because -q option is not present in command line\n",
         [](tbSession&) { return !g_runSettings.nameExit; }},
        {{"-q+", "-Q"}, false,
         "-q+: ignored because -r or -R options are not present in command line\n"
         "-Q: exit after function parameter name table creation and don't run tests\n",
         [](tbSession&) { return g_runSettings.nameExit && g_runSettings.nameMode == 1; }},
        {{"-d=5", "-d", "x", "-d"}, false,
         "-d=5: ignored: incorrect data format\n-dx: ignored: incorrect data format\n-d: ignored: empty data argument\n",
         [](tbSession&) { return true; }},
        {{"-dProbe=7"}, false, "-dProbe=7: set TB parameter Probe=7\n",
         [](tbSession&) {
             // get fills v and reports whether the name was found, so it has to stand before the
             // comparison in the condition.
             tbString v;
             return g_istrm.m_dataList.get("Probe", v) && v == tbString("7");
         }},
        {{"-T", "-N4"}, false, "-T: ignored: incorrect option key\n-N4: ignored: incorrect option key\n",
         [](tbSession& s) { return s.getOption('T') == nullptr && s_numThreads == 0; }},
        {{"-TSSE2", "-N", "-N4"}, true,
         "-TSSE2: call qelcpSetCpuFeatures ( Qel64u SSE2 )\n-N: ignored: incorrect number of threads\n"
         "-N4: call qelcpSetNumThreads(4)\n",
         [](tbSession&) { return s_cpuFeature != 0 && s_numThreads == 4; }},
        {{"-Tnothing"}, true, "-Tnothing: ignored: incorrect CPU features\n",
         [](tbSession&) { return s_cpuFeature == 0; }},
        {{"-FAES", "-HONLY", "-W", "-SU", "-C", "-P"}, false,
         "-FAES: start testing from AES function\n-HONLY: run tests for hot functions only\n"
         "-W: unmask floating-point exceptions\n-SU: include to measurement data set & use time\n"
         "-C: test data size will be in cache and out of cache if that is supported by test\n"
         "-P: read tested function names from ini-file if any\n",
         [](tbSession&) {
             // -HONLY is told from a plain -H by the value 2 instead of 1. -W has no check here
             // and is covered by the log alone.
             return tbTestList::m_startFunc == tbString("AES") && tbTest::m_hot == 2 && g_tool.m_setAndUse &&
                    tbTest::m_cache && tbTest::m_pressing;
         }},
        {{"-pdata", "-l/srv/out", "-nrun1", "-p", "-n"}, false,
         "-pdata: open test data files & ini-file in /opt/bench/data/\n-l/srv/out: open output files in /srv/out/\n"
         "-nrun1: name ini-file and output files as run1.<proper-ext>\n-p: ignored: empty directory name\n"
         "-n: ignored: empty default name\n",
         [](tbSession&) {
             // The last -p and -n (both empty) decide: the program's directory and title.
             return tbSession::m_inDir == tbString("/opt/bench/") && tbSession::m_outDir == tbString("/srv/out/") &&
                    tbSession::m_defName == tbString("qelcpbench");
         }},
        {{"-ftdes", "-f-CBC", "-kor"}, false,
         std::string("-ftdes: ") + tbConditionLog('f', "tdes").c_str() + "\n-f-CBC: " +
             tbConditionLog('f', "-CBC").c_str() + "\n-kor: " + tbLogicLog(1).c_str() + "\n",
         [](tbSession& s) { return s.m_conditions->size() == 2 && s.m_conditions->logic == 1; }},
    };
    for (const Case& c : cases) {
        // The framework calls these two only around the whole test. Without them here, console
        // text, exit levels and flags of one row would carry over into the next.
        TearDown();
        SetUp();
        std::vector<std::string> args = {kProgram};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // Refused keys and early ends such as -h still count as a successful parse; the tests
        // expect false only where a file cannot be opened.
        EXPECT_TRUE(parse(args, c.library)) << c.log;
        // Full equality rather than a search: a changed order or one extra message fails the row.
        EXPECT_EQ(console(), kHead + c.log);
        // A failed check does not stop the loop, so the log text is added to tell which row it
        // belongs to.
        EXPECT_TRUE(c.state(*m_session)) << c.log;
    }
}

// Not even the heading is printed. This needs pCmdLine to be null, as TearDown leaves it, because
// a registered built-in line would be used instead.
TEST_F(SessionTest, NoArgumentsLogsNothingAndAsksTimingAndParameters)
{
    EXPECT_TRUE(parse({kProgram}));
    EXPECT_EQ(console(), "");
    // The bits for timing method (with common parameters) only: 3, against 15 for a plain -A.
    EXPECT_EQ(m_session->m_askMode, 3);
}

TEST_F(SessionTest, BuiltInCommandLineServesARunWithoutArguments)
{
    // Registering adds to one shared string, a blank and then the text, so two calls give " -B
    // -s-" with the blank in front kept. TearDown deletes that string, or it would feed later runs
    // without arguments.
    tbRegCmdLine("-B");
    tbRegCmdLine("-s-");
    EXPECT_STREQ(pCmdLine->c_str(), " -B -s-");
    EXPECT_TRUE(parse({kProgram}));
    EXPECT_EQ(console(), "Command line options: set by _FORCE_CMDLINE preprocessor definition\n-B: batch mode\n-s-: don't sort functions\n");
}

TEST_F(SessionTest, ConfigurationFileOnlyWithoutArgumentsAndOnlyItsFirstLine)
{
    const std::string dir = freshDir("cfg");
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before parse looks for it. The file name is the program path plus .cfg.
    std::ofstream(dir + "/bench.cfg") << "-B -LW\n-s-\n";
    const std::string program = dir + "/bench";
    EXPECT_TRUE(parse({program}));
    EXPECT_EQ(console(), "Command line options: read from " + dir + "/bench.cfg file\n-B: batch mode\n-LW: write fails,notes to console\n");
    // m_quickMode would be true if the -s- of the second line had been read.
    EXPECT_FALSE(m_session->m_quickMode);

    // The reset clears the globals but leaves the folder, so the next run still has the
    // configuration file within reach and has to pass over it.
    TearDown();
    SetUp();
    // One real argument is enough to rule the file out: the heading is the usual one and the -B in
    // the file has no effect.
    EXPECT_TRUE(parse({program, "-e"}));
    EXPECT_EQ(console(), kHead + "-e: enumerate tested functions and exit\n");
    EXPECT_FALSE(m_session->m_batMode);
}

TEST_F(SessionTest, OptionFilesAreReadInTheInputDirectory)
{
    const std::string dir = freshDir("at");
    // Both lines count here, unlike in the configuration file. The keys take the place of -@opts,
    // which is why they are logged ahead of the -s- that follows it.
    std::ofstream(dir + "/opts") << "-B\n-fAES\n-pelsewhere -v -@nested\n";
    EXPECT_TRUE(parse({dir + "/qelcpbench", "-@opts", "-s-"}));
    // Keys from the file: -p and -v do not move the directories or the exit level; an -@ from a
    // file is not expanded.
    EXPECT_EQ(console(), kHead + "-B: batch mode\n-fAES: " + tbConditionLog('f', "AES").c_str() +
                             "\n-pelsewhere: open test data files & ini-file in " + dir +
                             "/elsewhere/\n-v: type the version number of the Tarvo and exit\n"
                             "-@nested: ignored: incorrect option key\n-s-: don't sort functions\n");
    // The log names the elsewhere folder, yet the input directory is still the one of the program.
    EXPECT_EQ(tbSession::m_inDir, tbString((dir + "/").c_str()));
    // A -v given as an argument sets the level to 3; from the file it only sets s_version.
    EXPECT_EQ(tbSession::m_exitLevel, 0);
    EXPECT_TRUE(s_version);
}

TEST_F(SessionTest, UnopenableFilesEndTheRunWithAFailure)
{
    const std::string dir = freshDir("fail");
    // The missing file does not stop the parse at once: -B comes after it and is still logged
    // before the fatal line. The search starts at -B, so the text before it is left open.
    EXPECT_FALSE(parse({dir + "/qelcpbench", "-@missing", "-B"}));
    EXPECT_NE(console().find("-B: batch mode\nFATAL FAIL: can't open output file for writing\n"), std::string::npos);
    EXPECT_EQ(tbSession::m_exitCode, 1);

    // parse does not clear m_exitCode, so the 1 from the first run would otherwise still be there
    // for the last check.
    TearDown();
    SetUp();
    // freshDir makes only the top folder, so no/such/dir does not exist and the ini file cannot be
    // created in it.
    EXPECT_FALSE(parse({dir + "/qelcpbench", "-I" + dir + "/no/such/dir/x.ini"}));
    EXPECT_NE(console().find("FATAL FAIL: can't open ini-file for writing\n"), std::string::npos);

    TearDown();
    SetUp();
    // An ini file to be read may be absent: the parse succeeds and the exit code stays 0.
    EXPECT_TRUE(parse({dir + "/qelcpbench", "-i" + dir + "/missing.ini"}));
    EXPECT_EQ(tbSession::m_exitCode, 0);
}

// -h, -? and -v create no output file (but the appended console copy, which receives the help);
// -e creates the output files, which receive the report title, but no ini file.
TEST_F(SessionTest, OptionsMadePointlessByAnEarlyEndCreateNoFiles)
{
    // No key gives a name, so these are built from the program's title. For one ending key they
    // are expected to exist all together or not at all.
    const char* const outputs[] = {"qelcpbench.txt", "qelcpbench.csv", "qelcpbench_sum.csv", "qelcpbench_name.csv"};
    for (const char* end : {"-h", "-v", "-?", "-e"}) {
        TearDown();
        SetUp();
        // The name is the same in each pass, and freshDir empties the folder, so files left by one
        // pass cannot be mistaken for those of the next.
        const std::string dir = freshDir("pointless");
        EXPECT_TRUE(parse({dir + "/qelcpbench", end, "-o", "-r", "-R", "-u", "-U", "-q", "-I"}));
        // Of the four ending keys, -e alone goes on to write a report, so it alone turns the
        // expected answer to true.
        const bool enumeration = std::string(end) == "-e";
        for (const char* file : outputs)
            EXPECT_EQ(fileExists(dir + "/" + file), enumeration) << end << " " << file;
        EXPECT_FALSE(fileExists(dir + "/qelcpbench.ini")) << end;
    }
    TearDown();
    SetUp();
    const std::string dir = freshDir("pointless");
    // The value after -O is a bare name, to which .txt is added: log becomes log.txt in the
    // program's folder.
    EXPECT_TRUE(parse({dir + "/qelcpbench", "-h", "-Olog"}));
    EXPECT_TRUE(fileExists(dir + "/log.txt"));
}
