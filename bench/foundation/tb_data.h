// The name=value pairs given with -d: at most one entry per name (names are compared
// exactly), in the order in which they were last set.
#pragma once

#include "foundation/tb_list.h"
#include "foundation/tb_string.h"

struct tbData {
    tbString name;
    tbString value;
};

class tbDataList : private tbList<tbData> {
public:
    typedef tbList<tbData>::iterator iterator;
    using tbList<tbData>::end;

    ~tbDataList() override {}

    void set(const tbString& text);  // "name=value"
    void set(tbString name, tbString value);
    iterator find(const tbString& name) const;
    bool get(const tbString& name, tbString& value) const;
};
