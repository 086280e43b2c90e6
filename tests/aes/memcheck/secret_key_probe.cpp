/* The key bytes and the data are marked secret, so a branch or a memory address that depends on
 * them is reported by memcheck. Covers key set-up (Init, SetKey), the block functions in both
 * directions through ECB, CBC and CTR (one block and many), and the XTS functions, whose direct
 * form expands both keys on every call. Results are not inspected here (they derive from the
 * secret key); the other AES tests check them. The control `branch_on_key` branches on a key
 * byte, which must be reported. */
#include <initializer_list>
#include <cstring>
#include "qelcp.h"
#include "support/ct/ct_check.h"

namespace {

void expectOk(QelStatusCode sts, const char* what)
{
    if (sts != qelStsNoErr)
        fprintf(stderr, "%s: status %d\n", what, (int)sts);
    QEL_CT_EXPECT(sts == qelStsNoErr);
}

}  // namespace

QEL_CT_CASE(aes_secret_key)
{
    qelcpSetNumThreads(1);
    alignas(16) static uint8_t ctx[2048], xts[4096];
    uint8_t key[64], data[100], out[100], tweak[16];
    for (int i = 0; i < 64; i++)
        key[i] = (uint8_t)(37 * i + 11);
    memset(data, 0x5A, sizeof data);
    memset(tweak, 0xA5, sizeof tweak);
    qelct::secret(key, sizeof key);

    uint8_t blocks[80], iv[16], ctr[16];
    memset(blocks, 0x3C, sizeof blocks);
    memset(iv, 0x1F, sizeof iv);
    qelct::secret(blocks, sizeof blocks);
    for (int keyLen : {16, 24, 32}) {
        expectOk(qelsAESInit(key, keyLen, (QelsAESSpec*)ctx, (int)sizeof ctx), "qelsAESInit");
        expectOk(qelsAESSetKey(key + 32, keyLen, (QelsAESSpec*)ctx), "qelsAESSetKey");
        const QelsAESSpec* c = (const QelsAESSpec*)ctx;
        for (int len : {16, 80}) {
            uint8_t x[80];
            expectOk(qelsAESEncryptECB(blocks, x, len, c), "qelsAESEncryptECB");
            expectOk(qelsAESDecryptECB(blocks, x, len, c), "qelsAESDecryptECB");
            expectOk(qelsAESEncryptCBC(blocks, x, len, c, iv), "qelsAESEncryptCBC");
            expectOk(qelsAESDecryptCBC(blocks, x, len, c, iv), "qelsAESDecryptCBC");
            memset(ctr, 0xF0, sizeof ctr);
            expectOk(qelsAESEncryptCTR(blocks, x, len - 3, c, ctr, 64), "qelsAESEncryptCTR");
        }
    }
    for (int keyBits : {256, 512}) {
        expectOk(qelsAES_XTSInit(key, keyBits, 8 * 100, xts, (int)sizeof xts), "qelsAES_XTSInit");
        expectOk(qelsAES_XTSEncrypt(data, out, 8 * 100, xts, tweak, 0), "qelsAES_XTSEncrypt");
        expectOk(qelsAES_XTSDecrypt(out, out, 8 * 100, xts, tweak, 0), "qelsAES_XTSDecrypt");
        /* 797 bits: ciphertext stealing down to single bits. */
        expectOk(qelsAESEncryptXTS_Direct(data, out, 797, 0, tweak, key, keyBits, 1024), "qelsAESEncryptXTS_Direct");
        expectOk(qelsAESDecryptXTS_Direct(out, out, 797, 0, tweak, key, keyBits, 1024), "qelsAESDecryptXTS_Direct");
    }
}

QEL_CT_CONTROL(branch_on_key)
{
    uint8_t key[16];
    for (int i = 0; i < 16; i++)
        key[i] = (uint8_t)(37 * i + 11);
    qelct::secret(key, sizeof key);
    if (key[0] == 11)
        fputs("key byte 11\n", stderr);
}
