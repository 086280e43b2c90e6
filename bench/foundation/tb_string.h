// The benchmark's text type: value semantics, a zero-filled heap buffer that grows in
// steps of 16 bytes, text <-> number conversions with a per-object error flag instead of
// exceptions, the word splitter and the enumeration/flag name translations.
#pragma once

#include <cstddef>

class tbStringList;

class tbString {
public:
    static constexpr int npos = -1;

    // No buffer until the first assignment; constant, so static strings need no start-up order.
    constexpr tbString() : m_data(nullptr), m_length(0), m_capacity(0), m_convError(false) {}
    tbString(const char* text) { init(); assign(text); }
    tbString(const tbString& other) { init(); assign(other); }
    virtual ~tbString() { free(); }

    tbString& operator=(const tbString& other) { assign(other); return *this; }
    tbString& operator=(const char* text) { assign(text); return *this; }

    // Storage.
    void init();
    void free();
    void allocate(int n);
    void growBy(int n);
    void assign(const char* text);
    void assign(const tbString& other);
    void assign(char c);
    void resize(int n, char fill);

    const char* c_str() const { return m_data ? m_data : ""; }
    int length() const { return m_length; }
    int capacity() const { return m_capacity; }
    bool empty() const { return m_length == 0; }
    char operator[](int i) const { return (i >= 0 && i < m_length) ? m_data[i] : '\0'; }

    // Concatenation and comparison.
    tbString& operator+=(const tbString& other);
    tbString operator+(const tbString& other) const;
    bool operator==(const tbString& other) const;
    bool operator!=(const tbString& other) const { return !(*this == other); }
    int compare(const tbString& other) const;

    // Search and substrings.
    int find(const tbString& needle, int start = 0) const;
    int rfind(const tbString& needle) const;
    bool found(const tbString& needle) const { return find(needle, 0) != npos; }
    tbString substr(int pos, int len) const;
    tbString substr(int pos) const;
    void trim();
    tbString toLower() const;

    // File names; slash and backslash both separate directories.
    tbString getFileDir() const;
    tbString getFileName() const;
    tbString getFileTitle() const;

    // Word splitting (the separators are a set of characters; a double quote in the set
    // turns on quoting). Each returns the number of words found.
    int parse(tbStringList& list, const tbString& separators) const;
    int parse(tbString& first, tbString& second, const tbString& separators) const;
    int parse(tbString& first, tbString& second, tbString& third, const tbString& separators) const;

    // Translations between values and names, with parallel tables of `count` entries.
    static tbString enumString(int value, const int* values, const tbString* names, int count);
    static int enumValue(const tbString& text, const int* values, const tbString* names, int count, int skip);
    static tbString flagString(int flags, const int* values, const tbString* names, int count);
    static int flagValue(const tbString& text, const int* values, const tbString* names, int count, int skip);

    // Length prefix of the 64-bit integer conversions.
    static const char* prefixI64() { return "L"; }

    bool convError() const { return m_convError; }
    void setConvError(bool e) const { m_convError = e; }

    char* m_data;
    int m_length;
    int m_capacity;
    // Written by reading conversions, which take the text as const.
    mutable bool m_convError;
};

// Text from values: appends to the string on the left.
tbString& operator<<(tbString& text, const tbString& value);
tbString& operator<<(tbString& text, const char* value);
tbString& operator<<(tbString& text, char value);
tbString& operator<<(tbString& text, int value);
tbString& operator<<(tbString& text, long long value);
tbString& operator<<(tbString& text, unsigned long long value);
tbString& operator<<(tbString& text, double value);
tbString& operator<<(tbString& text, float value);
tbString& operator<<(tbString& text, bool value);
tbString& operator<<(tbString& text, const void* value);
inline tbString& operator<<(tbString& text, unsigned int value) { return text << (long long)value; }
inline tbString& operator<<(tbString& text, long value) { return text << (long long)value; }
inline tbString& operator<<(tbString& text, unsigned long value) { return text << (unsigned long long)value; }
// Appending to a temporary: `tbString("n=") << 5`.
template <class T> tbString& operator<<(tbString&& text, const T& value) { return text << value; }

// Values from text: reads into the variable on the left, sets the text's error flag.
int& operator<<(int& value, const tbString& text);
long long& operator<<(long long& value, const tbString& text);
unsigned long long& operator<<(unsigned long long& value, const tbString& text);
double& operator<<(double& value, const tbString& text);
float& operator<<(float& value, const tbString& text);
bool& operator<<(bool& value, const tbString& text);

// The header name tables, of the shape the translations take: rounding modes, hints,
// comparisons and transform flags. Every source that includes this header builds its own set
// at start-up, before its other statics, and destroys it at exit in reverse order.
[[maybe_unused]] static const tbString RndStr[] = {"zero", "near", "finan", "accur"};
[[maybe_unused]] static const tbString HintStr[] = {"none", "fast", "accurate"};
[[maybe_unused]] static const tbString CmpStr[] = {"LT", "LE", "EQ", "GE", "GT"};
[[maybe_unused]] static const tbString FlagStr[] = {"divFwdByN", "divInvByN", "divBySqrtN", "nodivByAny"};
