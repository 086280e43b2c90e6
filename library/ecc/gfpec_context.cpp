/* Curve context exports: size, layout, the coefficients, the scratch size of point
 * multiplications and the texts of the checking functions' findings. */
#include <string.h>
#include "ecc/gfpec.h"
#include "frame/constant_time_words.h"

namespace {

/* Word offsets of the parts behind the header, from one layout for the size query and Init. */
struct EcLayout {
    // The values are byte offsets from the start of the context, as Init adds them to a uint8_t
    // pointer; bytes is the end of the last part and so the total size.
    int a, b, g, engine, cofactor, pub, pubE, prv, prvE, pool, bytes;
};

}  // namespace

// A running byte cursor records each part's offset before adding its size, so parts cannot
// overlap. On false, l has not been written.
static bool layoutOf(int degree, int groundBits, EcLayout* l)
{
    // Words of one field element: each ground coefficient is rounded up to whole words before
    // multiplying, so degree 2 over 254 bits gives 2 * 8 = 16.
    const int n = degree * ((groundBits + 31) / 32);
    // By Hasse's bound a curve's order can exceed the field size, but by less than one extra bit.
    // A 256-bit prime field thus needs 257 bits, which is 9 words where an element has 8.
    const int maxOrderBits = degree * groundBits + 1;
    const int maxOrderLen = (maxOrderBits + 31) / 32;
    int engineBytes = 0;
    if (gsModEngineGetSize(maxOrderBits, GFEC_ORDER_POOL, &engineBytes) != qelStsNoErr)
        return false;
    const int pointLen = 3 * n;
    int at = (int)sizeof(_cpGFpEC);
    l->a = at;
    at += 4 * n;
    l->b = at;
    at += 4 * n;
    l->g = at;
    at += 4 * pointLen;
    l->engine = at = (at + 3) & ~3;
    at += engineBytes;
    l->cofactor = at;
    at += 4 * n;
    l->pub = at;
    at += 4 * pointLen;
    l->pubE = at;
    at += 4 * pointLen;
    // Both scalar areas use the order's length, which can be a word longer than a field element.
    l->prv = at;
    at += 4 * maxOrderLen;
    l->prvE = at;
    at += 4 * maxOrderLen;
    l->pool = at;
    at += 4 * GFEC_POOL_POINTS * pointLen;
    l->bytes = at;
    return true;
}

int cpGFpECGetSize(int degree, int groundBits)
{
    EcLayout l;
    // Zero stands for a failed layout, since a real one holds at least the header.
    return layoutOf(degree, groundBits, &l) ? l.bytes : 0;
}

QelStatusCode qelsGFpECGetSize(const _cpGFp* pGF, int* pSize)
{
    if (!pGF || !pSize)
        return qelStsNullPtrErr;
    const _cpGFp* gf = GFP_STATE(pGF);
    if (!GFP_VALID(gf))
        return qelStsContextMatchErr;
    const gsModEngine* e = gf->pEngine;
    *pSize = cpGFpECGetSize(gfpTotalDegree(e), gfpRootEngine((gsModEngine*)e)->modBitLen) + 4;
    return qelStsNoErr;
}

QelStatusCode qelsGFpECInit(const _cpGFp* pGF, const _cpGFpElement* pA, const _cpGFpElement* pB, _cpGFpEC* pEC)
{
    if (!pGF || !pEC)
        return qelStsNullPtrErr;
    _cpGFp* gf = (_cpGFp*)GFP_STATE(pGF);
    if (!GFP_VALID(gf))
        return qelStsContextMatchErr;

    gsModEngine* e = gf->pEngine;
    const int n = e->modLen;
    const int maxOrderBits = gfecFieldBits(e) + 1;
    EcLayout l;
    layoutOf(gfpTotalDegree(e), gfpRootEngine(e)->modBitLen, &l);

    _cpGFpEC* ec = ECP_STATE(pEC);
    uint8_t* base = (uint8_t*)ec;
    ec->id = GFPEC_ID;
    ec->pGF = gf;
    // While this is zero, the key functions refuse the context with qelStsContextMatchErr.
    ec->subgroup = 0;
    ec->pointLen = 3 * n;
    ec->orderBits = maxOrderBits;
    ec->pA = (uint32_t*)(base + l.a);
    ec->pB = (uint32_t*)(base + l.b);
    ec->pG = (uint32_t*)(base + l.g);
    ec->pCofactor = (uint32_t*)(base + l.cofactor);
    // The general doubling formula multiplies by the stored A, so this kind is correct for every
    // coefficient, including the zeros written below.
    ec->aKind = GFEC_A_ANY;
    ec->pBaseTable = NULL;
    ec->pOrderEngine = (gsModEngine*)(base + l.engine);
    ec->pPool = (uint32_t*)(base + l.pool);
    ec->pPublic = (uint32_t*)(base + l.pub);
    ec->pPublicE = (uint32_t*)(base + l.pubE);
    ec->pPrivate = (uint32_t*)(base + l.prv);
    ec->pPrivateE = (uint32_t*)(base + l.prvE);
    ec->pScratch = NULL;

    // One call clears n + n + 3n words, which relies on the layout keeping these three parts
    // adjacent. Set compares against the old A and B, so they must be defined before it runs.
    memset(ec->pA, 0, 4 * (size_t)(5 * n)); /* A, B and G */
    gsModEngineInit(ec->pOrderEngine, NULL, maxOrderBits, GFEC_ORDER_POOL, NULL);
    memset(ec->pCofactor, 0, 4 * (size_t)n);
    memset(ec->pPool, 0, 4 * (size_t)GFEC_POOL_POINTS * ec->pointLen);

    // With either coefficient absent both stay zero and the call still succeeds; Set can supply
    // them later. It checks the id, so it can run only after the header is filled.
    if (pA && pB)
        return qelsGFpECSet(pA, pB, pEC);
    return qelStsNoErr;
}

QelStatusCode qelsGFpECSet(const _cpGFpElement* pA, const _cpGFpElement* pB, _cpGFpEC* pEC)
{
    if (!pEC)
        return qelStsNullPtrErr;
    _cpGFpEC* ec = ECP_STATE(pEC);
    if (!ECP_VALID(ec))
        return qelStsContextMatchErr;
    if (!pA || !pB)
        return qelStsNullPtrErr;
    if (!GFPE_VALID(pA) || !GFPE_VALID(pB))
        return qelStsContextMatchErr;
    gsModEngine* e = gfecEngine(ec);
    const int n = e->modLen;
    // Lengths must match exactly because n words are read from each element. All checks precede
    // the first write, so a refused call leaves the curve unchanged.
    if (pA->elemLen != n || pB->elemLen != n)
        return qelStsOutOfRangeErr;

    /* A bound table holds multiples of G on the curve it was bound for: other coefficients
     * drop it, the same ones again keep it. */
    if (memcmp(ec->pA, pA->pData, 4 * (size_t)n) || memcmp(ec->pB, pB->pData, 4 * (size_t)n))
        ec->pBaseTable = NULL;

    /* A = -3 is told by A + 3 = 0, computed in the B area before B arrives. */
    memcpy(ec->pA, pA->pData, 4 * (size_t)n);
    // This destroys the old B, so the comparison deciding the table's fate has to come first.
    memset(ec->pB, 0, 4 * (size_t)n);
    ec->pB[0] = 3;
    // The stored A is in Montgomery form, so the plain 3 must be converted before the two are
    // added.
    e->method->encode(ec->pB, ec->pB, e);
    e->method->add(ec->pB, ec->pB, ec->pA, e);
    const uint32_t aZero = cpCtIsZeroWords(ec->pA, n);
    const uint32_t aMinus3 = cpCtIsZeroWords(ec->pB, n);
    // Doubling picks its formula from this value, so it must be renewed whenever A changes. For A
    // = p - 3 in a prime field the sum is zero, which selects GFEC_A_MINUS3.
    ec->aKind = (int32_t)cpCtSelect32(aZero, GFEC_A_ZERO, cpCtSelect32(aMinus3, GFEC_A_MINUS3, GFEC_A_ANY));

    memcpy(ec->pB, pB->pData, 4 * (size_t)n);
    // The all-ones or zero mask is reduced to 1 or 0.
    ec->bIsZero = (int32_t)(cpCtIsZeroWords(ec->pB, n) & 1);
    return qelStsNoErr;
}

QelStatusCode qelsGFpECGet(const _cpGFp** ppGF, _cpGFpElement* pA, _cpGFpElement* pB, const _cpGFpEC* pEC)
{
    if (!pEC)
        return qelStsNullPtrErr;
    const _cpGFpEC* ec = ECP_STATE(pEC);
    if (!ECP_VALID(ec))
        return qelStsContextMatchErr;
    const int n = gfecElemLen(ec);
    // Each output is optional. The pointer handed out is the field state Init stored, not a copy.
    if (ppGF)
        *ppGF = ec->pGF;
    QelStatusCode sts = qelStsNoErr;
    if (pA && (sts = gfecGetElement(pA, ec->pA, n)) != qelStsNoErr)
        return sts;
    // A failure here leaves the field pointer and A already delivered.
    if (pB && (sts = gfecGetElement(pB, ec->pB, n)) != qelStsNoErr)
        return sts;
    return qelStsNoErr;
}

QelStatusCode qelsGFpECScratchBufferSize(int nScalars, const _cpGFpEC* pEC, int* pSize)
{
    if (!pEC || !pSize)
        return qelStsNullPtrErr;
    const _cpGFpEC* ec = ECP_STATE(pEC);
    if (!ECP_VALID(ec))
        return qelStsContextMatchErr;
    // A count outside 1 .. GFEC_MAX_SCALARS is refused and leaves *pSize untouched.
    if (nScalars < 1 || nScalars > GFEC_MAX_SCALARS)
        return qelStsBadArgErr;
    /* per scalar a table, and the bytes to align the first */
    *pSize = gfecTablesBytes(nScalars, ec->pointLen) + GFEC_SCRATCH_ALIGN;
    return qelStsNoErr;
}

const char* qelsECCGetResultString(QelECCResult value)
{
    // The enum value is the index, so the order of the texts must follow the enumerators. The
    // strings are static and callers must not free them.
    static const char* const texts[] = {
        "Validation pass successfully",
        "Finite Field produced by Composite",
        "Too much non-zero terms in the polynomial",
        "Zero discriminamt",
        "Composite Base Point order",
        "Invalid Base Point order",
        "EC cover by MOV Reduction Test",
        "EC cover by SS-SA Reduction Test",
        "EC is supersingular curve",
        "Invalid Private Key",
        "Invalid Public Key",
        "Invalid Key Pair",
        "Point is out of group",
        "Point at Infinity",
        "Invalid EC Point",
        "Points are equal",
        "Points are different",
        "Invalid Signature",
    };
    const int v = (int)value;
    // The signed conversion lets one test reject both ends: the 18 texts cover 0 to 17, so -1 and
    // 18 get the fallback text.
    if (v < 0 || v >= (int)(sizeof(texts) / sizeof(texts[0])))
        return "Unknown ECC result";
    return texts[v];
}
