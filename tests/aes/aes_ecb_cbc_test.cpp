/* ECB and CBC: published vectors, argument checks, chaining and the parallel split. */
#include <algorithm>
#include <cstring>
#include <functional>
#include <mutex>
#include <tuple>
#include "aes_fixture.h"
#include "cipher/aes_context.h"
#include "cipher/cipher_team.h"

using namespace aestest;

namespace {

// Runs ECB and CBC against known answers, then checks their argument errors, CBC chaining over
// split calls, and the division of blocks among threads. Known answers go through one helper that
// runs each case out of place and in place. The team tests fix how many threads a block count
// earns and which blocks each thread gets. The last test takes single-thread output as its
// reference and requires larger teams to reproduce it, so its ciphertexts are only as good as the
// vector tests before it.
typedef QelStatusCode (*EcbFn)(const uint8_t*, uint8_t*, int, const QelsAESSpec*);
typedef QelStatusCode (*CbcFn)(const uint8_t*, uint8_t*, int, const QelsAESSpec*, const uint8_t*);

const char* const kSp800_38aPlain =
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
// One row for each key length, 16, 24 and 32 bytes. Both ciphertexts cover the same four plaintext
// blocks, so a row serves encryption and, read backwards, decryption.
const struct {
    const char* key;
    const char* ecb;
    const char* cbc; /* IV 000102...0f */
} kSp800_38a[] = {
    {"2b7e151628aed2a6abf7158809cf4f3c",
     "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf"
     "43b1cd7f598ece23881b00e3ed0306887b0c785e27e8ad3f8223207104725dd4",
     "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
     "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
    {"8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
     "bd334f1d6e45f25ff712a214571fa5cc974104846d0ad3ad7734ecb3ecee4eef"
     "ef7afd2270e2e60adce0ba2face6444e9a4b41ba738d6c72fb16691603c18e0e",
     "4f021db243bc633d7178183a9fa071e8b4d9ada9ad7dedf4e5e738763f69145a"
     "571b242012fb7ae07fa9baac3df102e008b0e27988598881d920a9e64f5615cd"},
    {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
     "f3eed1bdb5d2a03c064b5a7e3db181f8591ccb10d410ed26dc5ba74a31362870"
     "b6ed21b99ca6f4f9f153e7b1beafed1d23304b7a39f9f3ff067d8d8f9e24ecc7",
     "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
     "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"},
};

/* Out of place and in place must both give `expect`. */
void expectBoth(const std::string& what, const Bytes& in, const std::string& expect,
                const std::function<QelStatusCode(const uint8_t*, uint8_t*, int)>& run)
{
    // The 0xEE fill makes blocks that the call did not write show up as a mismatch. A failed
    // ASSERT leaves only this helper, so the caller goes on with its next case.
    Bytes out(in.size(), 0xEE);
    ASSERT_EQ(qelStsNoErr, run(in.data(), out.data(), (int)in.size())) << what;
    EXPECT_EQ(expect, toHex(out)) << what;
    // The in-place run overwrites its input, so it works on a copy. CBC decryption is the delicate
    // case: each ciphertext block is needed again for the block after it and must be kept before
    // plaintext replaces it.
    Bytes inPlace = in;
    ASSERT_EQ(qelStsNoErr, run(inPlace.data(), inPlace.data(), (int)in.size())) << what;
    EXPECT_EQ(expect, toHex(inPlace)) << what << " in place";
}

/* Threads a parallel AES mode asks for under the context's team rule, for `units` units. */
int teamSize(const cpAesCtx* ctx, int units)
{
    // The cipher description is built anew on each call, so a change to the context's hwFlag
    // between two calls is seen.
    const cpBlockCipher c = cpAesCipher(ctx);
    return cpCipherTeamSize(&c, units);
}

}  // namespace

TEST(AesEcbCbc, Sp800_38aExamples)
{
    const Bytes plain = fromHex(kSp800_38aPlain);
    Bytes iv(16);
    for (int i = 0; i < 16; i++)
        iv[i] = (uint8_t)i;
    for (const auto& ex : kSp800_38a) {
        // The lambdas below hold k and iv by reference; they are used only within this pass of the
        // loop, while k is alive.
        AesKey k(fromHex(ex.key), 1);
        auto ecbE = [&](const uint8_t* s, uint8_t* d, int n) { return qelsAESEncryptECB(s, d, n, k.ctx); };
        auto ecbD = [&](const uint8_t* s, uint8_t* d, int n) { return qelsAESDecryptECB(s, d, n, k.ctx); };
        auto cbcE = [&](const uint8_t* s, uint8_t* d, int n) { return qelsAESEncryptCBC(s, d, n, k.ctx, iv.data()); };
        auto cbcD = [&](const uint8_t* s, uint8_t* d, int n) { return qelsAESDecryptCBC(s, d, n, k.ctx, iv.data()); };
        expectBoth(std::string("ECB enc ") + ex.key, plain, ex.ecb, ecbE);
        expectBoth(std::string("ECB dec ") + ex.key, fromHex(ex.ecb), kSp800_38aPlain, ecbD);
        expectBoth(std::string("CBC enc ") + ex.key, plain, ex.cbc, cbcE);
        expectBoth(std::string("CBC dec ") + ex.key, fromHex(ex.cbc), kSp800_38aPlain, cbcD);
    }
}

TEST(AesEcbCbc, AesavsFiles)
{
    for (const char* mode : {"ECB", "CBC"}) {
        for (const std::string& file : aesavsFiles(mode, mode)) {
            auto records = qeltest::readVectorFile(file);
            // A file that yields no records would otherwise pass without testing anything.
            ASSERT_FALSE(records.empty()) << file;
            for (const auto& r : records) {
                AesKey k(r.bytes("KEY"));
                const bool ecb = std::string(mode) == "ECB";
                // ECB records are not asked for an IV; the 16 zero bytes only give the variable a
                // value, and the ECB calls do not take it.
                const Bytes iv = ecb ? Bytes(16) : r.bytes("IV");
                // The record's section picks the direction, which also decides which of the two
                // text fields is the input and which the expected output.
                const bool encrypt = r.section == "ENCRYPT";
                const Bytes in = r.bytes(encrypt ? "PLAINTEXT" : "CIPHERTEXT");
                const std::string expect = toHex(r.bytes(encrypt ? "CIPHERTEXT" : "PLAINTEXT"));
                expectBoth(r.where(), in, expect, [&](const uint8_t* s, uint8_t* d, int n) {
                    if (ecb)
                        return (encrypt ? qelsAESEncryptECB : qelsAESDecryptECB)(s, d, n, k.ctx);
                    return (encrypt ? qelsAESEncryptCBC : qelsAESDecryptCBC)(s, d, n, k.ctx, iv.data());
                });
            }
        }
    }
}

TEST(AesEcbCbc, ArgumentChecksInOrderWithNothingWritten)
{
    AesKey k(pattern(16, 1));
    alignas(16) uint8_t junk[600] = {0};
    const QelsAESSpec* bad = (const QelsAESSpec*)junk;
    uint8_t src[32] = {0}, iv[16] = {0};
    uint8_t dst[32];
    memset(dst, 0xAA, sizeof dst);
    // Rows carry several errors at once to fix the order of checks: a null context comes first,
    // then a context that does not match, then the data pointers, then the length. A length of
    // zero or less gives the length error even when it is a multiple of 16, as -16 is; a positive
    // length that is not a multiple, such as 8 or 17, gives the underrun error.
    const struct {
        const uint8_t* src;
        uint8_t* dst;
        int len;
        const QelsAESSpec* ctx;
        const uint8_t* iv;
        QelStatusCode expect;
    } cases[] = {
        {nullptr, nullptr, 0, nullptr, nullptr, qelStsNullPtrErr},
        {nullptr, nullptr, 0, bad, nullptr, qelStsContextMatchErr},
        {nullptr, dst, 32, k.ctx, iv, qelStsNullPtrErr},
        {src, nullptr, 32, k.ctx, iv, qelStsNullPtrErr},
        {src, dst, 0, k.ctx, iv, qelStsLengthErr},
        {src, dst, -16, k.ctx, iv, qelStsLengthErr},
        {src, dst, 17, k.ctx, iv, qelStsUnderRunErr},
        {src, dst, 8, k.ctx, iv, qelStsUnderRunErr},
    };
    for (const auto& c : cases) {
        for (EcbFn fn : {qelsAESEncryptECB, qelsAESDecryptECB})
            EXPECT_EQ(c.expect, fn(c.src, c.dst, c.len, c.ctx)) << c.len;
        for (CbcFn fn : {qelsAESEncryptCBC, qelsAESDecryptCBC})
            EXPECT_EQ(c.expect, fn(c.src, c.dst, c.len, c.ctx, c.iv)) << c.len;
    }
    // The missing IV is tested apart from the table because only CBC takes one. It counts as a
    // pointer error, reported before a bad length.
    for (CbcFn fn : {qelsAESEncryptCBC, qelsAESDecryptCBC}) {
        EXPECT_EQ(qelStsNullPtrErr, fn(src, dst, 32, k.ctx, nullptr));
        EXPECT_EQ(qelStsNullPtrErr, fn(src, nullptr, 17, k.ctx, nullptr)) << "pointers before lengths";
    }
    for (uint8_t b : dst)
        ASSERT_EQ(0xAA, b);

    // A single block is the shortest length accepted, and it shows that the context used in the
    // refused calls is itself valid.
    uint8_t one[16];
    EXPECT_EQ(qelStsNoErr, qelsAESEncryptECB(src, one, 16, k.ctx));
}

TEST(AesEcbCbc, CbcLeavesTheIvAndChainsAcrossCalls)
{
    AesKey k(pattern(32, 2));
    const Bytes plain = pattern(160, 3);
    const Bytes iv0 = pattern(16, 4);
    Bytes iv = iv0, whole(160), parts(160);
    ASSERT_EQ(qelStsNoErr, qelsAESEncryptCBC(plain.data(), whole.data(), 160, k.ctx, iv.data()));
    EXPECT_EQ(iv0, iv);
    ASSERT_EQ(qelStsNoErr, qelsAESEncryptCBC(plain.data(), parts.data(), 48, k.ctx, iv.data()));
    // The IV for the second part is the last ciphertext block of the first: 48 bytes are three
    // blocks, and the third starts at byte 32. The caller must pass it on, since the calls leave
    // the IV buffer as it was.
    ASSERT_EQ(qelStsNoErr, qelsAESEncryptCBC(plain.data() + 48, parts.data() + 48, 112, k.ctx, parts.data() + 32));
    EXPECT_EQ(toHex(whole), toHex(parts));

    Bytes back(160);
    ASSERT_EQ(qelStsNoErr, qelsAESDecryptCBC(whole.data(), back.data(), 64, k.ctx, iv.data()));
    // Decryption also chains on ciphertext, so the IV comes from whole at byte 48, the last block
    // of the first 64 bytes, and not from the decrypted output.
    ASSERT_EQ(qelStsNoErr, qelsAESDecryptCBC(whole.data() + 64, back.data() + 64, 96, k.ctx, whole.data() + 48));
    EXPECT_EQ(iv0, iv);
    EXPECT_EQ(toHex(plain), toHex(back));
}

TEST(AesTeam, SizeFollowsBlocksAndThreadCount)
{
    AesKey k(pattern(16, 5));
    cpAesCtx* ctx = cpAesCtxAt((void*)k.ctx);
    LibraryThreads threads(4);
    // The expected sizes fit one thread for each full 32 blocks, at least one and at most the 4
    // allowed: 63 / 32 gives 1, 100 / 32 gives 3, and 1000 / 32 gives 31, capped to 4.
    const struct {
        int blocks, team;
    } cases[] = {{1, 1}, {63, 1}, {64, 2}, {100, 3}, {127, 3}, {128, 4}, {1000, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(c.team, teamSize(ctx, c.blocks)) << c.blocks;
    ctx->hwFlag = 1024; /* nothing in the library sets it; the rule still reads it */
    // With this flag value the step to two threads moves from 64 blocks up to 512.
    EXPECT_EQ(1, teamSize(ctx, 511));
    EXPECT_EQ(2, teamSize(ctx, 512));
    ctx->hwFlag = 0;
    qelcpSetNumThreads(1);
    // The thread limit wins over the amount of work, however large.
    EXPECT_EQ(1, teamSize(ctx, 100000));
}

TEST(AesTeam, SplitGivesTheRemainderToTheLastThread)
{
    LibraryThreads threads(4);
    struct Record {
        std::mutex lock;
        std::vector<std::tuple<int, int, int>> shares; /* thread, first, count */
        int team = 0;
    } rec;
    // The callbacks capture nothing and reach the record through the job pointer that cpRunTeam
    // hands back to them.
    auto prepare = [](void* job, int teamSize, int) { ((Record*)job)->team = teamSize; };
    auto work = [](void* job, int first, int count, int thread) {
        Record* r = (Record*)job;
        // The shares are reported from several threads, and emplace_back on one vector needs the
        // lock.
        std::lock_guard<std::mutex> g(r->lock);
        r->shares.emplace_back(thread, first, count);
    };
    cpRunTeam(3, 100, &rec, prepare, work);
    // Threads may finish in any order; sorting puts the shares in thread order, as the thread
    // number is the first item of the tuple.
    std::sort(rec.shares.begin(), rec.shares.end());
    EXPECT_EQ(3, rec.team);
    ASSERT_EQ(3u, rec.shares.size());
    // 100 / 3 gives 33 blocks each with 1 left over, so the last thread takes 34, blocks 66 to 99.
    EXPECT_EQ(std::make_tuple(0, 0, 33), rec.shares[0]);
    EXPECT_EQ(std::make_tuple(1, 33, 33), rec.shares[1]);
    EXPECT_EQ(std::make_tuple(2, 66, 34), rec.shares[2]);
}

TEST(AesEcbCbc, ParallelOutputEqualsSerialInPlace)
{
    AesKey k(pattern(16, 6));
    const Bytes iv = pattern(16, 7);
    // The counts lie around the 64-block step to two threads and include uneven splits: with 4
    // threads, 100 blocks make shares of 33, 33 and 34, and 130 blocks make 32, 32, 32 and 34.
    for (int blocks : {31, 32, 63, 64, 100, 130, 1024}) {
        const int len = 16 * blocks;
        const Bytes plain = pattern(len, blocks);
        Bytes ecb(len), ecbBack(len), cbc(len), cbcBack(len);
        {
            // The inner block ends this one-thread setting before the loop below asks for its own
            // thread counts.
            LibraryThreads serial(1);
            qelsAESEncryptECB(plain.data(), ecb.data(), len, k.ctx);
            qelsAESDecryptECB(ecb.data(), ecbBack.data(), len, k.ctx);
            qelsAESEncryptCBC(plain.data(), cbc.data(), len, k.ctx, iv.data());
            qelsAESDecryptCBC(cbc.data(), cbcBack.data(), len, k.ctx, iv.data());
            // The serial results must round-trip before they serve as the reference for the teams.
            ASSERT_EQ(plain, ecbBack);
            ASSERT_EQ(plain, cbcBack);
        }
        for (int n : {1, 4, 16}) {
            LibraryThreads team(n);
            // CBC encryption is absent from this loop. Each of its blocks needs the ciphertext of
            // the one before, so it cannot be split the way the other three operations can.
            Bytes buf = plain;
            ASSERT_EQ(qelStsNoErr, qelsAESEncryptECB(buf.data(), buf.data(), len, k.ctx));
            EXPECT_EQ(ecb, buf) << blocks << " blocks, " << n << " threads";
            ASSERT_EQ(qelStsNoErr, qelsAESDecryptECB(buf.data(), buf.data(), len, k.ctx));
            EXPECT_EQ(plain, buf) << blocks << " blocks, " << n << " threads";
            buf = cbc;
            // The hardest case for a split: the first block of a share needs the last ciphertext
            // block of the share before, which another thread may already have overwritten. With
            // shares of 33 blocks, the second thread starts at block 33 and needs ciphertext block
            // 32 as it was before the call.
            ASSERT_EQ(qelStsNoErr, qelsAESDecryptCBC(buf.data(), buf.data(), len, k.ctx, iv.data()));
            EXPECT_EQ(plain, buf) << blocks << " blocks, " << n << " threads, CBC in place";
            Bytes out(len);
            // Out of place the ciphertext stays intact, so a failure above without one here points
            // to the handling of share boundaries in place.
            ASSERT_EQ(qelStsNoErr, qelsAESDecryptCBC(cbc.data(), out.data(), len, k.ctx, iv.data()));
            EXPECT_EQ(plain, out) << blocks << " blocks, " << n << " threads, CBC";
        }
    }
}
