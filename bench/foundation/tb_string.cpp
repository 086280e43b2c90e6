/*
 * Holds text in a zero-filled heap buffer and converts it to and from numbers. New lengths are set
 * by allocate, which throws the old content away, or by growBy, which keeps it; both hold
 * m_capacity above m_length so that a terminating zero follows the text. The << operators work
 * both ways: with a tbString on the left they append a value's text, with a number or bool on the
 * left they read it from the text and report a refused text in its m_convError.
 */
#include "foundation/tb_string.h"

#include <cctype>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int capacityFor(int n)
{
    // Leaves room for the terminating zero and rounds up to a multiple of 16: 15 characters need
    // 16 bytes, 16 need 32.
    return (n + 1 + 15) & ~15;
}

bool isTrimmed(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

bool isDirSeparator(char c)
{
    return c == '/' || c == '\\';
}

}  // namespace

void tbString::init()
{
    m_data = nullptr;
    m_length = 0;
    m_capacity = 0;
    m_convError = false;
}

void tbString::free()
{
    delete[] m_data;
    m_data = nullptr;
    m_length = 0;
    m_capacity = 0;
}

// Sets the length to n with every byte zero; the old text is lost, so callers must hold a copy of
// anything they still need. A block is reused only when its rounded size is exactly the same, so a
// shorter text can also mean a new block.
void tbString::allocate(int n)
{
    if (n < 0)
        n = 0;
    int cap = capacityFor(n);
    if (m_data && cap == m_capacity) {
        std::memset(m_data, 0, (size_t)cap);
    } else {
        delete[] m_data;
        m_data = new char[(size_t)cap]();
        m_capacity = cap;
    }
    m_length = n;
}

void tbString::growBy(int n)
{
    if (n <= 0)
        return;
    int newLength = m_length + n;
    // The strict comparison keeps a byte for the terminating zero: with capacity 16, a length of
    // 15 still fits and 16 does not. The bytes gained here count on being zero already, so
    // shortening a string has to go through allocate, as resize does.
    if (m_data && newLength < m_capacity) {
        m_length = newLength;
        return;
    }
    int oldLength = m_length;
    char* saved = new char[(size_t)oldLength + 1];
    if (m_data)
        std::memcpy(saved, m_data, (size_t)oldLength);
    saved[oldLength] = '\0';
    allocate(newLength);
    std::memcpy(m_data, saved, (size_t)oldLength);
    delete[] saved;
}

void tbString::assign(const char* text)
{
    if (text == nullptr)
        text = "";
    int n = (int)std::strlen(text);
    // The source may lie inside this string's own buffer, which allocate clears.
    if (m_data && text >= m_data && text < m_data + m_capacity) {
        tbString copy(text);
        assign(copy);
        return;
    }
    allocate(n);
    std::memcpy(m_data, text, (size_t)n);
}

void tbString::assign(const tbString& other)
{
    // allocate would wipe the source here, since source and target are one.
    if (&other == this) {
        if (!m_data)
            allocate(0);
        return;
    }
    allocate(other.m_length);
    if (other.m_length)
        std::memcpy(m_data, other.m_data, (size_t)other.m_length);
}

void tbString::assign(char c)
{
    allocate(1);
    m_data[0] = c;
}

void tbString::resize(int n, char fill)
{
    if (n < 0)
        n = 0;
    if (n == m_length && m_data)
        return;
    // Copied out and assigned back, because lowering m_length alone would leave old characters
    // after the end.
    if (n < m_length) {
        tbString head = substr(0, n);
        assign(head);
        return;
    }
    int old = m_length;
    growBy(n - old);
    if (!m_data)
        allocate(0);
    for (int i = old; i < n; ++i)
        m_data[i] = fill;
}

tbString& tbString::operator+=(const tbString& other)
{
    // Read before growBy, which changes other.m_length too when a string is appended to itself.
    int add = other.m_length;
    if (add == 0) {
        if (!m_data)
            allocate(0);
        return *this;
    }
    int old = m_length;
    const bool self = (&other == this);
    growBy(add);
    // growBy keeps the first `old` bytes, which are the whole of `other` when appending itself.
    std::memcpy(m_data + old, self ? m_data : other.m_data, (size_t)add);
    return *this;
}

tbString tbString::operator+(const tbString& other) const
{
    tbString sum(*this);
    sum += other;
    return sum;
}

bool tbString::operator==(const tbString& other) const
{
    // strcmp stops at the first zero character, while compare() goes by the stored lengths.
    return std::strcmp(c_str(), other.c_str()) == 0;
}

int tbString::compare(const tbString& other) const
{
    int n = m_length < other.m_length ? m_length : other.m_length;
    for (int i = 0; i < n; ++i) {
        // Signed on every platform, so bytes from 0x80 up sort before plain ASCII.
        signed char a = (signed char)m_data[i];
        signed char b = (signed char)other.m_data[i];
        if (a != b)
            return a < b ? -1 : 1;
    }
    // When one text begins with the other the shorter comes first: ab against abcd gives -2, so
    // only the sign has a meaning.
    return m_length - other.m_length;
}

int tbString::find(const tbString& needle, int start) const
{
    if (start < 0)
        start = 0;
    if (start > m_length)
        return npos;
    const char* hit = std::strstr(c_str() + start, needle.c_str());
    return hit ? (int)(hit - c_str()) : npos;
}

int tbString::rfind(const tbString& needle) const
{
    int n = needle.m_length;
    if (n == 0)
        return m_length;
    for (int pos = m_length - n; pos >= 0; --pos)
        if (std::memcmp(m_data + pos, needle.m_data, (size_t)n) == 0)
            return pos;
    return npos;
}

tbString tbString::substr(int pos, int len) const
{
    tbString part;
    if (len < 1 || pos < 0 || pos >= m_length) {
        part.allocate(0);
        return part;
    }
    // Cut to what is there: on hello, substr(2, 10) gives llo.
    if (len > m_length - pos)
        len = m_length - pos;
    part.allocate(len);
    std::memcpy(part.m_data, m_data + pos, (size_t)len);
    return part;
}

tbString tbString::substr(int pos) const
{
    if (pos < 0)
        pos = 0;
    return substr(pos, m_length - pos);
}

void tbString::trim()
{
    int first = 0;
    int last = m_length;
    while (first < last && isTrimmed(m_data[first]))
        ++first;
    while (last > first && isTrimmed(m_data[last - 1]))
        --last;
    if (first == 0 && last == m_length && m_data)
        return;
    tbString kept = substr(first, last - first);
    assign(kept);
}

tbString tbString::toLower() const
{
    tbString low(*this);
    // tolower needs an unsigned char value, as a negative char is outside its range.
    for (int i = 0; i < low.m_length; ++i)
        low.m_data[i] = (char)std::tolower((unsigned char)low.m_data[i]);
    return low;
}

static int lastDirSeparator(const tbString& s)
{
    for (int i = s.length() - 1; i >= 0; --i)
        if (isDirSeparator(s[i]))
            return i;
    return tbString::npos;
}

tbString tbString::getFileDir() const
{
    int sep = lastDirSeparator(*this);
    // The separator stays on, so a file name can be appended directly: /a/b.txt gives /a/.
    return sep == npos ? tbString("") : substr(0, sep + 1);
}

tbString tbString::getFileName() const
{
    int sep = lastDirSeparator(*this);
    return sep == npos ? *this : substr(sep + 1);
}

tbString tbString::getFileTitle() const
{
    tbString name = getFileName();
    // Searched in the bare name, so a dot in a directory does not count; only the last extension
    // goes: a.tar.gz gives a.tar.
    int dot = name.rfind(".");
    return dot == npos ? name : name.substr(0, dot);
}

// ---- text from values ----

static tbString& appendFormatted(tbString& text, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

static tbString& appendFormatted(tbString& text, const char* format, ...)
{
    char buf[64];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    return text += tbString(buf);
}

// Builds the format at run time, because the length prefix for 64-bit integers comes from
// prefixI64().
static tbString conversion64(char letter)
{
    tbString f("%");
    f += tbString(tbString::prefixI64());
    char l[2] = {letter, '\0'};
    f += tbString(l);
    return f;
}

tbString& operator<<(tbString& text, const tbString& value)
{
    return text += value;
}

tbString& operator<<(tbString& text, const char* value)
{
    return text += tbString(value);
}

tbString& operator<<(tbString& text, char value)
{
    tbString one;
    one.assign(value);
    return text += one;
}

tbString& operator<<(tbString& text, int value)
{
    return appendFormatted(text, "%d", value);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"

tbString& operator<<(tbString& text, long long value)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, conversion64('d').c_str(), value);
    return text += tbString(buf);
}

tbString& operator<<(tbString& text, unsigned long long value)
{
    return text << (long long)value;
}

tbString& operator<<(tbString& text, const void* value)
{
    if (value == nullptr)
        return text += tbString("NULL");
    char buf[64];
    long long address = (long long)(intptr_t)value;
    std::snprintf(buf, sizeof buf, conversion64('X').c_str(), address);
    return text += tbString(buf);
}

#pragma GCC diagnostic pop

tbString& operator<<(tbString& text, double value)
{
    // Three significant digits, so 1234.5 becomes 1.23e+03 and does not read back as the same
    // number.
    return appendFormatted(text, "%.3g", value);
}

tbString& operator<<(tbString& text, float value)
{
    return text << (double)value;
}

tbString& operator<<(tbString& text, bool value)
{
    return text += tbString(value ? "yes" : "no");
}

// ---- values from text ----

namespace {

// An integer text in hexadecimal: at least two characters, "0x" or "0X" at its start.
char integerLetter(const tbString& text)
{
    if (text.length() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return text[1] == 'x' ? 'x' : 'X';
    return 'd';
}

}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"

int& operator<<(int& value, const tbString& text)
{
    char letter = integerLetter(text);
    int read = 0;
    int n;
    if (letter == 'd') {
        n = std::sscanf(text.c_str(), "%d", &read);
    } else {
        // Read as unsigned so that all 32 bits can be given: 0xFFFFFFFF becomes -1.
        unsigned int u = 0;
        n = std::sscanf(text.c_str(), letter == 'x' ? "%x" : "%X", &u);
        read = (int)u;
    }
    // sscanf returns 0 for text that is no number, but a negative EOF for an empty one, which
    // neither sets the flag nor changes the value. Trailing characters are ignored: 12abc gives
    // 12.
    text.m_convError = (n == 0);
    if (n == 1)
        value = read;
    return value;
}

long long& operator<<(long long& value, const tbString& text)
{
    char letter = integerLetter(text);
    int n;
    long long read = 0;
    if (letter == 'd') {
        n = std::sscanf(text.c_str(), conversion64('d').c_str(), &read);
    } else {
        unsigned long long u = 0;
        n = std::sscanf(text.c_str(), conversion64(letter).c_str(), &u);
        read = (long long)u;
    }
    text.m_convError = (n == 0);
    if (n == 1)
        value = read;
    return value;
}

#pragma GCC diagnostic pop

unsigned long long& operator<<(unsigned long long& value, const tbString& text)
{
    // Starts from the current value, so a failed read leaves it as it was.
    long long read = (long long)value;
    read << text;
    value = (unsigned long long)read;
    return value;
}

double& operator<<(double& value, const tbString& text)
{
    double read = 0;
    int n = std::sscanf(text.c_str(), "%lf", &read);
    text.m_convError = (n == 0);
    if (n == 1)
        value = read;
    return value;
}

float& operator<<(float& value, const tbString& text)
{
    // Goes through double and starts from the current value, which therefore survives a failed
    // read.
    double read = value;
    read << text;
    value = (float)read;
    return value;
}

bool& operator<<(bool& value, const tbString& text)
{
    text.m_convError = false;
    // Unlike the numbers, a bool is set to false even when the text is refused, and an empty text
    // counts as an error.
    value = false;
    tbString t = text.toLower();
    t.trim();
    if (t.empty())
        text.m_convError = true;
    else if (t[0] == 't' || t[0] == 'y' || t == tbString("1"))
        value = true;
    else if (t[0] == 'f' || t[0] == 'n' || t == tbString("0"))
        value = false;
    else
        text.m_convError = true;
    return value;
}
