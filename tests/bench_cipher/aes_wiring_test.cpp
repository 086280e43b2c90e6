// The AES mode and key-expansion benchmarks hand the library the data they prepared: one
// measured call gives OpenSSL's output for the test's key, IV and counter.
#include "suites/p_cpaes_conf_mode_zu.cpp"

#include "wiring.h"

namespace {

// Each row gives the function, the reference mode, whether it encrypts, the segment size and the
// counter width in bits. Zero stands for a size or width the mode does not use.
const ModeCase aesCases[] = {
    {"qelsAESEncryptECB", REF_ECB, true, 0, 0},   {"qelsAESDecryptECB", REF_ECB, false, 0, 0},
    {"qelsAESEncryptCBC", REF_CBC, true, 0, 0},   {"qelsAESDecryptCBC", REF_CBC, false, 0, 0},
    {"qelsAESEncryptCFB", REF_CFB, true, 1, 0},   {"qelsAESEncryptCFB", REF_CFB, true, 8, 0},
    {"qelsAESEncryptCFB", REF_CFB, true, 16, 0},  {"qelsAESDecryptCFB", REF_CFB, false, 1, 0},
    {"qelsAESDecryptCFB", REF_CFB, false, 8, 0},  {"qelsAESDecryptCFB", REF_CFB, false, 16, 0},
    {"qelsAESEncryptOFB", REF_OFB, true, 8, 0},   {"qelsAESEncryptOFB", REF_OFB, true, 16, 0},
    {"qelsAESDecryptOFB", REF_OFB, false, 1, 0},  {"qelsAESDecryptOFB", REF_OFB, false, 16, 0},
    {"qelsAESEncryptCTR", REF_CTR, true, 0, 128}, {"qelsAESDecryptCTR", REF_CTR, false, 0, 128},
    {"qelsAESEncryptCTR", REF_CTR, true, 0, 5},
};

// Runs the 17 rows with three key lengths, each out of place and in place, which makes 102
// prepared combinations.
TEST(AesBenchWiring, OutputMatchesReference)
{
    BlockModeSuite<AesCipher>& s = blockModes;
    // Holds addresses of the suite's members rather than their contents, so one object serves all
    // runs although each run prepares its data anew.
    const ModeData data = {&s.Src, &s.Dst, &s.pIV, &s.pCtrValue, {&s.pKey}, &s.pSrc, &s.pDst, false};
    for (const ModeCase& c : aesCases) {
        for (int keyBits : {128, 192, 256}) {
            for (bool inPlace : {false, true}) {
                tbTest* test = registeredTest(c.func);
                ASSERT_NE(nullptr, test);
                startTest(test);
                onlyValue<bool>(s.inplace, inPlace);
                // 64 is a multiple of every segment size in the table: 64 segments of 1, 8 of 8 or
                // 4 of 16.
                onlyValue<int>(s.msgLen, 64);
                onlyValue<int>(s.keyLen, keyBits);
                onlyValue<int>(s.blockSize, c.segment);
                // Rows without a counter width leave ctrNumBitSize untouched.
                if (c.ctrBits)
                    s.ctrNumBitSize.init(c.ctrBits, "ctrNumBitSize", "");
                // The name ends in ECB for chained modes too, because the mode travels separately
                // in the row: a CBC row with 192 bits passes AES-192-ECB together with REF_CBC.
                const std::string cipher = "AES-" + std::to_string(keyBits) + "-ECB";
                checkModeCalls(test, cipher.c_str(), c, data, inPlace);
            }
        }
    }
}

}  // namespace
