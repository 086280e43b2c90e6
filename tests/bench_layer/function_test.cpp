// The library hooks and the function test: binding, status lines, cells, order, registration
// text and the memory-block listing.
#include <cstring>

#include "foundation/cpu_support.h"
#include "foundation/status_texts.h"
#include "layer_fixture.h"
#include "session/tb_run_settings.h"
#include "session/tb_test_list.h"

namespace {

// ---- binding ----

struct HookTable {
    // The positions matter: the fixture below restores entries 5, 6 and 7 by number, and the
    // binding test lists its expected functions in the same order.
    void* p[10];
    // Takes a snapshot of the ten global hooks as they are now; later changes to the hooks do not
    // alter it.
    static HookTable now()
    {
        return {{(void*)qel_GetCpuFeatures, (void*)qel_GetEnabledCpuFeatures, (void*)qel_Init,
                 (void*)qel_SetCpuFeatures, (void*)qel_GetMaxCacheSizeB, (void*)qel_GetStatusString,
                 (void*)qel_StartCpuClocks, (void*)qel_StopCpuClocks, (void*)qel_SetNumThreads,
                 (void*)qel_GetNumThreads}};
    }
    // Comparing bytes is enough, as the struct is a plain array of pointers without padding.
    bool operator==(const HookTable& o) const { return std::memcmp(p, o.p, sizeof p) == 0; }
};

// A recorded processor: every leaf reads zero except EDX of leaf 0x80000001.
uint32_t s_extEdx = 0;
bool s_hasCpuid = true;
// The callbacks take no test data, so each case steers them through the two static variables. All
// four registers are cleared first, so a leaf that is not recorded reads as zero instead of
// leftover values.
void recordedCpuid(uint32_t regs[4], uint32_t leaf, uint32_t)
{
    regs[0] = regs[1] = regs[2] = regs[3] = 0;
    if (leaf == 0x80000001u)
        regs[3] = s_extEdx;
}
uint64_t recordedXgetbv() { return 0; }
int recordedHasCpuid() { return s_hasCpuid; }
const qelCpuAccess kRecorded = {recordedCpuid, recordedXgetbv, recordedHasCpuid};

class Binding : public testing::Test {
protected:
    void SetUp() override { m_saved = HookTable::now(); }
    // Undoes the binding for the tests that follow. The clock readers and the status text go back
    // last, so that tbUnbindHooks cannot overwrite them; the other seven hooks stay as unbinding
    // leaves them.
    void TearDown() override
    {
        qelSetCpuAccess(nullptr);
        tbUnbindHooks();
        qel_StartCpuClocks = (tbClockReader)m_saved.p[6];
        qel_StopCpuClocks = (tbClockReader)m_saved.p[7];
        qel_GetStatusString = (const char* (*)(QelStatusCode))m_saved.p[5];
    }
    HookTable m_saved;
};

TEST_F(Binding, HookTableAndClockChoice)
{
    // Bit 27 alone decides. The second case sets every other bit and still gets the plain counter;
    // the third sets bit 27 but reports no CPUID, so the bit must not be used.
    struct {
        const char* what;
        uint32_t edx;
        bool hasCpuid;
        tbClockReader start, stop;
    } cases[] = {
        {"RDTSCP reported", 1u << 27, true, qelStartTscp, qelStopTscp},
        {"other bits only", ~(1u << 27), true, qelStartTsc, qelStopTsc},
        {"no CPUID (query fails with 36)", 1u << 27, false, qelStartTsc, qelStopTsc},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        s_extEdx = c.edx;
        s_hasCpuid = c.hasCpuid;
        // The recorded processor has to be in place before the environment is set, because that is
        // when the clock pair is chosen.
        qelSetCpuAccess(&kRecorded);
        // Each case starts unbound, so hooks bound by the previous case cannot make this one pass.
        tbUnbindHooks();
        lxSetQelEnvironment();
        const HookTable bound = HookTable::now();
        const HookTable expected = {{(void*)qelcpGetCpuFeatures, (void*)qelcpGetEnabledCpuFeatures, (void*)qelcpInit,
                                     (void*)qelcpSetCpuFeatures, (void*)qelGetMaxCacheSizeB,
                                     (void*)qelGetStatusString, (void*)c.start, (void*)c.stop,
                                     (void*)qelcpSetNumThreads, (void*)qelcpGetNumThreads}};
        // Compared one by one, although the struct has an equality operator, so that a failure
        // names the hook.
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(expected.p[i], bound.p[i]) << "hook " << i;
        // Setting the environment a second time must leave the same ten hooks.
        lxSetQelEnvironment();
        EXPECT_TRUE(bound == HookTable::now());
    }
}

TEST(Registration, EverySourceRegistersTheSameHooks)
{
    EXPECT_EQ(qelcpGetLibVersion(), lxGetQelVersion_qelcp());
    EXPECT_EQ(lxSetQelEnvironment, qelEnvironment);
    // Fatal, since the list is dereferenced right after it.
    ASSERT_NE(nullptr, qelVersionList);
    // The list keeps one entry for each source that registers, and the loop below requires all of
    // them to be the same function. With fewer than two entries that would prove little.
    EXPECT_GE(qelVersionList->size(), 2);  // this binary has several benchmark sources
    for (tbList<tbVersionHook>::iterator it = qelVersionList->begin(); it != qelVersionList->end(); ++it)
        EXPECT_EQ(lxGetQelVersion_qelcp, *it);
}

// The layer's source registers the hot functions once, in this order.
TEST(Registration, HotFunctions)
{
    ASSERT_NE(nullptr, g_pHotList);
    std::string names;
    // A space follows every name, including the last, which is why the expected text ends in one.
    // Joining the names makes order and duplicates part of the comparison.
    for (tbStringList::iterator it = g_pHotList->begin(); it != g_pHotList->end(); ++it)
        names += std::string(it->c_str()) + " ";
    EXPECT_EQ("qelsDESDecryptCBC qelsDESEncryptCBC qelsDLPSharedSecretDH qelsDLPVerifyDSA qelsECCPSharedSecretDH "
              "qelsECCPVerifyDSA qelsMD5Update qelsRijndael128DecryptCBC qelsRijndael128EncryptCBC qelsAESDecryptCBC "
              "qelsAESEncryptCBC qelsRSA_Decrypt qelsRSA_Encrypt qelsSHA1Update ",
              names);
}

// ---- the function test ----

class NamedTest : public lxcpTest {
public:
    // A flops value that is not above zero, such as the default -1, means that the inherited
    // getFlops answers. The tests need both kinds, because an overridden value changes how the
    // function is classified.
    explicit NamedTest(const char* name, const char* tag = "Tim//LX_REG", double flops = -1.0)
        : lxcpTest(scriptedCall, nullptr, scriptedLoop, scriptedStat, name, __FILE__, tag), m_flops(flops)
    {
    }
    double getFlops() override { return m_flops > 0 ? m_flops : lxcpTest::getFlops(); }
    double m_flops;
};

using FunctionTest = LayerTest;

TEST_F(FunctionTest, CheckStatus)
{
    // The value returned and the value left in the shared result can differ: status 3 with only
    // errors shown returns TB_RES_FUNCWRN but leaves TB_RES_OK. Success leaves the earlier result
    // as it was, and a warning does not replace a failure.
    struct {
        const char* what;
        int status;
        const char* name;
        OutputLevel mask;
        bool errorsOnly;
        tbResult before;
        const char* text;
        tbResult returned, after;
    } cases[] = {
        {"success", 0, "qelsX", MSG_ERROR, false, TB_RES_UNDEFINED, "", TB_RES_OK, TB_RES_UNDEFINED},
        {"error without a name", -8, "", MSG_ERROR, false, TB_RES_UNDEFINED, "--QEL FAIL. status = -8: text -8\n",
         TB_RES_FUNCFAIL, TB_RES_FUNCFAIL},
        {"error with a name", -1005, "qelsAESInit", MSG_ERROR, false, TB_RES_OK,
         "--QEL FAIL. status = -1005 in qelsAESInit: text -1005\n", TB_RES_FUNCFAIL, TB_RES_FUNCFAIL},
        {"warning, errors shown only", 3, "qelsX", MSG_ERROR, false, TB_RES_UNDEFINED, "", TB_RES_FUNCWRN,
         TB_RES_OK},
        {"warning, warnings shown", 3, "qelsX", MSG_ERROR | MSG_WARNING, false, TB_RES_UNDEFINED,
         "--QEL NOTE. status = 3 in qelsX: text 3\n", TB_RES_FUNCWRN, TB_RES_FUNCWRN},
        {"warning never lowers the result", 3, "qelsX", MSG_ERROR | MSG_WARNING, false, TB_RES_FUNCFAIL,
         "--QEL NOTE. status = 3 in qelsX: text 3\n", TB_RES_FUNCWRN, TB_RES_FUNCFAIL},
        {"warning while checking errors only", 3, "qelsX", MSG_ERROR | MSG_WARNING, true, TB_RES_UNDEFINED, "",
         TB_RES_OK, TB_RES_UNDEFINED},
        {"error while checking errors only", -8, "qelsX", MSG_ERROR, true, TB_RES_UNDEFINED,
         "--QEL FAIL. status = -8 in qelsX: text -8\n", TB_RES_FUNCFAIL, TB_RES_FUNCFAIL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The result and the errors-only flag are static and outlive a call, so every case sets
        // both before it checks a status.
        tbTest::m_currentResult = c.before;
        lxTest::m_checkErrorsOnly = c.errorsOnly;
        ConsoleCapture console(c.mask);
        EXPECT_EQ(c.returned, lxTest::checkStatus(c.status, c.name));
        EXPECT_EQ(c.text, console.text());
        EXPECT_EQ(c.after, tbTest::m_currentResult);
    }
    // Put back by hand, as a flag left set would suppress warnings in later tests.
    lxTest::m_checkErrorsOnly = false;
    NamedTest test("qelsSHA1Update");
    ConsoleCapture console(MSG_ERROR);
    // Called without a name, the check uses the function name of the test itself.
    EXPECT_EQ(TB_RES_FUNCFAIL, test.checkStatus(-8));
    EXPECT_EQ("--QEL FAIL. status = -8 in qelsSHA1Update: text -8\n", console.text());
}

TEST_F(FunctionTest, FunctionCells)
{
    // The name is split at its underscores only where a data type follows: "qelsAdd_16s_C1R" fills
    // three cells, but "qelsRSA_Encrypt" stays whole. The default type "8u", or one passed in,
    // fills the second cell when the name has none.
    struct {
        const char* name;
        bool base;  // lxTest's cells, else lxcpTest's with the default type
        const char* type;
        std::vector<std::string> cells;
    } cases[] = {
        {"qelsAdd_16s32f_C3P3R", true, nullptr, {"qelsAdd", "16s32f", "C3P3R"}},
        {"qelsAESEncryptECB", true, nullptr, {"qelsAESEncryptECB", "", ""}},
        {"qelsAESEncryptECB", false, nullptr, {"qelsAESEncryptECB", "8u", ""}},
        {"qelsAdd_16s_C1R", false, nullptr, {"qelsAdd", "16s", "C1R"}},
        {"qelsRSA_Encrypt", false, "bit", {"qelsRSA_Encrypt", "bit", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The column is shared by all cases; without this reset the next case would start at
        // column 3.
        g_cstrm.setCurColm(0);
        NamedTest test(c.name);
        // The qualified call bypasses the override in lxcpTest, which would put "8u" into an empty
        // type cell.
        if (c.base)
            test.lxTest::funcToCstrm();
        else if (c.type)
            test.funcToCstrmWithType(c.type);
        else
            test.funcToCstrm();
        // The three columns are used up even when the last cells are empty, so that the columns
        // after them stay aligned.
        EXPECT_EQ(3, g_cstrm.getCurColm());
        EXPECT_EQ(c.cells, cells(3));
    }
}

TEST_F(FunctionTest, FloatFunctionsAndRegistrationText)
{
    // Both conditions are needed: a floating-point type in the name and a flops value of the
    // test's own. Here the type fits but the value is inherited; in the last line the value is
    // given but the type is 16s.
    EXPECT_FALSE(NamedTest("qelsAdd_32f").isFloatFunction());  // inherited getFlops
    EXPECT_TRUE(NamedTest("qelsAdd_32f", "T", 2.0).isFloatFunction());
    EXPECT_TRUE(NamedTest("qelsAdd_64fc", "T", 2.0).isFloatFunction());
    EXPECT_FALSE(NamedTest("qelsAdd_16s", "T", 2.0).isFloatFunction());

    NamedTest plain("qelsX", "Tim//LX_REG");
    EXPECT_EQ(std::string(plain.tbTest::regInfo().c_str()), plain.regInfo().c_str());
    NamedTest tb("qelsX", "Tim//TB_REG_TB_I");
    std::string expected = tb.tbTest::regInfo().c_str();
    // Only the first "TB_" is exchanged. For the tag TB_REG_TB_I that gives LX_REG_TB_I, with the
    // second one kept.
    expected.replace(expected.find("TB_"), 3, "LX_");
    EXPECT_EQ(expected, tb.regInfo().c_str());
    // Confirms that the exchange above hit the macro name and not some earlier part of the text.
    EXPECT_NE(std::string::npos, expected.find("by LX_REG_TB_I macro"));
}

TEST_F(FunctionTest, SessionSortUsesTheNameOrder)
{
    // The types sort by width, 8u before 16s before 32s. A plain text order would put 8u last,
    // because '8' follows '1' and '3'.
    tbTestList list;
    for (const char* name : {"qelsAdd_32s", "qelsAdd_8u", "qelsAbs_8u", "qelsAdd_16s"})
        list.push_back(new NamedTest(name));
    list.sortFunc();
    std::string order;
    for (tbTestList::iterator it = list.begin(); it != list.end(); ++it) {
        order += std::string((*it)->m_funcName.c_str()) + " ";
        // The list holds plain pointers to tests created above, so each is deleted here after its
        // name has been read.
        delete *it;
    }
    EXPECT_EQ("qelsAbs_8u qelsAdd_8u qelsAdd_16s qelsAdd_32s ", order);
}

// run restarts the test data and re-arms full status checking.
class DataTest : public lxcpTest {
public:
    DataTest() : lxcpTest(scriptedCall, nullptr, scriptedLoop, scriptedStat, "qelsData", __FILE__, "Tim//LX_REG")
    {
        m_tool.setMethodLoop(1);
    }
    // Notes which checking mode is active during the set-up and draws eight random bytes. They are
    // copied out because flushData deletes the vector before the test can look at it.
    bool initData() override
    {
        m_checkedErrorsOnly = m_checkErrorsOnly;
        m_vector.createVector(8, 0);
        m_vector.setRandom();
        m_bytes.assign(m_vector.m_p8u, m_vector.m_p8u + 8);
        return true;
    }
    void flushData() override { m_vector.deleteVector(); }
    lxVector m_vector{lx8u};
    std::vector<unsigned char> m_bytes;
    // Starts as true, so the expectation of false can hold only if initData ran and found the flag
    // cleared.
    bool m_checkedErrorsOnly = true;
};

TEST_F(FunctionTest, RunRestartsTheTestData)
{
    g_tool.setMethodLoop(1);
    DataTest test;
    // Set on purpose before the run, which has to clear it again before the data is set up.
    lxTest::m_checkErrorsOnly = true;
    ConsoleCapture console(MSG_ERROR);
    test.run();
    EXPECT_FALSE(test.m_checkedErrorsOnly);
    const std::vector<unsigned char> first = test.m_bytes;
    // Moves the seed away between the runs. If run did not restart the sequence, the second set of
    // bytes would come from this seed and differ from the first.
    lxVector::m_seed = 12345;
    test.run();
    EXPECT_EQ(first, test.m_bytes);
    // The loop count was set on the shared tool, so automatic counting is switched back on for
    // later tests.
    g_tool.setMethodAuto();
}

// ---- memory-block listing ----

// A block owner that is no vector.
class Foreign : public tbObject {
public:
    tbString objectInfo() const override { return tbString("Foreign"); }
};

// Asks for the first block again after each release instead of stepping on from a freed one, until
// none is left. The two static vector counters are cleared as well, so that numbering and shifts
// start afresh.
void freeAllBlocks()
{
    int size;
    tbObject* owner;
    while (void* block = tbMallocFirst(&size, &owner))
        tbFree(block);
    tbTest::m_vectorNum = tbTest::m_vectorShift = 0;
}

class Listing : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        // Runs after the base set-up, so blocks made there or by earlier tests do not show up in
        // the listing.
        freeAllBlocks();
    }
    void TearDown() override
    {
        // The blocks go first, while everything the base fixture set up is still in place.
        freeAllBlocks();
        LayerTest::TearDown();
    }
};

TEST_F(Listing, GoldenText)
{
    NamedTest test("qelsX");
    lxVector vector(lx16s);
    Foreign foreign;
    // The sequence covers 1 to 100 in three steps of (100 - 1) / 3 = 33, which gives the 1, 34 and
    // 67 in the expected text.
    ASSERT_TRUE(vector.createVector(3, SET_SEQUENCE, 1, 100));
    // Four more blocks with different owners: the one allocate assigns, the sub-object marker,
    // none, and an object that is not a vector. The three filled with A0 to A3 give one entry
    // between them, so of five blocks three are listed and numbered without gaps.
    unsigned char* raw = (unsigned char*)tbTest::allocate(4, 0);
    unsigned char* sub = (unsigned char*)tbMalloc(4, 0, 0, MEM_OBJECT_IS_SUBOBJECT);
    unsigned char* anonymous = (unsigned char*)tbMalloc(4, 0, 0, nullptr);
    unsigned char* other = (unsigned char*)tbMalloc(2, 0, 0, &foreign);
    for (int i = 0; i < 4; ++i)
        raw[i] = sub[i] = anonymous[i] = (unsigned char)(0xA0 + i);
    other[0] = 0x12;
    other[1] = 0xEF;

    ConsoleCapture console(tbOutputLevelOfLetter('D'));
    EXPECT_EQ(3, test.printAllMemoryBlocks("before function calls"));
    EXPECT_EQ("======== OBJECTS OUTPUT START === before function calls === OBJECTS OUTPUT START ========\n"
              "======== Object 1: Vector 16s len=3\n"
              "      1     34     67\n"
              "\n"
              "======== Object 2: \n"
              " A0 A1 A2 A3\n"
              "\n"
              "======== Object 3: Foreign\n"
              " 12 EF\n"
              "\n"
              "======== OBJECTS OUTPUT END === before function calls === OBJECTS OUTPUT END ========\n",
              console.text());
}

TEST_F(Listing, OnlyTheDataLevelShowsIt)
{
    NamedTest test("qelsX");
    // A block exists while the loop runs, so a count of 0 there means that nothing was listed, not
    // that there was nothing to list.
    tbTest::allocate(4, 0);
    // Tries one level alone and then six combined, none of them D, to show that no other level
    // brings up the listing.
    for (const char* letters : {"E", "EWPITM"}) {
        OutputLevel mask = 0;
        for (const char* l = letters; *l; ++l)
            mask |= tbOutputLevelOfLetter(*l);
        ConsoleCapture console(mask);
        EXPECT_EQ(0, test.printAllMemoryBlocks("x")) << letters;
        EXPECT_EQ("", console.text()) << letters;
    }
    // With the data level shown but no block left, the start and end lines still appear and the
    // count is 0.
    freeAllBlocks();
    ConsoleCapture console(tbOutputLevelOfLetter('D'));
    EXPECT_EQ(0, test.printAllMemoryBlocks("x"));
    EXPECT_EQ("======== OBJECTS OUTPUT START === x === OBJECTS OUTPUT START ========\n"
              "======== OBJECTS OUTPUT END === x === OBJECTS OUTPUT END ========\n",
              console.text());
}

}  // namespace
