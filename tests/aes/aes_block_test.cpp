/* The block functions and the key schedule behind them. */
#include <cstring>
#include <set>
#include "aes_fixture.h"
#include "cipher/aes_block.h"
#include "cipher/aes_context.h"
#include "cipher/aes_key_schedule.h"

using namespace aestest;

namespace {

const cpAesCtx* record(const AesKey& k) { return cpAesCtxAt((const void*)k.ctx); }

/* One block decrypted through the context, as the modes call its block function. */
void decryptBlock(const cpAesCtx* ctx, const uint8_t* pIn, uint8_t* pOut)
{
    ctx->decryptBlock(pIn, pOut, ctx->rounds, cpAesDecryptKeys(ctx), cpAesBlocks.decryptTable);
}

struct Fips197Example {
    const char* key;
    const char* ciphertext;
};
/* FIPS-197 Appendix C: plaintext 00112233...ff under the keys 000102... */
const Fips197Example kAppendixC[] = {
    {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {"000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
    {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "8ea2b7ca516745bfeafc49904b496089"},
};

}  // namespace

TEST(AesBlock, Fips197CipherExamplesThroughTheContext)
{
    const Bytes plain = fromHex("00112233445566778899aabbccddeeff");
    for (const auto& ex : kAppendixC) {
        AesKey k(fromHex(ex.key));
        const cpAesCtx* ctx = record(k);
        uint8_t out[16], back[16];
        cpAesEncryptBlock(ctx, plain.data(), out);
        EXPECT_EQ(ex.ciphertext, toHex(out, 16)) << ex.key;
        decryptBlock(ctx, out, back);
        EXPECT_EQ(toHex(plain), toHex(back, 16)) << ex.key;
    }
}

TEST(AesBlock, InPlaceAndUnalignedBuffersGiveTheSameBlock)
{
    AesKey k(fromHex(kAppendixC[2].key));
    const cpAesCtx* ctx = record(k);
    alignas(16) uint8_t buf[64];
    const Bytes plain = fromHex("00112233445566778899aabbccddeeff");
    for (int dir = 0; dir < 2; dir++) {
        const cpAesBlockFn fn = dir ? ctx->decryptBlock : ctx->encryptBlock;
        const uint32_t* keys = dir ? cpAesDecryptKeys(ctx) : ctx->encRoundKeys;
        const void* table = dir ? cpAesBlocks.decryptTable : cpAesBlocks.encryptTable;
        uint8_t expect[16];
        fn(plain.data(), expect, ctx->rounds, keys, table);
        memcpy(buf + 1, plain.data(), 16);
        fn(buf + 1, buf + 1, ctx->rounds, keys, table); /* in place, odd address */
        EXPECT_EQ(toHex(expect, 16), toHex(buf + 1, 16));
        memcpy(buf + 3, plain.data(), 16);
        fn(buf + 3, buf + 37, ctx->rounds, keys, table); /* both odd, apart */
        EXPECT_EQ(toHex(expect, 16), toHex(buf + 37, 16));
    }
}

TEST(AesBlock, ZeroStateBytesUnderTheZeroKey)
{
    /* An all-zero state meets the inversion's zero case in every byte of the first round. */
    const struct {
        int keyLen;
        const char* ciphertext;
    } cases[] = {{16, "66e94bd4ef8a2c3b884cfa59ca342b2e"},
                 {24, "aae06992acbf52a3e8f4a96ec9300bd7"},
                 {32, "dc95c078a2408989ad48a21492842087"}};
    for (const auto& c : cases) {
        AesKey k(Bytes(c.keyLen, 0));
        uint8_t block[16] = {0};
        cpAesEncryptBlock(record(k), block, block);
        EXPECT_EQ(c.ciphertext, toHex(block, 16));
        decryptBlock(record(k), block, block);
        EXPECT_EQ(std::string(32, '0'), toHex(block, 16));
    }
}

#if QEL_TEST_BUILD_SSSE3
TEST(AesBlock, BasisChangeIsAnAdditiveBijection)
{
    uint8_t in[16], out[16];
    memset(in, 0x02, 16);
    TransformNative2Composite(out, in);
    for (uint8_t b : Bytes(out, out + 16))
        EXPECT_EQ(0x2E, b);
    memset(in, 0x63, 16);
    TransformNative2Composite(in, in); /* in place */
    for (uint8_t b : Bytes(in, in + 16))
        EXPECT_EQ(0xC2, b);

    std::set<uint8_t> images;
    uint8_t t[256];
    for (int v = 0; v < 256; v += 16) {
        for (int i = 0; i < 16; i++)
            in[i] = (uint8_t)(v + i);
        TransformNative2Composite(t + v, in);
    }
    for (int v = 0; v < 256; v++)
        images.insert(t[v]);
    EXPECT_EQ(256u, images.size());
    for (int u = 0; u < 256; u++)
        for (int v = 0; v < 256; v++)
            ASSERT_EQ(t[u ^ v], t[u] ^ t[v]) << u << " " << v;
}
#endif

TEST(AesKeySchedule, Fips197ExpansionExamples)
{
    /* FIPS-197 Appendix A: the last expanded word of each example, in memory byte order. */
    const struct {
        const char* key;
        int nk, nr, words;
        const char* lastWord;
    } cases[] = {
        {"2b7e151628aed2a6abf7158809cf4f3c", 4, 10, 44, "b6630ca6"},
        {"8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b", 6, 12, 52, "01002202"},
        {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4", 8, 14, 60, "706c631e"},
    };
    for (const auto& c : cases) {
        uint32_t enc[64] = {0}, dec[64] = {0};
        ExpandRijndaelKey(fromHex(c.key).data(), c.nk, 4, c.nr, rij128nKeys[(c.nk - 4) / 2], enc, dec);
        EXPECT_EQ(c.lastWord, toHex((const uint8_t*)(enc + c.words - 1), 4)) << c.key;
        /* Round keys 0 and Nr are shared; the ones between are InvMixColumns images. */
        EXPECT_EQ(0, memcmp(enc, dec, 16));
        EXPECT_EQ(0, memcmp(enc + 4 * c.nr, dec + 4 * c.nr, 16));
        EXPECT_NE(0, memcmp(enc + 4, dec + 4, 16));
    }
}

namespace {

/* FIPS-197 rounds on a byte array (column-major state), for any round count. */
unsigned gfMul(unsigned a, unsigned b)
{
    unsigned p = 0;
    for (; b; b >>= 1, a = (a << 1) ^ ((a & 0x80) ? 0x11B : 0))
        if (b & 1)
            p ^= a;
    return p & 0xFF;
}

struct ReferenceAes {
    uint8_t sbox[256], inv[256];
    /* The S-box from its definition (FIPS-197 5.1.1): the inverse in GF(2^8), found by search,
     * then the affine map b ^ rotl(b,1) ^ rotl(b,2) ^ rotl(b,3) ^ rotl(b,4) ^ 0x63. */
    ReferenceAes()
    {
        auto rotl = [](unsigned b, int n) { return ((b << n) | (b >> (8 - n))) & 0xFF; };
        for (unsigned x = 0; x < 256; x++) {
            unsigned r = 0;
            for (unsigned y = 1; y < 256 && x; y++)
                if (gfMul(x, y) == 1)
                    r = y;
            sbox[x] = (uint8_t)(r ^ rotl(r, 1) ^ rotl(r, 2) ^ rotl(r, 3) ^ rotl(r, 4) ^ 0x63);
            inv[sbox[x]] = (uint8_t)x;
        }
    }
    static void mixColumns(uint8_t* s, const unsigned (&m)[4])
    {
        for (int c = 0; c < 4; c++) {
            uint8_t col[4];
            memcpy(col, s + 4 * c, 4);
            for (int r = 0; r < 4; r++)
                s[4 * c + r] = (uint8_t)(gfMul(m[0], col[r]) ^ gfMul(m[1], col[(r + 1) & 3]) ^
                                         gfMul(m[2], col[(r + 2) & 3]) ^ gfMul(m[3], col[(r + 3) & 3]));
        }
    }
    /* SubBytes with table t, then row r rotated left by r * dir columns. */
    static void subShift(uint8_t* s, const uint8_t* t, int dir)
    {
        uint8_t o[16];
        for (int c = 0; c < 4; c++)
            for (int r = 0; r < 4; r++)
                o[4 * c + r] = t[s[4 * ((c + dir * r + 4) & 3) + r]];
        memcpy(s, o, 16);
    }
    static void addKey(uint8_t* s, const uint8_t* k)
    {
        for (int i = 0; i < 16; i++)
            s[i] ^= k[i];
    }
    void encrypt(uint8_t* s, int rounds, const uint8_t* keys) const
    {
        addKey(s, keys);
        for (int r = 1; r <= rounds; r++) {
            subShift(s, sbox, 1);
            if (r < rounds)
                mixColumns(s, {2, 3, 1, 1});
            addKey(s, keys + 16 * r);
        }
    }
    /* The equivalent inverse cipher (the middle keys are taken as given), or with
     * `direct` the inverse cipher on the encryption round keys (FIPS-197 5.3). */
    void decrypt(uint8_t* s, int rounds, const uint8_t* keys, bool direct = false) const
    {
        addKey(s, keys + 16 * rounds);
        for (int r = rounds - 1; r >= 0; r--) {
            subShift(s, inv, -1);
            if (direct)
                addKey(s, keys + 16 * r);
            if (r > 0)
                mixColumns(s, {0x0E, 0x0B, 0x0D, 0x09});
            if (!direct)
                addKey(s, keys + 16 * r);
        }
    }
};

}  // namespace

TEST(AesKeySchedule, SubWordIsTheSboxInEveryBytePosition)
{
    static const ReferenceAes ref;
    const uint8_t* sbox = ref.sbox;
    ASSERT_EQ(0x63, sbox[0x00]);
    ASSERT_EQ(0xED, sbox[0x53]); /* FIPS-197 Figure 7 */

    for (unsigned x = 0; x < 256; x++) {
        /* x in one byte position, its neighbours in the others, so every lane sees every value */
        const uint32_t w = x | ((x + 1) & 0xFF) << 8 | ((x + 2) & 0xFF) << 16 | ((x + 3) & 0xFF) << 24;
        const uint32_t expect = (uint32_t)sbox[x] | (uint32_t)sbox[(x + 1) & 0xFF] << 8 |
                                (uint32_t)sbox[(x + 2) & 0xFF] << 16 | (uint32_t)sbox[(x + 3) & 0xFF] << 24;
        ASSERT_EQ(expect, SubWord_RIJ128(w)) << x;
    }
}

TEST(AesBlock, EveryRoundCountMatchesTheFips197Rounds)
{
    /* Round counts 1 to 14 under random round keys: the output after each number of rounds
     * equals the rounds of FIPS-197, in the one-block and the many-block forms, with every byte
     * value in every byte position of the input. Decryption takes the schedule the build's
     * block set names. */
    static const ReferenceAes ref;
    const int kBlocks = 256;
    Bytes in(16 * kBlocks);
    for (int i = 0; i < kBlocks; i++)
        for (int j = 0; j < 16; j++)
            in[16 * i + j] = (uint8_t)(i + 16 * j);
    for (int rounds = 1; rounds <= 14; rounds++) {
        const Bytes native = pattern(16 * (rounds + 1), (unsigned)rounds);
        alignas(16) uint32_t enc[4 * 15], dec[4 * 15];
        memcpy(enc, native.data(), native.size());
        memcpy(dec, native.data(), native.size());
        ConvertRoundKeys_RIJ128(enc, dec, rounds);
        const bool direct = cpAesBlocks.decryptWithEncKeys != 0;
        const uint32_t* decKeys = direct ? enc : dec;

        Bytes expectEnc = in, expectDec = in;
        for (int i = 0; i < kBlocks; i++) {
            ref.encrypt(&expectEnc[16 * i], rounds, native.data());
            ref.decrypt(&expectDec[16 * i], rounds, native.data(), direct);
        }
        Bytes one(in.size()), many(in.size());
        for (int i = 0; i < kBlocks; i++)
            cpAesBlocks.encrypt(&in[16 * i], &one[16 * i], rounds, enc, cpAesBlocks.encryptTable);
        SafeEncryptBlocks_RIJ128(in.data(), many.data(), kBlocks, rounds, enc);
        EXPECT_EQ(toHex(expectEnc.data(), expectEnc.size()), toHex(one.data(), one.size())) << rounds;
        EXPECT_EQ(toHex(expectEnc.data(), expectEnc.size()), toHex(many.data(), many.size())) << rounds;
        for (int i = 0; i < kBlocks; i++)
            cpAesBlocks.decrypt(&in[16 * i], &one[16 * i], rounds, decKeys, cpAesBlocks.decryptTable);
        SafeDecryptBlocks_RIJ128(in.data(), many.data(), kBlocks, rounds, decKeys);
        EXPECT_EQ(toHex(expectDec.data(), expectDec.size()), toHex(one.data(), one.size())) << rounds;
        EXPECT_EQ(toHex(expectDec.data(), expectDec.size()), toHex(many.data(), many.size())) << rounds;
    }
}
