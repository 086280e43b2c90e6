/* The compression kernels, the algorithm tables and the hash method records. */
#include <gtest/gtest.h>
#include <cstring>
#include <random>
#include "hash/hash_internal.h"
#include "generic_api.h"
#include "hash_test_util.h"

using namespace hashtest;
using qeltest::toHex;

namespace {

struct Kernel {
    const char* name;
    cpHashCompressFunc fn;
    const void* consts;
    const void* iv;
    int stateBytes;
    int blockBytes;
};

const Kernel kKernels[] = {
    {"MD5", UpdateMD5, MD5_cnt, MD5_IV, 16, 64},
    {"SHA1", UpdateSHA1, SHA1_cnt, SHA1_IV, 20, 64},
    {"SHA256", UpdateSHA256, SHA256_cnt, SHA256_IV, 32, 64},
    {"SHA512", UpdateSHA512, SHA512_cnt, SHA512_IV, 64, 128},
    {"SM3", UpdateSM3, SM3_cnt, SM3_IV, 32, 64},
};

Bytes randomBytes(size_t n, uint32_t seed)
{
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b)
        x = (uint8_t)rng();
    return b;
}

/* Hashes a message through a method record's four functions, as the finishing rule says. */
Bytes hashByRecord(const _cpHashMethodRecord* m, const Bytes& msg)
{
    alignas(16) uint8_t hash[64];
    uint8_t tail[256] = {0};
    m->hashInit(hash);
    int B = m->blockBytes, whole = (int)msg.size() / B * B, k = (int)msg.size() - whole;
    if (whole)
        m->hashUpdate(hash, msg.data(), whole);
    if (k)
        memcpy(tail, msg.data() + whole, (size_t)k);
    tail[k] = 0x80;
    int n = (k < B - m->lengthFieldBytes) ? B : 2 * B;
    m->msgRep(tail + n - m->lengthFieldBytes, msg.size(), 0);
    m->hashUpdate(hash, tail, n);
    Bytes out(m->digestBytes);
    m->hashOctString(out.data(), hash);
    return out;
}

}  // namespace

TEST(HashKernels, ManyBlocksInOneCallEqualOneCallPerBlockAtAnyAlignment)
{
    for (const Kernel& k : kKernels) {
        const int blocks = 300;
        Bytes data = randomBytes((size_t)blocks * k.blockBytes + 16, 7);
        alignas(16) uint8_t ref[64], hashMem[64 + 16];
        memcpy(ref, k.iv, (size_t)k.stateBytes);
        for (int b = 0; b < blocks; b++)
            k.fn(ref, data.data() + 16 + b * k.blockBytes, k.blockBytes, k.consts);

        for (int dataOfs = 0; dataOfs < 16; dataOfs += 5) {
            uint8_t* hash = hashMem + 1 + dataOfs % 8; /* hash words at odd addresses too */
            memcpy(hash, k.iv, (size_t)k.stateBytes);
            Bytes moved(data.begin() + 16, data.end());
            moved.insert(moved.begin(), (size_t)dataOfs, 0);
            k.fn(hash, moved.data() + dataOfs, blocks * k.blockBytes, k.consts);
            EXPECT_EQ(toHex(ref, k.stateBytes), toHex(hash, k.stateBytes)) << k.name << " offset " << dataOfs;
        }
    }
}

TEST(HashKernels, Md5AndSha1DoNotReadTheirConstants)
{
    Bytes block = randomBytes(64, 3);
#if QEL_TEST_BUILD_SSE2
    /* The SSE2 build's SHA-256 carries its constants in its code as well. */
    for (const Kernel& k : {kKernels[0], kKernels[1], kKernels[2]}) {
#else
    for (const Kernel& k : {kKernels[0], kKernels[1]}) {
#endif
        uint8_t a[32], b[32];
        memcpy(a, k.iv, (size_t)k.stateBytes);
        memcpy(b, k.iv, (size_t)k.stateBytes);
        k.fn(a, block.data(), 64, k.consts);
        k.fn(b, block.data(), 64, nullptr);
        EXPECT_EQ(toHex(a, k.stateBytes), toHex(b, k.stateBytes)) << k.name;
    }
}

TEST(HashKernels, Sm3CompressesOnlyWholeBlocksOfItsLength)
{
    Bytes data = randomBytes(130, 5);
    uint8_t iv[32], h[32], one[32], two[32];
    memcpy(iv, SM3_IV, 32);
    for (int len : {0, 1, 63, -1, -64, (int)0x80000000}) {
        memcpy(h, iv, 32);
        UpdateSM3(h, data.data(), len, SM3_cnt);
        EXPECT_EQ(0, memcmp(h, iv, 32)) << len;
    }
    memcpy(one, iv, 32);
    UpdateSM3(one, data.data(), 64, SM3_cnt);
    memcpy(two, one, 32);
    UpdateSM3(two, data.data() + 64, 64, SM3_cnt);
    for (int len : {64, 100, 127}) {
        memcpy(h, iv, 32);
        UpdateSM3(h, data.data(), len, SM3_cnt);
        EXPECT_EQ(0, memcmp(h, one, 32)) << len;
    }
    memcpy(h, iv, 32);
    UpdateSM3(h, data.data(), 130, SM3_cnt);
    EXPECT_EQ(0, memcmp(h, two, 32));
}

TEST(HashKernels, Sha1IsThePlainCompressionTheGeneratorReliesOn)
{
    /* One compression of the block "abc" + 0x80 + zeros + length 24 from the initial value
     * gives the SHA-1 digest of "abc", word by word. */
    uint8_t block[64] = {'a', 'b', 'c', 0x80};
    block[63] = 24;
    uint32_t h[5];
    memcpy(h, SHA1_IV, 20);
    UpdateSHA1(h, block, 64, SHA1_cnt);
    const uint32_t expect[5] = {0xA9993E36, 0x4706816A, 0xBA3E2571, 0x7850C26C, 0x9CD0D89D};
    EXPECT_EQ(0, memcmp(h, expect, 20));
}

TEST(HashTables, RowsAndIdValidation)
{
    const int digest[10] = {0, 20, 32, 28, 64, 48, 16, 32, 28, 32};
    for (int id = 0; id < 10; id++) {
        EXPECT_EQ(id, cpEnabledHashAlgID[id]);
        EXPECT_EQ(digest[id], cpHashAlgAttr[id].digestBytes);
    }
    for (int id : {0, 10, -1, 0x7FFFFFFF, (int)0x80000000})
        EXPECT_EQ(0, cpValidHashAlg(id)) << id;
    for (int id = 1; id <= 9; id++)
        EXPECT_EQ(id, cpValidHashAlg(id));
    for (const void* t : {(const void*)SHA1_cnt, (const void*)SHA256_cnt, (const void*)SHA512_cnt,
                          (const void*)MD5_cnt, (const void*)SM3_cnt})
        EXPECT_EQ(0u, (uintptr_t)t % 16);
    /* SHA-1's initial value as the pseudo-random generator copies it */
    const uint32_t sha1iv[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    EXPECT_EQ(0, memcmp(cpHashIV[1], sha1iv, 20));
}

/* The SHA-2 one-call cores run any initial value of their kernel's family (SHA-512/224 and
 * SHA-512/256 included, which no fixed export passes) and leave the digest bytes in their
 * words; a failed check leaves the words untouched. */
TEST(HashCores, Sha2MessageDigestFromAnyInitialValue)
{
    for (const Reference& r : references()) {
        const cpHashAttrRow& row = cpHashAlgAttr[r.id];
        if (row.kernel != UpdateSHA256 && row.kernel != UpdateSHA512)
            continue;
        const struct {
            Bytes msg;
            const char* md;
        } cases[] = {{textBytes(kAbc), r.abc}, {textBytes(kMsg112), r.msg112}, {{}, r.empty}};
        for (const auto& c : cases) {
            alignas(16) uint64_t words[8];
            const uint8_t* msg = c.msg.empty() ? nullptr : c.msg.data();
            const int len = (int)c.msg.size();
            QelStatusCode sts =
                row.kernel == UpdateSHA256
                    ? cpSHA256MessageDigest((uint32_t*)words, msg, len, (const uint32_t*)cpHashIV[r.id])
                    : cpSHA512MessageDigest(words, msg, len, (const uint64_t*)cpHashIV[r.id]);
            ASSERT_EQ(qelStsNoErr, sts) << r.name;
            EXPECT_EQ(c.md, toHex((const uint8_t*)words, row.digestBytes)) << r.name << " " << len;
        }
    }
    alignas(16) uint64_t words[8];
    memset(words, 0x5A, sizeof(words));
    EXPECT_EQ(qelStsLengthErr, cpSHA256MessageDigest((uint32_t*)words, nullptr, -1, SHA256_IV));
    EXPECT_EQ(qelStsNullPtrErr, cpSHA256MessageDigest((uint32_t*)words, nullptr, 1, SHA256_IV));
    EXPECT_EQ(qelStsLengthErr, cpSHA512MessageDigest(words, (const uint8_t*)"x", -1, SHA512_IV));
    EXPECT_EQ(qelStsNullPtrErr, cpSHA512MessageDigest(words, nullptr, 1, SHA512_IV));
    for (uint64_t w : words)
        ASSERT_EQ(0x5A5A5A5A5A5A5A5Aull, w);
}

TEST(HashMethods, GettersAndRecordFields)
{
    struct Row {
        const _cpHashMethodRecord* (*get)();
        int alg, digest, block, field;
    } rows[] = {
        {qelsHashMethod_SHA1, 1, 20, 64, 8},          {qelsHashMethod_SHA1_TT, 1, 20, 64, 8},
        {qelsHashMethod_SHA256, 2, 32, 64, 8},        {qelsHashMethod_SHA256_TT, 2, 32, 64, 8},
        {qelsHashMethod_SHA224, 3, 28, 64, 8},        {qelsHashMethod_SHA224_TT, 3, 28, 64, 8},
        {qelsHashMethod_SHA512, 4, 64, 128, 16},      {qelsHashMethod_SHA384, 5, 48, 128, 16},
        {qelsHashMethod_MD5, 6, 16, 64, 8},           {qelsHashMethod_SM3, 7, 32, 64, 8},
        {qelsHashMethod_SHA512_224, 8, 28, 128, 16},  {qelsHashMethod_SHA512_256, 9, 32, 128, 16},
    };
    for (const Row& r : rows) {
        const _cpHashMethodRecord* m = r.get();
        ASSERT_NE(nullptr, m);
        EXPECT_EQ(m, r.get());
        EXPECT_EQ(r.alg, m->algorithm);
        EXPECT_EQ(r.digest, m->digestBytes);
        EXPECT_EQ(r.block, m->blockBytes);
        EXPECT_EQ(r.field, m->lengthFieldBytes);
        EXPECT_TRUE(cpIsLibraryHashMethod(m));
    }
    EXPECT_NE(qelsHashMethod_SHA1(), qelsHashMethod_SHA1_TT());
    EXPECT_NE(qelsHashMethod_SHA256(), qelsHashMethod_SHA256_TT());
    EXPECT_NE(qelsHashMethod_SHA224(), qelsHashMethod_SHA224_TT());
    EXPECT_EQ(nullptr, qelsHashMethod_SHA1_NI());
    EXPECT_EQ(nullptr, qelsHashMethod_SHA256_NI());
    EXPECT_EQ(nullptr, qelsHashMethod_SHA224_NI());
}

TEST(HashMethods, PublishedExamplesThroughTheRecords)
{
    const _cpHashMethodRecord* byId[10] = {
        nullptr, qelsHashMethod_SHA1(), qelsHashMethod_SHA256(), qelsHashMethod_SHA224(),
        qelsHashMethod_SHA512(), qelsHashMethod_SHA384(), qelsHashMethod_MD5(), qelsHashMethod_SM3(),
        qelsHashMethod_SHA512_224(), qelsHashMethod_SHA512_256()};
    for (const Reference& r : references()) {
        const _cpHashMethodRecord* m = byId[r.id];
        EXPECT_EQ(r.abc, toHex(hashByRecord(m, textBytes(kAbc)))) << r.name;
        EXPECT_EQ(r.msg56, toHex(hashByRecord(m, textBytes(kMsg56)))) << r.name;
        EXPECT_EQ(r.msg112, toHex(hashByRecord(m, textBytes(kMsg112)))) << r.name;
        EXPECT_EQ(r.empty, toHex(hashByRecord(m, {}))) << r.name;
    }
}

TEST(HashMethods, ShaOf512TruncatedVectorFiles)
{
    struct {
        const _cpHashMethodRecord* m;
        const char* files[2];
    } sets[] = {
        {qelsHashMethod_SHA512_224(), {"hashes/SHA2/SHA512_224ShortMsg.rsp", "hashes/SHA2/SHA512_224LongMsg.rsp"}},
        {qelsHashMethod_SHA512_256(), {"hashes/SHA2/SHA512_256ShortMsg.rsp", "hashes/SHA2/SHA512_256LongMsg.rsp"}},
    };
    for (auto& s : sets)
        for (const char* f : s.files)
            for (const DigestCase& c : loadDigestCases(f))
                EXPECT_EQ(toHex(c.md), toHex(hashByRecord(s.m, c.msg))) << c.where;
}

TEST(HashMethods, OctStringWritesExactlyTheDigest)
{
    alignas(8) uint64_t words[8];
    for (int i = 0; i < 8; i++)
        words[i] = 0x0102030405060708ULL * (uint64_t)(i + 1);
    uint8_t out[70];
    memset(out, 0xEE, sizeof(out));
    qelsHashMethod_SHA512_224()->hashOctString(out, words);
    /* three whole words, then the high half of the fourth */
    EXPECT_EQ("0102030405060708", toHex(out, 8));
    EXPECT_EQ(toHex(out + 24, 4), "04080c10");
    EXPECT_EQ(0xEE, out[28]);
    memset(out, 0xEE, sizeof(out));
    qelsHashMethod_SHA384()->hashOctString(out, words);
    EXPECT_EQ(0xEE, out[48]);
    EXPECT_EQ(0x30, out[47]); /* low byte of word 5 = 6 * 8 */
}

TEST(HashMethods, LengthFields)
{
    uint8_t f[16];
    qelsHashMethod_MD5()->msgRep(f, 3, 0);
    EXPECT_EQ("1800000000000000", toHex(f, 8));
    qelsHashMethod_SHA256()->msgRep(f, 3, 0);
    EXPECT_EQ("0000000000000018", toHex(f, 8));
    qelsHashMethod_SHA1()->msgRep(f, 3, 77); /* an 8-byte field ignores the high count */
    EXPECT_EQ("0000000000000018", toHex(f, 8));
    qelsHashMethod_SHA512()->msgRep(f, 1ULL << 61, 0);
    EXPECT_EQ("00000000000000010000000000000000", toHex(f, 16));
    qelsHashMethod_SHA384()->msgRep(f, 0, 1);
    EXPECT_EQ("00000000000000080000000000000000", toHex(f, 16));
}

TEST(HashOps, ByIdAndByRecordDriveTheSameHash)
{
    /* The record the schemes hash through: both forms give the published digests, through the
     * one-call helper and through init, update in pieces and final (which starts over). */
    cpHashOps none;
    for (int id : {0, 10, -1})
        EXPECT_FALSE(cpHashOpsById(&none, id)) << id;
    const Bytes msg = textBytes(kMsg112);
    for (const Reference& r : references()) {
        cpHashOps forms[2];
        ASSERT_TRUE(cpHashOpsById(&forms[0], r.id));
        cpHashOpsByMethod(&forms[1], methodOf(r.id));
        for (const cpHashOps& h : forms) {
            const char* form = h.method ? " by record" : " by id";
            EXPECT_EQ(h.digestBytes, cpHashAlgAttr[r.id].digestBytes) << r.name << form;
            EXPECT_EQ(h.blockBytes, cpHashAlgAttr[r.id].blockBytes) << r.name << form;
            uint8_t md[64];
            ASSERT_EQ(qelStsNoErr, cpHashOpsDigest(&h, msg.data(), (int)msg.size(), md));
            EXPECT_EQ(r.msg112, toHex(md, h.digestBytes)) << r.name << form;
            ASSERT_EQ(qelStsNoErr, cpHashOpsDigest(&h, nullptr, 0, md));
            EXPECT_EQ(r.empty, toHex(md, h.digestBytes)) << r.name << form;

            alignas(16) uint8_t state[QEL_HASH_OPS_STATE_BYTES + 1];
            for (uint8_t* st : {state, state + 1}) {
                cpHashOpsInit(&h, st);
                ASSERT_EQ(qelStsNoErr, cpHashOpsUpdate(&h, msg.data(), 5, st));
                ASSERT_EQ(qelStsNoErr, cpHashOpsUpdate(&h, msg.data() + 5, (int)msg.size() - 5, st));
                ASSERT_EQ(qelStsNoErr, cpHashOpsFinal(&h, md, st));
                EXPECT_EQ(r.msg112, toHex(md, h.digestBytes)) << r.name << form;
                ASSERT_EQ(qelStsNoErr, cpHashOpsFinal(&h, md, st));
                EXPECT_EQ(r.empty, toHex(md, h.digestBytes)) << r.name << form << " after Final";
            }
        }
    }
}
