/* The DES block function over the merged S-box and P table, and the triple-DES loops built from
 * it with their record for the shared modes. Each round scans the whole 1 KB table through
 * masks: the 64 bytes of an S-box's group per S lookup and its 16 P words per P lookup, eight of
 * each per round. */
#include <emmintrin.h>
#include "cipher/des.h"
#include "frame/bytes.h"
#include "frame/constant_time.h"

namespace {

/* The eight S-boxes and the permutation P as published, S-box rows indexed by the outer input
 * bits, columns by the four inner ones. */
constexpr uint8_t kSBoxes[8][4][16] = {
    {{14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7},
     {0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8},
     {4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0},
     {15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13}},
    {{15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10},
     {3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5},
     {0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15},
     {13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9}},
    {{10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8},
     {13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1},
     {13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7},
     {1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12}},
    {{7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15},
     {13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9},
     {10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4},
     {3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14}},
    {{2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9},
     {14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6},
     {4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14},
     {11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3}},
    {{12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11},
     {10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8},
     {9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6},
     {4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13}},
    {{4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1},
     {13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6},
     {1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2},
     {6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12}},
    {{13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7},
     {1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2},
     {7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8},
     {2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11}}};

/* P: output position p (1-based) takes bit kP[p - 1] of the S-box output string. */
constexpr uint8_t kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                            2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};

constexpr uint32_t bitOf(uint32_t x, int n) { return (x >> n) & 1; }

/* A half-block holds FIPS position p (1 = leftmost) at bit p mod 32. */
constexpr cpDesSpBox makeSpBox()
{
    cpDesSpBox t{};
    for (int g = 0; g < 8; g++) {
        for (uint32_t v = 0; v < 64; v++) {
            const uint32_t row = 2 * bitOf(v, 0) + bitOf(v, 5);
            const uint32_t col = 8 * bitOf(v, 1) + 4 * bitOf(v, 2) + 2 * bitOf(v, 3) + bitOf(v, 4);
            const uint32_t o = kSBoxes[g][row][col];
            const uint32_t reversed = bitOf(o, 3) | bitOf(o, 2) << 1 | bitOf(o, 1) << 2 | bitOf(o, 0) << 3;
            t.w[16 * g + v / 4] |= reversed << (8 * (v % 4));
        }
        for (uint32_t s = 0; s < 16; s++) {
            uint32_t w = 0;
            for (int j = 0; j < 4; j++)
                for (int p = 1; p <= 32; p++)
                    if (bitOf(s, j) && kP[p - 1] == 4 * g + j + 1)
                        w |= 1u << (p % 32);
            t.w[128 + 16 * g + s] = w;
        }
    }
    return t;
}

}  // namespace

alignas(64) extern const cpDesSpBox DESspbox = makeSpBox();

namespace {

/* f's contribution of one S-box g: v is its six input bits. The S scan leaves the output s in
 * one byte lane (none for a byte above 63, possible only in a foreign image: that S-box then
 * contributes nothing); summing the bytes brings it to word 0, from where it is spread for the
 * P scan. The P word comes back in one word lane. */
QEL_INLINE __m128i sboxTerm(const __m128i* table, int g, uint32_t v)
{
    const __m128i picked = cpCtScanBytes128(table + 4 * g, 4, _mm_set1_epi8((char)v));
    __m128i s = _mm_sad_epu8(picked, _mm_setzero_si128());
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, _MM_SHUFFLE(1, 0, 3, 2)));
    return cpCtScanWords128(table + 32 + 4 * g, 4, _mm_shuffle_epi32(s, 0));
}

/* x XOR f(y, k), on half-blocks. The expansion E puts the input of S-box 2b+1 in byte b of u
 * and that of S-box 2b+2 in byte b of t. The eight P words have disjoint bits: their lanes are
 * ORed together and the four lanes folded at the end. */
QEL_INLINE uint32_t rndm(uint32_t x, uint32_t y, const cpDesRoundKey k, const __m128i* table)
{
    const uint32_t u = (y & 0x3F3F3F3Fu) ^ k[0];
    const uint32_t t = cpRotR32(y & 0xF3F3F3F3u, 4) ^ k[1];
    __m128i f = _mm_setzero_si128();
    for (int b = 0; b < 4; b++) {
        f = _mm_or_si128(f, sboxTerm(table, 2 * b, (u >> (8 * b)) & 0xFF));
        f = _mm_or_si128(f, sboxTerm(table, 2 * b + 1, (t >> (8 * b)) & 0xFF));
    }
    f = _mm_or_si128(f, _mm_shuffle_epi32(f, _MM_SHUFFLE(1, 0, 3, 2)));
    f = _mm_or_si128(f, _mm_shuffle_epi32(f, _MM_SHUFFLE(2, 3, 0, 1)));
    return x ^ (uint32_t)_mm_cvtsi128_si32(f);
}

/* One step of the permutation chains: exchanges the bits of a and b under mask. */
QEL_INLINE void swapBits(uint32_t& a, uint32_t& b, uint32_t mask)
{
    const uint32_t t = (a ^ b) & mask;
    a ^= t;
    b ^= t;
}

/* DES over n independent blocks side by side, so that the rounds of one block fill the time the
 * processor waits for those of another. */
template <int N>
QEL_INLINE void cipherBlocks(uint64_t* blocks, const cpDesRoundKey* pRoundKeys, const __m128i* table)
{
    uint32_t a[N], b[N];
    for (int n = 0; n < N; n++) {
        /* The initial permutation; it leaves L0 in a and R0 in b as half-blocks. */
        uint32_t x = cpRotL32((uint32_t)(blocks[n] >> 32), 28);
        uint32_t y = (uint32_t)blocks[n];
        swapBits(x, y, 0x0F0F0F0Fu);
        x = cpRotL32(x, 20);
        swapBits(x, y, 0xFFFF0000u);
        x = cpRotL32(x, 14);
        swapBits(x, y, 0x33333333u);
        x = cpRotL32(x, 10);
        swapBits(x, y, 0xFF00FF00u);
        x = cpRotL32(x, 23);
        swapBits(x, y, 0x55555555u);
        a[n] = cpRotL32(x, 2);
        b[n] = cpRotL32(y, 1);
    }
    for (int r = 0; r < DES_ROUNDS; r += 2) {
        for (int n = 0; n < N; n++)
            a[n] = rndm(a[n], b[n], pRoundKeys[r], table);
        for (int n = 0; n < N; n++)
            b[n] = rndm(b[n], a[n], pRoundKeys[r + 1], table);
    }
    for (int n = 0; n < N; n++) {
        /* The final permutation, with the halves exchanged. */
        uint32_t d = cpRotL32(b[n], 30);
        uint32_t e = cpRotL32(a[n], 31);
        swapBits(d, e, 0x55555555u);
        d = cpRotL32(d, 9);
        swapBits(d, e, 0xFF00FF00u);
        d = cpRotL32(d, 22);
        swapBits(d, e, 0x33333333u);
        d = cpRotL32(d, 18);
        swapBits(d, e, 0xFFFF0000u);
        d = cpRotL32(d, 12);
        swapBits(d, e, 0x0F0F0F0Fu);
        d = cpRotL32(d, 4);
        blocks[n] = (uint64_t)d << 32 | e;
    }
}

}  // namespace

QEL_HOT_KERNEL uint64_t Cipher_DES(uint64_t block, const cpDesRoundKey* pRoundKeys, const cpDesSpBox* pTable)
{
    cipherBlocks<1>(&block, pRoundKeys, (const __m128i*)pTable->w);
    return block;
}

/* Triple DES: the loops over whole blocks and the record through which the shared modes reach
 * them. */
namespace {

/* n blocks held as 64-bit values through the three stages. */
template <int N>
QEL_INLINE void tdesBlocks(uint64_t* x, const cpDesRoundKey* pKeys1, const cpDesRoundKey* pKeys2,
                           const cpDesRoundKey* pKeys3, const __m128i* table)
{
    cipherBlocks<N>(x, pKeys1, table);
    cipherBlocks<N>(x, pKeys2, table);
    cipherBlocks<N>(x, pKeys3, table);
}

/* The blocks two at a time, so that the rounds of one fill the time the other waits for, and
 * the last one alone when their count is odd; all n source blocks of a step are loaded before
 * store(pDst, source, result, n) writes any of its results. */
template <class Store>
QEL_INLINE void tdesSteps(const uint8_t* pSrc, uint8_t* pDst, int blocks, const cpDesRoundKey* pKeys1,
                          const cpDesRoundKey* pKeys2, const cpDesRoundKey* pKeys3, const cpDesSpBox* pTable,
                          Store store)
{
    const __m128i* table = (const __m128i*)pTable->w;
    int i = 0;
    for (; i + 2 <= blocks; i += 2) {
        const uint64_t in[2] = {cpLoad64(pSrc + 8 * i), cpLoad64(pSrc + 8 * i + 8)};
        uint64_t x[2] = {in[0], in[1]};
        tdesBlocks<2>(x, pKeys1, pKeys2, pKeys3, table);
        store(pDst + 8 * i, in, x, 2);
    }
    if (i < blocks) {
        const uint64_t in[1] = {cpLoad64(pSrc + 8 * i)};
        uint64_t x[1] = {in[0]};
        tdesBlocks<1>(x, pKeys1, pKeys2, pKeys3, table);
        store(pDst + 8 * i, in, x, 1);
    }
}

}  // namespace

QEL_HOT_KERNEL void ECB_TDES(const uint8_t* pSrc, uint8_t* pDst, int blocks, const cpDesRoundKey* pKeys1,
                             const cpDesRoundKey* pKeys2, const cpDesRoundKey* pKeys3, const cpDesSpBox* pTable)
{
    tdesSteps(pSrc, pDst, blocks, pKeys1, pKeys2, pKeys3, pTable,
              [](uint8_t* out, const uint64_t*, const uint64_t* x, int n) {
                  for (int j = 0; j < n; j++)
                      cpStore64(out + 8 * j, x[j]);
              });
}

/* Serial by nature: one block at a time through Cipher_DES, the chaining value in a register. */
void EncryptCBC_TDES(const uint8_t* pSrc, uint8_t* pDst, int blocks, const uint8_t* pIV,
                     const cpDesRoundKey* pKeys1, const cpDesRoundKey* pKeys2, const cpDesRoundKey* pKeys3,
                     const cpDesSpBox* pTable)
{
    uint64_t c = cpLoad64(pIV);
    for (int i = 0; i < blocks; i++) {
        c ^= cpLoad64(pSrc + 8 * i);
        c = Cipher_DES(c, pKeys1, pTable);
        c = Cipher_DES(c, pKeys2, pTable);
        c = Cipher_DES(c, pKeys3, pTable);
        cpStore64(pDst + 8 * i, c);
    }
}

/* Each plaintext block is the decrypted block XOR the ciphertext block before it, which the
 * step loaded before storing, so the destination may be the source. */
QEL_HOT_KERNEL void DecryptCBC_TDES(const uint8_t* pSrc, uint8_t* pDst, int blocks, uint8_t* pChain,
                                    const cpDesRoundKey* pKeys1, const cpDesRoundKey* pKeys2,
                                    const cpDesRoundKey* pKeys3, const cpDesSpBox* pTable)
{
    uint64_t chain = cpLoad64(pChain);
    tdesSteps(pSrc, pDst, blocks, pKeys1, pKeys2, pKeys3, pTable,
              [&chain](uint8_t* out, const uint64_t* in, const uint64_t* x, int n) {
                  for (int j = 0; j < n; j++) {
                      cpStore64(out + 8 * j, x[j] ^ chain);
                      chain = in[j];
                  }
              });
    cpStore64(pChain, chain);
}

/* The loops in the form of the shared modes: a key set is one direction's three round-key
 * arrays (cpTdesKeys), so encryption and decryption differ only in the set they are given. */
namespace {

void tdesOne(const uint8_t* pIn, uint8_t* pOut, int, const void* pKeys)
{
    const cpTdesKeys* k = (const cpTdesKeys*)pKeys;
    uint64_t x = cpLoad64(pIn);
    tdesBlocks<1>(&x, k->stage[0], k->stage[1], k->stage[2], (const __m128i*)DESspbox.w);
    cpStore64(pOut, x);
}

void tdesEcb(const uint8_t* pIn, uint8_t* pOut, int blocks, int, const void* pKeys)
{
    const cpTdesKeys* k = (const cpTdesKeys*)pKeys;
    ECB_TDES(pIn, pOut, blocks, k->stage[0], k->stage[1], k->stage[2], &DESspbox);
}

void tdesEncryptCbc(const uint8_t* pIn, uint8_t* pOut, int blocks, int, const void* pKeys, const uint8_t* pIV)
{
    const cpTdesKeys* k = (const cpTdesKeys*)pKeys;
    EncryptCBC_TDES(pIn, pOut, blocks, pIV, k->stage[0], k->stage[1], k->stage[2], &DESspbox);
}

void tdesDecryptCbc(const uint8_t* pIn, uint8_t* pOut, int blocks, int, const void* pKeys, uint8_t* pChain)
{
    const cpTdesKeys* k = (const cpTdesKeys*)pKeys;
    DecryptCBC_TDES(pIn, pOut, blocks, pChain, k->stage[0], k->stage[1], k->stage[2], &DESspbox);
}

}  // namespace

cpBlockCipher cpTdesCipher(cpTdesKeys* pEnc, cpTdesKeys* pDec, const cpDesCtx* ctx1, const cpDesCtx* ctx2,
                           const cpDesCtx* ctx3)
{
    pEnc->stage[0] = ctx1->encKeys;
    pEnc->stage[1] = ctx2->decKeys;
    pEnc->stage[2] = ctx3->encKeys;
    pDec->stage[0] = ctx3->decKeys;
    pDec->stage[1] = ctx2->encKeys;
    pDec->stage[2] = ctx1->decKeys;
    cpBlockCipher c = {};
    c.blockSize = DES_BLOCK_SIZE;
    c.rounds = DES_ROUNDS;
    c.encKeys = pEnc;
    c.decKeys = pDec;
    c.encryptBlock = tdesOne;
    c.decryptBlock = tdesOne;
    c.encryptBlocks = tdesEcb;
    c.decryptBlocks = tdesEcb;
    c.encryptCbc = tdesEncryptCbc;
    c.decryptCbc = tdesDecryptCbc;
    c.unitsPerThread = 16;
    return c;
}
