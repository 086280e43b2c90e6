// In-cache and out-of-cache sizes with an injected cache size: the bands, the power-of-two
// size changes and a test walking both modes.
#include <climits>
#include <string>

#include "engine_fixture.h"
#include "foundation/tb_cstream.h"
#include "foundation/tb_iterator.h"
#include "session/lx_scale_iterator.h"
#include "session/tb_cache_iterator.h"

namespace {

int s_cacheBytes = 0;

int injectedCache(int* size)
{
    *size = s_cacheBytes;
    return s_cacheBytes > 0 ? 0 : -1;
}

class CacheTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_reader = tbCacheIterator::s_cacheSizeReader;
        tbCacheIterator::s_cacheSizeReader = injectedCache;
        s_cacheBytes = 1048576;
    }
    void TearDown() override
    {
        tbCacheIterator::s_cacheSizeReader = m_reader;
        EngineTest::TearDown();
    }

private:
    int (*m_reader)(int*) = nullptr;
};

// A test whose one data block is as large as its size parameter.
class SizedTest : public tbTest {
public:
    SizedTest() : tbTest(fake::call, nullptr, fake::loop, nullptr, "qelsSized", "sized.cpp", "TimSized") {}
    bool canStart() override
    {
        size.init("len");
        size.add(1000);
        regCacheParm(size, nullptr, nullptr);
        return true;
    }
    bool initData() override
    {
        sizes += std::to_string(size.value()) + " ";
        data = allocate(size.value(), 0);
        return data != nullptr;
    }
    void flushData() override
    {
        deallocate(data);
        data = nullptr;
    }
    tbIterator<int> size;
    void* data = nullptr;
    std::string sizes;
};

}  // namespace

TEST_F(CacheTest, Bands)
{
    tbIterator<int> len;
    len.init("len");
    len.add(1);
    tbCacheIteratorInt it(len, nullptr, nullptr);
    ASSERT_TRUE(it.firstValue());
    EXPECT_STREQ(it.getComment().c_str(), "inCache");
    EXPECT_EQ(it.lowSize(), 104857);
    EXPECT_EQ(it.highSize(), 943718);
    it.m_lowFactor = 0.01;
    EXPECT_EQ(it.lowSize(), 10485);
    ASSERT_TRUE(it.nextValue());
    EXPECT_STREQ(it.getComment().c_str(), "outofCache");
    EXPECT_EQ(it.lowSize(), 1101004);
    EXPECT_EQ(it.highSize(), INT_MAX);
    EXPECT_FALSE(it.nextValue());

    // A cache as large as int allows: the bands stay in range.
    s_cacheBytes = INT_MAX;
    EXPECT_EQ(it.cacheSize(), INT_MAX);
    ASSERT_TRUE(it.firstValue());
    ASSERT_TRUE(it.nextValue());
    EXPECT_EQ(it.lowSize(), INT_MAX);
    s_cacheBytes = 0;
    EXPECT_EQ(it.cacheSize(), 0);
}

TEST(TbCacheIterator, SizeSteps)
{
    struct Case {
        int value, current, target;
        bool fast;
        bool ok;
        int result;
    };
    const Case cases[] = {
        {1, 3000, 100000, false, true, 32},
        {5, 600, 1000, false, true, 5},
        {5, 600, 1000, true, true, 10},
        {5, 2000, 1000, true, true, 2},
        {1024, 2000000, 943718, false, true, 256},
        {1, 0, 1000, false, false, 1},  // a current size of 0 never reaches anything
        {1, 0, 1000, true, false, 1},
        {1, 1000, 0, false, false, 1},
        {0, 10, 1000, true, false, 0},
        {INT_MAX / 2 + 1, 10, 1000, true, false, INT_MAX / 2 + 1},  // doubling would overflow
        {1 << 20, 1, INT_MAX, false, false, 1 << 20},
        {1, INT_MAX, 1, false, false, 1},
    };
    for (const Case& c : cases) {
        int v = c.value;
        EXPECT_EQ(tbCacheIteratorInt::updateValue(v, c.current, c.target, c.fast), c.ok)
            << c.value << " " << c.current << " " << c.target << " " << c.fast;
        EXPECT_EQ(v, c.result) << c.value << " " << c.current << " " << c.target;
    }

    QeliSize s{64, 32};
    EXPECT_TRUE(tbCacheIteratorSize::updateValue(s, 10, 20, true));
    EXPECT_EQ(s.width, 64);
    EXPECT_EQ(s.height, 64);
    EXPECT_TRUE(tbCacheIteratorSize::updateValue(s, 20, 10, true));
    EXPECT_EQ(s.width, 64);
    EXPECT_EQ(s.height, 32);
    s = QeliSize{8, 8};
    EXPECT_TRUE(tbCacheIteratorSize::updateValue(s, 3000, 100000, false));  // 2^5 over both sides
    EXPECT_EQ(s.width, 64);
    EXPECT_EQ(s.height, 32);
    EXPECT_FALSE(tbCacheIteratorSize::updateValue(s, 0, 100, false));
    EXPECT_EQ(s.width, 64);
}

TEST_F(CacheTest, ATestWalksBothModes)
{
    tbTool saved = g_tool;
    g_tool.setMethodLoop(10);
    fake::cost = 100;
    tbTest::m_cache = true;
    tbTest::m_numParmsColm = 2;
    tbTest::m_numResultColm = 5;
    ConsoleCapture console(MSG_ERROR);
    CapturedFile table;
    g_cstrm.push_back(&table.out());
    {
        SizedTest test;
        EXPECT_EQ(test.run(), TB_RES_OK);
        // In cache: 1000 is scaled by 2^6 just below the lower bound, then doubled; out of
        // cache: by 2^10, then doubled.
        EXPECT_EQ(test.sizes, "1000 64000 128000 1000 1024000 2048000 ");
        EXPECT_EQ(table.text(),
                  "qelsSized,128000,inCache nLps=10,100, ,0.1,-\n"
                  "qelsSized,2048000,outofCache nLps=10,100, ,0.1,-\n");

        // Without a cache size nothing fits in cache: the test gives up at its first change.
        s_cacheBytes = 0;
        test.sizes = "";
        EXPECT_EQ(test.run(), TB_RES_DATAFAIL);
        EXPECT_EQ(test.sizes, "1000 ");
        EXPECT_NE(console.text().find("-- Fail to allocate inCache data\n"), std::string::npos) << console.text();
        EXPECT_NE(console.text().find("      inCache try: cacheParm=1000 totalSize=1000 > 0\n"), std::string::npos);
    }
    g_cstrm.erase(--g_cstrm.end());
    tbTest::m_cache = false;
    g_tool = saved;
}

TEST(LxScaleIterator, ValuesByFunctionName)
{
    auto values = [](lxScaleIterator& it) {
        std::string s;
        for (bool more = it.firstValue(); more; more = it.nextValue())
            s += std::to_string(it.value()) + " ";
        return s;
    };
    lxScaleIterator it;
    it.init("qelsAdd_32s_Sfs");
    EXPECT_EQ(values(it), "0 1 2 -1 ");
    EXPECT_STREQ(it.name().c_str(), "ScaleFactor");
    it.init("qelsMul_16s_Fix");
    EXPECT_EQ(values(it), "0 1 2 -1 ");
    it.init("qelsAdd_32s_Sfs", 3, 5, 7);
    EXPECT_EQ(values(it), "3 5 7 ");

    // Without a scale factor: one value, no console field, an empty cell in the last column.
    it.init("qelsAdd_BN", 3, 5, 7);
    EXPECT_EQ(values(it), "0 ");
    EXPECT_FALSE(it.m_scaled);
    ConsoleCapture console(MSG_ERROR | MSG_WARNING | MSG_PERF);
    it.toOStream(g_ostrm);
    EXPECT_EQ(console.text(), "");
    tbTest::m_numParmsColm = 9;
    EXPECT_EQ(it.colmIndex(), 8);
    tbCStream cs;
    it.toCStream(cs);
    tbString cell("x");
    cs.getColm(8, cell);
    EXPECT_STREQ(cell.c_str(), "");

    // The descriptor comes from the layer's name parser once it is bound.
    lxScaleIterator::s_descrName = [](const tbString&) { return tbString("32s"); };
    it.init("qelsAdd_32s_Sfs");
    EXPECT_FALSE(it.m_scaled);
    lxScaleIterator::s_descrName = nullptr;
}
