/* CCM (counter with CBC-MAC) as a streaming context, one design for AES and SMS4. The record
 * holds the running CBC-MAC, the initial counter block and its keystream S0, the keystream and
 * the plaintext of the open text block, and the family's key context after it. The two
 * families differ only in the key context (table at the end). */
#include <string.h>
#include "cipher/aes_key_schedule.h"
#include "cipher/cipher_blocks.h"
#include "cipher/cipher_family.h"
#include "frame/bytes.h"
#include "frame/constant_time.h"

#define CCM_ID 0x4B61737Bu
#define CCM_BLOCK 16

/* Which settings are current, in the word that also aligns the 64-bit lengths. Init clears all;
 * MessageLen and TagLen set theirs and void a Start made before them. */
enum { kMessageLenSet = 1, kTagLenSet = 2, kStarted = 4, kLengthsSet = kMessageLenSet | kTagLenSet };

/* The record lies on a 4-byte boundary: its 64-bit fields are aligned to 4 in every build. */
typedef uint64_t cpCcmLength __attribute__((aligned(4)));

namespace {

/* 112 bytes; the key context follows it. */
struct cpCcmState {
    uint32_t id;
    uint32_t phase;
    cpCcmLength msgLen;    /* set by MessageLen */
    cpCcmLength processed; /* text bytes since Start */
    uint32_t tagLen;    /* set by TagLen: 4 .. 16, even */
    uint32_t counter;   /* the last counter block used (low 32 bits; the blocks are counted in 64) */
    uint8_t ctr0[CCM_BLOCK];
    uint8_t s0[CCM_BLOCK];
    uint8_t keystream[CCM_BLOCK];
    uint8_t buffer[CCM_BLOCK]; /* plaintext of the open block, not yet in the MAC */
    uint8_t mac[CCM_BLOCK];
};

}  // namespace

static_assert(sizeof(cpCcmState) == 112 && alignof(cpCcmState) == 4, "the CCM record header is 112 bytes");

struct _cpAesCcmCtx {
    cpCcmState state;
};
struct _cpSms4CcmCtx {
    cpCcmState state;
};

namespace {

/* One CCM family: where and how its key context lives. */
struct CcmFamily {
    int bufferSize;
    bool (*keyLengthOk)(int keyLen);
    void (*initKey)(const uint8_t* pKey, int keyLen, void* pKeyArea); /* after the length check */
    cpCipherAtFn cipherAt;
};

QEL_INLINE cpCcmState* stateAt(void* p) { return cpAlignPtr<cpCcmState>(p, 4); }
QEL_INLINE const cpCcmState* stateAt(const void* p) { return cpAlignPtr<cpCcmState>(p, 4); }
QEL_INLINE const void* keyArea(const cpCcmState* s) { return s + 1; }

/* The record and its key context, checked: null, the CCM id, then the key context's id. The
 * cipher record is filled on success. */
QelStatusCode openState(const CcmFamily& f, const void* pCtx, cpBlockCipher* pCipher)
{
    if (!pCtx)
        return qelStsNullPtrErr;
    const cpCcmState* s = stateAt(pCtx);
    if (s->id != CCM_ID || !f.cipherAt(keyArea(s), pCipher))
        return qelStsContextMatchErr;
    return qelStsNoErr;
}

QEL_INLINE void encrypt(const cpBlockCipher& c, const uint8_t* pIn, uint8_t* pOut)
{
    c.encryptBlock(pIn, pOut, c.rounds, c.encKeys);
}

/* mac = E(mac XOR block) */
QEL_INLINE void macBlock(const cpBlockCipher& c, uint8_t* mac, const uint8_t* block)
{
    cpXorBlock16(mac, mac, block);
    encrypt(c, mac, mac);
}

/* The keystream of counter block number `block`: ctr0 with its last q bytes replaced by the
 * low q bytes of the number. */
void keystreamOf(const cpBlockCipher& c, const cpCcmState* s, uint64_t block, uint8_t* pOut)
{
    const int q = (s->ctr0[0] & 7) + 1;
    uint8_t ctr[CCM_BLOCK], number[8];
    memcpy(ctr, s->ctr0, CCM_BLOCK);
    cpStoreBE64(number, block);
    memcpy(ctr + CCM_BLOCK - q, number + 8 - q, (size_t)q);
    encrypt(c, ctr, pOut);
}

QelStatusCode getSize(const CcmFamily& f, int* pSize)
{
    if (!pSize)
        return qelStsNullPtrErr;
    *pSize = f.bufferSize;
    return qelStsNoErr;
}

QelStatusCode init(const CcmFamily& f, const uint8_t* pKey, int keyLen, void* pCtx, int ctxSize)
{
    if (!pCtx)
        return qelStsNullPtrErr;
    if (ctxSize < f.bufferSize)
        return qelStsMemAllocErr;
    if (!f.keyLengthOk(keyLen))
        return qelStsLengthErr;
    cpCcmState* s = stateAt(pCtx);
    cpCtWipe(s, sizeof *s);
    s->id = CCM_ID;
    f.initKey(pKey, keyLen, s + 1);
    return qelStsNoErr;
}

QelStatusCode messageLen(const CcmFamily& f, uint64_t msgLen, void* pCtx)
{
    cpBlockCipher c;
    QelStatusCode sts = openState(f, pCtx, &c);
    if (sts != qelStsNoErr)
        return sts;
    if (msgLen == 0)
        return qelStsLengthErr;
    cpCcmState* s = stateAt(pCtx);
    s->msgLen = msgLen;
    s->phase = (s->phase | kMessageLenSet) & ~(uint32_t)kStarted;
    return qelStsNoErr;
}

QelStatusCode tagLen(const CcmFamily& f, int tagLen, void* pCtx)
{
    cpBlockCipher c;
    QelStatusCode sts = openState(f, pCtx, &c);
    if (sts != qelStsNoErr)
        return sts;
    if ((uint32_t)tagLen < 4 || (uint32_t)tagLen > 16 || (tagLen & 1))
        return qelStsLengthErr;
    cpCcmState* s = stateAt(pCtx);
    s->tagLen = (uint32_t)tagLen;
    s->phase = (s->phase | kTagLenSet) & ~(uint32_t)kStarted;
    return qelStsNoErr;
}

QelStatusCode start(const CcmFamily& f, const uint8_t* pNonce, int nonceLen, const uint8_t* pAD, int adLen,
                    void* pCtx)
{
    cpBlockCipher c;
    QelStatusCode sts = openState(f, pCtx, &c);
    if (sts != qelStsNoErr)
        return sts;
    cpCcmState* s = stateAt(pCtx);
    if ((s->phase & kLengthsSet) != kLengthsSet)
        return qelStsIncompleteContextErr;
    if (!pNonce)
        return qelStsNullPtrErr;
    if (nonceLen < 7 || nonceLen > 13 || adLen < 0)
        return qelStsLengthErr;
    if (adLen != 0 && !pAD)
        return qelStsNullPtrErr;
    const int q = 15 - nonceLen;
    if (q < 8 && (s->msgLen >> (8 * q)) != 0)
        return qelStsLengthErr; /* the length field of this nonce cannot hold the message length */

    uint8_t block[CCM_BLOCK], number[8], mac[CCM_BLOCK];
    /* B0: flags, nonce, message length in q bytes */
    block[0] = (uint8_t)((adLen > 0 ? 64 : 0) + 8 * ((s->tagLen - 2) / 2) + (q - 1));
    memcpy(block + 1, pNonce, (size_t)nonceLen);
    cpStoreBE64(number, s->msgLen);
    memcpy(block + 1 + nonceLen, number + 8 - q, (size_t)q);
    encrypt(c, block, mac);

    /* Ctr0 and S0 */
    s->ctr0[0] = (uint8_t)(q - 1);
    memcpy(s->ctr0 + 1, pNonce, (size_t)nonceLen);
    memset(s->ctr0 + 1 + nonceLen, 0, (size_t)q);
    encrypt(c, s->ctr0, s->s0);

    if (adLen > 0) {
        /* the AAD after its length: 2 bytes below 0xFF00, else 0xFF 0xFE and 4 bytes */
        int used;
        memset(block, 0, CCM_BLOCK);
        if (adLen < 0xFF00) {
            block[0] = (uint8_t)(adLen >> 8);
            block[1] = (uint8_t)adLen;
            used = 2;
        } else {
            block[0] = 0xFF;
            block[1] = 0xFE;
            cpStoreBE32(block + 2, (uint32_t)adLen);
            used = 6;
        }
        int take = adLen < CCM_BLOCK - used ? adLen : CCM_BLOCK - used;
        memcpy(block + used, pAD, (size_t)take);
        macBlock(c, mac, block);
        for (; adLen - take >= CCM_BLOCK; take += CCM_BLOCK) /* take + 16 may pass INT_MAX */
            macBlock(c, mac, pAD + take);
        if (take < adLen) {
            memset(block, 0, CCM_BLOCK);
            memcpy(block, pAD + take, (size_t)(adLen - take));
            macBlock(c, mac, block);
        }
    }
    memcpy(s->mac, mac, CCM_BLOCK);
    s->processed = 0;
    s->counter = 0;
    s->phase |= kStarted;
    cpCtWipe(block, sizeof block);
    cpCtWipe(mac, sizeof mac);
    return qelStsNoErr;
}

/* Encrypt and Decrypt: the MAC runs over the plaintext, which is the input when encrypting and
 * the output when decrypting. */
QelStatusCode process(const CcmFamily& f, bool decrypting, const uint8_t* pSrc, uint8_t* pDst, int len, void* pCtx)
{
    cpBlockCipher c;
    QelStatusCode sts = openState(f, pCtx, &c);
    if (sts != qelStsNoErr)
        return sts;
    cpCcmState* s = stateAt(pCtx);
    if (s->phase != (kLengthsSet | kStarted))
        return qelStsIncompleteContextErr;
    if (!pSrc || !pDst)
        return qelStsNullPtrErr;
    if (len < 0 || (uint64_t)len > s->msgLen - s->processed)
        return qelStsLengthErr;
    if (len == 0)
        return qelStsNoErr;

    uint8_t mac[CCM_BLOCK], ks[CCM_BLOCK], plain[CCM_BLOCK];
    memcpy(mac, s->mac, CCM_BLOCK);
    memcpy(ks, s->keystream, CCM_BLOCK);
    uint64_t processed = s->processed;
    uint64_t block = (processed + CCM_BLOCK - 1) / CCM_BLOCK; /* counter blocks used so far */
    int done = 0;

    /* 1. the rest of the open block */
    const int p = (int)(processed % CCM_BLOCK);
    if (p != 0) {
        const int n = len < CCM_BLOCK - p ? len : CCM_BLOCK - p;
        if (decrypting) {
            cpXorBytes(pDst, pSrc, ks + p, n);
            memcpy(s->buffer + p, pDst, (size_t)n);
        } else {
            memcpy(s->buffer + p, pSrc, (size_t)n);
            cpXorBytes(pDst, pSrc, ks + p, n);
        }
        if (p + n == CCM_BLOCK)
            macBlock(c, mac, s->buffer);
        done = n;
    }
    /* 2. whole blocks */
    for (; len - done >= CCM_BLOCK; done += CCM_BLOCK) {
        keystreamOf(c, s, ++block, ks);
        if (decrypting)
            cpXorBlock16(plain, pSrc + done, ks);
        else
            memcpy(plain, pSrc + done, CCM_BLOCK);
        macBlock(c, mac, plain);
        cpXorBlock16(pDst + done, pSrc + done, ks);
    }
    /* 3. the start of a new open block; its MAC step waits for the block to fill or the tag */
    if (done < len) {
        const int r = len - done;
        keystreamOf(c, s, ++block, ks);
        if (decrypting) {
            cpXorBytes(pDst + done, pSrc + done, ks, r);
            memcpy(s->buffer, pDst + done, (size_t)r);
        } else {
            memcpy(s->buffer, pSrc + done, (size_t)r);
            cpXorBytes(pDst + done, pSrc + done, ks, r);
        }
    }
    memcpy(s->mac, mac, CCM_BLOCK);
    memcpy(s->keystream, ks, CCM_BLOCK);
    s->processed = processed + (uint64_t)len;
    s->counter = (uint32_t)block;
    cpCtWipe(mac, sizeof mac);
    cpCtWipe(ks, sizeof ks);
    cpCtWipe(plain, sizeof plain);
    return qelStsNoErr;
}

QelStatusCode getTag(const CcmFamily& f, uint8_t* pTag, int tagLen, const void* pCtx)
{
    cpBlockCipher c;
    QelStatusCode sts = openState(f, pCtx, &c);
    if (sts != qelStsNoErr)
        return sts;
    const cpCcmState* s = stateAt(pCtx);
    if (s->phase != (kLengthsSet | kStarted))
        return qelStsIncompleteContextErr;
    if (!pTag)
        return qelStsNullPtrErr;
    if ((uint32_t)tagLen > s->tagLen || tagLen < 1)
        return qelStsLengthErr;

    uint8_t mac[CCM_BLOCK];
    memcpy(mac, s->mac, CCM_BLOCK);
    const int p = (int)(s->processed % CCM_BLOCK);
    if (p != 0) {
        uint8_t last[CCM_BLOCK] = {0};
        memcpy(last, s->buffer, (size_t)p);
        macBlock(c, mac, last);
        cpCtWipe(last, sizeof last);
    }
    cpXorBlock16(mac, mac, s->s0);
    memcpy(pTag, mac, (size_t)tagLen);
    cpCtWipe(mac, sizeof mac);
    return qelStsNoErr;
}

/* The families */

void aesInitKey(const uint8_t* pKey, int keyLen, void* pKeyArea)
{
    qelsAESInit(pKey, keyLen, (QelsAESSpec*)pKeyArea, AES_CTX_BUFFER_SIZE);
}

bool sms4KeyLengthOk(int keyLen) { return keyLen >= SMS4_KEY_SIZE; }
void sms4InitKey(const uint8_t* pKey, int keyLen, void* pKeyArea)
{
    qelsSMS4Init(pKey, keyLen, (QelsSMS4Spec*)pKeyArea, SMS4_CTX_BUFFER_SIZE);
}

/* The record at up to 3 bytes in; the AES key context at the next 16-byte boundary after it
 * (at most 12 bytes on, the record ending on a 4-byte boundary), the SMS4 one right after it. */
const CcmFamily kAesCcm = {(int)(3 + sizeof(cpCcmState) + 12 + sizeof(cpAesCtx)), cpAesKeyLengthOk, aesInitKey,
                           cpAesCipherAt};
const CcmFamily kSms4Ccm = {(int)(3 + sizeof(cpCcmState) + sizeof(cpSms4Ctx)), sms4KeyLengthOk, sms4InitKey,
                            cpSms4CipherAt};

#if defined(__i386__)
static_assert(3 + sizeof(cpCcmState) + 12 + sizeof(cpAesCtx) == 679, "AES-CCM buffer size");
#endif
static_assert(3 + sizeof(cpCcmState) + sizeof(cpSms4Ctx) == 375, "SMS4-CCM buffer size");

}  // namespace

QelStatusCode qelsAES_CCMGetSize(int* pSize) { return getSize(kAesCcm, pSize); }
QelStatusCode qelsAES_CCMInit(const uint8_t* pKey, int keyLen, QelsAES_CCMState* pState, int ctxSize)
{
    return init(kAesCcm, pKey, keyLen, pState, ctxSize);
}
QelStatusCode qelsAES_CCMMessageLen(uint64_t msgLen, QelsAES_CCMState* pState)
{
    return messageLen(kAesCcm, msgLen, pState);
}
QelStatusCode qelsAES_CCMTagLen(int tagLength, QelsAES_CCMState* pState) { return tagLen(kAesCcm, tagLength, pState); }
QelStatusCode qelsAES_CCMStart(const uint8_t* pIV, int ivLen, const uint8_t* pAD, int adLen, QelsAES_CCMState* pState)
{
    return start(kAesCcm, pIV, ivLen, pAD, adLen, pState);
}
QelStatusCode qelsAES_CCMEncrypt(const uint8_t* pSrc, uint8_t* pDst, int len, QelsAES_CCMState* pState)
{
    return process(kAesCcm, false, pSrc, pDst, len, pState);
}
QelStatusCode qelsAES_CCMDecrypt(const uint8_t* pSrc, uint8_t* pDst, int len, QelsAES_CCMState* pState)
{
    return process(kAesCcm, true, pSrc, pDst, len, pState);
}
QelStatusCode qelsAES_CCMGetTag(uint8_t* pTag, int tagLength, const QelsAES_CCMState* pState)
{
    return getTag(kAesCcm, pTag, tagLength, pState);
}

QelStatusCode qelsSMS4_CCMGetSize(int* pSize) { return getSize(kSms4Ccm, pSize); }
QelStatusCode qelsSMS4_CCMInit(const uint8_t* pKey, int keyLen, QelsSMS4_CCMState* pState, int ctxSize)
{
    return init(kSms4Ccm, pKey, keyLen, pState, ctxSize);
}
QelStatusCode qelsSMS4_CCMMessageLen(uint64_t msgLen, QelsSMS4_CCMState* pState)
{
    return messageLen(kSms4Ccm, msgLen, pState);
}
QelStatusCode qelsSMS4_CCMTagLen(int tagLength, QelsSMS4_CCMState* pState)
{
    return tagLen(kSms4Ccm, tagLength, pState);
}
QelStatusCode qelsSMS4_CCMStart(const uint8_t* pIV, int ivLen, const uint8_t* pAD, int adLen,
                                QelsSMS4_CCMState* pState)
{
    return start(kSms4Ccm, pIV, ivLen, pAD, adLen, pState);
}
QelStatusCode qelsSMS4_CCMEncrypt(const uint8_t* pSrc, uint8_t* pDst, int len, QelsSMS4_CCMState* pState)
{
    return process(kSms4Ccm, false, pSrc, pDst, len, pState);
}
QelStatusCode qelsSMS4_CCMDecrypt(const uint8_t* pSrc, uint8_t* pDst, int len, QelsSMS4_CCMState* pState)
{
    return process(kSms4Ccm, true, pSrc, pDst, len, pState);
}
QelStatusCode qelsSMS4_CCMGetTag(uint8_t* pTag, int tagLength, const QelsSMS4_CCMState* pState)
{
    return getTag(kSms4Ccm, pTag, tagLength, pState);
}
