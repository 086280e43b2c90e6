/* DL context: sizes, layout in unaligned memory, domain parameters in and out through Set/Get
 * and SetDP/GetDP, result texts, packed images. */
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include "dlp_fixture.h"
#include "modular/mod_exp.h"
#include "frame/bytes.h"

namespace {

using namespace dlptest;

TEST(DlpContext, GetSize)
{
    struct Case {
        int p, r;
        QelStatusCode sts;
    };
    const Case cases[] = {{1024, 160, qelStsNoErr}, {512, 511, qelStsNoErr},   {511, 160, qelStsSizeErr},
                          {1024, 159, qelStsSizeErr}, {512, 512, qelStsSizeErr}, {2048, 256, qelStsNoErr}};
    for (const Case& c : cases) {
        int size = -1;
        EXPECT_EQ(qelsDLPGetSize(c.p, c.r, &size), c.sts) << c.p << "/" << c.r;
    }
    EXPECT_EQ(qelsDLPGetSize(100, 100, nullptr), qelStsNullPtrErr);
    EXPECT_EQ(qelsDLPInit(511, 160, (_cpDLP*)&cases), qelStsSizeErr);
    EXPECT_EQ(qelsDLPInit(1024, 160, nullptr), qelStsNullPtrErr);
}

/* The byte count is the sum of the parts' own sizes (the 32-bit layout has a 64-byte header). */
TEST(DlpContext, SizeIsTheSumOfItsParts)
{
    const int P = 1024, R = 160, nsP = 32, nsR = 5;
    int eP = 0, eR = 0, bnP = 0, bnR = 0, prime = 0, size = 0;
    gsModEngineGetSize(P, 4, &eP);
    gsModEngineGetSize(R, 4, &eR);
    qelsBigNumGetSize(nsP, &bnP);
    qelsBigNumGetSize(nsR, &bnR);
    qelsPrimeGetSize(P, &prime);
    const int table = 4 * nsP * 16 + 63; /* window 4 for 160 bits */
    ASSERT_EQ(qelsDLPGetSize(P, R, &size), qelStsNoErr);
    EXPECT_EQ(size, (int)sizeof(_cpDLP) + 3 + 2 * eP + eR + 2 * bnP + bnR + prime + 16 * nsP + 63 + 2 * table +
                        cpBigNumListGetSize(P + 1, 8));
    if (sizeof(void*) == 4) {
        EXPECT_EQ(sizeof(_cpDLP), 64u);
        EXPECT_EQ(sizeof(gsModEngine), 64u);
    }
}

TEST(DlpContext, InitLayout)
{
    for (int misalign : {0, 1, 2, 3}) {
        Dlp d(1024, 160, misalign);
        _cpDLP* c = d.st();
        EXPECT_EQ((uintptr_t)c % 4, 0u);
        EXPECT_EQ((uintptr_t)c - (uintptr_t)d.ptr(), (uintptr_t)((4 - misalign) % 4));
        EXPECT_EQ(c->id, 0x20444C50u);
        EXPECT_EQ(memcmp(c, "PLD ", 4), 0);
        EXPECT_EQ(c->flags, 0u);
        EXPECT_EQ(c->useWindow, 1);
        EXPECT_EQ((uintptr_t)c->pScratch % 64, 0u);
        EXPECT_NE((uintptr_t)c->pWinTable0, 0u);
        EXPECT_NE((uintptr_t)c->pWinTable1, 0u);
        EXPECT_EQ(cpMontExp_WinSize(c->bitSizeR), 4);
    }
}

/* The offsets of the parts, which images carry: each part at the end of the one before
 * rounded up to 4, with the sizes the parts' own GetSize functions report. For 1024/160 (32-bit
 * build): engines of 64 + 28 * 32 = 960 and 64 + 28 * 5 = 204 bytes from 64, so G at
 * 64 + 2 * 960 + 204 = 2188; big numbers of 8 * 32 + 35 = 291 and 8 * 5 + 35 = 75 bytes, so X at
 * 2479 -> 2480, Y at 2555 -> 2556, the prime context at 2847 -> 2848; it has 95 + 44 * 32 = 1503
 * bytes and ends at 4351, the reserved area at 4352 (a 64-byte boundary here) and
 * 4351 + 16 * 32 + 63 = 4926 -> 4928 for the list; the list of 8 * (8 * 33 + 43) + 3 = 2459 bytes
 * ends at 7387 -> table 0 at 7388; tables of 4 * 32 * 2^4 + 63 = 2111 bytes, so table 1 at 9499
 * -> 9500. For 2048/256 likewise with engines of 1856 and 288, numbers of 547 and 99, a prime
 * context of 2911 bytes, a list of 8 * (8 * 65 + 43) + 3 = 4507 and tables of
 * 4 * 64 * 2^5 + 63 = 8255 bytes. */
TEST(DlpContext, ImageOffsets)
{
    if (sizeof(void*) != 4)
        GTEST_SKIP() << "the offsets are those of the 32-bit build";
    struct Case {
        int p, r;
        uint32_t at[11]; /* engP0, engP1, engR, G, X, Y, prime, reserved, list, table 0, table 1 */
    };
    const Case cases[] = {
        {1024, 160, {64, 1024, 1984, 2188, 2480, 2556, 2848, 4352, 4928, 7388, 9500}},
        {2048, 256, {64, 1920, 3776, 4064, 4612, 4712, 5260, 8192, 9260, 13768, 22024}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p << "/" << c.r);
        Dlp a(c.p, c.r, 0);
        std::vector<uint8_t> image((size_t)a.size(), 0);
        ASSERT_EQ(qelsDLPPack(a.ptr(), image.data()), qelStsNoErr);
        uint32_t field[16];
        std::memcpy(field, image.data(), sizeof field);
        for (int i = 0; i < 11; i++)
            EXPECT_EQ(field[5 + i], c.at[i]) << "field " << 6 + i;

        /* unpacked at another address, the parts lie at the same offsets and it packs the same */
        Dlp b(c.p, c.r, 3);
        ASSERT_EQ(qelsDLPUnpack(image.data(), b.ptr()), qelStsNoErr);
        const uint8_t* base = (const uint8_t*)b.st();
        const void* parts[] = {b.st()->pEngP0, b.st()->pEngP1, b.st()->pEngR,   b.st()->pGenc,
                               b.st()->pKeyX,  b.st()->pKeyY,  b.st()->pPrimeGen, nullptr,
                               b.st()->pBnList, b.st()->pWinTable0, b.st()->pWinTable1};
        for (int i = 0; i < 11; i++) {
            if (parts[i]) {
                EXPECT_EQ((uintptr_t)parts[i] - (uintptr_t)base, c.at[i]) << "part " << i;
            }
        }
        std::vector<uint8_t> again(image.size(), 0);
        ASSERT_EQ(qelsDLPPack(b.ptr(), again.data()), qelStsNoErr);
        EXPECT_EQ(std::memcmp(again.data() + 64, image.data() + 64, c.at[7] - 64), 0);
        EXPECT_TRUE(b.guardIntact());
    }
}

/* The record stays inside the byte count at every start address: table 0 rounded up to 64 by
 * the constant-time exponentiation of a public key, and both tables read at their addresses as
 * they are by DSA verification. */
TEST(DlpContext, EveryStartAddressStaysInside)
{
    BigNum digest(8, "abcdef"), x(8, "77"), k(8, "35"), K(40), r(8), s(8), Y(40);
    {
        Dlp d(1024, 160);
        ASSERT_EQ(setParams(d.ptr(), kP, kQ, kG), qelStsNoErr);
        ASSERT_EQ(qelsDLPPublicKey(k.ptr(), K.ptr(), d.ptr()), qelStsNoErr);
        ASSERT_EQ(qelsDLPSetKeyPair(k.ptr(), K.ptr(), d.ptr()), qelStsNoErr);
        ASSERT_EQ(qelsDLPSignDSA(digest.ptr(), x.ptr(), r.ptr(), s.ptr(), d.ptr()), qelStsNoErr);
    }
    for (int misalign = 0; misalign < 64; misalign++) {
        Dlp d(1024, 160, misalign);
        ASSERT_EQ(setParams(d.ptr(), kP, kQ, kG), qelStsNoErr);
        ASSERT_EQ(qelsDLPPublicKey(x.ptr(), Y.ptr(), d.ptr()), qelStsNoErr);
        ASSERT_EQ(qelsDLPSetKeyPair(nullptr, Y.ptr(), d.ptr()), qelStsNoErr);
        QelDLPResult v = (QelDLPResult)-1;
        ASSERT_EQ(qelsDLPVerifyDSA(digest.ptr(), r.ptr(), s.ptr(), &v, d.ptr()), qelStsNoErr);
        EXPECT_EQ(v, qelDLValid);
        EXPECT_TRUE(d.guardIntact()) << misalign;
    }
}

TEST(DlpContext, SetAndGet)
{
    Dlp d(1024, 160);
    BigNum P(40), R(40), G(40);
    EXPECT_EQ(qelsDLPGet(P.ptr(), R.ptr(), G.ptr(), d.ptr()), qelStsIncompleteContextErr);
    ASSERT_EQ(setParams(d.ptr(), kP, kQ, kG), qelStsNoErr);
    EXPECT_EQ(d.st()->flags, 7u);
    ASSERT_EQ(qelsDLPGet(P.ptr(), R.ptr(), G.ptr(), d.ptr()), qelStsNoErr);
    EXPECT_EQ(hexOf(P), lower(kP));
    EXPECT_EQ(hexOf(R), lower(kQ));
    EXPECT_EQ(hexOf(G), lower(kG));

    /* a short G comes back normalised; rooms too small are refused */
    ASSERT_EQ(setParams(d.ptr(), kP, kQ, "2"), qelStsNoErr);
    ASSERT_EQ(qelsDLPGet(P.ptr(), R.ptr(), G.ptr(), d.ptr()), qelStsNoErr);
    EXPECT_EQ(G.st()->size, 1);
    EXPECT_EQ(hexOf(G), "2");
    BigNum small(4);
    EXPECT_EQ(qelsDLPGet(small.ptr(), R.ptr(), G.ptr(), d.ptr()), qelStsRangeErr);
    EXPECT_EQ(qelsDLPGet(P.ptr(), R.ptr(), nullptr, d.ptr()), qelStsNullPtrErr);
    EXPECT_TRUE(d.guardIntact());
}

/* A P shorter than the context's size works and comes back as it was. */
TEST(DlpContext, ShortP)
{
    Dlp d(1088, 160);
    ASSERT_EQ(setParams(d.ptr(), kP, kQ, kG), qelStsNoErr);
    BigNum P(40), R(40), G(40);
    ASSERT_EQ(qelsDLPGet(P.ptr(), R.ptr(), G.ptr(), d.ptr()), qelStsNoErr);
    EXPECT_EQ(hexOf(P), lower(kP));
    EXPECT_EQ(hexOf(G), lower(kG));
}

TEST(DlpContext, SetRefusals)
{
    struct Case {
        const char *p, *r, *g;
        QelStatusCode sts;
        const char* what;
    };
    const std::string longP = "1" + std::string(256, '0') + "1";   /* 1025 bits: 33 words */
    const std::string longR = "1" + std::string(40, '0') + "1";    /* 161 bits */
    const std::string longR32 = "1" + std::string(42, '0') + "1"; /* 169 bits, but 6 words as well */
    const Case cases[] = {
        {"10", kQ, kG, qelStsBadModulusErr, "even P"},
        {"0", kQ, kG, qelStsLengthErr, "P = 0"},
        {kP, "12", kG, qelStsBadModulusErr, "even R"},
        {kP, "0", kG, qelStsLengthErr, "R = 0"},
        {longP.c_str(), kQ, "2", qelStsRangeErr, "P longer than the context"},
        {kP, longR.c_str(), kG, qelStsRangeErr, "R of one bit more than the window tables allow"},
        {kP, longR32.c_str(), kG, qelStsRangeErr, "R longer in bits within the same words"},
    };
    for (const Case& c : cases) {
        Dlp d(1024, 160);
        ASSERT_EQ(setParams(d.ptr(), kP, kQ, kG), qelStsNoErr);
        EXPECT_EQ(setParams(d.ptr(), c.p, c.r, c.g), c.sts) << c.what;
        if (c.sts != qelStsRangeErr) /* argument errors change nothing; a failed set-up leaves it incomplete */
            EXPECT_EQ(d.st()->flags, 0u) << c.what;
        else
            EXPECT_EQ(d.st()->flags, 7u) << c.what;
    }
    Dlp d(1024, 160);
    EXPECT_EQ(setParams(d.ptr(), "ffff", kQ, kG), qelStsRangeErr) << "G longer than P";
    EXPECT_EQ(d.st()->flags, 0u);
    BigNum P(40, kP), G(40, kG), notBN(4);
    notBN.st()->id = 0;
    EXPECT_EQ(qelsDLPSet(P.ptr(), notBN.ptr(), G.ptr(), d.ptr()), qelStsContextMatchErr);
    EXPECT_EQ(qelsDLPSet(P.ptr(), nullptr, G.ptr(), d.ptr()), qelStsNullPtrErr);
    EXPECT_EQ(qelsDLPSet(P.ptr(), P.ptr(), G.ptr(), nullptr), qelStsNullPtrErr);
    EXPECT_EQ(qelsDLPSet(P.ptr(), P.ptr(), G.ptr(), (_cpDLP*)P.ptr()), qelStsContextMatchErr);
}

TEST(DlpContext, SetDPAndGetDP)
{
    Dlp d(1024, 160);
    BigNum P(40, kP), R(40, kQ), G(40, kG), out(40), neg(40, "-5");
    EXPECT_EQ(qelsDLPGetDP(out.ptr(), qelDLPPrimeR, d.ptr()), qelStsIncompleteContextErr);
    EXPECT_EQ(qelsDLPSetDP(G.ptr(), qelDLPBaseG, d.ptr()), qelStsIncompleteContextErr);
    EXPECT_EQ(d.st()->flags, 0u);
    EXPECT_EQ(qelsDLPSetDP(neg.ptr(), qelDLPPrimeP, d.ptr()), qelStsBadArgErr);
    EXPECT_EQ(qelsDLPSetDP(P.ptr(), (QelDLPParamTag)3, d.ptr()), qelStsBadArgErr);

    ASSERT_EQ(qelsDLPSetDP(P.ptr(), qelDLPPrimeP, d.ptr()), qelStsNoErr);
    ASSERT_EQ(qelsDLPSetDP(G.ptr(), qelDLPBaseG, d.ptr()), qelStsNoErr);
    EXPECT_EQ(d.st()->flags, 5u);
    ASSERT_EQ(qelsDLPSetDP(R.ptr(), qelDLPPrimeR, d.ptr()), qelStsNoErr);
    EXPECT_EQ(d.st()->flags, 7u);
    EXPECT_EQ(qelsDLPGetDP(out.ptr(), (QelDLPParamTag)3, d.ptr()), qelStsBadArgErr);
    ASSERT_EQ(qelsDLPGetDP(out.ptr(), qelDLPBaseG, d.ptr()), qelStsNoErr);
    EXPECT_EQ(hexOf(out), lower(kG));
    ASSERT_EQ(qelsDLPGetDP(out.ptr(), qelDLPPrimeR, d.ptr()), qelStsNoErr);
    EXPECT_EQ(hexOf(out), lower(kQ));
    BigNum small(4);
    EXPECT_EQ(qelsDLPGetDP(small.ptr(), qelDLPBaseG, d.ptr()), qelStsRangeErr);
    EXPECT_EQ(qelsDLPGetDP(small.ptr(), qelDLPPrimeP, d.ptr()), qelStsOutOfRangeErr);

    /* G was encoded for the P it was set with: a new P takes it away */
    ASSERT_EQ(qelsDLPSetDP(P.ptr(), qelDLPPrimeP, d.ptr()), qelStsNoErr);
    EXPECT_EQ(d.st()->flags, 3u);
    EXPECT_EQ(qelsDLPGetDP(out.ptr(), qelDLPBaseG, d.ptr()), qelStsIncompleteContextErr);

    /* a failed SetDP leaves its bit clear; too long a value is not stored */
    BigNum even(40, "10"), longR(40, "1" + std::string(40, '0') + "1");
    EXPECT_EQ(qelsDLPSetDP(even.ptr(), qelDLPPrimeR, d.ptr()), qelStsBadModulusErr);
    EXPECT_EQ(d.st()->flags, 1u);
    EXPECT_EQ(qelsDLPSetDP(longR.ptr(), qelDLPPrimeR, d.ptr()), qelStsRangeErr);
}

/* Setting parameters clears the stored key pair. */
TEST(DlpContext, SetClearsKeyPair)
{
    Dlp d(1024, 160);
    ASSERT_EQ(setParams(d.ptr(), kP, kQ, kG), qelStsNoErr);
    BigNum X(8, "1234"), Y(40, "5678");
    ASSERT_EQ(qelsDLPSetKeyPair(X.ptr(), Y.ptr(), d.ptr()), qelStsNoErr);
    EXPECT_EQ(d.st()->pKeyX->number[0], 0x1234u);
    BigNum R(40, kQ);
    ASSERT_EQ(qelsDLPSetDP(R.ptr(), qelDLPPrimeR, d.ptr()), qelStsNoErr);
    EXPECT_TRUE(BN_IS_ZERO(d.st()->pKeyX));
    EXPECT_TRUE(BN_IS_ZERO(d.st()->pKeyY));
}

TEST(DlpContext, ResultStrings)
{
    EXPECT_STREQ(qelsDLGetResultString(qelDLValid), "Validation pass successfully");
    EXPECT_STREQ(qelsDLGetResultString(qelDLCompositeOrder), "Composite Order(R)");
    EXPECT_STREQ(qelsDLGetResultString(qelDLInvalidCofactor), "R doesn't divide (P-1)");
    EXPECT_STREQ(qelsDLGetResultString(qelDLInvalidGenerator), "1 != G^R (mod P)");
    EXPECT_STREQ(qelsDLGetResultString(qelDLInvalidSignature), "Invalid Signature");
    EXPECT_STREQ(qelsDLGetResultString((QelDLPResult)13), "Unknown DL result");
    EXPECT_STREQ(qelsDLGetResultString((QelDLPResult)-1), "Unknown DL result");
}

/* An image unpacked elsewhere works like the context it came from; a damaged one is refused. */
TEST(DlpContext, PackUnpack)
{
    Dlp a(1024, 160, 1);
    ASSERT_EQ(setParams(a.ptr(), kP, kQ, kG), qelStsNoErr);
    BigNum k(8, "5"), K(40);
    BigNum kk(8, "35");
    ASSERT_EQ(qelsDLPPublicKey(kk.ptr(), K.ptr(), a.ptr()), qelStsNoErr);
    ASSERT_EQ(qelsDLPSetKeyPair(kk.ptr(), K.ptr(), a.ptr()), qelStsNoErr);

    std::vector<uint8_t> image((size_t)a.size() + 8);
    uint8_t* img = image.data() + 3;
    ASSERT_EQ(qelsDLPPack(a.ptr(), img), qelStsNoErr);
    Dlp b(1024, 160, 2);
    std::memset(b.ptr(), 0x77, (size_t)b.size());
    ASSERT_EQ(qelsDLPUnpack(img, b.ptr()), qelStsNoErr);
    EXPECT_TRUE(b.guardIntact());
    EXPECT_EQ(publicKey(b.ptr(), "123456789"), publicKey(a.ptr(), "123456789"));

    BigNum digest(8, "abcdef"), x(8, "77"), r1(8), s1(8), r2(8), s2(8);
    ASSERT_EQ(qelsDLPSignDSA(digest.ptr(), x.ptr(), r1.ptr(), s1.ptr(), a.ptr()), qelStsNoErr);
    ASSERT_EQ(qelsDLPSignDSA(digest.ptr(), x.ptr(), r2.ptr(), s2.ptr(), b.ptr()), qelStsNoErr);
    EXPECT_EQ(hexOf(r1), hexOf(r2));
    EXPECT_EQ(hexOf(s1), hexOf(s2));

    /* an image of a fresh context unpacks too */
    Dlp fresh(1024, 160);
    ASSERT_EQ(qelsDLPPack(fresh.ptr(), img), qelStsNoErr);
    ASSERT_EQ(qelsDLPUnpack(img, b.ptr()), qelStsNoErr);
    EXPECT_EQ(b.st()->flags, 0u);

    ASSERT_EQ(qelsDLPPack(a.ptr(), img), qelStsNoErr);
    _cpDLP hdr;
    std::memcpy(&hdr, cpAlignPtr<uint8_t>(img, 4), sizeof hdr);
    const _cpDLP good = hdr;
    hdr.bitSizeP = 4096; /* larger than the memory the caller reserved for it */
    std::memcpy(cpAlignPtr<uint8_t>(img, 4), &hdr, sizeof hdr);
    EXPECT_EQ(qelsDLPUnpack(img, b.ptr()), qelStsContextMatchErr);
    hdr = good;
    hdr.pKeyX = (_cpBigNum*)((uintptr_t)hdr.pKeyX + 4);
    std::memcpy(cpAlignPtr<uint8_t>(img, 4), &hdr, sizeof hdr);
    EXPECT_EQ(qelsDLPUnpack(img, b.ptr()), qelStsContextMatchErr);
    EXPECT_EQ(qelsDLPPack(nullptr, img), qelStsNullPtrErr);
    EXPECT_EQ(qelsDLPUnpack(nullptr, b.ptr()), qelStsNullPtrErr);
    EXPECT_TRUE(b.guardIntact());
}

/* ---- forged and in-place images ---- */

/* The images the forgeries start from, for 1024/160 with FIPS 186-2's 512-bit P: a context never
 * set, one with its parameters, one with a stored key pair as well. */
struct ForgeryBases {
    Image fresh, set, keyed;
    explicit ForgeryBases(int size) : fresh(size), set(size), keyed(size) {}
};

typedef void (*Forgery)(Image&);

/* Sets the big number at `offset` to `words` 32-bit words, its top one 1, the others 0. */
void makeLong(Image& im, const void* offset, int words)
{
    std::memset(im.bnWords(offset), 0, 4 * (size_t)words);
    cpStore32(im.bnWords(offset) + 4 * (words - 1), 1);
    im.setBnField(offset, 2, (uint32_t)words);
}
/* Sets the big number at `offset` to P, the modulus of the first P engine. */
void makeP(Image& im, const void* offset)
{
    const int n = im.engine(im.hdr().pEngP0).modLen;
    std::memcpy(im.bnWords(offset), im.modulus(im.hdr().pEngP0), 4 * (size_t)n);
    im.setBnField(offset, 2, (uint32_t)n);
}
void setMethod(Image& im, const void* offset, uintptr_t number)
{
    gsModEngine e = im.engine(offset);
    e.method = (const gsModMethod*)number;
    im.setEngine(offset, e);
}

/* Every forgery of a part that disagrees with the rest is refused with qelStsContextMatchErr and
 * writes nothing, into another context or in place; the images they start from unpack. */
TEST(DlpContext, ForgedImagesAreRefused)
{
    const int size = dlpSize(1024, 160);
    Fips186Example ex;
    ForgeryBases base(size);
    {
        Dlp d(1024, 160);
        ASSERT_EQ(qelsDLPPack(d.ptr(), base.fresh.ptr()), qelStsNoErr);
        ASSERT_EQ(setParams(d.ptr(), ex.p, ex.q, ex.g), qelStsNoErr);
        ASSERT_EQ(qelsDLPPack(d.ptr(), base.set.ptr()), qelStsNoErr);
        BigNum X(8, ex.x), Y(40, ex.y);
        ASSERT_EQ(qelsDLPSetKeyPair(X.ptr(), Y.ptr(), d.ptr()), qelStsNoErr);
        ASSERT_EQ(qelsDLPPack(d.ptr(), base.keyed.ptr()), qelStsNoErr);
        ASSERT_EQ(d.st()->pEngP0->modLen, 16);
    }
    struct Case {
        const char* what;
        Image ForgeryBases::*from;
        Forgery forge;
    };
    const Case cases[] = {
        {"G of 32 words over P's 16", &ForgeryBases::keyed, [](Image& im) { makeLong(im, im.hdr().pGenc, 32); }},
        {"G of 17 words over P's 16", &ForgeryBases::set, [](Image& im) { makeLong(im, im.hdr().pGenc, 17); }},
        {"G equal to P", &ForgeryBases::set, [](Image& im) { makeP(im, im.hdr().pGenc); }},
        {"G negative", &ForgeryBases::set, [](Image& im) { im.setBnField(im.hdr().pGenc, 1, qelBigNumNegative); }},
        {"Y equal to P", &ForgeryBases::keyed, [](Image& im) { makeP(im, im.hdr().pKeyY); }},
        {"Y of 17 words", &ForgeryBases::keyed, [](Image& im) { makeLong(im, im.hdr().pKeyY, 17); }},
        {"a sign neither of the two", &ForgeryBases::set, [](Image& im) { im.setBnField(im.hdr().pKeyX, 1, 5); }},
        {"flags 7 over bare engines", &ForgeryBases::fresh, [](Image& im) { im.setFlags(7); }},
        {"P claimed, its engines bare", &ForgeryBases::fresh, [](Image& im) { im.setFlags(1); }},
        {"R claimed, its engine bare", &ForgeryBases::fresh, [](Image& im) { im.setFlags(2); }},
        {"G claimed without P", &ForgeryBases::set, [](Image& im) { im.setFlags(6); }},
        {"a flag bit beyond G", &ForgeryBases::set, [](Image& im) { im.setFlags(15); }},
        {"a key pair in an incomplete context", &ForgeryBases::keyed, [](Image& im) { im.setFlags(3); }},
        {"the two P engines differ", &ForgeryBases::set,
         [](Image& im) {
             uint8_t* top = im.modulus(im.hdr().pEngP1) + 4 * 15;
             cpStore32(top, cpLoad32(top) ^ 0x100);
         }},
        {"P engines with the prime-field methods", &ForgeryBases::set,
         [](Image& im) {
             setMethod(im, im.hdr().pEngP0, 1);
             setMethod(im, im.hdr().pEngP1, 1);
         }},
        {"R engine with methods that cannot decode", &ForgeryBases::set,
         [](Image& im) { setMethod(im, im.hdr().pEngR, 2); }},
        {"bare P engines of another bit size", &ForgeryBases::fresh,
         [](Image& im) {
             for (const void* e : {(const void*)im.hdr().pEngP0, (const void*)im.hdr().pEngP1}) {
                 gsModEngine h = im.engine(e);
                 h.modBitLen = 1000;
                 im.setEngine(e, h);
             }
         }},
        {"bare R engine with a short pool", &ForgeryBases::fresh,
         [](Image& im) {
             gsModEngine h = im.engine(im.hdr().pEngR);
             h.poolLen = 2;
             im.setEngine(im.hdr().pEngR, h);
         }},
        {"reserved area past its slack", &ForgeryBases::set,
         [](Image& im) {
             _cpDLP h = im.hdr();
             h.pScratch = (uint32_t*)((uintptr_t)h.pScratch + 64);
             im.setHdr(h);
         }},
    };
    for (Image* im : {&base.fresh, &base.set, &base.keyed}) {
        Dlp b(1024, 160);
        EXPECT_EQ(qelsDLPUnpack(im->ptr(), b.ptr()), qelStsNoErr);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image forged = base.*c.from;
        c.forge(forged);
        Dlp b(1024, 160);
        std::memset(b.ptr(), 0x5A, (size_t)size);
        EXPECT_EQ(qelsDLPUnpack(forged.ptr(), b.ptr()), qelStsContextMatchErr);
        EXPECT_TRUE(std::all_of(b.bytes(), b.bytes() + size, [](uint8_t v) { return v == 0x5A; }));
        EXPECT_TRUE(b.guardIntact());
        Image inPlace = forged;
        EXPECT_EQ(qelsDLPUnpack(inPlace.ptr(), (_cpDLP*)inPlace.ptr()), qelStsContextMatchErr);
        EXPECT_TRUE(inPlace.mem_ == forged.mem_);
    }
}

/* The library's own images unpack in every state a context goes through, a failed Set's
 * included (P changed, G cleared with its flag), and pack again to the same bytes. The
 * sizes are not whole words, which the bare engines' image carries. */
TEST(DlpContext, ImagesOfEveryStateRoundTrip)
{
    Dlp a(1000, 160);
    auto roundTrip = [&a](const char* what) {
        SCOPED_TRACE(what);
        Image first(a.size()), again(a.size());
        ASSERT_EQ(qelsDLPPack(a.ptr(), first.ptr()), qelStsNoErr);
        Dlp b(1000, 160, 2);
        ASSERT_EQ(qelsDLPUnpack(first.ptr(), b.ptr()), qelStsNoErr);
        ASSERT_EQ(qelsDLPPack(b.ptr(), again.ptr()), qelStsNoErr);
        EXPECT_TRUE(first.mem_ == again.mem_);
    };
    BigNum P(40, kP), R(40, kQ), G(40, kG), X(8, "35"), Y(40);
    roundTrip("laid out");
    ASSERT_EQ(qelsDLPSetDP(P.ptr(), qelDLPPrimeP, a.ptr()), qelStsNoErr);
    roundTrip("P");
    ASSERT_EQ(qelsDLPSetDP(G.ptr(), qelDLPBaseG, a.ptr()), qelStsNoErr);
    roundTrip("P and G");
    ASSERT_EQ(qelsDLPSetDP(R.ptr(), qelDLPPrimeR, a.ptr()), qelStsNoErr);
    roundTrip("complete");
    ASSERT_EQ(qelsDLPPublicKey(X.ptr(), Y.ptr(), a.ptr()), qelStsNoErr);
    ASSERT_EQ(qelsDLPSetKeyPair(X.ptr(), Y.ptr(), a.ptr()), qelStsNoErr);
    roundTrip("with a key pair");
    Fips186Example f;
    ASSERT_EQ(setParams(a.ptr(), f.p, "12", f.g), qelStsBadModulusErr);
    roundTrip("after a Set that failed on R");
}

/* Results of a context: a public key, a DSA signature with the stored pair and its verdict. */
std::string resultsOf(_cpDLP* ctx)
{
    BigNum digest(8, "abcdef"), x(8, "77"), r(8), s(8);
    if (qelsDLPSignDSA(digest.ptr(), x.ptr(), r.ptr(), s.ptr(), ctx) != qelStsNoErr)
        return "sign failed";
    BigNum y(40);
    if (qelsDLPPublicKey(x.ptr(), y.ptr(), ctx) != qelStsNoErr ||
        qelsDLPSetKeyPair(nullptr, y.ptr(), ctx) != qelStsNoErr)
        return "public key failed";
    QelDLPResult v = (QelDLPResult)-1;
    if (qelsDLPVerifyDSA(digest.ptr(), r.ptr(), s.ptr(), &v, ctx) != qelStsNoErr)
        return "verify failed";
    return hexOf(r) + "/" + hexOf(s) + "/" + hexOf(y) + "/" + std::to_string((int)v);
}

/* Packed over itself and unpacked in place, a context packs to the image it had and computes as
 * before (against a twin that stayed a context); one never set comes back as it was. */
TEST(DlpContext, PackOverItself)
{
    for (int misalign : {0, 3}) {
        SCOPED_TRACE(misalign);
        Dlp a(1024, 160, misalign), ref(1024, 160);
        for (Dlp* d : {&a, &ref}) {
            ASSERT_EQ(setParams(d->ptr(), kP, kQ, kG), qelStsNoErr);
            BigNum k(8, "35"), K(40);
            ASSERT_EQ(qelsDLPPublicKey(k.ptr(), K.ptr(), d->ptr()), qelStsNoErr);
            ASSERT_EQ(qelsDLPSetKeyPair(k.ptr(), K.ptr(), d->ptr()), qelStsNoErr);
        }
        const int size = a.size();
        Image elsewhere(size), after(size);
        ASSERT_EQ(qelsDLPPack(a.ptr(), elsewhere.ptr()), qelStsNoErr);
        ASSERT_EQ(qelsDLPPack(a.ptr(), (uint8_t*)a.ptr()), qelStsNoErr);
        ASSERT_EQ(qelsDLPUnpack((uint8_t*)a.ptr(), a.ptr()), qelStsNoErr);
        EXPECT_TRUE(a.guardIntact());
        ASSERT_EQ(qelsDLPPack(a.ptr(), after.ptr()), qelStsNoErr);
        EXPECT_TRUE(after.mem_ == elsewhere.mem_);
        EXPECT_EQ(resultsOf(a.ptr()), resultsOf(ref.ptr()));
    }
    Dlp fresh(1000, 160);
    Image before(fresh.size()), after(fresh.size());
    ASSERT_EQ(qelsDLPPack(fresh.ptr(), before.ptr()), qelStsNoErr);
    ASSERT_EQ(qelsDLPPack(fresh.ptr(), (uint8_t*)fresh.ptr()), qelStsNoErr);
    ASSERT_EQ(qelsDLPUnpack((uint8_t*)fresh.ptr(), fresh.ptr()), qelStsNoErr);
    ASSERT_EQ(qelsDLPPack(fresh.ptr(), after.ptr()), qelStsNoErr);
    EXPECT_TRUE(after.mem_ == before.mem_);
    EXPECT_EQ(setParams(fresh.ptr(), kP, kQ, kG), qelStsNoErr);
}

}  // namespace
