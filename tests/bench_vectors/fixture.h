// Shared set-up of the vector tests: default placement settings, a fresh combination and
// a known generator seed; and the live blocks of the tracked allocator.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/tb_base.h"
#include "layer/lxvector.h"
#include "session/tb_test.h"

class VectorTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    static void reset()
    {
        tbSetVectorShift(512);
        tbSetVectorAlign(0);
        tbSetAlignSrc(true);
        tbSetAlignByByte(true);
        tbTest::m_vectorNum = 0;
        tbTest::m_vectorShift = 0;
        lxVector::m_seed = 7;
    }
};

struct LiveBlock {
    void* p;
    int size;
    tbObject* owner;
};

inline std::vector<LiveBlock> liveBlocks()
{
    std::vector<LiveBlock> blocks;
    LiveBlock b;
    for (b.p = tbMallocFirst(&b.size, &b.owner); b.p; b.p = tbMallocNext(&b.size, &b.owner))
        blocks.push_back(b);
    return blocks;
}

inline std::string s(const tbString& t) { return t.c_str(); }

// The 17 typed aliases of a vector, in declaration order.
inline std::vector<const void*> aliases(const lxVector& v)
{
    return {v.m_p8u, v.m_p16u, v.m_p32u, v.m_p64u, v.m_p8s, v.m_p16s, v.m_p32s, v.m_p64s, v.m_p8sc,
            v.m_p16sc, v.m_p16uc, v.m_p32sc, v.m_p64sc, v.m_p32f, v.m_p64f, v.m_p32fc, v.m_p64fc};
}

// Every element type, in the order of the aliases.
const lxType kAllTypes[] = {lx8u, lx16u, lx32u, lx64u, lx8s, lx16s, lx32s, lx64s, lx8sc,
                            lx16sc, lx16uc, lx32sc, lx64sc, lx32f, lx64f, lx32fc, lx64fc};
