/* Run under valgrind's memcheck: the key bytes are marked undefined, so a branch or a memory
 * address that depends on them is reported as a use of an undefined value, and
 * `valgrind --error-exitcode=1` fails. Covers key set-up (Init, SetKey) and the XTS functions,
 * whose direct form expands both keys on every call. Results are not inspected here (they
 * derive from the undefined key); the other AES tests check them. */
#include <valgrind/memcheck.h>
#include <initializer_list>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include "qelcp.h"

namespace {

int failures = 0;

void expectOk(QelStatusCode sts, const char* what)
{
    if (sts != qelStsNoErr) {
        fprintf(stderr, "%s: status %d\n", what, (int)sts);
        failures++;
    }
}

}  // namespace

int main()
{
    qelcpSetNumThreads(1);
    alignas(16) static uint8_t ctx[2048], xts[4096];
    uint8_t key[64], data[100], out[100], tweak[16];
    for (int i = 0; i < 64; i++)
        key[i] = (uint8_t)(37 * i + 11);
    memset(data, 0x5A, sizeof data);
    memset(tweak, 0xA5, sizeof tweak);
    VALGRIND_MAKE_MEM_UNDEFINED(key, sizeof key);

    for (int keyLen : {16, 24, 32}) {
        expectOk(qelsAESInit(key, keyLen, (QelsAESSpec*)ctx, (int)sizeof ctx), "qelsAESInit");
        expectOk(qelsAESSetKey(key + 32, keyLen, (QelsAESSpec*)ctx), "qelsAESSetKey");
    }
    for (int keyBits : {256, 512}) {
        expectOk(qelsAES_XTSInit(key, keyBits, 8 * 100, xts, (int)sizeof xts), "qelsAES_XTSInit");
        expectOk(qelsAES_XTSEncrypt(data, out, 8 * 100, xts, tweak, 0), "qelsAES_XTSEncrypt");
        expectOk(qelsAES_XTSDecrypt(out, out, 8 * 100, xts, tweak, 0), "qelsAES_XTSDecrypt");
        /* 797 bits: ciphertext stealing down to single bits. */
        expectOk(qelsAESEncryptXTS_Direct(data, out, 797, 0, tweak, key, keyBits, 1024), "qelsAESEncryptXTS_Direct");
        expectOk(qelsAESDecryptXTS_Direct(out, out, 797, 0, tweak, key, keyBits, 1024), "qelsAESDecryptXTS_Direct");
    }
    return failures ? 1 : 0;
}
