// Test helpers: catches what a stream writes, and temporary files and directories.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "foundation/tb_stream.h"

// A file behind an o_stream whose content the test can read back.
class CapturedFile {
public:
    CapturedFile() : m_file(std::tmpfile()), m_out(m_file) {}
    ~CapturedFile() { std::fclose(m_file); }
    o_stream& out() { return m_out; }
    std::string text()
    {
        std::fflush(m_file);
        std::string s;
        std::rewind(m_file);
        int c;
        while ((c = std::fgetc(m_file)) != EOF)
            s += (char)c;
        std::fseek(m_file, 0, SEEK_END);
        return s;
    }

private:
    FILE* m_file;
    o_stream m_out;
};

// Attaches a captured file to a console-like stream with the given output mask, and
// detaches it and restores the stream's levels afterwards.
class ConsoleCapture {
public:
    explicit ConsoleCapture(OutputLevel mask, tbOStream& stream = g_ostrm)
        : m_stream(stream), m_savedMask(stream.m_outLevel), m_savedLevel(stream.m_msgLevel)
    {
        m_stream.push_back(&m_file.out());
        m_stream.setOutLevel(mask);
    }
    ~ConsoleCapture()
    {
        for (auto it = m_stream.begin(); it != m_stream.end(); ++it) {
            if (*it == &m_file.out()) {
                m_stream.erase(it);
                break;
            }
        }
        m_stream.setOutLevel(m_savedMask);
        m_stream.m_msgLevel = m_savedLevel;
        m_stream.m_levelStack.clear();
    }
    std::string text() { return m_file.text(); }

private:
    tbOStream& m_stream;
    CapturedFile m_file;
    OutputLevel m_savedMask;
    MessageLevel m_savedLevel;
};

// What a table stream (the results or summary table) writes while the capture lives.
class TableCapture {
public:
    explicit TableCapture(tbOutputs& stream) : m_stream(stream) { m_stream.push_back(&m_file.out()); }
    ~TableCapture()
    {
        for (auto it = m_stream.begin(); it != m_stream.end(); ++it)
            if (*it == &m_file.out()) {
                m_stream.erase(it);
                break;
            }
    }
    std::string text() { return m_file.text(); }

private:
    tbOutputs& m_stream;
    CapturedFile m_file;
};

// A fresh directory under /tmp, removed with its files at the end.
class TempDir {
public:
    TempDir()
    {
        char name[] = "/tmp/tbtestXXXXXX";
        m_path = mkdtemp(name);
    }
    ~TempDir() { std::system(("rm -rf '" + m_path + "'").c_str()); }
    std::string path(const std::string& file = "") const { return m_path + "/" + file; }

private:
    std::string m_path;
};

inline std::string readFile(const std::string& path)
{
    std::string s;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return "<missing>";
    int c;
    while ((c = std::fgetc(f)) != EOF)
        s += (char)c;
    std::fclose(f);
    return s;
}

inline void writeFile(const std::string& path, const std::string& text)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs(text.c_str(), f);
    std::fclose(f);
}
