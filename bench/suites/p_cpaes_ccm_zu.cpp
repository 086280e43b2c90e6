// AES-CCM encryption and decryption of one whole message per call, in clocks per byte: each
// call starts the message afresh (12-byte nonce, 16 bytes of associated data) and processes
// all "len" bytes, so the figure covers the per-message set-up as well. The tag is not read
// and decryption verifies none. Set-up statuses are tested raw: a refused combination is
// skipped without a message.
#include "layer/lxbench.h"

#include <stdint.h>

#include "qelcp/ccm.h"
#include "suites/aes_message_common.h"
#include "suites/per_byte_test.h"

namespace {

AesMessage msg;
QelsAES_CCMState* pCtx = nullptr;

}  // namespace

namespace {

class TimAES_CCM : public PerByteTest<AesMessage, msg> {
public:
    using PerByteTest::PerByteTest;

    bool initData() override
    {
        if (!msg.create())
            return false;
        int size = 0;
        if (qelsAES_CCMGetSize(&size) != 0)
            return false;
        pCtx = (QelsAES_CCMState*)tbMalloc(size, 0, 0, nullptr);
        return qelsAES_CCMInit(msg.key.m_p8u, msg.keyLen.value(), pCtx, size) == 0 &&
               qelsAES_CCMMessageLen((uint64_t)msg.len.value(), pCtx) == 0 &&
               qelsAES_CCMTagLen(AesMessage::TAG_LEN, pCtx) == 0;
    }

    void flushData() override
    {
        msg.destroy();
        tbFree(pCtx);
        pCtx = nullptr;
    }
};

}  // namespace

// A new message per call: the start's failure skips the text.
template <QelStatusCode (*Process)(const uint8_t*, uint8_t*, int, QelsAES_CCMState*)>
static int ccmMessage()
{
    const int status = qelsAES_CCMStart(msg.iv.m_p8u, AesMessage::IV_LEN, msg.ad.m_p8u, AesMessage::AD_LEN, pCtx);
    return status != 0 ? status : Process(msg.src.m_p8u, msg.dst.m_p8u, msg.len.value(), pCtx);
}

LX_TIMING(wrap_qelsAES_CCMEncrypt, ccmMessage<qelsAES_CCMEncrypt>())
LX_TIMING(wrap_qelsAES_CCMDecrypt, ccmMessage<qelsAES_CCMDecrypt>())
LX_REG(TimAES_CCM, wrap_qelsAES_CCMEncrypt);
LX_REG(TimAES_CCM, wrap_qelsAES_CCMDecrypt);
