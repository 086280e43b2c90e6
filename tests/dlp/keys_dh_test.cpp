/* Key pairs and Diffie-Hellman: the RFC 5114 groups with their test keys and shared secrets,
 * the range checks of private and peer keys, generation with a failing source, key-pair
 * validation, storing a pair. */
#include <gtest/gtest.h>
#include <map>
#include <string>
#include "dlp_fixture.h"
#include "support/vectors.h"

namespace {

using namespace dlptest;

std::string share(_cpDLP* ctx, const std::string& x, const std::string& y, QelStatusCode* pSts = nullptr)
{
    BigNum X(80, x), Y(80, y), Z(80, "5a5a");
    const QelStatusCode sts = qelsDLPSharedSecretDH(X.ptr(), Y.ptr(), Z.ptr(), ctx);
    if (pSts)
        *pSts = sts;
    else
        EXPECT_EQ(sts, qelStsNoErr);
    return hexOf(Z);
}

TEST(DlpDH, Rfc5114Groups)
{
    /* each group's fields come in several records under its section */
    std::map<std::string, std::map<std::string, std::string>> groups;
    for (const auto& rec : qeltest::readVectorFile("asymmetric/DH/RFC5114.txt"))
        for (const auto& f : rec.fields)
            groups[rec.section][f.first] = f.second;
    ASSERT_EQ(groups.size(), 3u);
    for (const auto& entry : groups) {
        const std::string& section = entry.first;
        auto f = [&](const char* key) { return entry.second.at(key); };
        ASSERT_EQ(f("Result").substr(0, 1), "P") << section;
        Dlp d((int)f("P").size() * 4, (int)f("Q").size() * 4);
        ASSERT_EQ(setParams(d.ptr(), f("P"), f("Q"), f("G")), qelStsNoErr) << section;
        EXPECT_EQ(publicKey(d.ptr(), f("XstatCAVS")), lower(f("YstatCAVS"))) << section;
        EXPECT_EQ(publicKey(d.ptr(), f("XstatIUT")), lower(f("YstatIUT"))) << section;
        EXPECT_EQ(share(d.ptr(), f("XstatCAVS"), f("YstatIUT")), lower(f("Z"))) << section;
        EXPECT_EQ(share(d.ptr(), f("XstatIUT"), f("YstatCAVS")), lower(f("Z"))) << section;
        QelDLPResult v = (QelDLPResult)-1;
        BigNum X(80, f("XstatIUT")), Y(80, f("YstatIUT"));
        EXPECT_EQ(qelsDLPValidateKeyPair(X.ptr(), Y.ptr(), &v, d.ptr()), qelStsNoErr);
        EXPECT_EQ(v, qelDLValid) << section;
        EXPECT_TRUE(d.guardIntact());
    }
}

class DlpKeys : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(setParams(d.ptr(), e.p, e.q, e.g), qelStsNoErr); }
    const Fips186Example e;
    Dlp d{512, 160};
    const std::string pMinus1 = "8df2a494492276aa3d25759bb06869cbeac0d83afb8d0cf7cbb8324f0d7882e5d0762fc5b7210eafc2e9"
                                "adac32ab7aac49693dfbf83724c2ec0736ee31c80290";
    const std::string qMinus1 = "c773218c737ec8ee993b4f2ded30f48edace915e";
};

/* The peer's key must lie in (1, P - 1); a refused one writes nothing. */
TEST_F(DlpKeys, PeerKeyRange)
{
    const std::string bad[] = {"0", "1", pMinus1, e.p, "-" + std::string(e.y), "1" + std::string(e.p)};
    for (const std::string& y : bad) {
        QelStatusCode sts = qelStsNoErr;
        EXPECT_EQ(share(d.ptr(), e.x, y, &sts), "5a5a") << y;
        EXPECT_EQ(sts, qelStsShareKeyErr) << y;
    }
    EXPECT_EQ(share(d.ptr(), "1", "2"), "2");
    /* a private key longer than R's size is refused, one that fits is used as given */
    QelStatusCode sts = qelStsNoErr;
    share(d.ptr(), "1" + std::string(40, '0'), e.y, &sts);
    EXPECT_EQ(sts, qelStsIvalidPrivateKey);
    EXPECT_EQ(share(d.ptr(), e.x, e.g), e.y);
}

/* Shared secrets and public keys are normalised (no leading zero words). */
TEST_F(DlpKeys, ResultsAreNormalised)
{
    /* G^x with a small result: x = 0 is refused by PublicKey, so use the peer key 2 and x = 1 */
    BigNum X(8, "1"), Y(40, "2"), Z(40);
    ASSERT_EQ(qelsDLPSharedSecretDH(X.ptr(), Y.ptr(), Z.ptr(), d.ptr()), qelStsNoErr);
    EXPECT_EQ(Z.st()->size, 1);
    BigNum small(4);
    EXPECT_EQ(qelsDLPSharedSecretDH(X.ptr(), Y.ptr(), small.ptr(), d.ptr()), qelStsRangeErr);
}

TEST_F(DlpKeys, PublicKeyRange)
{
    struct Case {
        std::string x;
        QelStatusCode sts;
    };
    const Case cases[] = {{"1", qelStsIvalidPrivateKey}, {e.q, qelStsIvalidPrivateKey},
                          {"0", qelStsIvalidPrivateKey}, {"-" + std::string(e.x), qelStsIvalidPrivateKey},
                          {"2", qelStsNoErr},            {qMinus1, qelStsNoErr}};
    for (const Case& c : cases) {
        BigNum X(8, c.x), Y(40, "77");
        EXPECT_EQ(qelsDLPPublicKey(X.ptr(), Y.ptr(), d.ptr()), c.sts) << c.x;
        if (c.sts != qelStsNoErr) {
            EXPECT_EQ(hexOf(Y), "77");
        }
    }
    BigNum X(8, "2"), small(4);
    EXPECT_EQ(qelsDLPPublicKey(X.ptr(), small.ptr(), d.ptr()), qelStsRangeErr);
}

TEST_F(DlpKeys, ValidateKeyPair)
{
    struct Case {
        const char* x;
        const char* y;
        int verdict;
        const char* what;
        QelStatusCode sts = qelStsNoErr;
    };
    const std::string y2 = publicKey(d.ptr(), "2");
    static const char kJunk[] = "not a big number"; /* the key is a record of another kind */
    std::vector<uint32_t> junk(16, 0x12345678u);
    const Case cases[] = {
        {nullptr, nullptr, qelDLValid, "no keys"},
        {e.x, e.y, qelDLValid, "the example's pair"},
        {"2", y2.c_str(), qelDLValid, "x = 2"},
        {qMinus1.c_str(), nullptr, qelDLInvalidPrivateKey, "x = R - 1"},
        {"1", nullptr, qelDLInvalidPrivateKey, "x = 1"},
        {nullptr, "1", qelDLInvalidPublicKey, "y = 1"},
        {nullptr, pMinus1.c_str(), qelDLInvalidPublicKey, "y = P - 1"},
        {nullptr, "5", qelDLValid, "y alone: its range only"},
        {e.x, y2.c_str(), qelDLInvalidKeyPair, "keys that do not match"},
        /* the private key is judged before anything of the public key is looked at */
        {"0", kJunk, qelDLInvalidPrivateKey, "x = 0, y no big number"},
        {e.x, kJunk, qelDLValid, "y no big number", qelStsContextMatchErr},
        {kJunk, e.y, qelDLValid, "x no big number", qelStsContextMatchErr},
    };
    for (const Case& c : cases) {
        BigNum X(8, c.x && c.x != kJunk ? c.x : "0"), Y(40, c.y && c.y != kJunk ? c.y : "0");
        auto key = [&](const char* v, BigNum& bn) {
            return !v ? nullptr : v == kJunk ? (_cpBigNum*)junk.data() : bn.ptr();
        };
        QelDLPResult v = (QelDLPResult)-1;
        EXPECT_EQ(qelsDLPValidateKeyPair(key(c.x, X), key(c.y, Y), &v, d.ptr()), c.sts) << c.what;
        EXPECT_EQ(v, c.verdict) << c.what;
    }
}

TEST_F(DlpKeys, GenKeyPair)
{
    Rng rng;
    BigNum X(5), Y(16);
    ASSERT_EQ(qelsDLPGenKeyPair(X.ptr(), Y.ptr(), d.ptr(), qelsPRNGen, rng.ctx()), qelStsNoErr);
    QelDLPResult v = (QelDLPResult)-1;
    ASSERT_EQ(qelsDLPValidateKeyPair(X.ptr(), Y.ptr(), &v, d.ptr()), qelStsNoErr);
    EXPECT_EQ(v, qelDLValid);
    EXPECT_EQ(publicKey(d.ptr(), hexOf(X)), hexOf(Y));
    /* both parties agree */
    BigNum X2(5), Y2(16);
    ASSERT_EQ(qelsDLPGenKeyPair(X2.ptr(), Y2.ptr(), d.ptr(), qelsPRNGen, rng.ctx()), qelStsNoErr);
    EXPECT_EQ(share(d.ptr(), hexOf(X), hexOf(Y2)), share(d.ptr(), hexOf(X2), hexOf(Y)));

    BigNum shortX(4), shortY(15);
    EXPECT_EQ(qelsDLPGenKeyPair(shortX.ptr(), Y.ptr(), d.ptr(), qelsPRNGen, rng.ctx()), qelStsRangeErr);
    EXPECT_EQ(qelsDLPGenKeyPair(X.ptr(), shortY.ptr(), d.ptr(), qelsPRNGen, rng.ctx()), qelStsRangeErr);
    EXPECT_EQ(qelsDLPGenKeyPair(X.ptr(), Y.ptr(), d.ptr(), nullptr, rng.ctx()), qelStsNullPtrErr);
}

/* A failing source ends generation with its status (a positive one as qelStsErr); a source
 * that never gives a number in range ends it after a bounded number of draws. */
TEST_F(DlpKeys, GenKeyPairWithFailingSource)
{
    struct Case {
        QelStatusCode fails, expected;
    };
    const Case cases[] = {{qelStsNotSupportedModeErr, qelStsNotSupportedModeErr}, {qelStsNoOperation, qelStsErr}};
    for (const Case& c : cases) {
        BigNum X(5, "77"), Y(16, "99");
        QelStatusCode fails = c.fails;
        EXPECT_EQ(qelsDLPGenKeyPair(X.ptr(), Y.ptr(), d.ptr(), failingRng, &fails), c.expected);
        EXPECT_EQ(hexOf(X), "77");
        EXPECT_EQ(hexOf(Y), "99");
    }
    auto zeros = [](uint32_t* p, int bits, void*) -> QelStatusCode {
        for (int i = 0; i < (bits + 31) / 32; i++)
            p[i] = 0;
        return qelStsNoErr;
    };
    BigNum X(5), Y(16);
    EXPECT_EQ(qelsDLPGenKeyPair(X.ptr(), Y.ptr(), d.ptr(), zeros, nullptr), qelStsInsufficientEntropy);
}

TEST_F(DlpKeys, SetKeyPair)
{
    BigNum X(8, e.k), Y(40, e.y), notBN(4), longY(40, "1" + std::string(e.p));
    notBN.st()->id = 0;
    EXPECT_EQ(qelsDLPSetKeyPair(nullptr, nullptr, d.ptr()), qelStsNoErr);
    ASSERT_EQ(qelsDLPSetKeyPair(X.ptr(), Y.ptr(), d.ptr()), qelStsNoErr);
    /* a refused public key leaves the stored pair as it was */
    BigNum other(8, "1234");
    EXPECT_EQ(qelsDLPSetKeyPair(other.ptr(), notBN.ptr(), d.ptr()), qelStsContextMatchErr);
    EXPECT_EQ(qelsDLPSetKeyPair(other.ptr(), longY.ptr(), d.ptr()), qelStsRangeErr);
    EXPECT_EQ(d.st()->pKeyX->number[0], X.st()->number[0]);
    BigNum big(8, "1" + std::string(48, '0'));
    EXPECT_EQ(qelsDLPSetKeyPair(big.ptr(), nullptr, d.ptr()), qelStsRangeErr);
    Dlp empty(512, 160);
    EXPECT_EQ(qelsDLPSetKeyPair(X.ptr(), Y.ptr(), empty.ptr()), qelStsIncompleteContextErr);
}

}  // namespace
