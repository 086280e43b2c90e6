// The session's run: the program's fixed sequence of steps, and the command-line processing
// that decides it.
#include "session/tb_session.h"

#include <cstdio>

#include "foundation/cpu_feature_names.h"
#include "foundation/tb_base.h"
#include "foundation/tb_cstream.h"
#include "foundation/tb_istream.h"
#include "foundation/tb_trace.h"
#include "session/tb_info_tests.h"
#include "session/tb_registry.h"
#include "session/tb_report.h"
#include "session/tb_run_settings.h"
#include "session/tb_test_list.h"

const char* const TB_version = "2.0";
const char* const TB_programName = "Tarvo";

int tbSession::m_exitLevel = 0;
tbCommandList* tbSession::pCmdList = nullptr;
int tbSession::m_exitCode = 0;

bool s_version = false;
char s_hintArg = 0;
bool s_hintHide = true;

// m_conditions starts null and must point to an object before addCondition, logicCondition or the
// test run uses it. An m_enumMode of 100 means no listing, because enumOutput acts only on values
// up to 1.
tbSession::tbSession()
    : m_conditions(nullptr), m_askMode(0), m_batMode(false), m_levelMode(1), m_quickMode(false), m_enumMode(100),
      m_unopened(false), m_iniName(""), m_iniWrite(false), m_optionLog(""), m_sglName("")
{
}

// The option table owns its entries, which initOption allocates.
tbSession::~tbSession()
{
    for (tbList<tbOption*>::iterator it = m_options.begin(); it != m_options.end(); ++it)
        delete *it;
}

tbString tbSession::getExitInfo()
{
    switch (m_exitLevel) {
    case 1: return tbString("ignored because of -e option");
    case 2: return tbString("ignored because of -h option");
    case 3: return tbString("ignored because of -v option");
    default: return tbString("ignored");
    }
}

bool tbSession::getNameExit()
{
    return g_runSettings.nameExit;
}

void tbSession::initOption(char key, tbString help, tbOption::InfoFunc info, tbOption::ApplyFunc apply,
                           tbString descr, bool hidden)
{
    m_options.push_back(new tbOption{key, hidden, help, info, apply, descr});
}

// Linear search in which the first entry with the key wins; an unknown key gives null, which
// callers have to test.
tbOption* tbSession::getOption(char key)
{
    for (tbList<tbOption*>::iterator it = m_options.begin(); it != m_options.end(); ++it)
        if ((*it)->key == key)
            return *it;
    return nullptr;
}

void tbSession::addCondition(RunCondition* condition)
{
    if (condition != nullptr)
        m_conditions->push_back(condition);
}

void tbSession::logicCondition(int logic)
{
    m_conditions->logic = logic;
}

// A true result ends the run before the headers and the tests; it needs the command line to be
// parsed first, since the option handlers set both flags.
bool tbSession::hintOutput()
{
    if (!s_version && s_hintArg == 0)
        return false;
    g_ostrm << MSG_ERROR << TB_programName << " " << TB_version << "\n";
    if (s_hintArg != 0)
        hint(s_hintArg, s_hintHide);
    g_ostrm << MSG_RESTORE_FLUSH;
    return true;
}

bool tbSession::enumOutput()
{
    if (m_enumMode > 1)
        return false;
    listTests(m_enumMode);
    return true;
}

namespace {

// The steps of a run that touch the registry when it is absent (nothing registered yet).
tbTestList& registry()
{
    if (pTestList == nullptr)
        pTestList = new tbTestList;
    return *pTestList;
}

// Calls through qelEnvironment without testing it, so callers check the pointer first.
void integrateLibrary()
{
    qelEnvironment();
    g_ostrm << "\nVaron QEL Core library functions have been integrated into TB\n";
}

bool hasOutput(tbOStream& stream, o_stream* out)
{
    // Compares addresses, so it finds this very stream object and not merely an equal one.
    for (tbOStream::iterator it = stream.begin(); it != stream.end(); ++it)
        if (*it == out)
            return true;
    return false;
}

}  // namespace

int tbSession::run(int argc, char** argv)
{
    g_ostrm << MSG_PERF;
    // The global stream keeps its outputs between runs; without this test a second run would add
    // the console again.
    if (!hasOutput(g_ostrm, &c_out))
        g_ostrm.push_back(&c_out);
    if (qelEnvironment != nullptr)
        integrateLibrary();
    tbBindDefaultHooks();
    g_runSettings.writeTestTitle = tbWriteTestTitle;
    g_runSettings.writeTestResult = tbWriteTestResult;

    initSession();
    // From here on the list exists, either through the registration or through registry(), so the
    // later steps use pTestList directly.
    tbRegTest(new __tbVaronCpuTest(tbString(__FILE__)));
    registry().m_date.start();

    bool result = false;
    // Stays true on each path that runs no tests: a failed command line, a startSession that
    // refuses, help or version output, and the listing. The block after the main branch then stops
    // the clock and reports false.
    bool early = true;
    // The order matters: a failed parse skips both startSession and the help, and startSession can
    // still stop the run before the help is written.
    if (parseCommandLine(argc, argv) && startSession() && !hintOutput()) {
        if (qelEnvironment != nullptr) {
            // The library was already integrated once before the command line was read; CPU setup,
            // thread count and integration run here with the options applied, and the default
            // hooks are bound again after it.
            initStaticCpu();
            setNumThreads();
            integrateLibrary();
            tbBindDefaultHooks();
        }
        if (qelVersionList != nullptr) {
            for (tbList<tbVersionHook>::iterator it = qelVersionList->begin(); it != qelVersionList->end(); ++it) {
                const QelLibraryVersion* v = (*it)();
                tbString text("");
                if (v != nullptr)
                    text << v->nameText << ", " << v->versionText << ", " << v->buildDateText;
                tbRegLibInfo(text);
            }
            g_ostrm << "Varon QEL libraries information has been set into TB\n";
        }
        if (!m_quickMode) {
            c_out << tbString("Sorting functions...");
            c_out.flush();
            pTestList->sortFunc();
            c_out << tbString("\n");
        }
        // Placed after the sort, so that sorting cannot move the CPU test away from the position
        // given here.
        pTestList->startWithCpuTest();
        outputHeader();
        if (!enumOutput()) {
            // An optional callback that runs before the parameter dialogs and the common data.
            if (s_parmFunc != nullptr)
                s_parmFunc();
            selectTestParameters();
            beginCommonData();
            readCommonData();
            endCommonData();
            if (g_pHotList == nullptr)
                g_pHotList = new tbStringList;
            putTableTitle();
            result = pTestList->runTests(*m_conditions);
            pTestList->m_date.stop();
            outputFooter();
            early = false;
        }
    }
    if (early) {
        pTestList->m_date.stop();
        result = false;
    }
    outputSignal();
    g_ostrm.flush();

    // The registry owns the tests. They are deleted only after outputSignal, and the null pointer
    // makes registry() build a new list when another run begins.
    for (tbTestList::iterator it = pTestList->begin(); it != pTestList->end(); ++it) {
        delete *it;
        *it = nullptr;
    }
    delete pTestList;
    pTestList = nullptr;
    // Here 1 means that the tests ran and succeeded, the reverse of a process exit code; tbMain
    // takes its code from m_exitCode instead.
    return result ? 1 : 0;
}

// Tries the program's title plus .cfg in the current directory, then the same name behind the
// program's directory. On return, name holds the last path tried.
bool tbSession::readCfgFile(tbString& text, tbString& name)
{
    name = m_exePath.getFileTitle() + tbString(".cfg");
    FILE* f = std::fopen(name.c_str(), "r");
    if (f == nullptr) {
        name = m_exePath.getFileDir() + name;
        f = std::fopen(name.c_str(), "r");
        if (f == nullptr)
            return false;
    }
    char line[1024] = {0};
    // Only the first line counts, up to 1023 characters. An empty file gives an empty text but
    // still returns true, so the built-in command line is not consulted.
    if (std::fgets(line, sizeof line, f) == nullptr)
        line[0] = '\0';
    std::fclose(f);
    text = line;
    return true;
}

// Resets the option state first, so nothing carries over from an earlier run. Options come from
// one source: the arguments if there are any, else the configuration file, else pCmdLine.
bool tbSession::parseCommandLine(int argc, char** argv)
{
    m_exePath = argc > 0 ? argv[0] : "";
    m_batMode = false;
    m_askMode = 0;
    m_quickMode = false;
    m_enumMode = 100;
    g_runSettings.nameMode = 0;
    g_runSettings.nameExit = false;
    m_unopened = false;
    m_iniName = "";
    m_optionLog = "Command line options: ";

    // The list lives until the next run (the -q and -Q handlers read it).
    delete pCmdList;
    pCmdList = new tbCommandList;
    if (argc >= 2) {
        // Skips the program name: with argc 3, the two entries from argv[1] on are passed.
        pCmdList->setArgs(argc - 1, argv + 1);
        m_optionLog << "\n";
    } else {
        tbString text, name;
        if (readCfgFile(text, name)) {
            pCmdList->setArgs(text.c_str());
            m_optionLog << "read from " << name << " file" << "\n";
        } else if (pCmdLine != nullptr) {
            pCmdList->setArgs(pCmdLine->c_str());
            m_optionLog << "set by _FORCE_CMDLINE preprocessor definition" << "\n";
        } else {
            m_optionLog = "";
        }
    }

    // One level is chosen by priority: help beats listing, which beats version, so -e together
    // with -h gives 2. It is set before the handlers run, so they can ask isExit wherever their
    // option stands.
    if (pCmdList->isKey('?') || pCmdList->isKey('h'))
        m_exitLevel = 2;
    else if (pCmdList->isKey('e'))
        m_exitLevel = 1;
    else if (pCmdList->isKey('v'))
        m_exitLevel = 3;
    else
        m_exitLevel = 0;

    // The directories and the default name are taken ahead of the other options, so their place on
    // the line does not matter to handlers that build paths. dir is emptied before each lookup to
    // keep one key's value out of the next.
    tbString dir("");
    pCmdList->getArg('p', dir);
    setInDir(dir);
    dir = "";
    pCmdList->getArg('l', dir);
    setOutDir(dir);
    dir = "";
    pCmdList->getArg('n', dir);
    setDefName(dir);

    g_ostrm.setOutLevel(MSG_ERROR | MSG_WARNING | MSG_PERF);

    // Replaces each -@ entry by the options of its file, at the same place. The walk resumes
    // behind the inserted entries: for -a -@f -b it goes on at -b, whatever f contained.
    for (tbCommandList::iterator it = pCmdList->begin(); it != pCmdList->end();) {
        if (it->key != '@') {
            ++it;
            continue;
        }
        // Copied before the erase, which destroys the entry that holds the argument.
        const tbString name = it->arg;
        it = pCmdList->erase(it);
        if (!pCmdList->insertFromFile(name, it))
            unopenedFile();
    }

    for (tbCommandList::iterator it = pCmdList->begin(); it != pCmdList->end(); ++it)
        applyOption(it->key, it->arg);

    // The log is collected while the handlers run and written once afterwards, so an output added
    // by a handler receives it too.
    g_ostrm << m_optionLog;
    m_optionLog = "";

    if (m_unopened) {
        g_ostrm << "FATAL FAIL: can't open output file for writing" << "\n";
        m_exitCode = 1;
        return false;
    }
    // With a name given, setIniFile is called in both modes, but its failure is fatal only for
    // writing; an ini file that cannot be opened for reading does not stop the run.
    if (!m_iniName.empty() && !g_istrm.setIniFile(m_iniName, m_iniWrite) && m_iniWrite) {
        g_ostrm << "FATAL FAIL: can't open ini-file for writing" << "\n";
        m_exitCode = 1;
        return false;
    }
    updateOptions();
    return true;
}

// Logs the option as typed, so key q with argument + opens the log line "-q+: ". A table entry
// with neither info nor apply is treated like an unknown key.
void tbSession::applyOption(char key, tbString arg)
{
    m_optionLog << "-" << key << arg << ": ";
    tbOption* option = getOption(key);
    if (option == nullptr || (option->info == nullptr && option->apply == nullptr)) {
        // Also an -@ key that came from inside an option file: files are not nested.
        m_optionLog << "ignored: incorrect option key" << "\n";
        return;
    }
    // The info text is made before apply runs, so it cannot depend on the option's own effect.
    if (option->info != nullptr)
        m_optionLog << option->info(arg);
    m_optionLog << "\n";
    if (option->apply != nullptr)
        option->apply(arg, this);
}

void tbSession::updateOptions()
{
    // A tab in the description of -T marks where the CPU list goes: "x\ty" becomes x, the list, y.
    // Without a tab the list is appended.
    tbOption* t = getOption('T');
    if (t != nullptr) {
        const int tab = t->descr.find("\t");
        if (tab == tbString::npos)
            t->descr << tbCpuFeatures::optimizedList();
        else
            t->descr = t->descr.substr(0, tab) + tbCpuFeatures::optimizedList() + t->descr.substr(tab + 1);
    }
    // Batch mode overrides any ask bits. Otherwise no bits become 3, while a mask chosen by
    // options, such as 1, is kept.
    if (m_batMode)
        m_askMode = 0;
    else if (m_askMode == 0)
        m_askMode = 3;
}

int tbMain(int argc, char** argv)
{
    g_trace.traceIn("main");
    if (pSession == nullptr)
        pSession = new tbSession;
    // The result is dropped on purpose of the exit code: failed tests alone leave m_exitCode
    // unchanged.
    pSession->run(argc, argv);
    tbFreeAll();
    g_trace.traceOut("main");
    return tbSession::m_exitCode;
}
