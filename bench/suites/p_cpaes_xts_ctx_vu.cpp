// AES-XTS through a context, in clocks per byte: both key schedules are built once per
// combination by qelsAES_XTSInit, and each call encrypts or decrypts one whole data unit.
// Set-up statuses go through checkStatus: a refused set-up prints its line and ends the test.
#include "layer/lxbench.h"

#include "qelcp/aes.h"
#include "suites/aes_xts_common.h"
#include "suites/per_byte_test.h"

namespace {

XtsUnit unit;
void* pCtx = nullptr;

}  // namespace

namespace {

class TimAES_XTS_ctx : public PerByteTest<XtsUnit, unit> {
public:
    using PerByteTest::PerByteTest;

    bool initData() override
    {
        if (!unit.bitCountsFit() || !unit.create())
            return false;
        int size = 0;
        if (checkStatus(qelsAES_XTSGetSize(&size), tbString("qelsAES_XTSGetSize")) > TB_RES_WRN)
            return false;
        pCtx = tbMalloc(size, 0, 0, nullptr);
        if (pCtx == nullptr)
            return false;
        return checkStatus(qelsAES_XTSInit(unit.key.m_p8u, unit.keyBits(), unit.dataBits(), pCtx, size),
                           tbString("qelsAES_XTSInit")) <= TB_RES_WRN;
    }

    void flushData() override
    {
        unit.destroy();
        tbFree(pCtx);
        pCtx = nullptr;
    }
};

}  // namespace

LX_TIMING(qelsAES_XTSEncrypt,
          qelsAES_XTSEncrypt(unit.src.m_p8u, unit.dst.m_p8u, unit.dataBits(), pCtx, unit.twk.m_p8u, 0))
LX_TIMING(qelsAES_XTSDecrypt,
          qelsAES_XTSDecrypt(unit.src.m_p8u, unit.dst.m_p8u, unit.dataBits(), pCtx, unit.twk.m_p8u, 0))
LX_REG(TimAES_XTS_ctx, qelsAES_XTSEncrypt);
LX_REG(TimAES_XTS_ctx, qelsAES_XTSDecrypt);
