/* MD5 compression (RFC 1321, 3.4): 64 steps written out, the sine constants as immediates,
 * the message words read in place. The constants argument is not read. */
#include "hash/hash_internal.h"

// Folds whole 64-byte blocks into a 16-byte MD5 chaining value. For each block the four words are
// copied to a, b, c and d, run through four rounds of 16 steps with a different mixing function
// per round, and added back to the stored value, which the next block starts from. Padding and the
// message length are the caller's work. MD5_F takes each bit from y where x has a 1 and from z
// where it has a 0, without a branch.
#define MD5_F(x, y, z) ((((y) ^ (z)) & (x)) ^ (z))
// The same selection with z as the selector: x where z has a 1, y where it has a 0.
#define MD5_G(x, y, z) ((((x) ^ (y)) & (z)) ^ (y))
#define MD5_H(x, y, z) ((x) ^ (y) ^ (z))
// Where z is all ones this gives x ^ y; where z is zero it gives ~y.
#define MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))

// Expands to two statements with their own semicolons and reads pMsg from the surrounding
// function, so it belongs inside the block loop and is used without a trailing semicolon. The
// additions wrap modulo 2^32, as MD5 requires. k counts words: 15 reads bytes 60 to 63, the end of
// the block.
#define MD5_STEP(f, a, b, c, d, k, s, t)                        \
    a += f(b, c, d) + cpLoad32(pMsg + 4 * (k)) + (uint32_t)(t); \
    a = cpRotL32(a, s) + b;

// len is in bytes and must be a multiple of 64, since a started block is read in full: 65 would
// read 128 bytes.
QEL_HOT_KERNEL void UpdateMD5(void* pHash, const uint8_t* pMsg, int len, const void* pConsts)
{
    (void)pConsts;
    uint8_t* h = (uint8_t*)pHash;
    // A length of 128 makes two passes; zero or less leaves the hash unchanged.
    for (; len > 0; len -= 64, pMsg += 64) {
        uint32_t a = cpLoad32(h), b = cpLoad32(h + 4), c = cpLoad32(h + 8), d = cpLoad32(h + 12);

        // The variable names rotate from step to step instead of the values moving, and are back
        // in place after four steps. The word order changes by round: 0, 1, 2, 3 here, then 1, 6,
        // 11, 0, then 5, 8, 11, 14, then 0, 7, 14, 5, each round using all 16 words once.
        MD5_STEP(MD5_F, a, b, c, d, 0, 7, 0xD76AA478)
        MD5_STEP(MD5_F, d, a, b, c, 1, 12, 0xE8C7B756)
        MD5_STEP(MD5_F, c, d, a, b, 2, 17, 0x242070DB)
        MD5_STEP(MD5_F, b, c, d, a, 3, 22, 0xC1BDCEEE)
        MD5_STEP(MD5_F, a, b, c, d, 4, 7, 0xF57C0FAF)
        MD5_STEP(MD5_F, d, a, b, c, 5, 12, 0x4787C62A)
        MD5_STEP(MD5_F, c, d, a, b, 6, 17, 0xA8304613)
        MD5_STEP(MD5_F, b, c, d, a, 7, 22, 0xFD469501)
        MD5_STEP(MD5_F, a, b, c, d, 8, 7, 0x698098D8)
        MD5_STEP(MD5_F, d, a, b, c, 9, 12, 0x8B44F7AF)
        MD5_STEP(MD5_F, c, d, a, b, 10, 17, 0xFFFF5BB1)
        MD5_STEP(MD5_F, b, c, d, a, 11, 22, 0x895CD7BE)
        MD5_STEP(MD5_F, a, b, c, d, 12, 7, 0x6B901122)
        MD5_STEP(MD5_F, d, a, b, c, 13, 12, 0xFD987193)
        MD5_STEP(MD5_F, c, d, a, b, 14, 17, 0xA679438E)
        MD5_STEP(MD5_F, b, c, d, a, 15, 22, 0x49B40821)

        MD5_STEP(MD5_G, a, b, c, d, 1, 5, 0xF61E2562)
        MD5_STEP(MD5_G, d, a, b, c, 6, 9, 0xC040B340)
        MD5_STEP(MD5_G, c, d, a, b, 11, 14, 0x265E5A51)
        MD5_STEP(MD5_G, b, c, d, a, 0, 20, 0xE9B6C7AA)
        MD5_STEP(MD5_G, a, b, c, d, 5, 5, 0xD62F105D)
        MD5_STEP(MD5_G, d, a, b, c, 10, 9, 0x02441453)
        MD5_STEP(MD5_G, c, d, a, b, 15, 14, 0xD8A1E681)
        MD5_STEP(MD5_G, b, c, d, a, 4, 20, 0xE7D3FBC8)
        MD5_STEP(MD5_G, a, b, c, d, 9, 5, 0x21E1CDE6)
        MD5_STEP(MD5_G, d, a, b, c, 14, 9, 0xC33707D6)
        MD5_STEP(MD5_G, c, d, a, b, 3, 14, 0xF4D50D87)
        MD5_STEP(MD5_G, b, c, d, a, 8, 20, 0x455A14ED)
        MD5_STEP(MD5_G, a, b, c, d, 13, 5, 0xA9E3E905)
        MD5_STEP(MD5_G, d, a, b, c, 2, 9, 0xFCEFA3F8)
        MD5_STEP(MD5_G, c, d, a, b, 7, 14, 0x676F02D9)
        MD5_STEP(MD5_G, b, c, d, a, 12, 20, 0x8D2A4C8A)

        MD5_STEP(MD5_H, a, b, c, d, 5, 4, 0xFFFA3942)
        MD5_STEP(MD5_H, d, a, b, c, 8, 11, 0x8771F681)
        MD5_STEP(MD5_H, c, d, a, b, 11, 16, 0x6D9D6122)
        MD5_STEP(MD5_H, b, c, d, a, 14, 23, 0xFDE5380C)
        MD5_STEP(MD5_H, a, b, c, d, 1, 4, 0xA4BEEA44)
        MD5_STEP(MD5_H, d, a, b, c, 4, 11, 0x4BDECFA9)
        MD5_STEP(MD5_H, c, d, a, b, 7, 16, 0xF6BB4B60)
        MD5_STEP(MD5_H, b, c, d, a, 10, 23, 0xBEBFBC70)
        MD5_STEP(MD5_H, a, b, c, d, 13, 4, 0x289B7EC6)
        MD5_STEP(MD5_H, d, a, b, c, 0, 11, 0xEAA127FA)
        MD5_STEP(MD5_H, c, d, a, b, 3, 16, 0xD4EF3085)
        MD5_STEP(MD5_H, b, c, d, a, 6, 23, 0x04881D05)
        MD5_STEP(MD5_H, a, b, c, d, 9, 4, 0xD9D4D039)
        MD5_STEP(MD5_H, d, a, b, c, 12, 11, 0xE6DB99E5)
        MD5_STEP(MD5_H, c, d, a, b, 15, 16, 0x1FA27CF8)
        MD5_STEP(MD5_H, b, c, d, a, 2, 23, 0xC4AC5665)

        MD5_STEP(MD5_I, a, b, c, d, 0, 6, 0xF4292244)
        MD5_STEP(MD5_I, d, a, b, c, 7, 10, 0x432AFF97)
        MD5_STEP(MD5_I, c, d, a, b, 14, 15, 0xAB9423A7)
        MD5_STEP(MD5_I, b, c, d, a, 5, 21, 0xFC93A039)
        MD5_STEP(MD5_I, a, b, c, d, 12, 6, 0x655B59C3)
        MD5_STEP(MD5_I, d, a, b, c, 3, 10, 0x8F0CCC92)
        MD5_STEP(MD5_I, c, d, a, b, 10, 15, 0xFFEFF47D)
        MD5_STEP(MD5_I, b, c, d, a, 1, 21, 0x85845DD1)
        MD5_STEP(MD5_I, a, b, c, d, 8, 6, 0x6FA87E4F)
        MD5_STEP(MD5_I, d, a, b, c, 15, 10, 0xFE2CE6E0)
        MD5_STEP(MD5_I, c, d, a, b, 6, 15, 0xA3014314)
        MD5_STEP(MD5_I, b, c, d, a, 13, 21, 0x4E0811A1)
        MD5_STEP(MD5_I, a, b, c, d, 4, 6, 0xF7537E82)
        MD5_STEP(MD5_I, d, a, b, c, 11, 10, 0xBD3AF235)
        MD5_STEP(MD5_I, c, d, a, b, 2, 15, 0x2AD7D2BB)
        MD5_STEP(MD5_I, b, c, d, a, 9, 21, 0xEB86D391)

        cpStore32(h, cpLoad32(h) + a);
        // h still holds the value from before this block. Adding it is what keeps the compression
        // from being run backwards, as each step alone can be undone.
        cpStore32(h + 4, cpLoad32(h + 4) + b);
        cpStore32(h + 8, cpLoad32(h + 8) + c);
        // With the fourth word stored, h is the complete input that the next pass loads.
        cpStore32(h + 12, cpLoad32(h + 12) + d);
    }
}
