/* Standard curves: the nine initialisers and their refusals, every parameter set's G on its curve
 * and annihilated by its order, the six binders, a bound table following its curve, and the
 * domain check's findings in their precedence. */
#include <functional>
#include "api_fixture.h"

using namespace ecctest;

namespace {

/* The bound table (a packed field: read by value). */
const cpPrecompBaseTable* tableOf(const _cpGFpEC* ec)
{
    // EXPECT_EQ takes its arguments by reference, so the pointer is first copied out of the record
    // into an ordinary local, which is what the tests then compare.
    const cpPrecompBaseTable* t = ec->pBaseTable;
    return t;
}

/* aKind of a coefficient a over p: 2 for 0, 1 for p - 3, else 0. */
int kindOf(const curvetest::CurveRow& c)
{
    const int n = c.pWords;
    // The coefficient row may be shorter than p, so a is widened to p's word count. The
    // comparisons below are between whole vectors, and vectors of different lengths would differ
    // even for equal numbers.
    Words a = curvetest::widen(c.a, (int)(c.aSize / 4), n), p(c.p, c.p + n), three(n, 0);
    three[0] = 3;
    if (a == Words(n, 0))
        return GFEC_A_ZERO;
    Words sum(n);
    // Adding 3 and comparing with p avoids a subtraction: a = p - 3 gives exactly p, while a = p -
    // 1 gives p + 2. The carry can be dropped, since a reduced a that overflows the n words wraps
    // to 0, 1 or 2, and none of these is p.
    cpAdd_BNU(sum.data(), a.data(), three.data(), n);
    return sum == p ? GFEC_A_MINUS3 : GFEC_A_ANY;
}

// Runs each initialiser on the field of its own curve and reads everything back through the public
// getters. The expected aKind, order and cofactor come from the curve table row, the coefficients
// and G from the hex strings of standard(). The domain check then has to accept the result, with
// and without a bound table.
TEST(EcStd, InitialisersSetTheirCurves)
{
    for (const StdInit& s : stdInits()) {
        SCOPED_TRACE(s.curve);
        const curvetest::CurveRow& row = curvetest::curve(s.curve);
        CurveSpec params = standard(s.curve);
        CurveField cf(s.curve);
        Field& f = cf.f();
        Curve c(f, s.init);
        ASSERT_EQ(c.status(), qelStsNoErr);
        /* again on the same field: its pool was given back */
        ASSERT_EQ(s.init(f.ctx(), c.ctx()), qelStsNoErr);
        EXPECT_TRUE(c.poolsAtRest());

        _cpGFpEC* ec = c.ec();
        EXPECT_EQ(ec->aKind, kindOf(row));
        // This flag matters beyond b itself: with b = 0 the pair (0, 0) is a finite point, with
        // any other b it stands for infinity.
        EXPECT_EQ(ec->bIsZero, 0);
        EXPECT_EQ(ec->subgroup, 1);
        // An initialiser attaches no table; that is a separate step, done further down through
        // s.bind for the curves that have a binder.
        EXPECT_EQ(tableOf(ec), nullptr);
        Elem a(f), b(f), gx(f), gy(f);
        // Twenty words hold 640 bits, enough for the 17 words of a 521-bit order, so one size
        // serves every curve in the loop.
        bntest::BigNum order(20), cofactor(20);
        ASSERT_EQ(qelsGFpECGet(nullptr, a, b, c.ctx()), qelStsNoErr);
        ASSERT_EQ(qelsGFpECGetSubgroup(nullptr, gx, gy, order.ptr(), cofactor.ptr(), c.ctx()), qelStsNoErr);
        EXPECT_EQ(a.hex(), hexOf(f, params.a));
        EXPECT_EQ(b.hex(), hexOf(f, params.b));
        EXPECT_EQ(gx.hex(), hexOf(f, params.gx));
        EXPECT_EQ(gy.hex(), hexOf(f, params.gy));
        EXPECT_EQ(order.hex(), H(row.r, (int)(row.rSize / 4)));
        EXPECT_EQ(cofactor.hex(), H(Words{row.cofactor}));

        std::vector<uint8_t> scratch = scratchFor(c.ctx());
        // The verdict starts at a value no case here expects. A call that returned success without
        // writing its result would therefore fail the next comparison.
        QelECCResult verdict = qelECCResult_InvalidSignature;
        EXPECT_EQ(qelsGFpECVerify(&verdict, c.ctx(), scratch.data()), qelStsNoErr);
        EXPECT_EQ(verdict, qelECCResult_Valid);
        if (s.bind) {
            ASSERT_EQ(s.bind(c.ctx()), qelStsNoErr);
            // The first check left Valid in verdict, so it has to be reset; otherwise the second
            // comparison would pass even if the call wrote nothing.
            verdict = qelECCResult_InvalidSignature;
            EXPECT_EQ(qelsGFpECVerify(&verdict, c.ctx(), scratch.data()), qelStsNoErr);
            EXPECT_EQ(verdict, qelECCResult_Valid) << "with the table";
        }
        EXPECT_TRUE(c.poolsAtRest());
    }
}

// A curve may be initialised only over its own prime, so having the right length is not enough:
// the SM2 prime is also 256 bits long and is refused for P-256. The target c is already a complete
// curve, which gives a refused call something to spoil.
TEST(EcStd, InitialisersRefuseOtherFields)
{
    CurveField p256("secp256r1"), p384("secp384r1"), sm2("tpmSM2_p256"), twist("bnTwist");
    Curve c(p256.f(), stdInit("secp256r1").init);
    ASSERT_EQ(c.status(), qelStsNoErr);
    // Zeroed bytes carry no context id, so a pointer to them passes the null check and has to be
    // stopped by the id check.
    std::vector<uint8_t> junk(256, 0);
    const _cpGFp* notField = (const _cpGFp*)junk.data();
    // The calls are kept as functions and run inside the loop. Made while the table was being
    // built, they would all run before the record's bytes are saved, and a change could not be
    // seen.
    struct Row {
        const char* what;
        std::function<QelStatusCode()> call;
        QelStatusCode sts;
    };
    const Row rows[] = {
        {"null field", [&] { return qelsGFpECInitStd256r1(nullptr, c.ctx()); }, qelStsNullPtrErr},
        {"null curve", [&] { return qelsGFpECInitStd256r1(p256.f().ctx(), nullptr); }, qelStsNullPtrErr},
        {"not a field", [&] { return qelsGFpECInitStd256r1(notField, c.ctx()); }, qelStsContextMatchErr},
        {"P-384's prime", [&] { return qelsGFpECInitStd256r1(p384.f().ctx(), c.ctx()); }, qelStsBadArgErr},
        {"SM2's prime, same length", [&] { return qelsGFpECInitStd256r1(sm2.f().ctx(), c.ctx()); }, qelStsBadArgErr},
        {"P-256's prime for SM2", [&] { return qelsGFpECInitStdSM2(p256.f().ctx(), c.ctx()); }, qelStsBadArgErr},
        {"GF(q^2) for the BN curve", [&] { return qelsGFpECInitStdBN256(twist.f().ctx(), c.ctx()); }, qelStsBadArgErr},
        {"P-256's prime for the BN curve", [&] { return qelsGFpECInitStdBN256(p256.f().ctx(), c.ctx()); },
         qelStsBadArgErr},
    };
    for (const Row& row : rows) {
        const std::vector<uint8_t> before = c.bytes();
        EXPECT_EQ(row.call(), row.sts) << row.what;
        // The byte vectors are compared inside EXPECT_TRUE, so a failure prints the row's name and
        // not two whole records.
        EXPECT_TRUE(c.bytes() == before) << row.what << ": the record changed";
    }
}

/* Every parameter set, also those without an initialiser: G on its curve, order * G at infinity,
 * G in its subgroup, the domain valid. */
TEST(EcStd, EveryParameterSetHasGOfItsOrder)
{
    for (const curvetest::CurveRow& row : curvetest::curves()) {
        SCOPED_TRACE(row.name);
        CurveWithG t(row.name);
        // The subgroup has to be set before the contexts' own checks run: both the subgroup test
        // of a point and the order check of the domain need the order.
        ASSERT_EQ(t.set(t.s.order, t.s.cofactor), qelStsNoErr);
        _cpGFpEC* ctx = t.c.ctx();
        ApiPoint g(ctx), r(ctx);
        ASSERT_EQ(qelsGFpECSetPoint(t.gx, t.gy, g, ctx), qelStsNoErr);
        EXPECT_EQ(verdictOf(g, ctx), qelECCResult_Valid);
        // The order goes in as an ordinary scalar to the general multiplication. The result has to
        // be infinity, which is reported as a verdict of its own and not as an invalid point.
        mulPoint(r, g, t.s.order, ctx);
        EXPECT_EQ(verdictOf(r, ctx), qelECCResult_PointAtInfinity);
        std::vector<uint8_t> scratch = scratchFor(ctx);
        int inGroup = -1;
        EXPECT_EQ(qelsGFpECTstPointInSubgroup(g, &inGroup, ctx, scratch.data()), qelStsNoErr);
        EXPECT_EQ(inGroup, qelECCResult_Valid);
        QelECCResult verdict = qelECCResult_InvalidSignature;
        EXPECT_EQ(qelsGFpECVerify(&verdict, ctx, scratch.data()), qelStsNoErr);
        EXPECT_EQ(verdict, qelECCResult_Valid);
        EXPECT_TRUE(t.c.poolsAtRest());
    }
}

/* k*G through the base-point multiplication (the table when one is bound). */
std::string baseMultiple(_cpGFpEC* ctx, const std::string& k)
{
    ApiPoint r(ctx);
    std::vector<uint8_t> scratch = scratchFor(ctx);
    const Words w = W(k);
    // The multiplication takes plain scalar words and their count, and finds G in the context
    // itself. The result may have any Z, so it is returned in affine form; two routes to the same
    // multiple can then be compared as strings.
    gfec_MulBasePoint(r, w.data(), (int)w.size(), ECP_STATE(ctx), scratch.data());
    return affineHex(r, ctx);
}

TEST(EcStd, BindersAttachTheirTables)
{
    const std::string k = "1d2c3b4a59687766554433221100ffeeddccbbaa99887766554433221100f";
    for (const StdInit& s : stdInits()) {
        if (!s.bind)
            continue;
        SCOPED_TRACE(s.curve);
        CurveField cf(s.curve);
        Curve c(cf.f(), s.init);
        // The reference value is computed before the bind, while no table is attached. The same k
        // after the bind must give the same coordinates, which ties the table's entries to this
        // curve's G.
        const std::string plain = baseMultiple(c.ctx(), k);
        ASSERT_EQ(s.bind(c.ctx()), qelStsNoErr);
        // The pointer itself is compared, so the context has to refer to the shared table of this
        // row and not to a copy.
        EXPECT_EQ(tableOf(c.ec()), gfecStdCurves[s.row].table()) << "stored in the aligned record";
        EXPECT_EQ(baseMultiple(c.ctx(), k), plain);
        EXPECT_TRUE(c.poolsAtRest());
    }

    /* refusals: nothing is stored */
    CurveField p256("secp256r1"), sm2("tpmSM2_p256"), twist("bnTwist");
    Curve c(p256.f(), stdInit("secp256r1").init), s(sm2.f(), stdInit("tpmSM2_p256").init);
    // This curve has the right coefficients but no G and no order, so a binder has nothing to
    // compare its table with.
    Curve bare(p256.f(), standard("secp256r1").a, standard("secp256r1").b);
    CurveWithG onTwist("bnTwist");
    // The twist gets a subgroup so that the row over GF(q^2) is not refused merely for lacking
    // one.
    ASSERT_EQ(onTwist.set(onTwist.s.order, "1"), qelStsNoErr);
    /* P-256 with G replaced by 2G */
    CurveWithG doubled("secp256r1");
    {
        ApiPoint g(doubled.c.ctx()), g2(doubled.c.ctx());
        ASSERT_EQ(qelsGFpECSetPoint(doubled.gx, doubled.gy, g, doubled.c.ctx()), qelStsNoErr);
        ASSERT_EQ(doubled.set(doubled.s.order, "1"), qelStsNoErr);
        ASSERT_EQ(qelsGFpECAddPoint(g, g, g2, doubled.c.ctx()), qelStsNoErr);
        // These elements belong to p256's field object, not to the one inside doubled. Both have
        // the same prime and length, so the coordinates of 2G carry over unchanged.
        Elem x(p256.f()), y(p256.f());
        ASSERT_EQ(qelsGFpECGetPoint(g2, x, y, doubled.c.ctx()), qelStsNoErr);
        auto r = CurveWithG::bn(doubled.s.order), h = CurveWithG::bn("1");
        // The order is odd, so 2G has the same order as G and the domain stays consistent. The one
        // thing that no longer matches the table is G, and that alone must make the binder refuse.
        ASSERT_EQ(qelsGFpECSetSubgroup(x, y, r->ptr(), h->ptr(), doubled.c.ctx()), qelStsNoErr);
    }
    std::vector<uint8_t> junk(256, 0);
    struct Row {
        const char* what;
        std::function<QelStatusCode()> call;
        QelStatusCode sts;
    };
    const Row rows[] = {
        {"null", [&] { return qelsGFpECBindGxyTblStd256r1(nullptr); }, qelStsNullPtrErr},
        {"not a curve", [&] { return qelsGFpECBindGxyTblStd256r1((_cpGFpEC*)junk.data()); }, qelStsContextMatchErr},
        {"P-256 table on SM2", [&] { return qelsGFpECBindGxyTblStd256r1(s.ctx()); }, qelStsBadArgErr},
        {"SM2 table on P-256", [&] { return qelsGFpECBindGxyTblStdSM2(c.ctx()); }, qelStsBadArgErr},
        {"P-384 table on P-256", [&] { return qelsGFpECBindGxyTblStd384r1(c.ctx()); }, qelStsBadArgErr},
        {"over GF(q^2)", [&] { return qelsGFpECBindGxyTblStd256r1(onTwist.c.ctx()); }, qelStsBadArgErr},
        {"before the subgroup", [&] { return qelsGFpECBindGxyTblStd256r1(bare.ctx()); }, qelStsBadArgErr},
        {"G replaced by 2G", [&] { return qelsGFpECBindGxyTblStd256r1(doubled.c.ctx()); }, qelStsBadArgErr},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.call(), row.sts) << row.what;
        // No table was bound to any of these five curves, so after every refusal all of them must
        // still hold null, including those the row did not touch.
        for (_cpGFpEC* ec : {c.ec(), s.ec(), bare.ec(), onTwist.c.ec(), doubled.c.ec()})
            EXPECT_EQ(tableOf(ec), nullptr) << row.what;
    }
}

/* A bound table stays while the curve and subgroup are set again to the same values (as the
 * curve benchmarks do), and goes with any change, so that k*G follows the context's G. */
TEST(EcStd, BoundTableFollowsItsCurve)
{
    const std::string k = "8899aabbccddeeff00112233445566778899aabbccddeeff0011223344556677";
    CurveField cf("secp256r1");
    Field& f = cf.f();
    CurveSpec params = standard("secp256r1");
    Curve c(f, stdInit("secp256r1").init);
    ASSERT_EQ(qelsGFpECBindGxyTblStd256r1(c.ctx()), qelStsNoErr);
    const cpPrecompBaseTable* table = c.ec()->pBaseTable;
    // This value comes from the table. It is kept to show that setting the same domain again
    // leaves the results of k*G alone.
    const std::string kG = baseMultiple(c.ctx(), k);

    Elem a(f, params.a), b(f, params.b), gx(f, params.gx), gy(f, params.gy), other(f, "7");
    auto order = CurveWithG::bn(params.order), one = CurveWithG::bn("1"), three = CurveWithG::bn("3");
    // Both setters run before the pointer is checked, so the table has to last through the
    // coefficients being set as well as through G and the order.
    ASSERT_EQ(qelsGFpECSet(a, b, c.ctx()), qelStsNoErr);
    ASSERT_EQ(qelsGFpECSetSubgroup(gx, gy, order->ptr(), one->ptr(), c.ctx()), qelStsNoErr);
    EXPECT_EQ(tableOf(c.ec()), table) << "same values";
    // Three is not the cofactor of P-256, but the setter stores what it is given. Multiples of G
    // do not depend on the cofactor, so the table remains right.
    ASSERT_EQ(qelsGFpECSetSubgroup(gx, gy, order->ptr(), three->ptr(), c.ctx()), qelStsNoErr);
    EXPECT_EQ(tableOf(c.ec()), table) << "only the cofactor changed";
    EXPECT_EQ(baseMultiple(c.ctx(), k), kG);

    /* another G: 2G; k*G is then k*(2G) */
    ApiPoint g(c.ctx()), g2(c.ctx()), expect(c.ctx());
    basePoint(g, c.ctx());
    ASSERT_EQ(qelsGFpECAddPoint(g, g, g2, c.ctx()), qelStsNoErr);
    // The expected point is made by the general multiplication from 2G, while the context still
    // has its old G. It therefore does not rest on the table or on the base-point route under
    // test.
    mulPoint(expect, g2, k, c.ctx());
    Elem x2(f), y2(f);
    ASSERT_EQ(qelsGFpECGetPoint(g2, x2, y2, c.ctx()), qelStsNoErr);
    ASSERT_EQ(qelsGFpECSetSubgroup(x2, y2, order->ptr(), one->ptr(), c.ctx()), qelStsNoErr);
    // Had the old table stayed, the next line would get k*G in place of k*(2G).
    EXPECT_EQ(tableOf(c.ec()), nullptr);
    EXPECT_EQ(baseMultiple(c.ctx(), k), affineHex(expect, c.ctx()));

    /* another coefficient, another order */
    for (int change = 0; change < 2; change++) {
        // Each round starts from a fresh curve with its table bound. Without this the context
        // would still have 2G, which the binder refuses, and the second round would begin with no
        // table to drop.
        ASSERT_EQ(qelsGFpECInitStd256r1(f.ctx(), c.ctx()), qelStsNoErr);
        ASSERT_EQ(qelsGFpECBindGxyTblStd256r1(c.ctx()), qelStsNoErr);
        if (change == 0) {
            ASSERT_EQ(qelsGFpECSet(a, other, c.ctx()), qelStsNoErr);
        } else {
            // A hex digit 1 in front of the 64 digits adds 2^256. The value stays odd and has 257
            // bits, which the setter accepts for a 256-bit field, so the change really reaches the
            // table decision.
            auto longer = CurveWithG::bn("1" + params.order); /* 257 bits */
            ASSERT_EQ(qelsGFpECSetSubgroup(gx, gy, longer->ptr(), one->ptr(), c.ctx()), qelStsNoErr);
        }
        EXPECT_EQ(tableOf(c.ec()), nullptr) << change;
    }
}

/* P-384 with an order one bit longer than the table's slots cover. */
TEST(EcStd, LongerOrderDropsTheTable)
{
    CurveField cf("secp384r1");
    CurveSpec params = standard("secp384r1");
    Curve c(cf.f(), stdInit("secp384r1").init);
    ASSERT_EQ(qelsGFpECBindGxyTblStd384r1(c.ctx()), qelStsNoErr);
    Elem gx(cf.f(), params.gx), gy(cf.f(), params.gy);
    auto longer = CurveWithG::bn("1" + params.order), one = CurveWithG::bn("1");
    ASSERT_EQ(qelsGFpECSetSubgroup(gx, gy, longer->ptr(), one->ptr(), c.ctx()), qelStsNoErr);
    EXPECT_EQ(c.ec()->orderBits, 385);
    EXPECT_EQ(tableOf(c.ec()), nullptr);
    /* the walk over 385 bits with the context's G: (order + 2^384)*G = 2^384*G */
    ApiPoint g(c.ctx()), expect(c.ctx());
    basePoint(g, c.ctx());
    // One followed by 96 hex zeros is 2^384, as 96 * 4 = 384.
    mulPoint(expect, g, "1" + std::string(96, '0'), c.ctx());
    // The scalar equals the order now in the context. Reducing it by that order, or walking just
    // the lower 384 bits, would give infinity, so this shows that bit 384 is used and that k is
    // taken as it stands.
    EXPECT_EQ(baseMultiple(c.ctx(), "1" + params.order), affineHex(expect, c.ctx()));
}

/* An anomalous curve (#E = p) over a 16-bit prime, found offline: p * G is the point at infinity. */
const char* const kAnomalousP = "9ce9";

// Several rows carry more than one finding, and the expected verdict names the one that is
// reported first: the discriminant, then G itself, then its order, then the anomalous case.
TEST(EcVerify, FindingsInPrecedence)
{
    CurveField cf("secp256r1");
    Field& f = cf.f();
    CurveSpec params = standard("secp256r1");
    Field small(W(kAnomalousP));

    struct Row {
        const char* what;
        Field* field;
        std::string a, b, gx, gy, order;  /* order empty: no subgroup */
        QelECCResult verdict;
    };
    // Replacing the last hex digit by 0, or by 1 if it was 0, always changes Y. The Gy of P-256
    // ends in f5, so offY ends in f0: it is Gy - 5, neither Gy nor its negative, and so off the
    // curve.
    const std::string offY = params.gy.substr(0, params.gy.size() - 1) + (params.gy.back() == '0' ? "1" : "0");
    // This is the order of P-256 plus 2, so multiplying G by it gives 2G and not infinity. It is
    // odd, as the setter refuses even orders.
    const std::string notOrder = "ffffffff00000000ffffffffffffffffbce6faada7179e84f3b9cac2fc632553";
    const std::string p = "ffffffff00000001000000000000000000000000ffffffffffffffffffffffff";
    // With A = -3 and B = 2 the sum 4A^3 + 27B^2 is -108 + 108 = 0. An empty order leaves the
    // context without a subgroup, and then the curve alone is judged.
    const Row rows[] = {
        {"P-256", &f, params.a, params.b, params.gx, params.gy, params.order, qelECCResult_Valid},
        {"P-256 without a subgroup", &f, params.a, params.b, "", "", "", qelECCResult_Valid},
        {"A = B = 0", &f, "0", "0", params.gx, params.gy, params.order, qelECCResult_ZeroDiscriminant},
        {"A = B = 0 without a subgroup", &f, "0", "0", "", "", "", qelECCResult_ZeroDiscriminant},
        {"4A^3 = -27B^2 (A = -3, B = 2), G off it", &f, params.a, "2", params.gx, offY, params.order,
         qelECCResult_ZeroDiscriminant},
        {"G at infinity", &f, params.a, params.b, "0", "0", params.order, qelECCResult_PointAtInfinity},
        {"G off the curve", &f, params.a, params.b, params.gx, offY, params.order, qelECCResult_InvalidPoint},
        {"order that does not annihilate G", &f, params.a, params.b, params.gx, params.gy, notOrder,
         qelECCResult_InvalidBaseOrder},
        {"order p on P-256: not annihilating comes first", &f, params.a, params.b, params.gx, params.gy, p,
         qelECCResult_InvalidBaseOrder},
        {"anomalous curve, order p", &small, "55ae", "42bc", "6", "19d2", kAnomalousP,
         qelECCResult_AnomalousReduction},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Curve c(*row.field, row.a, row.b);
        ASSERT_EQ(c.status(), qelStsNoErr);
        if (!row.order.empty()) {
            Elem gx(*row.field, row.gx), gy(*row.field, row.gy);
            auto r = CurveWithG::bn(row.order), h = CurveWithG::bn("1");
            ASSERT_EQ(qelsGFpECSetSubgroup(gx, gy, r->ptr(), h->ptr(), c.ctx()), qelStsNoErr);
        }
        std::vector<uint8_t> scratch = scratchFor(c.ctx());
        /* the record but the scratch contents of its two pools */
        auto state = [&] {
            std::vector<uint8_t> all = c.bytes();
            uint8_t* base = (uint8_t*)c.ctx();
            // The cut relies on the record's layout: the order engine's pool runs up to the
            // cofactor, and the curve's own pool comes last. Coefficients, G, the order and the
            // cofactor all stay in the compared bytes.
            const size_t enginePool = (size_t)((uint8_t*)c.ec()->pOrderEngine->pPool - base);
            const size_t cofactor = (size_t)((uint8_t*)c.ec()->pCofactor - base);
            const size_t pool = (size_t)((uint8_t*)gfecPoolBase(c.ec()) - base);
            std::vector<uint8_t> kept(all.begin(), all.begin() + enginePool);
            kept.insert(kept.end(), all.begin() + cofactor, all.begin() + pool);
            return kept;
        };
        const std::vector<uint8_t> before = state();
        QelECCResult verdict = qelECCResult_InvalidSignature;
        EXPECT_EQ(qelsGFpECVerify(&verdict, c.ctx(), scratch.data()), qelStsNoErr);
        EXPECT_EQ(verdict, row.verdict);
        EXPECT_TRUE(state() == before) << "the context changed";
        EXPECT_TRUE(c.poolsAtRest());
    }

    // This context has neither subgroup nor table, so the null scratch buffer below is refused
    // even where no multiple of G would be computed.
    Curve c(f, params.a, params.b);
    std::vector<uint8_t> scratch = scratchFor(c.ctx()), junk(256, 0);
    QelECCResult verdict = qelECCResult_InvalidSignature;
    EXPECT_EQ(qelsGFpECVerify(nullptr, c.ctx(), scratch.data()), qelStsNullPtrErr);
    EXPECT_EQ(qelsGFpECVerify(&verdict, nullptr, scratch.data()), qelStsNullPtrErr);
    EXPECT_EQ(qelsGFpECVerify(&verdict, c.ctx(), nullptr), qelStsNullPtrErr) << "also without a table";
    EXPECT_EQ(qelsGFpECVerify(&verdict, (_cpGFpEC*)junk.data(), scratch.data()), qelStsContextMatchErr);
    EXPECT_EQ(verdict, qelECCResult_InvalidSignature) << "written only after the checks";
}

}  // namespace
