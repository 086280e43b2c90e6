/*
 * Steps one registered benchmark test through its combinations by hand and sorts the memory blocks
 * it holds. The constructor puts the definitions into g_istrm before the test starts and reads its
 * parameters. After that a caller repeats next, init, measured calls and flush, and can look at
 * the live blocks in between.
 */
#include "aead_fixture.h"

#include "session/tb_registry.h"
#include "session/tb_test_list.h"

LiveBlocks liveBlocks()
{
    LiveBlocks blocks;
    int size = 0;
    tbObject* owner = nullptr;
    for (void* p = tbMallocFirst(&size, &owner); p != nullptr; p = tbMallocNext(&size, &owner)) {
        // A block without an owner and one whose owner is not an lxVector both give null here, so
        // both land in contexts.
        if (lxVector* v = dynamic_cast<lxVector*>(owner))
            blocks.vectors.push_back(v);
        else
            blocks.contexts.push_back(static_cast<unsigned char*>(p));
    }
    return blocks;
}

lxcpTest* findTest(const std::string& funcName)
{
    if (pTestList != nullptr)
        for (tbTestList::iterator it = pTestList->begin(); it != pTestList->end(); ++it)
            if (std::string((*it)->funcName().c_str()) == funcName)
                return dynamic_cast<lxcpTest*>(*it);
    ADD_FAILURE() << "no test of " << funcName;
    return nullptr;
}

BenchDrive::BenchDrive(const std::string& funcName, const std::vector<const char*>& definitions)
    : m_test(findTest(funcName))
{
    for (const char* d : definitions)
        g_istrm.m_dataList.set(tbString(d));
    // findTest has only recorded a failure so far; throwing keeps the null pointer from being used
    // below.
    if (m_test == nullptr)
        throw std::runtime_error("no test");
    lxVector::m_seed = lxTest::VECTOR_SEED_START;
    m_test->beginTest();
    EXPECT_TRUE(m_test->canStart());
    m_test->parmsFromIstrm();
}

bool BenchDrive::next()
{
    const bool more = m_test->canContinue();
    // Cleared only after canContinue has run, so that the first call still sees the flag as the
    // start of the test left it.
    m_test->m_firstStep = false;
    return more;
}

bool BenchDrive::init()
{
    tbTest::m_vectorNum = 0;
    return m_test->initData();
}

std::string BenchDrive::value(const char* name)
{
    tbList<tbParameter*>& parms = m_test->parms();
    for (tbList<tbParameter*>::iterator it = parms.begin(); it != parms.end(); ++it)
        if ((*it)->name() == tbString(name))
            return (*it)->valueString().c_str();
    return "";
}

void AeadBenchTest::SetUpTestSuite()
{
    lxSetQelEnvironment();
    tbBindDefaultHooks();
}
