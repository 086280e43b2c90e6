/* What the RSA encryption schemes and signatures share: the hash they run (named by id or by
 * method record), the big numbers they lay out in the caller's scratch, and the raw RSA steps
 * between octet strings and numbers.
 *
 * Scratch layout of every scheme (words from the buffer rounded up to 4): the numbers the
 * scheme keeps first, each of nsN + 2 words, then the scratch of the RSA cipher it calls. */
#ifndef QEL_RSA_SCHEME_H
#define QEL_RSA_SCHEME_H

#include "rsa/rsa_internal.h"
#include "hash/hash_internal.h"

/* The largest digest of the library's hashes: the schemes keep digests and seeds on the stack. */
#define RSA_MAX_DIGEST 64

/* A hash by id or by method record. */
typedef struct {
    cpHashOps ops;
    int32_t alg;                       /* the algorithm id (the record's for a record) */
    const _cpHashMethodRecord* method; /* null by id */
} cpRSAHash;

/* False when the id is not offered. */
bool cpRSAHashById(cpRSAHash* h, int32_t hashAlg);
/* False for a record that is not one of the library's own (not null). */
bool cpRSAHashByMethod(cpRSAHash* h, const _cpHashMethodRecord* pMethod);
/* The hash as a caller names it: by id, or by method record for the _rmf forms. */
typedef struct {
    bool byMethod;
    int32_t alg;                       /* by id */
    const _cpHashMethodRecord* method; /* by record (null is the caller's error) */
} cpRSAHashName;

QEL_INLINE cpRSAHashName cpRSAHashNameId(int32_t alg) { return {false, alg, NULL}; }
QEL_INLINE cpRSAHashName cpRSAHashNameRecord(const _cpHashMethodRecord* m) { return {true, 0, m}; }
/* False when the hash is not offered (an id the library lacks, a record not its own). */
QEL_INLINE bool cpRSAHashResolve(const cpRSAHashName* name, cpRSAHash* h)
{
    return name->byMethod ? cpRSAHashByMethod(h, name->method) : cpRSAHashById(h, name->alg);
}
/* A record form given no record. */
QEL_INLINE bool cpRSAHashMissing(const cpRSAHashName* name) { return name->byMethod && !name->method; }

QEL_INLINE int cpRSAHashLen(const cpRSAHash* h) { return h->ops.digestBytes; }
/* The digest of len >= 0 bytes (a null message of length 0 is the empty one). */
void cpRSADigest(const cpRSAHash* h, const uint8_t* pMsg, int len, uint8_t* pMD);
/* MGF1 with the hash: maskLen bytes XORed into pDst. */
void cpRSAMaskXor(const cpRSAHash* h, const uint8_t* pSeed, int seedLen, uint8_t* pDst, int maskLen, uint8_t* pMask);

QEL_INLINE int cpRSA_Bytes(int bits) { return (bits + 7) >> 3; }
QEL_INLINE int cpRSA_Words(int bits) { return (bits + 31) >> 5; }

/* A number state (header on the caller's stack) of `room` words at p, zero of size 1. Returns
 * p + room + 2: as in every big number, the words run to room + 1 (a type 2 cipher writes
 * nsP + nsQ words, one more than N's when the factors' words outnumber N's), and one word more
 * is left unused. */
uint32_t* cpRSA_LayNumber(_cpBigNum* bn, uint32_t* p, int room);
/* The number of len big-endian bytes. Its room holds ceil(len/4) words. */
void cpRSA_FromOctets(_cpBigNum* bn, const uint8_t* pSrc, int len);
/* The number as exactly len big-endian bytes; false (nothing written) when it does not fit. */
bool cpRSA_ToOctets(uint8_t* pDst, int len, const _cpBigNum* bn);
/* Whether the number lies below the key's modulus (public values: variable time). */
bool cpRSA_BelowModulus(const _cpBigNum* bn, const gsModEngine* eN);

/* Decoding of a decrypted encoded message (k bytes at em), in constant time: every byte is read
 * and the checks meet in the returned mask (all ones: well formed); the message starts at
 * *pMsgIndex and runs to the end of EM. OAEP unmasks em in place and uses k - hLen - 1 bytes
 * after it for the mask. */
uint32_t cpRSA_OaepDecode(uint8_t* em, int k, const uint8_t* lHash, const cpRSAHash* h, uint32_t* pMsgIndex);
uint32_t cpRSA_Pkcs15Decode(const uint8_t* em, int k, uint32_t* pMsgIndex);

/* The PKCS #1 v1.5 signature of a digest: EM = 0x00 0x01 FF...FF 0x00 prefix digest over the k
 * bytes of the private key's N, raised to d into pSign (k bytes). Given the public key, the
 * signature is raised back and must give EM. 1 when pSign holds the signature; 0 when N is too
 * short for the encoding (k < prefixLen + digestLen + 11; pSign untouched) or the check failed
 * (pSign zeroed; the check compares by mask and the result is its mask's low bit). Keys and
 * buffer (the private key's scratch) are taken at their addresses
 * rounded up to 4; no other checks. */
int GenerateSing(const uint8_t* digest, int digestLen, const uint8_t* prefix, int prefixLen, uint8_t* pSign,
                 const _cpRSAPrivateKeyCtx* privateKey, const _cpRSAPublicKeyCtx* publicKey, uint8_t* buffer);

#endif
