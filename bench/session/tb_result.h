// The outcome code of everything the benchmark measures: one timed run, one line (one
// combination of parameter values) and a whole test. The codes are ordered by severity, so
// combining two outcomes keeps the larger; 2 to 6 are warnings, 7 to 11 failures.
#pragma once

// Held in an int, so that a code outside 0 to 11 is still a value of the type.
enum tbResult : int {
    TB_RES_UNDEFINED = 0,  // nothing measured
    TB_RES_OK = 1,
    TB_RES_ACCURWRN = 2,   // wrong measure accuracy
    TB_RES_BADSTSWRN = 3,  // modified control status
    TB_RES_DATAWRN = 4,    // test data note
    TB_RES_FUNCWRN = 5,    // lib function note
    TB_RES_WRN = 6,        // note
    TB_RES_ACCURFAIL = 7,  // accuracy fail
    TB_RES_DATAFAIL = 8,   // test data fail
    TB_RES_FUNCFAIL = 9,   // lib function fail
    TB_RES_EXCPTFAIL = 10, // exception
    TB_RES_FAIL = 11,      // fail
};

enum { TB_RES_COUNT = 12 };

// The sentence of a code for messages; "unknown result" outside 0 to 11.
const char* tbResultString(tbResult r);
// The short label of the reports ("OK", "EXCPTFAIL", ...); "UNKNOWN" outside 0 to 11.
const char* tbResultLabel(int r);

// `current` raised to `r` when `r` is larger.
inline tbResult tbRaiseResult(tbResult current, int r)
{
    return r > (int)current ? (tbResult)r : current;
}
