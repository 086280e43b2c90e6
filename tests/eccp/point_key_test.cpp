/* Points and keys of the older interface: records for a field size, coordinates as big numbers,
 * the stored key pairs, key generation, and the key and Diffie-Hellman functions with the
 * context's scratch, which must agree with the curve interface. */
#include <climits>
#include "eccp_fixture.h"

using namespace eccptest;

namespace {

// Covers the point record from the inside out: its memory layout at 521 bits, then conversion,
// addition, negation, comparison and scalar multiplication on P-256, and last the refusals of the
// two converters.
TEST(EccpPoint, InitAndCoordinates)
{
    // 521 bits take 17 words of 32 bits, since 16 words hold just 512. The record keeps three such
    // coordinates in a row, which makes the 3 * 17 words checked below.
    Point pt(521);
    _cpGFpECPoint* p = pt.ptr();
    EXPECT_EQ(p->id, GFPEC_POINT_ID);
    EXPECT_EQ(p->flags, 0);
    EXPECT_EQ(p->elemLen, 17);
    // The coordinates start right behind the header in the same buffer and pData holds their
    // address, so a record copied byte by byte would still point into the old one.
    EXPECT_EQ((uint8_t*)p->pData, (uint8_t*)p + sizeof(_cpGFpECPoint));
    // The fixture fills the buffer with 0x5A5A5A5A before the init call, so zeros here prove that
    // init cleared the coordinates.
    for (int i = 0; i < 3 * 17; i++)
        ASSERT_EQ(p->pData[i], 0u);
    /* sizes refused write nothing */
    const Words head((uint32_t*)p, (uint32_t*)(p + 1));
    for (int bad : {1, 0, INT_MIN})
        EXPECT_EQ(qelsECCPPointInit(bad, p), qelStsSizeErr) << bad;
    // The snapshot spans the header words from p to p + 1; the coordinates behind it are not
    // compared.
    EXPECT_TRUE(Words((uint32_t*)p, (uint32_t*)(p + 1)) == head);
    EXPECT_EQ(qelsECCPPointInit(256, nullptr), qelStsNullPtrErr);

    Eccp c(ECCP256r1);
    Point g(256);
    basePoint(c, g);
    // basePoint stored these values through qelsECCPSetPoint, so the comparison covers the
    // conversion into the field's internal form and back.
    EXPECT_EQ(g.xy(c.ptr()), paramHex(secp256r1_gx, 32) + " " + paramHex(secp256r1_gy, 32));
    QelECCResult r;
    ASSERT_EQ(qelsECCPCheckPoint(g.ptr(), &r, c.ptr()), qelStsNoErr);
    EXPECT_EQ(r, qelECCResult_Valid);
    /* 2G + (-G) = G */
    Point t(256), n(256);
    // The same point is passed as both operands, so the addition has to cope with doubling.
    ASSERT_EQ(qelsECCPAddPoint(g.ptr(), g.ptr(), t.ptr(), c.ptr()), qelStsNoErr);
    ASSERT_EQ(qelsECCPNegativePoint(g.ptr(), n.ptr(), c.ptr()), qelStsNoErr);
    // Here t is operand and result at once, which requires the addition to work in place.
    ASSERT_EQ(qelsECCPAddPoint(t.ptr(), n.ptr(), t.ptr(), c.ptr()), qelStsNoErr);
    // t comes out of two additions and may carry a Z other than one, so the comparison has to be
    // of points and not of stored words.
    ASSERT_EQ(qelsECCPComparePoint(t.ptr(), g.ptr(), &r, c.ptr()), qelStsNoErr);
    EXPECT_EQ(r, qelECCResult_PointsEqual);
    ASSERT_EQ(qelsECCPSetPointAtInfinity(t.ptr(), c.ptr()), qelStsNoErr);
    ASSERT_EQ(qelsECCPCheckPoint(t.ptr(), &r, c.ptr()), qelStsNoErr);
    EXPECT_EQ(r, qelECCResult_PointAtInfinity);
    /* order·G through the context's scratch */
    BigNum order(8, paramHex(secp256r1_r, 32));
    // The scalar equals the group order itself. It must be accepted as it is and lead to the point
    // at infinity.
    ASSERT_EQ(qelsECCPMulPointScalar(g.ptr(), order.ptr(), t.ptr(), c.ptr()), qelStsNoErr);
    ASSERT_EQ(qelsECCPCheckPoint(t.ptr(), &r, c.ptr()), qelStsNoErr);
    EXPECT_EQ(r, qelECCResult_PointAtInfinity);

    /* the checks of the two converters */
    std::vector<uint32_t> junk(64, 0);
    // The zeroed block has no matching id, so it serves below as a context and as a number that
    // the id checks must refuse.
    _cpBigNum* J = (_cpBigNum*)junk.data();
    // Seven words hold 224 bits, one word short of a P-256 coordinate.
    BigNum x(8, "1"), small(7);
    EXPECT_EQ(qelsECCPSetPoint(x.ptr(), x.ptr(), t.ptr(), nullptr), qelStsNullPtrErr);
    EXPECT_EQ(qelsECCPSetPoint(x.ptr(), x.ptr(), t.ptr(), (_cpGFpEC*)junk.data()), qelStsContextMatchErr);
    EXPECT_EQ(qelsECCPSetPoint(nullptr, x.ptr(), t.ptr(), c.ptr()), qelStsNullPtrErr);
    EXPECT_EQ(qelsECCPSetPoint(x.ptr(), J, t.ptr(), c.ptr()), qelStsContextMatchErr);
    // A null output is allowed and skipped, but an output that is given is still checked, as the
    // id error with a null y shows.
    EXPECT_EQ(qelsECCPGetPoint(J, nullptr, g.ptr(), c.ptr()), qelStsContextMatchErr);
    EXPECT_EQ(qelsECCPGetPoint(nullptr, small.ptr(), g.ptr(), c.ptr()), qelStsOutOfRangeErr);
    BigNum y(8);
    ASSERT_EQ(qelsECCPGetPoint(nullptr, y.ptr(), g.ptr(), c.ptr()), qelStsNoErr);
    EXPECT_EQ(y.hex(), paramHex(secp256r1_gy, 32));
    /* the field's pool is where it was */
    EXPECT_EQ(gfecEngine(c.rec())->poolUsed, 0);
}

/* Both halves are checked before either is stored; a null half leaves its slot alone. */
TEST(EccpKeys, SetKeyPair)
{
    // The last flag picks the slot: 1 stores into pPrivate and pPublic, 0 into pPrivateE and
    // pPublicE.
    Eccp c(ECCP256r1);
    Point g(256);
    basePoint(c, g);
    _cpGFpEC* ec = c.rec();
    // A copy of the whole context, compared after the empty calls and again after the refused
    // ones, so a change in any slot would show.
    const std::vector<uint8_t> before = c.bytes();
    EXPECT_EQ(qelsECCPSetKeyPair(nullptr, nullptr, 1, c.ptr()), qelStsNoErr);
    EXPECT_EQ(qelsECCPSetKeyPair(nullptr, nullptr, 0, c.ptr()), qelStsNoErr);
    EXPECT_TRUE(c.bytes() == before);

    // A one followed by 64 hex zeros is 2^256. That takes 257 bits, one more than the order of
    // P-256 has.
    BigNum tooLong(10, "1" + std::string(64, '0')), d(8, "1234");
    Point other(192);
    std::vector<uint32_t> junk(64, 0);
    EXPECT_EQ(qelsECCPSetKeyPair(d.ptr(), g.ptr(), 1, nullptr), qelStsNullPtrErr);
    EXPECT_EQ(qelsECCPSetKeyPair(tooLong.ptr(), g.ptr(), 1, c.ptr()), qelStsRangeErr);
    for (const auto& u : bntest::missizedNumbers(8, "1234"))
        EXPECT_EQ(qelsECCPSetKeyPair(u->ptr(), g.ptr(), 0, c.ptr()), qelStsContextMatchErr) << u->st()->size;
    EXPECT_EQ(qelsECCPSetKeyPair((_cpBigNum*)junk.data(), g.ptr(), 1, c.ptr()), qelStsContextMatchErr);
    // The private half is valid in this call and the next. Storing it before the point is checked
    // would change the context and fail the comparison below.
    EXPECT_EQ(qelsECCPSetKeyPair(d.ptr(), other.ptr(), 0, c.ptr()), qelStsOutOfRangeErr);
    EXPECT_EQ(qelsECCPSetKeyPair(d.ptr(), (_cpGFpECPoint*)junk.data(), 0, c.ptr()), qelStsContextMatchErr);
    EXPECT_TRUE(c.bytes() == before);

    /* a Jacobian point is stored affine */
    Point g2(256);
    ASSERT_EQ(qelsECCPAddPoint(g.ptr(), g.ptr(), g2.ptr(), c.ptr()), qelStsNoErr);
    ASSERT_EQ(qelsECCPSetKeyPair(d.ptr(), g2.ptr(), 0, c.ptr()), qelStsNoErr);
    EXPECT_EQ(ec->pPrivateE[0], 0x1234u);
    // X, Y and Z take 8 words each, so Z starts at word 16. Coordinates are kept in Montgomery
    // form, where one is pMontR.
    EXPECT_EQ(H(ec->pPublicE + 16, 8), H(gfecEngine(ec)->pMontR, 8)); /* Z = one */
    // The regular slot is still zero, so flag 0 reached the ephemeral pair alone.
    EXPECT_EQ(ec->pPrivate[0], 0u);
    ASSERT_EQ(qelsECCPSetKeyPair(nullptr, g.ptr(), 1, c.ptr()), qelStsNoErr);
    // The words match directly because g is already affine; normalizing it changes nothing. 24
    // words are the three coordinates.
    EXPECT_EQ(H(ec->pPublic, 24), H(g.ptr()->pData, 24));
}

/* Key generation: reproducible with a seeded generator, 0 < d < n, Q = d·G (with and without the
 * table); a failing generator gives qelStsErr and writes nothing. */
TEST(EccpKeys, GenKeyPair)
{
    // The orders differ in length from the fields in both directions: secp160r1 has a 161-bit
    // order over a 160-bit field, secp112r2 an order shorter than its field. Numbers of 18 words
    // leave room for each.
    for (QelsECType t : {ECCP256r1, ECCP160r1, ECCP112r2, SM2}) {
        SCOPED_TRACE(stdType(t).curve);
        Eccp c(t);
        const int bits = c.bits();
        std::string keys[2];
        for (int round = 0; round < 2; round++) {
            // The generator is built anew with the same seed in each round, which is what makes
            // the two keys comparable.
            qeltest::SeededPrng rng("0123456789abcdef");
            BigNum d(18);
            Point q(bits), q2(bits);
            ASSERT_EQ(qelsECCPGenKeyPair(d.ptr(), q.ptr(), c.ptr(), qelsPRNGen, rng.ctx()), qelStsNoErr);
            keys[round] = d.hex() + " " + q.xy(c.ptr());
            EXPECT_LT(cpCmp_BNU(d.st()->number, d.st()->size, c.rec()->pOrderEngine->pModulus,
                                c.rec()->pOrderEngine->modLen),
                      0);
            ASSERT_EQ(qelsECCPPublicKey(d.ptr(), q2.ptr(), c.ptr()), qelStsNoErr);
            EXPECT_EQ(q2.xy(c.ptr()), q.xy(c.ptr()));
            QelECCResult r;
            ASSERT_EQ(qelsECCPValidateKeyPair(d.ptr(), q.ptr(), &r, c.ptr()), qelStsNoErr);
            EXPECT_EQ(r, qelECCResult_Valid);
            // The context outlives the rounds, so for these two curves round 0 generates without a
            // table and round 1 with the one bound here. The comparison of keys[0] and keys[1]
            // therefore covers both ways of computing d·G.
            if (t == ECCP256r1 || t == SM2) {
                ASSERT_EQ((t == SM2 ? qelsECCPBindGxyTblStdSM2 : qelsECCPBindGxyTblStd256r1)(c.ptr()), qelStsNoErr);
                ASSERT_EQ(qelsECCPPublicKey(d.ptr(), q2.ptr(), c.ptr()), qelStsNoErr);
                EXPECT_EQ(q2.xy(c.ptr()), q.xy(c.ptr()));
            }
        }
        EXPECT_EQ(keys[0], keys[1]);
    }

    Eccp c(ECCP256r1);
    BigNum d(8, "abc"), small(7);
    Point q(256), q192(192);
    // The callback returns a status other than qelStsErr, so the expectation below also shows that
    // its own code is not passed through.
    auto fails = [](uint32_t*, int, void*) -> QelStatusCode { return qelStsErr - 100; };
    // Reports success but yields zero bits, rounded up to whole words: 256 bits clear 8 words. As
    // d = 0 is out of range, each draw is rejected and the generation has to give up.
    auto zeros = [](uint32_t* p, int bits, void*) -> QelStatusCode {
        memset(p, 0, 4 * (size_t)((bits + 31) / 32));
        return qelStsNoErr;
    };
    EXPECT_EQ(qelsECCPGenKeyPair(d.ptr(), q.ptr(), c.ptr(), fails, nullptr), qelStsErr);
    EXPECT_EQ(d.hex(), "00000abc");
    EXPECT_EQ(qelsECCPGenKeyPair(d.ptr(), q.ptr(), c.ptr(), zeros, nullptr), qelStsErr); /* bounded */
    EXPECT_EQ(d.hex(), "00000abc");
    std::vector<uint32_t> junk(64, 0);
    EXPECT_EQ(qelsECCPGenKeyPair(d.ptr(), q.ptr(), nullptr, zeros, nullptr), qelStsNullPtrErr);
    EXPECT_EQ(qelsECCPGenKeyPair(d.ptr(), q.ptr(), c.ptr(), nullptr, nullptr), qelStsNullPtrErr);
    EXPECT_EQ(qelsECCPGenKeyPair(d.ptr(), q.ptr(), (_cpGFpEC*)junk.data(), zeros, nullptr), qelStsContextMatchErr);
    EXPECT_EQ(qelsECCPGenKeyPair(nullptr, q.ptr(), c.ptr(), zeros, nullptr), qelStsNullPtrErr);
    EXPECT_EQ(qelsECCPGenKeyPair((_cpBigNum*)junk.data(), q.ptr(), c.ptr(), zeros, nullptr), qelStsContextMatchErr);
    EXPECT_EQ(qelsECCPGenKeyPair(small.ptr(), q.ptr(), c.ptr(), zeros, nullptr), qelStsSizeErr);
    EXPECT_EQ(qelsECCPGenKeyPair(d.ptr(), (_cpGFpECPoint*)junk.data(), c.ptr(), zeros, nullptr), qelStsContextMatchErr);
    EXPECT_EQ(qelsECCPGenKeyPair(d.ptr(), q192.ptr(), c.ptr(), zeros, nullptr), qelStsRangeErr);
    // This context has been initialized but has no curve. Eight words are too few for its order
    // length and give the size error; with nine words the call gets as far as the missing curve,
    // so the size is checked first.
    Eccp none(256);
    BigNum d9(9);
    EXPECT_EQ(qelsECCPGenKeyPair(d.ptr(), q.ptr(), none.ptr(), zeros, nullptr), qelStsSizeErr); /* 257 bits */
    EXPECT_EQ(qelsECCPGenKeyPair(d9.ptr(), q.ptr(), none.ptr(), zeros, nullptr), qelStsContextMatchErr);
}

/* Diffie-Hellman of the older interface equals the curve interface's over the same curve. */
TEST(EccpKeys, SharedSecretsAgreeWithTheCurveInterface)
{
    for (QelsECType t : {ECCP256r1, ECCP128r2, ECCP521r1}) {
        SCOPED_TRACE(stdType(t).curve);
        Eccp c(t);
        qeltest::SeededPrng rng("5eed");
        BigNum da(18), db(18), s1(18), s2(18), s3(18), s4(18);
        Point qa(c.bits()), qb(c.bits());
        // Both pairs are drawn from one running generator, so the second key continues the
        // sequence and does not repeat the first.
        ASSERT_EQ(qelsECCPGenKeyPair(da.ptr(), qa.ptr(), c.ptr(), qelsPRNGen, rng.ctx()), qelStsNoErr);
        ASSERT_EQ(qelsECCPGenKeyPair(db.ptr(), qb.ptr(), c.ptr(), qelsPRNGen, rng.ctx()), qelStsNoErr);
        ASSERT_EQ(qelsECCPSharedSecretDH(da.ptr(), qb.ptr(), s1.ptr(), c.ptr()), qelStsNoErr);
        ASSERT_EQ(qelsECCPSharedSecretDH(db.ptr(), qa.ptr(), s2.ptr(), c.ptr()), qelStsNoErr);
        EXPECT_EQ(s1.hex(), s2.hex());
        std::vector<uint8_t> scratch(cpECCPScratchSize(c.bits()) + 64);
        // c.rec() is the curve record inside the same context. The curve interface takes its
        // scratch from the caller, where the older one uses the context's own.
        ASSERT_EQ(qelsGFpECSharedSecretDH(da.ptr(), qb.ptr(), s3.ptr(), c.rec(), scratch.data()), qelStsNoErr);
        EXPECT_EQ(s3.hex(), s1.hex());
        ASSERT_EQ(qelsECCPSharedSecretDHC(da.ptr(), qb.ptr(), s4.ptr(), c.ptr()), qelStsNoErr);
        // s3 is overwritten with the cofactor variant here, so its comparison with s1 has to come
        // before this line.
        ASSERT_EQ(qelsGFpECSharedSecretDHC(da.ptr(), qb.ptr(), s3.ptr(), c.rec(), scratch.data()), qelStsNoErr);
        EXPECT_EQ(s4.hex(), s3.hex());
        // The cofactor variant multiplies by the cofactor as well. That is 1 on the other two
        // curves, where both secrets coincide, but 4 on secp128r2, where they need not.
        if (t != ECCP128r2) {
            EXPECT_EQ(s4.hex(), s1.hex());
        }
    }
    std::vector<uint32_t> junk(64, 0);
    BigNum d(8, "1"), s(8);
    Point q(256);
    for (auto f : {qelsECCPSharedSecretDH, qelsECCPSharedSecretDHC}) {
        EXPECT_EQ(f(d.ptr(), q.ptr(), s.ptr(), nullptr), qelStsNullPtrErr);
        EXPECT_EQ(f(d.ptr(), q.ptr(), s.ptr(), (_cpGFpEC*)junk.data()), qelStsContextMatchErr);
    }
}

}  // namespace
