// Single-value parameters: tbDefault_NSC<T> holds a typed current value and translates a
// value text through the conversions that a derived class supplies (the NSC variant has
// neutral ones); tbDefault<T> supplies them for int and bool.
#pragma once

#include "foundation/tb_list.h"
#include "foundation/tb_parameter.h"
#include "foundation/tb_string.h"

// Value <-> text conversions of the typed parameters. A text that converts nothing (also
// an empty or blank one) sets the text's conversion-error flag.
inline tbString tbValueText(int v)
{
    tbString t("");
    return t << v;
}
inline tbString tbValueText(bool v)
{
    tbString t("");
    return t << v;
}
inline tbString tbValueText(unsigned int v)
{
    tbString t("");
    return t << (unsigned long long)v;
}

namespace tbDetail {
inline bool isBlank(const tbString& text)
{
    tbString t(text);
    t.trim();
    return t.empty();
}
}  // namespace tbDetail

inline void tbTextValue(const tbString& text, int* v)
{
    *v = 0;
    if (tbDetail::isBlank(text))
        text.m_convError = true;
    else
        *v << text;
}
inline void tbTextValue(const tbString& text, bool* v)
{
    *v << text;
}
// The 64-bit reading; the value is its low 32 bits.
inline void tbTextValue(const tbString& text, unsigned int* v)
{
    long long wide = 0;
    if (tbDetail::isBlank(text))
        text.m_convError = true;
    else
        wide << text;
    *v = (unsigned int)(unsigned long long)wide;
}

template <class T>
class tbDefault_NSC : public tbParameter {
public:
    tbDefault_NSC(T value = T(), tbString name = "", tbString comment = "")
    {
        tbParameter::init(name, comment);
        m_value = value;
    }

    void init(T value, tbString name, tbString comment)
    {
        tbParameter::init(name, comment);
        m_value = value;
    }

    virtual T value() const { return m_value; }
    virtual tbString valueToString(T) const { return tbString(""); }
    virtual T stringToValue(const tbString&) const { return T(); }

    // The value of a text; a text the conversion rejects throws "Invalid value of ...".
    virtual T validItem(tbString text)
    {
        text.m_convError = false;
        T v = stringToValue(text);
        if (text.m_convError)
            tbThrowInvalidValue(m_name, text);
        return v;
    }

    void reset() override
    {
        m_iterating = false;
        m_value = T();
    }
    tbString valueString() const override { return valueToString(value()); }
    bool isDeprecatedParm() override { return !m_deprecatedValues.empty(); }

    bool setDeprecatedFlag(bool on) override
    {
        if (on) {
            tbString current = valueToString(value());
            typename tbList<tbString>::iterator text = m_deprecatedTexts.begin();
            for (typename tbList<T>::iterator v = m_deprecatedValues.begin();
                 v != m_deprecatedValues.end() && text != m_deprecatedTexts.end(); ++v, ++text) {
                if (valueToString(*v) == current) {
                    m_deprecated = true;
                    m_deprecatedText = *text;
                    return true;
                }
            }
        }
        m_deprecated = false;
        return false;
    }

    void translate(tbString text) override { m_value = validItem(text); }

    T m_value;
    tbList<T> m_deprecatedValues;
    tbList<tbString> m_deprecatedTexts;
};

template <class T>
class tbDefault : public tbDefault_NSC<T> {
public:
    tbDefault(T value = T(), tbString name = "", tbString comment = "") : tbDefault_NSC<T>(value, name, comment) {}

    tbString valueToString(T v) const override { return tbValueText(v); }
    T stringToValue(const tbString& text) const override
    {
        T v;
        tbTextValue(text, &v);
        return v;
    }
};
