/*
 * Splits a text into words by moving one position, m_pos, from left to right. parse() calls
 * initParse to set the separators and rewind, then calls nextWord until it returns false; nextWord
 * hands over to nextWord_quote when the set held a double quote. The forms with two or three
 * outputs build the full list first and copy its leading words.
 */
#include "foundation/tb_parse.h"

#include <cstring>

void tbParse::initParse(const tbString& separators)
{
    m_pos = 0;
    m_quote = false;
    tbString kept("");
    for (int i = 0; i < separators.length(); ++i) {
        // The double quote only switches the mode on; kept among the separators it would be
        // skipped before nextWord_quote could see it.
        if (separators[i] == '"')
            m_quote = true;
        else
            kept << separators[i];
    }
    m_separators = kept;
}

bool tbParse::isSeparator(int pos) const
{
    char c = m_text[pos];
    // strchr also finds the terminating zero of the set, so a zero character has to be ruled out
    // first.
    return c != '\0' && std::strchr(m_separators.c_str(), c) != nullptr;
}

// Moves past separators; false at the end of the text.
bool tbParse::skipSeparators()
{
    while (m_pos < m_text.length() && isSeparator(m_pos))
        ++m_pos;
    return m_pos < m_text.length();
}

bool tbParse::nextWord(tbString& word)
{
    if (m_quote)
        return nextWord_quote(word);
    word = "";
    if (!skipSeparators())
        return false;
    int start = m_pos;
    while (m_pos < m_text.length() && !isSeparator(m_pos))
        ++m_pos;
    word = m_text.substr(start, m_pos - start);
    return true;
}

bool tbParse::nextWord_quote(tbString& word)
{
    for (;;) {
        word = "";
        if (!skipSeparators())
            return false;
        if (m_text[m_pos] == '"') {
            ++m_pos;
            while (m_pos < m_text.length()) {
                char c = m_text[m_pos];
                if (c == '"') {
                    // A doubled quote stands for one and the word goes on: "a""b" yields a"b.
                    // Without a closing quote the word runs to the end of the text.
                    if (m_text[m_pos + 1] == '"') {
                        word << '"';
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;  // the closing quote
                    break;
                }
                word << c;
                ++m_pos;
            }
        } else {
            while (m_pos < m_text.length() && !isSeparator(m_pos) && m_text[m_pos] != '"') {
                word << m_text[m_pos];
                ++m_pos;
            }
        }
        // An empty pair of quotes yields no word; the loop looks for the next one.
        if (!word.empty())
            return true;
    }
}

int tbParse::parse(tbStringList& list, const tbString& separators)
{
    initParse(separators);
    list.clear();
    tbString word;
    while (nextWord(word))
        list.push_back(word);
    return list.size();
}

int tbParse::parse(tbString& first, tbString& second, const tbString& separators)
{
    tbStringList words;
    int n = parse(words, separators);
    first = "";
    second = "";
    tbStringList::iterator it = words.begin();
    if (it != words.end())
        first = *it++;
    if (it != words.end())
        second = *it;
    // Counts every word found, so a result above 2 tells the caller that words were left over.
    return n;
}

int tbParse::parse(tbString& first, tbString& second, tbString& third, const tbString& separators)
{
    tbStringList words;
    int n = parse(words, separators);
    first = "";
    second = "";
    third = "";
    tbString* out[3] = {&first, &second, &third};
    int i = 0;
    for (tbStringList::iterator it = words.begin(); it != words.end() && i < 3; ++it)
        *out[i++] = *it;
    return n;
}

// ---- tbString's splitting operations ----

int tbString::parse(tbStringList& list, const tbString& separators) const
{
    // The parser works on its own copy of the text, so an output may be this very string.
    tbParse p(*this);
    return p.parse(list, separators);
}

int tbString::parse(tbString& first, tbString& second, const tbString& separators) const
{
    tbParse p(*this);
    return p.parse(first, second, separators);
}

int tbString::parse(tbString& first, tbString& second, tbString& third, const tbString& separators) const
{
    tbParse p(*this);
    return p.parse(first, second, third, separators);
}
