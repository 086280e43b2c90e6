// The layer's parameters: the in-place mark, the samples cells and the address list.
#include "layer_fixture.h"

namespace {

using Parameters = LayerTest;

TEST_F(Parameters, InPlaceMarksTheDescriptorCell)
{
    // The third case already has a descriptor, so the mark is appended to it and "C1R" becomes
    // "C1RI"; the AES name has none, so its empty cell becomes "I".
    struct {
        const char* function;
        bool inplace;
        std::vector<std::string> cells;  // the function cells, then the next parameter's value
    } cases[] = {
        {"qelsAESEncryptCBC", true, {"qelsAESEncryptCBC", "8u", "I", "16"}},
        {"qelsAESEncryptCBC", false, {"qelsAESEncryptCBC", "8u", "", "16"}},
        {"qelsAdd_16s_C1R", true, {"qelsAdd", "16s", "C1RI", "16"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function);
        g_cstrm.setCurColm(0);
        cpInplace_Itr inplace;
        tbIterator<int> length;
        length.init("length");
        length.add(16);
        // The first value is false and the second true, so a single step selects in-place.
        inplace.firstValue();
        if (c.inplace)
            inplace.nextValue();
        length.firstValue();
        ASSERT_EQ(c.inplace, inplace.value());
        lxcpTest test(nullptr, nullptr, scriptedLoop, scriptedStat, c.function, __FILE__, "Tim//LX_REG");
        // The order matters: the mark goes into the descriptor cell, so the function cells must be
        // in the row before the in-place parameter is written.
        test.funcToCstrm();
        inplace.toCStream(g_cstrm);
        length.toCStream(g_cstrm);
        // The count is four with and without the mark, which shows that in a value line the
        // parameter takes no column of its own.
        EXPECT_EQ(4, g_cstrm.getCurColm());
        EXPECT_EQ(c.cells, cells(4));
    }
    // In a name line "in-place" is a cell of its own.
    g_cstrm.setCurColm(0);
    cpInplace_Itr inplace;
    inplace.nameToCStream(g_cstrm);
    EXPECT_EQ(std::vector<std::string>{"in-place"}, cells(g_cstrm.getCurColm()));
}

TEST_F(Parameters, SamplesCells)
{
    // A positive value takes two cells, number and unit; zero and negative values share the single
    // zero text; a parameter without a name takes one empty cell.
    struct {
        const char* name;
        int value;
        std::vector<std::string> cells;
    } cases[] = {
        {"samples", 3, {"3", "samples"}},
        {"samples", 0, {"none"}},
        {"samples", -2, {"none"}},
        {"", 3, {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        g_cstrm.setCurColm(0);
        cpSample_Itr samples;
        samples.init(c.name);
        samples.add(c.value);
        samples.firstValue();
        samples.m_unitText = "samples";
        samples.m_zeroText = "none";
        samples.toCStream(g_cstrm);
        EXPECT_EQ(c.cells, cells(g_cstrm.getCurColm()));
    }
}

TEST(AddressList, AddAndRemove)
{
    // Only the addresses serve as keys, so the variables need no values.
    int a, b, c;
    cpAddressList list;
    EXPECT_EQ(nullptr, list.remove(&a));  // empty
    // A pair with a null on either side is ignored, hence the size of 0.
    list.add(nullptr, &a);
    list.add(&a, nullptr);
    EXPECT_EQ(0, list.size());
    list.add(&a, &c);
    list.add(&b, &c);
    EXPECT_EQ(nullptr, list.remove(nullptr));
    EXPECT_EQ(nullptr, list.remove(&a));  // looked up by the second pointer only
    EXPECT_EQ(&a, list.remove(&c));       // the first of two pairs
    EXPECT_EQ(1, list.size());
    EXPECT_EQ(&b, list.remove(&c));
    EXPECT_EQ(0, list.size());
}

}  // namespace
