/* Curve contexts: sizes, layout, the coefficients and their flags, the argument checks of every
 * context export, the scratch size and the texts of the findings. */
#include <functional>
#include "ecc_fixture.h"

using namespace ecctest;

namespace {

// The elements take 8, 17, 8, 8 and 16 words. The last curve lies over GF(q^2), so a layout that
// counted only the ground field's words would fail there.
const char* const kCurves[] = {"secp256r1", "secp521r1", "tpmSM2_p256", "tpmBN_p256p", "bnTwist"};

TEST(EcContext, SizesOfThe32BitBuild)
{
    struct Row {
        int degree, groundBits, bytes;
    };
    /* 140 + 168 L + 36 L' bytes, L words of an element and L' of the longest order */
    for (const Row& r : {Row{1, 256, 1808}, Row{1, 521, 3608}, Row{1, 160, 1196}, Row{2, 256, 3440}}) {
        // The order gets one bit more than the field, which can cost a word: 256 bits give L = 8
        // and L1 = 9, while 521 bits give 17 for both because the top word has room.
        const int L = r.degree * ((r.groundBits + 31) / 32), L1 = (r.degree * r.groundBits + 1 + 31) / 32;
        int engine = 0;
        ASSERT_EQ(gsModEngineGetSize(r.degree * r.groundBits + 1, GFEC_ORDER_POOL, &engine), qelStsNoErr);
        // The heads of the context and of the engine contain pointers, so their sizes are taken
        // from the build. Only with 4-byte pointers does the sum meet the literal, as in 140 + 168
        // * 8 + 36 * 9 = 1808.
        const int expected = (int)sizeof(_cpGFpEC) + 168 * L + 8 * L1 + engine;
        EXPECT_EQ(cpGFpECGetSize(r.degree, r.groundBits), expected);
        if (sizeof(void*) == 4) {
            EXPECT_EQ(expected, r.bytes) << r.degree << " x " << r.groundBits;
        }
    }
    if (sizeof(void*) == 4) {
        EXPECT_EQ(sizeof(_cpGFpECPoint), 16u) << "a point record is 16 + 12 n bytes";
        // The export asks for 4 bytes more than cpGFpECGetSize, 1812 against 1808 for secp256r1,
        // which leaves room to align the record inside the caller's buffer.
        for (auto [name, bytes] : {std::pair<const char*, int>{"secp256r1", 1812}, {"secp521r1", 3612}}) {
            CurveField cf(name);
            int size = 0;
            EXPECT_EQ(qelsGFpECGetSize(cf.f().ctx(), &size), qelStsNoErr);
            EXPECT_EQ(size, bytes) << name;
        }
    }
}

TEST(EcContext, InitLaysOutEveryCurveWithinItsSize)
{
    for (const char* name : kCurves) {
        SCOPED_TRACE(name);
        CurveField cf(name);
        const CurveSpec s = curveByName(name);
        // Reaching a 4-byte boundary from these offsets takes up to three bytes, and the record
        // must still end within the size the export gave.
        for (int misalign : {0, 1, 3}) {
            Curve c(cf.f(), s.a, s.b, misalign);
            ASSERT_EQ(c.status(), qelStsNoErr);
            _cpGFpEC* ec = c.ec();
            const int n = cf.f().n();
            EXPECT_EQ(ec->id, GFPEC_ID);
            EXPECT_EQ((const void*)ec->pGF, (const void*)GFP_STATE(cf.f().ctx()));
            EXPECT_EQ(ec->subgroup, 0);
            EXPECT_EQ(ec->pointLen, 3 * n);
            // Until a subgroup is set the order engine is sized for the longest possible order. By
            // Hasse's bound a curve can have slightly more points than the field has elements,
            // hence one bit more: 257 for a 256-bit prime.
            EXPECT_EQ(ec->orderBits, gfecFieldBits(cf.f().engine()) + 1);
            EXPECT_EQ((const void*)ec->pBaseTable, nullptr);
            EXPECT_EQ((const void*)ec->pScratch, nullptr);
            EXPECT_EQ((uintptr_t)ec % 4, 0u);
            /* the parts follow one another, the pool last and up to the record's end */
            EXPECT_EQ((const void*)ec->pB, (const void*)(ec->pA + n));
            EXPECT_EQ((const void*)ec->pG, (const void*)(ec->pB + n));
            // G is kept as X, Y and Z, so it takes three elements. With n = 8, counted in words
            // from pA, B is at 8, G at 16 and the order engine at 40.
            EXPECT_EQ((uint32_t*)ec->pOrderEngine, ec->pG + 3 * n);
            EXPECT_EQ((const void*)ec->pPool, (const void*)gfecPoolBase(ec));
            EXPECT_EQ(ec->pOrderEngine->modBitLen, ec->orderBits);
            // Four elements of the order engine's pool must fit before the cofactor. The bound is
            // not an equality, so a gap between the two is allowed.
            EXPECT_LE((uint8_t*)(ec->pOrderEngine->pPool + 4 * ec->pOrderEngine->peLen), (uint8_t*)ec->pCofactor);
            int size = 0;
            qelsGFpECGetSize(cf.f().ctx(), &size);
            // Counted from the aligned start, the point pool ends exactly 4 bytes short of the
            // exported size, so a change to any part's length must also be made in the size
            // computation.
            EXPECT_EQ((uint8_t*)(gfecPoolBase(ec) + GFEC_POOL_POINTS * ec->pointLen), (uint8_t*)ec + size - 4);
            EXPECT_TRUE(c.guardIntact());
            EXPECT_EQ(H(ec->pB, n), Elem(cf.f(), s.b).raw());
        }
    }
}

// Init takes a lone coefficient as none given and still succeeds, whereas qelsGFpECSet refuses a
// null A or B.
TEST(EcContext, InitWithOneCoefficientLeavesBothZero)
{
    CurveField cf("secp256r1");
    Field& f = cf.f();
    int size = 0;
    ASSERT_EQ(qelsGFpECGetSize(f.ctx(), &size), qelStsNoErr);
    qeltest::Placed mem(size);
    Elem a(f, "5");
    // The first pass gives only A and the second only B. The second runs over the record left by
    // the first, so it also shows that init needs no cleared memory.
    for (int which = 0; which < 2; which++) {
        ASSERT_EQ(qelsGFpECInit(f.ctx(), which ? nullptr : a.ptr(), which ? a.ptr() : nullptr, mem.as<_cpGFpEC>()),
                  qelStsNoErr);
        _cpGFpEC* ec = ECP_STATE(mem.as<_cpGFpEC>());
        EXPECT_EQ(H(ec->pA, 8), H(Words(8, 0)));
        EXPECT_EQ(H(ec->pB, 8), H(Words(8, 0)));
    }
}

/* aKind and bIsZero over a prime field and over GF(q^2), where A = -3 is (q - 3, 0). */
TEST(EcContext, CoefficientFlags)
{
    // The rows fix the meaning of aKind: 1 for A = -3, 2 for A = 0, and 0 for any other value.
    struct Row {
        std::string field, a, b;
        int aKind, bIsZero;
    };
    const std::string p256m3 = "ffffffff00000001000000000000000000000000fffffffffffffffffffffffc";
    const std::string qm3 = "fffffffffffcf0cd46e5f25eee71a49f0cdc65fb12980a82d3292ddbaed33010";
    // Over GF(q^2) both coefficients count. A = (q - 3, 1) is not -3 although its first
    // coefficient matches, and B = (0, 5) is not zero although its first coefficient is.
    const Row rows[] = {
        {"secp256r1", p256m3, "7", 1, 0}, {"secp256r1", "0", "7", 2, 0},   {"secp256r1", "2", "0", 0, 1},
        {"secp256r1", p256m3, "0", 1, 1}, {"tpmBN_p256p", "0", "3", 2, 0}, {"bnTwist", qm3 + " 0", "1 1", 1, 0},
        {"bnTwist", qm3 + " 1", "0 0", 0, 1}, {"bnTwist", "0 0", "0 5", 2, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.field + " a=" + r.a + " b=" + r.b);
        CurveField cf(r.field);
        Curve c(cf.f(), r.a, r.b);
        ASSERT_EQ(c.status(), qelStsNoErr);
        EXPECT_EQ(c.ec()->aKind, r.aKind);
        EXPECT_EQ(c.ec()->bIsZero, r.bIsZero);
        EXPECT_EQ(H(c.ec()->pA, c.n()), Elem(cf.f(), r.a).raw());
        EXPECT_EQ(H(c.ec()->pB, c.n()), Elem(cf.f(), r.b).raw());
        EXPECT_TRUE(c.poolsAtRest());
    }
    /* setting again replaces the flags, and leaves G and the order engine */
    CurveField cf("secp256r1");
    // This start has aKind 1 and bIsZero 1, so the set below must clear both flags and not merely
    // leave them alone.
    Curve c(cf.f(), p256m3, "0");
    // A marker in G's first word, which would be lost if the set rewrote the base point.
    c.ec()->pG[0] = 0x1234;
    const int orderBits = c.ec()->orderBits;
    Elem a(cf.f(), "1"), b(cf.f(), "2");
    ASSERT_EQ(qelsGFpECSet(a, b, c.ctx()), qelStsNoErr);
    EXPECT_EQ(c.ec()->aKind, 0);
    EXPECT_EQ(c.ec()->bIsZero, 0);
    EXPECT_EQ(c.ec()->pG[0], 0x1234u);
    EXPECT_EQ(c.ec()->orderBits, orderBits);
}

/* An element of another length or with another id, from a field of another size. */
struct BadElems {
    // Must stay declared before longer, which is built from this field. Its elements have 17 words
    // against the 8 of secp256r1.
    CurveField other{"secp521r1"};
    Elem longer{other.f(), "1"};
    std::vector<uint8_t> noId;
    explicit BadElems(Field& f)
    {
        Elem e(f, "1");
        // Head and value are copied together, then the id is altered and pData is pointed at the
        // copied value. Left as it was, pData would refer to e, which is gone once the constructor
        // returns.
        noId.assign((uint8_t*)e.ptr(), (uint8_t*)e.ptr() + sizeof(_cpGFpElement) + 4 * f.n());
        ((_cpGFpElement*)noId.data())->id = GFPE_ID ^ 1;
        ((_cpGFpElement*)noId.data())->pData = (uint32_t*)(noId.data() + sizeof(_cpGFpElement));
    }
    _cpGFpElement* wrongId() { return (_cpGFpElement*)noId.data(); }
};

TEST(EcContext, ChecksOfInitAndSet)
{
    CurveField cf("secp256r1");
    Field& f = cf.f();
    Curve c(f, "1", "2");
    Elem a(f, "3"), b(f, "4");
    BadElems bad(f);
    std::vector<uint8_t> notField(64, 0);
    std::vector<uint8_t> notCurve(64, 0);
    struct Row {
        const char* what;
        // The calls capture the test's locals by reference and run only in the loop below, so
        // those locals must outlive the table.
        std::function<QelStatusCode()> call;
        QelStatusCode sts;
    };
    // Rows with two faults at once fix the order of the checks: the curve's id comes before null
    // coefficients, null coefficients before their ids, and both ids before A's length. Reordering
    // the checks changes the status a caller sees.
    const Row rows[] = {
        {"init: null field", [&] { return qelsGFpECInit(nullptr, a, b, c.ctx()); }, qelStsNullPtrErr},
        {"init: null curve", [&] { return qelsGFpECInit(f.ctx(), a, b, nullptr); }, qelStsNullPtrErr},
        {"init: not a field", [&] { return qelsGFpECInit((_cpGFp*)notField.data(), a, b, c.ctx()); }, qelStsContextMatchErr},
        {"set: null curve", [&] { return qelsGFpECSet(a, b, nullptr); }, qelStsNullPtrErr},
        {"set: not a curve (before null A)", [&] { return qelsGFpECSet(nullptr, b, (_cpGFpEC*)notCurve.data()); }, qelStsContextMatchErr},
        {"set: null A", [&] { return qelsGFpECSet(nullptr, b, c.ctx()); }, qelStsNullPtrErr},
        {"set: null B (before A's id)", [&] { return qelsGFpECSet(bad.wrongId(), nullptr, c.ctx()); }, qelStsNullPtrErr},
        {"set: A's id", [&] { return qelsGFpECSet(bad.wrongId(), b, c.ctx()); }, qelStsContextMatchErr},
        {"set: B's id (before A's length)", [&] { return qelsGFpECSet(bad.longer, bad.wrongId(), c.ctx()); }, qelStsContextMatchErr},
        {"set: A's length", [&] { return qelsGFpECSet(bad.longer, b, c.ctx()); }, qelStsOutOfRangeErr},
        {"set: B's length", [&] { return qelsGFpECSet(a, bad.longer, c.ctx()); }, qelStsOutOfRangeErr},
    };
    for (const Row& r : rows) {
        // The snapshot is taken anew for each call, so a row that changes the record is reported
        // by itself and does not fail the rows after it.
        const std::vector<uint8_t> before = c.bytes();
        EXPECT_EQ(r.call(), r.sts) << r.what;
        EXPECT_TRUE(c.bytes() == before) << r.what << ": the record changed";
    }
}

// The outputs are handled in the order field, A, B, each checked just before it is written. A
// failure therefore keeps what was already written and leaves the later outputs alone.
TEST(EcContext, GetWritesEachOutputAsItPasses)
{
    CurveField cf("secp256r1");
    Field& f = cf.f();
    Curve c(f, "11", "22");
    BadElems bad(f);
    Elem a(f), b(f);
    const _cpGFp* gf = nullptr;

    EXPECT_EQ(qelsGFpECGet(&gf, nullptr, nullptr, nullptr), qelStsNullPtrErr);
    std::vector<uint8_t> notCurve(64, 0);
    EXPECT_EQ(qelsGFpECGet(&gf, a, b, (_cpGFpEC*)notCurve.data()), qelStsContextMatchErr);
    // Still null after both calls above: the curve is checked before the first output is written.
    EXPECT_EQ(gf, nullptr);

    // B is refused only after the field and A have been delivered, which the next two lines
    // confirm.
    EXPECT_EQ(qelsGFpECGet(&gf, a, bad.wrongId(), c.ctx()), qelStsContextMatchErr);
    EXPECT_EQ(gf, GFP_STATE(f.ctx()));
    EXPECT_EQ(a.hex(), gfpxtest::hexOf(f, "11"));
    // The refused A ends the call, so b keeps its initial zero and does not receive 22.
    EXPECT_EQ(qelsGFpECGet(nullptr, bad.longer, b, c.ctx()), qelStsOutOfRangeErr);
    EXPECT_EQ(b.hex(), H(Words(8, 0)));
    // A null output is skipped and is no error, so a caller can ask for B alone.
    EXPECT_EQ(qelsGFpECGet(nullptr, nullptr, b, c.ctx()), qelStsNoErr);
    EXPECT_EQ(b.hex(), gfpxtest::hexOf(f, "22"));
}

TEST(EcContext, ScratchBufferSize)
{
    CurveField cf("secp256r1");
    Curve c(cf.f(), "1", "2");
    int size = -1;
    EXPECT_EQ(qelsGFpECScratchBufferSize(1, c.ctx(), &size), qelStsNoErr);
    // Both sizes fit 64 + 1536 * scalars on this curve: 1600 for one scalar and 64 + 9216 = 9280
    // for six.
    EXPECT_EQ(size, 1600);
    EXPECT_EQ(qelsGFpECScratchBufferSize(6, c.ctx(), &size), qelStsNoErr);
    EXPECT_EQ(size, 9280);
    size = -1;
    // These are the neighbours of the accepted range 1 to 6, and a negative count.
    for (int k : {0, 7, -1})
        EXPECT_EQ(qelsGFpECScratchBufferSize(k, c.ctx(), &size), qelStsBadArgErr) << k;
    EXPECT_EQ(qelsGFpECScratchBufferSize(1, nullptr, &size), qelStsNullPtrErr);
    EXPECT_EQ(qelsGFpECScratchBufferSize(1, c.ctx(), nullptr), qelStsNullPtrErr);
    std::vector<uint8_t> notCurve(64, 0);
    // The count of 0 is wrong too, but the curve's id is checked first and decides the status.
    EXPECT_EQ(qelsGFpECScratchBufferSize(0, (_cpGFpEC*)notCurve.data(), &size), qelStsContextMatchErr);
    // None of the refused calls above has written the size.
    EXPECT_EQ(size, -1);

    int fieldSize = 0;
    EXPECT_EQ(qelsGFpECGetSize(nullptr, &fieldSize), qelStsNullPtrErr);
    EXPECT_EQ(qelsGFpECGetSize(cf.f().ctx(), nullptr), qelStsNullPtrErr);
    std::vector<uint8_t> notField(64, 0);
    EXPECT_EQ(qelsGFpECGetSize((_cpGFp*)notField.data(), &fieldSize), qelStsContextMatchErr);
}

TEST(EcContext, ResultStrings)
{
    // A text's position is the numeric value of its result, so inserting or moving an enumerator
    // shifts the texts and fails here.
    const char* const texts[] = {
        "Validation pass successfully", "Finite Field produced by Composite",
        "Too much non-zero terms in the polynomial", "Zero discriminamt", "Composite Base Point order",
        "Invalid Base Point order", "EC cover by MOV Reduction Test", "EC cover by SS-SA Reduction Test",
        "EC is supersingular curve", "Invalid Private Key", "Invalid Public Key", "Invalid Key Pair",
        "Point is out of group", "Point at Infinity", "Invalid EC Point", "Points are equal",
        "Points are different", "Invalid Signature",
    };
    for (int v = 0; v < 18; v++)
        EXPECT_STREQ(qelsECCGetResultString((QelECCResult)v), texts[v]) << v;
    // 18 is the first value past the table. The negative values would index before it if only the
    // upper bound were tested as a signed number.
    for (int v : {18, -1, 0x7FFFFFFF, (int)0x80000000})
        EXPECT_STREQ(qelsECCGetResultString((QelECCResult)v), "Unknown ECC result") << v;
}

}  // namespace
