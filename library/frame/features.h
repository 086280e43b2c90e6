/* Internal view of start-up: the dispatch level, the level and status of a requested mask, and
 * the test of the enabled features. */
#ifndef QEL_FRAME_FEATURES_H
#define QEL_FRAME_FEATURES_H

#include <atomic>
#include "qelcp/core.h"

extern "C" {

/* The dispatch level 0..4 of the last qelcpInit or qelcpSetCpuFeatures; -1 before either. This
 * build has one implementation per export, so no library code reads it. */
extern std::atomic<int32_t> qelcpJumpIndexForMergedLibs;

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
