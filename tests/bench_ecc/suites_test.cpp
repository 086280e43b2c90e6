// The twelve curve benchmarks against the stand-in: their rows and parameter-name lines under
// the fake clock, the points and calls they prepare, the curve set again per sample, and a
// set-up failing at any call.
#include "fixture.h"

namespace {

using Suites = EccTest;

const std::vector<std::string> kCurves = {"ECCP112r1", "ECCP112r2", "ECCP128r1", "ECCP128r2", "ECCP160r1",
                                          "ECCP160r2", "ECCP192r1", "ECCP224r1", "ECCP256r1", "ECCP384r1",
                                          "ECCP521r1", "TPM_BN_P256", "SM2"};
const std::vector<int> kCurveBits = {112, 112, 128, 128, 160, 160, 192, 224, 256, 384, 521, 256, 256};
const std::vector<int> kSizes = {112, 128, 160, 192, 224, 256, 384, 521};

const auto line = benchTableLine;

TEST_F(Suites, ResultRows)
{
    const std::string measured = "nLps=10,1000, ,1,-";
    const std::string names = "parmNames,-,-,-,-";
    const struct {
        const char* function;
        const char* source;
        std::vector<std::string> nameCells;
        bool standard;                     // over the curves, else over the sizes
        std::vector<std::string> last;     // the cells after the size and "bit", per row
        std::vector<std::string> variants; // a last cell that varies fastest, if any
    } cases[] = {
        {"qelsECCPAddPoint", "p_cpecc_dblpoint_zu.cpp", {"feBitSize", "-", "flag", "-"}, true, {"dbl"}, {}},
        {"qelsECCPAddPoint", "p_cpecc_dblpointrnd_zu.cpp", {"feBitSize", "-", "samples", "-"}, false, {"dbl"}, {}},
        {"qelsECCPNegativePoint", "p_cpecc_point_zu.cpp", {"ECCType"}, true, {}, {}},
        {"qelsECCPCheckPoint", "p_cpecc_pointrnd_zu.cpp", {"feBitSize"}, false, {}, {}},
        {"qelsECCPComparePoint", "p_cpecc_pcmp_zu.cpp", {"feBitSize", "-", "flag", "diff"}, true, {}, {"X", "Y"}},
        {"qelsECCPComparePoint", "p_cpecc_pcmprnd_zu.cpp", {"feBitSize", "-", "sampleItr", "diff"}, false, {},
         {"X", "Y"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        std::string expected = line(c.function, c.nameCells, names);
        const size_t rows = c.standard ? kCurves.size() : kSizes.size();
        for (size_t i = 0; i < rows; ++i) {
            std::vector<std::string> cells = {std::to_string(c.standard ? kCurveBits[i] : kSizes[i]), "bit"};
            cells.push_back(c.standard ? kCurves[i] : "-");
            cells.insert(cells.end(), c.last.begin(), c.last.end());
            if (c.variants.empty())
                expected += line(c.function, cells, measured);
            for (const std::string& v : c.variants) {
                cells.resize(3);
                cells.push_back(v);
                expected += line(c.function, cells, measured);
            }
        }
        std::string table, console;
        EXPECT_EQ(TB_RES_OK, run(c.function, c.source, &table, &console));
        EXPECT_EQ(expected, table);
        EXPECT_EQ(0, count(console, "FAIL"));
    }
}

// The inputs of the measured calls: on standard curves P = 2R0 and Q = 4R0 (R0 left in R), the
// doubling's P = 2R; on curves by size independent points in affine form.
TEST_F(Suites, PreparedPoints)
{
    for (int curve : {0, 4, 8, 12}) {  // 112, 160 and 256 bits, SM2
        SCOPED_TRACE(kCurves[(size_t)curve]);
        cp_eccTest* t = prepared("qelsECCPAddPoint", "p_cpecc_point_zu.cpp", curve);
        const SuiteStatics& s = suite("p_cpecc_point_zu.cpp");
        ASSERT_TRUE(t->initData());
        const uint64_t r0 = standin::point(*s.r).multiple;
        EXPECT_EQ(2 * r0, standin::point(*s.p).multiple);
        EXPECT_EQ(4 * r0, standin::point(*s.q).multiple);
        ASSERT_EQ(2u, standin::additions.size());
        EXPECT_TRUE(standin::additions[0].sameObject && standin::additions[1].sameObject) << "doublings";
        EXPECT_EQ(qelStsNoErr, t->m_funcCall());
        ASSERT_EQ(3u, standin::additions.size());
        EXPECT_EQ(2 * r0, standin::additions[2].p);
        EXPECT_EQ(4 * r0, standin::additions[2].q);
        EXPECT_FALSE(standin::additions[2].sameObject) << "two different points added";
        t->flushData();
        probe::reset();

        cp_eccTest* dbl = prepared("qelsECCPAddPoint", "p_cpecc_dblpoint_zu.cpp", curve);
        const SuiteStatics& d = suite("p_cpecc_dblpoint_zu.cpp");
        ASSERT_TRUE(dbl->initData());
        const uint64_t r = standin::point(*d.r).multiple;
        EXPECT_EQ(2 * r, standin::point(*d.p).multiple);
        EXPECT_FALSE(standin::point(*d.p).affine) << "P comes out of an addition";
        EXPECT_EQ(qelStsNoErr, dbl->m_funcCall());
        ASSERT_EQ(2u, standin::additions.size());
        EXPECT_TRUE(standin::additions[1].sameObject);
        EXPECT_EQ(2 * r, standin::additions[1].p);
        EXPECT_EQ(4 * r, standin::point(*d.r).multiple);
        dbl->flushData();
        probe::reset();
    }
    for (const char* source : {"p_cpecc_pointrnd_zu.cpp", "p_cpecc_dblpointrnd_zu.cpp"}) {
        SCOPED_TRACE(source);
        cp_eccTest* t = prepared("qelsECCPAddPoint", source, 2);  // 160 bits
        const SuiteStatics& s = suite(source);
        ASSERT_TRUE(t->initData());
        EXPECT_TRUE(standin::additions.empty());
        EXPECT_TRUE(standin::point(*s.p).affine);
        EXPECT_NE(standin::point(*s.p).multiple, standin::point(*s.r).multiple);
        EXPECT_EQ(1, standin::curve(*s.ecc).arbitrary);
        t->flushData();
        probe::reset();
    }
}

// With "samples" 3 the curves by size are set again before each sample, from the context
// itself; nothing else is.
TEST_F(Suites, CurveSetAgainPerSample)
{
    const struct {
        const char* function;
        const char* source;
        int resets;
    } cases[] = {
        {"qelsECCPAddPoint", "p_cpecc_dblpointrnd_zu.cpp", 3},
        {"qelsECCPMulPointScalar", "p_cpecc_pointrnd_zu.cpp", 3},
        {"qelsECCPAddPoint", "p_cpecc_dblpoint_zu.cpp", 0},
        {"qelsECCPMulPointScalar", "p_cpecc_point_zu.cpp", 0},
        {"qelsECCPComparePoint", "p_cpecc_pcmprnd_zu.cpp", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        cp_eccTest* t = prepared(c.function, c.source, 5);
        ASSERT_TRUE(t->initData());
        const int before = standin::curve(*suite(c.source).ecc).arbitrary;
        t->m_samples.reset();
        t->m_samples.add(3);
        t->m_samples.firstValue();
        probe::reset();
        ConsoleCapture console(MSG_ERROR);
        EXPECT_EQ(TB_RES_OK, t->runTiming());
        EXPECT_EQ(c.resets, probe::count("qelsECCPSet"));
        EXPECT_EQ(c.resets, standin::curve(*suite(c.source).ecc).arbitrary - before);
        EXPECT_EQ(c.resets, probe::count("qelsECCPGet"));
        t->flushData();
    }
}

// initData failing at any of its library calls: flushData frees what was made and clears
// every pointer. The reduction of the scalar is the one call whose status is not looked at.
TEST_F(Suites, FailedSetUpLeavesNothing)
{
    // Each on a 160-bit curve, whose order is one word longer than the field.
    const struct {
        const char* function;
        const char* source;
        int index;
    } cases[] = {
        {"qelsECCPAddPoint", "p_cpecc_dblpoint_zu.cpp", 4},    {"qelsECCPAddPoint", "p_cpecc_dblpointrnd_zu.cpp", 2},
        {"qelsECCPMulPointScalar", "p_cpecc_point_zu.cpp", 4}, {"qelsECCPCheckPoint", "p_cpecc_pointrnd_zu.cpp", 2},
        {"qelsECCPComparePoint", "p_cpecc_pcmp_zu.cpp", 8},    {"qelsECCPComparePoint", "p_cpecc_pcmprnd_zu.cpp", 4},
    };
    ConsoleCapture console(MSG_ERROR);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const SuiteStatics& s = suite(c.source);
        cp_eccTest* t = prepared(c.function, c.source, c.index);
        const std::vector<void*> level = blocks();
        probe::reset();
        ASSERT_TRUE(t->initData());
        t->flushData();
        const std::vector<std::string> steps = probe::calls;
        for (size_t k = 0; k < steps.size(); ++k) {
            SCOPED_TRACE(std::to_string(k) + " " + steps[k]);
            probe::reset();
            probe::failAt = (int)k;
            tbTest::m_currentResult = TB_RES_UNDEFINED;
            const size_t at = console.text().size();
            EXPECT_EQ(steps[k] == "qelsMod_BN", t->initData());
            EXPECT_EQ(steps[k], probe::calls[k]) << "the same calls up to the failing one";
            if (steps[k] != "qelsMod_BN") {
                EXPECT_EQ(at, console.text().find("--QEL FAIL. status = -2 in " + steps[k] + ": ", at));
            }
            t->flushData();
            EXPECT_EQ(nullptr, *s.ecc);
            for (_cpGFpECPoint** p : {s.p, s.q, s.r}) {
                if (p != nullptr) {
                    EXPECT_EQ(nullptr, *p);
                }
            }
            if (s.k != nullptr) {
                EXPECT_EQ(nullptr, *s.k);
            }
            EXPECT_EQ(level, blocks());
        }
    }
}

}  // namespace
