/* The thirteen standard curves as rows of one table, in the order of the older interface's curve
 * types (ECCP112r1 = row 0 ... TPM_BN_P256 = row 12), and what the standard initialisers and the
 * table binders of both interfaces share: the prime test and the binding itself. */
#ifndef QEL_ECC_STD_CURVES_H
#define QEL_ECC_STD_CURVES_H

#include "ecc/gfpec.h"

/* One parameter set (plain little-endian words, see curve_params.h) with its word counts, the
 * method record of its prime field and the getter of its precomputed base-point table (null when
 * it has none). */
struct gfecStdCurve {
    const uint32_t *p, *a, *b, *gx, *gy, *r, *h;
    int pWords, coefWords, rWords;
    const _cpGFpMethod* (*method)(void);
    const cpPrecompBaseTable* (*table)(void);
};

/* A curve's coefficients and subgroup as plain little-endian words, each with its word count
 * (leading zero words allowed), and a cofactor of one word. */
struct gfecCurveWords {
    const uint32_t *a, *b, *gx, *gy, *r;
    int aLen, bLen, gxLen, gyLen, rLen;
    uint32_t h;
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

/* Sets a laid-out context (aligned, id checked) over its field to a curve, through the exported
 * setters: a and b (qelsGFpECSet), then G, the order and the cofactor (qelsGFpECSetSubgroup),
 * the values entering as elements borrowed from the field's pool. Returns the first status that
 * is not qelStsNoErr (a value not below the prime, an order the subgroup refuses), or
 * qelStsNoErr. */
QelStatusCode gfecSetCurve(_cpGFpEC* ec, const gfecCurveWords* w);

}

#endif
