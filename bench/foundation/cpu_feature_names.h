// The processor-feature names of the -T option: a list of names such as "SSE2,AES" becomes
// the feature mask that the library is asked to use.
#pragma once

#include <stdint.h>

#include "foundation/tb_string.h"

struct tbCpuFeatureRow {
    const char* name;
    uint64_t mask;
    const char* description;
};

// Searched in row order; the SIMD ladder's masks are cumulative, so several rows can share
// one mask and a lookup by mask finds the first.
extern const tbCpuFeatureRow cpuFeatureArray[];
extern const int cpuFeatureCount;

class tbCpuFeatures {
public:
    // The OR of the masks of the comma-separated names; names are matched exactly (case and
    // blanks count) and an unknown name adds nothing.
    static uint64_t cpuFeatures(tbString list);
    // The description of the first row with exactly this mask, else "Unknown processor".
    static tbString cpuName(uint64_t mask);
    // The name of the first row with exactly this mask, else "Undefined".
    static tbString cpuLabel(uint64_t mask);
    // Help text: one line per row, "NAME     : optimized for DESCRIPTION".
    static tbString optimizedList();
};
