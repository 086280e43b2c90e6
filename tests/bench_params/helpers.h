// Helpers of the parameter tests: run a parameter's values and translate texts.
#pragma once

#include <string>
#include <vector>

#include "foundation/tb_except.h"
#include "foundation/tb_parameter.h"

// The values of one pass, as texts.
template <class P>
std::vector<std::string> pass(P& p, int limit = 100)
{
    std::vector<std::string> values;
    for (bool more = p.firstValue(); more && limit-- > 0; more = p.nextValue())
        values.push_back(p.valueString().c_str());
    return values;
}

// The message of the exception that translating `text` throws, or "" when it succeeds.
inline std::string translateError(tbParameter& p, const char* text)
{
    try {
        p.translate(text);
    } catch (const tbException& e) {
        return e.info();
    }
    return "";
}

using Texts = std::vector<std::string>;
