/*
 * Compiles vectors.inc into a static table and returns pointers to the records whose operation
 * name matches exactly. An unknown name gives an empty list.
 */
#include <cstring>
#include "reference_vectors.h"

static const RefVec kVectors[] = {
#include "vectors.inc"
};

std::vector<const RefVec*> refVectors(const char* op)
{
    std::vector<const RefVec*> out;
    for (const RefVec& v : kVectors)
        if (strcmp(v.op, op) == 0)
            out.push_back(&v);
    return out;
}
