/*
 * Turns a CPU feature mask into a dispatch level from 0 to 4 and takes the library's thread count
 * from OpenMP. qelcpInit obtains the features, stored or newly detected, and hands them to
 * qelcpSetCpuFeatures, which detects again unless the request carries qelCPUID_NODETECT. Two masks
 * are kept apart: cpFeatures decides whether the AVX rows may be chosen, cpFeaturesMask is what
 * cpGetFeature tests. cpFeatures must be stored before the row search, which reads it.
 */
#include <atomic>
#include <omp.h>
#include "frame/cpu_feature_map.h"
#include "frame/cpuid.h"
#include "frame/features.h"
#include "frame/internal.h"

/* Library-wide start-up state: plain values, written by start-up, read by the getters. */
static std::atomic<QelCpuFeatureMask> cpFeatures{0};     /* the processor's features; 0: not detected */
static std::atomic<QelCpuFeatureMask> cpFeaturesMask{0}; /* the enabled features */
std::atomic<int32_t> qelcpJumpIndexForMergedLibs{-1};    /* the dispatch level; no library code reads it */

int cp_is_avx_extension(void) { return qelcpu::avxEnabledByOs(cpGetReg, cpGetXcr0); }

int cp_is_avx512_extension(void) { return qelcpu::avx512EnabledByOs(cpGetReg, cpGetXcr0); }

// Detects afresh on each call and overwrites both masks, so an enabled mask narrowed earlier is
// lost until the caller stores it again. pMask must not be null.
void cpGetFeatures(QelCpuFeatureMask* pMask)
{
    QelCpuFeatureMask m = qelcpu::detectWith(cpGetReg, cp_is_avx_extension, cp_is_avx512_extension);
    cpFeatures.store(m, std::memory_order_relaxed);
    cpFeaturesMask.store(m, std::memory_order_relaxed);
    *pMask = m;
}

namespace {
constexpr QelCpuFeatureMask kFeatureBitsMask = ~qelCPUID_NODETECT;

/* Rows tried in order: the request must hold `need` (and the processor `cpuNeed`); the
 * row gives the level and the set a consistent request holds. */
struct LevelRow {
    uint32_t need;
    QelCpuFeatureMask cpuNeed;
    int level;
    uint32_t minimum;
};
// The first match ends the search, so the most demanding rows come first. With the AVX-512 OS bit
// stored, a request of 0x7300000 alone takes the first row: level 4, but
// qelStsFeaturesCombination, since the bits 0x81DF of its minimum are absent.
constexpr LevelRow kLevels[] = {
    {0x7300000, qelAVX512_ENABLEDBYOS, 4, 0x73081DF},
    {0xF00000, qelAVX512_ENABLEDBYOS, 4, 0xF081DF},
    {(uint32_t)qelCPUID_AVX2, qelAVX_ENABLEDBYOS, 4, 0x81DF},
    {(uint32_t)qelCPUID_AVX, qelAVX_ENABLEDBYOS, 3, 0x1DF},
    {(uint32_t)qelCPUID_SSE42, 0, 2, 0xDF},
    {(uint32_t)qelCPUID_SSE41, 0, 1, 0x5F},
    {(uint32_t)qelCPUID_MOVBE, 0, 1, 0x3F},
    {(uint32_t)qelCPUID_SSSE3, 0, 1, 0x1F},
    {(uint32_t)qelCPUID_SSE3, 0, 0, 0xF},
    {(uint32_t)qelCPUID_SSE2, 0, 0, 0x7},
    {(uint32_t)qelCPUID_SSE, 0, 0, 0x3},
};

void setThreadsFromRuntime(void)
{
    // With 8 processors and an OpenMP maximum of 16 this sets 8.
    int procs = omp_get_num_procs();
    int maxThreads = omp_get_max_threads();
    qelcpSetNumThreads(procs < maxThreads ? procs : maxThreads);
}
}  // namespace

QelStatusCode owncpFeaturesToIdx(QelCpuFeatureMask request, int* pLevel)
{
    const uint32_t req = (uint32_t)request;
    const QelCpuFeatureMask cpu = cpFeatures.load(std::memory_order_relaxed);
    for (const LevelRow& row : kLevels) {
        if ((req & row.need) == row.need && (cpu & row.cpuNeed) == row.cpuNeed) {
            *pLevel = row.level;
            return (req & row.minimum) == row.minimum ? qelStsNoErr : qelStsFeaturesCombination;
        }
    }
    *pLevel = 0;
    return qelStsNotSupportedCpu;
}

QelStatusCode owncpSetCpuFeaturesAndIdx(QelCpuFeatureMask request, int* pLevel)
{
    *pLevel = 0;
    if (request & qelCPUID_NODETECT) {
        request &= kFeatureBitsMask;
        // The request now stands for the processor, so it must itself carry the OS bits to reach
        // an AVX row. If only the flag was given, 0 is stored and the next qelcpGetCpuFeatures
        // detects.
        cpFeatures.store(request, std::memory_order_relaxed);
    } else {
        QelCpuFeatureMask detected;
        // Called for its store to cpFeatures; the local copy is not used.
        cpGetFeatures(&detected);
    }
    QelStatusCode status = owncpFeaturesToIdx(request, pLevel);
    // Must follow detection, which has put the full processor mask here. The request is stored
    // whatever the status.
    cpFeaturesMask.store(request & kFeatureBitsMask, std::memory_order_relaxed);
    return status;
}

QelStatusCode qelcpGetCpuFeatures(QelCpuFeatureMask* pFeaturesMask)
{
    if (!pFeaturesMask)
        return qelStsNullPtrErr;
    QelCpuFeatureMask known = cpFeatures.load(std::memory_order_relaxed);
    if (known)
        *pFeaturesMask = known;
    else
        cpGetFeatures(pFeaturesMask);
    return qelStsNoErr;
}

QelCpuFeatureMask qelcpGetEnabledCpuFeatures(void)
{
    return cpFeaturesMask.load(std::memory_order_relaxed);
}

QelStatusCode qelcpSetCpuFeatures(QelCpuFeatureMask features)
{
    setThreadsFromRuntime();
    int level = 0;
    QelStatusCode status = owncpSetCpuFeaturesAndIdx(features, &level);
    qelcpJumpIndexForMergedLibs.store(level, std::memory_order_relaxed);
    /* The enabled mask keeps the request's feature bits; bit 63 is a flag of the request
     * only and is not kept. */
    cpFeaturesMask.store(features & kFeatureBitsMask, std::memory_order_relaxed);
    return status;
}

// After a qelCPUID_NODETECT request the stored mask comes back without its flag, so the processor
// is detected anew while those bits stay the enabled ones.
QelStatusCode qelcpInit(void)
{
    setThreadsFromRuntime();
    QelCpuFeatureMask features = 0;
    qelcpGetCpuFeatures(&features);
    return qelcpSetCpuFeatures(features);
}

int cpGetFeature(QelCpuFeatureMask mask)
{
    // Comparing with mask demands all its bits, where a bare AND would accept one of them; a mask
    // of 0 gives 1.
    return (cpFeaturesMask.load(std::memory_order_relaxed) & mask) == mask;
}
