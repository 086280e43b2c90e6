/* Creation, re-keying and packing of the key context. */
#include <cstring>
#include "aes_fixture.h"
#include "cipher/aes_block.h"
#include "cipher/aes_context.h"
#include "cipher/aes_key_schedule.h"

using namespace aestest;

namespace {

// Takes a key context through creation, re-keying, packing to bytes and unpacking, and checks
// which inputs each step refuses. The caller supplies a raw buffer at whatever address it has, and
// the record sits at the next 16-byte boundary inside it, so several tests place the context at an
// odd offset and look for the record at the aligned address. Filling a buffer with a known byte
// before a call makes stray writes and skipped fields visible. An unpacked image is compared with
// its source both as bytes and by the ciphertext it gives.
const int kRecord = (int)sizeof(cpAesCtx);

int contextSize()
{
    int size = 0;
    // EXPECT and not ASSERT: the ASSERT macros return without a value, which does not compile in a
    // function that returns int.
    EXPECT_EQ(qelStsNoErr, qelsAESGetSize(&size));
    return size;
}

/* A 16-byte aligned buffer with room to misalign it. */
struct Aligned {
    alignas(16) uint8_t bytes[1024];
};

}  // namespace

TEST(AesContext, GetSize)
{
    EXPECT_EQ(qelStsNullPtrErr, qelsAESGetSize(nullptr));
    // The 15 spare bytes cover the worst alignment: an address one past a 16-byte boundary moves
    // up by 15 before the record starts.
    EXPECT_EQ(kRecord + 15, contextSize());
#if defined(__i386__)
    EXPECT_EQ(552, kRecord);
    EXPECT_EQ(567, contextSize());
#endif
}

TEST(AesContext, InitRefusesBadArgumentsWithoutWriting)
{
    Aligned a;
    memset(a.bytes, 0xAA, sizeof a.bytes);
    QelsAESSpec* ctx = (QelsAESSpec*)a.bytes;
    const uint8_t key[32] = {1};
    // The first row has a null context and a bad length together, so it also fixes that the null
    // pointer is reported first. A negative size must count as too small, not wrap to a huge
    // unsigned value.
    const struct {
        QelsAESSpec* ctx;
        int keyLen, ctxSize;
        QelStatusCode expect;
    } cases[] = {
        {nullptr, 15, 1024, qelStsNullPtrErr},
        {ctx, 15, 1024, qelStsLengthErr},
        {ctx, 17, 1024, qelStsLengthErr},
        {ctx, 0, 1024, qelStsLengthErr},
        {ctx, -16, 1024, qelStsLengthErr},
        {ctx, 16, kRecord - 1, qelStsMemAllocErr},
        {(QelsAESSpec*)(a.bytes + 1), 16, kRecord, qelStsMemAllocErr}, /* aligns up by 15 */
        {ctx, 16, -1, qelStsMemAllocErr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expect, qelsAESInit(key, c.keyLen, c.ctx, c.ctxSize)) << c.keyLen << " " << c.ctxSize;
        for (uint8_t b : a.bytes)
            ASSERT_EQ(0xAA, b);
    }
    // At an aligned address the bare record size is enough, one byte more than the size refused
    // above.
    EXPECT_EQ(qelStsNoErr, qelsAESInit(key, 16, ctx, kRecord));
    // The size from qelsAESGetSize must do at each of the 16 possible alignments. Offset 0 needs
    // no skip, offset 1 skips 15 bytes and offset 15 skips 1.
    for (int offset = 0; offset < 16; offset++)
        EXPECT_EQ(qelStsNoErr, qelsAESInit(key, 32, (QelsAESSpec*)(a.bytes + offset), contextSize())) << offset;
}

TEST(AesContext, NullKeyIsTheZeroKey)
{
    for (int keyLen : {16, 24, 32}) {
        Aligned a, b;
        // The two buffers start with different fills, so a byte of the record that init left
        // unwritten would differ in the comparison below, even with equal keys.
        memset(a.bytes, 0x55, sizeof a.bytes);
        memset(b.bytes, 0x66, sizeof b.bytes);
        ASSERT_EQ(qelStsNoErr, qelsAESInit(nullptr, keyLen, (QelsAESSpec*)a.bytes, kRecord));
        ASSERT_EQ(qelStsNoErr, qelsAESInit(Bytes(keyLen, 0).data(), keyLen, (QelsAESSpec*)b.bytes, kRecord));
        EXPECT_EQ(0, memcmp(a.bytes, b.bytes, kRecord)) << keyLen;
    }
}

TEST(AesContext, FieldsAfterInit)
{
    // A 24-byte key gives 6 key words and 12 rounds. It needs 13 round keys, or 52 words, but
    // expansion in steps of 6 words ends at 54, which is where words 52 and 53 come from.
    const Bytes key = pattern(24, 7);
    Aligned a;
    memset(a.bytes, 0xAA, sizeof a.bytes);
    ASSERT_EQ(qelStsNoErr, qelsAESInit(key.data(), 24, (QelsAESSpec*)a.bytes, kRecord));
    const cpAesCtx* ctx = (const cpAesCtx*)a.bytes;
    EXPECT_EQ(0x2052494Au, ctx->id);
    EXPECT_EQ(6, ctx->keyWords);
    EXPECT_EQ(4, ctx->blockWords);
    EXPECT_EQ(12, ctx->rounds);
    EXPECT_EQ(0u, ctx->hwFlag);
    EXPECT_EQ(1u, ctx->initDone);
    EXPECT_EQ(0u, ctx->reserved1);
    EXPECT_EQ(0u, ctx->reserved2);
#if QEL_TEST_BUILD_SSE2
    EXPECT_EQ((cpAesBlockFn)Safe2Encrypt_RIJ128, ctx->encryptBlock);
    EXPECT_EQ((cpAesBlockFn)Safe2Decrypt_RIJ128, ctx->decryptBlock);
#else
    EXPECT_EQ((cpAesBlockFn)SafeEncrypt_RIJ128, ctx->encryptBlock);
    EXPECT_EQ((cpAesBlockFn)SafeDecrypt_RIJ128, ctx->decryptBlock);
#endif

    /* Round keys 0 to 12 are converted; the two extra words stay native; the rest is zero. */
    uint32_t enc[64] = {0}, dec[64] = {0};
    ExpandRijndaelKey(key.data(), 6, 4, 12, 54, enc, dec);
#if QEL_TEST_BUILD_SSE2
    /* Each encryption round key transposed (its byte 4r + c is byte 4c + r of the FIPS-197
     * round key); the decryption schedule as the expansion wrote it. */
    for (int round : {0, 5, 12})
        for (int b = 0; b < 16; b++)
            EXPECT_EQ(((const uint8_t*)enc)[16 * round + 4 * (b % 4) + b / 4],
                      ((const uint8_t*)ctx->encRoundKeys)[16 * round + b]) << round << " " << b;
    // 52 words are round keys 0 to 12. The comparison stops there because the two extra words have
    // their own check below.
    EXPECT_EQ(0, memcmp(dec, ctx->decRoundKeys, 4 * 52));
#else
    uint8_t converted[16];
    // Round key 5 stands for the middle ones, where the two schedules differ; it starts at word 4
    // * 5 = 20.
    TransformNative2Composite(converted, (const uint8_t*)(enc + 4 * 5));
    EXPECT_EQ(0, memcmp(converted, ctx->encRoundKeys + 4 * 5, 16));
    TransformNative2Composite(converted, (const uint8_t*)(dec + 4 * 5));
    EXPECT_EQ(0, memcmp(converted, ctx->decRoundKeys + 4 * 5, 16));
#endif
    // Both schedules are compared with enc here: the extra words belong to no round key, and the
    // decryption schedule holds the same two values.
    for (int i : {52, 53}) {
        EXPECT_EQ(enc[i], ctx->encRoundKeys[i]) << i;
        EXPECT_EQ(enc[i], ctx->decRoundKeys[i]) << i;
    }
    // The buffer was filled with 0xAA, so zeros here mean that init cleared the tail of both
    // schedules itself.
    for (int i = 54; i < 64; i++) {
        EXPECT_EQ(0u, ctx->encRoundKeys[i]) << i;
        EXPECT_EQ(0u, ctx->decRoundKeys[i]) << i;
    }
}

TEST(AesContext, SetKeyRebuildsTheRecord)
{
    Aligned a, b;
    memset(a.bytes, 0, sizeof a.bytes);
    EXPECT_EQ(qelStsNullPtrErr, qelsAESSetKey(nullptr, 16, nullptr));
    // The key and length would be accepted, but zeroed memory holds no valid id. Re-keying
    // therefore needs a context that init has already set up.
    EXPECT_EQ(qelStsContextMatchErr, qelsAESSetKey(nullptr, 16, (QelsAESSpec*)(a.bytes + 1)));
    ASSERT_EQ(qelStsNoErr, qelsAESInit(pattern(16, 1).data(), 16, (QelsAESSpec*)(a.bytes + 1), contextSize()));
    EXPECT_EQ(qelStsLengthErr, qelsAESSetKey(nullptr, 20, (QelsAESSpec*)(a.bytes + 1)));

    const Bytes key2 = pattern(32, 2);
    ASSERT_EQ(qelStsNoErr, qelsAESSetKey(key2.data(), 32, (QelsAESSpec*)(a.bytes + 1)));
    ASSERT_EQ(qelStsNoErr, qelsAESInit(key2.data(), 32, (QelsAESSpec*)b.bytes, kRecord));
    // The context at offset 1 has its record at offset 16. Going from a 16-byte to a 32-byte key
    // must leave the same bytes as a fresh init, with nothing of the old key behind.
    EXPECT_EQ(0, memcmp(a.bytes + 16, b.bytes, kRecord));
}

TEST(AesContext, PackChecksAndWritesTheRecordOnly)
{
    AesKey k(pattern(16, 3), 5);
    uint8_t image[1024];
    memset(image, 0xAA, sizeof image);
    const int size = contextSize();
    EXPECT_EQ(qelStsNullPtrErr, qelsAESPack(nullptr, image, size));
    EXPECT_EQ(qelStsNullPtrErr, qelsAESPack(k.ctx, nullptr, size));
    // The image must have the full size from qelsAESGetSize. One byte less is refused although the
    // record alone would still fit.
    EXPECT_EQ(qelStsLengthErr, qelsAESPack(k.ctx, image, size - 1));
    Aligned junk;
    memset(junk.bytes, 0, sizeof junk.bytes);
    EXPECT_EQ(qelStsContextMatchErr, qelsAESPack((QelsAESSpec*)junk.bytes, image, size));
    for (uint8_t b : image)
        ASSERT_EQ(0xAA, b);

    ASSERT_EQ(qelStsNoErr, qelsAESPack(k.ctx, image, size));
    EXPECT_EQ(0, memcmp(image, cpAesCtxAt((const void*)k.ctx), kRecord));
    // The record goes to the start of the image without an alignment gap, so the 15 bytes after it
    // keep their fill.
    for (int i = kRecord; i < size; i++)
        EXPECT_EQ(0xAA, image[i]) << i;
}

TEST(AesContext, UnpackedImageEncryptsLikeItsSource)
{
    AesKey k(pattern(24, 4), 3);
    const int size = contextSize();
    std::vector<uint8_t> image(size);
    ASSERT_EQ(qelStsNoErr, qelsAESPack(k.ctx, image.data(), size));

    EXPECT_EQ(qelStsNullPtrErr, qelsAESUnpack(image.data(), nullptr, size));
    Aligned other;
    // Offset 9 puts the new record at offset 16, so the image is unpacked to an address that has
    // to be aligned up.
    QelsAESSpec* ctx2 = (QelsAESSpec*)(other.bytes + 9);
    EXPECT_EQ(qelStsNullPtrErr, qelsAESUnpack(nullptr, ctx2, size));
    // Here too the size is held to the full context size: the record needs only 7 bytes of skip
    // from offset 9, yet size - 1 is refused.
    EXPECT_EQ(qelStsLengthErr, qelsAESUnpack(image.data(), ctx2, size - 1));
    ASSERT_EQ(qelStsNoErr, qelsAESUnpack(image.data(), ctx2, size));
    EXPECT_EQ(0, memcmp(image.data(), cpAesCtxAt((const void*)ctx2), kRecord)) << "a genuine image round-trips";

    const Bytes plain = pattern(64, 5);
    uint8_t c1[64], c2[64];
    ASSERT_EQ(qelStsNoErr, qelsAESEncryptECB(plain.data(), c1, 64, k.ctx));
    ASSERT_EQ(qelStsNoErr, qelsAESEncryptECB(plain.data(), c2, 64, ctx2));
    EXPECT_EQ(toHex(c1, 64), toHex(c2, 64));
}

TEST(AesContext, UnpackTakesForeignImagesButNotForeignCodeOrRoundCounts)
{
    AesKey k(pattern(16, 6));
    const int size = contextSize();
    std::vector<uint8_t> image(size);
    ASSERT_EQ(qelStsNoErr, qelsAESPack(k.ctx, image.data(), size));

    /* Forged block-function addresses are replaced by this build's own. */
    memset(image.data() + offsetof(cpAesCtx, encryptBlock), 0x5A, 2 * sizeof(cpAesBlockFn));
    // The later steps go on changing the same image, so the forged addresses, and then the wrong
    // id, stay in it to the end of the test.
    Aligned a;
    ASSERT_EQ(qelStsNoErr, qelsAESUnpack(image.data(), (QelsAESSpec*)a.bytes, size));
    const cpAesCtx* ctx = (const cpAesCtx*)a.bytes;
    EXPECT_EQ(cpAesBlocks.encrypt, ctx->encryptBlock);
    EXPECT_EQ(cpAesBlocks.decrypt, ctx->decryptBlock);

    /* A wrong id is taken as it is; the modes then refuse the record. */
    const uint32_t notId = 0x12345678;
    memcpy(image.data(), &notId, 4);
    ASSERT_EQ(qelStsNoErr, qelsAESUnpack(image.data(), (QelsAESSpec*)a.bytes, size));
    EXPECT_EQ(notId, ctx->id);
    uint8_t block[16] = {0};
    EXPECT_EQ(qelStsContextMatchErr, qelsAESEncryptECB(block, block, 16, (QelsAESSpec*)a.bytes));

    /* Key lengths and round counts that are not AES's are refused and nothing is written. */
    const struct {
        // Accepted pairs are 4 with 10, 6 with 12 and 8 with 14. {4, 12} and {6, 14} use values
        // that are valid alone but do not belong together, so the two fields must be checked as a
        // pair.
        int32_t keyWords, rounds;
    } bad[] = {{5, 10}, {4, 12}, {8, 64}, {0, 0}, {-4, 10}, {6, 14}};
    for (const auto& b : bad) {
        memcpy(image.data() + offsetof(cpAesCtx, keyWords), &b.keyWords, 4);
        memcpy(image.data() + offsetof(cpAesCtx, rounds), &b.rounds, 4);
        Aligned fresh;
        memset(fresh.bytes, 0xAA, sizeof fresh.bytes);
        // The image still carries the wrong id that unpacked without error above, so this refusal
        // comes from the key words and rounds alone.
        EXPECT_EQ(qelStsContextMatchErr, qelsAESUnpack(image.data(), (QelsAESSpec*)fresh.bytes, size))
            << b.keyWords << " " << b.rounds;
        for (uint8_t v : fresh.bytes)
            ASSERT_EQ(0xAA, v);
    }
}
