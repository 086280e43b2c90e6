// Test selection by the patterns of -f, -t and -m, combined by -k.
#include "session/tb_conditions.h"

#include "session/tb_test.h"

const tbString& RunCondition::nameOf(const tbTest* test) const
{
    switch (group) {
    case GROUP_FUNCTION: return test->m_funcName;
    case GROUP_TEST: return test->m_info.name;
    default: return test->m_srcName;
    }
}

int tbConditions::count(int group) const
{
    int n = 0;
    for (iterator it = begin(); it != end(); ++it)
        if ((*it)->group == group)
            ++n;
    return n;
}

int tbConditions::count(int group, int role) const
{
    int n = 0;
    for (iterator it = begin(); it != end(); ++it)
        if ((*it)->group == group && (*it)->role == role)
            ++n;
    return n;
}

// Without a condition of this role the answer is false, so callers must tell "none given" from
// "none matched" by count.
bool tbConditions::tobeRun_or(const tbTest* test, int group, int role) const
{
    for (iterator it = begin(); it != end(); ++it)
        if ((*it)->group == group && (*it)->role == role && (*it)->tobeRun(test))
            return true;
    return false;
}

// With no such condition the answer is true, so a group without them is not restricted here.
bool tbConditions::tobeRun_and(const tbTest* test, int group) const
{
    for (iterator it = begin(); it != end(); ++it)
        if ((*it)->group == group && (*it)->role == RunCondition::ROLE_AND && !(*it)->tobeRun(test))
            return false;
    return true;
}

// An exact match selects the test outright, even against a Not pattern of the same group.
// Otherwise at least one plain pattern must match, if there are any, and every And and Not pattern
// must hold. With "-f=Foo -fBar" the function Foo runs, and so do those containing Bar.
bool tbConditions::tobeRun(const tbTest* test, int group) const
{
    if (tobeRun_or(test, group, RunCondition::ROLE_EQUAL))
        return true;
    // With exact patterns alone a miss is final. The counts are also equal, at 0, for a group
    // without conditions, which would then reject every test; the caller skips such groups for
    // that reason.
    if (count(group, RunCondition::ROLE_EQUAL) == count(group))
        return false;
    // Without plain patterns the And and Not patterns decide alone: "-f-Old" selects every
    // function whose name lacks "Old".
    if (count(group, RunCondition::ROLE_OR) > 0 && !tobeRun_or(test, group, RunCondition::ROLE_OR))
        return false;
    return tobeRun_and(test, group);
}

bool tbConditions::tobeRun(const tbTest* test) const
{
    // Without conditions every test runs, whatever the logic; the final return would refuse them
    // all under LOGIC_OR.
    if (empty())
        return true;
    for (int group = RunCondition::GROUP_FUNCTION; group <= RunCondition::GROUP_SOURCE; ++group) {
        if (count(group) == 0)
            continue;
        const bool pass = tobeRun(test, group);
        if (logic == LOGIC_AND && !pass)
            return false;
        if (logic == LOGIC_OR && pass)
            return true;
    }
    // The loop ends without a verdict when no group failed under LOGIC_AND, or when none passed
    // under LOGIC_OR.
    return logic == LOGIC_AND;
}

namespace {

// The operator character of an argument, 0 for a plain pattern.
char operatorOf(const tbString& argument)
{
    const char c = argument[0];
    return (c == '=' || c == '+' || c == '-') ? c : 0;
}

tbString patternOf(const tbString& argument)
{
    // An operator with nothing after it, such as "=", yields an empty pattern, which the callers
    // treat like an empty argument.
    return operatorOf(argument) ? argument.substr(1) : argument;
}

}  // namespace

// Returns a new object that the caller must keep, or null for an unknown option as well.
RunCondition* tbMakeCondition(char option, const tbString& argument)
{
    const tbString pattern = patternOf(argument);
    if (pattern.empty())
        return nullptr;
    const char op = operatorOf(argument);
    switch (option) {
    case 'f':
        // The casts give the branches a common type; the classes are siblings, so their pointers
        // do not convert to one another.
        return op == '=' ? (RunCondition*)new RunCondition_fEqual(pattern)
             : op == '+' ? (RunCondition*)new RunCondition_fAnd(pattern)
             : op == '-' ? (RunCondition*)new RunCondition_fNot(pattern)
                         : (RunCondition*)new RunCondition_f(pattern);
    case 't':
        return op == '=' ? (RunCondition*)new RunCondition_tEqual(pattern)
             : op == '+' ? (RunCondition*)new RunCondition_tAnd(pattern)
             : op == '-' ? (RunCondition*)new RunCondition_tNot(pattern)
                         : (RunCondition*)new RunCondition_t(pattern);
    case 'm':
        return op == '=' ? (RunCondition*)new RunCondition_sEqual(pattern)
             : op == '+' ? (RunCondition*)new RunCondition_sAnd(pattern)
             : op == '-' ? (RunCondition*)new RunCondition_sNot(pattern)
                         : (RunCondition*)new RunCondition_s(pattern);
    default:
        return nullptr;
    }
}

// Splits the argument with the same two helpers as tbMakeCondition, so the logged text fits the
// condition built. A new operator or option has to be added in both places.
tbString tbConditionLog(char option, const tbString& argument)
{
    // Each form is a pair of texts placed around the pattern: "-f+AES" logs "don't test functions
    // without 'AES' in the name".
    struct Texts {
        char option;
        const char* empty;
        const char* plain[2];
        const char* plus[2];
        const char* minus[2];
        const char* equal[2];
    };
    static const Texts table[] = {
        {'f', "ignored: empty function pattern", {"test functions containing '", "'"},
         {"don't test functions without '", "' in the name"}, {"don't test functions containing '", "'"},
         {"test function equal to '", "'"}},
        {'t', "ignored: empty test pattern", {"run tests containing '", "'"},
         {"don't run tests which doesn't contain '", "'"}, {"don't run tests containing '", "'"},
         {"run test equal to '", "'"}},
        {'m', "ignored: empty file pattern", {"run tests from file containing '", "' in file name"},
         {"don't run tests from file which doesn't contain '", "' in file name"},
         {"don't run tests from file containing '", "' in file name"},
         {"run test equal from file with exact name '", "'"}},
    };
    for (const Texts& t : table) {
        if (t.option != option)
            continue;
        const tbString pattern = patternOf(argument);
        if (pattern.empty())
            return tbString(t.empty);
        const char op = operatorOf(argument);
        const char* const* piece = op == '=' ? t.equal : op == '+' ? t.plus : op == '-' ? t.minus : t.plain;
        return tbString(piece[0]) + pattern + piece[1];
    }
    // An option outside the table has no text.
    return tbString("");
}

// Only the first character counts, and in lower case: "or" and "o" select LOGIC_OR, "OR" selects
// LOGIC_AND.
int tbLogicOfArgument(const tbString& argument)
{
    return argument[0] == 'o' ? tbConditions::LOGIC_OR : tbConditions::LOGIC_AND;
}

tbString tbLogicLog(int logic)
{
    return tbString(logic == tbConditions::LOGIC_OR
                        ? "keys composition: -f<conditions> OR -t<conditions> OR -m<conditiosn>"
                        : "keys composition: -f<conditions> AND -t<conditions> AND -m<conditions>");
}
