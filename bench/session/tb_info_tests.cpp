// The information tests and the CPU-information report.
#include "session/tb_info_tests.h"

#include <cstdio>
#include <cstring>

#include "foundation/cpu_support.h"
#include "foundation/cpu_ticker.h"
#include "foundation/cpuid_query.h"
#include "session/tb_registry.h"

// Writes reports where other tests measure: loopData calls the virtual printInformation between
// two message-level marks and then sets an OK result. The CPU report is built in sections that
// write straight to g_ostrm, first from CPUID leaves and then from the library's feature mask. A
// section may only read a leaf that largestLeaf says exists, so the checks come before the
// queries. The mask section keeps state between calls and needs its header call first and its
// closing call last.
void __tbInfoTest::loopData()
{
    g_ostrm << MSG_ERROR;
    printInformation();
    g_ostrm << MSG_RESTORE_FLUSH;
    m_currentResult = TB_RES_OK;
}

void __tbOSTest::printInformation()
{
    g_ostrm << " OS       : " << tbOS().text() << "\n";
}

void __tbHostTest::printInformation()
{
    g_ostrm << " Computer : " << tbHost().name() << "\n";
}

namespace {

// Register numbers as CPUID's accessors take them. printHeader counts from EAX to EDX, so the
// values must stay consecutive and in this order.
enum { EAX = 0, EBX = 1, ECX = 2, EDX = 3 };

// A line of 79 copies of `c` plus the newline, so callers add no line break of their own.
tbString rule(char c)
{
    tbString line("");
    for (int i = 0; i < 79; ++i)
        line << c;
    return line << "\n";
}
const tbString& starLine()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const tbString line = rule('*');
    return line;
}
const tbString& doubleLine()
{
    static const tbString line = rule('=');
    return line;
}
const tbString& singleLine()
{
    static const tbString line = rule('-');
    return line;
}

// The overload must match the conversion in `format`: this one is for %llu or %llx. Text beyond 63
// characters is cut off by snprintf.
tbString formatted(const char* format, unsigned long long v)
{
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return tbString(text);
}
// For %d and %X. Leaf numbers are cast to int to get here; 0x80000008 becomes negative, but %X
// prints its bits as unsigned, so it still shows as 0x80000008.
tbString formatted(const char* format, int v)
{
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return tbString(text);
}
// For %s, with a larger buffer than the numeric versions; text is cut after 127 characters. A
// width such as %-30s pads the columns of the feature table.
tbString formatted(const char* format, const char* v)
{
    char text[128];
    std::snprintf(text, sizeof text, format, v);
    return tbString(text);
}

// Returns the stream, so that calls can be nested: the inner call writes the label and the outer
// one its value.
tbOStream& tsOutTpl(tbOStream& os, const char* text)
{
    return os << tbString(text);
}
tbOStream& tsOutTpl(tbOStream& os, unsigned v)
{
    return os << (tbString("") << (unsigned long long)v);
}

// EAX of leaf 0 or 0x80000000, through the layer's request tag.
uint32_t largestLeaf(uint32_t leaf)
{
    return CPUID(leaf, 0).getBits(EAX, 31, 0);
}

// The register's four bytes as characters; zero bytes (the padding of a short brand string,
// or the empty brand leaves of a processor without one) add nothing.
void appendRegister(tbString& text, const CPUID& id, int reg)
{
    for (int b = 0; b < 4; ++b)
        if (id.getByte(reg, b) != 0)
            text << (char)id.getByte(reg, b);
}

// The CPU feature dictionary: leaf 1 EDX and ECX bit by bit, then four bits of leaf
// 0x80000001; a reserved bit has an empty name and description.
struct FeatureFlag {
    uint32_t leaf;
    uint32_t reg;  // ECX or EDX, as CPUID numbers them
    // Bit number within `reg`, counted from 0, as getBit takes it.
    uint32_t bit;
    const char* name;
    const char* description;
};

// Must equal the number of rows in the included table. More rows do not compile; fewer leave rows
// with a null name, which must not reach the strcmp in printMultiThreading.
const int FeatureFlagsCount = 68;
const FeatureFlag FeatureFlags[FeatureFlagsCount] = {
#include "foundation/cpu_feature_flags_table.inc"
};

void printHeader()
{
    tbOStream& os = g_ostrm;
    const CPUID zero(0, 0);
    tbString vendor("");
    // The twelve vendor characters lie in EBX, EDX, ECX in that order, not in register-number
    // order.
    appendRegister(vendor, zero, EBX);
    appendRegister(vendor, zero, EDX);
    appendRegister(vendor, zero, ECX);
    tbString brand("");
    // The brand string takes all three leaves, 16 bytes from each and 48 in total, so the highest
    // of them must exist before the first is read.
    if (largestLeaf(0x80000000u) >= 0x80000004u)
        for (uint32_t leaf = 0x80000002u; leaf <= 0x80000004u; ++leaf)
            for (int reg = EAX; reg <= EDX; ++reg)
                appendRegister(brand, CPUID(leaf, 0), reg);

    os << starLine() << "    Varon(R) Processor Identification\n" << "    Got by CPUID Instruction Functions\n";
    // Another vendor only gets this notice; the rest of the report is still printed.
    if (!(vendor == tbString("GenuineVaron")))
        os << "\n" << "    ATTENTION! It is not Genuine Varon processor.\n"
           << "    Information below may be inadequate.\n";
    os << starLine() << "\n";
    os << MSG_PERF << "Largest Standard Function " << formatted("0x%08X", (int)largestLeaf(0)) << "\n"
       << "Largest Extended Function " << formatted("0x%08X", (int)largestLeaf(0x80000000u)) << "\n" << MSG_RESTORE;
    os << "Vendor-ID      " << vendor << "\n";
    // An empty brand, from missing leaves or leaves full of zero bytes, drops the line altogether.
    if (!brand.empty())
        os << "Brand String   " << brand << "\n";
}

void printSignature()
{
    // Everything below comes from leaf 1, so there is no signature section when leaf 0 is the last
    // one.
    if (largestLeaf(0) == 0)
        return;
    const CPUID one(1, 0);
    // The extended fields are always combined with the base ones. EAX 0x000906EA gives family 0 +
    // 6 = 6, model 9 * 16 + 14 = 158 and stepping 10.
    const unsigned family = one.getBits(EAX, 27, 20) + one.getBits(EAX, 11, 8);
    const unsigned model = one.getBits(EAX, 19, 16) * 16 + one.getBits(EAX, 7, 4);
    const unsigned brandIndex = one.getBits(EBX, 7, 0);
    tbOStream& os = g_ostrm;
    os << "\n" << doubleLine() << "    Processor Identification Signature\n\n";
    tsOutTpl(tsOutTpl(os, "Family   "), family) << "\n";
    tsOutTpl(tsOutTpl(os, "Model    "), model) << "\n";
    tsOutTpl(tsOutTpl(os, "Stepping "), one.getBits(EAX, 3, 0)) << "\n";
    tsOutTpl(tsOutTpl(os, "Type     "), one.getBits(EAX, 13, 12)) << "\n";
    // Index 0 means that the processor gives no brand index, so no line is printed.
    if (brandIndex != 0)
        os << "Brand ID " << formatted("0x%02X", (int)brandIndex) << "\n";
}

void printMultiThreading()
{
    const uint32_t top = largestLeaf(0);
    if (top == 0)
        return;
    // Stays 0, which prints as no support, when the table has no row of the name searched for.
    uint32_t supported = 0;
    for (const FeatureFlag& row : FeatureFlags)
        if (std::strcmp(row.name, "DUO") == 0) {
            // Leaf, register and bit come from the table row, so the dictionary is the single
            // place that holds them.
            supported = CPUID(row.leaf, 0).getBit(row.reg, row.bit);
            break;
        }
    uint32_t logical, cores;
    // Without leaf 4 there is no core count to read, so the package is taken as one processor with
    // one core.
    if (top < 4) {
        logical = cores = 1;
    } else if (top >= 11 && CPUID(0xB, 0).getBits(EBX, 31, 0) != 0) {
        // Subleaf 1 gives the logical processors of the package, and subleaf 0 those sharing a
        // core. With 16 in subleaf 1 and 2 in subleaf 0, bit 1 is set and cores is 16 >> 1 = 8;
        // with 1 in subleaf 0 the bit is clear and cores stays 16.
        logical = CPUID(0xB, 1).getBits(EBX, 15, 0);
        cores = CPUID(0xB, 0).getBit(EBX, 1) ? logical >> 1 : logical;
    } else {
        logical = CPUID(1, 0).getBits(EBX, 23, 16);
        // The field holds the count minus one: 7 stands for 8 cores.
        cores = CPUID(4, 0).getBits(EAX, 31, 26) + 1;
    }
    tbOStream& os = g_ostrm;
    os << "\n" << doubleLine() << "    Multi Threading Features\n\n";
    // The feature bit alone is not enough; more than one logical processor must be counted as
    // well.
    if (supported && logical > 1)
        os << "Duothread Technology or Tandemproc is supported\n";
    else
        os << "No support of Duothread Technology and Tandemproc\n";
    tsOutTpl(os, "Logical Processors ");
    tsOutTpl(os, logical) << " - Number of logical processors per physical package" << "\n";
    // The halving above can give 0, when logical is 0 or 1; the line is then left out.
    if (cores != 0) {
        tsOutTpl(os, "Cores per Package  ");
        tsOutTpl(os, cores) << " - Maximum number of processor cores per package" << "\n";
    }
}

// Prints one cache and returns 1, or returns 0 without output at the closing entry, which ends the
// caller's loop. The caller must have checked that leaf 4 exists.
int printCacheParms(uint32_t subleaf)
{
    const CPUID id(4, subleaf);
    const unsigned type = id.getBits(EAX, 4, 0);
    if (type == 0)
        return 0;
    tbString name;
    switch (type) {
    case 1: name = "Data Cache"; break;
    case 2: name = "Instruction Cache"; break;
    case 3: name = "Unified Cache"; break;
    // Types above 3 have no name here and are shown by number.
    default: name = tbString("Cache Type ") << type; break;
    }
    // Leaf 4 stores sets, line size, partitions and ways each as the value minus one, hence the
    // four additions.
    const uint32_t sets = id.getBits(ECX, 31, 0) + 1;
    const uint32_t line = id.getBits(EBX, 11, 0) + 1;
    const uint32_t partitions = id.getBits(EBX, 21, 12) + 1;
    const uint32_t ways = id.getBits(EBX, 31, 22) + 1;
    tbOStream& os = g_ostrm;
    os << "\n" << singleLine() << "    " << name << "\n\n";
    tsOutTpl(os, "Cache Level       ");
    tsOutTpl(os, id.getBits(EAX, 7, 5)) << "\n";
    tsOutTpl(os, "Cache Size Kb     ");
    // 64 sets * 64 bytes * 1 partition * 8 ways = 32768 bytes, and the shift by 10 gives 32 Kb.
    // The product is 32 bits wide, so it holds sizes below 4 GiB.
    tsOutTpl(os, (uint32_t)(sets * line * partitions * ways) >> 10) << "\n";
    os << "Threads Sharing   " << formatted("%-4d", (int)id.getBits(EAX, 25, 14) + 1)
       << " - Maximum number of threads sharing this cache" << "\n";
    tsOutTpl(os, "Number of Sets    ");
    tsOutTpl(os, sets) << "\n";
    os << "Line Size         " << formatted("%-4d", (int)line) << " - System coherency line size" << "\n";
    os << "Line Partitions   " << formatted("%-4d", (int)partitions) << " - Physical line partitions" << "\n";
    os << "Associativity     " << formatted("%-4d", (int)ways) << " - Ways of associativity" << "\n";
    if (id.getBit(EAX, 9))
        os << "Fully Associative cache\n";
    if (id.getBit(EAX, 8))
        os << "Self Initializing cache level\n";
    if (id.getBit(EDX, 1))
        os << "Cache is inclusive to lower cache levels\n";
    if (id.getBit(EDX, 0))
        os << "WBINVD/INVD behavior on lower level caches\n";
    return 1;
}

void printL2Features()
{
    // The section needs leaf 0x80000006 and is skipped as a whole without it.
    if (largestLeaf(0x80000000u) < 0x80000006u)
        return;
    const CPUID id(0x80000006u, 0);
    // An encoded value, not the number of ways: code 6 means 8-Way and code 8 means 16-Way. Codes
    // not listed are shown raw, 5 as "code 0x05".
    const unsigned code = id.getBits(ECX, 15, 12);
    tbString assoc;
    switch (code) {
    case 0: assoc = "Disabled"; break;
    case 1: assoc = "Direct mapped"; break;
    case 2: assoc = "2-Way"; break;
    case 4: assoc = "4-Way"; break;
    case 6: assoc = "8-Way"; break;
    case 8: assoc = "16-Way"; break;
    case 15: assoc = "Fully associative"; break;
    default: assoc = formatted("code 0x%02X", (int)code); break;
    }
    tbOStream& os = g_ostrm;
    os << "\n" << doubleLine() << "    Extended L2 Cache Features\n\n";
    tsOutTpl(os, "L2 Cache Size Kb       ");
    // This field is already in kilobytes, unlike the size worked out from leaf 4, so nothing is
    // shifted.
    tsOutTpl(os, id.getBits(ECX, 31, 16)) << "\n";
    tsOutTpl(os, "L2 Cache Line Size     ");
    tsOutTpl(os, id.getBits(ECX, 7, 0)) << "\n";
    os << "L2 Cache Associativity " << assoc << "\n";
}

// Does one of three jobs, chosen by its arguments: zero `features` prints the header, a nonzero
// `flag` prints one row, and a zero `flag` with nonzero `features` closes the table with the bits
// that no row has named.
void printMaskFlag(uint64_t features, uint64_t enabled, uint64_t flag, const char* name, const char* description)
{
    // Survives between calls and collects the flags that already have a row; the header call
    // clears it, so a second report starts afresh.
    static uint64_t printedFlags = 0;
    tbOStream& os = g_ostrm;
    // Tested before `flag`, so zero features selects the header whatever the other arguments are.
    if (features == 0) {
        printedFlags = 0;
        os << "\n" << doubleLine() << "    Feature Flags\n"
           << "    got by qelcpGetCpuFeatures & qelGetcpEnabledCpuFeatures\n\n"
           << formatted("%-20s", "Features") << formatted("%-5s", "CPU") << formatted("%-9s", "Enabled") << "Info\n"
           << singleLine();
        return;
    }
    if (flag != 0) {
        os << formatted("%-30s", name) << formatted("%-5d", (features & flag) ? 1 : 0)
           << formatted("%-9d", (enabled & flag) ? 1 : 0) << (description ? description : "") << "\n";
        // Recorded whether or not the processor has the feature, since it only marks the bit as
        // named.
        printedFlags |= flag;
        return;
    }
    // With features 0x1003 and rows printed for 0x1 and 0x2, 0x1000 is left over and appears as
    // unknown.
    const uint64_t unnamed = features & ~printedFlags;
    if (unnamed != 0)
        os << formatted("%-30s", "Unknown flags") << formatted("%llx", (unsigned long long)unnamed) << "\n";
}

struct MaskRow {
    const char* name;
    // Must not be 0, because printMaskFlag takes a zero flag as the closing call.
    uint64_t flag;
    const char* description;
};

// Rows are printed in this order. Adding a row for a bit also takes that bit out of the "Unknown
// flags" line.
const MaskRow maskRows[] = {
    {"qelCPUID_MMX", 0x1, "Varon(R) Architecture MMX technology supported"},
    {"qelCPUID_SSE", 0x2, "Varon(R) Streaming SIMD Extensions"},
    {"qelCPUID_SSE2", 0x4, "Varon(R) Streaming SIMD Extensions 2"},
    {"qelCPUID_SSE3", 0x8, "Varon(R) Streaming SIMD Extensions 3"},
    {"qelCPUID_SSSE3", 0x10, "Varon(R) Supplemental Streaming SIMD Extensions 3"},
    {"qelCPUID_MOVBE", 0x20, "Varon(R) MOVBE instruction"},
    {"qelCPUID_SSE41", 0x40, "Varon(R) Streaming SIMD Extensions 4.1"},
    {"qelCPUID_SSE42", 0x80, "Varon(R) Streaming SIMD Extensions 4.2"},
    {"qelCPUID_AVX", 0x100, "Varon(R) Advanced Vector Extensions instruction set"},
    {"qelAVX_ENABLEDBYOS", 0x200, "The operating system supports Varon(R) AVX"},
    {"qelCPUID_AES", 0x400, "Varon(R) AES new instructions"},
    {"qelCPUID_CLMUL", 0x800, "Varon(R) CLMUL instruction"},
    {"qelCPUID_RDRAND", 0x2000, "Varon(R) RDRAND instruction"},
    {"qelCPUID_F16C", 0x4000, "Varon(R) F16C new instructions"},
    {"qelCPUID_AVX2", 0x8000, "Varon(R) Advanced Vector Extensions 2 instruction set"},
    {"qelCPUID_ADCOX", 0x10000, "Varon(R) ADOX/ADCX new instructions"},
    {"qelCPUID_RDSEED", 0x20000, "Varon(R) RDSEED instruction"},
    {"qelCPUID_PREFETCHW", 0x40000, "Varon(R) PREFETCHW instruction"},
    {"qelCPUID_SHA", 0x80000, "Varon(R) SHA new instructions"},
    {"qelCPUID_AVX512F", 0x100000, "Varon(R) Advanced Vector Extensions 3.1 instruction set"},
    {"qelCPUID_AVX512CD", 0x200000, "Varon(R) Advanced Vector Extensions CD (Conflict Detection) instruction set"},
    {"qelCPUID_AVX512ER", 0x400000, "Varon(R) Advanced Vector Extensions ER instruction set"},
    {"qelCPUID_AVX512PF", 0x800000, "Varon(R) Advanced Vector Extensions PF instruction set"},
    {"qelCPUID_AVX512BW", 0x1000000, "Varon(R) Advanced Vector Extensions BW instruction set"},
    {"qelCPUID_AVX512DQ", 0x2000000, "Varon(R) Advanced Vector Extensions DQ instruction set"},
    {"qelCPUID_AVX512VL", 0x4000000, "Varon(R) Advanced Vector Extensions VL instruction set"},
    {"qelCPUID_MPX", 0x10000000, "Varon(R) Memory Protection Extension"},
    {"qelCPUID_AVX512_4FMADDPS", 0x20000000,
     "Varon(R) Advanced Vector Extensions 512 DL floating-point single precision"},
    {"qelCPUID_AVX512_4VNNIW", 0x40000000,
     "Varon(R) Advanced Vector Extensions 512 DL enhanced word variable precision"},
    {"qelCPUID_AVX512IFMA", 0x100000000ull,
     "Varon(R) Advanced Vector Extensions 512 IFMA (PMADD52) instruction set"},
    {"qelAVX512_ENABLEDBYOS", 0x200000000ull, "The operating system supports Varon(R) AVX 512"},
};

}  // namespace

void __tbVaronCpuTest::printInformation()
{
    printHeader();
    printSignature();
    printMultiThreading();
    // printCacheParms does not check for leaf 4 itself, so the check has to stand here.
    if (largestLeaf(0) >= 4) {
        g_ostrm << "\n" << doubleLine() << "    Deterministic Cache Parameters\n";
        // A processor that never reports the closing cache type still ends the walk.
        for (uint32_t sub = 0; sub < 64 && printCacheParms(sub) != 0; ++sub) {
        }
    }
    printL2Features();
    uint64_t features = 0;
    // The whole feature section is dropped when the function pointer is null or the call returns a
    // nonzero status.
    if (qel_GetCpuFeatures != nullptr && qel_GetCpuFeatures(&features) == 0) {
        const uint64_t enabled = qel_GetEnabledCpuFeatures();
        // Zero features asks for the header and resets the record of printed flags, so this must
        // come before the rows.
        printMaskFlag(0, 0, 0, "?", nullptr);
        for (const MaskRow& row : maskRows)
            printMaskFlag(features, enabled, row.flag, row.name, row.description);
        // Must follow the rows: it compares the features with the flags recorded by them.
        printMaskFlag(features, 0, 0, "?", nullptr);
    }
    g_ostrm << starLine();
}
