// Command-line tokenizer: words to keys.
#include "session/tb_cmdline.h"

#include "foundation/tb_stream.h"
#include "session/tb_paths.h"

namespace {

// A lone '-' or '/' is too short for a key and can therefore be an argument.
bool isKeyWord(const tbString& word)
{
    return word.length() >= 2 && (word[0] == '/' || word[0] == '-');
}

}  // namespace

// The operator sign stays in front of the argument, wherever the text comes from: "-f=AES" gives
// "=AES", and "-f-" followed by "AES" gives "-AES". Text attached to the key wins over the next
// word.
bool tbCommandKey::setArg(tbString word, tbString next)
{
    if (!isKeyWord(word))
        return false;
    key = word[1];
    tbString rest = word.substr(2);
    tbString prefix("");
    if (!rest.empty() && (rest[0] == '+' || rest[0] == '-' || rest[0] == '=')) {
        prefix << rest[0];
        rest = rest.substr(1);
    }
    arg = prefix + (rest.empty() ? next : rest);
    return true;
}

bool tbCommandKey::getArg(char k, tbString& out) const
{
    if (key != k)
        return false;
    out = arg;
    return true;
}

void tbCommandList::setArgs(int argc, char** argv)
{
    tbStringList words;
    for (int i = 0; i < argc; ++i)
        words.push_back(tbString(argv[i]));
    setArgs(words);
}

void tbCommandList::setArgs(const tbStringList& words)
{
    insertArgs(words, end());
}

void tbCommandList::setArgs(const char* text)
{
    insertArgs(text, end());
}

void tbCommandList::insertArgs(const tbStringList& words, iterator pos)
{
    for (tbStringList::iterator w = words.begin(); w != words.end();) {
        tbString word = *w++;
        tbString next("");
        // The following word is taken as the argument unless it looks like a key itself. A
        // negative number must thus be attached: "-x-5" gives the argument "-5", while "-x -5"
        // makes two keys.
        if (w != words.end() && (w->length() < 2 || ((*w)[0] != '/' && (*w)[0] != '-')))
            next = *w++;
        // A word that is no key is dropped here together with its next word, and the scan goes on.
        insertArg(word, next, pos);
    }
}

void tbCommandList::insertArgs(const char* text, iterator pos)
{
    tbStringList words;
    tbString(text).parse(words, tbString(" \";\t\r\n"));
    insertArgs(words, pos);
}

bool tbCommandList::insertArg(tbString word, tbString next, iterator pos)
{
    tbCommandKey key;
    if (!key.setArg(word, next))
        return false;
    insert(pos, key);
    return true;
}

bool tbCommandList::insertFromFile(tbString name, iterator pos)
{
    // When the file cannot be opened the list stays as it was.
    i_stream file(name, TB_OPEN_READ, true);
    if (!file.isOpen())
        return false;
    tbString text("");
    tbString line;
    while (file.getline(line))
        text << line << " ";
    // Because the lines are joined first, a key at the end of one line can take its argument from
    // the next.
    insertArgs(text.c_str(), pos);
    return true;
}

bool tbCommandList::setArg(char key, tbString arg)
{
    // Going through the word "-f" leaves the argument text whole, so a leading '=' or '+' in it
    // survives.
    tbString word("-");
    word << key;
    return setArg(word, arg);
}

bool tbCommandList::setArg(tbString keyWord, tbString arg)
{
    return insertArg(keyWord, arg, end());
}

bool tbCommandList::isKey(char key) const
{
    for (iterator it = begin(); it != end(); ++it)
        if (it->key == key)
            return true;
    return false;
}

bool tbCommandList::getArg(char key, tbString& arg) const
{
    // The backward search lets a key added later override an earlier one.
    for (Node* n = m_end->prev; n != nullptr; n = n->prev)
        if (n->elem.getArg(key, arg))
            return true;
    return false;
}
