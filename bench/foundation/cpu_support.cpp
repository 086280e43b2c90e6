/*
 * Answers questions about the processor by decoding CPUID registers read through g_access, a
 * replaceable set of three functions. The probes query afresh at each call, whereas the feature
 * mask and the largest cache with its line size are kept in file-level variables once found.
 * qelSetCpuAccess resets all of these, so that results of one processor are not reported for the
 * next. The enabled mask is separate state that is not handed to the detection. The time-stamp
 * readers go straight to the processor.
 */
#include "foundation/cpu_support.h"

#include <cpuid.h>
#include <string.h>
#include <x86intrin.h>

#include "frame/cpu_feature_map.h"
#include "foundation/tb_string.h"

const qelCacheDescriptor tableCache[] = {
#include "foundation/cache_descriptors_table.inc"
    {0, 0},
};

namespace {

enum { EAX, EBX, ECX, EDX };

// Leaf-4 walks stop here even if a processor never reports the terminating cache type 0.
const uint32_t kMaxCacheSubleaves = 32;

void processorCpuid(uint32_t regs[4], uint32_t leaf, uint32_t subleaf)
{
    __cpuid_count(leaf, subleaf, regs[EAX], regs[EBX], regs[ECX], regs[EDX]);
}

uint64_t processorXgetbv()
{
    uint32_t lo, hi;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    return ((uint64_t)hi << 32) | lo;
}

int processorHasCpuid()
{
#if defined(__x86_64__)
    // CPUID is part of every x86-64 processor, so there is nothing to test.
    return 1;
#else
    uint32_t flipped, original;
    // The flags are pushed twice: one copy stays on the stack for the final popfl to restore, the
    // other has bit 21 (0x200000) flipped, is loaded and then read back. If the flip survived, the
    // processor has CPUID.
    __asm__ volatile(
        "pushfl\n\t"
        "pushfl\n\t"
        "popl %0\n\t"
        "movl %0, %1\n\t"
        "xorl $0x200000, %0\n\t"
        "pushl %0\n\t"
        "popfl\n\t"
        "pushfl\n\t"
        "popl %0\n\t"
        "popfl"
        : "=&r"(flipped), "=&r"(original)
        :
        : "cc");
    return ((flipped ^ original) & 0x200000) != 0;
#endif
}

constexpr qelCpuAccess kProcessor = {processorCpuid, processorXgetbv, processorHasCpuid};
qelCpuAccess g_access = kProcessor;

// Feature cache and enabled mask.
uint64_t ownFeatures = 0;
// A separate flag, because a mask of 0 cannot be told from nothing detected.
int ownFeaturesAreValid = 0;
uint64_t ownFeaturesMask = 3;

// Cache-size state: -1 until computed; ownStatus 1 until the detection has run.
int szCacheMax = -1;
int szCacheLine = -1;
int ownStatus = 1;

uint32_t leafReg(uint32_t leaf, int reg)
{
    uint32_t r[4];
    ownGetReg(r, leaf, 0);
    return r[reg];
}

int leafBit(uint32_t leaf, int reg, int bit) { return (leafReg(leaf, reg) >> bit) & 1; }

// Bits hi..lo moved down to bit 0, for 0 <= lo <= hi <= 31. The mask keeps hi - lo + 1 ones: for
// 31..26 it is 0xFFFFFFFF >> 26 = 0x3F.
uint32_t bits(uint32_t word, int hi, int lo) { return (word >> lo) & (0xFFFFFFFFu >> (31 - hi + lo)); }

uint32_t maxExtendedLeaf() { return leafReg(0x80000000u, EAX); }

// Cores per package from leaf 4, when the largest basic leaf reaches it.
int coresFromLeaf4(int maxBasic)
{
    // Beyond the largest basic leaf CPUID may answer with the data of another leaf, so the range
    // is checked before the query.
    if (maxBasic < 4)
        return 1;
    uint32_t r[4];
    ownGetReg(r, 4, 0);
    // The field holds the count less one: 3 means 4 cores.
    return (int)bits(r[EAX], 31, 26) + 1;
}

}  // namespace

void qelSetCpuAccess(const qelCpuAccess* access)
{
    // The structure is copied, so the caller's may go away after the call; the functions it points
    // to must stay callable.
    g_access = access ? *access : kProcessor;
    ownFeatures = 0;
    ownFeaturesAreValid = 0;
    ownFeaturesMask = 3;
    szCacheMax = -1;
    szCacheLine = -1;
    ownStatus = 1;
}

void ownGetReg(uint32_t regs[4], uint32_t leaf, uint32_t subleaf) { g_access.cpuid(regs, leaf, subleaf); }

// --- Probes -------------------------------------------------------------------------------

int qel_has_cpuid() { return g_access.hasCpuid() ? 1 : 0; }
int qel_has_rdtsc() { return leafBit(1, EDX, 4); }
int qel_is_mmx_extension() { return leafBit(1, EDX, 23); }
int qel_is_ssx_extension() { return leafBit(1, EDX, 25); }
int qel_is_sse2_extension() { return leafBit(1, EDX, 26); }

int qel_is_multithread_extension()
{
    uint32_t r[4];
    ownGetReg(r, 1, 0);
    // The feature bit alone is not enough: the logical processor count in EBX must also exceed 1.
    return (r[EDX] >> 28 & 1) && bits(r[EBX], 23, 16) > 1;
}

int qel_is_sse3_extension() { return leafBit(1, ECX, 0); }
int qel_is_ssse3_extension() { return leafBit(1, ECX, 9); }
int qel_is_sse41_extension() { return leafBit(1, ECX, 19); }
int qel_is_sse42_extension() { return leafBit(1, ECX, 20); }
int qel_is_movbe() { return leafBit(1, ECX, 22); }

int qel_is_wide64_extension()
{
    if (maxExtendedLeaf() < 0x80000001u)
        return 0;
    return leafBit(0x80000001u, EDX, 29);
}

int qel_is_GenuineVaron()
{
    uint32_t r[4];
    ownGetReg(r, 0, 0);
    char vendor[12];
    // The vendor text lies in EBX, EDX, ECX, which is not the order of the register array. It has
    // no terminator, hence the comparison of exactly 12 bytes.
    memcpy(vendor, &r[EBX], 4);
    memcpy(vendor + 4, &r[EDX], 4);
    memcpy(vendor + 8, &r[ECX], 4);
    return memcmp(vendor, "GenuineVaron", 12) == 0;
}

int qel_max_cpuid_input() { return (int)leafReg(0, EAX); }

int qel_get_cpuid(uint32_t regs[4], int leaf, int subleaf)
{
    ownGetReg(regs, (uint32_t)leaf, (uint32_t)subleaf);
    return 0;
}

int qel_get_cores_on_die() { return coresFromLeaf4(qel_max_cpuid_input()); }

void qel_get_corvex_ident(qelVaronCpuId* id)
{
    uint32_t l1[4], l2[4];
    ownGetReg(l1, 1, 0);
    ownGetReg(l2, 2, 0);
    id->family = bits(l1[EAX], 11, 8);
    id->stepping = bits(l1[EAX], 3, 0);
    id->model = bits(l1[EAX], 7, 4);
    id->type = bits(l1[EAX], 13, 12);
    id->featureEdx = l1[EDX];
    id->cacheEax = l2[EAX];
    id->cacheEdx = l2[EDX];
    id->mmx = l1[EDX] >> 23 & 1;
    id->sse = l1[EDX] >> 25 & 1;
    id->sse2 = l1[EDX] >> 26 & 1;
    // This field, wide64 and coresPerDie come from their own functions, which query the processor
    // again, because each needs more than a single bit of the registers read above.
    id->multithread = qel_is_multithread_extension();
    id->sse3 = l1[ECX] & 1;
    id->wide64 = qel_is_wide64_extension();
    id->ssse3 = l1[ECX] >> 9 & 1;
    id->coresPerDie = qel_get_cores_on_die();
    id->sse41 = l1[ECX] >> 19 & 1;
    id->sse42 = l1[ECX] >> 20 & 1;
    id->extFamily = bits(l1[EAX], 27, 20);
    id->extModel = bits(l1[EAX], 19, 16);
    id->movbe = l1[ECX] >> 22 & 1;
    id->avx = l1[ECX] >> 28 & 1;
    id->osxsave = l1[ECX] >> 27 & 1;
}

// --- Time-stamp counter ---------------------------------------------------------------------
// The start readers fence the timed code from what precedes it, the stop readers from what
// follows it.

namespace {
// CPUID is a serialising instruction: earlier instructions complete before later ones start. Its
// results are dropped, and it bypasses g_access because a replayed answer would put nothing in
// order.
inline void serialise()
{
    unsigned a, b, c, d;
    __cpuid(0, a, b, c, d);
}
}  // namespace

uint64_t qel_get_corvex_counter() { return __rdtsc(); }

uint64_t qelGetCpuClocks() { return qel_get_corvex_counter(); }

uint64_t qelStartTsc()
{
    serialise();
    return __rdtsc();
}

uint64_t qelStopTsc()
{
    uint64_t t = __rdtsc();
    serialise();
    return t;
}

uint64_t qelStartTscp()
{
    unsigned aux;
    serialise();
    return __rdtscp(&aux);
}

uint64_t qelStopTscp()
{
    unsigned aux;
    // RDTSCP itself waits until the earlier instructions have executed, which plain RDTSC does
    // not.
    uint64_t t = __rdtscp(&aux);
    serialise();
    return t;
}

// --- Feature mask -------------------------------------------------------------------------

int ownGetMaskFeatures(uint64_t* mask)
{
    if (!ownFeaturesAreValid) {
        // Without CPUID *mask stays untouched and nothing is cached, so the next call tests again.
        if (!qel_has_cpuid())
            return 0;
        // The detection gets this layer's own readers, so a replaced access also decides the
        // feature mask.
        ownFeatures = qelcpu::detect(ownGetReg, [] { return g_access.xgetbv(); });
        ownFeaturesAreValid = 1;
    }
    *mask = ownFeatures;
    return 1;
}

QelStatusCode qelGetCpuFeatures(uint64_t* mask, uint32_t regs[4])
{
    uint64_t features;
    if (!ownGetMaskFeatures(&features))
        return qelStsNotSupportedCpu;
    if (!mask)
        return qelStsNullPtrErr;
    // The argument is both request and result, so the request has to be saved before the features
    // overwrite it.
    const uint64_t request = *mask;
    *mask = features;
    if (!regs)
        return qelStsNoErr;
    // With the tag, regs is input as well: the leaf in its EAX slot and the subleaf in its ECX
    // slot, both replaced by the answer.
    if (request == QEL_CPUINFO_REQUEST_TAG)
        ownGetReg(regs, regs[EAX], regs[ECX]);
    else
        ownGetReg(regs, 1, 0);
    return qelStsNoErr;
}

QelStatusCode qelSetCpuFeaturesMask(uint64_t mask)
{
    ownSetFeatureMask(mask);
    return qelStsNoErr;
}

int ownSetFeatureMask(uint64_t mask)
{
    ownFeaturesMask = mask;
    return 1;
}

uint64_t qelGetEnabledCpuFeatures() { return ownFeaturesMask; }

// Every requested bit must be enabled. With the mask at 3, request 5 gives 3 & 5 = 1 and so 0;
// request 0 gives 1.
int ownGetFeature(uint64_t request) { return (ownFeaturesMask & request) == request; }

void ownMaskIsFeatures()
{
    ownFeatures = ownFeaturesMask;
    // Marking the copy valid keeps ownGetMaskFeatures from running the detection over it; this
    // lasts until qelSetCpuAccess.
    ownFeaturesAreValid = 1;
}

// --- Largest cache ------------------------------------------------------------------------

int ownGetCacheSize(const qelCacheDescriptor* table)
{
    uint32_t r[4];
    ownGetReg(r, 2, 0);
    if ((r[EAX] & 0xFF) != 1)
        return -1;
    // At most 3 bytes from EAX, whose low byte is the count tested above, and 4 from each of the
    // other registers: 3 + 3 * 4 = 15.
    unsigned char descriptors[15];
    int count = 0;
    for (int reg = EAX; reg <= EDX; reg++) {
        if (r[reg] >> 31)
            continue;  // bit 31 set: this register carries no descriptors
        for (int byte = reg == EAX ? 1 : 0; byte < 4; byte++) {
            unsigned char d = (unsigned char)(r[reg] >> (8 * byte));
            if (d)
                descriptors[count++] = d;
        }
    }
    if (count == 0)
        return -1;
    // The table order decides, not the order of the descriptors: with the largest rows first, the
    // first hit is the largest cache reported.
    for (const qelCacheDescriptor* row = table; row->code || row->size; row++)
        for (int i = 0; i < count; i++)
            if ((row->code & 0xFF) == descriptors[i])
                return row->size;
    return -1;
}

namespace {

QelStatusCode cacheFailure(int* size, QelStatusCode status)
{
    *size = 0;
    // A stored 0 makes later calls of qelGetMaxCacheSizeB return early with this same status
    // instead of detecting again.
    szCacheMax = 0;
    szCacheLine = 0;
    ownStatus = status;
    return status;
}

QelStatusCode cacheFound(int* size, int bytes)
{
    *size = bytes;
    // szCacheLine is not set here; the caller has stored it before.
    szCacheMax = bytes;
    ownStatus = qelStsNoErr;
    return qelStsNoErr;
}

}  // namespace

QelStatusCode qelGetMaxCacheSizeB(int* size)
{
    if (!size)
        return qelStsNullPtrErr;
    // Any settled result is replayed with its status, an unknown size included, which is kept as
    // 0.
    if (szCacheMax >= 0) {
        *size = szCacheMax;
        return ownStatus;
    }
    // An unsupported processor leaves szCacheMax at -1, so its later calls come through here and
    // get -1 with the stored status.
    if (ownStatus != 1) {
        *size = szCacheMax;
        if (ownStatus)
            szCacheLine = 0;
        return ownStatus;
    }
    // A processor without CPUID counts as having largest leaf 0 and takes the unsupported exit
    // before the vendor is queried.
    const int maxBasic = qel_has_cpuid() ? qel_max_cpuid_input() : 0;
    if (maxBasic < 2 || !qel_is_GenuineVaron()) {
        ownStatus = qelStsNotSupportedCpu;
        *size = szCacheMax;
        szCacheLine = 0;
        return qelStsNotSupportedCpu;
    }
    if (maxBasic >= 4) {
        int32_t largest = 0;
        for (uint32_t subleaf = 0; subleaf < kMaxCacheSubleaves; subleaf++) {
            uint32_t r[4];
            ownGetReg(r, 4, subleaf);
            const uint32_t type = bits(r[EAX], 4, 0);
            if (type == 0)
                break;
            if (type == 2)
                continue;  // instruction cache
            const uint32_t line = bits(r[EBX], 11, 0) + 1;
            const uint32_t partitions = bits(r[EBX], 21, 12) + 1;
            const uint32_t ways = bits(r[EBX], 31, 22) + 1;
            const uint32_t sets = r[ECX] + 1;
            // Each field holds its value less one, hence the additions above. Fields 63, 63, 0 and
            // 7 for line, sets, partitions and ways give 64 * 64 * 1 * 8 = 32768 bytes.
            const int32_t bytes = (int32_t)(line * sets * partitions * ways);
            // Strictly greater, so among caches of equal size the line size of the first is kept.
            if (bytes > largest) {
                largest = bytes;
                szCacheLine = (int)line;
            }
        }
        if (largest == 0)
            return cacheFailure(size, qelStsUnknownCacheSize);
        return cacheFound(size, largest);
    }
    // This route yields no line size; 0 instead of -1 stops qel_get_cache_line_size from starting
    // the detection again.
    szCacheLine = 0;
    const int bytes = ownGetCacheSize(tableCache);
    if (bytes < 0)
        return cacheFailure(size, qelStsUnknownCacheSize);
    return cacheFound(size, bytes);
}

void qel_get_cache_line_size(int* line)
{
    if (!line)
        return;
    // The line size is a by-product of the size detection. The status can be dropped because the
    // failing paths set the line size to 0.
    if (szCacheLine < 0) {
        int size;
        qelGetMaxCacheSizeB(&size);
    }
    *line = szCacheLine;
}

// --- Cores per package ----------------------------------------------------------------------

int qelGetNumCoresOnDie()
{
    if (!qel_has_cpuid())
        return 1;
    uint32_t r[4];
    if (qel_is_GenuineVaron()) {
        ownGetReg(r, 0, 0);
        const int maxBasic = (int)r[EAX];
        if (maxBasic < 4)
            return 1;
        if (maxBasic >= 11) {
            uint32_t smt[4];
            ownGetReg(smt, 0xB, 0);
            // Zero here means that leaf 0xB is not provided although the range covers it; leaf 4
            // then decides.
            if (smt[EBX]) {
                ownGetReg(r, 0xB, 1);
                int n = (int)bits(r[EBX], 15, 0);
                // Subleaf 1 counts logical processors, subleaf 0 the threads of one core: 16
                // logical processors with 2 threads each give 16 >> 1 = 8 cores.
                if (smt[EBX] & 2)
                    n >>= 1;  // two or three threads per core
                return n;
            }
        }
        return coresFromLeaf4(maxBasic);
    }
    ownGetReg(r, 0, 0);
    uint32_t amdTail;
    memcpy(&amdTail, "cAMD", 4);
    // ECX of leaf 0 holds the last four letters of the vendor text. The low byte of ECX in leaf
    // 0x80000008 is the core count less one, so 7 gives 8.
    if (r[ECX] == amdTail && (int)(maxExtendedLeaf() & 0xF) >= 8)
        return (int)bits(leafReg(0x80000008u, ECX), 7, 0) + 1;
    return 1;
}
