// The keys of a run: the process arguments, a line of text (the configuration file or the
// built-in command line) and option files (-@) all become one ordered list of keys, each a
// key letter with its argument text.
#pragma once

#include "foundation/tb_list.h"
#include "foundation/tb_string.h"

class tbCommandKey {
public:
    tbCommandKey() : key(' '), arg("") {}

    // Fills the key from a key word ("-fAES", "/h", "-f" with `next` as its argument);
    // false for a word that is no key word.
    bool setArg(tbString word, tbString next);
    bool getArg(char k, tbString& out) const;

    char key;
    tbString arg;
};

class tbCommandList : public tbList<tbCommandKey> {
public:
    ~tbCommandList() override {}

    void setArgs(int argc, char** argv);
    void setArgs(const tbStringList& words);
    void setArgs(const char* text);
    void insertArgs(const tbStringList& words, iterator pos);
    void insertArgs(const char* text, iterator pos);
    bool insertArg(tbString word, tbString next, iterator pos);
    // Reads an option file (resolved in the input directory); line ends act as blanks.
    bool insertFromFile(tbString name, iterator pos);
    bool setArg(char key, tbString arg);
    bool setArg(tbString keyWord, tbString arg);

    bool isKey(char key) const;
    // The argument of the last key with this letter; `arg` unchanged when there is none.
    bool getArg(char key, tbString& arg) const;
};
