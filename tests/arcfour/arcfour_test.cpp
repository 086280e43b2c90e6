/* RC4: the RFC 6229 keystreams, continuation, reset and packing, the state's footprint in the
 * caller's buffer, the weak-key rule and the argument checks. */
#include <gtest/gtest.h>
#include <cstring>
#include <map>
#include <vector>
#include "qelcp.h"
#include "support/vectors.h"

using qeltest::Bytes;
using qeltest::fromHex;
using qeltest::toHex;

namespace {

/* The record (1292 bytes of 32-bit cells in the SSSE3 build, 524 of byte cells in the SSE2
 * build) and 3 bytes to round the pointer up to 4. */
#if QEL_TEST_BUILD_SSE2
const int kSize = 527;
#else
const int kSize = 1295;
#endif

/* An RC4 state `misalign` bytes into its own buffer. */
struct Rc4 {
    // Declared before ctx because members are initialised in this order and ctx is computed from
    // buffer.data().
    std::vector<uint8_t> buffer;
    QelsARCFourState* ctx;
    explicit Rc4(const Bytes& key, size_t misalign = 0) : buffer(kSize + misalign), ctx((QelsARCFourState*)(buffer.data() + misalign))
    {
        EXPECT_EQ(qelStsNoErr, qelsARCFourInit(key.data(), (int)key.size(), ctx));
    }
    // Each call moves the state on, so consecutive calls give consecutive parts of one keystream.
    Bytes run(const Bytes& in)
    {
        Bytes out(in.size());
        EXPECT_EQ(qelStsNoErr, qelsARCFourEncrypt(in.data(), out.data(), (int)in.size(), ctx));
        return out;
    }
    // The packed form is the record without the 3 rounding bytes, so its length does not depend on
    // where the state lies.
    Bytes image() const
    {
        Bytes b(kSize - 3);
        EXPECT_EQ(qelStsNoErr, qelsARCFourPack(ctx, b.data()));
        return b;
    }
};

}  // namespace

TEST(ArcFour, Rfc6229Keystreams)
{
    int records = 0;
    for (const char* file : {"rfc-6229-40.txt", "rfc-6229-56.txt", "rfc-6229-64.txt", "rfc-6229-80.txt",
                             "rfc-6229-128.txt", "arc4.txt", "rfc-6229-192.txt", "rfc-6229-256.txt"}) {
        /* One keystream of 4112 bytes per key, taken in one call; the records pick 16 bytes each. */
        std::map<std::string, Bytes> streams;
        for (const auto& r : qeltest::readVectorFile(std::string("ciphers/ARC4/") + file)) {
            const Bytes key = r.bytes("KEY");
            // A reference into the map: filling ks below stores the stream for later records with
            // the same key.
            Bytes& ks = streams[r.text("KEY")];
            if (ks.empty()) {
                // The running count shifts the state by 0 to 3 bytes, so the vectors also cover
                // each alignment modulo 4.
                Rc4 rc4(key, records % 4);
                // Encrypting zeros gives the keystream itself. 4112 bytes reach the end of a
                // 16-byte record at offset 4096.
                ks = rc4.run(Bytes(4096 + 16));
            }
            const Bytes plain = r.bytes("PLAINTEXT");
            const size_t offset = (size_t)r.number("OFFSET");
            Bytes got(plain.size());
            for (size_t i = 0; i < plain.size(); i++)
                got[i] = plain[i] ^ ks[offset + i];
            ASSERT_EQ(r.text("CIPHERTEXT"), toHex(got)) << r.where();
            records++;
        }
    }
    // Eight files of 36 records each. A missing or shortened file would otherwise go unnoticed, as
    // its loop would just run fewer times.
    EXPECT_EQ(8 * 36, records);
}

TEST(ArcFour, ContinuationResetAndPacking)
{
    const Bytes key = fromHex("0102030405");
    const Bytes data = fromHex("000102030405060708090a0b0c0d0e0f");
    // The same key at two alignments; the output must not depend on where the state lies.
    Rc4 whole(key), parts(key, 3);
    const Bytes once = whole.run(data);
    Bytes split = parts.run(Bytes(data.begin(), data.begin() + 10));
    const Bytes rest = parts.run(Bytes(data.begin() + 10, data.end()));
    split.insert(split.end(), rest.begin(), rest.end());
    EXPECT_EQ(once, split) << "10 + 6 bytes continue the keystream";

    // Decryption needs a state at the start of the keystream, and both states above have already
    // moved 16 bytes on.
    Rc4 fresh(key, 2);
    Bytes back(16);
    ASSERT_EQ(qelStsNoErr, qelsARCFourDecrypt(once.data(), back.data(), 16, fresh.ctx));
    EXPECT_EQ(data, back);

    /* Reset after any amount of output starts the keystream again; in place too. */
    whole.run(Bytes(1000));
    // whole has produced 1016 bytes by now; Reset needs no key, so the state must still hold what
    // Init derived from it.
    ASSERT_EQ(qelStsNoErr, qelsARCFourReset(whole.ctx));
    Bytes inPlace = data;
    ASSERT_EQ(qelStsNoErr, qelsARCFourEncrypt(inPlace.data(), inPlace.data(), 16, whole.ctx));
    EXPECT_EQ(once, inPlace);

    /* Pack after 100 bytes, Unpack elsewhere: both continue alike. */
    Rc4 a(fromHex("c109163908ebe51debb46227c6cc8b37641910833222772a"), 1);
    a.run(Bytes(100));
    // The image is taken at byte 100, before a moves on. Packing must leave a unchanged, since a
    // goes on below.
    const Bytes image = a.image();
    std::vector<uint8_t> other(kSize + 2);
    // Offset 2 differs from the offset of 1 in a, so the record lies at another distance from the
    // caller's pointer and Unpack has to find its place anew.
    QelsARCFourState* b = (QelsARCFourState*)(other.data() + 2);
    ASSERT_EQ(qelStsNoErr, qelsARCFourUnpack(image.data(), b));
    Bytes fromB(50);
    ASSERT_EQ(qelStsNoErr, qelsARCFourEncrypt(Bytes(50).data(), fromB.data(), 50, b));
    // Both sides are keystream bytes 100 to 149, one from the packed state and one from its copy.
    EXPECT_EQ(a.run(Bytes(50)), fromB);
    EXPECT_EQ("34435220", toHex(other.data() + 4, 4)) << "the record at the next multiple of 4";
}

TEST(ArcFour, TheRecordStaysInsideTheReportedSize)
{
    int size = 0;
    ASSERT_EQ(qelStsNoErr, qelsARCFourGetSize(&size));
    EXPECT_EQ(kSize, size);
    const Bytes key(256, 0x5C);
    const int guard = 16;
    for (int misalign = 0; misalign < 4; misalign++) {
        // The array is aligned to 16 and guard is 16, so buf is off a multiple of 4 by exactly
        // misalign. The 4 extra bytes keep at least 16 guard bytes above the state at each offset.
        alignas(16) uint8_t area[guard + 4 + kSize + guard];
        memset(area, 0xE7, sizeof area);
        uint8_t* buf = area + guard + misalign;
        QelsARCFourState* ctx = (QelsARCFourState*)buf;
        ASSERT_EQ(qelStsNoErr, qelsARCFourInit(key.data(), 256, ctx)) << "a 256-byte key is accepted";
        // 300 bytes take the RC4 index past 256, so its wrap is covered too.
        Bytes data(300, 1);
        ASSERT_EQ(qelStsNoErr, qelsARCFourEncrypt(data.data(), data.data(), 300, ctx));
        Bytes image(kSize - 3);
        ASSERT_EQ(qelStsNoErr, qelsARCFourPack(ctx, image.data()));
        ASSERT_EQ(qelStsNoErr, qelsARCFourUnpack(image.data(), ctx));
        ASSERT_EQ(qelStsNoErr, qelsARCFourReset(ctx));
        // Distance from buf up to the next multiple of 4: 0, 3, 2, 1 for misalignments 0 to 3. At
        // 1 the record starts 3 bytes in and, being kSize - 3 long, ends exactly at the reported
        // size.
        const size_t at = (size_t)((4 - ((uintptr_t)buf & 3)) & 3);
        EXPECT_EQ("34435220", toHex(buf + at, 4)) << misalign;
        for (uint8_t* p = area; p < buf; p++)
            ASSERT_EQ(0xE7, *p) << "below, misalignment " << misalign;
        for (uint8_t* p = buf + kSize; p < area + sizeof area; p++)
            ASSERT_EQ(0xE7, *p) << "above, misalignment " << misalign;
    }
}

TEST(ArcFour, WeakKeys)
{
    // Of the keys with two or more bytes, the weak ones here are those whose first two bytes add
    // up to 0 modulo 256: 01 + ff is weak, 80 + 7f = ff is not. Among the one-byte keys 80 is
    // weak, but 00 is not.
    const struct {
        const char* key;
        int weak;
    } cases[] = {{"80", 1}, {"00", 0}, {"7f", 0}, {"0000", 1}, {"01ff", 1}, {"807f3355", 0},
                 {"8080", 1}, {"ff01aabbccdd", 1}, {"0001", 0}};
    for (const auto& c : cases) {
        const Bytes key = fromHex(c.key);
        // Starts at neither valid answer, so a call that leaves the flag unset fails the
        // comparison.
        int weak = -1;
        ASSERT_EQ(qelStsNoErr, qelsARCFourCheckKey(key.data(), (int)key.size(), &weak));
        EXPECT_EQ(c.weak, weak) << c.key;
    }
}

TEST(ArcFour, ArgumentChecks)
{
    // One byte more than the longest key accepted, for the length 257 rows.
    const Bytes key(257, 7);
    Rc4 rc4(Bytes(key.begin(), key.begin() + 5));
    uint8_t src[4] = {0}, dst[4] = {0};
    int flag = 0;
    // All zero and never initialised, so it lacks the id the calls check for.
    std::vector<uint8_t> notRc4(kSize);
    QelsARCFourState* bad = (QelsARCFourState*)notRc4.data();
    // The calls run while the table is being built, row by row, so all of them are done before the
    // first comparison. Rows with two bad arguments fix the order of the checks: the id before
    // null data, the key length before a null flag.
    const struct {
        const char* what;
        QelStatusCode expect, got;
    } cases[] = {
        {"size null", qelStsNullPtrErr, qelsARCFourGetSize(nullptr)},
        {"init null state", qelStsNullPtrErr, qelsARCFourInit(nullptr, 0, nullptr)},
        {"init null key", qelStsNullPtrErr, qelsARCFourInit(nullptr, 5, bad)},
        {"init length 0", qelStsLengthErr, qelsARCFourInit(key.data(), 0, bad)},
        {"init length 257", qelStsLengthErr, qelsARCFourInit(key.data(), 257, bad)},
        {"check null key", qelStsNullPtrErr, qelsARCFourCheckKey(nullptr, 5, &flag)},
        {"check length before flag", qelStsLengthErr, qelsARCFourCheckKey(key.data(), 257, nullptr)},
        {"check null flag", qelStsNullPtrErr, qelsARCFourCheckKey(key.data(), 256, nullptr)},
        {"encrypt null state", qelStsNullPtrErr, qelsARCFourEncrypt(src, dst, 4, nullptr)},
        {"encrypt: id before null data", qelStsContextMatchErr, qelsARCFourEncrypt(nullptr, dst, 4, bad)},
        {"decrypt null destination", qelStsNullPtrErr, qelsARCFourDecrypt(src, nullptr, 4, rc4.ctx)},
        {"encrypt length 0", qelStsLengthErr, qelsARCFourEncrypt(src, dst, 0, rc4.ctx)},
        {"reset null", qelStsNullPtrErr, qelsARCFourReset(nullptr)},
        {"reset wrong id", qelStsContextMatchErr, qelsARCFourReset(bad)},
        {"pack null destination", qelStsNullPtrErr, qelsARCFourPack(rc4.ctx, nullptr)},
        {"pack wrong id", qelStsContextMatchErr, qelsARCFourPack(bad, dst)},
        {"unpack null source", qelStsNullPtrErr, qelsARCFourUnpack(nullptr, bad)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expect, c.got) << c.what;
    // bad was also the target of the refused Init and Unpack calls, so this covers those that
    // would fill a state as well.
    EXPECT_EQ(std::vector<uint8_t>(kSize, 0), notRc4) << "failed calls write nothing";
    EXPECT_EQ(0, flag);
    EXPECT_EQ(Bytes(4, 0), Bytes(dst, dst + 4));
    /* The failed length-0 call left the indices where they were. */
    Rc4 twin(Bytes(key.begin(), key.begin() + 5));
    // Equal images show that none of the refused calls on rc4 changed its state, since twin had
    // the same key and no other call.
    EXPECT_EQ(twin.image(), rc4.image());
}

/* Init builds the 256-byte repeated key on its stack and wipes it before returning. The probe
 * looks for it in the stack area a call from here leaves behind; a control copy that is not
 * wiped shows that the probe can see such a leftover at all. */
namespace {

// Eight different bytes, so the pattern can match a repeated copy only at its own period.
const uint8_t kMark[8] = {0xD1, 0x3A, 0x5F, 0x77, 0xC2, 0x09, 0xE4, 0x6B};

// noinline gives the array a frame of its own, which lies below the caller's after the return, in
// the area the probe covers.
__attribute__((noinline)) void leaveRepeatedKey()
{
    uint8_t expanded[256];
    for (int k = 0; k < 256; k++)
        expanded[k] = kMark[k % 8];
    // The asm statement takes the address and claims to touch memory, so the compiler cannot drop
    // the stores to an array that is never read.
    __asm__ __volatile__("" : : "r"(expanded) : "memory"); /* the stores are kept */
}

__attribute__((noinline)) void clearStack()
{
    // volatile keeps the stores, and the size equals the probe's area, so old marks there are
    // overwritten.
    volatile uint8_t area[8192];
    for (size_t i = 0; i < sizeof area; i++)
        area[i] = 0;
}

/* Counts the 8-byte marks in the stack below the caller's frame. */
__attribute__((noinline)) int marksOnStack()
{
    // Left unset on purpose: its contents are what earlier calls left behind. The asm statement
    // makes the compiler treat it as possibly written.
    uint8_t area[8192];
    __asm__ __volatile__("" : : "r"(area) : "memory");
    int n = 0;
    // Tries each byte offset, as a leftover may lie at any alignment. A full 256-byte copy counts
    // as 256 / 8 = 32 marks.
    for (size_t i = 0; i + 8 <= sizeof area; i++)
        n += memcmp(area + i, kMark, 8) == 0;
    return n;
}

}  // namespace

TEST(ArcFour, InitWipesTheRepeatedKey)
{
    leaveRepeatedKey();
    // Half of the 32 marks is enough, since later calls may have overwritten part of the copy.
    // With fewer, a count of zero after Init would prove nothing, so the test is skipped.
    if (marksOnStack() < 16)
        GTEST_SKIP() << "this build keeps no stack leftovers where the probe looks";
    // The control copy has to go before Init runs, or its marks would be counted as Init's.
    clearStack();
    ASSERT_EQ(0, marksOnStack());
    std::vector<uint8_t> buffer(kSize);
    // The mark is the key, so the repeated key is the pattern the probe counts. The state itself
    // is on the heap, outside the probed area.
    ASSERT_EQ(qelStsNoErr, qelsARCFourInit(kMark, 8, (QelsARCFourState*)buffer.data()));
    EXPECT_EQ(0, marksOnStack());
}
