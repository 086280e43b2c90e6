// The root of every named test parameter: a name, a prompt, a current value (held by the
// derived templates) and possibly several values to run through. A parameter describes
// itself, echoes itself on the console, fills its cells of the CSV tables and reads its
// value text from the value input (-d, the ini file, a console prompt or its default).
#pragma once

#include "foundation/tb_cstream.h"
#include "foundation/tb_istream.h"
#include "foundation/tb_stream.h"
#include "foundation/tb_string.h"

class tbParameter {
public:
    // Option bit of m_flags: the CSV cell is written quoted.
    enum { FLAG_QUOTED = 2 };

    tbParameter() { init("", ""); }

    void init(tbString name, tbString comment)
    {
        m_name = name;
        m_comment = comment.empty() ? name : comment;
        m_iterating = false;
        m_used = true;
        m_flags = 0;
        m_deprecated = false;
    }

    tbString name() const { return m_name; }

    virtual void reset() { m_iterating = false; }
    virtual tbString valueString() const { return tbString(""); }
    virtual tbString defaultString() const { return valueString(); }
    virtual tbString validString() const { return tbString(""); }
    virtual tbString description() const { return m_name + tbString(" = ") + defaultString(); }
    virtual tbString prompt() const;
    virtual void resetIterator() { m_iterating = false; }
    virtual bool firstValue()
    {
        resetIterator();
        return nextValue();
    }
    // One value per pass: toggles, so every pass starts with firstValue().
    virtual bool nextValue() { return m_iterating = !m_iterating; }
    virtual bool isDeprecatedParm() { return false; }
    virtual bool isDeprecatedValue() { return false; }
    virtual bool setDeprecatedFlag(bool) { return false; }
    virtual tbOStream& toOStream(tbOStream& os) const;
    virtual int colmIndex() const { return -1; }
    virtual tbCStream& toCStream(tbCStream& cs) const;
    virtual tbCStream& nameToCStream(tbCStream& cs) const;
    virtual tbIStream& fromIStream(tbIStream& is);
    virtual void translate(tbString) {}

    tbString m_name;
    tbString m_comment;
    bool m_iterating;
    bool m_used;
    int m_flags;
    bool m_deprecated;
    tbString m_deprecatedText;
};

// Thrown by a translation that refuses its text: "Invalid value of <name> = <text>".
[[noreturn]] void tbThrowInvalidValue(const tbString& name, const tbString& text);
