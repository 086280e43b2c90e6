/* CCM for AES and SMS4: published examples, the NIST CCM files, the streaming interface, the
 * argument checks and the state rules. */
#include <cstring>
#include "fixture.h"

using namespace smstest;

namespace {

/* One CCM context of either family, `misalign` bytes into its buffer. */
struct Ccm {
    // Selects the family for each wrapper below. Both casts work on the same untyped pointer, so
    // nothing but this flag ties the record behind ctx to the functions called on it.
    bool aes;
    // Owns the memory that ctx points into. Copying a Ccm copies the bytes but leaves the copy's
    // ctx on the original's buffer, so a copy needs its ctx set again before use.
    std::vector<uint8_t> buffer;
    void* ctx = nullptr;

    Ccm(bool isAes, const Bytes& key, size_t misalign = 1) : aes(isAes)
    {
        // The non-zero fill means Init cannot lean on memory that happens to be zero. size() reads
        // aes, which the initialiser list has already set, and ctx is taken only afterwards
        // because assign may allocate.
        buffer.assign((size_t)size() + misalign, 0xA5);
        ctx = buffer.data() + misalign;
        EXPECT_EQ(qelStsNoErr, init(key.data(), (int)key.size(), size()));
    }
    int size() const
    {
        int n = 0;
        EXPECT_EQ(qelStsNoErr, aes ? qelsAES_CCMGetSize(&n) : qelsSMS4_CCMGetSize(&n));
        return n;
    }
    QelsAES_CCMState* a() const { return (QelsAES_CCMState*)ctx; }
    QelsSMS4_CCMState* s() const { return (QelsSMS4_CCMState*)ctx; }
    // bufSize is passed through rather than taken from size(), so a test can claim a buffer that
    // is one byte too small.
    QelStatusCode init(const uint8_t* key, int keyLen, int bufSize) const
    {
        return aes ? qelsAES_CCMInit(key, keyLen, a(), bufSize) : qelsSMS4_CCMInit(key, keyLen, s(), bufSize);
    }
    QelStatusCode messageLen(uint64_t n) const { return aes ? qelsAES_CCMMessageLen(n, a()) : qelsSMS4_CCMMessageLen(n, s()); }
    QelStatusCode tagLen(int n) const { return aes ? qelsAES_CCMTagLen(n, a()) : qelsSMS4_CCMTagLen(n, s()); }
    QelStatusCode start(const uint8_t* nonce, int nonceLen, const uint8_t* ad, int adLen) const
    {
        return aes ? qelsAES_CCMStart(nonce, nonceLen, ad, adLen, a()) : qelsSMS4_CCMStart(nonce, nonceLen, ad, adLen, s());
    }
    QelStatusCode start(const Bytes& nonce, const Bytes& ad) const
    {
        return start(nonce.data(), (int)nonce.size(), ad.data(), (int)ad.size());
    }
    QelStatusCode encrypt(const uint8_t* src, uint8_t* dst, int len) const
    {
        return aes ? qelsAES_CCMEncrypt(src, dst, len, a()) : qelsSMS4_CCMEncrypt(src, dst, len, s());
    }
    QelStatusCode decrypt(const uint8_t* src, uint8_t* dst, int len) const
    {
        return aes ? qelsAES_CCMDecrypt(src, dst, len, a()) : qelsSMS4_CCMDecrypt(src, dst, len, s());
    }
    QelStatusCode getTag(uint8_t* tag, int len) const
    {
        return aes ? qelsAES_CCMGetTag(tag, len, a()) : qelsSMS4_CCMGetTag(tag, len, s());
    }
    // Taking a tag does not end the message, so this may be called in mid-stream or several times
    // in a row.
    Bytes tag(int len) const
    {
        Bytes t((size_t)len);
        EXPECT_EQ(qelStsNoErr, getTag(t.data(), len));
        return t;
    }
    /* Lengths, Start, then the text in pieces of the given sizes (the rest in one piece). */
    Bytes run(bool decrypting, const Bytes& nonce, const Bytes& ad, const Bytes& text, int tagLength,
              std::vector<int> pieces = {}) const
    {
        // Start needs both lengths, and setting either one again calls for a new Start. Going
        // through all three steps here lets one context serve many runs, in both directions,
        // without another Init.
        EXPECT_EQ(qelStsNoErr, messageLen(text.size()));
        EXPECT_EQ(qelStsNoErr, tagLen(tagLength));
        EXPECT_EQ(qelStsNoErr, start(nonce, ad));
        // The text is worked on in place: each piece has the same source and destination inside
        // this copy.
        Bytes out = text;
        size_t done = 0;
        // The full size serves as a last piece that the min below cuts to what is left. With 45
        // bytes and pieces 5, 20, 7 the calls take 5, 20, 7 and 13 bytes. A text that runs out
        // early gives calls of length 0, which must also succeed.
        pieces.push_back((int)text.size());
        for (int piece : pieces) {
            const int n = (int)std::min(text.size() - done, (size_t)piece);
            EXPECT_EQ(qelStsNoErr, decrypting ? decrypt(out.data() + done, out.data() + done, n)
                                              : encrypt(out.data() + done, out.data() + done, n));
            done += (size_t)n;
        }
        return out;
    }
};

/* CCM built from single encrypted blocks (ECB), the reference for the cases no document lists. */
Bytes referenceCcm(bool aes, const Bytes& key, const Bytes& nonce, const Bytes& ad, const Bytes& p, int t)
{
    // Just one of the two keys is built, and the lambda below picks the cipher by the same flag.
    // Both pointers are deleted at the end, where deleting the null one does nothing.
    AesKey* ak = aes ? new AesKey(key) : nullptr;
    Sms4Key* sk = aes ? nullptr : new Sms4Key(key);
    auto e = [&](const Bytes& in) {
        Bytes out(16);
        EXPECT_EQ(qelStsNoErr, aes ? qelsAESEncryptECB(in.data(), out.data(), 16, ak->ctx)
                                   : qelsSMS4EncryptECB(in.data(), out.data(), 16, sk->ctx));
        return out;
    };
    // The nonce and the length field share 15 bytes of the first block, so a 13-byte nonce leaves
    // 2 bytes for the length and a 7-byte one leaves 8.
    const int q = 15 - (int)nonce.size();
    Bytes b(16, 0);
    // The flags byte packs three values: 64 when there is AAD, the tag length as (t - 2) / 2 from
    // bit 3 up, and q - 1 in the low bits. With AAD, t = 16 and a 13-byte nonce it is 64 + 56 + 1
    // = 121.
    b[0] = (uint8_t)((ad.empty() ? 0 : 64) + 8 * ((t - 2) / 2) + q - 1);
    std::copy(nonce.begin(), nonce.end(), b.begin() + 1);
    // The payload length goes big-endian into the last q bytes. With q at most 8 the shift stays
    // at or below 56, within the 64-bit value.
    for (int i = 0; i < q; i++)
        b[15 - i] = (uint8_t)((uint64_t)p.size() >> (8 * i));
    Bytes x = e(b), stream;
    // With no AAD there is neither a length prefix nor a padding block, and the MAC goes straight
    // from the first block to the payload.
    if (!ad.empty()) {
        const size_t a = ad.size();
        // The length prefix counts towards the padding. 65279 is written as FE FF, while 65280
        // takes the long form FF FE 00 00 FF 00.
        stream = a < 0xFF00 ? Bytes{(uint8_t)(a >> 8), (uint8_t)a}
                            : Bytes{0xFF, 0xFE, (uint8_t)(a >> 24), (uint8_t)(a >> 16), (uint8_t)(a >> 8), (uint8_t)a};
        stream.insert(stream.end(), ad.begin(), ad.end());
        // Zero padding makes the payload start on a block boundary: 14 bytes of AAD plus the
        // 2-byte prefix fill one block exactly, and 15 bytes need a second.
        stream.resize((stream.size() + 15) / 16 * 16, 0);
    }
    Bytes padded = p;
    // The padding goes into a copy because the encryption loop below still needs the true payload
    // size.
    padded.resize((p.size() + 15) / 16 * 16, 0);
    stream.insert(stream.end(), padded.begin(), padded.end());
    // CBC-MAC: each block is XORed into the running value, which is then encrypted. x already
    // holds the encrypted first block, so nonce, lengths and flags all affect the tag.
    for (size_t i = 0; i < stream.size(); i += 16) {
        for (int j = 0; j < 16; j++)
            x[j] ^= stream[i + j];
        x = e(x);
    }
    Bytes ctr(16, 0), out;
    // Counter blocks carry q - 1 alone in their flags byte, without the tag and AAD bits of the
    // first MAC block.
    ctr[0] = (uint8_t)(q - 1);
    std::copy(nonce.begin(), nonce.end(), ctr.begin() + 1);
    // Counter value 0 is kept for masking the tag and must be encrypted before the loop overwrites
    // the counter bytes.
    const Bytes s0 = e(ctr);
    for (size_t i = 0; i < p.size(); i += 16) {
        // Payload counters start at 1 because 0 belongs to the tag. A 45-byte payload uses
        // counters 1, 2 and 3, and only 13 bytes of the third keystream block.
        const uint64_t block = i / 16 + 1;
        for (int j = 0; j < q; j++)
            ctr[15 - j] = (uint8_t)(block >> (8 * j));
        const Bytes k = e(ctr);
        for (size_t j = 0; j < 16 && i + j < p.size(); j++)
            out.push_back(p[i + j] ^ k[j]);
    }
    // The tag is the first t bytes of the masked MAC. It follows the ciphertext directly, the
    // layout expectCcm takes as want.
    for (int j = 0; j < t; j++)
        out.push_back(x[j] ^ s0[j]);
    delete ak;
    delete sk;
    return out;
}

/* Encrypts (whole, and in uneven pieces) and decrypts, and compares text and tag with want. */
void expectCcm(const std::string& where, bool aes, const Bytes& key, const Bytes& nonce, const Bytes& ad,
               const Bytes& plain, int t, const Bytes& want)
{
    Ccm c(aes, key, 2);
    // The splits end inside blocks as well as on their edges: 5, 20, 7 stops at offsets 5, 25 and
    // 32, and 15, 1, 16 stops at 15, 16 and 32. The result must not depend on them.
    for (const std::vector<int>& pieces : {std::vector<int>{}, std::vector<int>{5, 20, 7}, std::vector<int>{15, 1, 16}}) {
        Bytes out = c.run(false, nonce, ad, plain, t, pieces);
        const Bytes tag = c.tag(t);
        out.insert(out.end(), tag.begin(), tag.end());
        EXPECT_EQ(toHex(want), toHex(out)) << where;
    }
    // want ends with the t tag bytes, so what precedes them is the ciphertext to decrypt.
    const Bytes cipher(want.begin(), want.end() - t);
    const Bytes back = c.run(true, nonce, ad, cipher, t, {3, 17});
    EXPECT_EQ(toHex(plain), toHex(back)) << where << " decrypt";
    // Decryption returns the text without being given a tag; the caller has to fetch the computed
    // one and compare it, as done here.
    EXPECT_EQ(toHex(want.data() + cipher.size(), (size_t)t), toHex(c.tag(t))) << where << " decrypt tag";
}

}  // namespace

TEST(Ccm, PublishedExamples)
{
    for (const auto& r : published("CCM")) {
        Bytes ad = r.bytes("Adata"), repeated;
        // A long AAD is stored as a short pattern with a repeat count. A record without the count
        // uses its pattern once.
        for (long long i = 0; i < (r.has("AdataRepeat") ? r.number("AdataRepeat") : 1); i++)
            repeated.insert(repeated.end(), ad.begin(), ad.end());
        expectCcm(r.where(), r.text("Cipher") == "AES", r.bytes("Key"), r.bytes("Nonce"), repeated, r.bytes("Payload"),
                  (int)r.number("Tlen"), r.bytes("CT"));
    }
}

/* The CAVS CCM files: the generation-encryption ones (VADT, VNT, VPT, VTT) and the
 * decryption-verification one (DVPT), whose Fail records must give another tag. Each file
 * states the lengths in its header, its sections or its records; the key and nonce carry over
 * from the record that sets them. An empty payload cannot be announced (MessageLen refuses 0),
 * so those records are left out. */
TEST(Ccm, NistFiles)
{
    int checked = 0, skipped = 0;
    for (const char* kind : {"VADT", "VNT", "VPT", "VTT", "DVPT"}) {
        for (const char* bits : {"128", "192", "256"}) {
            const std::string file = std::string("ciphers/AES/CCM/") + kind + bits + ".rsp";
            const auto records = qeltest::readVectorFile(file);
            // A file that yields no records stops the test, since the loop below would otherwise
            // pass without checking anything.
            ASSERT_FALSE(records.empty()) << file;
            // Holds the latest value of each setting for one file. It starts empty for the next
            // file, so no length or key leaks across.
            std::map<std::string, std::string> carried;
            std::string section;
            for (const auto& r : records) {
                // Splits the section title at commas and then at the equals sign, so " Plen = 0"
                // is stored as "Plen" with "0". An item without an equals sign is passed over.
                if (r.section != section) {
                    section = r.section; /* "Alen = 0, Plen = 0, Nlen = 7, Tlen = 4" */
                    size_t at = 0;
                    while (at < section.size()) {
                        size_t comma = section.find(',', at);
                        if (comma == std::string::npos)
                            comma = section.size();
                        const std::string item = section.substr(at, comma - at);
                        const size_t eq = item.find('=');
                        // Also copes with a blank string: the first erase empties it, and npos + 1
                        // wraps to 0 in the second.
                        auto trim = [](std::string x) {
                            x.erase(0, x.find_first_not_of(' '));
                            x.erase(x.find_last_not_of(' ') + 1);
                            return x;
                        };
                        if (eq != std::string::npos)
                            carried[trim(item.substr(0, eq))] = trim(item.substr(eq + 1));
                        at = comma + 1;
                    }
                }
                // A record without a Count holds settings, not a test case, so its fields are
                // stored for the records that follow.
                if (!r.has("Count")) {
                    for (const auto& f : r.fields)
                        carried[f.first] = f.second;
                    continue;
                }
                // The record's own value wins over the carried one. If neither exists, at() throws
                // instead of letting an empty key or nonce through.
                auto field = [&](const std::string& k) { return r.has(k) ? r.text(k) : carried.at(k); };
                const int alen = std::stoi(carried.at("Alen")), plen = std::stoi(carried.at("Plen"));
                const int tlen = std::stoi(carried.at("Tlen"));
                if (plen == 0) {
                    skipped++;
                    continue;
                }
                const Bytes key = fromHex(field("Key")), nonce = fromHex(field("Nonce"));
                // Alen decides, not the Adata field: at length 0 the AAD is empty whatever the
                // record holds there.
                const Bytes ad = alen ? r.bytes("Adata") : Bytes(), ct = r.bytes("CT");
                // CT is the ciphertext with the tag appended, so the first plen bytes are the body
                // and the rest must be exactly Tlen long.
                const Bytes body(ct.begin(), ct.begin() + plen), tag(ct.begin() + plen, ct.end());
                ASSERT_EQ((size_t)tlen, tag.size()) << r.where();
                Ccm c(true, key, 3);
                const Bytes plain = c.run(true, nonce, ad, body, tlen);
                const bool pass = toHex(c.tag(tlen)) == toHex(tag);
                // For a record marked Fail the tags must differ, and its payload is not looked at.
                if (r.has("Result")) {
                    EXPECT_EQ(r.text("Result") == "Pass", pass) << r.where();
                    if (r.text("Result") == "Pass") {
                        EXPECT_EQ(r.text("Payload"), toHex(plain)) << r.where();
                    }
                } else {
                    // Records without a Result are decrypted too, and the recovered text is then
                    // encrypted again on the same context to reach the original ciphertext.
                    EXPECT_TRUE(pass) << r.where();
                    EXPECT_EQ(r.text("Payload"), toHex(plain)) << r.where();
                    Bytes again = c.run(false, nonce, ad, plain, tlen);
                    EXPECT_EQ(toHex(body), toHex(again)) << r.where();
                }
                checked++;
            }
        }
    }
    // Guards against a parsing slip that would quietly drop most records.
    EXPECT_GT(checked, 1000);
    EXPECT_LT(skipped, checked);
}

/* Both families against the block-by-block reference: every nonce length, the two AAD length
 * encodings around 0xFF00, an empty AAD, and text in pieces. */
TEST(Ccm, AgainstReference)
{
    for (bool aes : {true, false}) {
        const Bytes key = pattern(16, aes ? 1 : 2);
        for (int nonceLen = 7; nonceLen <= 13; nonceLen++) {
            const Bytes nonce = pattern((size_t)nonceLen, (unsigned)nonceLen), plain = pattern(45, 7);
            const Bytes ad = pattern((size_t)(nonceLen * 3), 9);
            // The tag length grows with the nonce, from 4 at 7 bytes to 16 at 13 bytes, so one
            // loop covers each even tag length in that range.
            expectCcm("nonce " + std::to_string(nonceLen), aes, key, nonce, ad, plain, 4 + 2 * (nonceLen - 7),
                      referenceCcm(aes, key, nonce, ad, plain, 4 + 2 * (nonceLen - 7)));
        }
        // After the 2-byte prefix, 14 bytes end exactly on a block and 15 spill over; 65279 and
        // 65280 lie on either side of the change of encoding.
        for (int adLen : {0, 1, 14, 15, 65279, 65280}) {
            const Bytes nonce = pattern(12, 3), ad = pattern((size_t)adLen, 4), plain = pattern(33, 5);
            expectCcm("AAD " + std::to_string(adLen), aes, key, nonce, ad, plain, 16,
                      referenceCcm(aes, key, nonce, ad, plain, 16));
        }
    }
}

/* Text over the announced length is refused whole; GetTag takes any length up to the set one,
 * any number of times, also between pieces, without changing what follows. */
TEST(Ccm, StreamingRules)
{
    for (bool aes : {true, false}) {
        Ccm c(aes, pattern(16, 1));
        const Bytes nonce = pattern(13, 2), plain = pattern(10, 3);
        ASSERT_EQ(qelStsNoErr, c.messageLen(10));
        ASSERT_EQ(qelStsNoErr, c.tagLen(8));
        ASSERT_EQ(qelStsNoErr, c.start(nonce, Bytes()));
        Bytes out(10, 0);
        ASSERT_EQ(qelStsNoErr, c.encrypt(plain.data(), out.data(), 6));
        const Bytes mid = c.tag(8);
        EXPECT_EQ(toHex(mid), toHex(c.tag(8)));
        // Snapshots the whole buffer, context included, so that any state touched by the refused
        // call shows up.
        const std::vector<uint8_t> before = c.buffer;
        // 6 bytes are done and 5 more would make 11 of the announced 10. The call is refused
        // without processing the 4 that would still fit, which are then accepted below.
        EXPECT_EQ(qelStsLengthErr, c.encrypt(plain.data() + 6, out.data() + 6, 5));
        EXPECT_EQ(before, c.buffer) << "a refused call changes nothing";
        EXPECT_EQ(Bytes(4, 0), Bytes(out.begin() + 6, out.end()));
        ASSERT_EQ(qelStsNoErr, c.encrypt(plain.data() + 6, out.data() + 6, 4));
        ASSERT_EQ(qelStsNoErr, c.encrypt(plain.data(), out.data(), 0));
        const Bytes tag = c.tag(8);
        const Bytes want = referenceCcm(aes, pattern(16, 1), nonce, Bytes(), plain, 8);
        EXPECT_EQ(toHex(want), toHex(out) + toHex(tag));
        // A shorter request returns the front of the 8-byte tag. It is not the tag that a set
        // length of 4 would give, because the set length is part of the first MAC block.
        EXPECT_EQ(toHex(want.data() + 10, 4), toHex(c.tag(4)));
        uint8_t t[16];
        EXPECT_EQ(qelStsLengthErr, c.getTag(t, 10));
        EXPECT_EQ(qelStsLengthErr, c.getTag(t, 0));
        EXPECT_EQ(qelStsLengthErr, c.getTag(t, -1));
    }
}

TEST(Ccm, ArgumentChecks)
{
    for (bool aes : {true, false}) {
        Ccm c(aes, pattern(16, 1), 3);
        const int size = c.size();
        // SMS4 has one expected size. For AES the number is pinned only where pointers are 4
        // bytes; elsewhere the value is compared with itself.
        EXPECT_EQ(aes ? (sizeof(void*) == 4 ? 679 : size) : 375, size);
        const Bytes nonce = pattern(13, 1), ad = pattern(4, 2);
        uint8_t buf[32] = {0};
        EXPECT_EQ(qelStsNullPtrErr, aes ? qelsAES_CCMGetSize(nullptr) : qelsSMS4_CCMGetSize(nullptr));
        // The error comes from the null context: a null key alone is accepted, as the successful
        // Init below shows.
        EXPECT_EQ(qelStsNullPtrErr, aes ? qelsAES_CCMInit(nullptr, 16, nullptr, size) : qelsSMS4_CCMInit(nullptr, 16, nullptr, size));
        EXPECT_EQ(qelStsMemAllocErr, c.init(nullptr, 16, size - 1));
        // AES refuses a 20-byte key. For SMS4 15 bytes are too few, yet 17 are accepted in the
        // next call.
        EXPECT_EQ(qelStsLengthErr, c.init(nullptr, aes ? 20 : 15, size));
        EXPECT_EQ(qelStsNoErr, c.init(nullptr, aes ? 32 : 17, size));

        EXPECT_EQ(qelStsLengthErr, c.messageLen(0));
        // This length stays set for the rest of the test, which is why 33 bytes are refused
        // further down.
        EXPECT_EQ(qelStsNoErr, c.messageLen(32));
        for (int t : {5, 2, 18, -4, 0})
            EXPECT_EQ(qelStsLengthErr, c.tagLen(t)) << t;
        // The order matters: 4 comes last and remains the set tag length, so the later request for
        // 5 bytes is too long.
        for (int t : {16, 4})
            EXPECT_EQ(qelStsNoErr, c.tagLen(t)) << t;
        EXPECT_EQ(qelStsNullPtrErr, c.start(nullptr, 13, ad.data(), 4));
        EXPECT_EQ(qelStsLengthErr, c.start(nonce.data(), 6, ad.data(), 4));
        EXPECT_EQ(qelStsLengthErr, c.start(nonce.data(), 14, ad.data(), 4));
        EXPECT_EQ(qelStsLengthErr, c.start(nonce.data(), 13, ad.data(), -1));
        EXPECT_EQ(qelStsNullPtrErr, c.start(nonce.data(), 13, nullptr, 4));
        // Null AAD is fine when its length is 0, in contrast to the call before it.
        EXPECT_EQ(qelStsNoErr, c.start(nonce.data(), 13, nullptr, 0));
        // Leaves the context started, so the checks that follow meet argument errors and not the
        // missing-Start error.
        EXPECT_EQ(qelStsNoErr, c.start(nonce.data(), 7, ad.data(), 4));
        EXPECT_EQ(qelStsNullPtrErr, c.encrypt(nullptr, buf, 4));
        EXPECT_EQ(qelStsNullPtrErr, c.decrypt(buf, nullptr, 4));
        EXPECT_EQ(qelStsLengthErr, c.encrypt(buf, buf, -1));
        EXPECT_EQ(qelStsLengthErr, c.decrypt(buf, buf, 33));
        EXPECT_EQ(qelStsNullPtrErr, c.getTag(nullptr, 4));
        EXPECT_EQ(qelStsLengthErr, c.getTag(buf, 5));

        /* null context, and each family's answer to the other's record and to a bare key context */
        Ccm other(!aes, pattern(16, 1));
        Ccm* wrongs[] = {nullptr, &other};
        for (Ccm* w : wrongs) {
            // The copy is wanted only for its family flag; ctx is replaced at once, so the calls
            // reach either no record or the other family's.
            Ccm probe = c;
            probe.ctx = w ? w->ctx : nullptr;
            const QelStatusCode want = w ? qelStsContextMatchErr : qelStsNullPtrErr;
            EXPECT_EQ(want, probe.messageLen(16));
            EXPECT_EQ(want, probe.tagLen(8));
            EXPECT_EQ(want, probe.start(nonce, ad));
            EXPECT_EQ(want, probe.encrypt(buf, buf, 4));
            EXPECT_EQ(want, probe.decrypt(buf, buf, 4));
            EXPECT_EQ(want, probe.getTag(buf, 4));
        }
    }
}

/* Init clears the record: nothing runs before both lengths are set and Start has run after the
 * last change of either; a message length must fit the nonce's length field. */
TEST(Ccm, StateRules)
{
    for (bool aes : {true, false}) {
        Ccm c(aes, pattern(16, 1), 1);
        const Bytes nonce = pattern(13, 1);
        uint8_t buf[16] = {0};
        // The arguments are valid, so the state of the context is the only reason left to refuse
        // these calls.
        auto refusedBeforeStart = [&](const char* when) {
            EXPECT_EQ(qelStsIncompleteContextErr, c.encrypt(buf, buf, 4)) << when;
            EXPECT_EQ(qelStsIncompleteContextErr, c.decrypt(buf, buf, 4)) << when;
            EXPECT_EQ(qelStsIncompleteContextErr, c.getTag(buf, 4)) << when;
        };
        refusedBeforeStart("after Init");
        EXPECT_EQ(qelStsIncompleteContextErr, c.start(nonce, Bytes()));
        ASSERT_EQ(qelStsNoErr, c.messageLen(65536));
        EXPECT_EQ(qelStsIncompleteContextErr, c.start(nonce, Bytes()));
        ASSERT_EQ(qelStsNoErr, c.tagLen(16));
        refusedBeforeStart("before Start");
        /* a 13-byte nonce leaves 2 bytes for the length: 65536 does not fit, 65535 does */
        EXPECT_EQ(qelStsLengthErr, c.start(nonce, Bytes()));
        // One nonce byte less gives the length field 3 bytes, and the same 65536 now fits.
        EXPECT_EQ(qelStsNoErr, c.start(nonce.data(), 12, nullptr, 0));
        ASSERT_EQ(qelStsNoErr, c.messageLen(65535));
        refusedBeforeStart("after MessageLen");
        ASSERT_EQ(qelStsNoErr, c.start(nonce, Bytes()));
        EXPECT_EQ(qelStsNoErr, c.encrypt(buf, buf, 4));
        ASSERT_EQ(qelStsNoErr, c.tagLen(8));
        refusedBeforeStart("after TagLen");
        ASSERT_EQ(qelStsNoErr, c.start(nonce, Bytes()));
        // A tag can be taken straight after Start, with none of the 65535 announced bytes
        // supplied.
        EXPECT_EQ(qelStsNoErr, c.getTag(buf, 8));

        /* a failed Init writes nothing */
        Ccm fresh(aes, pattern(16, 2));
        std::vector<uint8_t> blank(fresh.buffer.size(), 0x5A);
        fresh.buffer = blank;
        // Points ctx at the same one-byte offset the constructor used, now over the blank pattern.
        fresh.ctx = fresh.buffer.data() + 1;
        // 8 is an invalid key length for both families while the buffer size is right, so the
        // refusal is due to the key length alone.
        EXPECT_EQ(qelStsLengthErr, fresh.init(nullptr, 8, fresh.size()));
        EXPECT_EQ(blank, fresh.buffer);
    }
}
