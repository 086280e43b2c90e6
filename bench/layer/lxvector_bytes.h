// Element reads and writes of test-data vectors. They go through memcpy because a vector is
// placed at any byte offset: misaligned test data is the point of the exercise.
#pragma once

#include <cstring>

// Component k of type T at p.
template <class T>
T lxLoad(const void* p, int k = 0)
{
    T v;
    std::memcpy(&v, (const char*)p + k * sizeof(T), sizeof(T));
    return v;
}

template <class T>
void lxStore(void* p, int k, T v)
{
    std::memcpy((char*)p + k * sizeof(T), &v, sizeof(T));
}
