/* ECDSA, Nyberg-Rueppel and SM2: known answers (the example of GB/T 32918.2 Appendix A on its
 * example curve, Nyberg-Rueppel values computed offline in Python), round trips, the checks of
 * each export in order, and what the outputs hold after an error. */
#include <functional>
#include "schemes_fixture.h"
#include "support/composite_order.h"
#include "support/seeded_prng.h"

namespace {

using namespace schemes;

// The arguments are the digest, the private key d, the one-time number k, the outputs r and s, the
// curve and its scratch. The three signing exports share this type, so one loop can run them all
// with the same inputs.
typedef QelStatusCode (*SignFn)(const _cpBigNum*, const _cpBigNum*, const _cpBigNum*, _cpBigNum*, _cpBigNum*,
                                _cpGFpEC*, uint8_t*);
// The arguments are the digest, the public point, r, s, the verdict, the curve and its scratch.
// The status tells whether the arguments were usable and the verdict whether the signature holds:
// a wrong signature gives qelStsNoErr with qelECCResult_InvalidSignature.
typedef QelStatusCode (*VerifyFn)(const _cpBigNum*, const _cpGFpECPoint*, const _cpBigNum*, const _cpBigNum*,
                                  QelECCResult*, _cpGFpEC*, uint8_t*);
// Pairs the two exports of one scheme. The name labels failures and is also compared with "NR"
// where Nyberg-Rueppel is expected to behave differently, so renaming an entry changes what the
// tests expect.
struct Scheme {
    const char* name;
    SignFn sign;
    VerifyFn verify;
};
// The order matters: tests pick entries by index (0 ECDSA, 1 Nyberg-Rueppel, 2 SM2), and
// ChecksInOrder chooses its column of expected statuses the same way. A new scheme belongs at the
// end, and would need a column there as well.
const Scheme kSchemes[] = {{"DSA", qelsGFpECSignDSA, qelsGFpECVerifyDSA},
                           {"NR", qelsGFpECSignNR, qelsGFpECVerifyNR},
                           {"SM2", qelsGFpECSignSM2, qelsGFpECVerifySM2}};

// The order n of P-256, most significant digit first. W turns it into eight words with the least
// significant first, so word 0 is fc632551; the tests change that word to get values just above or
// below n.
const char* kN256 = "ffffffff00000000ffffffffffffffffbce6faada7179e84f3b9cac2fc632551";

// Verifies one signature and returns the verdict, expecting the call itself to succeed. It suits
// only well-formed input; tests that expect an error status call verify directly.
QelECCResult verdictOf(const Scheme& s, const std::string& e, Point& q, BigNum& r, BigNum& sg, Curve& c)
{
    // The room follows the digest's own length plus one word, not the order's, because some
    // callers pass digests longer than the order.
    auto msg = num(e, (int)W(e).size() + 1);
    // Starts at a value that is neither verdict, so a call that returns without writing a result
    // cannot pass for a valid or an invalid signature.
    QelECCResult v = (QelECCResult)-1;
    EXPECT_EQ(s.verify(msg->ptr(), q, r.ptr(), sg.ptr(), &v, c.ctx(), c.scratch()), qelStsNoErr);
    return v;
}

// Fixing k makes the signature deterministic, so r and s can be compared with the published values
// digit for digit. The curve goes through the constructor for arbitrary parameters, which tests
// signing without a built-in field method or a table.
TEST(Sm2Signature, ExampleOfTheStandard)
{
    /* GB/T 32918.2-2016, Appendix A.2: the example curve over a 256-bit prime, its e, d and k */
    Curve c("8542d69e4c044f18e8b92435bf6ff7de457283915c45517d722edb8b08f1dfc3",
            "787968b4fa32c3fd2417842e73bbfeff2f3c848b6831d7e0ec65228b3937e498",
            "63e4c6d3b23b0c849cf84241484bfe48f61d59a5b16ba06e6e12d1da27c5249a",
            "421debd61b62eab6746434ebc3cc315e32220b3badd50bdc4c4e6c147fedd43d",
            "0680512bcbb42c07d47349d2153b70c4e5d7fdfcbfa36ea1a85841b9e46e09a2",
            "8542d69e4c044f18e8b92435bf6ff7dd297720630485628d5ae74ee7c32e79b7", "1");
    // 256-bit values fill eight words; the ninth is spare room.
    auto e = num("b524f552cd82b8b028476e005c377fb19a87e6fc682d48bb5d42e3d9b9effe76", 9);
    auto d = num("128b2fa8bd433c6c068c8d803dff79792a519a55171b1b650c23661d15897263", 9);
    auto k = num("6cb28d99385c175c94f94e934817663fc176d925dd72b727260dbaae1fb2f96f", 9);
    BigNum r(9), s(9);
    ASSERT_EQ(qelsGFpECSignSM2(e->ptr(), d->ptr(), k->ptr(), r.ptr(), s.ptr(), c.ctx(), c.scratch()), qelStsNoErr);
    EXPECT_EQ(r.hex(), "40f1ec59f793d9f49e09dcef49130d4194f79fb1eed2caa55bacdb49c4e755d1");
    EXPECT_EQ(s.hex(), "6fc6dac32c5d5cf10c77dfb20f7c2eb667a457872fb09ec56327a67ec7deebe7");
    // The public key is derived from d and compared with the published point before it is used, so
    // a failure in key generation is told apart from one in verification.
    Point q(c);
    ASSERT_EQ(qelsGFpECPublicKey(d->ptr(), q, c.ctx(), c.scratch()), qelStsNoErr);
    EXPECT_EQ(q.affine(), "0ae4c7798aa0f119471bee11825be46202bb79e2a5844495e97c04ff4df2548a "
                          "7c0240f88f1cd4e16352a73c17b7f16f07353e53a176d684a9fe0c6bb798e857");
    EXPECT_EQ(verdictOf(kSchemes[2], "b524f552cd82b8b028476e005c377fb19a87e6fc682d48bb5d42e3d9b9effe76", q, r, s, c),
              qelECCResult_Valid);
    // The digest differs from the signed one in its last bit only (76 becomes 77), which must be
    // enough to turn the verdict.
    EXPECT_EQ(verdictOf(kSchemes[2], "b524f552cd82b8b028476e005c377fb19a87e6fc682d48bb5d42e3d9b9effe77", q, r, s, c),
              qelECCResult_InvalidSignature);
    EXPECT_TRUE(c.poolsAtRest());
}

TEST(NrSignature, KnownAnswerOnP256)
{
    /* computed offline (Python, affine arithmetic): r = x(kG) + e, s = k - d r mod n */
    for (bool table : {false, true}) {
        // The same r and s are expected with and without the table, since the table may change how
        // kG is computed but not its value.
        Curve c(*stdSpec("P-256"), table);
        auto e = num("0a425d2d0343a12ab398fb89003125f20a0e171195be61dd089a1295b3463ba6", 9);
        auto d = num("dfed52c78f160cd78db9ba868c8f89e1950b165642de46b17316870e125f4c21", 9);
        auto k = num("af0d54a524e2844a2e4f4318d7a6fc71c1c1da0c02801b652d2cfd752e3903c0", 9);
        BigNum r(9), s(9);
        ASSERT_EQ(qelsGFpECSignNR(e->ptr(), d->ptr(), k->ptr(), r.ptr(), s.ptr(), c.ctx(), c.scratch()), qelStsNoErr);
        EXPECT_EQ(r.hex(), "79cd8ef9bdfec3b562a60ef6246cd5faba73b5fba6a253d504e1f6cb5fef606c");
        EXPECT_EQ(s.hex(), "f8e48dd22aea4c561227ab33a2a96a93c85effba2f6920c21cb20a9d3f885748");
        // The public point is given by its coordinates instead of being computed from d, so this
        // verification does not depend on qelsGFpECPublicKey.
        Point q(c, "a6a421dc210b16a7a962fa3631f6297a07a22eb15115501538aa28c2396a3282",
                "4f1ba5f21967a5622d8e7a99ee36b03a707fb7a42be8c460beb742b8360cb07c");
        EXPECT_EQ(verdictOf(kSchemes[1], e->hex(), q, r, s, c), qelECCResult_Valid);
    }
}

TEST(Signatures, RoundTripsOnEveryTableCurve)
{
    /* each scheme on the curves with a table, with and without it: the same signature both
     * ways, valid for its key and digest, invalid for another key or digest */
#ifdef QEL_TEST_LARGE_SIZES
    const int rounds = 3;
#else
    const int rounds = 1;
#endif
    // A fixed seed gives the same keys and digests on each run, so a failure can be repeated.
    qeltest::SeededPrng prng("0badc0ffee");
    for (const StdSpec& params : stdSpecs()) {
        // Two contexts of the same curve that differ only in the table. Keys are made on plain,
        // and points initialised there are also passed to bound, which works because both have the
        // same parameters.
        Curve plain(params, false), bound(params, true);
        // One word more than the order needs: 521 bits take 17 words, so the room is 18 on P-521,
        // and 7 on P-192.
        const int room = plain.orderLen() + 1;
        for (int i = 0; i < rounds; i++) {
            BigNum d(room), k(room), other(room), e(room);
            // The digest e is drawn like a private key because that keeps it below the order;
            // Nyberg-Rueppel would refuse a larger one. The value other has two uses: as the
            // private key behind q2 and, further down, as a digest that was not signed.
            for (BigNum* v : {&d, &k, &other, &e})
                ASSERT_EQ(qelsGFpECPrivateKey(v->ptr(), plain.ctx(), qelsPRNGen, prng.ctx()), qelStsNoErr);
            Point q(plain), q2(plain);
            ASSERT_EQ(qelsGFpECPublicKey(d.ptr(), q, plain.ctx(), plain.scratch()), qelStsNoErr);
            ASSERT_EQ(qelsGFpECPublicKey(other.ptr(), q2, plain.ctx(), plain.scratch()), qelStsNoErr);
            for (const Scheme& s : kSchemes) {
                SCOPED_TRACE(std::string(params.name) + " " + s.name);
                BigNum r1(room), s1(room), r2(room), s2(room);
                ASSERT_EQ(s.sign(e.ptr(), d.ptr(), k.ptr(), r1.ptr(), s1.ptr(), plain.ctx(), plain.scratch()), qelStsNoErr);
                // The same e, d and k as the call before, so the table is the only difference and
                // both signatures must agree.
                ASSERT_EQ(s.sign(e.ptr(), d.ptr(), k.ptr(), r2.ptr(), s2.ptr(), bound.ctx(), bound.scratch()), qelStsNoErr);
                EXPECT_EQ(r1.hex() + s1.hex(), r2.hex() + s2.hex());
                // The signature made without the table is verified on the context that has it, so
                // the joint product of the verification is covered with a table here and without
                // one in the two calls below.
                EXPECT_EQ(verdictOf(s, e.hex(), q, r1, s1, bound), qelECCResult_Valid);
                EXPECT_EQ(verdictOf(s, e.hex(), q2, r1, s1, plain), qelECCResult_InvalidSignature);
                // Key and digest are changed one at a time: q2 with the right digest above, the
                // right key with another digest here. Either alone must make the signature
                // invalid.
                EXPECT_EQ(verdictOf(s, other.hex(), q, r1, s1, plain), qelECCResult_InvalidSignature);
                EXPECT_TRUE(plain.poolsAtRest() && bound.poolsAtRest());
            }
        }
    }
}

TEST(Signatures, LongDigestsAreReducedByDsaAndSm2)
{
    /* a digest of n + e or more words signs as e; Nyberg-Rueppel refuses it */
    Curve c(*stdSpec("P-256"), true);
    // Both d and k stay fixed for all signatures of this test, so equal digests modulo n must give
    // equal signatures.
    auto d = num("1234567", 9), k = num("89abcdef", 9);
    Words long1 = W(kN256);
    // Makes the value n + 16: fc632551 becomes fc632561 in the lowest word, with no carry into the
    // next. Reduced modulo n it is 10 in hex, the value of small below.
    long1[0] += 0x10;
    // Sixteen words, 512 bits, are twice the length of the order, so reducing this digest takes
    // more than one subtraction of n.
    Words longer(16, 0x01010101);
    for (const Scheme& s : kSchemes) {
        SCOPED_TRACE(s.name);
        BigNum r1(9), s1(9), r2(9), s2(9);
        auto big = num(H(long1), 10), small = num("10", 9);
        if (std::string(s.name) == "NR") {
            EXPECT_EQ(s.sign(big->ptr(), d->ptr(), k->ptr(), r1.ptr(), s1.ptr(), c.ctx(), c.scratch()), qelStsMessageErr);
            // The verdict must still be -1 after the refusal. Passing small as both r and s is
            // enough, because the digest is expected to be refused before any verdict is reached.
            QelECCResult v = (QelECCResult)-1;
            Point q(c);
            ASSERT_EQ(qelsGFpECPublicKey(d->ptr(), q, c.ctx(), c.scratch()), qelStsNoErr);
            EXPECT_EQ(s.verify(big->ptr(), q, small->ptr(), small->ptr(), &v, c.ctx(), c.scratch()), qelStsMessageErr);
            EXPECT_EQ(v, (QelECCResult)-1);
            continue;
        }
        ASSERT_EQ(s.sign(big->ptr(), d->ptr(), k->ptr(), r1.ptr(), s1.ptr(), c.ctx(), c.scratch()), qelStsNoErr);
        ASSERT_EQ(s.sign(small->ptr(), d->ptr(), k->ptr(), r2.ptr(), s2.ptr(), c.ctx(), c.scratch()), qelStsNoErr);
        EXPECT_EQ(r1.hex() + s1.hex(), r2.hex() + s2.hex());
        // No short equivalent is computed for this digest, so the round trip stands in for it:
        // signing and verifying must reduce it to the same number.
        auto wide = num(H(longer), 17);
        ASSERT_EQ(s.sign(wide->ptr(), d->ptr(), k->ptr(), r1.ptr(), s1.ptr(), c.ctx(), c.scratch()), qelStsNoErr);
        Point q(c);
        ASSERT_EQ(qelsGFpECPublicKey(d->ptr(), q, c.ctx(), c.scratch()), qelStsNoErr);
        EXPECT_EQ(verdictOf(s, H(longer), q, r1, s1, c), qelECCResult_Valid);
    }
}

/* A curve over GF(p^2) = GF(p)[u]/(u^2 + 1) with a subgroup (any: the signatures refuse the
 * field before they look at it). */
TEST(Signatures, ExtensionFieldsAreRefused)
{
    // Each size query overwrites this one variable, so the memory for an object has to be
    // allocated before the next query.
    int size = 0;
    ASSERT_EQ(qelsGFpGetSize(192, &size), qelStsNoErr);
    qeltest::Placed ground(size, 0);
    ASSERT_EQ(qelsGFpInitFixed(192, qelsGFpMethod_p192r1(), ground.as<_cpGFp>()), qelStsNoErr);
    ASSERT_EQ(qelsGFpElementGetSize(ground.as<_cpGFp>(), &size), qelStsNoErr);
    std::vector<uint8_t> g0((size_t)size);
    const uint32_t one = 1;
    ASSERT_EQ(qelsGFpElementInit(&one, 1, (_cpGFpElement*)g0.data(), ground.as<_cpGFp>()), qelStsNoErr);
    ASSERT_EQ(qelsGFpxGetSize(ground.as<_cpGFp>(), 2, &size), qelStsNoErr);
    qeltest::Placed field(size, 0);
    // The element g0 holds 1, the constant term of u^2 + 1. The ground field must be set up before
    // this call, and its memory stays alive for as long as the extension is used.
    ASSERT_EQ(qelsGFpxInitBinomial(ground.as<_cpGFp>(), 2, (_cpGFpElement*)g0.data(), qelsGFpxMethod_binom2(),
                                   field.as<_cpGFp>()),
              qelStsNoErr);
    ASSERT_EQ(qelsGFpECGetSize(field.as<_cpGFp>(), &size), qelStsNoErr);
    qeltest::Placed curve(size, 0);
    _cpGFpEC* ec = curve.as<_cpGFpEC>();
    // Null is passed for both coefficients, and the base point (1, 2) and order 11 set below are
    // placeholders. They only have to get the context past its setup, since no point is ever
    // multiplied here.
    ASSERT_EQ(qelsGFpECInit(field.as<_cpGFp>(), nullptr, nullptr, ec), qelStsNoErr);
    ASSERT_EQ(qelsGFpElementGetSize(field.as<_cpGFp>(), &size), qelStsNoErr);
    std::vector<uint8_t> gx((size_t)size), gy((size_t)size);
    const uint32_t two = 2;
    ASSERT_EQ(qelsGFpElementInit(&one, 1, (_cpGFpElement*)gx.data(), field.as<_cpGFp>()), qelStsNoErr);
    ASSERT_EQ(qelsGFpElementInit(&two, 1, (_cpGFpElement*)gy.data(), field.as<_cpGFp>()), qelStsNoErr);
    BigNum order(2, "b"), h(2, "1"), e(2, "1"), d(2, "2"), k(2, "3"), r(8), s(8);
    ASSERT_EQ(qelsGFpECSetSubgroup((_cpGFpElement*)gx.data(), (_cpGFpElement*)gy.data(), order.ptr(), h.ptr(), ec),
              qelStsNoErr);
    ASSERT_EQ(qelsGFpECPointGetSize(ec, &size), qelStsNoErr);
    std::vector<uint8_t> qm((size_t)size);
    ASSERT_EQ(qelsGFpECPointInit(nullptr, nullptr, (_cpGFpECPoint*)qm.data(), ec), qelStsNoErr);
    // A fixed 64 KiB instead of a size asked from the library; the calls are expected to return
    // before they do any curve arithmetic.
    std::vector<uint8_t> scratch(1 << 16);
    QelECCResult v = (QelECCResult)-1;
    for (const Scheme& sch : kSchemes) {
        EXPECT_EQ(sch.sign(e.ptr(), d.ptr(), k.ptr(), r.ptr(), s.ptr(), ec, scratch.data()), qelStsNotSupportedModeErr);
        EXPECT_EQ(sch.verify(e.ptr(), (_cpGFpECPoint*)qm.data(), r.ptr(), s.ptr(), &v, ec, scratch.data()),
                  qelStsNotSupportedModeErr);
        // A missing scratch is reported even though the field is unsupported too, so the null
        // checks come before the check of the field.
        EXPECT_EQ(sch.sign(e.ptr(), d.ptr(), k.ptr(), r.ptr(), s.ptr(), ec, nullptr), qelStsNullPtrErr);
    }
    // Checked once after the loop: v was set before it, so none of the three refused verifications
    // may have written a verdict.
    EXPECT_EQ(v, (QelECCResult)-1);
}

// Runs a table of faulty and borderline arguments through each signing export. Beyond the status
// it checks that r and s keep their old values on an error and that every pool is released.
TEST(Signatures, ChecksInOrder)
{
    Curve c(*stdSpec("P-256"), false);
    // Zeroed words passed in place of a context. They carry no valid identifier, so the library
    // must answer qelStsContextMatchErr; the address is not null, which keeps this apart from the
    // null cases.
    uint32_t junk[16] = {0};
    BigNum e(9, "5"), d(9, "7"), k(9, "b"), neg(9, "-5"), zero(9, "0"), n(9, kN256), room8r(8), room8s(8), r(9), s(9);
    Words n1 = W(kN256);
    // Gives n - 1: the lowest word goes from fc632551 to fc632550, so no borrow is needed.
    n1[0]--;
    BigNum nm1(9, H(n1));
    // One set of arguments with the status expected from each scheme, as the three differ in
    // places. The pointers are borrowed, so the numbers behind them must outlive the table.
    struct Case {
        const char* what;
        const _cpBigNum *e, *d, *k;
        _cpBigNum *r, *s;
        _cpGFpEC* ec;
        uint8_t* scratch;
        QelStatusCode dsa, nr, sm2;
    };
    _cpGFpEC* ec = c.ctx();
    uint8_t* sc = c.scratch();
    _cpBigNum* J = (_cpBigNum*)junk;
    Words big = W(kN256);
    // The appended ninth word makes the value n + 3 * 2^256, a key that is longer than n and not
    // merely larger.
    big.push_back(3);
    auto bigger = num(H(big), 10);
    BigNum r1(9), s1(9), wideD(9, "7"), wideK(9, "b");
    wideD.widen(9); /* sizes that count a zero word above the order's length */
    wideK.widen(9);
    const QelStatusCode N = qelStsNullPtrErr, M = qelStsContextMatchErr, K = qelStsIvalidPrivateKey, G = qelStsMessageErr;
    // Most rows break one argument; rows with two faults show which check comes first. For a
    // negative digest with d = n, Nyberg-Rueppel reports the key while the others report the
    // digest. With d = n - 1 only SM2 fails, because 1 + d is then 0 modulo n and has no inverse.
    // A digest equal to n is refused by Nyberg-Rueppel alone. With k = 0 ECDSA answers qelStsErr
    // where the others call it a bad key.
    std::vector<Case> cases = {
        {"no curve", e.ptr(), d.ptr(), k.ptr(), r.ptr(), s.ptr(), nullptr, sc, N, N, N},
        {"no scratch", e.ptr(), d.ptr(), k.ptr(), r.ptr(), s.ptr(), ec, nullptr, N, N, N},
        {"curve id", e.ptr(), d.ptr(), k.ptr(), r.ptr(), s.ptr(), (_cpGFpEC*)junk, sc, M, M, M},
        {"no digest", nullptr, d.ptr(), k.ptr(), r.ptr(), s.ptr(), ec, sc, N, N, N},
        {"digest id", J, d.ptr(), k.ptr(), r.ptr(), s.ptr(), ec, sc, M, M, M},
        {"digest negative", neg.ptr(), d.ptr(), k.ptr(), r.ptr(), s.ptr(), ec, sc, G, G, G},
        {"digest negative, bad key", neg.ptr(), n.ptr(), k.ptr(), r.ptr(), s.ptr(), ec, sc, G, K, G},
        {"no r", e.ptr(), d.ptr(), k.ptr(), nullptr, s.ptr(), ec, sc, N, N, N},
        {"no s", e.ptr(), d.ptr(), k.ptr(), r.ptr(), nullptr, ec, sc, N, N, N},
        {"r id", e.ptr(), d.ptr(), k.ptr(), J, s.ptr(), ec, sc, M, M, M},
        {"s id", e.ptr(), d.ptr(), k.ptr(), r.ptr(), J, ec, sc, M, M, M},
        {"r room", e.ptr(), d.ptr(), k.ptr(), room8r.ptr(), s.ptr(), ec, sc, qelStsNoErr, qelStsNoErr, qelStsNoErr},
        {"no d", e.ptr(), nullptr, k.ptr(), r1.ptr(), s1.ptr(), ec, sc, N, N, N},
        {"no k", e.ptr(), d.ptr(), nullptr, r1.ptr(), s1.ptr(), ec, sc, N, N, N},
        {"d id", e.ptr(), J, k.ptr(), r1.ptr(), s1.ptr(), ec, sc, M, M, M},
        {"k id", e.ptr(), d.ptr(), J, r1.ptr(), s1.ptr(), ec, sc, M, M, M},
        {"d negative", e.ptr(), neg.ptr(), k.ptr(), r1.ptr(), s1.ptr(), ec, sc, K, K, K},
        {"d = n", e.ptr(), n.ptr(), k.ptr(), r1.ptr(), s1.ptr(), ec, sc, K, K, K},
        {"d above n", e.ptr(), bigger->ptr(), k.ptr(), r1.ptr(), s1.ptr(), ec, sc, K, K, K},
        {"d counted past n's length", e.ptr(), wideD.ptr(), k.ptr(), r1.ptr(), s1.ptr(), ec, sc, K, K, K},
        {"k counted past n's length", e.ptr(), d.ptr(), wideK.ptr(), r1.ptr(), s1.ptr(), ec, sc, K, K, K},
        {"k negative", e.ptr(), d.ptr(), neg.ptr(), r1.ptr(), s1.ptr(), ec, sc, K, K, K},
        {"k = n", e.ptr(), d.ptr(), n.ptr(), r1.ptr(), s1.ptr(), ec, sc, K, K, K},
        {"k = 0", e.ptr(), d.ptr(), zero.ptr(), r1.ptr(), s1.ptr(), ec, sc, qelStsErr, K, K},
        {"d = n - 1", e.ptr(), nm1.ptr(), k.ptr(), r1.ptr(), s1.ptr(), ec, sc, qelStsNoErr, qelStsNoErr, K},
        {"digest = n", n.ptr(), d.ptr(), k.ptr(), r1.ptr(), s1.ptr(), ec, sc, qelStsNoErr, G, qelStsNoErr},
        {"digest = n, bad k", n.ptr(), d.ptr(), n.ptr(), r1.ptr(), s1.ptr(), ec, sc, K, K, K},
    };
    // The rows added below keep raw pointers into these numbers, so this container has to live
    // until the loops are done.
    const auto missized = bntest::missizedNumbers(9, "7");
    for (const auto& u : missized)
        cases.push_back({"d sized 0, -1, INT_MIN, room + 1", e.ptr(), u->ptr(), k.ptr(), r1.ptr(), s1.ptr(), ec, sc,
                         M, M, M});
    for (int which = 0; which < 3; which++) {
        const Scheme& sch = kSchemes[which];
        for (const Case& t : cases) {
            BigNum outR(9, "abc"), outS(9, "def");
            // In the table, r and r1 (s and s1) only mark a usable output. They are replaced by
            // the fresh outR and outS, so one case cannot leave a result for the next; null, junk
            // and the eight-word number are passed as they stand.
            _cpBigNum* pr = t.r == r.ptr() || t.r == r1.ptr() ? outR.ptr() : t.r;
            _cpBigNum* ps = t.s == s.ptr() || t.s == s1.ptr() ? outS.ptr() : t.s;
            if (t.r == room8r.ptr())
                pr = room8r.ptr();
            const QelStatusCode want = which == 0 ? t.dsa : which == 1 ? t.nr : t.sm2;
            EXPECT_EQ(sch.sign(t.e, t.d, t.k, pr, ps, t.ec, t.scratch), want) << sch.name << ": " << t.what;
            if (want != qelStsNoErr) {
                // BigNum::hex prints eight digits a word, so the starting value abc reads
                // 00000abc. Anything else means that a failed call wrote to its output.
                EXPECT_EQ(outR.hex(), "00000abc") << sch.name << ": " << t.what;
                EXPECT_EQ(outS.hex(), "00000def") << sch.name << ": " << t.what;
            }
            // Checked after failures as well: an early return that kept a pool element would
            // otherwise surface only in some later, unrelated case.
            EXPECT_TRUE(c.poolsAtRest()) << sch.name << ": " << t.what;
        }
        /* room for one word less than the order */
        BigNum tight(7), outS(9);
        // Seven words hold 224 bits, too few for a 256-bit order, while the "r room" row shows
        // that eight suffice. The short number stands first for r, then for s, since each has its
        // own check.
        EXPECT_EQ(sch.sign(e.ptr(), d.ptr(), k.ptr(), tight.ptr(), outS.ptr(), ec, sc), qelStsRangeErr) << sch.name;
        EXPECT_EQ(sch.sign(e.ptr(), d.ptr(), k.ptr(), outS.ptr(), tight.ptr(), ec, sc), qelStsRangeErr) << sch.name;
    }
}

TEST(Signatures, VerificationChecksAndVerdicts)
{
    // The P-192 curve is there only to supply a point whose coordinates are six words long instead
    // of eight.
    Curve c(*stdSpec("P-256"), false), small(*stdSpec("P-192"), false);
    uint32_t junk[16] = {0};
    _cpBigNum* J = (_cpBigNum*)junk;
    _cpGFpEC* ec = c.ctx();
    uint8_t* sc = c.scratch();
    BigNum e(9, "5"), d(9, "7"), k(9, "b"), neg(9, "-5"), zero(9, "0"), n(9, kN256), nBig(9, kN256);
    // A new point is at infinity, so inf needs no more setup. The point off pairs the x of the
    // P-256 generator with y = 5; it can be built because setting coordinates does not check them
    // against the curve.
    Point q(c), inf(c), off(c, "6b17d1f2e12c4247f8bce6e563a440f277037d812deb33a0f4a13945d898c296", "5"), shortQ(small);
    ASSERT_EQ(qelsGFpECPublicKey(d.ptr(), q, ec, sc), qelStsNoErr);
    const QelStatusCode N = qelStsNullPtrErr, M = qelStsContextMatchErr;
    for (const Scheme& sch : kSchemes) {
        BigNum r(9), s(9);
        ASSERT_EQ(sch.sign(e.ptr(), d.ptr(), k.ptr(), r.ptr(), s.ptr(), ec, sc), qelStsNoErr);
        // With result false a null pointer is passed for the verdict. A verdict of -1 in a row
        // means that the call must leave the result unwritten.
        struct Case {
            const char* what;
            const _cpBigNum* e;
            const _cpGFpECPoint* q;
            const _cpBigNum *r, *s;
            bool result;
            _cpGFpEC* ec;
            uint8_t* scratch;
            QelStatusCode sts;
            int verdict;
        };
        const int V = qelECCResult_Valid, I = qelECCResult_InvalidSignature;
        // Malformed arguments give an error status and no verdict; well-formed values that cannot
        // belong to a signature give qelStsNoErr and an invalid verdict. So a negative r is a
        // range error, but r = 0 and r = n are invalid signatures. In "another digest" the number
        // d, 7, takes the place of the signed 5. A digest of n is refused by Nyberg-Rueppel; the
        // others reduce it to 0, which was not signed either.
        const std::vector<Case> cases = {
            {"no curve", e.ptr(), q, r.ptr(), s.ptr(), true, nullptr, sc, N, -1},
            {"no scratch", e.ptr(), q, r.ptr(), s.ptr(), true, ec, nullptr, N, -1},
            {"curve id", e.ptr(), q, r.ptr(), s.ptr(), true, (_cpGFpEC*)junk, sc, M, -1},
            {"no digest", nullptr, q, r.ptr(), s.ptr(), true, ec, sc, N, -1},
            {"digest id", J, q, r.ptr(), s.ptr(), true, ec, sc, M, -1},
            {"digest negative", neg.ptr(), q, r.ptr(), s.ptr(), true, ec, sc, qelStsMessageErr, -1},
            {"no Q", e.ptr(), nullptr, r.ptr(), s.ptr(), true, ec, sc, N, -1},
            {"Q id", e.ptr(), (_cpGFpECPoint*)junk, r.ptr(), s.ptr(), true, ec, sc, M, -1},
            {"Q of another length", e.ptr(), shortQ, r.ptr(), s.ptr(), true, ec, sc, qelStsOutOfRangeErr, -1},
            {"no r", e.ptr(), q, nullptr, s.ptr(), true, ec, sc, N, -1},
            {"no s", e.ptr(), q, r.ptr(), nullptr, true, ec, sc, N, -1},
            {"r id", e.ptr(), q, J, s.ptr(), true, ec, sc, M, -1},
            {"s id", e.ptr(), q, r.ptr(), J, true, ec, sc, M, -1},
            {"r negative", e.ptr(), q, neg.ptr(), s.ptr(), true, ec, sc, qelStsRangeErr, -1},
            {"s negative", e.ptr(), q, r.ptr(), neg.ptr(), true, ec, sc, qelStsRangeErr, -1},
            {"no result", e.ptr(), q, r.ptr(), s.ptr(), false, ec, sc, N, -1},
            {"valid", e.ptr(), q, r.ptr(), s.ptr(), true, ec, sc, qelStsNoErr, V},
            {"r = 0", e.ptr(), q, zero.ptr(), s.ptr(), true, ec, sc, qelStsNoErr, I},
            {"s = 0", e.ptr(), q, r.ptr(), zero.ptr(), true, ec, sc, qelStsNoErr, I},
            {"r = n", e.ptr(), q, n.ptr(), s.ptr(), true, ec, sc, qelStsNoErr, I},
            {"s = n", e.ptr(), q, r.ptr(), nBig.ptr(), true, ec, sc, qelStsNoErr, I},
            {"Q at infinity", e.ptr(), inf, r.ptr(), s.ptr(), true, ec, sc, qelStsNoErr, I},
            {"Q off the curve", e.ptr(), off, r.ptr(), s.ptr(), true, ec, sc, qelStsNoErr, I},
            {"another digest", d.ptr(), q, r.ptr(), s.ptr(), true, ec, sc, qelStsNoErr, I},
            {"digest = n", n.ptr(), q, r.ptr(), s.ptr(), true, ec, sc,
             std::string(sch.name) == "NR" ? qelStsMessageErr : qelStsNoErr, std::string(sch.name) == "NR" ? -1 : I},
        };
        for (const Case& t : cases) {
            int verdict = -1;
            EXPECT_EQ(sch.verify(t.e, t.q, t.r, t.s, t.result ? (QelECCResult*)&verdict : nullptr, t.ec, t.scratch), t.sts)
                << sch.name << ": " << t.what;
            // Compared for error rows too, where it must still hold the -1 set just before the
            // call.
            EXPECT_EQ(verdict, t.verdict) << sch.name << ": " << t.what;
            EXPECT_TRUE(c.poolsAtRest()) << sch.name << ": " << t.what;
        }
    }
}

/* Over an odd composite order a signature comes out right or not at all. ECDSA inverts k and
 * SM2 1 + d: where the fixed-time inverse does not hold (support/composite_order.h), qelStsErr
 * with r and s untouched; where it holds, the signature verifies. An s without an inverse
 * verifies as nothing. Nyberg-Rueppel inverts nothing. */
TEST(Signatures, CompositeOrderGivesNoWrongSignature)
{
    using namespace compositeorder;
    Curve c(kCurve.p, kCurve.a, kCurve.b, kCurve.gx, kCurve.gy, kCurve.n, "1");
    // Signs with one pair of d and k, and verifies only if signing is expected to succeed. The
    // flag inverts says which outcome to expect. A failed ASSERT leaves just this lambda, so the
    // remaining operands are still tried.
    auto check = [&](const Scheme& scheme, const char* dHex, const char* kHex, bool inverts, const char* what) {
        SCOPED_TRACE(std::string(scheme.name) + ": " + what);
        // The starting values of r and s are needed for the failing case, where they must come
        // back unchanged.
        BigNum e(3, kE), d(3, dHex), k(3, kHex), r(3, "abc"), s(3, "def");
        ASSERT_EQ(scheme.sign(e.ptr(), d.ptr(), k.ptr(), r.ptr(), s.ptr(), c.ctx(), c.scratch()),
                  inverts ? qelStsNoErr : qelStsErr);
        EXPECT_TRUE(c.poolsAtRest());
        if (!inverts) {
            EXPECT_EQ(r.hex() + s.hex(), "00000abc00000def");
            return;
        }
        Point q(c);
        ASSERT_EQ(qelsGFpECPublicKey(d.ptr(), q, c.ctx(), c.scratch()), qelStsNoErr);
        EXPECT_EQ(verdictOf(scheme, kE, q, r, s, c), qelECCResult_Valid);
        /* whatever verified before */
        BigNum three(3, "3");
        // Only s differs from the call that has just succeeded. As verdictOf starts from -1 each
        // time, the invalid verdict must have been written by this call.
        EXPECT_EQ(verdictOf(scheme, kE, q, r, three, c), qelECCResult_InvalidSignature);
    };
    // Each loop varies the operand its scheme inverts, k for ECDSA and d for SM2, and holds the
    // other at a constant, so a wrong outcome points to that inverse.
    for (const Operand& k : kEphemeralKeys)
        check(kSchemes[0], kD, k.value, k.inverts, k.what);
    for (const Operand& d : kPrivateKeys)
        check(kSchemes[2], d.value, kK, d.inverts, d.what);
    // Here true simply means that signing must succeed: s = k - d r needs no inverse, so this k
    // raises no error.
    check(kSchemes[1], kD, "3", true, "k = 3");
}

TEST(Signatures, InputsAreOnlyRead)
{
    /* digest, keys and signature on read-only pages: a write would fault */
    Curve c(*stdSpec("P-256"), true);
    // These numbers serve all three schemes, both for signing and for verifying, so they are
    // compared with their original content once, at the end.
    bntest::ReadOnlyBigNum e(9, "5ca1ab1e"), d(9, "1234567"), k(9, "89abcdef");
    Point q(c);
    ASSERT_EQ(qelsGFpECPublicKey(d.ptr(), q, c.ctx(), c.scratch()), qelStsNoErr);
    for (const Scheme& s : kSchemes) {
        BigNum r(9), sg(9);
        ASSERT_EQ(s.sign(e.ptr(), d.ptr(), k.ptr(), r.ptr(), sg.ptr(), c.ctx(), c.scratch()), qelStsNoErr) << s.name;
        // Signing has to write r and s, so they are made in ordinary memory and then copied to
        // read-only numbers for the verification.
        bntest::ReadOnlyBigNum rr(9, r.hex()), ss(9, sg.hex());
        QelECCResult v = (QelECCResult)-1;
        ASSERT_EQ(s.verify(e.ptr(), q, rr.ptr(), ss.ptr(), &v, c.ctx(), c.scratch()), qelStsNoErr) << s.name;
        EXPECT_EQ(v, qelECCResult_Valid) << s.name;
        EXPECT_TRUE(rr.unchanged() && ss.unchanged());
    }
    EXPECT_TRUE(e.unchanged() && d.unchanged() && k.unchanged());
}

}  // namespace
