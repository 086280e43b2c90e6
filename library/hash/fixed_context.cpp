/* Operations of the fixed-algorithm hash contexts, told once for all seven algorithms; the
 * sizes, initial value and kernel come from the algorithm's row. */
#include "hash/fixed_context.h"

// Five ids serve seven algorithms: SHA-224 contexts carry the SHA-256 id and SHA-384 contexts the
// SHA-512 id. The id is part of every packed image, so after a change here older images would
// still unpack but fail the id test of the next operation.
#define QEL_ID_MD5 0x204D4435u
#define QEL_ID_SHA1 0x53485331u
#define QEL_ID_SHA256 0x53485332u
#define QEL_ID_SHA512 0x53485335u
#define QEL_ID_SM3 0x4B617392u

const cpFixedHash cpFixedMD5 = {QEL_ID_MD5, &cpHashAlgAttr[qelHashAlgorithm_MD5], true};
const cpFixedHash cpFixedSHA1 = {QEL_ID_SHA1, &cpHashAlgAttr[qelHashAlgorithm_SHA1], true};
const cpFixedHash cpFixedSHA224 = {QEL_ID_SHA256, &cpHashAlgAttr[qelHashAlgorithm_SHA224], false};
const cpFixedHash cpFixedSHA256 = {QEL_ID_SHA256, &cpHashAlgAttr[qelHashAlgorithm_SHA256], false};
const cpFixedHash cpFixedSHA384 = {QEL_ID_SHA512, &cpHashAlgAttr[qelHashAlgorithm_SHA384], false};
const cpFixedHash cpFixedSHA512 = {QEL_ID_SHA512, &cpHashAlgAttr[qelHashAlgorithm_SHA512], false};
const cpFixedHash cpFixedSM3 = {QEL_ID_SM3, &cpHashAlgAttr[qelHashAlgorithm_SM3], true};

namespace {

/* Field offsets inside the record; the counter is as wide as the length field. */
enum { OFS_ID = 0, OFS_INDEX = 4, OFS_COUNTER = 8 };
QEL_INLINE int counterBytes(const cpHashAttrRow* alg) { return alg->lengthFieldBytes; }
// Each offset builds on the one before. SHA-256: buffer at 8 + 8 = 16, hash value at 16 + 64 = 80,
// image 80 + 32 = 112 bytes. SHA-512: 24, 152 and 216.
QEL_INLINE int bufferOffset(const cpHashAttrRow* alg) { return OFS_COUNTER + counterBytes(alg); }
QEL_INLINE int hashOffset(const cpHashAttrRow* alg) { return bufferOffset(alg) + alg->blockBytes; }
QEL_INLINE int imageBytes(const cpHashAttrRow* alg) { return hashOffset(alg) + alg->stateBytes; }

// Rounding moves the record up by 0 to 3 bytes, depending on the caller's address. A raw copy of
// the caller's memory to an address with another remainder modulo 4 would therefore misplace it;
// cpFixedDuplicate aligns both sides.
QEL_INLINE uint8_t* record(void* pState) { return cpAlignPtr<uint8_t>(pState, 4); }
QEL_INLINE const uint8_t* record(const void* pState) { return cpAlignPtr<uint8_t>(pState, 4); }

QEL_INLINE bool idMatches(const cpFixedHash* fx, const uint8_t* ctx) { return cpLoad32(ctx + OFS_ID) == fx->id; }

/* The context's message finished into `hash` (its hash value or a copy of it). */
void finishInto(const cpHashAttrRow* alg, const uint8_t* ctx, void* hash)
{
    uint64_t lo = cpLoad64(ctx + OFS_COUNTER);
    // With an 8-byte counter, offset 16 is already the block buffer, so a high half read there
    // would be message bytes.
    uint64_t hi = (counterBytes(alg) == 16) ? cpLoad64(ctx + OFS_COUNTER + 8) : 0;
    cpHashFinishRow(alg, hash, ctx + bufferOffset(alg), (int)cpLoad32(ctx + OFS_INDEX), lo, hi);
}

/* Hash value = initial value, counter and buffer index zero. */
void restart(const cpHashAttrRow* alg, uint8_t* ctx)
{
    // Index and counter are adjacent, so one call clears both: 12 bytes for SHA-256, 20 for
    // SHA-512. The id before them stays.
    memset(ctx + OFS_INDEX, 0, (size_t)(4 + counterBytes(alg)));
    memcpy(ctx + hashOffset(alg), alg->iv, (size_t)alg->stateBytes);
}

}  // namespace

// The 3 extra bytes cover the rounding in record: 115 for SHA-256, 219 for SHA-512.
QelStatusCode cpFixedGetSize(const cpFixedHash* fx, int* pSize)
{
    if (!pSize)
        return qelStsNullPtrErr;
    *pSize = imageBytes(fx->alg) + 3;
    return qelStsNoErr;
}

QelStatusCode cpFixedInit(const cpFixedHash* fx, void* pState)
{
    if (!pState)
        return qelStsNullPtrErr;
    uint8_t* ctx = record(pState);
    // Where the buffer is not cleared it keeps the bytes found in the caller's memory; index 0
    // marks none of them as message.
    if (fx->clearBufferOnInit)
        memset(ctx + bufferOffset(fx->alg), 0, (size_t)fx->alg->blockBytes);
    restart(fx->alg, ctx);
    cpStore32(ctx + OFS_ID, fx->id);
    return qelStsNoErr;
}

QelStatusCode cpFixedUpdate(const cpFixedHash* fx, const uint8_t* pMsg, int len, void* pState)
{
    if (!pState)
        return qelStsNullPtrErr;
    uint8_t* ctx = record(pState);
    if (!idMatches(fx, ctx))
        return qelStsContextMatchErr;
    bool done;
    QelStatusCode sts = cpHashUpdateArgs(pMsg, len, &done);
    // When done is set, the context is left as it was.
    if (done)
        return sts;

    const cpHashAttrRow* alg = fx->alg;
    const cpHashCompressor c = cpHashRowCompressor(alg);
    int idx = cpHashAbsorb(&c, alg->blockBytes, ctx + hashOffset(alg), ctx + bufferOffset(alg),
                           (int)cpLoad32(ctx + OFS_INDEX), pMsg, len);

    uint64_t lo = cpLoad64(ctx + OFS_COUNTER);
    uint64_t newLo = lo + (uint64_t)len;
    cpStore64(ctx + OFS_COUNTER, newLo);
    // An unsigned sum smaller than its operand has wrapped: lo = 2^64 - 16 and len = 32 give newLo
    // = 16, so 1 is carried. Without the width test, an 8-byte counter would carry into the block
    // buffer.
    if (counterBytes(alg) == 16 && newLo < lo)
        cpStore64(ctx + OFS_COUNTER + 8, cpLoad64(ctx + OFS_COUNTER + 8) + 1);
    cpStore32(ctx + OFS_INDEX, (uint32_t)idx);
    return qelStsNoErr;
}

QelStatusCode cpFixedFinal(const cpFixedHash* fx, uint8_t* pDigest, void* pState)
{
    if (!pState)
        return qelStsNullPtrErr;
    uint8_t* ctx = record(pState);
    if (!idMatches(fx, ctx))
        return qelStsContextMatchErr;
    if (!pDigest)
        return qelStsNullPtrErr;

    const cpHashAttrRow* alg = fx->alg;
    uint8_t* hash = ctx + hashOffset(alg);
    // Finishes in place and so uses up the running hash value; the restart below makes the context
    // usable again without an Init.
    finishInto(alg, ctx, hash);
    cpHashEncodeDigest(alg, pDigest, hash, alg->digestBytes);
    /* ready for the next message of the Final's own algorithm; the block buffer keeps its bytes */
    restart(alg, ctx);
    return qelStsNoErr;
}

// Finishes a copy of the hash value, so the context can go on taking Updates after an intermediate
// tag.
QelStatusCode cpFixedGetTag(const cpFixedHash* fx, uint8_t* pTag, int tagLen, const void* pState)
{
    if (!pState)
        return qelStsNullPtrErr;
    const uint8_t* ctx = record(pState);
    if (!idMatches(fx, ctx))
        return qelStsContextMatchErr;
    if (!pTag)
        return qelStsNullPtrErr;
    const cpHashAttrRow* alg = fx->alg;
    // One unsigned comparison accepts 1 to digestBytes: 0 wraps to 0xFFFFFFFF and negative lengths
    // become large. For SHA-256, 32 gives 31 and passes, 33 gives 32 and fails.
    if ((uint32_t)tagLen - 1u >= (uint32_t)alg->digestBytes)
        return qelStsLengthErr;

    alignas(16) uint8_t hash[QEL_HASH_MAX_STATE];
    memcpy(hash, ctx + hashOffset(alg), (size_t)alg->stateBytes);
    finishInto(alg, ctx, hash);
    cpHashEncodeDigest(alg, pTag, hash, tagLen);
    PurgeBlock(hash, sizeof(hash));
    return qelStsNoErr;
}

QelStatusCode cpFixedMessageDigest(const cpFixedHash* fx, const uint8_t* pMsg, int len, uint8_t* pDigest)
{
    return cpHashRowDigest(fx->alg, pMsg, len, pDigest);
}

// pBuffer receives imageBytes from its first byte, without rounding, so it needs 3 bytes less than
// cpFixedGetSize reports.
QelStatusCode cpFixedPack(const cpFixedHash* fx, const void* pState, uint8_t* pBuffer)
{
    if (!pState || !pBuffer)
        return qelStsNullPtrErr;
    const uint8_t* ctx = record(pState);
    if (!idMatches(fx, ctx))
        return qelStsContextMatchErr;
    memcpy(pBuffer, ctx, (size_t)imageBytes(fx->alg));
    return qelStsNoErr;
}

QelStatusCode cpFixedUnpack(const cpFixedHash* fx, const uint8_t* pBuffer, void* pState)
{
    if (!pState || !pBuffer)
        return qelStsNullPtrErr;
    /* The image's id is not examined, but a buffer index outside the block would let the next
     * Update write past the block buffer. */
    uint32_t idx = cpLoad32(pBuffer + OFS_INDEX);
    // The index is read as unsigned, so a negative one fails too; SHA-256 accepts 0 to 63.
    if (idx >= (uint32_t)fx->alg->blockBytes)
        return qelStsContextMatchErr;
    memcpy(record(pState), pBuffer, (size_t)imageBytes(fx->alg));
    return qelStsNoErr;
}

/* A duplicate is a pack into the destination's record. */
QelStatusCode cpFixedDuplicate(const cpFixedHash* fx, const void* pSrc, void* pDst)
{
    // The destination's old contents are not examined, so it needs no Init; a null pointer is
    // passed on for cpFixedPack to report.
    return cpFixedPack(fx, pSrc, pDst ? record(pDst) : nullptr);
}
