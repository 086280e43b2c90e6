/* GHASH in 32-bit integer code, SSE2 build, in constant time.
 *
 * GCM bit order: in a block, the top bit of byte 0 is the coefficient of x^0 and the low bit of
 * byte 15 that of x^127; the field polynomial is x^128 + x^7 + x^2 + x + 1. A block read as a
 * big-endian 128-bit number therefore has the coefficient of x^t at bit 127 - t.
 *
 * Without a byte shuffle, a lookup of the 2 KB table that reads no address chosen by the data
 * would have to read all of it for each of the 32 nibbles. The product is computed instead as a
 * carry-less multiplication by H, which the table holds as entry 8 of sub-table 4 (H * x^0):
 * 32 x 32-bit carry-less products from integer multiplications in which the bits of each
 * operand are spread four apart, so that the sums of the partial products, at most 8 to a bit,
 * never carry into the next bit that is kept; Karatsuba's method makes a 128 x 128-bit product
 * of nine of them. The reduction table argument is not read. */
#include "cipher/aes_gcm.h"
#include "frame/bytes.h"

namespace {

/* The carry-less product of two 32-bit polynomials. */
QEL_INLINE uint64_t clmul32(uint32_t a, uint32_t b)
{
    const uint32_t a0 = a & 0x11111111u, a1 = a & 0x22222222u, a2 = a & 0x44444444u, a3 = a & 0x88888888u;
    const uint32_t b0 = b & 0x11111111u, b1 = b & 0x22222222u, b2 = b & 0x44444444u, b3 = b & 0x88888888u;
#define QEL_MUL(x, y) ((uint64_t)(x) * (y))
    const uint64_t z0 = QEL_MUL(a0, b0) ^ QEL_MUL(a1, b3) ^ QEL_MUL(a2, b2) ^ QEL_MUL(a3, b1);
    const uint64_t z1 = QEL_MUL(a0, b1) ^ QEL_MUL(a1, b0) ^ QEL_MUL(a2, b3) ^ QEL_MUL(a3, b2);
    const uint64_t z2 = QEL_MUL(a0, b2) ^ QEL_MUL(a1, b1) ^ QEL_MUL(a2, b0) ^ QEL_MUL(a3, b3);
    const uint64_t z3 = QEL_MUL(a0, b3) ^ QEL_MUL(a1, b2) ^ QEL_MUL(a2, b1) ^ QEL_MUL(a3, b0);
#undef QEL_MUL
    return (z0 & 0x1111111111111111ull) | (z1 & 0x2222222222222222ull) | (z2 & 0x4444444444444444ull) |
           (z3 & 0x8888888888888888ull);
}

/* 128-bit numbers as two 64-bit halves. */
struct U128 {
    uint64_t hi, lo;
};

/* The carry-less product of two 64-bit polynomials (Karatsuba over 32-bit halves). */
QEL_INLINE U128 clmul64(uint64_t a, uint64_t b)
{
    const uint32_t a1 = (uint32_t)(a >> 32), a0 = (uint32_t)a, b1 = (uint32_t)(b >> 32), b0 = (uint32_t)b;
    const uint64_t lo = clmul32(a0, b0), hi = clmul32(a1, b1);
    const uint64_t mid = clmul32(a0 ^ a1, b0 ^ b1) ^ lo ^ hi;
    return U128{hi ^ (mid >> 32), lo ^ (mid << 32)};
}

/* H and the XOR of its halves, which every product with it takes. */
struct Key {
    uint64_t hi, lo, mid;
};

QEL_INLINE Key keyOf(const uint8_t* pTable)
{
    const uint8_t* h = pTable + 256 * 4 + 16 * 8;
    const uint64_t hi = cpLoadBE64(h), lo = cpLoadBE64(h + 8);
    return Key{hi, lo, hi ^ lo};
}

/* x * H, as big-endian halves. */
QEL_INLINE U128 mulH(U128 x, const Key& h)
{
    /* the 255-bit product (p3 : p2 : p1 : p0) */
    const U128 lo = clmul64(x.lo, h.lo), hi = clmul64(x.hi, h.hi);
    U128 mid = clmul64(x.hi ^ x.lo, h.mid);
    mid.hi ^= lo.hi ^ hi.hi;
    mid.lo ^= lo.lo ^ hi.lo;
    uint64_t p3 = hi.hi, p2 = hi.lo ^ mid.hi, p1 = lo.hi ^ mid.lo, p0 = lo.lo;

    /* Coefficient x^u of the product is at bit 254 - u: one bit up puts x^0 .. x^127 in (p3 : p2)
     * and x^128 .. x^255 in (p1 : p0), both in the block's order. */
    p3 = (p3 << 1) | (p2 >> 63);
    p2 = (p2 << 1) | (p1 >> 63);
    p1 = (p1 << 1) | (p0 >> 63);
    p0 <<= 1;

    /* Q = (p1 : p0) times x^128 = Q (1 + x + x^2 + x^7), a multiplication by x^m being a right
     * shift by m. What the shifts push past x^127 (the low bits of Q) is x^128 times at most x^6
     * and folds the same way once more; it is added to Q's top first. */
    p1 ^= (p0 << 63) ^ (p0 << 62) ^ (p0 << 57);
    const uint64_t rHi = p1 ^ (p1 >> 1) ^ (p1 >> 2) ^ (p1 >> 7);
    const uint64_t rLo = p0 ^ (p0 >> 1) ^ (p0 >> 2) ^ (p0 >> 7) ^ (p1 << 63) ^ (p1 << 62) ^ (p1 << 57);
    return U128{p3 ^ rHi, p2 ^ rLo};
}

QEL_INLINE U128 load(const uint8_t* p) { return U128{cpLoadBE64(p), cpLoadBE64(p + 8)}; }
QEL_INLINE void store(uint8_t* p, U128 x)
{
    cpStoreBE64(p, x.hi);
    cpStoreBE64(p + 8, x.lo);
}

}  // namespace

extern "C" QEL_HOT_KERNEL void AesGcmMulGcm_table2K(uint8_t* pX, const uint8_t* pTable, const uint16_t* pReduction)
{
    (void)pReduction;
    store(pX, mulH(load(pX), keyOf(pTable)));
}

extern "C" QEL_HOT_KERNEL void AesGcmAuth_table2K(uint8_t* pHash, const uint8_t* pSrc, int len, const uint8_t* pTable,
                                                  const uint16_t* pReduction)
{
    (void)pReduction;
    const Key h = keyOf(pTable);
    U128 x = load(pHash);
    for (; len >= 16; len -= 16, pSrc += 16) {
        const U128 m = load(pSrc);
        x.hi ^= m.hi;
        x.lo ^= m.lo;
        x = mulH(x, h);
    }
    store(pHash, x);
}
