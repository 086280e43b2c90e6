/* Mutated images of the states a context goes through, at sizes whose R takes windows of 4
 * and 5 bits: each is refused with its destination left as it was, or unpacks to a context that
 * packs back to the same image and acts as the twin that Init, SetDP and SetKeyPair build from
 * the numbers it reports. The mutations come from a fixed seed: bit flips, bytes set to 00, FF
 * or 80, words set near the limits or one off their value, and the same change in both P
 * engines. */
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <memory>
#include "dlp_fixture.h"

namespace {

using namespace dlptest;

constexpr uint8_t kFill = 0x5A;
constexpr int kMisalign = 1; /* of every context here: the reserved area's offset follows from it */

#ifdef QEL_TEST_LARGE_SIZES
constexpr int kMutations = 300; /* for each image */
#else
constexpr int kMutations = 40;
#endif

struct Source {
    std::string what;
    int bitsP, bitsR;
    std::shared_ptr<Image> image;
};

void add(std::vector<Source>& out, const std::string& what, Dlp& d)
{
    auto im = std::make_shared<Image>(d.size());
    ASSERT_EQ(qelsDLPPack(d.ptr(), im->ptr()), qelStsNoErr);
    out.push_back({what, d.st()->bitSizeP, d.st()->bitSizeR, im});
}

std::vector<Source> sources()
{
    std::vector<Source> out;
    const Fips186Example e;
    Rng rng("2718281828459045235360287471352662497757");
    Rng checks("1234567");
    QelDLPResult v = qelDLValid;
    {
        Dlp d(512, 160), pg(512, 160);
        BigNum P(40, e.p), R(40, e.q), G(40, e.g), seed(8, e.seed);
        add(out, "512/160 laid out", d);
        EXPECT_EQ(qelsDLPSetDP(P.ptr(), qelDLPPrimeP, d.ptr()), qelStsNoErr);
        add(out, "512/160 P", d);
        EXPECT_EQ(qelsDLPSetDP(R.ptr(), qelDLPPrimeR, d.ptr()), qelStsNoErr);
        add(out, "512/160 P, R", d);
        EXPECT_EQ(qelsDLPSetDP(P.ptr(), qelDLPPrimeP, pg.ptr()), qelStsNoErr);
        EXPECT_EQ(qelsDLPSetDP(G.ptr(), qelDLPBaseG, pg.ptr()), qelStsNoErr);
        add(out, "512/160 P, G", pg);
        EXPECT_EQ(qelsDLPSetDP(G.ptr(), qelDLPBaseG, d.ptr()), qelStsNoErr);
        add(out, "512/160 complete", d);
        storeEphemeral(d.ptr(), e.k);
        add(out, "512/160 complete with a key pair", d);
        EXPECT_EQ(qelsDLPGenerateDSA(seed.ptr(), 5, d.ptr(), nullptr, nullptr, qelsPRNGen, rng.ctx()), qelStsNoErr);
        add(out, "512/160 generated", d);
        EXPECT_EQ(qelsDLPValidateDSA(5, &v, d.ptr(), qelsPRNGen, checks.ctx()), qelStsNoErr);
        add(out, "512/160 validated", d);
        EXPECT_EQ(setParams(d.ptr(), e.p, "12", e.g), qelStsBadModulusErr);
        add(out, "512/160 after a Set that failed on R", d);
    }
    {
        Dlp d(1023, 197), v1024(1023, 197);
        add(out, "1023/197 laid out", d);
        EXPECT_EQ(setParams(d.ptr(), kP, oddNumber(rng, 197), kG), qelStsNoErr);
        storeEphemeral(d.ptr(), oddNumber(rng, 150));
        add(out, "1023/197 complete with a key pair", d);
        EXPECT_EQ(setParams(d.ptr(), e.p, "12", e.g), qelStsBadModulusErr);
        add(out, "1023/197 after a Set that failed on R", d);
        /* R composite by trial division: the prime engine keeps P, of 1024 bits */
        EXPECT_EQ(setParams(v1024.ptr(), kP, std::string(49, 'F'), kG), qelStsNoErr);
        EXPECT_EQ(qelsDLPValidateDSA(3, &v, v1024.ptr(), qelsPRNGen, checks.ctx()), qelStsNoErr);
        add(out, "1023/197 validation stopped at a 1024-bit P", v1024);
    }
    {
        Dlp d(544, 530), pg(544, 530);
        EXPECT_EQ(setParams(d.ptr(), oddNumber(rng, 544), oddNumber(rng, 530), "2"), qelStsNoErr);
        storeEphemeral(d.ptr(), oddNumber(rng, 400));
        add(out, "544/530 complete with a key pair", d);
        BigNum P(40, oddNumber(rng, 544)), G(40, "3");
        EXPECT_EQ(qelsDLPSetDP(P.ptr(), qelDLPPrimeP, pg.ptr()), qelStsNoErr);
        EXPECT_EQ(qelsDLPSetDP(G.ptr(), qelDLPBaseG, pg.ptr()), qelStsNoErr);
        add(out, "544/530 P, G", pg);
    }
    return out;
}

std::string st(QelStatusCode sts) { return std::to_string((int)sts) + ";"; }

/* What a context gives: every parameter it reports, and for a complete one a signature with its
 * stored pair, public keys, a shared secret, a key-pair check, and a signature from a fixed pair
 * with its verdict. */
std::string describe(_cpDLP* ctx)
{
    std::string s;
    QelStatusCode sts;
    for (QelDLPParamTag tag : {qelDLPPrimeP, qelDLPPrimeR, qelDLPBaseG}) {
        BigNum v(80);
        sts = qelsDLPGetDP(v.ptr(), tag, ctx);
        s += st(sts) + hexOf(v) + ";";
    }
    BigNum P(80), R(80), G(80);
    sts = qelsDLPGet(P.ptr(), R.ptr(), G.ptr(), ctx);
    s += st(sts);
    if (sts != qelStsNoErr)
        return s;
    s += hexOf(P) + ";" + hexOf(R) + ";" + hexOf(G) + ";";
    BigNum digest(8, "abcdef0123"), x(8, "77"), r(40), sg(40);
    sts = qelsDLPSignDSA(digest.ptr(), x.ptr(), r.ptr(), sg.ptr(), ctx);
    s += st(sts) + hexOf(r) + "/" + hexOf(sg) + ";";
    BigNum X(8, "123456789"), Y(80), Xpeer(8, "abcdef"), peer(80), Z(80);
    sts = qelsDLPPublicKey(X.ptr(), Y.ptr(), ctx);
    s += st(sts) + hexOf(Y) + ";";
    s += st(qelsDLPPublicKey(Xpeer.ptr(), peer.ptr(), ctx));
    sts = qelsDLPSharedSecretDH(X.ptr(), peer.ptr(), Z.ptr(), ctx);
    s += st(sts) + hexOf(Z) + ";";
    QelDLPResult v = (QelDLPResult)-1;
    sts = qelsDLPValidateKeyPair(X.ptr(), Y.ptr(), &v, ctx);
    s += st(sts) + std::to_string((int)v) + ";";
    BigNum k(8, "35"), K(80), y(80);
    s += st(qelsDLPPublicKey(k.ptr(), K.ptr(), ctx));
    s += st(qelsDLPSetKeyPair(k.ptr(), K.ptr(), ctx));
    sts = qelsDLPSignDSA(digest.ptr(), x.ptr(), r.ptr(), sg.ptr(), ctx);
    s += st(sts) + hexOf(r) + "/" + hexOf(sg) + ";";
    s += st(qelsDLPPublicKey(x.ptr(), y.ptr(), ctx));
    s += st(qelsDLPSetKeyPair(nullptr, y.ptr(), ctx));
    v = (QelDLPResult)-1;
    sts = qelsDLPVerifyDSA(digest.ptr(), r.ptr(), sg.ptr(), &v, ctx);
    return s + st(sts) + std::to_string((int)v);
}

/* Sets into t every parameter u reports, and u's stored pair: X as stored, Y out of its
 * Montgomery form. */
void buildTwin(_cpDLP* u, _cpDLP* t)
{
    for (QelDLPParamTag tag : {qelDLPPrimeP, qelDLPPrimeR, qelDLPBaseG}) {
        BigNum v(80);
        if (qelsDLPGetDP(v.ptr(), tag, u) == qelStsNoErr) {
            EXPECT_EQ(qelsDLPSetDP(v.ptr(), tag, t), qelStsNoErr) << "parameter " << tag;
        }
    }
    const _cpDLP* c = DLP_STATE(u);
    if (c->flags != DLP_COMPLETE)
        return;
    BigNum X(80), Y(80);
    ASSERT_EQ(qelsSet_BN(c->pKeyX->sign, c->pKeyX->size, c->pKeyX->number, X.ptr()), qelStsNoErr);
    std::vector<uint32_t> m((size_t)c->pEngP0->modLen, 0);
    std::copy(c->pKeyY->number, c->pKeyY->number + c->pKeyY->size, m.begin());
    dlpDecodeP(Y.st(), m.data(), c);
    EXPECT_EQ(qelsDLPSetKeyPair(X.ptr(), Y.ptr(), t), qelStsNoErr);
}

/* Byte ranges of an image's parts, from its header: the header, the three engines, G, X, Y,
 * the prime context. */
std::vector<std::pair<size_t, size_t>> partsOf(Image& im)
{
    const _cpDLP h = im.hdr();
    const uintptr_t at[] = {0,
                            (uintptr_t)h.pEngP0,
                            (uintptr_t)h.pEngP1,
                            (uintptr_t)h.pEngR,
                            (uintptr_t)h.pGenc,
                            (uintptr_t)h.pKeyX,
                            (uintptr_t)h.pKeyY,
                            (uintptr_t)h.pPrimeGen,
                            (uintptr_t)h.pScratch};
    std::vector<std::pair<size_t, size_t>> parts;
    for (int i = 0; i + 1 < 9; i++)
        parts.push_back({at[i], at[i + 1] - at[i]});
    return parts;
}

class Mutator {
public:
    uint32_t below(uint32_t n)
    {
        uint32_t w = 0;
        EXPECT_EQ(qelsPRNGen(&w, 32, rng_.ctx()), qelStsNoErr);
        return w % n;
    }
    /* One change at a part of the image, half the time within the part's first 64 bytes (its
     * header); for an engine, half the time the same in both P engines. Says what it did. */
    std::string mutate(Image& im, const std::vector<std::pair<size_t, size_t>>& parts)
    {
        const uint32_t part = below((uint32_t)parts.size());
        const size_t len = parts[part].second;
        const size_t off = below(2) ? below((uint32_t)std::min<size_t>(len, 64)) : below((uint32_t)len);
        const uint32_t kind = below(3), pick = below(24);
        const bool bothP = (part == 1 || part == 2) && below(2);
        char text[96];
        snprintf(text, sizeof text, "part %u byte %zu kind %u pick %u%s", part, off, kind, pick,
                 bothP ? " in both P engines" : "");
        for (uint32_t p : bothP ? std::vector<uint32_t>{1, 2} : std::vector<uint32_t>{part})
            change(im.at() + parts[p].first, off, kind, pick);
        return text;
    }

private:
    static void change(uint8_t* part, size_t off, uint32_t kind, uint32_t pick)
    {
        static const uint8_t bytes[] = {0x00, 0xFF, 0x80};
        if (kind == 0) {
            part[off] ^= (uint8_t)(1u << (pick % 8));
        } else if (kind == 1) {
            part[off] = bytes[pick % 3];
        } else {
            uint8_t* w = part + (off & ~(size_t)3);
            const uint32_t v = cpLoad32(w);
            const uint32_t values[] = {0, 1, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, v + 1, v - 1};
            cpStore32(w, values[pick % 7]);
        }
    }
    Rng rng_{"1618033988749894848204586834365638117720"};
};

struct Counts {
    int images, mutations, accepted, refused;
};

/* Unpacks im into memory filled with kFill and holds the outcome to the rule above. */
void check(const Source& src, Image& im, const std::string& what, Counts& n)
{
    const int size = dlpSize(src.bitsP, src.bitsR);
    qeltest::Placed dst(size, kMisalign, kFill);
    _cpDLP* u = dst.as<_cpDLP>();
    const QelStatusCode sts = qelsDLPUnpack(im.ptr(), u);
    if (sts != qelStsNoErr) {
        n.refused++;
        EXPECT_TRUE(sts == qelStsContextMatchErr || sts == qelStsBadArgErr) << what << ": " << sts;
        EXPECT_TRUE(std::all_of(dst.bytes(), dst.bytes() + size, [](uint8_t b) { return b == kFill; })) << what;
        EXPECT_TRUE(dst.guardIntact()) << what;
        return;
    }
    n.accepted++;
    /* the same image again, the reserved area's offset aside (it follows the address) */
    Image again = im;
    ASSERT_EQ(qelsDLPPack(u, again.ptr()), qelStsNoErr) << what;
    _cpDLP h = again.hdr();
    h.pScratch = im.hdr().pScratch;
    again.setHdr(h);
    EXPECT_TRUE(again.mem_ == im.mem_) << what << ": packs to another image";

    Dlp twin(src.bitsP, src.bitsR, kMisalign);
    buildTwin(u, twin.ptr());
    EXPECT_EQ(describe(u), describe(twin.ptr())) << what;
    EXPECT_TRUE(dst.guardIntact()) << what;
    EXPECT_TRUE(twin.guardIntact()) << what;
}

TEST(DlpImageFuzz, MutatedImagesAreRefusedOrActAsTheirTwin)
{
    const std::vector<Source> all = sources();
    Mutator mutator;
    Counts n = {0, 0, 0, 0};
    for (const Source& src : all) {
        Image unchanged = *src.image;
        const int before = n.accepted;
        check(src, unchanged, src.what + ": as packed", n);
        EXPECT_EQ(n.accepted, before + 1) << src.what << ": the library's own image is refused";
        n.images++;
        const auto parts = partsOf(unchanged);
        for (int i = 0; i < kMutations; i++) {
            Image im = *src.image;
            const std::string what = src.what + ": " + mutator.mutate(im, parts);
            check(src, im, what, n);
            n.mutations++;
        }
    }
    printf("%d images, %d mutations: %d accepted (the %d images as packed included), %d refused\n", n.images,
           n.mutations, n.accepted, n.images, n.refused);
    EXPECT_EQ(n.images, 15);
    EXPECT_GT(n.refused, 0);
    EXPECT_GT(n.accepted, n.images);
}

}  // namespace
