/* What the SMS4, ciphertext-stealing and CCM tests share: the AES tests' helpers, SMS4 key
 * contexts in their own buffers and the published examples of this folder. */
#ifndef QEL_TESTS_SMS4_CCM_FIXTURE_H
#define QEL_TESTS_SMS4_CCM_FIXTURE_H

#include <string>
#include <vector>
#include "aes_fixture.h"

namespace smstest {

using qeltest::Bytes;
using qeltest::fromHex;
using qeltest::toHex;
using aestest::AesKey;
using aestest::LibraryThreads;
using aestest::pattern;

/* An SMS4 context `misalign` bytes past the start of its own buffer. */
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

}  // namespace smstest

#endif
