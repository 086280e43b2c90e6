// The combination walk of the hash tests and the heap watch behind it: the program is linked
// with malloc and free wrapped, so every block the benchmark sources and the framework take
// from the system heap between initData and the end of flushData is seen.
#include <gtest/gtest.h>

#include <stddef.h>

#include "foundation/tb_base.h"
#include "hash_suites.h"
#include "session/tb_registry.h"
#include "session/tb_test_list.h"

extern "C" void* __real_malloc(size_t size);
extern "C" void __real_free(void* p);

namespace {

// Blocks taken and released while the watch is on; plain arrays, since the watch must not
// allocate.
struct HeapWatch {
    bool on = false;
    void* live[64];
    int liveCount = 0;
    void* released[64];
    int releasedCount = 0;
    int untracked = 0;       // blocks taken beyond the arrays
    int strayFrees = 0;      // frees of blocks taken before the watch began
    int repeatedFrees = 0;   // frees of blocks already released while watched

    void start()
    {
        liveCount = releasedCount = untracked = strayFrees = repeatedFrees = 0;
        on = true;
    }
} watch;

bool removeFrom(void** list, int* count, void* p)
{
    for (int i = 0; i < *count; ++i) {
        if (list[i] == p) {
            list[i] = list[--*count];
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" void* __wrap_malloc(size_t size)
{
    void* p = __real_malloc(size);
    if (watch.on && p != nullptr) {
        removeFrom(watch.released, &watch.releasedCount, p);  // the address is in use again
        if (watch.liveCount < 64)
            watch.live[watch.liveCount++] = p;
        else
            ++watch.untracked;
    }
    return p;
}

extern "C" void __wrap_free(void* p)
{
    if (watch.on && p != nullptr && !removeFrom(watch.live, &watch.liveCount, p)) {
        for (int i = 0; i < watch.releasedCount; ++i) {
            if (watch.released[i] == p) {
                ++watch.repeatedFrees;
                return;  // counted, not freed twice
            }
        }
        ++watch.strayFrees;
    }
    if (watch.on && p != nullptr && watch.releasedCount < 64)
        watch.released[watch.releasedCount++] = p;
    __real_free(p);
}

tbTest* registeredTest(const char* function)
{
    for (tbTestList::iterator it = pTestList->begin(); it != pTestList->end(); ++it)
        if ((*it)->funcName() == tbString(function))
            return *it;
    return nullptr;
}

std::vector<tbTest*> testsOf(const char* source)
{
    std::vector<tbTest*> tests;
    for (tbTestList::iterator it = pTestList->begin(); it != pTestList->end(); ++it)
        if ((*it)->srcName() == tbString(source))
            tests.push_back(*it);
    return tests;
}

std::vector<Combination> walkTest(tbTest& test, const SuiteView& view, int calls,
                                  const std::function<void(bool prepared)>& inspect,
                                  const std::function<void()>& adjust)
{
    std::vector<Combination> seen;
    test.beginTest();
    EXPECT_TRUE(test.canStart());
    test.parmsFromIstrm();
    if (adjust)
        adjust();
    test.m_firstStep = true;
    while (test.canContinue()) {
        test.m_firstStep = false;
        tbTest::m_vectorNum = 0;
        watch.start();
        const bool prepared = test.initData();
        for (int i = 0; prepared && i < calls; ++i)
            EXPECT_EQ(0, test.m_funcCall());
        seen.push_back({view.length->value(), view.algorithm(test), prepared});
        inspect(prepared);
        test.flushData();
        watch.on = false;

        SCOPED_TRACE(testing::Message() << test.funcName().c_str() << " at " << seen.back().length << " "
                                        << seen.back().algorithm);
        int size = 0;
        tbObject* owner = nullptr;
        EXPECT_EQ(nullptr, tbMallocFirst(&size, &owner)) << "a tracked block outlives flushData";
        EXPECT_EQ(0, watch.liveCount) << "heap blocks taken in initData and not freed";
        EXPECT_EQ(0, watch.repeatedFrees) << "heap blocks freed twice";
        EXPECT_EQ(0, watch.strayFrees);
        EXPECT_EQ(0, watch.untracked);
        if (tbTest::m_currentResult > TB_RES_WRN)
            break;
    }
    return seen;
}
