/* FIPS-197 key expansion. No key byte chooses a branch or a memory address: SubWord is the
 * build's constant-time S-box (aes_block.h) and InvMixColumns is computed. */
#include <string.h>
#include "cipher/aes_block.h"
#include "cipher/aes_key_schedule.h"
#include "frame/bytes.h"

const int rij128nKeys[3] = {44, 54, 64};
const int rij128nRounds[3] = {10, 12, 14};

/* Powers of x modulo x^8 + x^4 + x^3 + x + 1, from x^0. */
static const uint32_t RconTbl[29] = {
    0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x1B, 0x36, 0x6C, 0xD8, 0xAB, 0x4D, 0x9A,
    0x2F, 0x5E, 0xBC, 0x63, 0xC6, 0x97, 0x35, 0x6A, 0xD4, 0xB3, 0x7D, 0xFA, 0xEF, 0xC5,
};

/* Multiplication of each of the four bytes by x in the AES field. */
static inline uint32_t xtime4(uint32_t w) { return ((w & 0x7F7F7F7Fu) << 1) ^ (((w >> 7) & 0x01010101u) * 0x1B); }

/* InvMixColumns of one column, computed rather than looked up so that the round-key bytes
 * choose no memory address: byte p = 0E b[p] + 0B b[p+1] + 0D b[p+2] + 09 b[p+3]. */
static uint32_t invMixColumn(uint32_t w)
{
    uint32_t w2 = xtime4(w), w4 = xtime4(w2), w8 = xtime4(w4);
    uint32_t m9 = w8 ^ w, mB = m9 ^ w2, mD = m9 ^ w4, mE = w8 ^ w4 ^ w2;
    return mE ^ cpRotR32(mB, 8) ^ cpRotR32(mD, 16) ^ cpRotR32(m9, 24);
}

void ExpandRijndaelKey(const uint8_t* pKey, int Nk, int Nb, int Nr, int nKeys, uint32_t* pEncKeys,
                       uint32_t* pDecKeys)
{
    uint32_t* w = pEncKeys; /* expanded in place: no copy of the key on the stack */
    for (int i = 0; i < Nk; i++)
        w[i] = cpLoad32(pKey + 4 * i); /* little endian: the byte of lower index in the low bits */

    for (int i = Nk, group = 0; i < nKeys; i += Nk, group++) {
        w[i] = w[i - Nk] ^ cpRotR32(SubWord_RIJ128(w[i - 1]), 8) ^ RconTbl[group];
        for (int j = i + 1; j < i + Nk; j++) {
            if (Nk == 8 && j == i + 4)
                w[j] = w[j - Nk] ^ SubWord_RIJ128(w[j - 1]);
            else
                w[j] = w[j - Nk] ^ w[j - 1];
        }
    }

    memcpy(pDecKeys, pEncKeys, 4 * (size_t)nKeys);
    for (int i = Nb; i < Nb * Nr; i++)
        pDecKeys[i] = invMixColumn(pDecKeys[i]);
}
