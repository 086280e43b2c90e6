/* GHASH on the 2 KB table against the bit-by-bit multiplication of SP 800-38D. */
#include <cstring>
#include "aead_fixture.h"
#include "cipher/aes_gcm.h"

using namespace aeadtest;

namespace {

/* X * Y by SP 800-38D, Algorithm 1. */
Bytes bitSerialMul(const Bytes& x, const Bytes& y)
{
    Bytes z(16, 0), v = y;
    for (int i = 0; i < 128; i++) {
        if (x[i / 8] >> (7 - i % 8) & 1)
            for (int k = 0; k < 16; k++)
                z[k] ^= v[k];
        const bool carry = v[15] & 1;
        for (int k = 15; k > 0; k--)
            v[k] = (uint8_t)(v[k] >> 1 | v[k - 1] << 7);
        v[0] >>= 1;
        if (carry)
            v[0] ^= 0xE1;
    }
    return z;
}

struct Table {
    alignas(16) uint8_t t[GHASH_TABLE_SIZE];
    explicit Table(const Bytes& h) { AesGcmPrecompute_table2K(t, h.data()); }
    const uint8_t* entry(int sub, int n) const { return t + 256 * sub + 16 * n; }
};

Bytes tableMul(const Table& t, const Bytes& x)
{
    Bytes r = x;
    AesGcmMulGcm_table2K(r.data(), t.t, AesGcmConst_table);
    return r;
}

}  // namespace

/* Entry n of sub-table 4+q (of q) is H times the nibble polynomial n at x^(32q) (at x^(32q+4)):
 * the product of H with the block holding n in the high (low) nibble of byte 4q. */
TEST(Ghash, TableHoldsNibbleMultiples)
{
    uint32_t seed = 11;
    const Bytes h = randomBytes(16, seed);
    Table t(h);
    for (int q = 0; q < 4; q++) {
        for (int n = 0; n < 16; n++) {
            Bytes hiNibble(16, 0), loNibble(16, 0);
            hiNibble[4 * q] = (uint8_t)(n << 4);
            loNibble[4 * q] = (uint8_t)n;
            EXPECT_EQ(toHex(bitSerialMul(hiNibble, h)), toHex(t.entry(4 + q, n), 16)) << q << " " << n;
            EXPECT_EQ(toHex(bitSerialMul(loNibble, h)), toHex(t.entry(q, n), 16)) << q << " " << n;
        }
    }

    /* Built over H at the table's own start, it is the same table. */
    Table inPlace(Bytes(16, 0));
    memcpy(inPlace.t, h.data(), 16);
    AesGcmPrecompute_table2K(inPlace.t, inPlace.t);
    EXPECT_EQ(0, memcmp(inPlace.t, t.t, GHASH_TABLE_SIZE));

    /* H = 0 gives the zero table. */
    Table zero(Bytes(16, 0));
    EXPECT_EQ(toHex(Bytes(GHASH_TABLE_SIZE, 0)), toHex(zero.t, GHASH_TABLE_SIZE));
}

/* Entry z is what byte z leaving byte 15 folds to: (z at byte 15) * x^8 lands in bytes 0, 1. */
TEST(Ghash, ReductionTable)
{
    Bytes x8(16, 0);
    x8[1] = 0x80;
    for (int z = 0; z < 256; z++) {
        Bytes b(16, 0);
        b[15] = (uint8_t)z;
        const Bytes p = bitSerialMul(b, x8);
        EXPECT_EQ(p[0] | p[1] << 8, AesGcmConst_table[z]) << z;
        EXPECT_EQ(toHex(Bytes(14, 0)), toHex(p.data() + 2, 14)) << z;
    }
    EXPECT_EQ(0xC201, AesGcmConst_table[1]);
    EXPECT_EQ(0xBEBE, AesGcmConst_table[255]);
}

TEST(Ghash, MultiplyMatchesBitSerial)
{
    uint32_t seed = 5;
    Bytes one(16, 0);
    one[0] = 0x80;
    for (int k = 0; k < 200; k++) {
        const Bytes h = randomBytes(16, seed);
        Table t(h);
        EXPECT_EQ(toHex(h), toHex(tableMul(t, one)));
        EXPECT_EQ(toHex(Bytes(16, 0)), toHex(tableMul(t, Bytes(16, 0))));
        for (int j = 0; j < 10; j++) {
            Bytes x = randomBytes(16, seed);
            if (j == 0)
                x.assign(16, 0xFF); /* every byte folds */
            EXPECT_EQ(toHex(bitSerialMul(x, h)), toHex(tableMul(t, x))) << toHex(h) << " " << toHex(x);
        }
    }
}

TEST(Ghash, AuthMatchesBitSerial)
{
    uint32_t seed = 9;
    for (int blocks : {1, 2, 7, 64}) {
        const Bytes h = randomBytes(16, seed), data = randomBytes(16 * (size_t)blocks, seed);
        Bytes start = randomBytes(16, seed), expect = start;
        for (int b = 0; b < blocks; b++) {
            for (int k = 0; k < 16; k++)
                expect[k] ^= data[16 * (size_t)b + (size_t)k];
            expect = bitSerialMul(expect, h);
        }
        Table t(h);
        Bytes got = start;
        AesGcmAuth_table2K(got.data(), data.data(), 16 * blocks, t.t, AesGcmConst_table);
        EXPECT_EQ(toHex(expect), toHex(got)) << blocks;
    }
}

TEST(Ghash, AuthTakesWholeBlocksOnly)
{
    uint32_t seed = 13;
    const Bytes h = randomBytes(16, seed), data = randomBytes(40, seed), start = randomBytes(16, seed);
    Table t(h);
    /* 40 bytes: two blocks; the last 8 bytes change nothing. */
    Bytes expect = start, got = start, twoBlocks = start;
    for (int b = 0; b < 2; b++) {
        for (int k = 0; k < 16; k++)
            expect[k] ^= data[16 * (size_t)b + (size_t)k];
        expect = bitSerialMul(expect, h);
    }
    AesGcmAuth_table2K(got.data(), data.data(), 40, t.t, AesGcmConst_table);
    EXPECT_EQ(toHex(expect), toHex(got));
    /* Fewer than 16 bytes: nothing. */
    for (int len : {0, 1, 15}) {
        got = start;
        AesGcmAuth_table2K(got.data(), data.data(), len, t.t, AesGcmConst_table);
        EXPECT_EQ(toHex(start), toHex(got)) << len;
    }
}
