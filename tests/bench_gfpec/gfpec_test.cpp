// The curve benchmark over the field interface with the stand-ins' models of the field and curve
// exports and the fake clock: the fourteen curves and their fields, the curve parameter, the
// curve and point makers, the result rows, the operands of the measured calls and the blocks
// left after a failed set-up.
#include <string>
#include <vector>

#include "../bench_field/fixture.h"
#include "ec_standin.h"
#include "suites/lxcp_gfpec.h"
#include "suites/lxcp_gfpparams.h"

using namespace fieldtest;

namespace {

const char kSource[] = "p_cpgfpec_vu.cpp";

const char* const kFunctions[] = {"qelsGFpECTstPoint", "qelsGFpECTstPointInSubgroup", "qelsGFpECCpyPoint",
                                  "qelsGFpECCmpPoint", "qelsGFpECNegPoint",           "qelsGFpECAddPoint",
                                  "qelsGFpECMulPoint"};

const char* const kNames[] = {"ECP112r1", "ECP112r2", "ECP128r1", "ECP128r2", "ECP160r1",
                              "ECP160r2", "ECP192r1", "ECP224r1", "ECP256r1", "ECP384r1",
                              "ECP521r1", "ECPSM2",   "ECPNYSA2", "ECPNYSA2q2"};
const int kOrderBits[] = {112, 110, 128, 126, 161, 161, 192, 224, 256, 384, 521, 256, 256, 256};

// Values outside the type, compared unsigned.
const fixECoPrimeType kOutside[] = {(fixECoPrimeType)-1, (fixECoPrimeType)14, (fixECoPrimeType)0x80000000u};

std::vector<uint32_t> words(const unsigned int* data, int n)
{
    return std::vector<uint32_t>(data, data + n);
}

std::vector<uint32_t> trimmed(std::vector<uint32_t> w)
{
    while (w.size() > 1 && w.back() == 0)
        w.pop_back();
    return w;
}

class GFpEC : public FieldTest {
protected:
    static cpgfpECTest* registered(const std::string& function)
    {
        return dynamic_cast<cpgfpECTest*>(FieldTest::registered(function, kSource));
    }
    static cpgfpECTest* prepared(const std::string& function, int index)
    {
        return dynamic_cast<cpgfpECTest*>(FieldTest::prepared(function, kSource, index));
    }
};

// ---- the curves and their fields ----

TEST_F(GFpEC, CurveTable)
{
    const struct {
        fixECoPrimeType type;
        fixPrimeType prime;
        _cpGFp** field;
        int elementWords, rWords, hWords;
    } cases[] = {
        {fixECP112r1, fixP112r1, &pfixGFp112r1, 4, 4, 1},     {fixECP112r2, fixP112r2, &pfixGFp112r2, 4, 4, 1},
        {fixECP128r1, fixP128r1, &pfixGFp128r1, 4, 4, 1},     {fixECP128r2, fixP128r2, &pfixGFp128r2, 4, 4, 1},
        {fixECP160r1, fixP160r1, &pfixGFp160r1, 5, 6, 1},     {fixECP160r2, fixP160r2, &pfixGFp160r2, 5, 6, 1},
        {fixECP192r1, fixP192r1, &pfixGFp192r1, 6, 6, 1},     {fixECP224r1, fixP224r1, &pfixGFp224r1, 7, 7, 1},
        {fixECP256r1, fixP256r1, &pfixGFp256r1, 8, 8, 1},     {fixECP384r1, fixP384r1, &pfixGFp384r1, 12, 12, 1},
        {fixECP521r1, fixP521r1, &pfixGFp521r1, 17, 17, 1},   {fixECPSM2, fixSM2, &pfixGFpSM2, 8, 8, 1},
        {fixECPNYSA2, fixNYSA2, &pfixGFpNYSA2, 8, 8, 1},      {fixECPNYSA2q2, fixNYSA2, &pfixGFpNYSA2q2, 16, 8, 8},
    };
    cpgfpECTest* t = registered("qelsGFpECAddPoint");
    t->beginTest();
    for (const auto& c : cases) {
        SCOPED_TRACE(kNames[c.type]);
        EXPECT_EQ(cpgfpTest::underlyingPrime(c.prime), cpgfpECTest::underlyingPrime(c.type));
        EXPECT_NE(nullptr, cpgfpECTest::underlyingPrime(c.type));
        EXPECT_EQ(cpgfpTest::getGFpBitsize(c.prime), cpgfpECTest::underlyingPrimeBitsize(c.type));
        ASSERT_NE(nullptr, *c.field);
        EXPECT_EQ(*c.field, cpgfpECTest::underlyingGF(c.type));
        EXPECT_EQ(c.elementWords, standin::modelFieldWords(*c.field));
        const EC_Fq_Params* p = cpgfpECTest::ecParams(c.type);
        ASSERT_EQ(&EC_Fq_DataBase[c.type], p);
        EXPECT_EQ((std::vector<int>{c.elementWords, c.elementWords, c.elementWords, c.elementWords, c.rWords, c.hWords}),
                  (std::vector<int>{p->aLen, p->bLen, p->gxLen, p->gyLen, p->rLen, p->hLen}));
    }
    EXPECT_EQ(256, cpgfpECTest::underlyingPrimeBitsize(fixECPNYSA2q2));
    for (fixECoPrimeType outside : kOutside) {
        EXPECT_EQ(nullptr, cpgfpECTest::underlyingPrime(outside));
        EXPECT_EQ(0, cpgfpECTest::underlyingPrimeBitsize(outside));
        EXPECT_EQ(nullptr, cpgfpECTest::underlyingGF(outside));
        EXPECT_EQ(nullptr, cpgfpECTest::ecParams(outside));
    }
    t->endTest();
}

// The thirteen prime fields with the method of their prime's "std" field, GF(q^2) over GF(q).
TEST_F(GFpEC, FieldsOfTheCurves)
{
    const char* const methods[] = {"pArb",   "pArb",   "pArb",   "pArb",   "pArb",    "pArb", "p192r1",
                                   "p224r1", "p256r1", "p384r1", "p521r1", "p256sm2", "p256"};
    cpgfpECTest* t = registered("qelsGFpECTstPoint");
    t->beginTest();
    ASSERT_EQ(14u, standin::fieldInits.size());
    for (int i = 0; i < 13; ++i) {
        SCOPED_TRACE(kNames[i]);
        const fixPrimeType prime = (fixPrimeType)i;
        const int bits = cpgfpTest::getGFpBitsize(prime);
        EXPECT_EQ(bits, standin::fieldInits[i].bits);
        EXPECT_EQ(1, standin::fieldInits[i].degree);
        EXPECT_EQ(standin::numberWords(cpgfpTest::underlyingPrime(prime)), standin::fieldInits[i].words);
        EXPECT_EQ(methods[i], standin::fieldInits[i].method);
    }
    std::vector<uint32_t> one(8, 0);
    one[0] = 1;
    EXPECT_EQ(2, standin::fieldInits[13].degree);
    EXPECT_EQ(one, standin::fieldInits[13].words) << "u^2 = -1";
    EXPECT_EQ("binom2_nysa2", standin::fieldInits[13].method);
    t->endTest();
}

// beginTest makes only the fields that do not exist; endTest frees them all, so the next
// beginTest makes all of them again.
TEST_F(GFpEC, FieldsLiveFromBeginToEnd)
{
    cpgfpECTest* t = registered("qelsGFpECMulPoint");
    t->beginTest();
    const size_t blocks = liveBlocks().size();
    EXPECT_EQ(15u + 14u, blocks) << "the field tests' objects and the fourteen fields";
    _cpGFp* const q2 = pfixGFpNYSA2q2;
    t->beginTest();
    EXPECT_EQ(14u, standin::fieldInits.size()) << "a second start makes nothing";
    EXPECT_EQ(q2, pfixGFpNYSA2q2);
    cpgfpTest::deleteGF(pfixGFp384r1);
    t->beginTest();
    ASSERT_EQ(15u, standin::fieldInits.size()) << "only the missing field is made";
    EXPECT_EQ(384, standin::fieldInits.back().bits);
    EXPECT_EQ(blocks, liveBlocks().size());
    t->endTest();
    for (int i = 0; i < fixECoPrimeCount; ++i)
        EXPECT_EQ(nullptr, cpgfpECTest::underlyingGF((fixECoPrimeType)i)) << kNames[i];
    EXPECT_TRUE(liveBlocks().empty());
    t->beginTest();
    EXPECT_EQ(29u, standin::fieldInits.size()) << "all fourteen anew";
    t->endTest();
}

TEST_F(GFpEC, CurveParameter)
{
    cpECoGFTypeItr type;
    type.init();
    type.addAll();
    type.init();  // again, as at every test start: the names stay
    type.addAll();
    for (fixECoPrimeType outside : kOutside)
        type.add(outside);
    EXPECT_EQ("fix_ec_over_prime_name", std::string(type.name().c_str()));
    EXPECT_EQ("ECP112r1; ECP112r2; ECP128r1; ECP128r2; ECP160r1; ECP160r2; ECP192r1; ECP224r1; ECP256r1; "
              "ECP384r1; ECP521r1; ECPSM2; ECPNYSA2; ECPNYSA2q2",
              std::string(type.defaultString().c_str()));
    const struct {
        const char* typed;
        fixECoPrimeType value;
    } cases[] = {{"ecp112", fixECP112r1}, {"ECP521", fixECP521r1}, {"ecpsm", fixECPSM2},
                 {"ECPNYSA2", fixECPNYSA2}, {"ecpnysa2q", fixECPNYSA2q2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        type.translate(c.typed);
        ASSERT_TRUE(type.firstValue());
        EXPECT_EQ(c.value, type.value());
        EXPECT_FALSE(type.nextValue());
    }
    EXPECT_THROW(type.translate("ECP999"), tbException);
}

// ---- curves and points ----

// A curve is made over the type's field from its record, with the subgroup set; only its
// context outlives the call.
TEST_F(GFpEC, CurveFromItsRecord)
{
    cpgfpECTest* t = registered("qelsGFpECTstPoint");
    t->beginTest();
    for (fixECoPrimeType type : {fixECP112r2, fixECP160r1, fixECPNYSA2, fixECPNYSA2q2}) {
        SCOPED_TRACE(kNames[type]);
        probe::reset();
        const size_t blocks = liveBlocks().size();
        _cpGFpEC* ec = nullptr;
        ASSERT_TRUE(cpgfpECTest::createGFpEC(ec, type));
        EXPECT_EQ(blocks + 1, liveBlocks().size());
        ASSERT_EQ(1u, ecstandin::curves.size());
        const ecstandin::CurveMade& made = ecstandin::curves[0];
        const EC_Fq_Params& p = EC_Fq_DataBase[type];
        EXPECT_EQ(cpgfpECTest::underlyingGF(type), made.gf);
        EXPECT_EQ(words(p.a, p.aLen), made.a);
        EXPECT_EQ(words(p.b, p.bLen), made.b);
        EXPECT_EQ(words(p.gx, p.gxLen), made.gx);
        EXPECT_EQ(words(p.gy, p.gyLen), made.gy);
        EXPECT_EQ(trimmed(words(p.r, p.rLen)), made.r);
        EXPECT_EQ(trimmed(words(p.h, p.hLen)), made.h);
        cpgfpECTest::deleteGFpEC(ec);
        EXPECT_EQ(nullptr, ec);
        EXPECT_EQ(blocks, liveBlocks().size());
    }
    for (fixECoPrimeType outside : kOutside) {
        probe::reset();
        _cpGFpEC* ec = reinterpret_cast<_cpGFpEC*>(&outside);
        EXPECT_FALSE(cpgfpECTest::createGFpEC(ec, outside));
        EXPECT_EQ(reinterpret_cast<_cpGFpEC*>(&outside), ec) << "untouched";
        EXPECT_TRUE(probe::calls.empty());
    }
    t->endTest();
}

// Failing each library call in turn: the six temporaries freed, the context left as it was when
// its size is not known, else the block in it for deleteGFpEC. A coefficient that cannot be
// made reaches the curve's initialisation as null, which lays out a curve without coefficients:
// the maker goes on, the failure line having ended the test's result as a failure.
TEST_F(GFpEC, CurveMakerFailingEachCall)
{
    ConsoleCapture console((OutputLevel)MSG_ERROR);
    cpgfpECTest* t = registered("qelsGFpECTstPoint");
    t->beginTest();
    const size_t shared = liveBlocks().size();
    int place = 0;
    _cpGFpEC* const sentinel = reinterpret_cast<_cpGFpEC*>(&place);
    for (int step = 0;; ++step) {
        probe::reset();
        probe::failAt = step;
        _cpGFpEC* ec = sentinel;
        const bool ok = cpgfpECTest::createGFpEC(ec, fixECPNYSA2q2);
        const bool failed = step < (int)probe::calls.size();
        const std::string call = failed ? probe::calls[(size_t)step] : "";
        SCOPED_TRACE("failing " + call);
        EXPECT_TRUE(ok || failed);
        const bool refused = call == "qelsGFpECGetSize" || call == "qelsGFpECInit" || call == "qelsGFpECSetSubgroup";
        EXPECT_FALSE(ok && refused);
        EXPECT_EQ(failed ? TB_RES_FUNCFAIL : TB_RES_UNDEFINED, tbTest::m_currentResult);
        tbTest::m_currentResult = TB_RES_UNDEFINED;
        if (call == "qelsGFpECGetSize") {
            EXPECT_EQ(sentinel, ec);
        } else {
            EXPECT_EQ(shared + 1, liveBlocks().size()) << "the context only";
            cpgfpECTest::deleteGFpEC(ec);
        }
        EXPECT_EQ(shared, liveBlocks().size());
        if (!failed) {
            EXPECT_LE(15, step) << "size, block, four elements, two numbers, init, subgroup";
            break;
        }
    }
    t->endTest();
}

TEST_F(GFpEC, Points)
{
    ConsoleCapture console((OutputLevel)MSG_ERROR);
    cpgfpECTest* t = registered("qelsGFpECTstPoint");
    t->beginTest();
    _cpGFpEC* ec = nullptr;
    ASSERT_TRUE(cpgfpECTest::createGFpEC(ec, fixECP192r1));
    _cpGFpElement* x = newGFelement(nullptr, 0, pfixGFp192r1);
    _cpGFpElement* y = newGFelement(nullptr, 0, pfixGFp192r1);
    _cpGFpECPoint* infinity = nullptr;
    _cpGFpECPoint* affine = nullptr;
    ASSERT_TRUE(cpgfpECTest::createGFpECPoint(ec, infinity, nullptr, nullptr));
    ASSERT_TRUE(cpgfpECTest::createGFpECPoint(ec, affine, x, y));
    EXPECT_FALSE(ecstandin::finite(infinity));
    EXPECT_TRUE(ecstandin::finite(affine));
    for (_cpGFpECPoint** p : {&infinity, &affine}) {
        cpgfpECTest::deleteGFpECPoint(*p);
        EXPECT_EQ(nullptr, *p);
    }
    // A failed size query leaves the point as it was; a failed initialisation leaves the block.
    probe::scripts["qelsGFpECPointGetSize"] = {qelStsContextMatchErr};
    EXPECT_FALSE(cpgfpECTest::createGFpECPoint(ec, affine, x, y));
    EXPECT_EQ(nullptr, affine);
    probe::scripts["qelsGFpECPointInit"] = {qelStsNullPtrErr};
    EXPECT_FALSE(cpgfpECTest::createGFpECPoint(ec, affine, x, y));
    EXPECT_NE(nullptr, affine);
    cpgfpECTest::deleteGFpECPoint(affine);
    deleteGFelement(y);
    deleteGFelement(x);
    cpgfpECTest::deleteGFpEC(ec);
    t->endTest();
    const std::string refused =
        "--QEL FAIL. status = " + std::to_string(qelStsContextMatchErr) + " in qelsGFpECPointGetSize: ";
    EXPECT_EQ(1, count(console.text(), refused)) << console.text();
}

// ---- result rows ----

const auto line = benchTableLine;

// Fourteen rows per test, one per curve in type order; the multiplication adds the bits of
// r - 1, the subgroup test those of r.
TEST_F(GFpEC, Rows)
{
    for (const char* function : kFunctions) {
        SCOPED_TRACE(function);
        probe::reset();
        const std::string f = function;
        std::string expected = line(f, {"fix_ec_over_prime_name"}, "parmNames,-,-,-,-");
        for (int i = 0; i < fixECoPrimeCount; ++i) {
            std::vector<std::string> cells = {kNames[i]};
            if (f == "qelsGFpECMulPoint" || f == "qelsGFpECTstPointInSubgroup")
                cells.push_back(std::to_string(kOrderBits[i]));
            expected += line(f, cells, "nLps=10,1000, ,1,-");
        }
        std::string console, rows;
        EXPECT_EQ(TB_RES_OK, run(function, kSource, (OutputLevel)MSG_ERROR, &console, &rows));
        EXPECT_EQ(expected, rows);
        EXPECT_EQ("", console);
    }
}

// ---- operands ----

int blockSize(const void* p)
{
    for (const LiveBlock& b : liveBlocks())
        if (b.p == p)
            return b.size;
    return -1;
}

// P and Q: two random points of the curve from the field tests' generator, each added to R at
// infinity; the scratch block sized for one scalar; E = r - 1 with the order's room. Each
// measured call gets the file's operands in the library's argument order.
TEST_F(GFpEC, MeasuredOperands)
{
    for (int curve : {1, 4, 13}) {
        for (const char* function : kFunctions) {
            SCOPED_TRACE(std::string(kNames[curve]) + " " + function);
            probe::reset();
            ecstandin::scratchSize = 320;
            cpgfpECTest* t = prepared(function, curve);
            ASSERT_TRUE(t->initData());
            const std::vector<probe::Operands> random = ecstandin::callsOf("qelsGFpECSetPointRandom");
            const std::vector<probe::Operands> adds = ecstandin::callsOf("qelsGFpECAddPoint");
            const std::vector<probe::Operands> inits = ecstandin::callsOf("qelsGFpECPointInit");
            const std::vector<probe::Operands> scratch = ecstandin::callsOf("qelsGFpECScratchBufferSize");
            ASSERT_EQ(2u, random.size());
            ASSERT_EQ(2u, adds.size());
            ASSERT_EQ(3u, inits.size());
            ASSERT_EQ(1u, scratch.size());
            const void* ec = inits[0].p[3];
            const void* r = inits[0].p[2];
            const void* p = inits[1].p[2];
            const void* q = inits[2].p[2];
            const void* buffer = random[0].p[4];
            for (const probe::Operands& init : inits)
                EXPECT_EQ(nullptr, init.p[0]) << "every point starts at infinity";
            EXPECT_EQ(1, (int)(intptr_t)scratch[0].p[0]);
            EXPECT_EQ(320, blockSize(buffer));
            for (int i = 0; i < 2; ++i) {
                const void* point = i == 0 ? p : q;
                EXPECT_EQ(point, random[i].p[0]);
                EXPECT_EQ((const void*)qelsPRNGen, random[i].p[2]);
                EXPECT_EQ((const void*)tb_gfpPRNGState, random[i].p[3]);
                EXPECT_EQ(buffer, random[i].p[4]);
                EXPECT_EQ((std::vector<const void*>{point, r, point, ec}),
                          (std::vector<const void*>{adds[i].p[0], adds[i].p[1], adds[i].p[2], adds[i].p[3]}));
            }
            EXPECT_FALSE(ecstandin::finite((const _cpGFpECPoint*)r));
            ASSERT_EQ(qelStsNoErr, t->m_funcCall());
            const ecstandin::Call& call = ecstandin::calls.back();
            EXPECT_EQ(function, call.name);
            const std::string f = function;
            std::vector<const void*> expected;
            if (f == "qelsGFpECTstPoint" || f == "qelsGFpECTstPointInSubgroup") {
                expected = {p, call.args.p[1], ec};
                if (f == "qelsGFpECTstPointInSubgroup")
                    expected.push_back(buffer);
            } else if (f == "qelsGFpECCpyPoint" || f == "qelsGFpECNegPoint") {
                expected = {p, r, ec};
            } else if (f == "qelsGFpECCmpPoint") {
                expected = {p, q, call.args.p[2], ec};
            } else if (f == "qelsGFpECAddPoint") {
                expected = {p, q, r, ec};
            } else {
                const EC_Fq_Params& params = EC_Fq_DataBase[curve];
                std::vector<uint32_t> rMinus1 = trimmed(words(params.r, params.rLen));
                rMinus1[0] -= 1;  // every order is odd
                const _cpBigNum* e = (const _cpBigNum*)call.args.p[1];
                EXPECT_EQ(rMinus1, standin::numberWords(e));
                int room = 0;
                EXPECT_EQ(qelStsNoErr, qelsGetSize_BN(e, &room));
                EXPECT_EQ(params.rLen, room);
                expected = {p, e, r, ec, buffer};
            }
            EXPECT_EQ(expected, std::vector<const void*>(call.args.p, call.args.p + expected.size()));
            t->flushData();
            t->endTest();
        }
    }
}

// A set-up that fails at any of its library calls ends the test's result as a failure (and
// returns false, but for a curve coefficient that could not be made), and its flushData leaves
// nothing but the shared objects and the fields behind.
TEST_F(GFpEC, FailedSetUpLeavesNoBlock)
{
    ConsoleCapture console((OutputLevel)MSG_ERROR);
    for (int curve : {0, 13}) {
        SCOPED_TRACE(kNames[curve]);
        cpgfpECTest* t = prepared("qelsGFpECMulPoint", curve);
        const size_t shared = liveBlocks().size();
        const int calls = failEachCall(t, [&](bool ok, const std::string& failed) {
            EXPECT_EQ(shared, liveBlocks().size()) << "failing " << failed;
            EXPECT_TRUE(ok || !failed.empty());
            EXPECT_EQ(failed.empty() ? TB_RES_UNDEFINED : TB_RES_FUNCFAIL, tbTest::m_currentResult)
                << "failing " << failed;
            EXPECT_FALSE(ok && !failed.empty() && failed.find("qelsGFpElement") != 0)
                << "only a coefficient goes on, failing " << failed;
            tbTest::m_currentResult = TB_RES_UNDEFINED;
        });
        EXPECT_LE(28, calls);
        t->endTest();
    }
}

// A scratch block that cannot be had ends the set-up without a library failure line.
TEST_F(GFpEC, NoScratchBlockNoRow)
{
    ecstandin::scratchSize = -1;
    ConsoleCapture console((OutputLevel)MSG_ERROR);
    cpgfpECTest* t = prepared("qelsGFpECMulPoint", 8);
    EXPECT_FALSE(t->initData());
    t->flushData();
    t->endTest();
    EXPECT_EQ(0, count(console.text(), "--QEL FAIL")) << console.text();
    EXPECT_TRUE(ecstandin::callsOf("qelsGFpECSetPointRandom").empty());
}

}  // namespace
