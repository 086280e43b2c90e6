// AES-XTS without a context, in clocks per byte: each call hands the raw keys to the library,
// so the figure includes the expansion of both keys on every call. Nothing of the library is
// called in set-up: values it refuses show in the timed calls, whose failure ends the test.
#include "layer/lxbench.h"

#include "qelcp/aes.h"
#include "suites/aes_xts_common.h"
#include "suites/per_byte_test.h"

namespace {

XtsUnit unit;
int keyLenBit = 0;  // the combination's "aesKeyLen"

}  // namespace

namespace {

class TimAES_XTS_Direct : public PerByteTest<XtsUnit, unit> {
public:
    using PerByteTest::PerByteTest;

    bool initData() override
    {
        keyLenBit = unit.aesKeyLenBit.value();
        return unit.bitCountsFit() && unit.create();
    }

    void flushData() override { unit.destroy(); }
};

}  // namespace

LX_TIMING(qelsAESEncryptXTS_Direct, qelsAESEncryptXTS_Direct(unit.src.m_p8u, unit.dst.m_p8u, unit.dataBits(), 0,
                                                             unit.twk.m_p8u, unit.key.m_p8u, 2 * keyLenBit,
                                                             unit.dataBits()))
LX_TIMING(qelsAESDecryptXTS_Direct, qelsAESDecryptXTS_Direct(unit.src.m_p8u, unit.dst.m_p8u, unit.dataBits(), 0,
                                                             unit.twk.m_p8u, unit.key.m_p8u, 2 * keyLenBit,
                                                             unit.dataBits()))
LX_REG(TimAES_XTS_Direct, qelsAESEncryptXTS_Direct);
LX_REG(TimAES_XTS_Direct, qelsAESDecryptXTS_Direct);
