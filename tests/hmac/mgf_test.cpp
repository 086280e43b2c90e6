/* Mask generation: MGF1 by algorithm id and by method record, and MGF2. */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>
#include <climits>
#include <cstring>
#include "../hash/generic_api.h"
#include "../hash/hash_test_util.h"
#include "hash/hash_internal.h"

using namespace hashtest;
using qeltest::fromHex;
using qeltest::toHex;

namespace {

/* H(seed || C) || H(seed || C+1) ... from the one-call hash. */
Bytes referenceMask(int id, const Bytes& seed, int len, uint32_t counter)
{
    Bytes out;
    const int D = cpHashAlgAttr[id].digestBytes;
    while ((int)out.size() < len) {
        Bytes in = seed;
        for (int s = 24; s >= 0; s -= 8)
            in.push_back((uint8_t)(counter >> s));
        uint8_t md[64];
        qelsHashMessage(in.data(), (int)in.size(), md, id);
        out.insert(out.end(), md, md + D);
        counter++;
    }
    out.resize((size_t)len);
    return out;
}

}  // namespace

TEST(Mgf, OaepExampleIntermediateValues)
{
    /* PKCS #1 v2.1 OAEP example (SHA-1): dbMask = MGF(seed, 107), seedMask = MGF(maskedDB, 20) */
    const Bytes seed = fromHex("aafd12f659cae63489b479e5076ddec2f06cb58f");
    const std::string dbMask =
        "06e1deb2369aa5a5c707d82c8e4e93248ac783dee0b2c04626f5aff93edcfb25c9c2b3ff8ae10e839a2ddb4cdcfe4ff47728b4a1b7c1362b"
        "aad29ab48d2869d5024121435811591be392f982fb3e87d095aeb40448db972f3ac14eaff49c8c3b7cfc951a51ecd1dde61264";
    const Bytes maskedDB = fromHex(
        "dcd87d5c68f1eea8f55267c31b2e8bb4251f84d7e0b2c04626f5aff93edcfb25c9c2b3ff8ae10e839a2ddb4cdcfe4ff47728b4a1b7c1362b"
        "aad29ab48d2869d5024121435811591be392f982fb3e87d095aeb40448db972f3ac14f7bc275195281ce32d2f1b76d4d353e2d");
    const std::string seedMask = "41870b5ab029e657d95750b54c283c08725dbea9";
    uint8_t out[107];
    ASSERT_EQ(qelStsNoErr, qelsMGF(seed.data(), 20, out, 107, qelHashAlgorithm_SHA1));
    EXPECT_EQ(dbMask, toHex(out, 107));
    ASSERT_EQ(qelStsNoErr, qelsMGF1_rmf(seed.data(), 20, out, 107, qelsHashMethod_SHA1()));
    EXPECT_EQ(dbMask, toHex(out, 107));
    ASSERT_EQ(qelStsNoErr, qelsMGF(maskedDB.data(), (int)maskedDB.size(), out, 20, qelHashAlgorithm_SHA1));
    EXPECT_EQ(seedMask, toHex(out, 20));
}

TEST(Mgf, EveryAlgorithmAndLengthAroundTheDigest)
{
    const Bytes seed = textBytes("a seed of some length");
    for (int id = 1; id <= 9; id++) {
        const int D = cpHashAlgAttr[id].digestBytes;
        for (int len : {1, D - 1, D, D + 1, 2 * D - 1, 2 * D, 2 * D + 1, 3 * D + 5}) {
            Bytes ref = referenceMask(id, seed, len, 0);
            Bytes a((size_t)len + 1, 0xEE), b((size_t)len + 1, 0xEE);
            ASSERT_EQ(qelStsNoErr, qelsMGF(seed.data(), (int)seed.size(), a.data(), len, id));
            ASSERT_EQ(qelStsNoErr, qelsMGF1_rmf(seed.data(), (int)seed.size(), b.data(), len, methodOf(id)));
            EXPECT_EQ(toHex(ref), toHex(a.data(), len)) << id << " " << len;
            EXPECT_EQ(toHex(ref), toHex(b.data(), len)) << id << " " << len;
            EXPECT_EQ(0xEE, a[len]);
            EXPECT_EQ(0xEE, b[len]);
            /* MGF2 counts from 1: it is MGF1 without its first block */
            Bytes longer = referenceMask(id, seed, len + D, 0), two((size_t)len);
            ASSERT_EQ(qelStsNoErr, qelsMGF2_rmf(seed.data(), (int)seed.size(), two.data(), len, methodOf(id)));
            EXPECT_EQ(toHex(longer.data() + D, len), toHex(two)) << id << " " << len;
        }
    }
}

TEST(Mgf, NullSeedLengthsAndCheckOrder)
{
    uint8_t a[40], b[40];
    const _cpHashMethodRecord* m = qelsHashMethod_SHA256();
    ASSERT_EQ(qelStsNoErr, qelsMGF(nullptr, 5, a, 40, 2)); /* a null seed is the empty seed */
    ASSERT_EQ(qelStsNoErr, qelsMGF((const uint8_t*)"x", 0, b, 40, 2));
    EXPECT_EQ(toHex(a, 40), toHex(b, 40));
    ASSERT_EQ(qelStsNoErr, qelsMGF1_rmf(nullptr, 5, b, 40, m));
    EXPECT_EQ(toHex(a, 40), toHex(b, 40));

    memset(a, 0xEE, sizeof(a));
    EXPECT_EQ(qelStsNoErr, qelsMGF(nullptr, 0, a, 0, 2));
    EXPECT_EQ(qelStsNoErr, qelsMGF2_rmf(nullptr, 0, a, 0, m));
    EXPECT_EQ(0xEE, a[0]) << "mask length 0 writes nothing";

    struct Case {
        const char* what;
        QelStatusCode expect, got;
    } cases[] = {
        {"bad id first", qelStsNotSupportedModeErr, qelsMGF(nullptr, -1, nullptr, -1, 0)},
        {"null mask, length 0", qelStsNullPtrErr, qelsMGF(nullptr, 0, nullptr, 0, 2)},
        {"seed length -1, null seed", qelStsLengthErr, qelsMGF(nullptr, -1, a, 4, 2)},
        {"mask length -1", qelStsLengthErr, qelsMGF(nullptr, 0, a, -1, 2)},
        {"record form: null mask before null record", qelStsNullPtrErr, qelsMGF1_rmf(nullptr, -1, nullptr, -1, nullptr)},
        {"record form: null record", qelStsNullPtrErr, qelsMGF1_rmf(nullptr, -1, a, -1, qelsHashMethod_SHA1_NI())},
        {"record form: negative length", qelStsLengthErr, qelsMGF2_rmf(nullptr, -1, a, 4, m)},
        {"record form: negative mask length", qelStsLengthErr, qelsMGF2_rmf(nullptr, 0, a, -1, m)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expect, c.got) << c.what;
    EXPECT_EQ(0xEE, a[0]) << "failed calls write nothing";
}

namespace {

/* A stand-in hash for masks of gigabytes: the 64-byte "digest" is the last block compressed
 * (so it is the seed and counter of its mask block) plus the block count, and costs almost
 * nothing. Mask generation takes any record. */
void fastInit(void* h) { memset(h, 0, 64); }
void fastUpdate(void* h, const uint8_t* msg, int len)
{
    uint8_t* s = (uint8_t*)h;
    memcpy(s, msg + len - 64, 64);
    s[63] ^= (uint8_t)(len / 64);
}
void fastOctString(uint8_t* out, const void* h) { memcpy(out, h, 64); }
void fastMsgRep(uint8_t* field, uint64_t lenLo, uint64_t) { memcpy(field, &lenLo, 8); }
const _cpHashMethodRecord kFast = {0, 64, 64, 8, fastInit, fastUpdate, fastOctString, fastMsgRep};

Bytes fastBlock(const Bytes& seed, uint32_t counter)
{
    Bytes in = seed;
    for (int s = 24; s >= 0; s -= 8)
        in.push_back((uint8_t)(counter >> s));
    uint8_t h[64];
    fastInit(h);
    uint8_t tail[128] = {0};
    memcpy(tail, in.data(), in.size());
    tail[in.size()] = 0x80;
    fastMsgRep(tail + 56, in.size(), 0);
    fastUpdate(h, tail, 64);
    return Bytes(h, h + 64);
}

/* `bytes` of address space that end right before an inaccessible page. The pages are views of
 * one small shared buffer, so a whole mask can be written at the cost of that buffer. */
class GuardedRegion {
public:
    explicit GuardedRegion(size_t bytes)
    {
        const size_t chunk = (size_t)16 << 20, page = (size_t)sysconf(_SC_PAGESIZE);
        span_ = (bytes + chunk - 1) / chunk * chunk;
        void* p = mmap(nullptr, span_ + page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p == MAP_FAILED)
            return;
        base_ = (uint8_t*)p;
        int fd = memfd_create("mask", 0);
        bool ok = fd >= 0 && ftruncate(fd, (off_t)chunk) == 0;
        for (size_t at = 0; ok && at < span_; at += chunk)
            ok = mmap(base_ + at, chunk, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED | MAP_POPULATE, fd, 0) != MAP_FAILED;
        if (fd >= 0)
            close(fd);
        if (!ok) {
            munmap(base_, span_ + page);
            base_ = nullptr;
        }
        total_ = span_ + page;
    }
    ~GuardedRegion()
    {
        if (base_)
            munmap(base_, total_);
    }
    /* The first byte past the region: the inaccessible page. */
    uint8_t* end() const { return base_ ? base_ + span_ : nullptr; }

private:
    uint8_t* base_ = nullptr;
    size_t span_ = 0, total_ = 0;
};

}  // namespace

TEST(Mgf, MasksUpToIntMaxEndExactlyAtTheirLength)
{
    if (sizeof(void*) < 8)
        GTEST_SKIP() << "needs 2 GiB of address space";
#if !QEL_TEST_BUILD_SSSE3
    /* MGF and the test hash have no per-level code: the SSSE3 build's run covers this one. */
    GTEST_SKIP() << "the lengths up to INT_MAX run in the SSSE3 build";
#endif
    GuardedRegion region((size_t)INT_MAX + 1);
    if (!region.end())
        GTEST_SKIP() << "2 GiB of address space not available";

    const Bytes seed = textBytes("seed");
    const int D = kFast.digestBytes;
    /* both lengths, one through each counter start (a mask of 2 GiB takes a while) */
    struct {
        QelStatusCode (*mgf)(const uint8_t*, int, uint8_t*, int, const _cpHashMethodRecord*);
        uint32_t firstCounter;
        int len;
    } runs[] = {{qelsMGF1_rmf, 0, INT_MAX}, {qelsMGF2_rmf, 1, INT_MAX - 1}};
    for (auto r : runs) {
        /* the mask's last byte is the last accessible one: a write past it faults */
        uint8_t* mask = region.end() - r.len;
        ASSERT_EQ(qelStsNoErr, r.mgf(seed.data(), (int)seed.size(), mask, r.len, &kFast)) << r.len;
        /* the last whole block and the partial one after it */
        const int whole = r.len / D, part = r.len % D;
        Bytes expect = fastBlock(seed, r.firstCounter + (uint32_t)whole - 1);
        Bytes last = fastBlock(seed, r.firstCounter + (uint32_t)whole);
        expect.insert(expect.end(), last.begin(), last.begin() + part);
        EXPECT_EQ(toHex(expect), toHex(region.end() - expect.size(), expect.size()))
            << r.len << " from counter " << r.firstCounter;
    }
}
