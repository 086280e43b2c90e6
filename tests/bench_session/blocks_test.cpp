// Pieces of the session: the console layout of the report blocks, the value-name parameters
// of the dialogs, the title box, the registration API and the CPU and thread set-up.
#include <gtest/gtest.h>

#include <string>

#include "bench_foundation/capture.h"
#include "foundation/tb_except.h"
#include "session/tb_dialogs.h"
#include "session/tb_registry.h"
#include "session/tb_report.h"
#include "session/tb_result.h"
#include "session_fixture.h"

TEST(TbReportFormat, Layout)
{
    EXPECT_EQ(tbReportFormat::sepLine().length(), 80);
    // Columns count from 0: the colon stands at 11 and the value at 13. The line is 80 characters
    // with its newline, with bars at columns 0 and 78.
    tbReportFormat title(1, 11, 13, -79, -79, -79, true);
    EXPECT_STREQ(title.getLine("CPU", ":", "x").c_str(),
                 "| CPU      : x                                                                |\n");
    tbReportFormat testTitle(1, 12, 14, -79, -79, -79, true);
    const tbString line = testTitle.getLine("Description", ":", "d", "note");
    // "Description" fills columns 2 to 12, so the colon meant for column 12 moves to 14, one blank
    // after the text.
    EXPECT_EQ(line.find(":"), 14);
    // The note is aligned to the right and ends directly before the closing bar at column 78.
    EXPECT_EQ(line.find("note|"), 78 - 4);
    // A right-aligned item of 79 characters or more is not placed; a long line loses its bar.
    tbString wide("");
    for (int i = 0; i < 79; ++i)
        wide << 'w';
    EXPECT_EQ(std::string(title.getLine("", "", "", wide).c_str()), "|" + std::string(77, ' ') + "|\n");
    EXPECT_EQ(title.getLine(wide).found("|\n"), false);
    // Without the final true the line gets neither bars nor padding up to the right edge.
    tbReportFormat open(1, 33, 34, -79, -79, -79);
    EXPECT_STREQ(open.getLine("a").c_str(), "  a\n");
    EXPECT_STREQ(tbReportFormat::getTimeStr(65).c_str(), "00:01:05");
    // Hours run on past a day: 90061 = 25 * 3600 + 60 + 1.
    EXPECT_STREQ(tbReportFormat::getTimeStr(90061).c_str(), "25:01:01");
    EXPECT_STREQ(tbResultLabel(12), "UNKNOWN");
}

TEST(TbReportFormat, PieceItem)
{
    tbString text("alpha beta gamma"), piece;
    // The text is cut at a blank so that the piece fits the width of 12: "alpha beta" needs 10
    // characters, the whole text 16. The blank at the cut is dropped, and text keeps the rest for
    // a further call.
    EXPECT_TRUE(tbReportFormat::getPieceItem(text, piece, 12));
    EXPECT_STREQ(piece.c_str(), "alpha beta");
    EXPECT_STREQ(text.c_str(), "gamma");
    tbString single("abcdef");
    // False means that nothing was split: a single word isn't broken, whether it is too long for
    // the width or fits it exactly.
    EXPECT_FALSE(tbReportFormat::getPieceItem(single, piece, 2));
    EXPECT_FALSE(tbReportFormat::getPieceItem(single, piece, 6));
}

TEST(TbLibInfo, EqualTextsOnce)
{
    EXPECT_TRUE(tbRegLibInfo("qelCP, 1.0, today"));
    EXPECT_FALSE(tbRegLibInfo("qelCP, 1.0, today"));
    EXPECT_EQ(g_pLibInfoList->size(), 1);
    delete g_pLibInfoList;
    // The list hangs on a global pointer, so it must be cleared after the delete or later users
    // would reach freed memory.
    g_pLibInfoList = nullptr;
    EXPECT_FALSE(tbRegLibFunc(""));
}

TEST(TbMapDefault, NamesSelectValues)
{
    tbMapDefault<int> method(0, "Method", "");
    method[0] = "Auto";
    method[1] = "Manual";
    method[2] = "Statistic";
    method[3] = "Iterative";
    EXPECT_STREQ(method.validString().c_str(), "Auto|Manual|Statistic|Iterative");
    struct Case {
        const char* text;
        int value;
        bool error;
    };
    // An empty text gives the default 0 without an error. "Automatic" is longer than the name it
    // resembles, and "2" is a key and not a name, so both are refused and also return 0.
    for (const Case& c : {Case{"st", 2, false}, Case{"AUTO", 0, false}, Case{"man", 1, false}, Case{"", 0, false},
                          Case{"Automatic", 0, true}, Case{"2", 0, true}}) {
        // The error flag is kept in the text object, so a named string is needed to ask for it
        // after the conversion.
        tbString t(c.text);
        EXPECT_EQ(method.stringToValue(t), c.value) << c.text;
        EXPECT_EQ(t.convError(), c.error) << c.text;
    }
    // validItem() throws for a text that stringToValue() merely flags.
    EXPECT_THROW(method.validItem("Automatic"), tbException);
    EXPECT_STREQ(method[1].c_str(), "Manual");
    // Reading an existing key and looking up bad names have added no entries.
    EXPECT_EQ(method.values.size(), 4);

    tbMapDefault<bool> unit(false, "AlignVectorsBy", "");
    unit[true] = "byte";
    unit[false] = "element";
    tbString e("e"), b("b");
    EXPECT_FALSE(unit.stringToValue(e));
    EXPECT_TRUE(unit.stringToValue(b));
    EXPECT_STREQ(unit.valueToString(false).c_str(), "element");
    tbMapDefault<bool> order(false, "x", "");
    // Names are listed in the order they were entered, not by key: 1 comes before 0 here.
    order[1] = "one";
    order[0] = "zero";
    EXPECT_STREQ(order.validString().c_str(), "one|zero");
}

TEST(TbDefaultShiftAlign, TheGridOf64)
{
    // The shift is rounded down to a multiple of 64, also below zero: 100 gives 64 and -1 gives
    // -64. The alignment is the remainder and keeps the sign of its input: 70 gives 6 and -70
    // gives -6.
    DefaultShift shift(512, "MutualVectorShift", "");
    DefaultAlign align(0, "VectorAlign", "");
    for (auto c : {std::make_pair("100", 64), std::make_pair("64", 64), std::make_pair("63", 0), std::make_pair("-1", -64)})
        EXPECT_EQ(shift.validItem(c.first), c.second) << c.first;
    for (auto c : {std::make_pair("64", 0), std::make_pair("65", 1), std::make_pair("-1", -1), std::make_pair("70", 6),
                   std::make_pair("-70", -6)})
        EXPECT_EQ(align.validItem(c.first), c.second) << c.first;
    EXPECT_THROW(align.validItem("x"), tbException);
}

TEST(TbSession, EnterTitle)
{
    const tbString box = tbSession::getEnterTitle("Specify timing method, please");
    const std::string stars = " " + std::string(78, '*') + "\n";
    // The frame leaves 76 columns between its stars. The title takes 29, and of the remaining 47
    // the odd blank goes to the right: 23 and 24.
    EXPECT_EQ(std::string(box.c_str()), stars + " *" + std::string(23, ' ') + "Specify timing method, please" +
                                            std::string(24, ' ') + "*\n" + stars);
}

TEST(TbRegistration, HooksAndCommandLine)
{
    // The lambdas below capture nothing, so their counters need static storage.
    static int calls[2] = {0, 0};
    tbRegQelEnvironment([] { ++calls[0]; });
    tbRegQelEnvironment([] { ++calls[1]; });
    // There is one hook, and the later registration replaces the earlier one, so just the second
    // counter moves.
    qelEnvironment();
    EXPECT_EQ(calls[0], 0);
    EXPECT_EQ(calls[1], 1);
    qelEnvironment = nullptr;

    tbBindDefaultHooks();
    uint64_t mask = 7;
    int n = 5;
    // The default hooks report an error and leave the output arguments as they were, hence the
    // preset 7 and 5. Status texts depend on the sign alone in these three checks: negative,
    // positive and zero.
    EXPECT_EQ(qel_GetCpuFeatures(&mask), qelStsErr);
    EXPECT_EQ(mask, 7u);
    EXPECT_EQ(qel_Init(), qelStsErr);
    EXPECT_EQ(qel_GetNumThreads(&n), qelStsErr);
    EXPECT_EQ(n, 5);
    EXPECT_STREQ(qel_GetStatusString(-3), "Fail");
    EXPECT_STREQ(qel_GetStatusString(4), "Note");
    EXPECT_STREQ(qel_GetStatusString(0), "OK");
    tbUnbindHooks();
}

namespace {

// Refuses the mask with bit 32 alone and answers other masks with a positive status, so that one
// test can reach both the failure and the note message.
QelStatusCode setFeatures(uint64_t mask)
{
    return mask == 0x100000000ull ? qelStsErr : (QelStatusCode)51;
}
QelStatusCode initFails()
{
    return (QelStatusCode)-9;
}
QelStatusCode threads(int* n)
{
    *n = 8;
    return qelStsNoErr;
}
QelStatusCode setThreads(int)
{
    return qelStsNoErr;
}
const char* statusText(QelStatusCode s)
{
    return s < 0 ? "bad" : "note";
}

}  // namespace

TEST(TbCpuSetUp, FeaturesAndThreads)
{
    ConsoleCapture console(MSG_ERROR);
    initStaticCpu();
    setNumThreads();
    EXPECT_EQ(console.text(), "");  // no environment hook: nothing

    // An empty hook is enough: its presence lets both set-up functions go ahead.
    qelEnvironment = [] {};
    qel_SetCpuFeatures = setFeatures;
    qel_Init = initFails;
    qel_GetNumThreads = threads;
    qel_SetNumThreads = setThreads;
    qel_GetStatusString = statusText;
    s_cpuFeature = 0x100000000ull;
    s_numThreads = 4;
    initStaticCpu();
    setNumThreads();
    // A refused mask is followed by a call of qelcpInit(), but the positive status 51 is not, so
    // the expected text ends with the note.
    s_cpuFeature = 0x1F;
    initStaticCpu();
    EXPECT_EQ(console.text(),
              "\n--calling qelcpSetCpuFeatures( qelCpuFeatures =        0 )\n"
              "--QEL FAIL. status = -2: bad\n--calling qelcpInit()\n--QEL FAIL. status = -9: bad\n"
              "\n--calling qelcpGetNumThreads: numThreads = 8\n--calling qelcpSetNumThreads( 4 )\n"
              "--status = qelStsNoErr\n"
              "\n--calling qelcpSetCpuFeatures( qelCpuFeatures =     0x1f )\n--QEL NOTE. status = 51: note\n");
    // These settings are global; they are put back to zero so that later tests start without them.
    s_cpuFeature = 0;
    s_numThreads = 0;
    qelEnvironment = nullptr;
    tbUnbindHooks();
}
