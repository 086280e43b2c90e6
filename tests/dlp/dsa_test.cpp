/* DSA: FIPS 186-2's example and its CAVP signature files (exact signatures from known k, and
 * verification verdicts), the checks of k, x and the signature, and verification on one and on
 * two threads. */
#include <gtest/gtest.h>
#include <string>
#include "dlp_fixture.h"
#include "support/composite_order.h"
#include "support/vectors.h"

namespace {

using namespace dlptest;

// The digest keeps its leading zeros, so it has 40 hex digits at all times; a 20-byte digest is as
// wide as the 160-bit R of these domains.
std::string sha1Hex(const qeltest::Bytes& msg)
{
    uint8_t d[20];
    EXPECT_EQ(qelsSHA1MessageDigest(msg.data(), (int)msg.size(), d), qelStsNoErr);
    return qeltest::toHex(d, 20);
}

// The outcome of one signing call. r and s are filled in even when sts reports an error, so a test
// has to check sts before it relies on them.
struct Signature {
    QelStatusCode sts;
    std::string r, s;
};

// Signs with whatever k and G^k the context holds at the moment, so storeEphemeral or
// qelsDLPSetKeyPair must come first. The digest and x get 40 words of room, which lets values at
// or above R reach the library's own range checks. r and s get 8 words, more than the 5 that a
// 160-bit R needs. Both come back as hex without leading zeros, so expected values have to be
// written the same way.
Signature sign(_cpDLP* ctx, const std::string& digest, const std::string& x)
{
    BigNum D(40, digest), X(40, x), r(8), s(8);
    Signature sig;
    sig.sts = qelsDLPSignDSA(D.ptr(), X.ptr(), r.ptr(), s.ptr(), ctx);
    sig.r = hexOf(r);
    sig.s = hexOf(s);
    return sig;
}

/* Verdict for (r, s) with the public key y stored. */
int verify(_cpDLP* ctx, const std::string& digest, const std::string& y, const std::string& r, const std::string& s)
{
    BigNum D(40, digest), Y(40, y), R(40, r), S(40, s);
    // This replaces the stored public key, which is the place signing reads G^k from. After a call
    // to verify, the context needs its k pair stored again before it can sign.
    EXPECT_EQ(qelsDLPSetKeyPair(nullptr, Y.ptr(), ctx), qelStsNoErr);
    // The start value is no verdict, so a call that returned without writing v would fail the
    // caller's comparison.
    QelDLPResult v = (QelDLPResult)-1;
    // A bad signature is not an error: the call still returns qelStsNoErr, and only v tells the
    // two apart.
    EXPECT_EQ(qelsDLPVerifyDSA(D.ptr(), R.ptr(), S.ptr(), &v, ctx), qelStsNoErr);
    return v;
}

TEST(Dsa, Fips186Example)
{
    const Fips186Example e;
    Dlp d(512, 160);
    ASSERT_EQ(setParams(d.ptr(), e.p, e.q, e.g), qelStsNoErr);
    EXPECT_EQ(publicKey(d.ptr(), e.x), e.y);
    storeEphemeral(d.ptr(), e.k);
    const Signature sig = sign(d.ptr(), e.digest, e.x);
    ASSERT_EQ(sig.sts, qelStsNoErr);
    EXPECT_EQ(sig.r, e.r);
    EXPECT_EQ(sig.s, e.s);
    /* the stored pair is kept: a second signature gives the same r */
    EXPECT_EQ(sign(d.ptr(), e.digest, e.x).r, e.r);

    EXPECT_EQ(verify(d.ptr(), e.digest, e.y, e.r, e.s), qelDLValid);
    // Only the last digit of the digest differs, d turned into e, which is enough to make the
    // signature invalid.
    EXPECT_EQ(verify(d.ptr(), "a9993e364706816aba3e25717850c26c9cd0d89e", e.y, e.r, e.s), qelDLInvalidSignature);
    EXPECT_TRUE(d.guardIntact());
}

TEST(Dsa, SigGenVectors)
{
    const auto records = qeltest::readVectorFile("asymmetric/DSA/FIPS_186-2/SigGen.txt");
    ASSERT_FALSE(records.empty());
    Dlp d(1024, 160);
    int signatures = 0;
    for (const auto& rec : records) {
        // A record with P carries a domain and no message; its parameters stay in the context for
        // the records that follow, until the next such record.
        if (rec.has("P")) {
            ASSERT_EQ(setParams(d.ptr(), rec.text("P"), rec.text("Q"), rec.text("G")), qelStsNoErr) << rec.where();
            continue;
        }
        const std::string digest = sha1Hex(rec.bytes("Msg"));
        // publicKey drops leading zeros, so the file's value goes through lower, which drops them
        // too and evens out the letter case. Without it a Y, R or S that starts with 0 would fail.
        EXPECT_EQ(publicKey(d.ptr(), rec.text("X")), lower(rec.text("Y"))) << rec.where();
        storeEphemeral(d.ptr(), rec.text("K"));
        const Signature sig = sign(d.ptr(), digest, rec.text("X"));
        ASSERT_EQ(sig.sts, qelStsNoErr) << rec.where();
        EXPECT_EQ(sig.r, lower(rec.text("R"))) << rec.where();
        EXPECT_EQ(sig.s, lower(rec.text("S"))) << rec.where();
        signatures++;
    }
    // Keeps the test from passing on a file that yields only domain records or very few
    // signatures.
    EXPECT_GE(signatures, 10);
}

TEST(Dsa, SigVerVectorsOnOneAndEightThreads)
{
    const auto records = qeltest::readVectorFile("asymmetric/DSA/FIPS_186-2/SigVer.rsp");
    ASSERT_FALSE(records.empty());
    int before = 0;
    // The thread count outlives this test, so it is saved here and put back at the end.
    ASSERT_EQ(qelcpGetNumThreads(&before), qelStsNoErr);
    for (int threads : {1, 8}) {
        ASSERT_EQ(qelcpSetNumThreads(threads), qelStsNoErr);
        Dlp d(1024, 160);
        int checked = 0;
        for (const auto& rec : records) {
            if (rec.has("P")) {
                ASSERT_EQ(setParams(d.ptr(), rec.text("P"), rec.text("Q"), rec.text("G")), qelStsNoErr);
                continue;
            }
            // The first letter alone decides; text after it in the field is ignored.
            const bool pass = rec.text("Result")[0] == 'P';
            EXPECT_EQ(verify(d.ptr(), sha1Hex(rec.bytes("Msg")), rec.text("Y"), rec.text("R"), rec.text("S")),
                      pass ? qelDLValid : qelDLInvalidSignature)
                << rec.where() << " on " << threads << " threads";
            checked++;
        }
        // Counted afresh for each thread setting, so both runs must have gone through the same 15
        // signatures.
        EXPECT_EQ(checked, 15);
    }
    qelcpSetNumThreads(before);
}

// Gives each test a fresh context with the FIPS domain set and the example's k and G^k stored,
// ready to sign. The domain has to be set first, since storeEphemeral computes G^k under it.
class DsaChecks : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(setParams(d.ptr(), e.p, e.q, e.g), qelStsNoErr);
        storeEphemeral(d.ptr(), e.k);
    }
    const Fips186Example e;
    Dlp d{512, 160};
};

TEST_F(DsaChecks, SignRefusals)
{
    const std::string q = e.q, qPlus1 = "c773218c737ec8ee993b4f2ded30f48edace9160";
    // Signing refuses a digest of zero or below. x must lie from 1 to R - 1: R, 0 and -5 are
    // refused, while 1, the lowest value, is taken.
    EXPECT_EQ(sign(d.ptr(), "0", e.x).sts, qelStsMessageErr);
    EXPECT_EQ(sign(d.ptr(), "-1", e.x).sts, qelStsMessageErr);
    EXPECT_EQ(sign(d.ptr(), e.digest, q).sts, qelStsIvalidPrivateKey);
    EXPECT_EQ(sign(d.ptr(), e.digest, "0").sts, qelStsIvalidPrivateKey);
    EXPECT_EQ(sign(d.ptr(), e.digest, "-5").sts, qelStsIvalidPrivateKey);
    EXPECT_EQ(sign(d.ptr(), e.digest, "1").sts, qelStsNoErr);

    // small has 4 words, 128 bits, and cannot hold an r of up to 160 bits, so the call fails on
    // room although digest, x and k are all good.
    BigNum D(8, e.digest), X(8, e.x), small(4), big(8);
    EXPECT_EQ(qelsDLPSignDSA(D.ptr(), X.ptr(), small.ptr(), big.ptr(), d.ptr()), qelStsRangeErr);
    EXPECT_EQ(qelsDLPSignDSA(D.ptr(), X.ptr(), nullptr, big.ptr(), d.ptr()), qelStsNullPtrErr);
    EXPECT_EQ(qelsDLPSignDSA(D.ptr(), nullptr, big.ptr(), big.ptr(), d.ptr()), qelStsNullPtrErr);
}

/* An unusable stored k, or one that makes r or s zero, is an error and nothing is written. */
TEST_F(DsaChecks, UnusableEphemeralKey)
{
    struct Case {
        std::string k, kPub;
        const char* what;
    };
    const std::string pMinus1 = "8df2a494492276aa3d25759bb06869cbeac0d83afb8d0cf7cbb8324f0d7882e5d0762fc5b7210eafc2e9"
                                "adac32ab7aac49693dfbf83724c2ec0736ee31c80290";
    // Signing takes r as the stored G^k mod R and does not recompute it from k. That is why
    // storing R itself gives R mod R = 0, and storing 0 gives r = 0 as well, though k is good in
    // both cases.
    const Case cases[] = {
        {"0", "1", "k = 0"},
        {e.q, e.y, "k = R"},
        {"c773218c737ec8ee993b4f2ded30f48edace9160", e.y, "k > R"},
        {"-" + std::string(e.k), e.y, "negative k"},
        {e.k, e.q, "r = 0 (G^k stored as R)"},
        {e.k, "0", "nothing stored for G^k"},
    };
    for (const Case& c : cases) {
        BigNum K(40, c.k), Kpub(40, c.kPub);
        // Storing accepts each of these pairs; the refusal comes only when signing uses them.
        ASSERT_EQ(qelsDLPSetKeyPair(K.ptr(), Kpub.ptr(), d.ptr()), qelStsNoErr) << c.what;
        // 77 and 99 are markers: finding them again after the call shows that neither output was
        // touched.
        BigNum D(8, e.digest), X(8, e.x), r(8, "77"), s(8, "99");
        EXPECT_EQ(qelsDLPSignDSA(D.ptr(), X.ptr(), r.ptr(), s.ptr(), d.ptr()), qelStsEphemeralKeyErr) << c.what;
        EXPECT_EQ(hexOf(r), "77") << c.what;
        EXPECT_EQ(hexOf(s), "99") << c.what;
    }
    /* s = 0: H = -x r mod R */
    storeEphemeral(d.ptr(), e.k);
    // r depends on k and not on the digest, so this first signature supplies the r that the next
    // one will have.
    const Signature sig = sign(d.ptr(), e.digest, e.x);
    // The product of two 160-bit values takes up to 320 bits, 10 words, hence the wider room of
    // xr.
    BigNum q(8, e.q), xr(16), xBN(8, e.x), rBN(8, sig.r), H(16), zero(8, "0");
    ASSERT_EQ(qelsMul_BN(xBN.ptr(), rBN.ptr(), xr.ptr()), qelStsNoErr);
    ASSERT_EQ(qelsMod_BN(xr.ptr(), q.ptr(), H.ptr()), qelStsNoErr);
    // s is k^-1 (H + x r) mod R, so H = R - (x r mod R) makes the sum a multiple of R. This H is
    // not zero, because R is prime and divides neither x nor r; the refusal therefore comes from s
    // and not from the check for a zero digest.
    ASSERT_EQ(qelsSub_BN(q.ptr(), H.ptr(), H.ptr()), qelStsNoErr);
    EXPECT_EQ(sign(d.ptr(), hexOf(H), e.x).sts, qelStsEphemeralKeyErr);
}

TEST_F(DsaChecks, Verification)
{
    const std::string qPlusDigest = "1710c5fc2ba854a595379749f6581b6fb779f69fc"; /* digest + R: same H */
    struct Case {
        std::string digest, r, s;
        int verdict;
        const char* what;
    };
    // An r or s outside 1 to R - 1 gives a verdict and not an error status. A zero digest, which
    // signing refuses, is processed here and merely fails to match. The digest above R has 161
    // bits and verifies because only its value mod R counts.
    const Case cases[] = {
        {e.digest, e.r, e.s, qelDLValid, "the example"},
        {qPlusDigest, e.r, e.s, qelDLValid, "digest above R, reduced"},
        {e.digest, "0", e.s, qelDLInvalidSignature, "r = 0"},
        {e.digest, e.q, e.s, qelDLInvalidSignature, "r = R"},
        {e.digest, e.r, e.q, qelDLInvalidSignature, "s = R"},
        {e.digest, e.r, "0", qelDLInvalidSignature, "s = 0"},
        {e.digest, "-" + std::string(e.r), e.s, qelDLInvalidSignature, "negative r"},
        {"0", e.r, e.s, qelDLInvalidSignature, "zero digest runs"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(verify(d.ptr(), c.digest, e.y, c.r, c.s), c.verdict) << c.what;

    BigNum D(8, e.digest), neg(8, "-1"), r(8, e.r), s(8, e.s);
    QelDLPResult v;
    EXPECT_EQ(qelsDLPVerifyDSA(neg.ptr(), r.ptr(), s.ptr(), &v, d.ptr()), qelStsMessageErr);
    EXPECT_EQ(qelsDLPVerifyDSA(D.ptr(), r.ptr(), s.ptr(), nullptr, d.ptr()), qelStsNullPtrErr);
    // Initialised but never given P, R and G, so the call is refused before any verdict.
    Dlp empty(512, 160);
    EXPECT_EQ(qelsDLPVerifyDSA(D.ptr(), r.ptr(), s.ptr(), &v, empty.ptr()), qelStsIncompleteContextErr);
}

/* A domain whose R is odd and composite (support/composite_order.h): a stored k for which the
 * fixed-time inverse does not hold gives qelStsErr with r and s untouched; where it holds, the
 * signature verifies. Verification inverts s truly: a signature made with k = 2 (offline, s =
 * 2^-1 (H + x r) mod R) verifies, one whose s shares the factor 3 with R does not. */
TEST(Dsa, CompositeOrderGivesNoWrongSignature)
{
    using compositeorder::kDl;
    const Fips186Example e; /* its x and digest, both below R */
    Dlp d(512, 160);
    // The composite R is accepted here: setting the parameters does not test it for primality.
    ASSERT_EQ(setParams(d.ptr(), kDl.p, kDl.r, kDl.g), qelStsNoErr);
    const std::string y = publicKey(d.ptr(), e.x);
    for (const compositeorder::Operand& k : compositeorder::kDlKeys) {
        // Needed on each turn, since verify at the end of the previous one replaced the stored G^k
        // with y.
        storeEphemeral(d.ptr(), k.value);
        BigNum D(8, e.digest), X(8, e.x), r(8, "77"), s(8, "99");
        ASSERT_EQ(qelsDLPSignDSA(D.ptr(), X.ptr(), r.ptr(), s.ptr(), d.ptr()), k.inverts ? qelStsNoErr : qelStsErr)
            << k.what;
        if (!k.inverts) {
            EXPECT_EQ(hexOf(r) + hexOf(s), "7799") << k.what;
            continue;
        }
        EXPECT_EQ(verify(d.ptr(), e.digest, y, hexOf(r), hexOf(s)), qelDLValid) << k.what;
    }
    // r for k = 2, shared by both calls below, so the verdicts differ through s alone.
    const std::string r2 = "c0a1f7dfe20e0f16e8a6f56f63e94cb3155050f3";
    EXPECT_EQ(verify(d.ptr(), e.digest, y, r2, "72b5a15a99d267b811eee167fe90214db854c85a"), qelDLValid);
    // s = 3 is within range but has no inverse mod R; verify also expects qelStsNoErr, so this has
    // to surface as a verdict.
    EXPECT_EQ(verify(d.ptr(), e.digest, y, r2, "3"), qelDLInvalidSignature);
    EXPECT_TRUE(d.guardIntact());
}

/* Sign with a generated pair, verify with the signer's public key. */
TEST_F(DsaChecks, GeneratedKeys)
{
    // The default seed makes the keys, and so any failure, repeatable.
    Rng rng;
    BigNum k(8), kPub(40), x(8), y(40);
    ASSERT_EQ(qelsDLPGenKeyPair(k.ptr(), kPub.ptr(), d.ptr(), qelsPRNGen, rng.ctx()), qelStsNoErr);
    ASSERT_EQ(qelsDLPGenKeyPair(x.ptr(), y.ptr(), d.ptr(), qelsPRNGen, rng.ctx()), qelStsNoErr);
    // Replaces the example's k that SetUp stored. The first generated pair serves as the
    // per-signature pair, the second as the signer's key.
    ASSERT_EQ(qelsDLPSetKeyPair(k.ptr(), kPub.ptr(), d.ptr()), qelStsNoErr);
    const Signature sig = sign(d.ptr(), "123456789abcdef", hexOf(x));
    ASSERT_EQ(sig.sts, qelStsNoErr);
    EXPECT_EQ(verify(d.ptr(), "123456789abcdef", hexOf(y), sig.r, sig.s), qelDLValid);
    // The digest is one higher: ...cdef + 1 = ...cdf0.
    EXPECT_EQ(verify(d.ptr(), "123456789abcdf0", hexOf(y), sig.r, sig.s), qelDLInvalidSignature);
}

}  // namespace
