/* The static hash method records and their getters. Each record drives one algorithm through
 * four functions: write the initial value, compress whole blocks, write the digest, write the
 * padding's length field. */
#include "hash/hash_internal.h"

namespace {

/* The length field of a message of lenHi * 2^64 + lenLo bytes: its bit count, 64 bits
 * (lenHi ignored) or 128 bits, big-endian, or 64 bits little-endian for MD5. */
void msgRep64BE(uint8_t* out, uint64_t lenLo, uint64_t) { cpStoreBE64(out, lenLo << 3); }
// A 3-byte message gives 24 bits, stored as 18 00 00 00 00 00 00 00 in hex, where msgRep64BE puts
// the 18 last. The shift drops the top three bits of lenLo, so the count is taken modulo 2^64.
void msgRep64LE(uint8_t* out, uint64_t lenLo, uint64_t) { cpStore64(out, lenLo << 3); }
void msgRep128BE(uint8_t* out, uint64_t lenLo, uint64_t lenHi)
{
    // The three bits that lenLo << 3 pushes out come back as the low bits of the upper word: lenLo
    // = 2^61 with lenHi = 0 gives upper word 1 and lower word 0, that is 2^64 bits.
    cpStoreBE64(out, (lenHi << 3) | (lenLo >> 61));
    cpStoreBE64(out + 8, lenLo << 3);
}

}  // namespace

// The initial value is copied at the full state size, not the digest size, because the kernels
// read and write back the whole state even where the digest is shorter. The update passes len on
// unchecked: the SHA-1, SHA-256 and SHA-512 kernels loop while len > 0, so a len that is not a
// multiple of the block size would make them read past the message.
#define QEL_HASH_METHOD_FUNCS(name, ID, IV, KERNEL, CNT, ORDER)                                            \
    static void name##_hashInit(void* pHash) { memcpy(pHash, IV, (size_t)cpHashAlgAttr[ID].stateBytes); }  \
    static void name##_hashUpdate(void* pHash, const uint8_t* pMsg, int len) { KERNEL(pHash, pMsg, len, CNT); } \
    static void name##_hashOctString(uint8_t* pDigest, const void* pHash)                                  \
    {                                                                                                      \
        cpHashEncodeDigest(pDigest, pHash, cpHashAlgAttr[ID].digestBytes, ORDER);                          \
    }

// UpdateSHA1 ignores SHA1_cnt; it is passed because the macro calls each kernel with the same four
// arguments.
QEL_HASH_METHOD_FUNCS(sha1, qelHashAlgorithm_SHA1, SHA1_IV, UpdateSHA1, SHA1_cnt, cpDigestBE32)
QEL_HASH_METHOD_FUNCS(sha256, qelHashAlgorithm_SHA256, SHA256_IV, UpdateSHA256, SHA256_cnt, cpDigestBE32)
QEL_HASH_METHOD_FUNCS(sha224, qelHashAlgorithm_SHA224, SHA224_IV, UpdateSHA256, SHA256_cnt, cpDigestBE32)
QEL_HASH_METHOD_FUNCS(sha512, qelHashAlgorithm_SHA512, SHA512_IV, UpdateSHA512, SHA512_cnt, cpDigestBE64)
QEL_HASH_METHOD_FUNCS(sha384, qelHashAlgorithm_SHA384, SHA384_IV, UpdateSHA512, SHA512_cnt, cpDigestBE64)
QEL_HASH_METHOD_FUNCS(md5, qelHashAlgorithm_MD5, MD5_IV, UpdateMD5, MD5_cnt, cpDigestLE32)
QEL_HASH_METHOD_FUNCS(sm3, qelHashAlgorithm_SM3, SM3_IV, UpdateSM3, SM3_cnt, cpDigestBE32)
QEL_HASH_METHOD_FUNCS(sha512_224, qelHashAlgorithm_SHA512_224, SHA512_224_IV, UpdateSHA512, SHA512_cnt, cpDigestBE64)
QEL_HASH_METHOD_FUNCS(sha512_256, qelHashAlgorithm_SHA512_256, SHA512_256_IV, UpdateSHA512, SHA512_cnt, cpDigestBE64)

namespace {

/* Records are constant-initialised (the sizes below are the rows of cpHashAlgAttr). */
#define QEL_REC(name, ID, D, B, F, REP) {ID, D, B, F, name##_hashInit, name##_hashUpdate, name##_hashOctString, REP}

const _cpHashMethodRecord s_sha1 = QEL_REC(sha1, qelHashAlgorithm_SHA1, 20, 64, 8, msgRep64BE);
// Same contents as s_sha1 but a separate object, so the two records have different addresses and
// each needs its own entry in s_all.
const _cpHashMethodRecord s_sha1_tt = QEL_REC(sha1, qelHashAlgorithm_SHA1, 20, 64, 8, msgRep64BE);
const _cpHashMethodRecord s_sha256 = QEL_REC(sha256, qelHashAlgorithm_SHA256, 32, 64, 8, msgRep64BE);
const _cpHashMethodRecord s_sha256_tt = QEL_REC(sha256, qelHashAlgorithm_SHA256, 32, 64, 8, msgRep64BE);
// SHA-224 runs the SHA-256 kernel from its own initial value, and only the digest size, 28 instead
// of 32, shortens the output.
const _cpHashMethodRecord s_sha224 = QEL_REC(sha224, qelHashAlgorithm_SHA224, 28, 64, 8, msgRep64BE);
const _cpHashMethodRecord s_sha224_tt = QEL_REC(sha224, qelHashAlgorithm_SHA224, 28, 64, 8, msgRep64BE);
// The length field size must match what the last function writes: 16 bytes for msgRep128BE, 8 for
// the two 64-bit ones.
const _cpHashMethodRecord s_sha512 = QEL_REC(sha512, qelHashAlgorithm_SHA512, 64, 128, 16, msgRep128BE);
const _cpHashMethodRecord s_sha384 = QEL_REC(sha384, qelHashAlgorithm_SHA384, 48, 128, 16, msgRep128BE);
const _cpHashMethodRecord s_md5 = QEL_REC(md5, qelHashAlgorithm_MD5, 16, 64, 8, msgRep64LE);
const _cpHashMethodRecord s_sm3 = QEL_REC(sm3, qelHashAlgorithm_SM3, 32, 64, 8, msgRep64BE);
// 28 bytes are three and a half 64-bit state words, so this digest ends in the middle of a word.
const _cpHashMethodRecord s_sha512_224 = QEL_REC(sha512_224, qelHashAlgorithm_SHA512_224, 28, 128, 16, msgRep128BE);
const _cpHashMethodRecord s_sha512_256 = QEL_REC(sha512_256, qelHashAlgorithm_SHA512_256, 32, 128, 16, msgRep128BE);

// A record left out of this list would be rejected by cpIsLibraryHashMethod, even if a getter
// returns it.
const _cpHashMethodRecord* const s_all[] = {
    &s_sha1,  &s_sha1_tt, &s_sha256, &s_sha256_tt, &s_sha224,     &s_sha224_tt,
    &s_sha512, &s_sha384, &s_md5,    &s_sm3,       &s_sha512_224, &s_sha512_256,
};

}  // namespace

// Compares addresses only and never reads through pMethod: a byte-for-byte copy of a record yields
// false, and so does null, since no entry is null.
bool cpIsLibraryHashMethod(const _cpHashMethodRecord* pMethod)
{
    for (const _cpHashMethodRecord* r : s_all)
        if (r == pMethod)
            return true;
    return false;
}

const _cpHashMethodRecord* qelsHashMethod_SHA1(void) { return &s_sha1; }
const _cpHashMethodRecord* qelsHashMethod_SHA1_TT(void) { return &s_sha1_tt; }
// The _NI getters have no record to give, so callers must be ready for null; qelsMGF1_rmf, for
// one, answers it with qelStsNullPtrErr.
const _cpHashMethodRecord* qelsHashMethod_SHA1_NI(void) { return nullptr; }
const _cpHashMethodRecord* qelsHashMethod_SHA256(void) { return &s_sha256; }
const _cpHashMethodRecord* qelsHashMethod_SHA256_TT(void) { return &s_sha256_tt; }
const _cpHashMethodRecord* qelsHashMethod_SHA256_NI(void) { return nullptr; }
const _cpHashMethodRecord* qelsHashMethod_SHA224(void) { return &s_sha224; }
const _cpHashMethodRecord* qelsHashMethod_SHA224_TT(void) { return &s_sha224_tt; }
const _cpHashMethodRecord* qelsHashMethod_SHA224_NI(void) { return nullptr; }
const _cpHashMethodRecord* qelsHashMethod_SHA512(void) { return &s_sha512; }
const _cpHashMethodRecord* qelsHashMethod_SHA384(void) { return &s_sha384; }
const _cpHashMethodRecord* qelsHashMethod_MD5(void) { return &s_md5; }
const _cpHashMethodRecord* qelsHashMethod_SM3(void) { return &s_sm3; }
const _cpHashMethodRecord* qelsHashMethod_SHA512_224(void) { return &s_sha512_224; }
const _cpHashMethodRecord* qelsHashMethod_SHA512_256(void) { return &s_sha512_256; }
