/*
 * Turns a parameter into console text, CSV table cells and a prompt, and reads its value back from
 * text. fromIStream gets the text from the input stream, which is given the name, default, prompt
 * and valid set, passes it to the virtual translate, and then echoes description() even after a
 * tbException. A parameter with an empty name is skipped by the console output and the reading but
 * still fills a table cell.
 */
#include "foundation/tb_parameter.h"

#include "foundation/tb_except.h"

tbString tbParameter::prompt() const
{
    tbString valid = validString();
    if (valid.empty())
        return m_comment;
    return m_comment + tbString(" {") + valid + tbString("}");
}

tbOStream& tbParameter::toOStream(tbOStream& os) const
{
    if (m_name.empty())
        return os;
    return os << m_name << tbString("=") << valueString() << tbString(" ");
}

// A cell goes to the parameter's own column, or to the next free one.
static tbCStream& putCell(tbCStream& cs, int column, const tbString& text)
{
    if (column < 0)
        return cs << text;
    cs.setColm(column, text);
    return cs;
}

tbCStream& tbParameter::toCStream(tbCStream& cs) const
{
    tbString cell;
    if (m_name.empty())
        cell = "";
    else if (m_deprecated)
        cell = m_deprecatedText;
    else if (m_flags & FLAG_QUOTED)
        cell = tbString(" \"") + valueString() + tbString("\"");
    else
        cell = valueString();
    return putCell(cs, colmIndex(), cell);
}

tbCStream& tbParameter::nameToCStream(tbCStream& cs) const
{
    return putCell(cs, colmIndex(), m_name);
}

namespace {

// Puts the console's output mask back however the read ends.
class OutputMaskKeeper {
public:
    OutputMaskKeeper() : m_saved(g_ostrm.m_outLevel) {}
    ~OutputMaskKeeper() { g_ostrm.setOutLevel(m_saved); }

private:
    OutputLevel m_saved;
};

}  // namespace

tbIStream& tbParameter::fromIStream(tbIStream& is)
{
    if (m_name.empty())
        return is;
    if (!m_used) {
        g_ostrm << " " << description() << "\n";
        return is;
    }
    // Its destructor runs at return, so the echo near the end is still filtered by the narrowed
    // mask.
    OutputMaskKeeper keeper;
    if (is.m_console)
        g_ostrm.setOutLevel(MSG_ERROR | MSG_WARNING | MSG_PERF);
    try {
        tsGuarded([&] {
            tbString text = is.getItemValue(name(), defaultString(), prompt(), validString());
            translate(text);
        });
    } catch (const tbException& e) {
        // A refused text goes no further than this message; the echo below then shows the
        // parameter as it now stands.
        g_ostrm << "-" << e.info() << "\n";
    }
    g_ostrm << " " << description() << "\n";
    if (is.m_source == tbIStream::SRC_CONSOLE)
        c_out.flush();
    return is;
}

void tbThrowInvalidValue(const tbString& name, const tbString& text)
{
    throw tbException(tbString("Invalid value of ") + name + tbString(" = ") + text);
}
