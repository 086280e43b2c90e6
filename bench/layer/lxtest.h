// The test of one library function: a tbTest that knows its function by the library's naming
// scheme (lxFunc), turns library status codes into test results with their console lines,
// restarts the test data before every run and lists the tracked memory blocks at the -L D
// level. Also the two hooks that bind the benchmark to the library.
#pragma once

#include "foundation/tb_base.h"
#include "foundation/tb_string.h"
#include "layer/lxfunc.h"
#include "session/tb_registry.h"
#include "session/tb_test.h"

class lxVector;

// The environment hook: binds the session's hook table to the library's feature, start-up
// and thread functions, the benchmark's own cache size and status texts, and the RDTSCP
// clock readers when the processor has RDTSCP (else the RDTSC ones). Calling it again binds
// the same values.
void lxSetQelEnvironment();
// The version hook: the library's version record, unchanged. Every benchmark source registers
// both hooks at start-up (layer/lxbench.h).
const QelLibraryVersion* lxGetQelVersion_qelcp();

class lxTest : public tbTest {
public:
    // Start value of the test-data generator (lxVector::m_seed) at the start of every test.
    enum { VECTOR_SEED_START = 7 };

    lxTest(tbFuncCall funcCall, tbFuncInit funcInit, tbFuncLoop funcLoop, tbFuncStat funcStat, tbString funcName,
           tbString srcPath, tbString tag);
    ~lxTest() override;

    bool tobeRun(tbConditions& conditions) override;
    tbResult run() override;
    int compareFunc(const tbTest* other) const override;
    void funcToCstrm() override;
    bool isFloatFunction() override;
    int printAllMemoryBlocks(tbString caption) override;
    tbString regInfo() override;

    // The parts of the memory-block listing.
    virtual void printFirstDebugLine(tbString caption);
    virtual void printLastDebugLine(tbString caption);
    virtual void printFirstBlockLine(int number, tbObject* owner, int size);
    virtual void printLastBlockLine(int number, tbObject* owner);
    virtual void printVectorBlock(lxVector* vector);
    virtual void printByteBlock(void* data, int size);

    // A library status as a test result: 0 gives 1 silently; a negative status writes
    // "--QEL FAIL. status = <st> in <name>: <text>" at the error level and gives 9; a positive
    // one writes "--QEL NOTE. ..." at the warning level and gives 5 (1, silently, while
    // m_checkErrorsOnly is set). The running test's current result is raised to the result,
    // a warning only to 1 while the console shows errors only.
    static tbResult checkStatus(int status, tbString name);
    tbResult checkStatus(int status) { return checkStatus(status, m_func); }

    lxFunc m_func;
    static bool m_checkErrorsOnly;  // accept warnings silently; cleared by run
};
