// The generic hash interface that takes a hash-method record: Update and the one-shot
// message hash over message lengths and nine algorithms, in clocks per message byte.
#include "layer/lxbench.h"
#include "qelcp/hash.h"
#include "suites/hash_common.h"

namespace {

HashAlgData s_data;
const _cpHashMethodRecord* method = nullptr;

// The record getters in the row order of hashAlgRows.
const _cpHashMethodRecord* (*const methodGetters[])(void) = {
    qelsHashMethod_SHA1_TT, qelsHashMethod_SHA256_TT, qelsHashMethod_SHA224_TT,
    qelsHashMethod_SHA512,  qelsHashMethod_SHA384,    qelsHashMethod_MD5,
    qelsHashMethod_SM3,     qelsHashMethod_SHA512_224, qelsHashMethod_SHA512_256,
};

struct ByMethod {
    static HashAlgData& data() { return s_data; }
    static void select(int value)
    {
        const int i = hashAlgIndex(value);
        method = i < 0 ? nullptr : methodGetters[i]();
    }
    static constexpr const char* getSizeName = "qelsHashGetSize_rmf";
    static QelStatusCode getSize(int* size) { return qelsHashGetSize_rmf(size); }
    static constexpr const char* initName = "qelsHashInit_rmf";
    static QelStatusCode init(void* state) { return qelsHashInit_rmf((_cpHashCtx_rmf*)state, method); }
};

}  // namespace

namespace {

class TimcpHash_rmf : public HashAlgTest<ByMethod> {
public:
    using HashAlgTest<ByMethod>::HashAlgTest;
};

}  // namespace

LX_TIMING(qelsHashUpdate_rmf,
          qelsHashUpdate_rmf(s_data.pSrc.m_p8u, s_data.msgLen.value(), (_cpHashCtx_rmf*)s_data.pState))
LX_TIMING(qelsHashMessage_rmf, qelsHashMessage_rmf(s_data.pSrc.m_p8u, s_data.msgLen.value(), s_data.md, method))
LX_REG(TimcpHash_rmf, qelsHashUpdate_rmf);
LX_REG(TimcpHash_rmf, qelsHashMessage_rmf);
