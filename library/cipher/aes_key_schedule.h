/* FIPS-197 key expansion into the two schedules of an AES key context. */
#ifndef QEL_CIPHER_AES_KEY_SCHEDULE_H
#define QEL_CIPHER_AES_KEY_SCHEDULE_H

#include <stdint.h>

/* The key lengths AES takes: 16, 24 or 32 bytes. */
static inline bool cpAesKeyLengthOk(int keyLen) { return keyLen == 16 || keyLen == 24 || keyLen == 32; }

extern const int rij128nKeys[3];   /* words generated for Nk = 4, 6, 8, indexed by (Nk - 4) / 2 */
extern const int rij128nRounds[3]; /* rounds for the same index */

/* Generates nKeys words of the encryption schedule from the Nk key words and derives the
 * decryption schedule of the equivalent inverse cipher (InvMixColumns on round keys 1 to Nr - 1).
 * Both stay in the AES field basis; extra words beyond round key Nr are kept as generated. */
void ExpandRijndaelKey(const uint8_t* pKey, int Nk, int Nb, int Nr, int nKeys, uint32_t* pEncKeys,
                       uint32_t* pDecKeys);

#endif
