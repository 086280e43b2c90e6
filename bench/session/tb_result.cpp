/*
 * Turns outcome codes into report texts by indexing two parallel tables, whose order has to match
 * the enum values.
 */
#include "session/tb_result.h"
#include "foundation/tb_string.h"

namespace {

// Entries left out would be null pointers, so a new code needs a text here and in s_labels.
const char* const s_texts[TB_RES_COUNT] = {
    "was not run",      "successfully",    "wrong measure accuracy", "modified control status",
    "test data note",   "lib function note", "note",                 "accuracy fail",
    "test data fail",   "lib function fail", "exception",            "fail",
};

const char* const s_labels[TB_RES_COUNT] = {
    "UNDEFINED", "OK",       "ACCURWRN", "BADSTSWRN", "DATAWRN",   "FUNCWRN",
    "WRN",       "ACCURFAIL", "DATAFAIL", "FUNCFAIL", "EXCPTFAIL", "FAIL",
};

}  // namespace

const char* tbResultString(tbResult r)
{
    const int code = r;
    return (code >= 0 && code < TB_RES_COUNT) ? s_texts[code] : "unknown result";
}

const char* tbResultLabel(int r)
{
    return (r >= 0 && r < TB_RES_COUNT) ? s_labels[r] : "UNKNOWN";
}
