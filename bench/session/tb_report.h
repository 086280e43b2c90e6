// Report blocks: the report title (machine, libraries, start time), the report end (counts
// per result, total time), the title and result of every test and the -e listing. Each block
// is built as a list of texts and written by stream operators: to the console as a box of
// fixed width, to a CSV table as rows and to the summary table as comma-separated lines.
// Also the registry of library-information texts shown in the title.
#pragma once

#include "foundation/tb_cstream.h"
#include "foundation/tb_list.h"
#include "foundation/tb_stream.h"
#include "foundation/tb_string.h"

class tbTest;
class tbTestList;
class tbConditions;

// Lays out console lines: six items at fixed positions (a negative position aligns the
// item's end to the right), boxed between bars at columns 0 and 78 or not.
class tbReportFormat {
public:
    tbReportFormat(int p0, int p1, int p2, int p3, int p4, int p5, bool boxed = false);

    tbString firstLine();
    tbString lastLine();
    static tbString sepLine();
    tbString getLine(tbString a, tbString b = "", tbString c = "", tbString d = "", tbString e = "",
                     tbString f = "");
    static void setItem(tbString& line, const tbString& text, int pos);
    static void setItemLeft(tbString& line, const tbString& text, int pos);
    static bool setOffsetLine(tbString& line, int pos);
    static int getLastLen(const tbString& text);
    void setStartLine(tbString& line) const;
    void setEndLine(tbString& line) const;
    static tbString getTimeStr(int seconds);
    static bool getPieceItem(tbString& text, tbString& piece, int pos);

    bool m_boxed;
    int m_itemPos[6];
};

class tbReportTitle : public tbList<tbString> {
public:
    explicit tbReportTitle(const tbTestList& list);
    ~tbReportTitle() override {}
};

class tbReportEnd : public tbList<tbString> {
public:
    explicit tbReportEnd(const tbTestList& list);
    ~tbReportEnd() override {}
};

class tbReportTestTitle : public tbList<tbString> {
public:
    explicit tbReportTestTitle(const tbTest* test);
    ~tbReportTestTitle() override {}
};

struct tbReportTestResult {
    explicit tbReportTestResult(const tbTest* test);
    tbString m_label;
    tbString m_funcName;
    tbString m_endTime;
    tbString m_sumRow;
};

class tbReportList : public tbList<tbString> {
public:
    tbReportList(tbTestList& tests, tbConditions& conditions, int mode);
    ~tbReportList() override {}
};

// The console and CSV writers take the console stream or a CSV table; the summary writers
// take the summary table (a tbUStream).
tbOStream& operator<<(tbOStream& os, const tbReportTitle& block);
tbCStream& operator<<(tbCStream& cs, const tbReportTitle& block);
tbUStream& operator<<(tbUStream& us, const tbReportTitle& block);
tbOStream& operator<<(tbOStream& os, const tbReportEnd& block);
tbCStream& operator<<(tbCStream& cs, const tbReportEnd& block);
tbUStream& operator<<(tbUStream& us, const tbReportEnd& block);
tbOStream& operator<<(tbOStream& os, const tbReportTestTitle& block);
tbUStream& operator<<(tbUStream& us, const tbReportTestTitle& block);
tbOStream& operator<<(tbOStream& os, const tbReportTestResult& block);
tbUStream& operator<<(tbUStream& us, const tbReportTestResult& block);
tbOStream& operator<<(tbOStream& os, const tbReportList& block);
tbCStream& operator<<(tbCStream& cs, const tbReportList& block);
tbUStream& operator<<(tbUStream& us, const tbReportList& block);

// The library texts of the title (equal texts kept once) and the library-function names of
// the -e+ and -e- listings.
bool tbRegLibInfo(tbString text);
bool tbRegLibFunc(tbString name);
extern tbStringList* g_pLibInfoList;
extern tbStringList* g_pLibFuncList;

// The processor text of the title: brand, processor count, frequency and largest cache.
tbString tbProcessorText();
// ctime of `t` without its line feed.
tbString tbTimeText(long t);
