/*
 * Builds table rows cell by cell and writes each closed row to the attached streams. Cells gather
 * in m_colms, with m_colmCount as the write position; lineOut prints them, counts the line and
 * empties the row, while linePostpone stores the row until linePostponeOut sends it through
 * lineOut. Between identicalLinesStart and identicalLinesStop, lineOut also keeps a copy of each
 * row, and the stop reports the first repeated pair.
 */
#include "foundation/tb_cstream.h"

tbCStream::tbCStream() : m_colmCount(0), m_lineCount(0), m_checkWidth(0)
{
    for (int i = 0; i < MAX_COLMS; ++i)
        m_colms[i] = "";
}

void tbCStream::setNextColm(const tbString& text)
{
    // A full row drops further cells silently.
    if (m_colmCount >= MAX_COLMS)
        return;
    m_colms[m_colmCount++] = text;
}

void tbCStream::setColm(int index, const tbString& text)
{
    if (index >= 0 && index < MAX_COLMS)
        m_colms[index] = text;
}

bool tbCStream::getColm(int index, tbString& text) const
{
    if (index < 0 || index >= MAX_COLMS)
        return false;
    text = m_colms[index];
    return true;
}

void tbCStream::setCurColm(int index)
{
    m_colmCount = index < 0 ? 0 : (index > MAX_COLMS ? MAX_COLMS : index);
}

void tbCStream::lineOut(int n)
{
    tableOut(n);
    ++m_lineCount;
    // The copy must come before tableFlush, which empties the cells.
    if (m_checkWidth != 0)
        for (int i = 0; i < MAX_COLMS; ++i)
            m_keptRows[i].push_back(m_colms[i]);
    tableFlush();
}

void tbCStream::tableOut(int n)
{
    // Zero means the cells filled so far; after cells a and b, n = 4 gives "a,b,-,-".
    if (n == 0)
        n = m_colmCount;
    for (iterator it = begin(); it != end(); ++it) {
        o_stream& out = **it;
        for (int i = 0; i < n; ++i) {
            if (i > 0)
                out << tbString(",");
            // A cell at or past m_colmCount prints as "-" even if setColm filled it; the MAX_COLMS
            // test guards the array when n exceeds 32.
            bool set = i < m_colmCount && i < MAX_COLMS && !m_colms[i].empty();
            out << (set ? m_colms[i] : tbString("-"));
        }
        out << tbString("\n");
        out.flush();
    }
}

void tbCStream::tableFlush()
{
    for (int i = 0; i < MAX_COLMS; ++i)
        m_colms[i] = "";
    m_colmCount = 0;
}

void tbCStream::linePostpone()
{
    for (int i = 0; i < MAX_COLMS; ++i)
        m_postponed[i].push_back(m_colms[i]);
    tableFlush();
}

void tbCStream::linePostponeOut(int n)
{
    if (n > MAX_COLMS)
        n = MAX_COLMS;
    tbList<tbString>::iterator rows[MAX_COLMS];
    for (int i = 0; i < MAX_COLMS; ++i)
        rows[i] = m_postponed[i].begin();
    // linePostpone appends to all 32 lists together, so the end of the first ends them all.
    while (rows[0] != m_postponed[0].end()) {
        for (int i = 0; i < MAX_COLMS; ++i)
            m_colms[i] = *rows[i]++;
        // tableFlush left the count at zero, and with that tableOut would print every cell as "-".
        setCurColm(n);
        lineOut(n);
    }
    for (int i = 0; i < MAX_COLMS; ++i)
        m_postponed[i].clear();
}

void tbCStream::identicalLinesStart(int n)
{
    m_checkWidth = n < MAX_COLMS ? (n < 0 ? 0 : n) : MAX_COLMS;
    for (int i = 0; i < MAX_COLMS; ++i)
        m_keptRows[i].clear();
}

bool tbCStream::identicalLinesStop()
{
    if (m_checkWidth == 0 || m_keptRows[0].empty())
        return false;
    bool found = identicalLinesCheck();
    m_checkWidth = 0;
    for (int i = 0; i < MAX_COLMS; ++i)
        m_keptRows[i].clear();
    return found;
}

bool tbCStream::identicalColms(const tbString* a, const tbString* b, int n)
{
    for (int i = 0; i < n; ++i)
        if (!(a[i] == b[i]))
            return false;
    return true;
}

bool tbCStream::identicalLinesCheck()
{
    const int width = m_checkWidth;
    const int k = m_keptRows[0].size();
    // Row r's leading cells, gathered from the per-column lists.
    tbString* rows = new tbString[(size_t)k * (width ? width : 1)];
    for (int c = 0; c < width; ++c) {
        int r = 0;
        for (tbStringList::iterator it = m_keptRows[c].begin(); it != m_keptRows[c].end(); ++it, ++r)
            rows[r * width + c] = *it;
    }
    bool found = false;
    // m_lineCount already includes the kept rows: with 10 lines written and 3 kept, first is 10 -
    // 3 + 1 = 8.
    const int first = m_lineCount - k + 1;
    for (int i = 0; i < k && !found; ++i) {
        for (int j = i + 1; j < k; ++j) {
            if (identicalColms(rows + i * width, rows + j * width, width)) {
                g_ostrm << MSG_WARNING << " Performance table note:\n" << " Lines " << (first + i) << " & "
                        << (first + j) << " have identical parameters\n" << MSG_RESTORE_FLUSH;
                found = true;
                break;
            }
        }
    }
    delete[] rows;
    return found;
}

tbCStream& operator<<(tbCStream& cs, const tbString& text)
{
    // Only a text that is exactly a newline closes the row; "x\n" becomes a cell.
    if (text == tbString("\n"))
        cs.lineOut(0);
    else
        cs.setNextColm(text);
    return cs;
}

tbCStream& operator<<(tbCStream& cs, const char* text)
{
    return cs << tbString(text);
}
