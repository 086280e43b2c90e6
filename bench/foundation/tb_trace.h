// Function-call trace: entry and exit marks of the framework's main steps, written to the
// console at the trace level and indented by depth. The open steps are kept (innermost
// first) so that a test that fails can say in which step it happened.
#pragma once

#include "foundation/tb_list.h"
#include "foundation/tb_string.h"

class tbTrace : public tbList<tbString> {
public:
    ~tbTrace() override {}

    void traceIn(const tbString& name);
    void traceOut(const tbString& name);
    tbString getCurName() const;
    void clean() { m_indent = ""; }
    void flush();

    tbString m_indent;  // one '*' per open step
};
