// What the tests and the measurement engine need of the session: option values and the
// writers of the per-test report blocks. The session fills these as it applies its options
// and builds its reports; until then they hold neutral defaults (no name rows, no report
// blocks, nothing hot), so a test can run without a session, as the unit tests do.
#pragma once

#include "foundation/tb_list.h"

class tbTest;

struct tbRunSettings {
    // -q bits: 1 the parameter-name rows go into the results table (-q+), 2 into the
    // parameter-name table (-q).
    int nameMode;
    // -Q: the run stops after the parameter-name rows; tests read their values, write their
    // name rows and measure nothing.
    bool nameExit;
    // The test-title block, written to the console and opening the test's summary row, and
    // the test-result block, closing it. Null writes nothing.
    void (*writeTestTitle)(const tbTest* test);
    void (*writeTestResult)(const tbTest* test);
};

extern tbRunSettings g_runSettings;

// The hot functions (-H): filled by the function-test layer's registrations; null until the
// first one (or until the session creates it empty).
extern tbStringList* g_pHotList;

// -W: floating-point exceptions other than precision are unmasked; every test loads its
// control words with that setting again.
extern bool is_W_flagUsed;
