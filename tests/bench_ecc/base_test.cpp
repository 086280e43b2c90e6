// The curve test base against the stand-in: its tables, the family rule, the curve and point
// factories and the shared generator.
#include "fixture.h"

namespace {

class Base : public EccTest {
protected:
    // A test of the base class alone, named `function`.
    struct Named : cp_eccTest {
        // The four leading pointers are not needed here; the function name is what selects the
        // curve family. The using declarations below make the two helpers callable from the tests.
        explicit Named(const char* function)
            : cp_eccTest(nullptr, nullptr, nullptr, nullptr, function, __FILE__, "cp_eccTest//LX_REG")
        {
        }
        using cp_eccTest::createScalar;
        using cp_eccTest::setPointPair;
    };
};

TEST_F(Base, Tables)
{
    // The mode is 0 for names with "ECCP", 1 for "ECCB" and -1 for others, and -1 in the list
    // means no standard curve of that size. A size yields one type even where several share it:
    // 256 gives 0x10008, although 0x1000B and 0x1000C have 256 bits too.
    const struct {
        const char* function;
        int mode;
        std::vector<int> stdBySize;  // of 112, 113, 128, 131, 160, 163, 239, 256, 521, 571, 0
    } cases[] = {
        {"qelsECCPAddPoint", 0, {0x10000, -1, 0x10002, -1, 0x10004, -1, -1, 0x10008, 0x1000A, -1, -1}},
        {"qelsECCBAddPoint", 1, {-1, 0x20000, -1, 0x20002, -1, 0x20004, -1, -1, -1, 0x2000B, -1}},
        {"qelsAddPoint", -1, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
    };
    // The order must match the columns of stdBySize above, since the results are compared as whole
    // vectors.
    const int sizes[] = {112, 113, 128, 131, 160, 163, 239, 256, 521, 571, 0};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function);
        Named t(c.function);
        EXPECT_EQ(c.mode, t.getECCMode());
        std::vector<int> bySize;
        for (int bits : sizes)
            bySize.push_back(t.getStdFlagECC(bits));
        EXPECT_EQ(c.stdBySize, bySize);
    }
    // The opposite direction, from type to field size. Types outside the known ranges, such as
    // 0x1000D, 0x2000C and 0, give 0 bits.
    const struct {
        int type, bits;
    } fields[] = {{0x10000, 112}, {0x10001, 112}, {0x10003, 128}, {0x10005, 160}, {0x10006, 192}, {0x10007, 224},
                  {0x10008, 256}, {0x10009, 384}, {0x1000A, 521}, {0x1000B, 256}, {0x1000C, 256}, {0x1000D, 0},
                  {0x20001, 113}, {0x20003, 131}, {0x40000, 163}, {0x20007, 193}, {0x40001, 233}, {0x40002, 239},
                  {0x20009, 283}, {0x40004, 409}, {0x2000B, 571}, {0x2000C, 0},   {0x30000, 0},   {0, 0}};
    for (const auto& f : fields)
        EXPECT_EQ(f.bits, cp_eccTest::getFeBitSize((QelsECType)f.type)) << std::hex << f.type;
}

// A name without "ECCP" calls nothing and fails everywhere.
TEST_F(Base, OtherFamiliesCallNothing)
{
    for (const char* function : {"qelsECCBAddPoint", "qelsAddPoint"}) {
        SCOPED_TRACE(function);
        Named t(function);
        // The handles made from this integer are not null but have no curve or point behind them.
        // That works only as long as the family check comes before any use of them.
        int word = 0;
        _cpGFpEC* ecc = nullptr;
        _cpGFpECPoint* point = nullptr;
        _cpBigNum* bn = nullptr;
        _cpGFpEC* someEcc = (_cpGFpEC*)&word;
        _cpGFpECPoint* somePoint = (_cpGFpECPoint*)&word;
        // The calls run in the order written while the array is filled, and the results are
        // checked afterwards.
        const bool results[] = {
            t.callECCGetSize(256, &word),
            t.callECCInit(256, someEcc),
            t.callECCSetStd(ECCP256r1, someEcc),
            t.callECCSet(bn, bn, bn, bn, bn, bn, 1, someEcc),
            t.callECCGet(bn, bn, bn, bn, bn, bn, &word, someEcc),
            t.callGetOrderBitSize(&word, someEcc),
            t.callPointGetSize(256, &word),
            t.callPointInit(256, somePoint),
            t.callSetPoint(bn, bn, somePoint, someEcc),
            t.callGenKeyPair(bn, somePoint, someEcc, qelsPRNGen, &word),
            t.callSetKeyPair(bn, somePoint, 1, someEcc),
            t.createECC(ECCP256r1, ecc),
            t.createECC(256, ecc),
            t.resetECC(256, someEcc),
            t.createPoint(256, someEcc, point),
        };
        for (bool r : results)
            EXPECT_FALSE(r);
        EXPECT_EQ(0, t.getOrderBitSize(someEcc));
        EXPECT_EQ(nullptr, ecc);
        EXPECT_EQ(nullptr, point);
        // An empty call record shows that the refusal came from the test class itself and not from
        // the library.
        EXPECT_TRUE(probe::calls.empty());
    }
}

// By type: the standard curve as the library has it. By size: the standard "r1" curve of the
// size read out and set again as a curve of arbitrary parameters, the numbers it took released.
TEST_F(Base, CurvesByTypeAndBySize)
{
    Named t("qelsECCPAddPoint");
    t.beginTest();
    for (int type = 0x10000; type <= 0x1000C; ++type) {
        _cpGFpEC* ecc = nullptr;
        ASSERT_TRUE(t.createECC((QelsECType)type, ecc));
        EXPECT_EQ(type, standin::curve(ecc).type);
        EXPECT_EQ(cp_eccTest::getFeBitSize((QelsECType)type), standin::curve(ecc).feBits);
        // A curve set by its type has taken no parameters of its own, in contrast to the curves
        // made by size below.
        EXPECT_EQ(0, standin::curve(ecc).arbitrary);
        EXPECT_EQ(standin::orderBitsOf(type), t.getOrderBitSize(ecc));
        cp_eccTest::deleteECC(ecc);
    }
    const struct {
        int bits, type;
    } sizes[] = {{112, 0x10000}, {128, 0x10002}, {160, 0x10004}, {192, 0x10006},
                 {224, 0x10007}, {256, 0x10008}, {384, 0x10009}, {521, 0x1000A}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(s.bits);
        _cpGFpEC* ecc = nullptr;
        // The live memory blocks are noted before the curve is made, and the call record is
        // emptied so that the count below covers this creation alone.
        std::vector<void*> made = blocks();
        probe::reset();
        ASSERT_TRUE(t.createECC(s.bits, ecc));
        EXPECT_EQ(s.type, standin::curve(ecc).type);
        EXPECT_EQ(s.bits, standin::curve(ecc).feBits);
        EXPECT_EQ(1, standin::curve(ecc).arbitrary) << "set with its own parameters";
        // One number for each of the six that qelsECCPGet fills: five as long as the field, and
        // the order.
        EXPECT_EQ(6, probe::count("qelsBigNumInit"));
        ASSERT_TRUE(t.resetECC(s.bits, ecc));
        // The value rises from 1 to 2 because the reset sets the same context a second time with
        // parameters of its own.
        EXPECT_EQ(2, standin::curve(ecc).arbitrary);
        // The earlier blocks plus the context must equal what is live now. A number that was not
        // released would be an extra entry and make the vectors differ.
        made.push_back(ecc);
        std::sort(made.begin(), made.end());
        EXPECT_EQ(made, blocks()) << "only the context is left";
        cp_eccTest::deleteECC(ecc);
        EXPECT_EQ(nullptr, ecc);
    }
    // A size without a standard curve: the library refuses a field of 0 bits; nothing is allocated.
    for (int bits : {0, 100, 239, 255}) {
        // For 239 the table test above expects the type -1, and a type that is not known has a
        // field size of 0, which is what reaches the library.
        _cpGFpEC* ecc = nullptr;
        ConsoleCapture console(MSG_ERROR);
        EXPECT_FALSE(t.createECC(bits, ecc));
        // A find result of 0 means that the captured output starts with this message.
        EXPECT_EQ(0u, console.text().find("--QEL FAIL. status = -6 in qelsECCPGetSize: ")) << console.text();
        EXPECT_EQ(nullptr, ecc);
    }
}

// A point is k times the base point for an odd one-word k with its top bit set, held affine.
TEST_F(Base, RandomPoints)
{
    Named t("qelsECCPAddPoint");
    t.beginTest();
    _cpGFpEC* ecc = nullptr;
    ASSERT_TRUE(t.createECC((QelsECType)0x10008, ecc));
    // Starting from 0 makes the first round check that the multiple is not zero, and the second
    // that it differs from the first.
    uint64_t first = 0;
    for (int i = 0; i < 2; ++i) {
        _cpGFpECPoint* point = nullptr;
        probe::reset();
        ASSERT_TRUE(t.createPoint(256, ecc, point));
        const standin::Point& p = standin::point(point);
        EXPECT_EQ(256, p.feBits);
        EXPECT_TRUE(p.affine);
        EXPECT_EQ(1u, p.multiple & 1u);
        // The shift must give exactly 1, so bit 31 is the highest bit set. Together with the odd
        // low bit this puts k between 0x80000001 and 0xFFFFFFFF.
        EXPECT_EQ(1u, p.multiple >> 31);
        EXPECT_NE(first, p.multiple) << "a new key each time";
        first = p.multiple;
        // Only the end of the call record is fixed: the public key is computed, its coordinates
        // are read out, and the point is set again from them, which leaves it affine.
        const std::vector<std::string> tail(probe::calls.end() - 3, probe::calls.end());
        EXPECT_EQ((std::vector<std::string>{"qelsECCPPublicKey", "qelsECCPGetPoint", "qelsECCPSetPoint"}), tail);
        cp_eccTest::deletePoint(point);
    }
    cp_eccTest::deleteECC(ecc);
}

// The scalar lies below the order, also where the order is one word longer than the field.
TEST_F(Base, ScalarBelowOrder)
{
    Named t("qelsECCPMulPointScalar");
    t.beginTest();
    for (int type = 0x10000; type <= 0x1000C; ++type) {
        SCOPED_TRACE(type);
        _cpGFpEC* ecc = nullptr;
        ASSERT_TRUE(t.createECC((QelsECType)type, ecc));
        const int words = lxcpTest::getBNLength(cp_eccTest::getFeBitSize((QelsECType)type));
        _cpBigNum* k = nullptr;
        _cpBigNum* order = nullptr;
        ASSERT_TRUE(t.createScalar(words, ecc, k));
        // The order gets a word more than the field because it can be longer: on a 160-bit curve
        // it may have 161 bits, which need six words instead of five.
        ASSERT_TRUE(lxcpTest::createBN(words + 1, order));
        // The library fills all the curve parameters in one call. These five receive the ones that
        // the comparison does not use.
        std::vector<_cpBigNum*> scratch;
        for (int i = 0; i < 5; ++i) {
            scratch.push_back(nullptr);
            ASSERT_TRUE(lxcpTest::createBN(words, scratch.back()));
        }
        int cofactor = 0;
        ASSERT_EQ(qelStsNoErr, qelsECCPGet(scratch[0], scratch[1], scratch[2], scratch[3], scratch[4], order,
                                           &cofactor, ecc));
        EXPECT_TRUE(standin::less(k, order));
        // The comparison above sets only an upper limit and would not notice a scalar without
        // words.
        EXPECT_FALSE(standin::words(k).empty());
        // The loop takes references so that deleteBN works on the stored pointers and not on
        // copies.
        for (_cpBigNum*& bn : scratch)
            lxcpTest::deleteBN(bn);
        lxcpTest::deleteBN(order);
        lxcpTest::deleteBN(k);
        cp_eccTest::deleteECC(ecc);
    }
}

// The generator is made by the first start of a curve test and kept.
TEST_F(Base, SharedGeneratorOncePerRun)
{
    // The generator is global and may exist from an earlier test. It is set aside so that the
    // start below has to make a new one, and put back at the end.
    _cpPRNG* const earlier = cpPRNGState;
    cpPRNGState = nullptr;
    Named first("qelsECCPAddPoint"), second("qelsECCPComparePoint");
    first.beginTest();
    EXPECT_EQ((std::vector<std::string>{"qelsPRNGGetSize", "qelsPRNGInit"}), probe::calls);
    _cpPRNG* const made = cpPRNGState;
    ASSERT_NE(nullptr, made);
    probe::reset();
    second.beginTest();
    // Neither another test nor a second start of the same one may make a new generator, so the
    // record stays empty.
    first.beginTest();
    EXPECT_TRUE(probe::calls.empty());
    EXPECT_EQ(made, cpPRNGState);
    // Two words take the 64 bits drawn, which shows that the generator is ready for use and not
    // just allocated.
    uint32_t bits[2] = {0, 0};
    EXPECT_EQ(qelStsNoErr, qelsPRNGen(bits, 64, cpPRNGState)) << "an initialised generator";
    // The generator made here is freed before the global pointer gets its earlier value, so later
    // tests do not meet a freed one.
    tbFree(made);
    cpPRNGState = earlier;
}

// setPoints of the comparison tests: two points from one random pair that differ by one in
// the middle word of the component "differentComponent" names.
TEST_F(Base, ComparisonPointPairs)
{
    for (const char* source : {"p_cpecc_pcmp_zu.cpp", "p_cpecc_pcmprnd_zu.cpp"}) {
        for (int component : {0, 1}) {
            SCOPED_TRACE(std::string(source) + (component ? " Y" : " X"));
            // The component is 0 for X and 1 for Y, and decides which coordinate of the second
            // point is changed.
            cp_eccTest* t = prepared("qelsECCPComparePoint", source, component);
            _cpGFpEC* ecc = nullptr;
            _cpGFpECPoint* p1 = nullptr;
            _cpGFpECPoint* p2 = nullptr;
            ASSERT_TRUE(t->createECC((QelsECType)0x10009, ecc));
            ASSERT_TRUE(t->createPoint(384, ecc, p1));
            ASSERT_TRUE(t->createPoint(384, ecc, p2));
            // createPoint sets points as well, and its coordinates would come first in these
            // records and shift the indices used below.
            standin::setPointX.clear();
            standin::setPointY.clear();
            // The length is in 32-bit words: 384 bits are 12.
            ASSERT_TRUE(suite(source).setPoints(t, 12, p1, p2, ecc));
            ASSERT_EQ(2u, standin::setPointX.size());
            // The expected second point is built from the first by adding one to word 6 of 12. The
            // sum wraps within that word, so 0xFFFFFFFF becomes 0 and nothing is carried into word
            // 7. The other coordinate must be the same in both points.
            std::vector<uint32_t> x = standin::setPointX[0], y = standin::setPointY[0];
            ASSERT_EQ(12u, x.size());
            ASSERT_EQ(12u, y.size());
            (component == 0 ? x : y)[6] += 1u;
            EXPECT_EQ(x, standin::setPointX[1]);
            EXPECT_EQ(y, standin::setPointY[1]);
            cp_eccTest::deletePoint(p1);
            cp_eccTest::deletePoint(p2);
            cp_eccTest::deleteECC(ecc);
        }
    }
}

}  // namespace
