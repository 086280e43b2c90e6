/*
 * Drives the table stream cell by cell and compares the text it writes. Cells collect in a row
 * buffer and reach the file when a newline or lineOut closes the row, while linePostpone sets the
 * row aside until linePostponeOut. Closed rows are counted, and during an identical-lines check
 * their leading cells are kept for comparison.
 */
#include <gtest/gtest.h>

#include "capture.h"
#include "foundation/tb_cstream.h"

namespace {

// A table stream with one captured file.
struct Table {
    tbCStream cs;
    CapturedFile file;
    Table() { cs.push_back(&file.out()); }
    // Members are destroyed in reverse order, so file goes before cs; clearing first keeps the
    // stream from holding a pointer to a dead file.
    ~Table() { cs.clear(); }
};

}  // namespace

TEST(TbCStream, RowsAndEmptyCells)
{
    Table t;
    t.cs << "a" << "" << "c" << "\n";
    EXPECT_EQ(t.file.text(), "a,-,c\n");
    EXPECT_EQ(t.cs.m_lineCount, 1);
    EXPECT_EQ(t.cs.getCurColm(), 0);

    t.cs << "\n";  // no cell: an empty line, still a row
    EXPECT_EQ(t.cs.m_lineCount, 2);

    t.cs << "p" << 7;
    // The current column is 2, so cell 5 is not reached; lineOut(8) pads the row with dashes to 8
    // cells and x does not appear.
    t.cs.setColm(5, "x");
    t.cs.lineOut(8);
    EXPECT_EQ(t.file.text(), "a,-,c\n\np,7,-,-,-,-,-,-\n");

    // A cell set beyond the current column is written once the current column passes it.
    t.cs.setColm(2, "late");
    t.cs.setCurColm(4);
    t.cs.lineOut(0);
    EXPECT_EQ(t.file.text(), "a,-,c\n\np,7,-,-,-,-,-,-\n-,-,late,-\n");
}

TEST(TbCStream, CellLimitsAndCurrentColumn)
{
    Table t;
    // A row holds 32 cells: 0 to 31 are stored and the last, 32, is dropped.
    for (int i = 0; i < 33; ++i)
        t.cs.setNextColm(tbString("") << i);
    EXPECT_EQ(t.cs.getCurColm(), 32);
    tbString cell("unchanged");
    EXPECT_TRUE(t.cs.getColm(31, cell));
    EXPECT_STREQ(cell.c_str(), "31");
    cell = "unchanged";
    EXPECT_FALSE(t.cs.getColm(32, cell));
    EXPECT_FALSE(t.cs.getColm(-1, cell));
    EXPECT_STREQ(cell.c_str(), "unchanged");
    t.cs.setColm(32, "ignored");
    t.cs.setColm(-1, "ignored");
    t.cs.setCurColm(99);
    EXPECT_EQ(t.cs.getCurColm(), 32);
    t.cs.setCurColm(1);
    t.cs << "replaced";
    // Empties the cells and the column without writing a row.
    t.cs.tableFlush();
    EXPECT_EQ(t.cs.getCurColm(), 0);
    EXPECT_TRUE(t.cs.getColm(1, cell));
    EXPECT_STREQ(cell.c_str(), "");
    EXPECT_EQ(t.file.text(), "");
}

TEST(TbCStream, IdenticalRowsAreNoted)
{
    ConsoleCapture console(MSG_WARNING);
    Table t;
    t.cs << "title" << "\n";  // rows before the check count in the numbers
    t.cs.identicalLinesStart(2);
    t.cs << "f" << "1" << "x" << "\n";
    t.cs << "f" << "2" << "y" << "\n";
    t.cs << "f" << "1" << "z" << "\n";
    t.cs << "f" << "2" << "w" << "\n";
    EXPECT_TRUE(t.cs.identicalLinesStop());
    EXPECT_EQ(console.text(), " Performance table note:\n Lines 2 & 4 have identical parameters\n");
    EXPECT_EQ(t.cs.m_checkWidth, 0);
    EXPECT_TRUE(t.cs.m_keptRows[0].empty());

    EXPECT_FALSE(t.cs.identicalLinesStop());  // check off
    t.cs.identicalLinesStart(2);
    EXPECT_FALSE(t.cs.identicalLinesStop());  // no row
    t.cs.identicalLinesStart(40);
    EXPECT_EQ(t.cs.m_checkWidth, 32);
    t.cs << "a" << "\n";
    t.cs << "b" << "\n";
    EXPECT_FALSE(t.cs.identicalLinesStop());
    EXPECT_EQ(console.text(), " Performance table note:\n Lines 2 & 4 have identical parameters\n");
}

TEST(TbCStream, PostponedRowsComeAfterTheClosedOnes)
{
    Table t;
    t.cs << "p1" << "x";
    t.cs.linePostpone();
    t.cs << "p2";
    t.cs.linePostpone();
    t.cs << "now" << "\n";
    EXPECT_EQ(t.file.text(), "now\n");
    t.cs.identicalLinesStart(1);
    t.cs.linePostponeOut(14);
    EXPECT_EQ(t.file.text(), "now\n"
                             "p1,x,-,-,-,-,-,-,-,-,-,-,-,-\n"
                             "p2,-,-,-,-,-,-,-,-,-,-,-,-,-\n");
    // Postponed rows count when they are written, 1 + 2 = 3, and they take part in the running
    // check.
    EXPECT_EQ(t.cs.m_lineCount, 3);
    EXPECT_EQ(t.cs.m_keptRows[0].size(), 2);
    EXPECT_TRUE(t.cs.m_postponed[0].empty());
    t.cs.identicalLinesStop();
    t.cs.linePostponeOut(14);  // nothing left
    EXPECT_EQ(t.cs.m_lineCount, 3);
}
