/* The ECCP buffer: sizes and layout, curves by type and from big numbers, the parameters read
 * back, the order's length, table binding and the domain check. */
#include <climits>
#include <functional>
#include "eccp_fixture.h"

using namespace eccptest;

namespace {

// Compares the reported sizes with a fixed table where pointers are 4 bytes wide, and with a
// formula on every platform. It then covers the refused bit counts, the largest possible point and
// the setters made for one size.
TEST(EccpSize, SizesOfContextsAndPoints)
{
    // A 0 in context or point means the table has no figure to compare for that size, not that the
    // size is zero.
    struct Row {
        int bits, context, point;
    };
    // Between multiples of 32 bits the context grows by 672 bytes a word: 3744 - 3072 for 160
    // against 128 bits, and 8448 - 5760 = 4 * 672 for 384 against 256. A 521-bit point takes 17
    // words a coordinate, so 16 + 12 * 17 = 220. The 2048-bit row has a point size only, since
    // contexts end at 1024 bits.
    const Row rows[] = {{112, 3036, 0},  {128, 3072, 64},   {160, 3744, 0},   {192, 4416, 0},    {224, 5088, 0},
                        {256, 5760, 112}, {384, 8448, 0},   {521, 11772, 220}, {1024, 21888, 0}, {2048, 0, 784}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.bits);
        int size = 0, point = 0;
        ASSERT_EQ(qelsECCPPointGetSize(r.bits, &point), qelStsNoErr);
        if (r.bits <= 1024) {
            ASSERT_EQ(qelsECCPGetSize(r.bits, &size), qelStsNoErr);
        }
        // The structures hold pointers, so the absolute byte counts of the table hold only where a
        // pointer takes 4 bytes.
        if (sizeof(void*) == 4) { /* the specified target */
            EXPECT_TRUE(!r.context || size == r.context) << size;
            EXPECT_TRUE(!r.point || point == r.point) << point;
        }
        // Three coordinates of 4-byte words follow the header, which gives 12 bytes for each word
        // of the field. Taking the header by sizeof keeps this check valid for any pointer width.
        EXPECT_EQ(point, (int)sizeof(_cpGFpECPoint) + 12 * ((r.bits + 31) / 32));
    }
    int size = 0;
    // 1 and 1025 are the nearest values outside the accepted range of 2 to 1024 bits.
    for (int bad : {1, 1025, 0, -5})
        EXPECT_EQ(qelsECCPGetSize(bad, &size), qelStsSizeErr) << bad;
    EXPECT_EQ(qelsECCPGetSize(256, nullptr), qelStsNullPtrErr);
    /* a point has no upper limit: 16 + 12 ceil(bits/32) up to INT_MAX (805306384 on i386) */
    for (int bad : {1, 0, INT_MIN}) {
        // 77 is a marker: a refused call must leave the caller's variable as it was, so the value
        // is set again before each call.
        size = 77;
        EXPECT_EQ(qelsECCPPointGetSize(bad, &size), qelStsSizeErr) << bad;
        EXPECT_EQ(size, 77) << bad;
    }
    // These values straddle the last word boundary. INT_MAX - 31 is 32 * 67108863 exactly, and one
    // bit more needs 67108864 words. From there on bits + 31 no longer fits an int, so a size
    // computed by the usual rounding would overflow.
    for (int bits : {INT_MAX - 31, INT_MAX - 30, INT_MAX}) {
        ASSERT_EQ(qelsECCPPointGetSize(bits, &size), qelStsNoErr) << bits;
        // The word count is built from INT_MAX / 32 = 67108863 plus 0 or 1, because the rounding
        // used for the table above would itself overflow here.
        EXPECT_EQ(size, (int)sizeof(_cpGFpECPoint) + 12 * (INT_MAX / 32 + (bits > INT_MAX - 31))) << bits;
    }
    // size still holds the result for INT_MAX, the last value of the loop: 12 * 67108864 =
    // 805306368 bytes of coordinates.
    EXPECT_EQ(size - (int)sizeof(_cpGFpECPoint), 805306384 - 16);
    EXPECT_EQ(qelsECCPPointGetSize(2, nullptr), qelStsNullPtrErr);

    /* the fixed-size forms */
    struct Fixed {
        QelStatusCode (*get)(int*);
        QelStatusCode (*init)(_cpGFpEC*);
        int bits;
    };
    // Each row pairs a size getter and an initialiser with the bit count they stand for, so a
    // getter or initialiser tied to the wrong size shows up in the loop below.
    const Fixed fixed[] = {{qelsECCPGetSizeStd128r1, qelsECCPInitStd128r1, 128},
                           {qelsECCPGetSizeStd128r2, qelsECCPInitStd128r2, 128},
                           {qelsECCPGetSizeStd192r1, qelsECCPInitStd192r1, 192},
                           {qelsECCPGetSizeStd224r1, qelsECCPInitStd224r1, 224},
                           {qelsECCPGetSizeStd256r1, qelsECCPInitStd256r1, 256},
                           {qelsECCPGetSizeStdSM2, qelsECCPInitStdSM2, 256},
                           {qelsECCPGetSizeStd384r1, qelsECCPInitStd384r1, 384},
                           {qelsECCPGetSizeStd521r1, qelsECCPInitStd521r1, 521}};
    for (const Fixed& f : fixed) {
        int want = 0;
        // The general function supplies the expected value, so the fixed form only has to agree
        // with it and no byte count is repeated here.
        qelsECCPGetSize(f.bits, &want);
        ASSERT_EQ(f.get(&size), qelStsNoErr);
        EXPECT_EQ(size, want);
        EXPECT_EQ(f.get(nullptr), qelStsNullPtrErr);
        Eccp c(f.bits);
        ASSERT_EQ(f.init(c.ptr()), qelStsNoErr);
        // With no curve set, the order size reported is the room kept for one: a bit more than the
        // field, since the number of points on a curve can exceed the prime. secp160r1, with its
        // 161-bit order, needs that bit.
        EXPECT_EQ(c.orderBits(), f.bits + 1);
        EXPECT_EQ(f.init(nullptr), qelStsNullPtrErr);
    }
}

/* Every part of the layout lies inside a buffer of exactly GetSize bytes, whatever its
 * alignment, and a curve works in it without touching the bytes behind it. */
TEST(EccpSize, LayoutFitsEveryAlignment)
{
    // The sizes include the smallest and largest accepted, 33 as the first that needs a second
    // word, and 521, which fills its last word only in part.
    for (int bits : {2, 33, 112, 160, 256, 521, 1024})
        for (int mis = 0; mis < 4; mis++) {
            SCOPED_TRACE(testing::Message() << bits << " bits, +" << mis);
            Eccp c(bits, mis);
            _cpGFpEC* ec = c.rec();
            // The end is counted from the pointer the caller holds, not from the aligned record
            // inside the buffer, so the bytes lost to alignment must already be part of GetSize.
            const uint8_t* end = (const uint8_t*)c.ptr() + c.size();
            // The scratch area must start on a 64-byte boundary even when the buffer itself is
            // offset by 1 to 3 bytes.
            EXPECT_EQ((uintptr_t)ec->pScratch % 64, 0u);
            EXPECT_LE(ec->pScratch + cpECCPScratchSize(bits), end);
            // The pool of points comes before the field context, so its last word must not run
            // into pGF.
            EXPECT_GE((uint8_t*)ec->pGF, (uint8_t*)(gfecPoolBase(ec) + GFEC_POOL_POINTS * ec->pointLen));
            EXPECT_EQ(gfecEngine(ec)->modBitLen, bits);
            EXPECT_TRUE(c.guardIntact());
        }
    EXPECT_EQ(qelsECCPInit(256, nullptr), qelStsNullPtrErr);
    // A valid buffer makes the bit count the only possible reason for the two refusals that
    // follow.
    Eccp c(256);
    EXPECT_EQ(qelsECCPInit(1, c.ptr()), qelStsSizeErr);
    EXPECT_EQ(qelsECCPInit(1025, c.ptr()), qelStsSizeErr);
}

/* Every type sets its published parameters, reads them back and passes the domain check. */
TEST(EccpCurve, EveryTypeReadsBackItsParameters)
{
    // Each type is set in a buffer offset by 3 bytes, and everything read back is compared with
    // the separate table of curve parameters, not with values taken from the library.
    for (const StdType& t : stdTypes()) {
        SCOPED_TRACE(t.curve);
        const curvetest::CurveRow& row = curvetest::curve(t.curve);
        Eccp c(t.bits, 3);
        ASSERT_EQ(qelsECCPSetStd(t.type, c.ptr()), qelStsNoErr);
        // 34 words are twice the 17 that a 521-bit value needs, so the same outputs serve every
        // type without a range error.
        BigNum p(34), a(34), b(34), gx(34), gy(34), r(34);
        int h = 0;
        ASSERT_EQ(qelsECCPGet(p.ptr(), a.ptr(), b.ptr(), gx.ptr(), gy.ptr(), r.ptr(), &h, c.ptr()), qelStsNoErr);
        EXPECT_EQ(p.hex(), paramHex(row.p, row.pSize));
        EXPECT_EQ(a.hex(), paramHex(row.a, row.aSize));
        EXPECT_EQ(b.hex(), paramHex(row.b, row.bSize));
        EXPECT_EQ(gx.hex(), paramHex(row.gx, row.gxSize));
        EXPECT_EQ(gy.hex(), paramHex(row.gy, row.gySize));
        EXPECT_EQ(r.hex(), paramHex(row.r, row.rSize));
        EXPECT_EQ((uint32_t)h, row.cofactor);
        // Once a curve is set, the size reported is the bit length of its actual order and no
        // longer the room kept for it.
        EXPECT_EQ(c.orderBits(), cpBitSize_BNU(row.r, (int)(row.rSize / 4)));
        // The verdict has to be the same for a trial count of zero, a negative one and a large
        // one; none of them is an error.
        for (int trials : {0, -1, 100}) {
            // The result starts as a value that is no verdict, so a call that returned success
            // without writing it would fail the comparison.
            QelECCResult v = (QelECCResult)-1;
            ASSERT_EQ(qelsECCPValidate(trials, &v, c.ptr()), qelStsNoErr);
            EXPECT_EQ(v, qelECCResult_Valid);
        }
    }
    // The loop compares with whatever the table says. These lines pin a type to its curve name,
    // and fix two cofactors at 4, so the cofactor is not 1 throughout the table.
    EXPECT_EQ(stdType(ECCP112r2).curve, std::string("secp112r2"));
    EXPECT_EQ(curvetest::curve("secp112r2").cofactor, 4u);
    EXPECT_EQ(curvetest::curve("secp128r2").cofactor, 4u);
}

// Follows the reported size from the empty context (257, the room) to the curve's own order (256),
// and then to a curve whose order is a bit longer than its prime (161 for a 160-bit field).
TEST(EccpCurve, OrderBitsFollowTheCurve)
{
    Eccp c(256);
    EXPECT_EQ(c.orderBits(), 257);
    ASSERT_EQ(qelsECCPSetStd256r1(c.ptr()), qelStsNoErr);
    EXPECT_EQ(c.orderBits(), 256);
    Eccp c160(160);
    ASSERT_EQ(qelsECCPSetStd(ECCP160r1, c160.ptr()), qelStsNoErr);
    EXPECT_EQ(c160.orderBits(), 161);
    int bits = 0;
    EXPECT_EQ(qelsECCPGetOrderBitSize(&bits, nullptr), qelStsNullPtrErr);
    EXPECT_EQ(qelsECCPGetOrderBitSize(nullptr, c.ptr()), qelStsNullPtrErr);
    // Zero-filled memory, large enough to be read as a context, carries no valid id. The call must
    // answer with a mismatch and not use the contents.
    std::vector<uint32_t> junk(64, 0);
    EXPECT_EQ(qelsECCPGetOrderBitSize(&bits, (_cpGFpEC*)junk.data()), qelStsContextMatchErr);
}

TEST(EccpCurve, SetStdRefusals)
{
    Eccp c(256);
    // The snapshot is taken before any refused call and compared after all of them, so one
    // comparison covers the unknown types and the curves of the wrong size.
    const std::vector<uint8_t> before = c.bytes();
    for (int t : {0x1000D, 0x20000, 0x2000B, 0x40005, 0xFFFF, 0, INT_MIN, INT_MAX}) {
        EXPECT_EQ(qelsECCPSetStd((QelsECType)t, c.ptr()), qelStsECCInvalidFlagErr) << t;
        // With a null context and an unknown type together the null pointer wins, which fixes the
        // order of the two checks.
        EXPECT_EQ(qelsECCPSetStd((QelsECType)t, nullptr), qelStsNullPtrErr) << t;
    }
    EXPECT_EQ(qelsECCPSetStd(ECCP256r1, nullptr), qelStsNullPtrErr);
    /* a prime longer than the field, and one of fewer words: nothing changes */
    EXPECT_EQ(qelsECCPSetStd(ECCP521r1, c.ptr()), qelStsRangeErr);
    EXPECT_EQ(qelsECCPSetStd(ECCP128r1, c.ptr()), qelStsRangeErr);
    // A 224-bit prime takes 7 words and this field has 8. Being shorter is not enough: the prime
    // must fill the same number of words.
    EXPECT_EQ(qelsECCPSetStd(ECCP224r1, c.ptr()), qelStsRangeErr);
    EXPECT_TRUE(c.bytes() == before);
    std::vector<uint32_t> junk(64, 0);
    EXPECT_EQ(qelsECCPSetStd(ECCP256r1, (_cpGFpEC*)junk.data()), qelStsContextMatchErr);

    /* the named setters are SetStd with their type */
    QelStatusCode (*named[])(_cpGFpEC*) = {qelsECCPSetStd128r1, qelsECCPSetStd128r2, qelsECCPSetStd192r1,
                                           qelsECCPSetStd224r1, qelsECCPSetStd256r1, qelsECCPSetStd384r1,
                                           qelsECCPSetStd521r1, qelsECCPSetStdSM2};
    const QelsECType types[] = {ECCP128r1, ECCP128r2, ECCP192r1, ECCP224r1, ECCP256r1, ECCP384r1, ECCP521r1, SM2};
    // named and types run in parallel, so entry i of one must match entry i of the other. The
    // order is what tells the curves apart, as several share a field size.
    for (int i = 0; i < 8; i++) {
        Eccp byName(stdType(types[i]).bits), byType(types[i]);
        EXPECT_EQ(named[i](nullptr), qelStsNullPtrErr);
        ASSERT_EQ(named[i](byName.ptr()), qelStsNoErr);
        EXPECT_EQ(byName.order(), byType.order());
    }
    /* a curve may be set again, and another after it */
    ASSERT_EQ(qelsECCPSetStd(SM2, c.ptr()), qelStsNoErr);
    ASSERT_EQ(qelsECCPSetStd(ECCP256r1, c.ptr()), qelStsNoErr);
    // After SM2 and then P-256 in one buffer, the order must be that of the last curve set, with
    // nothing left from the one before.
    EXPECT_EQ(c.order(), paramHex(secp256r1_r, sizeof secp256r1_r));
}

/* The published values of a curve as big numbers, to hand to qelsECCPSet. */
struct Params {
    BigNum p{34}, a{34}, b{34}, gx{34}, gy{34}, r{34};
    int h = 0;
    // Reads the values out of a context that already has a curve. The 34-word numbers leave room
    // for any supported field and also allow values too long for it.
    explicit Params(Eccp& c)
    {
        // EXPECT is used because the ASSERT macros return from the function they are in, which a
        // constructor does not allow.
        EXPECT_EQ(qelsECCPGet(p.ptr(), a.ptr(), b.ptr(), gx.ptr(), gy.ptr(), r.ptr(), &h, c.ptr()), qelStsNoErr);
    }
    // Takes the bare pointer so that the same values can also be offered to a context that no Eccp
    // fixture owns.
    QelStatusCode setInto(_cpGFpEC* pEC)
    {
        return qelsECCPSet(p.ptr(), a.ptr(), b.ptr(), gx.ptr(), gy.ptr(), r.ptr(), h, pEC);
    }
    QelStatusCode setInto(Eccp& c) { return setInto(c.ptr()); }
};

/* A context of the curve interface carries the curve id but no ECCP buffer: no scratch, and a
 * field context of its own outside. Every export that uses the buffer refuses it and changes
 * nothing, neither the context nor its field; the five point operations that hand everything
 * to the curve interface work on it as on any curve context. */
TEST(EccpCurve, CurveInterfaceContextRefused)
{
    int size = 0;
    ASSERT_EQ(qelsGFpGetSize(256, &size), qelStsNoErr);
    std::vector<uint8_t> field((size_t)size);
    _cpGFp* gf = (_cpGFp*)field.data();
    // The curve context refers to this field context, so both vectors must stay alive and unmoved
    // for the rest of the test.
    ASSERT_EQ(qelsGFpInitFixed(256, qelsGFpMethod_p256r1(), gf), qelStsNoErr);
    ASSERT_EQ(qelsGFpECGetSize(gf, &size), qelStsNoErr);
    std::vector<uint8_t> curve((size_t)size);
    _cpGFpEC* C = (_cpGFpEC*)curve.data();
    ASSERT_EQ(qelsGFpECInitStd256r1(gf, C), qelStsNoErr);
    /* stored pairs to sign and verify with, as qelsECCPSetKeyPair leaves them in a buffer: the
     * regular public key G and the ephemeral pair 1, G */
    _cpGFpEC* ec = ECP_STATE(C);
    // The pairs are written straight into the record because the export that would store them is
    // among those that must refuse this context. With them in place, a signing or verifying call
    // cannot be refused merely for lack of a key.
    memcpy(ec->pPublic, ec->pG, 4 * (size_t)ec->pointLen);
    memcpy(ec->pPublicE, ec->pG, 4 * (size_t)ec->pointLen);
    ec->pPrivateE[0] = 1;

    Eccp ref(ECCP256r1);
    Params v(ref);
    Point g(256), q(256), out(256);
    basePoint(ref, g);
    // The numbers are small, nonzero and below the order, and q is made as d * G in a proper
    // buffer. The arguments are therefore acceptable, which leaves the context as the only reason
    // for a refusal.
    BigNum d(8, "1234"), k(8, "42"), e(8, "99"), r(8, "5"), s(8, "7"), x(8), y(8), share(8), sr(8), ss(8);
    ASSERT_EQ(qelsECCPPublicKey(d.ptr(), q.ptr(), ref.ptr()), qelStsNoErr);
    BigNum P(8), A(8), B(8), Gx(8), Gy(8), N(8);
    int h = 0, bits = 0;
    QelECCResult res;
    qeltest::SeededPrng rng("c0ffee");

    // The exports differ in their parameters, so each call is wrapped in a function without any.
    // The lambdas hold references to the locals above and must run before this test returns.
    struct Case {
        std::string what;
        std::function<QelStatusCode()> call;
    };
    std::vector<Case> cases = {
        {"SetStd", [&] { return qelsECCPSetStd(ECCP256r1, C); }},
        {"Set", [&] { return v.setInto(C); }},
        {"Get", [&] { return qelsECCPGet(P.ptr(), A.ptr(), B.ptr(), Gx.ptr(), Gy.ptr(), N.ptr(), &h, C); }},
        {"GetOrderBitSize", [&] { return qelsECCPGetOrderBitSize(&bits, C); }},
        {"Validate", [&] { return qelsECCPValidate(0, &res, C); }},
        {"SetPoint", [&] { return qelsECCPSetPoint(v.gx.ptr(), v.gy.ptr(), out.ptr(), C); }},
        {"GetPoint", [&] { return qelsECCPGetPoint(x.ptr(), y.ptr(), g.ptr(), C); }},
        {"MulPointScalar", [&] { return qelsECCPMulPointScalar(g.ptr(), d.ptr(), out.ptr(), C); }},
        {"GenKeyPair", [&] { return qelsECCPGenKeyPair(x.ptr(), out.ptr(), C, qelsPRNGen, rng.ctx()); }},
        {"PublicKey", [&] { return qelsECCPPublicKey(d.ptr(), out.ptr(), C); }},
        {"ValidateKeyPair", [&] { return qelsECCPValidateKeyPair(d.ptr(), q.ptr(), &res, C); }},
        {"SharedSecretDH", [&] { return qelsECCPSharedSecretDH(d.ptr(), q.ptr(), share.ptr(), C); }},
        {"SharedSecretDHC", [&] { return qelsECCPSharedSecretDHC(d.ptr(), q.ptr(), share.ptr(), C); }},
        {"SetKeyPair regular", [&] { return qelsECCPSetKeyPair(d.ptr(), q.ptr(), 1, C); }},
        {"SetKeyPair ephemeral", [&] { return qelsECCPSetKeyPair(k.ptr(), q.ptr(), 0, C); }},
        {"SignDSA", [&] { return qelsECCPSignDSA(e.ptr(), d.ptr(), sr.ptr(), ss.ptr(), C); }},
        {"SignNR", [&] { return qelsECCPSignNR(e.ptr(), d.ptr(), sr.ptr(), ss.ptr(), C); }},
        {"SignSM2", [&] { return qelsECCPSignSM2(e.ptr(), d.ptr(), k.ptr(), sr.ptr(), ss.ptr(), C); }},
        {"VerifyDSA", [&] { return qelsECCPVerifyDSA(e.ptr(), r.ptr(), s.ptr(), &res, C); }},
        {"VerifyNR", [&] { return qelsECCPVerifyNR(e.ptr(), r.ptr(), s.ptr(), &res, C); }},
        {"VerifySM2", [&] { return qelsECCPVerifySM2(e.ptr(), q.ptr(), r.ptr(), s.ptr(), &res, C); }},
    };
    const std::pair<const char*, QelStatusCode (*)(_cpGFpEC*)> oneArg[] = {
        {"SetStd128r1", qelsECCPSetStd128r1},
        {"SetStd128r2", qelsECCPSetStd128r2},
        {"SetStd192r1", qelsECCPSetStd192r1},
        {"SetStd224r1", qelsECCPSetStd224r1},
        {"SetStd256r1", qelsECCPSetStd256r1},
        {"SetStd384r1", qelsECCPSetStd384r1},
        {"SetStd521r1", qelsECCPSetStd521r1},
        {"SetStdSM2", qelsECCPSetStdSM2},
        {"BindGxyTblStd192r1", qelsECCPBindGxyTblStd192r1},
        {"BindGxyTblStd224r1", qelsECCPBindGxyTblStd224r1},
        {"BindGxyTblStd256r1", qelsECCPBindGxyTblStd256r1},
        {"BindGxyTblStd384r1", qelsECCPBindGxyTblStd384r1},
        {"BindGxyTblStd521r1", qelsECCPBindGxyTblStd521r1},
        {"BindGxyTblStdSM2", qelsECCPBindGxyTblStdSM2},
    };
    // f refers to an element of oneArg, which lives until the test ends, so the stored lambda
    // stays valid after its loop step. C is copied as a pointer.
    for (const auto& f : oneArg)
        cases.push_back({f.first, [&f, C] { return f.second(C); }});

    // Taken only after the key pairs were stored, since those writes change the curve buffer too.
    const std::vector<uint8_t> curveBefore = curve, fieldBefore = field;
    for (const Case& c : cases) {
        // The buffers are compared after every call, so a change is reported under the name of the
        // export that made it.
        EXPECT_EQ(c.call(), qelStsContextMatchErr) << c.what;
        EXPECT_TRUE(curve == curveBefore) << c.what << ": the context changed";
        EXPECT_TRUE(field == fieldBefore) << c.what << ": its field changed";
    }

    /* the point operations of the curve interface take it */
    ASSERT_EQ(qelsECCPCheckPoint(g.ptr(), &res, C), qelStsNoErr);
    EXPECT_EQ(res, qelECCResult_Valid);
    ASSERT_EQ(qelsECCPAddPoint(g.ptr(), g.ptr(), out.ptr(), C), qelStsNoErr);
    // out holds 2G and is negated in place, so input and output may be the same point. The result
    // -2G could equal G only if 3G were infinity, which the large prime order rules out; the
    // comparison below must therefore say different.
    ASSERT_EQ(qelsECCPNegativePoint(out.ptr(), out.ptr(), C), qelStsNoErr);
    ASSERT_EQ(qelsECCPComparePoint(out.ptr(), g.ptr(), &res, C), qelStsNoErr);
    EXPECT_EQ(res, qelECCResult_PointsDifferent);
    ASSERT_EQ(qelsECCPSetPointAtInfinity(out.ptr(), C), qelStsNoErr);
}

// Each row spoils one or two arguments of a valid set. Where two are wrong, the expected status
// shows which check comes first.
TEST(EccpCurve, SetChecksInOrder)
{
    Eccp src(ECCP256r1);
    Params v(src);
    std::vector<uint32_t> junk(64, 0);
    _cpBigNum* J = (_cpBigNum*)junk.data();
    // big is 2^256, a 257-bit number and so the smallest that is too long for this field.
    BigNum big(34, "1" + std::string(64, '0')), neg(34, "-5"), p257(34, "1" + std::string(64, '0') + "1");
    // A separate copy of the prime, used as a coefficient or coordinate: p is the smallest value
    // that is not a reduced field element.
    BigNum p(34, v.p.hex());
    struct Case {
        const char* what;
        const _cpBigNum *p, *a, *b, *gx, *gy, *r;
        int h;
        bool nullCtx;
        QelStatusCode want;
    };
    _cpBigNum *P = v.p.ptr(), *A = v.a.ptr(), *B = v.b.ptr(), *X = v.gx.ptr(), *Y = v.gy.ptr(), *R = v.r.ptr();
    // Two rows carry two faults. A too long prime with a null A gives a range error, so the prime
    // is fully checked before A is looked at. A = p with a B without an id gives a mismatch, so
    // the ids of both coefficients are checked before either range.
    const Case cases[] = {
        {"null context", P, A, B, X, Y, R, 1, true, qelStsNullPtrErr},
        {"null prime", nullptr, A, B, X, Y, R, 1, false, qelStsNullPtrErr},
        {"prime id", J, A, B, X, Y, R, 1, false, qelStsContextMatchErr},
        {"prime too long", big.ptr(), nullptr, B, X, Y, R, 1, false, qelStsRangeErr},
        {"null A", P, nullptr, B, X, Y, R, 1, false, qelStsNullPtrErr},
        {"null B", P, A, nullptr, X, Y, R, 1, false, qelStsNullPtrErr},
        {"B id before A range", P, p.ptr(), J, X, Y, R, 1, false, qelStsContextMatchErr},
        {"A = p", P, p.ptr(), B, X, Y, R, 1, false, qelStsRangeErr},
        {"B negative", P, A, neg.ptr(), X, Y, R, 1, false, qelStsRangeErr},
        {"null order", P, A, B, X, Y, nullptr, 1, false, qelStsNullPtrErr},
        {"order id", P, A, B, X, Y, J, 1, false, qelStsContextMatchErr},
        {"Gy negative", P, A, B, X, neg.ptr(), R, 1, false, qelStsRangeErr},
        {"Gx = p", P, A, B, p.ptr(), Y, R, 1, false, qelStsRangeErr},
        {"order of 257 bits after a 256-bit one", P, A, B, X, Y, p257.ptr(), 1, false, qelStsRangeErr},
        {"cofactor 0", P, A, B, X, Y, R, 0, false, qelStsRangeErr},
        {"cofactor negative", P, A, B, X, Y, R, -1, false, qelStsRangeErr},
    };
    Eccp c(ECCP256r1);
    // The context already holds a curve, so the comparison after each row also shows that a
    // refused set keeps the curve that was there.
    const std::vector<uint8_t> before = c.bytes();
    for (const Case& k : cases) {
        EXPECT_EQ(qelsECCPSet(k.p, k.a, k.b, k.gx, k.gy, k.r, k.h, k.nullCtx ? nullptr : c.ptr()), k.want) << k.what;
        EXPECT_TRUE(c.bytes() == before) << k.what;
    }
    /* zero passes the range checks (A = 0 is a curve of its own) */
    BigNum zero(34, "0");
    // Clearing A moves the curve away from G, whose x is not zero, and the call still succeeds:
    // setting parameters checks ranges, not that the base point lies on the curve.
    EXPECT_EQ(qelsECCPSet(P, zero.ptr(), B, X, Y, R, 1, c.ptr()), qelStsNoErr);
}

/* SetStd, Get and Set with the same values (what the curve benchmarks do) give the same curve;
 * a prime that is even, or shows itself composite, is refused and the context takes the next
 * curve. */
TEST(EccpCurve, SetFromBigNumbers)
{
    // any has the field size but no curve yet, so all it returns later must come from the big
    // numbers.
    Eccp std256(ECCP256r1), any(256);
    Params v(std256);
    ASSERT_EQ(v.setInto(any), qelStsNoErr);
    Params back(any);
    EXPECT_EQ(back.p.hex(), v.p.hex());
    EXPECT_EQ(back.a.hex(), v.a.hex());
    EXPECT_EQ(back.gy.hex(), v.gy.hex());
    EXPECT_EQ(back.r.hex(), v.r.hex());
    QelECCResult res;
    ASSERT_EQ(qelsECCPValidate(0, &res, any.ptr()), qelStsNoErr);
    EXPECT_EQ(res, qelECCResult_Valid);

    const std::vector<uint8_t> before = any.bytes();
    BigNum one(34, "1"), even(34);
    // p is odd, so p + 1 is even, and it still fits in 256 bits. The length check therefore passes
    // and evenness alone causes the refusal, before anything in the context is touched.
    ASSERT_EQ(qelsAdd_BN(v.p.ptr(), one.ptr(), even.ptr()), qelStsNoErr); /* p + 1 */
    EXPECT_EQ(qelsECCPSet(even.ptr(), v.a.ptr(), v.b.ptr(), v.gx.ptr(), v.gy.ptr(), v.r.ptr(), 1, any.ptr()),
              qelStsBadArgErr);
    EXPECT_TRUE(any.bytes() == before);
    /* an odd composite found out by the non-residue search: no curve until the next one */
    BigNum composite(34, "f" + std::string(62, '0') + "1");
    // 3 is below the composite, so it passes the range checks for both coefficients and both
    // coordinates and the call gets as far as the prime itself.
    BigNum small(34, "3");
    EXPECT_EQ(qelsECCPSet(composite.ptr(), small.ptr(), small.ptr(), small.ptr(), small.ptr(), v.r.ptr(), 1, any.ptr()),
              qelStsBadArgErr);
    // Here the bytes are not compared with the snapshot, because this refusal comes after the
    // context has begun to change. A subgroup of 0 marks it as having no curve.
    EXPECT_EQ(any.rec()->subgroup, 0);
    // The same buffer takes a good curve again without a new qelsECCPInit.
    ASSERT_EQ(v.setInto(any), qelStsNoErr);
    ASSERT_EQ(qelsECCPValidate(0, &res, any.ptr()), qelStsNoErr);
    EXPECT_EQ(res, qelECCResult_Valid);
    /* a curve that fails after the field was re-set leaves no curve behind */
    BigNum evenOrder(34, "10");
    EXPECT_NE(qelsECCPSet(v.p.ptr(), v.a.ptr(), v.b.ptr(), v.gx.ptr(), v.gy.ptr(), evenOrder.ptr(), 1, any.ptr()),
              qelStsNoErr);
    EXPECT_EQ(any.rec()->subgroup, 0);
}

// Replaces one output at a time by a null pointer, a number without an id or one that is too
// short, and also checks that no output is written until all of them have passed.
TEST(EccpCurve, GetChecksInOrder)
{
    Eccp c(ECCP256r1);
    // Eight words hold a 256-bit value exactly; the seven of shortNum hold 224 bits and are one
    // word short.
    BigNum ok[6] = {BigNum(8), BigNum(8), BigNum(8), BigNum(8), BigNum(8), BigNum(8)};
    BigNum shortNum(7);
    std::vector<uint32_t> junk(64, 0);
    _cpBigNum* J = (_cpBigNum*)junk.data();
    int h = 0;
    struct Case {
        int slot;         /* which output is replaced (6: the cofactor pointer) */
        _cpBigNum* with;  /* the replacement */
        QelStatusCode want;
    };
    const Case cases[] = {{0, nullptr, qelStsNullPtrErr}, {0, J, qelStsContextMatchErr},
                          {0, shortNum.ptr(), qelStsRangeErr}, {1, nullptr, qelStsNullPtrErr},
                          {2, J, qelStsContextMatchErr},      {2, shortNum.ptr(), qelStsRangeErr},
                          {3, nullptr, qelStsNullPtrErr},     {4, J, qelStsContextMatchErr},
                          {5, shortNum.ptr(), qelStsRangeErr}, {6, nullptr, qelStsNullPtrErr}};
    for (const Case& k : cases) {
        _cpBigNum* out[6];
        for (int i = 0; i < 6; i++)
            out[i] = i == k.slot ? k.with : ok[i].ptr();
        // The prime is the first output, so a call that wrote each value as soon as its own check
        // passed would overwrite 77 before it reached the faulty later slot. Slot 0 is left out
        // because there the prime's output is itself the replaced one.
        BigNum probe(8, "77");
        if (k.slot != 0)
            out[0] = probe.ptr();
        EXPECT_EQ(qelsECCPGet(out[0], out[1], out[2], out[3], out[4], out[5], k.slot == 6 ? nullptr : &h, c.ptr()),
                  k.want)
            << "slot " << k.slot;
        if (k.slot != 0) {
            EXPECT_EQ(probe.hex(), "00000077") << "written before the checks ended";
        }
    }
    EXPECT_EQ(qelsECCPGet(ok[0].ptr(), ok[1].ptr(), ok[2].ptr(), ok[3].ptr(), ok[4].ptr(), ok[5].ptr(), &h, nullptr),
              qelStsNullPtrErr);
    EXPECT_EQ(qelsECCPGet(ok[0].ptr(), ok[1].ptr(), ok[2].ptr(), ok[3].ptr(), ok[4].ptr(), ok[5].ptr(), &h,
                          (_cpGFpEC*)junk.data()),
              qelStsContextMatchErr);
    /* the order's room is counted in bits: a 161-bit order needs six words */
    Eccp c160(ECCP160r1);
    // Five words hold 160 bits, enough for the prime of this curve but not for its 161-bit order.
    BigNum five(5), six(6);
    EXPECT_EQ(qelsECCPGet(ok[0].ptr(), ok[1].ptr(), ok[2].ptr(), ok[3].ptr(), ok[4].ptr(), five.ptr(), &h, c160.ptr()),
              qelStsRangeErr);
    EXPECT_EQ(qelsECCPGet(ok[0].ptr(), ok[1].ptr(), ok[2].ptr(), ok[3].ptr(), ok[4].ptr(), six.ptr(), &h, c160.ptr()),
              qelStsNoErr);
}

TEST(EccpCurve, BindersNeedTheirCurve)
{
    // Both curves have 256-bit fields, so a binder cannot tell them apart by size and has to look
    // at the curve itself.
    Eccp sm2(SM2), p256(ECCP256r1);
    EXPECT_EQ(qelsECCPBindGxyTblStd256r1(sm2.ptr()), qelStsBadArgErr);
    EXPECT_EQ(qelsECCPBindGxyTblStd256r1(nullptr), qelStsNullPtrErr);
    std::vector<uint32_t> junk(64, 0);
    EXPECT_EQ(qelsECCPBindGxyTblStd256r1((_cpGFpEC*)junk.data()), qelStsContextMatchErr);
    EXPECT_EQ(qelsECCPBindGxyTblStdSM2(sm2.ptr()), qelStsNoErr);
    EXPECT_EQ(qelsECCPBindGxyTblStd256r1(p256.ptr()), qelStsNoErr);
    // Success alone would not show that a table is in use; the record must now point to one.
    EXPECT_NE(p256.rec()->pBaseTable, nullptr);
    /* another curve drops the table */
    ASSERT_EQ(qelsECCPSetStd(SM2, p256.ptr()), qelStsNoErr);
    // A table holds multiples of one base point. Kept after a change of curve, it would give wrong
    // products with the new one.
    EXPECT_EQ(p256.rec()->pBaseTable, nullptr);
    QelStatusCode (*binders[])(_cpGFpEC*) = {qelsECCPBindGxyTblStd192r1, qelsECCPBindGxyTblStd224r1,
                                             qelsECCPBindGxyTblStd384r1, qelsECCPBindGxyTblStd521r1};
    const QelsECType types[] = {ECCP192r1, ECCP224r1, ECCP384r1, ECCP521r1};
    for (int i = 0; i < 4; i++) {
        Eccp c(types[i]);
        EXPECT_EQ(binders[i](c.ptr()), qelStsNoErr);
        // The SM2 context is valid, so it gives a bad argument error and not a mismatch: the id is
        // right and the curve is wrong.
        EXPECT_EQ(binders[i](sm2.ptr()), qelStsBadArgErr);
    }
}

// Only the refusals are covered here; the verdicts are checked where the curves are set. The
// context has a curve, so the null result pointer is the only fault in the first call.
TEST(EccpCurve, ValidateChecks)
{
    Eccp c(ECCP192r1);
    QelECCResult r;
    EXPECT_EQ(qelsECCPValidate(1, nullptr, c.ptr()), qelStsNullPtrErr);
    EXPECT_EQ(qelsECCPValidate(1, &r, nullptr), qelStsNullPtrErr);
    std::vector<uint32_t> junk(64, 0);
    EXPECT_EQ(qelsECCPValidate(1, &r, (_cpGFpEC*)junk.data()), qelStsContextMatchErr);
}

}  // namespace
