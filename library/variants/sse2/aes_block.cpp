/* AES on one block with SSE2 and 32-bit integer instructions only, without a data- or
 * key-dependent memory address or branch.
 *
 * The state is held as four row words: byte c of row r (bits 8c .. 8c+7) is the state element
 * of row r and column c, so ShiftRows is a rotation of each row and MixColumns works on four
 * columns at once with the doubling of four bytes in GF(2^8). The round keys are stored the same
 * way (ConvertRoundKeys_RIJ128 transposes each round key of the encryption schedule), so
 * AddRoundKey is a plain XOR and both directions run on the encryption schedule; the decryption
 * schedule of the key context is not read.
 *
 * SubBytes reads the whole 256-byte table for every state byte, 16 bytes at a time, and keeps
 * the 32-bit table word that holds the wanted byte by compare masks; the byte is then shifted
 * out of that word. */
#include <emmintrin.h>
#include "cipher/aes_block.h"
#include "cipher/cipher_blocks.h"
#include "frame/bytes.h"
#include "frame/constant_time.h"

namespace {

/* The S-box and its inverse (FIPS 197, 5.1.1 and 5.3.2), computed when the library is compiled:
 * the inverse in GF(2^8) modulo x^8 + x^4 + x^3 + x + 1 followed by the affine map. */
struct SboxTables {
    alignas(16) uint8_t enc[256];
    alignas(16) uint8_t dec[256];
    constexpr SboxTables() : enc{}, dec{}
    {
        /* p runs through the powers of 3 and q through those of its inverse 0xF6, so q = 1 / p. */
        uint8_t p = 1, q = 1;
        do {
            p = (uint8_t)(p ^ (p << 1) ^ ((p & 0x80) ? 0x1B : 0));
            q = (uint8_t)(q ^ (q << 1));
            q = (uint8_t)(q ^ (q << 2));
            q = (uint8_t)(q ^ (q << 4));
            q = (uint8_t)(q ^ ((q & 0x80) ? 0x09 : 0));
            const uint8_t s = (uint8_t)(q ^ rotl8(q, 1) ^ rotl8(q, 2) ^ rotl8(q, 3) ^ rotl8(q, 4) ^ 0x63);
            enc[p] = s;
            dec[s] = p;
        } while (p != 1);
        enc[0] = 0x63;
        dec[0x63] = 0;
    }
    static constexpr uint8_t rotl8(uint8_t x, int n) { return (uint8_t)((x << n) | (x >> (8 - n))); }
};
constexpr SboxTables kSbox;

}  // namespace

#define QEL_SBOX_ROW(t, i) t[i], t[i + 1], t[i + 2], t[i + 3], t[i + 4], t[i + 5], t[i + 6], t[i + 7]
#define QEL_SBOX_64(t, i) QEL_SBOX_ROW(t, i), QEL_SBOX_ROW(t, i + 8), QEL_SBOX_ROW(t, i + 16), QEL_SBOX_ROW(t, i + 24), \
                          QEL_SBOX_ROW(t, i + 32), QEL_SBOX_ROW(t, i + 40), QEL_SBOX_ROW(t, i + 48), QEL_SBOX_ROW(t, i + 56)
#define QEL_SBOX_256(t) QEL_SBOX_64(t, 0), QEL_SBOX_64(t, 64), QEL_SBOX_64(t, 128), QEL_SBOX_64(t, 192)
/* The FIPS-197 S-box and its inverse. */
alignas(16) static const uint8_t RijEncSbox[256] = {QEL_SBOX_256(kSbox.enc)};
alignas(16) static const uint8_t RijDecSbox[256] = {QEL_SBOX_256(kSbox.dec)};

namespace {

/* The table byte at x, reading every byte of the table in the same order whatever x is. */
QEL_INLINE uint32_t scan(const uint8_t* table, uint32_t x)
{
    const __m128i q = _mm_set1_epi32((int)(x >> 2)); /* the table word that holds byte x */
    const __m128i step = _mm_set1_epi32(4);
    __m128i index = _mm_set_epi32(3, 2, 1, 0);
    __m128i acc = _mm_setzero_si128();
#pragma GCC unroll 16
    for (int j = 0; j < 16; j++) {
        const __m128i words = _mm_load_si128((const __m128i*)(table + 16 * j));
        acc = _mm_or_si128(acc, _mm_and_si128(words, _mm_cmpeq_epi32(index, q)));
        index = _mm_add_epi32(index, step);
    }
    acc = _mm_or_si128(acc, _mm_srli_si128(acc, 8));
    acc = _mm_or_si128(acc, _mm_srli_si128(acc, 4));
    return ((uint32_t)_mm_cvtsi128_si32(acc) >> (8 * (x & 3))) & 0xFF;
}

/* The table applied to each byte of w. */
QEL_INLINE uint32_t subWord(const uint8_t* table, uint32_t w)
{
    return scan(table, w & 0xFF) | (scan(table, (w >> 8) & 0xFF) << 8) | (scan(table, (w >> 16) & 0xFF) << 16) |
           (scan(table, w >> 24) << 24);
}

/* Each of four bytes times x in GF(2^8). */
QEL_INLINE uint32_t xtime(uint32_t w)
{
    const uint32_t m = w & 0x80808080u;
    return ((w << 1) & 0xFEFEFEFEu) ^ (((m << 1) - (m >> 7)) & 0x1B1B1B1Bu);
}

/* Rows of a block of columns, or columns of a block of rows: the 4 x 4 byte transposition. */
QEL_INLINE void transpose(uint32_t* s)
{
    const uint32_t x0 = (s[0] & 0x00FF00FFu) | ((s[1] & 0x00FF00FFu) << 8);
    const uint32_t x1 = ((s[0] >> 8) & 0x00FF00FFu) | (s[1] & 0xFF00FF00u);
    const uint32_t x2 = (s[2] & 0x00FF00FFu) | ((s[3] & 0x00FF00FFu) << 8);
    const uint32_t x3 = ((s[2] >> 8) & 0x00FF00FFu) | (s[3] & 0xFF00FF00u);
    s[0] = (x0 & 0xFFFFu) | (x2 << 16);
    s[1] = (x1 & 0xFFFFu) | (x3 << 16);
    s[2] = (x0 >> 16) | (x2 & 0xFFFF0000u);
    s[3] = (x1 >> 16) | (x3 & 0xFFFF0000u);
}

QEL_INLINE void loadState(uint32_t* s, const uint8_t* p)
{
    for (int r = 0; r < 4; r++)
        s[r] = cpLoad32(p + 4 * r);
    transpose(s);
}

QEL_INLINE void storeState(uint8_t* p, uint32_t* s)
{
    transpose(s);
    for (int r = 0; r < 4; r++)
        cpStore32(p + 4 * r, s[r]);
}

QEL_INLINE void addRoundKey(uint32_t* s, const uint32_t* pKeys, int round)
{
    const uint8_t* k = (const uint8_t*)pKeys + 16 * round;
    for (int r = 0; r < 4; r++)
        s[r] ^= cpLoad32(k + 4 * r);
}

/* SubBytes and ShiftRows: column c of row r takes old column c + r. */
QEL_INLINE void subShift(uint32_t* s)
{
    for (int r = 0; r < 4; r++)
        s[r] = cpRotR32(subWord(RijEncSbox, s[r]), 8 * r);
}

/* InvShiftRows and InvSubBytes: column c of row r takes old column c - r. */
QEL_INLINE void invShiftSub(uint32_t* s)
{
    for (int r = 0; r < 4; r++)
        s[r] = subWord(RijDecSbox, cpRotL32(s[r], 8 * r));
}

QEL_INLINE void mixColumns(uint32_t* s)
{
    const uint32_t a0 = s[0], a1 = s[1], a2 = s[2], a3 = s[3];
    const uint32_t x0 = xtime(a0), x1 = xtime(a1), x2 = xtime(a2), x3 = xtime(a3);
    s[0] = x0 ^ x1 ^ a1 ^ a2 ^ a3;
    s[1] = a0 ^ x1 ^ x2 ^ a2 ^ a3;
    s[2] = a0 ^ a1 ^ x2 ^ x3 ^ a3;
    s[3] = x0 ^ a0 ^ a1 ^ a2 ^ x3;
}

/* Rows of the matrix 14 11 13 9 rotated: 14 = 8+4+2, 11 = 8+2+1, 13 = 8+4+1, 9 = 8+1. */
QEL_INLINE void invMixColumns(uint32_t* s)
{
    const uint32_t a0 = s[0], a1 = s[1], a2 = s[2], a3 = s[3];
    const uint32_t x0 = xtime(a0), x1 = xtime(a1), x2 = xtime(a2), x3 = xtime(a3);
    const uint32_t e = xtime(a0 ^ a2), o = xtime(a1 ^ a3);
    const uint32_t t = xtime(e), u = xtime(o), v = xtime(xtime(e ^ o)); /* 4(a0^a2), 4(a1^a3), 8 sum */
    s[0] = a1 ^ a2 ^ a3 ^ x0 ^ x1 ^ t ^ v;
    s[1] = a0 ^ a2 ^ a3 ^ x1 ^ x2 ^ u ^ v;
    s[2] = a0 ^ a1 ^ a3 ^ x2 ^ x3 ^ t ^ v;
    s[3] = a0 ^ a1 ^ a2 ^ x0 ^ x3 ^ u ^ v;
}

QEL_INLINE void encryptState(uint32_t* s, int rounds, const uint32_t* pKeys)
{
    addRoundKey(s, pKeys, 0);
    for (int round = 1; round < rounds; round++) {
        subShift(s);
        mixColumns(s);
        addRoundKey(s, pKeys, round);
    }
    subShift(s);
    addRoundKey(s, pKeys, rounds);
}

QEL_INLINE void decryptState(uint32_t* s, int rounds, const uint32_t* pKeys)
{
    addRoundKey(s, pKeys, rounds);
    for (int round = rounds - 1; round > 0; round--) {
        invShiftSub(s);
        addRoundKey(s, pKeys, round);
        invMixColumns(s);
    }
    invShiftSub(s);
    addRoundKey(s, pKeys, 0);
}

}  // namespace

extern "C" const cpAesBlockSet cpAesBlocks = {Safe2Encrypt_RIJ128, Safe2Decrypt_RIJ128, RijEncSbox, RijDecSbox, 1};

namespace {

/* One block through `cipher`; every input byte is read before the first output byte is written. */
QEL_INLINE void cryptBlock(const uint8_t* pIn, uint8_t* pOut, int rounds, const uint32_t* pKeys,
                           void (*cipher)(uint32_t*, int, const uint32_t*))
{
    uint32_t s[4];
    loadState(s, pIn);
    cipher(s, rounds, pKeys);
    storeState(pOut, s);
    cpCtWipe(s, sizeof s); /* the output block, where the state was spilled */
}

}  // namespace

/* The table argument is not read: the tables are the library's own. */
extern "C" QEL_HOT_KERNEL void Safe2Encrypt_RIJ128(const uint8_t* pIn, uint8_t* pOut, int rounds, const uint32_t* pKeys,
                                                   const void* /* pTable */)
{
    cryptBlock(pIn, pOut, rounds, pKeys, encryptState);
}

extern "C" QEL_HOT_KERNEL void Safe2Decrypt_RIJ128(const uint8_t* pIn, uint8_t* pOut, int rounds, const uint32_t* pKeys,
                                                   const void* /* pTable */)
{
    cryptBlock(pIn, pOut, rounds, pKeys, decryptState);
}

extern "C" QEL_HOT_KERNEL void SafeEncryptBlocks_RIJ128(const uint8_t* pIn, uint8_t* pOut, int blocks, int rounds,
                                                        const uint32_t* pKeys)
{
    for (; blocks > 0; blocks--, pIn += 16, pOut += 16)
        Safe2Encrypt_RIJ128(pIn, pOut, rounds, pKeys, RijEncSbox);
}

extern "C" QEL_HOT_KERNEL void SafeDecryptBlocks_RIJ128(const uint8_t* pIn, uint8_t* pOut, int blocks, int rounds,
                                                        const uint32_t* pKeys)
{
    for (; blocks > 0; blocks--, pIn += 16, pOut += 16)
        Safe2Decrypt_RIJ128(pIn, pOut, rounds, pKeys, RijDecSbox);
}

extern "C" QEL_HOT_KERNEL void SafeEncryptCTR_RIJ128(const uint8_t* pIn, uint8_t* pOut, int blocks, int rounds,
                                                     const uint32_t* pKeys, uint8_t* pCounter, int ctrBits)
{
    cpCounter16 counter;
    cpCounter16Load(&counter, pCounter, ctrBits);
    alignas(16) uint8_t ks[16];
    for (; blocks > 0; blocks--, pIn += 16, pOut += 16) {
        _mm_store_si128((__m128i*)ks, cpCounter16Block(&counter));
        cpCounter16Step(&counter);
        Safe2Encrypt_RIJ128(ks, ks, rounds, pKeys, RijEncSbox);
        cpXorBlock16(pOut, pIn, ks);
    }
    _mm_storeu_si128((__m128i*)pCounter, cpCounter16Block(&counter));
    cpCtWipe(ks, sizeof ks); /* keystream */
}

extern "C" QEL_HOT_KERNEL void SafeDecryptCBC_RIJ128(const uint8_t* pIn, uint8_t* pOut, int blocks, int rounds,
                                                     const uint32_t* pKeys, uint8_t* pChain)
{
    alignas(16) uint8_t prev[16], c[16], s[16];
    memcpy(prev, pChain, 16);
    for (; blocks > 0; blocks--, pIn += 16, pOut += 16) {
        memcpy(c, pIn, 16); /* read before out, which may be in, is written */
        Safe2Decrypt_RIJ128(c, s, rounds, pKeys, RijDecSbox);
        cpXorBlock16(pOut, s, prev);
        memcpy(prev, c, 16);
    }
    memcpy(pChain, prev, 16);
    cpCtWipe(s, sizeof s); /* the last block before the chaining XOR */
}

/* Round keys 0 to rounds of the encryption schedule into row order; the decryption schedule is
 * left as the key expansion wrote it (no function of this build reads it). */
extern "C" void ConvertRoundKeys_RIJ128(uint32_t* pEncKeys, uint32_t* /* pDecKeys */, int rounds)
{
    for (int r = 0; r <= rounds; r++)
        transpose(pEncKeys + 4 * r);
}

extern "C" uint32_t SubWord_RIJ128(uint32_t w) { return subWord(RijEncSbox, w); }
