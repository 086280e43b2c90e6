/* Counter mode: published vectors, counter widths against a 128-bit model, threads. */
#include <cstring>
#include "aes_fixture.h"

using namespace aestest;

namespace {

// The counter block is not const, because the call leaves the next counter value in it. The last
// argument is the width of the counter in bits.
typedef QelStatusCode (*CtrFn)(const uint8_t*, uint8_t*, int, const QelsAESSpec*, uint8_t*, int);

/* The counter block as two big-endian 64-bit halves; adding k touches only the low `bits`. */
struct CounterModel {
    uint64_t hi, lo;

    // Bytes enter from the most significant end: b[0] ends up at the top of hi and b[15] at the
    // bottom of lo. bytes() is the exact inverse.
    static CounterModel from(const uint8_t* b)
    {
        CounterModel c = {0, 0};
        for (int i = 0; i < 8; i++) {
            c.hi = c.hi << 8 | b[i];
            c.lo = c.lo << 8 | b[8 + i];
        }
        return c;
    }
    Bytes bytes() const
    {
        Bytes b(16);
        for (int i = 0; i < 8; i++) {
            b[7 - i] = (uint8_t)(hi >> (8 * i));
            b[15 - i] = (uint8_t)(lo >> (8 * i));
        }
        return b;
    }
    CounterModel plus(uint64_t k, int bits) const
    {
        // The masks select the counter field in each half. Shifting a 64-bit value by 64 is
        // undefined, so a full half gets its own case. Width 12 gives mlo = 0xFFF and mhi = 0.
        const uint64_t mlo = bits >= 64 ? ~0ull : (1ull << bits) - 1;
        // Above 64 bits the field reaches into hi: width 65 gives mhi = 1 and width 96 gives
        // 0xFFFFFFFF. 128 would again need a shift by 64.
        const uint64_t mhi = bits <= 64 ? 0 : bits == 128 ? ~0ull : (1ull << (bits - 64)) - 1;
        // The sum may run past the field. With width 12, a field of 0xFFF and k = 1 it is 0x1000,
        // and the mask in the return line turns that into 0.
        const uint64_t flo = (lo & mlo) + k;
        // An unsigned sum smaller than its start has wrapped: 0xFFFFFFFFFFFFFFFD + 3 gives 0, so 1
        // goes into hi. At 64 bits or fewer the carry is dropped, because hi is outside the field.
        const uint64_t carry = bits > 64 && flo < (lo & mlo) ? 1 : 0;
        const uint64_t fhi = (hi & mhi) + carry;
        // Bits outside the masks are copied from the old block, so a wrap never changes the fixed
        // part.
        return {(hi & ~mhi) | (fhi & mhi), (lo & ~mlo) | (flo & mlo)};
    }
};

/* src XOR E(c0 + i) per block, from the model and ECB. */
Bytes modelCtr(const QelsAESSpec* ctx, const Bytes& src, const Bytes& c0, int bits)
{
    // A partial last block needs a full counter: 1605 bytes give 101 blocks.
    const int blocks = (int)(src.size() + 15) / 16;
    Bytes counters;
    // Each counter is worked out from c0 and not from the one before, which also tests plus() with
    // offsets larger than 1.
    for (int i = 0; i < blocks; i++) {
        Bytes c = CounterModel::from(c0.data()).plus((uint64_t)i, bits).bytes();
        counters.insert(counters.end(), c.begin(), c.end());
    }
    // ECB gets whole blocks, so the keystream can be longer than src; the surplus at the end is
    // left unused.
    Bytes ks(counters.size()), out(src.size());
    EXPECT_EQ(qelStsNoErr, qelsAESEncryptECB(counters.data(), ks.data(), (int)ks.size(), ctx));
    for (size_t i = 0; i < src.size(); i++)
        out[i] = src[i] ^ ks[i];
    return out;
}

}  // namespace

TEST(AesCtr, Sp800_38aExamples)
{
    const Bytes plain = fromHex(
        "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
        "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
    const struct {
        const char *key, *cipher;
    } cases[] = {
        {"2b7e151628aed2a6abf7158809cf4f3c",
         "874d6191b620e3261bef6864990db6ce9806f66b7970fdff8617187bb9fffdff5ae4df3edbd5d35e5b4f09020db03eab1e031dda2fbe03d1792170a0f3009cee"},
        {"8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
         "1abc932417521ca24f2b0459fe7e6e0b090339ec0aa6faefd5ccc2c6f4ce8e941e36b26bd1ebc670d1bd1d665620abf74f78a7f6d29809585a97daec58c6b050"},
        {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
         "601ec313775789a5b7a7f504bbf3d228f443e3ca4d62b59aca84e990cacaf5c52b0930daa23de94ce87017ba2d84988ddfc9c58db67aada613c2dd08457941a6"},
    };
    for (const auto& c : cases) {
        AesKey k(fromHex(c.key));
        // Four blocks take the last two bytes from feff to ff03. The carry stays in the low 16
        // bits, so all three widths must give the same output and the same final counter.
        for (int bits : {128, 64, 32}) {
            for (CtrFn fn : {qelsAESEncryptCTR, qelsAESDecryptCTR}) {
                const bool enc = fn == qelsAESEncryptCTR;
                // The counter is set anew for each run, since the call before has advanced its own
                // copy by four.
                Bytes ctr = fromHex("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff");
                Bytes buf = enc ? plain : fromHex(c.cipher);
                ASSERT_EQ(qelStsNoErr, fn(buf.data(), buf.data(), (int)buf.size(), k.ctx, ctr.data(), bits));
                EXPECT_EQ(enc ? c.cipher : toHex(plain), toHex(buf)) << c.key << " " << bits;
                EXPECT_EQ("f0f1f2f3f4f5f6f7f8f9fafbfcfdff03", toHex(ctr));
            }
        }
    }
}

TEST(AesCtr, VectorFiles)
{
    for (const char* file : {"ciphers/AES/CTR/aes-128-ctr.txt", "ciphers/AES/CTR/aes-192-ctr.txt",
                             "ciphers/AES/CTR/aes-256-ctr.txt"}) {
        auto records = qeltest::readVectorFile(file);
        ASSERT_FALSE(records.empty()) << file;
        for (const auto& r : records) {
            AesKey k(r.bytes("KEY"));
            const bool encrypt = r.section == "ENCRYPT";
            const Bytes in = r.bytes(encrypt ? "PLAINTEXT" : "CIPHERTEXT");
            Bytes ctr = r.bytes("IV"), out(in.size());
            // Records of both directions go through the encryption function. CTR XORs the same
            // keystream either way, so just the input and the expected output are exchanged.
            ASSERT_EQ(qelStsNoErr, qelsAESEncryptCTR(in.data(), out.data(), (int)in.size(), k.ctx, ctr.data(), 32));
            EXPECT_EQ(toHex(r.bytes(encrypt ? "CIPHERTEXT" : "PLAINTEXT")), toHex(out)) << r.where();
        }
    }
}

TEST(AesCtr, ArgumentChecksInOrderWithNothingWritten)
{
    AesKey k(pattern(16, 1));
    alignas(16) uint8_t junk[600] = {0};
    const QelsAESSpec* bad = (const QelsAESSpec*)junk;
    uint8_t src[32] = {0}, ctr[16] = {0}, dst[32];
    memset(dst, 0xAA, sizeof dst);
    // Some rows are wrong in two ways and so fix the order: pointers, context id, length, counter
    // width. A bad context with width 0 gives the context error, and length 0 with width 0 gives
    // the length error. The last two rows sit just outside the accepted widths, 1 to 128.
    const struct {
        const uint8_t* src;
        uint8_t* dst;
        int len;
        const QelsAESSpec* ctx;
        uint8_t* ctr;
        int bits;
        QelStatusCode expect;
    } cases[] = {
        {nullptr, dst, 32, k.ctx, ctr, 128, qelStsNullPtrErr},
        {src, nullptr, 32, k.ctx, ctr, 128, qelStsNullPtrErr},
        {src, dst, 32, nullptr, ctr, 128, qelStsNullPtrErr},
        {src, dst, 32, bad, nullptr, 128, qelStsNullPtrErr}, /* all pointers before the id */
        {src, dst, 32, bad, ctr, 0, qelStsContextMatchErr},
        {src, dst, 0, k.ctx, ctr, 0, qelStsLengthErr},
        {src, dst, -1, k.ctx, ctr, 128, qelStsLengthErr},
        {src, dst, 32, k.ctx, ctr, 0, qelStsCTRSizeErr},
        {src, dst, 32, k.ctx, ctr, 129, qelStsCTRSizeErr},
    };
    for (const auto& c : cases)
        for (CtrFn fn : {qelsAESEncryptCTR, qelsAESDecryptCTR})
            EXPECT_EQ(c.expect, fn(c.src, c.dst, c.len, c.ctx, c.ctr, c.bits)) << c.len << " " << c.bits;
    // Neither buffer is reset between calls, so this covers all of them: a refused call may not
    // write output or advance the counter.
    for (uint8_t b : dst)
        ASSERT_EQ(0xAA, b);
    for (uint8_t b : ctr)
        ASSERT_EQ(0, b);
}

TEST(AesCtr, CounterAdvancesOnePerBlockAndPartialBlock)
{
    AesKey k(pattern(16, 2));
    const Bytes src = pattern(40, 3);
    // The advance is the length divided by 16 and rounded up: 16 bytes use one counter value and
    // 17 use two.
    const struct {
        int len, advance;
    } cases[] = {{1, 1}, {15, 1}, {16, 1}, {17, 2}, {32, 2}, {33, 3}};
    for (const auto& c : cases) {
        Bytes ctr(16, 0), out(c.len);
        // Starting at 0x10 leaves room for the largest advance, 3, without a carry, so looking at
        // the last byte is enough.
        ctr[15] = 0x10;
        ASSERT_EQ(qelStsNoErr, qelsAESEncryptCTR(src.data(), out.data(), c.len, k.ctx, ctr.data(), 128));
        EXPECT_EQ(0x10 + c.advance, ctr[15]) << c.len;
    }
    /* Two calls continue one keystream when the first ends on a block boundary. */
    Bytes ctr1(16, 0xFE), ctr2(16, 0xFE), whole(40), parts(40);
    qelsAESEncryptCTR(src.data(), whole.data(), 40, k.ctx, ctr1.data(), 20);
    // 16 bytes are one full block, so the second call goes on exactly where the keystream stopped.
    // After a first call of 10 bytes the counter would also have moved by one, and the other 6
    // keystream bytes of that block would be lost.
    qelsAESEncryptCTR(src.data(), parts.data(), 16, k.ctx, ctr2.data(), 20);
    qelsAESEncryptCTR(src.data() + 16, parts.data() + 16, 24, k.ctx, ctr2.data(), 20);
    EXPECT_EQ(toHex(whole), toHex(parts));
    EXPECT_EQ(ctr1, ctr2);
}

TEST(AesCtr, NarrowCountersWrapInsideTheirField)
{
    // Width 12 ends in the middle of byte 14: a0ff goes to a100 with a carry inside the field,
    // while afff goes to a000 and keeps the upper a. Width 65 takes in the lowest bit of byte 7,
    // so ee becomes ef when the low half overflows, and ef wraps back to ee.
    const struct {
        int bits;
        const char *start, *next;
    } cases[] = {
        {1, "ffffffffffffffffffffffffffffffff", "fffffffffffffffffffffffffffffffe"},
        {1, "fffffffffffffffffffffffffffffffe", "ffffffffffffffffffffffffffffffff"},
        {8, "000102030405060708090a0b0c0d0eff", "000102030405060708090a0b0c0d0e00"},
        {12, "a5a5a5a5a5a5a5a5a5a5a5a5a5a5afff", "a5a5a5a5a5a5a5a5a5a5a5a5a5a5a000"},
        {12, "a5a5a5a5a5a5a5a5a5a5a5a5a5a5a0ff", "a5a5a5a5a5a5a5a5a5a5a5a5a5a5a100"},
        {64, "0123456789abcdefffffffffffffffff", "0123456789abcdef0000000000000000"},
        {65, "0123456789abcdeeffffffffffffffff", "0123456789abcdef0000000000000000"},
        {65, "0123456789abcdefffffffffffffffff", "0123456789abcdee0000000000000000"},
        {128, "ffffffffffffffffffffffffffffffff", "00000000000000000000000000000000"},
    };
    AesKey k(pattern(16, 6));
    const Bytes src = pattern(16, 7);
    for (const auto& c : cases) {
        Bytes ctr = fromHex(c.start), out(16);
        ASSERT_EQ(qelStsNoErr, qelsAESEncryptCTR(src.data(), out.data(), 16, k.ctx, ctr.data(), c.bits));
        EXPECT_EQ(c.next, toHex(ctr)) << c.bits << " " << c.start;
    }
}

TEST(AesCtr, CounterWidthsAgainstTheModelSeriallyAndWithThreads)
{
    // The first value crosses the top bit of the low half after 3 blocks. The second overflows
    // that half after 3 blocks, and the third after 64, well inside the 100-block runs.
    const uint64_t lows[] = {0x7FFFFFFFFFFFFFFDull, 0xFFFFFFFFFFFFFFFDull, 0xFFFFFFFFFFFFFFC0ull};
    for (int keyLen : {16, 24, 32}) {
        AesKey k(pattern((size_t)keyLen, 4));
        for (int bits : {1, 8, 12, 32, 64, 96, 128}) {
            for (uint64_t low : lows) {
                const Bytes c0 = CounterModel{0x0123456789ABCDEFull, low}.bytes();
                // These are whole blocks, whole blocks plus a 5-byte tail, and less than one
                // block.
                for (int len : {100 * 16, 100 * 16 + 5, 7}) {
                    const Bytes src = pattern(len, bits);
                    const Bytes expect = modelCtr(k.ctx, src, c0, bits);
                    // The final counter counts the partial block too: 101 steps for 1605 bytes and
                    // one step for 7.
                    const Bytes end = CounterModel::from(c0.data()).plus((uint64_t)(len + 15) / 16, bits).bytes();
                    // The model's result does not depend on the thread count. If the work is
                    // split, a share that starts in mid-message needs its own counter, with the
                    // wrap at the right width.
                    for (int threads : {1, 4}) {
                        LibraryThreads team(threads);
                        Bytes ctr = c0, buf = src;
                        ASSERT_EQ(qelStsNoErr, qelsAESEncryptCTR(buf.data(), buf.data(), len, k.ctx, ctr.data(), bits));
                        EXPECT_EQ(toHex(expect), toHex(buf)) << keyLen << "-byte key, " << bits << " bits, " << len << " bytes, " << threads << " threads";
                        EXPECT_EQ(toHex(end), toHex(ctr)) << keyLen << "-byte key, " << bits << " bits, " << len << " bytes, " << threads << " threads";
                    }
                }
            }
        }
    }
}
