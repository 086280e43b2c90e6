/* The pseudo-random generator's record and the helpers that draw through a random-bits
 * callback. */
#ifndef QEL_MODULAR_PRNG_H
#define QEL_MODULAR_PRNG_H

#include "frame/internal.h"

#define PRNG_ID 0x50524E47u   /* "PRNG" */
#define PRNG_MAX_SEED_WORDS 16 /* 512 bits */
#define PRNG_BLOCK_WORDS 5     /* 160 bits per step */

/* 176 bytes. XKEY and XAUG hold seedBits bits; their bits at and above seedBits are zero. */
struct _cpPRNG {
    uint32_t id;
    int32_t seedBits;
    uint32_t Q[PRNG_BLOCK_WORDS];   /* modulus of every output block, least significant word first */
    uint32_t T[PRNG_BLOCK_WORDS];   /* SHA-1 starting state, T[0] the first state word */
    uint32_t XAUG[PRNG_MAX_SEED_WORDS];
    uint32_t XKEY[PRNG_MAX_SEED_WORDS];
};

/* A caller's random-bits callback and the status of its last failure. Handed to a draw as the
 * callback cpRndCallBits with the record as its parameter, it passes every call on and keeps
 * the status of a failed one, which the draw itself reports only as failed: the caller can then
 * report the callback's own status. */
typedef struct {
    QelRandomBitsFunc rndFunc;
    void* pRndParam;
    QelStatusCode status; /* qelStsNoErr until a call fails */
} cpRndCall;

QEL_INLINE cpRndCall cpRndCallOf(QelRandomBitsFunc rndFunc, void* pRndParam)
{
    cpRndCall c = {rndFunc, pRndParam, qelStsNoErr};
    return c;
}

extern "C" {

/* The callback of a cpRndCall record (pCall). */
QelStatusCode cpRndCallBits(uint32_t* pRand, int nBits, void* pCall);

/* A number r with lo < r < hi into hiLen words of pRand, drawn with as many bits as hi has;
 * lo (loLen words) and hi (hiLen words) are given by their significant words. Returns 1 when
 * found, 0 after 1000 draws without success, -1 when the callback failed. The range test is
 * fixed-time; only its verdict, whether the draw is taken, is made public. */
int cpPRNGenRange(uint32_t* pRand, const uint32_t* pLo, int loLen, const uint32_t* pHi, int hiLen,
                  QelRandomBitsFunc rndFunc, void* pRndParam);

/* nBits random bits into ceil(nBits/32) words (the bits above nBits cleared), then botPattern
 * ORed into word 0 and topPattern into the top word. Returns 1, or -1 when the callback failed. */
int cpPRNGenPattern(uint32_t* pRand, int nBits, uint32_t botPattern, uint32_t topPattern,
                    QelRandomBitsFunc rndFunc, void* pRndParam);

}

#endif
