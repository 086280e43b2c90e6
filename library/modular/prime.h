/* The prime context's record, the small-prime table and the steps of a test. */
#ifndef QEL_MODULAR_PRIME_H
#define QEL_MODULAR_PRIME_H

#include "modular/mod_engine.h"
#include "bignum/bn_state.h"

#define PRIME_ID 0x5052494Du /* "PRIM" */
#define PRIME_POOL 4          /* engine elements: the constant-time exponentiation takes 4 */
#define PRIME_LIST_SIZE 2048

/* Seven fields (28 bytes in the 32-bit build), then the number and three temporaries of
 * ceil(maxBits/32) words each, then the engine laid out for maxBits bits. */
#pragma pack(push, 4)
struct _cpPrime {
    uint32_t id;
    int32_t maxBits;
    uint32_t* pPrime;      /* the context's number */
    uint32_t* pT1;         /* the odd part d of p - 1 */
    uint32_t* pT2;         /* the witness */
    uint32_t* pT3;         /* the running value of a round */
    gsModEngine* pEngine;  /* Montgomery engine, set to the number under test */
};
#pragma pack(pop)

QEL_INLINE _cpPrime* PRIME_STATE(_cpPrime* p) { return cpAlignPtr<_cpPrime>(p, 4); }
QEL_INLINE const _cpPrime* PRIME_STATE(const _cpPrime* p) { return cpAlignPtr<_cpPrime>(p, 4); }
QEL_INLINE int PRIME_LEN(const _cpPrime* c) { return cpWordsOf(c->maxBits); }

/* A small prime q with floor(2^32 / q). */
typedef struct {
    uint32_t prime;
    uint32_t reciprocal;
} cpSmallPrime;

extern "C" {

/* 2, 3, 5, ..., 17863. */
extern const cpSmallPrime PrimeList[PRIME_LIST_SIZE];

/* Trial division by the table: 0 when a listed prime other than p itself divides p (and for
 * 0), else 1. Stops at the first divisor; a number that survives is read in full against
 * every prime, in fixed time. */
int cpMimimalPrimeTest(const uint32_t* p, int len);

/* Trial division, then nTrials Miller-Rabin rounds with witnesses from the callback. 1 probably
 * prime, 0 not prime, -1 the callback failed (cpRndCall, modular/prng.h, keeps its status for a
 * caller that reports it). Uses the context's temporaries and sets its engine to p (len words,
 * at most the context's maxBits bits). */
int cpPrimeTest(const uint32_t* p, int len, int nTrials, _cpPrime* pCtx, QelRandomBitsFunc rndFunc,
                void* pRndParam);

/* d (n words) = (p - 1) / 2^s, odd, for an odd p > 1 of n words; returns s. d may be p. */
int cpOddPartMinusOne(uint32_t* d, const uint32_t* p, int n);

/* The squarings that end a round, for the odd modulus m of the engine: x = w^d in the Montgomery
 * domain (modLen words; overwritten) and minusOne = m - (R mod m), the domain's -1 (1 is R mod m).
 * 1 when x is 1 or -1, or when one of the next s - 1 squares is -1 before any is 1; else 0.
 * Every square is taken and the outcome gathered in masks: the time depends on s and m's
 * length only. */
int cpMillerRabinSquarings(uint32_t* x, int s, const uint32_t* minusOne, gsModEngine* engine);

/* Image of a context: the header with its pointers as byte offsets from the record's start,
 * the number at its own offset, the temporaries' room as zeros, the engine's image at its
 * offset (gsPackModEngineCtx). pDst is rounded up to 4 and may then be the record itself.
 * Returns the bytes written from there. */
int cpPackPrimeCtx(const _cpPrime* pCtx, uint8_t* pDst);
/* Rebuilds a context at pCtx (used as given) from an image (pSrc rounded up to 4). Refused with
 * qelStsContextMatchErr, nothing written: an id or offsets that are not those of a context of
 * the image's maxBits, temporaries that are not zero, or an engine image that
 * gsUnpackModEngineCtx refuses with the Montgomery methods and 4 elements, either the bare
 * layout for maxBits bits or set with a modulus of up to maxBits rounded up to whole words (a
 * test's number), or whose modulus a test would not have set (not above 2, or failing the
 * trial division). The number is taken as it is. */
QelStatusCode cpUnpackPrimeCtx(const uint8_t* pSrc, _cpPrime* pCtx);
/* The checks of cpUnpackPrimeCtx alone, writing nothing: qelStsNoErr, else
 * qelStsContextMatchErr. */
QelStatusCode cpCheckPrimeImage(const uint8_t* pSrc);

}

#endif
