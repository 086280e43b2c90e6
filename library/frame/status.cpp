/*
 * Maps a status code to its text by linear search through an included table.
 */
#include "frame/internal.h"

namespace {
struct StatusRow {
    QelStatusCode code;
    const char* text;
};

const StatusRow qelcpMsg[] = {
#include "status_table.inc"
};
}  // namespace

const char* qelcpGetStatusString(QelStatusCode code)
{
    for (const StatusRow& row : qelcpMsg)
        if (row.code == code)
            return row.text;
    // The table must hold a row for this code, or the recursion would not end.
    return qelcpGetStatusString(qelStsUnknownStatusCodeErr);
}
