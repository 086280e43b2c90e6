/* Every export that takes a byte count, a bit size, a length, a count of items or of rounds from
 * the caller, given 0, -1, INT_MIN, INT_MAX and 2^30 in each such argument in turn, with every
 * other argument valid: a negative value is refused with the export's status for it, a value
 * that is too large is refused or computed without overflow, and a valid value is taken. Every
 * buffer of a call is a placed buffer of its exact size with guard bytes behind it: no call may
 * write past one, and a refused call writes nothing at all (the sanitizers of the host build
 * watch every call too). One row per argument, several exports where they share the argument's
 * rules; a last check holds the table to the argument lists of the public headers. */
#include <gtest/gtest.h>
#include <array>
#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include "bignum/bn_state.h"
#include "dlp/dlp_fixture.h"
#include "support/big_numbers.h"
#include "support/placed.h"
#include "support/public_headers.h"
#include "qelcp.h"

namespace
{

using bntest::W;
using bntest::Words;

/* The values every argument is given, in this order. */
const std::array<int, 5> kValues = {0, -1, INT_MIN, INT_MAX, 1 << 30};
// Parallel to kValues, so that a failure message names the value: index 3 is INT_MAX in both. An
// Outcome has the same five slots in the same order, and the helpers below fill them by position.
// A value added or moved in one place has to be added or moved in all of them.
const char* const kValueNames[5] = {"0", "-1", "INT_MIN", "INT_MAX", "2^30"};

/* What a row expects for each value: a status, or kLong for a valid length of data that the
 * call would read or write in full (no test buffer is that long, and none needs to be: such a
 * value passes the same checks as a short one). */
const QelStatusCode kLong = INT32_MAX;
using Outcome = std::array<QelStatusCode, 5>;
const QelStatusCode ok = qelStsNoErr;

// The same status in all five slots. Rows reach it through bounded when no extreme value is valid,
// and directly when all of them are: the nTrials row of qelsECCPValidate uses all(ok), for its
// round count is taken even when it is negative.
Outcome all(QelStatusCode s) { return {s, s, s, s, s}; }
/* A length of data, 0 allowed or not (s0), negatives refused with s. */
Outcome data(QelStatusCode s0, QelStatusCode s) { return {s0, s, s, kLong, kLong}; }
/* The size of a buffer the caller hands over: below the record's size refused with s, a larger
 * one taken (the call writes no more than the record). */
Outcome room(QelStatusCode s) { return {s, s, s, ok, ok}; }
/* Bounded above and below: everything but the small valid values refused with s. */
Outcome bounded(QelStatusCode s) { return all(s); }

/* ---- caller memory ---- */

/* Every buffer the calls are handed, each a placed buffer of an exact size. */
class Memory {
public:
    /* Records and bytes start 1 to 4 bytes past a 64-byte boundary, arrays of ints and
     * pointers on it. */
    uint8_t* bytes(int size, bool aligned = false)
    {
        // The offset comes from the number of buffers already held, so neighbours are misaligned
        // differently: the first unaligned buffer starts 1 byte past the boundary, the next 2,
        // then 3, 4 and 1 again. Aligned buffers count too, so inserting one in the set-up shifts
        // the offset of those that follow.
        all_.emplace_back(new qeltest::Placed(size, aligned ? 0 : (int)all_.size() % 4 + 1));
        // The pointer stays valid while the vector grows: the vector holds owning pointers, and
        // the Placed objects behind them do not move. The raw pointers kept in World and in the
        // rows' lambdas rely on this.
        return all_.back()->bytes();
    }
    // The test itself reads and writes these arrays, so they go on the boundary. The size is in
    // bytes: array<uint32_t>(16) asks for exactly 64, and a seventeenth word would fall on the
    // guard.
    template <class T>
    T* array(int count)
    {
        return (T*)bytes(count * (int)sizeof(T), true);
    }
    // The result is misaligned on purpose and only typed for the exports' signatures. It must be
    // handed on as a pointer; reading a T through it in the test would be an unaligned access. Use
    // array, or bytes with aligned set, for memory the test touches as a wider type.
    template <class T>
    T* as(int size)
    {
        return (T*)bytes(size);
    }
    /* A record of the size a query gives. */
    template <class Query>
    uint8_t* sized(Query query)
    {
        // A failing query is recorded and the set-up goes on with the size 0, so the buffer has no
        // room and later calls fail as well. The first failure reported is the one to look at.
        int size = 0;
        EXPECT_EQ(query(&size), qelStsNoErr);
        return bytes(size);
    }
    /* A big number of `room` words holding hex (empty: zero). */
    _cpBigNum* number(int room, const std::string& hex = "")
    {
        // The size query takes the room as well as the result pointer, so a lambda binds the room
        // to give sized its one-argument form. The record fits exactly `room` words: number(5,
        // ...) with 40 hex digits is filled to its last word, as 40 * 4 = 160 bits = 5 * 32.
        _cpBigNum* bn = (_cpBigNum*)sized([&](int* s) { return qelsBigNumGetSize(room, s); });
        EXPECT_EQ(qelsBigNumInit(room, bn), qelStsNoErr);
        if (!hex.empty()) {
            // W turns the digits into words, and their count goes to the export as the length. It
            // must not exceed the room; the status check would show it if a constant and its room
            // did not match.
            const Words w = W(hex);
            EXPECT_EQ(qelsSet_BN(qelBigNumPositive, (int)w.size(), w.data(), bn), qelStsNoErr);
        }
        return bn;
    }
    // Copies the content of each buffer in order of creation, without the guards. It serves two
    // purposes: to compare with after a refused call, and to go back to after each call.
    std::vector<std::vector<uint8_t>> image() const
    {
        std::vector<std::vector<uint8_t>> img;
        for (const auto& p : all_)
            img.emplace_back(p->bytes(), p->bytes() + p->size());
        return img;
    }
    // Undoes whatever a call did to contexts, outputs and the random source, so no call sees the
    // effects of the one before. The image must have been taken after the last buffer was made,
    // since both are walked by the same index. Guards are not restored: once one is damaged, the
    // checks after later calls report it too.
    void put(const std::vector<std::vector<uint8_t>>& img)
    {
        for (size_t i = 0; i < all_.size(); i++)
            memcpy(all_[i]->bytes(), img[i].data(), img[i].size());
    }
    /* The index of the first buffer written past its end, or -1. */
    int overrun() const
    {
        // The index counts buffers in the order in which World makes them, aligned ones included:
        // 0 is src, 1 is dst, 2 is key. A failure that prints 1 therefore means that something was
        // written behind dst.
        for (size_t i = 0; i < all_.size(); i++)
            if (!all_[i]->guardIntact())
                return (int)i;
        return -1;
    }

private:
    // Owns the memory of all the records and buffers. The position in this vector is a buffer's
    // identity in image, put and overrun, so entries are appended and not removed or reordered.
    std::vector<std::unique_ptr<qeltest::Placed>> all_;
};

/* A 512-bit RSA key (e = 65537). */
const char* const kRsaN = "c4febd01b3007a89440816258ae5c3f83a442c0f94d308f7484e78d0c08735e9"
                          "c6c67c919765374caa4f2c6ba841f5cd5b1c19b2c7958077b742da7df50a0099";
// The same private key is held in two forms: here as one exponent for the type 1 context, made in
// a 16-word number, and below as factors with their reduced values for type 2.
const char* const kRsaD = "5083d578765301c24cbe095f3ad00232d88db87c7dd56b5ab680ec3c56146d61"
                          "f093303a1fd1339e611643af035ae161251fca110c95630eb7c04d5656935d01";
// Both factors have 64 hex digits, which is 256 bits and the size the type 2 context is made for,
// so they fill the 8-word numbers they are set from. The first is the larger one, as the P and Q
// arguments are given elsewhere.
const char* const kRsaP = "fb45b615922e2766d473ce4e23fdb601cecb7aa33df929651a3c00e07a208cc9";
const char* const kRsaQ = "c8b397d041e40daa582c5442571e878328256e2d4fc9087dfd9f1affe6bd4d51";
const char* const kRsaDp = "d33fa677b830295c205d442319cb218b9f8a1e8ec37988bdc1329522244add51";
const char* const kRsaDq = "2b97eec2ba7d2986b58e3363117f3d19fcef5c66152d6a5dcb67f2ba60c8ff71";
const char* const kRsaQinv = "9eefb74daaf91669235a6c90a9513db119286475168fbd8e4bc430d6aecb0527";

/* 2^200 + 1, a multiple of 257, which trial division finds: prime tests with any number of
 * rounds answer at once. */
const char* const kComposite = "100000000000000000000000000000000000000000000000001";

/* Bytes of a record, by its size query. */
template <class Query>
int sizeOf(Query query)
{
    // The counterpart of Memory's sized for callers that need the number itself, because the
    // export takes the size of the context as an argument or because several buffers share it. A
    // failed query gives 0.
    int size = 0;
    EXPECT_EQ(query(&size), qelStsNoErr);
    return size;
}

/* X(index, algorithm, context type) of each fixed hash: MD5, SHA-1, SHA-224, SHA-256, SHA-384,
 * SHA-512 and SM3. */
#define QEL_FOR_FIXED_HASHES(X)                                                                             \
    X(0, MD5, _cpMD5Ctx) X(1, SHA1, _cpSHA1Ctx) X(2, SHA224, _cpSHA256Ctx) X(3, SHA256, _cpSHA256Ctx) \
    X(4, SHA384, _cpSHA512Ctx) X(5, SHA512, _cpSHA512Ctx) X(6, SM3, _cpSM3Ctx)

/* The contexts, keys and buffers the rows call the exports with, all in placed buffers and made
 * through the exports. */
struct World {
    // Owns what the pointers below refer to; none of them is freed on its own. The rows keep these
    // pointers, or a reference to the World, so the World has to outlive the table built from it.
    Memory mem;

    /* data: 64 bytes in, 64 out, 64 of keys (two AES keys for SIV and XTS), a 16-byte IV and
     * counter block, tags of up to 64 bytes */
    uint8_t *src, *dst, *key, *iv, *ctr, *tag;
    uint32_t *words, *wordsOut; /* 16 words in, 16 out */
    int* out;     /* an int result (sizes, flags, verdicts) */
    _cpPRNG* rng; /* the random source of the calls that draw */

    /* symmetric ciphers */
    QelsAESSpec* aes;
    // A packed copy of the AES context, written during the set-up so that the Unpack rows start
    // from valid input. The Pack rows use the same buffer as their output; the restore between
    // calls keeps the two apart.
    uint8_t* aesImage;
    QelsSMS4Spec* sms4;
    QelsDESSpec* des;
    // The GCM contexts stand at three stages, since each step is valid only after the one before:
    // initialised for the Start and IV rows, with an IV taken for the AAD rows, and started with
    // an IV and AAD for the text and tag rows.
    void *gcmReset, *gcmIV, *gcmText, *cmac, *xts;
    // Two stages for CCM: key, message length and tag length set but not started, and started. The
    // first serves the rows that set lengths or start, the second those that process text or get
    // the tag.
    QelsAES_CCMState *ccmLens, *ccmText;
    QelsSMS4_CCMState *sms4CcmLens, *sms4CcmText;
    QelsARCFourState* rc4;
    int* lengths;            /* one string length (S2V, SIV) */
    const uint8_t** strings; /* one string */

    /* hashes */
    void* fixed[7];
    _cpHashCtx* hash;
    _cpHashCtx_rmf* hashRmf;
    _cpHMACCtx* hmac;
    _cpHMACCtx_rmf* hmacRmf;
    uint8_t *hashImage, *hmacImage;

    /* numbers and the modular families */
    _cpBigNum *bnOut, *bnComposite;
    _cpMontgomery* mont;
    _cpPrime* prime;
    _cpPRNG* prng;

    /* RSA */
    _cpRSAPublicKeyCtx* pub;
    // prv1 holds the modulus and exponent, prv2 the factors; both belong to the same key as pub.
    // gen is an initialised, empty key that the generation rows fill.
    _cpRSAPrivateKeyCtx *prv1, *prv2, *gen;
    uint8_t *rsaBuffer, *rsaGenBuffer, *rsaCipher, *rsaSign;
    _cpBigNum *rsaE, *genN, *genE, *genD;
    // Exactly what the size queries give. The sizes are kept because they are the good values of
    // the ctxSize rows and the memory sizes passed on in the other Init rows.
    int pubSize, prv1Size, prv2Size;
    uint8_t *pubKeyMem, *prv1KeyMem, *prv2KeyMem;

    /* discrete logarithms */
    _cpDLP *dl, *dlGen;

    /* fields and curves */
    _cpGFp *gf, *gfx;
    // elemA is the operand and elemR the result of the field rows. Both hold a valid element from
    // the start, so an export can check its result argument as well.
    _cpGFpElement *elemA, *elemR;
    uint8_t *gfScratch, *gfxMem;
    _cpGFpEC* ec;
    _cpGFpECPoint* point;
    uint8_t* ecScratch;
    _cpGFpEC* eccp;
    _cpBigNum *eccpPrime, *eccpA, *eccpB, *eccpGx, *eccpGy, *eccpOrder;

    // The order of the steps matters: each context is initialised before it is filled, and size
    // queries that take a context run after that context is ready. All buffers are made here,
    // before the test takes its image.
    World();
};

World::World()
{
    // These six get the offsets 1, 2, 3, 4, 1 and 2, so input, output and key do not share an
    // alignment. Each is as long as the longest valid use in the rows, such as 64 bytes of tag for
    // a SHA-512 digest.
    src = mem.bytes(64);
    dst = mem.bytes(64);
    key = mem.bytes(64);
    iv = mem.bytes(16);
    ctr = mem.bytes(16);
    tag = mem.bytes(64);
    out = mem.array<int>(1);
    words = mem.array<uint32_t>(16);
    wordsOut = mem.array<uint32_t>(16);
    // The patterns repeat no byte within the 64, so the parts of the key buffer used as separate
    // keys differ: key[0] is 5 and key[16] is 213. src[0] is 1, and the octet-string row for big
    // numbers depends on that first byte not being zero.
    for (int i = 0; i < 64; i++)
        src[i] = (uint8_t)(i * 7 + 1), key[i] = (uint8_t)(i * 13 + 5);
    // An odd constant times an odd factor stays odd modulo 2^32, so no word is zero: words[0] is
    // 0x01234567 and words[1] is 0x0369D035. The lowest word being odd makes any leading part of
    // the array an odd number, which a Montgomery modulus has to be.
    for (int i = 0; i < 16; i++)
        words[i] = 0x01234567u * (uint32_t)(2 * i + 1);

    /* the generator the draws go through, seeded */
    rng = (_cpPRNG*)mem.sized(qelsPRNGGetSize);
    EXPECT_EQ(qelsPRNGInit(160, rng), qelStsNoErr);
    EXPECT_EQ(qelsPRNGSetSeed(mem.number(5, "2718281828459045235360287471352662497757"), rng), qelStsNoErr);

    aes = (QelsAESSpec*)mem.sized(qelsAESGetSize);
    EXPECT_EQ(qelsAESInit(key, 16, aes, sizeOf(qelsAESGetSize)), qelStsNoErr);
    aesImage = mem.sized(qelsAESGetSize);
    // Packing has to follow the Init above, since the image is a copy of that context and the
    // Unpack row expects it to be accepted.
    EXPECT_EQ(qelsAESPack(aes, aesImage, sizeOf(qelsAESGetSize)), qelStsNoErr);
    sms4 = (QelsSMS4Spec*)mem.sized(qelsSMS4GetSize);
    EXPECT_EQ(qelsSMS4Init(key, 16, sms4, sizeOf(qelsSMS4GetSize)), qelStsNoErr);
    des = (QelsDESSpec*)mem.sized(qelsDESGetSize);
    // One single-DES context serves as all three keys of the triple-DES rows. They look at lengths
    // and statuses, not at the ciphertext, so the keys need not differ.
    EXPECT_EQ(qelsDESInit(key, des), qelStsNoErr);

    const int gcmBytes = sizeOf(qelsAES_GCMGetSize);
    gcmReset = mem.bytes(gcmBytes);
    gcmIV = mem.bytes(gcmBytes);
    gcmText = mem.bytes(gcmBytes);
    for (void* g : {gcmReset, gcmIV, gcmText})
        EXPECT_EQ(qelsAES_GCMInit(key, 16, g, gcmBytes), qelStsNoErr);
    // Only an IV is processed here and no AAD, so the context still accepts AAD when the row for
    // it runs.
    EXPECT_EQ(qelsAES_GCMProcessIV(iv, 12, gcmIV), qelStsNoErr);
    // Start takes the IV and 20 bytes of AAD in one call, which leaves gcmText ready for text. The
    // row values of Encrypt, Decrypt and GetTag then meet the length checks and not a complaint
    // about the order of calls.
    EXPECT_EQ(qelsAES_GCMStart(iv, 12, src, 20, gcmText), qelStsNoErr);
    cmac = mem.sized(qelsAES_CMACGetSize);
    EXPECT_EQ(qelsAES_CMACInit(key, 16, cmac, sizeOf(qelsAES_CMACGetSize)), qelStsNoErr);
    xts = mem.sized(qelsAES_XTSGetSize);
    // 256 key bits are two AES-128 keys, the first 32 bytes of the key buffer. The data unit is
    // 256 bits, two blocks of 128, and that sets the limits in the XTS rows: at most 256 bits of
    // data, starting at block 0 or 1.
    EXPECT_EQ(qelsAES_XTSInit(key, 256, 256, xts, sizeOf(qelsAES_XTSGetSize)), qelStsNoErr);

    const int ccmBytes = sizeOf(qelsAES_CCMGetSize), sms4CcmBytes = sizeOf(qelsSMS4_CCMGetSize);
    ccmLens = mem.as<QelsAES_CCMState>(ccmBytes);
    ccmText = mem.as<QelsAES_CCMState>(ccmBytes);
    sms4CcmLens = mem.as<QelsSMS4_CCMState>(sms4CcmBytes);
    sms4CcmText = mem.as<QelsSMS4_CCMState>(sms4CcmBytes);
    // CCM puts the lengths of the message and the tag into its first authenticated block, so both
    // are announced before Start. Both contexts get the same lengths; only ccmText is started
    // afterwards.
    for (QelsAES_CCMState* c : {ccmLens, ccmText}) {
        EXPECT_EQ(qelsAES_CCMInit(key, 16, c, ccmBytes), qelStsNoErr);
        EXPECT_EQ(qelsAES_CCMMessageLen(16, c), qelStsNoErr);
        EXPECT_EQ(qelsAES_CCMTagLen(16, c), qelStsNoErr);
    }
    EXPECT_EQ(qelsAES_CCMStart(iv, 12, src, 8, ccmText), qelStsNoErr);
    for (QelsSMS4_CCMState* c : {sms4CcmLens, sms4CcmText}) {
        EXPECT_EQ(qelsSMS4_CCMInit(key, 16, c, sms4CcmBytes), qelStsNoErr);
        EXPECT_EQ(qelsSMS4_CCMMessageLen(16, c), qelStsNoErr);
        EXPECT_EQ(qelsSMS4_CCMTagLen(16, c), qelStsNoErr);
    }
    EXPECT_EQ(qelsSMS4_CCMStart(iv, 12, src, 8, sms4CcmText), qelStsNoErr);
    rc4 = (QelsARCFourState*)mem.sized(qelsARCFourGetSize);
    EXPECT_EQ(qelsARCFourInit(key, 16, rc4), qelStsNoErr);
    // The length that goes with the one string below. The rows for the string lengths change it in
    // place, because the exports take an array of lengths and not a value.
    lengths = mem.array<int>(1);
    *lengths = 16;
    // The array holds an address, and an image copies it as bytes. Putting it back is sound
    // because src does not move during the test.
    strings = mem.array<const uint8_t*>(1);
    *strings = src;

    /* hashes: the fixed contexts (MD5, SHA-1, SHA-224, SHA-256, SHA-384, SHA-512, SM3), the
     * generic ones and HMAC, and images to pack them into */
#define QEL_FIXED_INIT(I, ALG, CTX)      \
    fixed[I] = mem.sized(qels##ALG##GetSize); \
    EXPECT_EQ(qels##ALG##Init((CTX*)fixed[I]), qelStsNoErr);
    // Makes and initialises one context per hash at its index. SHA-224 uses the context type of
    // SHA-256, and SHA-384 that of SHA-512, so the type in the list is not always named after the
    // algorithm.
    QEL_FOR_FIXED_HASHES(QEL_FIXED_INIT)
#undef QEL_FIXED_INIT
    hash = (_cpHashCtx*)mem.sized(qelsHashGetSize);
    EXPECT_EQ(qelsHashInit(hash, qelHashAlgorithm_SHA256), qelStsNoErr);
    // Three bytes leave a part-filled block in the context, so the tag and pack rows work on a
    // state that holds pending input as well as on fresh ones.
    EXPECT_EQ(qelsHashUpdate(src, 3, hash), qelStsNoErr);
    hashRmf = (_cpHashCtx_rmf*)mem.sized(qelsHashGetSize_rmf);
    EXPECT_EQ(qelsHashInit_rmf(hashRmf, qelsHashMethod_SHA256()), qelStsNoErr);
    hmac = (_cpHMACCtx*)mem.sized(qelsHMAC_GetSize);
    EXPECT_EQ(qelsHMAC_Init(key, 16, hmac, qelHashAlgorithm_SHA1), qelStsNoErr);
    hmacRmf = (_cpHMACCtx_rmf*)mem.sized(qelsHMACGetSize_rmf);
    EXPECT_EQ(qelsHMACInit_rmf(key, 16, hmacRmf, qelsHashMethod_SHA1()), qelStsNoErr);
    hashImage = mem.sized(qelsHashGetSize);
    hmacImage = mem.sized(qelsHMAC_GetSize);

    /* numbers, Montgomery arithmetic modulo the RSA modulus, a prime context holding a
     * composite, the generator the rows of its own exports call */
    bnOut = mem.number(4);
    bnComposite = mem.number(8, kComposite);
    const Words n = W(kRsaN);
    mont = (_cpMontgomery*)mem.sized([](int* s) { return qelsMontGetSize(qelsBinaryMethod, 16, s); });
    EXPECT_EQ(qelsMontInit(qelsBinaryMethod, 16, mont), qelStsNoErr);
    // The modulus fills all 16 words the context was made for. The maxLen row initialises this
    // same record for 16 words, which is thus the largest size that fits its buffer.
    EXPECT_EQ(qelsMontSet(n.data(), 16, mont), qelStsNoErr);
    prime = (_cpPrime*)mem.sized([](int* s) { return qelsPrimeGetSize(256, s); });
    EXPECT_EQ(qelsPrimeInit(256, prime), qelStsNoErr);
    const Words composite = W(kComposite);
    // 2^200 + 1 has 201 bits, which is the size given here, within the 256 the context is made
    // for. It is divisible by 257 because 2^8 is -1 modulo 257 and 2^200 = (2^8)^25, an odd power:
    // -1 + 1 = 0.
    EXPECT_EQ(qelsPrimeSet(composite.data(), 201, prime), qelStsNoErr);
    prng = (_cpPRNG*)mem.sized(qelsPRNGGetSize);
    EXPECT_EQ(qelsPRNGInit(160, prng), qelStsNoErr);

    /* RSA: the key as a public key and both private kinds; a type 2 key of 64-bit factors and
     * the numbers its generation writes; a ciphertext and a signature of the key */
    pubSize = sizeOf([](int* s) { return qelsRSA_GetSizePublicKey(512, 17, s); });
    prv1Size = sizeOf([](int* s) { return qelsRSA_GetSizePrivateKeyType1(512, 512, s); });
    prv2Size = sizeOf([](int* s) { return qelsRSA_GetSizePrivateKeyType2(256, 256, s); });
    pub = mem.as<_cpRSAPublicKeyCtx>(pubSize);
    prv1 = mem.as<_cpRSAPrivateKeyCtx>(prv1Size);
    prv2 = mem.as<_cpRSAPrivateKeyCtx>(prv2Size);
    // The exponent size 17 is exact for e: 0x10001 has 17 bits. The good value of the maxBitsE row
    // is the same number.
    EXPECT_EQ(qelsRSA_InitPublicKey(512, 17, pub, pubSize), qelStsNoErr);
    EXPECT_EQ(qelsRSA_InitPrivateKeyType1(512, 512, prv1, prv1Size), qelStsNoErr);
    EXPECT_EQ(qelsRSA_InitPrivateKeyType2(256, 256, prv2, prv2Size), qelStsNoErr);
    rsaE = mem.number(1, "10001");
    EXPECT_EQ(qelsRSA_SetPublicKey(mem.number(16, kRsaN), rsaE, pub), qelStsNoErr);
    EXPECT_EQ(qelsRSA_SetPrivateKeyType1(mem.number(16, kRsaN), mem.number(16, kRsaD), prv1), qelStsNoErr);
    EXPECT_EQ(qelsRSA_SetPrivateKeyType2(mem.number(8, kRsaP), mem.number(8, kRsaQ), mem.number(8, kRsaDp),
                                         mem.number(8, kRsaDq), mem.number(8, kRsaQinv), prv2),
              qelStsNoErr);
    /* memory for the Init rows: as much as the size query gives */
    pubKeyMem = mem.bytes(pubSize);
    prv1KeyMem = mem.bytes(prv1Size);
    prv2KeyMem = mem.bytes(prv2Size);
    int pubBytes = 0, prvBytes = 0, prv1Bytes = 0;
    EXPECT_EQ(qelsRSA_GetBufferSizePublicKey(&pubBytes, pub), qelStsNoErr);
    EXPECT_EQ(qelsRSA_GetBufferSizePrivateKey(&prvBytes, prv2), qelStsNoErr);
    EXPECT_EQ(qelsRSA_GetBufferSizePrivateKey(&prv1Bytes, prv1), qelStsNoErr);
    // One scratch buffer serves all rows that use the 512-bit key, so it takes the largest of the
    // three sizes asked for. The queries read the keys, which is why it is made after they are
    // set.
    rsaBuffer = mem.bytes(std::max(pubBytes, std::max(prvBytes, prv1Bytes)));
    // Two factors of 64 bits give a modulus of 128, small enough for key generation to be part of
    // each good call. It also explains the 4-word numbers for the modulus and the private exponent
    // below.
    const int genSize = sizeOf([](int* s) { return qelsRSA_GetSizePrivateKeyType2(64, 64, s); });
    gen = mem.as<_cpRSAPrivateKeyCtx>(genSize);
    EXPECT_EQ(qelsRSA_InitPrivateKeyType2(64, 64, gen, genSize), qelStsNoErr);
    rsaGenBuffer = mem.sized([this](int* s) { return qelsRSA_GetBufferSizePrivateKey(s, gen); });
    genN = mem.number(4);
    genE = mem.number(1);
    genD = mem.number(4);
    rsaCipher = mem.bytes(64);
    rsaSign = mem.bytes(64);
    // Encrypted with an empty label, so the decryption rows can be given a label length of 0 as
    // their good value and find a matching ciphertext. The key buffer serves as the seed.
    EXPECT_EQ(qelsRSAEncrypt_OAEP(src, 8, nullptr, 0, key, rsaCipher, pub, qelHashAlgorithm_SHA1, rsaBuffer),
              qelStsNoErr);
    // A PSS signature over the first 16 bytes of src with a salt of 8 bytes. The verification rows
    // for PKCS#1 v1.5 are handed the same signature: they expect the call to be accepted, whatever
    // verdict is written to out.
    EXPECT_EQ(qelsRSASign_PSS(src, 16, key, 8, rsaSign, prv2, pub, qelHashAlgorithm_SHA1, rsaBuffer), qelStsNoErr);

    /* DL: the FIPS 186 example's parameters, and a context to generate in */
    const int dlBytes = sizeOf([](int* s) { return qelsDLPGetSize(512, 160, s); });
    dl = mem.as<_cpDLP>(dlBytes);
    dlGen = mem.as<_cpDLP>(dlBytes);
    // Both contexts have the same sizes, 512 and 160 bits, but only dl gets parameters. dlGen
    // stays without them, as the target of the generation and Init rows.
    EXPECT_EQ(qelsDLPInit(512, 160, dl), qelStsNoErr);
    EXPECT_EQ(qelsDLPInit(512, 160, dlGen), qelStsNoErr);
    const dlptest::Fips186Example fips;
    // The numbers have one word more than the sizes need: 512 bits take 16 words and 160 bits take
    // 5, while the room is 17 and 6.
    EXPECT_EQ(qelsDLPSet(mem.number(17, fips.p), mem.number(6, fips.q), mem.number(17, fips.g), dl), qelStsNoErr);

    /* GF(p) of P-256 with two elements, an extension of degree 2 over it (memory for the
     * initialiser rows), the curve P-256 with a point and its scratch */
    gf = (_cpGFp*)mem.sized([](int* s) { return qelsGFpGetSize(256, s); });
    EXPECT_EQ(qelsGFpInitFixed(256, qelsGFpMethod_p256r1(), gf), qelStsNoErr);
    const int elementBytes = sizeOf([this](int* s) { return qelsGFpElementGetSize(gf, s); });
    // Elements are placed on the boundary, unlike the context records, and so is the curve point
    // further down.
    elemA = (_cpGFpElement*)mem.bytes(elementBytes, true);
    elemR = (_cpGFpElement*)mem.bytes(elementBytes, true);
    const uint32_t three = 3;
    EXPECT_EQ(qelsGFpElementInit(&three, 1, elemA, gf), qelStsNoErr);
    EXPECT_EQ(qelsGFpElementInit(&three, 1, elemR, gf), qelStsNoErr);
    // Each scratch size comes from the context it will be used with, here for one exponent of up
    // to 256 bits.
    gfScratch = mem.sized([this](int* s) { return qelsGFpScratchBufferSize(1, 256, gf, s); });
    // The memory is sized for a degree 2 extension over gf but left uninitialised: the rows of the
    // field initialisers build in it. gf, which those rows read as the ground field, is not their
    // target.
    gfxMem = mem.sized([this](int* s) { return qelsGFpxGetSize(gf, 2, s); });
    gfx = (_cpGFp*)gfxMem;
    ec = (_cpGFpEC*)mem.sized([this](int* s) { return qelsGFpECGetSize(gf, s); });
    EXPECT_EQ(qelsGFpECInitStd256r1(gf, ec), qelStsNoErr);
    point = (_cpGFpECPoint*)mem.bytes(sizeOf([this](int* s) { return qelsGFpECPointGetSize(ec, s); }), true);
    EXPECT_EQ(qelsGFpECPointInit(nullptr, nullptr, point, ec), qelStsNoErr);
    ecScratch = mem.sized([this](int* s) { return qelsGFpECScratchBufferSize(1, ec, s); });

    /* the older interface's P-256, and its curve as big numbers */
    eccp = (_cpGFpEC*)mem.sized(qelsECCPGetSizeStd256r1);
    // The curve takes both steps in this order: Init prepares the record for the field size and
    // Set loads the parameters. The Get call below reads them back and needs both done.
    EXPECT_EQ(qelsECCPInitStd256r1(eccp), qelStsNoErr);
    EXPECT_EQ(qelsECCPSetStd256r1(eccp), qelStsNoErr);
    for (_cpBigNum** bn : {&eccpPrime, &eccpA, &eccpB, &eccpGx, &eccpGy, &eccpOrder})
        *bn = mem.number(8);
    // Reads the curve into six 8-word numbers, enough for 256 bits each. The cofactor row hands
    // these same numbers back to qelsECCPSet, and the field initialiser rows take the prime from
    // them, so the values of both interfaces agree.
    EXPECT_EQ(qelsECCPGet(eccpPrime, eccpA, eccpB, eccpGx, eccpGy, eccpOrder, out, eccp), qelStsNoErr);
}

/* ---- the table ---- */

using Call = std::function<QelStatusCode(int)>;
// One export with all arguments but one fixed. The name has to be spelled as in the public
// headers, since the test compares the pair of export and argument name with the declarations
// found there.
struct Export {
    std::string name;
    Call call;
};

/* A value of the argument that every export of a row takes, and the status it gives (a row
 * of an export that refuses every call after its checks expects that refusal). `none`: no such
 * call is made (it would run for long). */
struct Good {
    // Not explicit, so a row can write a plain number for a value that is taken, or {32, status}
    // where even a valid value ends in a refusal, as with the hardware random sources.
    Good(int v, QelStatusCode s = ok) : value(v), sts(s) {}
    // The status kLong marks that the call is left out; the value 0 beside it is not used.
    static Good none() { return Good(0, kLong); }
    int value;
    QelStatusCode sts;
};

/* One argument of one or more exports that share its rules: the exports, each called with the
 * value in that argument; a good value; the outcome of each of kValues. `writesFirst`: the
 * export's order of checks writes before this argument is looked at (a refused call may then
 * leave those writes). */
struct Row {
    // The parameter's name exactly as declared, such as "numThr" or "cfbBlkSize". An export that
    // takes several counts appears in one row for each, and a pair of export and argument may
    // occur only once in the table.
    std::string arg;
    std::vector<Export> exports;
    Good good;
    Outcome outcome;
    bool writesFirst = false;
};

/* The fixed hashes' names in their exports. */
const char* const kFixedNames[7] = {"MD5", "SHA1", "SHA224", "SHA256", "SHA384", "SHA512", "SM3"};

/* The mode exports of a block cipher whose key context is a Spec. */
template <class Spec>
struct ModeFns {
    using Ecb = QelStatusCode (*)(const uint8_t*, uint8_t*, int, const Spec*);
    using Cbc = QelStatusCode (*)(const uint8_t*, uint8_t*, int, const Spec*, const uint8_t*);
    using Cfb = QelStatusCode (*)(const uint8_t*, uint8_t*, int, int, const Spec*, const uint8_t*);
    using Ofb = QelStatusCode (*)(const uint8_t*, uint8_t*, int, int, const Spec*, uint8_t*);
    using Ctr = QelStatusCode (*)(const uint8_t*, uint8_t*, int, const Spec*, uint8_t*, int);
    // The order of these fields is the order of the brace list in QEL_MODE_FNS. Encryption and
    // decryption of a mode have the same type, so a swapped pair would compile and run under the
    // wrong name.
    Ecb encryptECB, decryptECB;
    Cbc encryptCBC, decryptCBC;
    Cfb encryptCFB, decryptCFB;
    Ofb encryptOFB, decryptOFB;
    Ctr encryptCTR, decryptCTR;
    Cbc stealing[6]; /* CS1, CS2, CS3, each encryption then decryption */
};

/* The exports of the modes' rows: whole blocks or segments (ECB, CBC, CFB and OFB with a
 * segment of 16), the segment sizes, CTR's length and counter size, ciphertext stealing. */
struct Modes {
    // The lists collect the exports of several ciphers, so that one row can state a rule for AES
    // and SMS4 together.
    std::vector<Export> whole, cfbSegment, ofbSegment, ctr, ctrBits, stealing;
};

// Adds the exports of one cipher to the lists, with names put together from the cipher and the
// mode. The lambdas copy the pointers they use and do not refer to f: the caller passes a
// temporary there, gone long before the rows are run.
template <class Spec>
void addModes(Modes& m, const std::string& c, Spec* ctx, const ModeFns<Spec>& f, World& w)
{
    const uint8_t* src = w.src;
    uint8_t *dst = w.dst, *iv = w.iv, *counter = w.ctr;
    const std::string q = "qels" + c;
    // Both directions share one lambda body; comparing the function with the encryption entry
    // picks the name. The same scheme is used for CBC, CFB, OFB and CTR below.
    for (auto fn : {f.encryptECB, f.decryptECB})
        m.whole.push_back({q + (fn == f.encryptECB ? "EncryptECB" : "DecryptECB"),
                           [=](int v) { return fn(src, dst, v, ctx); }});
    for (auto fn : {f.encryptCBC, f.decryptCBC})
        m.whole.push_back({q + (fn == f.encryptCBC ? "EncryptCBC" : "DecryptCBC"),
                           [=](int v) { return fn(src, dst, v, ctx, iv); }});
    for (auto fn : {f.encryptCFB, f.decryptCFB}) {
        const std::string name = q + (fn == f.encryptCFB ? "EncryptCFB" : "DecryptCFB");
        // CFB gives two rows with two arguments under test: here the data length varies with a
        // fixed segment of 16, below the segment varies with 16 bytes of data. The good segment
        // size 8 divides those 16, so the data length is valid whenever the segment is.
        m.whole.push_back({name, [=](int v) { return fn(src, dst, v, 16, ctx, iv); }});
        m.cfbSegment.push_back({name, [=](int v) { return fn(src, dst, 16, v, ctx, iv); }});
    }
    for (auto fn : {f.encryptOFB, f.decryptOFB}) {
        const std::string name = q + (fn == f.encryptOFB ? "EncryptOFB" : "DecryptOFB");
        m.whole.push_back({name, [=](int v) { return fn(src, dst, v, 16, ctx, iv); }});
        m.ofbSegment.push_back({name, [=](int v) { return fn(src, dst, 16, v, ctx, iv); }});
    }
    for (auto fn : {f.encryptCTR, f.decryptCTR}) {
        const std::string name = q + (fn == f.encryptCTR ? "EncryptCTR" : "DecryptCTR");
        // The length row counts over all 128 bits of the block; the row after it keeps 64 bytes of
        // data, the whole buffer, and varies the number of counter bits.
        m.ctr.push_back({name, [=](int v) { return fn(src, dst, v, ctx, counter, 128); }});
        m.ctrBits.push_back({name, [=](int v) { return fn(src, dst, 64, ctx, counter, v); }});
    }
    // The order matches the stealing array of ModeFns: each variant's encryption, then its
    // decryption. Index 3, for example, is the decryption of CS2 in both.
    const char* const stealing[6] = {"EncryptCBC_CS1", "DecryptCBC_CS1", "EncryptCBC_CS2",
                                     "DecryptCBC_CS2", "EncryptCBC_CS3", "DecryptCBC_CS3"};
    for (int i = 0; i < 6; i++) {
        auto fn = f.stealing[i];
        m.stealing.push_back({q + stealing[i], [=](int v) { return fn(src, dst, v, ctx, iv); }});
    }
}

// Builds the rows without running the calls under test; apart from size queries for some good
// values, nothing is called here. Lambdas capture either copies of World's pointers or a reference
// to it. None of them may make a new buffer, as the image they are checked against would have no
// entry for it.
std::vector<Row> table(World& w)
{
    std::vector<Row> rows;
    auto add = [&rows](const std::string& arg, std::vector<Export> exports, Good good, Outcome outcome,
                       bool writesFirst = false) {
        rows.push_back({arg, std::move(exports), good, outcome, writesFirst});
    };
    uint8_t *src = w.src, *dst = w.dst, *key = w.key, *iv = w.iv, *ctr = w.ctr, *tag = w.tag;
    uint32_t *words = w.words, *wordsOut = w.wordsOut;
    int* out = w.out;
    const QelStatusCode lenErr = qelStsLengthErr;

    /* ---- the frame ---- */
    add("numThr",
        {{"qelcpSetNumThreads",
          [](int v) {
              // The thread count is a setting of the library and not part of the placed memory, so
              // the restore between calls does not cover it. The call saves it and puts it back
              // itself; otherwise a value of 2^30 that is taken would stay in force for the rows
              // after it.
              int before = 0;
              qelcpGetNumThreads(&before);
              const QelStatusCode sts = qelcpSetNumThreads(v);
              qelcpSetNumThreads(before);
              return sts;
          }}},
        1, {qelStsSizeErr, qelStsSizeErr, qelStsSizeErr, ok, ok});

    /* ---- big numbers ---- */
    add("length", {{"qelsBigNumGetSize", [out](int v) { return qelsBigNumGetSize(v, out); }}}, 4, bounded(lenErr));
    // bnOut was made with room for 4 words, so 4 is the largest valid length that also fits its
    // memory. Init is not told the buffer's size; the guard behind it shows whether more was
    // written.
    add("length", {{"qelsBigNumInit", [&w](int v) { return qelsBigNumInit(v, w.bnOut); }}}, 4, bounded(lenErr));
    add("length",
        {{"qelsSet_BN", [&w](int v) { return qelsSet_BN(qelBigNumPositive, v, w.words, w.bnOut); }}},
        4, data(lenErr, lenErr));
    // The good value ends in a refusal as well: 32 bits pass the length check and then meet the
    // missing hardware source. Larger values are length errors here because bnOut has room for 128
    // bits, while the next row writes to a plain array whose length the export cannot check.
    add("nBits", {{"qelsTRNGenRDSEED_BN", [&w](int v) { return qelsTRNGenRDSEED_BN(w.bnOut, v, nullptr); }}},
        {32, qelStsNotSupportedModeErr},
        {lenErr, lenErr, lenErr, lenErr, lenErr});
    add("nBits", {{"qelsTRNGenRDSEED", [&w](int v) { return qelsTRNGenRDSEED(w.wordsOut, v, nullptr); }}},
        {32, qelStsNotSupportedModeErr},
        {lenErr, lenErr, lenErr, qelStsNotSupportedModeErr, qelStsNotSupportedModeErr});
    /* the string's first byte is not zero: a length beyond the room is refused before more is read */
    add("strLen", {{"qelsSetOctString_BN", [&w](int v) { return qelsSetOctString_BN(w.src, v, w.bnOut); }}}, 16,
        {ok, lenErr, lenErr, qelStsSizeErr, qelStsSizeErr});
    add("strLen", {{"qelsGetOctString_BN", [&w](int v) { return qelsGetOctString_BN(w.dst, v, w.bnComposite); }}},
        64, data(lenErr, lenErr));

    /* ---- hashes ---- */
    {
        // Three lists for three sets of rules: streaming updates, tags taken from a running
        // context, and one-call digests. The fixed, generic and method-based hashes all go into
        // the same lists.
        std::vector<Export> update, tags, digest;
        void* const* fixed = w.fixed;
#define QEL_FIXED_ROWS(I, ALG, CTX)                                                                                  \
    update.push_back({"qels" #ALG "Update", [=](int v) { return qels##ALG##Update(src, v, (CTX*)fixed[I]); }});     \
    tags.push_back({"qels" #ALG "GetTag", [=](int v) { return qels##ALG##GetTag(tag, v, (CTX*)fixed[I]); }});       \
    digest.push_back({"qels" #ALG "MessageDigest", [=](int v) { return qels##ALG##MessageDigest(src, v, tag); }});
        QEL_FOR_FIXED_HASHES(QEL_FIXED_ROWS)
#undef QEL_FIXED_ROWS
        update.push_back({"qelsHashUpdate", [&w](int v) { return qelsHashUpdate(w.src, v, w.hash); }});
        update.push_back({"qelsHashUpdate_rmf", [&w](int v) { return qelsHashUpdate_rmf(w.src, v, w.hashRmf); }});
        update.push_back({"qelsHMAC_Update", [&w](int v) { return qelsHMAC_Update(w.src, v, w.hmac); }});
        update.push_back({"qelsHMACUpdate_rmf", [&w](int v) { return qelsHMACUpdate_rmf(w.src, v, w.hmacRmf); }});
        tags.push_back({"qelsHashGetTag", [&w](int v) { return qelsHashGetTag(w.tag, v, w.hash); }});
        tags.push_back({"qelsHashGetTag_rmf", [&w](int v) { return qelsHashGetTag_rmf(w.tag, v, w.hashRmf); }});
        // The SHA-512 digest is 64 bytes, exactly the size of the tag buffer, so a single byte too
        // many would reach the guard.
        digest.push_back({"qelsHashMessage",
                          [&w](int v) { return qelsHashMessage(w.src, v, w.tag, qelHashAlgorithm_SHA512); }});
        digest.push_back({"qelsHashMessage_rmf",
                          [&w](int v) { return qelsHashMessage_rmf(w.src, v, w.tag, qelsHashMethod_SM3()); }});
        add("len", update, 64, data(ok, lenErr));
        // The good value 16 is the whole digest of MD5, the shortest one in the list, and a
        // truncated tag for the others. Larger extremes are refused because a tag cannot exceed
        // the digest.
        add("tagLen", tags, 16, bounded(lenErr));
        add("len", digest, 64, data(ok, lenErr));
    }
    // One good value serves all four exports: the hash ones are told the HMAC image's size. That
    // relies on the rule in room that a size above the record's own is taken and changes nothing
    // in what is written.
    add("bufSize",
        {{"qelsHashPack", [&w](int v) { return qelsHashPack(w.hash, w.hashImage, v); }},
         {"qelsHashPack_rmf", [&w](int v) { return qelsHashPack_rmf(w.hashRmf, w.hashImage, v); }},
         {"qelsHMAC_Pack", [&w](int v) { return qelsHMAC_Pack(w.hmac, w.hmacImage, v); }},
         {"qelsHMACPack_rmf", [&w](int v) { return qelsHMACPack_rmf(w.hmacRmf, w.hmacImage, v); }}},
        sizeOf(qelsHMAC_GetSize), room(qelStsNoMemErr));
    add("keyLen",
        {{"qelsHMAC_Init", [&w](int v) { return qelsHMAC_Init(w.key, v, w.hmac, qelHashAlgorithm_SHA256); }},
         {"qelsHMACInit_rmf", [&w](int v) { return qelsHMACInit_rmf(w.key, v, w.hmacRmf, qelsHashMethod_SHA384()); }}},
        64, data(ok, lenErr));
    // 20 is the full SHA-1 tag, and the contexts were initialised with SHA-1. The keyLen row
    // before this one sets them to other hashes; restoring the image after each call brings SHA-1
    // back.
    add("mdLen",
        {{"qelsHMAC_Final", [&w](int v) { return qelsHMAC_Final(w.tag, v, w.hmac); }},
         {"qelsHMAC_GetTag", [&w](int v) { return qelsHMAC_GetTag(w.tag, v, w.hmac); }},
         {"qelsHMACFinal_rmf", [&w](int v) { return qelsHMACFinal_rmf(w.tag, v, w.hmacRmf); }},
         {"qelsHMACGetTag_rmf", [&w](int v) { return qelsHMACGetTag_rmf(w.tag, v, w.hmacRmf); }}},
        20, bounded(lenErr));
    {
        // All three lengths of the one-call HMAC are open here, and each of the next rows fixes
        // two and varies the third. The fixed tag length 16 is valid for both hashes used: the
        // whole of MD5 and part of SHA-512/224.
        auto message = [&w](int msgLen, int keyLen, int mdLen) {
            return qelsHMAC_Message(w.src, msgLen, w.key, keyLen, w.tag, mdLen, qelHashAlgorithm_MD5);
        };
        auto messageRmf = [&w](int msgLen, int keyLen, int mdLen) {
            return qelsHMACMessage_rmf(w.src, msgLen, w.key, keyLen, w.tag, mdLen, qelsHashMethod_SHA512_224());
        };
        add("msgLen",
            {{"qelsHMAC_Message", [=](int v) { return message(v, 16, 16); }},
             {"qelsHMACMessage_rmf", [=](int v) { return messageRmf(v, 16, 16); }}},
            64, data(ok, lenErr));
        add("keyLen",
            {{"qelsHMAC_Message", [=](int v) { return message(64, v, 16); }},
             {"qelsHMACMessage_rmf", [=](int v) { return messageRmf(64, v, 16); }}},
            64, data(ok, lenErr));
        add("mdLen",
            {{"qelsHMAC_Message", [=](int v) { return message(64, 16, v); }},
             {"qelsHMACMessage_rmf", [=](int v) { return messageRmf(64, 16, v); }}},
            16, bounded(lenErr));
    }
    {
        // A length of -1 marks the argument under test and is replaced by the row's value; others
        // stay as given. So mgf(-1, 64) varies the seed and mgf(16, -1) the mask. The marker works
        // because the fixed lengths are not negative.
        auto mgf = [&w](int seedLen, int maskLen) {
            return std::vector<Export>{
                {"qelsMGF", [=, &w](int v) {
                     return qelsMGF(w.src, seedLen < 0 ? v : seedLen, w.dst, maskLen < 0 ? v : maskLen,
                                    qelHashAlgorithm_SHA1);
                 }},
                {"qelsMGF1_rmf", [=, &w](int v) {
                     return qelsMGF1_rmf(w.src, seedLen < 0 ? v : seedLen, w.dst, maskLen < 0 ? v : maskLen,
                                         qelsHashMethod_SHA256());
                 }},
                {"qelsMGF2_rmf", [=, &w](int v) {
                     return qelsMGF2_rmf(w.src, seedLen < 0 ? v : seedLen, w.dst, maskLen < 0 ? v : maskLen,
                                         qelsHashMethod_SM3());
                 }}};
        };
        add("seedLen", mgf(-1, 64), 64, data(ok, lenErr));
        add("maskLen", mgf(16, -1), 64, data(ok, lenErr));
    }

    /* ---- AES, SMS4, triple DES: contexts and modes ---- */
    const int aesBytes = sizeOf(qelsAESGetSize), sms4Bytes = sizeOf(qelsSMS4GetSize);
    // The good key length 24 is AES-192. The contexts were set up with 16 bytes and the ctxSize
    // row uses 32, so all three AES key lengths pass through Init.
    add("keyLen",
        {{"qelsAESInit", [&w, aesBytes](int v) { return qelsAESInit(w.key, v, w.aes, aesBytes); }},
         {"qelsAESSetKey", [&w](int v) { return qelsAESSetKey(w.key, v, w.aes); }}},
        24, bounded(lenErr));
    add("ctxSize", {{"qelsAESInit", [&w](int v) { return qelsAESInit(w.key, 32, w.aes, v); }}}, aesBytes,
        room(qelStsMemAllocErr));
    add("bufSize", {{"qelsAESPack", [&w](int v) { return qelsAESPack(w.aes, w.aesImage, v); }}}, aesBytes,
        room(lenErr));
    // Takes the image that the set-up packed. The size here is that of the context written to, so
    // it follows the same rule as the buffer of Pack.
    add("ctxSize", {{"qelsAESUnpack", [&w](int v) { return qelsAESUnpack(w.aesImage, w.aes, v); }}}, aesBytes,
        room(lenErr));
    // Lengths above 16 are accepted, and these calls are really made with INT_MAX. The key buffer
    // has 64 bytes, so the row also requires that the exports read only the part they need and do
    // not trust the length.
    add("keyLen",
        {{"qelsSMS4Init", [&w, sms4Bytes](int v) { return qelsSMS4Init(w.key, v, w.sms4, sms4Bytes); }},
         {"qelsSMS4SetKey", [&w](int v) { return qelsSMS4SetKey(w.key, v, w.sms4); }}},
        16, {lenErr, lenErr, lenErr, ok, ok});
    add("ctxSize", {{"qelsSMS4Init", [&w](int v) { return qelsSMS4Init(w.key, 16, w.sms4, v); }}}, sms4Bytes,
        room(qelStsMemAllocErr));
    {
        /* AES and SMS4 share every mode's rules */
        Modes modes;
// The list is positional and has to follow the fields of ModeFns, with the six stealing functions
// in the inner braces. It is a macro because the names are pasted together from the cipher's.
#define QEL_MODE_FNS(C)                                                                                        \
    {qels##C##EncryptECB, qels##C##DecryptECB, qels##C##EncryptCBC, qels##C##DecryptCBC, qels##C##EncryptCFB,    \
     qels##C##DecryptCFB, qels##C##EncryptOFB, qels##C##DecryptOFB, qels##C##EncryptCTR, qels##C##DecryptCTR,    \
     {qels##C##EncryptCBC_CS1, qels##C##DecryptCBC_CS1, qels##C##EncryptCBC_CS2, qels##C##DecryptCBC_CS2,        \
      qels##C##EncryptCBC_CS3, qels##C##DecryptCBC_CS3}}
        addModes<QelsAESSpec>(modes, "AES", w.aes, QEL_MODE_FNS(AES), w);
        addModes<QelsSMS4Spec>(modes, "SMS4", w.sms4, QEL_MODE_FNS(SMS4), w);
#undef QEL_MODE_FNS
        const QelStatusCode under = qelStsUnderRunErr;
        /* INT_MAX is no multiple of the block or of the segment of 16 */
        add("len", modes.whole, 64, {lenErr, lenErr, lenErr, under, kLong});
        // The data is 16 bytes long in these calls, so a size of 8 gives two whole segments. Zero
        // is refused along with the large values, and a segment may not be longer than a block.
        add("cfbBlkSize", modes.cfbSegment, 8, bounded(qelStsCFBSizeErr));
        add("ofbBlkSize", modes.ofbSegment, 8, bounded(qelStsOFBSizeErr));
        // 40 bytes are two blocks and a half: counter mode takes a length that is no multiple of
        // 16, unlike the whole-block row above, where that is the underrun case.
        add("len", modes.ctr, 40, data(lenErr, lenErr));
        add("ctrNumBitSize", modes.ctrBits, 32, bounded(qelStsCTRSizeErr));
        /* ciphertext stealing: from one block (CS1, CS2) or more than one (CS3) up */
        add("len", modes.stealing, 40, data(lenErr, lenErr));
    }
    {
        QelsDESSpec* d = w.des;
        const QelStatusCode under = qelStsUnderRunErr;
        // The same rules as for the other ciphers with a block of 8 bytes. INT_MAX is odd and so
        // no multiple of 8, which gives the underrun status; 2^30 is a multiple and would be
        // processed in full, so that call is left out.
        add("len",
            {{"qelsTDESEncryptECB", [=](int v) { return qelsTDESEncryptECB(src, dst, v, d, d, d, 0); }},
             {"qelsTDESDecryptECB", [=](int v) { return qelsTDESDecryptECB(src, dst, v, d, d, d, 0); }},
             {"qelsTDESEncryptCBC", [=](int v) { return qelsTDESEncryptCBC(src, dst, v, d, d, d, iv, 0); }},
             {"qelsTDESDecryptCBC", [=](int v) { return qelsTDESDecryptCBC(src, dst, v, d, d, d, iv, 0); }},
             {"qelsTDESEncryptCFB", [=](int v) { return qelsTDESEncryptCFB(src, dst, v, 8, d, d, d, iv, 0); }},
             {"qelsTDESDecryptCFB", [=](int v) { return qelsTDESDecryptCFB(src, dst, v, 8, d, d, d, iv, 0); }},
             {"qelsTDESEncryptOFB", [=](int v) { return qelsTDESEncryptOFB(src, dst, v, 8, d, d, d, iv); }},
             {"qelsTDESDecryptOFB", [=](int v) { return qelsTDESDecryptOFB(src, dst, v, 8, d, d, d, iv); }}},
            64, {lenErr, lenErr, lenErr, under, kLong});
        add("cfbBlkSize",
            {{"qelsTDESEncryptCFB", [=](int v) { return qelsTDESEncryptCFB(src, dst, 16, v, d, d, d, iv, 0); }},
             {"qelsTDESDecryptCFB", [=](int v) { return qelsTDESDecryptCFB(src, dst, 16, v, d, d, d, iv, 0); }}},
            4, bounded(qelStsCFBSizeErr));
        add("ofbBlkSize",
            {{"qelsTDESEncryptOFB", [=](int v) { return qelsTDESEncryptOFB(src, dst, 16, v, d, d, d, iv); }},
             {"qelsTDESDecryptOFB", [=](int v) { return qelsTDESDecryptOFB(src, dst, 16, v, d, d, d, iv); }}},
            4, bounded(qelStsOFBSizeErr));
        // 37 = 4 * 8 + 5, so the good call ends in a partial block of the 8-byte cipher. The 64
        // counter bits given here are the whole block; the row below varies them.
        add("len",
            {{"qelsTDESEncryptCTR", [=](int v) { return qelsTDESEncryptCTR(src, dst, v, d, d, d, ctr, 64); }},
             {"qelsTDESDecryptCTR", [=](int v) { return qelsTDESDecryptCTR(src, dst, v, d, d, d, ctr, 64); }}},
            37, data(lenErr, lenErr));
        add("ctrNumBitSize",
            {{"qelsTDESEncryptCTR", [=](int v) { return qelsTDESEncryptCTR(src, dst, 64, d, d, d, ctr, v); }},
             {"qelsTDESDecryptCTR", [=](int v) { return qelsTDESDecryptCTR(src, dst, 64, d, d, d, ctr, v); }}},
            20, bounded(qelStsCTRSizeErr));
    }

    /* ---- XTS ---- */
    {
        const int xtsBytes = sizeOf(qelsAES_XTSGetSize);
        void* xts = w.xts;
        // 512 bits are two AES-256 keys and use all 64 bytes of the key buffer.
        add("keyBits", {{"qelsAES_XTSInit", [=](int v) { return qelsAES_XTSInit(key, v, 256, xts, xtsBytes); }}}, 512,
            bounded(lenErr));
        // A data unit need not be a whole number of blocks: 200 = 128 + 72. Large units are
        // accepted, as Init only records the size and reads no data.
        add("dataUnitBits",
            {{"qelsAES_XTSInit", [=](int v) { return qelsAES_XTSInit(key, 256, v, xts, xtsBytes); }}}, 200,
            {lenErr, lenErr, lenErr, ok, ok});
        add("ctxSize", {{"qelsAES_XTSInit", [=](int v) { return qelsAES_XTSInit(key, 256, 256, xts, v); }}}, xtsBytes,
            room(qelStsMemAllocErr));
        /* the context's data unit is 256 bits: 2^30 and INT_MAX bits run past it */
        const QelStatusCode bad = qelStsBadArgErr;
        add("bits",
            {{"qelsAES_XTSEncrypt", [=](int v) { return qelsAES_XTSEncrypt(src, dst, v, xts, iv, 0); }},
             {"qelsAES_XTSDecrypt", [=](int v) { return qelsAES_XTSDecrypt(src, dst, v, xts, iv, 0); }}},
            256, {lenErr, lenErr, lenErr, bad, bad});
        // Each call processes 128 bits, so block 1 is the last valid start: 128 + 128 = 256
        // reaches the end of the data unit. Here 0 is a position and not a count, and therefore
        // valid.
        add("startBlock",
            {{"qelsAES_XTSEncrypt", [=](int v) { return qelsAES_XTSEncrypt(src, dst, 128, xts, iv, v); }},
             {"qelsAES_XTSDecrypt", [=](int v) { return qelsAES_XTSDecrypt(src, dst, 128, xts, iv, v); }}},
            1, {ok, bad, bad, bad, bad});
        // -1 marks the argument under test, as in mgf above, for four numbers at once. These
        // exports take the key and the data unit with each call and use no context, so the limits
        // come from the arguments of the same call.
        auto direct = [=](int bits, int block, int keyBits, int unitBits) {
            return std::vector<Export>{
                {"qelsAESEncryptXTS_Direct",
                 [=](int v) {
                     return qelsAESEncryptXTS_Direct(src, dst, bits < 0 ? v : bits, block < 0 ? v : block, iv, key,
                                                     keyBits < 0 ? v : keyBits, unitBits < 0 ? v : unitBits);
                 }},
                {"qelsAESDecryptXTS_Direct", [=](int v) {
                     return qelsAESDecryptXTS_Direct(src, dst, bits < 0 ? v : bits, block < 0 ? v : block, iv, key,
                                                     keyBits < 0 ? v : keyBits, unitBits < 0 ? v : unitBits);
                 }}};
        };
        /* bits: at most 2^27 */
        add("bits", direct(-1, 0, 256, 512), 200, {lenErr, lenErr, lenErr, bad, bad});
        // Block 3 is the last one that fits: 3 * 128 + 128 = 512 bits, the size of the data unit
        // given. The extremes above it are refused as running past the unit.
        add("blockNumber", direct(128, -1, 512, 512), 3, {ok, bad, bad, bad, bad});
        add("keyBits", direct(128, 0, -1, 512), 512, bounded(lenErr));
        // The unit of 128 bits is exactly the amount of data, the smallest unit that holds it.
        add("dataUnitBits", direct(128, 0, 256, -1), 128, {lenErr, lenErr, lenErr, ok, ok});
    }

    /* ---- GCM, CMAC, SIV, CCM ---- */
    {
        const int gcmBytes = sizeOf(qelsAES_GCMGetSize), cmacBytes = sizeOf(qelsAES_CMACGetSize);
        // The names follow the stages of the three contexts. A row has to use the one whose stage
        // its export expects, or the call would be refused for the order of calls before its
        // length is looked at.
        void *fresh = w.gcmReset, *withIV = w.gcmIV, *text = w.gcmText, *cmac = w.cmac;
        add("keyLen",
            {{"qelsAES_GCMInit", [=](int v) { return qelsAES_GCMInit(key, v, fresh, gcmBytes); }},
             {"qelsAES_CMACInit", [=](int v) { return qelsAES_CMACInit(key, v, cmac, cmacBytes); }}},
            32, bounded(lenErr));
        add("ctxSize", {{"qelsAES_GCMInit", [=](int v) { return qelsAES_GCMInit(key, 16, fresh, v); }}}, gcmBytes,
            room(qelStsMemAllocErr));
        add("ctxSize", {{"qelsAES_CMACInit", [=](int v) { return qelsAES_CMACInit(key, 16, cmac, v); }}}, cmacBytes,
            room(qelStsMemAllocErr));
        // An IV of 0 bytes passes this step on its own, while the combined Start further down
        // refuses it. The two rows therefore expect different statuses for the same value.
        add("ivLen", {{"qelsAES_GCMProcessIV", [=](int v) { return qelsAES_GCMProcessIV(iv, v, fresh); }}}, 16,
            data(ok, lenErr));
        add("aadLen", {{"qelsAES_GCMProcessAAD", [=](int v) { return qelsAES_GCMProcessAAD(src, v, withIV); }}}, 64,
            data(ok, lenErr));
        /* Start resets the message before it looks at the lengths; an IV of 0 bytes is refused
         * by the step that takes the AAD */
        add("ivLen", {{"qelsAES_GCMStart", [=](int v) { return qelsAES_GCMStart(iv, v, src, 16, fresh); }}}, 12,
            {qelStsBadArgErr, lenErr, lenErr, kLong, kLong}, true);
        // The fixed IV of 12 bytes is valid, so only the AAD length decides. The row allows writes
        // before the refusal, as the context has been reset and may have taken the IV by then.
        add("aadLen", {{"qelsAES_GCMStart", [=](int v) { return qelsAES_GCMStart(iv, 12, src, v, fresh); }}}, 64,
            data(ok, lenErr), true);
        // The MAC update shares the rules for the text length: nothing to process is fine, a
        // negative length is not. GCM is called in its started state, CMAC in its initialised one.
        add("len",
            {{"qelsAES_GCMEncrypt", [=](int v) { return qelsAES_GCMEncrypt(src, dst, v, text); }},
             {"qelsAES_GCMDecrypt", [=](int v) { return qelsAES_GCMDecrypt(src, dst, v, text); }},
             {"qelsAES_CMACUpdate", [=](int v) { return qelsAES_CMACUpdate(src, v, cmac); }}},
            64, data(ok, lenErr));
        add("tagLen",
            {{"qelsAES_GCMGetTag", [=](int v) { return qelsAES_GCMGetTag(tag, v, text); }},
             {"qelsAES_CMACGetTag", [=](int v) { return qelsAES_CMACGetTag(tag, v, cmac); }},
             {"qelsAES_CMACFinal", [=](int v) { return qelsAES_CMACFinal(tag, v, cmac); }}},
            16, bounded(lenErr));
    }
    {
        const uint8_t* const* strings = w.strings;
        int* lengths = w.lengths;
        /* the count of strings and of AD strings: one is given */
        auto s2v = [=](int keyLen, int count) { return qelsAES_S2V_CMAC(key, keyLen, strings, lengths, count, tag); };
        // The two SIV keys come from the two halves of the 64-byte key buffer, 32 bytes apart, so
        // each half has room for the longest AES key.
        auto encrypt = [=](int len, int keyLen, int numAD) {
            return qelsAES_SIVEncrypt(src, dst, len, tag, key, key + 32, keyLen, strings, lengths, numAD);
        };
        // The tag passed in was not made for this text, yet the rows expect the call to succeed.
        // The verdict on the tag goes to out and is not part of the status.
        auto decrypt = [=](int len, int keyLen, int numAD) {
            return qelsAES_SIVDecrypt(src, dst, len, out, key, key + 32, keyLen, strings, lengths, numAD, tag);
        };
        add("keyLen",
            {{"qelsAES_S2V_CMAC", [=](int v) { return s2v(v, 1); }},
             {"qelsAES_SIVEncrypt", [=](int v) { return encrypt(64, v, 1); }},
             {"qelsAES_SIVDecrypt", [=](int v) { return decrypt(64, v, 1); }}},
            24, bounded(lenErr));
        /* a count past the one string given would be read: 0 and 1 are the counts to take */
        add("count", {{"qelsAES_S2V_CMAC", [=](int v) { return s2v(16, v); }}}, 1, data(ok, lenErr));
        add("numAD",
            {{"qelsAES_SIVEncrypt", [=](int v) { return encrypt(64, 16, v); }},
             {"qelsAES_SIVDecrypt", [=](int v) { return decrypt(64, 16, v); }}},
            1, data(ok, lenErr));
        add("len",
            {{"qelsAES_SIVEncrypt", [=](int v) { return encrypt(v, 16, 1); }},
             {"qelsAES_SIVDecrypt", [=](int v) { return decrypt(v, 16, 1); }}},
            64, data(lenErr, lenErr));
        /* the length of the one string */
        add("pLengths",
            {{"qelsAES_S2V_CMAC", [=](int v) {
                  *lengths = v;
                  // The length sits in placed memory and counts as part of the image. It has to be
                  // back at 16 before the lambda returns: the test compares all buffers after a
                  // refused call, and the changed length would look like a write by the export.
                  const QelStatusCode sts = s2v(16, 1);
                  *lengths = 16;
                  return sts;
              }}},
            64, data(ok, lenErr));
        add("pADLen",
            {{"qelsAES_SIVEncrypt",
              [=](int v) {
                  *lengths = v;
                  // The same change and restore as for S2V, since the lengths of the AD strings
                  // are passed as an array too. The good length 64 is all of src, the one string.
                  const QelStatusCode sts = encrypt(64, 16, 1);
                  *lengths = 16;
                  return sts;
              }},
             {"qelsAES_SIVDecrypt", [=](int v) {
                  *lengths = v;
                  const QelStatusCode sts = decrypt(64, 16, 1);
                  *lengths = 16;
                  return sts;
              }}},
            64, data(ok, lenErr));
    }
    {
        const int ccmBytes = sizeOf(qelsAES_CCMGetSize), sms4CcmBytes = sizeOf(qelsSMS4_CCMGetSize);
        QelsAES_CCMState *lens = w.ccmLens, *text = w.ccmText;
        QelsSMS4_CCMState *sLens = w.sms4CcmLens, *sText = w.sms4CcmText;
        // The context size stays valid while the key length varies; 24 is the AES-192 key.
        add("keyLen", {{"qelsAES_CCMInit", [=](int v) { return qelsAES_CCMInit(key, v, lens, ccmBytes); }}}, 24,
            bounded(lenErr));
        // As with the plain SMS4 key rows, lengths above 16 are accepted and the calls are made,
        // so no more than the 64 bytes of the key buffer may be read.
        add("keyLen", {{"qelsSMS4_CCMInit", [=](int v) { return qelsSMS4_CCMInit(key, v, sLens, sms4CcmBytes); }}},
            16, {lenErr, lenErr, lenErr, ok, ok});
        add("ctxSize",
            {{"qelsAES_CCMInit", [=](int v) { return qelsAES_CCMInit(key, 16, lens, v); }}}, ccmBytes,
            room(qelStsMemAllocErr));
        add("ctxSize",
            {{"qelsSMS4_CCMInit", [=](int v) { return qelsSMS4_CCMInit(key, 16, sLens, v); }}}, sms4CcmBytes,
            room(qelStsMemAllocErr));
        // The setter works on the unstarted contexts and GetTag on the started ones. A tag of 8
        // bytes is valid for both, even though 16 were announced for the started message.
        add("tagLen",
            {{"qelsAES_CCMTagLen", [=](int v) { return qelsAES_CCMTagLen(v, lens); }},
             {"qelsSMS4_CCMTagLen", [=](int v) { return qelsSMS4_CCMTagLen(v, sLens); }},
             {"qelsAES_CCMGetTag", [=](int v) { return qelsAES_CCMGetTag(tag, v, text); }},
             {"qelsSMS4_CCMGetTag", [=](int v) { return qelsSMS4_CCMGetTag(tag, v, sText); }}},
            8, bounded(lenErr));
        // CCM takes nonces of 7 to 13 bytes. This row uses the shortest, and the row for the AD
        // length below fixes the longest.
        add("ivLen",
            {{"qelsAES_CCMStart", [=](int v) { return qelsAES_CCMStart(iv, v, src, 16, lens); }},
             {"qelsSMS4_CCMStart", [=](int v) { return qelsSMS4_CCMStart(iv, v, src, 16, sLens); }}},
            7, bounded(lenErr));
        add("adLen",
            {{"qelsAES_CCMStart", [=](int v) { return qelsAES_CCMStart(iv, 13, src, v, lens); }},
             {"qelsSMS4_CCMStart", [=](int v) { return qelsSMS4_CCMStart(iv, 13, src, v, sLens); }}},
            64, data(ok, lenErr));
        /* the message was announced as 16 bytes */
        add("len",
            {{"qelsAES_CCMEncrypt", [=](int v) { return qelsAES_CCMEncrypt(src, dst, v, text); }},
             {"qelsAES_CCMDecrypt", [=](int v) { return qelsAES_CCMDecrypt(src, dst, v, text); }},
             {"qelsSMS4_CCMEncrypt", [=](int v) { return qelsSMS4_CCMEncrypt(src, dst, v, sText); }},
             {"qelsSMS4_CCMDecrypt", [=](int v) { return qelsSMS4_CCMDecrypt(src, dst, v, sText); }}},
            16, {ok, lenErr, lenErr, lenErr, lenErr});
    }

    /* ---- RC4 ---- */
    {
        QelsARCFourState* rc4 = w.rc4;
        // CheckKey only looks at the key and writes its result to out, while Init fills the
        // context, but both have the same limits. 5 bytes are a 40-bit key.
        add("keyLen",
            {{"qelsARCFourInit", [=](int v) { return qelsARCFourInit(key, v, rc4); }},
             {"qelsARCFourCheckKey", [=](int v) { return qelsARCFourCheckKey(key, v, out); }}},
            5, bounded(lenErr));
        add("len",
            {{"qelsARCFourEncrypt", [=](int v) { return qelsARCFourEncrypt(src, dst, v, rc4); }},
             {"qelsARCFourDecrypt", [=](int v) { return qelsARCFourDecrypt(src, dst, v, rc4); }}},
            64, data(lenErr, lenErr));
    }

    /* ---- Montgomery, primes, the generator ---- */
    {
        _cpMontgomery* mont = w.mont;
        // The good value matches the 16 words for which the record was made. The size query uses
        // the other exponentiation method, so both methods have their limits checked.
        add("maxLen",
            {{"qelsMontGetSize", [=](int v) { return qelsMontGetSize(qelsSlidingWindows, v, out); }},
             {"qelsMontInit", [=](int v) { return qelsMontInit(qelsBinaryMethod, v, mont); }}},
            16, bounded(lenErr));
        /* the context holds 16 words at most */
        add("len", {{"qelsMontSet", [=](int v) { return qelsMontSet(words, v, mont); }}}, 3,
            {lenErr, lenErr, lenErr, qelStsOutOfRangeErr, qelStsOutOfRangeErr});
        _cpPrime* prime = w.prime;
        _cpBigNum *bn = w.bnOut, *composite = w.bnComposite;
        // The exports that need random numbers take a function and its state as two arguments.
        // This is the library's generator, used with the seeded rng.
        auto rnd = qelsPRNGen;
        _cpPRNG* rng = w.rng;
        /* a context of up to 2^30 bits would take 5.6 GB */
        add("maxBits", {{"qelsPrimeGetSize", [=](int v) { return qelsPrimeGetSize(v, out); }}}, 1,
            {lenErr, lenErr, lenErr, lenErr, ok});
        // Init is not told how much memory it has, and the record here is sized for 256 bits. 2^30
        // is a valid size but would fill far more than that, so the call is not made; the size
        // query above writes a single int and can be called.
        add("maxBits", {{"qelsPrimeInit", [=](int v) { return qelsPrimeInit(v, prime); }}}, 200,
            {lenErr, lenErr, lenErr, lenErr, kLong});
        const QelStatusCode range = qelStsOutOfRangeErr;
        // Three kinds of bound meet in one row: below 1 is a length error, and above the 256 bits
        // of the prime context is out of range. The good 64 bits fit the context and also the 128
        // bits of the result number.
        add("nBits",
            {{"qelsPrimeSet", [=](int v) { return qelsPrimeSet(words, v, prime); }},
             {"qelsPrimeGen", [=](int v) { return qelsPrimeGen(v, 2, prime, rnd, rng); }},
             {"qelsPrimeGen_BN", [=](int v) { return qelsPrimeGen_BN(bn, v, 2, prime, rnd, rng); }}},
            64, {lenErr, lenErr, lenErr, range, range});
        /* the number tested is a composite that trial division finds: any count of rounds runs
         * at once */
        add("nTrials",
            {{"qelsPrimeTest", [=](int v) { return qelsPrimeTest(v, (QelCheckVerdict*)out, prime, rnd, rng); }},
             {"qelsPrimeTest_BN",
              [=](int v) { return qelsPrimeTest_BN(composite, v, (QelCheckVerdict*)out, prime, rnd, rng); }}},
            1, {qelStsBadArgErr, qelStsBadArgErr, qelStsBadArgErr, ok, ok});
        // Unlike the tests above, generation ends with a real prime, which would go through the
        // full number of rounds. The large counts are valid and therefore left out.
        add("nTrials",
            {{"qelsPrimeGen", [=](int v) { return qelsPrimeGen(64, v, prime, rnd, rng); }},
             {"qelsPrimeGen_BN", [=](int v) { return qelsPrimeGen_BN(bn, 64, v, prime, rnd, rng); }}},
            2, {qelStsBadArgErr, qelStsBadArgErr, qelStsBadArgErr, kLong, kLong});
        _cpPRNG* prng = w.prng;
        add("seedBits", {{"qelsPRNGInit", [=](int v) { return qelsPRNGInit(v, prng); }}}, 256, bounded(lenErr));
        // 512 bits fill the 16 words of the output exactly. The export knows nothing of the
        // array's size, so large counts are valid lengths and not called.
        add("nBits", {{"qelsPRNGen", [=](int v) { return qelsPRNGen(wordsOut, v, prng); }}}, 512,
            data(lenErr, lenErr));
        // The number knows its own room of 128 bits, so here the large counts are refused, in
        // contrast to the plain array above. 100 bits end inside the last word.
        add("nBits",
            {{"qelsPRNGen_BN", [=](int v) { return qelsPRNGen_BN(bn, v, prng); }}}, 100, bounded(lenErr));
        add("nBits", {{"qelsPRNGenRDRAND", [=](int v) { return qelsPRNGenRDRAND(wordsOut, v, prng); }}},
            {32, qelStsNotSupportedModeErr},
            {lenErr, lenErr, lenErr, qelStsNotSupportedModeErr, qelStsNotSupportedModeErr});
        // The same contrast for the hardware source: the array version above gets past the length
        // check with INT_MAX and reports the missing source, while the number version refuses the
        // length first.
        add("nBits", {{"qelsPRNGenRDRAND_BN", [=](int v) { return qelsPRNGenRDRAND_BN(bn, v, prng); }}},
            {32, qelStsNotSupportedModeErr},
            bounded(lenErr));
    }

    /* ---- RSA ---- */
    {
        const QelStatusCode mode = qelStsNotSupportedModeErr, bad = qelStsBadArgErr;
        uint8_t *pubMem = w.pubKeyMem, *prv1Mem = w.prv1KeyMem, *prv2Mem = w.prv2KeyMem;
        const int pubSize = w.pubSize, prv1Size = w.prv1Size, prv2Size = w.prv2Size;
        // The Init rows build in memory of their own, so the keys that the encryption and
        // signature rows need are not their targets. Each lambda gives that memory the type its
        // exports ask for.
        auto pubK = [=] { return (_cpRSAPublicKeyCtx*)pubMem; };
        auto prv1K = [=] { return (_cpRSAPrivateKeyCtx*)prv1Mem; };
        auto prv2K = [=] { return (_cpRSAPrivateKeyCtx*)prv2Mem; };
        // The exponent is fixed at 1 bit so that it fits even the smallest modulus size, the good
        // value 8. The memory was sized for 512 bits, and a smaller key fits in it.
        add("maxBitsN",
            {{"qelsRSA_GetSizePublicKey", [=](int v) { return qelsRSA_GetSizePublicKey(v, 1, out); }},
             {"qelsRSA_GetSizePrivateKeyType1", [=](int v) { return qelsRSA_GetSizePrivateKeyType1(v, 1, out); }},
             {"qelsRSA_InitPublicKey", [=](int v) { return qelsRSA_InitPublicKey(v, 1, pubK(), pubSize); }},
             {"qelsRSA_InitPrivateKeyType1",
              [=](int v) { return qelsRSA_InitPrivateKeyType1(v, 1, prv1K(), prv1Size); }}},
            8, bounded(mode));
        // The modulus is fixed at 512 bits, which also bounds the exponent: the two large values
        // are refused because they exceed it.
        add("maxBitsE",
            {{"qelsRSA_GetSizePublicKey", [=](int v) { return qelsRSA_GetSizePublicKey(512, v, out); }},
             {"qelsRSA_InitPublicKey", [=](int v) { return qelsRSA_InitPublicKey(512, v, pubK(), pubSize); }}},
            17, bounded(bad));
        add("maxBitsD",
            {{"qelsRSA_GetSizePrivateKeyType1", [=](int v) { return qelsRSA_GetSizePrivateKeyType1(512, v, out); }},
             {"qelsRSA_InitPrivateKeyType1",
              [=](int v) { return qelsRSA_InitPrivateKeyType1(512, v, prv1K(), prv1Size); }}},
            512, bounded(bad));
        /* a factor size refused as such, or the sum of both above 8192 */
        add("maxBitsP",
            {{"qelsRSA_GetSizePrivateKeyType2", [=](int v) { return qelsRSA_GetSizePrivateKeyType2(v, 256, out); }},
             {"qelsRSA_InitPrivateKeyType2",
              [=](int v) { return qelsRSA_InitPrivateKeyType2(v, 256, prv2K(), prv2Size); }}},
            256, {bad, bad, bad, mode, mode});
        // Large values get another status here than in the row for P. With Q at 256, a huge P is
        // refused for the sum of both, whereas a huge Q next to a P of 256 is refused as a factor
        // size of its own.
        add("maxBitsQ",
            {{"qelsRSA_GetSizePrivateKeyType2", [=](int v) { return qelsRSA_GetSizePrivateKeyType2(256, v, out); }},
             {"qelsRSA_InitPrivateKeyType2",
              [=](int v) { return qelsRSA_InitPrivateKeyType2(256, v, prv2K(), prv2Size); }}},
            7, bounded(bad));
        const QelStatusCode mem = qelStsMemAllocErr;
        // The good value is the exact size from the query, the smallest one that is enough. The
        // sizes of the key match those of the query, so the record should end right at the guard.
        add("ctxSize", {{"qelsRSA_InitPublicKey", [=](int v) { return qelsRSA_InitPublicKey(512, 17, pubK(), v); }}},
            pubSize, room(mem));
        add("ctxSize",
            {{"qelsRSA_InitPrivateKeyType1", [=](int v) { return qelsRSA_InitPrivateKeyType1(512, 512, prv1K(), v); }}},
            prv1Size, room(mem));
        add("ctxSize",
            {{"qelsRSA_InitPrivateKeyType2", [=](int v) { return qelsRSA_InitPrivateKeyType2(256, 256, prv2K(), v); }}},
            prv2Size, room(mem));

        _cpRSAPublicKeyCtx* pub = w.pub;
        _cpRSAPrivateKeyCtx *prv1 = w.prv1, *prv2 = w.prv2, *gen = w.gen;
        uint8_t *buf = w.rsaBuffer, *genBuf = w.rsaGenBuffer, *cipher = w.rsaCipher, *sign = w.rsaSign;
        _cpBigNum *e = w.rsaE, *genN = w.genN, *genE = w.genE, *genD = w.genD;
        _cpPRNG* rng = w.rng;
        /* 0 rounds and below: the default count by size; a count of INT_MAX rounds would test
         * the prime found that often */
        add("nTrials",
            {{"qelsRSA_GenerateKeys",
              [=](int v) {
                  // Generates with the fixed exponent 65537 into the small key of two 64-bit
                  // factors. Its scratch buffer was sized from that same key, so a larger key
                  // needs both changed.
                  return qelsRSA_GenerateKeys(e, genN, genE, genD, gen, genBuf, v, nullptr, qelsPRNGen, rng);
              }},
             {"qelsRSA_ValidateKeys", [=](int v) {
                  // Validation gets the key in all its forms, the public one and both private
                  // ones, so they must describe the same key. The verdict goes to out.
                  return qelsRSA_ValidateKeys((QelCheckVerdict*)out, pub, prv2, prv1, buf, v, nullptr, qelsPRNGen, rng);
              }}},
            2, {ok, ok, ok, kLong, kLong});
        /* the 64-byte key takes up to 22 bytes of message in OAEP with SHA-1, 53 in v1.5 */
        add("srcLen",
            {{"qelsRSAEncrypt_OAEP",
              [=](int v) { return qelsRSAEncrypt_OAEP(src, v, src, 8, key, dst, pub, qelHashAlgorithm_SHA1, buf); }},
             {"qelsRSAEncrypt_OAEP_rmf", [=](int v) {
                  // 22 is the most that fits: 64 bytes of key less two SHA-1 digests of 20 and 2
                  // more bytes. The good call thus sits on the limit, and the output fills all 64
                  // bytes of dst.
                  return qelsRSAEncrypt_OAEP_rmf(src, v, src, 8, key, dst, pub, qelsHashMethod_SHA1(), buf);
              }}},
            22, {ok, lenErr, lenErr, lenErr, lenErr});
        // 64 - 11 = 53, as the v1.5 padding takes 3 fixed bytes and at least 8 of filling. A
        // message that is too long has a status different from that of a negative length, which
        // the OAEP row does not distinguish.
        add("srcLen",
            {{"qelsRSAEncrypt_PKCSv15", [=](int v) { return qelsRSAEncrypt_PKCSv15(src, v, nullptr, dst, pub, buf); }}},
            53, {ok, lenErr, lenErr, qelStsSizeErr, qelStsSizeErr});
        // The good value has to be 0 because the decryption exports are in the same row: their
        // ciphertext was made with an empty label, and another label would not match it.
        add("labLen",
            {{"qelsRSAEncrypt_OAEP",
              [=](int v) { return qelsRSAEncrypt_OAEP(src, 8, src, v, key, dst, pub, qelHashAlgorithm_SHA1, buf); }},
             {"qelsRSAEncrypt_OAEP_rmf",
              [=](int v) {
                  return qelsRSAEncrypt_OAEP_rmf(src, 8, src, v, key, dst, pub, qelsHashMethod_SHA1(), buf);
              }},
             {"qelsRSADecrypt_OAEP",
              [=](int v) { return qelsRSADecrypt_OAEP(cipher, src, v, dst, out, prv2, qelHashAlgorithm_SHA1, buf); }},
             {"qelsRSADecrypt_OAEP_rmf", [=](int v) {
                  return qelsRSADecrypt_OAEP_rmf(cipher, src, v, dst, out, prv2, qelsHashMethod_SHA1(), buf);
              }}},
            0, data(ok, lenErr));
        // The good length 16 is that of the signed message. A length of 0 is valid too and is
        // expected to succeed even in the verification calls, where the signature belongs to
        // another message. The signing calls use prv1 and prv2 in turn, so both private key types
        // are covered.
        add("msgLen",
            {{"qelsRSASign_PKCS1v15",
              [=](int v) { return qelsRSASign_PKCS1v15(src, v, dst, prv2, pub, qelHashAlgorithm_SHA1, buf); }},
             {"qelsRSASign_PKCS1v15_rmf",
              [=](int v) { return qelsRSASign_PKCS1v15_rmf(src, v, dst, prv1, nullptr, qelsHashMethod_SHA1(), buf); }},
             {"qelsRSAVerify_PKCS1v15",
              [=](int v) { return qelsRSAVerify_PKCS1v15(src, v, sign, out, pub, qelHashAlgorithm_SHA1, buf); }},
             {"qelsRSAVerify_PKCS1v15_rmf",
              [=](int v) { return qelsRSAVerify_PKCS1v15_rmf(src, v, sign, out, pub, qelsHashMethod_SHA1(), buf); }},
             {"qelsRSASign_PSS",
              [=](int v) { return qelsRSASign_PSS(src, v, key, 8, dst, prv2, pub, qelHashAlgorithm_SHA1, buf); }},
             {"qelsRSASign_PSS_rmf",
              [=](int v) { return qelsRSASign_PSS_rmf(src, v, key, 8, dst, prv1, pub, qelsHashMethod_SHA1(), buf); }},
             {"qelsRSAVerify_PSS",
              [=](int v) { return qelsRSAVerify_PSS(src, v, sign, out, pub, qelHashAlgorithm_SHA1, buf); }},
             {"qelsRSAVerify_PSS_rmf",
              [=](int v) { return qelsRSAVerify_PSS_rmf(src, v, sign, out, pub, qelsHashMethod_SHA1(), buf); }}},
            16, data(ok, lenErr));
        /* emLen 63 holds a salt of up to 41 bytes with SHA-1 */
        add("saltLen",
            {{"qelsRSASign_PSS",
              [=](int v) { return qelsRSASign_PSS(src, 16, key, v, dst, prv2, pub, qelHashAlgorithm_SHA1, buf); }},
             {"qelsRSASign_PSS_rmf", [=](int v) {
                  return qelsRSASign_PSS_rmf(src, 16, key, v, dst, prv2, pub, qelsHashMethod_SHA1(), buf);
              }}},
            41, {ok, lenErr, lenErr, lenErr, lenErr});
    }

    /* ---- discrete logarithms ---- */
    {
        // The sizes of the two numbers have a status of their own here, while the rounds are
        // refused as bad arguments.
        const QelStatusCode size = qelStsSizeErr, bad = qelStsBadArgErr;
        _cpDLP *dl = w.dl, *dlGen = w.dlGen;
        add("bitSizeP",
            {{"qelsDLPGetSize", [=](int v) { return qelsDLPGetSize(v, 160, out); }},
             {"qelsDLPInit", [=](int v) { return qelsDLPInit(v, 160, dlGen); }}},
            512, bounded(size));
        add("bitSizeR",
            {{"qelsDLPGetSize", [=](int v) { return qelsDLPGetSize(512, v, out); }},
             {"qelsDLPInit", [=](int v) { return qelsDLPInit(512, v, dlGen); }}},
            160, bounded(size));
        _cpPRNG* rng = w.rng;
        /* generation and validation with INT_MAX rounds would test their primes that often */
        add("nTrials",
            {{"qelsDLPGenerateDSA",
              [=](int v) { return qelsDLPGenerateDSA(nullptr, v, dlGen, nullptr, nullptr, qelsPRNGen, rng); }},
             {"qelsDLPGenerateDH",
              [=](int v) { return qelsDLPGenerateDH(nullptr, v, dlGen, nullptr, nullptr, qelsPRNGen, rng); }}},
            Good::none(), {bad, bad, bad, kLong, kLong});
        // Validation runs on the example's parameters, which are known, so a single round is quick
        // enough for a good call.
        add("nTrials",
            {{"qelsDLPValidateDSA",
              [=](int v) { return qelsDLPValidateDSA(v, (QelDLPResult*)out, dl, qelsPRNGen, rng); }},
             {"qelsDLPValidateDH",
              [=](int v) {
                  return qelsDLPValidateDH(v, (QelDLPResult*)out, dl, qelsPRNGen, rng);
              }}},
            1, {bad, bad, bad, kLong, kLong});
    }

    /* ---- fields ---- */
    {
        const QelStatusCode size = qelStsSizeErr, bad = qelStsBadArgErr;
        _cpGFp *gf = w.gf, *gfx = w.gfx;
        _cpGFpElement *a = w.elemA, *r = w.elemR;
        _cpBigNum* p = w.eccpPrime;
        // The initialisers take the prime of P-256 read back from the curve, so only 256 agrees
        // with it. They build in the memory made for the extension, as qelsGFpGetSize alone needs
        // no record.
        add("primeBitSize",
            {{"qelsGFpGetSize", [=](int v) { return qelsGFpGetSize(v, out); }},
             {"qelsGFpInit", [=](int v) { return qelsGFpInit(p, v, nullptr, gfx); }},
             {"qelsGFpInitArbitrary", [=](int v) { return qelsGFpInitArbitrary(p, v, gfx); }}},
            256, bounded(size));
        /* a method with a fixed prime takes its own bit size alone */
        add("primeBitSize",
            {{"qelsGFpInitFixed", [=](int v) { return qelsGFpInitFixed(v, qelsGFpMethod_p256r1(), gfx); }}}, 256,
            bounded(bad));
        // One coefficient, the element 3, is enough for each of the initialisers in this row. The
        // arrays are made inside the lambdas so that they exist when the call runs and not just
        // while the table is built.
        add("degree",
            {{"qelsGFpxGetSize", [=](int v) { return qelsGFpxGetSize(gf, v, out); }},
             {"qelsGFpxInitBinomial",
              [=](int v) {
                  return qelsGFpxInitBinomial(gf, v, a, qelsGFpxMethod_binom(), gfx);
              }},
             {"qelsGFpxInit", [=](int v) {
                  const _cpGFpElement* const list[] = {a};
                  return qelsGFpxInit(gf, v, list, 1, qelsGFpxMethod_com(), gfx);
              }}},
            2, bounded(bad));
        // A degree 2 extension takes at most two coefficients, which is what the list holds. The
        // large counts must be refused before the list is read any further.
        add("nElm", {{"qelsGFpxInit", [=](int v) {
                          const _cpGFpElement* const list[] = {a, a};
                          return qelsGFpxInit(gf, 2, list, v, qelsGFpxMethod_com(), gfx);
                      }}},
            2, bounded(bad));
        add("lenA",
            {{"qelsGFpSetElement", [=](int v) { return qelsGFpSetElement(words, v, r, gf); }}}, 7,
            {ok, size, size, size, size});
        // The same rules as for SetElement, but Init prepares the record before it looks at the
        // length, so a refused call may leave writes in the result element.
        add("lenA",
            {{"qelsGFpElementInit", [=](int v) { return qelsGFpElementInit(words, v, r, gf); }}}, 7,
            {ok, size, size, size, size}, true);
        // Here the length is the room of the output: 8 words hold a 256-bit element, anything less
        // is refused, and more is taken without being filled. The calls with INT_MAX are made,
        // with the guard right behind the 16 words.
        add("lenA", {{"qelsGFpGetElement", [=](int v) { return qelsGFpGetElement(a, wordsOut, v, gf); }}}, 8,
            {size, size, size, ok, ok});
        // 31 bytes are 248 bits and so always below the 256-bit prime. Unlike the word form above,
        // where a length of 0 is valid, an empty string is refused here.
        add("strSize",
            {{"qelsGFpSetElementOctString",
              [=](int v) { return qelsGFpSetElementOctString(src, v, r, gf); }}},
            31, bounded(size));
        add("strSize",
            {{"qelsGFpGetElementOctString", [=](int v) { return qelsGFpGetElementOctString(a, dst, v, gf); }}}, 32,
            {size, size, size, ok, ok});
        // The message is hashed and the digest becomes the element, so its length is free, with 0
        // included. The two large values are valid lengths of data and are left out.
        add("msgLen",
            {{"qelsGFpSetElementHash",
              [=](int v) { return qelsGFpSetElementHash(src, v, r, gf, qelHashAlgorithm_SHA256); }},
             {"qelsGFpSetElementHash_rmf",
              [=](int v) { return qelsGFpSetElementHash_rmf(src, v, r, gf, qelsHashMethod_SHA256()); }}},
            64, data(ok, lenErr));
        // Both arrays have six entries and the good call uses three of them. The counts beyond are
        // refused, so no pointer past the sixth may be read. The exponents have 201 bits, and no
        // scratch buffer is given.
        add("nItems", {{"qelsGFpMultiExp", [=, &w](int v) {
                            const _cpGFpElement* const bases[6] = {a, a, a, a, a, a};
                            const _cpBigNum* const exps[6] = {w.bnComposite, w.bnComposite, w.bnComposite,
                                                              w.bnComposite, w.bnComposite, w.bnComposite};
                            return qelsGFpMultiExp(bases, exps, v, r, gf, nullptr);
                        }}},
            3, bounded(bad));
        add("nExponents",
            {{"qelsGFpScratchBufferSize", [=](int v) { return qelsGFpScratchBufferSize(v, 256, gf, out); }}}, 6,
            bounded(bad));
        // The size of the exponents has a lower bound only: the query is expected to succeed even
        // for INT_MAX, which means that its arithmetic must not overflow.
        add("expBitSize",
            {{"qelsGFpScratchBufferSize", [=](int v) { return qelsGFpScratchBufferSize(1, v, gf, out); }}}, 256,
            {bad, bad, bad, ok, ok});
    }

    /* ---- curves ---- */
    {
        const QelStatusCode size = qelStsSizeErr;
        _cpGFpEC *ec = w.ec, *eccp = w.eccp;
        _cpGFpECPoint* point = w.point;
        uint8_t* sc = w.ecScratch;
        // The count of scalars is limited just like the exponents of the field's scratch query,
        // with 6 as the good value in both.
        add("nScalars",
            {{"qelsGFpECScratchBufferSize", [=](int v) { return qelsGFpECScratchBufferSize(v, ec, out); }}}, 6,
            bounded(qelStsBadArgErr));
        /* one attempt: the header 9 gives a point with no message and with the 64 bytes */
        add("msgLen",
            {{"qelsGFpECSetPointHash",
              [=](int v) { return qelsGFpECSetPointHash(9, src, v, point, ec, qelHashAlgorithm_SHA256, sc); }},
             {"qelsGFpECSetPointHash_rmf",
              [=](int v) { return qelsGFpECSetPointHash_rmf(9, src, v, point, ec, qelsHashMethod_SHA256(), sc); }}},
            64, data(ok, lenErr));
        // The Init calls work on the older interface's curve record, which was sized for 256 bits,
        // the good value.
        add("feBitSize",
            {{"qelsECCPGetSize", [=](int v) { return qelsECCPGetSize(v, out); }},
             {"qelsECCPInit", [=](int v) { return qelsECCPInit(v, eccp); }}},
            256, bounded(size));
        /* points have no upper size */
        add("feBitSize", {{"qelsECCPPointGetSize", [=](int v) { return qelsECCPPointGetSize(v, out); }}}, 256,
            {size, size, size, ok, ok});
        // The large sizes are valid, as the size query above shows, but Init has no argument for
        // the memory it is given. The point here has the room of P-256 only, so the calls are left
        // out.
        add("feBitSize", {{"qelsECCPPointInit", [=](int v) { return qelsECCPPointInit(v, point); }}}, 256,
            {size, size, size, kLong, kLong});
        _cpBigNum *p = w.eccpPrime, *a = w.eccpA, *b = w.eccpB, *gx = w.eccpGx, *gy = w.eccpGy, *n = w.eccpOrder;
        // All the curve's numbers were read from this same record during the set-up, so the
        // cofactor is the only argument that can be wrong. It has to be positive and has no upper
        // limit.
        add("cofactor", {{"qelsECCPSet", [=](int v) { return qelsECCPSet(p, a, b, gx, gy, n, v, eccp); }}}, 1,
            {qelStsRangeErr, qelStsRangeErr, qelStsRangeErr, ok, ok});
        add("nTrials",
            {{"qelsECCPValidate", [=](int v) { return qelsECCPValidate(v, (QelECCResult*)out, eccp); }}}, 1,
            all(ok));
    }
    return rows;
}

/* Factor sizes whose sum does not fit an int: the type 2 key's size query and Init refuse them
 * as a sum above 8192, and nothing is written. */
TEST(SizeArguments, FactorSizesWhoseSumOverflows)
{
    // Three of the sums are exactly 2^31, one more than an int holds; wrapped around they would be
    // negative and pass a plain comparison with 8192. The third pair would wrap to -2. In the last
    // one neither value is at the limit on its own.
    const int pairs[][2] = {{INT_MAX, 1}, {1 << 30, 1 << 30}, {INT_MAX, INT_MAX}, {INT_MAX - 7, 8}};
    // The key buffer is far too small for such a key, which does not matter as the sizes have to
    // be refused first. The second buffer is placed at offset 0 because it is used as an int.
    qeltest::Placed key(200), size(4, 0);
    for (const auto& pq : pairs) {
        SCOPED_TRACE(std::to_string(pq[0]) + ", " + std::to_string(pq[1]));
        EXPECT_EQ(qelsRSA_GetSizePrivateKeyType2(pq[0], pq[1], size.as<int>()), qelStsNotSupportedModeErr);
        EXPECT_EQ(qelsRSA_InitPrivateKeyType2(pq[0], pq[1], key.as<_cpRSAPrivateKeyCtx>(), 200),
                  qelStsNotSupportedModeErr);
        // A fresh placed buffer is filled with 0xEE, so any other byte was written by the call.
        // ASSERT stops at the first one instead of reporting up to 200.
        for (int i = 0; i < 200; i++)
            ASSERT_EQ(key.bytes()[i], 0xEE) << "byte " << i << " written";
        EXPECT_EQ(size.bytes()[0], 0xEE);
    }
    /* the largest sum taken, and the smallest refused */
    EXPECT_EQ(qelsRSA_GetSizePrivateKeyType2(4096, 4096, size.as<int>()), qelStsNoErr);
    // 4097 + 4096 = 8193, one above the limit. The pair above it gives exactly 8192 and is
    // accepted, which pins the limit from both sides.
    EXPECT_EQ(qelsRSA_GetSizePrivateKeyType2(4097, 4096, size.as<int>()), qelStsNotSupportedModeErr);
}

/* A key's Init into a 200-byte buffer whose size is given as -1 or INT_MIN: refused as a size
 * below the key's, the buffer untouched. */
TEST(SizeArguments, NegativeKeySizesAreNoRoom)
{
    for (int ctxSize : {-1, INT_MIN, 0}) {
        SCOPED_TRACE(ctxSize);
        // 200 bytes cannot hold a 2048-bit key, whose modulus alone takes 256. If a negative size
        // were read as a large unsigned one, the Init would write past the end and the guard would
        // show it.
        qeltest::Placed key(200);
        EXPECT_EQ(qelsRSA_InitPublicKey(2048, 17, key.as<_cpRSAPublicKeyCtx>(), ctxSize), qelStsMemAllocErr);
        EXPECT_EQ(qelsRSA_InitPrivateKeyType1(2048, 2048, key.as<_cpRSAPrivateKeyCtx>(), ctxSize), qelStsMemAllocErr);
        EXPECT_EQ(qelsRSA_InitPrivateKeyType2(1024, 1024, key.as<_cpRSAPrivateKeyCtx>(), ctxSize), qelStsMemAllocErr);
        for (int i = 0; i < 200; i++)
            ASSERT_EQ(key.bytes()[i], 0xEE) << "byte " << i << " written";
        EXPECT_TRUE(key.guardIntact());
    }
}

/* The word count of a bit count holds for every int (a sum bits + 31 would not). */
TEST(SizeArguments, WordsOfEveryBitCount)
{
    // (2^31 - 1) / 32 rounded up is 2^26 = 67108864. The next line takes 2^31 - 32, a multiple of
    // 32, where nothing is rounded up and the result is one less.
    EXPECT_EQ(cpWordsOf(INT_MAX), 67108864);
    EXPECT_EQ(cpWordsOf(INT_MAX - 31), 67108863);
    EXPECT_EQ(cpWordsOf(1 << 30), 1 << 25);
    EXPECT_EQ(cpWordsOf(1), 1);
    EXPECT_EQ(cpWordsOf(0), 0);
    // A negative count gives no words, the same as 0, so a caller that uses the result as a length
    // gets an empty range.
    EXPECT_EQ(cpWordsOf(-1), 0);
}

/* The (export, argument) pairs of the public headers whose argument is an int, or an array of
 * int lengths, the fixed hashes' declarations expanded. */
std::set<std::pair<std::string, std::string>> declaredIntArguments()
{
    // Works on the text of the headers and not on a list kept by hand, so an export added there
    // without a row makes the test fail.
    std::string text = qeltest::publicHeaders(QEL_PUBLIC_HEADERS);
    /* the fixed hashes: the macro's body once per algorithm */
    const std::string macro = "#define QEL_FIXED_HASH_API(ALG, CTX)";
    size_t at = text.find(macro);
    EXPECT_NE(at, std::string::npos);
    std::string body;
    // Collects the body of the macro, line by line. Each line is cut at its backslash, and the
    // first line without one is the last of the body: it is still added before the loop ends.
    for (size_t p = at + macro.size(); p < text.size();) {
        const size_t end = text.find('\n', p);
        std::string line = text.substr(p, end - p);
        const bool more = line.find('\\') != std::string::npos;
        body += line.substr(0, line.find('\\')) + "\n";
        p = end + 1;
        if (!more)
            break;
    }
    // Expands the declarations the way the preprocessor would: "qels##ALG##Update" becomes
    // "qelsMD5Update" and so on. The results are appended to the text, so the search below finds
    // them like ordinary declarations. Only the algorithm is replaced, as the context type plays
    // no part in the int arguments.
    for (const char* alg : kFixedNames) {
        std::string b = body;
        for (size_t q; (q = b.find("##ALG##")) != std::string::npos;)
            b.replace(q, 7, alg);
        text += b;
    }
    std::set<std::pair<std::string, std::string>> args;
    // Finds each declaration by its return type; 14 is the length of "QelStatusCode " with the
    // space. What stands between it and the opening bracket is the name, and the parameters reach
    // up to the first closing bracket.
    for (size_t p = text.find("QelStatusCode "); p != std::string::npos; p = text.find("QelStatusCode ", p + 1)) {
        const size_t open = text.find('(', p), close = text.find(')', open);
        std::string name = text.substr(p + 14, open - p - 14);
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        // Drops what is not an export's declaration. Function pointer types leave an empty name,
        // and the lines of the unexpanded macro, which are still in the text, have names with # in
        // them.
        if (name.compare(0, 3, "qel") != 0 || name.find_first_not_of(
                "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") != std::string::npos)
            continue;
        std::stringstream params(text.substr(open + 1, close - open - 1));
        // Splits at the commas and then at white space, so a parameter list may run over several
        // lines. A parameter is recognised by the number and order of its words.
        for (std::string param; std::getline(params, param, ',');) {
            std::stringstream words(param);
            std::vector<std::string> w;
            for (std::string word; words >> word;)
                w.push_back(word);
            // "int len" has two words and counts; "const int* pLengths" has three and counts as an
            // array of lengths. An output such as "int* pSize" starts with "int*" and is passed
            // over, since it is no value from the caller.
            if ((w.size() == 2 && w[0] == "int") || (w.size() == 3 && w[0] == "const" && w[1] == "int*"))
                args.insert({name, w.back()});
        }
    }
    return args;
}

/* int arguments that count nothing: the padding of the triple-DES modes (not read) and the
 * regular/ephemeral flag of the older curve interface's key pair. */
const std::set<std::string> kNotCounts = {"padding", "regular"};

// Runs each export of each row with its good value and then with the extremes, starting from the
// same memory each time. After a call it checks the status, the guards and, for a refusal, that no
// buffer changed. At the end the pairs covered are compared with the headers in both directions.
TEST(SizeArguments, EveryExtremeValueIsRefusedOrTaken)
{
    World w;
    const std::vector<Row> rows = table(w);
    // An ASSERT, because a guard damaged during the set-up would make the check after each later
    // call fail and hide the cause.
    ASSERT_EQ(w.mem.overrun(), -1) << "the set-up";
    // Taken after the table is built and all buffers exist. This is the state that each call
    // starts from and that a refused call has to leave as it was.
    const auto start = w.mem.image();
    std::set<std::pair<std::string, std::string>> covered;
    for (const Row& row : rows) {
        for (const Export& ex : row.exports) {
            SCOPED_TRACE(ex.name + "(" + row.arg + ")");
            // insert reports whether the pair was new, so the same export and argument in two rows
            // are noticed. The pair is recorded even if all its calls are left out.
            EXPECT_TRUE(covered.insert({ex.name, row.arg}).second) << "two rows";
            if (row.good.sts != kLong) {
                // The good call comes first and shows that the fixed arguments are valid. Without
                // it a row could pass because its calls are refused for some other reason than the
                // value under test.
                EXPECT_EQ(ex.call(row.good.value), row.good.sts) << row.arg << " = " << row.good.value;
                EXPECT_EQ(w.mem.overrun(), -1) << row.arg << " = " << row.good.value << ": written past a buffer";
                // Needed after good calls above all, as they advance contexts, fill outputs and
                // draw from the generator.
                w.mem.put(start);
            }
            for (size_t i = 0; i < kValues.size(); i++) {
                // Such a value counts as valid but is not called: no buffer here is long enough
                // for it, or the call would run for very long.
                if (row.outcome[i] == kLong)
                    continue;
                const QelStatusCode sts = ex.call(kValues[i]);
                EXPECT_EQ(sts, row.outcome[i]) << row.arg << " = " << kValueNames[i];
                EXPECT_EQ(w.mem.overrun(), -1) << row.arg << " = " << kValueNames[i] << ": written past a buffer";
                // Errors are negative, so this picks the refused calls by the status they really
                // gave, not by the one expected. The comparison covers all buffers and so also
                // finds a write to an input, a key or an unrelated context.
                if (sts < 0 && !row.writesFirst) {
                    EXPECT_TRUE(w.mem.image() == start) << row.arg << " = " << kValueNames[i] << ": refused, written";
                }
                w.mem.put(start);
            }
        }
    }
    /* the table holds every int argument of the public headers */
    const auto declared = declaredIntArguments();
    // Guards against a search that finds nothing: if the form of the headers changed, an almost
    // empty set would let the next loop pass without checking anything.
    EXPECT_GT(declared.size(), 250u);
    for (const auto& a : declared)
        if (!kNotCounts.count(a.second)) {
            // The excluded arguments are known by name alone, so any parameter called "padding" or
            // "regular" is passed over, whichever export it belongs to.
            EXPECT_TRUE(covered.count(a)) << a.first << "(" << a.second << ") has no row";
        }
    // The other direction finds rows with a misspelled export or argument, or one that has left
    // the headers. Such a row would run its calls and yet cover nothing declared.
    for (const auto& a : covered)
        EXPECT_TRUE(declared.count(a)) << a.first << "(" << a.second << ") is no int argument";
}

}  // namespace
