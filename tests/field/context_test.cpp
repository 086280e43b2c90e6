/* Prime-field contexts: sizes, the method records, the initialisers' checks in order, composite
 * moduli, misaligned buffers and the stored non-residue. */
#include <functional>
#include "field_fixture.h"
#include "field/curve_primes.h"

using namespace fieldtest;

namespace {

// Builds prime-field contexts in test-owned memory and compares their sizes, statuses and stored
// constants with fixed expectations. The initialiser checks are table rows, each holding a lambda
// that initInto runs on fresh filled memory, so that a refusal can also be shown to have written
// nothing. The other tests that need a context go through Field, whose constructor initialises at
// once and keeps the status; a test that goes on to read the engine has to find that status good
// first.
Words words(const uint32_t* p, int n) { return Words(p, p + n); }

TEST(FieldContext, Sizes)
{
    int size = 0;
#if defined(__i386__)
    // Bits and expected bytes. The sizes grow by 84 bytes per 32-bit word from a base of 140: 2
    // and 32 bits both take one word and give 224, 256 bits take 8 words and give 140 + 8 * 84 =
    // 812, 521 bits take 17 and give 1568.
    const int cases[][2] = {{2, 224}, {32, 224}, {64, 308}, {192, 644}, {224, 728},
                            {256, 812}, {384, 1148}, {521, 1568}, {1024, 2828}};
    for (auto& c : cases) {
        EXPECT_EQ(qelsGFpGetSize(c[0], &size), qelStsNoErr);
        EXPECT_EQ(size, c[1]) << c[0] << " bits";
    }
    EXPECT_EQ(sizeof(_cpGFpMethod), 16u);
    Field f(words(secp256r1_p, 8));
    EXPECT_EQ(qelsGFpElementGetSize(f.ctx(), &size), qelStsNoErr);
    // 8 value words are 32 bytes, which leaves 12 for the element's header.
    EXPECT_EQ(size, 44);
#endif
    EXPECT_EQ(qelsGFpGetSize(1, &size), qelStsSizeErr);
    EXPECT_EQ(qelsGFpGetSize(1025, &size), qelStsSizeErr);
    EXPECT_EQ(qelsGFpGetSize(256, nullptr), qelStsNullPtrErr);
    // 33 is the first length that needs a second word; 2 and 1024 are the ends of the accepted
    // range.
    for (int bits : {2, 33, 256, 1024}) {
        EXPECT_EQ(qelsGFpGetSize(bits, &size), qelStsNoErr);
        // The second length is one word more than the modulus, the same extra word that the vector
        // tests find in peLen.
        EXPECT_EQ(size, cpGFpGetSize(bits, bits + 32, GFP_POOL) + 4);
    }
}

TEST(FieldContext, MethodRecords)
{
    // What a record must hold. A null prime means that the record fixes none, and 0 bits that it
    // fixes no size either.
    struct Row {
        const _cpGFpMethod* (*get)(void);
        uint32_t id;
        int bits;
        const uint32_t* prime;
    } rows[] = {
        {qelsGFpMethod_p192r1, 0x1006, 192, secp192r1_p}, {qelsGFpMethod_p224r1, 0x1007, 224, secp224r1_p},
        {qelsGFpMethod_p256bn, 0x1000, 256, tpmBN_p256p_p}, {qelsGFpMethod_p256, 0x1000, 256, nullptr},
        {qelsGFpMethod_p256r1, 0x1008, 256, secp256r1_p},   {qelsGFpMethod_p384r1, 0x1009, 384, secp384r1_p},
        {qelsGFpMethod_p521r1, 0x100A, 521, secp521r1_p},   {qelsGFpMethod_pArb, 0x1000, 0, nullptr},
        {qelsGFpMethod_p256sm2, 0x100B, 256, tpmSM2_p256_p},
    };
    for (const Row& r : rows) {
        const _cpGFpMethod* m = r.get();
        // A second call must answer the same record, so callers may compare records by address.
        EXPECT_EQ(m, r.get());
        EXPECT_EQ(m->id, r.id);
        EXPECT_EQ(m->modulusSize, r.bits);
        // Compares addresses, not words: the record has to point at the library's own prime table.
        EXPECT_EQ(m->pFixedModulus, r.prime);
        EXPECT_EQ(m->arith, gsArithGFp());
        // Without a fixed prime there is nothing to build the two contexts from.
        if (!r.prime)
            continue;
        /* a fixed prime makes the same field as the arbitrary initialiser */
        Field fixed(words(r.prime, cpWordsOf(r.bits)), m), any(words(r.prime, cpWordsOf(r.bits)));
        ASSERT_EQ(fixed.status(), qelStsNoErr) << std::hex << r.id;
        // Both values are compared as stored, in Montgomery form, so equal words need no decoding.
        EXPECT_EQ(H(fixed.engine()->pQnr, fixed.n()), H(any.engine()->pQnr, any.n()));
        EXPECT_EQ(H(fixed.engine()->pMontR2, fixed.n()), H(any.engine()->pMontR2, any.n()));
        // Initialisation borrows from the pool at most for a while; a count above 0 here would be
        // an element never given back.
        EXPECT_EQ(fixed.engine()->poolUsed, 0);
    }
}

/* One initialisation in fresh memory: its status, and whether the memory is untouched. */
struct Outcome {
    QelStatusCode status;
    bool untouched;
};

// Here bits only sizes the memory and is not handed to init, so a row must name the size its own
// call needs. Untouched means that each of the size bytes still has the 0xEE fill; the bytes
// around the context are not looked at.
Outcome initInto(const std::function<QelStatusCode(_cpGFp*)>& init, int bits = 256)
{
    int size = 0;
    // Lengths outside 2 to 1024 have no size, so the memory is then made for 256 bits.
    qelsGFpGetSize(bits < 2 || bits > 1024 ? 256 : bits, &size);
    qeltest::Placed mem(size, 3);
    const QelStatusCode sts = init(mem.as<_cpGFp>());
    bool untouched = true;
    for (int i = 0; i < size; i++)
        untouched = untouched && mem.bytes()[i] == 0xEE;
    return {sts, untouched};
}

// Has neither prime nor arithmetic, so an initialiser must refuse it before using either pointer.
// Its size of 2 equals the bits given in the qelsGFpInitFixed row, so a size mismatch cannot be
// the reason for the refusal there.
const _cpGFpMethod extensionLike = {0x01000000, 2, nullptr, nullptr};

TEST(FieldContext, InitChecksInOrder)
{
    const Words p256 = words(secp256r1_p, 8);
    auto prime = bigNum(H(p256));
    auto other = bigNum(H(words(tpmSM2_p256_p, 8)));
    // The leading digit 7 leaves bit 255 clear: the number has 255 bits, and declaring it as 256
    // must fail.
    auto p255 = bigNum("7fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffed");
    // The magnitude is the accepted prime, which leaves the sign as the only ground for refusal.
    auto neg = bigNum("-" + H(p256));
    // The strings are hex: "10" is 16, a 5-bit number, and "10001" is 65537, with 17 bits.
    auto two = bigNum("2"), even = bigNum("10"), p17 = bigNum("10001");
    const _cpBigNum* prm = prime->ptr();
    // Readable memory that holds no big number, long enough for a header to be read from it before
    // the type check refuses it.
    Words junk(32, 0x12345678);
    const _cpBigNum* foreign = (const _cpBigNum*)junk.data();
    const _cpGFpMethod *r1 = qelsGFpMethod_p256r1(), *any256 = qelsGFpMethod_p256(), *arb = qelsGFpMethod_pArb();
    const _cpGFpMethod* p224 = qelsGFpMethod_p224r1();

    // Several rows carry two faults at once, and the wanted status tells which check comes first.
    // A null prime with 1025 bits gives the size error, so bits are checked before the prime; for
    // qelsGFpInitArbitrary a null context with 1 bit gives the null-pointer error, so the context
    // comes before the bits.
    struct Case {
        const char* what;
        std::function<QelStatusCode(_cpGFp*)> init;
        QelStatusCode want;
        // Sizes the memory only: the row "bits 1" passes 1 to the initialiser but has room for 256
        // here.
        int bits;
    } cases[] = {
        {"no prime, no method", [&](_cpGFp* c) { return qelsGFpInit(nullptr, 256, nullptr, c); }, qelStsNullPtrErr, 256},
        {"no prime, bits", [&](_cpGFp* c) { return qelsGFpInit(nullptr, 1025, r1, c); }, qelStsSizeErr, 256},
        {"no prime: fixed", [&](_cpGFp* c) { return qelsGFpInit(nullptr, 256, r1, c); }, qelStsNoErr, 256},
        {"no prime, no fixed one", [&](_cpGFp* c) { return qelsGFpInit(nullptr, 256, any256, c); }, qelStsBadArgErr, 256},
        {"bits 1", [&](_cpGFp* c) { return qelsGFpInit(prm, 1, r1, c); }, qelStsSizeErr, 256},
        {"no method: arbitrary", [&](_cpGFp* c) { return qelsGFpInit(prm, 256, nullptr, c); }, qelStsNoErr, 256},
        {"foreign big number", [&](_cpGFp* c) { return qelsGFpInit(foreign, 256, r1, c); }, qelStsContextMatchErr, 256},
        {"negative", [&](_cpGFp* c) { return qelsGFpInit(neg->ptr(), 256, r1, c); }, qelStsBadArgErr, 256},
        {"255-bit prime as 256", [&](_cpGFp* c) { return qelsGFpInit(p255->ptr(), 256, any256, c); }, qelStsBadArgErr, 256},
        {"prime 2", [&](_cpGFp* c) { return qelsGFpInit(two->ptr(), 2, arb, c); }, qelStsBadArgErr, 2},
        {"even", [&](_cpGFp* c) { return qelsGFpInit(even->ptr(), 5, arb, c); }, qelStsBadArgErr, 5},
        {"extension record", [&](_cpGFp* c) { return qelsGFpInit(prm, 256, &extensionLike, c); }, qelStsBadArgErr, 256},
        {"record of another size", [&](_cpGFp* c) { return qelsGFpInit(prm, 256, p224, c); }, qelStsBadArgErr, 256},
        {"another prime than the fixed one", [&](_cpGFp* c) { return qelsGFpInit(other->ptr(), 256, r1, c); }, qelStsBadArgErr, 256},
        {"the fixed prime", [&](_cpGFp* c) { return qelsGFpInit(prm, 256, r1, c); }, qelStsNoErr, 256},
        {"any 256-bit prime", [&](_cpGFp* c) { return qelsGFpInit(other->ptr(), 256, any256, c); }, qelStsNoErr, 256},
        {"any size", [&](_cpGFp* c) { return qelsGFpInit(p17->ptr(), 17, arb, c); }, qelStsNoErr, 17},
        {"no context", [&](_cpGFp*) { return qelsGFpInit(prm, 256, r1, nullptr); }, qelStsNullPtrErr, 256},

        {"fixed: no method", [&](_cpGFp* c) { return qelsGFpInitFixed(256, nullptr, c); }, qelStsNullPtrErr, 256},
        {"fixed: no context", [&](_cpGFp*) { return qelsGFpInitFixed(256, r1, nullptr); }, qelStsNullPtrErr, 256},
        {"fixed: none fixed", [&](_cpGFp* c) { return qelsGFpInitFixed(256, any256, c); }, qelStsBadArgErr, 256},
        {"fixed: arbitrary", [&](_cpGFp* c) { return qelsGFpInitFixed(256, arb, c); }, qelStsBadArgErr, 256},
        {"fixed: other bits", [&](_cpGFp* c) { return qelsGFpInitFixed(520, qelsGFpMethod_p521r1(), c); }, qelStsBadArgErr, 521},
        {"fixed: extension record", [&](_cpGFp* c) { return qelsGFpInitFixed(2, &extensionLike, c); }, qelStsBadArgErr, 256},
        {"fixed: P-521", [&](_cpGFp* c) { return qelsGFpInitFixed(521, qelsGFpMethod_p521r1(), c); }, qelStsNoErr, 521},

        {"arbitrary: no context first", [&](_cpGFp*) { return qelsGFpInitArbitrary(nullptr, 1, nullptr); }, qelStsNullPtrErr, 256},
        {"arbitrary: bits before prime", [&](_cpGFp* c) { return qelsGFpInitArbitrary(nullptr, 1025, c); }, qelStsSizeErr, 256},
        {"arbitrary: no prime", [&](_cpGFp* c) { return qelsGFpInitArbitrary(nullptr, 256, c); }, qelStsNullPtrErr, 256},
        {"arbitrary: foreign", [&](_cpGFp* c) { return qelsGFpInitArbitrary(foreign, 256, c); }, qelStsContextMatchErr, 256},
        {"arbitrary: negative", [&](_cpGFp* c) { return qelsGFpInitArbitrary(neg->ptr(), 256, c); }, qelStsBadArgErr, 256},
        {"arbitrary: bit length", [&](_cpGFp* c) { return qelsGFpInitArbitrary(p255->ptr(), 256, c); }, qelStsBadArgErr, 256},
        {"arbitrary: below 3", [&](_cpGFp* c) { return qelsGFpInitArbitrary(two->ptr(), 2, c); }, qelStsBadArgErr, 2},
        {"arbitrary: even", [&](_cpGFp* c) { return qelsGFpInitArbitrary(even->ptr(), 5, c); }, qelStsBadArgErr, 5},
    };
    for (const Case& c : cases) {
        const Outcome o = initInto(c.init, c.bits);
        EXPECT_EQ(o.status, c.want) << c.what;
        // A successful call writes the context, so only refusals can leave the fill. In the rows
        // without a context the memory is never passed on.
        if (c.want != qelStsNoErr) {
            EXPECT_TRUE(o.untouched) << c.what;
        }
    }
}

/* A composite modulus shows itself in the non-residue search: refused, and no context is left. */
TEST(FieldContext, CompositeModuliRefused)
{
    // In decimal: 9 = 3 * 3, 15 = 3 * 5, 561 = 3 * 11 * 17 (a Carmichael number), 961 = 31 * 31,
    // and last (2^32 - 5) * (2^32 - 17), which has no small factor to give it away.
    for (const char* m : {"9", "f", "231", "3c1", "ffffffea00000055"}) {
        Field f(m);
        EXPECT_EQ(f.status(), qelStsBadArgErr) << m;
        int size = 0;
        // The memory still belongs to f after the refusal, so it can be read; the type check must
        // not recognise a context in it.
        EXPECT_EQ(qelsGFpElementGetSize(f.ctx(), &size), qelStsContextMatchErr) << m;
    }
}

/* The smallest non-residue, decoded: 3 for p = 7, 2 for p = 3 or 5 mod 8; and a context at any
 * misalignment works alike. */
TEST(FieldContext, NonResidueAndAlignment)
{
    // Each prime with its smallest non-residue. For 17, 2 is a square (6 * 6 = 36 = 2), so 3 is
    // the first; for 23, the numbers 1 to 4 are squares and 5 is not.
    const int cases[][2] = {{3, 2}, {5, 2}, {7, 3}, {11, 2}, {13, 2}, {17, 3}, {23, 5}, {41, 3}, {71, 7}, {1009, 11}};
    for (auto& c : cases) {
        for (int misalign = 0; misalign < 4; misalign++) {
            Field f(Words{(uint32_t)c[0]}, nullptr, misalign);
            ASSERT_EQ(f.status(), qelStsNoErr) << c[0];
            // One word is enough because these primes have a single word.
            uint32_t qnr = 0;
            gs_mont_decode(&qnr, f.engine()->pQnr, f.engine());
            EXPECT_EQ(qnr, (uint32_t)c[1]) << "p = " << c[0];
            EXPECT_EQ(f.poolUsed(), 0);
            EXPECT_TRUE(f.guardIntact());
            Elem a(f, "2"), r(f);
            ASSERT_EQ(qelsGFpMul(a, a, r, f.ctx()), qelStsNoErr);
            // N reads hex while to_string writes decimal; they agree because 4 % p is one digit,
            // for example 1 for p = 3 and 4 for p = 5.
            EXPECT_EQ(r.hex(), N(std::to_string(4 % c[0]), 1));
        }
    }
}

}  // namespace
