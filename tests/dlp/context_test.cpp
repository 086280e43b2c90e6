/* DL context: sizes, layout in unaligned memory, domain parameters in and out through Set/Get
 * and SetDP/GetDP, result texts, packed images. */
#include <gtest/gtest.h>
#include <cstring>
#include "dlp_fixture.h"
#include "modular/mod_exp.h"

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

/* RFC 5114, 1024-bit group with a 160-bit subgroup. */
const char* kP = "B10B8F96A080E01DDE92DE5EAE5D54EC52C99FBCFB06A3C69A6A9DCA52D23B616073E28675A23D189838EF1E2EE652C0"
                 "13ECB4AEA906112324975C3CD49B83BFACCBDD7D90C4BD7098488E9C219A73724EFFD6FAE5644738FAA31A4FF55BCCC0"
                 "A151AF5F0DC8B4BD45BF37DF365C1A65E68CFDA76D4DA708DF1FB2BC2E4A4371";
const char* kQ = "F518AA8781A8DF278ABA4E7D64B7CB9D49462353";
const char* kG = "A4D1CBD5C3FD34126765A442EFB99905F8104DD258AC507FD6406CFF14266D31266FEA1E5C41564B777E690F5504F213"
                 "160217B4B01B886A5E91547F9E2749F4D7FBD7D3B9A92EE1909D0D2263F80A76A6A24C087A091F531DBF0A0169B6A28A"
                 "D662A4D18E73AFA32D779D5918D08BC8858F4DCEF97C2A24855E6EEB22B3B2E5";

/* The record stays inside the byte count at every start address: table 0 rounded up to 64 by
 * the constant-time exponentiation of a public key, table 1 by DSA verification. */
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

}  // namespace
