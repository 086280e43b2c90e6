/* Domain-parameter generation (FIPS 186-2 from a seed, exact to the bit; X9.42 for
 * Diffie-Hellman) and validation (CAVP parameter-verification entries whose defect is in P, R or
 * G, and the size rules of each scheme). */
#include <gtest/gtest.h>
#include <string>
#include "dlp_fixture.h"
#include "support/vectors.h"

namespace {

using namespace dlptest;

// Domain parameters as hex text in the form hexOf writes. The expected side must use the same
// form, which is why vector-file values go through lower() before they are compared with these.
struct Params {
    std::string p, q, g;
};

// Reads the parameters back through qelsDLPGet, so the tests compare what the context really
// stores. 80 words hold 2560 bits, enough for the largest P used here (2048 bits, 64 words). A
// failed read is recorded but does not stop the caller.
Params paramsOf(_cpDLP* ctx)
{
    BigNum P(80), R(80), G(80);
    EXPECT_EQ(qelsDLPGet(P.ptr(), R.ptr(), G.ptr(), ctx), qelStsNoErr);
    return {hexOf(P), hexOf(R), hexOf(G)};
}

// Runs the DH or DSA validation and returns its verdict as an int, so that it compares directly
// with the tables' int columns. It suits contexts where the call itself succeeds; tests of refused
// calls use the functions directly.
int validate(_cpDLP* ctx, bool dh, int nTrials = 5)
{
    // Built anew from the same string on each call, so a verdict does not depend on what earlier
    // calls drew.
    Rng rng("1234567");
    QelDLPResult v = (QelDLPResult)-1;
    const QelStatusCode sts = dh ? qelsDLPValidateDH(nTrials, &v, ctx, qelsPRNGen, rng.ctx())
                                 : qelsDLPValidateDSA(nTrials, &v, ctx, qelsPRNGen, rng.ctx());
    EXPECT_EQ(sts, qelStsNoErr);
    return v;
}

// With the seed given, generation must reproduce the published counter, P, R and G exactly; the
// random source serves the prime tests and must not influence the numbers.
TEST(DlpGenerate, Fips186ExampleFromItsSeed)
{
    const Fips186Example e;
    Dlp d(512, 160);
    Rng rng;
    BigNum seed(8, e.seed), seedOut(8);
    int counter = -1;
    ASSERT_EQ(qelsDLPGenerateDSA(seed.ptr(), 10, d.ptr(), seedOut.ptr(), &counter, qelsPRNGen, rng.ctx()), qelStsNoErr);
    EXPECT_EQ(counter, e.counter);
    EXPECT_EQ(hexOf(seedOut), e.seed);
    const Params got = paramsOf(d.ptr());
    EXPECT_EQ(got.p, e.p);
    EXPECT_EQ(got.q, e.q);
    EXPECT_EQ(got.g, e.g);
    EXPECT_EQ(validate(d.ptr(), false), qelDLValid);
    EXPECT_TRUE(d.guardIntact());
}

TEST(DlpGenerate, Refusals)
{
    Rng rng;
    // dsa and dh are the outcome of the size check alone. qelStsNoErr means the sizes pass, and
    // the call then stops at the zero trial count with qelStsBadArgErr, so no row runs a real
    // generation.
    struct Case {
        int p, r;
        QelStatusCode dsa, dh;
    };
    // DSA takes a P of 512 to 1024 bits in steps of 64 with a 160-bit R: 544 falls between steps,
    // 1088 is above the limit and 161 is the wrong R. DH accepts 512/161 but refuses the other
    // three lengths of P, none of them a multiple of 256. For 640/160 the loop thus expects
    // qelStsBadArgErr from DSA and qelStsSizeErr from DH.
    const Case cases[] = {{512, 161, qelStsSizeErr, qelStsNoErr},  {1088, 160, qelStsSizeErr, qelStsSizeErr},
                          {544, 160, qelStsSizeErr, qelStsSizeErr}, {640, 160, qelStsNoErr, qelStsSizeErr}};
    for (const Case& c : cases) {
        Dlp d(c.p, c.r);
        /* nTrials 0 is checked after the sizes */
        EXPECT_EQ(qelsDLPGenerateDSA(nullptr, 0, d.ptr(), nullptr, nullptr, qelsPRNGen, rng.ctx()),
                  c.dsa == qelStsNoErr ? qelStsBadArgErr : c.dsa)
            << c.p << "/" << c.r;
        EXPECT_EQ(qelsDLPGenerateDH(nullptr, 0, d.ptr(), nullptr, nullptr, qelsPRNGen, rng.ctx()),
                  c.dh == qelStsNoErr ? qelStsBadArgErr : c.dh)
            << c.p << "/" << c.r;
    }
    // From here on the sizes suit both schemes and each call has one unacceptable argument, so the
    // status can be put down to that argument.
    Dlp d(512, 160);
    // longSeed is 2^512, 513 bits and so one more than P has. shortSeed has 13 bits, far below R's
    // 160. smallOut has room for 4 words, where a 160-bit seed needs 5.
    BigNum longSeed(20, "1" + std::string(128, '0')), shortSeed(8, "1234"), smallOut(4);
    EXPECT_EQ(qelsDLPGenerateDSA(longSeed.ptr(), 5, d.ptr(), nullptr, nullptr, qelsPRNGen, rng.ctx()), qelStsRangeErr);
    EXPECT_EQ(qelsDLPGenerateDSA(nullptr, 5, d.ptr(), smallOut.ptr(), nullptr, qelsPRNGen, rng.ctx()), qelStsRangeErr);
    EXPECT_EQ(qelsDLPGenerateDSA(nullptr, 5, d.ptr(), nullptr, nullptr, nullptr, rng.ctx()), qelStsNullPtrErr);
    EXPECT_EQ(qelsDLPGenerateDH(shortSeed.ptr(), 5, d.ptr(), nullptr, nullptr, qelsPRNGen, rng.ctx()), qelStsRangeErr);
    BigNum seed160(8, "f" + std::string(39, '0')), smallOut2(5);
    // 2^192 takes 193 bits, or 7 words, while smallOut2 has room for 5. The seed is long enough
    // for a 160-bit R, so the output is what gets the call refused.
    BigNum seed192(8, "1" + std::string(48, '0'));
    EXPECT_EQ(qelsDLPGenerateDH(seed192.ptr(), 5, d.ptr(), smallOut2.ptr(), nullptr, qelsPRNGen, rng.ctx()),
              qelStsRangeErr); /* the seed would not fit the output */
    // None of the refused calls may have marked a parameter as set.
    EXPECT_EQ(d.st()->flags, 0u);
}

/* A failing source ends generation with its status; the context is left incomplete and without
 * the key pair it held. */
TEST(DlpGenerate, FailingSource)
{
    const Fips186Example e;
    Dlp d(512, 160);
    // The context starts out complete and with a key pair. On a fresh one the checks for zero
    // flags and zero keys below would pass even if generation cleared nothing.
    ASSERT_EQ(setParams(d.ptr(), e.p, e.q, e.g), qelStsNoErr);
    BigNum k(8, e.k), K(40, e.y);
    ASSERT_EQ(qelsDLPSetKeyPair(k.ptr(), K.ptr(), d.ptr()), qelStsNoErr);
    // The callback receives the address of this variable as its parameter, so assigning to it
    // between calls changes the status the source fails with.
    QelStatusCode fails = qelStsBadArgErr;
    // Without a seed argument the seed itself has to be drawn, so the source already fails there.
    EXPECT_EQ(qelsDLPGenerateDSA(nullptr, 5, d.ptr(), nullptr, nullptr, failingRng, &fails), qelStsBadArgErr);
    EXPECT_EQ(d.st()->flags, 0u);
    EXPECT_TRUE(BN_IS_ZERO(d.st()->pKeyX));
    EXPECT_TRUE(BN_IS_ZERO(d.st()->pKeyY));
    /* the seed given, the witnesses of the prime tests fail */
    BigNum seed(8, e.seed);
    // A positive status is not handed on as it is: generation turns it into qelStsErr, while the
    // negative ones before and after come back unchanged.
    fails = qelStsNoOperation;
    EXPECT_EQ(qelsDLPGenerateDSA(seed.ptr(), 5, d.ptr(), nullptr, nullptr, failingRng, &fails), qelStsErr);
    fails = qelStsNotSupportedModeErr;
    EXPECT_EQ(qelsDLPGenerateDH(nullptr, 5, d.ptr(), nullptr, nullptr, failingRng, &fails), qelStsNotSupportedModeErr);
}

#ifdef QEL_TEST_LARGE_SIZES
/* CAVP parameter generation: the seed gives Q, the counter P, and h = 2 gives G. */
TEST(DlpGenerate, PQGGenVectors)
{
    const auto records = qeltest::readVectorFile("asymmetric/DSA/FIPS_186-2/PQGGen.rsp");
    // Stops the test if the file yields no records or too few; the loop would otherwise pass
    // without checking anything.
    ASSERT_EQ(records.size(), 5u);
    Rng rng;
    for (const auto& rec : records) {
        Dlp d(1024, 160);
        BigNum seed(8, rec.text("Seed"));
        int counter = -1;
        ASSERT_EQ(qelsDLPGenerateDSA(seed.ptr(), 5, d.ptr(), nullptr, &counter, qelsPRNGen, rng.ctx()), qelStsNoErr)
            << rec.where();
        EXPECT_EQ(counter, rec.number("c")) << rec.where();
        const Params got = paramsOf(d.ptr());
        EXPECT_EQ(got.p, lower(rec.text("P"))) << rec.where();
        EXPECT_EQ(got.q, lower(rec.text("Q"))) << rec.where();
        EXPECT_EQ(got.g, lower(rec.text("G"))) << rec.where();
    }
}

/* Drawn seeds: the seed written out regenerates the same parameters. */
TEST(DlpGenerate, RepeatableFromSeedOut)
{
    for (bool dh : {false, true}) {
        Rng rng;
        Dlp a(1024, 160), b(1024, 160);
        BigNum seedOut(40), seedOut2(40);
        // The two counters start out different, so the comparison below cannot succeed if neither
        // call writes its counter.
        int c1 = -1, c2 = -2;
        auto gen = dh ? qelsDLPGenerateDH : qelsDLPGenerateDSA;
        ASSERT_EQ(gen(nullptr, 10, a.ptr(), seedOut.ptr(), &c1, qelsPRNGen, rng.ctx()), qelStsNoErr);
        // The same source carries on from where the first run left it, so it supplies different
        // draws now. Equal P and R must therefore come from the seed.
        ASSERT_EQ(gen(seedOut.ptr(), 10, b.ptr(), seedOut2.ptr(), &c2, qelsPRNGen, rng.ctx()), qelStsNoErr);
        EXPECT_EQ(c1, c2);
        EXPECT_EQ(hexOf(seedOut), hexOf(seedOut2));
        const Params pa = paramsOf(a.ptr()), pb = paramsOf(b.ptr());
        EXPECT_EQ(pa.p, pb.p);
        EXPECT_EQ(pa.q, pb.q);
        if (!dh) { /* the DSA generator is h = 2, 3, ...; the DH one is drawn */
            EXPECT_EQ(pa.g, pb.g);
        }
        EXPECT_EQ(pa.p.size(), 256u);
        EXPECT_EQ(pa.q.size(), 40u);
        // 40 hex digits with the first at least 8 mean that the top bit is set, so R has exactly
        // 160 bits. The comparison also holds for a to f, which follow the digits in ASCII.
        EXPECT_GE(pa.q[0], '8');
        EXPECT_EQ(validate(a.ptr(), dh), qelDLValid) << dh;
        // 1024/160 meets the size rules of both schemes, so parameters generated for one must also
        // validate for the other.
        EXPECT_EQ(validate(a.ptr(), !dh), qelDLValid) << dh;
    }
}

TEST(DlpGenerate, DiffieHellman2048)
{
    Rng rng;
    Dlp d(2048, 256);
    ASSERT_EQ(qelsDLPGenerateDH(nullptr, 5, d.ptr(), nullptr, nullptr, qelsPRNGen, rng.ctx()), qelStsNoErr);
    const Params got = paramsOf(d.ptr());
    EXPECT_EQ(got.p.size(), 512u);
    EXPECT_EQ(got.q.size(), 64u);
    EXPECT_EQ(validate(d.ptr(), true), qelDLValid);
    // DSA's size rule ends at 1024 bits for P, so the very parameters that DH accepts get the
    // base-range verdict here.
    EXPECT_EQ(validate(d.ptr(), false), qelDLInvalidBaseRange);
    EXPECT_TRUE(d.guardIntact());
}
#endif

/* CAVP parameter verification: the entries whose defect lies in P, Q or G. */
TEST(DlpValidate, PQGVerVectors)
{
    const auto records = qeltest::readVectorFile("asymmetric/DSA/FIPS_186-2/PQGVer.rsp");
    ASSERT_EQ(records.size(), 5u);
    int checked = 0;
    for (const auto& rec : records) {
        const std::string result = rec.text("Result");
        int expected;
        // Results are told apart by the wording of the file: a leading P is a pass, and the other
        // branches look for the reason given with a failure.
        if (result[0] == 'P')
            expected = qelDLValid;
        else if (result.find("div P-1") != std::string::npos)
            expected = qelDLInvalidCofactor;
        else if (result.find("P not prime") != std::string::npos)
            expected = qelDLCompositeBase;
        else if (result.find("G modified") != std::string::npos)
            expected = qelDLInvalidGenerator;
        else
            continue; /* the seed is not held by the context */
        Dlp d(1024, 160);
        ASSERT_EQ(setParams(d.ptr(), rec.text("P"), rec.text("Q"), rec.text("G")), qelStsNoErr) << rec.where();
        EXPECT_EQ(validate(d.ptr(), false), expected) << rec.where();
        EXPECT_EQ(validate(d.ptr(), true), expected) << rec.where();
        checked++;
    }
    // Of the five records one is skipped. The count catches a reason text that no longer matches a
    // branch and would otherwise slip through the continue unnoticed.
    EXPECT_EQ(checked, 4);
}

TEST(DlpValidate, Defects)
{
    const Fips186Example e;
    const std::string pMinus1 = "8df2a494492276aa3d25759bb06869cbeac0d83afb8d0cf7cbb8324f0d7882e5d0762fc5b7210eafc2e9"
                                "adac32ab7aac49693dfbf83724c2ec0736ee31c80290";
    struct Case {
        int bitsP, bitsR;
        std::string p, q, g;
        int dsa, dh;
        const char* what;
    };
    // The composite values lie close to the real ones: the R rows are the example's R plus 2 and
    // plus 8, the P row is P plus 2. G = P - 1 fails because its square is 1, so raised to the odd
    // R it gives P - 1 again and not 1.
    const Case cases[] = {
        {512, 160, e.p, e.q, e.g, qelDLValid, qelDLValid, "valid for both"},
        {512, 160, e.p, e.q, "1", qelDLInvalidGenerator, qelDLInvalidGenerator, "G = 1"},
        {512, 160, e.p, e.q, pMinus1, qelDLInvalidGenerator, qelDLInvalidGenerator, "G = P - 1"},
        {512, 160, e.p, e.q, e.p, qelDLInvalidGenerator, qelDLInvalidGenerator, "G = P"},
        {512, 160, e.p, "c773218c737ec8ee993b4f2ded30f48edace9161", e.g, qelDLCompositeOrder, qelDLCompositeOrder,
         "composite R"},
        {512, 160, e.p, "c773218c737ec8ee993b4f2ded30f48edace9167", e.g, qelDLCompositeOrder, qelDLCompositeOrder,
         "another R"},
        {512, 160, "8df2a494492276aa3d25759bb06869cbeac0d83afb8d0cf7cbb8324f0d7882e5d0762fc5b7210eafc2e9adac32ab7aac"
                   "49693dfbf83724c2ec0736ee31c80293",
         e.q, e.g, qelDLCompositeBase, qelDLCompositeBase, "composite P"},
        {512, 256, e.p, e.q, e.g, qelDLInvalidOrderRange, qelDLInvalidOrderRange, "R shorter than the context's"},
        {576, 160, e.p, e.q, e.g, qelDLInvalidBaseRange, qelDLInvalidBaseRange, "P shorter than the context's"},
    };
    for (const Case& c : cases) {
        Dlp d(c.bitsP, c.bitsR);
        // Setting accepts every row, defects included; judging the parameters is left to
        // validation.
        ASSERT_EQ(setParams(d.ptr(), c.p, c.q, c.g), qelStsNoErr) << c.what;
        EXPECT_EQ(validate(d.ptr(), false), c.dsa) << c.what;
        EXPECT_EQ(validate(d.ptr(), true), c.dh) << c.what;
    }
}

/* The checks both schemes share, without their size rules: each defect gives its result, and of
 * several the first in the order P odd, P prime, R odd, R prime, R | P - 1, G; a failing source
 * gives -1. */
TEST(DlpValidate, CommonChecks)
{
    const Fips186Example e;
    std::string pMinus1 = e.p, compositeP = e.p;
    // P ends in the hex digit 1, so changing the last digit to 0 gives P - 1 and changing it to 3
    // gives P + 2, the composite used in the Defects test.
    pMinus1.back() = '0';
    compositeP.back() = '3';
    const char* compositeR = "c773218c737ec8ee993b4f2ded30f48edace9161";
    const char* primeR = "e95e4a5f737059dc60df5991d45029409e60fc09"; /* prime, not dividing P - 1 */
    enum { asSet, evenP, evenR };
    // Rows with two defects pin the order of the checks: the verdict must name the earlier one.
    // The two rows with a P or R shorter than the context's are valid here, though the DSA and DH
    // calls refuse them, because the length rules belong to those calls.
    const struct {
        int bitsP, bitsR;
        std::string p, q, g;
        int forge, result;
        const char* what;
    } cases[] = {
        {512, 160, e.p, e.q, e.g, asSet, qelDLValid, "valid"},
        {576, 160, e.p, e.q, e.g, asSet, qelDLValid, "P shorter than the context's"},
        {512, 256, e.p, e.q, e.g, asSet, qelDLValid, "R shorter than the context's"},
        {512, 160, e.p, compositeR, e.g, evenP, qelDLBaseIsEven, "P even, R composite"},
        {512, 160, e.p, e.q, "1", evenR, qelDLOrderIsEven, "R even, G = 1"},
        {512, 160, compositeP, compositeR, e.g, asSet, qelDLCompositeBase, "P and R composite"},
        {512, 160, e.p, compositeR, "1", asSet, qelDLCompositeOrder, "R composite, G = 1"},
        {512, 160, e.p, primeR, "1", asSet, qelDLInvalidCofactor, "R not dividing P - 1, G = 1"},
        {512, 160, e.p, e.q, "1", asSet, qelDLInvalidGenerator, "G = 1"},
        {512, 160, e.p, e.q, pMinus1, asSet, qelDLInvalidGenerator, "G = P - 1"},
    };
    for (const auto& c : cases) {
        Dlp d(c.bitsP, c.bitsR);
        ASSERT_EQ(setParams(d.ptr(), c.p, c.q, c.g), qelStsNoErr) << c.what;
        // The even values are made by clearing the low bit of the modulus already stored, after
        // setParams has run on odd numbers, as a Montgomery modulus has to be odd.
        if (c.forge == evenP)
            d.st()->pEngP0->pModulus[0] &= ~1u;
        if (c.forge == evenR)
            d.st()->pEngR->pModulus[0] &= ~1u;
        Rng rng;
        EXPECT_EQ(DLPValidate(5, d.ptr(), qelsPRNGen, rng.ctx()), c.result) << c.what;
    }
    Dlp d(512, 160);
    ASSERT_EQ(setParams(d.ptr(), e.p, e.q, e.g), qelStsNoErr);
    QelStatusCode fails = qelStsErr;
    // DLPValidate returns a verdict and no status, so -1 is its sign that the source failed. The
    // public calls report the source's own status instead, as the Arguments test checks.
    EXPECT_EQ(DLPValidate(5, d.ptr(), failingRng, &fails), -1);
}

TEST(DlpValidate, Arguments)
{
    const Fips186Example e;
    Dlp d(512, 160);
    Rng rng;
    QelDLPResult v = (QelDLPResult)-1;
    // Must come before setParams, since it relies on the context still having no parameters.
    EXPECT_EQ(qelsDLPValidateDSA(5, &v, d.ptr(), qelsPRNGen, rng.ctx()), qelStsIncompleteContextErr);
    ASSERT_EQ(setParams(d.ptr(), e.p, e.q, e.g), qelStsNoErr);
    EXPECT_EQ(qelsDLPValidateDSA(0, &v, d.ptr(), qelsPRNGen, rng.ctx()), qelStsBadArgErr);
    EXPECT_EQ(qelsDLPValidateDH(5, &v, d.ptr(), qelsPRNGen, nullptr), qelStsNullPtrErr);
    EXPECT_EQ(qelsDLPValidateDH(5, nullptr, d.ptr(), qelsPRNGen, rng.ctx()), qelStsNullPtrErr);
    /* the DSA form passes a null parameter on to the callback */
    auto ignoresParam = [](uint32_t* p, int bits, void*) -> QelStatusCode {
        // Fills whole words, 5 for a 160-bit request, with the same values on each call. Constant
        // witnesses are enough for a valid verdict because a true prime passes the test with any
        // witness.
        for (int i = 0; i < (bits + 31) / 32; i++)
            p[i] = 0x12345678u * (uint32_t)(i + 1);
        return qelStsNoErr;
    };
    EXPECT_EQ(qelsDLPValidateDSA(5, &v, d.ptr(), ignoresParam, nullptr), qelStsNoErr);
    EXPECT_EQ(v, qelDLValid);
    /* a failing source: its status, no result */
    QelStatusCode fails = qelStsNotSupportedModeErr;
    // 77 is a marker: finding it unchanged afterwards shows that the failed call did not write a
    // verdict.
    v = (QelDLPResult)77;
    EXPECT_EQ(qelsDLPValidateDSA(5, &v, d.ptr(), failingRng, &fails), qelStsNotSupportedModeErr);
    EXPECT_EQ(v, (QelDLPResult)77);
}

}  // namespace
