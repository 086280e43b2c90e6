// Files and the console stream. Every file goes through io_stream (open/close), i_stream
// (read lines) or o_stream (write texts); every message goes through the console stream
// g_ostrm, which filters it by its message level against the output mask (-L) and writes
// it to standard output and the attached console copies.
#pragma once

#include <cstdio>
#include <type_traits>

#include "foundation/tb_list.h"
#include "foundation/tb_string.h"

// Open-mode bits of io_stream.
enum {
    TB_OPEN_READ = 1,       // "r"; name resolved in the input directory
    TB_OPEN_WRITE = 2,      // "w"; name resolved in the output directory
    TB_OPEN_APPEND = 4,     // "a" together with TB_OPEN_WRITE
    TB_OPEN_BINARY = 8,     // "rb", "wb", "ab"
    TB_OPEN_NAME_AS_IS = 0x100,
};

class io_stream {
public:
    io_stream(const tbString& name, int mode, bool report);
    virtual ~io_stream();

    bool isOpen() const { return m_file != nullptr; }
    void close();

    FILE* m_file;

protected:
    // Wraps a standard stream of the process, which is never closed.
    explicit io_stream(FILE* standard) : m_file(standard), m_owned(false) {}

private:
    bool m_owned;
};

class i_stream : public io_stream {
public:
    i_stream(const tbString& name, int mode = TB_OPEN_READ, bool report = true) : io_stream(name, mode, report) {}
    explicit i_stream(FILE* standard) : io_stream(standard) {}

    // Reads one line without its line feed; false only at end of file with nothing read.
    bool getline(tbString& line);
};

class o_stream : public io_stream {
public:
    o_stream(const tbString& name, int mode = TB_OPEN_WRITE, bool report = true) : io_stream(name, mode, report) {}
    explicit o_stream(FILE* standard) : io_stream(standard) {}

    void flush();
};

// Writes the text to the file, or to standard output when there is none.
o_stream& operator<<(o_stream& out, const tbString& text);

// The class of a message; the values are bits so that a set of classes is their OR.
enum MessageLevel {
    MSG_ERROR = 1,
    MSG_WARNING = 2,
    MSG_PERF = 4,
    MSG_INFO = 8,
    MSG_TRACE = 16,
    MSG_MEMORY = 32,
    MSG_DATA = 64,
    MSG_RESTORE = -10,        // return to the previous level
    MSG_RESTORE_FLUSH = -11,  // return to the previous level and flush every file
};

// Bit mask of MessageLevel values chosen by -L.
typedef int OutputLevel;

// The mask of one -L letter (E W P I T M D); 0 for any other character.
OutputLevel tbOutputLevelOfLetter(char letter);

// The files a stream writes to, in the order they were attached. The stream owns and
// closes the files it opened itself; outputs attached by others stay theirs.
class tbOutputs : public tbList<o_stream*> {
public:
    ~tbOutputs() override { close(); }

    // Opens the name (used unchanged) for writing or appending and attaches it; false, after
    // the open failure has been reported, when it cannot be opened.
    bool addStream(const tbString& name, bool append);
    void flush();
    void close();

private:
    tbList<o_stream*> m_opened;
};

class tbOStream : public tbOutputs {
public:
    tbOStream();
    ~tbOStream() override {}

    void setMsgLevel(MessageLevel level);
    void restoreMsgLevel();
    bool beginMessage(MessageLevel level);
    void endMessage() { restoreMsgLevel(); }
    void endMessageFlush() { restoreMsgLevel(); flush(); }
    OutputLevel setOutLevel(OutputLevel mask) { return m_outLevel = mask; }
    bool shows() const { return (m_msgLevel & m_outLevel) != 0; }

    OutputLevel m_outLevel;
    MessageLevel m_msgLevel;
    tbList<MessageLevel> m_levelStack;
};

tbOStream& operator<<(tbOStream& out, const tbString& text);
tbOStream& operator<<(tbOStream& out, const char* text);
tbOStream& operator<<(tbOStream& out, MessageLevel level);
// Numbers and pointers are written as their tbString text.
template <class T, class = typename std::enable_if<std::is_arithmetic<T>::value || std::is_pointer<T>::value>::type>
tbOStream& operator<<(tbOStream& out, T value)
{
    tbString text;
    text << value;
    return out << text;
}

// The framework's global streams are built together on first use (in this order, and
// destroyed in reverse order at exit), so no start-up order between sources matters.
class tbCStream;
class tbUStream;
class tbIStream;
class tbTrace;
tbOStream& tbGlobalOStream();
tbCStream& tbGlobalCStream();
tbCStream& tbGlobalQStream();
tbUStream& tbGlobalUStream();
tbIStream& tbGlobalIStream();
tbTrace& tbGlobalTrace();
i_stream& tbGlobalStdIn();
o_stream& tbGlobalStdOut();

#define g_ostrm (tbGlobalOStream())  // the console and its text copies (-o, -O)
#define g_cstrm (tbGlobalCStream())  // the results table (-r, -R)
#define g_qstrm (tbGlobalQStream())  // the parameter-name table (-q)
#define g_ustrm (tbGlobalUStream())  // the summary table (-u, -U)
#define g_istrm (tbGlobalIStream())  // value input from -d, the ini file and the console
#define g_trace (tbGlobalTrace())    // function-call trace
#define c_in (tbGlobalStdIn())       // the process's standard input
#define c_out (tbGlobalStdOut())     // the process's standard output
