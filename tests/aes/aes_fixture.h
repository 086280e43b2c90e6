/* What the AES test programs share: a key context in a vector, the library thread count for
 * one test, and the NIST CAVP files of a mode. */
#ifndef QEL_TESTS_AES_FIXTURE_H
#define QEL_TESTS_AES_FIXTURE_H

#include <gtest/gtest.h>
#include <omp.h>
#include <string>
#include <vector>
#include "qelcp.h"
#include "support/vectors.h"

namespace aestest {

using qeltest::Bytes;
using qeltest::fromHex;
using qeltest::toHex;

/* A context in its own buffer, `misalign` bytes past the vector's start. */
struct AesKey {
    std::vector<uint8_t> buffer;
    QelsAESSpec* ctx = nullptr;

    explicit AesKey(const Bytes& key, size_t misalign = 0)
    {
        int size = 0;
        qelsAESGetSize(&size);
        buffer.assign((size_t)size + misalign, 0);
        ctx = (QelsAESSpec*)(buffer.data() + misalign);
        EXPECT_EQ(qelStsNoErr, qelsAESInit(key.data(), (int)key.size(), ctx, size));
    }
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

/* The AESAVS known-answer and multi-block files of one mode folder, e.g. ("ECB", "ECB"). */
inline std::vector<std::string> aesavsFiles(const std::string& folder, const std::string& prefix)
{
    std::vector<std::string> files;
    for (const char* kind : {"GFSbox", "KeySbox", "VarKey", "VarTxt", "MMT"})
        for (const char* bits : {"128", "192", "256"})
            files.push_back("ciphers/AES/" + folder + "/" + prefix + kind + bits + ".rsp");
    return files;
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

}  // namespace aestest

#endif
