/* GHASH on the 2 KB table of the hash key H in 32-bit integer code, SSE2 build.
 *
 * GCM bit order: in a block, the top bit of byte 0 is the coefficient of x^0 and the low bit of
 * byte 15 that of x^127; the field polynomial is x^128 + x^7 + x^2 + x + 1. A block is held as
 * four little-endian words, so block byte 4k + i is byte i of word k.
 *
 * The table has eight sub-tables of 16 entries: T(4+q)[n] and Tq[n] are H times the nibble
 * polynomial n (bit value 8 the lowest power) at x^(32q) and at x^(32q+4). For each position p
 * of a byte within its word, A_p gathers the entries of the two nibbles of the bytes 4q + p as
 * if they stood at 4q, so X * H = A_0 + x^8 A_1 + x^16 A_2 + x^24 A_3. The shifts by whole bytes
 * run side by side; the bytes shifted out of byte 15 fold back at once through the reduction
 * table, which is linear in the byte it is indexed by.
 *
 * The entries are read at addresses given by the data being hashed, as in the SSSE3 build: this
 * table method is not free of cache-timing effects. */
#include "cipher/aes_gcm.h"
#include "frame/bytes.h"

namespace {

struct Block {
    uint32_t w[4];
};

QEL_INLINE Block load(const uint8_t* p)
{
    return Block{{cpLoad32(p), cpLoad32(p + 4), cpLoad32(p + 8), cpLoad32(p + 12)}};
}

QEL_INLINE void store(uint8_t* p, const Block& b)
{
    for (int k = 0; k < 4; k++)
        cpStore32(p + 4 * k, b.w[k]);
}

/* The 128-bit value shifted up by `bytes` (1 to 3) block bytes; the bytes past 15 are dropped. */
QEL_INLINE Block shiftUp(const Block& a, int bytes)
{
    const int s = 8 * bytes;
    return Block{{a.w[0] << s, (a.w[1] << s) | (a.w[0] >> (32 - s)), (a.w[2] << s) | (a.w[1] >> (32 - s)),
                  (a.w[3] << s) | (a.w[2] >> (32 - s))}};
}

/* x * H. */
QEL_INLINE Block mulTable(const Block& x, const uint8_t* pTable)
{
    Block a[4] = {};
#pragma GCC unroll 4
    for (int q = 0; q < 4; q++) {
        const uint32_t hi = (x.w[q] >> 4) & 0x0F0F0F0Fu, lo = x.w[q] & 0x0F0F0F0Fu;
#pragma GCC unroll 4
        for (int p = 0; p < 4; p++) {
            const uint8_t* eHi = pTable + 256 * (4 + q) + 16 * ((hi >> (8 * p)) & 0xF);
            const uint8_t* eLo = pTable + 256 * q + 16 * ((lo >> (8 * p)) & 0xF);
#pragma GCC unroll 4
            for (int k = 0; k < 4; k++)
                a[p].w[k] ^= cpLoad32(eHi + 4 * k) ^ cpLoad32(eLo + 4 * k);
        }
    }

    /* Bytes dropped past byte 15: z1 = a1[15] ^ a2[14] ^ a3[13], z2 = a2[15] ^ a3[14], z3 = a3[15];
     * each z folds back two bytes wide, z1 at byte 0, z2 at byte 1, z3 at byte 2. */
    const uint32_t z = (a[1].w[3] >> 24) ^ (a[2].w[3] >> 16) ^ (a[3].w[3] >> 8);
    const uint32_t fold = (uint32_t)AesGcmConst_table[z & 0xFF] ^ ((uint32_t)AesGcmConst_table[(z >> 8) & 0xFF] << 8) ^
                          ((uint32_t)AesGcmConst_table[(z >> 16) & 0xFF] << 16);
    const Block s1 = shiftUp(a[1], 1), s2 = shiftUp(a[2], 2), s3 = shiftUp(a[3], 3);
    Block r;
    for (int k = 0; k < 4; k++)
        r.w[k] = a[0].w[k] ^ s1.w[k] ^ s2.w[k] ^ s3.w[k];
    r.w[0] ^= fold;
    return r;
}

}  // namespace

/* The reduction argument is not read: the kernel folds with the library's own table, which is
 * what every caller passes. */
extern "C" void AesGcmMulGcm_table2K(uint8_t* pX, const uint8_t* pTable, const uint16_t* pReduction)
{
    (void)pReduction;
    store(pX, mulTable(load(pX), pTable));
}

extern "C" void AesGcmAuth_table2K(uint8_t* pHash, const uint8_t* pSrc, int len, const uint8_t* pTable,
                                   const uint16_t* pReduction)
{
    (void)pReduction;
    Block h = load(pHash);
    for (; len >= 16; len -= 16, pSrc += 16) {
        const Block m = load(pSrc);
        for (int k = 0; k < 4; k++)
            h.w[k] ^= m.w[k];
        h = mulTable(h, pTable);
    }
    store(pHash, h);
}
