/* The SMS4 cipher, its key context and its five modes. */
#include <cstring>
#include "cipher/sms4_context.h"
#include "fixture.h"

using namespace smstest;

// Each record gives a key, a plaintext, an iteration count and the ciphertext after that many
// encryptions. The same number of decryptions must then walk the block back to the plaintext, so
// both directions are checked from one buffer.
TEST(Sms4, StandardExamples)
{
    for (const auto& r : published("SM4")) {
        const long long iterations = r.number("Iterations");
#if !defined(QEL_TEST_LARGE_SIZES)
        // A record costs twice its iteration count in single-block calls, so those above 1000 run
        // only in builds that define QEL_TEST_LARGE_SIZES.
        if (iterations > 1000)
            continue;
#endif
        Sms4Key k(r.bytes("Key"));
        Bytes block = r.bytes("Plaintext");
        // Source and destination are the same block, so each round enciphers the result of the
        // round before and an error in any round carries into the final value. ASSERT leaves the
        // test at the first failed call instead of reporting it once per iteration.
        for (long long i = 0; i < iterations; i++)
            ASSERT_EQ(qelStsNoErr, qelsSMS4EncryptECB(block.data(), block.data(), 16, k.ctx));
        EXPECT_EQ(r.text("Ciphertext"), toHex(block)) << r.where();
        for (long long i = 0; i < iterations; i++)
            ASSERT_EQ(qelStsNoErr, qelsSMS4DecryptECB(block.data(), block.data(), 16, k.ctx));
        EXPECT_EQ(r.text("Plaintext"), toHex(block)) << r.where();
    }
}

/* The examples of the SM4 draft for the five modes (CFB and OFB with 16-byte segments, CTR with
 * a 128-bit counter), both directions, out of place and in place. */
TEST(Sms4, ModeExamples)
{
    // The mode string also drives the switch below. Its second letter picks the family: c for ecb,
    // b for cbc, t for ctr and f for both cfb and ofb, which the first letter then separates. A
    // new mode needs a letter that does not clash.
    for (const char* mode : {"ecb", "cbc", "cfb", "ofb", "ctr"}) {
        const std::string file = std::string("ciphers/SM4/draft-ribose-cfrg-sm4-10-") + mode + ".txt";
        const auto records = qeltest::readVectorFile(file);
        ASSERT_FALSE(records.empty()) << file;
        for (const auto& r : records) {
            Sms4Key k(r.bytes("KEY"));
            const Bytes plain = r.bytes("PLAINTEXT");
            const int len = (int)plain.size();
            for (int dir = 0; dir < 2; dir++) {
                for (int inPlace = 0; inPlace < 2; inPlace++) {
                    const Bytes src = dir ? r.bytes("CIPHERTEXT") : plain;
                    Bytes out(src.size()), buf = src;
                    // The iv is copied afresh for each of the four runs because OFB and CTR
                    // advance it; a shared one would start the second run at the wrong keystream
                    // block. A record without an IV gets 16 zero bytes, which the ECB calls do not
                    // take.
                    Bytes iv = r.has("IV") ? r.bytes("IV") : Bytes(16);
                    // The in-place run reads and writes buf, while the other reads src and writes
                    // out. Later only the buffer that was written is compared.
                    const uint8_t* in = inPlace ? buf.data() : src.data();
                    uint8_t* o = inPlace ? buf.data() : out.data();
                    // Starting from an error status makes a mode letter that matches no case fail
                    // the assertion below instead of passing unnoticed.
                    QelStatusCode sts = qelStsErr;
                    switch (mode[1]) {
                    case 'c': sts = dir ? qelsSMS4DecryptECB(in, o, len, k.ctx) : qelsSMS4EncryptECB(in, o, len, k.ctx); break;
                    case 'b': sts = dir ? qelsSMS4DecryptCBC(in, o, len, k.ctx, iv.data()) : qelsSMS4EncryptCBC(in, o, len, k.ctx, iv.data()); break;
                    case 'f':
                        sts = mode[0] == 'c' ? (dir ? qelsSMS4DecryptCFB(in, o, len, 16, k.ctx, iv.data())
                                                    : qelsSMS4EncryptCFB(in, o, len, 16, k.ctx, iv.data()))
                                             : (dir ? qelsSMS4DecryptOFB(in, o, len, 16, k.ctx, iv.data())
                                                    : qelsSMS4EncryptOFB(in, o, len, 16, k.ctx, iv.data()));
                        break;
                    case 't': sts = dir ? qelsSMS4DecryptCTR(in, o, len, k.ctx, iv.data(), 128) : qelsSMS4EncryptCTR(in, o, len, k.ctx, iv.data(), 128); break;
                    }
                    ASSERT_EQ(qelStsNoErr, sts) << r.where();
                    EXPECT_EQ(dir ? toHex(plain) : r.text("CIPHERTEXT"), toHex(inPlace ? buf : out))
                        << r.where() << (dir ? " decrypt" : " encrypt") << (inPlace ? " in place" : "");
                }
            }
        }
    }
}

TEST(Sms4, ContextChecks)
{
    int size = 0;
    EXPECT_EQ(qelStsNullPtrErr, qelsSMS4GetSize(nullptr));
    ASSERT_EQ(qelStsNoErr, qelsSMS4GetSize(&size));
    EXPECT_EQ(263, size);

    const Bytes key = fromHex("0123456789abcdeffedcba9876543210");
    const Bytes plain = fromHex("0123456789abcdeffedcba9876543210");
    for (size_t misalign = 0; misalign < 4; misalign++) {
        // The 0xEE fill serves two checks: a write by a failed Init would show against it, and
        // SetKey must refuse these bytes because they hold no context yet. The loop repeats this
        // at offsets 0 to 3, so a caller's buffer needs no particular alignment.
        std::vector<uint8_t> buf(size + misalign, 0xEE);
        auto* ctx = (QelsSMS4Spec*)(buf.data() + misalign);
        // Both calls miss their limit by exactly one: a buffer of size - 1 bytes, then a key of 15
        // bytes.
        EXPECT_EQ(qelStsMemAllocErr, qelsSMS4Init(key.data(), 16, ctx, size - 1));
        EXPECT_EQ(qelStsLengthErr, qelsSMS4Init(key.data(), 15, ctx, size));
        EXPECT_EQ(std::vector<uint8_t>(size + misalign, 0xEE), buf) << "a failed Init writes nothing";
        // SetKey replaces the key of an existing context and cannot create one, so Init has to
        // come first.
        EXPECT_EQ(qelStsContextMatchErr, qelsSMS4SetKey(key.data(), 16, ctx));
        ASSERT_EQ(qelStsNoErr, qelsSMS4Init(key.data(), 16, ctx, size));
        Bytes out(16);
        ASSERT_EQ(qelStsNoErr, qelsSMS4EncryptECB(plain.data(), out.data(), 16, ctx));
        EXPECT_EQ("681edf34d206965e86b3e94f536e4246", toHex(out));
    }
    EXPECT_EQ(qelStsNullPtrErr, qelsSMS4Init(key.data(), 16, nullptr, size));
    EXPECT_EQ(qelStsNullPtrErr, qelsSMS4SetKey(key.data(), 16, nullptr));

    /* a longer key uses its first 16 bytes; a null key is the zero key */
    Bytes longKey = key;
    longKey.push_back(0x55);
    // The key of b has 17 bytes, the 16 of a and then 0x55. The context n starts from an 0xAA key,
    // so it can match z only if the later SetKey with a null key really replaces the whole
    // schedule.
    Sms4Key a(key), b(longKey), z(Bytes(16, 0));
    Sms4Key n(Bytes(16, 0xAA));
    // The length is checked even when the key is null: 15 is refused, and n keeps its old key
    // until the valid call that follows.
    EXPECT_EQ(qelStsLengthErr, qelsSMS4SetKey(nullptr, 15, n.ctx));
    ASSERT_EQ(qelStsNoErr, qelsSMS4SetKey(nullptr, 16, n.ctx));
    // cpSms4CtxAt finds the context inside the caller's memory. Comparing the whole structure
    // covers both round-key arrays, and the contexts must match although their buffers lie at
    // different addresses.
    const cpSms4Ctx* ca = cpSms4CtxAt(a.ctx);
    const cpSms4Ctx* cb = cpSms4CtxAt(b.ctx);
    EXPECT_EQ(0, memcmp(ca, cb, sizeof(cpSms4Ctx)));
    EXPECT_EQ(0, memcmp(cpSms4CtxAt(z.ctx), cpSms4CtxAt(n.ctx), sizeof(cpSms4Ctx)));

    /* re-keying: the decryption keys are the new encryption keys reversed */
    ASSERT_EQ(qelStsNoErr, qelsSMS4SetKey(pattern(16, 3).data(), 16, a.ctx));
    // ca still points into the memory of a, so it sees the new schedule without being fetched
    // again. The pairs run from decRoundKeys[0] = encRoundKeys[31] to decRoundKeys[31] =
    // encRoundKeys[0].
    for (int j = 0; j < 32; j++)
        EXPECT_EQ(ca->encRoundKeys[31 - j], ca->decRoundKeys[j]);
}

// This calls the block function beneath the exported modes directly. The separate-buffer result is
// the reference for the in-place one, which shows that the input is fully read before the output
// overwrites it.
TEST(Sms4, BlockInPlace)
{
    Sms4Key k(pattern(16, 9));
    const cpSms4Ctx* ctx = cpSms4CtxAt(k.ctx);
    for (unsigned seed = 0; seed < 8; seed++) {
        Bytes in = pattern(16, seed), out(16), buf = in;
        cpSMS4_Cipher(out.data(), in.data(), ctx->encRoundKeys);
        cpSMS4_Cipher(buf.data(), buf.data(), ctx->encRoundKeys);
        EXPECT_EQ(toHex(out), toHex(buf));
        // The same function deciphers when it is given the reversed round keys, so there is no
        // separate decryption routine to test.
        cpSMS4_Cipher(buf.data(), buf.data(), ctx->decRoundKeys);
        EXPECT_EQ(toHex(in), toHex(buf));
    }
}

/* Each family's checks in their order; a failed call writes neither output, iv nor counter. */
TEST(Sms4, ArgumentChecks)
{
    Sms4Key k(pattern(16, 1));
    // At 300 bytes this is longer than a real context, so a call that looks for the context's mark
    // in it stays within the buffer.
    Bytes wrong(300, 0); /* not a context */
    Bytes src(48, 1), dst(48, 0), iv(16, 7);
    const Bytes dst0 = dst, iv0 = iv;
    const auto* w = (const QelsSMS4Spec*)wrong.data();
    // The library calls run while this array is being initialised, in the order listed, and the
    // loop afterwards only compares statuses. Some rows break two rules at once to fix the order
    // of the checks: a wrong context wins over a null source or counter. Others isolate one rule:
    // length 17 with segment 17 is a whole segment, so only the range can fail, while length 10
    // with segment 4 leaves 2 bytes over.
    struct Case {
        const char* what;
        QelStatusCode want, got;
    } cases[] = {
        {"ECB null context", qelStsNullPtrErr, qelsSMS4EncryptECB(src.data(), dst.data(), 16, nullptr)},
        {"ECB wrong context, null source", qelStsContextMatchErr, qelsSMS4DecryptECB(nullptr, dst.data(), 16, w)},
        {"ECB null destination", qelStsNullPtrErr, qelsSMS4EncryptECB(src.data(), nullptr, 16, k.ctx)},
        {"ECB length 0", qelStsLengthErr, qelsSMS4EncryptECB(src.data(), dst.data(), 0, k.ctx)},
        {"ECB length -16", qelStsLengthErr, qelsSMS4DecryptECB(src.data(), dst.data(), -16, k.ctx)},
        {"ECB length 24", qelStsUnderRunErr, qelsSMS4EncryptECB(src.data(), dst.data(), 24, k.ctx)},
        {"CBC null iv", qelStsNullPtrErr, qelsSMS4EncryptCBC(src.data(), dst.data(), 16, k.ctx, nullptr)},
        {"CBC length 24", qelStsUnderRunErr, qelsSMS4DecryptCBC(src.data(), dst.data(), 24, k.ctx, iv.data())},
        {"CFB segment 0", qelStsCFBSizeErr, qelsSMS4EncryptCFB(src.data(), dst.data(), 16, 0, k.ctx, iv.data())},
        {"CFB segment 17", qelStsCFBSizeErr, qelsSMS4DecryptCFB(src.data(), dst.data(), 17, 17, k.ctx, iv.data())},
        {"CFB length 10, segment 4", qelStsUnderRunErr, qelsSMS4EncryptCFB(src.data(), dst.data(), 10, 4, k.ctx, iv.data())},
        {"OFB segment 0", qelStsOFBSizeErr, qelsSMS4EncryptOFB(src.data(), dst.data(), 16, 0, k.ctx, iv.data())},
        {"OFB segment 17", qelStsOFBSizeErr, qelsSMS4DecryptOFB(src.data(), dst.data(), 17, 17, k.ctx, iv.data())},
        {"OFB length 10, segment 4", qelStsUnderRunErr, qelsSMS4EncryptOFB(src.data(), dst.data(), 10, 4, k.ctx, iv.data())},
        {"CTR wrong context, null counter", qelStsContextMatchErr, qelsSMS4EncryptCTR(src.data(), dst.data(), 16, w, nullptr, 64)},
        {"CTR null counter", qelStsNullPtrErr, qelsSMS4EncryptCTR(src.data(), dst.data(), 16, k.ctx, nullptr, 64)},
        {"CTR length 0", qelStsLengthErr, qelsSMS4DecryptCTR(src.data(), dst.data(), 0, k.ctx, iv.data(), 64)},
        {"CTR size 0", qelStsCTRSizeErr, qelsSMS4EncryptCTR(src.data(), dst.data(), 16, k.ctx, iv.data(), 0)},
        {"CTR size 129", qelStsCTRSizeErr, qelsSMS4DecryptCTR(src.data(), dst.data(), 16, k.ctx, iv.data(), 129)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.want, c.got) << c.what;
    // One comparison after the whole table is enough, since nothing resets the buffers between the
    // calls.
    EXPECT_EQ(dst0, dst);
    EXPECT_EQ(iv0, iv);
}

/* The counter field: its low ctrNumBitSize bits count and wrap, the bits above stay. */
TEST(Sms4, CounterField)
{
    Sms4Key k(pattern(16, 2));
    // With zero data the output is the keystream itself, which the split-call check below relies
    // on.
    Bytes data(48, 0), out(48);
    // With 8 bits, ff becomes 00 and no carry reaches the 0e before it. With 12 bits, the end afff
    // becomes a000: the low fff wraps and the a stays. A length of 20 takes two blocks, the second
    // one partial, so the counter moves by 2.
    struct {
        const char* start;
        int bits, len;
        const char* next;
    } cases[] = {
        {"000102030405060708090a0b0c0d0eff", 8, 16, "000102030405060708090a0b0c0d0e00"},
        {"ffffffffffffffffffffffffffffffff", 128, 16, "00000000000000000000000000000000"},
        {"000102030405060708090a0b0c0dafff", 12, 16, "000102030405060708090a0b0c0da000"},
        {"00000000000000000000000000000000", 64, 20, "00000000000000000000000000000002"},
    };
    for (const auto& c : cases) {
        Bytes ctr = fromHex(c.start);
        ASSERT_EQ(qelStsNoErr, qelsSMS4EncryptCTR(data.data(), out.data(), c.len, k.ctx, ctr.data(), c.bits));
        EXPECT_EQ(c.next, toHex(ctr)) << c.start << " / " << c.bits;
    }
    /* a 20-byte call ends its keystream block: a following call starts a new one */
    Bytes whole(40), split(40), c1(16, 0), c2(16, 0);
    ASSERT_EQ(qelStsNoErr, qelsSMS4EncryptCTR(data.data(), whole.data(), 40, k.ctx, c1.data(), 128));
    ASSERT_EQ(qelStsNoErr, qelsSMS4EncryptCTR(data.data(), split.data(), 20, k.ctx, c2.data(), 128));
    ASSERT_EQ(qelStsNoErr, qelsSMS4EncryptCTR(data.data() + 20, split.data() + 20, 20, k.ctx, c2.data(), 128));
    // The first 20 bytes agree because both calls start at counter 0.
    EXPECT_EQ(toHex(whole.data(), 20), toHex(split.data(), 20));
    // From byte 20 on, the single call is still inside block 1, while the second split call has
    // moved on to block 2.
    EXPECT_NE(toHex(whole.data() + 20, 20), toHex(split.data() + 20, 20));
    // Block 2 starts at byte 32 of the single call and at byte 20 of the split one, so these 8
    // bytes must agree.
    EXPECT_EQ(toHex(whole.data() + 32, 8), toHex(split.data() + 20, 8));
}

namespace {

/* The modes built from single ECB blocks, as the serial reference. */
Bytes encryptBlock(const QelsSMS4Spec* ctx, const uint8_t* in)
{
    Bytes out(16);
    EXPECT_EQ(qelStsNoErr, qelsSMS4EncryptECB(in, out.data(), 16, ctx));
    return out;
}

// Each deciphered block is XORed with the ciphertext block before it, or with the iv for the
// first. The result goes to its own buffer because block i still needs the ciphertext at i - 16.
// The size must be a multiple of 16.
Bytes referenceCbcDecrypt(const QelsSMS4Spec* ctx, const Bytes& c, const Bytes& iv)
{
    Bytes p(c.size());
    for (size_t i = 0; i < c.size(); i += 16) {
        EXPECT_EQ(qelStsNoErr, qelsSMS4DecryptECB(c.data() + i, p.data() + i, 16, ctx));
        for (int j = 0; j < 16; j++)
            p[i + j] ^= i ? c[i - 16 + j] : iv[j];
    }
    return p;
}

// The register is enciphered, not deciphered, even though this decrypts. After each segment it
// drops its first seg bytes and takes in the seg ciphertext bytes just used, so it stays 16 bytes
// long; with seg 16 it becomes the previous ciphertext block. The size must be a multiple of seg.
Bytes referenceCfbDecrypt(const QelsSMS4Spec* ctx, const Bytes& c, const Bytes& iv, int seg)
{
    Bytes p(c.size()), reg = iv;
    for (size_t i = 0; i < c.size(); i += seg) {
        const Bytes k = encryptBlock(ctx, reg.data());
        for (int j = 0; j < seg; j++)
            p[i + j] = c[i + j] ^ k[j];
        reg.erase(reg.begin(), reg.begin() + seg);
        reg.insert(reg.end(), c.begin() + i, c.begin() + i + seg);
    }
    return p;
}

// The counter is taken by value, so the caller's iv survives for other uses. A short last block
// uses just the first bytes of its keystream block.
Bytes referenceCtr(const QelsSMS4Spec* ctx, const Bytes& in, Bytes ctr)
{
    Bytes out(in.size());
    for (size_t i = 0; i < in.size(); i += 16) {
        const Bytes k = encryptBlock(ctx, ctr.data());
        for (size_t j = 0; j < 16 && i + j < in.size(); j++)
            out[i + j] = in[i + j] ^ k[j];
        // Adds one to a 128-bit big-endian number: the loop moves left only while a byte rolls
        // over to 0, so an ending of 00ff becomes 0100.
        for (int b = 15; b >= 0 && ++ctr[b] == 0; b--) {
        }
    }
    return out;
}

}  // namespace

/* ECB, CBC and CFB decryption and CTR over 1000 blocks: the same with 1 and 4 library threads
 * and the same as the single-block reference; every call also in place. */
TEST(Sms4, ThreadCountChangesNothing)
{
    Sms4Key k(pattern(16, 4));
    // The 5 extra bytes give CTR a partial block 1001; the other modes get the 16000-byte copy
    // because they take whole blocks or segments.
    const Bytes data = pattern(16000 + 5, 6), iv = pattern(16, 8);
    const Bytes blocks(data.begin(), data.begin() + 16000);
    Bytes ecbRef;
    for (size_t i = 0; i < blocks.size(); i += 16) {
        const Bytes b = encryptBlock(k.ctx, blocks.data() + i);
        ecbRef.insert(ecbRef.end(), b.begin(), b.end());
    }
    const Bytes cbcRef = referenceCbcDecrypt(k.ctx, blocks, iv);
    const Bytes cfbRef = referenceCfbDecrypt(k.ctx, blocks, iv, 1);
    const Bytes ctrRef = referenceCtr(k.ctx, data, iv);
    for (int threads : {1, 4}) {
        LibraryThreads t(threads);
        Bytes out(blocks.size()), buf = blocks;
        ASSERT_EQ(qelStsNoErr, qelsSMS4EncryptECB(blocks.data(), out.data(), 16000, k.ctx));
        EXPECT_EQ(ecbRef, out) << threads;
        ASSERT_EQ(qelStsNoErr, qelsSMS4DecryptECB(out.data(), out.data(), 16000, k.ctx));
        EXPECT_EQ(blocks, out) << threads;
        // The pattern bytes are taken as ciphertext here and in the CFB call. Any bytes can be
        // deciphered, so the serial reference is all that is needed to judge the result.
        ASSERT_EQ(qelStsNoErr, qelsSMS4DecryptCBC(buf.data(), buf.data(), 16000, k.ctx, iv.data()));
        EXPECT_EQ(cbcRef, buf) << threads;
        ASSERT_EQ(qelStsNoErr, qelsSMS4DecryptCFB(blocks.data(), out.data(), 16000, 1, k.ctx, iv.data()));
        EXPECT_EQ(cfbRef, out) << threads;
        Bytes ctr = iv, stream = data;
        ASSERT_EQ(qelStsNoErr, qelsSMS4EncryptCTR(stream.data(), stream.data(), (int)stream.size(), k.ctx, ctr.data(), 128));
        EXPECT_EQ(ctrRef, stream) << threads;
    }
}

/* CFB and OFB: a 16-byte segment is full-block CFB (the iv unchanged), decryption restores, and
 * OFB continues its keystream across calls through the iv. */
TEST(Sms4, FeedbackModes)
{
    Sms4Key k(pattern(16, 5));
    const Bytes plain = pattern(96, 1), iv = pattern(16, 2);
    for (int seg : {1, 3, 4, 8, 16}) {
        // Rounds down to whole segments, since a remainder is refused. The five sizes here all
        // divide 96, so len is 96 each time.
        const int len = 96 / seg * seg;
        Bytes c(len), p(len), ivc = iv;
        ASSERT_EQ(qelStsNoErr, qelsSMS4EncryptCFB(plain.data(), c.data(), len, seg, k.ctx, ivc.data()));
        EXPECT_EQ(iv, ivc);
        // Deciphering with the reference checks the encryption on its own, so matching errors in
        // the library's two directions cannot cancel out.
        EXPECT_EQ(referenceCfbDecrypt(k.ctx, c, iv, seg), Bytes(plain.begin(), plain.begin() + len)) << seg;
        ASSERT_EQ(qelStsNoErr, qelsSMS4DecryptCFB(c.data(), c.data(), len, seg, k.ctx, ivc.data()));
        EXPECT_EQ(Bytes(plain.begin(), plain.begin() + len), c) << seg;

        Bytes one(len), two(len), iv1 = iv, iv2 = iv;
        // The split point must also fall on a segment boundary; here it is 48 for each size.
        const int first = len / 2 / seg * seg;
        ASSERT_EQ(qelStsNoErr, qelsSMS4EncryptOFB(plain.data(), one.data(), len, seg, k.ctx, iv1.data()));
        ASSERT_EQ(qelStsNoErr, qelsSMS4EncryptOFB(plain.data(), two.data(), first, seg, k.ctx, iv2.data()));
        // OFB XORs the same keystream in both directions, so a decrypt call can finish what an
        // encrypt call began. It works only because iv2 carries the register over from the first
        // part.
        ASSERT_EQ(qelStsNoErr, qelsSMS4DecryptOFB(plain.data() + first, two.data() + first, len - first, seg, k.ctx, iv2.data()));
        EXPECT_EQ(one, two) << seg;
        EXPECT_EQ(iv1, iv2) << seg;
    }
}
