// A ready-made parameter for functions that take an integer scale factor: the scale factors
// 0, 1, 2 and -1 (or the test's own) for a function whose name says it scales, else one
// neutral value that writes nothing. Its cell is always the last parameter column.
#pragma once

#include "foundation/tb_iterator.h"
#include "foundation/tb_string.h"

class lxScaleIterator : public tbIterator<int> {
public:
    lxScaleIterator() : m_scaled(false) {}
    ~lxScaleIterator() override {}

    int colmIndex() const override;
    // Whether the descriptor part of the function name contains "Sfs" or "Fix".
    virtual bool isScaled(const tbString& funcName) const;

    void init(tbString funcName);
    void init(tbString funcName, int v1);
    void init(tbString funcName, int v1, int v2);
    void init(tbString funcName, int v1, int v2, int v3);
    void init(tbString funcName, int v1, int v2, int v3, int v4);
    void init(tbString funcName, int v1, int v2, int v3, int v4, int v5);
    void init(tbString funcName, int v1, int v2, int v3, int v4, int v5, int v6);

    // The descriptor part of a library function name; the function-test layer binds its
    // name parser here. Until then the whole name stands for it.
    static tbString (*s_descrName)(const tbString& funcName);

    bool m_scaled;

private:
    void initValues(tbString funcName, const int* values, int count);
};
