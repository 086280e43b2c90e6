/* Arithmetic exports on field elements: the element-wise operations through the engine's method
 * table, inverse, square root, conjugate, operations with a ground-field element,
 * exponentiations, comparison and tests. */
#include <string.h>
#include "field/gfp.h"

/* ---- element-wise operations: one slot of the method table ---- */

static QelStatusCode binary(const _cpGFpElement* pA, const _cpGFpElement* pB, _cpGFpElement* pR, _cpGFp* pGF,
                            gsModBinary gsModMethod::*slot)
{
    // All three operands go through one shared check, which also hands back the engine. The slot
    // is then looked up in that engine's own method table, so the caller names the operation and
    // the field decides which routine runs.
    const _cpGFpElement* el[3] = {pA, pB, pR};
    gsModEngine* e;
    QelStatusCode sts = gfpCheckElements(pGF, el, 3, &e);
    if (sts != qelStsNoErr)
        return sts;
    (e->method->*slot)(pR->pData, pA->pData, pB->pData, e);
    return qelStsNoErr;
}

/* The standard checks of an operation on A into R. */
static QelStatusCode checkPair(const _cpGFpElement* pA, const _cpGFpElement* pR, const _cpGFp* pGF, gsModEngine** pE)
{
    const _cpGFpElement* el[2] = {pA, pR};
    return gfpCheckElements(pGF, el, 2, pE);
}

// Same dispatch as binary for slots with one operand. A slot takes its destination first, while
// the exports take it after the operands, so the arguments change order here.
static QelStatusCode unary(const _cpGFpElement* pA, _cpGFpElement* pR, _cpGFp* pGF, gsModUnary gsModMethod::*slot)
{
    gsModEngine* e;
    QelStatusCode sts = checkPair(pA, pR, pGF, &e);
    if (sts != qelStsNoErr)
        return sts;
    (e->method->*slot)(pR->pData, pA->pData, e);
    return qelStsNoErr;
}

// Add, Sub and Mul differ only in the slot they pass to binary; Sqr and Neg do the same through
// unary.
QelStatusCode qelsGFpAdd(const _cpGFpElement* pA, const _cpGFpElement* pB, _cpGFpElement* pR, _cpGFp* pGF)
{
    return binary(pA, pB, pR, pGF, &gsModMethod::add);
}
QelStatusCode qelsGFpSub(const _cpGFpElement* pA, const _cpGFpElement* pB, _cpGFpElement* pR, _cpGFp* pGF)
{
    return binary(pA, pB, pR, pGF, &gsModMethod::sub);
}
QelStatusCode qelsGFpMul(const _cpGFpElement* pA, const _cpGFpElement* pB, _cpGFpElement* pR, _cpGFp* pGF)
{
    return binary(pA, pB, pR, pGF, &gsModMethod::mul);
}
QelStatusCode qelsGFpSqr(const _cpGFpElement* pA, _cpGFpElement* pR, _cpGFp* pGF)
{
    return unary(pA, pR, pGF, &gsModMethod::sqr);
}
QelStatusCode qelsGFpNeg(const _cpGFpElement* pA, _cpGFpElement* pR, _cpGFp* pGF)
{
    return unary(pA, pR, pGF, &gsModMethod::neg);
}

/* ---- inverse, square root, conjugate ---- */

QelStatusCode qelsGFpInv(const _cpGFpElement* pA, _cpGFpElement* pR, _cpGFp* pGF)
{
    gsModEngine* e;
    QelStatusCode sts = checkPair(pA, pR, pGF, &e);
    if (sts != qelStsNoErr)
        return sts;
    // Zero has no inverse and gets a status of its own. The test covers all modLen words, so an
    // extension element counts as zero only if every coefficient is zero. Montgomery form keeps
    // zero as zero, so nothing has to be decoded first.
    if (gsIsZeroWords(pA->pData, e->modLen))
        return qelStsDivByZeroErr;
    return cpGFpxInv(pR->pData, pA->pData, e) ? qelStsNoErr : qelStsBadArgErr;
}

QelStatusCode qelsGFpSqrt(const _cpGFpElement* pA, _cpGFpElement* pR, _cpGFp* pGF)
{
    const _cpGFpElement* el[2] = {pA, pR};
    gsModEngine* e;
    // The id and length checks are split here, so that an extension field is refused with
    // qelStsBadArgErr before a wrong element length can be reported.
    QelStatusCode sts = gfpCheckIds(pGF, el, 2, &e);
    if (sts != qelStsNoErr)
        return sts;
    if (GFP_IS_EXTENSION(e))
        return qelStsBadArgErr;
    if ((sts = gfpCheckLengths(e, el, 2)) != qelStsNoErr)
        return sts;
    // A null return from cpGFpSqrt is reported as the element having no square root in the field.
    return cpGFpSqrt(pR->pData, pA->pData, e) ? qelStsNoErr : qelStsQuadraticNonResidueErr;
}

QelStatusCode qelsGFpConj(const _cpGFpElement* pA, _cpGFpElement* pR, _cpGFp* pGF)
{
    gsModEngine* e;
    QelStatusCode sts = checkPair(pA, pR, pGF, &e);
    if (sts != qelStsNoErr)
        return sts;
    // Only an engine of extension degree 2 passes; a cubic extension, for example, ends here
    // before R is touched.
    if (e->extDegree != 2)
        return qelStsBadArgErr;
    cpGFpxConj(pR->pData, pA->pData, e);
    return qelStsNoErr;
}

/* ---- operations with an element of the ground field ---- */

typedef uint32_t* (*GroundOp)(uint32_t*, const uint32_t*, const uint32_t*, gsModEngine*);

// Runs op on an extension element A and an element B of the field directly below. The combined
// check used by binary does not fit, because B has a different length from A and R, so the ids are
// checked together and the lengths by hand.
static QelStatusCode withGround(const _cpGFpElement* pA, const _cpGFpElement* pParentB, _cpGFpElement* pR,
                                _cpGFp* pGF, GroundOp op)
{
    const _cpGFpElement* el[3] = {pA, pParentB, pR};
    gsModEngine* e;
    QelStatusCode sts = gfpCheckIds(pGF, el, 3, &e);
    if (sts != qelStsNoErr)
        return sts;
    // This has to come before the length test, which reads e->pParent.
    if (!GFP_IS_EXTENSION(e))
        return qelStsBadArgErr;
    // For a quadratic extension over a field of 8-word elements, A and R must have 16 words and B
    // must have 8.
    if (pA->elemLen != e->modLen || pR->elemLen != e->modLen || pParentB->elemLen != e->pParent->modLen)
        return qelStsOutOfRangeErr;
    op(pR->pData, pA->pData, pParentB->pData, e);
    return qelStsNoErr;
}

// The three _PE exports pass the extension's context as pGF, not the ground field's; withGround
// reaches the ground field through pParent.
QelStatusCode qelsGFpAdd_PE(const _cpGFpElement* pA, const _cpGFpElement* pParentB, _cpGFpElement* pR, _cpGFp* pGF)
{
    return withGround(pA, pParentB, pR, pGF, cpGFpxAdd_GFE);
}
QelStatusCode qelsGFpSub_PE(const _cpGFpElement* pA, const _cpGFpElement* pParentB, _cpGFpElement* pR, _cpGFp* pGF)
{
    return withGround(pA, pParentB, pR, pGF, cpGFpxSub_GFE);
}
QelStatusCode qelsGFpMul_PE(const _cpGFpElement* pA, const _cpGFpElement* pParentB, _cpGFpElement* pR, _cpGFp* pGF)
{
    return withGround(pA, pParentB, pR, pGF, cpGFpxMul_GFE);
}

/* ---- exponentiations ---- */

QelStatusCode qelsGFpExp(const _cpGFpElement* pA, const _cpBigNum* pE, _cpGFpElement* pR, _cpGFp* pGF,
                         uint8_t* pScratchBuffer)
{
    if (!pE)
        return qelStsNullPtrErr;
    const _cpGFpElement* el[2] = {pA, pR};
    gsModEngine* e;
    QelStatusCode sts = gfpCheckIds(pGF, el, 2, &e);
    if (sts != qelStsNoErr)
        return sts;
    // The exponent's id is tested after the field and element ids but before the lengths, so a bad
    // exponent context is reported ahead of a wrong element length.
    const _cpBigNum* bn = BN_STATE(pE);
    if (!BN_VALID(bn))
        return qelStsContextMatchErr;
    if ((sts = gfpCheckLengths(e, el, 2)) != qelStsNoErr)
        return sts;
    // The scratch pointer is handed on as it came. Null is an accepted value: the fallback in
    // qelsGFpMultiExp passes it too.
    cpGFpxExp(pR->pData, pA->pData, bn->number, bn->size, e, pScratchBuffer);
    return qelStsNoErr;
}

// Computes the product of ppElmA[i]^ppE[i] over nItems pairs, either jointly with the caller's
// scratch buffer or, without one, power by power.
QelStatusCode qelsGFpMultiExp(const _cpGFpElement* const ppElmA[], const _cpBigNum* const ppE[], int nItems,
                              _cpGFpElement* pR, _cpGFp* pGF, uint8_t* pScratchBuffer)
{
    if (!ppElmA || !ppE)
        return qelStsNullPtrErr;
    // A single pair takes the plain exponentiation, which does its own null and id checks on the
    // base and the exponent.
    if (nItems == 1)
        return qelsGFpExp(ppElmA[0], ppE[0], pR, pGF, pScratchBuffer);
    // The upper bound of 6 is the size of the local arrays filled below; raising it means
    // enlarging them and the limit in qelsGFpScratchBufferSize.
    if (nItems < 1 || nItems > 6)
        return qelStsBadArgErr;
    gsModEngine* e;
    QelStatusCode sts = gfpCheckElements(pGF, &pR, 1, &e);
    if (sts != qelStsNoErr)
        return sts;

    // These arrays hold pointers into the caller's elements and big numbers, not copies.
    const uint32_t* a[6];
    const uint32_t* x[6];
    int xLen[6];
    for (int i = 0; i < nItems; i++) {
        // Each pair is checked completely before the next one, so a wrong length in pair 0 is
        // reported ahead of a null pointer in pair 1. R is still unwritten whenever this loop
        // returns.
        if (!ppElmA[i] || !ppE[i])
            return qelStsNullPtrErr;
        const _cpBigNum* bn = BN_STATE(ppE[i]);
        if (!GFPE_VALID(ppElmA[i]) || !BN_VALID(bn))
            return qelStsContextMatchErr;
        if (ppElmA[i]->elemLen != e->modLen)
            return qelStsOutOfRangeErr;
        a[i] = ppElmA[i]->pData;
        x[i] = bn->number;
        // Lengths are in words and may differ from one exponent to the next.
        xLen[i] = bn->size;
    }

    if (pScratchBuffer) {
        cpGFpxMultiExp(pR->pData, a, x, xLen, nItems, e, pScratchBuffer);
        return qelStsNoErr;
    }
    /* One base at a time: R is written first, so R may be the first base only. */
    uint32_t* t = gsPoolTake(e, 1);
    // With three pairs, R becomes a0^x0, then R * a1^x1, then R * a2^x2; the temporary t holds
    // each new power until it is multiplied in.
    cpGFpxExp(pR->pData, a[0], x[0], xLen[0], e, NULL);
    for (int i = 1; i < nItems; i++) {
        cpGFpxExp(t, a[i], x[i], xLen[i], e, NULL);
        e->method->mul(pR->pData, pR->pData, t, e);
    }
    // The temporary is taken only after the last error return, so this one release balances it on
    // every path.
    gsPoolRelease(e, 1);
    return qelStsNoErr;
}

QelStatusCode qelsGFpScratchBufferSize(int nExponents, int expBitSize, const _cpGFp* pGF, int* pBufferSize)
{
    if (!pGF || !pBufferSize)
        return qelStsNullPtrErr;
    const _cpGFp* ctx = GFP_STATE(pGF);
    if (!GFP_VALID(ctx))
        return qelStsContextMatchErr;
    if (nExponents <= 0 || nExponents > 6 || expBitSize <= 0)
        return qelStsBadArgErr;
    // With several exponents the window is their count and expBitSize has no effect on the size.
    // Three exponents over 8-word elements give 4 * 8 * 2^3 + 63 = 319 bytes.
    const int w = nExponents > 1 ? nExponents : cpGFpGetOptimalWinSize(expBitSize);
    *pBufferSize = 4 * ctx->pEngine->modLen * (1 << w) + 63;
    return qelStsNoErr;
}

/* ---- comparison and tests ---- */

QelStatusCode qelsGFpCmpElement(const _cpGFpElement* pA, const _cpGFpElement* pB, int* pResult, const _cpGFp* pGF)
{
    if (!pResult)
        return qelStsNullPtrErr;
    const _cpGFpElement* el[2] = {pA, pB};
    gsModEngine* e;
    QelStatusCode sts = gfpCheckElements(pGF, el, 2, &e);
    if (sts != qelStsNoErr)
        return sts;
    // Only a prime field reports Greater or Less. In an extension any difference, whatever its
    // sign, becomes NotEqual.
    const int order = cpOrderSameLen_BNU(pA->pData, pB->pData, e->modLen);
    if (GFP_IS_EXTENSION(e))
        *pResult = order ? qelGFpCompare_NotEqual : qelGFpCompare_Equal;
    else
        *pResult = order > 0 ? qelGFpCompare_Greater : order < 0 ? qelGFpCompare_Less : qelGFpCompare_Equal;
    return qelStsNoErr;
}

/* The checks of a test of one element: the result pointer with the others. */
static QelStatusCode checkTest(const _cpGFpElement* pA, const int* pResult, const _cpGFp* pGF, gsModEngine** pE)
{
    // When pResult is null the engine pointer is left unset, so callers must look at the status
    // before using it.
    return pResult ? gfpCheckElements(pGF, &pA, 1, pE) : qelStsNullPtrErr;
}

QelStatusCode qelsGFpIsZeroElement(const _cpGFpElement* pA, int* pResult, const _cpGFp* pGF)
{
    gsModEngine* e;
    QelStatusCode sts = checkTest(pA, pResult, pGF, &e);
    if (sts != qelStsNoErr)
        return sts;
    *pResult = gsIsZeroWords(pA->pData, e->modLen) ? qelGFpCompare_Equal : qelGFpCompare_NotEqual;
    return qelStsNoErr;
}

QelStatusCode qelsGFpIsUnityElement(const _cpGFpElement* pA, int* pResult, const _cpGFp* pGF)
{
    gsModEngine* e;
    QelStatusCode sts = checkTest(pA, pResult, pGF, &e);
    if (sts != qelStsNoErr)
        return sts;
    // One is stored as the root field's pMontR, and in an extension as that value in the lowest
    // coefficient with zeros above it. The root's constant therefore serves every level of the
    // tower.
    const gsModEngine* root = gfpRootEngine(e);
    const int oneLen = cpTrimLen_BNU(root->pMontR, root->modLen);
    const int aLen = cpTrimLen_BNU(pA->pData, e->modLen);
    // Trimmed lengths are compared first. With an 8-word root and a 16-word element, a nonzero
    // upper coefficient makes aLen exceed 8, so the lengths differ and memcmp never reads past the
    // root's words.
    const bool one = oneLen == aLen && memcmp(root->pMontR, pA->pData, 4 * (size_t)aLen) == 0;
    *pResult = one ? qelGFpCompare_Equal : qelGFpCompare_NotEqual;
    return qelStsNoErr;
}
