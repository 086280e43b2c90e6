// The ini file, held in memory as sections of key=value entries. Opening reads and parses
// it; lookups and writes work on the memory image; closing rewrites the file from the
// image when it was opened for writing. A line without "=" is a bare entry, kept with the
// value "~~~" and written back as its key alone.
#pragma once

#include "foundation/tb_list.h"
#include "foundation/tb_string.h"

struct tbValueItem {
    tbString key;
    tbString value;
    tbString comment;
};

class tbValues : public tbList<tbValueItem*> {
public:
    ~tbValues() override {}
    tbValueItem* exist(const tbString& key) const;
};

struct tbSectionItem {
    tbString name;
    tbValues* values;
};

class tbSections : public tbList<tbSectionItem*> {
public:
    ~tbSections() override {}
    tbSectionItem* exist(const tbString& name) const;
};

class tbIniFile {
public:
    static const char* const BARE;  // "~~~", the value of a bare line

    tbIniFile() : m_write(false) {}
    ~tbIniFile() { close(); }
    tbIniFile(const tbIniFile&) = delete;
    tbIniFile& operator=(const tbIniFile&) = delete;

    bool open(const tbString& path, bool write);
    void close();
    void updateFile();

    static bool getSection(const tbString& line, tbString& name);
    static bool getValue(const tbString& line, tbString& key, tbString& value);

    bool sectionExist(const tbString& section) const;
    bool valueExist(const tbString& section, const tbString& key) const;
    tbString read(const tbString& section, tbString key, const tbString& defaultValue) const;
    void write(const tbString& section, const tbString& key, const tbString& value, const tbString& comment);
    void write(const tbString& section);
    void write(const tbString& section, const tbString& line);
    void eraseSection(const tbString& section);
    void deleteKey(const tbString& section, const tbString& key);
    tbValues* getSectionValues(const tbString& section) const;

    tbString m_path;
    tbSections m_sections;
    bool m_write;

private:
    tbSectionItem* addSection(const tbString& name);
    static void setEntry(tbValues* values, const tbString& key, const tbString& value, const tbString& comment);
};
