/*
 * Runs benchmark sessions inside the test process and clears away what they leave in global state.
 * The wrapped system calls answer with constants, so that reports can be compared with golden
 * files. runSession carries out a whole session and closes its streams, while parse stops after
 * the command line and leaves the session open to inspection. Both drop the previous session
 * first, but most other globals are put back only by TearDown, so a test with several parses calls
 * TearDown and then SetUp between them.
 */
#include "session_fixture.h"

#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "foundation/cpu_ticker.h"
#include "foundation/fp_control.h"
#include "foundation/tb_cstream.h"
#include "foundation/tb_istream.h"
#include "session/tb_clock.h"
#include "session/tb_registry.h"
#include "session/tb_report.h"
#include "session/tb_run_settings.h"
#include "session/tb_test.h"
#include "session/tb_test_list.h"
#include "session/tb_tool.h"

// Nothing here advances the clock, so two readings in a run are equal unless a test assigns a new
// value.
time_t fixed::now = 1700000000;

extern "C" {
// The linker's --wrap option sends calls of sysconf to __wrap_sysconf and resolves this name to
// the system's own function. C linkage is needed for the names to match.
long __real_sysconf(int name);

time_t __wrap_time(time_t* t)
{
    if (t)
        *t = fixed::now;
    return fixed::now;
}

// strncpy fills the rest of the buffer with zeros; the name has 11 characters, so it is terminated
// when len is 12 or more.
int __wrap_gethostname(char* name, size_t len)
{
    std::strncpy(name, "golden-host", len);
    return 0;
}

int __wrap_uname(struct utsname* u)
{
    // Fields that are not set below, such as the node name, read as empty strings.
    std::memset(u, 0, sizeof *u);
    std::strcpy(u->sysname, "Linux");
    std::strcpy(u->release, "6.1.0");
    std::strcpy(u->machine, "i686");
    return 0;
}

// Only the count of online processors is fixed; other queries get the real answer, since the
// process still depends on them.
long __wrap_sysconf(int name)
{
    return name == _SC_NPROCESSORS_ONLN ? 4 : __real_sysconf(name);
}
}

bool fileExists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The process id keeps test programs running side by side apart, as in /tmp/qel_session_123_cfg.
// Within one process the same name gives the same folder, emptied again.
std::string freshDir(const std::string& name)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp ? tmp : "/tmp") + "/qel_session_" + std::to_string(getpid()) + "_" + name;
    std::string cmd = "rm -rf '" + dir + "' && mkdir -p '" + dir + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return dir;
}

void expectGolden(const std::string& name, const std::string& text)
{
    const std::string path = std::string(QEL_GOLDEN_DIR) + "/" + name;
    // The variable only has to exist, whatever its value; the text is then written and not
    // compared.
    if (std::getenv("QEL_UPDATE_GOLDEN")) {
        std::ofstream(path, std::ios::binary) << text;
        return;
    }
    EXPECT_TRUE(fileExists(path)) << path;
    EXPECT_EQ(text, readFile(path)) << "golden " << name;
}

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text ends: "a" to "aa" turns "aba" into "aabaa". from must not be empty, as an empty string
    // is found at every position.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

namespace {

// Has to run before g_ostrm.close(), so that close no longer finds c_out in the list.
void detachStdout()
{
    for (tbOStream::iterator it = g_ostrm.begin(); it != g_ostrm.end(); ++it) {
        if (*it == &c_out) {
            // Erasing can invalidate the iterator, so the loop is left at once.
            g_ostrm.erase(it);
            return;
        }
    }
}

}  // namespace

void SessionTest::SetUp()
{
    tbCpuTicker::m_freqMHz = 2666;
    m_console = new ConsoleCapture(MSG_ERROR);
}

void SessionTest::TearDown()
{
    delete m_console;
    m_console = nullptr;
    detachStdout();
    g_ostrm.close();
    g_cstrm.close();
    g_qstrm.close();
    g_ustrm.close();
    g_istrm.deleteIStream();
    g_istrm.deleteIniFile();
    g_ostrm.m_levelStack.clear();
    g_ostrm.m_msgLevel = MSG_ERROR;
    g_ostrm.setOutLevel(MSG_ERROR);
    dropSession();
    if (pTestList != nullptr) {
        for (tbTestList::iterator it = pTestList->begin(); it != pTestList->end(); ++it)
            delete *it;
        delete pTestList;
        pTestList = nullptr;
    }
    delete g_pHotList;
    g_pHotList = nullptr;
    delete g_pLibInfoList;
    g_pLibInfoList = nullptr;
    tbUnbindHooks();
    qelEnvironment = nullptr;
    initTimingMethod = nullptr;
    delete pCmdLine;
    pCmdLine = nullptr;
    g_runSettings = tbRunSettings{0, false, nullptr, nullptr};
    s_version = false;
    s_hintArg = 0;
    s_hintHide = true;
    s_cpuFeature = 0;
    s_numThreads = 0;
    tbSession::m_exitLevel = 0;
    tbSession::m_exitCode = 0;
    tbTest::m_hot = 0;
    tbTest::m_cache = false;
    tbTest::m_pressing = false;
    tbTestList::m_startFunc = "";
    tbTool::m_numMilliseconds = 100;
    tbTool::m_minNumLoops = 8;
    tbTool::m_priority = 0;
    ts87Base::Exception = 0x3B;
    tsSSXBase::Exception = 0x1F80;
    is_W_flagUsed = false;
    // A new object resets the ordinary members, such as m_setAndUse; the static ones are not part
    // of it and are set by the lines above.
    g_tool = tbTool();
    tbSession::m_inDir = tbSession::m_outDir = tbSession::m_defName = tbSession::m_exePath = "";
}

// The conditions are reached through the session, so they go first. The pointer is cleared at the
// end, which lets TearDown, parse and runSession call this whether or not a session exists.
void SessionTest::dropSession()
{
    if (m_session == nullptr)
        return;
    if (m_session->m_conditions != nullptr) {
        for (tbConditions::iterator it = m_session->m_conditions->begin(); it != m_session->m_conditions->end(); ++it)
            delete *it;
        delete m_session->m_conditions;
    }
    delete m_session;
    m_session = nullptr;
}

namespace {

// The pointers lead into the strings of args, which must outlive the result and stay unchanged in
// length. The closing null is what main's argv has too and is not part of the argument count.
std::vector<char*> argvOf(std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    return argv;
}

}  // namespace

int SessionTest::runSession(const std::vector<std::string>& args)
{
    std::vector<std::string> copy = args;
    std::vector<char*> argv = argvOf(copy);
    dropSession();
    m_session = new tbSession;
    // The code is static, so one left by an earlier run would be returned for this one.
    tbSession::m_exitCode = 0;
    m_session->run((int)copy.size(), argv.data());
    detachStdout();
    g_ostrm.close();
    g_cstrm.close();
    g_qstrm.close();
    g_ustrm.close();
    return tbSession::m_exitCode;
}

namespace {

QelStatusCode boundInit()
{
    return qelStsNoErr;
}

}  // namespace

bool SessionTest::parse(const std::vector<std::string>& args, bool libraryBound)
{
    std::vector<std::string> copy = args;
    std::vector<char*> argv = argvOf(copy);
    // Comes before initSession, because the option table holds -T and -N only when a library is
    // bound.
    if (libraryBound)
        qel_Init = boundInit;
    tbBindDefaultHooks();
    dropSession();
    m_session = new tbSession;
    m_session->initSession();
    return m_session->parseCommandLine((int)copy.size(), argv.data());
}
