/* Pseudo-random generator and the random-bits callback.
 *
 * The generator is the SHA-1 based generator of FIPS 186-2 (its Appendix 3, the G function
 * built on the SHA-1 compression function): every step hashes XVAL = (XKEY + XAUG) mod 2^b,
 * padded with zero bytes to one 64-byte block, from the starting state T, reduces the 160-bit
 * result x modulo Q, outputs x and sets XKEY = (XKEY + 1 + x) mod 2^b; b is the seed size.
 *
 * Fixed start state: qelsPRNGInit sets the seed XKEY and the augment XAUG to 0, T to the SHA-1
 * initial value and Q to 2^160 - 1. A generator that is never given a seed therefore produces
 * the same sequence every time (two fresh generators with the same seed size agree): this is
 * meant for reproducible tests and benchmarks. For keys and other secrets, seed it first with
 * qelsPRNGSetSeed from a source of real entropy.
 *
 * The context lives in caller memory: ask qelsPRNGGetSize for the byte count (179), allocate
 * it and lay it out with qelsPRNGInit. Always pass the same pointer; the context lies at that
 * pointer rounded up to a multiple of 4. Every generation advances the seed, so a generator
 * serves one thread at a time. */
#ifndef QELCP_PRNG_H
#define QELCP_PRNG_H

#include "qelcp/core.h"
#include "qelcp/bignum.h"

QEL_EXTERN_C_BEGIN

/* The random source that key generation, prime testing and generation and the other
 * consumers of randomness are given: writes nBits random bits into the low bits of
 * ceil(nBits/32) words at pRand, least significant word first, and returns qelStsNoErr; any
 * other status is a failure (the prime functions hand it back to their caller). pParam is
 * passed through unchanged. qelsPRNGen, with its context as pParam, is such a function. */
typedef QelStatusCode (*QelRandomBitsFunc)(uint32_t* pRand, int nBits, void* pParam);

typedef struct _cpPRNG _cpPRNG;

QelStatusCode qelsPRNGGetSize(int* pSize);
/* seedBits: 8 to 512, a multiple of 8. */
QelStatusCode qelsPRNGInit(int seedBits, _cpPRNG* pCtx);

/* The seed and the augment take the low seedBits bits of the number's magnitude. */
QelStatusCode qelsPRNGSetSeed(const _cpBigNum* pSeed, _cpPRNG* pCtx);
QelStatusCode qelsPRNGSetAugment(const _cpBigNum* pAug, _cpPRNG* pCtx);
QelStatusCode qelsPRNGGetSeed(const _cpPRNG* pCtx, _cpBigNum* pSeed);
/* T: word 0 of the number is the first SHA-1 state word; up to five words are taken. */
QelStatusCode qelsPRNGSetH0(const _cpBigNum* pH0, _cpPRNG* pCtx);
/* Q: a number of exactly 160 bits. */
QelStatusCode qelsPRNGSetModulus(const _cpBigNum* pMod, _cpPRNG* pCtx);

/* nBits (> 0) bits into ceil(nBits/32) words, the bits of the top word above nBits cleared.
 * Each step yields 160 bits, least significant word first; a request that ends inside a step
 * uses that step's low words. A QelRandomBitsFunc: pCtx is the generator. */
QelStatusCode qelsPRNGen(uint32_t* pRand, int nBits, void* pCtx);
/* The same into a big number (nBits at most 32 times its room), positive, size trimmed. */
QelStatusCode qelsPRNGen_BN(_cpBigNum* pRand, int nBits, _cpPRNG* pCtx);

/* Hardware random numbers are not offered: after the argument checks these return
 * qelStsNotSupportedModeErr and write nothing. */
QelStatusCode qelsPRNGenRDRAND(uint32_t* pRand, int nBits, void* pCtx);
QelStatusCode qelsPRNGenRDRAND_BN(_cpBigNum* pRand, int nBits, void* pCtx);

QEL_EXTERN_C_END

#endif
