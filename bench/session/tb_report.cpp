// Report blocks and the library-information registry.
#include "session/tb_report.h"

#include <cstdio>
#include <ctime>

#include "foundation/cpu_ticker.h"
#include "foundation/cpuid_query.h"
#include "session/tb_paths.h"
#include "session/tb_result.h"
#include "session/tb_test.h"
#include "session/tb_test_list.h"

// Turns CPU, test and run data into flat lists of strings, which the stream operators then render
// as boxed text, CSV fields or comma-separated lines. The lists carry no structure of their own:
// the constructors push pairs, triples or rows closed by a "\n" element, and the operators step
// through them in the same rhythm, so both sides have to change together. tbReportFormat lays out
// the boxed lines by appending to a string and padding it to fixed columns. The two library lists
// are filled through the registration functions and read when the title and the listing are built.
tbStringList* g_pLibInfoList = nullptr;
tbStringList* g_pLibFuncList = nullptr;

// A text already in the list is refused with false, so several sources may register the same
// library and the title still shows it once.
bool tbRegLibInfo(tbString text)
{
    if (g_pLibInfoList == nullptr)
        g_pLibInfoList = new tbStringList;
    for (tbStringList::iterator it = g_pLibInfoList->begin(); it != g_pLibInfoList->end(); ++it)
        if (*it == text)
            return false;
    g_pLibInfoList->push_back(text);
    return true;
}

// Refuses only empty names; a name registered twice is stored twice and can appear twice in the
// listing.
bool tbRegLibFunc(tbString name)
{
    if (name.empty())
        return false;
    if (g_pLibFuncList == nullptr)
        g_pLibFuncList = new tbStringList;
    g_pLibFuncList->push_back(name);
    return true;
}

tbString tbTimeText(long t)
{
    const time_t value = (time_t)t;
    const char* text = std::ctime(&value);
    tbString s(text ? text : "");
    // ctime ends its text with a newline, which would break a table line, so the text is cut
    // there. A time that ctime can't convert gives an empty string.
    const int lf = s.find("\n");
    return lf == tbString::npos ? s : s.substr(0, lf);
}

// ---- layout ----

tbReportFormat::tbReportFormat(int p0, int p1, int p2, int p3, int p4, int p5, bool boxed) : m_boxed(boxed)
{
    const int p[6] = {p0, p1, p2, p3, p4, p5};
    for (int i = 0; i < 6; ++i)
        m_itemPos[i] = p[i];
}

tbString tbReportFormat::sepLine()
{
    tbString line("+");
    // 77 dashes between two plus signs make 79 characters, so the closing plus sits in column 78,
    // counted from 0, where setEndLine puts the closing bar.
    for (int i = 0; i < 77; ++i)
        line << '-';
    return line << "+\n";
}

// Switches the side bars on for the getLine calls that follow; lastLine switches them off again.
tbString tbReportFormat::firstLine()
{
    m_boxed = true;
    return sepLine();
}

tbString tbReportFormat::lastLine()
{
    m_boxed = false;
    return sepLine();
}

// Counts the characters after the last newline, so that columns are measured within the current
// line: "ab\ncde" gives 6 - 2 - 1 = 3.
int tbReportFormat::getLastLen(const tbString& text)
{
    const int lf = text.rfind("\n");
    return lf == tbString::npos ? text.length() : text.length() - lf - 1;
}

// Pads with blanks up to column pos. False means the line had already reached that column and
// nothing was added, which setItemLeft answers with one separating blank.
bool tbReportFormat::setOffsetLine(tbString& line, int pos)
{
    const int len = getLastLen(line);
    if (len >= pos)
        return false;
    for (int i = len; i < pos; ++i)
        line << ' ';
    return true;
}

void tbReportFormat::setItemLeft(tbString& line, const tbString& text, int pos)
{
    if (!setOffsetLine(line, pos))
        line << ' ';
    line << text;
}

// A position of zero or more is the column where the text starts. A negative one aligns the text
// to the right: with -79, a text of 24 characters starts at 79 - 24 - 1 = 54 and ends in column
// 77, just before the closing bar.
void tbReportFormat::setItem(tbString& line, const tbString& text, int pos)
{
    if (text.empty())
        return;
    if (pos < 0) {
        // A text too long for its right-aligned place is left out altogether; with -79 that begins
        // at 79 characters.
        if (pos + text.length() >= 0)
            return;
        setItemLeft(line, text, -pos - text.length() - 1);
        return;
    }
    setItemLeft(line, text, pos);
}

void tbReportFormat::setStartLine(tbString& line) const
{
    line << (m_boxed ? "|" : " ");
}

void tbReportFormat::setEndLine(tbString& line) const
{
    // A line that has outgrown column 78 is neither cut nor closed with a bar, so long values stay
    // complete.
    if (m_boxed && getLastLen(line) <= 78) {
        setOffsetLine(line, 78);
        line << "|";
    }
    line << "\n";
}

tbString tbReportFormat::getLine(tbString a, tbString b, tbString c, tbString d, tbString e, tbString f)
{
    const tbString* items[6] = {&a, &b, &c, &d, &e, &f};
    tbString line("");
    setStartLine(line);
    // Empty items add nothing, and the items after them still go to their own columns.
    for (int i = 0; i < 6; ++i)
        setItem(line, *items[i], m_itemPos[i]);
    setEndLine(line);
    return line;
}

tbString tbReportFormat::getTimeStr(int seconds)
{
    char text[48];
    // Hours may pass 24, as there is no field for days; 3725 seconds give 01:02:05.
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds % 3600 / 60, seconds % 60);
    return tbString(text);
}

// Splits one piece off the front of text at a blank, for wrapping long values. It returns false
// and changes neither string when text is no longer than pos or has no blank to cut at.
bool tbReportFormat::getPieceItem(tbString& text, tbString& piece, int pos)
{
    if (pos >= text.length())
        return false;
    int cut = tbString::npos;
    for (int i = 0; i < text.length(); ++i) {
        if (text[i] != ' ')
            continue;
        // Remembers the last blank up to pos or, if there is none, the first one after it. For
        // "alpha beta gamma" and pos 8 the blanks are at 5 and 10: the cut stays at 5, piece
        // becomes "alpha" and text "beta gamma". With pos 3 the cut is also 5, since no blank
        // comes earlier.
        if (i <= pos || cut == tbString::npos)
            cut = i;
        if (i > pos)
            break;
    }
    if (cut == tbString::npos)
        return false;
    piece = text.substr(0, cut);
    text = text.substr(cut + 1);
    return true;
}

// ---- report title ----

tbString tbProcessorText()
{
    tbString brand("");
    // Bit 31 of the first register is set in the answer when the processor has extended leaves,
    // which the brand string needs.
    if (CPUID(0x80000000u, 0).getBit(0, 31)) {
        // The brand string is spread over three leaves, each with four registers of four
        // characters, 48 in all. The 17th byte of part stays zero and ends the 16 copied
        // characters.
        for (uint32_t leaf = 0x80000002u; leaf <= 0x80000004u; ++leaf) {
            const CPUID id(leaf, 0);
            char part[17] = {0};
            for (int r = 0; r < 4; ++r)
                for (int b = 0; b < 4; ++b)
                    part[4 * r + b] = (char)id.getByte(r, b);
            brand << part;
        }
    } else {
        brand = "Unknown CPU";
    }
    tbString text = brand + ", ";
    const int n = tbGetNumOfProcessors();
    if (n > 1)
        text << n << "x";
    const int mhz = tbCpuTicker::getFreq();
    // The division is done in floating point, so 2500 MHz becomes 2.5 GHz and not 2.
    if (mhz >= 1000)
        text << mhz / 1000.0 << " GHz";
    else
        text << mhz << " MHz";
    text << ", ";
    const int cache = tbGetMaxCacheSizeB();
    // A size of 0 means unknown and is left out. Otherwise bytes become whole kilobytes: 8388608
    // gives 8192 K.
    if (cache != 0)
        text << "Max cache size " << cache / 1024 << " K";
    return text;
}

// Pushes strict key and value pairs, as forPairs expects. The key "Library" may occur several
// times, once for each registered text.
tbReportTitle::tbReportTitle(const tbTestList& list)
{
    push_back("CPU");
    push_back(tbProcessorText());
    push_back("OS");
    push_back(tbOS().text());
    push_back("Computer");
    push_back(tbHost().name());
    if (g_pLibInfoList != nullptr) {
        for (tbStringList::iterator it = g_pLibInfoList->begin(); it != g_pLibInfoList->end(); ++it) {
            push_back("Library");
            push_back(*it);
        }
    }
    push_back("Start");
    push_back(tbTimeText(list.m_date.m_start));
}

namespace {

// Calls fn(key, value) for each pair of a key-value block.
template <class Fn>
void forPairs(const tbList<tbString>& block, Fn fn)
{
    for (tbList<tbString>::iterator it = block.begin(); it != block.end();) {
        const tbString& key = *it++;
        // A last key without a value is dropped, so the step below never reads past the end.
        if (it == block.end())
            break;
        fn(key, *it++);
    }
}

}  // namespace

tbOStream& operator<<(tbOStream& os, const tbReportTitle& block)
{
    tbReportFormat f(1, 11, 13, -79, -79, -79);
    os << MSG_ERROR << f.firstLine();
    tbString start("");
    bool hasStart = false;
    forPairs(block, [&](const tbString& key, const tbString& value) {
        // The start time is held back here, because it goes on a line of its own, aligned to the
        // right, below the "Test" line.
        if (key == tbString("Start")) {
            start = value;
            hasStart = true;
        } else {
            os << f.getLine(key, ":", value);
        }
    });
    os << f.getLine("Test", ":", "Timing");
    if (hasStart)
        os << f.getLine("", "", "", start);
    os << f.lastLine() << MSG_RESTORE_FLUSH;
    return os;
}

tbCStream& operator<<(tbCStream& cs, const tbReportTitle& block)
{
    // The CSV form keeps the order of the list, one pair to a row, with the start time as an
    // ordinary pair.
    forPairs(block, [&](const tbString& key, const tbString& value) {
        cs << key << value;
        cs.lineOut(0);
    });
    return cs;
}

tbUStream& operator<<(tbUStream& us, const tbReportTitle& block)
{
    forPairs(block, [&](const tbString& key, const tbString& value) { us << key << "," << value << "\n"; });
    us.flush();
    return us;
}

// ---- report end ----

tbReportEnd::tbReportEnd(const tbTestList& list)
{
    // Every result code is counted once: the notes are 2 to 6, the fails 7 to 11.
    const int fail = list.exactCount(TB_RES_ACCURFAIL) + list.exactCount(TB_RES_DATAFAIL) +
                     list.exactCount(TB_RES_FUNCFAIL) + list.exactCount(TB_RES_FAIL);
    const int note = list.exactCount(TB_RES_ACCURWRN) + list.exactCount(TB_RES_DATAWRN) +
                     list.exactCount(TB_RES_FUNCWRN) + list.exactCount(TB_RES_WRN);
    // The dots in front of a key show how deep the count is nested. EXCPTFAIL and BADSTSWRN have
    // rows of their own and are therefore not part of the fail and note sums above.
    const struct {
        const char* key;
        int value;
    } rows[] = {
        {".Number of tests", list.m_total},
        {".Successes      ", list.successes()},
        {".Failures       ", list.failures()},
        {"...Fails        ", list.fails()},
        {".....-FAIL      ", fail},
        {".....-EXCPTFAIL ", list.exactCount(TB_RES_EXCPTFAIL)},
        {"...Notes     ", list.notes()},
        {".....-NOTE   ", note},
        {".....-BADSTSWRN ", list.exactCount(TB_RES_BADSTSWRN)},
        {"...Undefined    ", list.undefined()},
    };
    for (const auto& row : rows) {
        push_back(row.key);
        // The block holds only strings, so the number is formatted by appending it to an empty
        // one.
        push_back(tbString("") << row.value);
    }
    push_back(".Total time     ");
    push_back(tbReportFormat::getTimeStr((int)std::difftime((time_t)list.m_date.m_stop, (time_t)list.m_date.m_start)));
}

tbOStream& operator<<(tbOStream& os, const tbReportEnd& block)
{
    tbReportFormat f(1, 33, 34, -79, -79, -79);
    os << MSG_ERROR << f.firstLine() << f.getLine("TB Summary");
    // Key and value are joined into a single item, so only the first column position of the format
    // is used.
    forPairs(block, [&](const tbString& key, const tbString& value) { os << f.getLine(key + " : " + value); });
    os << f.lastLine() << MSG_RESTORE_FLUSH;
    return os;
}

tbCStream& operator<<(tbCStream& cs, const tbReportEnd& block)
{
    cs << "END_DATA";
    cs.lineOut(0);
    forPairs(block, [&](const tbString& key, const tbString& value) {
        cs << key << value;
        cs.lineOut(0);
    });
    return cs;
}

tbUStream& operator<<(tbUStream& us, const tbReportEnd& block)
{
    // This marker line separates the test rows written earlier from the summary pairs that follow.
    us << "END_DATA" << "\n";
    forPairs(block, [&](const tbString& key, const tbString& value) { us << key << "," << value << "\n"; });
    us.flush();
    return us;
}

// ---- test title and result ----

tbReportTestTitle::tbReportTestTitle(const tbTest* test)
{
    // Rows are groups of three strings: label, value and a note set to the right. The empty string
    // fills the note where a row has none, because the operator below takes three at a time
    // without checking.
    const tbString none("");
    push_back("Function");
    push_back(test->m_funcName);
    push_back(tbTimeText(test->m_date.m_start));
    // The level of g_ostrm at construction decides which rows exist, whatever stream the block is
    // written to later. The function row is there at every level.
    if (g_ostrm.m_outLevel > 1) {
        push_back("Test");
        push_back(test->m_info.name);
        push_back(none);
        push_back("Source");
        push_back(test->m_srcName);
        push_back(none);
        if (!test->m_info.description.empty()) {
            push_back("Description");
            push_back(test->m_info.description);
            push_back(none);
        }
    }
}

tbOStream& operator<<(tbOStream& os, const tbReportTestTitle& block)
{
    tbReportFormat f(1, 12, 14, -79, -79, -79, true);
    const bool boxes = os.m_outLevel > 2;
    if (boxes)
        os << f.firstLine();
    for (tbList<tbString>::iterator it = block.begin(); it != block.end();) {
        const tbString& key = *it++;
        const tbString& value = *it++;
        const tbString& note = *it++;
        os << f.getLine(key, ":", value, note);
        // Up to level 2 only the first row, with function name and start time, is printed, and no
        // separator lines surround it.
        if (!boxes)
            break;
    }
    if (boxes)
        os << f.lastLine();
    os.flush();
    return os;
}

tbUStream& operator<<(tbUStream& us, const tbReportTestTitle& block)
{
    tbList<tbString>::iterator it = block.begin();
    // Steps over the label "Function" to the name behind it, so the function row has to remain the
    // first one.
    ++it;
    const tbString& funcName = *it;
    // Writes the first two fields and no newline: the row stays open until the test result appends
    // the rest. Names that start with "__tb" are classed as Information, all others as Timing.
    us << funcName << "," << (funcName.substr(0, 4) == tbString("__tb") ? "Information" : "Timing") << ",";
    us.flush();
    return us;
}

// With a null test only the row of column names is set, and the other fields stay empty, so such
// an object is meant for the summary stream.
tbReportTestResult::tbReportTestResult(const tbTest* test) : m_label(""), m_funcName(""), m_endTime(""), m_sumRow("")
{
    if (test == nullptr) {
        m_sumRow = "Function,Class,Control87,Status87,ControlSSX,StatusSSX,Test,Time (sec.),SrcName,Result,ExeName";
        return;
    }
    m_label = tbResultLabel(test->m_result);
    m_funcName = test->m_funcName;
    m_endTime = tbTimeText(test->m_date.m_stop);
    // Supplies the last nine of the eleven columns named above; the test title has already written
    // Function and Class. Order and number have to match that header. The control columns hold a
    // fixed "-", and a status column shows "?" when its bad-status flag is set.
    m_sumRow << "-," << (test->m_badStatus87 ? "?" : "-") << "," << "-," << (test->m_badStatusSSX ? "?" : "-") << ","
             << test->m_info.name << "," << (int)std::difftime((time_t)test->m_date.m_stop, (time_t)test->m_date.m_start)
             << "," << test->m_srcName << "," << m_label << "," << tbSessionPaths::m_exePath.getFileName();
}

tbOStream& operator<<(tbOStream& os, const tbReportTestResult& block)
{
    tbReportFormat f(1, 14, -79, -79, -79, -79, true);
    const bool boxes = os.m_outLevel > 2;
    os << MSG_ERROR;
    if (boxes)
        os << f.firstLine();
    // The result line has side bars at every level, even when no separator lines are printed
    // around it.
    f.m_boxed = true;
    os << f.getLine(tbString("-") + block.m_label, block.m_funcName, block.m_endTime);
    if (boxes)
        os << f.lastLine();
    os << MSG_RESTORE_FLUSH;
    return os;
}

tbUStream& operator<<(tbUStream& us, const tbReportTestResult& block)
{
    us << block.m_sumRow << "\n";
    us.flush();
    return us;
}

// ---- listing ----

namespace {

// Decides whether a registered library function belongs in the listing: names that contain one of
// these words are left out.
bool listedLibraryFunction(const tbString& name)
{
    static const char* const skipped[] = {"Init",   "Close",        "Alloc",       "Malloc",  "Free",
                                          "PutVal", "RotateCenter", "ResizeShift", "DrawText"};
    for (const char* s : skipped)
        if (name.found(s))
            return false;
    // Plain getters and setters are left out, but an underscore right after the word keeps the
    // name: "GetSize" goes, "Get_8u" stays. The same holds for "Set" below.
    if (name.found("Get") && !name.found("Get_"))
        return false;
    if (name.found("Set") && !name.found("Set_"))
        return false;
    return true;
}

// Looks through all registered tests, whether or not the conditions select them, so a function
// counts as tested even if its test would not run now.
bool hasTestOf(tbTestList& tests, const tbString& name)
{
    for (tbTestList::iterator it = tests.begin(); it != tests.end(); ++it)
        if (*it != nullptr && (*it)->m_funcName == name)
            return true;
    return false;
}

}  // namespace

// Builds one of two listings. Mode 0 gives a numbered table of the tests that the conditions let
// run; another mode gives the library functions, marked "+" if a test exists and "-" if not.
tbReportList::tbReportList(tbTestList& tests, tbConditions& conditions, int mode)
{
    tbStringList names;
    if (mode != 0 && g_pLibFuncList != nullptr)
        for (tbStringList::iterator it = g_pLibFuncList->begin(); it != g_pLibFuncList->end(); ++it)
            if (listedLibraryFunction(*it))
                names.push_back(*it);
    // Also reached with a mode other than 0, when no library function is registered or the filter
    // has removed every name.
    if (names.empty()) {
        const char* const head[] = {"   #", "Function", "Test", "Source", "\n"};
        for (const char* h : head)
            push_back(h);
        int number = 0;
        for (tbTestList::iterator it = tests.begin(); it != tests.end(); ++it) {
            tbTest* t = *it;
            if (t == nullptr || !t->tobeRun(conditions))
                continue;
            char num[16];
            // The number grows only for tests that are listed, so the numbering has no gaps where
            // tests were passed over.
            std::snprintf(num, sizeof num, "%4d", ++number);
            push_back(num);
            push_back(t->m_funcName);
            push_back(t->m_info.name);
            push_back(t->m_srcName);
            push_back("\n");
        }
        return;
    }
    push_back("Exist");
    push_back("Function");
    push_back("\n");
    for (tbStringList::iterator it = names.begin(); it != names.end(); ++it) {
        const bool tested = hasTestOf(tests, *it);
        // Mode -1 narrows the listing to functions that have no test.
        if (tested && mode == -1)
            continue;
        push_back(tested ? "+" : "-");
        push_back(*it);
        push_back("\n");
    }
}

tbOStream& operator<<(tbOStream& os, const tbReportList& block)
{
    if (!os.shows())
        return os;
    for (tbList<tbString>::iterator it = block.begin(); it != block.end(); ++it) {
        // An element that is just "\n" ends a row; any other element is a cell and gets a tab
        // after it, the last one of a row included.
        if (*it == tbString("\n"))
            os << "\n";
        else
            os << *it << "\t";
    }
    return os;
}

tbCStream& operator<<(tbCStream& cs, const tbReportList& block)
{
    for (tbList<tbString>::iterator it = block.begin(); it != block.end(); ++it) {
        // The row marker becomes a lineOut call, because this stream collects fields and closes
        // the row itself.
        if (*it == tbString("\n"))
            cs.lineOut(0);
        else
            cs << *it;
    }
    return cs;
}

tbUStream& operator<<(tbUStream& us, const tbReportList& block)
{
    bool first = true;
    for (tbList<tbString>::iterator it = block.begin(); it != block.end(); ++it) {
        if (!first)
            us << ",";
        us << *it;
        first = false;
    }
    return us;
}
