/* Internal view of start-up: the dispatch level, detection and its tests of the OS-saved AVX
 * state, the level and status of a requested mask, and the test of the enabled features. */
#ifndef QEL_FRAME_FEATURES_H
#define QEL_FRAME_FEATURES_H

#include <atomic>
#include "qelcp/core.h"

extern "C" {

/* The dispatch level 0..4 of the last qelcpInit or qelcpSetCpuFeatures; -1 before either. This
 * build has one implementation per export, so no library code reads it. */
extern std::atomic<int32_t> qelcpJumpIndexForMergedLibs;

/* Detection: the processor's features from CPUID and XGETBV, stored as the processor's and as
 * the enabled features and written to *pMask. */
void cpGetFeatures(QelCpuFeatureMask* pMask);

/* 1 when the OS saves the AVX state (leaf 1 ECX bits 27 and 28, XCR0 bits 1 and 2), respectively
 * the AVX-512 state (leaf 1 ECX bit 27, XCR0 bits 5 to 7), else 0. Each executes CPUID leaf 1
 * itself, and XGETBV only when those leaf-1 bits are set, so neither faults on a processor or
 * system without XSAVE. */
int cp_is_avx_extension(void);
int cp_is_avx512_extension(void);

/* The level of a request (only its low 32 bits count; the processor's AVX and AVX-512 OS bits
 * come from the stored features) into *pLevel, and whether the request holds the minimum set
 * of that level: qelStsNoErr, qelStsFeaturesCombination, or qelStsNotSupportedCpu (level 0). */
QelStatusCode owncpFeaturesToIdx(QelCpuFeatureMask request, int* pLevel);

/* Level 0, then the processor's features (the request itself when it carries
 * qelCPUID_NODETECT, else detected), the request's level and status, and the request without
 * qelCPUID_NODETECT as the enabled mask. */
QelStatusCode owncpSetCpuFeaturesAndIdx(QelCpuFeatureMask request, int* pLevel);

/* 1 when every bit of `mask` (all 64) is enabled, else 0. */
int cpGetFeature(QelCpuFeatureMask mask);

}

#endif
