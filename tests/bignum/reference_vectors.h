/* The offline reference table of vectors.inc (written by gen_vectors.py). */
#ifndef QEL_TEST_BN_REFERENCE_VECTORS_H
#define QEL_TEST_BN_REFERENCE_VECTORS_H

#include <vector>

struct RefVec {
    const char* op;
    int n;
    const char* a;
    const char* b;
    const char* c;
    const char* r;
};

/* The records of one operation, in table order. */
std::vector<const RefVec*> refVectors(const char* op);

#endif
