// Translations between enumeration or flag values and their names.
#include "foundation/tb_list.h"
#include "foundation/tb_string.h"

namespace {

// Compares only as many characters as `head` has; an empty head fits every text.
bool beginsWith(const tbString& text, const tbString& head)
{
    return text.substr(0, head.length()) == head || head.empty();
}

// The first entry whose lower-cased name, whole or without its first `skip`
// characters, begins with the lower-cased word; -1 when none does.
int matchEntry(const tbString& text, const tbString* names, int count, int skip)
{
    tbString word = text.toLower();
    for (int i = 0; i < count; ++i) {
        tbString name = names[i].toLower();
        // With `skip` 3, the name "AB_Wide" is found by "ab_w" and by "wi". The earliest entry
        // wins, so table order decides between names with a common beginning.
        if (beginsWith(name, word) || beginsWith(name.substr(skip), word))
            return i;
    }
    return -1;
}

}  // namespace

// Needs an exact match; a value outside the table is returned as its number.
tbString tbString::enumString(int value, const int* values, const tbString* names, int count)
{
    for (int i = 0; i < count; ++i)
        if (values[i] == value)
            return names[i];
    tbString text("");
    return text << value;
}

// A text that fits no name gives 0, the same as an entry whose value is 0. An empty text fits the
// first entry.
int tbString::enumValue(const tbString& text, const int* values, const tbString* names, int count, int skip)
{
    int i = matchEntry(text, names, count, skip);
    return i < 0 ? 0 : values[i];
}

tbString tbString::flagString(int flags, const int* values, const tbString* names, int count)
{
    tbString text("");
    for (int i = 0; i < count; ++i) {
        // One shared bit is enough to list an entry. With values 1, 2 and 4, flags 5 gives the
        // first and third names joined by "|".
        if (values[i] & flags) {
            if (!text.empty())
                text << '|';
            text << names[i];
        }
    }
    // No entry shared a bit, as happens for flags 0, so the number itself is shown.
    if (text.empty())
        text << flags;
    return text;
}

int tbString::flagValue(const tbString& text, const int* values, const tbString* names, int count, int skip)
{
    tbStringList words;
    text.parse(words, "|,; ");
    int flags = 0;
    for (tbStringList::iterator it = words.begin(); it != words.end(); ++it) {
        int i = matchEntry(*it, names, count, skip);
        // Words that fit no name add nothing; the others combine, so entries of 1 and 4 give 5.
        if (i >= 0)
            flags |= values[i];
    }
    return flags;
}
