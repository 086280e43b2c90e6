// The nine registered tests, their parameters and combinations, and what initData and
// flushData leave behind, also when a combination is refused.
#include <cstdlib>

#include "aead_fixture.h"
#include "bench_foundation/capture.h"
#include "session/tb_registry.h"
#include "session/tb_test_list.h"

namespace {

std::string text(const tbString& s)
{
    return s.c_str();
}

using Registration = AeadBenchTest;

// In registration order, which is the order of the sources in the build and of the
// functions within each source.
TEST_F(Registration, NineTestsWithTheirTags)
{
    const char* expected[][3] = {
        {"wrap_qelsAES_CCMEncrypt", "TimAES_CCM", "p_cpaes_ccm_zu.cpp"},
        {"wrap_qelsAES_CCMDecrypt", "TimAES_CCM", "p_cpaes_ccm_zu.cpp"},
        {"wrap_AES_GCM_enc_auth", "TimAES_GCM", "p_cpaes_gcm_zu.cpp"},
        {"wrap_AES_GCM_dec_verify", "TimAES_GCM", "p_cpaes_gcm_zu.cpp"},
        {"qelsAES_CMACUpdate", "TimAES_CMAC", "p_cpaes_cmac_zu.cpp"},
        {"qelsAES_XTSEncrypt", "TimAES_XTS_ctx", "p_cpaes_xts_ctx_vu.cpp"},
        {"qelsAES_XTSDecrypt", "TimAES_XTS_ctx", "p_cpaes_xts_ctx_vu.cpp"},
        {"qelsAESEncryptXTS_Direct", "TimAES_XTS_Direct", "p_cpaes_xts_dir_vu.cpp"},
        {"qelsAESDecryptXTS_Direct", "TimAES_XTS_Direct", "p_cpaes_xts_dir_vu.cpp"},
    };
    ASSERT_NE(nullptr, pTestList);
    std::vector<tbTest*> tests;
    for (tbTestList::iterator it = pTestList->begin(); it != pTestList->end(); ++it)
        tests.push_back(*it);
    ASSERT_EQ(9u, tests.size());
    for (size_t i = 0; i < tests.size(); ++i) {
        SCOPED_TRACE(expected[i][0]);
        EXPECT_EQ(expected[i][0], text(tests[i]->funcName()));
        EXPECT_EQ(expected[i][1], text(tests[i]->info().name));
        EXPECT_EQ("LX_REG", text(tests[i]->info().macro));
        EXPECT_EQ(expected[i][2], text(tests[i]->srcName()));
        EXPECT_EQ(nullptr, tests[i]->m_funcInit);
    }
}

using Combinations = AeadBenchTest;

// Every built-in combination, in odometer order, is prepared, measured once without a failing
// status, and released: nothing of it stays in the live-block registry.
TEST_F(Combinations, BuiltInValues)
{
    struct Case {
        const char* func;
        std::vector<const char*> parms;  // list order
        int count;
        std::string first, second, last;  // values, space-separated
        const char* divisor;              // the parameter the figure is divided by
    };
    const std::vector<const char*> ccm = {"len", "keyLen"}, cmac = {"length", "keyLen", "mdLen"},
                                   xts = {"aesKeyLen", "dataLen"};
    const Case cases[] = {
        {"wrap_qelsAES_CCMEncrypt", ccm, 27, "16 16", "16 24", "4096 32", "len"},
        {"wrap_qelsAES_CCMDecrypt", ccm, 27, "16 16", "16 24", "4096 32", "len"},
        {"wrap_AES_GCM_enc_auth", ccm, 27, "16 16", "16 24", "4096 32", "len"},
        {"wrap_AES_GCM_dec_verify", ccm, 27, "16 16", "16 24", "4096 32", "len"},
        {"qelsAES_CMACUpdate", cmac, 33, "16 16 16", "16 24 16", "32768 32 16", "length"},
        {"qelsAES_XTSEncrypt", xts, 12, "128 512", "128 1024", "256 8192", "dataLen"},
        {"qelsAES_XTSDecrypt", xts, 12, "128 512", "128 1024", "256 8192", "dataLen"},
        {"qelsAESEncryptXTS_Direct", xts, 12, "128 512", "128 1024", "256 8192", "dataLen"},
        {"qelsAESDecryptXTS_Direct", xts, 12, "128 512", "128 1024", "256 8192", "dataLen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.func);
        BenchDrive drive(c.func, {});
        std::vector<std::string> rows;
        while (drive.next()) {
            std::string row;
            for (const char* p : c.parms)
                row += (row.empty() ? "" : " ") + drive.value(p);
            rows.push_back(row);
            SCOPED_TRACE(row);
            ASSERT_TRUE(drive.init());
            EXPECT_EQ(0, drive.call());
            EXPECT_EQ(std::atof(drive.value(c.divisor).c_str()), drive.m_test->getDivisor());
            EXPECT_EQ("e", text(drive.m_test->getUnit()));
            drive.flush();
            LiveBlocks left = liveBlocks();
            EXPECT_TRUE(left.vectors.empty() && left.contexts.empty());
        }
        ASSERT_EQ((size_t)c.count, rows.size());
        EXPECT_EQ(c.first, rows[0]);
        EXPECT_EQ(c.second, rows[1]);
        EXPECT_EQ(c.last, rows.back());
        EXPECT_EQ(TB_RES_UNDEFINED, tbTest::m_currentResult);
    }
}

// User lengths are raised to whole blocks; the largest lengths stay within the int range.
TEST_F(Combinations, MacLengthsRaisedToWholeBlocks)
{
    BenchDrive drive("qelsAES_CMACUpdate", {"length=20; 33; 48; -5; 2147483647", "keyLen=16", "mdLen=16"});
    std::vector<std::string> lengths;
    while (drive.next())
        lengths.push_back(drive.value("length"));
    EXPECT_EQ((std::vector<std::string>{"32", "48", "48", "0", "2147483632"}), lengths);
}

using RefusedSetUp = AeadBenchTest;

// A combination whose set-up fails leaves nothing behind once flushData has run, whichever
// step refused it; library refusals tested raw say nothing, the others say why.
TEST_F(RefusedSetUp, NothingStaysAlive)
{
    struct Case {
        const char* func;
        std::vector<const char*> definitions;
        const char* line;  // what the console shows at the error level
    };
    const char* memoryLine = "-- Memory fail: can't allocate 0 bytes\n";
    const Case cases[] = {
        {"wrap_qelsAES_CCMEncrypt", {"len=0", "keyLen=16"}, memoryLine},
        {"wrap_qelsAES_CCMEncrypt", {"len=64", "keyLen=20"}, ""},
        {"wrap_AES_GCM_enc_auth", {"len=64", "keyLen=20"},
         "--QEL FAIL. status = -15 in qelsAES_GCMInit: qelStsLengthErr: Incorrect value for string length\n"},
        {"qelsAES_CMACUpdate", {"length=64", "keyLen=20", "mdLen=16"}, ""},
        {"qelsAES_XTSEncrypt", {"aesKeyLen=192", "dataLen=512"},
         "--QEL FAIL. status = -15 in qelsAES_XTSInit: qelStsLengthErr: Incorrect value for string length\n"},
        // Bit counts beyond the int range are refused before anything is made.
        {"qelsAES_XTSEncrypt", {"aesKeyLen=128", "dataLen=268435456"}, ""},
        {"qelsAESEncryptXTS_Direct", {"aesKeyLen=128", "dataLen=268435456"}, ""},
        {"qelsAESEncryptXTS_Direct", {"aesKeyLen=1073741824", "dataLen=512"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.func) + " " + c.definitions[0] + " " + c.definitions[1]);
        BenchDrive drive(c.func, c.definitions);
        ASSERT_TRUE(drive.next());
        ConsoleCapture console(MSG_ERROR);
        EXPECT_FALSE(drive.init());
        drive.flush();
        LiveBlocks left = liveBlocks();
        EXPECT_TRUE(left.vectors.empty() && left.contexts.empty());
        EXPECT_EQ(c.line, console.text());
    }
}

}  // namespace
