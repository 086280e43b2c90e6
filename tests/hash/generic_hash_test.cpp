/* The generic hashes by algorithm id and by method record. */
#include <gtest/gtest.h>
#include <cstring>
#include <random>
#include <vector>
#include "generic_api.h"
#include "hash/hash_state.h"
#include "hash_test_util.h"

using namespace hashtest;
using qeltest::toHex;

namespace {

// Tests the generic hash interface by algorithm id and by method record, against known digests and
// against each other. Digest tests place a state in a Mem at a chosen offset, so address
// remainders are covered along with the algorithms. State tests pack a state into a byte image,
// edit fields at the HS_ offsets (by id) or RS_ offsets (by record) and unpack it, which reaches
// message lengths that could not be fed in practice. A state has to come from Init, Unpack or
// Duplicate before Update, GetTag, Final or Pack will accept it.
std::vector<GenericHash> allForms()
{
    std::vector<GenericHash> forms;
    // The two forms of an id stand next to each other, which makes 18 entries for the 9 ids.
    for (int id = 1; id <= 9; id++) {
        forms.push_back({"id " + std::to_string(id), id, nullptr});
        forms.push_back({"record " + std::to_string(id), id, methodOf(id)});
    }
    return forms;
}

/* Memory for a state, with room for the placement of the method-record form. */
struct Mem {
    // The 16-byte alignment makes an offset into b equal to the address remainder modulo 4 for
    // offsets 0 to 3. With 8-byte pointers the larger state takes 236 bytes, so 300 leaves room
    // for those offsets.
    alignas(16) uint8_t b[300] = {};
};

// Reads the digest length from the library's own attribute table, without a range check on id.
int digestOf(int id) { return cpHashAlgAttr[id].digestBytes; }

}  // namespace

TEST(GenericHash, VectorFilesThroughBothForms)
{
    // The fixed seed repeats the same random sequence in each run, so a failing split can be
    // reproduced.
    std::mt19937 rng(99);
    for (const GenericHash& h : allForms()) {
        const int D = digestOf(h.id);
        // The walk ends at the null entry of the row, so ids 6 and 7 go round once and the others
        // twice.
        for (const char* const* f = vectorFilesOf(h.id); *f; f++) {
            std::vector<DigestCase> cases = loadDigestCases(*f);
            ASSERT_FALSE(cases.empty());
            for (size_t n = 0; n < cases.size(); n++) {
                const DigestCase& c = cases[n];
                const uint8_t* msg = c.msg.empty() ? nullptr : c.msg.data();
                int len = (int)c.msg.size();
                uint8_t out[64];
                ASSERT_EQ(qelStsNoErr, h.message(msg, len, out));
                EXPECT_EQ(toHex(c.md), toHex(out, D)) << h.name << " one call " << c.where;

                Mem m;
                void* st = m.b + n % 4; /* both forms at every address remainder */
                ASSERT_EQ(qelStsNoErr, h.init(st));
                int pos = 0;
                for (int piece : randomPieces(len, rng, 300)) {
                    ASSERT_EQ(qelStsNoErr, h.update(piece ? msg + pos : nullptr, piece, st));
                    pos += piece;
                }
                // D is the longest tag GetTag allows. The Final below must give the same bytes, so
                // GetTag may not pad or finish the state itself.
                ASSERT_EQ(qelStsNoErr, h.getTag(out, D, st));
                EXPECT_EQ(toHex(c.md), toHex(out, D)) << h.name << " GetTag " << c.where;
                ASSERT_EQ(qelStsNoErr, h.final(out, st));
                EXPECT_EQ(toHex(c.md), toHex(out, D)) << h.name << " pieces " << c.where;
            }
        }
    }
}

TEST(GenericHash, PaddingBoundariesAndPieceSizes)
{
    /* lengths around the one-block and two-block tails, fed whole and in pieces of every
     * size from 1 to 17, against the fixed-algorithm SHA-256 and SHA-512 and each other */
    std::string text;
    // 300 letters cover the longest length used below, 255.
    for (int i = 0; i < 300; i++)
        text += (char)('a' + i % 26);
    const uint8_t* msg = (const uint8_t*)text.data();
    // Ids 3, 5 and 8 do not appear here; they share block size and padding with 2 and 4 and differ
    // in start values and digest length.
    for (int id : {1, 2, 4, 6, 7, 9}) {
        const GenericHash byId{"id", id, nullptr}, byRec{"record", id, methodOf(id)};
        const int D = digestOf(id);
        // With 64-byte blocks the padding needs 1 marker byte and 8 length bytes: 55 + 9 = 64
        // still fits one block, while 56 needs another. With 128-byte blocks the length takes 16
        // bytes, so 111 + 17 = 128 fits and 112 does not. The other non-zero lengths sit at or
        // next to block ends.
        for (int len : {0, 55, 56, 63, 64, 111, 112, 127, 128, 129, 255}) {
            uint8_t ref[64], out[64];
            // This one-call digest by id is the reference for all that follows at this length. Ids
            // 2 and 4 are also tied to the fixed-algorithm functions; for the other ids the test
            // shows only that the two forms and the piece sizes agree.
            ASSERT_EQ(qelStsNoErr, byId.message(msg, len, ref));
            if (id == 2) {
                uint8_t fixed[32];
                qelsSHA256MessageDigest(msg, len, fixed);
                EXPECT_EQ(toHex(fixed, 32), toHex(ref, 32)) << len;
            }
            if (id == 4) {
                uint8_t fixed[64];
                qelsSHA512MessageDigest(msg, len, fixed);
                EXPECT_EQ(toHex(fixed, 64), toHex(ref, 64)) << len;
            }
            ASSERT_EQ(qelStsNoErr, byRec.message(msg, len, out));
            EXPECT_EQ(toHex(ref, D), toHex(out, D)) << id << " record, length " << len;
            // The step of 4 gives the sizes 1, 5, 9, 13 and 17. All are odd, so the pieces drift
            // across word and block boundaries instead of lining up with them.
            for (int piece = 1; piece <= 17; piece += 4) {
                for (const GenericHash* h : {&byId, &byRec}) {
                    Mem m;
                    // At offset 1 the by-id state is used unaligned, while the by-record form
                    // moves its state up to offset 4. The same pointer must be passed to each
                    // later call, because the rounding is repeated from it.
                    h->init(m.b + 1);
                    // Length 0 makes no Update call, so Final pads a fresh state. Otherwise the
                    // last piece is cut to what is left: length 55 in pieces of 17 gives 17, 17,
                    // 17 and 4.
                    for (int pos = 0; pos < len; pos += piece)
                        h->update(msg + pos, std::min(piece, len - pos), m.b + 1);
                    h->final(out, m.b + 1);
                    EXPECT_EQ(toHex(ref, D), toHex(out, D)) << h->name << " " << id << " len " << len << " piece " << piece;
                }
            }
        }
    }
}

// Many cases pass two bad arguments at once, and the expected status then tells which check has to
// come first. For example, Update with a null source and length -1 must report the null pointer,
// not the length.
TEST(GenericHash, ArgumentChecksByIdInOrder)
{
    Mem good, wrong;
    // A state of zeros stands for memory that was never initialised; calls that get as far as
    // checking its id must return ContextMatchErr.
    memset(wrong.b, 0, sizeof(wrong.b));
    // Id 2 has a 32-byte digest, which makes 33 the first tag length too long in the cases below.
    qelsHashInit((_cpHashCtx*)good.b, 2);
    _cpHashCtx* g = (_cpHashCtx*)good.b;
    _cpHashCtx* w = (_cpHashCtx*)wrong.b;
    uint8_t src[4] = {0}, out[64], buf[300];
    // Filled inside the short-buffer case, where the comma operator runs GetSize before size - 1
    // is taken. Pack is thus offered exactly one byte too few.
    int size;
    // The calls sit in the initialiser, so they run in the order listed and all of them are done
    // before the first result is compared. A case therefore sees whatever an earlier one did to g
    // or w.
    struct Case {
        const char* what;
        QelStatusCode expect, got;
    } cases[] = {
        {"GetSize null", qelStsNullPtrErr, qelsHashGetSize(nullptr)},
        {"Init bad id before null state", qelStsNotSupportedModeErr, qelsHashInit(nullptr, 0)},
        {"Init id 10", qelStsNotSupportedModeErr, qelsHashInit(g, 10)},
        {"Init id -1", qelStsNotSupportedModeErr, qelsHashInit(g, -1)},
        {"Init id 0x7FFFFFFF", qelStsNotSupportedModeErr, qelsHashInit(g, 0x7FFFFFFF)},
        {"Init null state", qelStsNullPtrErr, qelsHashInit(nullptr, 1)},
        {"Update null state", qelStsNullPtrErr, qelsHashUpdate(src, 1, nullptr)},
        {"Update wrong id", qelStsContextMatchErr, qelsHashUpdate(nullptr, -1, w)},
        {"Update length 0, null source", qelStsNoErr, qelsHashUpdate(nullptr, 0, g)},
        {"Update null source before negative length", qelStsNullPtrErr, qelsHashUpdate(nullptr, -1, g)},
        {"Update negative length", qelStsLengthErr, qelsHashUpdate(src, -1, g)},
        {"Final null digest before state", qelStsNullPtrErr, qelsHashFinal(nullptr, w)},
        {"Final null state", qelStsNullPtrErr, qelsHashFinal(out, nullptr)},
        {"Final wrong id", qelStsContextMatchErr, qelsHashFinal(out, w)},
        {"GetTag null tag", qelStsNullPtrErr, qelsHashGetTag(nullptr, 0, w)},
        {"GetTag wrong id before length", qelStsContextMatchErr, qelsHashGetTag(out, 0, w)},
        {"GetTag length 0", qelStsLengthErr, qelsHashGetTag(out, 0, g)},
        {"GetTag length D+1", qelStsLengthErr, qelsHashGetTag(out, 33, g)},
        {"Message bad id first", qelStsNotSupportedModeErr, qelsHashMessage(nullptr, -1, nullptr, 0)},
        {"Message null digest", qelStsNullPtrErr, qelsHashMessage(nullptr, -1, nullptr, 1)},
        {"Message negative length", qelStsLengthErr, qelsHashMessage(nullptr, -1, out, 1)},
        {"Message null message", qelStsNullPtrErr, qelsHashMessage(nullptr, 1, out, 1)},
        {"Duplicate null source", qelStsNullPtrErr, qelsHashDuplicate(nullptr, w)},
        {"Duplicate null destination", qelStsNullPtrErr, qelsHashDuplicate(w, nullptr)},
        {"Duplicate wrong source", qelStsContextMatchErr, qelsHashDuplicate(w, g)},
        {"Pack null state", qelStsNullPtrErr, qelsHashPack(nullptr, buf, 300)},
        {"Pack null buffer before id", qelStsNullPtrErr, qelsHashPack(w, nullptr, 300)},
        {"Pack wrong id before size", qelStsContextMatchErr, qelsHashPack(w, buf, 0)},
        {"Pack short buffer", qelStsNoMemErr, qelsHashPack(g, buf, (qelsHashGetSize(&size), size - 1))},
        {"Unpack null state", qelStsNullPtrErr, qelsHashUnpack(buf, nullptr)},
        {"Unpack null buffer", qelStsNullPtrErr, qelsHashUnpack(nullptr, g)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expect, c.got) << c.what;
    uint8_t empty[32];
    qelsHashMessage(nullptr, 0, empty, 2);
    // The only Update that succeeded on g had length 0, so g must still give the digest of the
    // empty message. A refused call that had written to g, such as Duplicate from the wrong
    // source, would show up here.
    ASSERT_EQ(qelStsNoErr, qelsHashFinal(out, g));
    EXPECT_EQ(toHex(empty, 32), toHex(out, 32)) << "the failed calls changed the state";
}

// The order of checks is not the same as by id, so the two tables cannot be merged. Update with a
// null source and length -1 gives LengthErr here but NullPtrErr by id, and GetTag looks at the
// state's id before the tag pointer, where the by-id form does the reverse.
TEST(GenericHash, ArgumentChecksByRecordInOrder)
{
    Mem good, wrong;
    memset(wrong.b, 0, sizeof(wrong.b));
    const _cpHashMethodRecord* sha256 = qelsHashMethod_SHA256();
    // Offset 1 makes these calls go through the rounding of the address; g and w stay unrounded,
    // as a caller would hold them.
    _cpHashCtx_rmf* g = (_cpHashCtx_rmf*)(good.b + 1);
    _cpHashCtx_rmf* w = (_cpHashCtx_rmf*)(wrong.b + 1);
    qelsHashInit_rmf(g, sha256);
    uint8_t src[4] = {0}, out[64], buf[300];
    int size;
    // The null-record case takes its record from qelsHashMethod_SHA1_NI, so it holds only while
    // that function returns null. The refused Init must also leave w unrecognised, because later
    // cases expect ContextMatchErr from it.
    struct Case {
        const char* what;
        QelStatusCode expect, got;
    } cases[] = {
        {"GetSize null", qelStsNullPtrErr, qelsHashGetSize_rmf(nullptr)},
        {"Init null state", qelStsNullPtrErr, qelsHashInit_rmf(nullptr, sha256)},
        {"Init null record", qelStsNullPtrErr, qelsHashInit_rmf(w, qelsHashMethod_SHA1_NI())},
        {"Update null state", qelStsNullPtrErr, qelsHashUpdate_rmf(src, 1, nullptr)},
        {"Update wrong id", qelStsContextMatchErr, qelsHashUpdate_rmf(nullptr, -1, w)},
        {"Update negative length before null source", qelStsLengthErr, qelsHashUpdate_rmf(nullptr, -1, g)},
        {"Update length 0", qelStsNoErr, qelsHashUpdate_rmf(nullptr, 0, g)},
        {"Update null source", qelStsNullPtrErr, qelsHashUpdate_rmf(nullptr, 1, g)},
        {"Final null digest", qelStsNullPtrErr, qelsHashFinal_rmf(nullptr, w)},
        {"Final null state", qelStsNullPtrErr, qelsHashFinal_rmf(out, nullptr)},
        {"Final wrong id", qelStsContextMatchErr, qelsHashFinal_rmf(out, w)},
        {"GetTag null state", qelStsNullPtrErr, qelsHashGetTag_rmf(nullptr, 0, nullptr)},
        {"GetTag wrong id before null tag", qelStsContextMatchErr, qelsHashGetTag_rmf(nullptr, 0, w)},
        {"GetTag null tag", qelStsNullPtrErr, qelsHashGetTag_rmf(nullptr, 0, g)},
        {"GetTag length 0", qelStsLengthErr, qelsHashGetTag_rmf(out, 0, g)},
        {"GetTag length 33", qelStsLengthErr, qelsHashGetTag_rmf(out, 33, g)},
        {"Message null record", qelStsNullPtrErr, qelsHashMessage_rmf(nullptr, -1, out, nullptr)},
        {"Message null digest", qelStsNullPtrErr, qelsHashMessage_rmf(nullptr, -1, nullptr, sha256)},
        {"Message negative length", qelStsLengthErr, qelsHashMessage_rmf(nullptr, -1, out, sha256)},
        {"Message null message", qelStsNullPtrErr, qelsHashMessage_rmf(nullptr, 1, out, sha256)},
        {"Duplicate null source", qelStsNullPtrErr, qelsHashDuplicate_rmf(nullptr, w)},
        {"Duplicate null destination", qelStsNullPtrErr, qelsHashDuplicate_rmf(w, nullptr)},
        {"Duplicate wrong source", qelStsContextMatchErr, qelsHashDuplicate_rmf(w, g)},
        {"Pack null state", qelStsNullPtrErr, qelsHashPack_rmf(nullptr, buf, 300)},
        {"Pack null buffer", qelStsNullPtrErr, qelsHashPack_rmf(w, nullptr, 300)},
        {"Pack wrong id", qelStsContextMatchErr, qelsHashPack_rmf(w, buf, 0)},
        {"Pack short buffer", qelStsNoMemErr, qelsHashPack_rmf(g, buf, (qelsHashGetSize_rmf(&size), size - 1))},
        {"Unpack null state", qelStsNullPtrErr, qelsHashUnpack_rmf(buf, nullptr)},
        {"Unpack null buffer", qelStsNullPtrErr, qelsHashUnpack_rmf(nullptr, g)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expect, c.got) << c.what;
    uint8_t empty[32];
    qelsHashMessage_rmf(nullptr, 0, empty, sha256);
    // As in the by-id test, g has taken no message bytes, so anything but the empty digest means
    // that a refused call altered it.
    ASSERT_EQ(qelStsNoErr, qelsHashFinal_rmf(out, g));
    EXPECT_EQ(toHex(empty, 32), toHex(out, 32)) << "the failed calls changed the state";
}

TEST(GenericHash, SizesAndPlacement)
{
    int byId = 0, byRec = 0;
    qelsHashGetSize(&byId);
    qelsHashGetSize_rmf(&byRec);
    // The by-id state carries two addresses, for code and table: 220 + 16 = 236 with 8-byte
    // pointers.
    EXPECT_EQ(220 + 2 * (int)sizeof(void*), byId);
    // The by-record state carries one address, and 3 bytes of the size are room for moving the
    // state up to a multiple of 4: 219 + 8 = 227, of which 224 are the state.
    EXPECT_EQ(219 + (int)sizeof(void*), byRec);
#if defined(__i386__)
    EXPECT_EQ(228, byId);
    EXPECT_EQ(223, byRec);
#endif
    /* a method-record state at an address 1 past a multiple of 4 lies 3 bytes further on and
     * stays inside the size */
    Mem m;
    // The fill makes bytes that Init did not touch recognisable.
    memset(m.b, 0xEE, sizeof(m.b));
    ASSERT_EQ(qelStsNoErr, qelsHashInit_rmf((_cpHashCtx_rmf*)(m.b + 1), qelsHashMethod_SHA1()));
    uint32_t id;
    // b + 1 rounds up to b + 4, so the id word must be found there.
    memcpy(&id, m.b + 4, 4);
    EXPECT_EQ(0x4B617391u, id);
    // With 8-byte pointers the state covers offsets 4 to 227, and 1 + 227 = 228 is the first byte
    // past the size the caller was told. It must keep the fill, while offset 227 must have been
    // written.
    EXPECT_EQ(0xEE, m.b[1 + byRec]);
    EXPECT_NE(0xEE, m.b[1 + byRec - 1]);
}

TEST(GenericHash, FinalRestartsGetTagKeepsAndTagLengths)
{
    for (const GenericHash& h : allForms()) {
        const int D = digestOf(h.id);
        uint8_t empty[64], abc[64], out[64], before[300], after[300];
        h.message(nullptr, 0, empty);
        h.message((const uint8_t*)"abc", 3, abc);
        Mem m;
        // Offset 3 is off by one from a multiple of 4, so the by-record state moves up to offset 4
        // while the by-id state stays put.
        h.init(m.b + 3);
        h.update((const uint8_t*)"abc", 3, m.b + 3);
        // This image is the yardstick for GetTag: neither a good call nor a refused one may change
        // it.
        ASSERT_EQ(qelStsNoErr, h.pack(m.b + 3, before, 300));
        memset(out, 0xEE, sizeof(out));
        // A short tag is the front of the full digest, and the byte after it must keep the fill.
        ASSERT_EQ(qelStsNoErr, h.getTag(out, 5, m.b + 3));
        EXPECT_EQ(toHex(abc, 5), toHex(out, 5));
        EXPECT_EQ(0xEE, out[5]) << h.name;
        EXPECT_EQ(qelStsLengthErr, h.getTag(out, D + 1, m.b + 3));
        h.pack(m.b + 3, after, 300);
        // The by-record size counts 3 bytes of placement room that are not part of the image. They
        // are left out because before and after are not initialised, so those bytes could differ
        // for no reason.
        EXPECT_EQ(0, memcmp(before, after, (size_t)h.size() - (h.method ? 3 : 0))) << h.name;
        memset(out, 0xEE, sizeof(out));
        ASSERT_EQ(qelStsNoErr, h.final(out, m.b + 3));
        EXPECT_EQ(toHex(abc, D), toHex(out, D)) << h.name;
        // A 64-byte digest fills out completely, and out[64] would lie past its end.
        if (D < 64) {
            EXPECT_EQ(0xEE, out[D]) << h.name << ": Final writes exactly the digest";
        }
        // There is no Init in between: the first Final has already restarted the state, so this
        // one hashes the empty message.
        ASSERT_EQ(qelStsNoErr, h.final(out, m.b + 3));
        EXPECT_EQ(toHex(empty, D), toHex(out, D)) << h.name << " second Final";
    }
}

TEST(GenericHash, PackUnpackAndDuplicateAcrossAlignments)
{
    // After 150 bytes there are finished blocks and 22 buffered bytes for both block sizes (150 -
    // 128), so the copied state carries hash words as well as a partial block. The whole message
    // has 227 bytes.
    const std::string head(150, 'h'), rest(77, 'r'), all = head + rest;
    for (const GenericHash& h : allForms()) {
        const int D = digestOf(h.id);
        uint8_t ref[64], out[64];
        h.message((const uint8_t*)all.data(), (int)all.size(), ref);
        for (int from = 0; from < 4; from++) {
            Mem src, a, b;
            h.init(src.b + from);
            h.update((const uint8_t*)head.data(), (int)head.size(), src.b + from);
            // The image starts at image + 1, so Pack and Unpack also have to cope with a byte
            // buffer that is not aligned.
            uint8_t image[301];
            ASSERT_EQ(qelStsNoErr, h.pack(src.b + from, image + 1, 300));
            // Pairs the offsets 0 with 3, 1 with 2, 2 with 1 and 3 with 0. Source and destination
            // thus never share a remainder, and a copy that kept the source's placement would
            // fail.
            int to = 3 - from;
            ASSERT_EQ(qelStsNoErr, h.unpack(image + 1, a.b + to));
            ASSERT_EQ(qelStsNoErr, h.duplicate(src.b + from, b.b + to));
            uint8_t again[300];
            h.pack(a.b + to, again, 300);
            EXPECT_EQ(0, memcmp(image + 1, again, (size_t)h.size() - (h.method ? 3 : 0)))
                << h.name << ": a genuine image round-trips byte for byte";
            // The unpacked state and the duplicate each carry on from byte 150, and both must
            // reach the digest of the whole message.
            for (Mem* m : {&a, &b}) {
                h.update((const uint8_t*)rest.data(), (int)rest.size(), m->b + to);
                h.final(out, m->b + to);
                EXPECT_EQ(toHex(ref, D), toHex(out, D)) << h.name;
            }
        }
    }
}

TEST(GenericHash, UnpackChecksTheImageAndInstallsTheLibraryKernel)
{
    Mem st, other;
    uint8_t image[300], bad[300];
    // Id 4 has a 128-byte block, which sets the limit for the buffered count in the faults below.
    qelsHashInit((_cpHashCtx*)st.b, 4);
    qelsHashUpdate((const uint8_t*)"abc", 3, (_cpHashCtx*)st.b);
    qelsHashPack((_cpHashCtx*)st.b, image, 300);

    /* the stateId is not examined: the state is taken, and refused by the next call */
    memcpy(bad, image, sizeof(bad));
    bad[0] ^= 1;
    ASSERT_EQ(qelStsNoErr, qelsHashUnpack(bad, (_cpHashCtx*)other.b));
    EXPECT_EQ(qelStsContextMatchErr, qelsHashUpdate((const uint8_t*)"x", 1, (_cpHashCtx*)other.b));

    /* unknown algorithm, buffered count outside the block */
    struct {
        int ofs;
        uint32_t value;
    } faults[] = {{HS_ALG, 0}, {HS_ALG, 10}, {HS_ALG, 0xFFFFFFFF}, {HS_BUFFERED, 128}, {HS_BUFFERED, 0xFFFFFFFF}};
    for (auto f : faults) {
        memcpy(bad, image, sizeof(bad));
        memcpy(bad + f.ofs, &f.value, 4);
        // The fill lets the check below see whether a refused Unpack had begun to write its
        // destination.
        memset(other.b, 0x33, sizeof(other.b));
        EXPECT_EQ(qelStsContextMatchErr, qelsHashUnpack(bad, (_cpHashCtx*)other.b)) << f.ofs << " " << f.value;
        EXPECT_EQ(0x33, other.b[0]) << "nothing written";
    }
    /* a SHA-1 image (64-byte block) with 64 bytes buffered */
    qelsHashInit((_cpHashCtx*)st.b, 1);
    // Packed into bad so that image keeps the SHA-512 state needed further down.
    qelsHashPack((_cpHashCtx*)st.b, bad, 300);
    // 64 would be a valid count for the 128-byte block of id 4, so the limit has to follow the
    // algorithm named in the image.
    uint32_t b64 = 64;
    memcpy(bad + HS_BUFFERED, &b64, 4);
    EXPECT_EQ(qelStsContextMatchErr, qelsHashUnpack(bad, (_cpHashCtx*)other.b));

    /* foreign code and table addresses are replaced by the library's own */
    memcpy(bad, image, sizeof(bad));
    // Overwrites both addresses, which lie side by side from HS_FUNC.
    memset(bad + HS_FUNC, 0x41, 2 * sizeof(void*));
    ASSERT_EQ(qelStsNoErr, qelsHashUnpack(bad, (_cpHashCtx*)other.b));
    // image holds the addresses the library installed at Init, so equality over the whole state
    // shows that they were put back and that the other fields came through unchanged.
    EXPECT_EQ(0, memcmp(other.b, image, HS_SIZE));

    /* method-record images must name one of the library's records */
    Mem r;
    qelsHashInit_rmf((_cpHashCtx_rmf*)r.b, qelsHashMethod_SHA512());
    // image changes form here: from now on it holds a by-record state and only the RS_ offsets
    // apply.
    qelsHashPack_rmf((_cpHashCtx_rmf*)r.b, image, 300);
    memcpy(bad, image, sizeof(bad));
    // Unlike the addresses in a by-id image, a foreign record address is refused, not replaced.
    memset(bad + RS_METHOD, 0x41, sizeof(void*));
    EXPECT_EQ(qelStsContextMatchErr, qelsHashUnpack_rmf(bad, (_cpHashCtx_rmf*)other.b));
    memcpy(bad, image, sizeof(bad));
    uint32_t b128 = 128;
    memcpy(bad + RS_BUFFERED, &b128, 4);
    EXPECT_EQ(qelStsContextMatchErr, qelsHashUnpack_rmf(bad, (_cpHashCtx_rmf*)other.b));
    // 127 is the largest partial block for SHA-512; together with the refused 128 it fixes the
    // limit from both sides.
    b128 = 127;
    memcpy(bad + RS_BUFFERED, &b128, 4);
    EXPECT_EQ(qelStsNoErr, qelsHashUnpack_rmf(bad, (_cpHashCtx_rmf*)other.b));
}

TEST(GenericHash, MaximumMessageLengthById)
{
    Mem st;
    uint8_t image[300];
    _cpHashCtx* s = (_cpHashCtx*)st.b;
    // lo and hi are the halves of the largest message length in bytes. A 64-bit length field
    // counts bits, so ids 1 and 6 stop at 2^61 - 1 bytes; a 128-bit field allows 2^125 - 1 bytes,
    // which is hi = 2^61 - 1 with lo all ones.
    struct {
        int id;
        uint64_t lo, hi;
    } limits[] = {{1, (1ULL << 61) - 1, 0}, {6, (1ULL << 61) - 1, 0}, {4, ~0ULL, (1ULL << 61) - 1},
                  {9, ~0ULL, (1ULL << 61) - 1}};
    for (auto l : limits) {
        qelsHashInit(s, l.id);
        qelsHashPack(s, image, 300);
        /* one byte below the maximum, with the buffered count that goes with it */
        uint64_t lo = l.lo - 1;
        // hi can be left out because 2^64 is a multiple of both block sizes. For id 1 the count
        // 2^61 - 2 leaves 62 buffered bytes, for id 4 the count 2^64 - 2 leaves 126.
        uint32_t buffered = (uint32_t)(lo % (uint64_t)cpHashAlgAttr[l.id].blockBytes);
        memcpy(image + HS_LO, &lo, 8);
        memcpy(image + HS_HI, &l.hi, 8);
        memcpy(image + HS_BUFFERED, &buffered, 4);
        ASSERT_EQ(qelStsNoErr, qelsHashUnpack(image, s));
        // Two bytes would pass the maximum by one. The call must refuse them without taking the
        // first, or the single byte on the next line would no longer fit.
        EXPECT_EQ(qelStsLengthErr, qelsHashUpdate((const uint8_t*)"ab", 2, s)) << l.id;
        EXPECT_EQ(qelStsNoErr, qelsHashUpdate((const uint8_t*)"a", 1, s)) << l.id;
        EXPECT_EQ(qelStsLengthErr, qelsHashUpdate((const uint8_t*)"a", 1, s)) << l.id;
        // Length 0 adds nothing and is still accepted at the maximum.
        EXPECT_EQ(qelStsNoErr, qelsHashUpdate(nullptr, 0, s));
        uint8_t now[300];
        qelsHashPack(s, now, 300);
        uint64_t nowLo, nowHi;
        memcpy(&nowLo, now + HS_LO, 8);
        memcpy(&nowHi, now + HS_HI, 8);
        // The stored count must sit exactly at the maximum, so the refused calls added nothing to
        // it.
        EXPECT_EQ(l.lo, nowLo);
        EXPECT_EQ(l.hi, nowHi);
    }
}

TEST(GenericHash, CountCarryAndLengthFieldAgreeAcrossForms)
{
    /* The same message state (hash words, buffered bytes, a count past 2^64) laid into both
     * forms: the by-id padding and the record's msgRep must write the same 128-bit length. */
    for (int id : {4, 5, 8, 9}) {
        Mem a, b;
        uint8_t imgA[300], imgB[300];
        _cpHashCtx* sa = (_cpHashCtx*)a.b;
        _cpHashCtx_rmf* sb = (_cpHashCtx_rmf*)b.b;
        qelsHashInit(sa, id);
        qelsHashInit_rmf(sb, methodOf(id));
        qelsHashPack(sa, imgA, 300);
        qelsHashPack_rmf(sb, imgB, 300);
        // lo is 2^64 - 3, so the 5 bytes added below overflow it: lo becomes 2 and hi goes from
        // 0x12345 to 0x12346.
        uint64_t lo = ~0ULL - 2, hi = 0x12345;
        // Gives 125. Adding 5 bytes completes one block and leaves 2 in the buffer, which matches
        // the new lo of 2.
        uint32_t buffered = (uint32_t)(lo % 128);
        memcpy(imgA + HS_LO, &lo, 8);
        memcpy(imgA + HS_HI, &hi, 8);
        memcpy(imgA + HS_BUFFERED, &buffered, 4);
        // The two forms keep the same fields at different offsets, so the values are written once
        // for each layout.
        memcpy(imgB + RS_LO, &lo, 8);
        memcpy(imgB + RS_HI, &hi, 8);
        memcpy(imgB + RS_BUFFERED, &buffered, 4);
        ASSERT_EQ(qelStsNoErr, qelsHashUnpack(imgA, sa));
        ASSERT_EQ(qelStsNoErr, qelsHashUnpack_rmf(imgB, sb));
        const uint8_t more[5] = {1, 2, 3, 4, 5}; /* carries into the high half */
        qelsHashUpdate(more, 5, sa);
        qelsHashUpdate_rmf(more, 5, sb);
        qelsHashPack(sa, imgA, 300);
        uint64_t nowLo, nowHi;
        memcpy(&nowLo, imgA + HS_LO, 8);
        memcpy(&nowHi, imgA + HS_HI, 8);
        EXPECT_EQ(2u, nowLo);
        EXPECT_EQ(0x12346u, nowHi);
        uint8_t da[64], db[64];
        qelsHashFinal(da, sa);
        qelsHashFinal_rmf(db, sb);
        // No published digest exists for such a length, so agreement is the test. The count was
        // read back only from the by-id state; a wrong carry or length field in the by-record
        // state shows up here.
        EXPECT_EQ(toHex(da, digestOf(id)), toHex(db, digestOf(id))) << id;
    }
}

TEST(GenericHash, PublishedExamplesAndEmptyMessage)
{
    for (const Reference& r : references()) {
        // Both forms are held against the published text itself, not just against each other.
        for (const GenericHash& h : {GenericHash{"id", r.id, nullptr}, GenericHash{"record", r.id, methodOf(r.id)}}) {
            uint8_t out[64];
            const int D = digestOf(r.id);
            h.message(nullptr, 0, out);
            EXPECT_EQ(r.empty, toHex(out, D)) << r.name << " " << h.name;
            // 112 bytes leave too little room for the 17 bytes of padding in a 128-byte block, so
            // a second block is needed; with 64-byte blocks 48 bytes are left over and 48 + 9
            // fits.
            h.message((const uint8_t*)kMsg112, 112, out);
            EXPECT_EQ(r.msg112, toHex(out, D)) << r.name << " " << h.name;
        }
    }
    uint8_t out[64];
    memset(out, 0xEE, sizeof(out));
    // SHA-224 works on the same eight 4-byte words as SHA-256 and outputs seven of them. Writing
    // all eight would overwrite the fill at out[28].
    qelsHashMessage(nullptr, 0, out, 3);
    EXPECT_EQ(0xEE, out[28]) << "SHA-224 writes exactly 28 bytes";
}
