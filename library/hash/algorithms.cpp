/* The description of every hash algorithm, one row per id, and what is derived from it: the
 * id table, the iv, kernel and constants columns as tables by id, and the static hash method
 * records with their getters. A new algorithm is a row here, its initial value and constants
 * in constants.cpp, and its kernel. */
#include "hash/hash_internal.h"

const int32_t cpEnabledHashAlgID[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

#define QEL_MAX_64 {0xFFFFFFFFu, 0x1FFFFFFFu, 0u, 0u}                   /* 2^61 - 1 bytes */
#define QEL_MAX_128 {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0x1FFFFFFFu} /* 2^125 - 1 bytes */

/* state, digest, block, length field, maximum message, iv, kernel, constants, word, little-endian */
constexpr cpHashAttrRow cpHashAlgAttr[10] = {
    {0, 0, 0, 0, {0u, 0u, 0u, 0u}, UnknownHash_IV, nullptr, nullptr, 4, 0},
    {20, 20, 64, 8, QEL_MAX_64, SHA1_IV, UpdateSHA1, SHA1_cnt, 4, 0},                 /* SHA-1 */
    {32, 32, 64, 8, QEL_MAX_64, SHA256_IV, UpdateSHA256, SHA256_cnt, 4, 0},           /* SHA-256 */
    {32, 28, 64, 8, QEL_MAX_64, SHA224_IV, UpdateSHA256, SHA256_cnt, 4, 0},           /* SHA-224 */
    {64, 64, 128, 16, QEL_MAX_128, SHA512_IV, UpdateSHA512, SHA512_cnt, 8, 0},        /* SHA-512 */
    {64, 48, 128, 16, QEL_MAX_128, SHA384_IV, UpdateSHA512, SHA512_cnt, 8, 0},        /* SHA-384 */
    {16, 16, 64, 8, QEL_MAX_64, MD5_IV, UpdateMD5, MD5_cnt, 4, 1},                    /* MD5 */
    {32, 32, 64, 8, QEL_MAX_64, SM3_IV, UpdateSM3, SM3_cnt, 4, 0},                    /* SM3 */
    {64, 28, 128, 16, QEL_MAX_128, SHA512_224_IV, UpdateSHA512, SHA512_cnt, 8, 0},    /* SHA-512/224 */
    {64, 32, 128, 16, QEL_MAX_128, SHA512_256_IV, UpdateSHA512, SHA512_cnt, 8, 0},    /* SHA-512/256 */
};

#define QEL_HASH_COLUMN(field)                                                                              \
    {                                                                                                       \
        cpHashAlgAttr[0].field, cpHashAlgAttr[1].field, cpHashAlgAttr[2].field, cpHashAlgAttr[3].field,     \
            cpHashAlgAttr[4].field, cpHashAlgAttr[5].field, cpHashAlgAttr[6].field, cpHashAlgAttr[7].field, \
            cpHashAlgAttr[8].field, cpHashAlgAttr[9].field                                                  \
    }

constexpr const void* cpHashIV[10] = QEL_HASH_COLUMN(iv);
constexpr cpHashCompressFunc cpHashProcFunc[10] = QEL_HASH_COLUMN(kernel);
constexpr const void* cpHashProcFuncOpt[10] = QEL_HASH_COLUMN(consts);

namespace {

/* The four operations of the record of algorithm ID, all read from its row. */
template <int ID>
void hashInit(void* pHash)
{
    memcpy(pHash, cpHashAlgAttr[ID].iv, (size_t)cpHashAlgAttr[ID].stateBytes);
}
template <int ID>
void hashUpdate(void* pHash, const uint8_t* pMsg, int len)
{
    cpHashAlgAttr[ID].kernel(pHash, pMsg, len, cpHashAlgAttr[ID].consts);
}
template <int ID>
void hashOctString(uint8_t* pDigest, const void* pHash)
{
    cpHashEncodeDigest(&cpHashAlgAttr[ID], pDigest, pHash, cpHashAlgAttr[ID].digestBytes);
}
template <int ID>
void msgRep(uint8_t* pLenField, uint64_t lenLo, uint64_t lenHi)
{
    cpHashLengthField(&cpHashAlgAttr[ID], pLenField, lenLo, lenHi);
}

template <int ID>
constexpr _cpHashMethodRecord methodRecord()
{
    return {ID,
            cpHashAlgAttr[ID].digestBytes,
            cpHashAlgAttr[ID].blockBytes,
            cpHashAlgAttr[ID].lengthFieldBytes,
            hashInit<ID>,
            hashUpdate<ID>,
            hashOctString<ID>,
            msgRep<ID>};
}

/* The _TT records are records of their own, equal in contents to the plain ones. */
constexpr _cpHashMethodRecord s_sha1 = methodRecord<qelHashAlgorithm_SHA1>();
constexpr _cpHashMethodRecord s_sha1_tt = methodRecord<qelHashAlgorithm_SHA1>();
constexpr _cpHashMethodRecord s_sha256 = methodRecord<qelHashAlgorithm_SHA256>();
constexpr _cpHashMethodRecord s_sha256_tt = methodRecord<qelHashAlgorithm_SHA256>();
constexpr _cpHashMethodRecord s_sha224 = methodRecord<qelHashAlgorithm_SHA224>();
constexpr _cpHashMethodRecord s_sha224_tt = methodRecord<qelHashAlgorithm_SHA224>();
constexpr _cpHashMethodRecord s_sha512 = methodRecord<qelHashAlgorithm_SHA512>();
constexpr _cpHashMethodRecord s_sha384 = methodRecord<qelHashAlgorithm_SHA384>();
constexpr _cpHashMethodRecord s_md5 = methodRecord<qelHashAlgorithm_MD5>();
constexpr _cpHashMethodRecord s_sm3 = methodRecord<qelHashAlgorithm_SM3>();
constexpr _cpHashMethodRecord s_sha512_224 = methodRecord<qelHashAlgorithm_SHA512_224>();
constexpr _cpHashMethodRecord s_sha512_256 = methodRecord<qelHashAlgorithm_SHA512_256>();

constexpr const _cpHashMethodRecord* s_all[] = {
    &s_sha1,   &s_sha1_tt, &s_sha256, &s_sha256_tt, &s_sha224,     &s_sha224_tt,
    &s_sha512, &s_sha384,  &s_md5,    &s_sm3,       &s_sha512_224, &s_sha512_256,
};

}  // namespace

bool cpIsLibraryHashMethod(const _cpHashMethodRecord* pMethod)
{
    for (const _cpHashMethodRecord* r : s_all)
        if (r == pMethod)
            return true;
    return false;
}

const _cpHashMethodRecord* qelsHashMethod_SHA1(void) { return &s_sha1; }
const _cpHashMethodRecord* qelsHashMethod_SHA1_TT(void) { return &s_sha1_tt; }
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
