// Texts of the status codes that library calls return, from the benchmark's own table.
#pragma once

// The text of `status`: never null, never allocated; codes without a row give the text of
// qelStsUnknownStatusCodeErr.
const char* qelGetStatusString(int status);

struct qelStatusText {
    int code;
    const char* text;
};
extern const qelStatusText qelMsg[];
extern const int qelMsgCount;
