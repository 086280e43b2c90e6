/* Curve keys, Diffie-Hellman and signatures on standard curves, with and without their tables:
 * drawn keys, public keys and key-pair tests, shared secrets with drawn (also out-of-range)
 * private keys, and the three signature schemes over drawn digests and ephemeral keys, their
 * verifications also on altered signatures. */
#include "numbers.h"

using namespace diff;

namespace {

using Words = std::vector<uint32_t>;

// Unlike the table in the point cases, every entry here has a method and a table binder, so
// neither is tested for null before use.
struct StdCurve {
    const char* name;
    int bits;
    const _cpGFpMethod* (*method)(const Build&);
    QelStatusCode (*init)(const Build&, const _cpGFp*, _cpGFpEC*);
    QelStatusCode (*bind)(const Build&, _cpGFpEC*);
};
// METHOD is separate from NAME because the two do not always match: SM2 goes with p256sm2, while
// 192r1 goes with p192r1.
#define QEL_STD_CURVE(NAME, BITS, METHOD)                                                                 \
    {#NAME, BITS, [](const Build& b) { return QEL(b, qelsGFpMethod_##METHOD)(); },                       \
     [](const Build& b, const _cpGFp* f, _cpGFpEC* e) { return QEL(b, qelsGFpECInitStd##NAME)(f, e); }, \
     [](const Build& b, _cpGFpEC* e) { return QEL(b, qelsGFpECBindGxyTblStd##NAME)(e); }}

/* Words of a point's affine coordinates through the build's reader. */
void recordPoint(const Build& b, Transcript& t, const std::string& what, _cpGFpECPoint* p, _cpGFpEC* ec, Rng& rng,
                 int words)
{
    // Coordinates are below the prime, so the field's own word count is enough room. Fresh numbers
    // are made on each call, so no value from an earlier point can appear in the record.
    Num x = newNum(b, t, words, rng), y = newNum(b, t, words, rng);
    t.sts(what + " GetPointRegular", QEL(b, qelsGFpECGetPointRegular)(p, x.p(), y.p(), ec));
    record(b, t, what + " x", x);
    record(b, t, what + " y", y);
}

// d and its public key q are made once per round and stay fixed, because the key-pair tests, the
// shared secrets and all the signatures rely on them. q2 is the point that gets overwritten.
DIFF_CASE(CurveKeysAndSignatures)
{
    const std::vector<StdCurve> curves = {QEL_STD_CURVE(192r1, 192, p192r1), QEL_STD_CURVE(256r1, 256, p256r1),
                                          QEL_STD_CURVE(384r1, 384, p384r1), QEL_STD_CURVE(521r1, 521, p521r1),
                                          QEL_STD_CURVE(SM2, 256, p256sm2)};
    for (int round = 0; round < 6; round++) {
        const StdCurve& c = curves[(size_t)rng.range(0, (int)curves.size() - 1)];
        const bool table = rng.coin();
        t.where = fmt("%s%s: ", c.name, table ? " (table)" : "");
        int size = 0;
        t.ok("GFpGetSize", QEL(b, qelsGFpGetSize)(c.bits, &size));
        Area field(size, (size_t)rng.range(0, 3));
        t.ok("GFpInitFixed", QEL(b, qelsGFpInitFixed)(c.bits, c.method(b), field.as<_cpGFp>()));
        t.ok("GFpECGetSize", QEL(b, qelsGFpECGetSize)(field.as<_cpGFp>(), &size));
        Area curve(size, (size_t)rng.range(0, 3));
        _cpGFpEC* ec = curve.as<_cpGFpEC>();
        t.ok("InitStd", c.init(b, field.as<_cpGFp>(), ec));
        if (table)
            t.ok("BindGxyTbl", c.bind(b, ec));
        // The size is asked for 2, since verifying a signature combines two multiples, one of G
        // and one of the public key. The same buffer then serves the key and signing calls.
        t.ok("ScratchBufferSize", QEL(b, qelsGFpECScratchBufferSize)(2, ec, &size));
        Area scratch(size, 0);
        t.ok("PointGetSize", QEL(b, qelsGFpECPointGetSize)(ec, &size));
        Area q(size, 0), q2(size, 0);
        t.ok("PointInit", QEL(b, qelsGFpECPointInit)(nullptr, nullptr, q.as<_cpGFpECPoint>(), ec));
        t.ok("PointInit", QEL(b, qelsGFpECPointInit)(nullptr, nullptr, q2.as<_cpGFpECPoint>(), ec));
        Area gen = newGenerator(b, t, rng);
        // room leaves for an order one bit longer than the field, plus a spare word: 256 bits give
        // words = 8 and room = (256 + 1 + 31) / 32 + 1 = 10.
        const int words = (c.bits + 31) / 32, room = (c.bits + 1 + 31) / 32 + 1;

        /* keys: a drawn one and drawn numbers, some beyond the order, some negative */
        Num d = newNum(b, t, room, rng);
        t.sts("PrivateKey", QEL(b, qelsGFpECPrivateKey)(d.p(), ec, generatorOf(b), gen.as<void>()));
        record(b, t, "d", d);
        t.sts("PublicKey", QEL(b, qelsGFpECPublicKey)(d.p(), q.as<_cpGFpECPoint>(), ec, scratch.as<uint8_t>()));
        recordPoint(b, t, "Q", q.as<_cpGFpECPoint>(), ec, rng, words);
        for (int i = 0; i < 3; i++) {
            Num k = drawNum(b, t, rng, room);
            t.sts("PublicKey drawn", QEL(b, qelsGFpECPublicKey)(k.p(), q2.as<_cpGFpECPoint>(), ec, scratch.as<uint8_t>()));
            recordPoint(b, t, "Q2", q2.as<_cpGFpECPoint>(), ec, rng, words);
            int result = -1;
            // k is tested against q, which belongs to d, so a match would need k to equal d.
            // result starts at -1 to show whether the call wrote a finding.
            t.sts("TstKeyPair", QEL(b, qelsGFpECTstKeyPair)(k.p(), q.as<_cpGFpECPoint>(), &result, ec, scratch.as<uint8_t>()));
            t.val("key pair", result);
            Num share = newNum(b, t, words + 1, rng), shareC = newNum(b, t, words + 1, rng);
            t.sts("SharedSecretDH", QEL(b, qelsGFpECSharedSecretDH)(k.p(), q.as<_cpGFpECPoint>(), share.p(), ec,
                                                                     scratch.as<uint8_t>()));
            record(b, t, "share", share);
            // This takes q2, the point meant for k itself, while the plain variant above takes q,
            // so the two shares are not expected to agree.
            t.sts("SharedSecretDHC", QEL(b, qelsGFpECSharedSecretDHC)(k.p(), q2.as<_cpGFpECPoint>(), shareC.p(), ec,
                                                                       scratch.as<uint8_t>()));
            record(b, t, "share C", shareC);
        }

        /* signatures of drawn digests with drawn ephemeral keys (an out-of-range one now and then) */
        /* the exports as the transcript's callables, which note each call that worked */
        auto sign = [&](int s) {
            return s == 0 ? QEL(b, qelsGFpECSignDSA) : s == 1 ? QEL(b, qelsGFpECSignNR) : QEL(b, qelsGFpECSignSM2);
        };
        auto verify = [&](int s) {
            return s == 0 ? QEL(b, qelsGFpECVerifyDSA) : s == 1 ? QEL(b, qelsGFpECVerifyNR) : QEL(b, qelsGFpECVerifySM2);
        };
        for (int s = 0; s < 3; s++) {
            // The digest is drawn either one word shorter than the field or twice its length. On a
            // 256-bit curve that is 7 or 16 words, so both digests below the order and far longer
            // ones occur.
            Num e = drawNum(b, t, rng, rng.coin(70) ? words - 1 : 2 * words, rng.coin(10));
            Num k = newNum(b, t, room, rng);
            t.sts("PrivateKey k", QEL(b, qelsGFpECPrivateKey)(k.p(), ec, generatorOf(b), gen.as<void>()));
            // The replacement comes after the generated key, so the generator has moved on by the
            // same amount whether or not k is swapped.
            if (rng.coin(15))
                k = drawNum(b, t, rng, room);
            Num r = newNum(b, t, room, rng), sg = newNum(b, t, room, rng);
            t.sts(fmt("Sign %d", s), sign(s)(e.p(), d.p(), k.p(), r.p(), sg.p(), ec, scratch.as<uint8_t>()));
            record(b, t, "r", r);
            record(b, t, "s", sg);
            // -1 is no finding, so a verdict the call never writes can be told apart in the
            // record.
            int verdict = -1;
            // Verification also runs when signing was refused, on whatever r and sg then hold, so
            // the failing path is recorded as well.
            t.sts(fmt("Verify %d", s), verify(s)(e.p(), q.as<_cpGFpECPoint>(), r.p(), sg.p(), (QelECCResult*)&verdict,
                                                   ec, scratch.as<uint8_t>()));
            t.val("verdict", verdict);
            Num other = drawNum(b, t, rng, words);
            // Only r is replaced. Digest, public key and s stay as they were, so a changed verdict
            // comes from r alone.
            t.sts(fmt("Verify altered %d", s), verify(s)(e.p(), q.as<_cpGFpECPoint>(), other.p(), sg.p(),
                                                           (QelECCResult*)&verdict, ec, scratch.as<uint8_t>()));
            t.val("verdict altered", verdict);
        }
    }
}

}  // namespace
