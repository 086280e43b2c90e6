// Word splitter behind tbString::parse: any character of the separator set separates
// words; a double quote in the set switches on quoting ("b c" is one word, "" inside
// quotes is one double quote).
#pragma once

#include "foundation/tb_list.h"
#include "foundation/tb_string.h"

class tbParse {
public:
    explicit tbParse(const tbString& text) : m_text(text), m_separators(""), m_pos(0), m_quote(false) {}

    void initParse(const tbString& separators);
    bool isSeparator(int pos) const;
    bool nextWord(tbString& word);
    bool nextWord_quote(tbString& word);

    int parse(tbStringList& list, const tbString& separators);
    int parse(tbString& first, tbString& second, const tbString& separators);
    int parse(tbString& first, tbString& second, tbString& third, const tbString& separators);

private:
    bool skipSeparators();

    tbString m_text;
    tbString m_separators;
    int m_pos;
    bool m_quote;
};
