/* The description of every hash algorithm, one row per id, and what is derived from it: the
 * id table, the by-id tables of initial values, kernels and constants, and the static hash
 * method records with their getters.
 *
 * A new algorithm is a row of QEL_HASH_ROWS below, which gives it its place in every by-id
 * table (the generic hash by id, HMAC and mask generation by id take it from there), together
 * with what that row names and what the row alone cannot give it:
 *   - its id in QelHashAlgorithm (include/qelcp/hash.h), the next value, before
 *     qelHashAlgorithm_Count, which sizes the tables and bounds the id check;
 *   - its initial value and constants in constants.cpp, and its kernel (a cpHashCompressFunc);
 *     a state or block larger than QEL_HASH_MAX_STATE or QEL_HASH_MAX_BLOCK grows the generic
 *     states and their images;
 *   - for the method-record interface, a record below and a getter, an export of its own;
 *   - for RSA PKCS#1 v1.5 signatures, its DigestInfo prefix (library/rsa/rsa_sign.cpp).
 * The fixed-algorithm contexts (fixed_context.cpp) name their algorithms one by one. */
#include "hash/hash_internal.h"

#define QEL_MAX_NONE {0u, 0u, 0u, 0u}
#define QEL_MAX_64 {0xFFFFFFFFu, 0x1FFFFFFFu, 0u, 0u}                   /* 2^61 - 1 bytes */
#define QEL_MAX_128 {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0x1FFFFFFFu} /* 2^125 - 1 bytes */

/* In id order: id; state, digest, block and length-field bytes; maximum message bytes; initial
 * value, kernel, constants; word bytes; little-endian. */
#define QEL_HASH_ROWS(ROW)                                                                                      \
    ROW(qelHashAlgorithm_Unknown, 0, 0, 0, 0, QEL_MAX_NONE, UnknownHash_IV, nullptr, nullptr, 4, 0)               \
    ROW(qelHashAlgorithm_SHA1, 20, 20, 64, 8, QEL_MAX_64, SHA1_IV, UpdateSHA1, SHA1_cnt, 4, 0)                    \
    ROW(qelHashAlgorithm_SHA256, 32, 32, 64, 8, QEL_MAX_64, SHA256_IV, UpdateSHA256, SHA256_cnt, 4, 0)            \
    ROW(qelHashAlgorithm_SHA224, 32, 28, 64, 8, QEL_MAX_64, SHA224_IV, UpdateSHA256, SHA256_cnt, 4, 0)            \
    ROW(qelHashAlgorithm_SHA512, 64, 64, 128, 16, QEL_MAX_128, SHA512_IV, UpdateSHA512, SHA512_cnt, 8, 0)         \
    ROW(qelHashAlgorithm_SHA384, 64, 48, 128, 16, QEL_MAX_128, SHA384_IV, UpdateSHA512, SHA512_cnt, 8, 0)         \
    ROW(qelHashAlgorithm_MD5, 16, 16, 64, 8, QEL_MAX_64, MD5_IV, UpdateMD5, MD5_cnt, 4, 1)                        \
    ROW(qelHashAlgorithm_SM3, 32, 32, 64, 8, QEL_MAX_64, SM3_IV, UpdateSM3, SM3_cnt, 4, 0)                        \
    ROW(qelHashAlgorithm_SHA512_224, 64, 28, 128, 16, QEL_MAX_128, SHA512_224_IV, UpdateSHA512, SHA512_cnt, 8, 0) \
    ROW(qelHashAlgorithm_SHA512_256, 64, 32, 128, 16, QEL_MAX_128, SHA512_256_IV, UpdateSHA512, SHA512_cnt, 8, 0)

#define QEL_ROW_ID(id, ...) id,
#define QEL_ROW_ATTR(id, state, digest, block, field, max, iv, kernel, consts, word, le) \
    {state, digest, block, field, max, iv, kernel, consts, word, le},
#define QEL_ROW_IV(id, state, digest, block, field, max, iv, kernel, consts, word, le) iv,
#define QEL_ROW_KERNEL(id, state, digest, block, field, max, iv, kernel, consts, word, le) kernel,
#define QEL_ROW_CONSTS(id, state, digest, block, field, max, iv, kernel, consts, word, le) consts,

/* Every id is available: the working id of an id is the id itself (0 for the unknown one). */
constexpr int32_t cpEnabledHashAlgID[qelHashAlgorithm_Count] = {QEL_HASH_ROWS(QEL_ROW_ID)};
constexpr cpHashAttrRow cpHashAlgAttr[qelHashAlgorithm_Count] = {QEL_HASH_ROWS(QEL_ROW_ATTR)};
constexpr const void* cpHashIV[qelHashAlgorithm_Count] = {QEL_HASH_ROWS(QEL_ROW_IV)};
constexpr cpHashCompressFunc cpHashProcFunc[qelHashAlgorithm_Count] = {QEL_HASH_ROWS(QEL_ROW_KERNEL)};
constexpr const void* cpHashProcFuncOpt[qelHashAlgorithm_Count] = {QEL_HASH_ROWS(QEL_ROW_CONSTS)};

namespace {
/* One row per id, in id order, each within the generic states' room. */
constexpr bool rowsInPlace()
{
    for (int id = 0; id < qelHashAlgorithm_Count; id++) {
        const cpHashAttrRow& r = cpHashAlgAttr[id];
        if (cpEnabledHashAlgID[id] != id || r.stateBytes > QEL_HASH_MAX_STATE || r.blockBytes > QEL_HASH_MAX_BLOCK)
            return false;
    }
    return true;
}
static_assert(sizeof(cpHashAlgAttr) / sizeof(cpHashAlgAttr[0]) == qelHashAlgorithm_Count &&
                  cpHashAlgAttr[qelHashAlgorithm_Count - 1].blockBytes != 0 && rowsInPlace(),
              "one hash row per id, in id order");
}  // namespace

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
