/* What the AES-GCM, CMAC and SIV tests share: contexts in their own buffers, messages given in
 * pieces, and the vector files. */
#ifndef QEL_TESTS_AES_AEAD_FIXTURE_H
#define QEL_TESTS_AES_AEAD_FIXTURE_H

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "qelcp.h"
#include "support/vectors.h"

namespace aeadtest {

using qeltest::Bytes;
using qeltest::fromHex;
using qeltest::toHex;

/* A GCM or CMAC context in its own buffer, `misalign` bytes past the vector's start. */
template <QelStatusCode (*GetSize)(int*), QelStatusCode (*Init)(const uint8_t*, int, void*, int)>
struct Context {
    std::vector<uint8_t> buffer;
    void* ctx = nullptr;
    int size = 0;

    explicit Context(const Bytes& key, size_t misalign = 0)
    {
        GetSize(&size);
        buffer.assign((size_t)size + misalign, 0);
        ctx = buffer.data() + misalign;
        EXPECT_EQ(qelStsNoErr, Init(key.data(), (int)key.size(), ctx, size));
    }
};
typedef Context<qelsAES_GCMGetSize, qelsAES_GCMInit> Gcm;
typedef Context<qelsAES_CMACGetSize, qelsAES_CMACInit> Cmac;

/* Splits n bytes into pieces of the pattern's sizes, repeated until the bytes run out (the
 * last piece is cut short). An empty pattern gives one piece. */
inline std::vector<int> pieces(int n, const std::vector<int>& pattern)
{
    std::vector<int> out;
    if (pattern.empty()) {
        out.push_back(n);
        return out;
    }
    for (size_t i = 0; n > 0; i++) {
        int p = pattern[i % pattern.size()];
        p = p < n ? p : n;
        out.push_back(p);
        n -= p;
    }
    return out;
}

/* Feeds data to fn(ptr, len) in the pattern's pieces. */
template <typename Fn>
void feed(const Bytes& data, const std::vector<int>& pattern, Fn fn)
{
    size_t at = 0;
    for (int p : pieces((int)data.size(), pattern)) {
        fn(data.data() + at, p);
        at += (size_t)p;
    }
}

inline Bytes randomBytes(size_t n, uint32_t& state)
{
    Bytes b(n);
    for (auto& v : b) {
        state = state * 1664525u + 1013904223u;
        v = (uint8_t)(state >> 24);
    }
    return b;
}

inline std::string dataFile(const char* name) { return std::string(AEAD_DATA_DIR) + "/" + name; }

}  // namespace aeadtest

#endif
