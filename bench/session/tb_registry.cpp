// Registration of tests, hooks and callbacks before main, and the library hooks with their
// stand-ins for a program without a library.
#include "session/tb_registry.h"

#include <cstdio>

#include "foundation/cpu_support.h"
#include "foundation/status_texts.h"
#include "foundation/tb_stream.h"
#include "session/tb_clock.h"
#include "session/tb_run_settings.h"
#include "session/tb_test_list.h"

// Keeps registered tests, hooks and settings in globals, and uses them to set up the library's CPU
// features and thread count. The list pointers start null and each list is created by its first
// registration, so registering works in whatever order the static initialisers of the source files
// run. tbBindDefaultHooks has to run before initStaticCpu and setNumThreads, because both call the
// qel_ pointers without a null check. Those two do nothing until an environment hook is
// registered.
tbTestList* pTestList = nullptr;
tbSession* pSession = nullptr;
tbEnvironmentHook qelEnvironment = nullptr;
tbList<tbVersionHook>* qelVersionList = nullptr;
tbList<tbParameter*>* g_pParmList = nullptr;
void (*s_parmFunc)() = nullptr;
tbString* pCmdLine = nullptr;
void (*initTimingMethod)(tbTool&) = nullptr;
bool qKeys = true;

QelStatusCode (*qel_GetCpuFeatures)(uint64_t*) = nullptr;
uint64_t (*qel_GetEnabledCpuFeatures)() = nullptr;
QelStatusCode (*qel_GetMaxCacheSizeB)(int*) = nullptr;
const char* (*qel_GetStatusString)(QelStatusCode) = nullptr;
QelStatusCode (*qel_Init)() = nullptr;
QelStatusCode (*qel_SetCpuFeatures)(uint64_t) = nullptr;
QelStatusCode (*qel_SetNumThreads)(int) = nullptr;
QelStatusCode (*qel_GetNumThreads)(int*) = nullptr;

// Zero means that no feature mask was asked for; initStaticCpu then leaves the choice to qel_Init.
uint64_t s_cpuFeature = 0;
// Zero or less keeps the thread count the library already has.
int s_numThreads = 0;

// Tests stay in the order of registration. The list holds the pointer, so the test has to live as
// long as the list is used.
int tbRegTest(tbTest* test)
{
    if (pTestList == nullptr)
        pTestList = new tbTestList;
    pTestList->push_back(test);
    return 1;
}

// There is one slot for this hook: a later registration replaces the earlier one, unlike the
// version hooks below, which add up.
int tbRegQelEnvironment(tbEnvironmentHook hook)
{
    qelEnvironment = hook;
    return 1;
}

int tbRegQelVersion(tbVersionHook hook)
{
    if (qelVersionList == nullptr)
        qelVersionList = new tbList<tbVersionHook>;
    qelVersionList->push_back(hook);
    return 1;
}

int tbRegHotFunction(tbString name)
{
    if (g_pHotList == nullptr)
        g_pHotList = new tbStringList;
    g_pHotList->push_back(name);
    return 1;
}

// Keeps the address of the parameter, so a temporary or local object must not be passed.
int tbRegParm(tbParameter& parm)
{
    if (g_pParmList == nullptr)
        g_pParmList = new tbList<tbParameter*>;
    g_pParmList->push_back(&parm);
    return 1;
}

int tbRegParmFunc(void (*fn)())
{
    s_parmFunc = fn;
    return 1;
}

// Texts add up, each with a blank in front: registering "-a" and then "-b" leaves " -a -b".
int tbRegCmdLine(tbString text)
{
    if (pCmdLine == nullptr)
        pCmdLine = new tbString("");
    *pCmdLine << " " << text;
    return 1;
}

int tbRegTimingMethod(void (*fn)(tbTool&))
{
    initTimingMethod = fn;
    return 1;
}

int tbRegQKeys()
{
    qKeys = true;
    return 1;
}

int tbRegSession(tbSession* session)
{
    pSession = session;
    return 1;
}

namespace {

QelStatusCode s_qelGetCpuFeatures(uint64_t*)
{
    return qelStsErr;
}
uint64_t s_qelGetEnabledCpuFeatures()
{
    return 0;
}
// Only the sign of the status counts here: -2 gives "Fail", 3 gives "Note" and 0 gives "OK".
const char* s_qelGetStatusString(QelStatusCode status)
{
    return status < 0 ? "Fail" : status > 0 ? "Note" : "OK";
}
QelStatusCode s_qelInit()
{
    return qelStsErr;
}
QelStatusCode s_qelSetCpuFeatures(uint64_t)
{
    return qelStsErr;
}
QelStatusCode s_qelSetNumThreads(int)
{
    return qelStsErr;
}
QelStatusCode s_qelGetNumThreads(int*)
{
    return qelStsErr;
}

// Fills a hook only while it is null, so a pointer bound by a library is kept and binding the
// defaults twice changes nothing.
template <class F>
void bindDefault(F& hook, F stand_in)
{
    if (hook == nullptr)
        hook = stand_in;
}

}  // namespace

void tbBindDefaultHooks()
{
    bindDefault(qel_GetCpuFeatures, s_qelGetCpuFeatures);
    bindDefault(qel_GetEnabledCpuFeatures, s_qelGetEnabledCpuFeatures);
    bindDefault(qel_GetMaxCacheSizeB, qelGetMaxCacheSizeB);
    bindDefault(qel_GetStatusString, s_qelGetStatusString);
    bindDefault(qel_Init, s_qelInit);
    bindDefault(qel_SetCpuFeatures, s_qelSetCpuFeatures);
    bindDefault(qel_SetNumThreads, s_qelSetNumThreads);
    bindDefault(qel_GetNumThreads, s_qelGetNumThreads);
    // The clock readers have no library stand-in: without a binding they read RDTSC.
    bindDefault(qel_StartCpuClocks, qelStartTsc);
    bindDefault(qel_StopCpuClocks, qelStopTsc);
}

// After this, tbBindDefaultHooks or a library has to set these pointers again before anything
// calls through them.
void tbUnbindHooks()
{
    qel_GetCpuFeatures = nullptr;
    qel_GetEnabledCpuFeatures = nullptr;
    qel_GetMaxCacheSizeB = nullptr;
    qel_GetStatusString = nullptr;
    qel_Init = nullptr;
    qel_SetCpuFeatures = nullptr;
    qel_SetNumThreads = nullptr;
    qel_GetNumThreads = nullptr;
}

namespace {

// "--QEL FAIL. " or "--QEL NOTE. ", "status = ", the code, ": " and its text.
void writeStatusLine(QelStatusCode st)
{
    g_ostrm << (st < 0 ? "--QEL FAIL. " : "--QEL NOTE. ") << "status = " << (int)st << ": "
            << qel_GetStatusString(st) << "\n";
}

void writeSetStatus(QelStatusCode st)
{
    if (st == qelStsNoErr)
        g_ostrm << "--status = qelStsNoErr\n";
    else
        writeStatusLine(st);
}

}  // namespace

void initStaticCpu()
{
    if (qelEnvironment == nullptr)
        return;
    // Without a mask the library is initialised silently and its status is not reported.
    if (s_cpuFeature == 0) {
        qel_Init();
        return;
    }
    g_ostrm << MSG_ERROR;
    char mask[32];
    // The width of 8 includes the 0x prefix and pads with blanks on the left: a mask of 0xff
    // prints as four blanks and 0xff.
    std::snprintf(mask, sizeof mask, "%#8x", (unsigned)(uint32_t)s_cpuFeature);
    g_ostrm << "\n" << "--calling qelcpSetCpuFeatures( qelCpuFeatures " << "= " << mask << " )\n";
    const QelStatusCode st = qel_SetCpuFeatures(s_cpuFeature);
    writeSetStatus(st);
    // Only a negative status means the mask was refused, and plain initialisation takes its place.
    // A positive status is a note: it is printed and the mask setting stands.
    if (st < 0) {
        g_ostrm << "--calling qelcpInit()\n";
        const QelStatusCode init = qel_Init();
        if (init < 0)
            writeStatusLine(init);
    }
    g_ostrm << MSG_RESTORE;
}

void setNumThreads()
{
    if (qelEnvironment == nullptr)
        return;
    g_ostrm << MSG_ERROR;
    int n = 0;
    qel_GetNumThreads(&n);
    g_ostrm << "\n" << "--calling qelcpGetNumThreads: numThreads = " << n << "\n";
    if (s_numThreads > 0) {
        g_ostrm << "--calling qelcpSetNumThreads( " << s_numThreads << " )\n";
        writeSetStatus(qel_SetNumThreads(s_numThreads));
    }
    g_ostrm << MSG_RESTORE;
}
