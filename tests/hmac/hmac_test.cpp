/* HMAC by algorithm id and by method record, and the wipe routine. */
#include <gtest/gtest.h>
#include <cstring>
#include <random>
#include <vector>
#include "../hash/generic_api.h"
#include "../hash/hash_test_util.h"
#include "hash/hmac_core.h"

using namespace hashtest;
using qeltest::fromHex;
using qeltest::toHex;

namespace {

/* One algorithm through one of the two HMAC forms. */
struct Hmac {
    std::string name;
    int id;
    const _cpHashMethodRecord* method; /* null: by id */

    int size() const
    {
        int s = 0;
        method ? qelsHMACGetSize_rmf(&s) : qelsHMAC_GetSize(&s);
        return s;
    }
    int imageBytes() const { return method ? size() - 3 : size(); }
    QelStatusCode init(const Bytes& key, void* c) const
    {
        const uint8_t* k = key.empty() ? (const uint8_t*)"" : key.data();
        return method ? qelsHMACInit_rmf(k, (int)key.size(), (_cpHMACCtx_rmf*)c, method)
                      : qelsHMAC_Init(k, (int)key.size(), (_cpHMACCtx*)c, id);
    }
    QelStatusCode update(const uint8_t* m, int n, void* c) const
    {
        return method ? qelsHMACUpdate_rmf(m, n, (_cpHMACCtx_rmf*)c) : qelsHMAC_Update(m, n, (_cpHMACCtx*)c);
    }
    QelStatusCode final(uint8_t* t, int n, void* c) const
    {
        return method ? qelsHMACFinal_rmf(t, n, (_cpHMACCtx_rmf*)c) : qelsHMAC_Final(t, n, (_cpHMACCtx*)c);
    }
    QelStatusCode getTag(uint8_t* t, int n, const void* c) const
    {
        return method ? qelsHMACGetTag_rmf(t, n, (const _cpHMACCtx_rmf*)c) : qelsHMAC_GetTag(t, n, (const _cpHMACCtx*)c);
    }
    QelStatusCode message(const Bytes& msg, const Bytes& key, uint8_t* t, int n) const
    {
        const uint8_t* k = key.empty() ? (const uint8_t*)"" : key.data();
        const uint8_t* m = msg.empty() ? nullptr : msg.data();
        return method ? qelsHMACMessage_rmf(m, (int)msg.size(), k, (int)key.size(), t, n, method)
                      : qelsHMAC_Message(m, (int)msg.size(), k, (int)key.size(), t, n, id);
    }
    QelStatusCode duplicate(const void* s, void* d) const
    {
        return method ? qelsHMACDuplicate_rmf((const _cpHMACCtx_rmf*)s, (_cpHMACCtx_rmf*)d)
                      : qelsHMAC_Duplicate((const _cpHMACCtx*)s, (_cpHMACCtx*)d);
    }
    QelStatusCode pack(const void* c, uint8_t* b, int n) const
    {
        return method ? qelsHMACPack_rmf((const _cpHMACCtx_rmf*)c, b, n) : qelsHMAC_Pack((const _cpHMACCtx*)c, b, n);
    }
    QelStatusCode unpack(const uint8_t* b, void* c) const
    {
        return method ? qelsHMACUnpack_rmf(b, (_cpHMACCtx_rmf*)c) : qelsHMAC_Unpack(b, (_cpHMACCtx*)c);
    }
};

std::vector<Hmac> formsOf(int id)
{
    return {{"id " + std::to_string(id), id, nullptr}, {"record " + std::to_string(id), id, methodOf(id)}};
}

struct Mem {
    alignas(16) uint8_t b[520] = {};
};

struct TagCase {
    Bytes key, msg, tag;
    std::string where;
};

/* Runs one case every way: one call; Init at each address remainder, the message in random
 * pieces, GetTag, then Final on the context, on a duplicate and on a packed-and-unpacked copy
 * at other remainders. */
void checkEveryWay(const Hmac& h, const TagCase& c, std::mt19937& rng)
{
    const int T = (int)c.tag.size();
    uint8_t out[64];
    ASSERT_EQ(qelStsNoErr, h.message(c.msg, c.key, out, T)) << c.where;
    EXPECT_EQ(toHex(c.tag), toHex(out, T)) << h.name << " one call " << c.where;
    for (int ofs = 0; ofs < 4; ofs++) {
        Mem ctx, dup, unp;
        ASSERT_EQ(qelStsNoErr, h.init(c.key, ctx.b + ofs));
        int pos = 0;
        for (int p : randomPieces((int)c.msg.size(), rng, 70)) {
            ASSERT_EQ(qelStsNoErr, h.update(p ? c.msg.data() + pos : nullptr, p, ctx.b + ofs));
            pos += p;
        }
        ASSERT_EQ(qelStsNoErr, h.getTag(out, T, ctx.b + ofs));
        EXPECT_EQ(toHex(c.tag), toHex(out, T)) << h.name << " GetTag " << c.where;
        ASSERT_EQ(qelStsNoErr, h.duplicate(ctx.b + ofs, dup.b + (ofs + 1) % 4));
        std::vector<uint8_t> image((size_t)h.size() + 1);
        ASSERT_EQ(qelStsNoErr, h.pack(ctx.b + ofs, image.data() + 1, h.size()));
        ASSERT_EQ(qelStsNoErr, h.unpack(image.data() + 1, unp.b + (ofs + 2) % 4));
        ASSERT_EQ(qelStsNoErr, h.final(out, T, ctx.b + ofs));
        EXPECT_EQ(toHex(c.tag), toHex(out, T)) << h.name << " Final " << c.where;
        ASSERT_EQ(qelStsNoErr, h.final(out, T, dup.b + (ofs + 1) % 4));
        EXPECT_EQ(toHex(c.tag), toHex(out, T)) << h.name << " Duplicate " << c.where;
        ASSERT_EQ(qelStsNoErr, h.final(out, T, unp.b + (ofs + 2) % 4));
        EXPECT_EQ(toHex(c.tag), toHex(out, T)) << h.name << " Pack/Unpack " << c.where;
    }
}

}  // namespace

TEST(Hmac, RfcVectorsInBothForms)
{
    const struct {
        int id;
        const char* file;
    } files[] = {{6, "HMAC/rfc-2202-md5.txt"},     {1, "HMAC/rfc-2202-sha1.txt"},   {3, "HMAC/rfc-4231-sha224.txt"},
                 {2, "HMAC/rfc-4231-sha256.txt"}, {5, "HMAC/rfc-4231-sha384.txt"}, {4, "HMAC/rfc-4231-sha512.txt"}};
    std::mt19937 rng(42);
    for (auto f : files) {
        auto records = qeltest::readVectorFile(f.file);
        ASSERT_GE(records.size(), 5u) << f.file;
        for (const auto& r : records) {
            /* RFC 2202 test 5 is printed truncated; its tag is the first bytes */
            TagCase c{r.bytes("Key"), r.bytes("Msg"), r.bytes("MD"), r.where()};
            for (const Hmac& h : formsOf(f.id))
                checkEveryWay(h, c, rng);
        }
    }
}

TEST(Hmac, OfflineValuesForSm3AndTruncatedSha512)
{
    /* key: `keyLen` bytes, counting 0, 1, 2... when fill is 0, else the fill byte */
    struct Row {
        int keyLen;
        uint8_t fill;
        const char* msg;
        int repeat;
        const char* tags[3]; /* SM3, SHA-512/224, SHA-512/256, from Python's hmac */
    } rows[] = {
        {0, 0, "", 0,
         {"0d23f72ba15e9c189a879aefc70996b06091de6e64d31b7a84004356dd915261",
          "de43f6b96f2d08cebe1ee9c02c53d96b68c1e55b6c15d6843b410d4c",
          "b79c9951df595274582dc094a1ba46c33e4a36878b2d83cb8553f0fe467dcdcf"}},
        {20, 0x0b, "Hi There", 1,
         {"51b00d1fb49832bfb01c3ce27848e59f871d9ba938dc563b338ca964755cce70",
          "b244ba01307c0e7a8ccaad13b1067a4cf6b961fe0c6a20bda3d92039",
          "9f9126c3d9c3c330d760425ca8a217e31feae31bfe70196ff81642b868402eab"}},
        {64, 0, "block-size key", 1,
         {"f69422c02a171c4dd3ba96bc5858893262d907e1eda876033546dad597e3ed55",
          "798405618ffd99ddd3fb83e19d427ad0dbadc5ec8440c82d11ed2467",
          "fa5984a6cf2ba74ec5640c5e7667a9f64b83b716c41507248fc1627952ecae7a"}},
        {65, 0, "one byte more than a block", 1,
         {"e896972fbc20220b633ec36334a2e19e42b321f9476b77bf7f2c525752e57fc5",
          "a746d9a9ccf193264a332f74d6a58f0ac9a9048f5a7f09b723d7b96c",
          "1c4f37de457c46f3e83b56a7cd253226a4a150d2b58c522550d5070cfc05d8ed"}},
        {128, 0, "a SHA-512 block of key", 1,
         {"12f5c71dabe172cfad424de04325795fd366874efbba406965a6d531d2ee157c",
          "0c7a448dfdcefaf4e0288b9cf073d6b138362a3f01e980fd654b3531",
          "796638ded4ac6318fa64cf07ffb52a21077b136e58c16f69f24f458e6834df3d"}},
        {129, 0, "x", 200,
         {"04e1f1e38200538b1a93345d401d3a10e4bf5c0753a868053d8e16d7bb9e8a2a",
          "0557550c3917d38217b7e866ffdd59cfbb8c7c53f6277cadce977d7c",
          "93e9005f700ad87aaa9b9787066146fc3333b1dcda5fb5ac7931db9e97c4df7a"}},
        {131, 0xaa, "Test Using Larger Than Block-Size Key - Hash Key First", 1,
         {"b4fd844e13342002f0b2e0690ea7741f1497d993a70494cea601e657bedf67a0",
          "29bef8ce88b54d4226c3c7718ea9e32ace2429026f089e38cea9aeda",
          "87123c45f7c537a404f8f47cdbedda1fc9bec60eeb971982ce7ef10e774e6539"}},
    };
    const int ids[3] = {7, 8, 9};
    std::mt19937 rng(7);
    for (const Row& r : rows) {
        Bytes key((size_t)r.keyLen);
        for (int i = 0; i < r.keyLen; i++)
            key[i] = r.fill ? r.fill : (uint8_t)i;
        Bytes msg;
        for (int i = 0; i < r.repeat; i++)
            msg.insert(msg.end(), r.msg, r.msg + strlen(r.msg));
        for (int a = 0; a < 3; a++)
            for (const Hmac& h : formsOf(ids[a]))
                checkEveryWay(h, {key, msg, fromHex(r.tags[a]), "key " + std::to_string(r.keyLen)}, rng);
    }
}

TEST(Hmac, KeysLongerThanTheBlockAreHashedFirst)
{
    for (int id = 1; id <= 9; id++) {
        const int B = cpHashAlgAttr[id].blockBytes, D = cpHashAlgAttr[id].digestBytes;
        const Bytes msg = textBytes("message");
        for (int len : {B, B + 1}) {
            Bytes key((size_t)len);
            for (int i = 0; i < len; i++)
                key[i] = (uint8_t)(3 * i + 1);
            Bytes hashed((size_t)D);
            qelsHashMessage(key.data(), len, hashed.data(), id);
            uint8_t t1[64], t2[64];
            for (const Hmac& h : formsOf(id)) {
                h.message(msg, key, t1, D);
                h.message(msg, hashed, t2, D);
                if (len > B)
                    EXPECT_EQ(toHex(t2, D), toHex(t1, D)) << h.name << ": a long key's digest is the key";
                else
                    EXPECT_NE(toHex(t2, D), toHex(t1, D)) << h.name << ": a block-size key is used as it is";
            }
        }
    }
}

TEST(Hmac, FinalRearmsAndGetTagLeavesTheContext)
{
    const Bytes key = textBytes("key"), first = textBytes("first message"), second = textBytes("second");
    for (int id = 1; id <= 9; id++) {
        const int D = cpHashAlgAttr[id].digestBytes;
        for (const Hmac& h : formsOf(id)) {
            Mem c;
            uint8_t a[64], b[64], img1[520], img2[520];
            h.init(key, c.b + 2);
            h.update(first.data(), (int)first.size(), c.b + 2);
            h.pack(c.b + 2, img1, 520);
            ASSERT_EQ(qelStsNoErr, h.getTag(a, D, c.b + 2));
            h.pack(c.b + 2, img2, 520);
            EXPECT_EQ(0, memcmp(img1, img2, (size_t)h.imageBytes())) << h.name;
            memset(b, 0xEE, sizeof(b));
            ASSERT_EQ(qelStsNoErr, h.final(b, 1, c.b + 2)); /* tag length 1 writes one byte */
            EXPECT_EQ(a[0], b[0]);
            EXPECT_EQ(0xEE, b[1]);
            /* no Init: the next message under the same key */
            h.update(second.data(), (int)second.size(), c.b + 2);
            h.final(a, D, c.b + 2);
            h.message(second, key, b, D);
            EXPECT_EQ(toHex(b, D), toHex(a, D)) << h.name;
        }
    }
}

TEST(Hmac, InitLeavesNoKeyMaterialInTheHashState)
{
    Bytes key(131);
    for (size_t i = 0; i < key.size(); i++)
        key[i] = (uint8_t)(0x80 + i);
    for (int id : {1, 4}) {
        for (const Hmac& h : formsOf(id)) {
            Mem c;
            uint8_t img[520];
            h.init(key, c.b);
            h.pack(c.b, img, 520);
            const int bufferAt = HM_HASH + (h.method ? (int)RS_BLOCK : (int)HS_BLOCK);
            for (int i = 0; i < QEL_HASH_MAX_BLOCK; i++)
                ASSERT_EQ(0, img[bufferAt + i]) << h.name << " block buffer byte " << i;
        }
    }
}

TEST(Hmac, ArgumentChecksInOrder)
{
    Mem good, wrong;
    const uint8_t k[4] = {1, 2, 3, 4};
    qelsHMAC_Init(k, 4, (_cpHMACCtx*)good.b, 2);
    _cpHMACCtx* g = (_cpHMACCtx*)good.b;
    _cpHMACCtx* w = (_cpHMACCtx*)wrong.b;
    uint8_t out[64], buf[520];
    struct Case {
        const char* what;
        QelStatusCode expect, got;
    } cases[] = {
        {"GetSize null", qelStsNullPtrErr, qelsHMAC_GetSize(nullptr)},
        {"Init bad id first", qelStsNotSupportedModeErr, qelsHMAC_Init(nullptr, -1, nullptr, 0)},
        {"Init null context", qelStsNullPtrErr, qelsHMAC_Init(nullptr, -1, nullptr, 2)},
        {"Init null key, length 0", qelStsNullPtrErr, qelsHMAC_Init(nullptr, 0, w, 2)},
        {"Init negative key length", qelStsLengthErr, qelsHMAC_Init(k, -1, w, 2)},
        {"Update null context", qelStsNullPtrErr, qelsHMAC_Update(k, 1, nullptr)},
        {"Update wrong id", qelStsContextMatchErr, qelsHMAC_Update(nullptr, -1, w)},
        {"Update negative length, null source", qelStsLengthErr, qelsHMAC_Update(nullptr, -1, g)},
        {"Update length 0", qelStsNoErr, qelsHMAC_Update(nullptr, 0, g)},
        {"Update null source", qelStsNullPtrErr, qelsHMAC_Update(nullptr, 1, g)},
        {"Final null context", qelStsNullPtrErr, qelsHMAC_Final(nullptr, 0, nullptr)},
        {"Final wrong id", qelStsContextMatchErr, qelsHMAC_Final(nullptr, 0, w)},
        {"Final null tag", qelStsNullPtrErr, qelsHMAC_Final(nullptr, 0, g)},
        {"Final tag length 0", qelStsLengthErr, qelsHMAC_Final(out, 0, g)},
        {"Final tag length D+1", qelStsLengthErr, qelsHMAC_Final(out, 33, g)},
        {"GetTag null context", qelStsNullPtrErr, qelsHMAC_GetTag(nullptr, 0, nullptr)},
        {"GetTag wrong id", qelStsContextMatchErr, qelsHMAC_GetTag(nullptr, 0, w)},
        {"GetTag null tag", qelStsNullPtrErr, qelsHMAC_GetTag(nullptr, 0, g)},
        {"GetTag tag length D+1", qelStsLengthErr, qelsHMAC_GetTag(out, 33, g)},
        {"Message bad id", qelStsNotSupportedModeErr, qelsHMAC_Message(nullptr, -1, nullptr, -1, nullptr, 0, 10)},
        {"Message null key", qelStsNullPtrErr, qelsHMAC_Message(nullptr, -1, nullptr, -1, nullptr, 0, 2)},
        {"Message negative key length", qelStsLengthErr, qelsHMAC_Message(nullptr, -1, k, -1, nullptr, 0, 2)},
        {"Message negative length", qelStsLengthErr, qelsHMAC_Message(nullptr, -1, k, 4, nullptr, 0, 2)},
        {"Message null message", qelStsNullPtrErr, qelsHMAC_Message(nullptr, 1, k, 4, out, 0, 2)},
        {"Message null tag", qelStsNullPtrErr, qelsHMAC_Message(nullptr, 0, k, 4, nullptr, 0, 2)},
        {"Message tag length 0", qelStsLengthErr, qelsHMAC_Message(nullptr, 0, k, 4, out, 0, 2)},
        {"Message tag length D+1", qelStsLengthErr, qelsHMAC_Message(nullptr, 0, k, 4, out, 33, 2)},
        {"Duplicate null source", qelStsNullPtrErr, qelsHMAC_Duplicate(nullptr, w)},
        {"Duplicate null destination", qelStsNullPtrErr, qelsHMAC_Duplicate(w, nullptr)},
        {"Duplicate wrong source", qelStsContextMatchErr, qelsHMAC_Duplicate(w, g)},
        {"Pack null context", qelStsNullPtrErr, qelsHMAC_Pack(nullptr, buf, 520)},
        {"Pack null buffer", qelStsNullPtrErr, qelsHMAC_Pack(w, nullptr, 520)},
        {"Pack wrong id", qelStsContextMatchErr, qelsHMAC_Pack(w, buf, 0)},
        {"Pack short buffer", qelStsNoMemErr, qelsHMAC_Pack(g, buf, HM_HASH + HS_SIZE - 1)},
        {"Unpack null context", qelStsNullPtrErr, qelsHMAC_Unpack(buf, nullptr)},
        {"Unpack null buffer", qelStsNullPtrErr, qelsHMAC_Unpack(nullptr, g)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expect, c.got) << c.what;
}

TEST(Hmac, ArgumentChecksByRecordInOrder)
{
    Mem good, wrong;
    const uint8_t k[4] = {1, 2, 3, 4};
    const _cpHashMethodRecord* m = qelsHashMethod_SHA256();
    _cpHMACCtx_rmf* g = (_cpHMACCtx_rmf*)(good.b + 3);
    _cpHMACCtx_rmf* w = (_cpHMACCtx_rmf*)(wrong.b + 3);
    qelsHMACInit_rmf(k, 4, g, m);
    uint8_t out[64], buf[520];
    int size = 0;
    qelsHMACGetSize_rmf(&size);
    struct Case {
        const char* what;
        QelStatusCode expect, got;
    } cases[] = {
        {"GetSize null", qelStsNullPtrErr, qelsHMACGetSize_rmf(nullptr)},
        {"Init null context", qelStsNullPtrErr, qelsHMACInit_rmf(k, 4, nullptr, m)},
        {"Init null record", qelStsNullPtrErr, qelsHMACInit_rmf(k, 4, w, qelsHashMethod_SHA256_NI())},
        {"Init null key", qelStsNullPtrErr, qelsHMACInit_rmf(nullptr, 0, w, m)},
        {"Init negative key length", qelStsLengthErr, qelsHMACInit_rmf(k, -1, w, m)},
        {"Update wrong id", qelStsContextMatchErr, qelsHMACUpdate_rmf(nullptr, -1, w)},
        {"Update negative length, null source", qelStsLengthErr, qelsHMACUpdate_rmf(nullptr, -1, g)},
        {"Update null source", qelStsNullPtrErr, qelsHMACUpdate_rmf(nullptr, 1, g)},
        {"Final tag length D+1", qelStsLengthErr, qelsHMACFinal_rmf(out, 33, g)},
        {"GetTag wrong id", qelStsContextMatchErr, qelsHMACGetTag_rmf(nullptr, 0, w)},
        {"GetTag tag length 0", qelStsLengthErr, qelsHMACGetTag_rmf(out, 0, g)},
        {"Message null record first", qelStsNullPtrErr, qelsHMACMessage_rmf(nullptr, -1, k, -1, out, 0, nullptr)},
        {"Message negative key length", qelStsLengthErr, qelsHMACMessage_rmf(nullptr, -1, k, -1, out, 0, m)},
        {"Message tag length D+1", qelStsLengthErr, qelsHMACMessage_rmf(nullptr, 0, k, 4, out, 33, m)},
        {"Duplicate wrong source", qelStsContextMatchErr, qelsHMACDuplicate_rmf(w, g)},
        {"Pack short buffer", qelStsNoMemErr, qelsHMACPack_rmf(g, buf, size - 1)},
        {"Unpack null buffer", qelStsNullPtrErr, qelsHMACUnpack_rmf(nullptr, g)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expect, c.got) << c.what;
}

TEST(Hmac, SizesAndUnpackChecks)
{
    int byId = 0, byRec = 0;
    qelsHMAC_GetSize(&byId);
    qelsHMACGetSize_rmf(&byRec);
#if defined(__i386__)
    EXPECT_EQ(488, byId);
    EXPECT_EQ(483, byRec);
#endif
    EXPECT_EQ(HM_HASH + HS_SIZE, byId);
    EXPECT_EQ(HM_HASH + RS_SIZE + 3, byRec);

    const uint8_t k[3] = {9, 9, 9};
    Mem a, b;
    uint8_t img[520], bad[520];
    qelsHMAC_Init(k, 3, (_cpHMACCtx*)a.b, 9);
    qelsHMAC_Pack((_cpHMACCtx*)a.b, img, 520);
    memcpy(bad, img, sizeof(bad));
    bad[HM_HASH + HS_ALG] = 0;
    memset(b.b, 0x5A, sizeof(b.b));
    EXPECT_EQ(qelStsContextMatchErr, qelsHMAC_Unpack(bad, (_cpHMACCtx*)b.b));
    EXPECT_EQ(0x5A, b.b[0]);
    memcpy(bad, img, sizeof(bad));
    memset(bad + HM_HASH + HS_FUNC, 0x41, sizeof(void*));
    ASSERT_EQ(qelStsNoErr, qelsHMAC_Unpack(bad, (_cpHMACCtx*)b.b));
    EXPECT_EQ(0, memcmp(b.b, img, (size_t)byId)) << "the library's kernel is put back";

    qelsHMACInit_rmf(k, 3, (_cpHMACCtx_rmf*)(a.b + 1), qelsHashMethod_SM3());
    qelsHMACPack_rmf((_cpHMACCtx_rmf*)(a.b + 1), img, 520);
    memcpy(bad, img, sizeof(bad));
    memset(bad + HM_HASH + RS_METHOD, 0x41, sizeof(void*));
    EXPECT_EQ(qelStsContextMatchErr, qelsHMACUnpack_rmf(bad, (_cpHMACCtx_rmf*)(b.b + 2)));
    ASSERT_EQ(qelStsNoErr, qelsHMACUnpack_rmf(img, (_cpHMACCtx_rmf*)(b.b + 2)));
    uint8_t again[520];
    qelsHMACPack_rmf((_cpHMACCtx_rmf*)(b.b + 2), again, 520);
    EXPECT_EQ(0, memcmp(img, again, (size_t)byRec - 3));
}

TEST(PurgeBlock, WipesExactlyTheLength)
{
    uint8_t buf[16];
    for (int len : {0, 1, 3, 4, 7, 8}) {
        memset(buf, 0xFF, sizeof(buf));
        PurgeBlock(buf + 1, len);
        EXPECT_EQ(0xFF, buf[0]);
        for (int i = 0; i < len; i++)
            EXPECT_EQ(0, buf[1 + i]) << len;
        EXPECT_EQ(0xFF, buf[1 + len]) << len;
    }
}
