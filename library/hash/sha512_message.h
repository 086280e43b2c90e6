/* The one step of the SHA-512 kernel that differs between processor levels: loading a block's
 * sixteen big-endian 64-bit message words into the schedule. */
#ifndef QEL_HASH_SHA512_MESSAGE_H
#define QEL_HASH_SHA512_MESSAGE_H

#include "hash/hash_internal.h"

/* W (16-byte aligned) receives the 16 words of the 128-byte block at pMsg (any address). */
void cpSHA512LoadMessage(uint64_t* W, const uint8_t* pMsg);

#endif
