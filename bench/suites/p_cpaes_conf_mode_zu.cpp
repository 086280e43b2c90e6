// AES confidentiality modes: encryption and decryption in ECB, CBC, CFB, OFB and CTR, one
// test per function, measured in clocks per byte over in-place, length, key size and the
// mode's own parameter (segment size for CFB/OFB, counter width for CTR, none for ECB/CBC).
// The key schedule is built once per combination, outside the timed calls.
#include "qelcp/aes.h"
#include "suites/block_mode_suite.h"

namespace {

struct AesCipher {
    static constexpr int keyBits[3] = {128, 192, 256};
    static int getSize(int* size) { return qelsAESGetSize(size); }
    static int init(const uint8_t* key, int keyBytes, void* ctx, int size)
    {
        return qelsAESInit(key, keyBytes, (QelsAESSpec*)ctx, size);
    }
};

class TimAES : public TimBlockModes<AesCipher> {
public:
    using TimBlockModes::TimBlockModes;
};

}  // namespace

BLOCK_MODE_TESTS(TimAES, qelsAES, QelsAESSpec, AesCipher);
