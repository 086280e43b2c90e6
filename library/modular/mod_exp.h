/* Exponentiation in the Montgomery domain and the scrambled window tables it reads.
 *
 * Bases and results are Montgomery forms (x*R mod m); exponents are ordinary numbers. The
 * Montgomery one is the engine's R mod m, so e = 0 gives R mod m. None of these routines checks
 * its arguments.
 *
 * Secret exponents go through the _sscm forms: their sequence of products, squarings and table
 * reads depends only on the exponent's word count (binary) or bit count (windows) and on the
 * modulus length, and every choice made from exponent bits is a mask. */
#ifndef QEL_MODULAR_MOD_EXP_H
#define QEL_MODULAR_MOD_EXP_H

#include "modular/mod_engine.h"
#include "bignum/bn_state.h"

extern "C" {

/* ---- scrambled tables: 2^w entries (1 <= w <= 6) of len words, word j of entry i at
 * word j*2^w + i ---- */

/* Words to reserve for a table: len*4*2^w bytes rounded up to a multiple of 64, over 4. */
int gsGetScrambleBufferSize(int len, int w);
void gsScramblePut(uint32_t* tbl, int idx, const uint32_t* val, int len, int w);
/* Direct read, for public indices. */
uint32_t* gsScrambleGet(uint32_t* val, int len, const uint32_t* tbl, int idx, int w);
/* The same read with an access pattern independent of idx; an idx outside the table gives
 * zeros. Widths outside 1..6 read nothing and give zeros. */
void gsScrambleGet_sscm(uint32_t* val, int len, const uint32_t* tbl, int idx, int w);

/* ---- exponentiation ---- */

/* Window width for an eBits-bit exponent: 1 to 6. */
int cpMontExp_WinSize(int eBits);

/* r (modLen words) = x^e. x has xLen <= modLen words and lies below m; r may be x; e (eLen
 * words) must not overlap r. Return modLen. */
/* Left-to-right binary, variable time (public exponents). Slots sqr, mul; pool 3. */
int cpMontExpBin_BNU(uint32_t* r, const uint32_t* x, int xLen, const uint32_t* e, int eLen,
                     gsModEngine* engine);
/* Square and always multiply over all 32*eLen bits, the factor (x or the Montgomery one)
 * chosen by mask. Slot mul; pool 4. */
int cpMontExpBin_BNU_sscm(uint32_t* r, const uint32_t* x, int xLen, const uint32_t* e, int eLen,
                          gsModEngine* engine);

/* Y = X^E over a fixed window of cpMontExp_WinSize(bits of E). Y may be X; Y's room is at least
 * modLen. Slot red; pool 2.
 * Plain table at pTable (2^w * modLen words), zero windows skipped: variable time. */
void cpMontExpWin_BN(_cpBigNum* Y, const _cpBigNum* X, const _cpBigNum* E, gsModEngine* engine,
                     uint32_t* pTable);
/* Scrambled table at pTable rounded up to 64 bytes (2^w * modLen * 4 + 63 bytes), read in
 * constant time, every window multiplied; Y's buffer is work space. */
void cpMontExpWin_BN_sscm(_cpBigNum* Y, const _cpBigNum* X, const _cpBigNum* E, gsModEngine* engine,
                          uint8_t* pTable);
/* The same over exactly eBits bits of e (ceil(eBits/32) words, the bits above its value zero),
 * the window cpMontExp_WinSize(eBits): the work depends on eBits, not on the exponent's own
 * length. */
void cpMontExpWinBits_BN_sscm(_cpBigNum* Y, const _cpBigNum* X, const uint32_t* e, int eBits,
                              gsModEngine* engine, uint8_t* pTable);

}

#endif
