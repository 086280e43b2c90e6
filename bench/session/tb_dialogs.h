// Parameters of the common-data dialogs: values chosen by name (the timing method, the
// alignment unit, yes/no) and integers forced onto the 64-byte grid of the test buffers.
#pragma once

#include "foundation/tb_default.h"
#include "foundation/tb_list.h"
#include "foundation/tb_string.h"

// A single value entered and shown by name: a case-insensitive prefix of a name selects its
// value; numbers are not accepted.
template <class T>
class tbMapDefault : public tbDefault_NSC<T> {
public:
    tbMapDefault(T value = T(), tbString name = "", tbString comment = "") : tbDefault_NSC<T>(value, name, comment) {}
    ~tbMapDefault() {}

    // The name of `v`; a new (value, empty name) pair when `v` has none yet.
    tbString& operator[](T v)
    {
        typename tbList<tbString>::iterator n = names.begin();
        for (typename tbList<T>::iterator it = values.begin(); it != values.end(); ++it, ++n)
            if (*it == v)
                return *n;
        values.push_back(v);
        return *names.push_back(tbString(""));
    }

    tbString validString() const override
    {
        tbString all("");
        for (typename tbList<tbString>::iterator n = names.begin(); n != names.end(); ++n) {
            if (n != names.begin())
                all << "|";
            all << *n;
        }
        return all;
    }

    tbString valueToString(T v) const override
    {
        typename tbList<tbString>::iterator n = names.begin();
        for (typename tbList<T>::iterator it = values.begin(); it != values.end(); ++it, ++n)
            if (*it == v)
                return *n;
        return tbString("");
    }

    T stringToValue(const tbString& text) const override
    {
        const tbString wanted = text.toLower();
        typename tbList<T>::iterator v = values.begin();
        for (typename tbList<tbString>::iterator n = names.begin(); n != names.end(); ++n, ++v)
            if (n->toLower().substr(0, wanted.length()) == wanted)
                return *v;
        text.setConvError(true);
        return T();
    }

    tbList<T> values;
    tbStringList names;
};

// Rounded down to a multiple of TB_ALIGN_MAX.
class DefaultShift : public tbDefault<int> {
public:
    DefaultShift(int value, tbString name, tbString comment) : tbDefault<int>(value, name, comment) {}
    int validItem(tbString text) override;
};

// Modulo TB_ALIGN_MAX, with the sign of the entered value.
class DefaultAlign : public tbDefault<int> {
public:
    DefaultAlign(int value, tbString name, tbString comment) : tbDefault<int>(value, name, comment) {}
    int validItem(tbString text) override;
};
