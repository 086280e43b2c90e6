/* Extension-field contexts: the size query, both initialisers with their checks in order, the
 * layout they leave, the method records and the refused tower shapes. */
#include <gtest/gtest.h>
#include <cstring>
#include "gfpx_fixture.h"

namespace gfpxtest {

static const char* kBN = "FFFFFFFFFFFCF0CD46E5F25EEE71A49F0CDC65FB12980A82D3292DDBAED33013";

namespace {

/* A field context with only the head and an engine of `len` words: enough for the size query. */
struct FakeGround {
    // Everything but the id, the engine pointer and modLen stays zero. pEngine points into this
    // object's own mem, so a copied FakeGround would still refer to the engine of the first one.
    explicit FakeGround(int len)
    {
        memset(mem, 0, sizeof(mem));
        ctx()->id = GFP_ID;
        ctx()->pEngine = gfpEngineOf(ctx());
        ctx()->pEngine->modLen = len;
    }
    _cpGFp* ctx() { return (_cpGFp*)mem; }
    alignas(8) uint8_t mem[sizeof(_cpGFp) + sizeof(gsModEngine)];
};

}  // namespace

TEST(GfpxContext, SizesAndRecordSpan)
{
    Field q(W(kBN));
    Field small(W("FFFFF871"));
    const Words one = {1};
    Field q2(q, 2, {one}, qelsGFpxMethod_binom2_nysa2());
    Field q6(q2, 3, {q2.words("1 0")}, qelsGFpxMethod_binom3_nysa2());
    // Each size is 60 times the byte length of an extension element, plus 76. Over q, degree 2
    // gives elements of 2 * 32 = 64 bytes, so 60 * 64 + 76 = 3916; over q6 they have 384 bytes,
    // which gives 23116.
    struct { Field* ground; int degree; int size; } rows[] = {
        {&q, 2, 3916}, {&q, 3, 5836}, {&q, 8, 15436}, {&q2, 3, 11596}, {&q6, 2, 23116}, {&small, 2, 556},
    };
    for (auto& r : rows) {
        int size = -1;
        EXPECT_EQ(qelsGFpxGetSize(r.ground->ctx(), r.degree, &size), qelStsNoErr);
        EXPECT_EQ(size, r.size) << r.degree;
    }
    /* 72 + 60 L bytes from the rounded start in the 32-bit build: header, modulus, pool */
    gsModEngine* e = q2.engine();
    // The pool is the last part of the context, so its end is the end of the span. For q2 an
    // element has 16 words: 72 bytes of header, then the modulus and 14 pool elements of 64 bytes
    // each, 72 + 15 * 64 = 1032.
    const uint8_t* end = (const uint8_t*)(e->pPool + (size_t)e->poolLen * e->peLen);
    const size_t span = (size_t)(end - (const uint8_t*)GFP_STATE(q2.ctx()));
#if defined(__i386__)
    EXPECT_EQ(span, 1032u);
#endif
    int size = 0;
    ASSERT_EQ(qelsGFpxGetSize(q.ctx(), 2, &size), qelStsNoErr);
    // The 3 leaves room for the bytes skipped when an unaligned buffer start is rounded up.
    EXPECT_LE(span + 3, (size_t)size);
}

TEST(GfpxContext, SizeChecksInOrder)
{
    Field q(W(kBN));
    // At degree 2, 4097 ground words make an element of 4097 * 2 * 4 = 32776 bytes, just over the
    // accepted 32768. The other ground has a usable length but the wrong id.
    FakeGround huge(4097), foreign(8);
    foreign.ctx()->id = GFPE_ID;
    int size = -1;
    EXPECT_EQ(qelsGFpxGetSize(nullptr, 2, &size), qelStsNullPtrErr);
    EXPECT_EQ(qelsGFpxGetSize(q.ctx(), 2, nullptr), qelStsNullPtrErr);
    EXPECT_EQ(qelsGFpxGetSize(foreign.ctx(), 1, &size), qelStsBadArgErr); /* degree before the id */
    EXPECT_EQ(qelsGFpxGetSize(foreign.ctx(), 9, &size), qelStsBadArgErr);
    // With a degree in range the id check is reached at last; degrees 1 and 9 above fail before it
    // on the same ground.
    EXPECT_EQ(qelsGFpxGetSize(foreign.ctx(), 5, &size), qelStsContextMatchErr);
    // The argument errors so far leave the output alone, whereas the length check below stores 0
    // before it fails. A caller can't rely on one behaviour for both.
    EXPECT_EQ(size, -1);
    EXPECT_EQ(qelsGFpxGetSize(huge.ctx(), 2, &size), qelStsBadArgErr);
    EXPECT_EQ(size, 0);
    FakeGround edge(4096); /* 32768 bytes: still accepted */
    EXPECT_EQ(qelsGFpxGetSize(edge.ctx(), 2, &size), qelStsNoErr);
    EXPECT_EQ(size, 60 * 32768 + 76);
}

TEST(GfpxContext, MethodRecords)
{
    // The degree column is what modulusSize holds: the one degree a record serves, or 0 for the
    // records that leave the degree to the caller.
    struct { const _cpGFpMethod* (*get)(void); uint32_t id; int degree; } rows[] = {
        {qelsGFpxMethod_binom2, 0x01000000, 2},       {qelsGFpxMethod_binom3, 0x01000000, 3},
        {qelsGFpxMethod_binom, 0x01000000, 0},        {qelsGFpxMethod_binom2_nysa2, 0x01220000, 2},
        {qelsGFpxMethod_binom3_nysa2, 0x01230000, 3}, {qelsGFpxMethod_com, 0x10000000, 0},
    };
    Field q(W(kBN));
    bntest::BigNum prime(9, kBN);
    for (auto& r : rows) {
        const _cpGFpMethod* m = r.get();
        // The getter hands out one shared record, so method pointers can be compared by address.
        EXPECT_EQ(m, r.get());
        EXPECT_EQ(m->id, r.id);
        EXPECT_EQ(m->modulusSize, r.degree);
        EXPECT_EQ(m->pFixedModulus, nullptr);
        ASSERT_NE(m->arith, nullptr);
        EXPECT_EQ(m->arith->red, nullptr);
        // The records differ in their products but share this addition. The cast is needed because
        // the kernel's own type is not gsModBinary.
        EXPECT_EQ(m->arith->add, (gsModBinary)cpGFpxAdd_com);
        /* a prime-field initialiser refuses every extension record */
        EXPECT_EQ(qelsGFpInit(prime.ptr(), 256, m, q.ctx()), qelStsBadArgErr);
    }
    EXPECT_EQ(qelsGFpxMethod_binom()->arith->mul, (gsModBinary)cpGFpxMul_pd_binom);
    EXPECT_EQ(qelsGFpxMethod_com()->arith->sqr, (gsModUnary)cpGFpxSqr_com);
}

TEST(GfpxContext, InitBinomialChecksInOrderAndWritesNothingOnError)
{
    // The second prime has one word against eight, so its elements have the wrong length for q.
    Field q(W(kBN)), other(W("FFFFF871"));
    std::vector<uint8_t> g0 = q.element(W("5")), shortElem = other.element(W("5"));
    // A good element in all but its id, so that the id check alone can refuse it.
    std::vector<uint8_t> notElem = g0;
    ((_cpGFpElement*)notElem.data())->id = GFP_ID;
    _cpGFpElement* good = (_cpGFpElement*)g0.data();
    _cpGFpElement* bad = (_cpGFpElement*)notElem.data();
    _cpGFpElement* wrongLen = (_cpGFpElement*)shortElem.data();
    int size = 0;
    // Sized for degree 8, the largest accepted, so the one buffer serves every degree initialised
    // below.
    ASSERT_EQ(qelsGFpxGetSize(q.ctx(), 8, &size), qelStsNoErr);
    // The offset of 3 gives the context a misaligned start, so the layout checks further down go
    // through GFP_STATE and not through x itself.
    qeltest::Placed buf(size, 3);
    _cpGFp* x = buf.as<_cpGFp>();
    std::vector<uint8_t> fresh(buf.bytes(), buf.bytes() + size);
    // An element record passed as a field: readable memory with an id that is not a field's.
    _cpGFp* foreign = (_cpGFp*)g0.data();

    // Rows that break two rules fix the order of the checks: degree 9 with the short element must
    // report the length. Rows with a single fault cover null pointers, ids, the degree range,
    // records of another degree and a prime-field record.
    struct { _cpGFp* ground; int degree; _cpGFpElement* el; const _cpGFpMethod* m; _cpGFp* out; QelStatusCode want; } rows[] = {
        {q.ctx(), 2, good, qelsGFpxMethod_binom2(), nullptr, qelStsNullPtrErr},
        {nullptr, 2, good, qelsGFpxMethod_binom2(), x, qelStsNullPtrErr},
        {q.ctx(), 2, nullptr, qelsGFpxMethod_binom2(), x, qelStsNullPtrErr},
        {q.ctx(), 2, good, nullptr, x, qelStsNullPtrErr},
        {foreign, 2, good, qelsGFpxMethod_binom2(), x, qelStsContextMatchErr},
        {q.ctx(), 2, bad, qelsGFpxMethod_binom2(), x, qelStsContextMatchErr},
        {q.ctx(), 9, wrongLen, qelsGFpxMethod_binom2(), x, qelStsOutOfRangeErr}, /* length before degree */
        {q.ctx(), 1, good, qelsGFpxMethod_binom(), x, qelStsBadArgErr},
        {q.ctx(), 9, good, qelsGFpxMethod_binom(), x, qelStsBadArgErr},
        {q.ctx(), 2, good, qelsGFpxMethod_com(), x, qelStsBadArgErr},
        {q.ctx(), 3, good, qelsGFpxMethod_binom2(), x, qelStsBadArgErr},
        {q.ctx(), 2, good, qelsGFpxMethod_binom3(), x, qelStsBadArgErr},
        {q.ctx(), 3, good, qelsGFpxMethod_binom2_nysa2(), x, qelStsBadArgErr},
        {q.ctx(), 2, good, qelsGFpMethod_p256(), x, qelStsBadArgErr},
    };
    for (auto& r : rows) {
        EXPECT_EQ(qelsGFpxInitBinomial(r.ground, r.degree, r.el, r.m, r.out), r.want) << r.degree;
        // Checked after every row, because a later failure could hide which call wrote. The
        // successful calls must therefore come after this loop.
        EXPECT_EQ(memcmp(buf.bytes(), fresh.data(), (size_t)size), 0);
    }
    // Each pass initialises the same buffer again, so an earlier context in it needs no teardown.
    for (int d = 2; d <= 8; d++)
        EXPECT_EQ(qelsGFpxInitBinomial(q.ctx(), d, good, qelsGFpxMethod_binom(), x), qelStsNoErr) << d;
    EXPECT_EQ(qelsGFpxInitBinomial(q.ctx(), 2, good, qelsGFpxMethod_binom2_nysa2(), x), qelStsNoErr);
    EXPECT_EQ(qelsGFpxInitBinomial(q.ctx(), 3, good, qelsGFpxMethod_binom3_nysa2(), x), qelStsNoErr);

    /* the layout */
    ASSERT_EQ(qelsGFpxInitBinomial(q.ctx(), 3, good, qelsGFpxMethod_binom3(), x), qelStsNoErr);
    // Fields are read from the rounded start, where the initialiser placed the context.
    _cpGFp* ctx = GFP_STATE(x);
    gsModEngine* e = ctx->pEngine;
    EXPECT_EQ(ctx->id, GFP_ID);
    EXPECT_EQ((void*)e, (void*)gfpEngineOf(ctx));
    EXPECT_EQ((void*)e->pParent, (void*)q.engine());
    EXPECT_EQ(e->extDegree, 3);
    EXPECT_EQ(e->modBitLen, 0);
    // Three coefficients of 8 words each; a pool element has the same length.
    EXPECT_EQ(e->modLen, 24);
    EXPECT_EQ(e->modLen32, 24);
    EXPECT_EQ(e->peLen, 24);
    EXPECT_EQ((const void*)e->method, (const void*)qelsGFpxMethod_binom3()->arith);
    EXPECT_EQ((void*)e->pModulus, (void*)(e + 1));
    EXPECT_EQ((void*)e->pMontR, nullptr);
    EXPECT_EQ(e->montFactor, 0u);
    EXPECT_EQ(e->poolUsed, 0);
    EXPECT_EQ(e->poolLen, 14);
    EXPECT_EQ((void*)e->pPool, (void*)(e->pModulus + 24));
    // H prints the top word first. The upper two coefficients are 16 zero words, 128 hex digits,
    // and g_0 follows in the form in which the element record stores it.
    EXPECT_EQ(H(e->pModulus, 24), std::string(128, '0') + H(good->pData, 8));
    EXPECT_TRUE(buf.guardIntact());
}

TEST(GfpxContext, InitChecksInOrderAndWritesNothingOnError)
{
    Field q(W(kBN));
    std::vector<uint8_t> g0 = q.element(W("5")), g1 = q.element(W("7"));
    const _cpGFpElement* two[] = {(_cpGFpElement*)g0.data(), (_cpGFpElement*)g1.data()};
    // The null sits in the second place, so a check of the first entry alone would miss it, and
    // copying entry by entry would already have written g_0.
    const _cpGFpElement* withNull[] = {(_cpGFpElement*)g0.data(), nullptr};
    int size = 0;
    ASSERT_EQ(qelsGFpxGetSize(q.ctx(), 3, &size), qelStsNoErr);
    qeltest::Placed buf(size, 2);
    _cpGFp* x = buf.as<_cpGFp>();
    std::vector<uint8_t> fresh(buf.bytes(), buf.bytes() + size);

    // The count of coefficients must lie between 1 and the degree: 0 fails, and so does 3 at
    // degree 2.
    struct { int degree; const _cpGFpElement* const* list; int n; const _cpGFpMethod* m; QelStatusCode want; } rows[] = {
        {3, nullptr, 2, qelsGFpxMethod_com(), qelStsNullPtrErr},
        {3, two, 2, nullptr, qelStsNullPtrErr},
        {3, two, 2, qelsGFpxMethod_binom(), qelStsBadArgErr},
        {3, two, 0, qelsGFpxMethod_com(), qelStsBadArgErr},
        {2, two, 3, qelsGFpxMethod_com(), qelStsBadArgErr},
        {9, two, 2, qelsGFpxMethod_com(), qelStsBadArgErr},
        {3, withNull, 2, qelsGFpxMethod_com(), qelStsNullPtrErr}, /* the buffer stays as it was */
    };
    for (auto& r : rows) {
        EXPECT_EQ(qelsGFpxInit(q.ctx(), r.degree, r.list, r.n, r.m, x), r.want) << r.degree << " " << r.n;
        EXPECT_EQ(memcmp(buf.bytes(), fresh.data(), (size_t)size), 0);
    }
    EXPECT_EQ(qelsGFpxInit(q.ctx(), 3, two, 2, qelsGFpxMethod_com(), nullptr), qelStsNullPtrErr);
    EXPECT_EQ(qelsGFpxInit(nullptr, 3, two, 2, qelsGFpxMethod_com(), x), qelStsNullPtrErr);
    EXPECT_EQ(qelsGFpxInit((_cpGFp*)g0.data(), 3, two, 2, qelsGFpxMethod_com(), x), qelStsContextMatchErr);
    EXPECT_EQ(qelsGFpxInit(q.ctx(), 2, two, 2, qelsGFpxMethod_com(), x), qelStsNoErr); /* nElm = degree */
    ASSERT_EQ(qelsGFpxInit(q.ctx(), 3, two, 2, qelsGFpxMethod_com(), x), qelStsNoErr);
    gsModEngine* e = GFP_STATE(x)->pEngine;
    // Two coefficients for degree 3: the missing g_2 is filled with 8 zero words, 64 digits, above
    // g_1 and g_0.
    EXPECT_EQ(H(e->pModulus, 24), std::string(64, '0') + H(two[1]->pData, 8) + H(two[0]->pData, 8));
    EXPECT_TRUE(buf.guardIntact());
}

/* The tower record at total degree 12 multiplies by v, which needs a degree-3 ground over a
 * degree-2 field over a prime field; other shapes are refused, nothing written. */
TEST(GfpxContext, TowerShapeOfTotalDegreeTwelve)
{
    Field q(W(kBN));
    const Words one = {1};
    Field q2(q, 2, {one}, qelsGFpxMethod_binom2_nysa2());
    Field q6(q2, 3, {q2.words("1 0")}, qelsGFpxMethod_binom3_nysa2());
    // Total degree 6, but in one step over the prime field; q32 below also reaches 6, with the
    // degrees 3 and 2 in the wrong order. A quadratic extension of either has total degree 12, so
    // only the shape can tell them from q6.
    Field q6flat(q, 6, {one}, qelsGFpxMethod_binom());
    Field q3(q, 3, {one}, qelsGFpxMethod_binom3());
    Field q32(q3, 2, {q3.words("1")}, qelsGFpxMethod_binom2());
    for (Field* ground : {&q6flat, &q32}) {
        std::vector<uint8_t> g0 = ground->element(ground->words("1"));
        int size = 0;
        ASSERT_EQ(qelsGFpxGetSize(ground->ctx(), 2, &size), qelStsNoErr);
        qeltest::Placed buf(size, 1);
        std::vector<uint8_t> fresh(buf.bytes(), buf.bytes() + size);
        EXPECT_EQ(qelsGFpxInitBinomial(ground->ctx(), 2, (_cpGFpElement*)g0.data(), qelsGFpxMethod_binom2_nysa2(),
                                       buf.as<_cpGFp>()),
                  qelStsBadArgErr);
        EXPECT_EQ(memcmp(buf.bytes(), fresh.data(), (size_t)size), 0);
        /* the plain binomial record serves that shape */
        EXPECT_EQ(qelsGFpxInitBinomial(ground->ctx(), 2, (_cpGFpElement*)g0.data(), qelsGFpxMethod_binom2(),
                                       buf.as<_cpGFp>()),
                  qelStsNoErr);
    }
    // Each q6 coefficient is a pair of root coefficients, so the 1 in third place is the low half
    // of the second coefficient: the element v itself.
    Field q12(q6, 2, {q6.words("0 0 1 0 0 0")}, qelsGFpxMethod_binom2_nysa2());
    EXPECT_EQ(q12.status(), qelStsNoErr);
    EXPECT_EQ(gfpTotalDegree(q12.engine()), 12);
    EXPECT_EQ(q12.n(), 12 * 8);
}

}  // namespace gfpxtest
