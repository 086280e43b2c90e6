/* The point exports: the check order of each (a refusal changes no record), setting and reading
 * in both forms, the infinity encodings, addition and doubling, multiplication at the order's
 * bounds, the curve and subgroup tests, hashing to points against a Python model, and random
 * points in the subgroup. */
#include <functional>
#include <sstream>
#include "api_fixture.h"
#include "support/seeded_prng.h"
#include "support/vectors.h"

using namespace ecctest;

namespace {

/* A P-256 context with its subgroup, one without, one over P-521 (longer records) and one over
 * GF(q^2), with records of each and junk that no check accepts. */
struct Contexts {
    // The P-256 curve most calls run on; its context is what ec() hands out, and the other
    // contexts are measured against its record lengths.
    CurveWithG t{"secp256r1"};
    // Built from t's field and coefficients, so it has to stay declared after t: members are
    // initialised in declaration order. It gets no subgroup in the constructor, and the "no
    // subgroup" rows depend on that.
    Curve bare{t.cf.f(), t.s.a, t.s.b};
    // A P-521 coordinate takes 17 words of 32 bits against 8 on P-256. Its points and elements
    // therefore carry a valid id and the wrong length, which lets a row reach a length check after
    // the id checks have passed.
    CurveWithG longer{"secp521r1"};
    // Supplies the extension-field cases: a context that passes the id check and is then refused
    // by the exports that work over a prime field alone.
    CurveWithG twist{"bnTwist"};
    Contexts()
    {
        // Without this call the multiplication and subgroup rows on ec would stop at the subgroup
        // check, and their later checks would go untested. bare is left out on purpose and longer
        // needs no subgroup, as it just lends its records.
        EXPECT_EQ(t.set(t.s.order, "1"), qelStsNoErr);
        EXPECT_EQ(twist.set(twist.s.order, "1"), qelStsNoErr);
    }
    _cpGFpEC* ec() { return t.c.ctx(); }
};

// One refused call. The lambda is stored and run later by the loop, so that the loop can take its
// snapshots right before the call; sts is the status that the first failing check must give.
struct Row {
    const char* what;
    std::function<QelStatusCode()> call;
    QelStatusCode sts;
};

// Leaves the buffer alone and reports qelStsRangeErr, a status different from the one the exports
// must return. A status passed straight through from the generator would thus show up in the
// comparison with qelStsErr.
QelStatusCode failingGenerator(uint32_t*, int, void*) { return qelStsRangeErr; }

// Many rows hold two faults at once, and the status tells which one was found first. With lx for x
// and junkE for y, x has a wrong length and y a wrong id; qelStsContextMatchErr proves that y's id
// is looked at before x's length. Swapping two checks in an export makes such a row fail even
// though each fault alone would still be refused.
TEST(EcPointApi, ChecksInOrderAndRefusalsChangeNothing)
{
    Contexts k;
    _cpGFpEC* ec = k.ec();
    _cpGFpEC* bare = k.bare.ctx();
    _cpGFpEC* twist = k.twist.c.ctx();
    // P, Q and R belong to P-256. L has the longer P-521 records and T the GF(q^2) ones, so L
    // triggers length errors with ec while T is a fitting point for twist.
    ApiPoint P(ec), Q(ec), R(ec), L(k.longer.c.ctx()), T(twist);
    ASSERT_EQ(qelsGFpECSetPoint(k.t.gx, k.t.gy, P, ec), qelStsNoErr);
    // Q becomes 2G, so P and Q hold different valid points and a mix-up between the operands would
    // alter the snapshots.
    ASSERT_EQ(qelsGFpECAddPoint(P, P, Q, ec), qelStsNoErr);
    // x and y fit ec. lx is a proper element of the P-521 field, so it passes an id check and
    // fails the length check that follows.
    Elem x(k.t.cf.f(), k.t.s.gx), y(k.t.cf.f(), k.t.s.gy), lx(k.longer.cf.f(), "1"), tx(k.twist.cf.f(), "1 0");
    // One block of zero bytes stands in for a context, a point, an element and a big number, each
    // of which must fail its id check. It is larger than a bare header, so reading the header
    // fields stays inside the block, and the loop verifies that it is still zero after each row.
    std::vector<uint8_t> junkMem(1024, 0);
    _cpGFpEC* junkEc = (_cpGFpEC*)junkMem.data();
    _cpGFpECPoint* junkP = (_cpGFpECPoint*)junkMem.data();
    _cpGFpElement* junkE = (_cpGFpElement*)junkMem.data();
    _cpBigNum* junkN = (_cpBigNum*)junkMem.data();
    // The values sit around the limits of N: neg has a wrong sign, and big is 2^256, a one
    // followed by 64 hex zeros, which takes 257 bits and so 9 words where the order has 8.
    auto order = CurveWithG::bn(k.t.s.order), neg = CurveWithG::bn("-5"), big = CurveWithG::bn("1" + std::string(64, '0'));
    // The order of P-256 ends in the hex digit 1, so replacing its last digit by 2 gives the order
    // plus 1, the smallest N that must be refused. It has the same word count as the order and can
    // be caught by value alone.
    auto orderPlus1 = CurveWithG::bn(k.t.s.order.substr(0, 63) + "2"), five = CurveWithG::bn("5");
    // This is 2^288, 289 bits in 10 words: two words longer than the order, where big is one word
    // longer.
    auto wide = CurveWithG::bn("1" + std::string(72, '0'));
    // Numbers whose size field does not fit their room of 9 words. They are refused as broken
    // records with qelStsContextMatchErr, not as values out of range.
    const auto missized = bntest::missizedNumbers(9, "5");
    // A P-256 coordinate needs 8 words. shortRoom has 7, one too few, and room has 9, so the first
    // provokes the room check and the second gets past it to the checks behind.
    bntest::BigNum shortRoom(7), room(9);
    std::vector<uint8_t> scratch = scratchFor(ec);
    uint8_t* s = scratch.data();
    qeltest::SeededPrng prng("1234");
    void* gen = prng.ctx();
    const uint8_t msg[] = "abc";
    // -1 is a mark for "not written". The lambdas capture res by reference, so the loop can reset
    // it and inspect it around each call.
    int res = -1;
    const _cpHashMethodRecord* sha = qelsHashMethod_SHA256();
    // Names the same hash as sha: index 2 of the method table in HashToPointMatchesTheModel is
    // SHA-256. The two hash exports are thus tested with one algorithm, given by number and by
    // record.
    const QelHashAlgorithm id = (QelHashAlgorithm)2;

    // Building the table runs none of the calls. The captures are references to the locals above,
    // so these must outlive the loop, and each call sees their state at the time it runs. Within a
    // group the rows follow the order of the checks: null pointers, context id, then the ids,
    // lengths and values of the arguments.
    const Row rows[] = {
        {"PointGetSize: null context", [&] { return qelsGFpECPointGetSize(nullptr, &res); }, qelStsNullPtrErr},
        {"PointGetSize: null size", [&] { return qelsGFpECPointGetSize(ec, nullptr); }, qelStsNullPtrErr},
        {"PointGetSize: context id", [&] { return qelsGFpECPointGetSize(junkEc, &res); }, qelStsContextMatchErr},

        {"PointInit: null point", [&] { return qelsGFpECPointInit(x, y, nullptr, ec); }, qelStsNullPtrErr},
        {"PointInit: null context", [&] { return qelsGFpECPointInit(x, y, R, nullptr); }, qelStsNullPtrErr},
        {"PointInit: context id", [&] { return qelsGFpECPointInit(x, y, R, junkEc); }, qelStsContextMatchErr},

        {"SetPoint: null point", [&] { return qelsGFpECSetPoint(x, y, nullptr, ec); }, qelStsNullPtrErr},
        {"SetPoint: null context", [&] { return qelsGFpECSetPoint(x, y, R, nullptr); }, qelStsNullPtrErr},
        {"SetPoint: context id, before a null x", [&] { return qelsGFpECSetPoint(nullptr, y, R, junkEc); }, qelStsContextMatchErr},
        {"SetPoint: point id, before a null x", [&] { return qelsGFpECSetPoint(nullptr, y, junkP, ec); }, qelStsContextMatchErr},
        {"SetPoint: null x", [&] { return qelsGFpECSetPoint(nullptr, junkE, R, ec); }, qelStsNullPtrErr},
        {"SetPoint: null y, before x's id", [&] { return qelsGFpECSetPoint(junkE, nullptr, R, ec); }, qelStsNullPtrErr},
        {"SetPoint: y's id, before x's length", [&] { return qelsGFpECSetPoint(lx, junkE, R, ec); }, qelStsContextMatchErr},
        {"SetPoint: x's length", [&] { return qelsGFpECSetPoint(lx, y, R, ec); }, qelStsOutOfRangeErr},
        {"SetPoint: y's length", [&] { return qelsGFpECSetPoint(x, lx, R, ec); }, qelStsOutOfRangeErr},
        {"SetPoint: point's length", [&] { return qelsGFpECSetPoint(x, y, L, ec); }, qelStsOutOfRangeErr},

        {"SetPointAtInfinity: null point", [&] { return qelsGFpECSetPointAtInfinity(nullptr, ec); }, qelStsNullPtrErr},
        {"SetPointAtInfinity: null context", [&] { return qelsGFpECSetPointAtInfinity(R, nullptr); }, qelStsNullPtrErr},
        {"SetPointAtInfinity: context id", [&] { return qelsGFpECSetPointAtInfinity(junkP, junkEc); }, qelStsContextMatchErr},
        {"SetPointAtInfinity: point id", [&] { return qelsGFpECSetPointAtInfinity(junkP, ec); }, qelStsContextMatchErr},
        {"SetPointAtInfinity: length", [&] { return qelsGFpECSetPointAtInfinity(L, ec); }, qelStsOutOfRangeErr},

        {"CpyPoint: null source", [&] { return qelsGFpECCpyPoint(nullptr, R, ec); }, qelStsNullPtrErr},
        {"CpyPoint: null target", [&] { return qelsGFpECCpyPoint(P, nullptr, junkEc); }, qelStsNullPtrErr},
        {"CpyPoint: null context", [&] { return qelsGFpECCpyPoint(P, R, nullptr); }, qelStsNullPtrErr},
        {"CpyPoint: context id", [&] { return qelsGFpECCpyPoint(junkP, R, junkEc); }, qelStsContextMatchErr},
        {"CpyPoint: source id", [&] { return qelsGFpECCpyPoint(junkP, L, ec); }, qelStsContextMatchErr},
        {"CpyPoint: target id", [&] { return qelsGFpECCpyPoint(L, junkP, ec); }, qelStsContextMatchErr},
        {"CpyPoint: source length", [&] { return qelsGFpECCpyPoint(L, R, ec); }, qelStsOutOfRangeErr},
        {"CpyPoint: target length", [&] { return qelsGFpECCpyPoint(P, L, ec); }, qelStsOutOfRangeErr},

        {"NegPoint: null P", [&] { return qelsGFpECNegPoint(nullptr, R, ec); }, qelStsNullPtrErr},
        {"NegPoint: null R", [&] { return qelsGFpECNegPoint(P, nullptr, junkEc); }, qelStsNullPtrErr},
        {"NegPoint: context id", [&] { return qelsGFpECNegPoint(junkP, R, junkEc); }, qelStsContextMatchErr},
        {"NegPoint: P's id", [&] { return qelsGFpECNegPoint(junkP, L, ec); }, qelStsContextMatchErr},
        {"NegPoint: R's id", [&] { return qelsGFpECNegPoint(L, junkP, ec); }, qelStsContextMatchErr},
        {"NegPoint: P's length", [&] { return qelsGFpECNegPoint(L, R, ec); }, qelStsOutOfRangeErr},
        {"NegPoint: R's length", [&] { return qelsGFpECNegPoint(P, L, ec); }, qelStsOutOfRangeErr},

        {"AddPoint: null Q", [&] { return qelsGFpECAddPoint(P, nullptr, R, junkEc); }, qelStsNullPtrErr},
        {"AddPoint: null context", [&] { return qelsGFpECAddPoint(P, Q, R, nullptr); }, qelStsNullPtrErr},
        {"AddPoint: context id", [&] { return qelsGFpECAddPoint(junkP, Q, R, junkEc); }, qelStsContextMatchErr},
        {"AddPoint: Q's id", [&] { return qelsGFpECAddPoint(P, junkP, L, ec); }, qelStsContextMatchErr},
        {"AddPoint: R's id", [&] { return qelsGFpECAddPoint(L, Q, junkP, ec); }, qelStsContextMatchErr},
        {"AddPoint: P's length", [&] { return qelsGFpECAddPoint(L, Q, R, ec); }, qelStsOutOfRangeErr},
        {"AddPoint: R's length", [&] { return qelsGFpECAddPoint(P, Q, L, ec); }, qelStsOutOfRangeErr},

        {"CmpPoint: null result", [&] { return qelsGFpECCmpPoint(P, Q, nullptr, ec); }, qelStsNullPtrErr},
        {"CmpPoint: null Q", [&] { return qelsGFpECCmpPoint(P, nullptr, &res, junkEc); }, qelStsNullPtrErr},
        {"CmpPoint: context id", [&] { return qelsGFpECCmpPoint(junkP, Q, &res, junkEc); }, qelStsContextMatchErr},
        {"CmpPoint: Q's id", [&] { return qelsGFpECCmpPoint(L, junkP, &res, ec); }, qelStsContextMatchErr},
        {"CmpPoint: Q's length", [&] { return qelsGFpECCmpPoint(P, L, &res, ec); }, qelStsOutOfRangeErr},

        {"TstPoint: null result", [&] { return qelsGFpECTstPoint(P, nullptr, ec); }, qelStsNullPtrErr},
        {"TstPoint: context id", [&] { return qelsGFpECTstPoint(junkP, &res, junkEc); }, qelStsContextMatchErr},
        {"TstPoint: point id", [&] { return qelsGFpECTstPoint(junkP, &res, ec); }, qelStsContextMatchErr},
        {"TstPoint: length", [&] { return qelsGFpECTstPoint(L, &res, ec); }, qelStsOutOfRangeErr},

        {"MakePoint: null x", [&] { return qelsGFpECMakePoint(nullptr, R, ec); }, qelStsNullPtrErr},
        {"MakePoint: null context", [&] { return qelsGFpECMakePoint(x, R, nullptr); }, qelStsNullPtrErr},
        {"MakePoint: context id", [&] { return qelsGFpECMakePoint(junkE, R, junkEc); }, qelStsContextMatchErr},
        {"MakePoint: extension field, before x's id", [&] { return qelsGFpECMakePoint(junkE, junkP, twist); }, qelStsBadArgErr},
        {"MakePoint: x's id", [&] { return qelsGFpECMakePoint(junkE, R, ec); }, qelStsContextMatchErr},
        {"MakePoint: point id", [&] { return qelsGFpECMakePoint(lx, junkP, ec); }, qelStsContextMatchErr},
        {"MakePoint: x's length", [&] { return qelsGFpECMakePoint(lx, R, ec); }, qelStsOutOfRangeErr},
        {"MakePoint: point's length", [&] { return qelsGFpECMakePoint(x, L, ec); }, qelStsOutOfRangeErr},

        {"GetPoint: null point", [&] { return qelsGFpECGetPoint(nullptr, x, y, ec); }, qelStsNullPtrErr},
        {"GetPoint: context id", [&] { return qelsGFpECGetPoint(junkP, x, y, junkEc); }, qelStsContextMatchErr},
        {"GetPoint: point id", [&] { return qelsGFpECGetPoint(junkP, x, y, ec); }, qelStsContextMatchErr},
        {"GetPoint: y's id, before x's length", [&] { return qelsGFpECGetPoint(P, lx, junkE, ec); }, qelStsContextMatchErr},
        {"GetPoint: y's length", [&] { return qelsGFpECGetPoint(P, nullptr, lx, ec); }, qelStsOutOfRangeErr},
        {"GetPoint: point's length", [&] { return qelsGFpECGetPoint(L, x, y, ec); }, qelStsOutOfRangeErr},

        {"SetPointRegular: null point", [&] { return qelsGFpECSetPointRegular(five->ptr(), five->ptr(), nullptr, ec); }, qelStsNullPtrErr},
        {"SetPointRegular: context id", [&] { return qelsGFpECSetPointRegular(nullptr, nullptr, R, junkEc); }, qelStsContextMatchErr},
        {"SetPointRegular: point id", [&] { return qelsGFpECSetPointRegular(nullptr, nullptr, junkP, ec); }, qelStsContextMatchErr},
        {"SetPointRegular: null y", [&] { return qelsGFpECSetPointRegular(junkN, nullptr, R, ec); }, qelStsNullPtrErr},
        {"SetPointRegular: x's id", [&] { return qelsGFpECSetPointRegular(junkN, five->ptr(), R, ec); }, qelStsContextMatchErr},
        {"SetPointRegular: y's id, before x's sign", [&] { return qelsGFpECSetPointRegular(neg->ptr(), junkN, R, ec); }, qelStsContextMatchErr},
        {"SetPointRegular: negative x", [&] { return qelsGFpECSetPointRegular(neg->ptr(), five->ptr(), R, ec); }, qelStsOutOfRangeErr},
        {"SetPointRegular: negative y, before the field", [&] { return qelsGFpECSetPointRegular(five->ptr(), neg->ptr(), T, twist); }, qelStsOutOfRangeErr},
        {"SetPointRegular: extension field", [&] { return qelsGFpECSetPointRegular(five->ptr(), five->ptr(), T, twist); }, qelStsBadArgErr},
        {"SetPointRegular: x of 9 words", [&] { return qelsGFpECSetPointRegular(big->ptr(), five->ptr(), L, ec); }, qelStsOutOfRangeErr},
        {"SetPointRegular: point's length", [&] { return qelsGFpECSetPointRegular(five->ptr(), five->ptr(), L, ec); }, qelStsOutOfRangeErr},

        {"GetPointRegular: null context", [&] { return qelsGFpECGetPointRegular(P, room.ptr(), room.ptr(), nullptr); }, qelStsNullPtrErr},
        {"GetPointRegular: point id", [&] { return qelsGFpECGetPointRegular(junkP, junkN, junkN, ec); }, qelStsContextMatchErr},
        {"GetPointRegular: x's id", [&] { return qelsGFpECGetPointRegular(L, junkN, room.ptr(), ec); }, qelStsContextMatchErr},
        {"GetPointRegular: x's room, before y's id", [&] { return qelsGFpECGetPointRegular(L, shortRoom.ptr(), junkN, ec); }, qelStsOutOfRangeErr},
        {"GetPointRegular: y's room", [&] { return qelsGFpECGetPointRegular(L, nullptr, shortRoom.ptr(), ec); }, qelStsOutOfRangeErr},
        {"GetPointRegular: point's length", [&] { return qelsGFpECGetPointRegular(L, room.ptr(), nullptr, ec); }, qelStsOutOfRangeErr},

        {"SetPointRandom: null scratch", [&] { return qelsGFpECSetPointRandom(R, ec, qelsPRNGen, gen, nullptr); }, qelStsNullPtrErr},
        {"SetPointRandom: context id", [&] { return qelsGFpECSetPointRandom(junkP, junkEc, nullptr, nullptr, s); }, qelStsContextMatchErr},
        {"SetPointRandom: point id", [&] { return qelsGFpECSetPointRandom(junkP, ec, nullptr, nullptr, s); }, qelStsContextMatchErr},
        {"SetPointRandom: length, before a null generator", [&] { return qelsGFpECSetPointRandom(L, ec, nullptr, nullptr, s); }, qelStsOutOfRangeErr},
        {"SetPointRandom: null generator", [&] { return qelsGFpECSetPointRandom(R, ec, nullptr, gen, s); }, qelStsNullPtrErr},
        {"SetPointRandom: null generator state", [&] { return qelsGFpECSetPointRandom(R, ec, qelsPRNGen, nullptr, s); }, qelStsNullPtrErr},

        {"SetPointHash: algorithm 0, before any pointer", [&] { return qelsGFpECSetPointHash(0, nullptr, -1, nullptr, nullptr, (QelHashAlgorithm)0, nullptr); }, qelStsNotSupportedModeErr},
        {"SetPointHash: algorithm 10", [&] { return qelsGFpECSetPointHash(0, msg, 3, R, ec, (QelHashAlgorithm)10, s); }, qelStsNotSupportedModeErr},
        {"SetPointHash: negative length", [&] { return qelsGFpECSetPointHash(0, nullptr, -1, nullptr, nullptr, id, nullptr); }, qelStsLengthErr},
        {"SetPointHash: null message", [&] { return qelsGFpECSetPointHash(0, nullptr, 1, R, ec, id, s); }, qelStsNullPtrErr},
        {"SetPointHash: null scratch", [&] { return qelsGFpECSetPointHash(0, msg, 3, R, junkEc, id, nullptr); }, qelStsNullPtrErr},
        {"SetPointHash: context id", [&] { return qelsGFpECSetPointHash(0, msg, 3, junkP, junkEc, id, s); }, qelStsContextMatchErr},
        {"SetPointHash: extension field, before the point's id", [&] { return qelsGFpECSetPointHash(0, msg, 3, junkP, twist, id, s); }, qelStsBadArgErr},
        {"SetPointHash: point id", [&] { return qelsGFpECSetPointHash(0, msg, 3, junkP, ec, id, s); }, qelStsContextMatchErr},
        {"SetPointHash: length", [&] { return qelsGFpECSetPointHash(0, msg, 3, L, ec, id, s); }, qelStsOutOfRangeErr},

        {"SetPointHash_rmf: null record, before the length", [&] { return qelsGFpECSetPointHash_rmf(0, msg, -1, R, ec, nullptr, s); }, qelStsNullPtrErr},
        {"SetPointHash_rmf: negative length", [&] { return qelsGFpECSetPointHash_rmf(0, nullptr, -1, nullptr, nullptr, sha, nullptr); }, qelStsLengthErr},
        {"SetPointHash_rmf: null point", [&] { return qelsGFpECSetPointHash_rmf(0, msg, 3, nullptr, junkEc, sha, s); }, qelStsNullPtrErr},
        {"SetPointHash_rmf: extension field", [&] { return qelsGFpECSetPointHash_rmf(0, msg, 3, junkP, twist, sha, s); }, qelStsBadArgErr},
        {"SetPointHash_rmf: length", [&] { return qelsGFpECSetPointHash_rmf(0, msg, 3, L, ec, sha, s); }, qelStsOutOfRangeErr},

        {"MulPoint: null scratch", [&] { return qelsGFpECMulPoint(P, five->ptr(), R, ec, nullptr); }, qelStsNullPtrErr},
        {"MulPoint: context id", [&] { return qelsGFpECMulPoint(junkP, nullptr, R, junkEc, s); }, qelStsContextMatchErr},
        {"MulPoint: no subgroup", [&] { return qelsGFpECMulPoint(P, five->ptr(), R, bare, s); }, qelStsContextMatchErr},
        {"MulPoint: R's id", [&] { return qelsGFpECMulPoint(P, nullptr, junkP, ec, s); }, qelStsContextMatchErr},
        {"MulPoint: P's length, before a null N", [&] { return qelsGFpECMulPoint(L, nullptr, R, ec, s); }, qelStsOutOfRangeErr},
        {"MulPoint: null N", [&] { return qelsGFpECMulPoint(P, nullptr, R, ec, s); }, qelStsNullPtrErr},
        {"MulPoint: N's id", [&] { return qelsGFpECMulPoint(P, junkN, R, ec, s); }, qelStsContextMatchErr},
        {"MulPoint: negative N", [&] { return qelsGFpECMulPoint(P, neg->ptr(), R, ec, s); }, qelStsBadArgErr},
        {"MulPoint: N = order + 1", [&] { return qelsGFpECMulPoint(P, orderPlus1->ptr(), R, ec, s); }, qelStsBadArgErr},
        {"MulPoint: N of 9 words", [&] { return qelsGFpECMulPoint(P, big->ptr(), R, ec, s); }, qelStsBadArgErr},
        {"MulPoint: N of 10 words", [&] { return qelsGFpECMulPoint(P, wide->ptr(), R, ec, s); }, qelStsBadArgErr},
        {"MulPoint: N sized 0, -1, INT_MIN, room + 1", [&] {
             // Folds several numbers into one row. The first one that is not refused as expected
             // makes the lambda return qelStsNoErr, which differs from the row's expected status
             // and fails it; the message then names the row, not the number.
             for (const auto& u : missized)
                 if (qelsGFpECMulPoint(P, u->ptr(), R, ec, s) != qelStsContextMatchErr)
                     return qelStsNoErr;
             return qelStsContextMatchErr;
         }, qelStsContextMatchErr},

        {"TstPointInSubgroup: null scratch", [&] { return qelsGFpECTstPointInSubgroup(P, &res, ec, nullptr); }, qelStsNullPtrErr},
        {"TstPointInSubgroup: null result", [&] { return qelsGFpECTstPointInSubgroup(P, nullptr, ec, s); }, qelStsNullPtrErr},
        {"TstPointInSubgroup: context id", [&] { return qelsGFpECTstPointInSubgroup(junkP, &res, junkEc, s); }, qelStsContextMatchErr},
        {"TstPointInSubgroup: no subgroup", [&] { return qelsGFpECTstPointInSubgroup(P, &res, bare, s); }, qelStsContextMatchErr},
        {"TstPointInSubgroup: point id", [&] { return qelsGFpECTstPointInSubgroup(junkP, &res, ec, s); }, qelStsContextMatchErr},
        {"TstPointInSubgroup: length", [&] { return qelsGFpECTstPointInSubgroup(L, &res, ec, s); }, qelStsOutOfRangeErr},
    };
    // Snapshots are taken anew for each row, so a change is reported under the call that made it
    // and does not make the following rows fail as well.
    for (const Row& row : rows) {
        // The bytes of the whole records are compared, headers included, so a changed flag or
        // length counts as much as a changed coordinate. The context is included because a refusal
        // must not leave the field's or curve's working state altered either.
        const std::vector<uint8_t> p = P.bytes(), q = Q.bytes(), r = R.bytes(), l = L.bytes(), ctx = k.t.c.bytes();
        const std::string xs = x.raw(), ys = y.raw();
        // Needed before each call: a value left by an earlier row would otherwise be blamed on the
        // rows after it.
        res = -1;
        EXPECT_EQ(row.call(), row.sts) << row.what;
        EXPECT_TRUE(P.bytes() == p && Q.bytes() == q && R.bytes() == r && L.bytes() == l) << row.what << ": a point changed";
        EXPECT_TRUE(k.t.c.bytes() == ctx) << row.what << ": the context changed";
        EXPECT_TRUE(x.raw() == xs && y.raw() == ys) << row.what << ": an element changed";
        // The exports with a result pointer must decide on a refusal before they store anything
        // through it, so the mark has to survive.
        EXPECT_EQ(res, -1) << row.what << ": a result was written";
        // The junk records are passed as targets too, for example as R in AddPoint. A record whose
        // id was rejected must not be written to, so all 1024 bytes must still be zero.
        EXPECT_TRUE(std::all_of(junkMem.begin(), junkMem.end(), [](uint8_t v) { return v == 0; })) << row.what;
    }
    /* a failing generator: qelStsErr whatever it returned */
    EXPECT_EQ(qelsGFpECSetPointRandom(R, ec, failingGenerator, gen, s), qelStsErr);
    // The same status is required over GF(q^2). The twist context still has its subgroup here, so
    // the call gets as far as asking the generator.
    EXPECT_EQ(qelsGFpECSetPointRandom(T, twist, failingGenerator, gen, s), qelStsErr);
    // Checked after all refusals and the failed draws: a return on an error path must give back
    // the pool elements it took. A leak of one slot would show here even though each call returned
    // the right status.
    EXPECT_TRUE(k.t.c.poolsAtRest());
    EXPECT_TRUE(k.twist.c.poolsAtRest());
    /* no subgroup over GF(q^2) */
    ASSERT_EQ(qelsGFpECInit(k.twist.cf.f().ctx(), nullptr, nullptr, twist), qelStsNoErr);
    // Initialising the context again without a point dropped the subgroup that the constructor had
    // set, and the random point is now refused for that reason. This has to stay last, because the
    // failing-generator call above needs the twist with its subgroup.
    EXPECT_EQ(qelsGFpECSetPointRandom(T, twist, qelsPRNGen, gen, s), qelStsContextMatchErr);
    (void)tx;
}

/* Setting, reading back, copying, negating and comparing, with the infinity encodings. */
TEST(EcPointApi, SetReadCopyNegateCompare)
{
    // The test walks one curve through a chain of records. Later steps reuse earlier results: G is
    // the affine point, A stays at infinity, J is G without the affine mark, and B is the target
    // that gets overwritten.
    CurveWithG t("secp256r1");
    ASSERT_EQ(t.set(t.s.order, "1"), qelStsNoErr);
    _cpGFpEC* ec = t.c.ctx();
    Field& f = t.cf.f();
    const int n = t.n();
    int size = 0;
    ASSERT_EQ(qelsGFpECPointGetSize(ec, &size), qelStsNoErr);
    // A header followed by X, Y and Z of n words of 4 bytes each, so 12 * n bytes of coordinates;
    // with n = 8 on P-256 that is 96 bytes behind the header.
    EXPECT_EQ(size, (int)sizeof(_cpGFpECPoint) + 12 * n);

    /* Init: both coordinates give the point, one alone gives infinity */
    ApiPoint G(ec), A(ec), B(ec);
    ASSERT_EQ(qelsGFpECPointInit(t.gx, t.gy, G, ec), qelStsNoErr);
    // The flags tell three states apart in these tests: 3 for a finite affine point, 2 for a
    // finite point that is not marked affine, such as a multiplication's result, and 0 for
    // infinity.
    EXPECT_EQ(G->flags, 3);
    const uint32_t* data = G->pData; /* a packed field: no reference to it */
    // The coordinates must start directly behind the header, inside the block whose size was asked
    // for above. A pointer to anywhere else would break the size that callers allocate.
    EXPECT_EQ(data, (uint32_t*)((uint8_t*)G.ptr() + sizeof(_cpGFpECPoint)));
    EXPECT_EQ(verdictOf(G, ec), qelECCResult_Valid);
    ASSERT_EQ(qelsGFpECPointInit(t.gx, nullptr, A, ec), qelStsNoErr);
    EXPECT_EQ(A->flags, 0);
    // Infinity is stored with all three coordinates zero, so the x that was passed in must not
    // remain in the record.
    EXPECT_EQ(A.raw(), H(Words(3 * n, 0)));
    EXPECT_EQ(verdictOf(A, ec), qelECCResult_PointAtInfinity);

    /* (0, 0): infinity as elements (b != 0), the finite point (0, 0) as big numbers */
    Elem zero(f, "0");
    ASSERT_EQ(qelsGFpECSetPoint(zero, zero, A, ec), qelStsNoErr);
    EXPECT_EQ(A->flags, 0);
    auto z = CurveWithG::bn("0"), p = CurveWithG::bn(H(f.engine()->pModulus, n)), one = CurveWithG::bn("1");
    // The big-number setter takes the pair as it stands and marks it finite and affine. The
    // element setter above turned the same pair into infinity, so the two differ for this one
    // input.
    ASSERT_EQ(qelsGFpECSetPointRegular(z->ptr(), z->ptr(), B, ec), qelStsNoErr);
    EXPECT_EQ(B->flags, 3);
    // At x = 0 the curve equation leaves y^2 = b, and b is not zero on P-256, so the finite (0, 0)
    // is off the curve. The verdict must be that and not infinity, which shows that it follows the
    // stored Z and flags, not the zero X and Y.
    EXPECT_EQ(verdictOf(B, ec), qelECCResult_InvalidPoint);
    EXPECT_EQ(affineHex(B, ec), "00000000 00000000");
    /* a coordinate not below p: status 0 and the point at infinity */
    for (auto* pair : {&p, &one}) {
        // pair is just a selector: the first pass sets (p, 1) and the second (1, p), so each
        // coordinate is tested on its own. p itself is the smallest value that is out of range,
        // and a comparison off by one would accept it.
        ASSERT_EQ(qelsGFpECSetPointRegular(pair == &p ? p->ptr() : one->ptr(), pair == &p ? one->ptr() : p->ptr(), B, ec),
                  qelStsNoErr);
        EXPECT_EQ(B->flags, 0);
        // B held a finite point before the first pass, so zero words show that the setter clears
        // the record and does not merely reset its flags.
        EXPECT_EQ(B.raw(), H(Words(3 * n, 0)));
    }
    /* big numbers in and out */
    auto gx = CurveWithG::bn(t.s.gx), gy = CurveWithG::bn(t.s.gy);
    ASSERT_EQ(qelsGFpECSetPointRegular(gx->ptr(), gy->ptr(), B, ec), qelStsNoErr);
    // Compares the stored words. The big-number setter has to convert plain values into the
    // field's internal form and end with the same record that the element setter produced.
    EXPECT_EQ(B.raw(), G.raw());
    EXPECT_EQ(affineHex(B, ec), gx->hex() + " " + gy->hex());
    // Eight words are exactly what a P-256 coordinate needs, the smallest room that is accepted.
    // The null x asks for y alone.
    bntest::BigNum onlyY(8);
    ASSERT_EQ(qelsGFpECGetPointRegular(G, nullptr, onlyY.ptr(), ec), qelStsNoErr);
    EXPECT_EQ(onlyY.hex(), gy->hex());
    // The finite (0, 0) above printed the same text, so coordinates read back do not tell infinity
    // from that point; the verdict does.
    EXPECT_EQ(affineHex(A, ec), "00000000 00000000") << "infinity reads as (0, 0)";

    /* elements out, of a Jacobian point and of infinity */
    ApiPoint J(ec);
    // Multiplying by 1 keeps the point and drops the affine mark, which gives a record for G with
    // flags 2. The readers and the comparison below must treat it as equal to the affine G.
    mulPoint(J, G, "1", ec);
    EXPECT_EQ(J->flags, 2);
    Elem ex(f), ey(f);
    ASSERT_EQ(qelsGFpECGetPoint(J, ex, ey, ec), qelStsNoErr);
    EXPECT_EQ(ex.raw(), t.gx.raw());
    EXPECT_EQ(ey.raw(), t.gy.raw());
    // ex and ey still hold G's coordinates from the reading before, so zeros prove that both were
    // written for infinity and not just left alone.
    ASSERT_EQ(qelsGFpECGetPoint(A, ex, ey, ec), qelStsNoErr);
    EXPECT_EQ(ex.raw() + ey.raw(), H(Words(2 * n, 0)));

    /* copy, negation, comparison */
    int cmp = -1;
    ASSERT_EQ(qelsGFpECCpyPoint(J, B, ec), qelStsNoErr);
    EXPECT_EQ(B.raw(), J.raw());
    // The flags have to travel with the words: B was at infinity before, and the copied
    // coordinates under flags 0 would describe two different points at once.
    EXPECT_EQ(B->flags, J->flags);
    // G has flags 3 and J has flags 2. The comparison must look at the point they stand for and
    // not at the records.
    ASSERT_EQ(qelsGFpECCmpPoint(G, J, &cmp, ec), qelStsNoErr);
    EXPECT_EQ(cmp, qelECCResult_PointsEqual);
    ASSERT_EQ(qelsGFpECNegPoint(J, B, ec), qelStsNoErr);
    ASSERT_EQ(qelsGFpECCmpPoint(G, B, &cmp, ec), qelStsNoErr);
    // G and -G share their x and differ in y, so a comparison that stopped after x would call them
    // equal.
    EXPECT_EQ(cmp, qelECCResult_PointsDifferent);
    EXPECT_EQ(verdictOf(B, ec), qelECCResult_Valid);
    // Source and target are one record here. Negating twice must restore the exact words, since
    // the negation touches Y alone and -(-y) is y in the field.
    ASSERT_EQ(qelsGFpECNegPoint(B, B, ec), qelStsNoErr);
    EXPECT_EQ(B.raw(), J.raw()) << "negated twice in place";
    // Two points at infinity compare as equal; there are no affine coordinates to compare in this
    // case, so it needs its own path.
    ASSERT_EQ(qelsGFpECCmpPoint(A, A, &cmp, ec), qelStsNoErr);
    EXPECT_EQ(cmp, qelECCResult_PointsEqual);
    ASSERT_EQ(qelsGFpECSetPointAtInfinity(B, ec), qelStsNoErr);
    EXPECT_EQ(B->flags, 0);
    EXPECT_EQ(B.raw(), H(Words(3 * n, 0)));

    /* a point with Z = 0 is at infinity whatever X and Y hold */
    ASSERT_EQ(qelsGFpECCpyPoint(G, B, ec), qelStsNoErr);
    // Only Z is cleared, and the flags copied from G still say 3. The verdict must therefore come
    // from Z, since going by the flags would take this record for a finite point.
    std::memset(B.Z(), 0, 4 * (size_t)n);
    EXPECT_EQ(verdictOf(B, ec), qelECCResult_PointAtInfinity);
    EXPECT_TRUE(t.c.poolsAtRest());
}

// The points are compared through their affine coordinates, because one point has many (X, Y, Z)
// forms and a sum need not have the same words as a product. Multiplication serves as the
// reference for addition and the other way round.
TEST(EcPointApi, AddDoubleAndMultiply)
{
    CurveWithG t("secp256r1");
    ASSERT_EQ(t.set(t.s.order, "1"), qelStsNoErr);
    _cpGFpEC* ec = t.c.ctx();
    ApiPoint G(ec), G2(ec), D(ec), M(ec), S(ec), O(ec);
    ASSERT_EQ(qelsGFpECSetPoint(t.gx, t.gy, G, ec), qelStsNoErr);
    // A second record with G's coordinates: the addition cannot notice equal operands by comparing
    // addresses here and must find out from the values, while the call after it passes one record
    // twice.
    ASSERT_EQ(qelsGFpECCpyPoint(G, G2, ec), qelStsNoErr);
    ASSERT_EQ(qelsGFpECAddPoint(G, G, D, ec), qelStsNoErr) << "the same record: doubling";
    ASSERT_EQ(qelsGFpECAddPoint(G, G2, S, ec), qelStsNoErr) << "two records of one point";
    mulPoint(M, G, "2", ec);
    EXPECT_EQ(affineHex(D, ec), affineHex(M, ec));
    EXPECT_EQ(affineHex(S, ec), affineHex(M, ec));
    /* G + (-G), and G + infinity */
    ASSERT_EQ(qelsGFpECNegPoint(G, G2, ec), qelStsNoErr);
    ASSERT_EQ(qelsGFpECAddPoint(G, G2, S, ec), qelStsNoErr);
    // Opposite operands are the second special case of the addition: the x coordinates agree as in
    // a doubling, yet the result must be infinity.
    EXPECT_EQ(verdictOf(S, ec), qelECCResult_PointAtInfinity);
    // O has not been set since it was created, and the test counts on a fresh point being at
    // infinity, so the sum must be G again.
    ASSERT_EQ(qelsGFpECAddPoint(G, O, S, ec), qelStsNoErr);
    EXPECT_EQ(affineHex(S, ec), affineHex(G, ec));

    /* N up to the order; R may be P */
    auto order = CurveWithG::bn(t.s.order);
    std::vector<uint8_t> scratch = scratchFor(ec);
    // The order itself is still an accepted N and gives infinity. The bound is inclusive: the
    // order plus 1 is refused in the test of the checks above.
    ASSERT_EQ(qelsGFpECMulPoint(G, order->ptr(), M, ec, scratch.data()), qelStsNoErr);
    EXPECT_EQ(verdictOf(M, ec), qelECCResult_PointAtInfinity);
    // The last hex digit of the order is 1, so putting 0 in its place subtracts 1 without any
    // borrow.
    const std::string nMinus1 = t.s.order.substr(0, 63) + "0";
    mulPoint(M, G, nMinus1, ec);
    // G2 was turned into -G above and still holds it. Since n*G is infinity, (n-1)*G must be its
    // negative.
    EXPECT_EQ(affineHex(M, ec), affineHex(G2, ec)) << "(n-1)G = -G";
    ASSERT_EQ(qelsGFpECCpyPoint(G, M, ec), qelStsNoErr);
    // R and P are the same record, so the multiplication has to finish reading P before it stores
    // the result. M starts as a copy, which keeps G for the sum 2G + G it is compared with.
    mulPoint(M, M, "3", ec);
    ASSERT_EQ(qelsGFpECAddPoint(D, G, S, ec), qelStsNoErr);
    EXPECT_EQ(affineHex(M, ec), affineHex(S, ec)) << "3G in place";
    /* a zero N given with leading zero words in a longer number */
    bntest::BigNum zeroN(9, "0");
    // The number has 9 words of room, more than the order's 8, and is accepted, whereas 2^256 with
    // 9 significant words is refused. The limit goes by the value, not by the room.
    ASSERT_EQ(qelsGFpECMulPoint(G, zeroN.ptr(), M, ec, scratch.data()), qelStsNoErr);
    EXPECT_EQ(verdictOf(M, ec), qelECCResult_PointAtInfinity);
    EXPECT_TRUE(t.c.poolsAtRest());
}

/* Points off the subgroup on a cofactor-4 curve, and the subgroup test's findings. */
TEST(EcPointApi, SubgroupTest)
{
    // With cofactor 4 the curve has 4n points and the subgroup n, so about three in four points
    // lie outside. On a curve of cofactor 1 every point but infinity would pass, and the negative
    // answer could not be tested.
    CurveWithG t("secp128r2");
    ASSERT_EQ(t.set(t.s.order, t.s.cofactor), qelStsNoErr);
    _cpGFpEC* ec = t.c.ctx();
    std::vector<uint8_t> scratch = scratchFor(ec);
    ApiPoint P(ec), hP(ec);
    int outside = 0, inside = 0;
    // The decimal digits are read as hex, so 10 stands for 16 here; the abscissas just have to be
    // small and distinct. About half of them have a point, which leaves some twenty points to
    // classify.
    for (int x = 1; x < 40; x++) {
        Elem ex(t.cf.f(), std::to_string(x));
        if (qelsGFpECMakePoint(ex, P, ec) != qelStsNoErr) {
            // An abscissa without a point is no failure of the test, but the target must be at
            // infinity and not keep the point of the round before.
            EXPECT_EQ(P->flags, 0);
            continue;
        }
        int r = -1;
        ASSERT_EQ(qelsGFpECTstPointInSubgroup(P, &r, ec, scratch.data()), qelStsNoErr);
        // MakePoint solves the curve equation, so the point is on the curve and "invalid" would be
        // wrong here; what remains is inside or outside the subgroup.
        ASSERT_TRUE(r == qelECCResult_Valid || r == qelECCResult_PointOutOfGroup) << r;
        (r == qelECCResult_Valid ? inside : outside)++;
        /* four times any point of the curve is in the subgroup */
        mulPoint(hP, P, "4", ec);
        ASSERT_EQ(qelsGFpECTstPointInSubgroup(hP, &r, ec, scratch.data()), qelStsNoErr);
        EXPECT_EQ(r, qelECCResult_Valid);
    }
    // Makes sure that the loop met the negative answer at least once; without it, a subgroup test
    // that accepts every curve point would get through.
    EXPECT_GT(outside, 0);
    int r = -1;
    ApiPoint O(ec), B(ec);
    ASSERT_EQ(qelsGFpECTstPointInSubgroup(O, &r, ec, scratch.data()), qelStsNoErr);
    // Infinity belongs to the subgroup mathematically, yet it gets a verdict of its own, so
    // callers who want a usable point can tell it apart from qelECCResult_Valid.
    EXPECT_EQ(r, qelECCResult_PointAtInfinity);
    Elem one(t.cf.f(), "1");
    ASSERT_EQ(qelsGFpECSetPoint(one, one, B, ec), qelStsNoErr);
    ASSERT_EQ(qelsGFpECTstPointInSubgroup(B, &r, ec, scratch.data()), qelStsNoErr);
    // (1, 1) does not satisfy the curve equation. The answer must be "invalid" and not "out of
    // group", which means that the curve test comes before the question about the order.
    EXPECT_EQ(r, qelECCResult_InvalidPoint);
    /* the point of an abscissa without one: -1016 and infinity with zero coordinates */
    Elem x(t.cf.f(), "0");
    // Looks for the first small abscissa without a point and stops there. Until then B receives a
    // finite point or still holds (1, 1), so the zero words show that the failing call cleared it.
    for (int v = 1; v < 40; v++) {
        x.set(std::to_string(v));
        if (qelsGFpECMakePoint(x, B, ec) == qelStsQuadraticNonResidueErr) {
            EXPECT_EQ(B->flags, 0);
            EXPECT_EQ(B.raw(), H(Words(3 * t.n(), 0)));
            break;
        }
    }
    EXPECT_TRUE(t.c.poolsAtRest());
}

/* The reference points of point_vectors.txt through both hash exports. */
TEST(EcPointApi, HashToPointMatchesTheModel)
{
    // Indexed by the algorithm number, so the order of the entries matters. Number 0 is not an
    // algorithm and has a null entry, which is called if a vector ever uses it; 1 to 9 are valid,
    // matching the refusals of 0 and 10 in the test of the checks.
    const _cpHashMethodRecord* (*const methods[])(void) = {
        nullptr, qelsHashMethod_SHA1, qelsHashMethod_SHA256, qelsHashMethod_SHA224, qelsHashMethod_SHA512,
        qelsHashMethod_SHA384, qelsHashMethod_MD5, qelsHashMethod_SM3, qelsHashMethod_SHA512_224,
        qelsHashMethod_SHA512_256};
    std::unique_ptr<CurveWithG> t;
    int records = 0, found = 0;
    for (const auto& rec : qeltest::readVectorPath(ECC_POINT_VECTORS)) {
        // A curve is set up once per run of records with the same section name, not per record.
        // Records of one curve should stay together in the file, or the set-up is repeated.
        if (!t || rec.section != t->s.name) {
            t.reset(new CurveWithG(rec.section));
            ASSERT_EQ(t->set(t->s.order, t->s.cofactor), qelStsNoErr);
        }
        SCOPED_TRACE(rec.where());
        _cpGFpEC* ec = t->c.ctx();
        std::vector<uint8_t> scratch = scratchFor(ec);
        const uint32_t hdr = (uint32_t)std::stoul(rec.text("Hdr"), nullptr, 16);
        const int alg = (int)rec.number("Alg");
        const qeltest::Bytes msg = rec.bytes("Msg");
        // Marks a record whose hash gives an abscissa without a point. Such records expect a
        // refusal and have no coordinates to compare.
        const bool none = rec.text("X") == "none";
        const std::string expect = none ? "" : H(W(rec.text("X"))) + " " + H(W(rec.text("Y")));
        // Both exports run on the same record, one choosing the hash by number and the other by
        // method record, and must agree with the model and so with each other.
        for (int rmf = 0; rmf < 2; rmf++) {
            ApiPoint P(ec);
            // An empty message goes in as a null pointer with length 0, which is allowed; a null
            // pointer with length 1 is refused in the test of the checks.
            const QelStatusCode sts =
                rmf ? qelsGFpECSetPointHash_rmf(hdr, msg.empty() ? nullptr : msg.data(), (int)msg.size(), P, ec,
                                                methods[alg](), scratch.data())
                    : qelsGFpECSetPointHash(hdr, msg.empty() ? nullptr : msg.data(), (int)msg.size(), P, ec,
                                            (QelHashAlgorithm)alg, scratch.data());
            if (none) {
                EXPECT_EQ(sts, qelStsQuadraticNonResidueErr) << rmf;
                EXPECT_EQ(P->flags, 0);
                continue;
            }
            ASSERT_EQ(sts, qelStsNoErr) << rmf;
            /* the same words with leading zero words trimmed: compare as numbers */
            bntest::BigNum bx(20, rec.text("X")), by(20, rec.text("Y"));
            EXPECT_EQ(affineHex(P, ec), bx.hex() + " " + by.hex()) << rmf;
            int r = -1;
            // The curves have their cofactor set, so the export must move the point into the
            // subgroup. Being on the curve would not be enough where the cofactor is above 1.
            EXPECT_EQ(qelsGFpECTstPointInSubgroup(P, &r, ec, scratch.data()), qelStsNoErr);
            EXPECT_EQ(r, qelECCResult_Valid);
            // Counts in the first pass alone, so a record adds 1 and not 2 although both exports
            // find its point.
            found += !rmf;
        }
        (void)expect;
        records++;
        EXPECT_TRUE(t->c.poolsAtRest());
    }
    // A fixed number guards against a file that is empty or cut short, which would otherwise let
    // the loop pass without testing anything; the line after it asks that enough of the records
    // really have a point.
    EXPECT_EQ(records, 60);
    EXPECT_GT(found, 10);

    /* without a subgroup the stored y is even and nothing is multiplied */
    CurveField cf("secp128r2");
    CurveSpec params = standard("secp128r2");
    // No subgroup is set on this curve, so there is no cofactor to multiply by and the hash export
    // returns the point it solved for.
    Curve c(cf.f(), params.a, params.b);
    std::vector<uint8_t> scratch = scratchFor(c.ctx());
    ApiPoint P(c.ctx());
    const uint8_t m[] = "point";
    // The length 5 leaves out the terminating zero of the string. Number 1 selects SHA-1, whose
    // digest is longer than the 128-bit field.
    ASSERT_EQ(qelsGFpECSetPointHash(0x01020304, m, 5, P, c.ctx(), (QelHashAlgorithm)1, scratch.data()), qelStsNoErr);
    // Flags 3 mark an affine result: the point comes straight from its coordinates, where a
    // multiplication would have left flags 2.
    EXPECT_EQ(P->flags, 3);
    // X fills the first n words, so index n is the lowest word of Y; with n = 4 on this curve that
    // is pData[4]. Bit 0 is read from the words as the record holds them, not from y converted
    // back to a plain number.
    EXPECT_EQ(P.ptr()->pData[cf.f().n()] & 1, 0u);
    EXPECT_EQ(verdictOf(P, c.ctx()), qelECCResult_Valid);
}

/* A cofactor longer than the order multiplies as its value: the same points as with the short
 * cofactor it equals modulo the group's order. On secp128r2 4n + 4 (128 bits, the order 126);
 * on the anomalous curve over a 16-bit prime (#E = p) 1 + 0xffff*p (32 bits, the order 16),
 * whose top bits a walk over the order's length would not reach. */
TEST(EcPointApi, CofactorLongerThanTheOrder)
{
    const CurveSpec p128 = standard("secp128r2");
    // The group has 4n elements, so (4n + 4)*P = 4n*P + 4*P = 4*P for every point of the curve.
    // The long cofactor must therefore give exactly what the short cofactor 4 gives.
    const std::string n4plus4 = "fffffffdfffffffef80091c8184ed690"; /* 4n + 4 */
    // A local type that hides the Row of the check table. longCofactor must be congruent to
    // params.cofactor modulo the number of points on the curve; for the second entry, 0xffff *
    // 0x9ce9 = 0x9ce86317, and adding 1 gives 0x9ce86318.
    struct Row {
        std::string p;
        CurveSpec params;
        std::string longCofactor;
    } rows[] = {
        {H(curvetest::curve("secp128r2").p, 4), p128, n4plus4},
        {"9ce9", {"anomalous", "55ae", "42bc", "6", "19d2", "9ce9", "1"}, "9ce86318"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.params.name);
        Field f(W(row.p));
        // Two curves over one field with the same coefficients, base point and order, so the
        // cofactor is the single difference and any disagreement below comes from it.
        Curve shortC(f, row.params.a, row.params.b), longC(f, row.params.a, row.params.b);
        Elem gx(f, row.params.gx), gy(f, row.params.gy);
        auto r = CurveWithG::bn(row.params.order), h = CurveWithG::bn(row.params.cofactor);
        auto hLong = CurveWithG::bn(row.longCofactor);
        ASSERT_EQ(qelsGFpECSetSubgroup(gx, gy, r->ptr(), h->ptr(), shortC.ctx()), qelStsNoErr);
        ASSERT_EQ(qelsGFpECSetSubgroup(gx, gy, r->ptr(), hLong->ptr(), longC.ctx()), qelStsNoErr);
        // Protects the purpose of the test: if the long cofactor were not longer than the order, a
        // walk limited to the order's bits would pass unnoticed.
        ASSERT_GT(BN_BITS(hLong->st()), longC.ec()->orderBits);

        std::vector<uint8_t> sShort = scratchFor(shortC.ctx()), sLong = scratchFor(longC.ctx());
        // Two generators with one seed, one for each curve, deliver the same draws in step. A
        // shared generator would give the curves different abscissas, and their points could not
        // be compared.
        qeltest::SeededPrng gShort("c0f4"), gLong("c0f4");
        int hashed = 0;
        // Varying the header changes the hash and so the abscissa. Roughly half of the abscissas
        // have a point, so eight tries make it likely that several get as far as the
        // multiplication.
        for (uint32_t hdr = 0; hdr < 8; hdr++) {
            ApiPoint a(shortC.ctx()), b(longC.ctx());
            const uint8_t m[] = "cofactor";
            const QelStatusCode sa = qelsGFpECSetPointHash_rmf(hdr, m, 8, a, shortC.ctx(), qelsHashMethod_SHA256(), sShort.data());
            const QelStatusCode sb = qelsGFpECSetPointHash_rmf(hdr, m, 8, b, longC.ctx(), qelsHashMethod_SHA256(), sLong.data());
            // Whether an abscissa has a point is settled before the cofactor is used, so both
            // curves must succeed or fail together.
            ASSERT_EQ(sa, sb);
            if (sa == qelStsNoErr) {
                // Affine coordinates are compared because the two multiplications take different
                // steps and may end with different Z values for the same point.
                EXPECT_EQ(affineHex(a, shortC.ctx()), affineHex(b, longC.ctx())) << hdr;
                hashed++;
            }
            // The random points go through the cofactor multiplication as well. Both calls run in
            // each round, keeping the two generators in step even when the hash found no point.
            ASSERT_EQ(qelsGFpECSetPointRandom(a, shortC.ctx(), qelsPRNGen, gShort.ctx(), sShort.data()), qelStsNoErr);
            ASSERT_EQ(qelsGFpECSetPointRandom(b, longC.ctx(), qelsPRNGen, gLong.ctx(), sLong.data()), qelStsNoErr);
            EXPECT_EQ(affineHex(a, shortC.ctx()), affineHex(b, longC.ctx())) << hdr;
        }
        // If no header had given a point, the hash comparison above would have been skipped
        // throughout.
        EXPECT_GT(hashed, 0);
        EXPECT_TRUE(longC.poolsAtRest());
    }
}

/* Random points: in the subgroup (also on cofactor-4 curves), on the curve over GF(q^2), and a
 * bound on the draws of a generator that never gives an abscissa with a point. */
TEST(EcPointApi, RandomPoints)
{
    qeltest::SeededPrng prng("5eed");
    // secp112r2 and secp128r2 have cofactor 4, so a random curve point would usually lie outside
    // the subgroup if it were not multiplied. The 256-bit and 521-bit curves have cofactor 1, and
    // bnTwist draws its abscissa in GF(q^2).
    for (const char* name : {"secp256r1", "secp112r2", "secp128r2", "secp521r1", "bnTwist"}) {
        SCOPED_TRACE(name);
        CurveWithG t(name);
        const bool twist = std::string(name) == "bnTwist";
        ASSERT_EQ(t.set(t.s.order, t.s.cofactor), qelStsNoErr);
        _cpGFpEC* ec = t.c.ctx();
        std::vector<uint8_t> scratch = scratchFor(ec);
        ApiPoint P(ec), Q(ec);
        ASSERT_EQ(qelsGFpECSetPointRandom(P, ec, qelsPRNGen, prng.ctx(), scratch.data()), qelStsNoErr);
        // Drawn from the same generator as P, whose state has moved on, so the points should
        // differ; an export that ignored the generator or started it afresh would give P again.
        ASSERT_EQ(qelsGFpECSetPointRandom(Q, ec, qelsPRNGen, prng.ctx(), scratch.data()), qelStsNoErr);
        EXPECT_EQ(verdictOf(P, ec), qelECCResult_Valid);
        int cmp = -1, r = -1;
        ASSERT_EQ(qelsGFpECCmpPoint(P, Q, &cmp, ec), qelStsNoErr);
        EXPECT_EQ(cmp, qelECCResult_PointsDifferent);
        // Over GF(q^2) the test asks just for a point on the curve, so the subgroup test is left
        // to the curves over a prime field.
        if (!twist) {
            ASSERT_EQ(qelsGFpECTstPointInSubgroup(P, &r, ec, scratch.data()), qelStsNoErr);
            EXPECT_EQ(r, qelECCResult_Valid);
        }
        EXPECT_TRUE(t.c.poolsAtRest());
    }

    /* y^2 = x^3 + 3x + b with b a non-residue mod the P-256 prime and x always 0 */
    CurveField cf("secp256r1");
    Curve c(cf.f(), "3", "3");
    ApiPoint P(c.ctx());
    Elem zero(cf.f(), "0");
    // With x = 0 the right side of the equation is b = 3, so this call confirms that zero draws
    // cannot give a point on this curve. The loop test below relies on it.
    ASSERT_EQ(qelsGFpECMakePoint(zero, P, c.ctx()), qelStsQuadraticNonResidueErr) << "3 is a non-residue";
    std::vector<uint8_t> scratch = scratchFor(c.ctx());
    // Reports success on each call and counts it, so the export has no error from the generator to
    // stop at. Its own limit on the draws is all that ends the loop.
    struct Counter {
        int calls = 0;
        static QelStatusCode zeros(uint32_t* buf, int bits, void* self)
        {
            // The length comes in bits and is rounded up to whole words: 256 bits give (256 + 31)
            // / 32 = 8 words, or 32 bytes. Rounding down would leave the top word unset for a
            // length that is not a multiple of 32.
            std::memset(buf, 0, 4 * (size_t)((bits + 31) / 32));
            ((Counter*)self)->calls++;
            return qelStsNoErr;
        }
    } counter;
    // The generator did not fail, yet the answer is the same qelStsErr as for a failing one:
    // giving up is reported as a general error and not as a non-residue.
    EXPECT_EQ(qelsGFpECSetPointRandom(P, c.ctx(), Counter::zeros, &counter, scratch.data()), qelStsErr);
    // Pins the limit: each try makes one call, and after 128 tries the export stops. With an
    // ordinary generator about half of the draws succeed, so 128 failures in a row are out of the
    // question in practice.
    EXPECT_EQ(counter.calls, 128);
    EXPECT_EQ(P->flags, 0);
    EXPECT_TRUE(c.poolsAtRest());
}

/* FIPS 186-3 key pairs (d*G = Q) and public-key validation on P-192 to P-521. */
const char* const kNistCurves[] = {"secp192r1", "secp224r1", "secp256r1", "secp384r1", "secp521r1"};

// The records are read in file order. One with N opens the part of the next curve and the key
// pairs after it belong to that curve, so the order of kNistCurves must match the order of the
// parts in the file.
TEST(EcPointApi, FipsKeyPairs)
{
    // Starts at -1 because the counter is raised before it is used: the first N record makes it 0,
    // which selects P-192.
    int curve = -1, count = 0;
    std::unique_ptr<CurveWithG> t;
    for (const auto& rec : qeltest::readVectorFile("asymmetric/ECDSA/FIPS_186-3/KeyPair.rsp")) {
        if (rec.has("N")) {
            // The sixth N record opens a curve that is not in kNistCurves, so the loop ends there
            // and the index stays below 5.
            if (++curve >= 5)
                break;
            t.reset(new CurveWithG(kNistCurves[curve]));
            ASSERT_EQ(t->set(t->s.order, "1"), qelStsNoErr);
            continue;
        }
        SCOPED_TRACE(rec.where());
        _cpGFpEC* ec = t->c.ctx();
        ApiPoint G(ec), Q(ec);
        ASSERT_EQ(qelsGFpECSetPoint(t->gx, t->gy, G, ec), qelStsNoErr);
        mulPoint(Q, G, rec.text("d"), ec);
        // 20 words are 640 bits, enough for the 521-bit coordinates of the largest curve. Going
        // through BigNum also brings the file's hex into the same form that affineHex prints,
        // whatever its leading zeros.
        bntest::BigNum qx(20, rec.text("Qx")), qy(20, rec.text("Qy"));
        EXPECT_EQ(affineHex(Q, ec), qx.hex() + " " + qy.hex());
        count++;
    }
    // Ten key pairs for each of the five curves. A wrong split of the file into parts would change
    // this number or fail the comparisons.
    EXPECT_EQ(count, 50);
}

// A public key passes through up to three steps: the setter, which deals with the range, then the
// curve test and the subgroup test. The reason the file gives for a bad key decides which step has
// to object.
TEST(EcPointApi, FipsPublicKeyValidation)
{
    int count = 0;
    std::unique_ptr<CurveWithG> t;
    for (const auto& rec : qeltest::readVectorFile("asymmetric/ECDSA/FIPS_186-3/PKV.rsp")) {
        const std::string name = rec.section == "P-192"   ? "secp192r1"
                                 : rec.section == "P-224" ? "secp224r1"
                                 : rec.section == "P-256" ? "secp256r1"
                                 : rec.section == "P-384" ? "secp384r1"
                                 : rec.section == "P-521" ? "secp521r1"
                                                          : "";
        // Sections for other curves get an empty name and are passed over before anything is set
        // up, and they do not count towards the total.
        if (name.empty())
            continue;
        if (!t || t->s.name != name) {
            t.reset(new CurveWithG(name));
            ASSERT_EQ(t->set(t->s.order, "1"), qelStsNoErr);
        }
        SCOPED_TRACE(rec.where());
        _cpGFpEC* ec = t->c.ctx();
        std::vector<uint8_t> scratch = scratchFor(ec);
        const std::string result = rec.text("Result");
        bntest::BigNum qx(20, rec.text("Qx")), qy(20, rec.text("Qy"));
        ApiPoint Q(ec);
        const QelStatusCode sts = qelsGFpECSetPointRegular(qx.ptr(), qy.ptr(), Q, ec);
        // -1 remains if the setter refuses the coordinates, because neither test is run then. No
        // verdict has that value in the branches below.
        int onCurve = -1, inGroup = -1;
        if (sts == qelStsNoErr) {
            ASSERT_EQ(qelsGFpECTstPoint(Q, &onCurve, ec), qelStsNoErr);
            ASSERT_EQ(qelsGFpECTstPointInSubgroup(Q, &inGroup, ec, scratch.data()), qelStsNoErr);
        }
        // rfind with position 0 looks at the start of the string alone, so this asks whether the
        // result begins with P, for a pass. Failures begin with F and give their reason in the
        // text.
        if (result.rfind("P", 0) == 0) {
            ASSERT_EQ(sts, qelStsNoErr);
            EXPECT_EQ(onCurve, qelECCResult_Valid);
            EXPECT_EQ(inGroup, qelECCResult_Valid);
        } else if (result.find("not on curve") != std::string::npos) {
            // The setter does not test the equation, so a pair off the curve is stored with status
            // 0. Both tests must then call it invalid; the subgroup test may not rely on the
            // caller having made the curve test first.
            ASSERT_EQ(sts, qelStsNoErr);
            EXPECT_EQ(onCurve, qelECCResult_InvalidPoint);
            EXPECT_EQ(inGroup, qelECCResult_InvalidPoint);
        } else {
            // Any reason other than the two known ones stops the test here, so a new kind of
            // failure in the file cannot slip into the range case.
            ASSERT_NE(result.find("out of range"), std::string::npos) << result;
            // A coordinate out of range shows in two ways. One with more words than the field is
            // refused by the setter, like 2^256 on P-256; one that fits the words but is not below
            // p gives status 0 and a point at infinity. Either way the key is not taken for a
            // valid point.
            EXPECT_TRUE(sts == qelStsOutOfRangeErr || (sts == qelStsNoErr && onCurve == qelECCResult_PointAtInfinity))
                << sts << " " << onCurve;
        }
        count++;
    }
    // Twelve keys for each of the five curves, which also proves that all five section names were
    // recognised.
    EXPECT_EQ(count, 60);
}

}  // namespace
