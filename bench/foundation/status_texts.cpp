#include "foundation/status_texts.h"
#include "foundation/tb_string.h"

// Codes below -9000 first, then ascending; a lookup takes the first row of a code.
const qelStatusText qelMsg[] = {
#include "foundation/status_texts_table.inc"
};
const int qelMsgCount = sizeof(qelMsg) / sizeof(qelMsg[0]);

namespace {
const int kUnknownStatus = -216;

const char* find(int status)
{
    for (const qelStatusText& row : qelMsg)
        if (row.code == status)
            return row.text;
    return nullptr;
}
}  // namespace

const char* qelGetStatusString(int status)
{
    const char* text = find(status);
    return text ? text : find(kUnknownStatus);
}
