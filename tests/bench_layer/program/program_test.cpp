// The program built with two scripted benchmarks from two sources: one library line although
// each source registered a version hook, each test starts the test data afresh, and -HONLY
// runs only the test of a hot function. Each case is one run of the program (one process).
#include <gtest/gtest.h>

#include <string>

#include "bench_foundation/capture.h"
#include "program.h"
#include "session/tb_session.h"

namespace {

std::string runProgram(std::vector<const char*> args)
{
    ConsoleCapture console(MSG_ERROR);
    args.insert(args.begin(), "qelcpbench");
    tbMain((int)args.size(), const_cast<char**>(args.data()));
    return console.text();
}

int count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(Program, Batch)
{
    const std::string text = runProgram({"-B"});
    EXPECT_EQ(1, count(text, "| Library  : ")) << text;
    EXPECT_EQ(1, runOfA().runs);
    EXPECT_EQ(1, runOfB().runs);
    // Both tests drew the same bytes: the generator restarts with every test.
    ASSERT_EQ(16u, runOfA().bytes.size());
    EXPECT_EQ(runOfA().bytes, runOfB().bytes);
    EXPECT_EQ(1, count(text, "-OK         qelsAESEncryptCBC")) << text;
    EXPECT_EQ(1, count(text, "-OK         qelsScripted_8u")) << text;
}

TEST(Program, HotFunctionsOnly)
{
    runProgram({"-B", "-HONLY"});
    EXPECT_EQ(1, runOfA().runs);  // qelsAESEncryptCBC is a hot function
    EXPECT_EQ(0, runOfB().runs);
}

}  // namespace
