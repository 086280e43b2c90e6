/* Modular inverse by the extended Euclidean algorithm. Only non-negative cofactors are kept
 * (their signs alternate and follow from the position in the loop), and the modulus's array
 * serves as the first remainder; it is rebuilt from the final values before returning (the
 * exported operation hands the kernel a copy of the modulus, never the operand itself).
 *
 * Invariants, with A and M the values on entry: M = Cu*V + Cv*U, U = -Cu*A and V = Cv*A
 * (mod M), 0 <= Cu, Cv <= M. So U = 1 gives the inverse M - Cu and V = 1 gives Cv.
 * Variable time by design. */
#include "bignum/bn_state.h"
#include "frame/constant_time.h"

/* R = R + S*T over L words; returns R's trimmed length, or 0 when the sum does not fit. */
static int accumulate(uint32_t* R, const uint32_t* S, int nS, const uint32_t* T, int nT, int L)
{
    for (int i = L; i <= nS + nT - 2; i++)
        R[i] = 0;
    for (int i = 0; i < nT; i++) {
        uint32_t c = cpAddMulDgt_BNU(R + i, S, nS, T[i]);
        if (c && L - nS - i > 0)
            c = cpInc_BNU(R + i + nS, R + i + nS, L - nS - i, c);
        if (c)
            return 0;
    }
    return cpTrimLen_BNU(R, L);
}

int cpModInv_BNU(uint32_t* out, const uint32_t* A, int nA, uint32_t* M, int nM,
                 uint32_t* quot, uint32_t* rem, uint32_t* cof)
{
    nA = cpTrimLen_BNU(A, nA);
    nM = cpTrimLen_BNU(M, nM);
    if (nA == 1 && A[0] == 1) {
        out[0] = 1;
        return 1;
    }

    const int L = nM;
    for (int i = 0; i < nA; i++)
        rem[i] = A[i]; /* V = A */
    for (int i = 0; i < L; i++) {
        out[i] = 0; /* Cu = 0 */
        cof[i] = 0;
    }
    cof[0] = 1; /* Cv = 1 */
    int nCu = 1, nCv = 1, nQ = 0;

    for (;;) {
        /* U = U mod V, Cu += Q*Cv */
        nM = cpDiv_BNU32(quot, &nQ, M, nM, rem, nA);
        nCu = accumulate(out, cof, nCv, quot, nQ, L);
        if (nM == 1 && M[0] == 1) {
            accumulate(cof, out, nCu, rem, nA, L); /* Cv + Cu*V = M */
            for (int i = 0; i < L; i++)
                M[i] = cof[i];
            cpSub_BNU(out, M, out, L);
            return cpTrimLen_BNU(out, L);
        }
        if (nM == 1 && M[0] == 0) {
            /* V is the gcd and not 1: M = Cu*V */
            cpMulAdc_BNU_school(M, out, nCu, rem, nA);
            return 0;
        }

        /* V = V mod U, Cv += Q*Cu */
        nA = cpDiv_BNU32(quot, &nQ, rem, nA, M, nM);
        nCv = accumulate(cof, out, nCu, quot, nQ, L);
        if (nA == 1 && rem[0] == 1) {
            accumulate(out, cof, nCv, M, nM, L); /* Cu + Cv*U = M */
            for (int i = 0; i < L; i++)
                M[i] = out[i];
            for (int i = 0; i < nCv; i++)
                out[i] = cof[i];
            return nCv;
        }
        if (nA == 1 && rem[0] == 0) {
            /* U is the gcd and not 1: M = Cv*U */
            for (int i = 0; i < nM; i++)
                out[i] = M[i];
            cpMulAdc_BNU_school(M, cof, nCv, out, nM);
            return 0;
        }
    }
}

QelStatusCode qelsModInv_BN(const _cpBigNum* pA, const _cpBigNum* pM, _cpBigNum* pInv)
{
    if (!pA || !pM || !pInv)
        return qelStsNullPtrErr;
    const _cpBigNum* a = BN_STATE(pA);
    const _cpBigNum* m = BN_STATE(pM);
    _cpBigNum* inv = BN_STATE(pInv);
    if (!BN_VALID(a) || !BN_VALID(m) || !BN_VALID(inv))
        return qelStsContextMatchErr;
    /* The inverse's arrays are work space while A and M are still read. */
    if (inv == a || inv == m)
        return qelStsBadArgErr;
    int nA = BN_LEN(a), nM = BN_LEN(m);
    if (nM > inv->room)
        return qelStsOutOfRangeErr;
    if (BN_NEGATIVE(a) || (nA == 1 && a->number[0] == 0))
        return qelStsBadArgErr;
    if (BN_NEGATIVE(m) || (nM == 1 && m->number[0] == 0))
        return qelStsBadModulusErr;
    if (cpCmp_BNU(a->number, nA, m->number, nM) >= 0)
        return qelStsScaleRangeErr;

    /* The operands are only read: the remainders and the second cofactor live in local arrays
     * (wiped before returning), the first cofactor in Inv's number, the quotients in its buffer. */
    uint32_t u[BN_MAXLEN + 1], v[BN_MAXLEN + 1], cof[BN_MAXLEN];
    for (int i = 0; i < nM; i++)
        u[i] = m->number[i];
    int len = cpModInv_BNU(inv->number, a->number, nA, u, nM, inv->buffer, v, cof);
    cpCtWipe(u, 4 * (size_t)(nM + 1));
    cpCtWipe(v, 4 * (size_t)(nA + 1));
    cpCtWipe(cof, 4 * (size_t)nM);
    if (len == 0) {
        /* No inverse: Inv has held cofactors; it is left as zero, a valid operand. */
        for (int i = 0; i < nM; i++)
            inv->number[i] = 0;
        inv->size = 1;
        inv->sign = qelBigNumPositive;
        return qelStsBadModulusErr;
    }
    inv->sign = qelBigNumPositive;
    inv->size = len;
    return qelStsNoErr;
}
