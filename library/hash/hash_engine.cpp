/* The hash engine: the one absorb routine, the one padding routine, the length field, the
 * digest encoding and the one-call digest (cpSHA256MessageDigest and cpSHA512MessageDigest are
 * its SHA-2 forms), which the fixed-algorithm contexts, the generic states and the method
 * records all run on. */
#include "hash/hash_internal.h"

namespace {

/* A method record as a compression step: its hashUpdate does the work. */
void methodCompress(void* pHash, const uint8_t* pMsg, int len, const void* pMethod)
{
    ((const _cpHashMethodRecord*)pMethod)->hashUpdate(pHash, pMsg, len);
}

}  // namespace

cpHashCompressor cpHashMethodCompressor(const _cpHashMethodRecord* pMethod) { return {methodCompress, pMethod}; }

int cpHashAbsorb(const cpHashCompressor* c, int blockBytes, void* pHash, uint8_t* pBlock, int buffered,
                 const uint8_t* pMsg, int len)
{
    if (len == 0)
        return buffered;
    if (buffered > 0) {
        int n = (blockBytes - buffered < len) ? blockBytes - buffered : len;
        memcpy(pBlock + buffered, pMsg, (size_t)n);
        buffered += n;
        if (buffered < blockBytes)
            return buffered;
        c->fn(pHash, pBlock, blockBytes, c->arg);
        pMsg += n;
        len -= n;
    }
    int whole = len - len % blockBytes;
    if (whole > 0)
        c->fn(pHash, pMsg, whole, c->arg);
    int rest = len - whole;
    if (rest > 0)
        memcpy(pBlock, pMsg + whole, (size_t)rest);
    return rest;
}

int cpHashPadTail(uint8_t* pTail, const uint8_t* pRest, int restBytes, int blockBytes, int lengthFieldBytes)
{
    int n = (restBytes < blockBytes - lengthFieldBytes) ? blockBytes : 2 * blockBytes;
    if (restBytes > 0) /* the rest of an empty message may be a null pointer */
        memcpy(pTail, pRest, (size_t)restBytes);
    pTail[restBytes] = 0x80;
    memset(pTail + restBytes + 1, 0, (size_t)(n - restBytes - 1));
    return n;
}

void cpHashLengthField(const cpHashAttrRow* alg, uint8_t* pField, uint64_t lenLo, uint64_t lenHi)
{
    /* bit count = byte count * 8, in the field's own width */
    uint64_t bitsLo = lenLo << 3;
    if (alg->littleEndian) {
        cpStore64(pField, bitsLo);
        return;
    }
    if (alg->lengthFieldBytes == 16) {
        cpStoreBE64(pField, (lenHi << 3) | (lenLo >> 61));
        pField += 8;
    }
    cpStoreBE64(pField, bitsLo);
}

void cpHashEncodeDigest(const cpHashAttrRow* alg, uint8_t* pOut, const void* pHash, int len)
{
    const uint8_t* h = (const uint8_t*)pHash;
    if (alg->littleEndian) {
        memcpy(pOut, h, (size_t)len);
        return;
    }
    const int w = alg->wordBytes;
    for (int i = 0; i < len; i++) /* byte 0 of a digest word is the most significant of the word */
        pOut[i] = h[i - i % w + (w - 1 - i % w)];
}

void cpHashFinishRow(const cpHashAttrRow* alg, void* pHash, const uint8_t* pRest, int restBytes, uint64_t lenLo,
                     uint64_t lenHi)
{
    alignas(16) uint8_t tail[2 * QEL_HASH_MAX_BLOCK];
    int n = cpHashPadTail(tail, pRest, restBytes, alg->blockBytes, alg->lengthFieldBytes);
    cpHashLengthField(alg, tail + n - alg->lengthFieldBytes, lenLo, lenHi);
    alg->kernel(pHash, tail, n, alg->consts);
    PurgeBlock(tail, n);
}

/* The hash value (stateBytes) of a whole message from the initial value `iv`, in pHash. */
static void cpHashRowMessage(const cpHashAttrRow* alg, void* pHash, const void* iv, const uint8_t* pMsg, int len)
{
    memcpy(pHash, iv, (size_t)alg->stateBytes);
    int whole = len - len % alg->blockBytes;
    if (whole > 0)
        alg->kernel(pHash, pMsg, whole, alg->consts);
    cpHashFinishRow(alg, pHash, pMsg + whole, len - whole, (uint64_t)len, 0);
}

/* The hash words at pHash turned in place into the bytes of the digest encoding. */
static void cpHashWordsToDigest(const cpHashAttrRow* alg, uint8_t* pHash)
{
    if (alg->littleEndian)
        return;
    if (alg->wordBytes == 8)
        for (int i = 0; i < alg->stateBytes; i += 8)
            cpStoreBE64(pHash + i, cpLoad64(pHash + i));
    else
        for (int i = 0; i < alg->stateBytes; i += 4)
            cpStoreBE32(pHash + i, cpLoad32(pHash + i));
}

QelStatusCode cpHashRowMessageDigest(const cpHashAttrRow* alg, void* pHash, const uint8_t* pMsg, int len,
                                     const void* iv)
{
    if (len < 0)
        return qelStsLengthErr;
    if (len > 0 && !pMsg)
        return qelStsNullPtrErr;
    cpHashRowMessage(alg, pHash, iv, pMsg, len);
    cpHashWordsToDigest(alg, (uint8_t*)pHash);
    return qelStsNoErr;
}

QelStatusCode cpSHA256MessageDigest(uint32_t* pHash, const uint8_t* pMsg, int len, const uint32_t* pIV)
{
    return cpHashRowMessageDigest(&cpHashAlgAttr[qelHashAlgorithm_SHA256], pHash, pMsg, len, pIV);
}

QelStatusCode cpSHA512MessageDigest(uint64_t* pHash, const uint8_t* pMsg, int len, const uint64_t* pIV)
{
    return cpHashRowMessageDigest(&cpHashAlgAttr[qelHashAlgorithm_SHA512], pHash, pMsg, len, pIV);
}

QelStatusCode cpHashRowDigest(const cpHashAttrRow* alg, const uint8_t* pMsg, int len, uint8_t* pMD)
{
    QelStatusCode sts = cpHashDigestArgs(pMsg, len, pMD);
    if (sts != qelStsNoErr)
        return sts;
    alignas(16) uint8_t hash[QEL_HASH_MAX_STATE];
    sts = cpHashRowMessageDigest(alg, hash, pMsg, len, alg->iv);
    /* written only now, so a digest buffer that overlaps the message is fine */
    if (sts == qelStsNoErr)
        memcpy(pMD, hash, (size_t)alg->digestBytes);
    PurgeBlock(hash, sizeof(hash));
    return sts;
}
