/* Curve contexts: sizes, layout, coefficients, scratch sizes, subgroups set from random and
 * crafted orders and cofactors (refusals included) and read back, and the texts of the
 * findings, over the standard primes' fields and a degree-2 extension. */
#include "numbers.h"

using namespace diff;

namespace {

using Words = std::vector<uint32_t>;

// The curve code below takes a field through this struct, whether prime or extension. words counts
// 32-bit words for one whole element, so a degree-2 extension over a 256-bit prime has 16. p()
// only views area as the context, so area must stay alive while the pointer is used.
struct EcField {
    Area area;
    int words = 0;
    _cpGFp* p() { return area.as<_cpGFp>(); }
};

struct EcElem {
    Area area;
    _cpGFpElement* p() { return area.as<_cpGFpElement>(); }
};

// The size is asked of the field itself, so the same helper serves the prime field and its
// extension. An empty w hands over length 0, which is how the callers here make elements that only
// receive a result.
EcElem elemOf(const Build& b, Transcript& t, EcField& f, const Words& w)
{
    int size = 0;
    t.ok("ElementGetSize", QEL(b, qelsGFpElementGetSize)(f.p(), &size));
    EcElem e{Area(size, 0)};
    t.sts("ElementInit", QEL(b, qelsGFpElementInit)(w.data(), (int)w.size(), e.p(), f.p()));
    return e;
}

/* A random element (or zero, one, or p - 3 written as -3 through the field's negation). */
EcElem drawElem(const Build& b, Transcript& t, Rng& rng, EcField& f, Area& gen)
{
    // The start value is 0 to 3. It is then overwritten with random bits, negated in place or
    // kept, so the edge values 0 and 1 turn up far more often than chance would give. Negating 0
    // gives 0 again.
    EcElem e = elemOf(b, t, f, Words{(uint32_t)rng.range(0, 3)});
    if (rng.coin(60))
        t.ok("SetElementRandom", QEL(b, qelsGFpSetElementRandom)(e.p(), f.p(), generatorOf(b), gen.as<void>()));
    else if (rng.coin())
        t.ok("Neg", QEL(b, qelsGFpNeg)(e.p(), e.p(), f.p()));
    return e;
}

void recordElem(const Build& b, Transcript& t, const std::string& what, EcField& f, EcElem& e)
{
    // One word more than the element is asked for, and the buffer is filled beforehand, so a word
    // the call leaves alone shows up in the record as 0xEEEEEEEE. For a 192-bit prime that is 7
    // words, 28 bytes recorded.
    Words w((size_t)f.words + 1, 0xEEEEEEEE);
    t.ok(what + " GetElement", QEL(b, qelsGFpGetElement)(e.p(), w.data(), f.words + 1, f.p()));
    t.out(what, w.data(), 4 * w.size());
}

// get takes the build as an argument, so one table serves whichever build is running, and the
// method is looked up only when a round needs it.
struct Fixed {
    const char* name;
    const _cpGFpMethod* (*get)(const Build&);
    int bits;
};
// NAME is used twice: p192r1 becomes the text "p192r1" and the tail of qelsGFpMethod_p192r1. The
// lambda must capture nothing, or it would no longer convert to the plain function pointer in
// Fixed.
#define QEL_EC_METHOD(NAME, BITS) {#NAME, [](const Build& b) { return QEL(b, qelsGFpMethod_##NAME)(); }, BITS}

// Each round builds a prime field, sometimes an extension over it, and one curve on the result.
// The curve is then read back, changed and given subgroups, with every status recorded, because
// refusals are part of what is compared.
DIFF_CASE(CurveContexts)
{
    const std::vector<Fixed> fixed = {QEL_EC_METHOD(p192r1, 192), QEL_EC_METHOD(p256r1, 256), QEL_EC_METHOD(p521r1, 521),
                                      QEL_EC_METHOD(p256sm2, 256), QEL_EC_METHOD(p256bn, 256)};
    // The range starts below zero to include values that are no finding. The text is recorded by
    // its content with the closing zero, because its address says nothing that can be compared.
    for (int v = -2; v < 20; v++)
        t.out(fmt("result text %d", v), std::string(QEL(b, qelsECCGetResultString)((QelECCResult)v)).c_str(),
              std::string(QEL(b, qelsECCGetResultString)((QelECCResult)v)).size() + 1);

    for (int round = 0; round < 8; round++) {
        const Fixed& m = fixed[(size_t)rng.range(0, (int)fixed.size() - 1)];
        int size = 0;
        t.where = fmt("curve over %s: ", m.name);
        t.ok("GFpGetSize", QEL(b, qelsGFpGetSize)(m.bits, &size));
        // The word count rounds up: 192 bits give 6 words, 521 bits give (521 + 31) / 32 = 17.
        EcField ground{Area(size, (size_t)rng.range(0, 3)), (m.bits + 31) / 32};
        t.ok("GFpInitFixed", QEL(b, qelsGFpInitFixed)(m.bits, m.get(b), ground.p()));
        Area gen = newGenerator(b, t, rng);
        // ext is declared outside the branch because f may point at it for the rest of the round.
        // The ground field lives as long, since the extension is built from it.
        EcField ext{Area(0, 0), 0};
        EcField* f = &ground;
        int fieldBits = m.bits;
        if (rng.coin(30)) {
            /* GF(p^2) = GF(p)[x]/(x^2 + g0) */
            EcElem g0 = drawElem(b, t, rng, ground, gen);
            t.ok("GFpxGetSize", QEL(b, qelsGFpxGetSize)(ground.p(), 2, &size));
            // An extension element is two ground elements side by side, hence twice the words.
            // fieldBits doubles below for the same reason, so that the subgroup orders are drawn
            // to the size of the larger field.
            ext = EcField{Area(size, (size_t)rng.range(0, 3)), 2 * ground.words};
            t.sts("GFpxInitBinomial", QEL(b, qelsGFpxInitBinomial)(ground.p(), 2, g0.p(), QEL(b, qelsGFpxMethod_binom2)(),
                                                                   ext.p()));
            f = &ext;
            fieldBits *= 2;
            t.where += "degree 2: ";
        }

        t.ok("GFpECGetSize", QEL(b, qelsGFpECGetSize)(f->p(), &size));
        t.val("size", size);
        Area ecArea(size, (size_t)rng.range(0, 3));
        _cpGFpEC* ec = ecArea.as<_cpGFpEC>();
        EcElem a = drawElem(b, t, rng, *f, gen), bb = drawElem(b, t, rng, *f, gen);
        // B is sometimes passed as null. bb is drawn in both cases, because GFpECSet below needs
        // it and because the later draws then do not depend on this choice.
        t.ok("GFpECInit", QEL(b, qelsGFpECInit)(f->p(), a.p(), rng.coin(80) ? bb.p() : nullptr, ec));
        // s goes back to -1 on each turn, so a refused count that writes nothing is recorded as -1
        // and not as the size from the turn before.
        for (int k = -1; k <= 7; k++) {
            int s = -1;
            t.sts(fmt("ScratchBufferSize %d", k), QEL(b, qelsGFpECScratchBufferSize)(k, ec, &s));
            t.val("scratch", s);
        }
        EcElem ra = elemOf(b, t, *f, Words{}), rb = elemOf(b, t, *f, Words{});
        const _cpGFp* gf = nullptr;
        t.ok("GFpECGet", QEL(b, qelsGFpECGet)(&gf, ra.p(), rb.p(), ec));
        // Only the presence of the pointer is checked. Its value is an address and would differ
        // from run to run.
        t.expect(gf != nullptr, "field pointer");
        recordElem(b, t, "A", *f, ra);
        recordElem(b, t, "B", *f, rb);
        EcElem a2 = drawElem(b, t, rng, *f, gen);
        // A gets a new value while B is set to bb, also where GFpECInit was given null. The read
        // after it passes null for the field and for B, so it covers asking for A alone.
        t.ok("GFpECSet", QEL(b, qelsGFpECSet)(a2.p(), bb.p(), ec));
        t.ok("GFpECGet again", QEL(b, qelsGFpECGet)(nullptr, ra.p(), nullptr, ec));
        recordElem(b, t, "A again", *f, ra);

        /* subgroups: orders around the longest (field bits + 1), odd, even or zero; cofactors
         * up to one element long and past it, signs drawn */
        Num rOut = newNum(b, t, (fieldBits + 1 + 31) / 32 + 1, rng), hOut = newNum(b, t, f->words + 1, rng);
        // No subgroup has been set yet, so this records how a fresh curve answers. Only the order
        // is asked for.
        t.sts("GetSubgroup unset", QEL(b, qelsGFpECGetSubgroup)(nullptr, nullptr, nullptr, rOut.p(), nullptr, ec));
        for (int k = 0; k < 6; k++) {
            // The longest draw is one bit past the longest order: for a 256-bit field 258 bits,
            // which take 9 words. rOut has (256 + 1 + 31) / 32 + 1 = 10, so its room is not what
            // decides the result.
            const int orderBits = rng.range(1, fieldBits + 2);
            Words r = rng.words((size_t)(orderBits + 31) / 32);
            // These two steps give the order exactly orderBits bits. With 70 bits there are 3
            // words and 70 % 32 = 6, so the top word is cut to 63 and bit 5 is set, leaving 32 to
            // 63. Multiples of 32 need their own branch, because shifting a 32-bit value by 32 is
            // undefined.
            r.back() &= orderBits % 32 ? (1u << (orderBits % 32)) - 1 : ~0u;
            r.back() |= orderBits % 32 ? 1u << (orderBits % 32 - 1) : 0x80000000u;
            if (rng.coin(80))
                r[0] |= 1;
            // This has to come after the odd bit is set, or the zero order would turn into 1.
            if (rng.coin(5))
                r.assign(1, 0);
            Words h = drawWords(rng, f->words + (rng.coin(20) ? 1 : 0));
            Num order = numOf(b, t, rng, r, rng.coin(10)), cof = numOf(b, t, rng, h, rng.coin(10));
            // The two coordinates are drawn independently and nothing makes them fit the curve
            // equation, so this exercises the storing of a base point and not arithmetic on it.
            EcElem gx = drawElem(b, t, rng, *f, gen), gy = drawElem(b, t, rng, *f, gen);
            t.sts(fmt("SetSubgroup %d", k), QEL(b, qelsGFpECSetSubgroup)(gx.p(), gy.p(), order.p(), cof.p(), ec));
            EcElem x = elemOf(b, t, *f, Words{}), y = elemOf(b, t, *f, Words{});
            // The subgroup is read back after a refusal too, which shows what the context holds
            // then. rOut and hOut are reused over the turns, so an output that is not written
            // records its earlier value.
            t.sts("GetSubgroup", QEL(b, qelsGFpECGetSubgroup)(&gf, x.p(), y.p(), rOut.p(), hOut.p(), ec));
            recordElem(b, t, "Gx", *f, x);
            recordElem(b, t, "Gy", *f, y);
            record(b, t, "order", rOut);
            record(b, t, "cofactor", hOut);
        }
        // One word of room is enough only for an order of up to 32 bits. The answer thus depends
        // on the order the context holds after the loop, and the status is recorded, not assumed.
        Num shortRoom = newNum(b, t, 1, rng);
        t.sts("GetSubgroup short", QEL(b, qelsGFpECGetSubgroup)(nullptr, nullptr, nullptr, shortRoom.p(), nullptr, ec));
    }
}

}  // namespace

namespace {

// init and bind take the build first, like method, so the case can call them without knowing which
// export lies behind them.
struct StdCurveCase {
    const char* name;
    int bits;
    const _cpGFpMethod* (*method)(const Build&);  /* null: the 128-bit prime, set as any prime */
    QelStatusCode (*init)(const Build&, const _cpGFp*, _cpGFpEC*);
    QelStatusCode (*bind)(const Build&, _cpGFpEC*);  /* null: no table */
};
// A NAME such as 192r1 is no identifier, yet it is a valid preprocessing number, so it can be
// turned into text and pasted onto qelsGFpECInitStd. Commas inside METHOD must stay within
// parentheses, because braces do not protect them from splitting the macro's arguments.
#define QEL_STD_CASE(NAME, BITS, METHOD, BIND)                                                                \
    {#NAME, BITS, METHOD,                                                                                     \
     [](const Build& b, const _cpGFp* f, _cpGFpEC* ec) { return QEL(b, qelsGFpECInitStd##NAME)(f, ec); }, BIND}
#define QEL_STD_BIND(NAME) [](const Build& b, _cpGFpEC* ec) { return QEL(b, qelsGFpECBindGxyTblStd##NAME)(ec); }

/* The affine coordinates of a point as big numbers, and its findings. */
void recordPoint(const Build& b, Transcript& t, const std::string& what, _cpGFpECPoint* p, _cpGFpEC* ec, Num& x,
                 Num& y)
{
    // x and y belong to the caller and are reused. They are recorded whatever the status, so for a
    // point without affine coordinates the record shows what the call left in them.
    t.sts(what + " GetPointRegular", QEL(b, qelsGFpECGetPointRegular)(p, x.p(), y.p(), ec));
    record(b, t, what + " x", x);
    record(b, t, what + " y", y);
    int r = -1;
    t.sts(what + " TstPoint", QEL(b, qelsGFpECTstPoint)(p, &r, ec));
    t.val(what + " finding", r);
}

}  // namespace

/* The standard curves (with and without their tables) and every point export on them: points
 * from coordinates, numbers, random bits, abscissas and messages, read back, copied, negated,
 * added, multiplied by drawn scalars and by the order's neighbours, compared and tested. */
DIFF_CASE(StandardCurvesAndPoints)
{
    // The two 128-bit curves share one prime and have neither a method nor a table. BN256 has a
    // method but no table, so the second Verify is skipped for these three.
    const std::vector<StdCurveCase> curves = {
        QEL_STD_CASE(128r1, 128, nullptr, nullptr),
        QEL_STD_CASE(128r2, 128, nullptr, nullptr),
        QEL_STD_CASE(192r1, 192, [](const Build& b) { return QEL(b, qelsGFpMethod_p192r1)(); }, QEL_STD_BIND(192r1)),
        QEL_STD_CASE(224r1, 224, [](const Build& b) { return QEL(b, qelsGFpMethod_p224r1)(); }, QEL_STD_BIND(224r1)),
        QEL_STD_CASE(256r1, 256, [](const Build& b) { return QEL(b, qelsGFpMethod_p256r1)(); }, QEL_STD_BIND(256r1)),
        QEL_STD_CASE(384r1, 384, [](const Build& b) { return QEL(b, qelsGFpMethod_p384r1)(); }, QEL_STD_BIND(384r1)),
        QEL_STD_CASE(521r1, 521, [](const Build& b) { return QEL(b, qelsGFpMethod_p521r1)(); }, QEL_STD_BIND(521r1)),
        QEL_STD_CASE(SM2, 256, [](const Build& b) { return QEL(b, qelsGFpMethod_p256sm2)(); }, QEL_STD_BIND(SM2)),
        QEL_STD_CASE(BN256, 256, [](const Build& b) { return QEL(b, qelsGFpMethod_p256bn)(); }, nullptr),
    };
    const std::vector<const _cpHashMethodRecord* (*)(const Build&)> methods = {
        [](const Build& b) { return QEL(b, qelsHashMethod_SHA256)(); },
        [](const Build& b) { return QEL(b, qelsHashMethod_SHA1)(); },
        [](const Build& b) { return QEL(b, qelsHashMethod_SM3)(); },
        [](const Build& b) { return QEL(b, qelsHashMethod_SHA512)(); },
    };
    // One generator serves all the curves and its state carries on, so a draw added for one curve
    // changes the random points of those after it.
    Area gen = newGenerator(b, t, rng);
    for (const StdCurveCase& c : curves) {
        t.where = fmt("%s: ", c.name);
        const int words = (c.bits + 31) / 32;
        int size = 0;
        t.ok("GFpGetSize", QEL(b, qelsGFpGetSize)(c.bits, &size));
        EcField f{Area(size, (size_t)rng.range(0, 3)), words};
        if (c.method) {
            t.ok("GFpInitFixed", QEL(b, qelsGFpInitFixed)(c.bits, c.method(b), f.p()));
        } else {
            // The lowest word comes first, so the last one is the top: this is 2^128 - 2^97 - 1.
            Num p = numOf(b, t, rng, Words{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFD}, false);
            t.ok("GFpInitArbitrary", QEL(b, qelsGFpInitArbitrary)(p.p(), c.bits, f.p()));
        }
        t.ok("GFpECGetSize", QEL(b, qelsGFpECGetSize)(f.p(), &size));
        Area ecArea(size, (size_t)rng.range(0, 3));
        _cpGFpEC* ec = ecArea.as<_cpGFpEC>();
        t.ok("InitStd", c.init(b, f.p(), ec));
        // The buffer is made here because size is overwritten by the point size further down.
        // Every call below that takes s shares it, and none may count on what an earlier one left
        // there.
        t.ok("ScratchBufferSize", QEL(b, qelsGFpECScratchBufferSize)(1, ec, &size));
        Bytes scratch((size_t)size, 0xA5);
        uint8_t* s = scratch.data();
        // The verdict starts as a signature finding, so one that Verify never wrote would stand
        // out among findings about a curve.
        QelECCResult verdict = qelECCResult_InvalidSignature;
        t.ok("Verify", QEL(b, qelsGFpECVerify)(&verdict, ec, s));
        t.val("verdict", verdict);
        if (c.bind) {
            // The check runs before and after binding, so the transcript holds the verdict of the
            // same curve without and with its table.
            t.ok("Bind", c.bind(b, ec));
            t.ok("Verify with the table", QEL(b, qelsGFpECVerify)(&verdict, ec, s));
            t.val("verdict with the table", verdict);
        }

        /* the order, G and points of this curve */
        Num order = newNum(b, t, words + 2, rng), x = newNum(b, t, words + 1, rng), y = newNum(b, t, words + 1, rng);
        EcElem gx = elemOf(b, t, f, Words{}), gy = elemOf(b, t, f, Words{});
        t.ok("GetSubgroup", QEL(b, qelsGFpECGetSubgroup)(nullptr, gx.p(), gy.p(), order.p(), nullptr, ec));
        int orderLen = 0;
        std::vector<uint32_t> r((size_t)words + 2, 0);
        QelsBigNumSGN sgn;
        t.ok("order", QEL(b, qelsGet_BN)(&sgn, &orderLen, r.data(), order.p()));
        // r had room for words + 2. Cutting it to the real length makes r.back() the order's top
        // word, which the scalar draw below divides by, so it must not be zero.
        r.resize((size_t)orderLen);
        t.ok("PointGetSize", QEL(b, qelsGFpECPointGetSize)(ec, &size));
        std::vector<Area> pts;
        for (int i = 0; i < 4; i++)
            pts.emplace_back(size, 0);
        // The address is worked out on each call. P must not be used before the loop above has
        // filled pts, because growing the vector can move its areas.
        auto P = [&](int i) { return pts[(size_t)i].as<_cpGFpECPoint>(); };
        t.ok("PointInit G", QEL(b, qelsGFpECPointInit)(gx.p(), gy.p(), P(0), ec));
        for (int i = 1; i < 4; i++)
            t.ok("PointInit", QEL(b, qelsGFpECPointInit)(nullptr, nullptr, P(i), ec));
        recordPoint(b, t, "G", P(0), ec, x, y);

        for (int round = 0; round < 4; round++) {
            t.where = fmt("%s round %d: ", c.name, round);
            /* a scalar below the order, the order, or one above it */
            std::vector<uint32_t> k = rng.words((size_t)orderLen);
            // A top word below the order's top word makes the whole scalar smaller, whatever the
            // lower words are. If the order's top word were 5, k's would be 0 to 4.
            k.back() %= r.back();
            const int pick = rng.range(0, 9);
            if (pick == 0)
                k = r;
            // One above the order: for a point P in the subgroup, (order + 1) * P is P again,
            // while the order itself gives infinity.
            if (pick == 1) {
                k = r;
                k[0] += 1;
            }
            Num kn = numOf(b, t, rng, k, pick == 2);
            // src and dst may be the same point, which covers multiplying in place. A dst of 0
            // overwrites G, so later rounds may start from another point.
            const int src = rng.range(0, 3), dst = rng.range(0, 3);
            t.sts("MulPoint", QEL(b, qelsGFpECMulPoint)(P(src), kn.p(), P(dst), ec, s));
            recordPoint(b, t, "k*P", P(dst), ec, x, y);
            int found = -1;
            t.ok("TstPointInSubgroup", QEL(b, qelsGFpECTstPointInSubgroup)(P(dst), &found, ec, s));
            t.val("in subgroup", found);

            t.ok("AddPoint", QEL(b, qelsGFpECAddPoint)(P(src), P(dst), P(3), ec));
            recordPoint(b, t, "sum", P(3), ec, x, y);
            // Both operands are the same point, so this is the doubling case, where the usual
            // slope between two distinct points does not exist.
            t.ok("AddPoint doubling", QEL(b, qelsGFpECAddPoint)(P(3), P(3), P(2), ec));
            recordPoint(b, t, "double", P(2), ec, x, y);
            t.ok("NegPoint", QEL(b, qelsGFpECNegPoint)(P(2), P(1), ec));
            t.ok("CpyPoint", QEL(b, qelsGFpECCpyPoint)(P(1), P(3), ec));
            // P(3) is by now a copy of -P(2), so this compares a point with its own negative. They
            // are equal only at infinity or for a point of order two.
            t.ok("CmpPoint", QEL(b, qelsGFpECCmpPoint)(P(2), P(3), &found, ec));
            t.val("compared", found);
            EcElem ex = elemOf(b, t, f, Words{}), ey = elemOf(b, t, f, Words{});
            t.ok("GetPoint", QEL(b, qelsGFpECGetPoint)(P(3), ex.p(), ey.p(), ec));
            recordElem(b, t, "x", f, ex);
            recordElem(b, t, "y", f, ey);
            // This closes a loop: the field elements just read from P(3) rebuild the same point in
            // P(1).
            t.ok("SetPoint", QEL(b, qelsGFpECSetPoint)(ex.p(), ey.p(), P(1), ec));
            recordPoint(b, t, "set", P(1), ec, x, y);

            /* points of numbers (sometimes not below p), of abscissas, of random bits, of messages */
            Num nx = numOf(b, t, rng, rng.words((size_t)words), false), ny = numOf(b, t, rng, rng.words((size_t)words), false);
            // Whole random words often exceed the prime on 521r1, where 17 words hold 544 bits.
            // Two unrelated numbers also hardly ever satisfy the curve equation.
            t.sts("SetPointRegular", QEL(b, qelsGFpECSetPointRegular)(nx.p(), ny.p(), P(1), ec));
            recordPoint(b, t, "regular", P(1), ec, x, y);
            EcElem ax = drawElem(b, t, rng, f, gen);
            // Only about half of all abscissas belong to a point, since the right-hand side must
            // be a square, so a refusal is an ordinary outcome here.
            t.sts("MakePoint", QEL(b, qelsGFpECMakePoint)(ax.p(), P(2), ec));
            recordPoint(b, t, "made", P(2), ec, x, y);
            t.ok("SetPointRandom", QEL(b, qelsGFpECSetPointRandom)(P(1), ec, generatorOf(b), gen.as<void>(), s));
            recordPoint(b, t, "random", P(1), ec, x, y);
            // Lengths from 0 to 150 run from the empty message past the 64-byte block of SHA-256
            // and the 128-byte block of SHA-512.
            const Bytes msg = rng.bytes((size_t)rng.range(0, 150));
            const uint32_t hdr = (uint32_t)rng.next();
            const int alg = rng.range(0, 10);
            t.sts(fmt("SetPointHash %d", alg), QEL(b, qelsGFpECSetPointHash)(hdr, msg.data(), (int)msg.size(), P(2), ec,
                                                                            (QelHashAlgorithm)alg, s));
            recordPoint(b, t, "hashed", P(2), ec, x, y);
            // Header and message are the same as in the call above. Only the way of naming the
            // hash differs: a method record here, an algorithm number there.
            t.sts("SetPointHash_rmf", QEL(b, qelsGFpECSetPointHash_rmf)(hdr, msg.data(), (int)msg.size(), P(2), ec,
                                                                        rng.pick(methods)(b), s));
            recordPoint(b, t, "hashed by record", P(2), ec, x, y);
            // This lets the next round multiply and add with a point at infinity among its inputs.
            // P(0) is left out of the draw.
            if (rng.coin(20)) {
                t.ok("SetPointAtInfinity", QEL(b, qelsGFpECSetPointAtInfinity)(P(rng.range(1, 3)), ec));
            }
        }
        t.ok("SetPointAtInfinity", QEL(b, qelsGFpECSetPointAtInfinity)(P(3), ec));
        recordPoint(b, t, "infinity", P(3), ec, x, y);
    }
}
