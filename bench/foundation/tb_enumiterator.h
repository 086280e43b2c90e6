// Validated and named values: a value-list parameter with a set of accepted values, shown
// as alternatives in the prompt ('feBitSize {112|128|160}'); tbEnumIterator<int> refuses a
// value outside the set, and tbMapIterator<T> gives each accepted value a name by which it
// is entered, shown and echoed (a case-insensitive prefix selects the first match).
#pragma once

#include "foundation/tb_iterator.h"

template <class T>
class tbEnumIterator_NCS : public tbIterator_NSC<T> {
public:
    tbEnumIterator_NCS() : m_validActive(false) {}
    ~tbEnumIterator_NCS() override {}

    // The values held become the accepted ones.
    virtual void initValidation()
    {
        resetValidation();
        m_validActive = true;
        for (typename tbList<T>::iterator it = this->begin(); it != this->end(); ++it)
            addValidation(*it);
    }

    virtual void resetValidation()
    {
        m_validActive = false;
        m_valid.clear();
    }

    virtual bool addValidation(T value)
    {
        if (!m_validActive)
            initValidation();
        if (isValid(value))
            return false;
        m_valid.push_back(value);
        return true;
    }

    virtual void addValidation(const tbList<T>* values)
    {
        for (typename tbList<T>::iterator it = values->begin(); it != values->end(); ++it)
            addValidation(*it);
    }

    // A value the program adds itself is always accepted.
    void add(T value) override
    {
        tbIterator_NSC<T>::add(value);
        if (m_validActive)
            addValidation(value);
    }

    tbString validString() const override
    {
        tbString text("");
        if (!m_validActive)
            return text;
        for (typename tbList<T>::iterator it = m_valid.begin(); it != m_valid.end(); ++it) {
            if (it != m_valid.begin())
                text << "|";
            text << this->valueToString(*it);
        }
        return text;
    }

    bool isValid(T value) const
    {
        for (typename tbList<T>::iterator it = m_valid.begin(); it != m_valid.end(); ++it)
            if (*it == value)
                return true;
        return false;
    }

    tbList<T> m_valid;
    bool m_validActive;
};

template <class T>
class tbEnumIterator : public tbEnumIterator_NCS<T> {
public:
    tbString valueToString(T v) const override { return tbValueText(v); }

    T stringToValue(const tbString& text) const override
    {
        T v;
        tbTextValue(text, &v);
        if (!this->m_validActive || text.m_convError)
            return v;
        if (this->isValid(v))
            return v;
        text.m_convError = true;
        return T();
    }
};

template <class T>
class tbMapIterator : public tbEnumIterator_NCS<T> {
public:
    ~tbMapIterator() override {}

    // The name slot of a new value; for a value already in the map a scratch text, so the
    // first name given to a value stays.
    tbString& operator[](T value)
    {
        if (this->addValidation(value))
            return *m_names.push_back(tbString(""));
        return m_scratch;
    }

    virtual void resetMap()
    {
        this->reset();
        resetValidation();
    }

    // The map starts empty: the values held are not copied in.
    void initValidation() override
    {
        resetValidation();
        this->m_validActive = true;
    }

    void resetValidation() override
    {
        tbEnumIterator_NCS<T>::resetValidation();
        m_names.clear();
    }

    tbString valueToString(T v) const override
    {
        typename tbList<tbString>::iterator name = m_names.begin();
        for (typename tbList<T>::iterator it = this->m_valid.begin(); it != this->m_valid.end(); ++it) {
            const bool named = name != m_names.end();
            if (*it == v)
                return named ? *name : tbString("");
            if (named)
                ++name;
        }
        return tbString("");
    }

    // The first value whose name begins with the text, case ignored; numbers are never read.
    T stringToValue(const tbString& text) const override
    {
        const tbString wanted = text.toLower();
        typename tbList<tbString>::iterator name = m_names.begin();
        for (typename tbList<T>::iterator it = this->m_valid.begin(); it != this->m_valid.end(); ++it) {
            tbString n = name != m_names.end() ? name->toLower() : tbString("");
            if (n.length() >= wanted.length() && n.substr(0, wanted.length()) == wanted)
                return *it;
            if (name != m_names.end())
                ++name;
        }
        text.m_convError = true;
        return T();
    }

    tbList<tbString> m_names;
    tbString m_scratch;
};
