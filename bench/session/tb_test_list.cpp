// The registry of tests: order, selection of the common parameters, the run of every
// selected test and the counts of their results.
#include "session/tb_test_list.h"

// Keeps the registered tests in order and runs the selected ones. Selection is left to the tobeRun
// of each test, which both selectCommonParms and runTests ask, so the two agree when they are
// given the same conditions. selectCommonParms starts and stops tests to see their parameters and
// then takes these out again, so that a later run installs them anew. Each counted run goes
// through plus, which feeds the total, the exact counts behind the report figures and the grouped
// counts behind the return value of runTests.
tbString tbTestList::m_startFunc;
tbTest* tbTestList::m_pCurrentTest = nullptr;

tbTestList::tbTestList() : m_total(0)
{
    for (int i = 0; i < TB_RES_COUNT; ++i)
        m_count[i] = m_exact[i] = 0;
}

// A code inside a warning or fail range also raises the count of its group: one result of 3 sets
// m_count[3] and m_count[6] to 1, but only m_exact[3]. Codes 6 and 11 lie outside these ranges, so
// they raise their own count once.
tbTestList& tbTestList::plus(tbResult r)
{
    ++m_total;
    const int code = r;
    if (code < 0 || code >= TB_RES_COUNT)
        return *this;  // counted in the total only, so it shows as undefined
    ++m_count[code];
    ++m_exact[code];
    if (r >= TB_RES_ACCURWRN && r <= TB_RES_FUNCWRN)
        ++m_count[TB_RES_WRN];
    if (r >= TB_RES_ACCURFAIL && r <= TB_RES_EXCPTFAIL)
        ++m_count[TB_RES_FAIL];
    return *this;
}

// Sums m_exact, because in m_count the group code already contains the codes before it and they
// would be added twice.
int tbTestList::notes() const
{
    int n = 0;
    for (int r = TB_RES_ACCURWRN; r <= TB_RES_WRN; ++r)
        n += m_exact[r];
    return n;
}

int tbTestList::fails() const
{
    int n = 0;
    for (int r = TB_RES_ACCURFAIL; r <= TB_RES_FAIL; ++r)
        n += m_exact[r];
    return n;
}

bool tbTestList::runTests(tbConditions& conditions)
{
    for (iterator it = begin(); it != end(); ++it) {
        tbTest* test = *it;
        if (test == nullptr || !test->tobeRun(conditions))
            continue;
        // Selected tests are passed over until a name contains m_startFunc. The match clears it,
        // so this test and the selected ones after it run whatever their names.
        if (!m_startFunc.empty()) {
            if (!test->m_funcName.found(m_startFunc))
                continue;
            m_startFunc = "";
        }
        m_pCurrentTest = test;
        const tbResult r = test->run();
        // This pair arises when the ini section check turns the test away, and such a test is not
        // counted. A test that ran without reaching a result has m_result undefined too and is
        // counted.
        if (!(r == TB_RES_UNDEFINED && test->m_result == TB_RES_OK))
            plus(r);
        m_pCurrentTest = nullptr;
    }
    return m_count[TB_RES_FAIL] != 0;
}

// A null on either side gives false, so a null entry is never put ahead of a test by this order.
bool tbTestList::aless(tbTest* const& a, tbTest* const& b)
{
    return a != nullptr && b != nullptr && a->compareFunc(b) < 0;
}

void tbTestList::sortFunc()
{
    // A stable merge sort of the nodes: runs of doubling width are merged pairwise.
    if (m_head == m_end || m_head->next == m_end)
        return;
    // Read before the nodes are moved out. With 5 tests the widths are 1, 2 and 4, and the last
    // pass merges the first four with the fifth.
    const int n = size();
    for (int width = 1; width < n; width *= 2) {
        tbList<tbTest*> sorted;
        while (!empty()) {
            tbList<tbTest*> left, right;
            for (int i = 0; i < width && !empty(); ++i) {
                left.push_back(front());
                erase(begin());
            }
            for (int i = 0; i < width && !empty(); ++i) {
                right.push_back(front());
                erase(begin());
            }
            left.merge(right, aless);
            while (!left.empty()) {
                sorted.push_back(left.front());
                left.erase(left.begin());
            }
        }
        // The list has been emptied by the pass, so the swap hands it the merged runs for the next
        // width.
        swap(sorted);
    }
}

// Splits the list in two and joins it again, so the order made by sortFunc survives within each
// part. Null entries go with the others.
void tbTestList::startWithCpuTest()
{
    tbList<tbTest*> builtIn, others;
    while (!empty()) {
        tbTest* t = front();
        erase(begin());
        if (t != nullptr && t->m_funcName[0] == '_')
            builtIn.push_back(t);
        else
            others.push_back(t);
    }
    for (iterator it = builtIn.begin(); it != builtIn.end(); ++it)
        push_back(*it);
    for (iterator it = others.begin(); it != others.end(); ++it)
        push_back(*it);
}

void tbTestList::selectCommonParms(tbConditions& conditions, tbList<tbParameter*>& common)
{
    for (tbList<tbParameter*>::iterator c = common.begin(); c != common.end(); ++c)
        (*c)->m_used = false;
    for (iterator it = begin(); it != end(); ++it) {
        tbTest* test = *it;
        if (test == nullptr || !test->tobeRun(conditions))
            continue;
        bool allUsed = true;
        for (tbList<tbParameter*>::iterator c = common.begin(); c != common.end(); ++c)
            allUsed = allUsed && (*c)->m_used;
        if (allUsed)
            break;
        // Lets the test install its parameters without measuring, so that m_parms can be compared
        // with the common ones.
        test->startAndStop();
        for (tbList<tbParameter*>::iterator c = common.begin(); c != common.end(); ++c) {
            if ((*c)->m_used)
                continue;
            for (tbList<tbParameter*>::iterator p = test->m_parms.begin(); p != test->m_parms.end(); ++p) {
                tbParameter* own = *p;
                // A cache iterator stands in the list in place of the size parameter it drives, so
                // the comparison uses that parameter.
                if (test->m_pCacheIterator != nullptr && own == test->m_pCacheIterator)
                    own = test->m_pCacheIterator->sizeParm();
                if (own == *c) {
                    (*c)->m_used = true;
                    break;
                }
            }
        }
        // m_parms may still hold this pointer, so the list is cleared right after the delete.
        delete test->m_pCacheIterator;
        test->m_pCacheIterator = nullptr;
        test->m_parms.clear();
    }
    for (tbList<tbParameter*>::iterator c = common.begin(); c != common.end();)
        c = (*c)->m_used ? ++c : common.erase(c);
}
