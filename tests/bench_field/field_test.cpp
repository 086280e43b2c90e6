// The field benchmarks with the stand-in's model of the field exports and the fake clock: the
// fixed primes and their parameters, the shared objects, the makers and the tower, the result
// rows, the operands the measured calls get, and the blocks left after a failed set-up.
#include <algorithm>
#include <string>
#include <vector>

#include "fixture.h"
#include "suites/lxcp_gfpparams.h"

using namespace fieldtest;

namespace {

// Starts benchmarks through the fixture, alone or as whole runs, and compares what the library
// model recorded (field set-ups, scratch queries, operand pointers) with values worked out here.
// Tests that step by hand keep one order: beginTest or prepared, initData, m_funcCall, flushData,
// endTest. The shared primes exist just between begin and end, and operands are inspected before
// flushData. Loops over several runs call probe::reset first, since the records are counted from
// zero. WORDS counts array elements and would give a wrong count for a pointer.
#define WORDS(a) (int)(sizeof(a) / sizeof((a)[0]))

std::vector<uint32_t> words(const unsigned int* data, int n)
{
    return std::vector<uint32_t>(data, data + n);
}

// The value's words (trimmed) and the room of a big number, from the library.
std::vector<uint32_t> valueOf(const _cpBigNum* bn)
{
    QelsBigNumSGN sign;
    int bits = 0;
    uint32_t* w = nullptr;
    EXPECT_EQ(qelStsNoErr, qelsRef_BN(&sign, &bits, &w, bn));
    // Rounds the bit length up to whole words, so 33 bits give 2 words. The copy lets the result
    // outlive the number w points into. Zero is expected to come back as the single word 0, not as
    // an empty vector.
    return std::vector<uint32_t>(w, w + (bits + 31) / 32);
}

// Builds just the fixed start of a failure message, up to the colon, so that tests can count such
// lines without depending on the status text that follows.
std::string failLine(QelStatusCode status, const char* name)
{
    return "--QEL FAIL. status = " + std::to_string(status) + " in " + name + ": ";
}

// Room is the allocated length in words, whatever the value: a zero made for 256 bits has room 8,
// while valueOf gives one word for it.
int roomOf(const _cpBigNum* bn)
{
    int room = 0;
    EXPECT_EQ(qelStsNoErr, qelsGetSize_BN(bn, &room));
    return room;
}

using FieldTable = FieldTest;

TEST_F(FieldTable, FixedPrimes)
{
    const struct {
        fixPrimeType type;
        const char* name;
        int bits;
        const unsigned int* data;
        int words;
        const char* method;  // "std"; "com" is always pArb
    } cases[] = {
        {fixP112r1, "P112r1", 112, tb_dataPrime112r1, WORDS(tb_dataPrime112r1), "pArb"},
        {fixP112r2, "P112r2", 112, tb_dataPrime112r2, WORDS(tb_dataPrime112r2), "pArb"},
        {fixP128r1, "P128r1", 128, tb_dataPrime128r1, WORDS(tb_dataPrime128r1), "pArb"},
        {fixP128r2, "P128r2", 128, tb_dataPrime128r2, WORDS(tb_dataPrime128r2), "pArb"},
        {fixP160r1, "P160r1", 160, tb_dataPrime160r1, WORDS(tb_dataPrime160r1), "pArb"},
        {fixP160r2, "P160r2", 160, tb_dataPrime160r2, WORDS(tb_dataPrime160r2), "pArb"},
        {fixP192r1, "P192r1", 192, tb_dataPrime192r1, WORDS(tb_dataPrime192r1), "p192r1"},
        {fixP224r1, "P224r1", 224, tb_dataPrime224r1, WORDS(tb_dataPrime224r1), "p224r1"},
        {fixP256r1, "P256r1", 256, tb_dataPrime256r1, WORDS(tb_dataPrime256r1), "p256r1"},
        {fixP384r1, "P384r1", 384, tb_dataPrime384r1, WORDS(tb_dataPrime384r1), "p384r1"},
        {fixP521r1, "P521r1", 521, tb_dataPrime521r1, WORDS(tb_dataPrime521r1), "p521r1"},
        {fixSM2, "SM2", 256, tb_dataPrimeSM2, WORDS(tb_dataPrimeSM2), "p256sm2"},
        {fixNYSA2, "NYSA2", 256, tb_dataPrimeNYSA2, WORDS(tb_dataPrimeNYSA2), "p256"},
    };
    cpGFTypeItr names;
    names.init();
    // Which benchmark is used does not matter here; its beginTest makes the primes that
    // underlyingPrime hands out below.
    cpgfpTest* t = registered("qelsGFpNeg", kPrimeSource);
    t->beginTest();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.name, std::string(names.valueToString(c.type).c_str()));
        EXPECT_EQ(c.bits, cpgfpTest::getGFpBitsize(c.type));
        // The stated bit size and the length of the data array must agree: for 521 bits, 552 / 32
        // gives 17 words.
        EXPECT_EQ((c.bits + 31) / 32, c.words);
        EXPECT_NE(0u, c.data[c.words - 1]) << "the top word is used";
        EXPECT_EQ(c.method, standin::methodName(cpgfpTest::getGFpMethod(c.type, false)));
        EXPECT_EQ("pArb", standin::methodName(cpgfpTest::getGFpMethod(c.type, true)));
        const _cpBigNum* prime = cpgfpTest::underlyingPrime(c.type);
        ASSERT_NE(nullptr, prime);
        EXPECT_EQ(words(c.data, c.words), valueOf(prime));
        // The room is exactly the prime's length, with no spare word. Later tests rely on the same
        // length for the exponent p - 1.
        EXPECT_EQ(c.words, roomOf(prime));
    }
    // 521 bits are 16 full words and 9 bits more, so the top word has its low nine bits set.
    EXPECT_EQ(0x1FFu, tb_dataPrime521r1[16]);
    // The r1 and r2 entries of a size are separate arrays but hold the same prime, so rows under
    // both names work in the same field.
    EXPECT_EQ(words(tb_dataPrime112r1, 4), words(tb_dataPrime112r2, 4));
    EXPECT_EQ(words(tb_dataPrime128r1, 4), words(tb_dataPrime128r2, 4));
    // The valid types run from 0 to 12, so these are the nearest values on either side. They must
    // fall back to size 0, no prime and the general method, even while the shared primes exist.
    for (int outside : {-1, 13}) {
        EXPECT_EQ(0, cpgfpTest::getGFpBitsize((fixPrimeType)outside));
        EXPECT_EQ(nullptr, cpgfpTest::underlyingPrime((fixPrimeType)outside));
        EXPECT_EQ("pArb", standin::methodName(cpgfpTest::getGFpMethod((fixPrimeType)outside, false)));
    }
    t->endTest();
}

TEST_F(FieldTable, PrimeNameParameter)
{
    cpGFTypeItr type;
    type.init();
    type.addAll();
    type.init();  // again, as at every test start: the names stay
    type.addAll();
    EXPECT_EQ("fix_prime_name", std::string(type.name().c_str()));
    // The names appear in enum order. Had the second init and addAll appended to the list, each
    // name would show twice here.
    EXPECT_EQ("P112r1; P112r2; P128r1; P128r2; P160r1; P160r2; P192r1; P224r1; P256r1; P384r1; P521r1; SM2; NYSA2",
              std::string(type.defaultString().c_str()));
    const struct {
        const char* typed;
        fixPrimeType value;
    } cases[] = {{"p1", fixP112r1}, {"sm", fixSM2}, {"P256", fixP256r1}, {"nysa", fixNYSA2}, {"P521R1", fixP521r1}};
    // Typed names match without regard to case and by their beginning. "p1" fits all names from
    // P112r1 to P192r1 and must give the first one, P112r1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        type.translate(c.typed);
        ASSERT_TRUE(type.firstValue());
        EXPECT_EQ(c.value, type.value());
        // A single typed prefix selects one value, even when several names begin with it.
        EXPECT_FALSE(type.nextValue());
    }
    EXPECT_THROW(type.translate("P999"), tbException);
}

TEST_F(FieldTable, BitSizeParameter)
{
    cpGFBitSizeItr bits;
    // The text passed to init has no effect on the parameter's name, which is checked below.
    bits.init("ignored");
    bits.addAll();
    EXPECT_EQ("gf bitsize", std::string(bits.name().c_str()));
    // The defaults hold one size per prime in enum order, so 112, 128, 160 and 256 repeat. The
    // valid string lists each size once.
    EXPECT_EQ("112; 112; 128; 128; 160; 160; 192; 224; 256; 384; 521; 256; 256",
              std::string(bits.defaultString().c_str()));
    EXPECT_EQ("112|128|160|192|224|256|384|521", std::string(bits.validString().c_str()));
    EXPECT_THROW(bits.translate("100"), tbException);
}

// Every test makes the shared objects anew: a generator in its initial state, 1 and the primes.
TEST_F(FieldTable, SharedObjectsLiveFromBeginToEnd)
{
    std::vector<uint32_t> draws[2];
    // One run uses a prime-field benchmark and the other a tower benchmark, which shows that both
    // sources share the same set-up and clean-up.
    for (int run = 0; run < 2; ++run) {
        cpgfpTest* t = registered("qelsGFpMul", run == 0 ? kPrimeSource : kTowerSource);
        t->beginTest();
        ASSERT_NE(nullptr, tb_gfpPRNGState);
        ASSERT_NE(nullptr, tb_BNone);
        EXPECT_EQ(std::vector<uint32_t>{1}, valueOf(tb_BNone));
        EXPECT_EQ(1, roomOf(tb_BNone));
        // Four words hold the 128 bits drawn from the generator.
        draws[run].resize(4);
        ASSERT_EQ(qelStsNoErr, qelsPRNGen(draws[run].data(), 128, tb_gfpPRNGState));
        EXPECT_EQ(15u, liveBlocks().size()) << "the generator, 1 and 13 primes";
        t->endTest();
        EXPECT_EQ(nullptr, tb_gfpPRNGState);
        EXPECT_EQ(nullptr, tb_BNone);
        for (int type = 0; type < fixPrimeCount; ++type)
            EXPECT_EQ(nullptr, cpgfpTest::underlyingPrime((fixPrimeType)type));
        EXPECT_TRUE(liveBlocks().empty());
    }
    // Equal draws show that the second beginTest did not carry on from the first generator's
    // state, so a benchmark's random operands do not depend on what ran before it.
    EXPECT_EQ(draws[0], draws[1]);
}

// ---- makers ----

using Makers = FieldTest;

TEST_F(Makers, BigNumbers)
{
    ConsoleCapture console((OutputLevel)(MSG_ERROR | MSG_WARNING));
    const unsigned int value[2] = {5, 7};
    const struct {
        const unsigned int* words;
        int bits;
        int room;  // 0: none made
        // Null data gives zero with the full room, and a single bit still takes a whole word. With
        // 33 bits the second word is copied whole: 7 survives although only one of its bits lies
        // within the 33.
        std::vector<uint32_t> value;
    } cases[] = {
        {nullptr, 256, 8, {0}}, {nullptr, 1, 1, {0}}, {value, 33, 2, {5, 7}}, {nullptr, 0, 0, {}}, {value, -5, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        _cpBigNum* bn = newBN(c.words, c.bits);
        if (c.room == 0) {
            EXPECT_EQ(nullptr, bn);
            continue;
        }
        ASSERT_NE(nullptr, bn);
        EXPECT_EQ(c.room, roomOf(bn));
        EXPECT_EQ(c.value, valueOf(bn));
        deleteBN(bn);
        // deleteBN also clears the caller's pointer.
        EXPECT_EQ(nullptr, bn);
    }
    // The sizes 0 and -5 are each refused by the library with one message, and the three good
    // cases add none.
    EXPECT_EQ(2, count(console.text(), failLine(qelStsLengthErr, "qelsBigNumGetSize"))) << console.text();
    EXPECT_TRUE(liveBlocks().empty());
}

// The tower's fields, method records and modulus coefficients: x^2 + 1, v^3 - xi, w^2 - v.
TEST_F(Makers, Tower)
{
    // Each field is built over the one before it, so the order is fixed and the lower fields must
    // stay alive while the upper ones are in use.
    _cpGFp* q = newNYSA2_GFq();
    _cpGFp* q2 = newNYSA2_GFq2(q);
    _cpGFp* q6 = newNYSA2_GFq6(q2);
    _cpGFp* q12 = newNYSA2_GFq12(q6);
    ASSERT_NE(nullptr, q12);
    // Coefficients are written as elements of the field below: 8 words for GF(q), 16 for GF(q^2)
    // and 48 for GF(q^6), lowest coefficient first.
    std::vector<uint32_t> one(8, 0), negXi, negV(48, 0);
    one[0] = 1;
    std::vector<uint32_t> qMinus1 = words(tb_dataPrimeNYSA2, 8), qMinus2 = qMinus1;
    qMinus1[0] -= 1;  // q's low word is odd and above 2: no borrow
    qMinus2[0] -= 2;
    // The constant term is -xi with xi = 2 + x. Its two GF(q) halves are -2 and -1, stored as q -
    // 2 and then q - 1.
    negXi = qMinus2;
    negXi.insert(negXi.end(), qMinus1.begin(), qMinus1.end());
    // v is the second GF(q^2) coefficient of a GF(q^6) element, so it starts at word 16. Putting q
    // - 1 in its low 8 words and zeros elsewhere gives -v.
    std::copy(qMinus1.begin(), qMinus1.end(), negV.begin() + 16);
    // One record per field, in the order the makers ran. The extension records carry 0 for the bit
    // size and the constant term of the modulus for the words.
    ASSERT_EQ(4u, standin::fieldInits.size());
    const struct {
        int bits, degree;
        std::vector<uint32_t> words;
        const char* method;
    } expected[] = {
        {256, 1, words(tb_dataPrimeNYSA2, 8), "p256"},
        {0, 2, one, "binom2_nysa2"},
        {0, 3, negXi, "binom3_nysa2"},
        {0, 2, negV, "binom2_nysa2"},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].bits, standin::fieldInits[i].bits);
        EXPECT_EQ(expected[i].degree, standin::fieldInits[i].degree);
        EXPECT_EQ(expected[i].words, standin::fieldInits[i].words);
        EXPECT_EQ(expected[i].method, standin::fieldInits[i].method);
    }
    const std::pair<_cpGFp*, int> sizes[] = {{q, 8}, {q2, 16}, {q6, 48}, {q12, 96}};
    for (const auto& s : sizes) {
        int bytes = 0;
        EXPECT_EQ(qelStsNoErr, qelsGFpElementGetSize(s.first, &bytes));
        // An element in the model takes 12 bytes besides its words: one of GF(q^12) has 96 words,
        // so 12 + 384 = 396 bytes.
        EXPECT_EQ(12 + 4 * s.second, bytes);
    }
    EXPECT_EQ(4u, liveBlocks().size()) << "only the fields: the temporaries are gone";
    // Deletes from the top down, so that no field outlives the one it was built over.
    for (_cpGFp** gf : {&q12, &q6, &q2, &q})
        deleteGF(*gf);
}

// A null field below: GF(q^2) gives null silently, GF(q^6) and GF(q^12) report the library's
// two refusals.
TEST_F(Makers, TowerOnNothing)
{
    const struct {
        _cpGFp* (*maker)(_cpGFp*);
        int failures;
    } cases[] = {{newNYSA2_GFq2, 0}, {newNYSA2_GFq6, 2}, {newNYSA2_GFq12, 2}};
    for (const auto& c : cases) {
        probe::reset();
        ConsoleCapture console((OutputLevel)(MSG_ERROR | MSG_WARNING));
        EXPECT_EQ(nullptr, c.maker(nullptr));
        const std::string text = console.text();
        // Counts messages by line ends and adds one for a last line that has none: "a\nb" counts
        // as two.
        EXPECT_EQ(c.failures, count(text, "\n") + (text.empty() || text.back() == '\n' ? 0 : 1)) << text;
        if (c.failures) {
            EXPECT_EQ(1, count(text, failLine(qelStsNullPtrErr, "qelsGFpElementGetSize"))) << text;
            EXPECT_EQ(1, count(text, failLine(qelStsNullPtrErr, "qelsGFpxGetSize"))) << text;
        } else {
            // GF(q^2) must turn back before its first library call, not merely hide a failure.
            // This needs the reset at the top of the loop.
            EXPECT_TRUE(probe::calls.empty());
        }
    }
    EXPECT_TRUE(liveBlocks().empty());
}

// ---- result rows ----

const char* const kPrimeNames[] = {"P112r1", "P112r2", "P128r1", "P128r2", "P160r1", "P160r2", "P192r1",
                                   "P224r1", "P256r1", "P384r1", "P521r1", "SM2",    "NYSA2"};
// Runs parallel to kPrimeNames and in enum order; one index selects the name, the size and the
// expected field of a row.
const int kPrimeBits[] = {112, 112, 128, 128, 160, 160, 192, 224, 256, 384, 521, 256, 256};

// The table of a run: the parameter-name line, then one row per combination with the fake
// clock's 1000 clocks per call.
std::string table(const std::string& function, const std::string& names, const std::vector<std::string>& cells)
{
    std::string text = function + ",-,-," + names + ",parmNames,-,-,-,-\n";
    for (const std::string& c : cells)
        text += function + ",-,-," + c + ",nLps=10,1000, ,1,-\n";
    return text;
}

// The six parameter cells of each prime-field row, in run order.
std::vector<std::string> primeRows(bool exponentiation)
{
    std::vector<std::string> rows;
    // The buffer choice changes slowest, then the method, then the prime: 2 x 2 x 13 = 52 rows.
    // Index 26 + 10 is therefore the buffer, the standard method and P521r1.
    for (const char* buffer : {"no buffer", "buffer"}) {
        for (const char* method : {"std", "com"})
            for (int i = 0; i < fixPrimeCount; ++i)
                rows.push_back(std::to_string(kPrimeBits[i]) + ",bit," + kPrimeNames[i] + "," + method + "," +
                               (exponentiation ? buffer : "-") + ",-");
        // Without an exponentiation there is no buffer choice, so one pass gives all 26 rows.
        if (!exponentiation)
            break;
    }
    return rows;
}

std::vector<std::string> towerRows(bool exponentiation)
{
    std::vector<std::string> rows;
    // The same order as the prime rows, with the degree changing fastest: six rows for an
    // exponentiation, where index 5 is the buffer with the top field, and three otherwise.
    for (const char* buffer : {"no buffer", "buffer"}) {
        for (const char* field : {"GF(p^2)", "GF(p^2^3)", "GF(p^2^3^2)"})
            rows.push_back(std::string("256,bit,NYSA2,std,") + field + "," + (exponentiation ? buffer : "-"));
        if (!exponentiation)
            break;
    }
    return rows;
}

using Rows = FieldTest;

TEST_F(Rows, EveryTestsRows)
{
    // The name lines list the varied parameters, slowest first, padded with dashes to six cells.
    // They do not line up with the row cells, which begin with the bit size.
    const std::string prime = "use_comm_method,fix_prime_name,-,-,-,-";
    const std::string primeExp = "use_work_buffer,use_comm_method,fix_prime_name,-,-,-";
    const std::string tower = "extension degree,-,-,-,-,-";
    const std::string towerExp = "use_work_buffer,extension degree,-,-,-,-";
    const struct {
        const char* function;
        const char* source;
        std::string names;
        std::vector<std::string> rows;
    } cases[] = {
        {"qelsGFpNeg", kPrimeSource, prime, primeRows(false)},
        {"qelsGFpSqrt", kPrimeSource, prime, primeRows(false)},
        {"qelsGFpMul", kPrimeSource, prime, primeRows(false)},
        {"qelsGFpExp", kPrimeSource, primeExp, primeRows(true)},
        {"qelsGFpMultiExp", kPrimeSource, primeExp, primeRows(true)},
        {"qelsGFpNeg", kTowerSource, tower, towerRows(false)},
        {"qelsGFpInv", kTowerSource, tower, towerRows(false)},
        {"qelsGFpExp", kTowerSource, towerExp, towerRows(true)},
        {"qelsGFpMultiExp", kTowerSource, towerExp, towerRows(true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.function) + " " + c.source);
        probe::reset();
        std::string console, rows;
        EXPECT_EQ(TB_RES_OK, run(c.function, c.source, (OutputLevel)MSG_ERROR, &console, &rows));
        // The whole table is compared as one text, so a missing, extra or reordered row fails as
        // surely as a wrong cell.
        EXPECT_EQ(table(c.function, c.names, c.rows), rows);
        EXPECT_EQ("", console);
    }
    // Spelled out once: the first row and the 14th, the first with the common method.
    const std::vector<std::string> neg = primeRows(false);
    // primeRows builds the expectations above, so these literals pin down the helper itself.
    EXPECT_EQ("112,bit,P112r1,std,-,-", neg[0]);
    EXPECT_EQ("112,bit,P112r1,com,-,-", neg[13]);
}

// The records and primes of each row's field; the exponentiations' scratch queries.
TEST_F(Rows, FieldsAndScratchOfEachRow)
{
    const char* const ownMethod[] = {"pArb",   "pArb",   "pArb",   "pArb",   "pArb",    "pArb", "p192r1",
                                     "p224r1", "p256r1", "p384r1", "p521r1", "p256sm2", "p256"};
    const unsigned int* const data[] = {tb_dataPrime112r1, tb_dataPrime112r2, tb_dataPrime128r1, tb_dataPrime128r2,
                                        tb_dataPrime160r1, tb_dataPrime160r2, tb_dataPrime192r1, tb_dataPrime224r1,
                                        tb_dataPrime256r1, tb_dataPrime384r1, tb_dataPrime521r1, tb_dataPrimeSM2,
                                        tb_dataPrimeNYSA2};
    for (const char* function : {"qelsGFpExp", "qelsGFpMultiExp"}) {
        SCOPED_TRACE(function);
        probe::reset();
        std::string console, rows;
        EXPECT_EQ(TB_RES_OK, run(function, kPrimeSource, (OutputLevel)MSG_ERROR, &console, &rows));
        // One field is set up for each of the 52 rows, so a record's position is its row number.
        ASSERT_EQ(52u, standin::fieldInits.size());
        for (int row = 0; row < 52; ++row) {
            SCOPED_TRACE(row);
            // Recovers the prime and method from the row number: row 40 gives 40 % 13 = 1, P112r2,
            // and 40 % 26 = 14, the common method.
            const int i = row % 13;
            const bool common = row % 26 >= 13;
            const standin::FieldInit& f = standin::fieldInits[row];
            EXPECT_EQ(kPrimeBits[i], f.bits);
            EXPECT_EQ(words(data[i], (kPrimeBits[i] + 31) / 32), f.words);
            EXPECT_EQ(common ? "pArb" : ownMethod[i], f.method);
        }
        // The multi-exponentiation works on four elements and exponents, and its scratch query
        // must ask for that many.
        const int exponents = std::string(function) == "qelsGFpMultiExp" ? 4 : 1;
        ASSERT_EQ(26u, standin::scratchQueries.size()) << "the rows with the buffer";
        for (int row = 0; row < 26; ++row) {
            EXPECT_EQ(exponents, standin::scratchQueries[row].exponents);
            EXPECT_EQ(kPrimeBits[row % 13], standin::scratchQueries[row].bits);
        }
    }
    for (const char* function : {"qelsGFpExp", "qelsGFpMultiExp"}) {
        probe::reset();
        std::string console, rows;
        EXPECT_EQ(TB_RES_OK, run(function, kTowerSource, (OutputLevel)MSG_ERROR, &console, &rows));
        EXPECT_EQ(6u * 4u, standin::fieldInits.size()) << "the whole tower for every row";
        // Only the three buffer rows ask for a scratch size. The exponent has 256 bits at each
        // degree, since it comes from the prime and not from the extension's size.
        ASSERT_EQ(3u, standin::scratchQueries.size());
        for (const standin::ScratchQuery& q : standin::scratchQueries) {
            EXPECT_EQ(std::string(function) == "qelsGFpMultiExp" ? 4 : 1, q.exponents);
            EXPECT_EQ(256, q.bits);
        }
    }
}

// ---- operands ----

using Operands = FieldTest;

// Finds a tracked block by its start address; -1 means that none starts there, which is also the
// answer expected for a null scratch pointer.
int blockSize(const void* p)
{
    for (const LiveBlock& b : liveBlocks())
        if (b.p == p)
            return b.size;
    return -1;
}

// R random from the field tests' generator, A = R^2 as the measured operand, E = p - 1 with the
// prime's room; a scratch block of the queried size only in the buffer rows.
TEST_F(Operands, ExponentiationOperands)
{
    const struct {
        const char* function;
        const char* source;
        int index;
        fixPrimeType prime;
        bool buffer;
        int items;
        // The indexes follow the row order above: 13 + 12 is the common method with NYSA2 and no
        // buffer, and 26 + 8 is the standard method with P256r1 and the buffer. An element of
        // P521r1 takes 17 words, one of GF(q^6) 48.
        int elementWords;
    } cases[] = {
        {"qelsGFpExp", kPrimeSource, 0, fixP112r1, false, 1, 4},
        {"qelsGFpExp", kPrimeSource, 26 + 10, fixP521r1, true, 1, 17},
        {"qelsGFpMultiExp", kPrimeSource, 13 + 12, fixNYSA2, false, 4, 8},
        {"qelsGFpMultiExp", kPrimeSource, 26 + 8, fixP256r1, true, 4, 8},
        {"qelsGFpExp", kTowerSource, 1, fixNYSA2, false, 1, 48},
        {"qelsGFpMultiExp", kTowerSource, 5, fixNYSA2, true, 4, 96},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.function) + " " + c.source + " " + std::to_string(c.index));
        probe::reset();
        standin::scratchSize = 320;
        cpgfpTest* t = prepared(c.function, c.source, c.index);
        ASSERT_TRUE(t->initData());
        // A single measured call is enough: the model keeps the pointers it was given, and the
        // checks below read them back.
        ASSERT_EQ(qelStsNoErr, t->m_funcCall());
        const probe::Operands& call = c.items == 1 ? standin::exp : standin::multiExp;
        const _cpGFpElement* a;
        const _cpBigNum* e;
        if (c.items == 1) {
            a = (const _cpGFpElement*)call.p[0];
            e = (const _cpBigNum*)call.p[1];
            // The result is written over the random element that A was squared from, so no further
            // element is needed.
            EXPECT_EQ(standin::random.p[0], call.p[2]) << "the result is R";
        } else {
            const _cpGFpElement* const* ppA = (const _cpGFpElement* const*)call.p[0];
            const _cpBigNum* const* ppE = (const _cpBigNum* const*)call.p[1];
            // The item count is recorded in a pointer slot and is turned back into a number here.
            EXPECT_EQ(4, (int)(intptr_t)call.p[2]);
            a = ppA[0];
            e = ppE[0];
            // The four entries are the same pointer repeated, so the call computes the product of
            // four equal powers from one element and one exponent.
            for (int i = 1; i < 4; ++i) {
                EXPECT_EQ(a, ppA[i]);
                EXPECT_EQ(e, ppE[i]);
            }
        }
        // The multi-exponentiation takes the count as an extra argument, which moves the scratch
        // pointer from slot 4 to slot 5.
        const void* scratch = call.p[c.items == 1 ? 4 : 5];
        EXPECT_EQ(c.buffer ? 320 : -1, blockSize(scratch)) << "a block of the queried size, or none";
        EXPECT_EQ(c.buffer, scratch != nullptr);
        EXPECT_EQ(c.elementWords, standin::modelWords(a));
        EXPECT_EQ(standin::random.p[0], standin::sqr.p[0]) << "A = R^2";
        EXPECT_EQ((const void*)a, standin::sqr.p[1]);
        EXPECT_EQ((const void*)tb_gfpPRNGState, standin::random.p[3]);
        EXPECT_EQ((const void*)qelsPRNGen, standin::random.p[2]);
        std::vector<uint32_t> pMinus1 = valueOf(cpgfpTest::underlyingPrime(c.prime));
        pMinus1[0] -= 1;  // every prime is odd
        EXPECT_EQ(pMinus1, valueOf(e));
        EXPECT_EQ((cpgfpTest::getGFpBitsize(c.prime) + 31) / 32, roomOf(e));
        // a, e and the scratch pointer refer to blocks that belong to this row, so the checks that
        // read them must come before flushData.
        t->flushData();
        t->endTest();
    }
}

// A set-up that fails at any of its library calls returns false, and its flushData leaves
// nothing but the shared objects behind.
TEST_F(Operands, FailedSetUpLeavesNoBlock)
{
    ConsoleCapture console((OutputLevel)MSG_ERROR);
    const struct {
        const char* function;
        const char* source;
        int index;  // the buffer rows: every call of the set-up is made
    } cases[] = {{"qelsGFpMultiExp", kPrimeSource, 26 + 11}, {"qelsGFpExp", kTowerSource, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.function) + " " + c.source);
        cpgfpTest* t = prepared(c.function, c.source, c.index);
        // The baseline is taken after prepared, so it counts the shared objects and nothing of the
        // row's own.
        const size_t shared = liveBlocks().size();
        // The callback gets the name of the call made to fail, empty when none was. The set-up
        // must succeed in exactly that case, and the block count must return to the baseline
        // either way.
        const int calls = failEachCall(t, [&](bool ok, const std::string& failed) {
            EXPECT_EQ(shared, liveBlocks().size()) << "failing " << failed;
            EXPECT_EQ(failed.empty(), ok) << "failing " << failed;
        });
        // Guards the loop itself: with fewer than ten calls reached, the checks above would have
        // covered too little of the set-up.
        EXPECT_LE(10, calls);
        t->endTest();
    }
}

// A scratch buffer that cannot be had fails the set-up instead of timing without one.
TEST_F(Operands, NoScratchBufferNoRow)
{
    // The model reports this as the scratch size, and the allocation then fails on it.
    standin::scratchSize = -1;
    ConsoleCapture console((OutputLevel)MSG_ERROR);
    // Index 26 is the first row with the buffer; earlier rows ask for no scratch size.
    cpgfpTest* t = prepared("qelsGFpExp", kPrimeSource, 26);
    EXPECT_FALSE(t->initData());
    // flushData is called after a failed initData too, to release what was made before the
    // failure.
    t->flushData();
    t->endTest();
    EXPECT_EQ(1, count(console.text(), "-- Memory fault: can't allocate -1 bytes")) << console.text();
}

// A degree outside the tower: no field to test, no row, the first element says so.
TEST_F(Operands, UnknownDegreeNoRow)
{
    std::string console, rows;
    // Degree 2 is valid and 7 is not. The last argument puts the usual degrees back, so that later
    // tests are not affected.
    EXPECT_EQ(TB_RES_FUNCFAIL, run("qelsGFpNeg", kTowerSource, (OutputLevel)MSG_ERROR, &console, &rows,
                                   "extension degree", "2; 7", "2; 6; 12"));
    // The parameter-name line opens the text with no line end before it, so this counts result
    // rows alone: one for degree 2 and none for 7.
    EXPECT_EQ(1, count(rows, "\nqelsGFpNeg,")) << rows;
    EXPECT_EQ(1, count(console, failLine(qelStsNullPtrErr, "qelsGFpElementGetSize"))) << console;
}

}  // namespace
