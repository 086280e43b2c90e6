/* A recorded processor that the library's CPUID routine replays in these tests. */
#ifndef QEL_TEST_FAKE_CPUID_H
#define QEL_TEST_FAKE_CPUID_H

#include <array>
#include <cstdint>
#include <map>
#include <utility>

struct FakeCpu {
    std::map<std::pair<uint32_t, uint32_t>, std::array<uint32_t, 4>> leaves; /* (leaf, subleaf) -> EAX..EDX */
    uint64_t xcr0 = 0;
};

/* Installs `cpu` (copied); counters reset. */
void useFakeCpu(const FakeCpu& cpu);
int fakeCpuidCalls();
int fakeXgetbvCalls();

#endif
