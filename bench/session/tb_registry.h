// What the benchmark learns before main runs: the static initialiser of every benchmark source
// registers its tests and the hooks that bind the library through these functions. Each
// returns 1, so that it can initialise a file-level int. This file also holds the library
// hooks: the function pointers through which the framework reaches the library's set-up
// functions, with defaults that stand in while no library is bound.
#pragma once

#include <stdint.h>

#include "foundation/tb_list.h"
#include "foundation/tb_string.h"
#include "qelcp/core.h"

class tbTest;
class tbTestList;
class tbParameter;
class tbSession;
class tbTool;

typedef void (*tbEnvironmentHook)();
typedef const QelLibraryVersion* (*tbVersionHook)();

int tbRegTest(tbTest* test);
int tbRegQelEnvironment(tbEnvironmentHook hook);
int tbRegQelVersion(tbVersionHook hook);
int tbRegHotFunction(tbString name);
int tbRegParm(tbParameter& parm);
int tbRegParmFunc(void (*fn)());
int tbRegCmdLine(tbString text);
int tbRegTimingMethod(void (*fn)(tbTool&));
int tbRegQKeys();
int tbRegSession(tbSession* session);

// The registration statics; null or empty until something is registered.
extern tbTestList* pTestList;
extern tbSession* pSession;
extern tbEnvironmentHook qelEnvironment;
extern tbList<tbVersionHook>* qelVersionList;
extern tbList<tbParameter*>* g_pParmList;
extern void (*s_parmFunc)();
extern tbString* pCmdLine;
extern void (*initTimingMethod)(tbTool&);
extern bool qKeys;

// The library hooks (null until bound; tbBindDefaultHooks gives the still-null ones their
// defaults). -2 (qelStsErr) from qel_Init is the sign that no library is bound.
extern QelStatusCode (*qel_GetCpuFeatures)(uint64_t* mask);
extern uint64_t (*qel_GetEnabledCpuFeatures)();
extern QelStatusCode (*qel_GetMaxCacheSizeB)(int* bytes);
extern const char* (*qel_GetStatusString)(QelStatusCode status);
extern QelStatusCode (*qel_Init)();
extern QelStatusCode (*qel_SetCpuFeatures)(uint64_t mask);
extern QelStatusCode (*qel_SetNumThreads)(int n);
extern QelStatusCode (*qel_GetNumThreads)(int* n);

void tbBindDefaultHooks();
// Back to the load-time state: every hook null (tests).
void tbUnbindHooks();

// CPU and thread set-up after the command line (-T, -N); nothing without an environment hook.
extern uint64_t s_cpuFeature;
extern int s_numThreads;
void initStaticCpu();
void setNumThreads();
