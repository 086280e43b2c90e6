/* Triple-DES modes: the thread split, the counter and register write-back, and the argument
 * checks in their order. */
#include <cstring>
#include "cipher/des.h"
#include "tdes_fixture.h"

using namespace tdestest;

namespace {

// The contexts are built on the first call and then shared by the tests of this file, which pass
// them as inputs only. Returning a reference matters: each ctx points into its own DesKey's
// buffer, and a copied DesKey would still point into the old one.
const TdesKeys& keys()
{
    static const TdesKeys k(fromHex("0123456789abcdef"), fromHex("23456789abcdef01"), fromHex("456789abcdef0123"));
    return k;
}
// Expands to three arguments, the contexts in the order k1, k2, k3.
#define KEYS keys().k1.ctx, keys().k2.ctx, keys().k3.ctx

/* E3 of one block through ECB. */
Bytes e3(const Bytes& block)
{
    Bytes out(8);
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and does not
    // compile in a function that returns Bytes.
    EXPECT_EQ(qelStsNoErr, qelsTDESEncryptECB(block.data(), out.data(), 8, KEYS, 2));
    return out;
}

}  // namespace

// Makes one reference output per mode, then repeats the work with 1, 4 and 8 threads and compares.
// CBC and CFB are repeated in the decrypt direction only: there each block depends on ciphertext
// that is already known, while encryption needs the result of the block before.
TEST(TdesModes, TeamsGiveTheSerialOutput)
{
    /* 130 blocks: with 8 threads, slices of 16 blocks and a last one of 18. */
    const int len = 8 * 130;
    const Bytes plain = pattern(len, 1), iv = pattern(8, 2);
    // The low 12 bits are ff0h, so the counter field wraps after 16 blocks, which is where the
    // second of the 16-block slices starts. A slice has to work out its own start value with the
    // wrap and without a carry into the upper 52 bits.
    const Bytes ctr0 = fromHex("0123456789abcff0");
    Bytes ecb(len), cbc(len), cfb1(len), cfb8(len), ctr(len), ctrEnd = ctr0;
    ASSERT_EQ(qelStsNoErr, qelsTDESEncryptECB(plain.data(), ecb.data(), len, KEYS, 2));
    ASSERT_EQ(qelStsNoErr, qelsTDESEncryptCBC(plain.data(), cbc.data(), len, KEYS, iv.data(), 2));
    ASSERT_EQ(qelStsNoErr, qelsTDESEncryptCFB(plain.data(), cfb1.data(), len, 1, KEYS, iv.data(), 2));
    ASSERT_EQ(qelStsNoErr, qelsTDESEncryptCFB(plain.data(), cfb8.data(), len, 8, KEYS, iv.data(), 2));
    // 1037 bytes are 129 whole blocks and 5 bytes, so 130 counter values are used: ff0h + 130 =
    // 1072h, and ctrEnd ends in c072. The last three bytes of ctr stay 0.
    ASSERT_EQ(qelStsNoErr, qelsTDESEncryptCTR(plain.data(), ctr.data(), len - 3, KEYS, ctrEnd.data(), 12));

    cpTdesKeys enc, dec;
    const cpBlockCipher record = cpTdesCipher(&enc, &dec, cpDesCtxAt((const void*)keys().k1.ctx),
                                              cpDesCtxAt((const void*)keys().k2.ctx),
                                              cpDesCtxAt((const void*)keys().k3.ctx));
    for (int n : {1, 4, 8}) {
        LibraryThreads threads(n);
        EXPECT_EQ(n, cpCipherTeamSize(&record, 130));
        EXPECT_EQ(1, cpCipherTeamSize(&record, 31)) << "no team below 32 units";
        // The expected sizes fit one thread per 16 full units, capped at n: 130 / 16 = 8, 47 / 16
        // = 2, 31 / 16 = 1.
        EXPECT_EQ(n < 2 ? n : 2, cpCipherTeamSize(&record, 47));

        Bytes buf = plain;
        ASSERT_EQ(qelStsNoErr, qelsTDESEncryptECB(buf.data(), buf.data(), len, KEYS, 2));
        EXPECT_EQ(ecb, buf) << n;
        // Works on the ciphertext the call above left in buf, so the order of the two calls
        // matters.
        ASSERT_EQ(qelStsNoErr, qelsTDESDecryptECB(buf.data(), buf.data(), len, KEYS, 2));
        EXPECT_EQ(plain, buf) << n;

        Bytes out(len);
        ASSERT_EQ(qelStsNoErr, qelsTDESDecryptCBC(cbc.data(), out.data(), len, KEYS, iv.data(), 2));
        EXPECT_EQ(plain, out) << n;
        buf = cbc;
        // In place, the last ciphertext block before a slice may already be plaintext when that
        // slice needs it, so this catches a split that does not keep the border blocks first.
        ASSERT_EQ(qelStsNoErr, qelsTDESDecryptCBC(buf.data(), buf.data(), len, KEYS, iv.data(), 2));
        EXPECT_EQ(plain, buf) << n << " CBC in place";

        for (int seg : {1, 8}) {
            // Segment 1 makes every byte a unit of its own, 1040 in all; segment 8 gives 130
            // units.
            buf = seg == 1 ? cfb1 : cfb8;
            ASSERT_EQ(qelStsNoErr, qelsTDESDecryptCFB(buf.data(), buf.data(), len, seg, KEYS, iv.data(), 2));
            EXPECT_EQ(plain, buf) << n << " CFB segment " << seg << " in place";
        }

        Bytes c = ctr0;
        // Clears the plaintext left by the CBC run. The call writes only len - 3 bytes, and the
        // last three must be 0 to match ctr.
        out.assign(len, 0);
        // CTR applies the same XOR in both directions, so decrypting plain must give the
        // ciphertext made by the encrypt call.
        ASSERT_EQ(qelStsNoErr, qelsTDESDecryptCTR(plain.data(), out.data(), len - 3, KEYS, c.data(), 12));
        EXPECT_EQ(ctr, out) << n;
        EXPECT_EQ(ctrEnd, c) << n;
    }
}

TEST(TdesModes, CounterBlockAndRegisterWriteBack)
{
    const Bytes plain = pattern(16, 3);
    /* The keystream is E3 of the counter; an 8-bit field wraps without touching byte 6. */
    Bytes c = fromHex("00112233445566ff"), out(8);
    ASSERT_EQ(qelStsNoErr, qelsTDESEncryptCTR(plain.data(), out.data(), 8, KEYS, c.data(), 8));
    EXPECT_EQ("0011223344556600", toHex(c));
    Bytes k = e3(fromHex("00112233445566ff"));
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(plain[i] ^ k[i], out[i]);
    /* A 12-bit field of ones wraps to zero; the top four bits of byte 6 stay. */
    c = fromHex("a5a5a5a5a5a5afff");
    ASSERT_EQ(qelStsNoErr, qelsTDESEncryptCTR(plain.data(), out.data(), 8, KEYS, c.data(), 12));
    EXPECT_EQ("a5a5a5a5a5a5a000", toHex(c));
    /* 13 bytes use two counter values, the second for 5 bytes; the next call starts afresh. */
    c = fromHex("0000000000000001");
    Bytes out13(13);
    ASSERT_EQ(qelStsNoErr, qelsTDESEncryptCTR(plain.data(), out13.data(), 13, KEYS, c.data(), 64));
    // Values 1 and 2 were used, so 3 is left: a partly used block counts as a whole one and its
    // other three keystream bytes are dropped.
    EXPECT_EQ("0000000000000003", toHex(c));
    k = e3(fromHex("0000000000000002"));
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(plain[8 + i] ^ k[i], out13[8 + i]);
    // c is passed on as the last call left it, so this block is encrypted with counter 3.
    ASSERT_EQ(qelStsNoErr, qelsTDESEncryptCTR(plain.data(), out.data(), 8, KEYS, c.data(), 64));
    k = e3(fromHex("0000000000000003"));
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(plain[i] ^ k[i], out[i]);
    /* Two counter values take a 32-bit field of ones through zero to one; a 64-bit field of
     * ones wraps to zero. */
    c = fromHex("00000000ffffffff");
    ASSERT_EQ(qelStsNoErr, qelsTDESEncryptCTR(plain.data(), out13.data(), 13, KEYS, c.data(), 32));
    EXPECT_EQ("0000000000000001", toHex(c));
    c = fromHex("ffffffffffffffff");
    ASSERT_EQ(qelStsNoErr, qelsTDESEncryptCTR(plain.data(), out.data(), 8, KEYS, c.data(), 64));
    EXPECT_EQ("0000000000000000", toHex(c));

    /* OFB writes its register back: two calls of 8 bytes equal one of 16. */
    const Bytes iv = pattern(8, 4);
    Bytes reg = iv, whole(16), parts(16);
    ASSERT_EQ(qelStsNoErr, qelsTDESEncryptOFB(plain.data(), whole.data(), 16, 8, KEYS, reg.data()));
    // Two segments of 8 bytes advance the register twice, each time by one E3.
    EXPECT_EQ(e3(e3(iv)), reg);
    reg = iv;
    ASSERT_EQ(qelStsNoErr, qelsTDESEncryptOFB(plain.data(), parts.data(), 8, 8, KEYS, reg.data()));
    // Decryption carries on from the register that encryption left; OFB is the same XOR in both
    // directions, so the joined output must equal whole.
    ASSERT_EQ(qelStsNoErr, qelsTDESDecryptOFB(plain.data() + 8, parts.data() + 8, 8, 8, KEYS, reg.data()));
    EXPECT_EQ(whole, parts);

    /* CBC continues only from the last ciphertext block passed as the IV. */
    const Bytes p32 = pattern(32, 5);
    Bytes c32(32), split(32);
    ASSERT_EQ(qelStsNoErr, qelsTDESEncryptCBC(p32.data(), c32.data(), 32, KEYS, iv.data(), 2));
    ASSERT_EQ(qelStsNoErr, qelsTDESEncryptCBC(p32.data(), split.data(), 16, KEYS, iv.data(), 2));
    // Bytes 8 to 15 of split are the second ciphertext block, which chains into the third. Passing
    // iv again would start a new message.
    ASSERT_EQ(qelStsNoErr, qelsTDESEncryptCBC(p32.data() + 16, split.data() + 16, 16, KEYS, split.data() + 8, 2));
    EXPECT_EQ(c32, split);
}

// Many cases break two rules at once, and the status returned shows which one is tested first. For
// CTR the cases give the order null counter, length, bit size, ids. CBC and CFB differ by
// direction: encryption looks at the ids before a null source, decryption after it.
TEST(TdesModes, ArgumentChecksInTheirOrder)
{
    // All zero, so it carries no DES id. It has the full size of a context, which keeps the id
    // lookup inside the array.
    alignas(8) uint8_t notDes[271] = {0};
    const QelsDESSpec* bad = (const QelsDESSpec*)notDes;
    const QelsDESSpec* k1 = keys().k1.ctx;
    uint8_t src[16] = {0}, dst[16], iv[8] = {0};
    const Bytes before(dst, dst + 16);
    struct Case {
        const char* what;
        QelStatusCode expect;
        QelStatusCode got;
    };
    // Must come before cases: the calls run while that array is being initialised, not in the loop
    // below.
    memset(dst, 0x77, sizeof dst);
    // Lengths are chosen so that the intended rule fails: 9 bytes are a whole number of 9-byte
    // segments, leaving only the segment size wrong, while 10 bytes in segments of 3 leave 1 over.
    const Case cases[] = {
        {"ECB null source before ids", qelStsNullPtrErr, qelsTDESEncryptECB(nullptr, dst, 16, k1, bad, k1, 2)},
        {"ECB wrong id", qelStsContextMatchErr, qelsTDESDecryptECB(src, dst, 16, k1, k1, bad, 2)},
        {"ECB wrong id before length", qelStsContextMatchErr, qelsTDESEncryptECB(src, dst, 0, k1, bad, k1, 2)},
        {"ECB length 0", qelStsLengthErr, qelsTDESEncryptECB(src, dst, 0, KEYS, 2)},
        {"ECB length 12", qelStsUnderRunErr, qelsTDESEncryptECB(src, dst, 12, KEYS, 2)},
        {"CBC encrypt: id before null source", qelStsContextMatchErr,
         qelsTDESEncryptCBC(nullptr, dst, 16, k1, bad, k1, iv, 2)},
        {"CBC encrypt null IV", qelStsNullPtrErr, qelsTDESEncryptCBC(src, dst, 16, KEYS, nullptr, 2)},
        {"CBC decrypt: null source before ids", qelStsNullPtrErr,
         qelsTDESDecryptCBC(nullptr, dst, 16, k1, bad, k1, iv, 2)},
        {"CBC decrypt null context", qelStsNullPtrErr, qelsTDESDecryptCBC(src, dst, 16, k1, nullptr, k1, iv, 2)},
        {"CBC length 9", qelStsUnderRunErr, qelsTDESDecryptCBC(src, dst, 9, KEYS, iv, 2)},
        {"CFB encrypt: id before null source", qelStsContextMatchErr,
         qelsTDESEncryptCFB(nullptr, dst, 16, 8, k1, bad, k1, iv, 2)},
        {"CFB decrypt: null source before ids", qelStsNullPtrErr,
         qelsTDESDecryptCFB(nullptr, dst, 16, 8, k1, bad, k1, iv, 2)},
        {"CFB length 0 before segment", qelStsLengthErr, qelsTDESEncryptCFB(src, dst, 0, 0, KEYS, iv, 2)},
        {"CFB segment 0", qelStsCFBSizeErr, qelsTDESEncryptCFB(src, dst, 8, 0, KEYS, iv, 2)},
        {"CFB segment 9", qelStsCFBSizeErr, qelsTDESDecryptCFB(src, dst, 9, 9, KEYS, iv, 2)},
        {"CFB segment 3, length 10", qelStsUnderRunErr, qelsTDESEncryptCFB(src, dst, 10, 3, KEYS, iv, 2)},
        {"OFB id before null IV", qelStsContextMatchErr, qelsTDESEncryptOFB(src, dst, 8, 8, bad, k1, k1, nullptr)},
        {"OFB segment 9", qelStsOFBSizeErr, qelsTDESDecryptOFB(src, dst, 9, 9, KEYS, iv)},
        {"OFB segment 3, length 10", qelStsUnderRunErr, qelsTDESEncryptOFB(src, dst, 10, 3, KEYS, iv)},
        {"CTR null counter", qelStsNullPtrErr, qelsTDESEncryptCTR(src, dst, 8, KEYS, nullptr, 64)},
        {"CTR null counter before length", qelStsNullPtrErr, qelsTDESDecryptCTR(src, dst, 0, KEYS, nullptr, 0)},
        {"CTR bit size 0 before ids", qelStsCTRSizeErr, qelsTDESEncryptCTR(src, dst, 8, k1, bad, k1, iv, 0)},
        {"CTR bit size 65 before ids", qelStsCTRSizeErr, qelsTDESDecryptCTR(src, dst, 8, k1, bad, k1, iv, 65)},
        {"CTR length 0 before bit size", qelStsLengthErr, qelsTDESEncryptCTR(src, dst, 0, KEYS, iv, 0)},
        {"CTR wrong id", qelStsContextMatchErr, qelsTDESEncryptCTR(src, dst, 8, k1, bad, k1, iv, 64)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expect, c.got) << c.what;
    // dst is shared by all the calls, so one check after the last covers them together.
    EXPECT_EQ(Bytes(16, 0x77), Bytes(dst, dst + 16)) << "nothing written on error";
    // iv also serves as the counter in the CTR cases, so this shows that a refused call does not
    // advance it.
    EXPECT_EQ(Bytes(8, 0), Bytes(iv, iv + 8));
}
