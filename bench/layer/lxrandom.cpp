#include "layer/lxrandom.h"

namespace {
const double kLow = -2147483648.0;
const double kHigh = 2147483647.0;
}  // namespace

lxRandom::lxRandom(unsigned seed) : m_value(lx64f)
{
    m_value.createVector(1, -1);
    lxVector::m_seed = seed;
}

lxRandom::~lxRandom()
{
    m_value.deleteVector();
}

unsigned lxRandom::draw()
{
    if (!ok())
        return 0;
    m_value.setRandom(kLow, kHigh);
    // The fill lies above kLow - 1 and below kHigh + 1: truncated toward zero it is an int.
    return (unsigned)(int)m_value.m_p64f[0];
}

void lxRandom::draw(unsigned* words, int n)
{
    for (int i = 0; i < n; ++i)
        words[i] = draw();
}
