/* The arithmetic of keys, Diffie-Hellman and the signature schemes (ECDSA, Nyberg-Rueppel, SM2)
 * on a curve with its subgroup set, shared by both curve interfaces: the exports check their
 * arguments and call these routines, which check nothing.
 *
 * Values modulo the order n are plain numbers of orderLen words (the order engine's modLen),
 * least significant word first. Secret values (private keys, ephemeral keys, their products,
 * the shared abscissa) are handled in constant time: no branch and no address depends on them,
 * and every condition on them comes back as a mask of frame/constant_time.h, which the caller
 * turns into a status without a branch (or, for a verdict public by design, names with
 * cpCtDeclassify32 before it branches on it). Every temporary that held a secret is wiped before it
 * goes back to its pool. */
#ifndef QEL_ECC_GFPEC_SCHEMES_H
#define QEL_ECC_GFPEC_SCHEMES_H

#include "ecc/gfpec.h"
#include "bignum/bn_state.h"

/* Words of the longest order of a curve over a prime field: the signatures' working values. */
#define GFEC_MAX_ORDER_LEN ((GFP_MAX_BITS + 1 + 31) / 32)

/* A big-number argument: null → qelStsNullPtrErr, wrong id → qelStsContextMatchErr. */
QEL_INLINE QelStatusCode gfecCheckNumber(const _cpBigNum* p)
{
    if (!p)
        return qelStsNullPtrErr;
    return BN_VALID(BN_STATE(p)) ? qelStsNoErr : qelStsContextMatchErr;
}

/* An output state of a signature: room for the order's bits. */
QEL_INLINE bool gfecRoomFits(const _cpBigNum* pBN, const _cpGFpEC* ec) { return 32 * BN_STATE(pBN)->room >= ec->orderBits; }

extern "C" {

/* ---- numbers modulo the order ---- */

/* r = a mod n for a of aLen words whose value has at most aBits bits (a public bound). In
 * constant time (a Montgomery reduction, then a product by R^2) when a < n*R follows from the
 * bound and aLen <= 2*orderLen, which holds for any abscissa of a curve whose cofactor is below
 * 2^31; otherwise by long division (public values only). r (orderLen words) may not overlap a.
 * Order pool: 2 elements, wiped. */
void gfec_ReduceOrder(uint32_t* r, const uint32_t* a, int aLen, int aBits, _cpGFpEC* ec);

/* e = the digest's magnitude mod n (orderLen words); the digest is public and only read, over
 * its trimmed length. */
void gfec_DigestModOrder(uint32_t* e, const _cpBigNum* digest, _cpGFpEC* ec);

/* The range a private key must lie in besides below n: from zero (the regular key of a
 * signature, and any public number) or from one (a key of its own, an ephemeral key that the
 * scheme cannot take as 0). */
typedef enum { gfecKeyFromZero, gfecKeyFromOne } gfecKeyRange;

/* The loaders of a value below n: v (orderLen words) := the value where it lies in its range
 * below n, else v := 0, so that a product still gets a scalar below n; each returns that mask.
 * One loader is under the three, and the rules are its: a count of words is public; every word
 * it counts is read, whatever the values; words above orderLen count as not below n unless they
 * are zero. A private key's size is such a count, as the caller gave it (trimming it would
 * branch on the key's words), except that one above orderLen holds no value below n, and its
 * words are not read: a key whose size counts zero words past the order's length is refused. A
 * public number's count is its length with the zero words at the top dropped (BN_LEN). */

/* A private key held in a big number: its magnitude (its sign is the caller's to judge). */
uint32_t gfec_LoadPrivateKey(uint32_t* v, const _cpBigNum* key, gfecKeyRange range, _cpGFpEC* ec);

/* A key stored in one of the context's private-key slots (the older interface's stored k):
 * gfecMaxOrderLen words, a length fixed by the context's layout. */
uint32_t gfec_LoadKeySlot(uint32_t* v, const uint32_t* slot, gfecKeyRange range, _cpGFpEC* ec);

/* A public number (a digest, a signature's component): its magnitude, from zero, over its
 * trimmed length. */
uint32_t gfec_LoadPublicNumber(uint32_t* v, const _cpBigNum* bn, _cpGFpEC* ec);

/* bn := v (`words` words), positive and normalised, the rest of its room zero, where mask is
 * all ones; untouched where it is zero. Every word of the room is written either way. bn's room
 * is at least `words`. */
void gfec_PutNumberMasked(_cpBigNum* bn, const uint32_t* v, int words, uint32_t mask);

/* ---- points ---- */

/* x = the plain abscissa of s*Q (elemLen words) for a secret s of orderLen words below n and a
 * finite Q of the curve; the mask of s*Q finite (x is 0 otherwise). Borrows one point (wiped). */
uint32_t gfec_SharedAbscissa(uint32_t* x, const uint32_t* s, const _cpGFpECPoint* Q, _cpGFpEC* ec,
                             uint8_t* scratch);

/* ---- signing: e, d, k, x1 below n, orderLen words; r and s receive the signature ---- */

/* What a signing equation reports, as masks: `inverted` is all ones when the inverse the
 * equation takes exists (always for a prime n and a non-zero operand; NR takes none), `usable`
 * when no component came out zero. The signature stands where both are set. */
struct gfecSignMasks {
    uint32_t inverted;
    uint32_t usable;
};

/* ECDSA: r = x1, s = k^-1 (e + d r). */
gfecSignMasks gfec_SignDSA_core(uint32_t* r, uint32_t* s, const uint32_t* e, const uint32_t* d, const uint32_t* k,
                                const uint32_t* x1, _cpGFpEC* ec);
/* Nyberg-Rueppel: r = x1 + e, s = k - d r. */
gfecSignMasks gfec_SignNR_core(uint32_t* r, uint32_t* s, const uint32_t* e, const uint32_t* d, const uint32_t* k,
                               const uint32_t* x1, _cpGFpEC* ec);
/* SM2: r = e + x1, s = (1 + d)^-1 (k - r d); also unusable when r + k = n. It runs for
 * d = n - 1 too, where 1 + d = n has no inverse and s is no signature: the caller refuses that
 * d by mask (gfecKeyNMinus1). */
gfecSignMasks gfec_SignSM2_core(uint32_t* r, uint32_t* s, const uint32_t* e, const uint32_t* d, const uint32_t* k,
                                const uint32_t* x1, _cpGFpEC* ec);
/* Any of the three. */
typedef gfecSignMasks (*gfecSignCore)(uint32_t* r, uint32_t* s, const uint32_t* e, const uint32_t* d,
                                      const uint32_t* k, const uint32_t* x1, _cpGFpEC* ec);

/* What a signature makes of the private key d = n - 1: ECDSA and NR sign with it; SM2 needs the
 * inverse of 1 + d = n, which does not exist, and the curve interface refuses such a d as a
 * bad key (qelStsIvalidPrivateKey) while the older interface reports the missing inverse
 * (qelStsErr). */
typedef enum {
    gfecKeyNMinus1Signs,
    gfecKeyNMinus1IsBadKey,
    gfecKeyNMinus1HasNoInverse
} gfecKeyNMinus1;

/* ---- verification: public values; r and s in 1 .. n - 1, e below n, Q a finite point of the
 * curve. Returns qelECCResult_Valid or qelECCResult_InvalidSignature ---- */
typedef int (*gfecVerifyCore)(const uint32_t* e, const uint32_t* r, const uint32_t* s, const _cpGFpECPoint* Q,
                              _cpGFpEC* ec, uint8_t* scratch);
int gfec_VerifyDSA_core(const uint32_t* e, const uint32_t* r, const uint32_t* s, const _cpGFpECPoint* Q,
                        _cpGFpEC* ec, uint8_t* scratch);
int gfec_VerifyNR_core(const uint32_t* e, const uint32_t* r, const uint32_t* s, const _cpGFpECPoint* Q,
                       _cpGFpEC* ec, uint8_t* scratch);
int gfec_VerifySM2_core(const uint32_t* e, const uint32_t* r, const uint32_t* s, const _cpGFpECPoint* Q,
                        _cpGFpEC* ec, uint8_t* scratch);

/* Wipes the free parts of the point pool and of the field's pools, down to the prime field,
 * which hold what the last product left there (the walk's partial sums, the formulas' slots):
 * after every product with a secret scalar. */
void gfec_WipeFreePools(_cpGFpEC* ec);

/* 1 when the magnitude of a public number is below n (by word count, then from the top word). */
int gfec_BelowOrder(const _cpBigNum* v, const _cpGFpEC* ec);

/* The verdict of a verification whose arguments passed their checks: r and s in 1 .. n - 1 and
 * Q a finite point of the curve (anyone could sign for the point at infinity), then the scheme's
 * test over e = the digest's magnitude mod n; else qelECCResult_InvalidSignature. */
int gfec_VerifyVerdict(gfecVerifyCore core, const _cpBigNum* digest, const _cpGFpECPoint* Q, const _cpBigNum* R,
                       const _cpBigNum* S, _cpGFpEC* ec, uint8_t* scratch);

}

/* The working values of one signature, wiped when it ends. */
struct gfecSigning {
    uint32_t e[GFEC_MAX_ORDER_LEN], d[GFEC_MAX_ORDER_LEN], k[GFEC_MAX_ORDER_LEN];
    uint32_t x1[GFEC_MAX_ORDER_LEN], r[GFEC_MAX_ORDER_LEN], s[GFEC_MAX_ORDER_LEN];
    ~gfecSigning() { cpCtWipe(this, sizeof *this); }
};

/* The end of a signature: r and s written where every mask is set (every word of both states
 * either way), and the status chosen from the masks without a branch, the first that fails
 * deciding: d (qelStsIvalidPrivateKey), k (kSts), the inverse the equation takes (qelStsErr:
 * an order that is not prime), a zero component (unusableSts). */
QelStatusCode gfec_FinishSigning(const gfecSigning& w, uint32_t dOk, uint32_t kOk, QelStatusCode kSts,
                                 gfecSignMasks m, QelStatusCode unusableSts, _cpBigNum* pR, _cpBigNum* pS,
                                 _cpGFpEC* ec);

/* A signature with k*G, after its checks: e, d and k in w (the keys loaded by
 * gfec_LoadPrivateKey or gfec_LoadKeySlot, keysOk their masks together), d = n - 1 judged as
 * `keyNMinus1` says, then x1 = x(k*G) mod n, the scheme's equation and the finish. A bad key
 * gives qelStsIvalidPrivateKey, a zero component or a missing inverse qelStsErr. */
QelStatusCode gfec_SignWithEphemeral(gfecSignCore core, gfecKeyNMinus1 keyNMinus1, gfecSigning& w, uint32_t keysOk,
                                     _cpBigNum* pR, _cpBigNum* pS, _cpGFpEC* ec, uint8_t* scratch);

/* qelsGFpECTstKeyPair's verdict on a public key Q, and on the pair when d (orderLen words, below
 * n) is given: qelECCResult_PointAtInfinity when Q is at infinity, qelECCResult_InvalidPublicKey
 * when it is off the curve or not of the subgroup's order, qelECCResult_InvalidKeyPair when
 * d*G is not Q (compared in constant time), else qelECCResult_Valid. Q is public. */
int gfec_KeyPairVerdict(const uint32_t* d, const _cpGFpECPoint* Q, _cpGFpEC* ec, uint8_t* scratch);

#endif
