// AES-GCM encryption and decryption with a 16-byte tag, in clocks per byte. One message per
// combination is started in initData (12-byte IV, 16 bytes of AAD); every call continues it by
// "len" bytes and then reads the tag of everything so far, which leaves the message open. So
// the figure is the bulk counter-mode and GHASH work plus one tag, without IV or AAD.
// Decryption compares its tag with nothing. Set-up statuses go through checkStatus: a refused
// set-up prints its line and ends the test.
#include "layer/lxbench.h"

#include <stdint.h>

#include "qelcp/aes_aead.h"
#include "suites/aes_message_common.h"
#include "suites/per_byte_test.h"

namespace {

AesMessage msg;
lxVector pTag(lx8u);
void* pState = nullptr;

}  // namespace

namespace {

class TimAES_GCM : public PerByteTest<AesMessage, msg> {
public:
    using PerByteTest::PerByteTest;

    bool initData() override
    {
        if (!msg.create() || !pTag.createVector(AesMessage::TAG_LEN, SET_ZERO, 0, 0))
            return false;
        int size = 0;
        if (checkStatus(qelsAES_GCMGetSize(&size), tbString("qelsAES_GCMGetSize")) > TB_RES_WRN)
            return false;
        pState = tbMalloc(size, 0, 0, nullptr);
        if (pState == nullptr)
            return false;
        if (checkStatus(qelsAES_GCMInit(msg.key.m_p8u, msg.keyLen.value(), pState, size), tbString("qelsAES_GCMInit")) >
            TB_RES_WRN)
            return false;
        return checkStatus(qelsAES_GCMStart(msg.iv.m_p8u, AesMessage::IV_LEN, msg.ad.m_p8u, AesMessage::AD_LEN, pState),
                           tbString("qelsAES_GCMStart")) <= TB_RES_WRN;
    }

    void flushData() override
    {
        pTag.deleteVector();
        msg.destroy();
        tbFree(pState);
        pState = nullptr;
    }
};

}  // namespace

// "len" more bytes of the open message, then its tag; a failed text call skips the tag.
template <QelStatusCode (*Process)(const uint8_t*, uint8_t*, int, void*)>
static int gcmContinue()
{
    const int status = Process(msg.src.m_p8u, msg.dst.m_p8u, msg.len.value(), pState);
    return status != 0 ? status : qelsAES_GCMGetTag(pTag.m_p8u, AesMessage::TAG_LEN, pState);
}

LX_TIMING(wrap_AES_GCM_enc_auth, gcmContinue<qelsAES_GCMEncrypt>())
LX_TIMING(wrap_AES_GCM_dec_verify, gcmContinue<qelsAES_GCMDecrypt>())
LX_REG(TimAES_GCM, wrap_AES_GCM_enc_auth);
LX_REG(TimAES_GCM, wrap_AES_GCM_dec_verify);
