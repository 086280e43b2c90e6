/* The RC4 state. The record's layout differs per build: the SSSE3 build keeps the working
 * permutation in 32-bit cells (arcfour.ssse3.cpp), the SSE2 build in bytes. In every build the
 * record starts with its id, lies at the caller's pointer rounded up to 4 and keeps the
 * permutation of the key schedule as 256 bytes; the common operations (arcfour.cpp) reach the
 * rest only through the functions below, which each build defines. */
#ifndef QEL_CIPHER_ARCFOUR_H
#define QEL_CIPHER_ARCFOUR_H

#include <stdint.h>
#include "frame/bytes.h"
#include "frame/internal.h"
#include "qelcp/arcfour.h"

#define ARCFOUR_ID 0x20524334u
#define ARCFOUR_ALIGN 4

typedef struct _cpArcFourCtx cpArcFourCtx;

extern "C" {
/* Bytes of this build's record, which is also its packed image. */
int cpArcFourRecordSize(void);
/* The 256 bytes of the permutation the key schedule left. */
uint8_t* cpArcFourSaved(cpArcFourCtx* ctx);
/* Working permutation := saved one, both indices 0. */
void cpArcFourRestart(cpArcFourCtx* ctx);
/* XORs len (at least 1) bytes of keystream into the data and advances the state; src may equal
 * dst. Every index is reduced modulo 256, so a record of foreign bytes reads only its own cells. */
void ARCFourProcessData(const uint8_t* pSrc, uint8_t* pDst, int len, cpArcFourCtx* ctx);
}

#endif
