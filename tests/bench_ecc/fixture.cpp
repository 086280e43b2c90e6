#include "fixture.h"

namespace {

uint64_t s_now = 0;
uint64_t fakeClock()
{
    return s_now += 1000;
}

}  // namespace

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
    lxSetQelEnvironment();
    m_start = qel_StartCpuClocks;
    m_stop = qel_StopCpuClocks;
    qel_StartCpuClocks = qel_StopCpuClocks = fakeClock;
    m_tool = g_tool;
    g_tool.setMethodLoop(10);
    tbTool::numIntLoops = 1;
    tbCpuTicker::m_freqMHz = 1000;
    tbTest::m_currentResult = TB_RES_UNDEFINED;
    tbTest::m_numParmsColm = 9;
    tbTest::m_numResultColm = 5;
    tbTest::m_vectorNum = 0;
    tbTest::m_vectorShift = 0;
    probe::reset();
    m_blocks = blocks();
}

void EccTest::TearDown()
{
    qel_StartCpuClocks = m_start;
    qel_StopCpuClocks = m_stop;
    g_tool = m_tool;
    g_runSettings.nameMode = 0;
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

cp_eccTest* EccTest::registered(const std::string& function, const std::string& source)
{
    for (tbTestList::iterator it = pTestList->begin(); it != pTestList->end(); ++it)
        if (function == (*it)->funcName().c_str() && source == (*it)->srcName().c_str())
            return dynamic_cast<cp_eccTest*>(*it);
    ADD_FAILURE() << function << " of " << source << " is not registered";
    return nullptr;
}

cp_eccTest* EccTest::prepared(const std::string& function, const std::string& source, int index)
{
    cp_eccTest* t = registered(function, source);
    t->beginTest();
    EXPECT_TRUE(t->canStart());
    t->m_firstStep = true;
    for (int i = 0; i <= index; ++i) {
        EXPECT_TRUE(t->canContinue());
        t->m_firstStep = false;
    }
    return t;
}

tbResult EccTest::run(cp_eccTest* test, std::string* table, std::string* console, OutputLevel mask)
{
    g_runSettings.nameMode = 1;
    ConsoleCapture out(mask);
    TableCapture rows(g_cstrm);
    const tbResult r = test->run();
    *table = rows.text();
    *console = out.text();
    return r;
}
