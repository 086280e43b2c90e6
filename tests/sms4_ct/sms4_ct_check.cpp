/* SMS4 key set-up and blocks, ciphertext stealing and CCM under memcheck with the key and the
 * plaintext secret: no branch and no address may depend on them. */
#include <cstring>
#include "qelcp.h"
#include "support/ct/ct_check.h"

namespace {

// Not const, because its bytes are marked secret and released again. The cases share it, so each
// releases it before it ends. The first case also uses it as the plaintext block.
uint8_t key[16] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef, 0xfe, 0xdc, 0xba, 0x98, 0x76, 0x54, 0x32, 0x10};
// The expected result of enciphering the key bytes under themselves.
const uint8_t standardCipher[16] = {0x68, 0x1e, 0xdf, 0x34, 0xd2, 0x06, 0x96, 0x5e,
                                    0x86, 0xb3, 0xe9, 0x4f, 0x53, 0x6e, 0x42, 0x46};

QEL_CT_CASE(sms4_key_and_block)
{
    uint8_t ctxBuf[300], block[16], back[16];
    int size = 0;
    qelsSMS4GetSize(&size);
    memcpy(block, key, 16);
    qelct::secret(key, sizeof key);
    qelct::secret(block, sizeof block);
    // The status comes from a call that handled the secret key, so it goes through reveal before
    // the comparison branches on it.
    QEL_CT_EXPECT(qelct::reveal(qelsSMS4Init(key, 16, (QelsSMS4Spec*)ctxBuf, size)) == qelStsNoErr);
    const auto* ctx = (const QelsSMS4Spec*)ctxBuf;
    QEL_CT_EXPECT(qelsSMS4EncryptECB(block, block, 16, ctx) == qelStsNoErr);
    // Copied before the release below, so back is still secret when it is deciphered and the
    // decryption is checked under the same conditions.
    memcpy(back, block, 16);
    // memcmp branches on the bytes it reads, so a buffer has to be released before it is compared.
    qelct::release(block, sizeof block);
    QEL_CT_EXPECT(memcmp(block, standardCipher, 16) == 0);
    QEL_CT_EXPECT(qelsSMS4DecryptECB(back, back, 16, ctx) == qelStsNoErr);
    qelct::release(back, sizeof back);
    qelct::release(key, sizeof key);
    QEL_CT_EXPECT(memcmp(back, key, 16) == 0);
}

QEL_CT_CASE(cts_both_ciphers)
{
    // 45 bytes are two whole blocks and a tail of 13, so the stealing path runs.
    uint8_t aesBuf[700], smsBuf[300], iv[16] = {0}, plain[45], out[45], back[45];
    int aesSize = 0, smsSize = 0;
    qelsAESGetSize(&aesSize);
    qelsSMS4GetSize(&smsSize);
    for (int i = 0; i < 45; i++)
        plain[i] = (uint8_t)(7 * i);
    qelct::secret(key, sizeof key);
    qelct::secret(plain, sizeof plain);
    qelsAESInit(key, 16, (QelsAESSpec*)aesBuf, aesSize);
    qelsSMS4Init(key, 16, (QelsSMS4Spec*)smsBuf, smsSize);
    QEL_CT_EXPECT(qelsAESEncryptCBC_CS3(plain, out, 45, (const QelsAESSpec*)aesBuf, iv) == qelStsNoErr);
    QEL_CT_EXPECT(qelsAESDecryptCBC_CS3(out, back, 45, (const QelsAESSpec*)aesBuf, iv) == qelStsNoErr);
    QEL_CT_EXPECT(qelsSMS4EncryptCBC_CS1(plain, out, 45, (const QelsSMS4Spec*)smsBuf, iv) == qelStsNoErr);
    // Deciphers in place, so out ends as plaintext while back holds the AES round trip. The AES
    // ciphertext in out was already consumed before SMS4 overwrote it.
    QEL_CT_EXPECT(qelsSMS4DecryptCBC_CS1(out, out, 45, (const QelsSMS4Spec*)smsBuf, iv) == qelStsNoErr);
    qelct::release(plain, sizeof plain);
    qelct::release(back, sizeof back);
    qelct::release(out, sizeof out);
    QEL_CT_EXPECT(memcmp(back, plain, 45) == 0 && memcmp(out, plain, 45) == 0);
    qelct::release(key, sizeof key);
}

QEL_CT_CASE(ccm_both_ciphers)
{
    uint8_t buf[800], nonce[12] = {1, 2, 3}, ad[20] = {4}, plain[37], out[37], tag[16], tag2[16];
    for (int i = 0; i < 37; i++)
        plain[i] = (uint8_t)(3 * i);
    // Round 0 runs AES and round 1 SMS4 in the same buffer, each starting with its own Init. Key
    // and plaintext are marked secret again each round because the end of the round releases them.
    for (int fam = 0; fam < 2; fam++) {
        int size = 0;
        fam ? qelsSMS4_CCMGetSize(&size) : qelsAES_CCMGetSize(&size);
        qelct::secret(key, sizeof key);
        qelct::secret(plain, sizeof plain);
        auto* a = (QelsAES_CCMState*)buf;
        auto* s = (QelsSMS4_CCMState*)buf;
        QEL_CT_EXPECT(qelct::reveal(fam ? qelsSMS4_CCMInit(key, 16, s, size) : qelsAES_CCMInit(key, 16, a, size)) == qelStsNoErr);
        // Pass 0 enciphers plain into out and pass 1 deciphers out in place. One Init serves both,
        // but the message length, tag length and Start are given again to begin a new message.
        for (int pass = 0; pass < 2; pass++) {
            uint8_t* t = pass ? tag2 : tag;
            fam ? qelsSMS4_CCMMessageLen(37, s) : qelsAES_CCMMessageLen(37, a);
            fam ? qelsSMS4_CCMTagLen(16, s) : qelsAES_CCMTagLen(16, a);
            fam ? qelsSMS4_CCMStart(nonce, 12, ad, 20, s) : qelsAES_CCMStart(nonce, 12, ad, 20, a);
            const uint8_t* in = pass ? out : plain;
            uint8_t* o = pass ? out : out;
            for (int at = 0; at < 37; at += 13) {
                // The pieces are 13, 13 and 11 bytes, so block boundaries fall inside calls and
                // the state must carry partial blocks.
                const int n = at + 13 <= 37 ? 13 : 37 - at;
                QEL_CT_EXPECT((fam ? (pass ? qelsSMS4_CCMDecrypt(in + at, o + at, n, s) : qelsSMS4_CCMEncrypt(in + at, o + at, n, s))
                                   : (pass ? qelsAES_CCMDecrypt(in + at, o + at, n, a) : qelsAES_CCMEncrypt(in + at, o + at, n, a))) == qelStsNoErr);
            }
            QEL_CT_EXPECT((fam ? qelsSMS4_CCMGetTag(t, 16, s) : qelsAES_CCMGetTag(t, 16, a)) == qelStsNoErr);
        }
        qelct::release(out, sizeof out);
        qelct::release(plain, sizeof plain);
        qelct::release(tag, sizeof tag);
        qelct::release(tag2, sizeof tag2);
        // CCM authenticates the plaintext, so both passes must produce the same tag.
        QEL_CT_EXPECT(memcmp(out, plain, 37) == 0 && memcmp(tag, tag2, 16) == 0);
        qelct::release(key, sizeof key);
    }
}

}  // namespace
