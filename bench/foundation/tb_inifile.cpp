/*
 * Keeps an ini file as a list of sections, each with its own list of entries, searched from the
 * front. Parsing fills this image, lookups and writes touch nothing else, and updateFile, which
 * close calls first, puts the whole image back on disk if m_write is set. Both lists hold plain
 * pointers that tbList does not delete, so whatever removes an item must delete it as well.
 * Comments are dropped in parsing, so only those given to write reach the rewritten file.
 */
#include "foundation/tb_inifile.h"

#include "foundation/tb_stream.h"

const char* const tbIniFile::BARE = "~~~";

tbValueItem* tbValues::exist(const tbString& key) const
{
    for (iterator it = begin(); it != end(); ++it)
        if ((*it)->key == key)
            return *it;
    return nullptr;
}

tbSectionItem* tbSections::exist(const tbString& name) const
{
    for (iterator it = begin(); it != end(); ++it)
        if ((*it)->name == name)
            return *it;
    return nullptr;
}

// Takes the text between the first "[" and the next "]" after it. In "[Tarvo]" they stand at 0 and
// 6, so 6 - 0 - 1 = 5 characters are taken from position 1. Without both brackets `name` is left
// untouched.
bool tbIniFile::getSection(const tbString& line, tbString& name)
{
    int open = line.find("[", 0);
    if (open == tbString::npos)
        return false;
    int close = line.find("]", open + 1);
    if (close == tbString::npos)
        return false;
    name = line.substr(open + 1, close - open - 1);
    return true;
}

// Splits at the first "=", so "path=a=b" gives the key "path" and the value "a=b". Spaces around
// the parts stay; open trims them afterwards.
bool tbIniFile::getValue(const tbString& line, tbString& key, tbString& value)
{
    int eq = line.find("=", 0);
    if (eq == tbString::npos) {
        key = line;
        value = BARE;
    } else {
        key = line.substr(0, eq);
        value = line.substr(eq + 1);
    }
    return true;
}

// A name met again yields the section already there, so its entries join the earlier ones. New
// sections go to the end, which keeps the file's order.
tbSectionItem* tbIniFile::addSection(const tbString& name)
{
    tbSectionItem* s = m_sections.exist(name);
    if (s == nullptr) {
        s = new tbSectionItem{name, new tbValues};
        m_sections.push_back(s);
    }
    return s;
}

// Replaces the value of an entry with that key (its comment stays) or appends a new one.
void tbIniFile::setEntry(tbValues* values, const tbString& key, const tbString& value, const tbString& comment)
{
    // Looking first keeps keys unique within a section: a key repeated in the file takes the later
    // value but holds its earlier place.
    tbValueItem* item = values->exist(key);
    if (item)
        item->value = value;
    else
        values->push_back(new tbValueItem{key, value, comment});
}

bool tbIniFile::open(const tbString& path, bool write)
{
    m_write = write;
    m_path = path;
    i_stream in(path, TB_OPEN_NAME_AS_IS | TB_OPEN_READ, !write);
    if (in.isOpen()) {
        // Null until the first section header, so entries ahead of it are ignored.
        tbSectionItem* current = nullptr;
        tbString line;
        while (in.getline(line)) {
            // The cut comes before any parsing, so a value cannot contain "//": "dir=a//b" is read
            // as "a".
            int comment = line.find("//", 0);
            if (comment != tbString::npos)
                line = line.substr(0, comment);
            line.trim();
            if (line.empty())
                continue;
            tbString name;
            if (getSection(line, name)) {
                name.trim();
                current = addSection(name);
            } else if (current) {
                tbString key, value;
                getValue(line, key, value);
                key.trim();
                value.trim();
                setEntry(current->values, key, value, "");
            }
        }
        return true;
    }
    // Nothing could be read. In write mode the file is created at once, which shows early whether
    // the path can be written; if not, m_write is cleared so that close attempts no rewrite.
    if (write) {
        o_stream created(path, TB_OPEN_NAME_AS_IS | TB_OPEN_WRITE, true);
        if (created.isOpen())
            return true;
        m_write = false;
    }
    return false;
}

void tbIniFile::close()
{
    // Must come before the loop, which frees the image being written. With the list emptied and
    // m_write cleared below, a second close, such as the destructor's, does nothing.
    updateFile();
    for (tbSections::iterator s = m_sections.begin(); s != m_sections.end(); ++s) {
        for (tbValues::iterator v = (*s)->values->begin(); v != (*s)->values->end(); ++v)
            delete *v;
        delete (*s)->values;
        delete *s;
    }
    m_sections.clear();
    m_write = false;
}

void tbIniFile::updateFile()
{
    if (!m_write)
        return;
    o_stream out(m_path, TB_OPEN_NAME_AS_IS | TB_OPEN_WRITE, true);
    if (!out.isOpen())
        return;
    for (tbSections::iterator s = m_sections.begin(); s != m_sections.end(); ++s) {
        out << tbString("\n[") << (*s)->name << tbString("]\n");
        for (tbValues::iterator v = (*s)->values->begin(); v != (*s)->values->end(); ++v) {
            const tbValueItem& item = **v;
            out << item.key;
            // A bare entry goes out as its key alone and is read back as bare. Otherwise key
            // "size", value "16" and comment "bits" give "size=16", a tab and "// bits".
            if (!(item.value == BARE)) {
                out << tbString("=") << item.value;
                if (!item.comment.empty())
                    out << tbString("\t// ") << item.comment;
            }
            out << tbString("\n");
        }
    }
}

bool tbIniFile::sectionExist(const tbString& section) const
{
    return m_sections.exist(section) != nullptr;
}

bool tbIniFile::valueExist(const tbString& section, const tbString& key) const
{
    tbSectionItem* s = m_sections.exist(section);
    return s && s->values->exist(key);
}

// The key is a copy so that it can be trimmed; the section name is matched as given. A missing
// section or key gives the default, but an entry with an empty value gives that empty value.
tbString tbIniFile::read(const tbString& section, tbString key, const tbString& defaultValue) const
{
    key.trim();
    tbSectionItem* s = m_sections.exist(section);
    tbValueItem* item = s ? s->values->exist(key) : nullptr;
    return item ? item->value : defaultValue;
}

// The section is created even when the trimmed key is empty; the one-argument overload relies on
// this to add a section without entries.
void tbIniFile::write(const tbString& section, const tbString& key, const tbString& value, const tbString& comment)
{
    tbSectionItem* s = addSection(section);
    tbString k = key;
    k.trim();
    if (!k.empty())
        setEntry(s->values, k, value, comment);
}

void tbIniFile::write(const tbString& section)
{
    write(section, "", "", "");
}

void tbIniFile::write(const tbString& section, const tbString& line)
{
    // The whole line serves as the key, so writing the same line twice keeps one entry.
    write(section, line, BARE, "");
}

void tbIniFile::eraseSection(const tbString& section)
{
    for (tbSections::iterator s = m_sections.begin(); s != m_sections.end(); ++s) {
        if ((*s)->name == section) {
            for (tbValues::iterator v = (*s)->values->begin(); v != (*s)->values->end(); ++v)
                delete *v;
            delete (*s)->values;
            delete *s;
            // Erasing frees the node that `s` stands on, so the loop must not advance afterwards.
            // addSection keeps names unique, so there is no second match to look for.
            m_sections.erase(s);
            return;
        }
    }
}

void tbIniFile::deleteKey(const tbString& section, const tbString& key)
{
    tbSectionItem* s = m_sections.exist(section);
    if (!s)
        return;
    for (tbValues::iterator v = s->values->begin(); v != s->values->end(); ++v) {
        if ((*v)->key == key) {
            delete *v;
            s->values->erase(v);
            return;
        }
    }
}

// The list still belongs to the ini file: the pointer dies with close or eraseSection. Null means
// there is no such section.
tbValues* tbIniFile::getSectionValues(const tbString& section) const
{
    tbSectionItem* s = m_sections.exist(section);
    return s ? s->values : nullptr;
}
