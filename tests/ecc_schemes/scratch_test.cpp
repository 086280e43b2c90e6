/* The curve scratch a caller sizes by the library's own count: every export that takes one,
 * given a buffer of exactly the bytes qelsGFpECScratchBufferSize reports (one scalar; two for
 * the verifications, whose joint product keeps two tables) with guard bytes right behind it,
 * placed where rounding its start up to 64 bytes costs the most. The curves straddle the
 * paths and sizes: the smallest standard curve (secp128r2, no table), the smallest with a
 * table (P-192, window 7) and the largest (P-521, window 5) with and without its table,
 * curves of other parameters over a one-word and a 160-bit prime, and the twist over GF(q^2);
 * and the older interface, whose scratch ends its own buffer. */
#include <functional>
#include "bn_twist.h"
#include "ecc/eccp.h"
#include "schemes_fixture.h"
#include "support/seeded_prng.h"

namespace {

using namespace schemes;

/* order - k (k below the order) as hex. */
std::string orderMinus(_cpGFpEC* ctx, uint32_t k)
{
    const gsModEngine* oe = ECP_STATE(ctx)->pOrderEngine;
    Words w(oe->pModulus, oe->pModulus + oe->modLen);
    for (size_t i = 0; i < w.size(); i++) {
        const uint32_t before = w[i];
        w[i] -= k;
        k = w[i] > before;
    }
    return H(w);
}

/* A point record of a curve, at infinity. */
std::vector<uint8_t> pointOf(_cpGFpEC* ctx)
{
    int size = 0;
    EXPECT_EQ(qelsGFpECPointGetSize(ctx, &size), qelStsNoErr);
    std::vector<uint8_t> mem((size_t)size);
    EXPECT_EQ(qelsGFpECPointInit(nullptr, nullptr, (_cpGFpECPoint*)mem.data(), ctx), qelStsNoErr);
    return mem;
}
_cpGFpECPoint* P(std::vector<uint8_t>& m) { return (_cpGFpECPoint*)m.data(); }

typedef QelStatusCode (*SignFn)(const _cpBigNum*, const _cpBigNum*, const _cpBigNum*, _cpBigNum*, _cpBigNum*,
                                _cpGFpEC*, uint8_t*);
typedef QelStatusCode (*VerifyFn)(const _cpBigNum*, const _cpGFpECPoint*, const _cpBigNum*, const _cpBigNum*,
                                  QelECCResult*, _cpGFpEC*, uint8_t*);

TEST(CurveScratch, ExactReportedSizeServesEveryExport)
{
    /* brainpoolP160r1 (RFC 5639) and toy18 (y^2 = x^3 - 3x + 22 over 2^18 - 5, cofactor 3):
     * curves of other parameters over fields without a method of their own */
    Curve bp160("e95e4a5f737059dc60dfc7ad95b3d8139515620f", "340e7be2a280eb74e2be61bada745d97e8f7c300",
                "1e589a8595423412134faa2dbdec95c8d8675e58", "bed5af16ea3f6a4f62938c4631eb5af7bdbcdbc3",
                "1667cb477a1a8ec338f94741669c976316da6321", "e95e4a5f737059dc60df5991d45029409e60fc09", "1");
    Curve toy18("3fffb", "3fff8", "16", "e397", "3be5a", "1561f", "3");
    Curve s128(secp128r2(), false);
    Curve p192t(*stdSpec("P-192"), true);
    Curve p521(*stdSpec("P-521"), false), p521t(*stdSpec("P-521"), true);
    bntwist::Curve twist;
    ASSERT_EQ(twist.status(), qelStsNoErr);
    const struct {
        const char* what;
        _cpGFpEC* ctx;
        bool overGFp; /* signatures and hashing to a point: prime fields only */
    } curves[] = {
        {"toy18", toy18.ctx(), true},
        {"secp128r2", s128.ctx(), true},
        {"brainpoolP160r1", bp160.ctx(), true},
        {"P-192 table", p192t.ctx(), true},
        {"P-521", p521.ctx(), true},
        {"P-521 table", p521t.ctx(), true},
        {"twist over GF(q^2)", twist.ctx(), false},
    };
    const SignFn signs[] = {qelsGFpECSignDSA, qelsGFpECSignNR, qelsGFpECSignSM2};
    const VerifyFn verifies[] = {qelsGFpECVerifyDSA, qelsGFpECVerifyNR, qelsGFpECVerifySM2};
    qeltest::SeededPrng prng("5c7a7c4");

    for (const auto& c : curves) {
        SCOPED_TRACE(c.what);
        _cpGFpEC* ec = c.ctx;
        const int room = ECP_STATE(ec)->pGF->pEngine->modLen + 2;
        BigNum d(room, orderMinus(ec, 2)), k(room, orderMinus(ec, 3)), e(room, orderMinus(ec, 5));
        BigNum share(room), r(room), s(room);
        std::vector<uint8_t> q = pointOf(ec), t = pointOf(ec);
        int verdict = -1;
        QelECCResult result = (QelECCResult)-1;

        /* each export with the scalars it is documented to take, and what it must find */
        const struct {
            const char* name;
            int scalars;
            bool gfpOnly;
            std::function<QelStatusCode(uint8_t*)> call;
            std::function<bool()> found;
        } ops[] = {
            {"PublicKey", 1, false, [&](uint8_t* w) { return qelsGFpECPublicKey(d.ptr(), P(q), ec, w); }, nullptr},
            {"Verify", 1, false, [&](uint8_t* w) { return qelsGFpECVerify(&result, ec, w); },
             [&] { return result == qelECCResult_Valid; }},
            {"MulPoint", 1, false, [&](uint8_t* w) { return qelsGFpECMulPoint(P(q), k.ptr(), P(t), ec, w); }, nullptr},
            {"TstPointInSubgroup", 1, false,
             [&](uint8_t* w) { return qelsGFpECTstPointInSubgroup(P(t), &verdict, ec, w); },
             [&] { return verdict == qelECCResult_Valid; }},
            {"TstKeyPair", 1, false, [&](uint8_t* w) { return qelsGFpECTstKeyPair(d.ptr(), P(q), &verdict, ec, w); },
             [&] { return verdict == qelECCResult_Valid; }},
            {"SharedSecretDH", 1, false,
             [&](uint8_t* w) { return qelsGFpECSharedSecretDH(k.ptr(), P(q), share.ptr(), ec, w); }, nullptr},
            {"SharedSecretDHC", 1, false,
             [&](uint8_t* w) { return qelsGFpECSharedSecretDHC(k.ptr(), P(q), share.ptr(), ec, w); }, nullptr},
            {"SetPointRandom", 1, false,
             [&](uint8_t* w) { return qelsGFpECSetPointRandom(P(t), ec, qelsPRNGen, prng.ctx(), w); }, nullptr},
            {"SetPointHash", 1, true,
             [&](uint8_t* w) {
                 const QelStatusCode sts =
                     qelsGFpECSetPointHash(7, (const uint8_t*)"abc", 3, P(t), ec, qelHashAlgorithm_SHA256, w);
                 return sts == qelStsQuadraticNonResidueErr ? qelStsNoErr : sts; /* one attempt may miss */
             },
             nullptr},
        };
        for (const auto& op : ops) {
            if (op.gfpOnly && !c.overGFp)
                continue;
            SCOPED_TRACE(op.name);
            int size = 0;
            ASSERT_EQ(qelsGFpECScratchBufferSize(op.scalars, ec, &size), qelStsNoErr);
            qeltest::Placed scratch(size, 1);
            EXPECT_EQ(op.call(scratch.bytes()), qelStsNoErr);
            if (op.found) {
                EXPECT_TRUE(op.found());
            }
            EXPECT_TRUE(scratch.guardIntact());
        }

        if (!c.overGFp)
            continue;
        for (int i = 0; i < 3; i++) {
            SCOPED_TRACE(i);
            int one = 0, two = 0;
            ASSERT_EQ(qelsGFpECScratchBufferSize(1, ec, &one), qelStsNoErr);
            ASSERT_EQ(qelsGFpECScratchBufferSize(2, ec, &two), qelStsNoErr);
            qeltest::Placed forSign(one, 1), forVerify(two, 1);
            ASSERT_EQ(signs[i](e.ptr(), d.ptr(), k.ptr(), r.ptr(), s.ptr(), ec, forSign.bytes()), qelStsNoErr);
            EXPECT_TRUE(forSign.guardIntact());
            result = (QelECCResult)-1;
            EXPECT_EQ(verifies[i](e.ptr(), P(q), r.ptr(), s.ptr(), &result, ec, forVerify.bytes()), qelStsNoErr);
            EXPECT_EQ(result, qelECCResult_Valid);
            EXPECT_TRUE(forVerify.guardIntact());
        }
    }
}

/* The older interface's scratch (two tables) lies last in its buffer: a buffer of exactly
 * qelsECCPGetSize bytes, at the offset where the scratch's rounding up to 64 leaves the least
 * room behind it, holds the joint product of a verification on the smallest and the largest
 * field. */
TEST(CurveScratch, OlderInterfaceBufferHoldsItsVerification)
{
    for (QelsECType type : {ECCP112r1, ECCP521r1}) {
        const int bits = type == ECCP112r1 ? 112 : 521;
        SCOPED_TRACE(bits);
        int size = 0;
        ASSERT_EQ(qelsECCPGetSize(bits, &size), qelStsNoErr);
        int tightest = 0;
        long least = -1;
        for (int m = 0; m < 64; m++) {
            qeltest::Placed probe(size, m);
            ASSERT_EQ(qelsECCPInit(bits, probe.as<_cpGFpEC>()), qelStsNoErr);
            const long room =
                (long)(probe.bytes() + size - (ECP_STATE(probe.as<_cpGFpEC>())->pScratch + cpECCPScratchSize(bits)));
            ASSERT_GE(room, 0) << m;
            if (least < 0 || room < least) {
                least = room;
                tightest = m;
            }
        }
        qeltest::Placed mem(size, tightest);
        _cpGFpEC* ec = mem.as<_cpGFpEC>();
        ASSERT_EQ(qelsECCPInit(bits, ec), qelStsNoErr);
        ASSERT_EQ(qelsECCPSetStd(type, ec), qelStsNoErr);
        const int room = (bits + 31) / 32 + 2;
        BigNum d(room, orderMinus(ec, 2)), k(room, orderMinus(ec, 3)), e(room, orderMinus(ec, 5)), r(room), s(room);
        int pointSize = 0;
        ASSERT_EQ(qelsECCPPointGetSize(bits, &pointSize), qelStsNoErr);
        std::vector<uint8_t> q((size_t)pointSize);
        ASSERT_EQ(qelsECCPPointInit(bits, P(q)), qelStsNoErr);
        ASSERT_EQ(qelsECCPPublicKey(d.ptr(), P(q), ec), qelStsNoErr);
        ASSERT_EQ(qelsECCPSignSM2(e.ptr(), d.ptr(), k.ptr(), r.ptr(), s.ptr(), ec), qelStsNoErr);
        QelECCResult result = (QelECCResult)-1;
        EXPECT_EQ(qelsECCPVerifySM2(e.ptr(), P(q), r.ptr(), s.ptr(), &result, ec), qelStsNoErr);
        EXPECT_EQ(result, qelECCResult_Valid);
        EXPECT_TRUE(mem.guardIntact());
    }
}

}  // namespace
