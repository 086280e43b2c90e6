// The four hash benchmark sources as the tests see them: each suite_*.cpp compiles one source
// of bench/suites into this program (its tests register as in qelcpbench) and shows its file
// statics through a SuiteView.
#pragma once

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/tb_enumiterator.h"
#include "foundation/tb_iterator.h"
#include "session/tb_test.h"

// What the current combination of a test works on.
struct SuiteData {
    const uint8_t* message;
    int length;
    const uint8_t* digest;  // the one-shot tests' digest buffer
    int digestRoom;         // its size in bytes
    void* state;
    int id;                 // the algorithm id passed to the library (by-id source), else -1
    const void* method;     // the method record passed to the library (method source), else null
};

struct SuiteView {
    const char* source;
    tbIterator<int>* length;
    tbMapIterator<int>* hashAlg;  // null where the source has no "hash alg"
    SuiteData (*data)();
    // The algorithm of the current combination, by its "hash alg" name ("sha256").
    std::string (*algorithm)(const tbTest& test);
    // Finishes the state of the current combination with the library's Final; the status.
    int (*finish)(const tbTest& test, uint8_t* digest);
};

const SuiteView& fixedSuite();
const SuiteView& sm3Suite();
const SuiteView& byIdSuite();
const SuiteView& byMethodSuite();

// Defined by the fixed-algorithm source.
void hashDerivedNames(const tbString& funcName, tbString* getSizeName, tbString* initName);

// The registered test that measures `function`; null when there is none.
tbTest* registeredTest(const char* function);
// The registered tests of one source file, in registration order.
std::vector<tbTest*> testsOf(const char* source);

// One combination as walkTest saw it.
struct Combination {
    int length;
    std::string algorithm;
    bool prepared;  // initData returned true
};

// Walks the combinations of `test` as the framework's data loop does, with `calls` calls of
// the measured function in place of the timing: beginTest, canStart, the listed parameters
// from the input, `adjust`, then canContinue, initData, the calls (only after a successful
// initData), `inspect`, flushData, while the test's result stays below a failure. After every
// flushData it expects the live-block registry empty and every heap block taken since
// initData freed exactly once.
std::vector<Combination> walkTest(tbTest& test, const SuiteView& view, int calls,
                                  const std::function<void(bool prepared)>& inspect,
                                  const std::function<void()>& adjust = {});
