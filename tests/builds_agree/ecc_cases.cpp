/* Curve contexts: sizes, layout, coefficients, scratch sizes, subgroups set from random and
 * crafted orders and cofactors (refusals included) and read back, and the texts of the
 * findings, over the standard primes' fields and a degree-2 extension. */
#include "numbers.h"

using namespace diff;

namespace {

using Words = std::vector<uint32_t>;

struct EcField {
    Area area;
    int words = 0;
    _cpGFp* p() { return area.as<_cpGFp>(); }
};

struct EcElem {
    Area area;
    _cpGFpElement* p() { return area.as<_cpGFpElement>(); }
};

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
    EcElem e = elemOf(b, t, f, Words{(uint32_t)rng.range(0, 3)});
    if (rng.coin(60))
        t.ok("SetElementRandom", QEL(b, qelsGFpSetElementRandom)(e.p(), f.p(), generatorOf(b), gen.as<void>()));
    else if (rng.coin())
        t.ok("Neg", QEL(b, qelsGFpNeg)(e.p(), e.p(), f.p()));
    return e;
}

void recordElem(const Build& b, Transcript& t, const std::string& what, EcField& f, EcElem& e)
{
    Words w((size_t)f.words + 1, 0xEEEEEEEE);
    t.ok(what + " GetElement", QEL(b, qelsGFpGetElement)(e.p(), w.data(), f.words + 1, f.p()));
    t.out(what, w.data(), 4 * w.size());
}

struct Fixed {
    const char* name;
    const _cpGFpMethod* (*get)(const Build&);
    int bits;
};
#define QEL_EC_METHOD(NAME, BITS) {#NAME, [](const Build& b) { return QEL(b, qelsGFpMethod_##NAME)(); }, BITS}

DIFF_CASE(CurveContexts)
{
    const std::vector<Fixed> fixed = {QEL_EC_METHOD(p192r1, 192), QEL_EC_METHOD(p256r1, 256), QEL_EC_METHOD(p521r1, 521),
                                      QEL_EC_METHOD(p256sm2, 256), QEL_EC_METHOD(p256bn, 256)};
    for (int v = -2; v < 20; v++)
        t.out(fmt("result text %d", v), std::string(QEL(b, qelsECCGetResultString)((QelECCResult)v)).c_str(),
              std::string(QEL(b, qelsECCGetResultString)((QelECCResult)v)).size() + 1);

    for (int round = 0; round < 8; round++) {
        const Fixed& m = fixed[(size_t)rng.range(0, (int)fixed.size() - 1)];
        int size = 0;
        t.where = fmt("curve over %s: ", m.name);
        t.ok("GFpGetSize", QEL(b, qelsGFpGetSize)(m.bits, &size));
        EcField ground{Area(size, (size_t)rng.range(0, 3)), (m.bits + 31) / 32};
        t.ok("GFpInitFixed", QEL(b, qelsGFpInitFixed)(m.bits, m.get(b), ground.p()));
        Area gen = newGenerator(b, t, rng);
        EcField ext{Area(0, 0), 0};
        EcField* f = &ground;
        int fieldBits = m.bits;
        if (rng.coin(30)) {
            /* GF(p^2) = GF(p)[x]/(x^2 + g0) */
            EcElem g0 = drawElem(b, t, rng, ground, gen);
            t.ok("GFpxGetSize", QEL(b, qelsGFpxGetSize)(ground.p(), 2, &size));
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
        t.ok("GFpECInit", QEL(b, qelsGFpECInit)(f->p(), a.p(), rng.coin(80) ? bb.p() : nullptr, ec));
        for (int k = -1; k <= 7; k++) {
            int s = -1;
            t.sts(fmt("ScratchBufferSize %d", k), QEL(b, qelsGFpECScratchBufferSize)(k, ec, &s));
            t.val("scratch", s);
        }
        EcElem ra = elemOf(b, t, *f, Words{}), rb = elemOf(b, t, *f, Words{});
        const _cpGFp* gf = nullptr;
        t.ok("GFpECGet", QEL(b, qelsGFpECGet)(&gf, ra.p(), rb.p(), ec));
        t.expect(gf != nullptr, "field pointer");
        recordElem(b, t, "A", *f, ra);
        recordElem(b, t, "B", *f, rb);
        EcElem a2 = drawElem(b, t, rng, *f, gen);
        t.ok("GFpECSet", QEL(b, qelsGFpECSet)(a2.p(), bb.p(), ec));
        t.ok("GFpECGet again", QEL(b, qelsGFpECGet)(nullptr, ra.p(), nullptr, ec));
        recordElem(b, t, "A again", *f, ra);

        /* subgroups: orders around the longest (field bits + 1), odd, even or zero; cofactors
         * up to one element long and past it, signs drawn */
        Num rOut = newNum(b, t, (fieldBits + 1 + 31) / 32 + 1, rng), hOut = newNum(b, t, f->words + 1, rng);
        t.sts("GetSubgroup unset", QEL(b, qelsGFpECGetSubgroup)(nullptr, nullptr, nullptr, rOut.p(), nullptr, ec));
        for (int k = 0; k < 6; k++) {
            const int orderBits = rng.range(1, fieldBits + 2);
            Words r = rng.words((size_t)(orderBits + 31) / 32);
            r.back() &= orderBits % 32 ? (1u << (orderBits % 32)) - 1 : ~0u;
            r.back() |= orderBits % 32 ? 1u << (orderBits % 32 - 1) : 0x80000000u;
            if (rng.coin(80))
                r[0] |= 1;
            if (rng.coin(5))
                r.assign(1, 0);
            Words h = drawWords(rng, f->words + (rng.coin(20) ? 1 : 0));
            Num order = numOf(b, t, rng, r, rng.coin(10)), cof = numOf(b, t, rng, h, rng.coin(10));
            EcElem gx = drawElem(b, t, rng, *f, gen), gy = drawElem(b, t, rng, *f, gen);
            t.sts(fmt("SetSubgroup %d", k), QEL(b, qelsGFpECSetSubgroup)(gx.p(), gy.p(), order.p(), cof.p(), ec));
            EcElem x = elemOf(b, t, *f, Words{}), y = elemOf(b, t, *f, Words{});
            t.sts("GetSubgroup", QEL(b, qelsGFpECGetSubgroup)(&gf, x.p(), y.p(), rOut.p(), hOut.p(), ec));
            recordElem(b, t, "Gx", *f, x);
            recordElem(b, t, "Gy", *f, y);
            record(b, t, "order", rOut);
            record(b, t, "cofactor", hOut);
        }
        Num shortRoom = newNum(b, t, 1, rng);
        t.sts("GetSubgroup short", QEL(b, qelsGFpECGetSubgroup)(nullptr, nullptr, nullptr, shortRoom.p(), nullptr, ec));
    }
}

}  // namespace
