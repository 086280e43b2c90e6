// SMS4 confidentiality modes: encryption and decryption in ECB, CBC, CFB, OFB and CTR, one
// test per function, measured in clocks per byte over in-place, length, key size (128 bits;
// the library uses the first 16 key bytes of a longer key) and the mode's own parameter.
#include "qelcp/sms4.h"
#include "suites/block_mode_suite.h"

namespace {

struct Sms4Cipher {
    static constexpr int keyBits[1] = {128};
    static int getSize(int* size) { return qelsSMS4GetSize(size); }
    static int init(const uint8_t* key, int keyBytes, void* ctx, int size)
    {
        return qelsSMS4Init(key, keyBytes, (QelsSMS4Spec*)ctx, size);
    }
};

class TimcpSMS4 : public TimBlockModes<Sms4Cipher> {
public:
    using TimBlockModes::TimBlockModes;
};

}  // namespace

BLOCK_MODE_TESTS(TimcpSMS4, qelsSMS4, QelsSMS4Spec, Sms4Cipher);
