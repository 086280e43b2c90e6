/*
 * Prints a mark on entry to and exit from each step, and keeps the open steps in the list,
 * innermost at the front, with one '*' per step in the indent.
 */
#include "foundation/tb_trace.h"

#include "foundation/tb_stream.h"

void tbTrace::traceIn(const tbString& name)
{
    g_ostrm.setMsgLevel(MSG_TRACE);
    m_indent << '*';
    g_ostrm << m_indent << "*****" << " trace into   " << name << "\n";
    flush();
    g_ostrm.restoreMsgLevel();
    push_front(name);
}

void tbTrace::traceOut(const tbString& name)
{
    g_ostrm.setMsgLevel(MSG_TRACE);
    g_ostrm << m_indent << "*****" << " trace out of " << name << "\n";
    flush();
    g_ostrm.restoreMsgLevel();

    int depth = 0;
    iterator it = begin();
    while (it != end() && !(*it == name)) {
        ++it;
        ++depth;
    }
    if (it == end())
        return;
    // Steps opened inside the named one and still listed are dropped with it: a match at depth 2
    // erases three entries and cuts three '*'.
    for (int i = 0; i <= depth; ++i)
        erase(begin());
    int keep = m_indent.length() - (depth + 1);
    m_indent = m_indent.substr(0, keep < 0 ? 0 : keep);
}

tbString tbTrace::getCurName() const
{
    return empty() ? tbString("") : front();
}

void tbTrace::flush()
{
    if (g_ostrm.m_outLevel >= g_ostrm.m_msgLevel)
        g_ostrm.flush();
}
