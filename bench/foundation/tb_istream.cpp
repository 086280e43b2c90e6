/*
 * Finds a named value in the first source that has one and records that source in m_source. The
 * console and the ini file are optional and owned here, so replacing either frees the old one,
 * except for the shared c_in, which is never deleted. Freeing the ini file also saves it, because
 * its destructor calls close.
 */
#include "foundation/tb_istream.h"

#include <cstdio>

#include "foundation/tb_paths.h"

tbIStream::~tbIStream()
{
    deleteIStream();
    deleteIniFile();
}

tbString tbIStream::getItemValue(const tbString& name, const tbString& defaultValue, tbString prompt,
                                 const tbString& comment)
{
    tbString answer("");
    if (prompt.empty())
        prompt = name;
    // A provisional choice, which stands only if neither lookup below finds an answer.
    m_source = m_console ? SRC_CONSOLE : SRC_DEFAULT;
    if (m_dataList.get(name, answer)) {
        m_source = SRC_DATA;
    } else if (m_iniFile) {
        // An entry with an empty value counts as no answer, so the prompt or the default still
        // follows.
        answer = m_iniFile->read(m_section, name, "");
        if (!answer.empty())
            m_source = SRC_INI;
    }
    // On an empty line the overload returns the default and changes m_source to SRC_DEFAULT
    // itself.
    if (m_source == SRC_CONSOLE)
        answer = getItemValue(*m_console, prompt, defaultValue);
    else if (m_source == SRC_DEFAULT)
        answer = defaultValue;
    if (m_writeIni && m_iniFile)
        m_iniFile->write(m_section, name, answer, comment);
    return answer;
}

tbString tbIStream::getItemValue(i_stream& console, const tbString& prompt, const tbString& defaultValue)
{
    c_out << tbString("\n ") << prompt << tbString(" [") << defaultValue << tbString("] = ");
    // The prompt has no line feed; show it before the read blocks.
    c_out.flush();
    tbString line;
    console.getline(line);
    if (!line.empty()) {
        m_source = SRC_CONSOLE;
        return line;
    }
    m_source = SRC_DEFAULT;
    return defaultValue;
}

void tbIStream::setIStream(i_stream* console)
{
    deleteIStream();
    m_console = console;
}

void tbIStream::deleteIStream()
{
    if (m_console && m_console != &c_in)
        delete m_console;
    m_console = nullptr;
}

bool tbIStream::setIniFile(const tbString& path, bool write)
{
    deleteIniFile();
    m_iniFile = new tbIniFile;
    m_writeIni = write;
    return m_iniFile->open(tbSessionPaths::getInPath(path), write);
}

void tbIStream::deleteIniFile()
{
    delete m_iniFile;
    m_iniFile = nullptr;
    m_writeIni = false;
}

// Returns the previous section so that a caller can switch for a while and then restore it.
tbString tbIStream::setIniSection(const tbString& section)
{
    tbString previous = m_section;
    m_section = section;
    return previous;
}
