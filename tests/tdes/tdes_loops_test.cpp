/* The triple-DES loops that the ECB and CBC exports run on each thread's share, called directly:
 * the three-key CAVP messages through them, their agreement with the exports at any alignment
 * and in place, and the chaining value they leave. */
#include <cstring>
#include <string>
#include "cipher/des.h"
#include "tdes_fixture.h"

using namespace tdestest;

namespace {

/* The round-key arrays of each direction in the order applied. */
struct Stages {
    // Encryption is E with k1, D with k2, E with k3. The pointers lead into the buffers of the
    // TdesKeys, which must therefore outlive the Stages.
    const cpDesRoundKey* enc[3];
    // The inverse takes the stages last first and turns each one round: D with k3, E with k2, D
    // with k1.
    const cpDesRoundKey* dec[3];
};

Stages stagesOf(const TdesKeys& k)
{
    // The contexts start 1, 2 and 7 bytes into their buffers, so the aligned record need not begin
    // at ctx itself; cpDesCtxAt finds it.
    const cpDesCtx* c1 = cpDesCtxAt((const void*)k.k1.ctx);
    const cpDesCtx* c2 = cpDesCtxAt((const void*)k.k2.ctx);
    const cpDesCtx* c3 = cpDesCtxAt((const void*)k.k3.ctx);
    return {{c1->encKeys, c2->decKeys, c3->encKeys}, {c3->decKeys, c2->encKeys, c1->decKeys}};
}

// Expands to the last four arguments of a loop call. s is evaluated three times, so pass a plain
// variable.
#define ENC(s) (s).enc[0], (s).enc[1], (s).enc[2], &DESspbox
#define DEC(s) (s).dec[0], (s).dec[1], (s).dec[2], &DESspbox

}  // namespace

TEST(TdesLoops, ThreeKeyMessagesOfThePublishedTests)
{
    int records = 0;
    for (const char* mode : {"ECB", "CBC"}) {
        const std::string file = std::string("ciphers/3DES/") + mode + "/T" + mode + "MMT3.rsp";
        for (const auto& r : qeltest::readVectorFile(file)) {
            const TdesKeys keys(r.bytes("KEY1"), r.bytes("KEY2"), r.bytes("KEY3"));
            const Stages s = stagesOf(keys);
            // The record picks the loop, not the file name: one with an IV is run as CBC, one
            // without as ECB.
            const bool enc = r.section == "ENCRYPT", cbc = r.has("IV");
            const Bytes plain = r.bytes("PLAINTEXT"), cipher = r.bytes("CIPHERTEXT");
            const Bytes& in = enc ? plain : cipher;
            const int blocks = (int)in.size() / 8;
            Bytes out(in.size());
            if (!cbc) {
                if (enc)
                    ECB_TDES(in.data(), out.data(), blocks, ENC(s));
                else
                    ECB_TDES(in.data(), out.data(), blocks, DEC(s));
            } else if (enc) {
                const Bytes iv = r.bytes("IV");
                EncryptCBC_TDES(in.data(), out.data(), blocks, iv.data(), ENC(s));
            } else {
                // A copy that may change, since decryption writes its chaining value back.
                Bytes chain = r.bytes("IV");
                DecryptCBC_TDES(in.data(), out.data(), blocks, chain.data(), DEC(s));
                EXPECT_EQ(Bytes(cipher.end() - 8, cipher.end()), chain) << "left at the last ciphertext block, "
                                                                       << r.where();
            }
            ASSERT_EQ(toHex(enc ? cipher : plain), toHex(out)) << r.where();
            records++;
        }
    }
    // Keeps the test from passing on files that gave few or no records; the count runs over both
    // modes.
    EXPECT_GE(records, 40);
}

TEST(TdesLoops, AgreeWithTheExportsAtAnyAlignmentAndInPlace)
{
    const TdesKeys keys(fromHex("0123456789abcdef"), fromHex("23456789abcdef01"), fromHex("456789abcdef0123"));
    const Stages s = stagesOf(keys);
    const Bytes iv = fromHex("1234567890abcdef");
    // The split decryption below halves these counts: 33 blocks go as 16 and 17, 1 block as 0 and
    // 1, so a call with no blocks is covered too.
    for (int blocks : {1, 2, 3, 8, 33}) {
        const int len = 8 * blocks;
        const Bytes plain = pattern((size_t)len, (unsigned)blocks);
        Bytes ecb(len), cbc(len);
        ASSERT_EQ(qelStsNoErr, qelsTDESEncryptECB(plain.data(), ecb.data(), len, keys.k1.ctx, keys.k2.ctx,
                                                  keys.k3.ctx, 2));
        ASSERT_EQ(qelStsNoErr, qelsTDESEncryptCBC(plain.data(), cbc.data(), len, keys.k1.ctx, keys.k2.ctx,
                                                  keys.k3.ctx, iv.data(), 2));
        for (size_t misalign : {0, 1, 5}) {
            const std::string what = std::to_string(blocks) + " blocks, " + std::to_string(misalign) + " bytes off";
            std::vector<uint8_t> src(misalign + len), dst(misalign + len);
            uint8_t* const in = src.data() + misalign;
            uint8_t* const out = dst.data() + misalign;

            memcpy(in, plain.data(), len);
            ECB_TDES(in, out, blocks, ENC(s));
            EXPECT_EQ(ecb, Bytes(out, out + len)) << what;
            // out still holds the ciphertext of the call above, so decrypting it onto itself must
            // give plain back.
            ECB_TDES(out, out, blocks, DEC(s));
            EXPECT_EQ(plain, Bytes(out, out + len)) << what << ", in place";

            Bytes ivCopy = iv;
            EncryptCBC_TDES(in, out, blocks, ivCopy.data(), ENC(s));
            EXPECT_EQ(cbc, Bytes(out, out + len)) << what;
            // Turns in into the ciphertext that the split decryption below reads. If the first
            // call had changed ivCopy, this result would differ from cbc.
            EncryptCBC_TDES(in, in, blocks, ivCopy.data(), ENC(s));
            EXPECT_EQ(cbc, Bytes(in, in + len)) << what << ", in place";
            EXPECT_EQ(iv, ivCopy) << "the IV is not written";

            /* In place, in two calls: the chaining value the first leaves starts the second. */
            Bytes chain = iv;
            const int first = blocks / 2;
            DecryptCBC_TDES(in, in, first, chain.data(), DEC(s));
            // The first call has already overwritten the ciphertext block before this position
            // with plaintext, so the loop can get it from chain only. With blocks = 1 the first
            // call has no work and chain must still be the IV.
            DecryptCBC_TDES(in + 8 * first, in + 8 * first, blocks - first, chain.data(), DEC(s));
            EXPECT_EQ(plain, Bytes(in, in + len)) << what << ", in place";
            EXPECT_EQ(Bytes(cbc.end() - 8, cbc.end()), chain) << what;
        }
    }
}
