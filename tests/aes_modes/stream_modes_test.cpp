/* The shared feedback and counter modes with an 8-byte block, as triple DES will use them. */
#include <cstring>
#include "aes_fixture.h"
#include "cipher/cipher_modes.h"

using namespace aestest;

namespace {

/* A keyed permutation of 8 bytes, enough to tell the register contents apart. */
void toyEncrypt(const void* pKey, const uint8_t* in, uint8_t* out)
{
    const uint8_t* key = (const uint8_t*)pKey;
    uint8_t t[8];
    for (int i = 0; i < 8; i++)
        t[i] = (uint8_t)((in[(i + 1) % 8] ^ key[i]) * 5 + i);
    memcpy(out, t, 8);
}

const uint8_t kToyKey[8] = {1, 2, 3, 4, 5, 6, 7, 8};

void toyBlock(const uint8_t* in, uint8_t* out, int, const void* pKey) { toyEncrypt(pKey, in, out); }
void toyBlocks(const uint8_t* in, uint8_t* out, int blocks, int, const void* pKey)
{
    for (int b = 0; b < blocks; b++)
        toyEncrypt(pKey, in + 8 * b, out + 8 * b);
}

cpBlockCipher toyCipher()
{
    cpBlockCipher c = {};
    c.blockSize = 8;
    c.encKeys = kToyKey;
    c.encryptBlock = toyBlock;
    c.encryptBlocks = toyBlocks;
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
    cpEncryptCFB(&kToy, plain.data(), cfb.data(), (int)plain.size(), 8, reg.data());
    Bytes ks(8), prev = iv;
    for (size_t j = 0; j < plain.size(); j += 8) {
        toyEncrypt(kToyKey, prev.data(), ks.data());
        for (int i = 0; i < 8; i++)
            ASSERT_EQ(plain[j + i] ^ ks[i], cfb[j + i]) << j;
        prev.assign(cfb.begin() + j, cfb.begin() + j + 8);
    }
    EXPECT_EQ(prev, reg) << "the register ends on the last ciphertext block";

    reg = iv;
    cpProcessOFB(&kToy, plain.data(), ofb.data(), (int)plain.size(), 8, reg.data());
    prev = iv;
    for (size_t j = 0; j < plain.size(); j += 8) {
        toyEncrypt(kToyKey, prev.data(), prev.data());
        for (int i = 0; i < 8; i++)
            ASSERT_EQ(plain[j + i] ^ prev[i], ofb[j + i]) << j;
    }
    EXPECT_EQ(prev, reg);

    /* Segments smaller than the block: decryption restores the plaintext, also in place. */
    for (int seg : {1, 3, 5, 8}) {
        const int len = seg * 9;
        Bytes enc(len), back(len);
        reg = iv;
        cpEncryptCFB(&kToy, plain.data(), enc.data(), len, seg, reg.data());
        reg = iv;
        cpDecryptCFB(&kToy, enc.data(), back.data(), len, seg, reg.data());
        EXPECT_EQ(Bytes(plain.begin(), plain.begin() + len), back) << seg;
        reg = iv;
        cpDecryptCFB(&kToy, enc.data(), enc.data(), len, seg, reg.data());
        EXPECT_EQ(back, enc) << seg << " in place";
    }
}

TEST(StreamModes, EightByteCounterKeepsItsPrefix)
{
    const Bytes plain = pattern(8 * 3 + 5, 3);
    Bytes ctr = fromHex("a5a5a5a5a5a5affe"), out(plain.size());
    cpModeCTR(&kToy, plain.data(), out.data(), (int)plain.size(), ctr.data(), 12);
    const char* counters[] = {"a5a5a5a5a5a5affe", "a5a5a5a5a5a5afff", "a5a5a5a5a5a5a000", "a5a5a5a5a5a5a001"};
    for (int b = 0; b < 4; b++) {
        uint8_t ks[8];
        toyEncrypt(kToyKey, fromHex(counters[b]).data(), ks);
        for (int i = 0; i < 8 && 8 * b + i < (int)plain.size(); i++)
            ASSERT_EQ(plain[8 * b + i] ^ ks[i], out[8 * b + i]) << b;
    }
    EXPECT_EQ("a5a5a5a5a5a5a002", toHex(ctr));
}
