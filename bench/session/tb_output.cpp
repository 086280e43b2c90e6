// Which output receives which report block and when: the report header and footer, the
// end-of-run file, the title rows of the CSV tables and the blocks around every test.
#include <cstdio>
#include <ctime>

#include "foundation/tb_cstream.h"
#include "session/tb_registry.h"
#include "session/tb_report.h"
#include "session/tb_run_settings.h"
#include "session/tb_session.h"
#include "session/tb_test.h"
#include "session/tb_test_list.h"

// Streams report blocks to the global outputs, where the operator<< of each stream type picks the
// layout, and builds the CSV title row from small groups of columns. The column position read
// between the groups gives the counts kept in tbTest. Times come from pTestList, which must exist,
// with its start date set before the header and its stop date before the footer and the end-of-run
// file.
void tbSession::outputHeader()
{
    tbReportTitle title(*pTestList);
    g_ostrm << title;
    g_cstrm << title;
    g_qstrm << title;
    g_ustrm << title;
    // A null test yields the row of column names that heads the test rows in this output.
    g_ustrm << tbReportTestResult(nullptr);
}

void tbSession::outputFooter()
{
    tbReportEnd end(*pTestList);
    g_ostrm << MSG_ERROR << end << MSG_RESTORE;
    g_ustrm << end;
}

void tbSession::outputSignal()
{
    if (m_sglName.empty())
        return;
    o_stream file(m_sglName, TB_OPEN_WRITE | TB_OPEN_NAME_AS_IS, true);
    if (!file.isOpen())
        m_exitCode = 1;
    const long s = (long)std::difftime((time_t)pTestList->m_date.m_stop, (time_t)pTestList->m_date.m_start);
    char elapsed[64];
    // Hours are not wrapped into days: 90061 seconds give 25:01:01.
    std::snprintf(elapsed, sizeof elapsed, "%02ld:%02ld:%02ld\n", s / 3600, s % 3600 / 60, s % 60);
    const time_t stop = (time_t)pTestList->m_date.m_stop;
    const char* when = std::ctime(&stop);
    // The text from ctime brings its own newline, so the last string adds a blank line.
    file << tbString(elapsed) << tbString(when ? when : "\n") << tbString("\n");
    file.flush();
}

void tbSession::tbFuncTitleToCStream()
{
    g_cstrm << "function";
}

void tbSession::tbParmsTitleToCStream()
{
    for (int i = 1; i <= 8; ++i)
        g_cstrm << (tbString("Parm") << i);
}

void tbSession::lxFuncTitleToCStream()
{
    g_cstrm << "funcBase" << "funcDataType" << "funcDescriptor";
}

void tbSession::lxParmsTitleToCStream()
{
    g_cstrm << "Len/Size" << "Parm1" << "Parm2" << "Parm3" << "Parm4" << "scaleFactor";
}

void tbSession::funcTitleToCStream()
{
    tbFuncTitleToCStream();
}

void tbSession::parmsTitleToCStream()
{
    tbParmsTitleToCStream();
}

void tbSession::resultTitleToCStream()
{
    g_cstrm << "Comment" << "Clocks" << "per" << "Time (usec)" << "MFlops";
    if (tbTest::m_hot != 0)
        g_cstrm << "Interest";
}

void tbSession::putTableTitleLine()
{
    funcTitleToCStream();
    parmsTitleToCStream();
    // Read after both groups, so the count takes in the function titles too; subtracting it below
    // leaves the result columns alone.
    tbTest::m_numParmsColm = g_cstrm.getCurColm();
    resultTitleToCStream();
    tbTest::m_numResultColm = g_cstrm.getCurColm() - tbTest::m_numParmsColm;
    g_cstrm.lineOut(0);
}

void tbSession::putTableTitle()
{
    putTableTitleLine();
    if (g_runSettings.nameMode & 2) {
        // Exchanging the stream lists lets the same title code write to the outputs of g_qstrm.
        // The second swap must follow, or later CSV rows would go there too.
        g_cstrm.tbList<o_stream*>::swap(g_qstrm);
        putTableTitleLine();
        g_cstrm.tbList<o_stream*>::swap(g_qstrm);
    }
}

void tbWriteTestTitle(const tbTest* test)
{
    tbReportTestTitle title(test);
    g_ostrm << title;
    g_ustrm << title;
}

void tbWriteTestResult(const tbTest* test)
{
    tbReportTestResult result(test);
    g_ostrm << result;
    g_ustrm << result;
}
