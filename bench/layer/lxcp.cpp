// The base of every library benchmark, its parameters, and the list of hot library functions.
#include "layer/lxcp.h"

#include <cmath>
#include <cstdio>

#include "foundation/tb_cstream.h"
#include "foundation/tb_stream.h"
#include "layer/lxbench.h"

// ---- the hot functions (after this source's hooks, which lxbench.h registers) ----

namespace {

int regHotFunctions()
{
    static const char* const names[] = {
        "qelsDESDecryptCBC",         "qelsDESEncryptCBC",         "qelsDLPSharedSecretDH", "qelsDLPVerifyDSA",
        "qelsECCPSharedSecretDH",    "qelsECCPVerifyDSA",         "qelsMD5Update",         "qelsRijndael128DecryptCBC",
        "qelsRijndael128EncryptCBC", "qelsAESDecryptCBC",         "qelsAESEncryptCBC",     "qelsRSA_Decrypt",
        "qelsRSA_Encrypt",           "qelsSHA1Update",
    };
    for (const char* name : names)
        tbRegHotFunction(tbString(name));
    return 1;
}

// The initializer exists for its side effect: it fills the hot function list during static
// initialization, before main runs.
const int reg_hotFunctions = regHotFunctions();

}  // namespace

// ---- parameters ----

tbCStream& cpSample_Itr::toCStream(tbCStream& cs) const
{
    if (m_name.empty())
        return cs << tbString("");
    if (value() < 1)
        return cs << m_zeroText;
    return cs << valueString() << m_unitText;
}

cpInplace_Itr::cpInplace_Itr()
{
    init("in-place");
    add(false);
    add(true);
}

tbCStream& cpInplace_Itr::toCStream(tbCStream& cs) const
{
    tbString descr("");
    // Cell 2 is read and written back whole, so the descriptor must already be in the line; for
    // false it goes back unchanged.
    cs.getColm(2, descr);
    if (value())
        descr << "I";
    cs.setColm(2, descr);
    return cs;
}

void cpAddressList::add(void* first, void* second)
{
    if (first != nullptr && second != nullptr)
        push_back(cpAddress{first, second});
}

void* cpAddressList::remove(void* second)
{
    if (second == nullptr)
        return nullptr;
    for (iterator it = begin(); it != end(); ++it) {
        if (it->m_second == second) {
            // Taken out before erase, which destroys the node that `it` points to.
            void* first = it->m_first;
            erase(it);
            return first;
        }
    }
    return nullptr;
}

// ---- lxcpTest ----

int lxcpTest::m_seed = lxcpTest::SEED_START;

lxcpTest::lxcpTest(tbFuncCall funcCall, tbFuncInit funcInit, tbFuncLoop funcLoop, tbFuncStat funcStat,
                   tbString funcName, tbString srcPath, tbString tag)
    : lxTest(funcCall, funcInit, funcLoop, funcStat, funcName, srcPath, tag)
{
}

lxcpTest::~lxcpTest() {}

void lxcpTest::beginTest()
{
    initSettings();
    // The seed is static and shared by all tests; resetting it makes a test's random data
    // independent of which tests ran before.
    m_seed = SEED_START;
    m_samples.init("");
    // A count of 0 makes runTiming take the single plain measurement; it holds until a test
    // installs a count of 1 or more.
    m_samples.add(0);
    m_samples.m_unitText = "samples";
    m_samples.m_zeroText = "";
    m_samples.firstValue();
}

bool lxcpTest::setStatisticData(int sample)
{
    (void)sample;
    return true;
}

tbResult lxcpTest::runTiming()
{
    const int samples = m_samples.value();
    if (samples < 1)
        return tbTest::runTiming();
    return runStatisticTiming(samples);
}

void lxcpTest::funcToCstrm()
{
    funcToCstrmWithType("8u");
}

void lxcpTest::funcToCstrmWithType(tbString defaultType)
{
    const tbString type = m_func.typeName();
    // The + joins prefix and base name into one string first, so that they fill one cell, not two.
    g_cstrm << m_func.prefix() + m_func.baseName() << (type.empty() ? defaultType : type) << m_func.descrName();
}

tbString lxcpTest::getDeviationStr(double mean, const double* values, int count)
{
    tbString text("");
    // Written as a negation so that a NaN mean, for which every comparison is false, also ends
    // here.
    if (!(mean > 0) || !std::isfinite(mean) || count < 1)
        return text << "0%";
    double sum = 0;
    for (int i = 0; i < count; ++i)
        sum += (values[i] - mean) * (values[i] - mean);
    // The sum is divided by count, not count - 1, and the 0.5 makes the later cast round: values
    // 90 and 110 around a mean of 100 give 10.5, shown as 10%.
    const double percent = 100.0 * std::sqrt(sum / count) / mean + 0.5;
    // A spread beyond the int range is shown as the largest int.
    return text << (percent < 2147483647.0 ? (int)percent : 2147483647) << "%";
}

// Measures sample by sample and keeps the highest result code seen. runTiming calls it with a
// count of at least 1, which the array size relies on.
tbResult lxcpTest::runStatisticTiming(int count)
{
    const tbString accuracy = tbTool::getAccuracyStr(m_tool.measuredAccuracy());
    double* clocks = new double[count];
    int worst = TB_RES_UNDEFINED;
    double sumClocks = 0, sumAccuracy = 0;
    long long sumLoops = 0;
    int measured = 0;
    for (int i = 0; i < count; ++i) {
        // Set anew for each sample, so sample 4 starts from seed 5 however many random operations
        // the earlier ones made.
        m_seed = i + SAMPLE_SEED_OFFSET;
        // Unlike a failing measurement, failing data preparation leaves at once: the samples
        // already measured are discarded and no mean is stored.
        if (!setStatisticData(i)) {
            delete[] clocks;
            return TB_RES_DATAFAIL;
        }
        const tbResult r = tbTest::runTiming();
        if (r > worst)
            worst = r;
        // Tested before the figures are added, so a failing sample never enters the mean; results
        // up to TB_RES_WRN let the sampling go on.
        if (worst > TB_RES_WRN)
            break;
        clocks[i] = m_tool.funcTicks();
        sumClocks += clocks[i];
        sumAccuracy += m_tool.measuredAccuracy();
        sumLoops += m_tool.m_usedLoops;
        ++measured;
        char line[80];
        std::snprintf(line, sizeof line, "\t\tacc=%5s  nLps=%3d  perf=%5.0f clocks per call", accuracy.c_str(),
                      m_tool.m_usedLoops, clocks[i]);
        g_ostrm << MSG_INFO << line << "\n" << MSG_RESTORE;
    }
    // A failing sample ends the sampling: the figures are those of the samples measured
    // before it, and without any nothing is stored.
    if (measured > 0) {
        const double mean = sumClocks / measured;
        // One noisy sample need not spoil the run: with a limit of 2, accuracies of 1 and 2.5
        // average 1.75 and the warning is lifted. Any other result stays as it is.
        if (worst == TB_RES_ACCURWRN && m_tool.m_accuracy >= sumAccuracy / measured)
            worst = TB_RES_OK;
        const tbString deviation = getDeviationStr(mean, clocks, measured);
        g_ostrm << MSG_PERF << "\t\tDeviation of " << measured << " samples = " << deviation << "\n" << MSG_RESTORE;
        tbString comment("nLps=");
        // Integer division drops the fraction: 10 and 13 loops are reported as nLps=11.
        comment << (long long)(sumLoops / measured) << " dev=" << deviation;
        setTimingResult(mean, comment);
    }
    delete[] clocks;
    return (tbResult)worst;
}
