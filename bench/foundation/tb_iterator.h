// Value-list parameters: the list of values a test runs through, one per pass, and their
// text form, the values separated by semicolons ('16; 64; 256'), which is how the list is
// offered as the default, echoed and typed at the console, in the ini file or after -d.
#pragma once

#include "foundation/tb_default.h"
#include "foundation/tb_except.h"
#include "foundation/tb_list.h"

template <class T>
class tbIterator_NSC : public tbDefault_NSC<T>, public tbList<T> {
public:
    typedef typename tbList<T>::Node Node;

    tbIterator_NSC() : tbDefault_NSC<T>(T(), "", ""), m_current(nullptr) {}
    ~tbIterator_NSC() override {}

    void init(tbString name)
    {
        this->reset();
        tbParameter::init(name, "");
        this->m_value = T();
    }

    virtual void add(T value) { this->push_back(value); }

    void reset() override
    {
        this->m_iterating = false;
        this->m_value = T();
        m_current = nullptr;
        this->clear();
    }

    bool nextValue() override
    {
        Node* candidate = (this->m_iterating && m_current) ? m_current->next : this->m_head;
        m_current = candidate;
        const bool atValue = candidate != this->m_end;
        this->m_value = atValue ? candidate->elem : T();
        return this->m_iterating = atValue;
    }

    tbString defaultString() const override
    {
        tbString text("");
        for (typename tbList<T>::iterator it = this->begin(); it != this->end(); ++it) {
            if (it != this->begin())
                text << "; ";
            text << this->valueToString(*it);
        }
        return text;
    }

    // The value-list grammar: items separated by semicolons, each trimmed and converted.
    // A refused text leaves the values and the iteration as they were.
    void translate(tbString text) override
    {
        tbStringList items;
        if (text.parse(items, ";") == 0)
            throw tbException(tbString("Empty iterator definition"));
        tbList<T> values;
        for (tbStringList::iterator it = items.begin(); it != items.end(); ++it) {
            tbString item = *it;
            item.trim();
            item.m_convError = false;
            T v = this->stringToValue(item);
            if (item.m_convError || item.empty())
                tbThrowInvalidValue(this->m_name, item);
            values.push_back(v);
        }
        this->tbList<T>::swap(values);
        this->m_iterating = false;
        m_current = nullptr;
    }

    Node* m_current;  // the node of the value delivered last
};

template <class T>
class tbIterator : public tbIterator_NSC<T> {
public:
    tbString valueToString(T v) const override { return tbValueText(v); }
    T stringToValue(const tbString& text) const override
    {
        T v;
        tbTextValue(text, &v);
        return v;
    }
};
