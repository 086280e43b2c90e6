/* XTS-AES through the context API and the direct API. */
#include <cstring>
#include "aes_fixture.h"

using namespace aestest;

namespace {

// Holds an XTS context at a chosen offset in its own buffer. ctx points into buffer, so a copied
// XtsKey would still refer to the storage of the one it was copied from.
struct XtsKey {
    std::vector<uint8_t> buffer;
    void* ctx = nullptr;
    XtsKey(const Bytes& key, int dataUnitBits, size_t misalign = 0)
    {
        int size = 0;
        qelsAES_XTSGetSize(&size);
        // The extra misalign bytes leave the full reported size available behind ctx.
        buffer.assign((size_t)size + misalign, 0);
        ctx = buffer.data() + misalign;
        // The key holds both XTS halves, so the length passed is their sum: 32 bytes give 256
        // bits. A constructor cannot use ASSERT, which returns from the function, so a failure
        // here is recorded and the test goes on.
        EXPECT_EQ(qelStsNoErr, qelsAES_XTSInit(key.data(), 8 * (int)key.size(), dataUnitBits, ctx, size));
    }
};

// Rounds up, so a run that ends inside a byte still has that byte: 130 bits need 17 bytes, as 136
// do.
int byteLength(int bits) { return (bits + 7) / 8; }

/* Encrypts through both APIs (start block 0, unit = the run), checks the ciphertext and that
 * decryption restores the plaintext, out of place and in place. */
void expectXts(const std::string& where, const Bytes& key, const Bytes& tweak, int bits, const Bytes& plain,
               const std::string& cipher)
{
    const int n = byteLength(bits);
    // The offset of 3 makes each vector also exercise a context that does not start on an aligned
    // address.
    XtsKey x(key, bits, 3);
    const int keyBits = 8 * (int)key.size();
    // Pass 0 uses the context, pass 1 the direct call, which takes the key and the unit length
    // each time. Both must give the same ciphertext.
    for (int api = 0; api < 2; api++) {
        Bytes out(n), back(n);
        QelStatusCode e = api ? qelsAESEncryptXTS_Direct(plain.data(), out.data(), bits, 0, tweak.data(), key.data(), keyBits, bits)
                              : qelsAES_XTSEncrypt(plain.data(), out.data(), bits, x.ctx, tweak.data(), 0);
        // ASSERT leaves only this helper; the caller carries on with its next vector.
        ASSERT_EQ(qelStsNoErr, e) << where;
        EXPECT_EQ(cipher, toHex(out)) << where << (api ? " direct" : " context");
        Bytes buf = out;
        QelStatusCode d = api ? qelsAESDecryptXTS_Direct(buf.data(), buf.data(), bits, 0, tweak.data(), key.data(), keyBits, bits)
                              : qelsAES_XTSDecrypt(buf.data(), buf.data(), bits, x.ctx, tweak.data(), 0);
        ASSERT_EQ(qelStsNoErr, d) << where;
        EXPECT_EQ(toHex(plain), toHex(buf)) << where << (api ? " direct" : " context") << " decrypted in place";
    }
}

}  // namespace

TEST(AesXts, Ieee1619Vectors)
{
    const struct {
        const char *key, *tweak, *plain, *cipher;
    } cases[] = {
        /* vectors 1, 2, 15 and 17 */
        {"0000000000000000000000000000000000000000000000000000000000000000", "00000000000000000000000000000000",
         "0000000000000000000000000000000000000000000000000000000000000000",
         "917cf69ebd68b2ec9b9fe9a3eadda692cd43d2f59598ed858c02c2652fbf922e"},
        {"1111111111111111111111111111111122222222222222222222222222222222", "33333333330000000000000000000000",
         "4444444444444444444444444444444444444444444444444444444444444444",
         "c454185e6a16936e39334038acef838bfb186fff7480adc4289382ecd6d394f0"},
        {"fffefdfcfbfaf9f8f7f6f5f4f3f2f1f0bfbebdbcbbbab9b8b7b6b5b4b3b2b1b0", "9a785634120000000000000000000000",
         "000102030405060708090a0b0c0d0e0f10", "6c1625db4671522d3d7599601de7ca09ed"},
        {"fffefdfcfbfaf9f8f7f6f5f4f3f2f1f0bfbebdbcbbbab9b8b7b6b5b4b3b2b1b0", "9a785634120000000000000000000000",
         "000102030405060708090a0b0c0d0e0f101112", "e5df1351c0544ba1350b3363cd8ef4beedbf9d"},
    };
    // The last two vectors have 17 and 19 bytes, so they end in a partial block and go through
    // ciphertext stealing; the first two are exactly two blocks.
    for (const auto& c : cases) {
        const Bytes plain = fromHex(c.plain);
        expectXts(c.cipher, fromHex(c.key), fromHex(c.tweak), 8 * (int)plain.size(), plain, c.cipher);
    }
}

TEST(AesXts, NistFiles)
{
    for (const char* file : {"ciphers/AES/XTS/tweak-128hexstr/XTSGenAES128.rsp", "ciphers/AES/XTS/tweak-128hexstr/XTSGenAES256.rsp",
                             "ciphers/AES/XTS/tweak-dataunitseqno/XTSGenAES128.rsp",
                             "ciphers/AES/XTS/tweak-dataunitseqno/XTSGenAES256.rsp"}) {
        auto records = qeltest::readVectorFile(file);
        // Without this a file that yields no records would pass with nothing checked.
        ASSERT_FALSE(records.empty()) << file;
        for (const auto& r : records) {
            Bytes tweak(16, 0);
            // A record gives the tweak either as 16 bytes or as a data unit number. The number is
            // stored with its low byte first and the upper 8 bytes stay zero: 258 becomes 02 01 00
            // and so on.
            if (r.has("i")) {
                tweak = r.bytes("i");
            } else {
                unsigned long long seq = (unsigned long long)r.number("DataUnitSeqNumber");
                for (int i = 0; i < 8; i++)
                    tweak[i] = (uint8_t)(seq >> (8 * i));
            }
            // The length is in bits and is passed on unrounded, so a record may end inside a byte.
            const int bits = (int)r.number("DataUnitLen");
            const bool encrypt = r.section == "ENCRYPT";
            const Bytes plain = r.bytes("PT"), cipher = r.bytes("CT");
            if (encrypt) {
                expectXts(r.where(), r.bytes("Key"), tweak, bits, plain, toHex(cipher));
            } else {
                // Decryption records go through the context API alone. Encryption records also
                // cover decryption, since expectXts turns its own ciphertext back.
                XtsKey x(r.bytes("Key"), bits);
                Bytes out(cipher.size());
                ASSERT_EQ(qelStsNoErr, qelsAES_XTSDecrypt(cipher.data(), out.data(), bits, x.ctx, tweak.data(), 0));
                EXPECT_EQ(toHex(plain), toHex(out)) << r.where();
            }
        }
    }
}

TEST(AesXts, ContextArgumentChecks)
{
    const Bytes key = pattern(32, 1);
    int size = 0;
    EXPECT_EQ(qelStsNullPtrErr, qelsAES_XTSGetSize(nullptr));
    ASSERT_EQ(qelStsNoErr, qelsAES_XTSGetSize(&size));
#if defined(__i386__)
    EXPECT_EQ(1151, size);
#endif
    // The 16 spare bytes let the context start at each offset from 0 to 15 below, and the 0xAA
    // fill shows whether a refused call wrote anything.
    std::vector<uint8_t> buf(size + 16, 0xAA);
    // Rows with several bad arguments fix the order of the checks: a null key is reported before a
    // bad key length, and a unit of 127 bits before a null context. 128 key bits are refused
    // because the two halves together need at least 256.
    const struct {
        const uint8_t* key;
        int keyBits, unitBits;
        void* ctx;
        int ctxSize;
        QelStatusCode expect;
    } inits[] = {
        {nullptr, 384, 127, nullptr, 0, qelStsNullPtrErr},
        {key.data(), 384, 4096, buf.data(), size, qelStsLengthErr},
        {key.data(), 128, 4096, buf.data(), size, qelStsLengthErr},
        {key.data(), 256, 127, nullptr, size, qelStsLengthErr},
        {key.data(), 256, 4096, nullptr, size, qelStsNullPtrErr},
        {key.data(), 256, 4096, buf.data(), size - 16, qelStsMemAllocErr},
        {key.data(), 256, 4096, buf.data(), -1, qelStsMemAllocErr},
    };
    for (const auto& c : inits)
        EXPECT_EQ(c.expect, qelsAES_XTSInit(c.key, c.keyBits, c.unitBits, c.ctx, c.ctxSize)) << c.keyBits << " " << c.unitBits;
    // This has to come before the accepted calls below, which do write to buf.
    for (uint8_t b : buf)
        ASSERT_EQ(0xAA, b);
    // The reported size must be enough at every alignment modulo 16; at offset 15 the context
    // still ends inside buf.
    for (int offset = 0; offset < 16; offset++)
        EXPECT_EQ(qelStsNoErr, qelsAES_XTSInit(pattern(64, 2).data(), 512, 4096, buf.data() + offset, size)) << offset;

    // A unit of 4096 bits is 32 blocks, numbered 0 to 31; the start blocks in the table below are
    // chosen around that limit.
    XtsKey x(key, 4096);
    uint8_t src[600] = {0}, dst[600], tweak[16] = {0};
    memset(dst, 0xAA, sizeof dst);
    // A zeroed buffer of the right size that was never initialised, to be refused as a context.
    std::vector<uint8_t> junk(size, 0);
    // The context is checked before the data pointers, and the run length before the start block
    // (120 bits with start 99 is a length error). A run must also fit in the unit: 1024 bits are 8
    // blocks, so starting at 25 would need block 32, while 24 would be the last start that fits.
    const struct {
        const uint8_t* src;
        uint8_t* dst;
        int bits;
        const void* ctx;
        const uint8_t* tweak;
        int start;
        QelStatusCode expect;
    } runs[] = {
        {src, dst, 4096, nullptr, tweak, 0, qelStsNullPtrErr},
        {nullptr, dst, 4096, junk.data(), tweak, 0, qelStsContextMatchErr},
        {nullptr, dst, 4096, x.ctx, tweak, 0, qelStsNullPtrErr},
        {src, nullptr, 4096, x.ctx, tweak, 0, qelStsNullPtrErr},
        {src, dst, 4096, x.ctx, nullptr, 0, qelStsNullPtrErr},
        {src, dst, 120, x.ctx, tweak, 99, qelStsLengthErr},
        {src, dst, 1024, x.ctx, tweak, 32, qelStsBadArgErr},
        {src, dst, 1024, x.ctx, tweak, -1, qelStsBadArgErr},
        {src, dst, 4100, x.ctx, tweak, 0, qelStsBadArgErr},
        {src, dst, 1032, x.ctx, tweak, 8, qelStsBadArgErr},
        {src, dst, 1024, x.ctx, tweak, 25, qelStsBadArgErr},
    };
    for (const auto& c : runs) {
        EXPECT_EQ(c.expect, qelsAES_XTSEncrypt(c.src, c.dst, c.bits, c.ctx, c.tweak, c.start)) << c.bits << " " << c.start;
        EXPECT_EQ(c.expect, qelsAES_XTSDecrypt(c.src, c.dst, c.bits, c.ctx, c.tweak, c.start)) << c.bits << " " << c.start;
    }
    // No refused call, in either direction, may have touched the output.
    for (uint8_t b : dst)
        ASSERT_EQ(0xAA, b);
}

TEST(AesXts, RunsInsideADataUnit)
{
    const Bytes key = pattern(64, 3), tweak = pattern(16, 4);
    const Bytes plain = pattern(513, 5);
    {
        XtsKey x(key, 4096);
        Bytes whole(512), part(128);
        ASSERT_EQ(qelStsNoErr, qelsAES_XTSEncrypt(plain.data(), whole.data(), 4096, x.ctx, tweak.data(), 0));
        // Blocks 8 to 15, encrypted on their own, must equal bytes 128 to 255 of the whole unit:
        // the start block moves the tweak on as if the first 8 blocks had been processed.
        ASSERT_EQ(qelStsNoErr, qelsAES_XTSEncrypt(plain.data() + 128, part.data(), 1024, x.ctx, tweak.data(), 8));
        EXPECT_EQ(toHex(whole.data() + 128, 128), toHex(part));
    }
    {
        // 4100 bits are 32 whole blocks and 4 bits, so this unit ends with ciphertext stealing.
        XtsKey x(key, 4100);
        Bytes whole(513), tail(17), dummy(513);
        ASSERT_EQ(qelStsNoErr, qelsAES_XTSEncrypt(plain.data(), whole.data(), 4100, x.ctx, tweak.data(), 0));
        // This run would stop just before the 4 remaining bits. Stealing ties the last whole block
        // to them, so the block cannot be encrypted as if the unit ended there.
        EXPECT_EQ(qelStsBadArgErr, qelsAES_XTSEncrypt(plain.data(), dummy.data(), 4096, x.ctx, tweak.data(), 0));
        // The last whole block and the 4 bits go together: block 31 starts at byte 496, and 128 +
        // 4 bits take 17 bytes.
        ASSERT_EQ(qelStsNoErr, qelsAES_XTSEncrypt(plain.data() + 496, tail.data(), 132, x.ctx, tweak.data(), 31));
        EXPECT_EQ(toHex(whole.data() + 496, 17), toHex(tail));
        Bytes back(17);
        ASSERT_EQ(qelStsNoErr, qelsAES_XTSDecrypt(tail.data(), back.data(), 132, x.ctx, tweak.data(), 31));
        EXPECT_EQ(toHex(plain.data() + 496, 16), toHex(back.data(), 16));
        // Just the high 4 bits of the last byte belong to the unit; decryption returns those and
        // zeros below them.
        EXPECT_EQ(plain[512] & 0xF0, back[16]);
    }
}

TEST(AesXts, PartialBitsAreStolenAndTheRestCleared)
{
    const Bytes key = pattern(32, 6), tweak = pattern(16, 7);
    Bytes plain = pattern(17, 8);
    // 130 bits are one block and the top two bits of a 17th byte.
    XtsKey x(key, 130);
    // Filled with ones, so the zero bits expected in the last byte must have been written by the
    // call.
    Bytes out(17, 0xFF);
    ASSERT_EQ(qelStsNoErr, qelsAES_XTSEncrypt(plain.data(), out.data(), 130, x.ctx, tweak.data(), 0));
    EXPECT_EQ(0, out[16] & 0x3F) << "six bits below the two valid ones are zero";
    /* Only the two top bits of the last source byte count. */
    Bytes plain2 = plain, out2(17);
    // Flips exactly the six bits outside the run; if they entered the stolen block, the ciphertext
    // would change.
    plain2[16] ^= 0x3F;
    ASSERT_EQ(qelStsNoErr, qelsAES_XTSEncrypt(plain2.data(), out2.data(), 130, x.ctx, tweak.data(), 0));
    EXPECT_EQ(out, out2);
    Bytes back(17);
    ASSERT_EQ(qelStsNoErr, qelsAES_XTSDecrypt(out.data(), back.data(), 130, x.ctx, tweak.data(), 0));
    EXPECT_EQ(toHex(plain.data(), 16), toHex(back.data(), 16));
    EXPECT_EQ(plain[16] & 0xC0, back[16]);

    Bytes direct(17);
    ASSERT_EQ(qelStsNoErr, qelsAESEncryptXTS_Direct(plain.data(), direct.data(), 130, 0, tweak.data(), key.data(), 256, 130));
    EXPECT_EQ(out, direct);
}

TEST(AesXts, DirectArgumentChecksAndBatches)
{
    const Bytes key = pattern(64, 9), tweak = pattern(16, 10);
    uint8_t src[64] = {0}, dst[64];
    memset(dst, 0xAA, sizeof dst);
    // Both directions share this signature, so each row of the table runs through encryption and
    // decryption.
    typedef QelStatusCode (*DirectFn)(const uint8_t*, uint8_t*, int, int, const uint8_t*, const uint8_t*, int, int);
    // The first row has nearly everything wrong and must report the unit length, which is thus
    // checked first. A unit of 512 bits has blocks 0 to 3, so start block 4 is refused, and so is
    // a run 8 bits above the limit of 2^27.
    const struct {
        const uint8_t* src;
        uint8_t* dst;
        int bits, block;
        const uint8_t *tweak, *key;
        int keyBits, unitBits;
        QelStatusCode expect;
    } cases[] = {
        {nullptr, nullptr, 0, -1, nullptr, nullptr, 0, 127, qelStsLengthErr},
        {src, dst, 256, 0, tweak.data(), nullptr, 384, 512, qelStsNullPtrErr},
        {src, dst, 256, 0, tweak.data(), key.data(), 384, 512, qelStsLengthErr},
        {src, dst, 256, 0, nullptr, key.data(), 512, 512, qelStsNullPtrErr},
        {nullptr, dst, 256, 0, tweak.data(), key.data(), 512, 512, qelStsNullPtrErr},
        {src, nullptr, 256, 0, tweak.data(), key.data(), 512, 512, qelStsNullPtrErr},
        {src, dst, 127, 0, tweak.data(), key.data(), 512, 512, qelStsLengthErr},
        {src, dst, (1 << 27) + 8, 0, tweak.data(), key.data(), 512, 512, qelStsBadArgErr},
        {src, dst, 256, 4, tweak.data(), key.data(), 512, 512, qelStsBadArgErr},
        {src, dst, 256, -1, tweak.data(), key.data(), 512, 512, qelStsBadArgErr},
    };
    for (const auto& c : cases)
        for (DirectFn fn : {qelsAESEncryptXTS_Direct, qelsAESDecryptXTS_Direct})
            EXPECT_EQ(c.expect, fn(c.src, c.dst, c.bits, c.block, c.tweak, c.key, c.keyBits, c.unitBits)) << c.bits;
    for (uint8_t b : dst)
        ASSERT_EQ(0xAA, b);

    /* 33 blocks: a batch of 32 and one of a single block; equal to the context API, also from
     * a later block number, and with a partial block at the end. */
    const Bytes plain = pattern(33 * 16 + 3, 11);
    // 40 blocks leave room for the longest case: 33 blocks from block 5 end at 38, and the 20
    // extra bits fall in the next one.
    XtsKey x(key, 40 * 128);
    for (int bits : {33 * 128, 33 * 128 + 20}) {
        for (int start : {0, 5}) {
            const int n = byteLength(bits);
            Bytes viaCtx(n), viaDirect(n);
            ASSERT_EQ(qelStsNoErr, qelsAESEncryptXTS_Direct(plain.data(), viaDirect.data(), bits, start, tweak.data(), key.data(), 512, 40 * 128));
            // The context API takes a partial block only at the end of the unit, and these runs
            // stop short of block 40, so the case with 20 extra bits is checked by decryption
            // alone.
            if (bits % 128 == 0) {
                ASSERT_EQ(qelStsNoErr, qelsAES_XTSEncrypt(plain.data(), viaCtx.data(), bits, x.ctx, tweak.data(), start));
                EXPECT_EQ(toHex(viaCtx), toHex(viaDirect)) << bits << " from " << start;
            }
            Bytes buf = viaDirect;
            ASSERT_EQ(qelStsNoErr, qelsAESDecryptXTS_Direct(buf.data(), buf.data(), bits, start, tweak.data(), key.data(), 512, 40 * 128));
            // bits / 8 rounds down: of 4244 bits the first 530 bytes are compared, and the last
            // byte, of which only 4 bits are in the run, is left out.
            EXPECT_EQ(toHex(plain.data(), bits / 8), toHex(buf.data(), bits / 8)) << bits << " from " << start;
        }
    }
}

#if defined(__x86_64__)
TEST(AesXts, DirectTakesTheLargestRun)
{
    // 2^27 bits are 16 MiB, the longest run the direct calls accept.
    const int bits = 1 << 27;
    const Bytes key = pattern(32, 12), tweak = pattern(16, 13);
    std::vector<uint8_t> buf(bits / 8, 0x5C);
    // The unit here is a single block, far shorter than the run: the direct calls do not require
    // the run to fit in the unit, unlike the context API.
    ASSERT_EQ(qelStsNoErr, qelsAESEncryptXTS_Direct(buf.data(), buf.data(), bits, 0, tweak.data(), key.data(), 256, 128));
    ASSERT_EQ(qelStsNoErr, qelsAESDecryptXTS_Direct(buf.data(), buf.data(), bits, 0, tweak.data(), key.data(), 256, 128));
    EXPECT_EQ(std::vector<uint8_t>(bits / 8, 0x5C), buf);
}
#endif
