// Comma-separated tables: the row being built is held in 32 numbered cells and written to
// every attached file when it is closed; rows can be held back until the end of a test and
// the rows of a test can be checked for repeated parameter values. The summary table is a
// plain console-like stream (tbUStream).
#pragma once

#include "foundation/tb_list.h"
#include "foundation/tb_stream.h"
#include "foundation/tb_string.h"

class tbCStream : public tbOutputs {
public:
    enum { MAX_COLMS = 32 };

    tbCStream();
    ~tbCStream() override {}

    void setNextColm(const tbString& text);
    void setColm(int index, const tbString& text);
    bool getColm(int index, tbString& text) const;
    // The column that the next setNextColm fills (0 to 32).
    int getCurColm() const { return m_colmCount; }
    void setCurColm(int index);

    void lineOut(int n);
    void tableOut(int n);
    void tableFlush();
    void linePostpone();
    void linePostponeOut(int n);

    void identicalLinesStart(int n);
    bool identicalLinesStop();
    bool identicalLinesCheck();
    static bool identicalColms(const tbString* a, const tbString* b, int n);

    tbString m_colms[MAX_COLMS];
    int m_colmCount;
    int m_lineCount;
    int m_checkWidth;
    tbStringList m_keptRows[MAX_COLMS];
    tbList<tbString> m_postponed[MAX_COLMS];
};

// "\n" closes the row; any other text is the next cell.
tbCStream& operator<<(tbCStream& cs, const tbString& text);
tbCStream& operator<<(tbCStream& cs, const char* text);
template <class T, class = typename std::enable_if<std::is_arithmetic<T>::value>::type>
tbCStream& operator<<(tbCStream& cs, T value)
{
    tbString text;
    text << value;
    return cs << text;
}

// The summary table: everything written to it reaches its files (mask 1, level 1).
class tbUStream : public tbOStream {
public:
    tbUStream() { m_outLevel = MSG_ERROR; m_msgLevel = MSG_ERROR; }
    ~tbUStream() override {}
};
