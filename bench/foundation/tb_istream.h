// Value input: every value the session or a test needs is asked for by name and answered
// from, in this order, the -d pairs, the current ini section, a console prompt and the
// caller's default. With -I every answer is written back to the ini section.
#pragma once

#include "foundation/tb_data.h"
#include "foundation/tb_inifile.h"
#include "foundation/tb_stream.h"
#include "foundation/tb_string.h"

class tbIStream {
public:
    // Where the last answer came from.
    enum { SRC_DEFAULT = 0, SRC_CONSOLE = 1, SRC_INI = 2, SRC_DATA = 3, SRC_NONE = 4 };

    tbIStream() : m_console(nullptr), m_iniFile(nullptr), m_section("Tarvo"), m_writeIni(false), m_source(SRC_NONE) {}
    virtual ~tbIStream();
    tbIStream(const tbIStream&) = delete;
    tbIStream& operator=(const tbIStream&) = delete;

    tbString getItemValue(const tbString& name, const tbString& defaultValue, tbString prompt, const tbString& comment);
    tbString getItemValue(i_stream& console, const tbString& prompt, const tbString& defaultValue);

    void setIStream(i_stream* console);
    void deleteIStream();
    bool setIniFile(const tbString& path, bool write);
    void deleteIniFile();
    tbString setIniSection(const tbString& section);
    bool iniWrite() const { return m_iniFile != nullptr && m_writeIni; }
    void close() {}

    i_stream* m_console;
    tbIniFile* m_iniFile;
    tbDataList m_dataList;
    tbString m_section;
    bool m_writeIni;
    int m_source;
};
