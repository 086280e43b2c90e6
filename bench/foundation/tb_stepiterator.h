// Stepped ranges: a value-list parameter that can instead hold a first value, a last value
// and a step that is added, subtracted or multiplied ('16; 4096; *2'). Any other text is a
// plain value list.
#pragma once

#include <limits>

#include "foundation/tb_except.h"
#include "foundation/tb_iterator.h"

// In range mode nextValue() computes each value from the one before; in list mode nextValue(),
// defaultString() and translate() rely on tbIterator. m_operation alone tells the two apart, so
// code that sets a range must fill the limits, the step and m_descending along with it.
template <class T>
class tbStepIterator : public tbIterator<T> {
public:
    enum { LIST_MODE = '?' };

    tbStepIterator() : m_first(), m_last(), m_step(), m_operation(LIST_MODE), m_descending(false) {}

    // Sets a range; a conflicting one throws and leaves an empty value list.
    void initRange(tbString name, T first, T last, char operation, T step)
    {
        this->init(name);
        // Set before the check, so that a throw does not leave an earlier range in force.
        m_operation = LIST_MODE;
        if (!accepted(first, last, operation, step))
            throw tbException(tbString("Conflict between iterator limits and operation"));
        m_first = first;
        m_last = last;
        m_step = step;
        m_operation = operation;
        m_descending = first > last;
    }

    bool rangeMode() const { return m_operation != LIST_MODE; }

    // Whether a range steps towards its limit; any other combination is a conflict.
    static bool accepted(T first, T last, char operation, T step)
    {
        // With '+' and '-' the sign of the step helps decide the direction, so 10; 2; +-4 counts
        // down. With '*' both limits need the same sign, since multiplying by 2 or more only moves
        // away from zero: 1; 8; *2 rises, -1; -8; *2 falls.
        const bool down = first > last;
        switch (operation) {
        case '+': return step > 0 ? !down : (step < 0 && down);
        case '-': return step > 0 ? down : (step < 0 && !down);
        case '*':
            return step >= 2 && ((first > 0 && last > 0 && !down) || (first < 0 && last < 0 && down));
        default: return false;
        }
    }

    bool nextValue() override
    {
        if (!rangeMode())
            return tbIterator<T>::nextValue();
        // The wider type lets a result beyond T be seen by the check below: for a 32-bit int,
        // 1073741824 * 2 gives 2147483648, one above the maximum.
        long long next = m_first;
        if (this->m_iterating) {
            long long v = this->m_value;
            next = m_operation == '+' ? v + m_step : m_operation == '-' ? v - m_step : v * m_step;
        }
        // A series that would leave the type ends instead of wrapping around.
        if (next < (long long)std::numeric_limits<T>::min() || next > (long long)std::numeric_limits<T>::max())
            return this->m_iterating = false;
        // Stored before the test, so after the last pass m_value can lie beyond the limit. 16;
        // 4096; *2 gives nine values from 16 to 4096, then 8192 ends the series.
        this->m_value = (T)next;
        return this->m_iterating = m_descending ? this->m_value >= m_last : this->m_value <= m_last;
    }

    tbString defaultString() const override
    {
        if (!rangeMode())
            return tbIterator<T>::defaultString();
        // The same form that translate() reads, so the text can be fed back in.
        tbString text("");
        text << tbValueText(m_first) << "; " << tbValueText(m_last) << "; " << (char)m_operation
             << tbValueText(m_step);
        return text;
    }

    tbString description() const override
    {
        if (!rangeMode())
            return this->m_name + tbString(" = ") + defaultString();
        const tbString& n = this->m_name;
        tbString text("for (");
        text << n << " = " << tbValueText(m_first) << "; " << n << (m_descending ? " >= " : " <= ")
             << tbValueText(m_last) << "; " << n << " " << (char)m_operation << "= " << tbValueText(m_step) << ")";
        return text;
    }

    tbString prompt() const override
    {
        return rangeMode() ? tbString("for ") + this->m_name : this->m_name;
    }

    void translate(tbString text) override
    {
        tbString first, last, step;
        int words = text.parse(first, last, step, "; ");
        const char op = step[0];
        // The parser counts all words, so a fourth one also makes the text a plain list.
        if (words != 3 || (op != '+' && op != '-' && op != '*')) {
            tbIterator<T>::translate(text);
            m_operation = LIST_MODE;
            return;
        }
        step = step.substr(1);
        // The three words go to locals first; a bad word or a conflict throws with the previous
        // range untouched.
        T f = readWord(first, "Invalid first value = ");
        T l = readWord(last, "Invalid last value = ");
        T s = readWord(step, "Invalid step = ");
        if (!accepted(f, l, op, s))
            throw tbException(tbString("Conflict between iterator limits and operation"));
        m_first = f;
        m_last = l;
        m_step = s;
        m_operation = op;
        m_descending = f > l;
        // Makes the next nextValue() start again at the first value.
        this->m_iterating = false;
        this->m_current = nullptr;
    }

    T m_first;
    T m_last;
    T m_step;
    int m_operation;  // '+', '-' or '*' in range mode, '?' in list mode
    bool m_descending;

private:
    static T readWord(const tbString& word, const char* error)
    {
        T v;
        word.m_convError = false;
        tbTextValue(word, &v);
        if (word.m_convError)
            throw tbException(tbString(error) + word);
        return v;
    }
};
