// The ECDSA, Nyberg-Rueppel and SM2 benchmarks against the stand-in: their rows (the two passes
// of TimcpECCSign), the keys, digest and table they prepare, the one signature of a Verify
// test, and set-ups failing at any call.
#include "fixture.h"
#include "key_suites.h"

namespace {

const auto line = benchTableLine;

class Signs : public EccTest {
protected:
    // The test of `function` from `source` started and stepped to its combination `index`.
    static lxcpTest* started(const std::string& function, const std::string& source, int index = 0)
    {
        return BenchSuiteTest::prepared(function + " " + source, index);
    }
};

const char* const kSignZu = "p_cpecc_sign_zu.cpp";
const char* const kSignPrecom = "p_cpecc_sign_precom.cpp";
const char* const kSM2Zu = "p_cpecc_signsm2_zu.cpp";
const char* const kSM2Precom = "p_cpecc_signsm2_precom.cpp";
const char* const kFunctions[] = {"qelsECCPSignDSA", "qelsECCPSignNR", "qelsECCPVerifyDSA", "qelsECCPVerifyNR"};

cpECCSignStatics& signs(const std::string& source)
{
    return view<cpECCSignStatics>(source);
}

cpECCSM2Statics& sm2(const std::string& source)
{
    return view<cpECCSM2Statics>(source);
}

TEST_F(Signs, ResultRows)
{
    const std::vector<int> all = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    for (const char* function : kFunctions) {
        for (const char* source : {kSignZu, kSignPrecom}) {
            SCOPED_TRACE(std::string(function) + " " + source);
            const bool precom = source == kSignPrecom;
            std::string expected = line(function, precom ? std::vector<std::string>{"ECCType"}
                                                         : std::vector<std::string>{"ECCType", "feBitSize"},
                                        kNames);
            for (int i : precom ? kPrecomputed : all)
                expected += line(function,
                                 {std::to_string(kCurveBits[(size_t)i]), "bit", kCurves[(size_t)i],
                                  precom ? "tbl:on" : "tbl:off"},
                                 kMeasured);
            if (!precom)
                for (int bits : kSizes)
                    expected += line(function, {std::to_string(bits), "bit"}, kMeasured);
            std::string table, console;
            EXPECT_EQ(TB_RES_OK, run(function, source, &table, &console));
            EXPECT_EQ(expected, table);
            EXPECT_EQ(0, count(console, "FAIL"));
        }
    }
    for (const char* function : {"qelsECCPSignSM2", "qelsECCPVerifySM2"}) {
        for (const char* source : {kSM2Zu, kSM2Precom}) {
            SCOPED_TRACE(std::string(function) + " " + source);
            const std::string row = std::string(function) + ",8u,-,256,bit,SM2," +
                                    (source == kSM2Zu ? "tbl:off" : "tbl:on") + ",-,-," + kMeasured + "\n";
            std::string table, console;
            EXPECT_EQ(TB_RES_OK, run(function, source, &table, &console));
            EXPECT_EQ(std::string(function) + ",8u,-,-,-,-,-,-,-," + kNames + "\n" + row, table);
            EXPECT_EQ(0, count(console, "FAIL"));
        }
    }
}

// A failing status while one curve of the first pass is prepared ends the test: no further
// curve and no size row.
TEST_F(Signs, FailureInFirstPassEndsTest)
{
    probe::scripts["qelsECCPSetStd"] = {qelStsNoErr, qelStsNoErr, qelStsErr};
    std::string table, console;
    EXPECT_EQ(TB_RES_FUNCFAIL, run("qelsECCPSignDSA", kSignZu, &table, &console));
    EXPECT_EQ(line("qelsECCPSignDSA", {"ECCType", "feBitSize"}, kNames) +
                  line("qelsECCPSignDSA", {"112", "bit", "ECCP112r1", "tbl:off"}, kMeasured) +
                  line("qelsECCPSignDSA", {"112", "bit", "ECCP112r2", "tbl:off"}, kMeasured),
              table);
    EXPECT_EQ(1, count(console, "--QEL FAIL. status = -2 in qelsECCPSetStd: "));
}

// The switch to the sizes starts on the first size, whether or not "feBitSize" was stepped
// before; the sizes come through the arbitrary-parameter path.
TEST_F(Signs, SizePassStartsOnFirstSize)
{
    cpECCSignStatics& s = signs(kSignZu);
    lxcpTest* t = started("qelsECCPSignNR", kSignZu);
    s.bitSize.nextValue();
    s.bitSize.nextValue();  // stepped: 128
    for (int i = 1; i < 12; ++i)
        ASSERT_TRUE(t->canContinue());
    EXPECT_EQ(TPM_BN_P256, s.flag.value());
    ASSERT_TRUE(t->canContinue());
    EXPECT_EQ(SM2, s.flag.value());
    ASSERT_TRUE(t->canContinue());
    EXPECT_EQ(112, s.bitSize.value());
    ASSERT_EQ(1, t->parms().size());
    EXPECT_EQ((tbParameter*)&s.bitSize, *t->parms().begin());
    ASSERT_TRUE(t->initData());
    EXPECT_EQ(1, standin::curve(s.pECC).arbitrary);
    EXPECT_EQ(112, s.feBitSize);
    t->flushData();
    for (int i = 1; i < 8; ++i)
        ASSERT_TRUE(t->canContinue());
    EXPECT_EQ(521, s.bitSize.value());
    EXPECT_FALSE(t->canContinue());
}

// What the signature tests prepare on every curve of both passes and lists: the ephemeral pair
// and the regular private key stored in the context, the digest one word shorter than a field
// element, the precomputed variant's own table; a signing test signs nothing in initData and
// writes the same signature at every call; a Verify test signs once with its family's signing
// function, stores the regular public key and finds the signature valid at every call.
TEST_F(Signs, PreparedSignatures)
{
    for (const char* source : {kSignZu, kSignPrecom}) {
        const bool precom = source == kSignPrecom;
        cpECCSignStatics& s = signs(source);
        for (const char* function : kFunctions) {
            const std::string name = function;
            const bool verify = name.find("Verify") != std::string::npos;
            const std::string signer = verify ? "qelsECCPSign" + name.substr(14) : "";
            lxcpTest* t = started(function, source);
            for (int step = 0;; ++step) {
                SCOPED_TRACE(name + " " + source + " " + std::to_string(step));
                probe::reset();
                ASSERT_TRUE(t->initData());
                const standin::Curve& c = standin::curve(s.pECC);
                EXPECT_EQ(precom ? c.type : 0, c.table);
                EXPECT_EQ((size_t)(s.feBitSize + 31) / 32 - 1, standin::words(s.pMsgDigest).size());
                EXPECT_EQ(standin::to64(s.pEphPrivate), c.ephPrivate);
                EXPECT_EQ(standin::point(s.pEphPublic).multiple, c.ephPublic);
                EXPECT_EQ(standin::to64(s.pDevPrivate), c.regPrivate);
                EXPECT_EQ(verify ? standin::point(s.pDevPublic).multiple : 0, c.regPublic);
                EXPECT_EQ(verify ? 1 : 0, probe::count("qelsECCPSignDSA") + probe::count("qelsECCPSignNR"));
                EXPECT_EQ(verify ? 1 : 0, probe::count(signer));
                std::vector<uint32_t> signature[2];
                for (int call = 0; call < 2; ++call) {
                    s.verifyResult = qelECCResult_InvalidSignature;
                    EXPECT_EQ(qelStsNoErr, t->m_funcCall());
                    if (verify) {
                        EXPECT_EQ(qelECCResult_Valid, s.verifyResult);
                    }
                    signature[call] = standin::words(s.pSignC);
                    const std::vector<uint32_t> d = standin::words(s.pSignD);
                    signature[call].insert(signature[call].end(), d.begin(), d.end());
                }
                EXPECT_EQ(signature[0], signature[1]) << "the same signature at every call";
                t->flushData();
                if (!t->canContinue())
                    break;
            }
        }
    }
}

// A Verify name whose derived signing name is neither DSA's nor NR's (nor SM2's) fails
// initData after making all its data, without signing; flushData leaves nothing.
TEST_F(Signs, UnknownSigningName)
{
    {
        cpECCSignTest t(nullptr, nullptr, nullptr, nullptr, "qelsECCPVerifyXYZ", kSignPrecom,
                        "TimcpECCSignPrecom//LX_REG", signs(kSignPrecom), true);
        t.beginTest();
        ASSERT_TRUE(t.canStart());
        EXPECT_EQ(tbString("qelsECCPSignXYZ"), t.signName);
        t.m_firstStep = true;
        ASSERT_TRUE(t.canContinue());
        probe::reset();
        EXPECT_FALSE(t.initData());
        EXPECT_EQ(0, probe::count("qelsECCPSignDSA") + probe::count("qelsECCPSignNR"));
        EXPECT_NE(nullptr, signs(kSignPrecom).pMsgDigest) << "all data made";
        t.flushData();
        EXPECT_EQ(nullptr, signs(kSignPrecom).pMsgDigest);
    }
    {
        cpECCSM2Test t(nullptr, nullptr, nullptr, nullptr, "qelsECCPVerifySM3", kSM2Zu, "TimcpECCSM2//LX_REG",
                       sm2(kSM2Zu), false);
        t.beginTest();
        ASSERT_TRUE(t.canStart());
        EXPECT_EQ(tbString("qelsECCPSignSM3"), t.signName);
        probe::reset();
        EXPECT_FALSE(t.initData());
        EXPECT_EQ(0, probe::count("qelsECCPSignSM2"));
        EXPECT_NE(nullptr, sm2(kSM2Zu).pMsgDigest) << "all data made";
        t.flushData();
    }
}

// The SM2 tests: the same two key pairs from every pass (the generator is made anew and never
// seeded), a 39-word digest, the precomputed table bound in the precomputed variant; the Verify
// test signs once and finds the signature valid, the signing test signs only when timed.
TEST_F(Signs, PreparedSM2)
{
    for (const char* source : {kSM2Zu, kSM2Precom}) {
        cpECCSM2Statics& s = sm2(source);
        for (const char* function : {"qelsECCPSignSM2", "qelsECCPVerifySM2"}) {
            SCOPED_TRACE(std::string(function) + " " + source);
            const bool verify = std::string(function).find("Verify") != std::string::npos;
            lxcpTest* t = started(function, source);
            std::vector<uint32_t> keys[2];
            for (int pass = 0; pass < 2; ++pass) {
                probe::reset();
                ASSERT_TRUE(t->initData());
                EXPECT_EQ(std::vector<std::string>({"qelsPRNGGetSize", "qelsPRNGInit", "qelsECCPGetSize"}),
                          std::vector<std::string>(probe::calls.begin(), probe::calls.begin() + 3));
                EXPECT_EQ(source == kSM2Zu ? 0 : SM2, standin::curve(s.pECC).table);
                EXPECT_EQ(SM2, standin::curve(s.pECC).type);
                EXPECT_EQ(39u, standin::words(s.pMsgDigest).size());
                EXPECT_EQ(verify ? 1 : 0, probe::count("qelsECCPSignSM2"));
                if (pass == 0) {
                    keys[0] = standin::words(s.pEphPrivate);
                    keys[1] = standin::words(s.pRegPrivate);
                    EXPECT_NE(keys[0], keys[1]);
                } else {
                    EXPECT_EQ(keys[0], standin::words(s.pEphPrivate));
                    EXPECT_EQ(keys[1], standin::words(s.pRegPrivate));
                }
                s.vfy = qelECCResult_InvalidSignature;
                EXPECT_EQ(qelStsNoErr, t->m_funcCall());
                if (verify) {
                    EXPECT_EQ(qelECCResult_Valid, s.vfy);
                }
                t->flushData();
            }
        }
    }
}

// flushData of the SM2 tests clears every static, so an initData failing early after a good
// pass frees only the blocks it made and leaves another test's block alone; every set-up call
// failing in turn leaves nothing behind.
TEST_F(Signs, SM2FlushClearsStatics)
{
    ConsoleCapture console(MSG_ERROR);
    for (const char* source : {kSM2Zu, kSM2Precom}) {
        SCOPED_TRACE(source);
        probe::reset();
        cpECCSM2Statics& s = sm2(source);
        lxcpTest* t = started("qelsECCPVerifySM2", source);
        auto cleared = [&] {
            return s.PRNG == nullptr && s.pECC == nullptr && s.pRegPublic == nullptr && s.pEphPublic == nullptr &&
                   s.pRegPrivate == nullptr && s.pEphPrivate == nullptr && s.pSignR == nullptr &&
                   s.pSignS == nullptr && s.pMsgDigest == nullptr;
        };
        ASSERT_TRUE(t->initData());
        t->flushData();
        EXPECT_TRUE(cleared());
        void* other = tbMalloc(256, 0, 0, nullptr);  // may take a block the pass freed
        const std::vector<void*> level = blocks();
        probe::reset();
        probe::failAt = 3;  // qelsECCPInit
        EXPECT_FALSE(t->initData());
        t->flushData();
        EXPECT_TRUE(cleared());
        EXPECT_EQ(level, blocks()) << "the other block is still live";
        tbFree(other);

        const std::vector<void*> before = blocks();
        const int calls = failEachCall(t, [&](bool ok, const std::string& failed) {
            SCOPED_TRACE(failed);
            EXPECT_EQ(failed.empty(), ok);
            EXPECT_TRUE(cleared());
            EXPECT_EQ(before, blocks());
        });
        EXPECT_GT(calls, 15);
    }
    for (const char* source : {kSignZu, kSignPrecom}) {
        SCOPED_TRACE(source);
        probe::reset();
        cpECCSignStatics& s = signs(source);
        lxcpTest* t = started("qelsECCPVerifyNR", source, 4);  // ECCP160r1, or ECCP521r1
        const std::vector<void*> before = blocks();
        const int calls = failEachCall(t, [&](bool ok, const std::string& failed) {
            SCOPED_TRACE(failed);
            EXPECT_EQ(failed.empty(), ok);
            EXPECT_TRUE(s.pECC == nullptr && s.pEphPublic == nullptr && s.pDevPublic == nullptr &&
                        s.pEphPrivate == nullptr && s.pDevPrivate == nullptr && s.pSignC == nullptr &&
                        s.pSignD == nullptr && s.pMsgDigest == nullptr);
            EXPECT_EQ(before, blocks());
        });
        EXPECT_GT(calls, 20);
    }
    EXPECT_NE(std::string::npos, console.text().find("in qelsECCPSignSM2: "));
    EXPECT_NE(std::string::npos, console.text().find("in qelsECCPSignNR: "));
    EXPECT_NE(std::string::npos, console.text().find("in qelsECCPBindGxyTblStdSM2: "));
    EXPECT_NE(std::string::npos, console.text().find("in qelsECCPSetKeyPair: "));
}

}  // namespace
