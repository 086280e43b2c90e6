// The common-data dialogs before the first test: timing method, common test parameters and
// vector alignment, each read from -d, the ini file, the console or its default.
#include "session/tb_dialogs.h"

#include "foundation/tb_base.h"
#include "foundation/tb_istream.h"
#include "foundation/tb_stream.h"
#include "session/tb_registry.h"
#include "session/tb_session.h"
#include "session/tb_test_list.h"
#include "session/tb_tool.h"

namespace {

// Converts a copy whose error flag is cleared first, so the flag tested afterwards belongs to this
// conversion. Text that fails to convert is reported unchanged, under the parameter's name, by
// tbThrowInvalidValue.
int checkedNumber(const tbDefault<int>& parm, const tbString& text)
{
    tbString copy(text);
    copy.setConvError(false);
    const int v = parm.stringToValue(copy);
    if (copy.convError())
        tbThrowInvalidValue(parm.m_name, text);
    return v;
}

// The console takes part in a dialog only when the ask mask has its bit.
void offerConsole(bool ask, const char* title)
{
    // Dropping the stream here also removes a console that an earlier dialog had attached, so each
    // dialog obeys its own bit.
    if (!ask) {
        g_istrm.deleteIStream();
        return;
    }
    g_istrm.setIStream(&c_in);
    g_ostrm << MSG_ERROR << tbSession::getEnterTitle(title) << MSG_RESTORE;
}

// Returns the parameter itself, so that a caller can read it and take its value in one expression.
template <class P>
P& read(P& parm)
{
    parm.fromIStream(g_istrm);
    return parm;
}

}  // namespace

int DefaultShift::validItem(tbString text)
{
    const int v = checkedNumber(*this, text);
    // The mask rounds down to a multiple of 64: 100 becomes 64. This works because 64 is a power
    // of two.
    return v & -TB_ALIGN_MAX;
}

int DefaultAlign::validItem(tbString text)
{
    // Wraps a large number instead of rejecting it: 70 becomes 6.
    return checkedNumber(*this, text) % TB_ALIGN_MAX;
}

tbString tbSession::getEnterTitle(tbString title)
{
    const int L = title.length();
    // Half of the room left on an 80-column line. A title of 20 characters gives P = 30, so 28
    // blanks stand on either side of it and the closing star lines up with the rows of stars.
    const int P = (80 - L) >> 1;
    tbString stars(" ");
    for (int i = 0; i < 78; ++i)
        stars << '*';
    stars << "\n";
    tbString middle(" *");
    for (int i = 0; i < P - 2; ++i)
        middle << ' ';
    middle << title;
    for (int i = 0; i < 78 - (L + P); ++i)
        middle << ' ';
    middle << "*\n";
    return stars + middle + stars;
}

void tbSession::selectTestParameters()
{
    if (g_pParmList == nullptr)
        return;
    const int ask = m_askMode;
    const bool bat = m_batMode;
    // The selection pass runs with no dialog bits and in batch mode, so that it asks nothing; the
    // user's settings come back afterwards. It has to precede readTestParameters, which goes
    // through the same list.
    m_askMode = 0;
    m_batMode = true;
    pTestList->selectCommonParms(*m_conditions, *g_pParmList);
    m_askMode = ask;
    m_batMode = bat;
}

// Sets the output level for the dialogs; endCommonData must follow to put m_levelMode in force.
int tbSession::beginCommonData()
{
    return g_ostrm.setOutLevel(MSG_ERROR | MSG_WARNING | MSG_PERF);
}

void tbSession::readCommonData()
{
    // Each reader returns its own bit of the ask mask, or 0, so the sum is nonzero when at least
    // one dialog was offered on the console, and only then is the closing title shown.
    const int asked = readTimingMethod() + readTestParameters() + readDataOffset();
    if (asked != 0)
        g_ostrm << MSG_ERROR << getEnterTitle("End of common specifications") << MSG_RESTORE;
}

void tbSession::endCommonData()
{
    g_ostrm.setOutLevel(m_levelMode);
    // Bit 8 keeps the console attached after the common dialogs; otherwise later reads go without
    // it.
    if (!(m_askMode & 8))
        g_istrm.deleteIStream();
}

int tbSession::readTimingMethod()
{
    // A separate tool object supplies the defaults of the dialog, filled by the hook if one is
    // set. The values actually read go to g_tool, so a preset takes effect only through the
    // answers.
    tbTool preset;
    if (initTimingMethod != nullptr)
        initTimingMethod(preset);
    else
        preset.setMethodAuto();
    offerConsole(m_askMode & 1, "Specify timing method, please");

    tbMapDefault<int> method(preset.method(), "Method", "");
    method[tbTool::METHOD_AUTO] = "Auto";
    method[tbTool::METHOD_MANUAL] = "Manual";
    method[tbTool::METHOD_STAT] = "Statistic";
    method[tbTool::METHOD_ITERATIVE] = "Iterative";
    const int m = read(method).value();

    if (m == tbTool::METHOD_MANUAL) {
        // The fallback number of loops, passed by reference so that the preset can put its own in
        // place.
        int loops = 10;
        preset.getMethodLoop(loops);
        tbDefault<int> numLoops(loops, "NumLoops", "");
        g_tool.setMethodLoop(read(numLoops).value());
        // The manual and statistic methods return before the accuracy question, so m_accuracy
        // stays untouched for them.
        return m_askMode & 1;
    }
    if (m == tbTool::METHOD_STAT) {
        int calls = 3;
        long long clocks = 10000;
        preset.getMethodStat(calls, clocks);
        tbDefault<int> numCalls(calls, "NumCalls", "");
        tbDefault<int> totalClocks((int)clocks, "TotalCpuClocks", "");
        // Read into a variable first: C++ leaves the order of argument evaluation open, and the
        // questions must come in a fixed order. The iterative method below does the same.
        const int c = read(numCalls).value();
        g_tool.setMethodStat(c, read(totalClocks).value());
        return m_askMode & 1;
    }
    if (m == tbTool::METHOD_ITERATIVE) {
        int start, stop;
        long long minClocks;
        // The automatic limits come first as a base, which the preset may then replace.
        tbTool::getAutoParameters(start, stop, minClocks);
        preset.getMethodBest(start, stop, minClocks);
        tbDefault<int> startLoops(start, "StartNumLoops", "");
        tbDefault<int> stopLoops(stop, "StopNumLoops", "");
        tbDefault<int> minCpuClocks((int)minClocks, "MinCpuClocks", "");
        const int a = read(startLoops).value();
        const int b = read(stopLoops).value();
        g_tool.setMethodBest(a, b, read(minCpuClocks).value());
    } else {
        g_tool.setMethodAuto();
    }
    const bool autoLike = m == tbTool::METHOD_AUTO || m == tbTool::METHOD_ITERATIVE;
    tbDefault<int> accuracy(autoLike ? 5 : 100, "Accuracy", "Accuracy, %");
    // The answer is in percent and the tool takes a fraction: 5 becomes 0.05.
    double a = read(accuracy).value() * 0.01;
    if (a < 0.01)
        a = 10.0;
    if (a > 0.5)
        a = 500.0;
    g_tool.m_accuracy = a;
    return m_askMode & 1;
}

int tbSession::readTestParameters()
{
    // With no common parameters the dialog is skipped, title included, and 0 keeps it out of the
    // caller's sum.
    if (g_pParmList == nullptr || g_pParmList->empty())
        return 0;
    offerConsole(m_askMode & 2, "Specify common test parameters, please");
    for (tbList<tbParameter*>::iterator it = g_pParmList->begin(); it != g_pParmList->end(); ++it) {
        (*it)->fromIStream(g_istrm);
        (*it)->m_used = false;
    }
    return m_askMode & 2;
}

int tbSession::readDataOffset()
{
    offerConsole(m_askMode & 4, "Specify vectors alignment, please");
    tbMapDefault<bool> byByte(false, "AlignVectorsBy", "");
    byByte[true] = "byte";
    byByte[false] = "element";
    // The unit is settled before the alignment because it selects the prompt of the next question.
    const bool bytes = read(byByte).value();
    tbSetAlignByByte(bytes);

    DefaultAlign align(0, "VectorAlign", bytes ? "VectorAlign by Byte, 0..63" : "VectorAlign by Element, 0..63");
    const int misalign = read(align).value();
    tbSetVectorAlign(misalign);
    // Without a misalignment it makes no difference which vectors are moved, so the question is
    // left out and tbSetAlignSrc is not called.
    if (misalign != 0) {
        tbMapDefault<bool> firstOnly(true, "MisalignFirstVectorOnly", "");
        firstOnly[true] = "yes";
        firstOnly[false] = "no";
        tbSetAlignSrc(read(firstOnly).value());
    }
    // The shift between vectors is fixed: it is not read, only the grid of 64 applies.
    DefaultShift shift(512, "MutualVectorShift", "MutualVectorShift in Bytes, divisible by 64");
    tbSetVectorShift(shift.value());
    return m_askMode & 4;
}
