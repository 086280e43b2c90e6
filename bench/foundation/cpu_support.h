// The benchmark's own CPU-support layer, independent of the library it measures: the
// processor's feature mask (same bits as QelCpuFeatureMask), single CPUID leaves, the
// largest cache, the cores per package and the time-stamp counter. Plain functions with
// results cached in plain globals (the benchmark is single-threaded).
//
// Every CPUID query of this layer goes through one replaceable processor access, so that
// tests can replay recorded processors. The serialising CPUID of the time-stamp readers is
// not a query and always runs on the processor.
#pragma once

#include <stdint.h>

#include "qelcp/core.h"

// Status 37: the processor is known, the size of its cache is not.
enum { qelStsUnknownCacheSize = 37 };

// The eight bytes "getinfoa" read little-endian: placed in the mask argument of
// qelGetCpuFeatures, they ask for CPUID(regs[0], regs[2]) in place of leaf 1.
const uint64_t QEL_CPUINFO_REQUEST_TAG = 0x616F666E69746567ull;

// How the layer reaches the processor.
struct qelCpuAccess {
    // CPUID with EAX = leaf, ECX = subleaf; stores EAX, EBX, ECX, EDX in this order.
    void (*cpuid)(uint32_t regs[4], uint32_t leaf, uint32_t subleaf);
    // XCR0 (XGETBV with ECX = 0); called only when CPUID(1) reports OSXSAVE.
    uint64_t (*xgetbv)();
    // 1 when the processor has CPUID (the ID flag of EFLAGS can be flipped).
    int (*hasCpuid)();
};

// Replaces the processor access (null: the processor's own) and returns the layer to its
// load-time state: nothing detected, nothing cached, enabled mask 3.
void qelSetCpuAccess(const qelCpuAccess* access);

// The one CPUID reader of the layer.
void ownGetReg(uint32_t regs[4], uint32_t leaf, uint32_t subleaf);

// Probes: CPUID leaf 1 bits unless noted; each returns 0 or 1.
int qel_has_cpuid();
int qel_has_rdtsc();
int qel_is_mmx_extension();
int qel_is_ssx_extension();
int qel_is_sse2_extension();
int qel_is_multithread_extension();
int qel_is_sse3_extension();
int qel_is_ssse3_extension();
int qel_is_sse41_extension();
int qel_is_sse42_extension();
int qel_is_movbe();
int qel_is_wide64_extension();  // leaf 0x80000001 EDX bit 29
int qel_is_GenuineVaron();      // vendor text of CPUID(0)

int qel_max_cpuid_input();
int qel_get_cpuid(uint32_t regs[4], int leaf, int subleaf);
int qel_get_cores_on_die();

// Identification record of qel_get_corvex_ident, 32-bit fields in this order.
struct qelVaronCpuId {
    uint32_t family;         // leaf-1 EAX bits 11..8
    uint32_t stepping;       // bits 3..0
    uint32_t model;          // bits 7..4
    uint32_t type;           // bits 13..12
    uint32_t featureEdx;     // leaf-1 EDX as read
    uint32_t cacheEax;       // leaf-2 EAX
    uint32_t cacheEdx;       // leaf-2 EDX
    uint32_t mmx;
    uint32_t reserved;       // left as the caller had it
    uint32_t sse;
    uint32_t sse2;
    uint32_t multithread;
    uint32_t sse3;
    uint32_t wide64;
    uint32_t ssse3;
    uint32_t coresPerDie;
    uint32_t sse41;
    uint32_t sse42;
    uint32_t extFamily;      // EAX bits 27..20
    uint32_t extModel;       // EAX bits 19..16
    uint32_t movbe;
    uint32_t avx;            // ECX bit 28
    uint32_t osxsave;        // ECX bit 27
};
void qel_get_corvex_ident(qelVaronCpuId* id);

// Time-stamp counter.
uint64_t qel_get_corvex_counter();  // RDTSC alone
uint64_t qelGetCpuClocks();
uint64_t qelStartTsc();   // CPUID(0), then RDTSC
uint64_t qelStopTsc();    // RDTSC, then CPUID(0)
uint64_t qelStartTscp();  // CPUID(0), then RDTSCP
uint64_t qelStopTscp();   // RDTSCP, then CPUID(0)

// Feature mask. qelGetCpuFeatures: 0, qelStsNotSupportedCpu (no CPUID) or qelStsNullPtrErr.
QelStatusCode qelGetCpuFeatures(uint64_t* mask, uint32_t regs[4]);
int ownGetMaskFeatures(uint64_t* mask);

// The enabled mask (3 at start); nothing in the benchmark depends on it.
QelStatusCode qelSetCpuFeaturesMask(uint64_t mask);
int ownSetFeatureMask(uint64_t mask);
uint64_t qelGetEnabledCpuFeatures();
int ownGetFeature(uint64_t request);
void ownMaskIsFeatures();

// Largest cache in bytes: 0, qelStsNotSupportedCpu, qelStsUnknownCacheSize or qelStsNullPtrErr.
QelStatusCode qelGetMaxCacheSizeB(int* size);
void qel_get_cache_line_size(int* line);

// Leaf-2 descriptor table: rows largest first, ended by {0, 0}.
struct qelCacheDescriptor {
    uint32_t code;
    int32_t size;
};
extern const qelCacheDescriptor tableCache[];
int ownGetCacheSize(const qelCacheDescriptor* table);

int qelGetNumCoresOnDie();
