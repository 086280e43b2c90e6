/* Hashes, HMAC and mask generation.
 *
 * Every streaming interface (the fixed-algorithm hashes, the generic hash by id and by method
 * record, HMAC by id and by record) is a Stream row: one driver feeds it messages in random
 * pieces with tags taken midway, duplicates and packs the state in the middle of a message
 * and checks that every copy ends in the same digest. */
#include <algorithm>
#include <functional>
#include "builds.h"

using namespace diff;

namespace {

using Sts = QelStatusCode;

// One row hides the context type behind void* and gives every interface the same signatures, so
// runStream needs no knowledge of the algorithm. The functions hold the build, and for HMAC the
// key, by reference: a row must not outlive either.
struct Stream {
    std::string name;
    // Full digest length in bytes. It sizes the output buffers in runStream, so a value too small
    // would let final write past them.
    int digest;
    std::function<Sts(int*)> getSize;
    std::function<Sts(void*)> init;  // the algorithm (and key) bound
    std::function<Sts(const uint8_t*, int, void*)> update;
    // The length reaches the library only in the HMAC rows; the plain hashes ignore it and write
    // the whole digest.
    std::function<Sts(uint8_t*, int, void*)> final;
    std::function<Sts(uint8_t*, int, const void*)> getTag;
    std::function<Sts(const uint8_t*, int, uint8_t*, int)> message;
    std::function<Sts(const void*, void*)> duplicate;
    std::function<Sts(const void*, uint8_t*, int)> pack;
    std::function<Sts(const uint8_t*, void*)> unpack;
    bool imageHasAddress;  // the state holds addresses (algorithm records): its image is this load's own
    // False for the fixed-algorithm rows, whose Pack has no size parameter and drops the one
    // passed here.
    bool packTakesSize = true;
};

/* The fixed-algorithm exports of ALG; their Final and MessageDigest write the whole digest. */
#define QEL_FIXED_STREAM(B, ALG, CTX, DIGEST)                                                                    \
    Stream                                                                                                       \
    {                                                                                                            \
        #ALG, DIGEST, [&B](int* p) { return QEL(B, qels##ALG##GetSize)(p); },                                    \
            [&B](void* c) { return QEL(B, qels##ALG##Init)((CTX*)c); },                                          \
            [&B](const uint8_t* m, int n, void* c) { return QEL(B, qels##ALG##Update)(m, n, (CTX*)c); },         \
            [&B](uint8_t* d, int, void* c) { return QEL(B, qels##ALG##Final)(d, (CTX*)c); },                    \
            [&B](uint8_t* d, int n, const void* c) { return QEL(B, qels##ALG##GetTag)(d, n, (const CTX*)c); },   \
            [&B](const uint8_t* m, int n, uint8_t* d, int) { return QEL(B, qels##ALG##MessageDigest)(m, n, d); }, \
            [&B](const void* s, void* d) { return QEL(B, qels##ALG##Duplicate)((const CTX*)s, (CTX*)d); },       \
            [&B](const void* c, uint8_t* p, int) { return QEL(B, qels##ALG##Pack)((const CTX*)c, p); },          \
            [&B](const uint8_t* p, void* c) { return QEL(B, qels##ALG##Unpack)(p, (CTX*)c); }, false, false      \
    }

/* The generic hash by id (SUFFIX empty, ARG an algorithm id) or by record (_rmf, a record). */
#define QEL_GENERIC_STREAM(B, SUFFIX, CTX, ARG, NAME, DIGEST, ADDRESS)                                           \
    Stream                                                                                                       \
    {                                                                                                            \
        NAME, DIGEST, [&B](int* p) { return QEL(B, qelsHashGetSize##SUFFIX)(p); },                               \
            [&B, ARG](void* c) { return QEL(B, qelsHashInit##SUFFIX)((CTX*)c, ARG); },                           \
            [&B](const uint8_t* m, int n, void* c) { return QEL(B, qelsHashUpdate##SUFFIX)(m, n, (CTX*)c); },    \
            [&B](uint8_t* d, int, void* c) { return QEL(B, qelsHashFinal##SUFFIX)(d, (CTX*)c); },                \
            [&B](uint8_t* d, int n, const void* c) { return QEL(B, qelsHashGetTag##SUFFIX)(d, n, (const CTX*)c); }, \
            [&B, ARG](const uint8_t* m, int n, uint8_t* d, int) { return QEL(B, qelsHashMessage##SUFFIX)(m, n, d, ARG); }, \
            [&B](const void* s, void* d) { return QEL(B, qelsHashDuplicate##SUFFIX)((const CTX*)s, (CTX*)d); },  \
            [&B](const void* c, uint8_t* p, int n) { return QEL(B, qelsHashPack##SUFFIX)((const CTX*)c, p, n); }, \
            [&B](const uint8_t* p, void* c) { return QEL(B, qelsHashUnpack##SUFFIX)(p, (CTX*)c); }, ADDRESS      \
    }

/* HMAC by id (SEP _, SUFFIX empty) or by record (SEP empty, SUFFIX _rmf), the key bound. */
#define QEL_HMAC_STREAM(B, SEP, SUFFIX, CTX, ARG, NAME, DIGEST, KEY, ADDRESS)                                    \
    Stream                                                                                                       \
    {                                                                                                            \
        NAME, DIGEST, [&B](int* p) { return QEL(B, qelsHMAC##SEP##GetSize##SUFFIX)(p); },                        \
            [&B, ARG, &KEY](void* c) {                                                                            \
                return QEL(B, qelsHMAC##SEP##Init##SUFFIX)(KEY.data(), (int)KEY.size(), (CTX*)c, ARG);           \
            },                                                                                                   \
            [&B](const uint8_t* m, int n, void* c) { return QEL(B, qelsHMAC##SEP##Update##SUFFIX)(m, n, (CTX*)c); }, \
            [&B](uint8_t* d, int n, void* c) { return QEL(B, qelsHMAC##SEP##Final##SUFFIX)(d, n, (CTX*)c); },    \
            [&B](uint8_t* d, int n, const void* c) {                                                             \
                return QEL(B, qelsHMAC##SEP##GetTag##SUFFIX)(d, n, (const CTX*)c);                               \
            },                                                                                                   \
            [&B, ARG, &KEY](const uint8_t* m, int n, uint8_t* d, int dn) {                                        \
                return QEL(B, qelsHMAC##SEP##Message##SUFFIX)(m, n, KEY.data(), (int)KEY.size(), d, dn, ARG);    \
            },                                                                                                   \
            [&B](const void* s, void* d) { return QEL(B, qelsHMAC##SEP##Duplicate##SUFFIX)((const CTX*)s, (CTX*)d); }, \
            [&B](const void* c, uint8_t* p, int n) { return QEL(B, qelsHMAC##SEP##Pack##SUFFIX)((const CTX*)c, p, n); }, \
            [&B](const uint8_t* p, void* c) { return QEL(B, qelsHMAC##SEP##Unpack##SUFFIX)(p, (CTX*)c); }, ADDRESS \
    }

// The lengths sit around the padding limits. With 64-byte blocks and an 8-byte length field, 55 +
// 1 + 8 = 64 still fits in one block and 56 needs another; with 128-byte blocks and a 16-byte
// length field, 111 + 1 + 16 = 128 does the same. One choice in thirteen is an arbitrary length.
int drawMessageLength(Rng& rng)
{
    return rng.pick(std::vector<int>{0, 1, 55, 56, 63, 64, 65, 111, 112, 127, 128, 129, rng.range(0, 3000)});
}

// Drives one row through three messages and then through bad arguments. The digest of the original
// state is the reference: the duplicate, the unpacked image and the one-call function are each
// compared with it inside the same build, besides what the transcript compares.
void runStream(const Stream& s, Rng& rng, Transcript& t)
{
    t.where = s.name + ": ";
    int size = 0;
    t.ok("GetSize", s.getSize(&size));
    t.val("size", size);
    t.sts("GetSize(null)", s.getSize(nullptr));
    // Three separate states at separately drawn offsets, so a copy may be aligned differently from
    // its source.
    Area a(size, (size_t)rng.range(0, 7)), dup(size, (size_t)rng.range(0, 7)), unpacked(size, (size_t)rng.range(0, 7));
    void* ctx = a.as<void>();
    const int mdLen = s.digest;

    // The same storage is used for all three messages, so Init also has to clear away what the
    // finished message before it left.
    for (int msg = 0; msg < 3; msg++) {
        t.ok("Init", s.init(ctx));
        const int len = drawMessageLength(rng);
        const Bytes text = rng.bytes((size_t)len);
        // The copies are taken after the first piece that ends at or beyond this point. A cut of 0
        // means right after the first piece, a cut equal to len after the last one.
        const int cut = rng.range(0, len);
        bool copied = false;
        for (int at = 0; at < len;) {
            // Some pieces are tiny and others span several blocks, so data is both gathered in the
            // state and taken straight through. The min keeps the last piece within the message.
            const int n = std::min(len - at, rng.coin(30) ? rng.range(1, 9) : rng.range(1, 300));
            t.ok("Update", s.update(&text[(size_t)at], n, ctx));
            at += n;
            // Happens once per message; later pieces go to the original alone.
            if (!copied && at >= cut) {
                copied = true;
                t.ok("Duplicate", s.duplicate(ctx, dup.as<void>()));
                // Zero-filled, so any byte that Pack leaves alone has the same value in each run
                // of the comparison.
                Bytes image((size_t)size, 0);
                t.ok("Pack", s.pack(ctx, image.data(), size));
                if (!s.imageHasAddress)
                    t.out("image", image);
                t.ok("Unpack", s.unpack(image.data(), unpacked.as<void>()));
                // The copies get the whole remainder in one call while the original goes on in
                // pieces, so agreement also shows that the split does not matter. If the copy was
                // made after the last piece, the remainder is 0 bytes.
                t.ok("Update copy", s.update(text.data() + at, len - at, dup.as<void>()));
                t.ok("Update unpacked", s.update(text.data() + at, len - at, unpacked.as<void>()));
            }
            if (rng.coin(15)) {
                // One byte longer than the digest and logged in full, so the log shows how far a
                // short tag reaches. The spare byte also keeps the mdLen + 1 request below inside
                // the buffer.
                Bytes tag((size_t)mdLen + 1, 0x5A);
                // Mostly a valid length; about one time in ten a length just outside the range,
                // where the status decides.
                const int tagLen = rng.coin(90) ? rng.range(1, mdLen) : rng.pick(std::vector<int>{0, -1, mdLen + 1});
                t.sts(fmt("GetTag %d", tagLen), s.getTag(tag.data(), tagLen, ctx));
                t.out("tag", tag);
            }
        }
        // All three start with the same fill and one spare byte. The vector comparisons below thus
        // cover the byte after the digest as well.
        Bytes md((size_t)mdLen + 1, 0x5A), other((size_t)mdLen + 1, 0x5A), once((size_t)mdLen + 1, 0x5A);
        // GetTag must come before Final: it reads the digest and leaves the state going, while
        // Final ends the message.
        t.ok("GetTag", s.getTag(other.data(), mdLen, ctx));
        t.out("tag", other);
        t.ok("Final", s.final(md.data(), mdLen, ctx));
        t.out("digest", md);
        // copied is still false only for an empty message, where the loop never ran; otherwise the
        // last piece reaches len and so the cut. The copies are then made from the finished state,
        // simply to give the Final calls below initialised states.
        if (!copied) {
            t.ok("Duplicate", s.duplicate(ctx, dup.as<void>()));
            t.ok("Duplicate again", s.duplicate(ctx, unpacked.as<void>()));
        }
        t.ok("Final copy", s.final(other.data(), mdLen, dup.as<void>()));
        // Skipped for the empty message, whose copies were taken after Final and not in
        // mid-message.
        t.expect(!copied || other == md, "the duplicate ends in the same digest");
        t.ok("Final unpacked", s.final(other.data(), mdLen, unpacked.as<void>()));
        t.expect(!copied || other == md, "the unpacked image ends in the same digest");
        t.ok("Message", s.message(text.data(), len, once.data(), mdLen));
        // Also confirms that the GetTag calls made between pieces did not disturb the streamed
        // state.
        t.expect(once == md, "the one-call digest is the streamed one");
    }
    /* argument checks */
    uint8_t buf[80] = {0};
    // A fresh valid state, so that the statuses below come from the bad argument and not from the
    // state.
    t.ok("Init", s.init(ctx));
    t.sts("Update(len -1)", s.update(buf, -1, ctx));
    // Null with a length and null with length 0 are asked separately, because an empty update may
    // be treated differently.
    t.sts("Update(null)", s.update(nullptr, 4, ctx));
    t.sts("Update(null, 0)", s.update(nullptr, 0, ctx));
    t.sts("Final(null)", s.final(nullptr, mdLen, ctx));
    // Limited to rows that pass the size on. A Pack without one would write its whole image into
    // buf, whatever length was meant.
    if (s.packTakesSize)
        t.sts("Pack(short)", s.pack(ctx, buf, rng.range(0, 8)));
    t.sts("Message(len -1)", s.message(buf, -1, buf, mdLen));
    t.sts("Message(null)", s.message(nullptr, 3, buf, mdLen));
    // Wipes the state, including whatever marks it as one. This has to come last, as ctx cannot be
    // used afterwards.
    a.mem.assign(a.mem.size(), 0);
    t.sts("Update(not a state)", s.update(buf, 1, ctx));
    t.where = "";
}

// One row per method record getter. As the getter takes the build as an argument, the table can be
// constant and shared.
struct Method {
    const char* name;
    const _cpHashMethodRecord* (*get)(const Build&);
    int digest;  // 0: the getter answers null
};

#define QEL_METHOD(ALG, DIGEST) {#ALG, [](const Build& b) { return QEL(b, qelsHashMethod_##ALG)(); }, DIGEST}
// The digest length is that of the output, not of the inner hash: SHA512_224 gives 28 bytes. Rows
// with 0 are not streamed, only asked whether their record is present.
const std::vector<Method> kMethods = {
    QEL_METHOD(MD5, 16),        QEL_METHOD(SHA1, 20),      QEL_METHOD(SHA1_TT, 20),      QEL_METHOD(SHA1_NI, 0),
    QEL_METHOD(SHA224, 28),     QEL_METHOD(SHA224_TT, 28), QEL_METHOD(SHA224_NI, 0),     QEL_METHOD(SHA256, 32),
    QEL_METHOD(SHA256_TT, 32),  QEL_METHOD(SHA256_NI, 0),  QEL_METHOD(SHA384, 48),       QEL_METHOD(SHA512, 64),
    QEL_METHOD(SHA512_224, 28), QEL_METHOD(SHA512_256, 32), QEL_METHOD(SM3, 32),
};

/* Digest bytes by algorithm id; 0 for the ids that name no algorithm. */
const int kIdDigest[] = {0, 20, 32, 28, 64, 48, 16, 32, 28, 32};

}  // namespace

DIFF_CASE(FixedHashes)
{
    // SHA224 shares its context type with SHA256, and SHA384 with SHA512. Each still has its own
    // exports and its own digest length.
    const std::vector<Stream> rows = {
        QEL_FIXED_STREAM(b, MD5, _cpMD5Ctx, 16),       QEL_FIXED_STREAM(b, SHA1, _cpSHA1Ctx, 20),
        QEL_FIXED_STREAM(b, SHA224, _cpSHA256Ctx, 28), QEL_FIXED_STREAM(b, SHA256, _cpSHA256Ctx, 32),
        QEL_FIXED_STREAM(b, SHA384, _cpSHA512Ctx, 48), QEL_FIXED_STREAM(b, SHA512, _cpSHA512Ctx, 64),
        QEL_FIXED_STREAM(b, SM3, _cpSM3Ctx, 32),
    };
    for (const Stream& s : rows)
        runStream(s, rng, t);
}

DIFF_CASE(HashById)
{
    // kIdDigest is indexed by the id, so a new algorithm needs its entry there before the count
    // grows.
    for (QelHashAlgorithm alg = 1; alg < qelHashAlgorithm_Count; alg++)
        runStream(QEL_GENERIC_STREAM(b, , _cpHashCtx, alg, fmt("hash id %d", alg), kIdDigest[alg], true), rng, t);
    int size = 0;
    QEL(b, qelsHashGetSize)(&size);
    Area a(size, 0);
    uint8_t md[64];
    // Ids just outside the valid range on both sides and one far away. Only the statuses are
    // compared.
    for (QelHashAlgorithm alg : {0, -1, 10, 1000}) {
        t.sts(fmt("Init id %d", alg), QEL(b, qelsHashInit)(a.as<_cpHashCtx>(), alg));
        t.sts(fmt("Message id %d", alg), QEL(b, qelsHashMessage)(md, 1, md, alg));
    }
}

DIFF_CASE(HashByMethod)
{
    for (const Method& m : kMethods) {
        const _cpHashMethodRecord* rec = m.get(b);
        // Whether the record exists is itself a result, so a getter that answers null in just one
        // of the builds shows up as a difference.
        t.val(fmt("%s record present", m.name), rec != nullptr);
        if (rec && m.digest)
            runStream(QEL_GENERIC_STREAM(b, _rmf, _cpHashCtx_rmf, rec, fmt("hash %s", m.name), m.digest, true), rng, t);
    }
    int size = 0;
    QEL(b, qelsHashGetSize_rmf)(&size);
    Area a(size, 0);
    t.sts("Init(null record)", QEL(b, qelsHashInit_rmf)(a.as<_cpHashCtx_rmf>(), nullptr));
}

DIFF_CASE(Hmac)
{
    for (QelHashAlgorithm alg = 1; alg < qelHashAlgorithm_Count; alg++) {
        // The lengths lie around the block sizes, because HMAC uses a key of up to one block as it
        // is and hashes a longer one first: 64 against 65 for 64-byte blocks, 128 against 129 for
        // 128-byte ones.
        Bytes key = rng.bytes((size_t)rng.pick(std::vector<int>{0, 1, 20, 64, 65, 128, 129, rng.range(0, 300)}));
        key.reserve(1);  // an empty key still has an address
        // The row keeps a reference to key, so key has to live until runStream returns. That is
        // why it is a named variable of the loop body.
        runStream(QEL_HMAC_STREAM(b, _, , _cpHMACCtx, alg, fmt("HMAC id %d key %zu", alg, key.size()), kIdDigest[alg],
                                  key, true),
                  rng, t);
    }
    for (const Method& m : kMethods) {
        const _cpHashMethodRecord* rec = m.get(b);
        // A row without a record or without a digest length has nothing to stream.
        if (!rec || !m.digest)
            continue;
        Bytes key = rng.bytes((size_t)rng.range(0, 200));
        key.reserve(1);
        runStream(QEL_HMAC_STREAM(b, , _rmf, _cpHMACCtx_rmf, rec, fmt("HMAC %s key %zu", m.name, key.size()), m.digest,
                                  key, true),
                  rng, t);
    }
    /* truncated and refused tag lengths, unknown ids, negative key lengths */
    uint8_t md[80];
    const Bytes msg = rng.bytes(100), key = rng.bytes(40);
    for (int i = 0; i < 12; i++) {
        const QelHashAlgorithm alg = rng.range(-1, 10);
        // Tag lengths run from -1 to 66, past the longest digest of 64 bytes but within the 80
        // bytes of md. Key lengths stay within the 40 bytes drawn, apart from the occasional -1.
        const int mdLen = rng.range(-1, 66), keyLen = rng.coin(90) ? rng.range(0, 40) : -1;
        // Refilled before each call because the whole buffer is logged: a refused call or a short
        // tag then shows the fill and not remains of the call before.
        memset(md, 0x5A, sizeof md);
        t.sts(fmt("Message id %d key %d md %d", alg, keyLen, mdLen),
              QEL(b, qelsHMAC_Message)(msg.data(), 100, key.data(), keyLen, md, mdLen, alg));
        t.out("md", md, sizeof md);
    }
}

DIFF_CASE(MaskGeneration)
{
    for (int i = 0; i < 20; i++) {
        // Mostly a valid id, sometimes one from a range that reaches beyond both ends.
        const QelHashAlgorithm alg = rng.coin(90) ? rng.range(1, 9) : rng.range(-1, 11);
        const int seedLen = rng.coin(90) ? rng.range(0, 200) : -1;
        const int maskLen = rng.coin(90) ? rng.range(0, 700) : -1;
        // Always 200 bytes, the largest seed length that can be drawn, so the same buffer suits
        // every length.
        const Bytes seed = rng.bytes(200);
        // A mask length of -1 must not become a huge size_t, so it is raised to 0 first and leaves
        // a buffer of 1 byte. The extra byte shows whether the mask ends where it should.
        Bytes mask((size_t)std::max(maskLen, 0) + 1, 0x5A);
        t.sts(fmt("MGF id %d seed %d mask %d", alg, seedLen, maskLen),
              QEL(b, qelsMGF)(rng.coin(10) ? nullptr : seed.data(), seedLen, mask.data(), maskLen, alg));
        t.out("mask", mask);
    }
    for (const Method& m : kMethods) {
        const _cpHashMethodRecord* rec = m.get(b);
        if (!rec)
            continue;
        // Both generators run on each record, with lengths and a seed drawn anew for each. The
        // mask is often longer than one digest, so several hash blocks have to be joined and the
        // last one cut.
        for (bool two : {false, true}) {
            const int seedLen = rng.range(0, 100), maskLen = rng.range(0, 500);
            const Bytes seed = rng.bytes((size_t)seedLen);
            Bytes mask((size_t)maskLen + 1, 0x5A);
            t.sts(fmt("MGF%d %s seed %d mask %d", two ? 2 : 1, m.name, seedLen, maskLen),
                  two ? QEL(b, qelsMGF2_rmf)(seed.data(), seedLen, mask.data(), maskLen, rec)
                      : QEL(b, qelsMGF1_rmf)(seed.data(), seedLen, mask.data(), maskLen, rec));
            t.out("mask", mask);
        }
    }
    uint8_t mask[8];
    // A missing record and a missing output buffer are each tried with the other arguments in
    // place.
    t.sts("MGF1(null record)", QEL(b, qelsMGF1_rmf)(mask, 1, mask, 8, nullptr));
    t.sts("MGF2(null mask)", QEL(b, qelsMGF2_rmf)(mask, 1, nullptr, 8, QEL(b, qelsHashMethod_SHA256)()));
}
