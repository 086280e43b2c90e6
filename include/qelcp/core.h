/* Status codes, the truth value, processor features, version record and thread count. */
#ifndef QELCP_CORE_H
#define QELCP_CORE_H

#include <stdint.h>

#ifdef __cplusplus
#define QEL_EXTERN_C_BEGIN extern "C" {
#define QEL_EXTERN_C_END }
#else
#define QEL_EXTERN_C_BEGIN
#define QEL_EXTERN_C_END
#endif

/* The seven exports that are their own implementations (no jump-table slot). */
#define QEL_DIRECT_API __attribute__((visibility("default")))

QEL_EXTERN_C_BEGIN

typedef int32_t QelStatusCode;

enum {
    qelStsCpuNotSupportedErr = -9999,
    qelStsInplaceModeNotSupportedErr = -9998,
    qelStsNoSharedLibsErr = -9702,
    qelStsNoDllsErr = -9701,
    qelStsLibLoadingErr = -9700,
    qelStsQuadraticNonResidueErr = -1016,
    qelStsPointAtInfinity = -1015,
    qelStsOFBSizeErr = -1014,
    qelStsIncompleteContextErr = -1013,
    qelStsCTRSizeErr = -1012,
    qelStsEphemeralKeyErr = -1011,
    qelStsMessageErr = -1010,
    qelStsShareKeyErr = -1009,
    qelStsIvalidPrivateKey = -1008,
    qelStsOutOfECErr = -1007,
    qelStsECCInvalidFlagErr = -1006,
    qelStsUnderRunErr = -1005,
    qelStsPaddingErr = -1004,
    qelStsCFBSizeErr = -1003,
    qelStsPaddingSchemeErr = -1002,
    qelStsBadModulusErr = -1001,
    qelStsLoadDynErr = -221,
    qelStsUnknownStatusCodeErr = -216,
    qelStsLengthErr = -15,
    qelStsNotSupportedModeErr = -14,
    qelStsContextMatchErr = -13,
    qelStsScaleRangeErr = -12,
    qelStsOutOfRangeErr = -11,
    qelStsDivByZeroErr = -10,
    qelStsMemAllocErr = -9,
    qelStsNullPtrErr = -8,
    qelStsRangeErr = -7,
    qelStsSizeErr = -6,
    qelStsBadArgErr = -5,
    qelStsNoMemErr = -4,
    qelStsErr = -2,
    qelStsNoErr = 0,
    qelStsNoOperation = 1,
    qelStsDivByZero = 2,
    qelStsInsufficientEntropy = 25,
    /* Start-up warnings; they have no text of their own. */
    qelStsNotSupportedCpu = 36,
    qelStsFeaturesCombination = 51
};

/* A truth value: 0 false, 1 true. It is an int, so a flag argument declared int takes a
 * QelBool alike (the curve interface's key-pair flag, the RC4 weak-key answer). */
typedef int QelBool;

/* Text of a status code; every code yields a text, never null. */
QEL_DIRECT_API const char* qelcpGetStatusString(QelStatusCode code);

/* Processor features. */
typedef uint64_t QelCpuFeatureMask;

#define qelCPUID_MMX             0x1ULL
#define qelCPUID_SSE             0x2ULL
#define qelCPUID_SSE2            0x4ULL
#define qelCPUID_SSE3            0x8ULL
#define qelCPUID_SSSE3           0x10ULL
#define qelCPUID_MOVBE           0x20ULL
#define qelCPUID_SSE41           0x40ULL
#define qelCPUID_SSE42           0x80ULL
#define qelCPUID_AVX             0x100ULL
#define qelAVX_ENABLEDBYOS       0x200ULL
#define qelCPUID_AES             0x400ULL
#define qelCPUID_CLMUL           0x800ULL
#define qelCPUID_RDRAND          0x2000ULL
#define qelCPUID_F16C            0x4000ULL
#define qelCPUID_AVX2            0x8000ULL
#define qelCPUID_ADCOX           0x10000ULL
#define qelCPUID_RDSEED          0x20000ULL
#define qelCPUID_PREFETCHW       0x40000ULL
#define qelCPUID_SHA             0x80000ULL
#define qelCPUID_AVX512F         0x100000ULL
#define qelCPUID_AVX512CD        0x200000ULL
#define qelCPUID_AVX512ER        0x400000ULL
#define qelCPUID_AVX512PF        0x800000ULL
#define qelCPUID_AVX512BW        0x1000000ULL
#define qelCPUID_AVX512DQ        0x2000000ULL
#define qelCPUID_AVX512VL        0x4000000ULL
#define qelCPUID_AVX512VBMI      0x8000000ULL
#define qelCPUID_MPX             0x10000000ULL
#define qelCPUID_AVX512_4FMADDPS 0x20000000ULL
#define qelCPUID_AVX512_4VNNIW   0x40000000ULL
#define qelCPUID_FAMILYB1        0x80000000ULL
#define qelCPUID_AVX512IFMA      0x100000000ULL
#define qelAVX512_ENABLEDBYOS    0x200000000ULL
/* In a request to qelcpSetCpuFeatures: take the rest of the mask as the processor's features. */
#define qelCPUID_NODETECT        0x8000000000000000ULL

/* The processor's features (detected on first use, or as set with qelCPUID_NODETECT). */
QEL_DIRECT_API QelStatusCode qelcpGetCpuFeatures(QelCpuFeatureMask* pFeaturesMask);
/* The enabled features; 0 until detection or start-up has run. */
QEL_DIRECT_API QelCpuFeatureMask qelcpGetEnabledCpuFeatures(void);
/* States the features to use; returns qelStsNoErr, qelStsNotSupportedCpu or qelStsFeaturesCombination. */
QEL_DIRECT_API QelStatusCode qelcpSetCpuFeatures(QelCpuFeatureMask features);
/* Detects the processor, enables what it has and sets the thread count. */
QEL_DIRECT_API QelStatusCode qelcpInit(void);

/* Thread count of the parallel modes: 1 at load, at least 1. */
QEL_DIRECT_API QelStatusCode qelcpSetNumThreads(int numThr);
QEL_DIRECT_API QelStatusCode qelcpGetNumThreads(int* pNumThr);

/* Version record. */
typedef struct {
    int32_t major;
    int32_t minor;
    int32_t update;
    int32_t revision;
    char cpuCode[4];
    const char* nameText;
    const char* versionText;
    const char* buildDateText;
} QelLibraryVersion;

const QelLibraryVersion* qelcpGetLibVersion(void);

QEL_EXTERN_C_END

#endif
