#include "fixture.h"

std::vector<SuiteStatics>& suites()
{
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
    ADD_FAILURE() << source << " is not in the program";
    return suites().front();
}

int count(const std::string& text, const std::string& piece)
{
    int n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++n;
    return n;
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
