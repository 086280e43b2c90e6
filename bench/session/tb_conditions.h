// Test selection: -f, -t and -m patterns on a test's function name, test name and source
// file name, combined per group and across groups by *and* or *or* (-k).
#pragma once

#include "foundation/tb_list.h"
#include "foundation/tb_string.h"

class tbTest;

class RunCondition {
public:
    enum Role { ROLE_AND = 0, ROLE_OR = 1, ROLE_EQUAL = 2 };
    enum Group { GROUP_FUNCTION = 0, GROUP_TEST = 1, GROUP_SOURCE = 2 };

    RunCondition(int role, int group, const tbString& pattern) : role(role), group(group), pattern(pattern) {}
    virtual ~RunCondition() {}
    virtual bool tobeRun(const tbTest* test) const = 0;

    int role;
    int group;
    tbString pattern;

protected:
    // The name of the test that the group looks at.
    const tbString& nameOf(const tbTest* test) const;
};

// One class per option form; the name (f function, t test, s source file) and the test
// (plain and And: contains, Not: does not contain, Equal: equals; case-sensitive).
#define TB_RUN_CONDITION(cls, roleValue, groupValue, verdict)                                     \
    class cls : public RunCondition {                                                            \
    public:                                                                                      \
        explicit cls(const tbString& p) : RunCondition(roleValue, groupValue, p) {}              \
        bool tobeRun(const tbTest* test) const override                                          \
        {                                                                                        \
            const tbString& name = nameOf(test);                                                 \
            return verdict;                                                                      \
        }                                                                                        \
    };
TB_RUN_CONDITION(RunCondition_f, ROLE_OR, GROUP_FUNCTION, name.found(pattern))
TB_RUN_CONDITION(RunCondition_fAnd, ROLE_AND, GROUP_FUNCTION, name.found(pattern))
TB_RUN_CONDITION(RunCondition_fNot, ROLE_AND, GROUP_FUNCTION, !name.found(pattern))
TB_RUN_CONDITION(RunCondition_fEqual, ROLE_EQUAL, GROUP_FUNCTION, name == pattern)
TB_RUN_CONDITION(RunCondition_t, ROLE_OR, GROUP_TEST, name.found(pattern))
TB_RUN_CONDITION(RunCondition_tAnd, ROLE_AND, GROUP_TEST, name.found(pattern))
TB_RUN_CONDITION(RunCondition_tNot, ROLE_AND, GROUP_TEST, !name.found(pattern))
TB_RUN_CONDITION(RunCondition_tEqual, ROLE_EQUAL, GROUP_TEST, name == pattern)
TB_RUN_CONDITION(RunCondition_s, ROLE_OR, GROUP_SOURCE, name.found(pattern))
TB_RUN_CONDITION(RunCondition_sAnd, ROLE_AND, GROUP_SOURCE, name.found(pattern))
TB_RUN_CONDITION(RunCondition_sNot, ROLE_AND, GROUP_SOURCE, !name.found(pattern))
TB_RUN_CONDITION(RunCondition_sEqual, ROLE_EQUAL, GROUP_SOURCE, name == pattern)
#undef TB_RUN_CONDITION

// The conditions in the order the keys were applied. The list does not delete them; they
// live until the program ends.
class tbConditions : public tbList<RunCondition*> {
public:
    enum { LOGIC_AND = 0, LOGIC_OR = 1 };

    tbConditions() : logic(LOGIC_AND) {}
    ~tbConditions() override {}

    bool tobeRun(const tbTest* test) const;
    bool tobeRun(const tbTest* test, int group) const;
    int count(int group) const;
    int count(int group, int role) const;
    bool tobeRun_or(const tbTest* test, int group, int role) const;
    bool tobeRun_and(const tbTest* test, int group) const;

    int logic;
};

// The condition of an -f, -t or -m argument ('=', '+' or '-' and the pattern, or the plain
// pattern; option 'f', 't' or 'm'); null for an empty pattern, which adds nothing.
RunCondition* tbMakeCondition(char option, const tbString& argument);
// The option-log text of such an argument: "test functions containing '...'" and the like,
// or "ignored: empty function pattern" (test, file) when it adds nothing.
tbString tbConditionLog(char option, const tbString& argument);
// -k: the logic of an argument ('o' first selects *or*, anything else *and*) and its log.
int tbLogicOfArgument(const tbString& argument);
tbString tbLogicLog(int logic);
