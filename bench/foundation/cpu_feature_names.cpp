/*
 * Turns processor-feature names into masks and masks back into texts by linear search of one row
 * table, whose rows come from an include file. The list parser splits its text twice, first to
 * count the fields and then to fill an array of that size, while both mask lookups share one
 * first-match search. Nothing is kept between calls.
 */
#include "foundation/cpu_feature_names.h"

const tbCpuFeatureRow cpuFeatureArray[] = {
#include "foundation/cpu_feature_names_table.inc"
};
const int cpuFeatureCount = sizeof(cpuFeatureArray) / sizeof(cpuFeatureArray[0]);

namespace {

// Counts the fields of text between separators (separators + 1, so an empty text is one
// empty field) and, when fields is not null, stores them untrimmed.
void split(tbString* fields, const tbString& text, char separator, int& count)
{
    count = 0;
    int start = 0;
    // Runs one step past the last character so that the end of the text closes the last field:
    // "SSE2,AES" is cut at 4 and at 8, giving two fields.
    for (int i = 0; i <= text.length(); i++) {
        if (i < text.length() && text[i] != separator)
            continue;
        if (fields)
            fields[count] = text.substr(start, i - start);
        count++;
        start = i + 1;
    }
}

const tbCpuFeatureRow* rowOfMask(uint64_t mask)
{
    for (const tbCpuFeatureRow& row : cpuFeatureArray)
        if (row.mask == mask)
            return &row;
    return nullptr;
}

}  // namespace

uint64_t tbCpuFeatures::cpuFeatures(tbString list)
{
    int count = 0;
    split(nullptr, list, ',', count);
    tbString* fields = new tbString[count];
    split(fields, list, ',', count);
    uint64_t mask = 0;
    for (int i = 0; i < count; i++)
        for (const tbCpuFeatureRow& row : cpuFeatureArray)
            if (fields[i] == tbString(row.name)) {
                mask |= row.mask;
                // The first row with the name wins; a later row of the same name would never add
                // its mask.
                break;
            }
    delete[] fields;
    return mask;
}

tbString tbCpuFeatures::cpuName(uint64_t mask)
{
    const tbCpuFeatureRow* row = rowOfMask(mask);
    return tbString(row ? row->description : "Unknown processor");
}

tbString tbCpuFeatures::cpuLabel(uint64_t mask)
{
    const tbCpuFeatureRow* row = rowOfMask(mask);
    return tbString(row ? row->name : "Undefined");
}

tbString tbCpuFeatures::optimizedList()
{
    const int nameWidth = 9;
    tbString text;
    for (const tbCpuFeatureRow& row : cpuFeatureArray) {
        tbString name(row.name);
        text << name;
        for (int pad = name.length(); pad < nameWidth; pad++)
            text << ' ';
        text << ": optimized for " << row.description << "\n";
    }
    return text;
}
