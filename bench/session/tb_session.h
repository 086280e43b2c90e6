// The session: one object runs the whole benchmark program. Its run is a fixed sequence of
// steps (bind the library, build the option table, register the CPU-information test, read
// the command line, set up the library, report the versions, sort the tests, write the
// headers, read the common data, run every selected test, write the footer and the
// end-of-run file, delete the tests). The steps are virtual, so a registered subclass can
// replace any of them.
#pragma once

#include "foundation/tb_list.h"
#include "foundation/tb_stream.h"
#include "foundation/tb_string.h"
#include "session/tb_cmdline.h"
#include "session/tb_conditions.h"
#include "foundation/tb_paths.h"

class tbSession;
class tbTest;

// One option of the table: a key letter, its help line(s), its log text and its effect.
struct tbOption {
    typedef tbString (*InfoFunc)(tbString arg);
    typedef void (*ApplyFunc)(tbString arg, tbSession* session);

    char key;
    bool hidden;
    tbString help;
    InfoFunc info;
    ApplyFunc apply;
    tbString descr;
};

class tbSession : public tbSessionPaths {
public:
    tbSession();
    virtual ~tbSession();
    tbSession(const tbSession&) = delete;
    tbSession& operator=(const tbSession&) = delete;

    virtual void initSession();
    virtual int run(int argc, char** argv);
    virtual void funcTitleToCStream();
    virtual void parmsTitleToCStream();
    virtual void resultTitleToCStream();
    virtual void putTableTitle();
    virtual void putTableTitleLine();
    virtual bool startSession() { return true; }
    virtual void updateOptions();
    virtual bool parseCommandLine(int argc, char** argv);
    virtual void listTests(int mode);
    virtual void hint(char key, bool hide);
    virtual void hint_quick(bool hide);
    virtual void hint_full(bool hide);
    virtual void hint_descr(char key);
    virtual void outputHeader();
    virtual void outputFooter();
    virtual void outputSignal();
    virtual void readCommonData();

    // Run steps.
    bool hintOutput();
    bool enumOutput();
    static bool isExit(int level) { return m_exitLevel >= level; }
    static tbString getExitInfo();
    static bool getNameExit();

    // Option table and command line.
    void initOption(char key, tbString help, tbOption::InfoFunc info, tbOption::ApplyFunc apply, tbString descr,
                    bool hidden);
    tbOption* getOption(char key);
    void applyOption(char key, tbString arg);
    bool readCfgFile(tbString& text, tbString& name);
    void unopenedFile() { m_unopened = true; }

    // Setters of the option handlers.
    void addAskMode(int mask) { m_askMode |= mask; }
    void setBatMode(bool on) { m_batMode = on; }
    void setIniMode(tbString path, bool write)
    {
        m_iniName = path;
        m_iniWrite = write;
    }
    void addLevelMode(OutputLevel mask) { m_levelMode |= mask; }
    void setSglName(tbString name) { m_sglName = genOutPath(name, extSgl); }
    void addCondition(RunCondition* condition);
    void logicCondition(int logic);
    void setEnumMode(int mode) { m_enumMode = mode; }
    void setQuickMode(bool on) { m_quickMode = on; }

    // Common data (the dialogs before the first test).
    void selectTestParameters();
    int beginCommonData();
    void endCommonData();
    int readTimingMethod();
    int readTestParameters();
    int readDataOffset();
    static tbString getEnterTitle(tbString title);

    // Title cells of the results table.
    void tbFuncTitleToCStream();
    void tbParmsTitleToCStream();
    static void lxFuncTitleToCStream();
    static void lxParmsTitleToCStream();

    tbConditions* m_conditions;
    tbList<tbOption*> m_options;
    int m_askMode;
    bool m_batMode;
    int m_levelMode;
    bool m_quickMode;
    int m_enumMode;
    bool m_unopened;
    tbString m_iniName;
    bool m_iniWrite;
    tbString m_optionLog;
    tbString m_sglName;

    static int m_exitLevel;  // 0 none, 1 -e, 2 -h or -?, 3 -v
    static tbCommandList* pCmdList;
    // The exit code a run asks main for: non-zero only when an output or ini file that the
    // command line asked to write could not be opened.
    static int m_exitCode;
};

// The version text of the framework.
extern const char* const TB_version;
// The program's name in the version banner.
extern const char* const TB_programName;

// Session-file state of the -v, -h and -? handlers.
extern bool s_version;
extern char s_hintArg;   // 0 no help, 1 short help, else the first character of the argument
extern bool s_hintHide;  // hidden options stay out of the help

// The entry point's body: runs the registered session (or a plain one), drops the block
// registry and returns the exit code.
int tbMain(int argc, char** argv);
// Writes the test-title and test-result blocks of a running test (the tests call them).
void tbWriteTestTitle(const tbTest* test);
void tbWriteTestResult(const tbTest* test);
