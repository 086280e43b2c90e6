/* Signatures of the older interface: DSA with the stored ephemeral pair on the FIPS 186-3
 * SigGen vectors, SM2 on the example of GB/T 32918.2, Nyberg-Rueppel and the verifications
 * against the curve interface, the key checks and the statuses of each export. */
#include <map>
#include "eccp_fixture.h"
#include "support/composite_order.h"
#include "support/vectors.h"

using namespace eccptest;

namespace {

/* A hex value of a record, as the test's big numbers take it. */
std::string hexOf(const qeltest::VectorRecord& rec, const char* key) { return rec.text(key); }

/* The stored ephemeral pair: k and k·G. */
void storeEphemeral(Eccp& c, const std::string& kHex)
{
    // A failed ASSERT leaves this helper but not the calling test, which would go on with whatever
    // pair the context held before.
    BigNum k(34, kHex);
    Point g(c.bits()), kg(c.bits());
    basePoint(c, g);
    ASSERT_EQ(qelsECCPMulPointScalar(g.ptr(), k.ptr(), kg.ptr(), c.ptr()), qelStsNoErr);
    // Flag 0 selects the ephemeral slot, from which qelsECCPSignDSA and qelsECCPSignNR take k and
    // the x of k·G; neither has a parameter for them.
    ASSERT_EQ(qelsECCPSetKeyPair(k.ptr(), kg.ptr(), 0, c.ptr()), qelStsNoErr);
}

/* The regular public key d·G, stored. */
void storeRegular(Eccp& c, BigNum& d)
{
    Point q(c.bits());
    ASSERT_EQ(qelsECCPPublicKey(d.ptr(), q.ptr(), c.ptr()), qelStsNoErr);
    // Flag 1 selects the regular slot. qelsECCPVerifyDSA and qelsECCPVerifyNR read the public key
    // from there, so this has to run before they are called.
    ASSERT_EQ(qelsECCPSetKeyPair(d.ptr(), q.ptr(), 1, c.ptr()), qelStsNoErr);
}

/* The digest as FIPS 186-4 6.4 uses it: the leftmost bits of the order's length, reduced mod n
 * (this interface wants the digest below n; the reduction gives the same r and s). */
std::string digestOf(Eccp& c, const qeltest::Bytes& msg, QelHashAlgorithm alg, int digestBytes)
{
    // digestBytes must be the output length of alg, because the hash call is given no length for
    // md.
    std::vector<uint8_t> md((size_t)digestBytes);
    EXPECT_EQ(qelsHashMessage(msg.data(), (int)msg.size(), md.data(), alg), qelStsNoErr);
    // Twenty words hold 640 bits, enough for a 512-bit digest and for the 521-bit order.
    BigNum e(20, qeltest::toHex(md)), n(20, c.order()), t(20);
    // SHA-512 with P-256 gives 512 - 256 = 256, so the lower half of the digest is dropped. SHA-1
    // with P-192 gives 160 - 192 = -32, and the digest is used whole.
    const int excess = 8 * digestBytes - c.orderBits();
    if (excess > 0) {
        /* shift right by excess bits through the words */
        Words w = W(qeltest::toHex(md));
        std::vector<uint32_t> r(w.size());
        cpLSR_BNU(r.data(), w.data(), (int)w.size(), excess);
        e.set(H(r.data(), (int)r.size()));
    }
    // The shift bounds the digest by the order's bit length, not by the order. A P-256 digest
    // between n and 2^256 still has to be reduced.
    EXPECT_EQ(qelsMod_BN(e.ptr(), n.ptr(), t.ptr()), qelStsNoErr);
    return t.hex();
}

// Signs each chosen vector with its own k and compares r and s with the published values, then
// verifies the result and a wrong s. Each record runs twice on a fresh context, without and with a
// precomputed base point table, and must give the same numbers both times.
TEST(EccpSign, DsaOnSigGenVectors)
{
    // Just the prime curves are listed; a section whose curve is not found here is skipped further
    // down.
    const std::map<std::string, QelsECType> curves = {
        {"P-192", ECCP192r1}, {"P-224", ECCP224r1}, {"P-256", ECCP256r1}, {"P-384", ECCP384r1}, {"P-521", ECCP521r1}};
    // The second value is the digest length in bytes that digestOf needs.
    const std::map<std::string, std::pair<QelHashAlgorithm, int>> hashes = {
        {"SHA-1", {qelHashAlgorithm_SHA1, 20}},     {"SHA-224", {qelHashAlgorithm_SHA224, 28}},
        {"SHA-256", {qelHashAlgorithm_SHA256, 32}}, {"SHA-384", {qelHashAlgorithm_SHA384, 48}},
        {"SHA-512", {qelHashAlgorithm_SHA512, 64}}};
    std::map<std::string, int> perSection;
    int checked = 0;
    for (const qeltest::VectorRecord& rec : qeltest::readVectorFile("asymmetric/ECDSA/FIPS_186-3/SigGen.txt")) {
        const std::string& sec = rec.section;
        // A section reads as curve, comma, hash. For "P-256,SHA-256" the comma is at index 5, so
        // the curve is the first five characters and the hash begins at index 6.
        const size_t comma = sec.find(',');
        auto curve = curves.find(sec.substr(0, comma));
        if (curve == curves.end())
            continue; /* the binary curves */
#ifndef QEL_TEST_LARGE_SIZES
        // Without QEL_TEST_LARGE_SIZES two records of each section are run; the counter is kept
        // per section, so every pairing of curve and hash gets its turn.
        if (perSection[sec]++ >= 2)
            continue;
#endif
        SCOPED_TRACE(rec.where());
        // A hash name missing from the map makes at() throw, so an unknown section fails the test
        // and is not passed over.
        const auto hash = hashes.at(sec.substr(comma + 1));
        for (bool table : {false, true}) {
            // The remainder moves the context 0 to 3 bytes past its 64-byte boundary from record
            // to record. Both table passes of one record use the same offset.
            Eccp c(curve->second, checked % 4);
            if (table) {
                // P-521 is the last branch by elimination, so a curve added to the map above needs
                // a branch of its own here.
                QelStatusCode (*bind)(_cpGFpEC*) =
                    curve->second == ECCP192r1   ? qelsECCPBindGxyTblStd192r1
                    : curve->second == ECCP224r1 ? qelsECCPBindGxyTblStd224r1
                    : curve->second == ECCP256r1 ? qelsECCPBindGxyTblStd256r1
                    : curve->second == ECCP384r1 ? qelsECCPBindGxyTblStd384r1
                                                 : qelsECCPBindGxyTblStd521r1;
                ASSERT_EQ(bind(c.ptr()), qelStsNoErr);
            }
            BigNum e(20, digestOf(c, rec.bytes("Msg"), hash.first, hash.second));
            BigNum d(20, hexOf(rec, "d")), r(20), s(20);
            storeEphemeral(c, hexOf(rec, "k"));
            ASSERT_EQ(qelsECCPSignDSA(e.ptr(), d.ptr(), r.ptr(), s.ptr(), c.ptr()), qelStsNoErr);
            // The expected values are read into numbers first, so that both sides are printed in
            // the same form and leading zeros in the file do not matter.
            BigNum wantR(20, hexOf(rec, "R")), wantS(20, hexOf(rec, "S"));
            EXPECT_EQ(r.hex(), wantR.hex());
            EXPECT_EQ(s.hex(), wantS.hex());
            storeRegular(c, d);
            QelECCResult v = (QelECCResult)-1;
            ASSERT_EQ(qelsECCPVerifyDSA(e.ptr(), r.ptr(), s.ptr(), &v, c.ptr()), qelStsNoErr);
            EXPECT_EQ(v, qelECCResult_Valid);
            // s = 1 is within range, so the call succeeds and the mismatch is reported through the
            // result, not through the status.
            BigNum s1(20, "1");
            ASSERT_EQ(qelsECCPVerifyDSA(e.ptr(), r.ptr(), s1.ptr(), &v, c.ptr()), qelStsNoErr);
            EXPECT_EQ(v, qelECCResult_InvalidSignature);
            EXPECT_EQ(gfecEngine(c.rec())->poolUsed, 0);
        }
        checked++;
    }
    // Guards against a run that passes because no record was read or no section matched.
    EXPECT_GE(checked, 10);
}

/* Signing reads only x of the stored point: r = x mod n, whatever the rest of the pair. */
TEST(EccpSign, DsaTakesRFromTheStoredPoint)
{
    Eccp c(ECCP256r1);
    /* P-256, SHA-256 record of SigGen.txt: its r stored as x of a point that is not k·G */
    BigNum k(8, "5d6f51e2d3c5f1d3f43bdc6a38b3ab7f2bd3de1c86e8d1a4e6d3f0b0f1e1b0c9");
    // y = 1 is arbitrary: qelsECCPSetPoint and qelsECCPSetKeyPair both take the pair without
    // asking whether the point belongs to k.
    BigNum x(8, "f1abb023518351cd71d881567b1ea663ed3efcf6c5132b354f28d3b0b7d38367"), y(8, "1");
    Point p(256);
    ASSERT_EQ(qelsECCPSetPoint(x.ptr(), y.ptr(), p.ptr(), c.ptr()), qelStsNoErr);
    ASSERT_EQ(qelsECCPSetKeyPair(k.ptr(), p.ptr(), 0, c.ptr()), qelStsNoErr);
    BigNum e(8, "1234"), d(8, "abcd"), r(8), s(8);
    ASSERT_EQ(qelsECCPSignDSA(e.ptr(), d.ptr(), r.ptr(), s.ptr(), c.ptr()), qelStsNoErr);
    // x begins with f1abb023 and the order of P-256 with ffffffff, so x is below n and the
    // reduction leaves it unchanged.
    EXPECT_EQ(r.hex(), x.hex());
    /* the stored pair stays and signs again alike */
    BigNum r2(8), s2(8);
    // Signing does not use up or clear the ephemeral pair, so the second call sees the same k and
    // the same x.
    ASSERT_EQ(qelsECCPSignDSA(e.ptr(), d.ptr(), r2.ptr(), s2.ptr(), c.ptr()), qelStsNoErr);
    EXPECT_EQ(r2.hex() + s2.hex(), r.hex() + s.hex());
}

/* GB/T 32918.2 Appendix A: the example curve over a 256-bit prime, set from big numbers. */
TEST(EccpSign, Sm2Example)
{
    const char* p = "8542d69e4c044f18e8b92435bf6ff7de457283915c45517d722edb8b08f1dfc3";
    const char* a = "787968b4fa32c3fd2417842e73bbfeff2f3c848b6831d7e0ec65228b3937e498";
    const char* b = "63e4c6d3b23b0c849cf84241484bfe48f61d59a5b16ba06e6e12d1da27c5249a";
    const char* gx = "421debd61b62eab6746434ebc3cc315e32220b3badd50bdc4c4e6c147fedd43d";
    const char* gy = "0680512bcbb42c07d47349d2153b70c4e5d7fdfcbfa36ea1a85841b9e46e09a2";
    const char* n = "8542d69e4c044f18e8b92435bf6ff7dd297720630485628d5ae74ee7c32e79b7";
    BigNum P(8, p), A(8, a), B(8, b), X(8, gx), Y(8, gy), N(8, n);
    // The context sits one byte past its boundary, so the whole example also runs on misaligned
    // memory.
    Eccp c(256, 1);
    ASSERT_EQ(qelsECCPSet(P.ptr(), A.ptr(), B.ptr(), X.ptr(), Y.ptr(), N.ptr(), 1, c.ptr()), qelStsNoErr);
    QelECCResult v;
    ASSERT_EQ(qelsECCPValidate(0, &v, c.ptr()), qelStsNoErr);
    EXPECT_EQ(v, qelECCResult_Valid);
    BigNum d(8, "128b2fa8bd433c6c068c8d803dff79792a519a55171b1b650c23661d15897263");
    // This is the final digest value that goes into the signature equation; the signing call does
    // no hashing of its own.
    BigNum e(8, "b524f552cd82b8b028476e005c377fb19a87e6fc682d48bb5d42e3d9b9effe76");
    BigNum k(8, "6cb28d99385c175c94f94e934817663fc176d925dd72b727260dbaae1fb2f96f");
    BigNum r(8), s(8);
    /* a stored ephemeral pair is left as it was */
    storeEphemeral(c, "1234567");
    _cpGFpEC* ec = c.rec();
    // One range is copied from the start of pPublicE to the end of pPrivateE, which relies on the
    // private slot following the public one in memory.
    const Words pair(ec->pPublicE, ec->pPrivateE + gfecMaxOrderLen(ec)); /* public and private slots */
    // SM2 receives k as an argument and computes k·G itself, so it has no reason to read or
    // replace the stored pair.
    ASSERT_EQ(qelsECCPSignSM2(e.ptr(), d.ptr(), k.ptr(), r.ptr(), s.ptr(), c.ptr()), qelStsNoErr);
    EXPECT_EQ(r.hex(), "40f1ec59f793d9f49e09dcef49130d4194f79fb1eed2caa55bacdb49c4e755d1");
    EXPECT_EQ(s.hex(), "6fc6dac32c5d5cf10c77dfb20f7c2eb667a457872fb09ec56327a67ec7deebe7");
    EXPECT_TRUE(Words(ec->pPublicE, ec->pPrivateE + gfecMaxOrderLen(ec)) == pair);
    Point q(256);
    ASSERT_EQ(qelsECCPPublicKey(d.ptr(), q.ptr(), c.ptr()), qelStsNoErr);
    ASSERT_EQ(qelsECCPVerifySM2(e.ptr(), q.ptr(), r.ptr(), s.ptr(), &v, c.ptr()), qelStsNoErr);
    EXPECT_EQ(v, qelECCResult_Valid);
    /* a digest of n more is reduced: e + n signs alike */
    BigNum en(9), rn(8), sn(8);
    // The sum needs the ninth word: the top digits b524 and 8542 add up to 13a66, which carries
    // past 256 bits. SM2 forms r from e + x mod n, so the extra n drops out.
    ASSERT_EQ(qelsAdd_BN(e.ptr(), N.ptr(), en.ptr()), qelStsNoErr);
    ASSERT_EQ(qelsECCPSignSM2(en.ptr(), d.ptr(), k.ptr(), rn.ptr(), sn.ptr(), c.ptr()), qelStsNoErr);
    EXPECT_EQ(rn.hex() + sn.hex(), r.hex() + s.hex());
}

/* Nyberg-Rueppel and SM2 signatures equal the curve interface's (with k·G stored for NR), and
 * verify both ways. */
TEST(EccpSign, NrAndSm2AgreeWithTheCurveInterface)
{
    // The SM2 scheme is run on other curves too. On secp160r1 the 161-bit order needs six words
    // where the field needs five, so a mix-up of the two lengths would show.
    for (QelsECType t : {ECCP256r1, SM2, ECCP160r1, ECCP384r1}) {
        SCOPED_TRACE(stdType(t).curve);
        Eccp c(t);
        qeltest::SeededPrng rng("0b5e55ed");
        BigNum d(18), k(18);
        Point q(c.bits()), kg(c.bits());
        ASSERT_EQ(qelsECCPGenKeyPair(d.ptr(), q.ptr(), c.ptr(), qelsPRNGen, rng.ctx()), qelStsNoErr);
        ASSERT_EQ(qelsECCPGenKeyPair(k.ptr(), kg.ptr(), c.ptr(), qelsPRNGen, rng.ctx()), qelStsNoErr);
        ASSERT_EQ(qelsECCPSetKeyPair(d.ptr(), q.ptr(), 1, c.ptr()), qelStsNoErr);
        // The older interface reads this k from the context, while the curve interface gets the
        // same k as an argument below; equal signatures depend on both having the same value.
        ASSERT_EQ(qelsECCPSetKeyPair(k.ptr(), kg.ptr(), 0, c.ptr()), qelStsNoErr);
        // The digest has 128 bits and lies below each of the four orders, as NR and DSA require.
        BigNum e(18, "7f3a9c21d4e5b6a79c8d0e1f2a3b4c5d"), r(18), s(18), r2(18), s2(18);
        std::vector<uint8_t> scratch(cpECCPScratchSize(c.bits()) + 64);
        QelECCResult v;

        ASSERT_EQ(qelsECCPSignNR(e.ptr(), d.ptr(), r.ptr(), s.ptr(), c.ptr()), qelStsNoErr);
        ASSERT_EQ(qelsGFpECSignNR(e.ptr(), d.ptr(), k.ptr(), r2.ptr(), s2.ptr(), c.rec(), scratch.data()), qelStsNoErr);
        EXPECT_EQ(r.hex() + s.hex(), r2.hex() + s2.hex());
        ASSERT_EQ(qelsECCPVerifyNR(e.ptr(), r.ptr(), s.ptr(), &v, c.ptr()), qelStsNoErr);
        EXPECT_EQ(v, qelECCResult_Valid);
        // Here q is passed in, whereas the older call above used the public key stored in the
        // context; both must accept the same signature.
        ASSERT_EQ(qelsGFpECVerifyNR(e.ptr(), q.ptr(), r.ptr(), s.ptr(), &v, c.rec(), scratch.data()), qelStsNoErr);
        EXPECT_EQ(v, qelECCResult_Valid);
        /* a negative digest of the same magnitude signs alike */
        BigNum eNeg(18, "-" + e.hex()), r3(18), s3(18);
        ASSERT_EQ(qelsECCPSignNR(eNeg.ptr(), d.ptr(), r3.ptr(), s3.ptr(), c.ptr()), qelStsNoErr);
        EXPECT_EQ(r3.hex() + s3.hex(), r.hex() + s.hex());
        // The signature checked is the one made for the positive digest, so verification ignores
        // the sign as well.
        ASSERT_EQ(qelsECCPVerifyNR(eNeg.ptr(), r.ptr(), s.ptr(), &v, c.ptr()), qelStsNoErr);
        EXPECT_EQ(v, qelECCResult_Valid);

        ASSERT_EQ(qelsECCPSignSM2(e.ptr(), d.ptr(), k.ptr(), r.ptr(), s.ptr(), c.ptr()), qelStsNoErr);
        ASSERT_EQ(qelsGFpECSignSM2(e.ptr(), d.ptr(), k.ptr(), r2.ptr(), s2.ptr(), c.rec(), scratch.data()),
                  qelStsNoErr);
        EXPECT_EQ(r.hex() + s.hex(), r2.hex() + s2.hex());
        ASSERT_EQ(qelsECCPVerifySM2(e.ptr(), q.ptr(), r.ptr(), s.ptr(), &v, c.ptr()), qelStsNoErr);
        EXPECT_EQ(v, qelECCResult_Valid);

        // The stored pair must still be k and k·G after the SM2 call above. Had that call changed
        // it, this r and s would differ from those of the curve interface, which is given k
        // directly.
        ASSERT_EQ(qelsECCPSignDSA(e.ptr(), d.ptr(), r.ptr(), s.ptr(), c.ptr()), qelStsNoErr);
        ASSERT_EQ(qelsGFpECSignDSA(e.ptr(), d.ptr(), k.ptr(), r2.ptr(), s2.ptr(), c.rec(), scratch.data()),
                  qelStsNoErr);
        EXPECT_EQ(r.hex() + s.hex(), r2.hex() + s2.hex());
        EXPECT_EQ(gfecEngine(c.rec())->poolUsed, 0);
        // The order's engine has a pool of its own, separate from the field's, and the calls must
        // have given back what they took from both.
        EXPECT_EQ(c.rec()->pOrderEngine->poolUsed, 0);
    }
}

/* The key checks: d below n, a stored k in 0 < k < n, SM2's k in 0 < k < n; d = n - 1 in SM2;
 * outputs untouched on every error. */
TEST(EccpSign, KeysCheckedBeforeUse)
{
    Eccp c(ECCP256r1);
    const std::string n = c.order();
    // nBn is n itself, the first value out of range. big is 2^288, a one followed by 72 hex zeros,
    // which takes 289 bits and so ten words, more than the order has.
    BigNum nBn(9, n), one(9, "1"), nm1(9), big(10, "1" + std::string(72, '0')), wide(9, "1234");
    ASSERT_EQ(qelsSub_BN(nBn.ptr(), one.ptr(), nm1.ptr()), qelStsNoErr);
    wide.widen(9); /* its size counts a zero word above the order's length */
    // r and s start with a known value so that a write on an error path can be seen.
    BigNum e(8, "99"), d(8, "1234"), zero(8, "0"), r(8, "77"), s(8, "77");
    const auto missized = bntest::missizedNumbers(9, "1234"); /* sizes 0, -1, INT_MIN, room + 1 */
    storeEphemeral(c, "abcdef");
    // Captures r and s by reference, so each call looks at their present content.
    auto untouched = [&] { return r.hex() == "00000077" && s.hex() == "00000077"; };

    for (auto sign : {qelsECCPSignDSA, qelsECCPSignNR}) {
        EXPECT_EQ(sign(e.ptr(), nBn.ptr(), r.ptr(), s.ptr(), c.ptr()), qelStsIvalidPrivateKey);
        EXPECT_EQ(sign(e.ptr(), big.ptr(), r.ptr(), s.ptr(), c.ptr()), qelStsIvalidPrivateKey);
        // The value 0x1234 would be in range, but its stated size of nine words exceeds the
        // order's eight and is refused as it stands.
        EXPECT_EQ(sign(e.ptr(), wide.ptr(), r.ptr(), s.ptr(), c.ptr()), qelStsIvalidPrivateKey);
        for (const auto& u : missized)
            EXPECT_EQ(sign(e.ptr(), u->ptr(), r.ptr(), s.ptr(), c.ptr()), qelStsContextMatchErr) << u->st()->size;
        EXPECT_TRUE(untouched());
    }
    /* d = 0 passes, as in the curve interface */
    EXPECT_EQ(qelsECCPSignDSA(e.ptr(), zero.ptr(), r.ptr(), s.ptr(), c.ptr()), qelStsNoErr);
    // The successful call above overwrote both outputs; they need their marker values again before
    // untouched() means anything.
    r.set("77");
    s.set("77");
    /* stored k of 0 or n */
    for (BigNum* k : {&zero, &nBn}) {
        // Storing takes 0 and n alike, as neither has more bits than the order; the range is
        // tested when signing. The null public half keeps the point stored earlier, so the error
        // can be put down to k.
        ASSERT_EQ(qelsECCPSetKeyPair(k->ptr(), nullptr, 0, c.ptr()), qelStsNoErr);
        EXPECT_EQ(qelsECCPSignDSA(e.ptr(), d.ptr(), r.ptr(), s.ptr(), c.ptr()), qelStsEphemeralKeyErr);
        EXPECT_EQ(qelsECCPSignNR(e.ptr(), d.ptr(), r.ptr(), s.ptr(), c.ptr()), qelStsEphemeralKeyErr);
        EXPECT_TRUE(untouched());
    }
    /* SM2: k = 0 or k = n, d = n, d = n - 1 */
    EXPECT_EQ(qelsECCPSignSM2(e.ptr(), d.ptr(), zero.ptr(), r.ptr(), s.ptr(), c.ptr()), qelStsIvalidPrivateKey);
    // SM2 reports a bad k with the private key status, unlike DSA and NR, which have a separate
    // one for the stored ephemeral key.
    EXPECT_EQ(qelsECCPSignSM2(e.ptr(), d.ptr(), nBn.ptr(), r.ptr(), s.ptr(), c.ptr()), qelStsIvalidPrivateKey);
    EXPECT_EQ(qelsECCPSignSM2(e.ptr(), nBn.ptr(), d.ptr(), r.ptr(), s.ptr(), c.ptr()), qelStsIvalidPrivateKey);
    EXPECT_EQ(qelsECCPSignSM2(e.ptr(), big.ptr(), d.ptr(), r.ptr(), s.ptr(), c.ptr()), qelStsIvalidPrivateKey);
    EXPECT_EQ(qelsECCPSignSM2(e.ptr(), wide.ptr(), d.ptr(), r.ptr(), s.ptr(), c.ptr()), qelStsIvalidPrivateKey);
    EXPECT_EQ(qelsECCPSignSM2(e.ptr(), d.ptr(), wide.ptr(), r.ptr(), s.ptr(), c.ptr()), qelStsIvalidPrivateKey);
    for (const auto& u : missized)
        EXPECT_EQ(qelsECCPSignSM2(e.ptr(), u->ptr(), d.ptr(), r.ptr(), s.ptr(), c.ptr()), qelStsContextMatchErr)
            << u->st()->size;
    // n - 1 is below n and passes the range check, but 1 + d is then 0 mod n and has no inverse.
    // The failure thus appears later and as the general error.
    EXPECT_EQ(qelsECCPSignSM2(e.ptr(), nm1.ptr(), d.ptr(), r.ptr(), s.ptr(), c.ptr()), qelStsErr);
    EXPECT_TRUE(untouched());
    /* a stored point at infinity gives r = 0 */
    Point inf(256);
    ASSERT_EQ(qelsECCPSetKeyPair(d.ptr(), inf.ptr(), 0, c.ptr()), qelStsNoErr);
    // k is valid here, so the status comes from r = 0 and not from the key check.
    EXPECT_EQ(qelsECCPSignDSA(e.ptr(), d.ptr(), r.ptr(), s.ptr(), c.ptr()), qelStsEphemeralKeyErr);
    EXPECT_TRUE(untouched());
    EXPECT_EQ(gfecEngine(c.rec())->poolUsed, 0);
    /* a context without a curve */
    Eccp none(256);
    // The context has a valid id but no curve set, and is reported like one with a wrong id.
    EXPECT_EQ(qelsECCPSignDSA(e.ptr(), d.ptr(), r.ptr(), s.ptr(), none.ptr()), qelStsContextMatchErr);
    EXPECT_EQ(qelsECCPSignSM2(e.ptr(), d.ptr(), d.ptr(), r.ptr(), s.ptr(), none.ptr()), qelStsContextMatchErr);
    QelECCResult v;
    EXPECT_EQ(qelsECCPVerifyNR(e.ptr(), r.ptr(), s.ptr(), &v, none.ptr()), qelStsContextMatchErr);
}

/* The check orders of the six exports, and the digest rules: DSA and NR want it below n. */
TEST(EccpSign, ChecksInOrder)
{
    // Many cases carry two faults at once, and the status tells which check comes first. Both
    // stored pairs are valid, so they do not add errors of their own.
    Eccp c(ECCP256r1);
    storeEphemeral(c, "abcdef");
    BigNum dReg(8, "1234");
    storeRegular(c, dReg);
    const std::string n = c.order();
    std::vector<uint32_t> junk(64, 0);
    _cpBigNum* J = (_cpBigNum*)junk.data();
    _cpGFpEC* X = (_cpGFpEC*)junk.data();
    // eN equals n, the smallest digest that is too large for DSA and NR. small has seven words and
    // cannot hold a 256-bit component.
    BigNum e(8, "99"), eNeg(8, "-99"), eN(9, n), zero(8, "0"), d(8, "1234"), k(8, "42"), r(8), s(8), small(7);
    BigNum rNeg(8, "-5"), rOk(8, "5");
    _cpGFpEC* C = c.ptr();
    QelECCResult v = (QelECCResult)-1;
    // got holds a status already returned: the calls run while the array is being built.
    struct Case {
        const char* what;
        QelStatusCode got, want;
    };
    // The entries run from top to bottom and share r, s and v, so a signing entry that succeeds
    // changes what later ones see. As an example of the order, "DSA small s" also passes a digest
    // of n and gets the range error, so output sizes are checked before the digest's value; "DSA
    // digest id" also has a null r, so the digest's id comes before r.
    const Case cases[] = {
        {"DSA null ctx", qelsECCPSignDSA(e.ptr(), d.ptr(), r.ptr(), s.ptr(), nullptr), qelStsNullPtrErr},
        {"DSA ctx id", qelsECCPSignDSA(e.ptr(), d.ptr(), r.ptr(), s.ptr(), X), qelStsContextMatchErr},
        {"DSA null d first", qelsECCPSignDSA(nullptr, nullptr, r.ptr(), s.ptr(), C), qelStsNullPtrErr},
        {"DSA d id before digest", qelsECCPSignDSA(nullptr, J, r.ptr(), s.ptr(), C), qelStsContextMatchErr},
        {"DSA null digest", qelsECCPSignDSA(nullptr, d.ptr(), r.ptr(), s.ptr(), C), qelStsNullPtrErr},
        {"DSA digest id", qelsECCPSignDSA(J, d.ptr(), nullptr, s.ptr(), C), qelStsContextMatchErr},
        {"DSA negative digest", qelsECCPSignDSA(eNeg.ptr(), d.ptr(), nullptr, s.ptr(), C), qelStsMessageErr},
        {"DSA null r", qelsECCPSignDSA(e.ptr(), d.ptr(), nullptr, J, C), qelStsNullPtrErr},
        {"DSA s id", qelsECCPSignDSA(e.ptr(), d.ptr(), r.ptr(), J, C), qelStsContextMatchErr},
        {"DSA small s", qelsECCPSignDSA(eN.ptr(), d.ptr(), r.ptr(), small.ptr(), C), qelStsRangeErr},
        {"DSA digest = n", qelsECCPSignDSA(eN.ptr(), d.ptr(), r.ptr(), s.ptr(), C), qelStsMessageErr},
        {"NR negative digest signs", qelsECCPSignNR(eNeg.ptr(), d.ptr(), r.ptr(), s.ptr(), C), qelStsNoErr},
        {"NR small r before digest", qelsECCPSignNR(eN.ptr(), d.ptr(), small.ptr(), s.ptr(), C), qelStsRangeErr},
        {"NR digest = n", qelsECCPSignNR(eN.ptr(), d.ptr(), r.ptr(), s.ptr(), C), qelStsMessageErr},
        {"SM2 null k", qelsECCPSignSM2(e.ptr(), d.ptr(), nullptr, r.ptr(), s.ptr(), C), qelStsNullPtrErr},
        {"SM2 k id", qelsECCPSignSM2(nullptr, d.ptr(), J, r.ptr(), s.ptr(), C), qelStsContextMatchErr},
        {"SM2 negative digest", qelsECCPSignSM2(eNeg.ptr(), d.ptr(), k.ptr(), nullptr, s.ptr(), C), qelStsMessageErr},
        {"SM2 null s before r", qelsECCPSignSM2(e.ptr(), d.ptr(), k.ptr(), J, nullptr, C), qelStsNullPtrErr},
        {"SM2 r id", qelsECCPSignSM2(e.ptr(), d.ptr(), k.ptr(), J, s.ptr(), C), qelStsContextMatchErr},
        {"SM2 digest = n signs", qelsECCPSignSM2(eN.ptr(), d.ptr(), k.ptr(), r.ptr(), s.ptr(), C), qelStsNoErr},
        {"vDSA negative digest", qelsECCPVerifyDSA(eNeg.ptr(), nullptr, s.ptr(), &v, C), qelStsMessageErr},
        {"vDSA null result", qelsECCPVerifyDSA(e.ptr(), rOk.ptr(), s.ptr(), nullptr, C), qelStsNullPtrErr},
        {"vDSA negative r", qelsECCPVerifyDSA(eN.ptr(), rNeg.ptr(), s.ptr(), &v, C), qelStsRangeErr},
        {"vDSA digest = n", qelsECCPVerifyDSA(eN.ptr(), rOk.ptr(), rOk.ptr(), &v, C), qelStsMessageErr},
        {"vNR zero digest", qelsECCPVerifyNR(zero.ptr(), nullptr, nullptr, nullptr, C), qelStsMessageErr},
        {"vNR digest = n", qelsECCPVerifyNR(eN.ptr(), nullptr, nullptr, nullptr, C), qelStsMessageErr},
        {"vNR null r", qelsECCPVerifyNR(e.ptr(), nullptr, s.ptr(), &v, C), qelStsNullPtrErr},
        {"vNR r id", qelsECCPVerifyNR(e.ptr(), J, s.ptr(), &v, C), qelStsContextMatchErr},
        {"vSM2 null key", qelsECCPVerifySM2(e.ptr(), nullptr, rOk.ptr(), s.ptr(), &v, C), qelStsNullPtrErr},
        {"vSM2 negative s", qelsECCPVerifySM2(e.ptr(), Point(256).ptr(), rOk.ptr(), rNeg.ptr(), &v, C),
         qelStsRangeErr},
        {"vSM2 key length", qelsECCPVerifySM2(e.ptr(), Point(192).ptr(), nullptr, nullptr, &v, C),
         qelStsOutOfRangeErr},
    };
    // The comparisons come after all the calls, and the text names the failing case.
    for (const Case& k : cases)
        EXPECT_EQ(k.got, k.want) << k.what;
    /* a negative component is a bad signature for NR, refused by DSA */
    v = (QelECCResult)-1;
    ASSERT_EQ(qelsECCPVerifyNR(e.ptr(), rNeg.ptr(), rOk.ptr(), &v, C), qelStsNoErr);
    EXPECT_EQ(v, qelECCResult_InvalidSignature);
    // r = n is out of range and gets the same verdict as a negative one. The repeated calls come
    // before the pool check, where elements kept back on this path would add up.
    for (int i = 0; i < 20; i++)
        ASSERT_EQ(qelsECCPVerifyNR(e.ptr(), eN.ptr(), rOk.ptr(), &v, C), qelStsNoErr);
    EXPECT_EQ(v, qelECCResult_InvalidSignature);
    EXPECT_EQ(gfecEngine(c.rec())->poolUsed, 0);
    /* a stored public key at infinity: nothing verifies */
    BigNum rr(8), ss(8);
    // The signature is first shown to be valid under the regular key, so the later rejection can
    // be due to nothing but the replaced public key.
    ASSERT_EQ(qelsECCPSignDSA(e.ptr(), dReg.ptr(), rr.ptr(), ss.ptr(), C), qelStsNoErr);
    ASSERT_EQ(qelsECCPVerifyDSA(e.ptr(), rr.ptr(), ss.ptr(), &v, C), qelStsNoErr);
    EXPECT_EQ(v, qelECCResult_Valid);
    Point inf(256);
    // The null private half leaves the stored d in place; just the public key becomes the point at
    // infinity.
    ASSERT_EQ(qelsECCPSetKeyPair(nullptr, inf.ptr(), 1, C), qelStsNoErr);
    ASSERT_EQ(qelsECCPVerifyDSA(e.ptr(), rr.ptr(), ss.ptr(), &v, C), qelStsNoErr);
    EXPECT_EQ(v, qelECCResult_InvalidSignature);
}

/* Over an odd composite order, DSA with a stored k and SM2 with a 1 + d for which the
 * fixed-time inverse does not hold (support/composite_order.h) give qelStsErr with r and s
 * untouched; where it holds, the signatures verify. An s without an inverse verifies as
 * nothing. */
TEST(EccpSign, CompositeOrderGivesNoWrongSignature)
{
    using namespace compositeorder;
    // The curve and its operands come from the compositeorder header and fit in three words, 96
    // bits.
    Eccp c(kCurveBits);
    BigNum P(3, kCurve.p), A(3, kCurve.a), B(3, kCurve.b), X(3, kCurve.gx), Y(3, kCurve.gy), N(3, kCurve.n);
    ASSERT_EQ(qelsECCPSet(P.ptr(), A.ptr(), B.ptr(), X.ptr(), Y.ptr(), N.ptr(), 1, c.ptr()), qelStsNoErr);
    // three is used below as the s that has no inverse modulo this order.
    BigNum e(3, kE), three(3, "3");
    /* the status, and r and s untouched on an error; true when a signature came out */
    auto refusedOrMade = [&](QelStatusCode sts, const Operand& t, BigNum& r, BigNum& s) {
        // Each operand says whether its inverse holds, and that alone decides which status is
        // expected.
        EXPECT_EQ(sts, t.inverts ? qelStsNoErr : qelStsErr) << t.what;
        EXPECT_EQ(gfecEngine(c.rec())->poolUsed, 0) << t.what;
        EXPECT_EQ(c.rec()->pOrderEngine->poolUsed, 0) << t.what;
        if (sts != qelStsNoErr) {
            EXPECT_EQ(r.hex() + s.hex(), "00000abc00000def") << t.what;
        }
        // The callers go on to verify when this is true and skip to the next operand otherwise,
        // since r and s then hold no signature.
        return sts == qelStsNoErr;
    };
    QelECCResult v = (QelECCResult)-1;
    for (const Operand& k : kEphemeralKeys) {
        // abc and def are the markers that refusedOrMade looks for, printed as eight digits each.
        BigNum d(3, kD), r(3, "abc"), s(3, "def");
        storeEphemeral(c, k.value);
        // Signing gets d as an argument, but the verification below reads its public key from the
        // context.
        storeRegular(c, d);
        if (!refusedOrMade(qelsECCPSignDSA(e.ptr(), d.ptr(), r.ptr(), s.ptr(), c.ptr()), k, r, s))
            continue;
        ASSERT_EQ(qelsECCPVerifyDSA(e.ptr(), r.ptr(), s.ptr(), &v, c.ptr()), qelStsNoErr);
        EXPECT_EQ(v, qelECCResult_Valid) << k.what;
        // The missing inverse of s counts as a bad signature: the call itself succeeds and the
        // result says invalid.
        ASSERT_EQ(qelsECCPVerifyDSA(e.ptr(), r.ptr(), three.ptr(), &v, c.ptr()), qelStsNoErr);
        EXPECT_EQ(v, qelECCResult_InvalidSignature) << k.what;
    }
    // For SM2 the private key is varied and k stays fixed, because the value inverted is 1 + d.
    // For DSA it is k, so the loop above varies that.
    for (const Operand& dOp : kPrivateKeys) {
        BigNum d(3, dOp.value), k(3, kK), r(3, "abc"), s(3, "def");
        if (!refusedOrMade(qelsECCPSignSM2(e.ptr(), d.ptr(), k.ptr(), r.ptr(), s.ptr(), c.ptr()), dOp, r, s))
            continue;
        Point q(kCurveBits);
        ASSERT_EQ(qelsECCPPublicKey(d.ptr(), q.ptr(), c.ptr()), qelStsNoErr);
        ASSERT_EQ(qelsECCPVerifySM2(e.ptr(), q.ptr(), r.ptr(), s.ptr(), &v, c.ptr()), qelStsNoErr);
        EXPECT_EQ(v, qelECCResult_Valid) << dOp.what;
    }
}

/* SetStd, Get, Set with the same values, as the curve benchmarks do, keep a bound table and give
 * the same keys and signatures. */
TEST(EccpSign, ResettingTheSameCurveKeepsTheTable)
{
    Eccp c(ECCP256r1);
    ASSERT_EQ(qelsECCPBindGxyTblStd256r1(c.ptr()), qelStsNoErr);
    // The address is kept, so the later check asks for the very same table and not for one with
    // equal content.
    const cpPrecompBaseTable* table = c.rec()->pBaseTable;
    std::string before;
    for (int round = 0; round < 2; round++) {
        // The same seed in both rounds yields the same d and k, so a difference in the results
        // must come from the context.
        qeltest::SeededPrng rng("7ab1e");
        BigNum d(8), k(8), e(8, "5555"), r(8), s(8);
        Point q(256), kg(256);
        ASSERT_EQ(qelsECCPGenKeyPair(d.ptr(), q.ptr(), c.ptr(), qelsPRNGen, rng.ctx()), qelStsNoErr);
        ASSERT_EQ(qelsECCPGenKeyPair(k.ptr(), kg.ptr(), c.ptr(), qelsPRNGen, rng.ctx()), qelStsNoErr);
        ASSERT_EQ(qelsECCPSetKeyPair(k.ptr(), kg.ptr(), 0, c.ptr()), qelStsNoErr);
        ASSERT_EQ(qelsECCPSignDSA(e.ptr(), d.ptr(), r.ptr(), s.ptr(), c.ptr()), qelStsNoErr);
        ASSERT_EQ(qelsECCPSignSM2(e.ptr(), d.ptr(), k.ptr(), r.ptr(), s.ptr(), c.ptr()), qelStsNoErr);
        const std::string now = d.hex() + q.xy(c.ptr()) + kg.xy(c.ptr()) + r.hex() + s.hex();
        if (round == 0) {
            before = now;
            // The curve is set again at the end of round 0 alone; round 1 then works on the reset
            // context and is compared with the results from before.
            ASSERT_EQ(qelsECCPSetStd(ECCP256r1, c.ptr()), qelStsNoErr);
            BigNum p(8), a(8), b(8), gx(8), gy(8), n(8);
            int h = 0;
            ASSERT_EQ(qelsECCPGet(p.ptr(), a.ptr(), b.ptr(), gx.ptr(), gy.ptr(), n.ptr(), &h, c.ptr()), qelStsNoErr);
            // Everything passed in was just read back from the context, the cofactor included, so
            // the curve is unchanged although it is set from plain numbers.
            ASSERT_EQ(qelsECCPSet(p.ptr(), a.ptr(), b.ptr(), gx.ptr(), gy.ptr(), n.ptr(), h, c.ptr()), qelStsNoErr);
            EXPECT_EQ(c.rec()->pBaseTable, table);
        } else {
            EXPECT_EQ(now, before);
        }
    }
}

}  // namespace
