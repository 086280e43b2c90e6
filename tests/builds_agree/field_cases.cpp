/* Prime fields: contexts from every method record and from arbitrary primes, element
 * conversions, arithmetic, exponentiations and comparisons, each result read back as words.
 * Operations with a ground element and the conjugate run over a degree-2 extension when the
 * build offers extension fields. */
#include "numbers.h"

using namespace diff;

namespace {

using Sts = QelStatusCode;
using Words = std::vector<uint32_t>;

// A row is bound to no build: get receives the build at call time and asks that build for its own
// record, so one table serves whichever build the case runs against.
struct Method {
    const char* name;
    const _cpGFpMethod* (*get)(const Build&);
    // Length of the prime in bits, handed to qelsGFpGetSize and the initialisers and rounded up to
    // words by makeField. The pArb row carries 0 because that record implies no prime.
    int bits;
};
// The lambda captures nothing, which is what lets it convert to the plain function pointer in
// Method::get.
#define QEL_GFP_METHOD(NAME, BITS) {#NAME, [](const Build& b) { return QEL(b, qelsGFpMethod_##NAME)(); }, BITS}
// Records that imply their prime: makeField passes them with a null prime or through
// qelsGFpInitFixed. PrimeFields lists these entries again by index, from 0 to 6, so a row added
// here has to be added there as well.
const std::vector<Method> kFixed = {
    QEL_GFP_METHOD(p192r1, 192), QEL_GFP_METHOD(p224r1, 224), QEL_GFP_METHOD(p256r1, 256),
    QEL_GFP_METHOD(p384r1, 384), QEL_GFP_METHOD(p521r1, 521), QEL_GFP_METHOD(p256sm2, 256),
    QEL_GFP_METHOD(p256bn, 256),
};

/* Primes for the arbitrary initialisers: 3, 2^16 + 1, 2^61 - 1, 2^127 - 1, 2^255 - 19. */
const std::vector<Words> kPrimes = {
    {3},
    {0x10001},
    {0xFFFFFFFF, 0x1FFFFFFF},
    {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0x7FFFFFFF},
    {0xFFFFFFED, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0x7FFFFFFF},
};

// Owns the storage of a field context. An extension context refers to the one beneath it, so the
// ground Field has to outlive each Field built on it.
struct Field {
    Area area;
    _cpGFp* p() { return area.as<_cpGFp>(); }
    // Words in the plain form of one element: the words of the prime for GF(p), degree times the
    // ground field's words for an extension.
    int words = 0;
};

// Owns the storage of one element. It is only meaningful together with the Field it was
// initialised for, which the calls take as a separate argument.
struct Elem {
    Area area;
    _cpGFpElement* p() { return area.as<_cpGFpElement>(); }
};

// Draws a field and initialises it by one of the routes the library offers. It also sets t.where,
// so that the lines that follow in the transcript carry the name of the field.
Field makeField(const Build& b, Transcript& t, Rng& rng)
{
    int size = 0;
    // One draw covers both tables: with 7 records and 5 primes the range is 0 to 11, where 0 to 6
    // pick a record and, for example, 9 picks kPrimes[2].
    const int pick = rng.range(0, (int)(kFixed.size() + kPrimes.size()) - 1);
    if (pick < (int)kFixed.size()) {
        const Method& m = kFixed[(size_t)pick];
        t.where = fmt("GF(%s): ", m.name);
        t.ok("GFpGetSize", QEL(b, qelsGFpGetSize)(m.bits, &size));
        // The word count rounds up: 521 bits give (521 + 31) / 32 = 17 words, 224 bits give 7.
        Field f{Area(size, (size_t)rng.range(0, 3)), (m.bits + 31) / 32};
        // Two entries lead to the same kind of context. The general one gets a null prime here,
        // since the record already fixes it.
        if (rng.coin())
            t.ok("GFpInitFixed", QEL(b, qelsGFpInitFixed)(m.bits, m.get(b), f.p()));
        else
            t.ok("GFpInit", QEL(b, qelsGFpInit)(nullptr, m.bits, m.get(b), f.p()));
        return f;
    }
    const Words& w = kPrimes[(size_t)pick - kFixed.size()];
    // Exact bit length from the top word: {0xFFFFFFFF, 0x1FFFFFFF} gives 64 - 3 = 61 and {3} gives
    // 32 - 30 = 2. The top word of a prime in the table must not be zero, as __builtin_clz is
    // undefined for 0.
    const int bits = 32 * (int)w.size() - __builtin_clz(w.back());
    t.where = fmt("GF(%d-bit prime): ", bits);
    Num prime = numOf(b, t, rng, w, false);
    t.ok("GFpGetSize", QEL(b, qelsGFpGetSize)(bits, &size));
    Field f{Area(size, (size_t)rng.range(0, 3)), (int)w.size()};
    switch (rng.range(0, 2)) {
    case 0: t.ok("GFpInitArbitrary", QEL(b, qelsGFpInitArbitrary)(prime.p(), bits, f.p())); break;
    case 1: t.ok("GFpInit pArb", QEL(b, qelsGFpInit)(prime.p(), bits, QEL(b, qelsGFpMethod_pArb)(), f.p())); break;
    default: t.ok("GFpInit any", QEL(b, qelsGFpInit)(prime.p(), bits, bits == 256 ? QEL(b, qelsGFpMethod_p256)() : nullptr, f.p()));
    }
    return f;
}

// Allocates an element for f and initialises it with random words. Callers use it as a destination
// or overwrite its value, so the starting value matters only as something both builds have to
// treat alike.
Elem newElem(const Build& b, Transcript& t, Rng& rng, Field& f)
{
    int size = 0;
    t.ok("ElementGetSize", QEL(b, qelsGFpElementGetSize)(f.p(), &size));
    Elem e{Area(size, 4 * (size_t)rng.range(0, 3))}; /* elements are used where they lie: word-aligned */
    const Words w = rng.words((size_t)f.words);
    // The buffer holds f.words words whatever length is drawn, so a length from 0 to f.words stays
    // inside it. The value may reach p or exceed it, which is why the status goes through sts and
    // not ok.
    t.sts("ElementInit", QEL(b, qelsGFpElementInit)(w.data(), rng.range(0, f.words), e.p(), f.p()));
    return e;
}

/* The plain words of an element into the transcript. */
void record(const Build& b, Transcript& t, const std::string& what, Field& f, Elem& e)
{
    // One word more than an element needs, prefilled with a pattern. The call is told of the extra
    // word and the whole buffer goes into the transcript, so what happens to the surplus is
    // compared too: a 256-bit field gives 9 words, 36 bytes.
    Words w((size_t)f.words + 1, 0xEEEEEEEE);
    t.ok(what + " GetElement", QEL(b, qelsGFpGetElement)(e.p(), w.data(), f.words + 1, f.p()));
    t.out(what, w.data(), 4 * w.size());
}

/* An element of a random value below p (a random draw, reduced by the field). */
Elem drawElem(const Build& b, Transcript& t, Rng& rng, Field& f, Area& gen)
{
    // The element has to be initialised for f before SetElementRandom can store a value in it.
    Elem e = newElem(b, t, rng, f);
    t.ok("SetElementRandom", QEL(b, qelsGFpSetElementRandom)(e.p(), f.p(), generatorOf(b), gen.as<void>()));
    return e;
}

// Each round takes a new field and runs the whole list of calls on it. x and y stay fixed as
// operands for the round, while r is the destination that nearly every call overwrites, so a
// result must be recorded before the next call.
DIFF_CASE(PrimeFields)
{
    /* every method record: id and prime size (the arithmetic table is the build's own) */
    const std::vector<Method> all = {kFixed[0], kFixed[1], kFixed[2], kFixed[3], kFixed[4], kFixed[5], kFixed[6],
                                     QEL_GFP_METHOD(p256, 256), QEL_GFP_METHOD(pArb, 0)};
    for (const Method& m : all) {
        const _cpGFpMethod* rec = m.get(b);
        // Asking twice must give the same address: a getter hands out one record and does not
        // build a new one per call.
        t.expect(rec != nullptr && rec == m.get(b), fmt("%s: one record", m.name));
        t.out(fmt("%s record head", m.name), rec, 8);
    }
    for (int round = 0; round < 5; round++) {
        Field f = makeField(b, t, rng);
        // One generator serves the whole round, the extension part included, so the random
        // elements depend on how many were drawn before them. Adding or moving a draw changes the
        // later ones.
        Area gen = newGenerator(b, t, rng);
        Elem x = drawElem(b, t, rng, f, gen), y = drawElem(b, t, rng, f, gen), r = newElem(b, t, rng, f);

        /* conversions */
        const Words w = rng.words((size_t)f.words);
        // A random value of full length can be p or more, so a refusal is possible. The record
        // below then shows whatever r holds at that point.
        t.sts("SetElement", QEL(b, qelsGFpSetElement)(w.data(), rng.range(0, f.words), r.p(), f.p()));
        record(b, t, "set", f, r);
        Num n = drawNum(b, t, rng, f.words, false);
        t.sts("SetElementRegular", QEL(b, qelsGFpSetElementRegular)(n.p(), r.p(), f.p()));
        record(b, t, "regular", f, r);
        const int bytes = 4 * f.words;
        // Two bytes beyond the length passed to the call, prefilled with 0x77 and kept in the
        // output, so a write past the end would show. The length is in whole words: for p521r1 it
        // is 4 * 17 = 68 bytes, although the prime fits in 66.
        Bytes s(bytes + 2, 0x77);
        t.ok("GetElementOctString", QEL(b, qelsGFpGetElementOctString)(x.p(), s.data(), bytes, f.p()));
        t.out("octets", s);
        Bytes in = rng.bytes((size_t)rng.range(1, bytes));
        // A random string of full length may encode a value not below p, hence sts. Only the
        // status counts here, as the next call writes r again.
        t.sts("SetElementOctString", QEL(b, qelsGFpSetElementOctString)(in.data(), (int)in.size(), r.p(), f.p()));
        // These octets came from x, which is already a reduced element, so unlike the random
        // string above they have to be accepted.
        t.ok("SetElementOctString back", QEL(b, qelsGFpSetElementOctString)(s.data(), bytes, r.p(), f.p()));
        t.ok("CpyElement", QEL(b, qelsGFpCpyElement)(x.p(), r.p(), f.p()));
        record(b, t, "copy", f, r);
        const Bytes msg = rng.bytes((size_t)rng.range(0, 100));
        // Ids 1 to 9 name algorithms. The digest can be longer or shorter than the prime, so over
        // the rounds both cases of mapping a digest into the field come up.
        const QelHashAlgorithm alg = rng.range(1, 9);
        t.ok("SetElementHash", QEL(b, qelsGFpSetElementHash)(msg.data(), (int)msg.size(), r.p(), f.p(), alg));
        record(b, t, "hash", f, r);
        // The same message again, now with the algorithm given as a method record instead of an
        // id. The record is SHA384 whatever id was drawn above.
        t.ok("SetElementHash_rmf", QEL(b, qelsGFpSetElementHash_rmf)(msg.data(), (int)msg.size(), r.p(), f.p(),
                                                                     QEL(b, qelsHashMethod_SHA384)()));
        record(b, t, "hash record", f, r);

        /* arithmetic */
        t.ok("Add", QEL(b, qelsGFpAdd)(x.p(), y.p(), r.p(), f.p()));
        record(b, t, "add", f, r);
        t.ok("Sub", QEL(b, qelsGFpSub)(x.p(), y.p(), r.p(), f.p()));
        record(b, t, "sub", f, r);
        t.ok("Mul", QEL(b, qelsGFpMul)(x.p(), y.p(), r.p(), f.p()));
        record(b, t, "mul", f, r);
        t.ok("Sqr", QEL(b, qelsGFpSqr)(x.p(), r.p(), f.p()));
        // r holds x squared, so a root exists and the call must succeed, here with source and
        // destination the same element. Both x and -x are roots, and the record checks that the
        // builds choose the same one.
        t.ok("Sqrt of a square", QEL(b, qelsGFpSqrt)(r.p(), r.p(), f.p()));
        record(b, t, "sqrt", f, r);
        // y is random and may have no square root, so the status is open. r is recorded in either
        // case, which also compares what the call leaves behind when it finds no root.
        t.sts("Sqrt", QEL(b, qelsGFpSqrt)(y.p(), r.p(), f.p()));
        record(b, t, "sqrt or candidate", f, r);
        t.ok("Neg", QEL(b, qelsGFpNeg)(x.p(), r.p(), f.p()));
        record(b, t, "neg", f, r);
        // x can be zero, which has no inverse. Over GF(3) that is one value in three, so the
        // status cannot be required to be success.
        t.sts("Inv", QEL(b, qelsGFpInv)(x.p(), r.p(), f.p()));
        record(b, t, "inv", f, r);

        /* exponentiations */
        Num e1 = drawNum(b, t, rng, 2 * f.words + 1, true), e2 = drawNum(b, t, rng, f.words, false);
        int size = 0;
        // The bit length must cover the longest e1, which was drawn with up to 2 * f.words + 1
        // words: an 8-word field gives 17 words, 544 bits. Raising the draw without raising this
        // would leave the scratch buffer too small.
        t.ok("ScratchBufferSize 1", QEL(b, qelsGFpScratchBufferSize)(1, 32 * (2 * f.words + 1), f.p(), &size));
        Area scratch(size, (size_t)rng.range(0, 63));
        // The scratch buffer is optional, so about half the runs pass null and take the path
        // without it. The buffer itself starts at an arbitrary byte offset.
        t.ok("Exp", QEL(b, qelsGFpExp)(x.p(), e1.p(), r.p(), f.p(), rng.coin() ? scratch.as<uint8_t>() : nullptr));
        record(b, t, "exp", f, r);
        const int items = rng.range(1, 6);
        std::vector<Elem> bases;
        std::vector<Num> exps;
        std::vector<const _cpGFpElement*> pb;
        std::vector<const _cpBigNum*> pe;
        for (int i = 0; i < items; i++) {
            bases.push_back(drawElem(b, t, rng, f, gen));
            exps.push_back(drawNum(b, t, rng, f.words, false));
        }
        // The addresses are collected in a second loop, once both vectors have stopped growing, so
        // a reallocation cannot move an element or a number after its pointer was taken.
        for (int i = 0; i < items; i++) {
            pb.push_back(bases[(size_t)i].p());
            pe.push_back(exps[(size_t)i].p());
        }
        // Sized for items exponents of f.words words each, the length the exponents were drawn
        // with. It is a separate query because the need depends on the number of bases as well as
        // on the exponent length.
        t.ok(fmt("ScratchBufferSize %d", items), QEL(b, qelsGFpScratchBufferSize)(items, 32 * f.words, f.p(), &size));
        Area mscratch(size, (size_t)rng.range(0, 63));
        t.ok("MultiExp", QEL(b, qelsGFpMultiExp)(pb.data(), pe.data(), items, r.p(), f.p(),
                                                 rng.coin() ? mscratch.as<uint8_t>() : nullptr));
        record(b, t, "multi-exp", f, r);

        /* comparisons */
        int res = -1;
        t.ok("CmpElement", QEL(b, qelsGFpCmpElement)(x.p(), y.p(), &res, f.p()));
        t.val("cmp", res);
        t.ok("IsZeroElement", QEL(b, qelsGFpIsZeroElement)(x.p(), &res, f.p()));
        t.val("zero", res);
        t.ok("Exp by zero", QEL(b, qelsGFpExp)(y.p(), e2.p(), r.p(), f.p(), nullptr));
        t.ok("IsUnityElement", QEL(b, qelsGFpIsUnityElement)(r.p(), &res, f.p()));
        t.val("unity", res);

        /* over a degree-2 extension x^2 + 1 (irreducible for p = 3 mod 4), when offered */
        t.sts("Conj over GF(p)", QEL(b, qelsGFpConj)(x.p(), r.p(), f.p()));
        // A prime field has no separate ground field, so for these calls only the statuses are
        // compared and r is not read back.
        t.sts("Add_PE over GF(p)", QEL(b, qelsGFpAdd_PE)(x.p(), y.p(), r.p(), f.p()));
        t.sts("Sub_PE over GF(p)", QEL(b, qelsGFpSub_PE)(x.p(), y.p(), r.p(), f.p()));
        t.sts("Mul_PE over GF(p)", QEL(b, qelsGFpMul_PE)(x.p(), y.p(), r.p(), f.p()));
        /* asked without noting the call: a build without extension fields answers from its
         * placeholder */
        int extSize = 0;
        auto extGetSize = reinterpret_cast<decltype(&qelsGFpxGetSize)>(b.symbol("qelsGFpxGetSize"));
        // A refusal ends the round here, and the remaining steps run only in a build that offers
        // extensions.
        if (extGetSize(f.p(), 2, &extSize) != qelStsNoErr)
            continue;
        // The same question asked again through QEL, so that this time the call and its result are
        // noted.
        t.ok("GFpxGetSize", QEL(b, qelsGFpxGetSize)(f.p(), 2, &extSize));
        Area ext(extSize, (size_t)rng.range(0, 3));
        Elem one = newElem(b, t, rng, f);
        const Words w1 = {1};
        // The constant coefficient 1 of x^2 + 1, as an element of the ground field.
        t.ok("SetElement one", QEL(b, qelsGFpSetElement)(w1.data(), 1, one.p(), f.p()));
        // Refusal is allowed because the polynomial is not irreducible for every prime drawn. For
        // p = 0x10001, 256^2 = 65536 = -1, so x^2 + 1 splits there.
        if (t.sts("GFpxInitBinomial", QEL(b, qelsGFpxInitBinomial)(f.p(), 2, one.p(), QEL(b, qelsGFpxMethod_binom2)(),
                                                                    ext.as<_cpGFp>())) != qelStsNoErr)
            continue;
        // The storage is handed over only after the context was built in it, and ext must not be
        // used from here on. An element now has two coordinates, so 8 ground words become 16.
        Field e2f{std::move(ext), 2 * f.words};
        Elem a = drawElem(b, t, rng, e2f, gen), c = newElem(b, t, rng, e2f);
        t.ok("Conj", QEL(b, qelsGFpConj)(a.p(), c.p(), e2f.p()));
        record(b, t, "conj", e2f, c);
        // The _PE calls mix fields: a and c belong to the extension, while x is the ground element
        // drawn at the start of the round.
        t.ok("Add_PE", QEL(b, qelsGFpAdd_PE)(a.p(), x.p(), c.p(), e2f.p()));
        record(b, t, "add ground", e2f, c);
        t.ok("Sub_PE", QEL(b, qelsGFpSub_PE)(a.p(), x.p(), c.p(), e2f.p()));
        record(b, t, "sub ground", e2f, c);
        t.ok("Mul_PE", QEL(b, qelsGFpMul_PE)(a.p(), x.p(), c.p(), e2f.p()));
        record(b, t, "mul ground", e2f, c);
    }
}

/* Extension fields: every record, binomial and general moduli of random degree over 1-, 2- and
 * 8-word primes (irreducible or not: both builds must agree either way), a degree-2 tower, and
 * the pairing tower over the BN prime; element arithmetic, inverses and exponentiations. */
struct ExtMethod {
    // More than a label: makeExtension compares it with "com" to choose between the binomial and
    // the general initialiser.
    const char* name;
    const _cpGFpMethod* (*get)(const Build&);
    int degree; /* 0: any */
};
#define QEL_GFPX_METHOD(NAME, D) {#NAME, [](const Build& b) { return QEL(b, qelsGFpxMethod_##NAME)(); }, D}
// The order is relied on. ExtensionFields takes the last row as the general modulus and rows 0 and
// 2, both usable with degree 2, for the second storey of a tower.
const std::vector<ExtMethod> kExtMethods = {
    QEL_GFPX_METHOD(binom2, 2), QEL_GFPX_METHOD(binom3, 3), QEL_GFPX_METHOD(binom, 0),
    QEL_GFPX_METHOD(binom2_nysa2, 2), QEL_GFPX_METHOD(binom3_nysa2, 3), QEL_GFPX_METHOD(com, 0),
};

/* An extension of the given degree over f with random low coefficients (one for a binomial
 * record); false when the build refuses it. */
bool makeExtension(const Build& b, Transcript& t, Rng& rng, Field& f, int degree, const ExtMethod& m, Area& gen,
                   Field& out)
{
    int size = 0;
    t.ok(fmt("GFpxGetSize %d", degree), QEL(b, qelsGFpxGetSize)(f.p(), degree, &size));
    Area area(size, (size_t)rng.range(0, 3));
    std::vector<Elem> coeffs;
    std::vector<const _cpGFpElement*> list;
    const bool binomial = std::string(m.name) != "com";
    // A general modulus may come with fewer low coefficients than its degree, for instance 3 of
    // them for degree 5, so short lists are tried too.
    const int count = binomial ? 1 : rng.range(1, degree);
    for (int i = 0; i < count; i++) {
        coeffs.push_back(drawElem(b, t, rng, f, gen));
        list.push_back(coeffs.back().p());
    }
    // The coefficients are random, so the polynomial may be turned down. sts notes the outcome and
    // also returns it, which decides whether there is a field to go on with.
    const QelStatusCode st =
        binomial ? t.sts(fmt("GFpxInitBinomial %s", m.name),
                         QEL(b, qelsGFpxInitBinomial)(f.p(), degree, list[0], m.get(b), area.as<_cpGFp>()))
                 : t.sts("GFpxInit com", QEL(b, qelsGFpxInit)(f.p(), degree, list.data(), count, m.get(b),
                                                              area.as<_cpGFp>()));
    if (st != qelStsNoErr)
        return false;
    // out is assigned on success only; after a refusal it stays as the caller made it. Degree 2
    // over a 2-word field gives 4 words per element, and a further degree 2 gives 8.
    out = Field{std::move(area), degree * f.words};
    return true;
}

/* The element exports over an extension field. */
void extensionArithmetic(const Build& b, Transcript& t, Rng& rng, Field& e, Area& gen)
{
    // x and y stay unchanged throughout, and r is overwritten by each operation and recorded
    // before the next one needs it.
    Elem x = drawElem(b, t, rng, e, gen), y = drawElem(b, t, rng, e, gen), r = newElem(b, t, rng, e);
    const Words w = rng.words((size_t)e.words);
    t.sts("SetElement", QEL(b, qelsGFpSetElement)(w.data(), rng.range(0, e.words), r.p(), e.p()));
    record(b, t, "set", e, r);
    t.ok("Add", QEL(b, qelsGFpAdd)(x.p(), y.p(), r.p(), e.p()));
    record(b, t, "add", e, r);
    t.ok("Sub", QEL(b, qelsGFpSub)(x.p(), y.p(), r.p(), e.p()));
    record(b, t, "sub", e, r);
    t.ok("Neg", QEL(b, qelsGFpNeg)(x.p(), r.p(), e.p()));
    record(b, t, "neg", e, r);
    t.ok("Mul", QEL(b, qelsGFpMul)(x.p(), y.p(), r.p(), e.p()));
    record(b, t, "mul", e, r);
    // Source and destination coincide. r still holds x * y from the call before, so the result is
    // its square, and an implementation that wrote r too early would give something else.
    t.ok("Mul in place", QEL(b, qelsGFpMul)(r.p(), r.p(), r.p(), e.p()));
    record(b, t, "mul in place", e, r);
    t.ok("Sqr", QEL(b, qelsGFpSqr)(x.p(), r.p(), e.p()));
    record(b, t, "sqr", e, r);
    t.sts("Inv", QEL(b, qelsGFpInv)(x.p(), r.p(), e.p()));
    record(b, t, "inv", e, r);
    // The degree here is not always 2, so conjugation may be refused. PrimeFields asks for success
    // on its own quadratic field.
    t.sts("Conj", QEL(b, qelsGFpConj)(x.p(), r.p(), e.p()));
    record(b, t, "conj", e, r);
    // At most 8 words, that is 256 bits, the length named in both scratch size queries below. e2
    // has up to 4 words and stays within it.
    Num e1 = drawNum(b, t, rng, rng.range(1, 8), true);
    int size = 0;
    t.ok("ScratchBufferSize 1", QEL(b, qelsGFpScratchBufferSize)(1, 256, e.p(), &size));
    Area scratch(size, (size_t)rng.range(0, 63));
    t.ok("Exp", QEL(b, qelsGFpExp)(x.p(), e1.p(), r.p(), e.p(), rng.coin() ? scratch.as<uint8_t>() : nullptr));
    record(b, t, "exp", e, r);
    const _cpGFpElement* bases[] = {x.p(), y.p()};
    Num e2 = drawNum(b, t, rng, rng.range(1, 4), false);
    const _cpBigNum* exps[] = {e1.p(), e2.p()};
    t.ok("ScratchBufferSize 2", QEL(b, qelsGFpScratchBufferSize)(2, 256, e.p(), &size));
    Area mscratch(size, (size_t)rng.range(0, 63));
    t.ok("MultiExp", QEL(b, qelsGFpMultiExp)(bases, exps, 2, r.p(), e.p(), rng.coin() ? mscratch.as<uint8_t>() : nullptr));
    record(b, t, "multi-exp", e, r);
    Bytes s(4 * (size_t)e.words + 2, 0x77);
    t.ok("GetElementOctString", QEL(b, qelsGFpGetElementOctString)(x.p(), s.data(), 4 * e.words, e.p()));
    t.out("octets", s);
    int res = -1;
    t.ok("CmpElement", QEL(b, qelsGFpCmpElement)(x.p(), y.p(), &res, e.p()));
    t.val("cmp", res);
    // r still holds the multi-exponentiation result, the last value written to it.
    t.ok("IsUnityElement", QEL(b, qelsGFpIsUnityElement)(r.p(), &res, e.p()));
    t.val("unity", res);
}

// The first part runs random extensions over random ground primes, the second builds one fixed
// tower of three levels. Both end in extensionArithmetic, which does not care how its field was
// made.
DIFF_CASE(ExtensionFields)
{
    for (const ExtMethod& m : kExtMethods) {
        const _cpGFpMethod* rec = m.get(b);
        t.expect(rec != nullptr && rec == m.get(b), fmt("%s: one record", m.name));
        t.out(fmt("%s record head", m.name), rec, 8);
    }
    // The third entry is also the prime of the pairing tower below, which picks it by index.
    const std::vector<Words> grounds = {
        {0xFFFFF871},
        {0xFFFFFB05, 0xFFFFFFFF},
        {0xAED33013, 0xD3292DDB, 0x12980A82, 0x0CDC65FB, 0xEE71A49F, 0x46E5F25E, 0xFFFCF0CD, 0xFFFFFFFF},
    };
    /* six rounds of a random record, and a seventh of the general modulus (the last record), so
     * that qelsGFpxInit works whatever the seed */
    for (int round = 0; round < 7; round++) {
        const Words& p = rng.pick(grounds);
        const int bits = 32 * (int)p.size() - __builtin_clz(p.back());
        t.where = fmt("GF(%d-bit prime)^k: ", bits);
        Num prime = numOf(b, t, rng, p, false);
        int size = 0;
        t.ok("GFpGetSize", QEL(b, qelsGFpGetSize)(bits, &size));
        Field f{Area(size, (size_t)rng.range(0, 3)), (int)p.size()};
        t.ok("GFpInitArbitrary", QEL(b, qelsGFpInitArbitrary)(prime.p(), bits, f.p()));
        Area gen = newGenerator(b, t, rng);
        const ExtMethod& m = round < 6 ? rng.pick(kExtMethods) : kExtMethods.back();
        // A record tied to one degree dictates it; for the others, marked 0, a degree from 2 to 8
        // is drawn.
        const int degree = m.degree ? m.degree : rng.range(2, 8);
        // An empty placeholder that makeExtension fills. It is declared after f and so destroyed
        // before it, which fits the extension's dependence on its ground field.
        Field e{Area(0, 0), 0};
        if (!makeExtension(b, t, rng, f, degree, m, gen, e))
            continue;
        extensionArithmetic(b, t, rng, e, gen);
        Field e2{Area(0, 0), 0};
        // A second quadratic step is limited to small grounds: over a 2-word prime it reaches 2 *
        // 2 * 2 = 8 words per element. Degree 2 is requested from row 0 or row 2, that is from the
        // specialised record or from the one for any degree.
        if (p.size() < 8 && degree == 2 && makeExtension(b, t, rng, e, 2, kExtMethods[(size_t)(rng.coin() ? 0 : 2)], gen, e2))
            extensionArithmetic(b, t, rng, e2, gen);
    }

    /* the pairing tower over the BN prime with the stored 1, -xi, -v */
    t.where = "tower: ";
    const Words q = grounds[2];
    Num prime = numOf(b, t, rng, q, false);
    int size = 0;
    t.ok("GFpGetSize", QEL(b, qelsGFpGetSize)(256, &size));
    Field f{Area(size, 1), 8};
    t.ok("GFpInitArbitrary", QEL(b, qelsGFpInitArbitrary)(prime.p(), 256, f.p()));
    Area gen = newGenerator(b, t, rng);
    // Always the field that the next level is built on: first GF(p), then the level just added.
    Field* ground = &f;
    std::vector<Field> levels;
    levels.reserve(3); /* the contexts point at one another: no reallocation */
    // The constant term for each level, written in words of the field below, lowest first. The
    // second holds p - 2 and p - 1, that is -(2 + i) where i^2 = -1 from the first level. The
    // third skips the 16 zero words of one quadratic coordinate and puts p - 1 in the next; only
    // 24 of the 48 words are given.
    const Words g0[3] = {
        {1},
        {0xAED33011, 0xD3292DDB, 0x12980A82, 0x0CDC65FB, 0xEE71A49F, 0x46E5F25E, 0xFFFCF0CD, 0xFFFFFFFF,
         0xAED33012, 0xD3292DDB, 0x12980A82, 0x0CDC65FB, 0xEE71A49F, 0x46E5F25E, 0xFFFCF0CD, 0xFFFFFFFF},
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
         0xAED33012, 0xD3292DDB, 0x12980A82, 0x0CDC65FB, 0xEE71A49F, 0x46E5F25E, 0xFFFCF0CD, 0xFFFFFFFF},
    };
    // Elements grow from 8 words to 2 * 8 = 16, then 3 * 16 = 48, then 2 * 48 = 96.
    const int degrees[3] = {2, 3, 2};
    for (int level = 0; level < 3; level++) {
        // The coefficient belongs to the field below, so it must be initialised with ground before
        // ground moves up.
        Elem g = newElem(b, t, rng, *ground);
        t.ok("SetElement g0", QEL(b, qelsGFpSetElement)(g0[level].data(), (int)g0[level].size(), g.p(), ground->p()));
        t.ok("GFpxGetSize", QEL(b, qelsGFpxGetSize)(ground->p(), degrees[level], &size));
        Area area(size, (size_t)rng.range(0, 3));
        const _cpGFpMethod* m = degrees[level] == 2 ? QEL(b, qelsGFpxMethod_binom2_nysa2)() : QEL(b, qelsGFpxMethod_binom3_nysa2)();
        t.ok("GFpxInitBinomial", QEL(b, qelsGFpxInitBinomial)(ground->p(), degrees[level], g.p(), m, area.as<_cpGFp>()));
        levels.push_back(Field{std::move(area), degrees[level] * ground->words});
        // Points into levels, which stays valid only as long as the vector keeps within its
        // reserved three entries. A fourth level needs a larger reserve.
        ground = &levels.back();
        extensionArithmetic(b, t, rng, *ground, gen);
    }
}

}  // namespace
