// The test of one library function and the binding of the library hooks.
#include "layer/lxtest.h"

#include "foundation/cpu_support.h"
#include "foundation/status_texts.h"
#include "foundation/tb_cstream.h"
#include "foundation/tb_stream.h"
#include "foundation/tb_trace.h"
#include "layer/lxvector.h"
#include "qelcp/core.h"
#include "session/tb_clock.h"

// ---- library hooks ----

void lxSetQelEnvironment()
{
    // The hooks are global function pointers, so this must run before anything calls through them;
    // checkStatus alone tests its hook for null first.
    qel_GetCpuFeatures = qelcpGetCpuFeatures;
    qel_GetEnabledCpuFeatures = qelcpGetEnabledCpuFeatures;
    qel_Init = qelcpInit;
    qel_SetCpuFeatures = qelcpSetCpuFeatures;
    qel_GetMaxCacheSizeB = qelGetMaxCacheSizeB;
    qel_GetStatusString = qelGetStatusString;

    // Extended features (leaf 0x80000001): EDX bit 27 is RDTSCP. The block starts cleared, so
    // a processor without CPUID (nothing written) gets the RDTSC readers.
    uint64_t request = QEL_CPUINFO_REQUEST_TAG;
    // One array serves both ways: the leaf number goes in through element 0 and the register
    // values come back in its place, EDX in element 3.
    uint32_t regs[4] = {0x80000001u, 0, 0, 0};
    qelGetCpuFeatures(&request, regs);
    const bool rdtscp = (regs[3] >> 27) & 1;
    // Start and stop are chosen by the same flag, so a measurement never mixes the two kinds of
    // counter read.
    qel_StartCpuClocks = rdtscp ? qelStartTscp : qelStartTsc;
    qel_StopCpuClocks = rdtscp ? qelStopTscp : qelStopTsc;

    qel_SetNumThreads = qelcpSetNumThreads;
    qel_GetNumThreads = qelcpGetNumThreads;
}

const QelLibraryVersion* lxGetQelVersion_qelcp()
{
    return qelcpGetLibVersion();
}

// ---- lxTest ----

bool lxTest::m_checkErrorsOnly = false;

// The name is kept twice: the base class gets it as plain text, and m_func holds it as an lxFunc
// for the queries below.
lxTest::lxTest(tbFuncCall funcCall, tbFuncInit funcInit, tbFuncLoop funcLoop, tbFuncStat funcStat, tbString funcName,
               tbString srcPath, tbString tag)
    : tbTest(funcCall, funcInit, funcLoop, funcStat, funcName, srcPath, tag), m_func(funcName)
{
}

lxTest::~lxTest() {}

bool lxTest::tobeRun(tbConditions& conditions)
{
    return tbTest::tobeRun(conditions);
}

tbResult lxTest::run()
{
    // Both values are static and shared by all tests. Resetting them before the base run gives
    // each test the same random data whatever ran earlier, and drops an errors-only setting left
    // by the previous test.
    m_checkErrorsOnly = false;
    lxVector::m_seed = VECTOR_SEED_START;
    return tbTest::run();
}

int lxTest::compareFunc(const tbTest* other) const
{
    // The other test is known only as a tbTest, so its name is parsed here instead of reading an
    // m_func it may not have.
    const lxFunc otherFunc(other->m_funcName);
    return m_func.compare(otherFunc);
}

void lxTest::funcToCstrm()
{
    // Three separate items: qelsAdd_16s32f_C3P3R is written as "qelsAdd", "16s32f" and "C3P3R".
    g_cstrm << m_func.prefix() + m_func.baseName() << m_func.typeName() << m_func.descrName();
}

bool lxTest::isFloatFunction()
{
    // The base class must agree as well; the text search also accepts the complex forms, as "32fc"
    // contains "32f".
    return tbTest::isFloatFunction() && (m_func.found("32f") || m_func.found("64f"));
}

tbString lxTest::regInfo()
{
    const tbString text = tbTest::regInfo();
    const int at = text.find("TB_");
    if (at == tbString::npos)
        return text;
    // Only the first "TB_" is replaced; 3 is its length, so the text behind it is kept unchanged.
    return text.substr(0, at) + tbString("LX_") + text.substr(at + 3);
}

tbResult lxTest::checkStatus(int status, tbString name)
{
    // Positive codes are warnings and can be silenced by the flag; negative codes are errors and
    // always go on to be reported.
    if (status == 0 || (status > 0 && m_checkErrorsOnly))
        return TB_RES_OK;
    const bool error = status < 0;
    // Until the session binds the hooks, the benchmark's own table gives the text.
    const char* text = qel_GetStatusString ? qel_GetStatusString(status) : qelGetStatusString(status);
    g_ostrm << (error ? MSG_ERROR : MSG_WARNING) << (error ? "--QEL FAIL. " : "--QEL NOTE. ") << "status = "
            << status;
    if (!name.empty())
        g_ostrm << " in " << name;
    g_ostrm << ": " << text << "\n" << MSG_RESTORE;

    const tbResult r = error ? TB_RES_FUNCFAIL : TB_RES_FUNCWRN;
    const bool quiet = g_ostrm.m_outLevel <= MSG_ERROR;
    // At a low output level, results in the warning range are recorded as OK, so they do not raise
    // the current result. The caller still gets the real r, and failures are recorded in either
    // case.
    raiseCurrent(quiet && r >= TB_RES_ACCURWRN && r <= TB_RES_WRN ? TB_RES_OK : r);
    return r;
}

// ---- memory-block listing ----

int lxTest::printAllMemoryBlocks(tbString caption)
{
    // Returning here skips the walk, so 0 can mean that the output level hides the listing as well
    // as that no block qualified.
    if (!g_ostrm.beginMessage(MSG_DATA))
        return 0;
    g_trace.traceIn("printAllMemoryBlocks");
    printFirstDebugLine(caption);
    int number = 0;
    int size = 0;
    tbObject* owner = nullptr;
    for (void* block = tbMallocFirst(&size, &owner); block != nullptr; block = tbMallocNext(&size, &owner)) {
        // Skipped before counting, which keeps the printed numbers consecutive and the returned
        // count equal to the blocks shown.
        if (owner == nullptr || owner == MEM_OBJECT_IS_SUBOBJECT)
            continue;
        ++number;
        printFirstBlockLine(number, owner, size);
        // Only a vector is read as a vector; any other owner is shown as bytes.
        lxVector* vector = owner == MEM_OBJECT_IS_BUFFER ? nullptr : dynamic_cast<lxVector*>(owner);
        // Null here covers plain buffers, sorted out before the cast because dynamic_cast reads
        // the object's runtime type, and owners of other classes.
        if (vector != nullptr)
            printVectorBlock(vector);
        else
            printByteBlock(block, size);
        printLastBlockLine(number, owner);
    }
    printLastDebugLine(caption);
    // Closes the message opened at the top; the block printers open and close their own messages
    // inside it, so each begin needs its matching end.
    g_ostrm.endMessage();
    g_trace.traceOut("printAllMemoryBlocks");
    return number;
}

void lxTest::printFirstDebugLine(tbString caption)
{
    g_ostrm << MSG_DATA << "======== OBJECTS OUTPUT START === " << caption << " === OBJECTS OUTPUT START ========\n"
            << MSG_RESTORE;
}

void lxTest::printLastDebugLine(tbString caption)
{
    g_ostrm << MSG_DATA << "======== OBJECTS OUTPUT END === " << caption << " === OBJECTS OUTPUT END ========\n"
            << MSG_RESTORE;
}

void lxTest::printFirstBlockLine(int number, tbObject* owner, int size)
{
    if (!g_ostrm.beginMessage(MSG_DATA))
        return;
    tbString info("");
    if (owner != nullptr)
        info = owner->objectInfo();
    else
        info << "MemoryBlock size=" << size;
    g_ostrm << "======== Object " << number << ": " << info << "\n";
    g_ostrm.endMessage();
}

void lxTest::printLastBlockLine(int number, tbObject* owner)
{
    (void)number;
    (void)owner;
    g_ostrm << MSG_DATA << "\n" << MSG_RESTORE;
}

void lxTest::printVectorBlock(lxVector* vector)
{
    // Checked before getString, so the text of a large vector is not built when it would not be
    // shown.
    if (!g_ostrm.beginMessage(MSG_DATA))
        return;
    g_ostrm << vector->getString() << "\n";
    g_ostrm.endMessage();
}

void lxTest::printByteBlock(void* data, int size)
{
    if (!g_ostrm.beginMessage(MSG_DATA))
        return;
    // The formatter is called without a vector object, so it suits a block of any owner; the size
    // is in bytes, as the block walk reports it.
    g_ostrm << lxVector::getByteString(data, size) << "\n";
    g_ostrm.endMessage();
}
