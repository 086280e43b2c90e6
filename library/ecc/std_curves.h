/* The thirteen standard curves as rows of one table, in the order of the older interface's curve
 * types (ECCP112r1 = row 0 ... TPM_BN_P256 = row 12), and what the standard initialisers and the
 * table binders of both interfaces share: the prime test and the binding itself. */
#ifndef QEL_ECC_STD_CURVES_H
#define QEL_ECC_STD_CURVES_H

#include "ecc/gfpec.h"

/* One parameter set (plain little-endian words, see curve_params.h) with its word counts and the
 * getter of its precomputed base-point table (null when it has none). */
struct gfecStdCurve {
    const uint32_t *p, *a, *b, *gx, *gy, *r, *h;
    int pWords, coefWords, rWords;
    const cpPrecompBaseTable* (*table)(void);
};

enum {
    gfecStd112r1,
    gfecStd112r2,
    gfecStd128r1,
    gfecStd128r2,
    gfecStd160r1,
    gfecStd160r2,
    gfecStd192r1,
    gfecStd224r1,
    gfecStd256r1,
    gfecStd384r1,
    gfecStd521r1,
    gfecStdSM2,
    gfecStdBN256,
    gfecStdCount
};

extern "C" {

extern const gfecStdCurve gfecStdCurves[gfecStdCount];

/* True when the engine is a prime field's whose modulus is the curve's prime (same word count,
 * equal words). */
bool gfecHoldsStdPrime(const gsModEngine* e, const gfecStdCurve* c);

/* Binds the curve's table to a context (already aligned, id checked): qelStsBadArgErr, nothing
 * stored, when the field is an extension, its prime is not the curve's or G is not the table's
 * first entry (a context without a subgroup has G = 0). */
QelStatusCode gfecBindStdTable(_cpGFpEC* ec, const gfecStdCurve* c);

/* Sets a laid-out context over the curve's prime field to the curve: coefficients and subgroup
 * through the exported setters, elements borrowed from the field's pool. */
void gfecSetStdCurve(_cpGFpEC* ec, const gfecStdCurve* c);

}

#endif
