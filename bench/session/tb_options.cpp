// The option table: one info function (the option-log text) and one apply function (the
// effect) per key letter, and the table that initSession builds from them.
#include <cstdlib>

#include "foundation/cpu_feature_names.h"
#include "foundation/fp_control.h"
#include "foundation/tb_cstream.h"
#include "foundation/tb_istream.h"
#include "session/tb_registry.h"
#include "session/tb_run_settings.h"
#include "session/tb_session.h"
#include "session/tb_test.h"
#include "session/tb_test_list.h"
#include "session/tb_tool.h"

namespace {

// The numeric reading of the options: decimal, or hexadecimal after "0x"/"0X", up to the
// first character that does not fit; no number counts as 0.
int argNumber(const tbString& arg)
{
    // "0x1F" skips the prefix and gives 31, "12ms" gives 12 and "abc" gives 0. Base 10 is fixed
    // for the rest, so "010" is 10 and not octal.
    const char* s = arg.c_str();
    const bool hex = s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
    return (int)std::strtol(hex ? s + 2 : s, nullptr, hex ? 16 : 10);
}

// The options that take a count of at least 1: their log and the setting they change.
tbString countInfo(const tbString& arg, const char* ignored, const char* before, const char* after)
{
    // The same test as in applyCount, so the log says "ignored" exactly when the setting is left
    // alone.
    return argNumber(arg) < 1 ? tbString(ignored) : tbString(before) + arg + after;
}
void applyCount(const tbString& arg, int& setting)
{
    // A count below 1, which includes text without a number, keeps the setting's present value.
    if (argNumber(arg) >= 1)
        setting = argNumber(arg);
}

// The info text of an option, or the exit text when the exit level makes it pointless.
tbString unlessExit(int level, const tbString& text)
{
    return tbSession::isExit(level) ? tbSession::getExitInfo() : text;
}
// Levels handed to isExit: HELP_OR_VERSION stands for runs that end before output is written, ANY
// also for runs that write something but start no test.
enum { ANY = 1, HELP_OR_VERSION = 2 };

// Whether the run ends before anything is written (-h, -?, -v): the output files of options
// that are then pointless are neither created nor truncated. An -e run writes its report
// title to every output file.
bool runEndsEarly()
{
    return tbSession::isExit(HELP_OR_VERSION);
}
// The ini file, which the tests would write, is neither read nor written when none runs.
bool noTestRuns()
{
    return tbSession::isExit(ANY);
}

// T, P and M set bits 1, 2 and 4; other characters are passed over. "TM" gives 5. With no known
// letter, as with an empty argument, the result is 15, which is the only way to get bit 8.
int askMask(const tbString& arg)
{
    int mask = 0;
    for (int i = 0; i < arg.length(); ++i) {
        if (arg[i] == 'T')
            mask |= 1;
        else if (arg[i] == 'P')
            mask |= 2;
        else if (arg[i] == 'M')
            mask |= 4;
    }
    return mask == 0 ? 15 : mask;
}

// Combines the levels of all the letters. L_info takes a result of 0 as an argument without a
// valid level.
int levelMask(const tbString& arg)
{
    int mask = 0;
    for (int i = 0; i < arg.length(); ++i)
        mask |= tbOutputLevelOfLetter(arg[i]);
    return mask;
}

// A file that cannot be opened is reported to the session and does not stop the remaining options
// from being applied.
void addFile(tbOutputs& stream, const tbString& path, bool append, tbSession* session)
{
    if (!stream.addStream(path, append))
        session->unopenedFile();
}

// ---- console input, files and output ----

tbString B_info(tbString) { return unlessExit(ANY, "batch mode"); }
void B_apply(tbString, tbSession* s) { s->setBatMode(true); }

tbString A_info(tbString arg)
{
    // Indexed by the bits of askMask, so the order must follow its values 1, 2, 4 and 8.
    static const char* const pieces[] = {", timing method", ", common parameters", ", data misalignment",
                                         ", each test parameters"};
    const int mask = askMask(arg);
    tbString joined("");
    for (int bit = 0; bit < 4; ++bit)
        if (mask & (1 << bit))
            joined << pieces[bit];
    // Each piece begins with a comma, and substr(1) drops the first one. Mask 5 reads "ask timing
    // method, data misalignment from console".
    return unlessExit(ANY, tbString("ask") + joined.substr(1) + tbString(" from console"));
}
void A_apply(tbString arg, tbSession* s) { s->addAskMode(askMask(arg)); }

tbString d_info(tbString arg)
{
    if (arg.empty())
        return unlessExit(ANY, "ignored: empty data argument");
    // The argument needs the form name=value. Without "=" the name counts as empty and the option
    // is logged as ignored; an empty value after "=" is accepted.
    const int eq = arg.find("=");
    tbString name = eq == tbString::npos ? tbString("") : arg.substr(0, eq);
    name.trim();
    if (name.empty())
        return unlessExit(ANY, "ignored: incorrect data format");
    return unlessExit(ANY, tbString("set TB parameter ") + arg);
}
// Passes the argument on as typed; the checks in d_info shape only the log.
void d_apply(tbString arg, tbSession*) { g_istrm.m_dataList.set(arg); }

// Log and effect build the path by the same genInPath call, so the name shown is the name used.
// The other file options keep to this as well, and a change to one side must be made in both.
tbString i_info(tbString arg) { return unlessExit(ANY, tbString("read from ") + tbSession::genInPath(arg, extIni)); }
// The last argument of setIniMode is what separates the two ini options: false here, true for -I,
// which writes the parameters and exits.
void i_apply(tbString arg, tbSession* s)
{
    if (!noTestRuns())
        s->setIniMode(tbSession::genInPath(arg, extIni), false);
}

tbString I_info(tbString arg)
{
    return unlessExit(ANY, tbString("write TB parameters to ") + tbSession::genInPath(arg, extIni) + " and exit");
}
void I_apply(tbString arg, tbSession* s)
{
    if (!noTestRuns())
        s->setIniMode(tbSession::genInPath(arg, extIni), true);
}

tbString P_info(tbString) { return unlessExit(ANY, "read tested function names from ini-file if any"); }
void P_apply(tbString, tbSession*) { tbTest::m_pressing = true; }

tbString o_info(tbString arg)
{
    return unlessExit(HELP_OR_VERSION, tbString("write console output to ") + tbSession::genOutPath(arg, extOut));
}
// The `false` given to addFile starts a new file, where -O passes `true` to append. The lowercase
// and uppercase forms of -r and -u differ in the same way.
void o_apply(tbString arg, tbSession* s)
{
    if (!runEndsEarly())
        addFile(g_ostrm, tbSession::genOutPath(arg, extOut), false, s);
}
tbString O_info(tbString arg) { return tbString("add console output to ") + tbSession::genOutPath(arg, extOut); }
// Has no runEndsEarly check, unlike the other output options: the file is opened for appending
// even when the run only prints help, and O_info accordingly always names it.
void O_apply(tbString arg, tbSession* s) { addFile(g_ostrm, tbSession::genOutPath(arg, extOut), true, s); }

tbString L_info(tbString arg)
{
    // Indexed by the bits of levelMask, bit 0 being "fails".
    static const char* const names[] = {"fails", ",notes", ",performance results", ",measurement process",
                                        ",tracing info", ",memory info", ",data info"};
    const int mask = levelMask(arg);
    // No letter gave a level, so the option is logged as ignored.
    if (mask == 0)
        return unlessExit(ANY, "ignored: incorrect level of console output");
    tbString text("write ");
    for (int bit = 0; bit < 7; ++bit)
        if (mask & (1 << bit))
            text << names[bit];
    return unlessExit(ANY, text + " to console");
}
void L_apply(tbString arg, tbSession* s) { s->addLevelMode(levelMask(arg)); }

tbString r_info(tbString arg)
{
    return unlessExit(HELP_OR_VERSION,
                      tbString("write performance result table to ") + tbSession::genOutPath(arg, extCsv));
}
void r_apply(tbString arg, tbSession* s)
{
    if (!runEndsEarly())
        addFile(g_cstrm, tbSession::genOutPath(arg, extCsv), false, s);
}
tbString R_info(tbString arg)
{
    return unlessExit(HELP_OR_VERSION,
                      tbString("add performance result table to ") + tbSession::genOutPath(arg, extCsv));
}
// Appending would not truncate an old table but could create an empty one, so the check is needed
// here too.
void R_apply(tbString arg, tbSession* s)
{
    if (!runEndsEarly())
        addFile(g_cstrm, tbSession::genOutPath(arg, extCsv), true, s);
}

tbString q_info(tbString arg)
{
    if (arg[0] == '+') {
        // Asks the command line instead of looking for an open table stream, so -r or -R may stand
        // before or after -q.
        const bool tables = tbSession::pCmdList->isKey('r') || tbSession::pCmdList->isKey('R');
        return unlessExit(ANY, tables ? "add function parameter name lines to csv files defined by -r & -R keys"
                                      : "ignored because -r or -R options are not present in command line");
    }
    return unlessExit(ANY, tbString("write function parameter name lines to ") + tbSession::genOutPath(arg, extName));
}
// nameMode is a pair of bits: 1 puts the name lines into the csv tables, 2 writes them to a file
// of their own. They are combined with |=, so two -q options can ask for both.
void q_apply(tbString arg, tbSession* s)
{
    if (arg[0] == '+') {
        g_runSettings.nameMode |= 1;
        return;
    }
    // Set even when the run ends early and the file below is not opened.
    g_runSettings.nameMode |= 2;
    if (!runEndsEarly())
        addFile(g_qstrm, tbSession::genOutPath(arg, extName), false, s);
}

tbString Q_info(tbString)
{
    return unlessExit(ANY, tbSession::pCmdList->isKey('q')
                               ? "exit after function parameter name table creation and don't run tests"
                               : "ignored because -q option is not present in command line");
}
// Makes the same check as Q_info: without -q nothing would be written before the exit, so the
// option has no effect.
void Q_apply(tbString, tbSession*)
{
    if (tbSession::pCmdList->isKey('q'))
        g_runSettings.nameExit = true;
}

tbString u_info(tbString arg)
{
    return unlessExit(ANY, tbString("write summary table to ") + tbSession::genOutPath(arg, extSum));
}
// The log is replaced for every exit level, but the file is left out only for help and version
// runs; an -e run still opens it for its title.
void u_apply(tbString arg, tbSession* s)
{
    if (!runEndsEarly())
        addFile(g_ustrm, tbSession::genOutPath(arg, extSum), false, s);
}
tbString U_info(tbString arg)
{
    return unlessExit(ANY, tbString("add summary table to ") + tbSession::genOutPath(arg, extSum));
}
void U_apply(tbString arg, tbSession* s)
{
    if (!runEndsEarly())
        addFile(g_ustrm, tbSession::genOutPath(arg, extSum), true, s);
}

tbString g_info(tbString arg)
{
    return tbString("create file ") + tbSession::genOutPath(arg, extSgl) + " at the end of TB work";
}
// Only the bare name is stored now, because the file is created at the end of the work; g_info
// shows the path it resolves to.
void g_apply(tbString arg, tbSession* s) { s->setSglName(arg); }

// An empty name is logged as ignored. The text ignores the exit level, since the directory is
// settled before any option is applied.
tbString p_info(tbString arg)
{
    return arg.empty() ? tbString("ignored: empty directory name")
                       : tbString("open test data files & ini-file in ") + tbSession::genDirName(arg);
}
tbString l_info(tbString arg)
{
    return arg.empty() ? tbString("ignored: empty directory name")
                       : tbString("open output files in ") + tbSession::genDirName(arg);
}
// With the argument "run" the log reads "run.<proper-ext>": each kind of file adds its own
// extension to the common name.
tbString n_info(tbString arg)
{
    return arg.empty() ? tbString("ignored: empty default name")
                       : tbString("name ini-file and output files as ") + arg + ".<proper-ext>";
}
// -p, -l and -n took effect before any key was applied.
void settled_apply(tbString, tbSession*) {}

// ---- selection ----

tbString selection_info(char option, const tbString& arg) { return unlessExit(ANY, tbConditionLog(option, arg)); }
// The three selection options differ only in the letter passed on. It must be the same in the info
// and apply functions, or the log would describe another condition than the one added.
tbString f_info(tbString arg) { return selection_info('f', arg); }
tbString t_info(tbString arg) { return selection_info('t', arg); }
tbString m_info(tbString arg) { return selection_info('m', arg); }
void f_apply(tbString arg, tbSession* s) { s->addCondition(tbMakeCondition('f', arg)); }
void t_apply(tbString arg, tbSession* s) { s->addCondition(tbMakeCondition('t', arg)); }
void m_apply(tbString arg, tbSession* s) { s->addCondition(tbMakeCondition('m', arg)); }
// Log and effect both go through tbLogicOfArgument, so they cannot disagree on how the argument is
// read.
tbString k_info(tbString arg) { return unlessExit(ANY, tbLogicLog(tbLogicOfArgument(arg))); }
void k_apply(tbString arg, tbSession* s) { s->logicCondition(tbLogicOfArgument(arg)); }

// ---- run, measurement and exit ----

tbString F_info(tbString arg) { return unlessExit(ANY, tbString("start testing from ") + arg + " function"); }
void F_apply(tbString arg, tbSession*) { tbTestList::m_startFunc = arg; }

// Looks only at the first character and is case-sensitive: "High" gives 1, "high" gives 0. Zero
// means not recognised.
int priorityOf(const tbString& arg)
{
    return arg[0] == 'H' ? 1 : arg[0] == 'N' ? 2 : arg[0] == 'L' ? 3 : 0;
}
tbString Y_info(tbString arg)
{
    // Indexed by the result of priorityOf; the empty slot 0 is never printed because 0 is handled
    // apart.
    static const char* const names[] = {"", "high", "normal", "low"};
    const int p = priorityOf(arg);
    return unlessExit(ANY, p == 0 ? tbString("ignored: incorrect process priority value")
                                  : tbString("set ") + names[p] + " process priority");
}
void Y_apply(tbString arg, tbSession*)
{
    // An unrecognised letter keeps the priority set before.
    if (priorityOf(arg) != 0)
        tbTool::m_priority = priorityOf(arg);
}

tbString H_info(tbString arg)
{
    return unlessExit(HELP_OR_VERSION, arg[0] == 'O' ? "run tests for hot functions only"
                                                     : "add 'Interest' column to table file");
}
// A leading "O" gives 2, hot functions only; anything else, an empty argument included, gives 1,
// which only adds the table column.
void H_apply(tbString arg, tbSession*) { tbTest::m_hot = arg[0] == 'O' ? 2 : 1; }

tbString W_info(tbString) { return tbString("unmask floating-point exceptions"); }
// Records that the option was given and sets a separate exception value for each of the two
// floating-point classes.
void W_apply(tbString, tbSession*)
{
    is_W_flagUsed = true;
    tb87::setExceptionValue(0x20);
    tbSSX::setExceptionValue(0x1000);
}

tbString T_info(tbString arg)
{
    // Zero is the sign of an argument that names no CPU features, so it cannot be asked for as a
    // value.
    if (tbCpuFeatures::cpuFeatures(arg) == 0)
        return tbString("ignored: incorrect CPU features");
    return tbString("call qelcpSetCpuFeatures ( Qel64u ") + arg + " )";
}
// Stores 0 for an argument that T_info logs as ignored.
void T_apply(tbString arg, tbSession*) { s_cpuFeature = tbCpuFeatures::cpuFeatures(arg); }

tbString N_info(tbString arg)
{
    return countInfo(arg, "ignored: incorrect number of threads", "call qelcpSetNumThreads(", ")");
}
// Stores the number as read, without the lower limit that applyCount sets; text without a number
// gives 0.
void N_apply(tbString arg, tbSession*) { s_numThreads = argNumber(arg); }

tbString S_info(tbString) { return unlessExit(ANY, "include to measurement data set & use time"); }
void S_apply(tbString, tbSession*) { g_tool.m_setAndUse = true; }

tbString C_info(tbString)
{
    return unlessExit(ANY, "test data size will be in cache and out of cache if that is supported by test");
}
void C_apply(tbString, tbSession*) { tbTest::m_cache = true; }

tbString s_info(tbString arg)
{
    return unlessExit(HELP_OR_VERSION, arg[0] == '-' ? "don't sort functions" : "sort functions");
}
// Only a leading "-" turns quick mode on, which leaves the functions unsorted; a bare -s turns it
// off.
void s_apply(tbString arg, tbSession* s) { s->setQuickMode(arg[0] == '-'); }

// Compares the whole argument, so "+" gives 1, "-" gives -1 and anything else, such as "+x", gives
// 0.
int enumModeOf(const tbString& arg)
{
    return arg == tbString("+") ? 1 : arg == tbString("-") ? -1 : 0;
}
tbString e_info(tbString arg)
{
    static const char* const texts[] = {"enumerate not applied library functions and exit",
                                        "enumerate tested functions and exit",
                                        "enumerate applied and not applied library functions and exit"};
    // Shifts the modes -1, 0 and 1 to the indexes 0, 1 and 2: "-" selects the functions not
    // applied, "+" the full list.
    const tbString text = texts[enumModeOf(arg) + 1];
    // -e is an exit option itself, so a test for any exit would hide its own text; only level 2
    // replaces it.
    return tbSession::m_exitLevel == 2 ? tbSession::getExitInfo() : text;
}
void e_apply(tbString arg, tbSession* s) { s->setEnumMode(enumModeOf(arg)); }

tbString v_info(tbString) { return tbString("type the version number of the Tarvo and exit"); }
void v_apply(tbString, tbSession*) { s_version = true; }

// Three cases: no argument asks for the short list, the option's own letter for the full one, and
// another letter for the help of that key. "-hr" logs "type extended help for -r key and exit".
tbString helpInfo(const tbString& arg, char self, const char* shortText, const char* fullText)
{
    if (arg.empty())
        return tbString(shortText);
    if (arg[0] == self)
        return tbString(fullText);
    return tbString("type extended help for -") << arg[0] << " key and exit";
}
tbString h_info(tbString arg) { return helpInfo(arg, 'h', "type short help and exit", "type extended help and exit"); }
tbString question_info(tbString arg)
{
    return helpInfo(arg, '?', "type short help with hidden keys and exit",
                    "type extended help with hidden keys and exit");
}
// Only stores the request. The 1 for an empty argument is the value that tbSession::hint takes as
// quick help. -h and -? write the same two variables, so the one applied last decides.
void h_apply(tbString arg, tbSession*)
{
    s_hintHide = true;
    s_hintArg = arg.empty() ? 1 : arg[0];
}
void question_apply(tbString arg, tbSession*)
{
    s_hintHide = false;
    s_hintArg = arg.empty() ? 1 : arg[0];
}

tbString c_info(tbString arg)
{
    return countInfo(arg, "ignored: incorrect number of milliseconds", "set measurement loop to (", ") milliseconds");
}
// Applied through applyCount, so a count below 1 keeps the default loop time.
void c_apply(tbString arg, tbSession*) { applyCount(arg, tbTool::m_numMilliseconds); }
tbString j_info(tbString arg)
{
    return countInfo(arg, "ignored: incorrect number of loops", "set minimun number of measurement loops to (", ")");
}
void j_apply(tbString arg, tbSession*) { applyCount(arg, tbTool::m_minNumLoops); }
tbString J_info(tbString arg)
{
    return countInfo(arg, "ignored: incorrect number of external loops",
                     "set the number of external measurement loops to (", ")");
}
void J_apply(tbString, tbSession*) {}

struct OptionRow {
    char key;
    tbOption::InfoFunc info;
    tbOption::ApplyFunc apply;
    bool hidden;
    // Decides in initSession whether the row becomes an option at all: WITH_Q_KEYS needs qKeys,
    // WITH_LIBRARY needs a library that initialised.
    enum { ALWAYS, WITH_Q_KEYS, WITH_LIBRARY } presence;
};

// Rows are handed to initOption in this order. The '@' row has no info or apply function, so code
// that calls these pointers must allow for null.
const OptionRow optionRows[] = {
    {'B', B_info, B_apply, false, OptionRow::ALWAYS},
    {'A', A_info, A_apply, false, OptionRow::ALWAYS},
    {'d', d_info, d_apply, false, OptionRow::ALWAYS},
    {'i', i_info, i_apply, false, OptionRow::ALWAYS},
    {'I', I_info, I_apply, false, OptionRow::ALWAYS},
    {'P', P_info, P_apply, false, OptionRow::ALWAYS},
    {'o', o_info, o_apply, false, OptionRow::ALWAYS},
    {'O', O_info, O_apply, false, OptionRow::ALWAYS},
    {'L', L_info, L_apply, false, OptionRow::ALWAYS},
    {'J', J_info, J_apply, false, OptionRow::ALWAYS},
    {'r', r_info, r_apply, false, OptionRow::ALWAYS},
    {'R', R_info, R_apply, false, OptionRow::ALWAYS},
    {'q', q_info, q_apply, false, OptionRow::WITH_Q_KEYS},
    {'Q', Q_info, Q_apply, false, OptionRow::WITH_Q_KEYS},
    {'u', u_info, u_apply, false, OptionRow::ALWAYS},
    {'U', U_info, U_apply, false, OptionRow::ALWAYS},
    {'g', g_info, g_apply, false, OptionRow::ALWAYS},
    {'n', n_info, settled_apply, false, OptionRow::ALWAYS},
    {'p', p_info, settled_apply, false, OptionRow::ALWAYS},
    {'l', l_info, settled_apply, false, OptionRow::ALWAYS},
    {'f', f_info, f_apply, false, OptionRow::ALWAYS},
    {'t', t_info, t_apply, false, OptionRow::ALWAYS},
    {'m', m_info, m_apply, false, OptionRow::ALWAYS},
    {'k', k_info, k_apply, false, OptionRow::ALWAYS},
    {'F', F_info, F_apply, false, OptionRow::ALWAYS},
    {'Y', Y_info, Y_apply, false, OptionRow::ALWAYS},
    {'H', H_info, H_apply, false, OptionRow::ALWAYS},
    {'W', W_info, W_apply, false, OptionRow::ALWAYS},
    {'T', T_info, T_apply, false, OptionRow::WITH_LIBRARY},
    {'N', N_info, N_apply, false, OptionRow::WITH_LIBRARY},
    {'S', S_info, S_apply, true, OptionRow::ALWAYS},
    {'C', C_info, C_apply, true, OptionRow::ALWAYS},
    {'s', s_info, s_apply, false, OptionRow::ALWAYS},
    {'e', e_info, e_apply, false, OptionRow::ALWAYS},
    {'v', v_info, v_apply, false, OptionRow::ALWAYS},
    {'@', nullptr, nullptr, false, OptionRow::ALWAYS},
    {'h', h_info, h_apply, false, OptionRow::ALWAYS},
    {'c', c_info, c_apply, false, OptionRow::ALWAYS},
    {'j', j_info, j_apply, false, OptionRow::ALWAYS},
    {'?', question_info, question_apply, false, OptionRow::ALWAYS},
};

struct OptionText {
    char key;
    // Short help text. An empty one makes hint_full skip the key and hint_descr call it
    // deprecated.
    const char* help;
    const char* descr;
};

// Matched to optionRows by key letter, so the two tables need not be in the same order.
const OptionText optionTexts[] = {
#include "session/tb_help_texts.inc"
};

const OptionText& textOf(char key)
{
    for (const OptionText& t : optionTexts)
        if (t.key == key)
            return t;
    // Built once, on the first key without a text, and then shared by later misses. Its key is
    // that of the first miss, so callers may rely only on the two empty strings.
    static const OptionText none = {key, "", ""};
    return none;
}

}  // namespace

void tbSession::initSession()
{
    m_conditions = new tbConditions;
    m_batMode = false;
    m_askMode = 0;
    m_quickMode = false;
    // Lies outside the -1 to 1 that enumModeOf returns, so it can be told apart from every -e
    // setting.
    m_enumMode = 100;
    // Bit 0 alone, which L_info calls "fails", is the console level to begin with.
    m_levelMode = 1;
    // Only qelStsErr counts as failure; with any other status the library's options -T and -N are
    // offered.
    const bool library = qel_Init() != qelStsErr;
    for (const OptionRow& row : optionRows) {
        // A row left out here is never passed to initOption, so its key gets neither help nor
        // effect.
        if ((row.presence == OptionRow::WITH_Q_KEYS && !qKeys) || (row.presence == OptionRow::WITH_LIBRARY && !library))
            continue;
        const OptionText& text = textOf(row.key);
        // Takes the key from the row and not from `text`, whose key may belong to another option
        // when no text was found.
        initOption(row.key, text.help, row.info, row.apply, text.descr, row.hidden);
    }
}
