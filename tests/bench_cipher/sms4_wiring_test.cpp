// The SMS4 mode benchmark hands the library the data it prepared: one measured call gives
// OpenSSL's SM4 output for the test's key, IV and counter (a key longer than 128 bits counts
// with its first 16 bytes).
#include "suites/p_cpsms4_conf_mode_zu.cpp"

#include "wiring.h"

namespace {

const ModeCase sms4Cases[] = {
    {"qelsSMS4EncryptECB", REF_ECB, true, 0, 0},   {"qelsSMS4DecryptECB", REF_ECB, false, 0, 0},
    {"qelsSMS4EncryptCBC", REF_CBC, true, 0, 0},   {"qelsSMS4DecryptCBC", REF_CBC, false, 0, 0},
    {"qelsSMS4EncryptCFB", REF_CFB, true, 1, 0},   {"qelsSMS4EncryptCFB", REF_CFB, true, 16, 0},
    {"qelsSMS4DecryptCFB", REF_CFB, false, 8, 0},  {"qelsSMS4DecryptCFB", REF_CFB, false, 16, 0},
    {"qelsSMS4EncryptOFB", REF_OFB, true, 8, 0},   {"qelsSMS4DecryptOFB", REF_OFB, false, 16, 0},
    {"qelsSMS4EncryptCTR", REF_CTR, true, 0, 128}, {"qelsSMS4DecryptCTR", REF_CTR, false, 0, 128},
};

TEST(Sms4BenchWiring, OutputMatchesReference)
{
    BlockModeSuite<Sms4Cipher>& s = blockModes;
    const ModeData data = {&s.Src, &s.Dst, &s.pIV, &s.pCtrValue, {&s.pKey}, &s.pSrc, &s.pDst, false};
    for (const ModeCase& c : sms4Cases) {
        for (int keyBits : {128, 256}) {
            for (bool inPlace : {false, true}) {
                tbTest* test = registeredTest(c.func);
                ASSERT_NE(nullptr, test);
                startTest(test);
                onlyValue<bool>(s.inplace, inPlace);
                onlyValue<int>(s.msgLen, 64);
                onlyValue<int>(s.keyLen, keyBits);
                onlyValue<int>(s.blockSize, c.segment);
                checkModeCalls(test, "SM4-ECB", c, data, inPlace, 16);
            }
        }
    }
}

}  // namespace
