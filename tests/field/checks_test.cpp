/* The order of the argument checks of every element export: null pointers first, then the ids of
 * the context and of the elements, then the elements' lengths, then the export's own checks;
 * a refused call writes nothing and leaves the pool as it was. */
#include <climits>
#include <functional>
#include "field_fixture.h"
#include "field/curve_primes.h"

using namespace fieldtest;

namespace {

/* A 256-bit field, a 192-bit one for elements of another length, a foreign context and a
 * foreign element. */
struct World {
    // Members are initialised in the order of their declaration, so both fields must stay above
    // the elements built from them.
    Field f{Words(secp256r1_p, secp256r1_p + 8)};
    Field other{Words(secp192r1_p, secp192r1_p + 6)};
    // shortElem is a valid element of the 192-bit field, six words against the eight of f, so its
    // length is the only thing wrong with it when it is passed with the context of f.
    Elem a{f, "3"}, b{f, "5"}, r{f, "7"}, shortElem{other, "1"};
    // The parentheses matter: Words{64, 0x0BADF00D} would be a list of two words. One word fills
    // the whole buffer, so an id read from any place in it is made of that same word.
    Words junk = Words(64, 0x0BADF00D);
    _cpGFp* foreignCtx() { return (_cpGFp*)junk.data(); }
    // The foreign context and the foreign element are the same memory. They suit only calls that
    // are refused at the id or earlier, as any pointer or length read from junk would be
    // meaningless.
    _cpGFpElement* foreignElem() { return (_cpGFpElement*)junk.data(); }
};

/* The arguments of one call: the context and up to three elements (A, B, R). */
struct Args {
    _cpGFp* ctx;
    // Exports with fewer elements use the leading slots and ignore the rest. For operations on one
    // operand, such as Sqr, the result is therefore el[1], which the test fills with w.b and not
    // with w.r.
    _cpGFpElement* el[3];
};
using Call = std::function<QelStatusCode(const Args&)>;

struct Export {
    const char* name;
    int count; /* elements used: A, then B, then R */
    Call call;
};

/* Every element export that applies the standard checks and nothing before them. */
std::vector<Export> standardExports(World& w, int* result, uint8_t* scratch, _cpBigNum* e)
{
    (void)w;
    (void)scratch;
    // A generator that succeeds: it fills whole words, so 256 bits give 8 words or 32 bytes. It
    // captures nothing, which lets it convert to a plain function pointer.
    auto rnd = [](uint32_t* p, int bits, void*) -> QelStatusCode {
        memset(p, 0x5A, 4 * (size_t)((bits + 31) / 32));
        return qelStsNoErr;
    };
    // The calls keep copies of the pointers result and e, so what they point to must outlive the
    // returned list. Conj belongs here although it refuses a prime field: that check of its own
    // comes after the standard ones, so the standard codes still show.
    return {
        {"Add", 3, [](const Args& x) { return qelsGFpAdd(x.el[0], x.el[1], x.el[2], x.ctx); }},
        {"Sub", 3, [](const Args& x) { return qelsGFpSub(x.el[0], x.el[1], x.el[2], x.ctx); }},
        {"Mul", 3, [](const Args& x) { return qelsGFpMul(x.el[0], x.el[1], x.el[2], x.ctx); }},
        {"Sqr", 2, [](const Args& x) { return qelsGFpSqr(x.el[0], x.el[1], x.ctx); }},
        {"Neg", 2, [](const Args& x) { return qelsGFpNeg(x.el[0], x.el[1], x.ctx); }},
        {"Inv", 2, [](const Args& x) { return qelsGFpInv(x.el[0], x.el[1], x.ctx); }},
        {"Sqrt", 2, [](const Args& x) { return qelsGFpSqrt(x.el[0], x.el[1], x.ctx); }},
        {"Conj", 2, [](const Args& x) { return qelsGFpConj(x.el[0], x.el[1], x.ctx); }},
        {"CpyElement", 2, [](const Args& x) { return qelsGFpCpyElement(x.el[0], x.el[1], x.ctx); }},
        {"CmpElement", 2, [=](const Args& x) { return qelsGFpCmpElement(x.el[0], x.el[1], result, x.ctx); }},
        {"IsZeroElement", 1, [=](const Args& x) { return qelsGFpIsZeroElement(x.el[0], result, x.ctx); }},
        {"IsUnityElement", 1, [=](const Args& x) { return qelsGFpIsUnityElement(x.el[0], result, x.ctx); }},
        {"SetElementRandom", 1, [=](const Args& x) { return qelsGFpSetElementRandom(x.el[0], x.ctx, rnd, nullptr); }},
        {"GetElement", 1, [=](const Args& x) {
             // Exactly the eight words of the field, so that the export's own length check has
             // nothing to object to.
             uint32_t out[8];
             return qelsGFpGetElement(x.el[0], out, 8, x.ctx);
         }},
        {"Exp", 2, [=](const Args& x) { return qelsGFpExp(x.el[0], e, x.el[1], x.ctx, nullptr); }},
        {"GetElementOctString", 1, [=](const Args& x) {
             // The full 32 bytes of an element. This export checks the size before the element's
             // length, so a size it refuses would hide the qelStsOutOfRangeErr expected for a
             // short element.
             uint8_t out[32];
             return qelsGFpGetElementOctString(x.el[0], out, 32, x.ctx);
         }},
    };
}

// Each export first gets one bad argument at a time, then combinations of two, where the code
// returned shows which check came first. No call here is meant to succeed.
TEST(FieldChecks, StandardOrder)
{
    World w;
    int result = -1;
    auto e = bigNum("10001");
    uint8_t scratch[1024];
    for (const Export& x : standardExports(w, &result, scratch, e->ptr())) {
        SCOPED_TRACE(x.name);
        _cpGFpElement* good[3] = {w.a, w.b, w.r};
        // Builds a full set of good arguments for each call, so that a fault put in for one case
        // does not carry over to the next.
        auto args = [&]() {
            Args a = {w.f.ctx(), {good[0], good[1], good[2]}};
            return a;
        };
        // Covers all three elements, since the result is w.b for some exports and w.r for others.
        const std::string before[3] = {w.a.raw(), w.b.raw(), w.r.raw()};
        auto expectRefused = [&](const Args& a, QelStatusCode want, const std::string& what) {
            EXPECT_EQ(x.call(a), want) << what;
            EXPECT_EQ(w.a.raw(), before[0]) << what;
            EXPECT_EQ(w.b.raw(), before[1]) << what;
            EXPECT_EQ(w.r.raw(), before[2]) << what;
            EXPECT_EQ(w.f.poolUsed(), 0) << what;
        };
        Args a = args();
        a.ctx = nullptr;
        expectRefused(a, qelStsNullPtrErr, "null context");
        a = args();
        a.ctx = w.foreignCtx();
        expectRefused(a, qelStsContextMatchErr, "foreign context");
        for (int i = 0; i < x.count; i++) {
            const std::string slot = "element " + std::to_string(i);
            a = args();
            a.el[i] = nullptr;
            // Two faults at once: the null pointer has to win over the foreign context, also when
            // it is in the last slot.
            a.ctx = w.foreignCtx();
            expectRefused(a, qelStsNullPtrErr, slot + " null before a foreign context");
            a = args();
            a.el[i] = w.foreignElem();
            expectRefused(a, qelStsContextMatchErr, slot + " foreign");
            a = args();
            a.el[i] = w.shortElem;
            expectRefused(a, qelStsOutOfRangeErr, slot + " of another length");
            // Takes every ordered pair of different slots: six with three elements, none with one.
            // The foreign id must win whether it stands before or after the short element, which
            // shows that the ids of all elements are checked before any length.
            for (int j = 0; j < x.count; j++) {
                if (j == i)
                    continue;
                a = args();
                a.el[i] = w.shortElem;
                a.el[j] = w.foreignElem();
                expectRefused(a, qelStsContextMatchErr, slot + " short, another foreign");
            }
        }
    }
}

/* Exports whose own checks come before or among the standard ones. */
TEST(FieldChecks, OwnOrders)
{
    World w;
    _cpGFp* ctx = w.f.ctx();
    const Words one = {1};
    auto e = bigNum("3");
    int size = 0, res = 0;
    uint8_t str[80] = {1};
    Words junk(16, 0x0BADF00D);
    const _cpBigNum* foreignBN = (const _cpBigNum*)junk.data();
    auto neg = bigNum("-5");
    // This is 2^256, which has 257 bits and so takes nine words; it is refused for its length with
    // qelStsSizeErr. equalP has eight words, passes the length check and fails only the comparison
    // with p, with qelStsOutOfRangeErr.
    auto tooLong = bigNum("1" + std::string(64, '0'));
    auto equalP = bigNum(H(Words(secp256r1_p, secp256r1_p + 8)));
    // Seven entries here and in es, so that the call with a count of seven is handed arrays that
    // really are that long.
    const _cpGFpElement* as[7] = {w.a, w.b, w.a, w.b, w.a, w.b, w.a};
    const _cpBigNum* es[7] = {e->ptr(), e->ptr(), e->ptr(), e->ptr(), e->ptr(), e->ptr(), e->ptr()};
    // asShort + 1 serves as an array of just the short element for the call with one item.
    const _cpGFpElement* asShort[2] = {w.a, w.shortElem};
    const _cpGFpElement* asNull[2] = {w.a, nullptr};
    // Combined with the arrays above it gives calls with two faults: with asNull the null base
    // must be reported, with asShort the foreign exponent ahead of the short base.
    const _cpBigNum* esForeign[2] = {e->ptr(), foreignBN};
    // Fails without writing anything. The export has to pass this status on and leave the element
    // as it was.
    auto failing = [](uint32_t*, int, void*) -> QelStatusCode { return qelStsErr; };
    // One snapshot serves the whole table, so an element written by one row also fails the rows
    // after it; the first row reported is the one to look at.
    const std::string before = w.r.raw();

    // Many rows hold several faults on purpose, and cutting them down to one would lose the test
    // of the order. SetElement with nine words and a short element must give qelStsSizeErr, so the
    // count is checked before the element's length. GetElement goes the other way: a short element
    // with a length of 0 gives qelStsOutOfRangeErr.
    struct Case {
        const char* what;
        // The rows capture the locals by reference and run only in the loop below, so each call
        // sees the state left by the rows before it.
        std::function<QelStatusCode()> call;
        // The code of the check that comes first. An unknown hash id wins over a negative length
        // and null pointers; with a known id the same arguments give qelStsLengthErr. MultiExp
        // looks at the count first, so no items give qelStsBadArgErr even with a null context, and
        // at the result before the bases, so a short result wins over a null base.
        QelStatusCode want;
    } cases[] = {
        /* size and layout */
        {"ElementGetSize: null size", [&] { return qelsGFpElementGetSize(ctx, nullptr); }, qelStsNullPtrErr},
        {"ElementGetSize: foreign", [&] { return qelsGFpElementGetSize(w.foreignCtx(), &size); }, qelStsContextMatchErr},
        {"ElementInit: null element", [&] { return qelsGFpElementInit(one.data(), 1, nullptr, ctx); }, qelStsNullPtrErr},
        {"ElementInit: foreign context", [&] { return qelsGFpElementInit(one.data(), -1, w.r, w.foreignCtx()); }, qelStsContextMatchErr},
        {"ElementInit: negative length", [&] { return qelsGFpElementInit(one.data(), -1, w.r, ctx); }, qelStsSizeErr},
        /* SetElement: sizes before the element's length */
        {"SetElement: null element", [&] { return qelsGFpSetElement(one.data(), 1, nullptr, ctx); }, qelStsNullPtrErr},
        {"SetElement: foreign element", [&] { return qelsGFpSetElement(one.data(), 99, w.foreignElem(), ctx); }, qelStsContextMatchErr},
        {"SetElement: negative length", [&] { return qelsGFpSetElement(one.data(), -1, w.shortElem, ctx); }, qelStsSizeErr},
        {"SetElement: a word too many", [&] { return qelsGFpSetElement(one.data(), 9, w.shortElem, ctx); }, qelStsSizeErr},
        {"SetElement: null words with a length", [&] { return qelsGFpSetElement(nullptr, 1, w.shortElem, ctx); }, qelStsNullPtrErr},
        {"SetElement: short element", [&] { return qelsGFpSetElement(one.data(), 1, w.shortElem, ctx); }, qelStsOutOfRangeErr},
        {"SetElement: p itself", [&] { return qelsGFpSetElement(secp256r1_p, 8, w.r, ctx); }, qelStsOutOfRangeErr},
        /* SetElementRegular */
        {"Regular: null number", [&] { return qelsGFpSetElementRegular(nullptr, w.r, ctx); }, qelStsNullPtrErr},
        {"Regular: foreign number", [&] { return qelsGFpSetElementRegular(foreignBN, nullptr, ctx); }, qelStsContextMatchErr},
        {"Regular: negative", [&] { return qelsGFpSetElementRegular(neg->ptr(), w.r, ctx); }, qelStsOutOfRangeErr},
        {"Regular: longer than the field", [&] { return qelsGFpSetElementRegular(tooLong->ptr(), w.r, ctx); }, qelStsSizeErr},
        {"Regular: p", [&] { return qelsGFpSetElementRegular(equalP->ptr(), w.r, ctx); }, qelStsOutOfRangeErr},
        /* GetElement: the caller's length after the element's */
        {"GetElement: null words", [&] { return qelsGFpGetElement(w.a, nullptr, 8, ctx); }, qelStsNullPtrErr},
        {"GetElement: short element first", [&] { uint32_t o[8]; return qelsGFpGetElement(w.shortElem, o, 0, ctx); }, qelStsOutOfRangeErr},
        {"GetElement: too few words", [&] { uint32_t o[8]; return qelsGFpGetElement(w.a, o, 7, ctx); }, qelStsSizeErr},
        /* octet strings */
        {"SetOct: null element", [&] { return qelsGFpSetElementOctString(str, 1, nullptr, ctx); }, qelStsNullPtrErr},
        {"SetOct: foreign element", [&] { return qelsGFpSetElementOctString(nullptr, 1, w.foreignElem(), ctx); }, qelStsContextMatchErr},
        {"SetOct: null string", [&] { return qelsGFpSetElementOctString(nullptr, 1, w.shortElem, ctx); }, qelStsNullPtrErr},
        {"SetOct: empty", [&] { return qelsGFpSetElementOctString(nullptr, 0, w.shortElem, ctx); }, qelStsSizeErr},
        {"SetOct: too long", [&] { return qelsGFpSetElementOctString(str, 33, w.shortElem, ctx); }, qelStsSizeErr},
        {"SetOct: short element", [&] { return qelsGFpSetElementOctString(str, 32, w.shortElem, ctx); }, qelStsOutOfRangeErr},
        {"SetOct: not below p", [&] { uint8_t ff[32]; memset(ff, 0xFF, 32); return qelsGFpSetElementOctString(ff, 32, w.r, ctx); }, qelStsOutOfRangeErr},
        {"GetOct: null string", [&] { return qelsGFpGetElementOctString(w.a, nullptr, 1, w.foreignCtx()); }, qelStsNullPtrErr},
        {"GetOct: size before length", [&] { return qelsGFpGetElementOctString(w.shortElem, str, 0, ctx); }, qelStsSizeErr},
        /* random */
        {"Random: null generator", [&] { return qelsGFpSetElementRandom(w.r, w.foreignCtx(), nullptr, nullptr); }, qelStsNullPtrErr},
        {"Random: generator fails", [&] { return qelsGFpSetElementRandom(w.r, ctx, failing, nullptr); }, qelStsErr},
        /* hash: the algorithm before every pointer */
        {"Hash: id 0", [&] { return qelsGFpSetElementHash(nullptr, -1, nullptr, nullptr, (QelHashAlgorithm)0); }, qelStsNotSupportedModeErr},
        {"Hash: id 10", [&] { return qelsGFpSetElementHash(nullptr, -1, nullptr, nullptr, (QelHashAlgorithm)10); }, qelStsNotSupportedModeErr},
        {"Hash: negative length", [&] { return qelsGFpSetElementHash(nullptr, -1, nullptr, nullptr, (QelHashAlgorithm)2); }, qelStsLengthErr},
        {"Hash: null message", [&] { return qelsGFpSetElementHash(nullptr, 1, w.r, ctx, (QelHashAlgorithm)2); }, qelStsNullPtrErr},
        {"Hash: null element", [&] { return qelsGFpSetElementHash(str, 1, nullptr, ctx, (QelHashAlgorithm)2); }, qelStsNullPtrErr},
        {"Hash: foreign element", [&] { return qelsGFpSetElementHash(str, 1, w.foreignElem(), ctx, (QelHashAlgorithm)2); }, qelStsContextMatchErr},
        {"Hash: short element", [&] { return qelsGFpSetElementHash(str, 1, w.shortElem, ctx, (QelHashAlgorithm)2); }, qelStsOutOfRangeErr},
        {"Hash_rmf: null method", [&] { return qelsGFpSetElementHash_rmf(str, -1, w.r, ctx, nullptr); }, qelStsNullPtrErr},
        {"Hash_rmf: negative length", [&] { return qelsGFpSetElementHash_rmf(str, -1, w.r, ctx, qelsHashMethod_SHA256()); }, qelStsLengthErr},
        {"Hash_rmf: short element", [&] { return qelsGFpSetElementHash_rmf(str, 1, w.shortElem, ctx, qelsHashMethod_SHA256()); }, qelStsOutOfRangeErr},
        /* prime fields only */
        {"Conj: a prime field", [&] { return qelsGFpConj(w.a, w.r, ctx); }, qelStsBadArgErr},
        {"Add_PE: a prime field", [&] { return qelsGFpAdd_PE(w.a, w.b, w.r, ctx); }, qelStsBadArgErr},
        {"Sub_PE: a prime field", [&] { return qelsGFpSub_PE(w.a, w.shortElem, w.r, ctx); }, qelStsBadArgErr},
        {"Mul_PE: null ground element", [&] { return qelsGFpMul_PE(w.a, nullptr, w.r, w.foreignCtx()); }, qelStsNullPtrErr},
        {"Mul_PE: foreign ground element", [&] { return qelsGFpMul_PE(w.a, w.foreignElem(), w.r, ctx); }, qelStsContextMatchErr},
        {"Inv: zero", [&] { Elem z(w.f); return qelsGFpInv(z, w.r, ctx); }, qelStsDivByZeroErr},
        /* exponentiations */
        {"Exp: null exponent", [&] { return qelsGFpExp(w.a, nullptr, w.r, w.foreignCtx(), nullptr); }, qelStsNullPtrErr},
        {"Exp: foreign exponent before lengths", [&] { return qelsGFpExp(w.shortElem, foreignBN, w.r, ctx, nullptr); }, qelStsContextMatchErr},
        {"MultiExp: null bases", [&] { return qelsGFpMultiExp(nullptr, es, 2, w.r, ctx, nullptr); }, qelStsNullPtrErr},
        {"MultiExp: null exponents", [&] { return qelsGFpMultiExp(as, nullptr, 2, w.r, ctx, nullptr); }, qelStsNullPtrErr},
        {"MultiExp: one item is Exp", [&] { return qelsGFpMultiExp(asShort + 1, es, 1, w.r, ctx, nullptr); }, qelStsOutOfRangeErr},
        {"MultiExp: no items", [&] { return qelsGFpMultiExp(as, es, 0, nullptr, nullptr, nullptr); }, qelStsBadArgErr},
        {"MultiExp: seven items", [&] { return qelsGFpMultiExp(as, es, 7, w.r, ctx, nullptr); }, qelStsBadArgErr},
        {"MultiExp: null result", [&] { return qelsGFpMultiExp(asNull, es, 2, nullptr, ctx, nullptr); }, qelStsNullPtrErr},
        {"MultiExp: short result", [&] { return qelsGFpMultiExp(asNull, es, 2, w.shortElem, ctx, nullptr); }, qelStsOutOfRangeErr},
        {"MultiExp: null base", [&] { return qelsGFpMultiExp(asNull, esForeign, 2, w.r, ctx, nullptr); }, qelStsNullPtrErr},
        {"MultiExp: foreign exponent", [&] { return qelsGFpMultiExp(asShort, esForeign, 2, w.r, ctx, nullptr); }, qelStsContextMatchErr},
        {"MultiExp: short base", [&] { return qelsGFpMultiExp(asShort, es, 2, w.r, ctx, nullptr); }, qelStsOutOfRangeErr},
        /* scratch size */
        {"Scratch: null size", [&] { return qelsGFpScratchBufferSize(0, 0, ctx, nullptr); }, qelStsNullPtrErr},
        {"Scratch: foreign", [&] { return qelsGFpScratchBufferSize(0, 0, w.foreignCtx(), &size); }, qelStsContextMatchErr},
        {"Scratch: no exponents", [&] { return qelsGFpScratchBufferSize(0, 256, ctx, &size); }, qelStsBadArgErr},
        {"Scratch: seven", [&] { return qelsGFpScratchBufferSize(7, 256, ctx, &size); }, qelStsBadArgErr},
        {"Scratch: no bits", [&] { return qelsGFpScratchBufferSize(1, 0, ctx, &size); }, qelStsBadArgErr},
        {"Scratch: negative bits", [&] { return qelsGFpScratchBufferSize(1, INT_MIN, ctx, &size); }, qelStsBadArgErr},
        /* comparisons: the result pointer with the others */
        {"Cmp: null result", [&] { return qelsGFpCmpElement(w.a, w.b, nullptr, w.foreignCtx()); }, qelStsNullPtrErr},
        {"IsZero: null result", [&] { return qelsGFpIsZeroElement(w.a, nullptr, ctx); }, qelStsNullPtrErr},
        {"IsUnity: null result", [&] { return qelsGFpIsUnityElement(w.a, nullptr, ctx); }, qelStsNullPtrErr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), c.want) << c.what;
        EXPECT_EQ(w.r.raw(), before) << c.what << ": the element was written";
        // size starts at 0 and no row may change it, whether the row passes it or not. A row that
        // expects a successful size query would break this for itself and for the rows after it.
        EXPECT_EQ(size, 0) << c.what << ": the size was written";
        // Refusals that come late, such as the failing generator or the inverse of zero, must also
        // give back whatever they took from the pool.
        EXPECT_EQ(w.f.poolUsed(), 0) << c.what;
    }
    (void)res;
}

}  // namespace
