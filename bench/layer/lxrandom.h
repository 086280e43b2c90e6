// The random words of the library objects the benchmarks make (big numbers, moduli, generator
// seeds): drawn one at a time from the test-data generator, so they are reproducible from a
// seed and continue the generator's sequence like any vector fill.
#pragma once

#include "layer/lxvector.h"

class lxRandom {
public:
    // Stores `seed` as the generator's state (lxVector::m_seed) and takes a one-element 64f
    // vector from the tracked allocator.
    explicit lxRandom(unsigned seed);
    ~lxRandom();
    lxRandom(const lxRandom&) = delete;
    lxRandom& operator=(const lxRandom&) = delete;

    // False when the vector could not be allocated (the allocator wrote its line); nothing is
    // drawn then.
    bool ok() const { return m_value.m_p64f != nullptr; }
    // One value of the full signed 32-bit range, truncated toward zero, as an unsigned word;
    // 0, with the generator untouched, when the vector has no storage.
    unsigned draw();
    // `n` draws into words[0 .. n-1].
    void draw(unsigned* words, int n);

private:
    lxVector m_value;
};
