/* The shared mode drivers: with an 8-byte block, as triple DES will use them, and with AES's
 * block functions but without its own counter and CBC kernels, as SMS4 will use them. */
#include <cstring>
#include "aes_fixture.h"
#include "cipher/aes_context.h"
#include "cipher/cipher_modes.h"

using namespace aestest;

namespace {

/* A keyed permutation of 8 bytes, enough to tell the register contents apart; 5 is odd, so
 * multiplying by it modulo 256 is undone by multiplying by 205. */
void toyEncrypt(const void* pKey, const uint8_t* in, uint8_t* out)
{
    const uint8_t* key = (const uint8_t*)pKey;
    // The result is built in t because callers may pass one buffer as both in and out: writing
    // out[0] directly would destroy in[0] before i = 7 reads it.
    uint8_t t[8];
    // Output byte i comes from input byte i + 1, so the bytes change places as well as values.
    // With key[0] = 1 and in[1] = 0x10, t[0] is (0x10 ^ 1) * 5 + 0 = 0x55.
    for (int i = 0; i < 8; i++)
        t[i] = (uint8_t)((in[(i + 1) % 8] ^ key[i]) * 5 + i);
    memcpy(out, t, 8);
}

void toyDecrypt(const void* pKey, const uint8_t* in, uint8_t* out)
{
    const uint8_t* key = (const uint8_t*)pKey;
    uint8_t t[8];
    // Undoes the steps in reverse: subtract i, multiply by 205, XOR the key, store one place
    // further on. The inner cast cuts the product to 8 bits before the XOR: 0x55 * 205 = 17425,
    // which is 0x11 modulo 256, and 0x11 ^ 1 gives back 0x10.
    for (int i = 0; i < 8; i++)
        t[(i + 1) % 8] = (uint8_t)((uint8_t)((in[i] - i) * 205) ^ key[i]);
    memcpy(out, t, 8);
}

const uint8_t kToyKey[8] = {1, 2, 3, 4, 5, 6, 7, 8};

// The unnamed int belongs to the callback signature; the toy cipher ignores it here and in the
// three functions below.
void toyBlock(const uint8_t* in, uint8_t* out, int, const void* pKey) { toyEncrypt(pKey, in, out); }
void toyInvBlock(const uint8_t* in, uint8_t* out, int, const void* pKey) { toyDecrypt(pKey, in, out); }
void toyBlocks(const uint8_t* in, uint8_t* out, int blocks, int, const void* pKey)
{
    for (int b = 0; b < blocks; b++)
        toyEncrypt(pKey, in + 8 * b, out + 8 * b);
}
void toyInvBlocks(const uint8_t* in, uint8_t* out, int blocks, int, const void* pKey)
{
    for (int b = 0; b < blocks; b++)
        toyDecrypt(pKey, in + 8 * b, out + 8 * b);
}

/* Without counter or CBC kernels, so the drivers' own paths run; unitsPerThread as triple DES. */
cpBlockCipher toyCipher(int unitsPerThread = 0)
{
    // Zeroing the struct leaves encryptCtr and decryptCbc null, along with whatever else is not
    // set below.
    cpBlockCipher c = {};
    c.blockSize = 8;
    c.encKeys = kToyKey;
    c.decKeys = kToyKey;
    c.encryptBlock = toyBlock;
    c.decryptBlock = toyInvBlock;
    c.encryptBlocks = toyBlocks;
    c.decryptBlocks = toyInvBlocks;
    c.unitsPerThread = unitsPerThread;
    return c;
}

const cpBlockCipher kToy = toyCipher();

}  // namespace

TEST(StreamModes, EightByteFeedbackFollowsTheDefinitions)
{
    const Bytes plain = pattern(8 * 9, 1);
    const Bytes iv = pattern(8, 2);

    /* Full-block CFB: c_j = p_j ^ E(c_{j-1}); OFB: k_j = E(k_{j-1}). */
    Bytes cfb(plain.size()), ofb(plain.size()), reg = iv;
    // The call moves reg forward as it encrypts, so reg is set back to the IV before each later
    // run.
    cpEncryptCFB(&kToy, plain.data(), cfb.data(), (int)plain.size(), 8, reg.data());
    Bytes ks(8), prev = iv;
    for (size_t j = 0; j < plain.size(); j += 8) {
        toyEncrypt(kToyKey, prev.data(), ks.data());
        for (int i = 0; i < 8; i++)
            ASSERT_EQ(plain[j + i] ^ ks[i], cfb[j + i]) << j;
        // CFB feeds back ciphertext, so the next block's input is what the driver wrote, not the
        // keystream computed here.
        prev.assign(cfb.begin() + j, cfb.begin() + j + 8);
    }
    EXPECT_EQ(prev, reg) << "the register ends on the last ciphertext block";

    reg = iv;
    cpProcessOFB(&kToy, plain.data(), ofb.data(), (int)plain.size(), 8, reg.data());
    prev = iv;
    for (size_t j = 0; j < plain.size(); j += 8) {
        // OFB feeds back the keystream itself, so one buffer is encrypted in place again and
        // again; toyEncrypt's temporary makes that work.
        toyEncrypt(kToyKey, prev.data(), prev.data());
        for (int i = 0; i < 8; i++)
            ASSERT_EQ(plain[j + i] ^ prev[i], ofb[j + i]) << j;
    }
    EXPECT_EQ(prev, reg);

    /* Segments smaller than the block: decryption restores the plaintext, also in place. */
    for (int seg : {1, 3, 5, 8}) {
        // Nine segments of each size: with 3 or 5 bytes the total (27 or 45) is no multiple of the
        // block, and with 8 it uses all 72 bytes of plain.
        const int len = seg * 9;
        Bytes enc(len), back(len);
        reg = iv;
        cpEncryptCFB(&kToy, plain.data(), enc.data(), len, seg, reg.data());
        reg = iv;
        cpDecryptCFB(&kToy, enc.data(), back.data(), len, seg, reg.data());
        EXPECT_EQ(Bytes(plain.begin(), plain.begin() + len), back) << seg;
        reg = iv;
        // This run destroys enc, so it follows the out-of-place one. In place, each ciphertext
        // segment has to reach the register before plaintext overwrites it.
        cpDecryptCFB(&kToy, enc.data(), enc.data(), len, seg, reg.data());
        EXPECT_EQ(back, enc) << seg << " in place";
    }
}

TEST(StreamModes, EightByteCounterKeepsItsPrefix)
{
    // Three whole blocks and 5 bytes of a fourth, so the last keystream block is used in part.
    const Bytes plain = pattern(8 * 3 + 5, 3);
    Bytes ctr = fromHex("a5a5a5a5a5a5affe"), out(plain.size());
    // Only the low 12 bits count. They go ffe, fff, 000, 001, and the digit a above them stays as
    // it was instead of taking the carry.
    cpModeCTR(&kToy, plain.data(), out.data(), (int)plain.size(), ctr.data(), 12);
    const char* counters[] = {"a5a5a5a5a5a5affe", "a5a5a5a5a5a5afff", "a5a5a5a5a5a5a000", "a5a5a5a5a5a5a001"};
    for (int b = 0; b < 4; b++) {
        uint8_t ks[8];
        toyEncrypt(kToyKey, fromHex(counters[b]).data(), ks);
        for (int i = 0; i < 8 && 8 * b + i < (int)plain.size(); i++)
            ASSERT_EQ(plain[8 * b + i] ^ ks[i], out[8 * b + i]) << b;
    }
    // The partial block uses up a whole counter value: four steps from ffe end on 002.
    EXPECT_EQ("a5a5a5a5a5a5a002", toHex(ctr));
}

TEST(CipherModes, EightByteBlocksOverATeamGiveTheSerialOutput)
{
    /* 130 blocks: with 8 threads, slices of 16 blocks and a last one of 18. */
    const int len = 8 * 130;
    const Bytes plain = pattern(len, 4);
    const Bytes iv = pattern(8, 5);
    const Bytes ctr0 = fromHex("0123456789abcfff"); /* a 12-bit field that wraps on the way */
    // unitsPerThread is 0 in kToy, which keeps the team at one however many blocks there are. The
    // kToy results below are therefore the serial reference.
    EXPECT_EQ(1, cpCipherTeamSize(&kToy, 100000));

    Bytes ecb(len), cbc(len), cfb1(len), cfb8(len), ctr(len), ctrEnd = ctr0;
    cpModeEncryptECB(&kToy, plain.data(), ecb.data(), len);
    cpModeEncryptCBC(&kToy, plain.data(), cbc.data(), len, iv.data());
    cpModeEncryptCFB(&kToy, plain.data(), cfb1.data(), len, 1, iv.data());
    cpModeEncryptCFB(&kToy, plain.data(), cfb8.data(), len, 8, iv.data());
    cpModeCTR(&kToy, plain.data(), ctr.data(), len, ctrEnd.data(), 12);
    Bytes block(8), x(8);
    // The first ECB and CBC blocks are checked against the toy cipher itself, so the later
    // comparisons do not rest only on the drivers agreeing with each other.
    toyEncrypt(kToyKey, plain.data(), block.data());
    EXPECT_EQ(Bytes(ecb.begin(), ecb.begin() + 8), block);
    for (int i = 0; i < 8; i++)
        x[i] = plain[i] ^ iv[i];
    toyEncrypt(kToyKey, x.data(), block.data());
    EXPECT_EQ(Bytes(cbc.begin(), cbc.begin() + 8), block);
    EXPECT_EQ("0123456789abc081", toHex(ctrEnd)) << "0xfff + 130 within 12 bits";

    for (int n : {1, 4, 8}) {
        LibraryThreads threads(n);
        const cpBlockCipher team = toyCipher(16);
        // 130 blocks at 16 per thread are enough for 8 threads, so here the thread setting alone
        // decides the team size.
        EXPECT_EQ(n, cpCipherTeamSize(&team, 130));
        Bytes buf = plain;
        cpModeEncryptECB(&team, buf.data(), buf.data(), len);
        EXPECT_EQ(ecb, buf) << n;
        cpModeDecryptECB(&team, buf.data(), buf.data(), len);
        EXPECT_EQ(plain, buf) << n;

        Bytes out(len);
        ASSERT_EQ(qelStsNoErr, cpModeDecryptCBC(&team, cbc.data(), out.data(), len, iv.data()));
        EXPECT_EQ(plain, out) << n;
        buf = cbc;
        // In place, the first block of a slice needs the last ciphertext block of the slice before
        // it, which another thread may be overwriting with plaintext.
        ASSERT_EQ(qelStsNoErr, cpModeDecryptCBC(&team, buf.data(), buf.data(), len, iv.data()));
        EXPECT_EQ(plain, buf) << n << " in place";

        // CFB is run over a team for decryption only: there the ciphertext for each register is
        // already known, while encryption has to wait for the previous segment.
        for (int seg : {1, 8}) {
            buf = seg == 1 ? cfb1 : cfb8;
            ASSERT_EQ(qelStsNoErr, cpModeDecryptCFB(&team, buf.data(), buf.data(), len, seg, iv.data()));
            EXPECT_EQ(plain, buf) << n << " CFB segment " << seg;
        }

        Bytes c = ctr0;
        buf = plain;
        // Each slice needs its own starting counter, wrapped within 12 bits: with slices of 16
        // blocks the second starts at 0xfff + 16, that is 0x00f, with no carry into the prefix.
        cpModeCTR(&team, buf.data(), buf.data(), len, c.data(), 12);
        EXPECT_EQ(ctr, buf) << n;
        EXPECT_EQ(ctrEnd, c) << n;
    }
}

TEST(CipherModes, SixteenByteBlocksWithoutKernelsMatchTheAesExports)
{
    AesKey k(pattern(32, 8));
    cpBlockCipher plainAes = cpAesCipher(cpAesCtxAt((const void*)k.ctx));
    // With both kernels removed from this local copy, the drivers have to work through the block
    // functions; the exports called below give the expected results.
    plainAes.encryptCtr = nullptr;
    plainAes.decryptCbc = nullptr;
    const Bytes iv = pattern(16, 9);
    /* The low 64 bits two blocks below 2^64: the carry into the upper half on the way. */
    const Bytes ctr0 = fromHex("00000000000000fefffffffffffffffe");
    for (int n : {1, 4}) {
        LibraryThreads threads(n);
        // One short run, and one of 1605 bytes whose last 5 bytes go through CTR only, since CBC
        // takes the 1600 bytes of whole blocks.
        for (int len : {16 * 3, 16 * 100 + 5}) {
            const Bytes plain = pattern(len, len);
            const int whole = len / 16 * 16;
            Bytes cbc(whole), expect(whole), out(whole);
            ASSERT_EQ(qelStsNoErr, qelsAESEncryptCBC(plain.data(), cbc.data(), whole, k.ctx, iv.data()));
            ASSERT_EQ(qelStsNoErr, qelsAESDecryptCBC(cbc.data(), expect.data(), whole, k.ctx, iv.data()));
            out = cbc;
            ASSERT_EQ(qelStsNoErr, cpModeDecryptCBC(&plainAes, out.data(), out.data(), whole, iv.data()));
            EXPECT_EQ(expect, out) << n << " threads, " << len;

            Bytes c1 = ctr0, c2 = ctr0, ctrExpect(len), ctrOut(len);
            // Both lengths reach the third block, where the low half wraps to zero and the byte
            // 0xfe above it becomes 0xff. That byte lies inside the 96-bit field, so the carry
            // must arrive there.
            ASSERT_EQ(qelStsNoErr, qelsAESEncryptCTR(plain.data(), ctrExpect.data(), len, k.ctx, c1.data(), 96));
            cpModeCTR(&plainAes, plain.data(), ctrOut.data(), len, c2.data(), 96);
            EXPECT_EQ(ctrExpect, ctrOut) << n << " threads, " << len;
            EXPECT_EQ(c1, c2);
        }
    }
}
