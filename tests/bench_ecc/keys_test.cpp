// The key-pair and Diffie-Hellman benchmarks against the stand-in: their rows, the re-seed of
// key generation and the alternation of the DH operand sets at every point the engine times a
// call, the data they prepare, and a set-up failing at any call.
#include "fixture.h"
#include "key_suites.h"

namespace {

const auto line = benchTableLine;

using Keys = EccTest;

const char* const kKeyZu = "p_cpecc_key_zu.cpp";
const char* const kKeyPrecom = "p_cpecc_key_precom.cpp";
const char* const kDH = "p_cpecc_dh_zu.cpp";

cpECCKeyStatics& keys(const std::string& source)
{
    return view<cpECCKeyStatics>(source);
}

DHStatics& dh()
{
    return view<DHStatics>(kDH);
}

// The expected probe record of n loop-timed calls of `call`, each after `init` when given.
std::vector<std::string> loopRecord(const std::string& init, const std::string& call, int n)
{
    std::vector<std::string> r;
    if (!init.empty())
        r.push_back(init);
    r.insert(r.end(), {call, "clock"});
    for (int i = 0; i < n; ++i) {
        if (!init.empty())
            r.push_back(init);
        r.insert(r.end(), {"clock", call, "clock"});
    }
    r.push_back("clock");
    return r;
}

// The expected record of a statistic timing of `batches` batches of `size` calls of `call`,
// `init` running 100 times in each of the 100 overhead intervals and after every call.
std::vector<std::string> statRecord(const std::string& init, const std::string& call, int batches, int size)
{
    std::vector<std::string> r = {"clock"};
    for (int pass = 0; pass < 100; ++pass) {
        r.push_back("clock");
        r.insert(r.end(), 100, init);
        r.push_back("clock");
    }
    r.push_back("clock");
    for (int b = 0; b < batches; ++b) {
        r.push_back("clock");
        for (int i = 0; i < size; ++i)
            r.insert(r.end(), {call, init});
        r.push_back("clock");
    }
    return r;
}

TEST_F(Keys, ResultRows)
{
    const struct {
        const char* function;
        const char* source;
        std::vector<int> curves;  // indexes in kCurves
        const char* table;        // the last cell, or null for none
    } cases[] = {
        {"qelsECCPGenKeyPair", kKeyZu, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, "tbl:off"},
        {"qelsECCPPublicKey", kKeyZu, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, "tbl:off"},
        {"qelsECCPValidateKeyPair", kKeyPrecom, kPrecomputed, "tbl:on"},
        {"qelsECCPGenKeyPair", kKeyPrecom, kPrecomputed, "tbl:on"},
        {"qelsECCPSharedSecretDH", kDH, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, nullptr},
        {"qelsECCPSharedSecretDHC", kDH, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.function) + " " + c.source);
        std::string expected = line(c.function, {"feBitSize", "-", "flag"}, kNames);
        for (int i : c.curves) {
            std::vector<std::string> cells = {std::to_string(kCurveBits[(size_t)i]), "bit", kCurves[(size_t)i]};
            if (c.table != nullptr)
                cells.push_back(c.table);
            expected += line(c.function, cells, kMeasured);
        }
        std::string table, console;
        EXPECT_EQ(TB_RES_OK, run(c.function, c.source, &table, &console));
        EXPECT_EQ(expected, table);
        EXPECT_EQ(0, count(console, "FAIL"));
    }
}

// Key generation re-seeds the generator before the warm-up and before every timed call, outside
// the interval; in a batch after every call, inside it, with one re-seed per call in the
// overhead loop; the engine's own timing runs the init function, which re-seeds, before each
// call. Every re-seeded call makes the same key pair.
TEST_F(Keys, KeyGenerationReseeds)
{
    for (const char* source : {kKeyZu, kKeyPrecom}) {
        SCOPED_TRACE(source);
        cp_eccTest* t = prepared("qelsECCPGenKeyPair", source, 2);
        cpECCKeyStatics& s = keys(source);
        ASSERT_NE(nullptr, t->m_funcInit);
        ASSERT_TRUE(t->initData());
        const std::vector<uint32_t> unseeded = standin::generatedKeys.at(0);
        probe::reset();
        recordClockReads();
        long long clocks = 0;
        EXPECT_EQ(TB_RES_OK, t->m_funcLoop(3, &clocks));
        EXPECT_EQ(1000, clocks);
        EXPECT_EQ(loopRecord("qelsPRNGSetSeed", "qelsECCPGenKeyPair", 3), probe::calls);
        ASSERT_EQ(4u, standin::generatedKeys.size());
        for (const std::vector<uint32_t>& key : standin::generatedKeys)
            EXPECT_EQ(standin::generatedKeys[0], key) << "the same key after every re-seed";
        EXPECT_NE(unseeded, standin::generatedKeys[0]);
        EXPECT_EQ(standin::generatedKeys[0], standin::words(s.pK));
        EXPECT_EQ(standin::to64(s.pK), standin::point(s.pP).multiple);

        probe::reset();
        int calls = 8;
        clocks = 0;
        EXPECT_EQ(TB_RES_OK, t->m_funcStat(&calls, &clocks, 4));
        EXPECT_EQ(8, calls);
        EXPECT_EQ(statRecord("qelsPRNGSetSeed", "qelsECCPGenKeyPair", 2, 4), probe::calls);
        for (const std::vector<uint32_t>& key : standin::generatedKeys)
            EXPECT_EQ(standin::generatedKeys[0], key);

        probe::reset();
        EXPECT_EQ(qelStsNoErr, t->m_funcCall());
        EXPECT_EQ(std::vector<std::string>{"qelsECCPGenKeyPair"}, probe::calls) << "the single call alone";
        probe::reset();
        tbTool tool;
        tool.setMethodLoop(3);
        tool.timing(nullptr, nullptr, t->m_funcCall, t->m_funcInit);
        ASSERT_FALSE(probe::calls.empty());
        for (size_t i = 0; i < probe::calls.size(); ++i) {
            if (probe::calls[i] == "qelsECCPGenKeyPair") {
                ASSERT_GT(i, 0u);
                EXPECT_EQ("qelsPRNGSetSeed", probe::calls[i - (probe::calls[i - 1] == "clock" ? 2 : 1)]) << i;
            }
        }
        for (const std::vector<uint32_t>& key : standin::generatedKeys)
            EXPECT_EQ(standin::generatedKeys[0], key);
        t->flushData();
        t->endTest();
    }
}

// The data of the key tests on every curve of both lists: the public-key test's private key
// lies below the order (one word shorter), the generated pair checks valid, the precomputed
// variant binds its own curve's table, the seed is the one fixed word and endTest frees it.
TEST_F(Keys, PreparedKeys)
{
    for (const char* source : {kKeyZu, kKeyPrecom}) {
        const bool precom = source == kKeyPrecom;
        const std::vector<int> all = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        const std::vector<int>& curves = precom ? kPrecomputed : all;
        cpECCKeyStatics& s = keys(source);
        for (size_t i = 0; i < curves.size(); ++i) {
            const int curve = curves[i];
            SCOPED_TRACE(std::string(source) + " " + kCurves[(size_t)curve]);
            cp_eccTest* t = prepared("qelsECCPPublicKey", source, (int)i);
            ASSERT_NE(nullptr, s.pSeed);
            EXPECT_EQ(std::vector<uint32_t>{cpECCKeyTest::SEED}, standin::words(s.pSeed));
            EXPECT_EQ(nullptr, t->m_funcInit);
            ASSERT_TRUE(t->initData());
            const standin::Curve& c = standin::curve(s.pECC);
            EXPECT_EQ(precom ? c.type : 0, c.table);
            const int orderWords = (c.orderBits + 31) / 32;
            EXPECT_EQ((size_t)orderWords - 1, standin::words(s.pL).size());
            EXPECT_EQ(qelStsNoErr, t->m_funcCall()) << "a valid private key";
            EXPECT_EQ(standin::to64(s.pL), standin::point(s.pP).multiple);
            EXPECT_EQ(standin::generatedKeys.at(0), standin::words(s.pK)) << "pK untouched";
            t->flushData();
            t->endTest();

            cp_eccTest* v = prepared("qelsECCPValidateKeyPair", source, (int)i);
            ASSERT_TRUE(v->initData());
            s.result = qelECCResult_InvalidKeyPair;
            EXPECT_EQ(qelStsNoErr, v->m_funcCall());
            EXPECT_EQ(qelECCResult_Valid, s.result);
            v->flushData();
            v->endTest();
            EXPECT_EQ(nullptr, s.pSeed);
            EXPECT_EQ(nullptr, s.pECC);
            EXPECT_EQ(nullptr, s.pP);
            EXPECT_EQ(nullptr, s.pK);
            EXPECT_EQ(nullptr, s.pL);
            probe::reset();
        }
    }
}

// A curve outside the six forced onto the precomputed test binds no table and its row still
// reads "tbl:on".
TEST_F(Keys, PrecomputedTestOnAnotherCurve)
{
    cp_eccTest* t = prepared("qelsECCPGenKeyPair", kKeyPrecom);
    cpECCKeyStatics& s = keys(kKeyPrecom);
    s.flag.reset();
    s.flag.add(ECCP128r1);
    t->m_firstStep = true;
    ASSERT_TRUE(t->canContinue());
    probe::reset();
    ASSERT_TRUE(t->initData());
    EXPECT_EQ(0, standin::curve(s.pECC).table);
    EXPECT_EQ(0, count(testing::PrintToString(probe::calls), "BindGxyTbl"));
    TableCapture rows(g_cstrm);
    t->parmsToCstrm();
    g_cstrm << "\n";
    EXPECT_EQ("128,bit,ECCP128r1,tbl:on\n", rows.text());
    t->flushData();
    t->endTest();
}

// After initData the loop function's calls use the sets 1, 0, 1, 0, ...; each call of a batch
// flips the set after it, so odd batches start on alternating sets and even ones on the same;
// the overhead loop leaves the set as it found it; the engine's init function flips it.
TEST_F(Keys, DiffieHellmanAlternates)
{
    DHStatics& d = dh();
    for (const char* function : {"qelsECCPSharedSecretDH", "qelsECCPSharedSecretDHC"}) {
        SCOPED_TRACE(function);
        cp_eccTest* t = prepared(function, kDH, 8);
        ASSERT_NE(nullptr, t->m_funcInit);
        *d.idx = 1;
        ASSERT_TRUE(t->initData());
        EXPECT_EQ(0, *d.idx);
        // The set a recorded call used.
        auto sets = [&] {
            std::vector<int> used;
            for (const standin::SharedSecret& s : standin::sharedSecrets) {
                EXPECT_EQ(s.privateKey == d.privateA[0], s.publicKey == d.publicB[0]) << "a set's own pair";
                used.push_back(s.privateKey == d.privateA[0] ? 0 : 1);
            }
            probe::reset();
            return used;
        };
        probe::reset();
        long long clocks = 0;
        EXPECT_EQ(TB_RES_OK, t->m_funcLoop(4, &clocks));
        EXPECT_EQ((std::vector<int>{1, 0, 1, 0, 1}), sets());

        for (int size : {3, 4}) {
            t->flushData();
            ASSERT_TRUE(t->initData());  // back to set 0
            probe::reset();
            int calls = 2 * size;
            EXPECT_EQ(TB_RES_OK, t->m_funcStat(&calls, &clocks, size));
            const std::vector<int> used = sets();
            ASSERT_EQ((size_t)(2 * size), used.size());
            for (int i = 0; i < 2 * size; ++i)
                EXPECT_EQ(i % 2, used[(size_t)i]) << "alternating within and across batches";
            EXPECT_EQ(size % 2 ? 1 : 0, used[(size_t)size]) << "the second batch's first set";
        }

        probe::reset();
        const int before = *d.idx;
        EXPECT_EQ(0, t->m_funcInit());
        EXPECT_EQ(1 - before, *d.idx);
        EXPECT_EQ(qelStsNoErr, t->m_funcCall());
        EXPECT_EQ(std::vector<int>{1 - before}, sets());
        EXPECT_EQ(1 - before, *d.idx) << "the single call does not flip";
        t->flushData();
    }
}

// The operands: private numbers of the order's words with the top bit set, passed unreduced
// (544 bits on ECCP521r1); the two functions agree on the curves of cofactor 1 and differ on
// ECCP112r2 and ECCP128r2.
TEST_F(Keys, DiffieHellmanOperands)
{
    DHStatics& d = dh();
    for (size_t curve = 0; curve < kCurves.size(); ++curve) {
        SCOPED_TRACE(kCurves[curve]);
        cp_eccTest* t = prepared("qelsECCPSharedSecretDH", kDH, (int)curve);
        ASSERT_TRUE(t->initData());
        const int orderBits = standin::curve(*d.ecc).orderBits;
        for (int i = 0; i < 2; ++i) {
            const std::vector<uint32_t> w = standin::words(d.privateA[i]);
            EXPECT_EQ((size_t)(orderBits + 31) / 32, w.size());
            EXPECT_EQ(1u, w.back() >> 31);
        }
        std::vector<uint32_t> shares[2];
        for (int dhc = 0; dhc < 2; ++dhc) {
            *d.idx = 0;
            const char* function = dhc ? "qelsECCPSharedSecretDHC" : "qelsECCPSharedSecretDH";
            EXPECT_EQ(qelStsNoErr, registered(std::string(function) + " " + kDH)->m_funcCall());
            shares[dhc] = standin::words(*d.share);
        }
        const bool cofactor4 = curve == 1 || curve == 3;
        EXPECT_EQ(!cofactor4, shares[0] == shares[1]);
        t->flushData();
        probe::reset();
    }
}

// initData failing at any of its library calls: flushData frees what was made and clears every
// pointer; a set-up status is reported under its function's name.
TEST_F(Keys, FailedSetUpLeavesNothing)
{
    ConsoleCapture console(MSG_ERROR);
    const struct {
        const char* function;
        const char* source;
        int index;
    } cases[] = {{"qelsECCPGenKeyPair", kKeyZu, 4}, {"qelsECCPValidateKeyPair", kKeyPrecom, 5},
                 {"qelsECCPSharedSecretDHC", kDH, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        probe::reset();
        cp_eccTest* t = prepared(c.function, c.source, c.index);
        const std::vector<void*> level = blocks();
        const int calls = failEachCall(t, [&](bool ok, const std::string& failed) {
            SCOPED_TRACE(failed);
            EXPECT_EQ(failed.empty(), ok);
            if (c.source == kDH) {
                EXPECT_EQ(nullptr, *dh().ecc);
                EXPECT_EQ(nullptr, *dh().share);
                for (int i = 0; i < 2; ++i)
                    EXPECT_TRUE(dh().privateA[i] == nullptr && dh().publicB[i] == nullptr);
            } else {
                cpECCKeyStatics& s = keys(c.source);
                EXPECT_TRUE(s.pECC == nullptr && s.pP == nullptr && s.pK == nullptr && s.pL == nullptr);
            }
            EXPECT_EQ(level, blocks());
        });
        EXPECT_GT(calls, 10);
        t->endTest();
    }
    EXPECT_NE(std::string::npos, console.text().find("in qelsECCPBindGxyTblStdSM2: "));
    EXPECT_NE(std::string::npos, console.text().find("in qelsECCPGenKeyPair: "));
}

}  // namespace
