/* What the triple-DES tests share: DES key contexts in their own buffers, and the thread count
 * and data patterns of the AES tests. */
#ifndef QEL_TESTS_TDES_FIXTURE_H
#define QEL_TESTS_TDES_FIXTURE_H

#include <gtest/gtest.h>
#include <vector>
#include "aes_fixture.h" /* LibraryThreads, pattern */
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

/* Three contexts at different misalignments; one key given three times is single DES. */
struct TdesKeys {
    DesKey k1, k2, k3;
    TdesKeys(const Bytes& a, const Bytes& b, const Bytes& c) : k1(a, 1), k2(b, 2), k3(c, 7) {}
};

using aestest::LibraryThreads;
using aestest::pattern;

}  // namespace tdestest

#endif
