/*
 * Splits name=value texts, trims both halves and stores them in a list that find scans linearly,
 * so get and set share one exact name comparison.
 */
#include "foundation/tb_data.h"

void tbDataList::set(const tbString& text)
{
    tbString name, value;
    text.parse(name, value, "=");
    set(name, value);
}

void tbDataList::set(tbString name, tbString value)
{
    name.trim();
    value.trim();
    // Tested after trimming, so a blank name stores nothing.
    if (name.empty())
        return;
    iterator old = find(name);
    if (old != end())
        erase(old);
    push_back(tbData{name, value});
}

tbDataList::iterator tbDataList::find(const tbString& name) const
{
    iterator it = begin();
    while (it != end() && !(it->name == name))
        ++it;
    return it;
}

bool tbDataList::get(const tbString& name, tbString& value) const
{
    iterator it = find(name);
    if (it == end())
        return false;
    value = it->value;
    return true;
}
