// The generic hash interface that selects the algorithm by its id: Update and the one-shot
// message hash over message lengths and nine algorithms, in clocks per message byte.
#include "layer/lxbench.h"
#include "qelcp/hash.h"
#include "suites/hash_common.h"

namespace {

HashAlgData s_data;
int alg = 0;

struct ById {
    static HashAlgData& data() { return s_data; }
    static void select(int value)
    {
        int n;
        const int i = hashAlgIndex(value);
        alg = i < 0 ? 0 : hashAlgRows(&n)[i].id;
    }
    static constexpr const char* getSizeName = "qelsHashGetSize";
    static QelStatusCode getSize(int* size) { return qelsHashGetSize(size); }
    static constexpr const char* initName = "qelsHashInit";
    static QelStatusCode init(void* state) { return qelsHashInit((_cpHashCtx*)state, alg); }
};

}  // namespace

namespace {

class TimcpHashV : public HashAlgTest<ById> {
public:
    using HashAlgTest<ById>::HashAlgTest;
};

}  // namespace

LX_TIMING(qelsHashUpdate, qelsHashUpdate(s_data.pSrc.m_p8u, s_data.msgLen.value(), (_cpHashCtx*)s_data.pState))
LX_TIMING(qelsHashMessage, qelsHashMessage(s_data.pSrc.m_p8u, s_data.msgLen.value(), s_data.md, alg))
LX_REG(TimcpHashV, qelsHashUpdate);
LX_REG(TimcpHashV, qelsHashMessage);
