/* Internal view of start-up state. */
#ifndef QEL_FRAME_FEATURES_H
#define QEL_FRAME_FEATURES_H

#include "qelcp/core.h"

extern "C" {
/* The dispatch level 0..4 of the last qelcpInit or qelcpSetCpuFeatures; -1 before either. */
int32_t cpGetDispatchLevel(void);
/* 1 when every bit of `mask` is enabled, else 0. */
int cpGetFeature(QelCpuFeatureMask mask);
}

#endif
