/*
 * Opens, reads and writes files, and sends console messages to the attached outputs. io_stream
 * resolves a name and opens it; failures are reported through g_ostrm, so opening a file can
 * itself write a message. Text sent to a tbOStream appears only when its current message level is
 * in the output mask; levels are kept on a stack, so each one set needs a matching restore.
 */
#include "foundation/tb_stream.h"

#include <cstring>

#include "foundation/tb_paths.h"

io_stream::io_stream(const tbString& name, int mode, bool report) : m_file(nullptr), m_owned(true)
{
    char modeText[4] = {0, 0, 0, 0};
    tbString path = name;
    const char* purpose = "";
    const bool asIs = (mode & TB_OPEN_NAME_AS_IS) != 0;
    if (mode & TB_OPEN_READ) {
        modeText[0] = 'r';
        purpose = " to read";
        if (!asIs)
            path = tbSessionPaths::getInPath(name);
    } else if (mode & TB_OPEN_WRITE) {
        modeText[0] = (mode & TB_OPEN_APPEND) ? 'a' : 'w';
        purpose = " to write";
        if (!asIs)
            path = tbSessionPaths::getOutPath(name);
    }
    if (modeText[0] && (mode & TB_OPEN_BINARY))
        modeText[1] = 'b';

    if (!name.empty())
        m_file = std::fopen(path.c_str(), modeText);
    if (!m_file && report) {
        g_ostrm << MSG_ERROR;
        if (!name.empty())
            g_ostrm << "-- Can't open file " << path;
        else
            g_ostrm << "-- Can't open file. Wrong filename (NULL) ";
        g_ostrm << purpose << ": " << "\n" << MSG_RESTORE;
    }
}

io_stream::~io_stream()
{
    close();
}

void io_stream::close()
{
    if (m_file && m_owned)
        std::fclose(m_file);
    // A cleared handle makes the destructor's close() do nothing after an explicit one; a standard
    // stream is only let go, not closed.
    m_file = nullptr;
}

bool i_stream::getline(tbString& line)
{
    line = "";
    if (!m_file)
        return false;
    enum { CHUNK = 512 };
    char chunk[CHUNK];
    bool readSomething = false;
    while (std::fgets(chunk, CHUNK, m_file)) {
        readSomething = true;
        size_t n = std::strlen(chunk);
        if (n > 0 && chunk[n - 1] == '\n') {
            chunk[n - 1] = '\0';
            line << chunk;
            break;
        }
        line << chunk;
        // fgets reads at most 511 characters here, so a full chunk without a line feed means the
        // line may go on: 600 characters arrive as 511 and 89. A shorter one is the last line of
        // the file.
        if (n != CHUNK - 1)
            break;
    }
    return !line.empty() || readSomething;
}

void o_stream::flush()
{
    if (m_file)
        std::fflush(m_file);
}

o_stream& operator<<(o_stream& out, const tbString& text)
{
    std::fputs(text.c_str(), out.m_file ? out.m_file : stdout);
    return out;
}

OutputLevel tbOutputLevelOfLetter(char letter)
{
    switch (letter) {
    // The letters from 'P' to 'D' all hold errors, warnings and MSG_PERF, but 'T', 'M' and 'D'
    // leave out MSG_INFO: 0x17 is 16 + 4 + 2 + 1.
    case 'E': return 1;
    case 'W': return 3;
    case 'P': return 7;
    case 'I': return 0xF;
    case 'T': return 0x17;
    case 'M': return 0x27;
    case 'D': return 0x47;
    default: return 0;
    }
}

// With these starting values 4 & 1 is 0, so ordinary text stays hidden until the mask is widened
// or an error level is set.
tbOStream::tbOStream() : m_outLevel(MSG_ERROR), m_msgLevel(MSG_PERF) {}

void tbOStream::setMsgLevel(MessageLevel level)
{
    m_levelStack.push_front(m_msgLevel);
    m_msgLevel = level;
}

void tbOStream::restoreMsgLevel()
{
    if (m_levelStack.empty()) {
        m_msgLevel = MSG_ERROR;
        return;
    }
    m_msgLevel = m_levelStack.front();
    m_levelStack.erase(m_levelStack.begin());
}

bool tbOStream::beginMessage(MessageLevel level)
{
    // A false result leaves the level stack alone, so endMessage() belongs only after a true one.
    if (m_outLevel < level)
        return false;
    setMsgLevel(level);
    return true;
}

bool tbOutputs::addStream(const tbString& name, bool append)
{
    o_stream* out = new o_stream(name, TB_OPEN_NAME_AS_IS | TB_OPEN_WRITE | (append ? TB_OPEN_APPEND : 0), true);
    if (!out->isOpen()) {
        delete out;
        return false;
    }
    push_back(out);
    m_opened.push_back(out);
    return true;
}

void tbOutputs::flush()
{
    for (iterator it = begin(); it != end(); ++it)
        (*it)->flush();
}

void tbOutputs::close()
{
    for (tbList<o_stream*>::iterator it = m_opened.begin(); it != m_opened.end(); ++it) {
        // Detached before it is deleted, so the list is not left with a dangling pointer.
        for (iterator mine = begin(); mine != end(); ++mine) {
            if (*mine == *it) {
                erase(mine);
                break;
            }
        }
        delete *it;
    }
    m_opened.clear();
}

tbOStream& operator<<(tbOStream& out, const tbString& text)
{
    if (!out.shows())
        return out;
    for (tbOStream::iterator it = out.begin(); it != out.end(); ++it)
        **it << text;
    return out;
}

tbOStream& operator<<(tbOStream& out, const char* text)
{
    return out << tbString(text);
}

tbOStream& operator<<(tbOStream& out, MessageLevel level)
{
    if (level == MSG_RESTORE) {
        out.restoreMsgLevel();
    } else if (level == MSG_RESTORE_FLUSH) {
        out.restoreMsgLevel();
        out.flush();
    } else {
        out.setMsgLevel(level);
    }
    return out;
}
