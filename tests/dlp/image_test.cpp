/* Packed images against forgery and misuse: engines whose modulus or constants are not their
 * own, packed memory handed to every call, buffers that overlap in part, and images of states
 * the library makes (keys stored as a caller wrote them, a prime test's modulus beyond bitSizeP,
 * parts never set over dirty memory). */
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <functional>
#include "dlp_fixture.h"

namespace {

using namespace dlptest;

constexpr uint8_t kFill = 0x5A;

/* Unpacks im into memory filled with kFill: the status, and whether that memory and its guard
 * were left as they were. */
QelStatusCode unpackFilled(Image& im, int size, bool* untouched)
{
    qeltest::Placed dst(size, 1, kFill);
    const QelStatusCode sts = qelsDLPUnpack(im.ptr(), dst.as<_cpDLP>());
    *untouched = std::all_of(dst.bytes(), dst.bytes() + size, [](uint8_t b) { return b == kFill; }) &&
                 dst.guardIntact();
    return sts;
}

/* A word of an engine's numbers in an image (0: the modulus, 1: R mod m, 2: R^2 mod m). */
uint8_t* engineWord(Image& im, const void* engine, int number, int word)
{
    return im.modulus(engine) + 4 * (size_t)(im.engine(engine).modLen * number + word);
}

/* An R engine whose modulus is longer than bitSizeR would let DSA verification pick a window
 * wider than its tables: refused, its words above the lowest all ones (the same factor) with
 * the header's bit size as it was, or raised to the words' own. */
TEST(DlpImage, ROfMoreBitsThanTheContextIsRefused)
{
    struct Size {
        int p, r;
    } const sizes[] = {{1024, 197}, {600, 193}, {2048, 530}};
    Rng rng("7071");
    for (const Size& z : sizes) {
        SCOPED_TRACE(testing::Message() << z.p << "/" << z.r);
        Dlp a(z.p, z.r);
        ASSERT_EQ(setParams(a.ptr(), oddNumber(rng, z.p), oddNumber(rng, z.r), "2"), qelStsNoErr);
        Image good(a.size());
        ASSERT_EQ(qelsDLPPack(a.ptr(), good.ptr()), qelStsNoErr);
        for (bool headerToo : {false, true}) {
            Image im = good;
            const void* eR = im.hdr().pEngR;
            gsModEngine h = im.engine(eR);
            for (int i = 1; i < h.modLen; i++)
                cpStore32(engineWord(im, eR, 0, i), 0xFFFFFFFFu);
            if (headerToo) {
                h.modBitLen = 32 * h.modLen;
                im.setEngine(eR, h);
            }
            bool untouched = false;
            EXPECT_EQ(unpackFilled(im, a.size(), &untouched), qelStsContextMatchErr);
            EXPECT_TRUE(untouched);
        }
    }
}

/* Montgomery constants that are not those of the engine's modulus: refused, in both P engines
 * alike or in the R engine (they signed with a wrong result, or failed). */
TEST(DlpImage, ForeignMontgomeryConstantsAreRefused)
{
    Dlp a(1024, 160);
    ASSERT_EQ(setParams(a.ptr(), kP, kQ, kG), qelStsNoErr);
    storeEphemeral(a.ptr(), "35");
    Image good(a.size());
    ASSERT_EQ(qelsDLPPack(a.ptr(), good.ptr()), qelStsNoErr);
    struct Case {
        const char* what;
        bool inP;
        int number, word;
    } const cases[] = {
        {"one bit of R^2 in both P engines", true, 2, 3},
        {"one bit of R mod P in both P engines", true, 1, 0},
        {"one bit of R^2 in the R engine", false, 2, 3},
        {"the top word of R^2 in the R engine", false, 2, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image im = good;
        const _cpDLP h = im.hdr();
        for (const void* e : c.inP ? std::vector<const void*>{h.pEngP0, h.pEngP1} : std::vector<const void*>{h.pEngR}) {
            uint8_t* w = engineWord(im, e, c.number, c.word);
            cpStore32(w, cpLoad32(w) ^ 0x10);
        }
        bool untouched = false;
        EXPECT_EQ(unpackFilled(im, a.size(), &untouched), qelStsContextMatchErr);
        EXPECT_TRUE(untouched);
    }
}

/* Memory packed in place is no context: every call but Unpack refuses it, writing nothing, and
 * Unpack takes an image only, not a context. */
TEST(DlpImage, PackedMemoryIsNoContext)
{
    const Fips186Example e;
    Dlp d(512, 160);
    ASSERT_EQ(setParams(d.ptr(), e.p, e.q, e.g), qelStsNoErr);
    storeEphemeral(d.ptr(), e.k);
    const std::string expected = publicKey(d.ptr(), "123456789");
    Dlp other(512, 160);
    EXPECT_EQ(qelsDLPUnpack((const uint8_t*)d.ptr(), other.ptr()), qelStsContextMatchErr) << "a context";

    ASSERT_EQ(qelsDLPPack(d.ptr(), (uint8_t*)d.ptr()), qelStsNoErr);
    const std::vector<uint8_t> image(d.bytes(), d.bytes() + d.size());
    Rng rng;
    BigNum P(40, e.p), R(40, e.q), G(40, e.g), X(40, e.x), Y(40, e.y), Z(40), D(40, e.digest), r(40, e.r),
        s(40, e.s), seed(8, e.seed);
    QelDLPResult v = qelDLValid;
    int counter = 0;
    std::vector<uint8_t> buffer((size_t)d.size());
    const std::function<QelStatusCode(_cpDLP*)> calls[] = {
        [&](_cpDLP* c) { return qelsDLPGet(P.ptr(), R.ptr(), G.ptr(), c); },
        [&](_cpDLP* c) { return qelsDLPGetDP(P.ptr(), qelDLPPrimeP, c); },
        [&](_cpDLP* c) { return qelsDLPSet(P.ptr(), R.ptr(), G.ptr(), c); },
        [&](_cpDLP* c) { return qelsDLPSetDP(G.ptr(), qelDLPBaseG, c); },
        [&](_cpDLP* c) { return qelsDLPPack(c, buffer.data()); },
        [&](_cpDLP* c) { return qelsDLPPack(c, (uint8_t*)c); },
        [&](_cpDLP* c) { return qelsDLPSetKeyPair(X.ptr(), Y.ptr(), c); },
        [&](_cpDLP* c) { return qelsDLPGenKeyPair(X.ptr(), Y.ptr(), c, qelsPRNGen, rng.ctx()); },
        [&](_cpDLP* c) { return qelsDLPPublicKey(X.ptr(), Y.ptr(), c); },
        [&](_cpDLP* c) { return qelsDLPValidateKeyPair(X.ptr(), Y.ptr(), &v, c); },
        [&](_cpDLP* c) { return qelsDLPSharedSecretDH(X.ptr(), Y.ptr(), Z.ptr(), c); },
        [&](_cpDLP* c) { return qelsDLPSignDSA(D.ptr(), X.ptr(), r.ptr(), s.ptr(), c); },
        [&](_cpDLP* c) { return qelsDLPVerifyDSA(D.ptr(), r.ptr(), s.ptr(), &v, c); },
        [&](_cpDLP* c) { return qelsDLPValidateDSA(5, &v, c, qelsPRNGen, rng.ctx()); },
        [&](_cpDLP* c) { return qelsDLPValidateDH(5, &v, c, qelsPRNGen, rng.ctx()); },
        [&](_cpDLP* c) { return qelsDLPGenerateDSA(seed.ptr(), 5, c, nullptr, &counter, qelsPRNGen, rng.ctx()); },
        [&](_cpDLP* c) { return qelsDLPGenerateDH(nullptr, 5, c, nullptr, &counter, qelsPRNGen, rng.ctx()); },
    };
    int i = 0;
    for (const auto& call : calls)
        EXPECT_EQ(call(d.ptr()), qelStsContextMatchErr) << "call " << i++;
    EXPECT_TRUE(std::equal(image.begin(), image.end(), d.bytes()));
    EXPECT_TRUE(d.guardIntact());

    ASSERT_EQ(qelsDLPUnpack((const uint8_t*)d.ptr(), d.ptr()), qelStsNoErr);
    EXPECT_EQ(publicKey(d.ptr(), "123456789"), expected);
}

/* Pack and Unpack with buffers that overlap other than at one address (after both are rounded
 * up to 4) are refused with qelStsBadArgErr, writing nothing; the same address works. */
TEST(DlpImage, PartialOverlapsAreRefused)
{
    const Fips186Example e;
    const int size = dlpSize(512, 160);
    Dlp a(512, 160);
    ASSERT_EQ(setParams(a.ptr(), e.p, e.q, e.g), qelStsNoErr);
    storeEphemeral(a.ptr(), e.k);
    const std::string expected = publicKey(a.ptr(), "123456789");
    Image image(size);
    ASSERT_EQ(qelsDLPPack(a.ptr(), image.ptr()), qelStsNoErr);

    qeltest::Placed mem(size + 1100, 0, kFill);
    uint8_t* base = mem.bytes();
    for (int shift : {4, 8, 60, 64}) {
        SCOPED_TRACE(testing::Message() << "Unpack to the image + " << shift);
        std::fill(base, base + size + 1100, kFill);
        std::memcpy(base, image.at(), (size_t)size - 3);
        const std::vector<uint8_t> before(base, base + size + 1100);
        EXPECT_EQ(qelsDLPUnpack(base, (_cpDLP*)(base + shift)), qelStsBadArgErr);
        EXPECT_TRUE(std::equal(before.begin(), before.end(), base));
    }
    for (int shift : {60, 64, 1000}) {
        SCOPED_TRACE(testing::Message() << "Pack to the context + " << shift);
        std::fill(base, base + size + 1100, kFill);
        _cpDLP* ctx = (_cpDLP*)base;
        ASSERT_EQ(qelsDLPInit(512, 160, ctx), qelStsNoErr);
        ASSERT_EQ(setParams(ctx, e.p, e.q, e.g), qelStsNoErr);
        const std::vector<uint8_t> before(base, base + size + 1100);
        EXPECT_EQ(qelsDLPPack(ctx, base + shift), qelStsBadArgErr);
        EXPECT_TRUE(std::equal(before.begin(), before.end(), base));
        EXPECT_EQ(publicKey(ctx, "123456789"), expected);
    }
    EXPECT_TRUE(mem.guardIntact());

    /* pointers 1, 2 and 3 bytes past a multiple of 4 are the record at the next one */
    _cpDLP* ctx = (_cpDLP*)(base + 1);
    ASSERT_EQ(qelsDLPInit(512, 160, ctx), qelStsNoErr);
    ASSERT_EQ(setParams(ctx, e.p, e.q, e.g), qelStsNoErr);
    ASSERT_EQ(qelsDLPPack(ctx, base + 2), qelStsNoErr);
    ASSERT_EQ(qelsDLPUnpack(base + 3, (_cpDLP*)(base + 2)), qelStsNoErr);
    EXPECT_EQ(publicKey(ctx, "123456789"), expected);
}

/* Packs a, unpacks the image elsewhere and packs that again: the same image, and the same
 * results from both contexts. */
void expectRoundTrip(Dlp& a)
{
    Image first(a.size()), again(a.size());
    ASSERT_EQ(qelsDLPPack(a.ptr(), first.ptr()), qelStsNoErr);
    Dlp b(a.st()->bitSizeP, a.st()->bitSizeR, 1);
    ASSERT_EQ(qelsDLPUnpack(first.ptr(), b.ptr()), qelStsNoErr);
    ASSERT_EQ(qelsDLPPack(b.ptr(), again.ptr()), qelStsNoErr);
    EXPECT_TRUE(first.mem_ == again.mem_);
    BigNum digest(8, "abcdef"), x(8, "77"), r1(8), s1(8), r2(8), s2(8);
    EXPECT_EQ(qelsDLPSignDSA(digest.ptr(), x.ptr(), r1.ptr(), s1.ptr(), a.ptr()),
              qelsDLPSignDSA(digest.ptr(), x.ptr(), r2.ptr(), s2.ptr(), b.ptr()));
    EXPECT_EQ(hexOf(r1) + hexOf(s1), hexOf(r2) + hexOf(s2));
    EXPECT_TRUE(b.guardIntact());
}

/* A private key stored as a caller wrote it (a sign value of neither 0 nor 1, a size that
 * counts zero top words) is stored normalised and acts as that; its image unpacks. */
TEST(DlpImage, StoredKeysAreNormalised)
{
    const Fips186Example e;
    Dlp ref(512, 160);
    ASSERT_EQ(setParams(ref.ptr(), e.p, e.q, e.g), qelStsNoErr);
    storeEphemeral(ref.ptr(), e.k);
    BigNum digest(40, e.digest), x(40, e.x), r(8), s(8);
    ASSERT_EQ(qelsDLPSignDSA(digest.ptr(), x.ptr(), r.ptr(), s.ptr(), ref.ptr()), qelStsNoErr);
    ASSERT_EQ(hexOf(r), e.r);

    struct Case {
        const char* what;
        void (*spoil)(BigNum&);
    } const cases[] = {
        {"sign 7", [](BigNum& k) { k.st()->sign = (QelsBigNumSGN)7; }},
        {"a zero top word within R's words", [](BigNum& k) {
             k.set("35");
             k.widen(3);
         }},
        {"zero top words beyond R's words", [](BigNum& k) { k.widen(7); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dlp a(512, 160);
        ASSERT_EQ(setParams(a.ptr(), e.p, e.q, e.g), qelStsNoErr);
        BigNum k(8, e.k), K(40);
        c.spoil(k);
        const std::string kValue = bntest::H(k.st()->number, cpTrimLen_BNU(k.st()->number, k.st()->size));
        BigNum kNormal(8, kValue);
        ASSERT_EQ(qelsDLPPublicKey(kNormal.ptr(), K.ptr(), a.ptr()), qelStsNoErr);
        ASSERT_EQ(qelsDLPSetKeyPair(k.ptr(), K.ptr(), a.ptr()), qelStsNoErr);
        const _cpBigNum* stored = a.st()->pKeyX;
        EXPECT_EQ(stored->sign, qelBigNumPositive);
        EXPECT_EQ(bntest::H(stored->number, stored->size), kValue);
        EXPECT_TRUE(std::all_of(stored->number + stored->size, stored->number + stored->room + 1,
                                [](uint32_t w) { return w == 0; }));
        expectRoundTrip(a);
    }
    /* zero is stored positive */
    Dlp a(512, 160);
    ASSERT_EQ(setParams(a.ptr(), e.p, e.q, e.g), qelStsNoErr);
    BigNum zero(8, "0");
    zero.st()->sign = qelBigNumNegative;
    ASSERT_EQ(qelsDLPSetKeyPair(zero.ptr(), nullptr, a.ptr()), qelStsNoErr);
    EXPECT_EQ(a.st()->pKeyX->sign, qelBigNumPositive);
    expectRoundTrip(a);
}

/* Validation that stopped at P leaves P in the prime context's engine: a P of 1024 bits in a
 * context of 1023 (Set takes it by its words) packs and unpacks. */
TEST(DlpImage, PrimeEngineHoldingALongerP)
{
    Dlp a(1023, 197);
    const std::string composite(49, 'F'); /* 2^196 - 1: 3 divides it */
    ASSERT_EQ(setParams(a.ptr(), kP, composite, kG), qelStsNoErr);
    Rng rng;
    QelDLPResult v = qelDLValid;
    ASSERT_EQ(qelsDLPValidateDSA(3, &v, a.ptr(), qelsPRNGen, rng.ctx()), qelStsNoErr);
    EXPECT_EQ(v, qelDLCompositeOrder);
    const gsModEngine* tested = PRIME_STATE(a.st()->pPrimeGen)->pEngine;
    ASSERT_EQ(tested->modBitLen, 1024);
    storeEphemeral(a.ptr(), "35");
    expectRoundTrip(a);
}

/* Parts never set (the R engine, the prime context's engine) pack as their layout, whatever the
 * memory they were unpacked into held. */
TEST(DlpImage, BarePartsCarryNoStaleBytes)
{
    const Fips186Example e;
    Dlp a(1000, 160);
    BigNum P(40, e.p);
    ASSERT_EQ(qelsDLPSetDP(P.ptr(), qelDLPPrimeP, a.ptr()), qelStsNoErr);
    Image image(a.size());
    ASSERT_EQ(qelsDLPPack(a.ptr(), image.ptr()), qelStsNoErr);
    Image fromDirty(a.size()), fromClean(a.size());
    for (auto* out : {&fromDirty, &fromClean}) {
        qeltest::Placed dst(a.size(), 1, out == &fromDirty ? 0xA5 : 0x00);
        ASSERT_EQ(qelsDLPUnpack(image.ptr(), dst.as<_cpDLP>()), qelStsNoErr);
        ASSERT_EQ(qelsDLPPack(dst.as<_cpDLP>(), out->ptr()), qelStsNoErr);
    }
    EXPECT_TRUE(fromDirty.mem_ == fromClean.mem_);
    EXPECT_TRUE(fromDirty.mem_ == image.mem_);
}

}  // namespace
