/* Implementations behind the stubs of the test library. */
#include <cstdint>

extern "C" uint64_t stubMix(uint64_t a, uint32_t b, uint64_t c)
{
    return (a * 3 + b) ^ c;
}

extern "C" int64_t stubMany(int32_t a1, int64_t a2, int32_t a3, int64_t a4, int32_t a5, int64_t a6, int32_t a7,
                            int64_t a8, int32_t a9, int64_t a10)
{
    return a1 - a2 + a3 * 2 - a4 + a5 * 3 - a6 + a7 * 5 - a8 + a9 * 7 - a10;
}
