/* AES-GCM: the test cases of the GCM paper and the NIST files, messages in pieces, the state
 * machine, the counter and the text limit. */
#include <cstring>
#include "aead_fixture.h"
#include "cipher/aes_gcm.h"

using namespace aeadtest;

namespace {

struct Message {
    Bytes key, iv, aad, text;
};

/* Piece patterns of the three streams (see pieces()); tagBetween asks for a tag after every
 * piece of text, which must not disturb the message. */
struct Split {
    std::vector<int> iv, aad, text;
    bool tagBetween;
};

struct Sealed {
    Bytes out, tag;
};

/* One message through a context (a fresh one unless given), in the split's pieces. With
 * inPlace the text is processed in the output buffer. */
Sealed run(const Message& m, const Split& s, bool encrypt, bool inPlace = false, Gcm* reuse = nullptr)
{
    Gcm fresh(m.key, 5);
    Gcm& g = reuse ? *reuse : fresh;
    Sealed r;
    r.out = inPlace ? m.text : Bytes(m.text.size());
    r.tag.resize(16);
    EXPECT_EQ(qelStsNoErr, qelsAES_GCMReset(g.ctx));
    feed(m.iv, s.iv, [&](const uint8_t* p, int n) { EXPECT_EQ(qelStsNoErr, qelsAES_GCMProcessIV(p, n, g.ctx)); });
    if (m.aad.empty()) {
        EXPECT_EQ(qelStsNoErr, qelsAES_GCMProcessAAD(nullptr, 0, g.ctx));
    }
    feed(m.aad, s.aad, [&](const uint8_t* p, int n) { EXPECT_EQ(qelStsNoErr, qelsAES_GCMProcessAAD(p, n, g.ctx)); });
    size_t at = 0;
    if (!m.text.empty()) /* without text the tag is the GMAC of the AAD */
        feed(m.text, s.text, [&](const uint8_t* p, int n) {
        const uint8_t* src = inPlace ? r.out.data() + at : p;
        auto fn = encrypt ? qelsAES_GCMEncrypt : qelsAES_GCMDecrypt;
        EXPECT_EQ(qelStsNoErr, fn(src, r.out.data() + at, n, g.ctx));
        at += (size_t)n;
        if (s.tagBetween) {
            EXPECT_EQ(qelStsNoErr, qelsAES_GCMGetTag(r.tag.data(), 16, g.ctx));
        }
    });
    EXPECT_EQ(qelStsNoErr, qelsAES_GCMGetTag(r.tag.data(), 16, g.ctx));
    return r;
}

const Split kOneCall = {{}, {}, {}, false};

Message fromRecord(const qeltest::VectorRecord& r, const char* textField)
{
    return {r.bytes("Key"), r.bytes("IV"), r.bytes("AAD"), r.bytes(textField)};
}

void expectPrefix(const Bytes& full, const Bytes& prefix, const std::string& where)
{
    ASSERT_LE(prefix.size(), full.size()) << where;
    EXPECT_EQ(toHex(prefix), toHex(Bytes(full.begin(), full.begin() + (long)prefix.size()))) << where;
}

}  // namespace

TEST(AesGcm, PaperTestCases)
{
    auto records = qeltest::readVectorPath(dataFile("gcm_paper.txt"));
    ASSERT_EQ(18u, records.size());
    for (const auto& rec : records) {
        Message m = fromRecord(rec, "PT");
        Sealed e = run(m, kOneCall, true);
        EXPECT_EQ(rec.text("CT"), toHex(e.out)) << rec.where();
        EXPECT_EQ(rec.text("Tag"), toHex(e.tag)) << rec.where();
        m.text = rec.bytes("CT");
        Sealed d = run(m, kOneCall, false);
        EXPECT_EQ(rec.text("PT"), toHex(d.out)) << rec.where();
        EXPECT_EQ(rec.text("Tag"), toHex(d.tag)) << rec.where();
    }
}

TEST(AesGcm, NistEncryptFiles)
{
    for (const char* bits : {"128", "192", "256"}) {
        auto records = qeltest::readVectorFile(std::string("ciphers/AES/GCM/gcmEncryptExtIV") + bits + ".rsp");
        ASSERT_FALSE(records.empty());
        for (const auto& rec : records) {
            Sealed e = run(fromRecord(rec, "PT"), kOneCall, true);
            EXPECT_EQ(rec.text("CT"), toHex(e.out)) << rec.where();
            expectPrefix(e.tag, rec.bytes("Tag"), rec.where());
        }
    }
}

/* Records without a PT are forgeries: the tag computed over them must differ. */
TEST(AesGcm, NistDecryptFiles)
{
    for (const char* bits : {"128", "192", "256"}) {
        auto records = qeltest::readVectorFile(std::string("ciphers/AES/GCM/gcmDecrypt") + bits + ".rsp");
        ASSERT_FALSE(records.empty());
        for (const auto& rec : records) {
            Sealed d = run(fromRecord(rec, "CT"), kOneCall, false);
            const Bytes tag = rec.bytes("Tag");
            const bool tagMatches = memcmp(d.tag.data(), tag.data(), tag.size()) == 0;
            EXPECT_EQ(rec.has("PT"), tagMatches) << rec.where();
            if (rec.has("PT")) {
                EXPECT_EQ(rec.text("PT"), toHex(d.out)) << rec.where();
            }
        }
    }
}

/* Any split of the IV, the AAD and the text, with tags taken in between, gives the one-call
 * ciphertext and tag, in both directions and in place. */
TEST(AesGcm, PiecesEqualOneCall)
{
    auto paper = qeltest::readVectorPath(dataFile("gcm_paper.txt"));
    ASSERT_EQ(18u, paper.size());
    uint32_t seed = 7;
    std::vector<Message> messages = {
        fromRecord(paper[3], "PT"),  /* 12-byte IV */
        fromRecord(paper[17], "PT"), /* 60-byte IV, AES-256 */
        {randomBytes(24, seed), randomBytes(13, seed), randomBytes(37, seed), randomBytes(333, seed)},
    };
    const Split splits[] = {
        {{5, 7}, {1, 16, 3}, {1, 15, 33}, false},
        {{1}, {1}, {1}, true},
        {{16}, {16}, {16}, false},
        {{13}, {17}, {31}, true},
        {{11, 0}, {2, 0}, {15, 0, 1}, false},
        {{}, {}, {48, 7}, true},
        {{3}, {40}, {17, 16 * 17, 1}, false},
    };
    for (const Message& m : messages) {
        const Sealed whole = run(m, kOneCall, true);
        Message c = m;
        c.text = whole.out;
        for (const Split& s : splits) {
            for (bool inPlace : {false, true}) {
                Sealed e = run(m, s, true, inPlace);
                EXPECT_EQ(toHex(whole.out), toHex(e.out));
                EXPECT_EQ(toHex(whole.tag), toHex(e.tag));
                Sealed d = run(c, s, false, inPlace);
                EXPECT_EQ(toHex(m.text), toHex(d.out));
                EXPECT_EQ(toHex(whole.tag), toHex(d.tag));
            }
        }
    }

    /* Every split of each stream into at most three pieces, on one context. */
    Message m = {randomBytes(16, seed), randomBytes(21, seed), randomBytes(40, seed), randomBytes(40, seed)};
    Gcm g(m.key);
    const Sealed whole = run(m, kOneCall, true, false, &g);
    for (int a = 0; a <= 40; a++) {
        for (int b = 0; a + b <= 40; b++) {
            const std::vector<int> three = {a, b, 40 - a - b};
            Sealed t = run(m, {{}, {}, three, false}, true, false, &g);
            EXPECT_EQ(toHex(whole.out), toHex(t.out)) << a << "+" << b;
            EXPECT_EQ(toHex(whole.tag), toHex(t.tag)) << a << "+" << b;
            EXPECT_EQ(toHex(whole.tag), toHex(run(m, {{}, three, {}, false}, true, false, &g).tag)) << a << "+" << b;
            if (a <= 21 && b == 0) {
                EXPECT_EQ(toHex(whole.tag), toHex(run(m, {{a, 21 - a}, {}, {}, false}, true, false, &g).tag)) << a;
            }
        }
    }
}

TEST(AesGcm, TagQueries)
{
    auto paper = qeltest::readVectorPath(dataFile("gcm_paper.txt"));
    ASSERT_EQ(18u, paper.size());
    const Message m = fromRecord(paper[3], "PT");
    Gcm g(m.key);
    ASSERT_EQ(qelStsNoErr, qelsAES_GCMStart(m.iv.data(), (int)m.iv.size(), m.aad.data(), (int)m.aad.size(), g.ctx));

    /* After the AAD alone: the GMAC of the AAD, the tag of the same message with empty text. */
    Bytes gmac(16), again(16), short12(12);
    ASSERT_EQ(qelStsNoErr, qelsAES_GCMGetTag(gmac.data(), 16, g.ctx));
    Message noText = m;
    noText.text.clear();
    EXPECT_EQ(toHex(run(noText, kOneCall, true).tag), toHex(gmac));

    Bytes out(m.text.size());
    ASSERT_EQ(qelStsNoErr, qelsAES_GCMEncrypt(m.text.data(), out.data(), (int)m.text.size(), g.ctx));
    ASSERT_EQ(qelStsNoErr, qelsAES_GCMGetTag(again.data(), 16, g.ctx));
    EXPECT_EQ(paper[3].text("Tag"), toHex(again));
    ASSERT_EQ(qelStsNoErr, qelsAES_GCMGetTag(again.data(), 16, g.ctx));
    EXPECT_EQ(paper[3].text("Tag"), toHex(again));
    ASSERT_EQ(qelStsNoErr, qelsAES_GCMGetTag(short12.data(), 12, g.ctx));
    EXPECT_EQ(paper[3].text("Tag").substr(0, 24), toHex(short12));
    EXPECT_EQ(qelStsLengthErr, qelsAES_GCMGetTag(again.data(), 0, g.ctx));
    EXPECT_EQ(qelStsLengthErr, qelsAES_GCMGetTag(again.data(), 17, g.ctx));
    EXPECT_EQ(qelStsNullPtrErr, qelsAES_GCMGetTag(nullptr, 16, g.ctx));

    /* Reset, then the same message again on the same context. */
    ASSERT_EQ(qelStsNoErr, qelsAES_GCMStart(m.iv.data(), (int)m.iv.size(), m.aad.data(), (int)m.aad.size(), g.ctx));
    Bytes out2(m.text.size());
    ASSERT_EQ(qelStsNoErr, qelsAES_GCMEncrypt(m.text.data(), out2.data(), (int)m.text.size(), g.ctx));
    ASSERT_EQ(qelStsNoErr, qelsAES_GCMGetTag(again.data(), 16, g.ctx));
    EXPECT_EQ(toHex(out), toHex(out2));
    EXPECT_EQ(paper[3].text("Tag"), toHex(again));

}

/* Before the AAD: with the IV open the tag is that of the empty message under the IV given so
 * far (never a constant a forger could send), and without an IV there is no tag at all. */
TEST(AesGcm, TagBeforeTheIvIsClosed)
{
    auto paper = qeltest::readVectorPath(dataFile("gcm_paper.txt"));
    for (int i : {3, 4, 5}) { /* cases 4 to 6: IVs of 12, 8 and 60 bytes */
        Message m = fromRecord(paper[i], "PT");
        m.aad.clear();
        m.text.clear();
        const Bytes expected = run(m, kOneCall, true).tag;
        Gcm g(m.key);
        Bytes tag(16), again(16);
        ASSERT_EQ(qelStsNoErr, qelsAES_GCMProcessIV(m.iv.data(), 5, g.ctx));
        ASSERT_EQ(qelStsNoErr, qelsAES_GCMProcessIV(m.iv.data() + 5, (int)m.iv.size() - 5, g.ctx));
        ASSERT_EQ(qelStsNoErr, qelsAES_GCMGetTag(tag.data(), 16, g.ctx));
        EXPECT_EQ(toHex(expected), toHex(tag)) << i;
        /* the IV is still open: the message goes on as if no tag had been asked for */
        ASSERT_EQ(qelStsNoErr, qelsAES_GCMProcessAAD(nullptr, 0, g.ctx));
        ASSERT_EQ(qelStsNoErr, qelsAES_GCMGetTag(again.data(), 16, g.ctx));
        EXPECT_EQ(toHex(expected), toHex(again)) << i;
    }

    const Bytes key(16, 0x42);
    Gcm g(key);
    Bytes tag(16, 0xEE);
    EXPECT_EQ(qelStsBadArgErr, qelsAES_GCMGetTag(tag.data(), 16, g.ctx)); /* after Init */
    ASSERT_EQ(qelStsNoErr, qelsAES_GCMProcessIV(nullptr, 0, g.ctx));      /* state 1, no IV byte */
    EXPECT_EQ(qelStsBadArgErr, qelsAES_GCMGetTag(tag.data(), 16, g.ctx));
    EXPECT_EQ(toHex(Bytes(16, 0xEE)), toHex(tag)) << "nothing written";
}

/* Which calls each state accepts; a refused call changes nothing. */
TEST(AesGcm, StateMachine)
{
    const Bytes key(16, 0x42), iv(12, 0x24), iv13(13, 0x24);
    uint8_t buf[64] = {0};
    Gcm g(key);
    void* c = g.ctx;

    ASSERT_EQ(qelStsNoErr, qelsAES_GCMReset(c)); /* state 0 */
    EXPECT_EQ(qelStsBadArgErr, qelsAES_GCMProcessAAD(buf, 4, c));
    EXPECT_EQ(qelStsBadArgErr, qelsAES_GCMEncrypt(buf, buf, 16, c));
    EXPECT_EQ(qelStsNoErr, qelsAES_GCMProcessIV(nullptr, 0, c)); /* to state 1 with no IV yet */
    EXPECT_EQ(qelStsBadArgErr, qelsAES_GCMProcessAAD(buf, 4, c));
    EXPECT_EQ(qelStsBadArgErr, qelsAES_GCMDecrypt(buf, buf, 16, c));

    /* Start with an empty IV stops at the AAD step, in state 1. */
    EXPECT_EQ(qelStsBadArgErr, qelsAES_GCMStart(iv.data(), 0, buf, 4, c));
    EXPECT_EQ(qelStsNoErr, qelsAES_GCMProcessIV(iv.data(), 12, c));
    EXPECT_EQ(qelStsNoErr, qelsAES_GCMProcessAAD(buf, 4, c)); /* state 2 */
    EXPECT_EQ(qelStsBadArgErr, qelsAES_GCMProcessIV(iv.data(), 12, c));
    EXPECT_EQ(qelStsNullPtrErr, qelsAES_GCMEncrypt(nullptr, buf, 0, c));
    EXPECT_EQ(qelStsNullPtrErr, qelsAES_GCMEncrypt(buf, nullptr, 0, c));
    EXPECT_EQ(qelStsLengthErr, qelsAES_GCMEncrypt(buf, buf, -1, c));
    EXPECT_EQ(qelStsNoErr, qelsAES_GCMProcessAAD(buf, 4, c)); /* still state 2 */
    EXPECT_EQ(qelStsNoErr, qelsAES_GCMEncrypt(buf, buf, 0, c)); /* state 3 */
    EXPECT_EQ(qelStsBadArgErr, qelsAES_GCMProcessAAD(buf, 4, c));
    EXPECT_EQ(qelStsBadArgErr, qelsAES_GCMProcessIV(iv.data(), 12, c));
    EXPECT_EQ(qelStsNoErr, qelsAES_GCMDecrypt(buf, buf, 20, c));

    /* Argument checks, in order. */
    EXPECT_EQ(qelStsNullPtrErr, qelsAES_GCMReset(nullptr));
    EXPECT_EQ(qelStsNullPtrErr, qelsAES_GCMProcessIV(nullptr, 12, c));
    EXPECT_EQ(qelStsLengthErr, qelsAES_GCMProcessIV(iv.data(), -1, c));
    EXPECT_EQ(qelStsNullPtrErr, qelsAES_GCMProcessAAD(nullptr, 4, c));
    EXPECT_EQ(qelStsNullPtrErr, qelsAES_GCMGetTag(buf, 16, nullptr));
    std::vector<uint8_t> other(g.buffer.size(), 0);
    EXPECT_EQ(qelStsContextMatchErr, qelsAES_GCMReset(other.data()));
    EXPECT_EQ(qelStsContextMatchErr, qelsAES_GCMProcessIV(iv.data(), 12, other.data()));
    EXPECT_EQ(qelStsContextMatchErr, qelsAES_GCMProcessAAD(buf, 4, other.data()));
    EXPECT_EQ(qelStsContextMatchErr, qelsAES_GCMEncrypt(buf, buf, 16, other.data()));
    EXPECT_EQ(qelStsContextMatchErr, qelsAES_GCMGetTag(buf, 16, other.data()));

    /* A 13-byte IV is hashed, not taken as 12 bytes plus a counter: its first 12 bytes alone
     * give another key stream. */
    Message a = {key, iv, {}, Bytes(32, 0)}, b = {key, iv13, {}, Bytes(32, 0)};
    EXPECT_NE(toHex(run(a, kOneCall, true).out), toHex(run(b, kOneCall, true).out));

    /* Refused calls leave the context as it was. */
    ASSERT_EQ(qelStsNoErr, qelsAES_GCMStart(iv.data(), 12, buf, 5, c));
    ASSERT_EQ(qelStsNoErr, qelsAES_GCMEncrypt(buf, buf, 7, c));
    const std::vector<uint8_t> before = g.buffer;
    EXPECT_EQ(qelStsBadArgErr, qelsAES_GCMProcessAAD(buf, 4, c));
    EXPECT_EQ(qelStsLengthErr, qelsAES_GCMEncrypt(buf, buf, -5, c));
    EXPECT_EQ(qelStsLengthErr, qelsAES_GCMGetTag(buf, 17, c));
    EXPECT_TRUE(before == g.buffer);
}

TEST(AesGcm, InitAndSize)
{
    int size = 0;
    EXPECT_EQ(qelStsNullPtrErr, qelsAES_GCMGetSize(nullptr));
    ASSERT_EQ(qelStsNoErr, qelsAES_GCMGetSize(&size));
#if defined(__i386__)
    EXPECT_EQ(2751, size);
#endif
    const Bytes key(16, 1);
    std::vector<uint8_t> buf((size_t)size + 3, 0);
    EXPECT_EQ(qelStsNullPtrErr, qelsAES_GCMInit(key.data(), 16, nullptr, size));
    EXPECT_EQ(qelStsMemAllocErr, qelsAES_GCMInit(key.data(), 16, buf.data(), size - 1));
    EXPECT_EQ(qelStsLengthErr, qelsAES_GCMInit(key.data(), 20, buf.data() + 3, size));
    /* A failed Init leaves nothing that passes for a context. */
    EXPECT_TRUE(std::vector<uint8_t>(buf.size(), 0) == buf);
    EXPECT_EQ(qelStsContextMatchErr, qelsAES_GCMReset(buf.data() + 3));

    /* A null key is the all-zero key; every offset of the buffer works. */
    Message m = {Bytes(32, 0), Bytes(12, 0), {}, Bytes(16, 0)};
    const Sealed zero = run(m, kOneCall, true);
    for (size_t misalign = 0; misalign < 16; misalign += 5) {
        std::vector<uint8_t> b((size_t)size + misalign);
        void* c = b.data() + misalign;
        ASSERT_EQ(qelStsNoErr, qelsAES_GCMInit(nullptr, 32, c, size));
        Bytes out(16), tag(16);
        ASSERT_EQ(qelStsNoErr, qelsAES_GCMStart(m.iv.data(), 12, nullptr, 0, c));
        ASSERT_EQ(qelStsNoErr, qelsAES_GCMEncrypt(m.text.data(), out.data(), 16, c));
        ASSERT_EQ(qelStsNoErr, qelsAES_GCMGetTag(tag.data(), 16, c));
        EXPECT_EQ(toHex(zero.out), toHex(out));
        EXPECT_EQ(toHex(zero.tag), toHex(tag));
    }
}

/* The block counter is the low 32 bits of the counter block and wraps without touching the
 * IV part, on the bulk path and on the byte path. */
TEST(AesGcm, CounterWrapsIn32Bits)
{
    const Bytes key = fromHex("feffe9928665731c6d6a8f9467308308"), iv = fromHex("cafebabefacedbaddecaf888");
    uint32_t seed = 3;
    const Bytes plain = randomBytes(64, seed);
    Bytes counters;
    for (uint32_t c : {0xFFFFFFFFu, 0u, 1u, 2u, 3u}) {
        counters.insert(counters.end(), iv.begin(), iv.end());
        for (int s = 24; s >= 0; s -= 8)
            counters.push_back((uint8_t)(c >> s));
    }
    Bytes aesBuf(600), ks(80);
    ASSERT_EQ(qelStsNoErr, qelsAESInit(key.data(), 16, (QelsAESSpec*)aesBuf.data(), (int)aesBuf.size()));
    ASSERT_EQ(qelStsNoErr, qelsAESEncryptECB(counters.data(), ks.data(), 80, (const QelsAESSpec*)aesBuf.data()));

    for (const std::vector<int>& pattern : {std::vector<int>{}, std::vector<int>{1}, std::vector<int>{5, 30}}) {
        Gcm g(key);
        ASSERT_EQ(qelStsNoErr, qelsAES_GCMStart(iv.data(), 12, nullptr, 0, g.ctx));
        cpAesGcmCtx* ctx = cpAlignPtr<cpAesGcmCtx>(g.ctx, 16);
        const uint8_t j0[4] = {0xFF, 0xFF, 0xFF, 0xFE};
        memcpy(ctx->counter + 12, j0, 4);
        Bytes out(64);
        size_t at = 0;
        feed(plain, pattern, [&](const uint8_t* p, int n) {
            ASSERT_EQ(qelStsNoErr, qelsAES_GCMEncrypt(p, out.data() + at, n, g.ctx));
            at += (size_t)n;
        });
        for (size_t i = 0; i < 64; i++)
            ASSERT_EQ(plain[i] ^ ks[i], out[i]) << "byte " << i;
        /* The next counter, its key stream ready. */
        EXPECT_EQ(toHex(counters.data() + 64, 16), toHex(ctx->counter, 16));
        EXPECT_EQ(toHex(ks.data() + 64, 16), toHex(ctx->keystream, 16));
    }
}

/* A message takes at most 2^36 - 32 bytes of text, so the 32-bit counter never returns to J0. */
TEST(AesGcm, TextLimit)
{
    Gcm g(Bytes(16, 9));
    uint8_t buf[32] = {0};
    ASSERT_EQ(qelStsNoErr, qelsAES_GCMStart(buf, 12, nullptr, 0, g.ctx));
    ASSERT_EQ(qelStsNoErr, qelsAES_GCMEncrypt(buf, buf, 16, g.ctx));
    cpAesGcmCtx* ctx = cpAlignPtr<cpAesGcmCtx>(g.ctx, 16);
    ctx->textLen = ((uint64_t)1 << 36) - 32 - 17; /* as if the message had run that long */
    ASSERT_EQ(qelStsNoErr, qelsAES_GCMEncrypt(buf, buf, 1, g.ctx));
    const std::vector<uint8_t> before = g.buffer;
    EXPECT_EQ(qelStsLengthErr, qelsAES_GCMEncrypt(buf, buf, 17, g.ctx));
    EXPECT_EQ(qelStsLengthErr, qelsAES_GCMDecrypt(buf, buf, 17, g.ctx));
    EXPECT_TRUE(before == g.buffer);
    EXPECT_EQ(qelStsNoErr, qelsAES_GCMDecrypt(buf, buf, 16, g.ctx));
    EXPECT_EQ(qelStsLengthErr, qelsAES_GCMEncrypt(buf, buf, 1, g.ctx));
    EXPECT_EQ(qelStsNoErr, qelsAES_GCMEncrypt(buf, buf, 0, g.ctx));
}
