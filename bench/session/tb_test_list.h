// The registry of tests: every registered test is appended; the session sorts it, moves the
// built-in tests to the front, asks which common parameters the selected tests use, and runs
// every selected test, counting the results.
#pragma once

#include "foundation/tb_list.h"
#include "foundation/tb_parameter.h"
#include "session/tb_conditions.h"
#include "session/tb_result.h"
#include "session/tb_test.h"

class tbTestList : public tbList<tbTest*> {
public:
    tbTestList();
    ~tbTestList() override {}  // removes the nodes, never the tests

    // Runs the selected tests; true when at least one failed.
    bool runTests(tbConditions& conditions);
    tbTestList& plus(tbResult r);
    void sortFunc();
    void startWithCpuTest();
    void selectCommonParms(tbConditions& conditions, tbList<tbParameter*>& common);
    static bool aless(tbTest* const& a, tbTest* const& b);

    // The figures of the report end, built from the exact counts so that every code is
    // counted once: successes (1), notes (2 to 6), fails (7 to 11), failures (notes and
    // fails) and undefined (0).
    int exactCount(int r) const { return (r >= 0 && r < TB_RES_COUNT) ? m_exact[r] : 0; }
    int successes() const { return m_exact[TB_RES_OK]; }
    int notes() const;
    int fails() const;
    int failures() const { return notes() + fails(); }
    int undefined() const { return m_total - successes() - failures(); }

    tbDate m_date;
    int m_total;
    int m_count[TB_RES_COUNT];  // per code; 6 also counts 2..5, 11 also counts 7..10
    int m_exact[TB_RES_COUNT];  // per code, each result once

    static tbString m_startFunc;  // -F
    static tbTest* m_pCurrentTest;
};
