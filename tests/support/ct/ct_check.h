/* Constant-time checks under valgrind's memcheck.
 *
 * Memcheck tracks, bit by bit, which data is undefined and reports every conditional branch
 * (or conditional move) and every memory address computed from it. A test marks its secret
 * bytes undefined with qelct::secret, runs the code under test, and turns the results back into
 * defined data with qelct::reveal before comparing them: any report in between is a
 * secret-dependent branch or address. The marks are no-ops outside valgrind, so the program
 * still checks its results when run by hand.
 *
 * A check program is a set of cases (no test framework: valgrind cannot run the sanitizer
 * builds of one) registered with qel_ct_test in CMake, which gives it its main (ct_main.cpp)
 * and runs it under memcheck:
 *
 *     #include "support/ct/ct_check.h"
 *     QEL_CT_CASE(select) {
 *         uint32_t m = cpCtMaskFromBit32(1);
 *         qelct::secret(&m, sizeof m);
 *         QEL_CT_EXPECT(qelct::reveal(cpCtSelect32(m, 5, 7)) == 5);
 *     }
 *
 * Controls. A check that reports nothing proves something only if memcheck would have seen a
 * secret-dependent branch: every program carries the control case `secret_branch`, which
 * branches on a byte marked secret, and qel_ct_test runs it as a test of its own that passes
 * only when memcheck reports it. A program may add controls of its own (QEL_CT_CONTROL, named in
 * qel_ct_test's CONTROLS), such as the variable-time form of the code under test. A control runs
 * only when the program is given its name; the plain run skips it. */
#ifndef QEL_TEST_CT_CHECK_H
#define QEL_TEST_CT_CHECK_H

#include <valgrind/memcheck.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace qelct {

/* Marks n bytes at p as secret (undefined for memcheck). */
inline void secret(const void* p, size_t n) { VALGRIND_MAKE_MEM_UNDEFINED(p, n); }
/* Declares n bytes public again, e.g. a result about to be compared. */
inline void release(const void* p, size_t n) { VALGRIND_MAKE_MEM_DEFINED(p, n); }
/* A copy of a value, declared public. */
template <typename T>
T reveal(T v)
{
    release(&v, sizeof v);
    return v;
}
/* True when every byte of [p, p+n) is defined, i.e. no secret is left there (a wipe). Always
 * true outside valgrind. */
inline bool allDefined(const void* p, size_t n) { return VALGRIND_CHECK_MEM_IS_DEFINED(p, n) == 0; }
inline bool underValgrind() { return RUNNING_ON_VALGRIND != 0; }

struct Case {
    const char* name;
    void (*run)();
    bool control;
};
inline std::vector<Case>& cases()
{
    static std::vector<Case> all;
    return all;
}
inline int& failures()
{
    static int n = 0;
    return n;
}
struct Register {
    Register(const char* name, void (*run)(), bool control = false) { cases().push_back({name, run, control}); }
};
inline void expect(bool ok, const char* what, const char* file, int line)
{
    if (!ok) {
        fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
        failures()++;
    }
}

/* Without an argument runs every case that is not a control; with a control's name runs that
 * control alone. memcheck's own reports make valgrind fail the run (--error-exitcode). */
inline int runAll(int argc, char** argv)
{
    if (!underValgrind())
        fprintf(stderr, "note: not under valgrind, only the results are checked\n");
    const char* control = argc > 1 ? argv[1] : nullptr;
    bool found = false;
    for (const Case& c : cases()) {
        if (control ? !c.control || strcmp(c.name, control) != 0 : c.control)
            continue;
        found = true;
        int before = failures();
        c.run();
        fprintf(stderr, "[ct] %-28s %s\n", c.name, failures() == before ? "ok" : "FAILED");
    }
    if (control && !found) {
        fprintf(stderr, "no control named %s\n", control);
        return 2;
    }
    return failures() ? 2 : 0;
}

}  // namespace qelct

#define QEL_CT_CASE(name)                                            \
    static void qelct_case_##name();                                 \
    static qelct::Register qelct_reg_##name(#name, qelct_case_##name); \
    static void qelct_case_##name()
/* A control: code that must be reported, run only when the program is given its name. */
#define QEL_CT_CONTROL(name)                                                 \
    static void qelct_case_##name();                                         \
    static qelct::Register qelct_reg_##name(#name, qelct_case_##name, true); \
    static void qelct_case_##name()
#define QEL_CT_EXPECT(cond) qelct::expect((cond), #cond, __FILE__, __LINE__)

#endif
