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

extern "C" {

/* A number r with lo < r < hi into hiLen words of pRand, drawn with as many bits as hi has;
 * lo (loLen words) and hi (hiLen words) are given by their significant words. Returns 1 when
 * found, 0 after 1000 draws without success, -1 when the callback failed (its status in
 * *pStatus when pStatus is given). The range test is fixed-time; only its verdict, whether the
 * draw is taken, is made public. */
int cpPRNGenRange(uint32_t* pRand, const uint32_t* pLo, int loLen, const uint32_t* pHi, int hiLen,
                  QelRandomBitsFunc rndFunc, void* pRndParam, QelStatusCode* pStatus);

/* nBits random bits into ceil(nBits/32) words (the bits above nBits cleared), then botPattern
 * ORed into word 0 and topPattern into the top word. Returns 1, or -1 when the callback failed
 * (its status in *pStatus when pStatus is given). */
int cpPRNGenPattern(uint32_t* pRand, int nBits, uint32_t botPattern, uint32_t topPattern,
                    QelRandomBitsFunc rndFunc, void* pRndParam, QelStatusCode* pStatus);

}

#endif
