/* Behaviour of the fixed-algorithm contexts beyond the digests: argument checks in their
 * order, placement, the record layout, Pack/Unpack/Duplicate and the shared SHA-2 records. */
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "fixed_api.h"
#include "hash_test_util.h"

using qeltest::toHex;

namespace {

// Looks a row up by the name the macro made from its ALG argument, comparing case-sensitively. The
// reference points into the static table and stays valid for the whole run.
const FixedApi& api(const char* name)
{
    int count;
    const FixedApi* apis = fixedApis(&count);
    for (int i = 0; i < count; i++)
        if (std::string(apis[i].name) == name)
            return apis[i];
    // A misspelt name has no row to return a reference to, so the program stops here.
    abort();
}

/* Memory for one context with room for the rounding and guard bytes. */
struct Ctx {
    // The largest reported size is 219 and the largest offset used is 3, so 222 bytes must fit.
    // The 16-byte alignment makes an offset's remainder by 4 equal to the address's remainder.
    alignas(16) uint8_t mem[240];
    // The address as a caller would pass it, not rounded.
    uint8_t* at(int ofs) { return mem + ofs; }
    // Where the record really starts: the offset rounded up to a multiple of 4, so 0 stays 0 while
    // 1, 2 and 3 all become 4.
    const uint8_t* rec(int ofs) const { return mem + ((ofs + 3) & ~3); }
};

}  // namespace

// Runs a whole hash in a context placed at each remainder of the address by 4, compares it with
// the one-call digest and checks that nothing past the reported size is written.
TEST(FixedHash, SizesAndEveryAddressRemainder)
{
    // In the row order of fixedApis. Each is the image size plus 3 bytes for rounding the start up
    // to a multiple of 4, as in 96 + 3 = 99 for MD5 and 216 + 3 = 219 for SHA512.
    const int sizes[] = {99, 103, 115, 115, 219, 219, 115};
    int count;
    const FixedApi* apis = fixedApis(&count);
    const std::string msg(300, 'q');
    for (int i = 0; i < count; i++) {
        const FixedApi& a = apis[i];
        int size = 0;
        EXPECT_EQ(qelStsNullPtrErr, a.getSize(nullptr));
        ASSERT_EQ(qelStsNoErr, a.getSize(&size));
        EXPECT_EQ(sizes[i], size) << a.name;
        uint8_t ref[64], out[64];
        a.digest((const uint8_t*)msg.data(), (int)msg.size(), ref);
        for (int ofs = 0; ofs < 4; ofs++) {
            /* a buffer of exactly the size, followed by guard bytes that must stay */
            std::vector<uint8_t> buf((size_t)(size + 3 + 8), 0xA5);
            // The first term moves up to the next multiple of 4, or by 0 if already there, so the
            // remainder is exactly ofs whatever address the vector got. At worst this uses 3 + 3
            // of the 11 extra bytes, which leaves at least 5 guard bytes.
            uint8_t* st = buf.data() + (4 - (uintptr_t)buf.data() % 4) % 4 + ofs;
            ASSERT_EQ(qelStsNoErr, a.init(st));
            ASSERT_EQ(qelStsNoErr, a.update((const uint8_t*)msg.data(), (int)msg.size(), st));
            ASSERT_EQ(qelStsNoErr, a.final(out, st));
            EXPECT_EQ(toHex(ref, a.digestBytes), toHex(out, a.digestBytes)) << a.name << " ofs " << ofs;
            for (uint8_t* g = st + size; g < buf.data() + buf.size(); g++)
                EXPECT_EQ(0xA5, *g) << a.name << " wrote past its size at ofs " << ofs;
        }
    }
}

// Many of the calls are wrong in more than one way at once, so the status returned tells which
// check comes first. For example, Update with a null message, length -1 and an MD5 context must
// report the context, not the length.
TEST(FixedHash, ArgumentChecksInOrder)
{
    const FixedApi& a = api("SHA256");
    const FixedApi& md5 = api("MD5");
    Ctx good, wrong;
    // The second context is a valid one of another algorithm, so only its id is wrong for SHA256.
    a.init(good.mem);
    md5.init(wrong.mem);
    uint8_t msg[4] = {1, 2, 3, 4}, out[64], img[256];
    // The calls run while the array is being initialised, in the order written, and all those on
    // the good context share its state. The loop below only compares the collected statuses.
    struct Case {
        const char* what;
        QelStatusCode expect;
        QelStatusCode got;
    } cases[] = {
        {"Init null", qelStsNullPtrErr, a.init(nullptr)},
        {"Update null state first", qelStsNullPtrErr, a.update(nullptr, -1, nullptr)},
        {"Update wrong id before length", qelStsContextMatchErr, a.update(nullptr, -1, wrong.mem)},
        {"Update negative length before null message", qelStsLengthErr, a.update(nullptr, -1, good.mem)},
        {"Update length 0 with null message", qelStsNoErr, a.update(nullptr, 0, good.mem)},
        {"Update null message", qelStsNullPtrErr, a.update(nullptr, 1, good.mem)},
        {"Final null state", qelStsNullPtrErr, a.final(nullptr, nullptr)},
        {"Final wrong id before null digest", qelStsContextMatchErr, a.final(nullptr, wrong.mem)},
        {"Final null digest", qelStsNullPtrErr, a.final(nullptr, good.mem)},
        {"GetTag null state", qelStsNullPtrErr, a.getTag(nullptr, 0, nullptr)},
        {"GetTag wrong id", qelStsContextMatchErr, a.getTag(nullptr, 0, wrong.mem)},
        {"GetTag null tag before length", qelStsNullPtrErr, a.getTag(nullptr, 0, good.mem)},
        {"GetTag length 0", qelStsLengthErr, a.getTag(out, 0, good.mem)},
        {"GetTag length -1", qelStsLengthErr, a.getTag(out, -1, good.mem)},
        {"GetTag length D+1", qelStsLengthErr, a.getTag(out, 33, good.mem)},
        {"MessageDigest null digest before length", qelStsNullPtrErr, a.digest(msg, -1, nullptr)},
        {"MessageDigest negative length", qelStsLengthErr, a.digest(nullptr, -1, out)},
        {"MessageDigest null message", qelStsNullPtrErr, a.digest(nullptr, 1, out)},
        {"Pack null state", qelStsNullPtrErr, a.pack(nullptr, nullptr)},
        {"Pack null image before id", qelStsNullPtrErr, a.pack(wrong.mem, nullptr)},
        {"Pack wrong id", qelStsContextMatchErr, a.pack(wrong.mem, img)},
        {"Unpack null state", qelStsNullPtrErr, a.unpack(nullptr, nullptr)},
        {"Unpack null image", qelStsNullPtrErr, a.unpack(nullptr, good.mem)},
        {"Duplicate null source", qelStsNullPtrErr, a.duplicate(nullptr, nullptr)},
        {"Duplicate null destination before id", qelStsNullPtrErr, a.duplicate(wrong.mem, nullptr)},
        {"Duplicate wrong source", qelStsContextMatchErr, a.duplicate(wrong.mem, img)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expect, c.got) << c.what;
    /* none of the failed calls changed the context */
    uint8_t empty[32], now[32];
    // The good context has taken in no bytes, the zero-length Update included, so its digest must
    // be that of the empty message. A failed call that had absorbed data or moved the counter
    // would show up here.
    a.digest(nullptr, 0, empty);
    ASSERT_EQ(qelStsNoErr, a.final(now, good.mem));
    EXPECT_EQ(toHex(empty, 32), toHex(now, 32));
}

// Checks the full 64 bytes, the longest digest, for each algorithm. The first call has both a
// negative length and a null message and must report the length.
TEST(FixedHash, FailedMessageDigestLeavesTheOutputUntouched)
{
    int count;
    const FixedApi* apis = fixedApis(&count);
    for (int i = 0; i < count; i++) {
        uint8_t out[64];
        memset(out, 0x5A, sizeof(out));
        EXPECT_EQ(qelStsLengthErr, apis[i].digest(nullptr, -5, out));
        EXPECT_EQ(qelStsNullPtrErr, apis[i].digest(nullptr, 5, out));
        for (uint8_t b : out)
            ASSERT_EQ(0x5A, b) << apis[i].name;
    }
}

// Reads the record's raw bytes: id at 0, buffer index at 4, byte counter at 8, then the block
// buffer.
TEST(FixedHash, RecordLayoutAfterInitAndUpdate)
{
    int count;
    const FixedApi* apis = fixedApis(&count);
    for (int i = 0; i < count; i++) {
        const FixedApi& a = apis[i];
        // The algorithms with 128-byte blocks have a 16-byte counter, which puts their buffer at
        // offset 24. For the others it starts at 16.
        const int B = a.blockBytes, ctrBytes = (B == 128) ? 16 : 8;
        const int bufOfs = 8 + ctrBytes;
        Ctx c;
        // The pattern makes bytes that Init leaves alone distinguishable from bytes it clears.
        memset(c.mem, 0xCC, sizeof(c.mem));
        // Offset 1 forces the rounding, so the record is expected at offset 4 of the memory.
        ASSERT_EQ(qelStsNoErr, a.init(c.at(1)));
        const uint8_t* rec = c.rec(1);
        uint32_t id;
        memcpy(&id, rec, 4);
        EXPECT_EQ(a.id, id) << a.name;
        /* MD5, SHA-1 and SM3 clear the block buffer; the SHA-2 contexts keep its bytes */
        bool cleared = (a.id == 0x204D4435u || a.id == 0x53485331u || a.id == 0x4B617392u);
        EXPECT_EQ(cleared ? 0x00 : 0xCC, rec[bufOfs + 5]) << a.name;

        // The updates add up to this length. B - 1 and 1 bytes fill one block exactly, so the
        // index returns to 0 with the counter at B. Another B + 3 bytes leave 3 in the buffer: for
        // B = 64 the counter reads 131, counting bytes and not bits.
        std::string msg(2 * B + 3, 'x');
        ASSERT_EQ(qelStsNoErr, a.update((const uint8_t*)msg.data(), B - 1, c.at(1)));
        ASSERT_EQ(qelStsNoErr, a.update((const uint8_t*)msg.data(), 1, c.at(1)));
        int32_t idx;
        uint64_t ctr;
        memcpy(&idx, rec + 4, 4);
        // For the 16-byte counters these 8 bytes are the low half, which is enough for such short
        // messages.
        memcpy(&ctr, rec + 8, 8);
        EXPECT_EQ(0, idx) << a.name;
        EXPECT_EQ((uint64_t)B, ctr) << a.name;
        ASSERT_EQ(qelStsNoErr, a.update((const uint8_t*)msg.data(), B + 3, c.at(1)));
        memcpy(&idx, rec + 4, 4);
        memcpy(&ctr, rec + 8, 8);
        EXPECT_EQ(3, idx) << a.name;
        EXPECT_EQ((uint64_t)(2 * B + 3), ctr) << a.name;
        EXPECT_EQ('x', rec[bufOfs + 2]);
    }
}

// However a message is cut up, the state that matters must come out the same, not just the final
// digest.
TEST(FixedHash, PiecesLeaveTheSameRecordAsOneUpdate)
{
    int count;
    const FixedApi* apis = fixedApis(&count);
    for (int i = 0; i < count; i++) {
        const FixedApi& a = apis[i];
        const int B = a.blockBytes;
        std::string msg;
        // Multiplying by an odd number makes the byte values repeat only after 256 positions, so a
        // block taken from the wrong place would differ.
        for (int k = 0; k < 5 * B; k++)
            msg += (char)(k * 7 + 1);
        const uint8_t* m = (const uint8_t*)msg.data();
        Ctx whole;
        a.init(whole.mem);
        // Three full blocks and one byte over, so a single byte remains buffered.
        a.update(m, 3 * B + 1, whole.mem);
        // Each split adds up to 3 * B + 1. They cover single bytes, a 64-byte block completed by
        // exactly one byte, a first piece one past 64, and pieces one below and one above the
        // block size. With B = 64 the second is 63 + 1 + 129 = 193.
        const std::vector<std::vector<int>> splits = {
            std::vector<int>(3 * B + 1, 1), {63, 1, 3 * B - 63}, {65, 3 * B - 64}, {B - 1, B + 1, B + 1}};
        for (const auto& split : splits) {
            Ctx c;
            a.init(c.mem);
            int pos = 0;
            for (int p : split) {
                ASSERT_EQ(qelStsNoErr, a.update(m + pos, p, c.mem));
                pos += p;
            }
            /* id, index, counter, the buffered byte and the hash value agree; the rest of
             * the block buffer holds stale bytes */
            uint8_t x[256], y[256];
            // Pack gives both records in the same layout, whatever their addresses.
            a.pack(whole.mem, x);
            a.pack(c.mem, y);
            // The head takes in the id, index, counter and the one buffered byte: 17 bytes for B =
            // 64 and 25 for B = 128. The hash value follows the full buffer, at 16 + 64 = 80 or 24
            // + 128 = 152.
            const int head = 8 + (B == 128 ? 16 : 8) + 1, hashOfs = head - 1 + B;
            EXPECT_EQ(toHex(x, head), toHex(y, head)) << a.name;
            EXPECT_EQ(toHex(x + hashOfs, a.imageBytes - hashOfs), toHex(y + hashOfs, a.imageBytes - hashOfs))
                << a.name;
        }
    }
}

// Moves a half-finished hash to another place, once through an image and once directly, and
// finishes it there. The digest must equal that of the whole message.
TEST(FixedHash, PackUnpackAndDuplicateAcrossAlignments)
{
    int count;
    const FixedApi* apis = fixedApis(&count);
    // After 77 bytes the 64-byte algorithms have processed one block and buffer 13 bytes, while
    // the 128-byte ones still buffer everything. The copies therefore have to carry both the hash
    // value and the pending bytes.
    const std::string head(77, 'h'), rest(150, 'r');
    for (int i = 0; i < count; i++) {
        const FixedApi& a = apis[i];
        uint8_t ref[64], out[64];
        std::string all = head + rest;
        a.digest((const uint8_t*)all.data(), (int)all.size(), ref);
        for (int from = 0; from < 4; from++) {
            Ctx src;
            a.init(src.at(from));
            a.update((const uint8_t*)head.data(), (int)head.size(), src.at(from));
            std::vector<uint8_t> image((size_t)a.imageBytes + 1);
            ASSERT_EQ(qelStsNoErr, a.pack(src.at(from), image.data() + 1)); /* image at any address */
            // The shift between the two remainders is (1 + i) % 4, so it varies by algorithm: MD5
            // moves by 1, while SHA256, with i = 3, keeps the same remainder.
            int to = (from + 1 + i) % 4;
            Ctx viaImage, viaDup;
            memset(viaDup.mem, 0x77, sizeof(viaDup.mem)); /* no context there before */
            ASSERT_EQ(qelStsNoErr, a.unpack(image.data() + 1, viaImage.at(to)));
            ASSERT_EQ(qelStsNoErr, a.duplicate(src.at(from), viaDup.at(to)));
            // Both copies continue on their own memory, and the source is not used again after the
            // copying.
            for (Ctx* c : {&viaImage, &viaDup}) {
                a.update((const uint8_t*)rest.data(), (int)rest.size(), c->at(to));
                a.final(out, c->at(to));
                EXPECT_EQ(toHex(ref, a.digestBytes), toHex(out, a.digestBytes)) << a.name;
            }
        }
    }
}

// Unpack does not look at the id, but it does check the buffer index, which has to lie from 0 to
// 63 for SHA1.
TEST(FixedHash, UnpackTakesAnyImageButRefusesAnOutOfRangeIndex)
{
    const FixedApi& sha1 = api("SHA1");
    const FixedApi& md5 = api("MD5");
    Ctx c, m;
    uint8_t image[128];
    md5.init(m.mem);
    md5.pack(m.mem, image);
    ASSERT_EQ(qelStsNoErr, sha1.unpack(image, c.mem)); /* another kind is taken as it is */
    // The MD5 id came along with the image, so the mismatch surfaces at the next call that checks
    // it.
    EXPECT_EQ(qelStsContextMatchErr, sha1.update(image, 1, c.mem));

    sha1.init(c.mem);
    sha1.pack(c.mem, image);
    // 64 is the first value outside the range, since a full block is processed and never left
    // waiting in the buffer. -1 covers the negative side.
    for (int32_t idx : {64, 65, 1000, -1}) {
        uint8_t bad[128];
        memcpy(bad, image, sizeof(bad));
        memcpy(bad + 4, &idx, 4);
        Ctx d;
        memset(d.mem, 0x11, sizeof(d.mem));
        EXPECT_EQ(qelStsContextMatchErr, sha1.unpack(bad, d.mem)) << idx;
        // The record starts at the aligned beginning of the memory, so byte 4 belongs to the index
        // field, where an early write would land.
        EXPECT_EQ(0x11, d.mem[4]) << "nothing written";
    }
    // The largest index accepted, one byte short of a full block.
    int32_t idx = 63;
    memcpy(image + 4, &idx, 4);
    EXPECT_EQ(qelStsNoErr, sha1.unpack(image, c.mem));
}

// The two algorithms of a pair use the same context type and id and differ in initial hash value
// and digest length. Calls made under either name are therefore accepted on the same context.
TEST(FixedHash, SharedRecordsOfSha224AndSha384)
{
    const std::string msg(200, 'm');
    const uint8_t* p = (const uint8_t*)msg.data();
    struct Pair {
        const char *small, *big;
    } pairs[] = {{"SHA224", "SHA256"}, {"SHA384", "SHA512"}};
    for (const Pair& pr : pairs) {
        const FixedApi& s = api(pr.small);
        const FixedApi& b = api(pr.big);
        uint8_t bigDigest[64], smallDigest[64], out[64];
        b.digest(p, (int)msg.size(), bigDigest);
        s.digest(p, (int)msg.size(), smallDigest);

        Ctx c;
        // Init fixes which initial hash value is used, so the big algorithm's value stays in force
        // although the next calls go by the small name.
        ASSERT_EQ(qelStsNoErr, b.init(c.mem));
        ASSERT_EQ(qelStsNoErr, s.update(p, (int)msg.size(), c.mem)); /* the other name's Update */
        ASSERT_EQ(qelStsNoErr, s.final(out, c.mem));
        /* the small Final writes the first bytes of the big digest */
        EXPECT_EQ(toHex(bigDigest, s.digestBytes), toHex(out, s.digestBytes)) << pr.small;
        /* and leaves the context initialised for the small algorithm */
        ASSERT_EQ(qelStsNoErr, b.update(p, (int)msg.size(), c.mem));
        // No Init in between: the state left by the previous Final is the small algorithm's
        // initial value, so the result is its ordinary digest even though Update went by the big
        // name.
        ASSERT_EQ(qelStsNoErr, s.final(out, c.mem));
        EXPECT_EQ(toHex(smallDigest, s.digestBytes), toHex(out, s.digestBytes)) << pr.small;
    }
}

// Final resets the context for a new message, whereas GetTag computes its result without
// disturbing the running hash.
TEST(FixedHash, FinalRestartsAndGetTagLeavesTheContext)
{
    int count;
    const FixedApi* apis = fixedApis(&count);
    for (int i = 0; i < count; i++) {
        const FixedApi& a = apis[i];
        uint8_t empty[64], d1[64], tag[64], before[256], after[256];
        a.digest(nullptr, 0, empty);
        Ctx c;
        a.init(c.mem);
        a.update((const uint8_t*)"abc", 3, c.mem);
        a.pack(c.mem, before);
        memset(tag, 0xEE, sizeof(tag));
        // The length 5 is shorter than every digest in the table, and the 0xEE fill reveals a
        // write beyond it.
        ASSERT_EQ(qelStsNoErr, a.getTag(tag, 5, c.mem));
        EXPECT_EQ(0xEE, tag[5]) << "tag length 5 writes 5 bytes";
        a.pack(c.mem, after);
        // Compares the whole image, block buffer included, so padding done in place by GetTag
        // would be caught.
        EXPECT_EQ(0, memcmp(before, after, (size_t)a.imageBytes)) << a.name;
        ASSERT_EQ(qelStsNoErr, a.final(d1, c.mem));
        EXPECT_EQ(toHex(d1, 5), toHex(tag, 5));
        // With no data since the last Final, this has to be the digest of the empty message.
        ASSERT_EQ(qelStsNoErr, a.final(d1, c.mem));
        EXPECT_EQ(toHex(empty, a.digestBytes), toHex(d1, a.digestBytes)) << a.name << " second Final";
    }
}

// A carry would take about 2^64 bytes of input to reach, so the counter is planted through an
// edited image: low half at offset 8, high half at 16.
TEST(FixedHash, Sha512CounterCarriesIntoTheHighHalf)
{
    const FixedApi& a = api("SHA512");
    Ctx c;
    a.init(c.mem);
    uint8_t image[216];
    a.pack(c.mem, image);
    uint64_t lo = ~0ULL - 127, hi = 5; /* a count that is a multiple of the block size */
    memcpy(image + 8, &lo, 8);
    memcpy(image + 16, &hi, 8);
    ASSERT_EQ(qelStsNoErr, a.unpack(image, c.mem));
    uint8_t block[129] = {0};
    // One block and one byte. The low half goes from 2^64 - 128 to 2^64 + 1, which wraps to 1 and
    // carries 1 into the high half, turning 5 into 6.
    ASSERT_EQ(qelStsNoErr, a.update(block, 129, c.mem));
    a.pack(c.mem, image);
    memcpy(&lo, image + 8, 8);
    memcpy(&hi, image + 16, 8);
    EXPECT_EQ(1u, lo);
    EXPECT_EQ(6u, hi);
}
