/* What the scalar multiplications need of the point formulas beyond gfpec.h: the addition with
 * a choice of how it meets operands of equal abscissas, and the flags of a computed point. */
#ifndef QEL_ECC_GFPEC_FORMULAS_H
#define QEL_ECC_GFPEC_FORMULAS_H

#include "ecc/gfpec.h"

/* How an addition meets two finite operands with equal abscissas (the doubling, or opposite
 * points):
 *   gfecEqualBranch       a branch: public operands (gfec_point_add)
 *   gfecEqualMasked       the doubling computed beside the sum and chosen by mask: secret
 *                         operands where the case can occur (two more points of the pool)
 *   gfecEqualUnreachable  not handled: where the caller has shown the case cannot occur
 *                         (asserted in debug builds) */
typedef enum { gfecEqualBranch, gfecEqualMasked, gfecEqualUnreachable } gfecEqualCase;

extern "C" {
void gfecPointAdd(uint32_t* pR, const uint32_t* pP, const uint32_t* pQ, _cpGFpEC* pEC, gfecEqualCase equal);
/* flags := 2 when Z != 0, else 0. */
void gfecSetFlagsFromZ(_cpGFpECPoint* pR, int n);
}

#endif
