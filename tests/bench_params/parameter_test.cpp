/*
 * Checks how parameters step through values, print themselves, fill table cells and read their
 * values from input. Texts such as "len=16" reach a tbIStream through its data list or an answer
 * file; fromIStream translates them and echoes the value in force to the console, keeping the old
 * value when the text is invalid or the translation faults. Console output and its mask are shared
 * by the process, so ConsoleCapture is set up before anything is printed.
 */
#include <gtest/gtest.h>

#include "../bench_foundation/capture.h"
#include "foundation/tb_cstream.h"
#include "foundation/tb_default.h"
#include "foundation/tb_iterator.h"
#include "foundation/tb_parameter.h"
#include "helpers.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// A cell row of a table stream without files.
std::string row(tbCStream& cs)
{
    // Joins the cells up to the current column with commas. The flush then empties the row, so the
    // next cells start again at column 0.
    std::string text;
    for (int i = 0; i < cs.getCurColm(); ++i)
        text += std::string(i ? "," : "") + cs.m_colms[i].c_str();
    cs.tableFlush();
    return text;
}

// A parameter tied to column 3, whatever the current column is.
class Fixed : public tbDefault<int> {
public:
    int colmIndex() const override { return 3; }
};

}  // namespace

TEST(TbParameter, PlainAndAnonymous)
{
    tbParameter p;
    EXPECT_TRUE(p.firstValue());
    EXPECT_FALSE(p.nextValue());
    // A pass that has ended starts over: after the false, the next call is true again.
    EXPECT_TRUE(p.nextValue());
    EXPECT_TRUE(p.firstValue());

    ConsoleCapture console(0x7F);
    // Without a name nothing is printed or read, but each of the two cell calls still takes up an
    // empty column.
    tbDefault<int> anon(5, "", "");
    anon.toOStream(g_ostrm);
    tbCStream cs;
    anon.toCStream(cs);
    anon.nameToCStream(cs);
    EXPECT_EQ(cs.getCurColm(), 2);
    EXPECT_EQ(row(cs), ",");
    tbIStream in;
    // An entry with an empty name must not be taken as a match for the unnamed parameter.
    in.m_dataList.set("=7");
    anon.fromIStream(in);
    EXPECT_EQ(anon.value(), 5);
    EXPECT_EQ(in.m_source, 4);  // never asked
    EXPECT_EQ(console.text(), "");
}

TEST(TbParameter, PromptsEchoAndCells)
{
    tbDefault<int> len(16, "len", "");
    EXPECT_STREQ(len.prompt().c_str(), "len");
    EXPECT_STREQ(len.description().c_str(), "len = 16");

    tbIterator<int> sizes;
    sizes.init("keyLen");
    sizes.add(128);
    sizes.add(256);
    EXPECT_STREQ(sizes.prompt().c_str(), "keyLen");

    ConsoleCapture console(MSG_PERF);
    len.toOStream(g_ostrm);
    sizes.firstValue();
    sizes.toOStream(g_ostrm);
    EXPECT_EQ(console.text(), "len=16 keyLen=128 ");

    tbCStream cs;
    len.toCStream(cs);
    len.m_flags = tbParameter::FLAG_QUOTED;
    len.toCStream(cs);
    // The replacement text wins over the value and is written without quotes, although the quoted
    // flag is still set.
    len.m_deprecated = true;
    len.m_deprecatedText = "old";
    len.toCStream(cs);
    len.nameToCStream(cs);
    EXPECT_EQ(row(cs), "16, \"16\",old,len");

    Fixed f;
    f.init(9, "fixed", "");
    f.toCStream(cs);
    tbString cell;
    // Writing to a fixed column does not move the current one.
    EXPECT_EQ(cs.getCurColm(), 0);
    cs.getColm(3, cell);
    EXPECT_STREQ(cell.c_str(), "9");
    f.nameToCStream(cs);
    cs.getColm(3, cell);
    EXPECT_STREQ(cell.c_str(), "fixed");
}

TEST(TbParameter, FromIStreamEchoesTheValueInForce)
{
    ConsoleCapture console(MSG_PERF);
    tbIStream in;
    in.m_dataList.set("length=16; 64;256");
    // One bad item rejects the whole list: the valid 16 is dropped too and the default 8 stays.
    // The message names only the item that failed.
    in.m_dataList.set("bad=16; x");

    tbIterator<int> length;
    length.init("length");
    length.add(1);
    length.fromIStream(in);
    EXPECT_EQ(pass(length), (Texts{"16", "64", "256"}));

    tbIterator<int> bad;
    bad.init("bad");
    bad.add(8);
    bad.fromIStream(in);
    EXPECT_EQ(pass(bad), (Texts{"8"}));

    // An unused parameter ignores its entry but still echoes its values.
    length.m_used = false;
    in.m_dataList.set("length=1");
    length.fromIStream(in);
    EXPECT_EQ(pass(length), (Texts{"16", "64", "256"}));

    tbIterator<int> dflt;
    dflt.init("dflt");
    dflt.add(3);
    dflt.add(4);
    dflt.fromIStream(in);  // no source: the default hands the list back
    EXPECT_EQ(pass(dflt), (Texts{"3", "4"}));
    EXPECT_EQ(in.m_source, 0);

    EXPECT_EQ(console.text(),
              " length = 16; 64; 256\n"
              "-Invalid value of bad = x\n"
              " bad = 8\n"
              " length = 16; 64; 256\n"
              " dflt = 3; 4\n");
    EXPECT_EQ(g_ostrm.m_outLevel, MSG_PERF);
}

TEST(TbParameter, ConsoleAnswersRaiseAndRestoreTheMask)
{
    TempDir dir;
    writeFile(dir.path("answers"), "abc\n");
    ConsoleCapture console(MSG_ERROR);
    CapturedFile prompts;
    // Prompts go to c_out, not to the captured console. The file is put back right after the read,
    // before `prompts` closes.
    FILE* savedOut = c_out.m_file;
    c_out.m_file = prompts.out().m_file;
    tbIStream in;
    in.setIStream(new i_stream(dir.path("answers").c_str(), 0x101, true));

    tbDefault<int> len(16, "len", "Data length");
    len.fromIStream(in);
    c_out.m_file = savedOut;
    EXPECT_EQ(len.value(), 16);
    EXPECT_EQ(in.m_source, 1);
    EXPECT_EQ(prompts.text(), "\n Data length [16] = ");
    // Shown under the raised mask 7 while reading, though the mask is 1 again now.
    EXPECT_EQ(console.text(), "-Invalid value of len = abc\n len = 16\n");
    EXPECT_EQ(g_ostrm.m_outLevel, MSG_ERROR);
}

namespace {

// A fault abandons the objects of the calls it interrupts (here the value text); the leak
// checker is told not to count them.
#if defined(__SANITIZE_ADDRESS__)
struct AbandonedObjects {
    AbandonedObjects() { __lsan_disable(); }
    ~AbandonedObjects() { __lsan_enable(); }
};
#else
struct AbandonedObjects {
    AbandonedObjects() {}
    ~AbandonedObjects() {}
};
#endif

// A translation that faults.
class Faulty : public tbDefault<int> {
public:
    // For "crash" it runs an instruction the processor rejects; other texts are translated as
    // usual.
    void translate(tbString text) override
    {
        if (text == tbString("crash"))
            asm volatile("ud2");
        tbDefault<int>::translate(text);
    }
};

}  // namespace

TEST(TbParameter, AFaultWhileReadingIsReportedAndTheOuterGuardStaysArmed)
{
    ConsoleCapture console(MSG_PERF);
    tbIStream in;
    in.m_dataList.set("f=crash");
    Faulty f;
    f.init(3, "f", "");
    std::string outer = "none";
    // Declared outside the try block, so it is still in force while the faults are handled.
    AbandonedObjects abandoned;
    try {
        // The first two faults are caught inside fromIStream, the second showing that its guard is
        // armed anew. The third occurs outside it and must reach this guard, which turns it into a
        // tbException.
        tsGuarded([&] {
            f.fromIStream(in);
            f.fromIStream(in);  // trapped again
            asm volatile("ud2");
        });
    } catch (const tbException& e) {
        outer = e.info();
    }
    EXPECT_EQ(outer, "Illegal instruction.");
    EXPECT_EQ(f.value(), 3);
    EXPECT_EQ(console.text(), "-Illegal instruction.\n f = 3\n-Illegal instruction.\n f = 3\n");
}
