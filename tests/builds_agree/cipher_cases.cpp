/* Block ciphers and their modes, the authenticated modes and RC4.
 *
 * The modes of AES, SMS4 and TDES share one driver: a cipher is a row that binds its mode
 * functions (Modes) to one key of one build, and the driver draws lengths (whole blocks from
 * none to several hundred, so that four threads share the parallel paths, partial blocks and
 * negative lengths), in-place runs, IVs, segment sizes and counter widths. */
#include <algorithm>
#include <functional>
#include "builds.h"

using namespace diff;

namespace {

using Sts = QelStatusCode;

// One cipher as the driver sees it: every call is already bound to a key and a build, and `enc`
// picks the direction. `block` is in bytes and also sets the length of IVs and counters. The
// functions hold pointers or references to a context and a build owned by the caller, so a Modes
// must not outlive them.
struct Modes {
    int block;
    std::function<Sts(const uint8_t*, uint8_t*, int, bool enc)> ecb;
    std::function<Sts(const uint8_t*, uint8_t*, int, const uint8_t* iv, bool enc)> cbc;
    // `seg` is the segment size in bytes, `n` the whole length. The IV is writable here, unlike in
    // cbc and cts, so a call may leave a new IV behind; that is why the driver records it
    // afterwards.
    std::function<Sts(const uint8_t*, uint8_t*, int, int seg, uint8_t* iv, bool enc)> cfb, ofb;
    // `bits` is the counter width in bits, at most 8 * block for a valid call, and the counter
    // block is writable as well.
    std::function<Sts(const uint8_t*, uint8_t*, int, uint8_t* ctr, int bits, bool enc)> ctr;
    // `cs` selects the ciphertext-stealing variant; the 16-byte ciphers take 1 and 2 as they are
    // and treat any other value as 3.
    std::function<Sts(const uint8_t*, uint8_t*, int, const uint8_t* iv, int cs, bool enc)> cts;  // may be empty
};

/* AES and SMS4 modes have the same signatures. */
#define QEL_BLOCK16_MODES(B, FAM, CTX)                                                                         \
    Modes                                                                                                      \
    {                                                                                                          \
        16,                                                                                                    \
            [&B, CTX](const uint8_t* s, uint8_t* d, int n, bool e) {                                           \
                return e ? QEL(B, qels##FAM##EncryptECB)(s, d, n, CTX) : QEL(B, qels##FAM##DecryptECB)(s, d, n, CTX); \
            },                                                                                                 \
            [&B, CTX](const uint8_t* s, uint8_t* d, int n, const uint8_t* iv, bool e) {                        \
                return e ? QEL(B, qels##FAM##EncryptCBC)(s, d, n, CTX, iv)                                     \
                         : QEL(B, qels##FAM##DecryptCBC)(s, d, n, CTX, iv);                                    \
            },                                                                                                 \
            [&B, CTX](const uint8_t* s, uint8_t* d, int n, int seg, uint8_t* iv, bool e) {                     \
                return e ? QEL(B, qels##FAM##EncryptCFB)(s, d, n, seg, CTX, iv)                                \
                         : QEL(B, qels##FAM##DecryptCFB)(s, d, n, seg, CTX, iv);                               \
            },                                                                                                 \
            [&B, CTX](const uint8_t* s, uint8_t* d, int n, int seg, uint8_t* iv, bool e) {                     \
                return e ? QEL(B, qels##FAM##EncryptOFB)(s, d, n, seg, CTX, iv)                                \
                         : QEL(B, qels##FAM##DecryptOFB)(s, d, n, seg, CTX, iv);                               \
            },                                                                                                 \
            [&B, CTX](const uint8_t* s, uint8_t* d, int n, uint8_t* c, int bits, bool e) {                     \
                return e ? QEL(B, qels##FAM##EncryptCTR)(s, d, n, CTX, c, bits)                                \
                         : QEL(B, qels##FAM##DecryptCTR)(s, d, n, CTX, c, bits);                               \
            },                                                                                                 \
            [&B, CTX](const uint8_t* s, uint8_t* d, int n, const uint8_t* iv, int cs, bool e) {                \
                switch (cs) {                                                                                  \
                case 1: return e ? QEL(B, qels##FAM##EncryptCBC_CS1)(s, d, n, CTX, iv)                         \
                                 : QEL(B, qels##FAM##DecryptCBC_CS1)(s, d, n, CTX, iv);                        \
                case 2: return e ? QEL(B, qels##FAM##EncryptCBC_CS2)(s, d, n, CTX, iv)                         \
                                 : QEL(B, qels##FAM##DecryptCBC_CS2)(s, d, n, CTX, iv);                        \
                default: return e ? QEL(B, qels##FAM##EncryptCBC_CS3)(s, d, n, CTX, iv)                        \
                                  : QEL(B, qels##FAM##DecryptCBC_CS3)(s, d, n, CTX, iv);                       \
                }                                                                                              \
            },                                                                                                 \
    }

/* A length in bytes: mostly whole blocks (none, a few, or enough for four threads), sometimes
 * with a partial block, now and then negative. */
int drawLength(Rng& rng, int block)
{
    // Counts of blocks, not bytes: 257 with a 16-byte block is 4112 bytes. The neighbours of 32
    // and 128 are listed so that a length just below, at and just above each of them turns up
    // often.
    static const std::vector<int> blocks = {0, 1, 2, 3, 7, 16, 31, 32, 33, 64, 127, 128, 129, 200, 257};
    int n = (rng.coin() ? rng.pick(blocks) : rng.range(0, 300)) * block;
    // Adding less than one block guarantees a length that is not a multiple of the block: 3 blocks
    // of 16 and a draw of 5 give 53.
    if (rng.coin(20))
        n += rng.range(1, block - 1);
    // This replaces the length drawn so far, so a caller has to clamp the result before it sizes a
    // buffer with it.
    if (rng.coin(4))
        n = -rng.range(1, 64);
    return n;
}

/* One call of a mode on fresh data; every output the call may write goes to the transcript. */
template <class Call>
void oneRun(Rng& rng, Transcript& t, int len, int ivBytes, const std::string& what, Call call)
{
    // The 16 extra bytes keep the buffers non-empty when the length is zero or negative (-5 gives
    // 16 bytes, 53 gives 69). As whole buffers are recorded, a write a little past `len` shows up
    // in the transcript too.
    const size_t room = (size_t)(len > 0 ? len : 0) + 16;
    // The 0x5A fill gives bytes that a call leaves alone a known value, so a partly written output
    // is still the same on every run. With `ivBytes` 0 the IV is empty and `call` must not read
    // through its last argument.
    Bytes src = rng.bytes(room), dst(room, 0x5A), iv = rng.bytes((size_t)ivBytes);
    const bool inPlace = rng.coin(25);
    // `len` goes in unclamped, so the function under test sees the negative value itself. In
    // place, `src` is both input and output and `dst` stays untouched, hence the choice of buffer
    // to record below.
    const Sts st = call(src.data(), inPlace ? src.data() : dst.data(), len, iv.data());
    t.sts(what + fmt(" len %d%s", len, inPlace ? " in place" : ""), st);
    t.out("out", inPlace ? src : dst);
    t.out("iv after", iv);
}

// Runs three random rounds of every mode in each direction, then the fixed valid calls, then the
// null-pointer calls. What is drawn depends on the seed, the block size and whether `cts` is set,
// never on a status or an output, so a build that fails a call still gets the same cases
// afterwards. Keep it so when adding a draw, or the transcripts drift apart.
void runModes(const Modes& m, Rng& rng, Transcript& t, const std::string& name)
{
    const int bs = m.block;
    for (bool enc : {true, false}) {
        const char* dir = enc ? "enc" : "dec";
        for (int i = 0; i < 3; i++) {
            t.where = name + fmt(" ECB %s: ", dir);
            // ECB has no IV, but oneRun still draws one of `bs` bytes; the lambda ignores it and
            // it is recorded unchanged.
            oneRun(rng, t, drawLength(rng, bs), bs, "", [&](const uint8_t* s, uint8_t* d, int n, uint8_t*) {
                return m.ecb(s, d, n, enc);
            });
            t.where = name + fmt(" CBC %s: ", dir);
            oneRun(rng, t, drawLength(rng, bs), bs, "", [&](const uint8_t* s, uint8_t* d, int n, uint8_t* iv) {
                return m.cbc(s, d, n, iv, enc);
            });
            // Mostly a valid segment of 1 to `bs` bytes, otherwise one of the two values just
            // outside that range.
            const int seg = rng.coin(90) ? rng.range(1, bs) : rng.pick(std::vector<int>{0, bs + 1});
            // Counts of segments; the product with `seg` is the length, so 5-byte segments taken
            // 129 times make 645 bytes.
            const int segments = rng.coin() ? rng.pick(std::vector<int>{0, 1, 5, 40, 129, 300}) : rng.range(0, 600);
            // The rare other branch ignores `seg`, so the length may end inside a segment or be
            // negative. CFB and OFB below share this length and segment size but each draws its
            // own data.
            const int len = rng.coin(90) ? seg * segments : drawLength(rng, bs);
            t.where = name + fmt(" CFB%d %s: ", seg, dir);
            oneRun(rng, t, len, bs, "", [&](const uint8_t* s, uint8_t* d, int n, uint8_t* iv) {
                return m.cfb(s, d, n, seg, iv, enc);
            });
            t.where = name + fmt(" OFB%d %s: ", seg, dir);
            oneRun(rng, t, len, bs, "", [&](const uint8_t* s, uint8_t* d, int n, uint8_t* iv) {
                return m.ofb(s, d, n, seg, iv, enc);
            });
            /* counters of every width, their low bits often close to wrapping */
            const int bits = rng.coin(95) ? rng.range(1, 8 * bs) : rng.pick(std::vector<int>{0, 8 * bs + 1});
            // Drawn before oneRun is entered, but applied inside the lambda, because the counter
            // block does not exist until oneRun has drawn it.
            const bool nearWrap = rng.coin(50);
            t.where = name + fmt(" CTR%d %s: ", bits, dir);
            oneRun(rng, t, drawLength(rng, bs), bs, "", [&](const uint8_t* s, uint8_t* d, int n, uint8_t* c) {
                // With the last two bytes at 0xFF the first increment overflows both. A counter of
                // 8 bits wraps to zero there, while one of 32 bits has to carry into the third
                // byte from the end; purely random counters would seldom reach either path in a
                // short run.
                if (nearWrap)
                    memset(c + bs - 2, 0xFF, 2);
                return m.ctr(s, d, n, c, bits, enc);
            });
            // Calling an empty std::function throws, so a cipher without ciphertext stealing has
            // to be skipped here. The draws inside are skipped with it.
            if (m.cts) {
                const int cs = rng.range(1, 3);
                // Usually one to five blocks, for a 16-byte block 16 to 80 bytes; otherwise -2 up
                // to one block, which covers negative, empty and too short inputs.
                const int n = rng.coin(90) ? rng.range(bs, 5 * bs) : rng.range(-2, bs);
                t.where = name + fmt(" CBC-CS%d %s: ", cs, dir);
                oneRun(rng, t, n, bs, "", [&](const uint8_t* s, uint8_t* d, int l, uint8_t* iv) {
                    return m.cts(s, d, l, iv, cs, enc);
                });
            }
        }
    }
    /* one valid call of every mode, so that each works on every seed: three blocks, whole
     * segments, a full-width counter, ciphertext stealing over two blocks and three bytes */
    for (bool enc : {true, false}) {
        t.where = name + fmt(" valid %s: ", enc ? "enc" : "dec");
        // Three blocks are a whole number of segments as well, because the segment size used below
        // is one full block.
        const int len = 3 * bs;
        // The three extra bytes belong to the ciphertext-stealing calls: for a 16-byte block they
        // use 2 * 16 + 3 = 35 of the 51 bytes.
        Bytes src = rng.bytes((size_t)len + 3), dst((size_t)len + 3), iv = rng.bytes((size_t)bs);
        t.ok("ECB", m.ecb(src.data(), dst.data(), len, enc));
        t.ok("CBC", m.cbc(src.data(), dst.data(), len, iv.data(), enc));
        // CFB, OFB and CTR get the same writable `iv` one after the other, so each starts from
        // what the previous call left in it. Changing the order of these calls changes the
        // recorded results.
        t.ok("CFB", m.cfb(src.data(), dst.data(), len, bs, iv.data(), enc));
        t.ok("OFB", m.ofb(src.data(), dst.data(), len, bs, iv.data(), enc));
        t.ok("CTR", m.ctr(src.data(), dst.data(), len, iv.data(), 8 * bs, enc));
        // Testing `m.cts` in the loop condition makes the loop empty for a cipher that has none.
        for (int cs = 1; m.cts && cs <= 3; cs++)
            t.ok(fmt("CBC-CS%d", cs), m.cts(src.data(), dst.data(), 2 * bs + 3, iv.data(), cs, enc));
        // All calls wrote to the same `dst`, so this is its final state: with a 16-byte block, the
        // first 35 bytes come from CS3 and the following 13 from CTR.
        t.out("out", dst);
        t.out("iv after", iv);
    }
    /* argument checks: null pointers reach every mode of both directions */
    t.where = name + " null: ";
    // Large enough for one block of either size. Each call below gets a single null pointer and
    // otherwise valid arguments, so the status can only be about that pointer; together they cover
    // a null source, destination, IV and counter.
    uint8_t buf[32] = {0};
    for (bool enc : {true, false}) {
        t.sts("ECB", m.ecb(nullptr, buf, bs, enc));
        t.sts("CBC", m.cbc(buf, buf, bs, nullptr, enc));
        t.sts("CFB", m.cfb(buf, nullptr, bs, bs, buf, enc));
        t.sts("OFB", m.ofb(buf, buf, bs, bs, nullptr, enc));
        t.sts("CTR", m.ctr(buf, buf, bs, nullptr, 32, enc));
    }
    // The prefix stays in force until it is changed, so it is cleared to keep it off the labels of
    // the caller's next calls.
    t.where = "";
}

// In bytes; the labels show bits, so 16 appears as 128.
const std::vector<int> kAesKeys = {16, 24, 32};

}  // namespace

// The size from GetSize comes first because every context and image below is allocated with it.
// For each key length the context is initialised, run through all modes, given a new key, and then
// copied through Pack and Unpack.
DIFF_CASE(AesModes)
{
    int size = 0;
    t.ok("AESGetSize", QEL(b, qelsAESGetSize)(&size));
    t.val("size", size);
    t.sts("AESGetSize(null)", QEL(b, qelsAESGetSize)(nullptr));
    for (int keyLen : kAesKeys) {
        // The second argument shifts the context by 0 to 15 bytes, so that nothing may rely on the
        // caller having aligned it.
        Area area(size, (size_t)rng.range(0, 15));
        // 32 bytes are drawn for every key length, so the number of draws does not vary and the
        // longest key is covered.
        const Bytes key = rng.bytes(32);
        // A null key counts as valid input to Init: the call below is held to success either way.
        const bool nullKey = rng.coin(20);
        auto* ctx = area.as<QelsAESSpec>();
        t.ok(fmt("AESInit %d", keyLen), QEL(b, qelsAESInit)(nullKey ? nullptr : key.data(), keyLen, ctx, size));
        runModes(QEL_BLOCK16_MODES(b, AES, ctx), rng, t, fmt("AES-%d", 8 * keyLen));

        /* a new key in place, and the context through its image and back */
        const Bytes key2 = rng.bytes(32);
        // This replaces the key without a new Init, so the image packed next carries `key2`, not
        // the key the modes ran with.
        t.ok("AESSetKey", QEL(b, qelsAESSetKey)(key2.data(), keyLen, ctx));
        Bytes image((size_t)size), block = rng.bytes(16), out(16);
        t.ok("AESPack", QEL(b, qelsAESPack)(ctx, image.data(), size));
        // The second context gets its own offset, so the image must not depend on where the first
        // one lay in memory.
        Area other(size, (size_t)rng.range(0, 15));
        t.ok("AESUnpack", QEL(b, qelsAESUnpack)(image.data(), other.as<QelsAESSpec>(), size));
        // The encrypted block is the evidence that the unpacked context really works; a status
        // alone would not show a damaged key schedule.
        t.ok("ECB after Unpack", QEL(b, qelsAESEncryptECB)(block.data(), out.data(), 16, other.as<QelsAESSpec>()));
        t.out("block", out);
        // AES keys have 4, 6 or 8 words, all even, so flipping the lowest bit gives a count that
        // no key length has, such as 5 for 4.
        image[4] ^= 1;  // the key-word count of the image
        t.sts("AESUnpack(bad key words)", QEL(b, qelsAESUnpack)(image.data(), other.as<QelsAESSpec>(), size));
        // Only the stated size is too small. The buffer still has `size` bytes, so a call that
        // wrote the full image regardless would stay in bounds.
        t.sts("AESPack(short)", QEL(b, qelsAESPack)(ctx, image.data(), rng.range(0, size - 1)));
    }
    /* key lengths and the context-size limit */
    for (int i = 0; i < 12; i++) {
        // The valid lengths with their neighbours, plus zero, a short one and a negative one.
        const int keyLen = rng.pick(std::vector<int>{0, 8, 15, 16, 17, 24, 31, 32, 33, -16});
        const size_t misalign = (size_t)rng.range(0, 15);
        // The area is allocated with exactly the size passed to Init, so here the stated limit is
        // also the real one. The range needs `size` to be at least 540.
        const int ctxSize = rng.coin() ? size : rng.range(540, size);
        Area area(ctxSize, misalign);
        const Sts st = QEL(b, qelsAESInit)(nullptr, keyLen, area.as<QelsAESSpec>(), ctxSize);
        t.sts(fmt("AESInit key %d size %d at +%zu", keyLen, ctxSize, misalign), st);
        // Runs whatever Init returned, so key lengths are checked by both entry points on the same
        // context.
        t.sts("SetKey", QEL(b, qelsAESSetKey)(nullptr, keyLen, area.as<QelsAESSpec>()));
    }
    t.sts("AESInit(null)", QEL(b, qelsAESInit)(nullptr, 16, nullptr, size));
}

// SMS4 has a single key size of 16 bytes. Init is expected to accept any length from 16 to 40, and
// the lengths below 16 are tried separately further down.
DIFF_CASE(Sms4Modes)
{
    int size = 0;
    t.ok("SMS4GetSize", QEL(b, qelsSMS4GetSize)(&size));
    t.val("size", size);
    for (int i = 0; i < 2; i++) {
        Area area(size, (size_t)rng.range(0, 15));
        auto* ctx = area.as<QelsSMS4Spec>();
        const int keyLen = rng.range(16, 40);
        const Bytes key = rng.bytes((size_t)keyLen);
        t.ok("SMS4Init", QEL(b, qelsSMS4Init)(rng.coin(20) ? nullptr : key.data(), keyLen, ctx, size));
        runModes(QEL_BLOCK16_MODES(b, SMS4, ctx), rng, t, "SMS4");
        // Init may have been given a null key, so the key is set again here; the block encrypted
        // next is then under `key` in every case.
        t.ok("SMS4SetKey", QEL(b, qelsSMS4SetKey)(key.data(), 16, ctx));
        Bytes block = rng.bytes(16), out(16);
        t.ok("ECB", QEL(b, qelsSMS4EncryptECB)(block.data(), out.data(), 16, ctx));
        t.out("block", out);
    }
    // Nothing, one byte too few and a negative length, each on a fresh area so that no earlier key
    // is present.
    for (int keyLen : {0, 15, -1}) {
        Area area(size, 0);
        t.sts(fmt("SMS4Init key %d", keyLen), QEL(b, qelsSMS4Init)(nullptr, keyLen, area.as<QelsSMS4Spec>(), size));
        t.sts("SMS4SetKey", QEL(b, qelsSMS4SetKey)(nullptr, keyLen, area.as<QelsSMS4Spec>()));
    }
    // The area has its full size and only the size told to Init is short, which keeps a stray
    // write in bounds.
    Area small(size, 0);
    t.sts("SMS4Init(short)", QEL(b, qelsSMS4Init)(nullptr, 16, small.as<QelsSMS4Spec>(), rng.range(0, size - 1)));
}

// Builds three single-key DES contexts, sends the first through its image into a fourth, and runs
// the triple-DES functions with them, once as triple DES and once with one key in all three
// places.
DIFF_CASE(TdesModes)
{
    int size = 0;
    t.ok("DESGetSize", QEL(b, qelsDESGetSize)(&size));
    t.val("size", size);
    // Adding an element may move the earlier ones, so pointers into these areas are taken only
    // after the loop has finished.
    std::vector<Area> keys;
    for (int i = 0; i < 3; i++) {
        keys.emplace_back(size, (size_t)rng.range(0, 15));
        const Bytes key = rng.bytes(8);
        t.ok(fmt("DESInit %d", i), QEL(b, qelsDESInit)(key.data(), keys.back().as<QelsDESSpec>()));
    }
    /* the image: 264 bytes, the same in every build */
    Bytes image(264);
    t.ok("DESPack", QEL(b, qelsDESPack)(keys[0].as<QelsDESSpec>(), image.data()));
    t.out("image", image);
    // Becomes a second context with the key of keys[0], at an odd offset. It serves as the third
    // key below.
    Area copy(size, 3);
    t.ok("DESUnpack", QEL(b, qelsDESUnpack)(image.data(), copy.as<QelsDESSpec>()));
    t.sts("DESInit(null)", QEL(b, qelsDESInit)(nullptr, copy.as<QelsDESSpec>()));
    t.sts("DESPack(null)", QEL(b, qelsDESPack)(nullptr, image.data()));

    for (bool single : {false, true}) {
        // With `single`, all three keys are the same. Triple DES encrypts, decrypts and encrypts
        // again, so the first two steps cancel out and plain DES remains, which is why that run is
        // labelled DES.
        const QelsDESSpec* k1 = keys[0].as<QelsDESSpec>();
        const QelsDESSpec* k2 = single ? k1 : keys[1].as<QelsDESSpec>();
        // `copy` was unpacked from the image of keys[0], so this is triple DES with two distinct
        // keys (first, second, first), and the unpacked context is exercised by every mode.
        const QelsDESSpec* k3 = single ? k1 : copy.as<QelsDESSpec>();
        // Fixed for the whole run and handed to ECB, CBC and CFB; the OFB and CTR calls take no
        // such argument.
        const int pad = rng.range(0, 3);
        // These lambdas capture the keys and `pad` by reference, so `m` is only usable within this
        // iteration. The block of 8 makes IVs 8 bytes and counters up to 64 bits wide, and the
        // closing nullptr leaves `cts` empty.
        Modes m{8,
                [&](const uint8_t* s, uint8_t* d, int n, bool e) {
                    return e ? QEL(b, qelsTDESEncryptECB)(s, d, n, k1, k2, k3, pad)
                             : QEL(b, qelsTDESDecryptECB)(s, d, n, k1, k2, k3, pad);
                },
                [&](const uint8_t* s, uint8_t* d, int n, const uint8_t* iv, bool e) {
                    return e ? QEL(b, qelsTDESEncryptCBC)(s, d, n, k1, k2, k3, iv, pad)
                             : QEL(b, qelsTDESDecryptCBC)(s, d, n, k1, k2, k3, iv, pad);
                },
                [&](const uint8_t* s, uint8_t* d, int n, int seg, uint8_t* iv, bool e) {
                    return e ? QEL(b, qelsTDESEncryptCFB)(s, d, n, seg, k1, k2, k3, iv, pad)
                             : QEL(b, qelsTDESDecryptCFB)(s, d, n, seg, k1, k2, k3, iv, pad);
                },
                [&](const uint8_t* s, uint8_t* d, int n, int seg, uint8_t* iv, bool e) {
                    return e ? QEL(b, qelsTDESEncryptOFB)(s, d, n, seg, k1, k2, k3, iv)
                             : QEL(b, qelsTDESDecryptOFB)(s, d, n, seg, k1, k2, k3, iv);
                },
                [&](const uint8_t* s, uint8_t* d, int n, uint8_t* c, int bits, bool e) {
                    return e ? QEL(b, qelsTDESEncryptCTR)(s, d, n, k1, k2, k3, c, bits)
                             : QEL(b, qelsTDESDecryptCTR)(s, d, n, k1, k2, k3, c, bits);
                },
                nullptr};
        runModes(m, rng, t, single ? "DES" : "TDES");
    }
}

// Each round tests the same key and unit size in two ways: through a context made by Init, and
// through the direct calls, which take the raw key each time. Lengths are in bits throughout,
// unlike in the other modes.
DIFF_CASE(AesXts)
{
    int size = 0;
    t.ok("XTSGetSize", QEL(b, qelsAES_XTSGetSize)(&size));
    for (int i = 0; i < 8; i++) {
        // XTS uses two AES keys, and this is their joint length: 256 bits are two keys of 128.
        const int keyBits = rng.coin() ? 256 : 512;
        // Either whole blocks, up to 64 of them, or any number of bits from 128 to 4000, which
        // usually ends in a partial block.
        const int unitBits = rng.coin(60) ? 128 * rng.range(1, 64) : rng.range(128, 4000);
        const Bytes key = rng.bytes(64), tweak = rng.bytes(16);
        Area area(size, (size_t)rng.range(0, 15));
        t.where = fmt("XTS key %d unit %d: ", keyBits, unitBits);
        t.ok("Init", QEL(b, qelsAES_XTSInit)(key.data(), keyBits, unitBits, area.as<void>(), size));
        // Rounded up, so a partial last block counts: a unit of 300 bits has 3 blocks, and `start`
        // lies between 0 and 2.
        const int blocks = (unitBits + 127) / 128;
        /* a run from a start block to the end of the unit, or whole blocks inside it */
        const int start = rng.range(0, blocks - 1);
        // For a unit of 300 bits, starting at block 1 leaves 172 bits and starting at block 2
        // leaves 44, less than one block.
        int bits = unitBits - 128 * start;
        // Stopping early is tried only in units of whole blocks. With 1024 bits and start 3, the
        // run is 1 to 5 blocks and so never passes the end of the unit.
        if (unitBits % 128 == 0 && rng.coin())
            bits = 128 * rng.range(1, blocks - start);
        // Overrides the fitted length, so the run may be negative, empty, shorter than a block or
        // longer than what is left of the unit.
        if (rng.coin(10))
            bits = rng.range(-8, 200);
        for (bool enc : {true, false}) {
            // The byte length given to oneRun only sizes the buffers and appears in the label; the
            // call itself uses `bits`. 172 bits need 22 bytes, and -8 rounds to 0. No IV is drawn,
            // as the tweak is captured instead.
            oneRun(rng, t, (bits + 7) / 8, 0, fmt("%s bits %d from %d", enc ? "enc" : "dec", bits, start),
                   [&](const uint8_t* s, uint8_t* d, int, uint8_t*) {
                       return enc ? QEL(b, qelsAES_XTSEncrypt)(s, d, bits, area.as<void>(), tweak.data(), start)
                                  : QEL(b, qelsAES_XTSDecrypt)(s, d, bits, area.as<void>(), tweak.data(), start);
                   });
            // The upper end is one past the last block of the unit, so a start outside the unit is
            // among the cases.
            const int block = rng.range(0, blocks);
            // Drawn without regard to the unit size, so the run may be longer than the unit. The
            // other branch stays below one block.
            const int dbits = rng.coin(85) ? rng.range(128, 128 * 40) : rng.range(0, 127);
            oneRun(rng, t, (dbits + 7) / 8, 0, fmt("direct %s bits %d block %d", enc ? "enc" : "dec", dbits, block),
                   [&](const uint8_t* s, uint8_t* d, int, uint8_t*) {
                       return enc ? QEL(b, qelsAESEncryptXTS_Direct)(s, d, dbits, block, tweak.data(), key.data(),
                                                                      keyBits, unitBits)
                                  : QEL(b, qelsAESDecryptXTS_Direct)(s, d, dbits, block, tweak.data(), key.data(),
                                                                      keyBits, unitBits);
                   });
        }
    }
    t.where = "";
    Area area(size, 0);
    const Bytes key = rng.bytes(64);
    // The key buffer has 64 bytes and the area its full size, so in these three calls only the
    // number passed is wrong: a key length between the two valid ones, a unit one bit below a
    // block, and a context size at least 16 bytes short.
    t.sts("Init(key 384)", QEL(b, qelsAES_XTSInit)(key.data(), 384, 1024, area.as<void>(), size));
    t.sts("Init(unit 127)", QEL(b, qelsAES_XTSInit)(key.data(), 256, 127, area.as<void>(), size));
    t.sts("Init(short)", QEL(b, qelsAES_XTSInit)(key.data(), 256, 1024, area.as<void>(), rng.range(0, size - 16)));
}

/* The message cut into random pieces, each handed to `step` (offset, length). */
template <class Step>
void inPieces(Rng& rng, int total, Step step)
{
    // A total of 0 never calls `step`, so a caller that needs a call for empty input must make it
    // itself. The last piece is cut to what remains: a total of 40 with draws of 12, 7 and 60
    // gives pieces of 12, 7 and 21.
    for (int at = 0; at < total;) {
        const int n = std::min(total - at, rng.coin(30) ? rng.range(1, 15) : rng.range(1, 100));
        step(at, n);
        at += n;
    }
}

// The order of calls matters: Init, then the IV, then the associated data, then the text, then the
// tag. The IV and associated data go in either through one Start or in pieces after Reset, and
// both routes must succeed.
DIFF_CASE(AesGcm)
{
    int size = 0;
    t.ok("GCMGetSize", QEL(b, qelsAES_GCMGetSize)(&size));
    for (int i = 0; i < 9; i++) {
        // Nine rounds over three lengths give each key length three times.
        const int keyLen = kAesKeys[(size_t)i % 3];
        Area area(size, (size_t)rng.range(0, 15));
        void* ctx = area.as<void>();
        const Bytes key = rng.bytes(32);
        t.where = fmt("GCM-%d #%d: ", 8 * keyLen, i);
        t.ok("Init", QEL(b, qelsAES_GCMInit)(rng.coin(15) ? nullptr : key.data(), keyLen, ctx, size));
        // 12 bytes is the length GCM uses directly in its counter block; other lengths are hashed
        // first, so both paths need frequent cases.
        const int ivLen = rng.coin() ? 12 : rng.range(1, 80);
        // The random entry is drawn whether or not it is picked, so each round takes the same
        // number of draws here.
        const int aadLen = rng.pick(std::vector<int>{0, 1, 16, 20, 64, rng.range(0, 300)});
        const int len = rng.pick(std::vector<int>{0, 1, 15, 16, 17, 64, rng.range(0, 1200)});
        const Bytes iv = rng.bytes((size_t)ivLen), aad = rng.bytes((size_t)aadLen);
        Bytes text = rng.bytes((size_t)len), out((size_t)len, 0x5A);
        if (rng.coin()) {
            t.ok("Start", QEL(b, qelsAES_GCMStart)(iv.data(), ivLen, aad.data(), aadLen, ctx));
        } else {
            t.ok("Reset", QEL(b, qelsAES_GCMReset)(ctx));
            inPieces(rng, ivLen, [&](int at, int n) { t.ok("IV", QEL(b, qelsAES_GCMProcessIV)(&iv[(size_t)at], n, ctx)); });
            inPieces(rng, aadLen, [&](int at, int n) { t.ok("AAD", QEL(b, qelsAES_GCMProcessAAD)(&aad[(size_t)at], n, ctx)); });
            // inPieces makes no call for a length of 0, so this one closes the IV phase. The IV
            // pointer only stands in as a valid address; nothing is to be read with a length of 0.
            if (aadLen == 0)  // the text follows the AAD, even an empty one
                t.ok("AAD", QEL(b, qelsAES_GCMProcessAAD)(iv.data(), 0, ctx));
        }
        const bool enc = rng.coin();
        // One direction holds for the whole message. With an empty text the lambda never runs, so
        // the vectors are not indexed when they have no element.
        inPieces(rng, len, [&](int at, int n) {
            t.ok(enc ? "Encrypt" : "Decrypt", enc ? QEL(b, qelsAES_GCMEncrypt)(&text[(size_t)at], &out[(size_t)at], n, ctx)
                                                  : QEL(b, qelsAES_GCMDecrypt)(&text[(size_t)at], &out[(size_t)at], n, ctx));
            // Reading the tag must not end the message: the pieces that follow are still expected
            // to succeed, and the final text and tag are recorded after it.
            if (rng.coin(20)) {
                uint8_t tag[16];
                t.ok("GetTag midway", QEL(b, qelsAES_GCMGetTag)(tag, 16, ctx));
                t.out("tag", tag, 16);
            }
        });
        t.out("text", out);
        // Valid lengths are 1 to 16; 0 and 17 lie just outside.
        const int tagLen = rng.coin(90) ? rng.range(1, 16) : rng.pick(std::vector<int>{0, 17});
        // 17 bytes, so that even the invalid length fits. All of them are recorded, and the zeros
        // after the first `tagLen` show whether the call wrote too much.
        uint8_t tag[17] = {0};
        t.sts(fmt("GetTag %d", tagLen), QEL(b, qelsAES_GCMGetTag)(tag, tagLen, ctx));
        t.out("tag", tag, sizeof tag);
        // Out of order on purpose: the IV phase is over by now, and the status shows how that is
        // answered.
        t.sts("IV after text", QEL(b, qelsAES_GCMProcessIV)(iv.data(), ivLen, ctx));
    }
    t.where = "";
    Area area(size, 0);
    t.sts("Init(key 20)", QEL(b, qelsAES_GCMInit)(nullptr, 20, area.as<void>(), size));
    t.sts("Init(short)", QEL(b, qelsAES_GCMInit)(nullptr, 16, area.as<void>(), rng.range(0, size - 16)));
    // This area has only seen Init calls with a bad key length or a short size. Its own memory
    // doubles as text, so the pointers and the length are valid.
    t.sts("Encrypt(uninitialised)", QEL(b, qelsAES_GCMEncrypt)(area.mem.data(), area.mem.data(), 16, area.as<void>()));
}

DIFF_CASE(AesCmac)
{
    int size = 0;
    t.ok("CMACGetSize", QEL(b, qelsAES_CMACGetSize)(&size));
    for (int i = 0; i < 9; i++) {
        const int keyLen = kAesKeys[(size_t)i % 3];
        Area area(size, (size_t)rng.range(0, 15));
        void* ctx = area.as<void>();
        const Bytes key = rng.bytes(32);
        t.where = fmt("CMAC-%d #%d: ", 8 * keyLen, i);
        t.ok("Init", QEL(b, qelsAES_CMACInit)(key.data(), keyLen, ctx, size));
        // The second message follows without a new Init, so it also tests the state in which Final
        // leaves the context.
        for (int msg = 0; msg < 2; msg++) {
            const int len = rng.pick(std::vector<int>{0, 1, 16, 32, 33, rng.range(0, 600)});
            const Bytes text = rng.bytes((size_t)len);
            // An empty message gets no Update at all, and its tag comes straight from the freshly
            // prepared context.
            inPieces(rng, len, [&](int at, int n) { t.ok("Update", QEL(b, qelsAES_CMACUpdate)(&text[(size_t)at], n, ctx)); });
            uint8_t tag[17] = {0};
            // GetTag leaves the message open; Final still has to work on it right after.
            t.ok("GetTag", QEL(b, qelsAES_CMACGetTag)(tag, 16, ctx));
            t.out("tag", tag, 16);
            const int tagLen = rng.coin(90) ? rng.range(1, 16) : rng.pick(std::vector<int>{0, 17});
            // `tag` still holds the full tag from GetTag. With a `tagLen` of 5, Final supplies
            // bytes 0 to 4, while 5 to 15 keep the earlier tag and byte 16 stays zero, so a write
            // beyond the requested length is visible.
            t.sts(fmt("Final %d", tagLen), QEL(b, qelsAES_CMACFinal)(tag, tagLen, ctx));
            t.out("tag", tag, sizeof tag);
        }
    }
    t.where = "";
    Area area(size, 0);
    t.sts("Init(key 0)", QEL(b, qelsAES_CMACInit)(nullptr, 0, area.as<void>(), size));
    t.sts("Update(null)", QEL(b, qelsAES_CMACUpdate)(nullptr, 5, area.as<void>()));
}

DIFF_CASE(AesSiv)
{
    for (int i = 0; i < 9; i++) {
        // 20 is not an AES key length; it is drawn now and then, and for that reason the calls
        // below record their status instead of requiring success.
        const int keyLen = rng.coin(95) ? kAesKeys[(size_t)i % 3] : 20;
        t.where = fmt("SIV-%d #%d: ", 8 * keyLen, i);
        const Bytes authKey = rng.bytes(32), confKey = rng.bytes(32);
        const int count = rng.range(0, 4);
        std::vector<Bytes> strings;
        std::vector<const uint8_t*> ptrs;
        std::vector<int> lens;
        for (int s = 0; s < count; s++) {
            strings.push_back(rng.bytes((size_t)rng.pick(std::vector<int>{0, 1, 16, 17, rng.range(0, 90)})));
            // `strings` may grow and move its elements, so these pointers hold only because a
            // moved vector keeps its buffer; an element type with inline storage would break this.
            // An empty string is passed as null about half the time.
            ptrs.push_back(strings.back().empty() && rng.coin() ? nullptr : strings.back().data());
            lens.push_back((int)strings.back().size());
        }
        uint8_t v[16] = {0};
        // All `count` strings go in here, none at all being one of the cases. `v` starts as zeros,
        // so the record is well defined even if nothing is written.
        t.sts(fmt("S2V %d strings", count),
              QEL(b, qelsAES_S2V_CMAC)(authKey.data(), keyLen, ptrs.data(), lens.data(), count, v));
        t.out("V", v, 16);

        /* the strings but the last as associated data */
        const int numAD = count > 0 ? count - 1 : 0;
        const int len = rng.pick(std::vector<int>{0, 1, 16, 31, rng.range(0, 300)});
        Bytes text = rng.bytes((size_t)len), ct((size_t)len, 0x5A), back((size_t)len, 0x5A);
        uint8_t siv[16] = {0};
        // SIV derives `siv` from the associated data and the text, then uses it as the IV for
        // encrypting, so it is an output here and an input to Decrypt.
        t.sts(fmt("Encrypt len %d", len), QEL(b, qelsAES_SIVEncrypt)(text.data(), ct.data(), len, siv, authKey.data(),
                                                                     confKey.data(), keyLen, ptrs.data(), lens.data(), numAD));
        t.out("ct", ct);
        t.out("siv", siv, 16);
        // A single flipped bit must make the authentication fail, so `passed` is seen with both
        // outcomes.
        if (rng.coin(30))
            siv[rng.range(0, 15)] ^= 0x80;
        // The -1 shows when a call returns without setting the result.
        int passed = -1;
        t.sts("Decrypt", QEL(b, qelsAES_SIVDecrypt)(ct.data(), back.data(), len, &passed, authKey.data(), confKey.data(),
                                                    keyLen, ptrs.data(), lens.data(), numAD, siv));
        t.val("passed", passed);
        t.out("pt", back);
    }
}

/* AES-CCM and SMS4-CCM: the same calls on either family. */
template <class State, class F>
void ccmRun(Rng& rng, Transcript& t, const char* name, const F& f, int keyLen)
{
    // `f` supplies the calls of one family and State is its context type. Apart from GetSize,
    // every call records its status and the run goes on after a failure, because some callers pass
    // a key length that the family does not have.
    int size = 0;
    t.ok(fmt("%s GetSize", name), f.getSize(&size));
    Area area(size, (size_t)rng.range(0, 15));
    State* st = area.as<State>();
    const Bytes key = rng.bytes(32);
    t.where = fmt("%s key %d: ", name, keyLen);
    t.sts("Init", f.init(key.data(), keyLen, st, size));
    /* three drawn messages, then one valid message each way: 33 bytes, a tag of 8, a nonce of
     * 12, 14 bytes of associated data */
    for (int msg = 0; msg < 5; msg++) {
        // The drawn messages may have any argument out of range; the other two use fixed values,
        // so that a complete valid exchange happens on every seed.
        const bool drawn = msg < 3;
        const int len = drawn ? rng.pick(std::vector<int>{0, 1, 16, 17, rng.range(0, 700)}) : 33;
        // CCM tags have an even length from 4 to 16, drawn as twice 2 to 8. The alternatives are
        // odd, too short and too long.
        const int tagLen = !drawn ? 8 : rng.coin(90) ? 2 * rng.range(2, 8) : rng.pick(std::vector<int>{3, 2, 18});
        // CCM nonces have 7 to 13 bytes; 6 and 14 lie just outside, and the 16-byte buffer covers
        // them all.
        const int nonceLen = !drawn ? 12 : rng.coin(90) ? rng.range(7, 13) : rng.pick(std::vector<int>{6, 14});
        const int adLen = drawn ? rng.pick(std::vector<int>{0, 1, 14, rng.range(0, 200)}) : 14;
        // Now and then one byte more is declared than will be sent, for example 18 for a text of
        // 17, so the tag is requested from an unfinished message.
        const uint64_t declared = !drawn || rng.coin(90) ? (uint64_t)len : (uint64_t)len + 1;
        const Bytes nonce = rng.bytes(16), ad = rng.bytes((size_t)adLen);
        // The message and tag lengths have to be set before Start, because CCM encodes both in the
        // first block it authenticates, together with the nonce.
        t.sts(fmt("MessageLen %llu", (unsigned long long)declared), f.msgLen(declared, st));
        t.sts(fmt("TagLen %d", tagLen), f.tagLen(tagLen, st));
        t.sts(fmt("Start nonce %d ad %d", nonceLen, adLen), f.start(nonce.data(), nonceLen, ad.data(), adLen, st));
        Bytes text = rng.bytes((size_t)len), out((size_t)len, 0x5A);
        // Of the two valid messages, number 3 is encrypted and number 4 decrypted.
        const bool enc = drawn ? rng.coin() : msg == 3;
        inPieces(rng, len, [&](int at, int n) {
            t.sts(enc ? "Encrypt" : "Decrypt", (enc ? f.enc : f.dec)(&text[(size_t)at], &out[(size_t)at], n, st));
        });
        t.out("text", out);
        uint8_t tag[16] = {0};
        // For drawn messages the requested length is independent of the one set with TagLen, so
        // the two often disagree; the valid messages ask for the 8 bytes they set.
        t.sts("GetTag", f.getTag(tag, drawn ? rng.range(1, 16) : tagLen, st));
        t.out("tag", tag, 16);
    }
    t.where = "";
}

// Defines an unnamed struct that gives the calls of a family common names, so ccmRun can be
// written once. `b` must stay the first member: the braces at the point of use set it, and the
// initialisers of `enc` and `dec` read it. Those two are function objects so that ccmRun can
// choose between them in one expression.
#define QEL_CCM_CALLS(FAM, STATE)                                                                      \
    struct {                                                                                             \
        const Build& b;                                                                                  \
        Sts getSize(int* p) const { return QEL(b, qels##FAM##_CCMGetSize)(p); }                          \
        Sts init(const uint8_t* k, int n, STATE* s, int z) const { return QEL(b, qels##FAM##_CCMInit)(k, n, s, z); } \
        Sts msgLen(uint64_t n, STATE* s) const { return QEL(b, qels##FAM##_CCMMessageLen)(n, s); }        \
        Sts tagLen(int n, STATE* s) const { return QEL(b, qels##FAM##_CCMTagLen)(n, s); }                 \
        Sts start(const uint8_t* iv, int n, const uint8_t* ad, int m, STATE* s) const                    \
        {                                                                                                \
            return QEL(b, qels##FAM##_CCMStart)(iv, n, ad, m, s);                                        \
        }                                                                                                \
        std::function<Sts(const uint8_t*, uint8_t*, int, STATE*)> enc = QEL(b, qels##FAM##_CCMEncrypt);  \
        std::function<Sts(const uint8_t*, uint8_t*, int, STATE*)> dec = QEL(b, qels##FAM##_CCMDecrypt);  \
        Sts getTag(uint8_t* p, int n, const STATE* s) const { return QEL(b, qels##FAM##_CCMGetTag)(p, n, s); } \
    }

// The last key length in each list is not valid for its family. State is named explicitly because
// it cannot be deduced from the arguments.
DIFF_CASE(Ccm)
{
    for (int keyLen : {16, 24, 32, 20}) {
        QEL_CCM_CALLS(AES, QelsAES_CCMState) f{b};
        ccmRun<QelsAES_CCMState>(rng, t, "AES-CCM", f, keyLen);
    }
    for (int keyLen : {16, 32, 8}) {
        QEL_CCM_CALLS(SMS4, QelsSMS4_CCMState) f{b};
        ccmRun<QelsSMS4_CCMState>(rng, t, "SMS4-CCM", f, keyLen);
    }
}

/* RC4: the size and the image are each build's own; the key stream is common. */
DIFF_CASE(ArcFour)
{
    int size = 0;
    t.ok("GetSize", QEL(b, qelsARCFourGetSize)(&size));
    t.val("size", size, Same::InBuild);
    t.sts("GetSize(null)", QEL(b, qelsARCFourGetSize)(nullptr));
    for (int i = 0; i < 6; i++) {
        // 1 to 256 bytes are valid RC4 key lengths; 257 and 0 lie just outside.
        const int keyLen = rng.pick(std::vector<int>{1, 5, 16, 32, 256, rng.range(1, 256), 257, 0});
        const Bytes key = rng.bytes(256);
        Area area(size, (size_t)rng.range(0, 3));
        auto* ctx = area.as<QelsARCFourState>();
        t.where = fmt("RC4 key %d: ", keyLen);
        // Without a valid key there is no stream to test, and the calls below require success, so
        // the round ends here.
        if (t.sts("Init", QEL(b, qelsARCFourInit)(key.data(), keyLen, ctx)) != qelStsNoErr)
            continue;
        Bytes first(16);
        Bytes zeros(16, 0);
        // Encrypting zeros yields the key stream itself. These 16 bytes are kept to compare with
        // the stream after Reset.
        t.ok("Encrypt", QEL(b, qelsARCFourEncrypt)(zeros.data(), first.data(), 16, ctx));
        t.out("first bytes", first);
        const int len = rng.range(1, 3000);
        Bytes text = rng.bytes((size_t)len), out((size_t)len);
        const bool enc = rng.coin();
        // The stream goes on from byte 16, and each piece continues where the last one stopped, so
        // the cuts must not affect the result.
        inPieces(rng, len, [&](int at, int n) {
            t.ok("stream", enc ? QEL(b, qelsARCFourEncrypt)(&text[(size_t)at], &out[(size_t)at], n, ctx)
                               : QEL(b, qelsARCFourDecrypt)(&text[(size_t)at], &out[(size_t)at], n, ctx));
        });
        t.out("stream", out);

        /* the image continues the stream in another buffer */
        Bytes image((size_t)size - 3);
        t.ok("Pack", QEL(b, qelsARCFourPack)(ctx, image.data()));
        t.out("image", image, Same::InBuild);
        Area other(size, (size_t)rng.range(0, 3));
        t.ok("Unpack", QEL(b, qelsARCFourUnpack)(image.data(), other.as<QelsARCFourState>()));
        Bytes next(40), again(40);
        // Both contexts stand at the same stream position, 16 + `len`, and each now produces 16
        // bytes. One encrypts and the other decrypts, which is the same XOR in RC4. Comparing all
        // 40 bytes works because the rest of both vectors is still zero.
        t.ok("after Unpack", QEL(b, qelsARCFourEncrypt)(zeros.data(), next.data(), 16, other.as<QelsARCFourState>()));
        t.ok("original", QEL(b, qelsARCFourDecrypt)(zeros.data(), again.data(), 16, ctx));
        t.expect(next == again, "Unpack continues the stream");
        t.out("next", next);

        t.ok("Reset", QEL(b, qelsARCFourReset)(ctx));
        // Reset goes back to the start of the stream under the same key, so these bytes must equal
        // `first`, not the continuation in `next`.
        t.ok("after Reset", QEL(b, qelsARCFourEncrypt)(zeros.data(), again.data(), 16, ctx));
        t.expect(Bytes(again.begin(), again.begin() + 16) == first, "Reset restarts the stream");
        t.sts("Encrypt len 0", QEL(b, qelsARCFourEncrypt)(text.data(), out.data(), 0, ctx));
        t.sts("Decrypt(null)", QEL(b, qelsARCFourDecrypt)(nullptr, out.data(), 1, ctx));
    }
    t.where = "";
    t.sts("Reset(null)", QEL(b, qelsARCFourReset)(nullptr));
    t.sts("Pack(null)", QEL(b, qelsARCFourPack)(nullptr, nullptr));
    t.sts("Unpack(null)", QEL(b, qelsARCFourUnpack)(nullptr, nullptr));
    for (int i = 0; i < 24; i++) {
        const int keyLen = rng.range(-1, 20);
        Bytes key = rng.bytes(20);
        // Makes the first two bytes add up to 0 modulo 256, for example 0x30 and 0xD0. Random keys
        // would do so only about once in 256 draws.
        if (rng.coin(30))
            key[1] = (uint8_t)(0 - key[0]);
        // Comes after the step above and overwrites key[0], so the zero sum then survives only if
        // key[1] is 0x80 as well.
        if (rng.coin(10))
            key[0] = 0x80;
        // The -1 stays visible if the call returns without giving a verdict, as it may for the
        // lengths below 1.
        int weak = -1;
        t.sts(fmt("CheckKey %d", keyLen), QEL(b, qelsARCFourCheckKey)(key.data(), keyLen, &weak));
        t.val("weak", weak);
    }
}
