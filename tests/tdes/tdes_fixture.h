/* What the triple-DES tests share: DES key contexts in their own buffers and the library thread
 * count for one test. */
#ifndef QEL_TESTS_TDES_FIXTURE_H
#define QEL_TESTS_TDES_FIXTURE_H

#include <gtest/gtest.h>
#include <omp.h>
#include <vector>
#include "qelcp.h"
#include "support/vectors.h"

namespace tdestest {

using qeltest::Bytes;
using qeltest::fromHex;
using qeltest::toHex;

/* A DES context `misalign` bytes past the start of its own buffer. */
struct DesKey {
    std::vector<uint8_t> buffer;
    QelsDESSpec* ctx = nullptr;

    explicit DesKey(const Bytes& key, size_t misalign = 0)
    {
        int size = 0;
        qelsDESGetSize(&size);
        buffer.assign((size_t)size + misalign, 0);
        ctx = (QelsDESSpec*)(buffer.data() + misalign);
        EXPECT_EQ(qelStsNoErr, qelsDESInit(key.data(), ctx));
    }
};

/* Three keys; with one key given, the same context three times (single DES). */
struct TdesKeys {
    DesKey k1, k2, k3;
    TdesKeys(const Bytes& a, const Bytes& b, const Bytes& c) : k1(a, 1), k2(b, 2), k3(c, 7) {}
};

/* The library thread count for the lifetime of the object; the runtime grants whole teams. */
struct LibraryThreads {
    explicit LibraryThreads(int n)
    {
        omp_set_dynamic(0);
        qelcpSetNumThreads(n);
    }
    ~LibraryThreads() { qelcpSetNumThreads(1); }
};

inline Bytes pattern(size_t n, unsigned seed)
{
    Bytes b(n);
    uint32_t x = seed * 2654435761u + 1;
    for (auto& v : b) {
        x = x * 1103515245u + 12345u;
        v = (uint8_t)(x >> 24);
    }
    return b;
}

}  // namespace tdestest

#endif
