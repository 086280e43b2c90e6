/* RSA inside the library: the exponentiation method records, the key records and the internal
 * primitives that the padding schemes, signatures, key generation and validation call.
 *
 * Exponentiation records: an `exp` function raises x (xLen words, below the modulus) to e over
 * eBits bits modulo the engine's modulus and writes exactly modLen words of the fully reduced
 * result into y; it returns modLen. The engine is only read. buffer holds at least
 * bufferWords(bits of the modulus) words. Two families: the general-register engines on 32-bit
 * words (through the engine's methods; the engine needs a pool of 2) and the SSE2 engines on
 * 27-bit digits in 64-bit lanes (scratch only). The private engines are constant time in the
 * base and the exponent over eBits bits; the public ones are variable time.
 *
 * Key records (caller memory rounded up to 4): see rsa_keys.cpp for the layout. */
#ifndef QEL_RSA_INTERNAL_H
#define QEL_RSA_INTERNAL_H

#include "modular/mod_engine.h"
#include "bignum/bn_state.h"
#include "qelcp/rsa.h"

#define RSA_PUB_ID 0x52534130u  /* "RSA0" */
#define RSA_PRV1_ID 0x52534131u /* "RSA1" */
#define RSA_PRV2_ID 0x52534132u /* "RSA2" */
#define RSA_MIN_BITS 8
#define RSA_MAX_BITS 8192

typedef int (*gsRSAExpFunc)(uint32_t* y, const uint32_t* x, int xLen, const uint32_t* e, int eBits,
                            gsModEngine* engine, uint32_t* buffer);

typedef struct {
    int32_t loBits;             /* smallest modulus served */
    int32_t hiBits;             /* largest modulus served */
    int (*bufferWords)(int bits); /* scratch words for a modulus of that size */
    gsRSAExpFunc exp;
} gsMethod_RSA;

#pragma pack(push, 4)
struct _cpRSAPublicKeyCtx {
    uint32_t id;
    int32_t maxBitsN;
    int32_t maxBitsE;
    int32_t bitsN; /* 0 while no key is set */
    int32_t bitsE;
    uint32_t* pE;  /* ceil(maxBitsE/32) words */
    gsModEngine* pMontN;
};

struct _cpRSAPrivateKeyCtx {
    uint32_t id;
    int32_t maxBitsN; /* type 1 */
    int32_t maxBitsD; /* type 1 */
    int32_t bitsN;    /* 0 while no key is set */
    int32_t bitsD;    /* type 1 */
    int32_t bitsP;    /* type 2: the maximum after Init, the set factor's size after Set */
    int32_t bitsQ;
    uint32_t* pD;     /* type 1: ceil(maxBitsN/32) words, zero above d */
    uint32_t* pDp;    /* type 2: ceil(maxP/32) words */
    uint32_t* pDq;    /* type 2: ceil(maxQ/32) words */
    uint32_t* pQinv;  /* type 2: qInv in P's Montgomery form, ceil(maxP/32) words */
    gsModEngine* pMontP;
    gsModEngine* pMontQ;
    gsModEngine* pMontN;
};
#pragma pack(pop)

QEL_INLINE _cpRSAPublicKeyCtx* RSA_PUB(_cpRSAPublicKeyCtx* p) { return cpAlignPtr<_cpRSAPublicKeyCtx>(p, 4); }
QEL_INLINE const _cpRSAPublicKeyCtx* RSA_PUB(const _cpRSAPublicKeyCtx* p) { return cpAlignPtr<_cpRSAPublicKeyCtx>(p, 4); }
QEL_INLINE _cpRSAPrivateKeyCtx* RSA_PRV(_cpRSAPrivateKeyCtx* p) { return cpAlignPtr<_cpRSAPrivateKeyCtx>(p, 4); }
QEL_INLINE const _cpRSAPrivateKeyCtx* RSA_PRV(const _cpRSAPrivateKeyCtx* p) { return cpAlignPtr<_cpRSAPrivateKeyCtx>(p, 4); }

extern "C" {

/* ---- exponentiation records ---- */
const gsMethod_RSA* gsMethod_RSA_gpr_public(void);
const gsMethod_RSA* gsMethod_RSA_gpr_private(void);
const gsMethod_RSA* gsMethod_RSA_sse2_public(void);
const gsMethod_RSA* gsMethod_RSA_sse2_private(void);
/* The record of the wanted kind for a modulus of `bits` bits: SSE2 inside its range, else
 * general-register. */
const gsMethod_RSA* gsRSA_ChooseMethod(int bits, bool isPrivate);

/* Window width of the private engines for an eBits-bit exponent: 1 to 6. */
int gsRSA_WinSize(int eBits);

/* The kernels of the SSE2 engines (rsa_exp_sse2.cpp), on digit vectors: 27-bit digits, one per
 * 64-bit lane, J of them (J + 1 with the carry digit), R' = 2^(27J), values below 2m; m's
 * vector is zero from digit J to J + 3. Vectors, work and products are 16-byte aligned.
 * cpMontMul_sse2: r = a*b/R' mod m; a and b zero from digit J to J + 2; work: J + 4 lanes.
 * cpMontSqr_sse2: r = a*a/R' mod m; work: 3J + 7 lanes (the doubled operand and four zero
 *   lanes, then on a 16-byte boundary the double-length square, which cpMontRed_sse2 reduces).
 * cpMontRed_sse2: r = P/R' mod m for a product P of 2J digits in 2J + 2 lanes (changed).
 * Each writes J normalised digits and the carry digit J to r, which may be a or b (but lies
 * outside P). The engines give them vectors of L lanes (J rounded up to even, plus 4) and 3L
 * lanes of work. */
void cpMontMul_sse2(uint64_t* r, const uint64_t* a, const uint64_t* b, const uint64_t* m, int J, uint32_t factor,
                    uint64_t* work);
void cpMontSqr_sse2(uint64_t* r, const uint64_t* a, const uint64_t* m, int J, uint32_t factor, uint64_t* work);
void cpMontRed_sse2(uint64_t* r, const uint64_t* m, uint64_t* product, int J, uint32_t factor);

/* The SSE2 engines' scratch words and engines (rsa_exp_sse2.cpp). */
int gsMontExpBinBuffer_sse2(int bits);
int gsMontExpWinBuffer_sse2(int bits);
int gsMontExpBin_BNU_sse2(uint32_t* y, const uint32_t* x, int xLen, const uint32_t* e, int eBits,
                          gsModEngine* engine, uint32_t* buffer);
int gsMontExpWin_BNU_sscm_sse2(uint32_t* y, const uint32_t* x, int xLen, const uint32_t* e, int eBits,
                               gsModEngine* engine, uint32_t* buffer);
/* The private general-register engine with x taken and y given in the Montgomery domain; y may
 * be x. */
int gsMontExpWin_BNU_mont_sscm(uint32_t* y, const uint32_t* x, int xLen, const uint32_t* e, int eBits,
                               gsModEngine* engine, uint32_t* buffer);

/* ---- primitives (no checks: a set key, 0 <= X < N, Y's room at least ceil(bitsN/32), a buffer
 * of the GetBufferSize bytes; Y may be X) ---- */
/* RSAEP: Y = X^e mod N. */
void gsRSApub_cipher(_cpBigNum* Y, const _cpBigNum* X, const _cpRSAPublicKeyCtx* key, uint32_t* buffer);
/* RSADP with a type 1 key: one exponentiation over bitsN bits. */
void gsRSAprv_cipher(_cpBigNum* Y, const _cpBigNum* X, const _cpRSAPrivateKeyCtx* key, uint32_t* buffer);
/* RSADP with a type 2 key: two exponentiations and a masked recombination; the scratch that
 * held residues is wiped. */
void gsRSAprv_cipher_crt(_cpBigNum* Y, const _cpBigNum* X, const _cpRSAPrivateKeyCtx* key, uint32_t* buffer);
/* RSADP with the cipher of the key's type. */
void gsRSAprv_cipher_any(_cpBigNum* Y, const _cpBigNum* X, const _cpRSAPrivateKeyCtx* key, uint32_t* buffer);

/* The scratch bytes a key's operations take (qelsRSA_GetBufferSizePublicKey, ...PrivateKey),
 * from the key as it is when asked (rsa_prim.cpp). The public size covers the public key's
 * operations for its N set now. The private size covers every export that takes the private
 * key's scratch, the signatures' check over N with the public key included: for a type 1 key
 * with the N set now (a longer N set later needs the size asked again), for a type 2 key with
 * factors up to its bitsP and bitsQ, which bound every key the context takes from then on. */
int cpRSA_PublicBufferBytes(const _cpRSAPublicKeyCtx* key);
int cpRSA_PrivateBufferBytes(const _cpRSAPrivateKeyCtx* key);
/* The scratch words (from the buffer rounded up to 4) of key generation for factors of bitsP
 * and bitsQ bits and of the validation of a key with such factors, with a public exponent as
 * long as N (rsa_keygen.cpp). */
int cpRSA_KeyToolsBufferWords(int bitsP, int bitsQ);

/* The checks every operation starts with: key present (qelStsNullPtrErr), of its kind
 * (qelStsContextMatchErr; a private key of either type), set (qelStsIncompleteContextErr). */
QelStatusCode cpRSA_CheckPublicKey(const _cpRSAPublicKeyCtx* pKey);
QelStatusCode cpRSA_CheckPrivateKey(const _cpRSAPrivateKeyCtx* pKey);

}

#endif
