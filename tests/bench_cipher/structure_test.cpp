// The cipher benchmarks as the program registers them: their order and tags, and the rows
// their built-in values give, in odometer order, with units and divisors.
#include <gtest/gtest.h>

#include <limits.h>

#include <string>
#include <vector>

#include "foundation/tb_cstream.h"
#include "layer/lxcp.h"
#include "session/tb_registry.h"
#include "session/tb_test_list.h"
#include "suites/cipher_mode_bench.h"

namespace {

// A family of tests of one source: its functions in registration order, its tag, and the
// values of its parameters after "in-place" ("" stands for an unnamed placeholder's cell).
struct Family {
    const char* tag;
    std::vector<std::string> funcs;
    bool inplace;
    std::vector<int> lengths;
    std::vector<std::string> third;
    bool modeParm;  // a fourth parameter by mode (fourthFor)
    const char* unit;
};

const std::vector<int> aesLengths = {32, 64, 96, 128, 160, 192, 224, 256, 512, 1024, 2048, 3072, 4096, 8192, 16384, 32768};
const std::vector<int> tdesLengths = {8, 16, 24, 32, 40, 48, 56, 64, 128, 256, 512, 1024, 2048, 3072, 4096, 8192, 16384, 32768};

std::vector<std::string> modeFuncs(const char* prefix, const std::vector<const char*>& modes)
{
    std::vector<std::string> out;
    for (const char* m : modes)
        for (const char* dir : {"Encrypt", "Decrypt"})
            out.push_back(std::string(prefix) + dir + m);
    return out;
}

// The values of the fourth parameter of `func`; none for a test with three parameters.
std::vector<std::string> fourthFor(const std::string& func, bool tdes)
{
    if (func.find("CFB") != std::string::npos || func.find("OFB") != std::string::npos)
        return tdes ? std::vector<std::string>{"4"} : std::vector<std::string>{"1", "8", "16"};
    if (func.find("CTR") != std::string::npos)
        return {tdes ? "64" : "128"};
    if (tdes)
        return {};
    return {"-"};
}

std::vector<tbTest*> testsTagged(const char* tag)
{
    std::vector<tbTest*> out;
    for (tbTestList::iterator it = pTestList->begin(); it != pTestList->end(); ++it)
        if ((*it)->info().name == tbString(tag))
            out.push_back(*it);
    return out;
}

// The function and parameter cells of the current combination, "-" for an empty one.
std::string rowCells(tbTest* test)
{
    g_cstrm.setCurColm(0);
    for (int i = 0; i < tbCStream::MAX_COLMS; ++i)
        g_cstrm.m_colms[i] = "";
    test->funcToCstrm();
    test->parmsToCstrm();
    std::string row;
    for (int i = 0; i < 7; ++i) {
        const std::string cell = g_cstrm.m_colms[i].c_str();
        row += (i ? "," : "") + (cell.empty() ? std::string("-") : cell);
    }
    return row;
}

// Every combination of the built-in values, as the session steps through them; the divisor
// of the first one.
std::vector<std::string> builtInRows(tbTest* test, double* firstDivisor)
{
    std::vector<std::string> rows;
    test->beginTest();
    EXPECT_TRUE(test->canStart());
    while (test->canContinue()) {
        if (rows.empty())
            *firstDivisor = test->getDivisor();
        test->m_firstStep = false;
        rows.push_back(rowCells(test));
    }
    return rows;
}

TEST(CipherBenchStructure, RegisteredInOrderWithBuiltInRows)
{
    const std::vector<Family> families = {
        {"TimAES", modeFuncs("qelsAES", {"ECB", "CBC", "CFB", "OFB", "CTR"}), true, aesLengths, {"128", "192", "256"},
         true, "e"},
        {"TimAES_INIT", {"qelsAESInit"}, false, {128, 192, 256}, {"-"}, false, " "},
        {"TimcpSMS4", modeFuncs("qelsSMS4", {"ECB", "CBC", "CFB", "OFB", "CTR"}), true, aesLengths, {"128"}, true, "e"},
        {"TimTDESMsg", modeFuncs("qelsTDES", {"ECB", "CBC", "CFB", "CTR", "OFB"}), true, tdesLengths, {"-"}, true, "e"},
        {"TimARCFourMsg", {"qelsARCFourEncrypt", "qelsARCFourDecrypt"}, false,
         {32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384}, {"-"}, false, "e"},
    };
    ASSERT_NE(nullptr, pTestList);
    for (const Family& f : families) {
        SCOPED_TRACE(f.tag);
        const bool tdes = f.tag == std::string("TimTDESMsg");
        const std::vector<tbTest*> tests = testsTagged(f.tag);
        ASSERT_EQ(f.funcs.size(), tests.size());
        for (size_t i = 0; i < tests.size(); ++i) {
            tbTest* test = tests[i];
            SCOPED_TRACE(f.funcs[i]);
            EXPECT_EQ(tbString(f.funcs[i].c_str()), test->funcName());
            EXPECT_EQ(tbString("LX_REG"), test->info().macro);
            EXPECT_EQ(tbString(f.unit), test->getUnit());

            std::vector<std::string> want;
            const std::vector<std::string> fourth = f.modeParm ? fourthFor(f.funcs[i], tdes) : std::vector<std::string>{};
            for (const char* mark : f.inplace ? std::vector<const char*>{"-", "I"} : std::vector<const char*>{"-"})
                for (int len : f.lengths)
                    for (const std::string& third : f.third)
                        for (const std::string& last : fourth.empty() ? std::vector<std::string>{"-"} : fourth)
                            want.push_back(f.funcs[i] + ",8u," + mark + "," + std::to_string(len) + "," + third + "," +
                                           last + ",-");
            double divisor = 0;
            EXPECT_EQ(want, builtInRows(test, &divisor));
            EXPECT_EQ(f.unit == std::string("e") ? f.lengths[0] : 1.0, divisor);
            test->beginTest();
        }
    }
}

// Lengths brought up to whole 16-byte blocks, without leaving the int range.
TEST(CipherBenchStructure, LengthRounding)
{
    const struct {
        int in, out;
    } cases[] = {{100, 112}, {33, 48}, {16, 16}, {32768, 32768}, {0, 0},   {-1, 16}, {-17, 0},
                 {2147483632, 2147483632}, {2147483633, 2147483632}, {INT_MAX, 2147483632}};
    tbIterator<int> len;
    len.init("length");
    for (const auto& c : cases)
        len.add(c.in);
    CipherModeBench b{};
    b.blockBits = 128;
    b.msgLen = &len;
    cipherModeRoundLengths(b);
    tbList<int>::iterator it = len.begin();
    for (const auto& c : cases) {
        EXPECT_EQ(c.out, *it) << c.in;
        ++it;
    }
}

}  // namespace
