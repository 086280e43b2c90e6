/* What the SMS4, ciphertext-stealing and CCM tests share: key contexts in their own buffers, the
 * library thread count for one test and the published examples of this folder. */
#ifndef QEL_TESTS_SMS4_CCM_FIXTURE_H
#define QEL_TESTS_SMS4_CCM_FIXTURE_H

#include <gtest/gtest.h>
#include <omp.h>
#include <string>
#include <vector>
#include "qelcp.h"
#include "support/vectors.h"

namespace smstest {

using qeltest::Bytes;
using qeltest::fromHex;
using qeltest::toHex;

/* A context `misalign` bytes past the start of its own buffer. */
struct Sms4Key {
    std::vector<uint8_t> buffer;
    QelsSMS4Spec* ctx = nullptr;
    explicit Sms4Key(const Bytes& key, size_t misalign = 1)
    {
        int size = 0;
        qelsSMS4GetSize(&size);
        buffer.assign((size_t)size + misalign, 0);
        ctx = (QelsSMS4Spec*)(buffer.data() + misalign);
        EXPECT_EQ(qelStsNoErr, qelsSMS4Init(key.data(), (int)key.size(), ctx, size));
    }
};

struct AesKey {
    std::vector<uint8_t> buffer;
    QelsAESSpec* ctx = nullptr;
    explicit AesKey(const Bytes& key, size_t misalign = 5)
    {
        int size = 0;
        qelsAESGetSize(&size);
        buffer.assign((size_t)size + misalign, 0);
        ctx = (QelsAESSpec*)(buffer.data() + misalign);
        EXPECT_EQ(qelStsNoErr, qelsAESInit(key.data(), (int)key.size(), ctx, size));
    }
};

/* The library thread count for the lifetime of the object. */
struct LibraryThreads {
    explicit LibraryThreads(int n)
    {
        omp_set_dynamic(0);
        qelcpSetNumThreads(n);
    }
    ~LibraryThreads() { qelcpSetNumThreads(1); }
};

/* The records of one section of published.rsp. */
inline std::vector<qeltest::VectorRecord> published(const std::string& section)
{
    std::vector<qeltest::VectorRecord> out;
    for (const auto& r : qeltest::readVectorPath(QEL_SMS4_CCM_VECTORS))
        if (r.section == section)
            out.push_back(r);
    EXPECT_FALSE(out.empty()) << section;
    return out;
}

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

}  // namespace smstest

#endif
