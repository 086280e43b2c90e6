/* Operations of the fixed-algorithm hash contexts, told once for all seven algorithms. */
#include "hash/fixed_context.h"

#define QEL_ID_MD5 0x204D4435u
#define QEL_ID_SHA1 0x53485331u
#define QEL_ID_SHA256 0x53485332u
#define QEL_ID_SHA512 0x53485335u
#define QEL_ID_SM3 0x4B617392u

const cpFixedHash cpFixedMD5 = {QEL_ID_MD5, 64, 8, 16, 16, cpDigestLE32, true, true, UpdateMD5, MD5_cnt, MD5_IV};
const cpFixedHash cpFixedSHA1 = {QEL_ID_SHA1, 64, 8, 20, 20, cpDigestBE32, false, true, UpdateSHA1, SHA1_cnt, SHA1_IV};
const cpFixedHash cpFixedSHA224 = {QEL_ID_SHA256, 64, 8, 32, 28, cpDigestBE32, false, false, UpdateSHA256, SHA256_cnt, SHA224_IV};
const cpFixedHash cpFixedSHA256 = {QEL_ID_SHA256, 64, 8, 32, 32, cpDigestBE32, false, false, UpdateSHA256, SHA256_cnt, SHA256_IV};
const cpFixedHash cpFixedSHA384 = {QEL_ID_SHA512, 128, 16, 64, 48, cpDigestBE64, false, false, UpdateSHA512, SHA512_cnt, SHA384_IV};
const cpFixedHash cpFixedSHA512 = {QEL_ID_SHA512, 128, 16, 64, 64, cpDigestBE64, false, false, UpdateSHA512, SHA512_cnt, SHA512_IV};
const cpFixedHash cpFixedSM3 = {QEL_ID_SM3, 64, 8, 32, 32, cpDigestBE32, false, true, UpdateSM3, SM3_cnt, SM3_IV};

namespace {

/* Field offsets inside the record. */
enum { OFS_ID = 0, OFS_INDEX = 4, OFS_COUNTER = 8 };
QEL_INLINE int bufferOffset(const cpFixedHash* alg) { return OFS_COUNTER + alg->counterBytes; }
QEL_INLINE int hashOffset(const cpFixedHash* alg) { return bufferOffset(alg) + alg->blockBytes; }
QEL_INLINE int imageBytes(const cpFixedHash* alg) { return hashOffset(alg) + alg->hashBytes; }

QEL_INLINE uint8_t* record(void* pState) { return cpAlignPtr<uint8_t>(pState, 4); }
QEL_INLINE const uint8_t* record(const void* pState) { return cpAlignPtr<uint8_t>(pState, 4); }

QEL_INLINE bool idMatches(const cpFixedHash* alg, const uint8_t* ctx) { return cpLoad32(ctx + OFS_ID) == alg->id; }

/* The 128-bit byte count (the high half is 0 in 64-bit counters). */
QEL_INLINE void loadCounter(const cpFixedHash* alg, const uint8_t* ctx, uint64_t* lo, uint64_t* hi)
{
    *lo = cpLoad64(ctx + OFS_COUNTER);
    *hi = (alg->counterBytes == 16) ? cpLoad64(ctx + OFS_COUNTER + 8) : 0;
}

/* Pads the t buffered bytes into `tail` and compresses them into `hash`. */
void finishInto(const cpFixedHash* alg, void* hash, const uint8_t* buffered, int t, uint64_t lenLo,
                uint64_t lenHi, uint8_t* tail)
{
    int n = cpHashPadTail(tail, buffered, t, alg->blockBytes, alg->counterBytes, alg->littleEndianLength,
                          lenLo, lenHi);
    alg->kernel(hash, tail, n, alg->consts);
}

/* The full hash value of a whole message, encoded word by word into `out` (hashBytes). */
QelStatusCode digestCore(const cpFixedHash* alg, const void* iv, const uint8_t* pMsg, int len, uint8_t* out)
{
    if (len < 0)
        return qelStsLengthErr;
    if (len > 0 && !pMsg)
        return qelStsNullPtrErr;

    alignas(16) uint8_t hash[QEL_HASH_MAX_STATE];
    alignas(16) uint8_t tail[2 * QEL_HASH_MAX_BLOCK];
    memcpy(hash, iv, (size_t)alg->hashBytes);
    int whole = len - len % alg->blockBytes;
    if (whole > 0)
        alg->kernel(hash, pMsg, whole, alg->consts);
    finishInto(alg, hash, pMsg + whole, len - whole, (uint64_t)len, 0, tail);
    cpHashEncodeDigest(out, hash, alg->hashBytes, alg->digestOrder);

    PurgeBlock(hash, sizeof(hash));
    PurgeBlock(tail, sizeof(tail));
    return qelStsNoErr;
}

}  // namespace

QelStatusCode cpFixedGetSize(const cpFixedHash* alg, int* pSize)
{
    if (!pSize)
        return qelStsNullPtrErr;
    *pSize = imageBytes(alg) + 3;
    return qelStsNoErr;
}

QelStatusCode cpFixedInit(const cpFixedHash* alg, void* pState)
{
    if (!pState)
        return qelStsNullPtrErr;
    uint8_t* ctx = record(pState);
    if (alg->clearBufferOnInit)
        memset(ctx, 0, (size_t)hashOffset(alg));
    else
        memset(ctx + OFS_INDEX, 0, (size_t)(4 + alg->counterBytes));
    memcpy(ctx + hashOffset(alg), alg->iv, (size_t)alg->hashBytes);
    cpStore32(ctx + OFS_ID, alg->id);
    return qelStsNoErr;
}

QelStatusCode cpFixedUpdate(const cpFixedHash* alg, const uint8_t* pMsg, int len, void* pState)
{
    if (!pState)
        return qelStsNullPtrErr;
    uint8_t* ctx = record(pState);
    if (!idMatches(alg, ctx))
        return qelStsContextMatchErr;
    if (len < 0)
        return qelStsLengthErr;
    if (len == 0)
        return qelStsNoErr;
    if (!pMsg)
        return qelStsNullPtrErr;

    const int B = alg->blockBytes;
    uint8_t* buffer = ctx + bufferOffset(alg);
    uint8_t* hash = ctx + hashOffset(alg);
    int idx = (int)cpLoad32(ctx + OFS_INDEX);
    int r = len;

    if (idx > 0) {
        int n = (B - idx < r) ? B - idx : r;
        memcpy(buffer + idx, pMsg, (size_t)n);
        idx += n;
        pMsg += n;
        r -= n;
        if (idx == B) {
            alg->kernel(hash, buffer, B, alg->consts);
            idx = 0;
        }
    }
    if (r >= B) {
        int whole = r - r % B;
        alg->kernel(hash, pMsg, whole, alg->consts);
        pMsg += whole;
        r -= whole;
    }
    if (r > 0) {
        memcpy(buffer, pMsg, (size_t)r);
        idx = r;
    }

    uint64_t lo = cpLoad64(ctx + OFS_COUNTER);
    uint64_t newLo = lo + (uint64_t)len;
    cpStore64(ctx + OFS_COUNTER, newLo);
    if (alg->counterBytes == 16 && newLo < lo)
        cpStore64(ctx + OFS_COUNTER + 8, cpLoad64(ctx + OFS_COUNTER + 8) + 1);
    cpStore32(ctx + OFS_INDEX, (uint32_t)idx);
    return qelStsNoErr;
}

QelStatusCode cpFixedFinal(const cpFixedHash* alg, uint8_t* pDigest, void* pState)
{
    if (!pState)
        return qelStsNullPtrErr;
    uint8_t* ctx = record(pState);
    if (!idMatches(alg, ctx))
        return qelStsContextMatchErr;
    if (!pDigest)
        return qelStsNullPtrErr;

    uint8_t* hash = ctx + hashOffset(alg);
    uint64_t lo, hi;
    loadCounter(alg, ctx, &lo, &hi);
    alignas(16) uint8_t tail[2 * QEL_HASH_MAX_BLOCK];
    finishInto(alg, hash, ctx + bufferOffset(alg), (int)cpLoad32(ctx + OFS_INDEX), lo, hi, tail);
    cpHashEncodeDigest(pDigest, hash, alg->digestBytes, alg->digestOrder);
    PurgeBlock(tail, sizeof(tail));

    /* ready for the next message of the Final's own algorithm; the block buffer keeps its bytes */
    memcpy(hash, alg->iv, (size_t)alg->hashBytes);
    memset(ctx + OFS_INDEX, 0, (size_t)(4 + alg->counterBytes));
    return qelStsNoErr;
}

QelStatusCode cpFixedGetTag(const cpFixedHash* alg, uint8_t* pTag, int tagLen, const void* pState)
{
    if (!pState)
        return qelStsNullPtrErr;
    const uint8_t* ctx = record(pState);
    if (!idMatches(alg, ctx))
        return qelStsContextMatchErr;
    if (!pTag)
        return qelStsNullPtrErr;
    if ((uint32_t)tagLen - 1u >= (uint32_t)alg->digestBytes)
        return qelStsLengthErr;

    alignas(16) uint8_t hash[QEL_HASH_MAX_STATE];
    alignas(16) uint8_t tail[2 * QEL_HASH_MAX_BLOCK];
    memcpy(hash, ctx + hashOffset(alg), (size_t)alg->hashBytes);
    uint64_t lo, hi;
    loadCounter(alg, ctx, &lo, &hi);
    finishInto(alg, hash, ctx + bufferOffset(alg), (int)cpLoad32(ctx + OFS_INDEX), lo, hi, tail);
    cpHashEncodeDigest(pTag, hash, tagLen, alg->digestOrder);

    PurgeBlock(hash, sizeof(hash));
    PurgeBlock(tail, sizeof(tail));
    return qelStsNoErr;
}

QelStatusCode cpFixedMessageDigest(const cpFixedHash* alg, const uint8_t* pMsg, int len, uint8_t* pDigest)
{
    if (!pDigest)
        return qelStsNullPtrErr;
    /* The digest is built locally and written only on success, so a digest buffer that
     * overlaps the message is fine. */
    alignas(16) uint8_t out[QEL_HASH_MAX_STATE];
    QelStatusCode sts = digestCore(alg, alg->iv, pMsg, len, out);
    if (sts == qelStsNoErr)
        memcpy(pDigest, out, (size_t)alg->digestBytes);
    PurgeBlock(out, sizeof(out));
    return sts;
}

QelStatusCode cpSHA256MessageDigest(uint32_t hash[8], const uint8_t* pMsg, int len, const uint32_t iv[8])
{
    return digestCore(&cpFixedSHA256, iv, pMsg, len, (uint8_t*)hash);
}

QelStatusCode cpSHA512MessageDigest(uint64_t hash[8], const uint8_t* pMsg, int len, const uint64_t iv[8])
{
    return digestCore(&cpFixedSHA512, iv, pMsg, len, (uint8_t*)hash);
}

QelStatusCode cpFixedPack(const cpFixedHash* alg, const void* pState, uint8_t* pBuffer)
{
    if (!pState || !pBuffer)
        return qelStsNullPtrErr;
    const uint8_t* ctx = record(pState);
    if (!idMatches(alg, ctx))
        return qelStsContextMatchErr;
    memcpy(pBuffer, ctx, (size_t)imageBytes(alg));
    return qelStsNoErr;
}

QelStatusCode cpFixedUnpack(const cpFixedHash* alg, const uint8_t* pBuffer, void* pState)
{
    if (!pState || !pBuffer)
        return qelStsNullPtrErr;
    /* The image's id is not examined, but a buffer index outside the block would let the next
     * Update write past the block buffer. */
    uint32_t idx = cpLoad32(pBuffer + OFS_INDEX);
    if (idx >= (uint32_t)alg->blockBytes)
        return qelStsContextMatchErr;
    memcpy(record(pState), pBuffer, (size_t)imageBytes(alg));
    return qelStsNoErr;
}

QelStatusCode cpFixedDuplicate(const cpFixedHash* alg, const void* pSrc, void* pDst)
{
    if (!pSrc || !pDst)
        return qelStsNullPtrErr;
    const uint8_t* src = record(pSrc);
    if (!idMatches(alg, src))
        return qelStsContextMatchErr;
    memcpy(record(pDst), src, (size_t)imageBytes(alg));
    return qelStsNoErr;
}
