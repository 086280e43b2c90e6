/*
 * Checks how file paths are built from the path of the executable, the input and output
 * directories and the default name. These settings are static members shared by the whole program,
 * so the fixture sets them before each test and clears them after it.
 */
#include <gtest/gtest.h>

#include "foundation/tb_paths.h"

namespace {

class SessionPaths : public testing::Test {
protected:
    void SetUp() override { start("/opt/bench/qelcpbench", "", "", ""); }
    void TearDown() override { start("", "", "", ""); }

    static void start(const char* exe, const char* in, const char* out, const char* name)
    {
        // The executable path has to be set first, because the setters derive their values from
        // it. An empty argument gives the executable's own directory or name.
        tbSessionPaths::m_exePath = exe;
        tbSessionPaths::setInDir("");
        tbSessionPaths::setOutDir("");
        tbSessionPaths::setDefName("");
        tbSessionPaths::setInDir(in);
        tbSessionPaths::setOutDir(out);
        tbSessionPaths::setDefName(name);
    }
};

}  // namespace

TEST_F(SessionPaths, Directories)
{
    // Relative directories are placed under that of the executable, not under the previous
    // setting. A closing slash is added unless the text already ends in a slash or backslash.
    struct { const char* arg; const char* dir; } cases[] = {
        {"", "/opt/bench/"}, {"data", "/opt/bench/data/"}, {"data/", "/opt/bench/data/"},
        {"/srv/in", "/srv/in/"}, {"D:\\in\\", "D:\\in\\"}, {"\\\\host\\in", "\\\\host\\in/"},
    };
    for (auto& c : cases) {
        tbSessionPaths::setInDir(c.arg);
        EXPECT_STREQ(tbSessionPaths::m_inDir.c_str(), c.dir) << c.arg;
    }
}

TEST_F(SessionPaths, OptionFiles)
{
    // An empty name becomes the default name plus the ending. A bare name gets directory and
    // ending, a name with its own extension gets the directory, and a name with a directory stays
    // as it is.
    EXPECT_STREQ(tbSessionPaths::genOutPath("", extCsv).c_str(), "/opt/bench/qelcpbench.csv");
    EXPECT_STREQ(tbSessionPaths::genOutPath("res", extSum).c_str(), "/opt/bench/res_sum.csv");
    EXPECT_STREQ(tbSessionPaths::genOutPath("res.txt", extSum).c_str(), "/opt/bench/res.txt");
    EXPECT_STREQ(tbSessionPaths::genOutPath("/tmp/res", extSum).c_str(), "/tmp/res");
    EXPECT_STREQ(tbSessionPaths::genInPath("", extIni).c_str(), "/opt/bench/qelcpbench.ini");
    start("/opt/bench/qelcpbench", "", "out", "run1");
    EXPECT_STREQ(tbSessionPaths::genOutPath("", extCsv).c_str(), "/opt/bench/out/run1.csv");
    EXPECT_STREQ(tbSessionPaths::genOutPath("", extName).c_str(), "/opt/bench/out/run1_name.csv");
}

TEST_F(SessionPaths, FilesThatCodeOpens)
{
    EXPECT_STREQ(tbSessionPaths::getInPath("vectors.dat").c_str(), "/opt/bench/vectors.dat");
    EXPECT_STREQ(tbSessionPaths::getInPath("/opt/bench/vectors.dat").c_str(), "/opt/bench/vectors.dat");
    // A path that is already complete comes back unchanged, so a generated path can be passed on
    // without doubling its directory.
    tbString built = tbSessionPaths::genOutPath("t", extOut);
    EXPECT_STREQ(tbSessionPaths::getOutPath(built).c_str(), "/opt/bench/t.txt");
    EXPECT_STREQ(getDirPath("x", "").c_str(), "/opt/bench/x");

    // Without a directory in the executable path the directories are empty and names stay
    // relative.
    start("qelcpbench", "", "", "");
    EXPECT_STREQ(tbSessionPaths::m_inDir.c_str(), "");
    EXPECT_STREQ(tbSessionPaths::m_defName.c_str(), "qelcpbench");
    EXPECT_STREQ(tbSessionPaths::getInPath("vectors.dat").c_str(), "vectors.dat");
    EXPECT_STREQ(tbSessionPaths::genOutPath("", extSgl).c_str(), "qelcpbench.end");
}
