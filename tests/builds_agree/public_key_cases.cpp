/* RSA key generation, validation, encryption schemes and signatures; DL domain parameters, keys,
 * Diffie-Hellman and DSA.
 *
 * Keys are small (RSA moduli of 512 to 1024 bits, DL primes of 512 bits) so that the cases stay
 * quick under an emulator. Each scheme call draws its hash (by id or by method record), message,
 * label, seed or salt; next to the main road every scheme meets a defect of its own (a spoilt
 * padding, a changed signature, a message too long) and the argument checks. */
#include <algorithm>
#include "numbers.h"

using namespace diff;

namespace {

using Sts = QelStatusCode;

/* ---- RSA ---- */

struct RsaHash {
    const char* name;
    QelHashAlgorithm id;
    // A function of the build instead of a stored pointer, because the method record has to come
    // from the build under test.
    const _cpHashMethodRecord* (*method)(const Build&);
    int digest;
    int prefix;  // DigestInfo prefix bytes of a v1.5 signature; 0: none (refused)
};
#define QEL_RSA_HASH(ALG, ID, DIGEST, PREFIX) \
    {#ALG, ID, [](const Build& b) { return QEL(b, qelsHashMethod_##ALG)(); }, DIGEST, PREFIX}
// The ids run from 1 to 9 without a gap, so the argument checks below can use 0 and 10 as ids just
// outside. The first row must stay SHA1, since kFitsAll refers to it by position.
const std::vector<RsaHash> kRsaHashes = {
    QEL_RSA_HASH(SHA1, 1, 20, 15),       QEL_RSA_HASH(SHA256, 2, 32, 19), QEL_RSA_HASH(SHA224, 3, 28, 19),
    QEL_RSA_HASH(SHA512, 4, 64, 19),     QEL_RSA_HASH(SHA384, 5, 48, 19), QEL_RSA_HASH(MD5, 6, 16, 18),
    QEL_RSA_HASH(SM3, 7, 32, 0),         QEL_RSA_HASH(SHA512_224, 8, 28, 19),
    QEL_RSA_HASH(SHA512_256, 9, 32, 19),
};

/* A hash as one call names it: by id or by record. */
struct HashName {
    // Points at a row of kRsaHashes, which lives as long as the program. Two names of the same
    // hash therefore have equal pointers, whether by id or by record.
    const RsaHash* h;
    bool byRecord;
    // Null for a hash named by id; the call helpers look at byRecord before they use it.
    const _cpHashMethodRecord* rec;
    std::string label() const { return fmt("%s %s", h->name, byRecord ? "record" : "id"); }
};
// The record is fetched from build b, so the result belongs to calls into that same build.
HashName hashName(const Build& b, const RsaHash& h, bool byRecord)
{
    return {&h, byRecord, byRecord ? h.method(b) : nullptr};
}
HashName drawHash(const Build& b, Rng& rng)
{
    const RsaHash& h = rng.pick(kRsaHashes);
    return hashName(b, h, rng.coin());
}
/* SHA-1 fits every scheme with every key drawn (OAEP's 42 bytes of overhead, v1.5's 46 of a
 * signature). */
const RsaHash& kFitsAll = kRsaHashes[0];

/* A key of 512 to 1024 bits, its factors often of different sizes; name says which. */
RsaKey drawRsaKey(const Build& b, Transcript& t, Rng& rng, std::string& name)
{
    // Q is never drawn longer than P, as makeRsaKey requires. The prefix is set before the key is
    // made, so the steps of its construction are listed under the key's sizes too.
    const int pBits = rng.range(256, 512), qBits = rng.range(256, pBits);
    name = fmt("RSA %d+%d", pBits, qBits);
    t.where = name + ": ";
    return makeRsaKey(b, t, rng, pBits, qBits);
}

/* Bytes of N. */
int modulusBytes(const Build& b, Transcript& t, RsaKey& k)
{
    // The length is read from N itself and not taken as pBits + qBits, because a product may be
    // one bit shorter than that sum. For 257 + 256 bits N has 513 or 512 bits, which is 65 or 64
    // bytes, and the encodings must use the true figure.
    QelsBigNumSGN sgn = qelBigNumPositive;
    int bits = 0;
    uint32_t* words = nullptr;
    t.ok("Ref_BN", QEL(b, qelsRef_BN)(&sgn, &bits, &words, k.n().p()));
    return (bits + 7) / 8;
}

/* The raw RSA operations on k-byte strings, for crafting encodings; false when x is not below N. */
bool rawRsa(const Build& b, Transcript& t, Rng& rng, RsaKey& k, int kb, const Bytes& x, Bytes& y, bool pub)
{
    // The string becomes a number, goes through the public or the type 2 private operation, and
    // comes back as a string of kb bytes. With the private direction a test can open a ciphertext
    // to its padded block, change the block, and close it again with the public one.
    Num in = newNum(b, t, k.words, rng), out = newNum(b, t, k.words, rng);
    t.ok("SetOctString", QEL(b, qelsSetOctString_BN)(x.data(), (int)x.size(), in.p()));
    const Sts st = pub ? t.sts("raw Encrypt", QEL(b, qelsRSA_Encrypt)(in.p(), out.p(), k.pubKey(), k.bufPub.data()))
                       : t.sts("raw Decrypt", QEL(b, qelsRSA_Decrypt)(in.p(), out.p(), k.prvKey(2), k.buffer(2).data()));
    // After a refused operation y is kb zero bytes, so a caller has to look at the returned flag
    // before using it.
    y.assign((size_t)kb, 0);
    if (st == qelStsNoErr)
        t.ok("GetOctString", QEL(b, qelsGetOctString_BN)(y.data(), kb, out.p()));
    return st == qelStsNoErr;
}

// The length is passed apart from the vector, so that a length of -1 or one above the limit can be
// given on purpose. ct needs at least the bytes of N, and seed as many bytes as the digest of h.
Sts encryptOaep(const Build& b, const HashName& h, const Bytes& m, int len, const uint8_t* label, int labLen,
                const Bytes& seed, Bytes& ct, RsaKey& k)
{
    return h.byRecord ? QEL(b, qelsRSAEncrypt_OAEP_rmf)(m.data(), len, label, labLen, seed.data(), ct.data(),
                                                        k.pubKey(), h.rec, k.bufPub.data())
                      : QEL(b, qelsRSAEncrypt_OAEP)(m.data(), len, label, labLen, seed.data(), ct.data(), k.pubKey(),
                                                    h.h->id, k.bufPub.data());
}

// The scratch buffer is chosen by the same type as the key, since each private form has its own
// size. len is an output; the room of out is not told to the callee, so the caller provides the
// bytes of N.
Sts decryptOaep(const Build& b, const HashName& h, const Bytes& ct, const uint8_t* label, int labLen, Bytes& out,
                int* len, RsaKey& k, int type)
{
    return h.byRecord ? QEL(b, qelsRSADecrypt_OAEP_rmf)(ct.data(), label, labLen, out.data(), len, k.prvKey(type),
                                                        h.rec, k.buffer(type).data())
                      : QEL(b, qelsRSADecrypt_OAEP)(ct.data(), label, labLen, out.data(), len, k.prvKey(type),
                                                    h.h->id, k.buffer(type).data());
}

/* Decrypts with both key forms; the message and its length go to the transcript. */
template <class Decrypt>
void decryptBoth(Transcript& t, int kb, const std::string& what, const Bytes* expected, Decrypt dec)
{
    // dec is called with the output, the length and the key type. With an expected message the
    // call must succeed and give it back; with null the outcome is just recorded, because spoilt
    // input may be refused or may decrypt to something else.
    for (int type : {1, 2}) {
        // One byte more than N is long, filled with a pattern and recorded whole, so a refused
        // call that has written part of a message, or a write past the end, shows in the
        // transcript.
        Bytes out((size_t)kb + 1, 0x5A);
        int len = -1;
        const Sts st = dec(out, &len, type);
        if (expected)
            t.ok(fmt("%s type %d", what.c_str(), type), st);
        else
            t.sts(fmt("%s type %d", what.c_str(), type), st);
        t.val("length", len);
        t.out("message", out);
        if (expected)
            t.expect(len == (int)expected->size() && std::equal(expected->begin(), expected->end(), out.begin()),
                     what + ": decryption gives the message back");
    }
}

}  // namespace

DIFF_CASE(RsaEncryptionSchemes)
{
    for (int i = 0; i < 2; i++) {
        std::string name;
        RsaKey k = drawRsaKey(b, t, rng, name);
        const int kb = modulusBytes(b, t, k);
        /* six drawn calls, then a message of 10 bytes in each form: v1.5, OAEP by id, by record */
        for (int m = 0; m < 9; m++) {
            const bool drawn = m < 6;
            const bool oaep = drawn ? rng.coin(60) : m > 6;
            const HashName h = drawn ? drawHash(b, rng) : hashName(b, kFitsAll, m == 8);
            t.where = name + fmt(" %s #%d %s: ", oaep ? "OAEP" : "v1.5", m, h.label().c_str());
            // OAEP loses two digests and 2 bytes, v1.5 loses 11. With 64 bytes of N, SHA1 leaves
            // 22 for OAEP and v1.5 leaves 53, while SHA256 gives 64 - 64 - 2 = -2: no message fits
            // then, not even an empty one.
            const int maxLen = oaep ? kb - 2 * h.h->digest - 2 : kb - 11;
            // A negative maxLen is raised to 0 for the draw; the length of 0 is then still above
            // maxLen, so fits turns false. The rare branch takes one byte too many or a negative
            // length.
            const int len = !drawn            ? 10
                            : rng.coin(85)    ? rng.range(0, std::max(maxLen, 0))
                                              : rng.pick(std::vector<int>{maxLen + 1, -1});
            Bytes msg = rng.bytes((size_t)std::max(len, 0));
            msg.reserve(1);  // an empty message still has an address
            Bytes label = rng.bytes((size_t)(rng.coin(40) ? 0 : rng.range(1, 40)));
            label.reserve(1);
            // An empty label is passed both ways, as null and as a valid pointer with length 0.
            const uint8_t* lab = label.empty() && rng.coin() ? nullptr : label.data();
            const int labLen = (int)label.size();
            const Bytes seed = rng.bytes((size_t)h.h->digest);
            const Bytes ps = [&] {
                // A v1.5 block is 00 02, padding, 00 and the message, so the padding takes kb -
                // len - 3 bytes: 51 for a message of 10 in a block of 64. A zero inside it would
                // end the padding early, so zero bytes are turned into 1.
                Bytes p = rng.bytes((size_t)std::max(kb - len - 3, 0));
                for (auto& x : p)
                    x |= x ? 0 : 1;
                return p;
            }();
            const bool usePs = rng.coin(70);
            Bytes ct((size_t)kb + 1, 0x5A);
            // Worked out from the lengths alone, before the call. A fitting message goes through
            // t.ok, the others through t.sts, so a refusal passes only where the scheme has no
            // room or the length is negative.
            const bool fits = len >= 0 && len <= maxLen;
            const std::string what = fmt("Encrypt len %d label %d", len, labLen);
            const Sts st =
                oaep ? encryptOaep(b, h, msg, len, lab, labLen, seed, ct, k)
                     : QEL(b, qelsRSAEncrypt_PKCSv15)(msg.data(), len, usePs ? ps.data() : nullptr, ct.data(), k.pubKey(),
                                                     k.bufPub.data());
            fits ? t.ok(what, st) : t.sts(what, st);
            t.out("ciphertext", ct);
            if (st != qelStsNoErr)
                continue;
            // The guard byte is cut off, because rawRsa converts the whole vector and one byte
            // more would make a different number.
            ct.resize((size_t)kb);
            // Binds a ciphertext and a label into the shape decryptBoth calls. It keeps the
            // address of the ciphertext and not a copy, so that vector must outlive the returned
            // function; here each one is used up within the same statement.
            auto dec = [&](const Bytes& c, const uint8_t* l, int ll) {
                return [&b, &h, &k, oaep, pc = &c, l, ll](Bytes& out, int* n, int type) {
                    return oaep ? decryptOaep(b, h, *pc, l, ll, out, n, k, type)
                                : QEL(b, qelsRSADecrypt_PKCSv15)(pc->data(), out.data(), n, k.prvKey(type),
                                                                 k.buffer(type).data());
                };
            };
            decryptBoth(t, kb, "Decrypt", &msg, dec(ct, lab, labLen));

            /* a spoilt encoding: one byte of EM changed, or (OAEP) another label */
            Bytes em, bad;
            // The value XORed in is never 0, so the byte really changes. A change in the first
            // byte can lift the block to N or above; rawRsa then returns false and the decryption
            // is left out. With v1.5 a change in the message part still leaves a well-formed
            // block, so nothing is demanded of the outcome.
            if (rawRsa(b, t, rng, k, kb, ct, em, false)) {
                const int at = rng.range(0, kb - 1);
                em[(size_t)at] ^= (uint8_t)rng.range(1, 255);
                if (rawRsa(b, t, rng, k, kb, em, bad, true))
                    decryptBoth(t, kb, fmt("Decrypt(EM byte %d changed)", at), nullptr, dec(bad, lab, labLen));
            }
            if (oaep) {
                // One byte more than the true label, so the two differ whatever was drawn.
                Bytes other = label;
                other.push_back((uint8_t)rng.next());
                decryptBoth(t, kb, "Decrypt(other label)", nullptr, dec(ct, other.data(), (int)other.size()));
            }
        }

        /* v1.5 blocks of every shape: 00 02, then padding of 0..20 non-zero bytes, a zero, the message */
        t.where = name + " v1.5 blocks: ";
        for (int j = 0; j < 4; j++) {
            // Zero bytes are first turned into 1, so from the third byte on the one zero is that
            // placed at zeroAt. A position of 10 means 8 bytes of padding, the least that v1.5
            // allows; 2 means none, and -1 leaves the block without a separator.
            Bytes block = rng.bytes((size_t)kb);
            for (auto& x : block)
                x |= x ? 0 : 1;
            // A first byte of 1 makes the block at least 2^(8 * (kb - 1)). That exceeds N when the
            // top byte of N is also 1 and the rest is smaller; the block is then dropped by
            // rawRsa.
            block[0] = rng.coin(80) ? 0 : 1;
            block[1] = rng.coin(80) ? 2 : (uint8_t)rng.range(0, 3);
            const int zeroAt = rng.coin(85) ? rng.range(2, 22) : -1;
            if (zeroAt >= 0)
                block[(size_t)zeroAt] = 0;
            Bytes ct;
            t.val("zero at", zeroAt);
            if (rawRsa(b, t, rng, k, kb, block, ct, true))
                decryptBoth(t, kb, "Decrypt block", nullptr, [&](Bytes& out, int* n, int type) {
                    return QEL(b, qelsRSADecrypt_PKCSv15)(ct.data(), out.data(), n, k.prvKey(type), k.buffer(type).data());
                });
        }

        /* a ciphertext of N itself; argument checks */
        t.where = name + ": ";
        // N written as a string of its own length is the smallest ciphertext out of range. Both
        // schemes get the same output buffer, which is recorded after the second call.
        Bytes nBytes((size_t)kb), out((size_t)kb + 1, 0x5A);
        t.ok("GetOctString", QEL(b, qelsGetOctString_BN)(nBytes.data(), kb, k.n().p()));
        int len = -1;
        const HashName hn = drawHash(b, rng);
        t.sts("Decrypt_OAEP(N)", decryptOaep(b, hn, nBytes, nullptr, 0, out, &len, k, rng.range(1, 2)));
        t.sts("Decrypt_PKCSv15(N)", QEL(b, qelsRSADecrypt_PKCSv15)(nBytes.data(), out.data(), &len, k.prvKey(2),
                                                                   k.buffer(2).data()));
        t.val("length", len);
        t.out("message", out);
        // The table uses ids 1 to 9, so these three lie outside it. The message and seed pointers
        // are valid, which leaves the id as the wrong argument.
        for (QelHashAlgorithm bad : {0, 10, -1})
            t.sts(fmt("Encrypt_OAEP(hash %d)", bad),
                  QEL(b, qelsRSAEncrypt_OAEP)(out.data(), 1, nullptr, 0, out.data(), nBytes.data(), k.pubKey(), bad,
                                              k.bufPub.data()));
        const Bytes junk(64, 0x33);
        t.sts("Encrypt_OAEP_rmf(foreign record)",
              QEL(b, qelsRSAEncrypt_OAEP_rmf)(out.data(), 1, nullptr, 0, out.data(), nBytes.data(), k.pubKey(),
                                              (const _cpHashMethodRecord*)junk.data(), k.bufPub.data()));
        t.sts("Decrypt_OAEP_rmf(null record)",
              QEL(b, qelsRSADecrypt_OAEP_rmf)(nBytes.data(), nullptr, 0, out.data(), &len, k.prvKey(1), nullptr,
                                              k.buffer(1).data()));
        // The label pointer is valid here and the length alone is negative.
        t.sts("Decrypt_OAEP(label length -1)",
              QEL(b, qelsRSADecrypt_OAEP)(nBytes.data(), out.data(), -1, out.data(), &len, k.prvKey(2), 1,
                                          k.buffer(2).data()));
        // The casts hand over a context of the other kind: initialised and filled by the same
        // build, but not as the key this function takes.
        t.sts("Encrypt_PKCSv15(private key)",
              QEL(b, qelsRSAEncrypt_PKCSv15)(out.data(), 1, nullptr, nBytes.data(),
                                             (const _cpRSAPublicKeyCtx*)k.prvKey(2), k.bufPub.data()));
        t.sts("Decrypt_PKCSv15(public key)",
              QEL(b, qelsRSADecrypt_PKCSv15)(nBytes.data(), out.data(), &len, (const _cpRSAPrivateKeyCtx*)k.pubKey(),
                                             k.buffer(1).data()));
    }
    t.where = "";
}

namespace {

// One entry for four signing calls: PSS or v1.5, with the hash by id or by record. Salt and its
// length are ignored for v1.5. pub may be null; when it is given, the signing call gets the public
// key as well as the private one.
Sts signWith(const Build& b, bool pss, const HashName& h, const Bytes& m, int len, const uint8_t* salt, int saltLen,
             Bytes& sig, RsaKey& k, int type, const _cpRSAPublicKeyCtx* pub)
{
    const uint8_t* msg = m.data();
    if (pss)
        return h.byRecord ? QEL(b, qelsRSASign_PSS_rmf)(msg, len, salt, saltLen, sig.data(), k.prvKey(type), pub, h.rec,
                                                        k.buffer(type).data())
                          : QEL(b, qelsRSASign_PSS)(msg, len, salt, saltLen, sig.data(), k.prvKey(type), pub, h.h->id,
                                                    k.buffer(type).data());
    return h.byRecord ? QEL(b, qelsRSASign_PKCS1v15_rmf)(msg, len, sig.data(), k.prvKey(type), pub, h.rec,
                                                         k.buffer(type).data())
                      : QEL(b, qelsRSASign_PKCS1v15)(msg, len, sig.data(), k.prvKey(type), pub, h.h->id,
                                                     k.buffer(type).data());
}

/* The verdict goes to the transcript with the status. */
int verifyWith(const Build& b, Transcript& t, const std::string& what, bool pss, const HashName& h, const Bytes& m,
               int len, const Bytes& sig, RsaKey& k)
{
    // The verdict starts at -1 and the function also returns -1 when the status is not success.
    // Callers can so write == 1 for a good signature and != 1 for a bad one, and a refused call
    // counts as not verified.
    int valid = -1;
    const uint8_t* msg = m.data();
    const Sts st =
        pss ? (h.byRecord ? QEL(b, qelsRSAVerify_PSS_rmf)(msg, len, sig.data(), &valid, k.pubKey(), h.rec, k.bufPub.data())
                          : QEL(b, qelsRSAVerify_PSS)(msg, len, sig.data(), &valid, k.pubKey(), h.h->id, k.bufPub.data()))
            : (h.byRecord ? QEL(b, qelsRSAVerify_PKCS1v15_rmf)(msg, len, sig.data(), &valid, k.pubKey(), h.rec,
                                                              k.bufPub.data())
                          : QEL(b, qelsRSAVerify_PKCS1v15)(msg, len, sig.data(), &valid, k.pubKey(), h.h->id,
                                                           k.bufPub.data()));
    t.sts(what, st);
    t.val(what + " valid", valid);
    return st == qelStsNoErr ? valid : -1;
}

}  // namespace

DIFF_CASE(RsaSignatures)
{
    // A second key of 512 bits, for signing calls that are given a public key which does not
    // belong to the private one.
    RsaKey other = makeRsaKey(b, t, rng, 256, 256);
    for (int i = 0; i < 2; i++) {
        std::string name;
        RsaKey k = drawRsaKey(b, t, rng, name);
        const int kb = modulusBytes(b, t, k);
        /* six drawn calls, then a message of 20 bytes (salt of 8) in each form: v1.5 and PSS,
         * the hash by id and by record */
        for (int m = 0; m < 10; m++) {
            const bool drawn = m < 6;
            // In the fixed calls the parity of m picks the scheme and m >= 8 the record: 6 is v1.5
            // by id, 7 PSS by id, 8 v1.5 by record, 9 PSS by record.
            const bool pss = drawn ? rng.coin() : m % 2 == 1;
            const HashName h = drawn ? drawHash(b, rng) : hashName(b, kFitsAll, m >= 8);
            t.where = name + fmt(" %s #%d %s: ", pss ? "PSS" : "v1.5", m, h.label().c_str());
            const int hLen = h.h->digest;
            const int len = !drawn ? 20 : rng.coin(95) ? rng.pick(std::vector<int>{0, 1, rng.range(0, 300)}) : -1;
            Bytes msg = rng.bytes((size_t)std::max(len, 0));
            msg.reserve(1);
            /* PSS salts up to the longest that fits, now and then one more */
            const int maxSalt = kb - 1 - hLen - 2;
            const int saltLen = !drawn ? 8 : rng.coin(85) ? rng.range(0, std::max(maxSalt, 0)) : maxSalt + 2;
            const Bytes salt = rng.bytes((size_t)std::max(saltLen, 0));
            // v1.5 needs the prefix, the digest and 11 bytes: 15 + 20 + 11 = 46 for SHA1, but 19 +
            // 64 + 11 = 94 for SHA512, which a modulus of 64 bytes cannot hold. A prefix of 0
            // means the hash never fits.
            const bool fits = len >= 0 && (pss ? saltLen <= maxSalt : h.h->prefix && kb >= h.h->prefix + hLen + 11);
            Bytes sigs[2];
            for (int type : {1, 2}) {
                Bytes& sig = sigs[type - 1];
                // Filled afresh for each key type, with one byte beyond the signature. The
                // comparison of the two signatures takes in that byte too.
                sig.assign((size_t)kb + 1, 0x5A);
                // Drawn separately for the two key types, so one signature may be made with the
                // public key at hand and the other without it.
                const _cpRSAPublicKeyCtx* pub = rng.coin() ? k.pubKey() : nullptr;
                const std::string what = fmt("Sign len %d salt %d type %d%s", len, saltLen, type, pub ? " checked" : "");
                const Sts st = signWith(b, pss, h, msg, len, salt.empty() ? nullptr : salt.data(), saltLen, sig, k, type, pub);
                fits ? t.ok(what, st) : t.sts(what, st);
                t.out("signature", sig);
            }
            if (!fits)
                continue;
            // Both forms compute the same power modulo N, one directly and one through the primes,
            // and the salt is given and not drawn inside. The results must therefore agree byte
            // for byte.
            t.expect(sigs[0] == sigs[1], "both key forms give the same signature");
            Bytes& sig = sigs[1];
            t.expect(verifyWith(b, t, "Verify", pss, h, msg, len, sig, k) == 1, "the signature verifies");
            Bytes changed = sig;
            // The position stays below kb, so the guard byte is not the one that changes, and the
            // XOR value is never 0.
            changed[(size_t)rng.range(0, kb - 1)] ^= (uint8_t)rng.range(1, 255);
            t.expect(verifyWith(b, t, "Verify(signature changed)", pss, h, msg, len, changed, k) != 1,
                     "a changed signature fails");
            Bytes msg2 = msg;
            msg2.push_back((uint8_t)rng.next());
            t.expect(verifyWith(b, t, "Verify(message longer)", pss, h, msg2, len + 1, sig, k) != 1,
                     "another message fails");
            const HashName h2 = drawHash(b, rng);
            // Rows are compared and not names, so the same hash by id and by record counts as
            // equal. It would verify, which is why that draw is skipped.
            if (h2.h != h.h)
                t.expect(verifyWith(b, t, "Verify(" + h2.label() + ")", pss, h2, msg, len, sig, k) != 1,
                         "another hash fails");
            /* checked against the public key of another key: nothing signed */
            Bytes s((size_t)kb + 1, 0x5A);
            t.sts("Sign(other public key)",
                  signWith(b, pss, h, msg, len, salt.data(), saltLen, s, k, rng.range(1, 2), other.pubKey()));
            t.out("signature", s);
        }
        t.where = name + ": ";
        // The zeros serve as a message of one byte and as the output of the refused calls below.
        // The buffer is recorded after the last signing call, so a write by one of them would
        // show. N as a signature is the smallest value out of range.
        Bytes sig((size_t)kb, 0), nBytes((size_t)kb);
        t.ok("GetOctString", QEL(b, qelsGetOctString_BN)(nBytes.data(), kb, k.n().p()));
        verifyWith(b, t, "Verify(N)", rng.coin(), drawHash(b, rng), sig, 1, nBytes, k);
        int valid = 0;
        t.sts("Sign_PKCS1v15(null message)",
              QEL(b, qelsRSASign_PKCS1v15)(nullptr, 0, sig.data(), k.prvKey(2), nullptr, 1, k.buffer(2).data()));
        t.sts("Sign_PKCS1v15_rmf(null record)", QEL(b, qelsRSASign_PKCS1v15_rmf)(sig.data(), 1, sig.data(), k.prvKey(2),
                                                                                 nullptr, nullptr, k.buffer(2).data()));
        t.sts("Sign_PSS_rmf(null record)", QEL(b, qelsRSASign_PSS_rmf)(sig.data(), 1, nullptr, 0, sig.data(), k.prvKey(1),
                                                                       nullptr, nullptr, k.buffer(1).data()));
        t.sts("Sign_PSS(null message)",
              QEL(b, qelsRSASign_PSS)(nullptr, 0, nullptr, 0, sig.data(), k.prvKey(1), nullptr, 2, k.buffer(1).data()));
        t.out("signature", sig);
        // Both ids lie just outside the table. The message is one valid byte and the signature
        // pointer is valid as well.
        for (QelHashAlgorithm bad : {0, 10}) {
            t.sts("Verify_PSS(bad id)", QEL(b, qelsRSAVerify_PSS)(sig.data(), 1, sig.data(), &valid, k.pubKey(), bad,
                                                                  k.bufPub.data()));
            t.sts("Verify_PKCS1v15(bad id)", QEL(b, qelsRSAVerify_PKCS1v15)(sig.data(), 1, sig.data(), &valid,
                                                                            k.pubKey(), bad, k.bufPub.data()));
        }
        t.sts("Verify_PSS_rmf(null record)", QEL(b, qelsRSAVerify_PSS_rmf)(sig.data(), 1, sig.data(), &valid,
                                                                           k.pubKey(), nullptr, k.bufPub.data()));
        t.sts("Verify_PKCS1v15_rmf(null record)",
              QEL(b, qelsRSAVerify_PKCS1v15_rmf)(sig.data(), 1, sig.data(), &valid, k.pubKey(), nullptr,
                                                 k.bufPub.data()));
    }
    t.where = "";
}

namespace {

// A bit source that fails at once and leaves the buffer untouched. It has the type of the
// generator callback, so it can take its place to show how a search or key generation passes the
// failure on.
QelStatusCode failingBits(uint32_t*, int, void*) { return qelStsNotSupportedModeErr; }

}  // namespace

/* Generated keys read back and validated; keys broken each way; refused exponents. */
DIFF_CASE(RsaKeyGeneration)
{
    // One generator state serves key generation and validation in both passes, so each call goes
    // on where the last one stopped.
    Area gen = newGenerator(b, t, rng);
    const QelRandomBitsFunc rnd = generatorOf(b);
    for (int i = 0; i < 2; i++) {
        const int pBits = rng.range(200, 320), qBits = rng.range(192, pBits);
        // Rounded up to whole words, plus one to spare: 200 + 192 bits give 13 + 1 = 14 words.
        const int words = (pBits + qBits + 31) / 32 + 1;
        t.where = fmt("keys %d+%d: ", pBits, qBits);
        int size = 0;
        t.ok("GetSizePrivateKeyType2", QEL(b, qelsRSA_GetSizePrivateKeyType2)(pBits, qBits, &size));
        Area prv2(size, (size_t)rng.range(0, 3));
        auto* key2 = prv2.as<_cpRSAPrivateKeyCtx>();
        t.ok("InitPrivateKeyType2", QEL(b, qelsRSA_InitPrivateKeyType2)(pBits, qBits, key2, size));
        int bufSize = 0;
        t.ok("GetBufferSizePrivateKey", QEL(b, qelsRSA_GetBufferSizePrivateKey)(&bufSize, key2));
        Bytes buf((size_t)bufSize);
        // The list is built before the pick, so the random exponent is drawn in each pass even
        // when a fixed one is chosen. The | 1 makes it odd: an even exponent has no inverse modulo
        // (P - 1)(Q - 1), which is even.
        const uint32_t ew = rng.pick(std::vector<uint32_t>{3, 17, 65537, (uint32_t)rng.next() | 1u});
        Num e = numOf(b, t, rng, {ew}, false), n = newNum(b, t, words, rng), eOut = newNum(b, t, words, rng),
            d = newNum(b, t, words, rng);
        // The starting value lets the loop run at least once. A search that gives up is repeated
        // up to three times, and the generator has moved on by then, so the candidates differ.
        Sts st = qelStsInsufficientEntropy;
        for (int attempt = 0; attempt < 4 && st == qelStsInsufficientEntropy; attempt++)
            st = t.sts("GenerateKeys", QEL(b, qelsRSA_GenerateKeys)(e.p(), n.p(), eOut.p(), d.p(), key2, buf.data(),
                                                                   rng.range(0, 6), nullptr, rnd, gen.as<void>()));
        t.expect(st == qelStsNoErr, "a key was generated");
        // Without a key the output numbers mean nothing, and the rest of the pass is built on
        // them.
        if (st != qelStsNoErr)
            continue;
        record(b, t, "N", n);
        record(b, t, "e", eOut);
        record(b, t, "d", d);
        std::vector<Num> parts;
        for (int j = 0; j < 5; j++)
            parts.push_back(newNum(b, t, words, rng));
        t.ok("GetPrivateKeyType2", QEL(b, qelsRSA_GetPrivateKeyType2)(parts[0].p(), parts[1].p(), parts[2].p(),
                                                                     parts[3].p(), parts[4].p(), key2));
        for (Num& x : parts)
            record(b, t, "part", x);

        const int nBits = pBits + qBits;
        int pubSize = 0, prv1Size = 0;
        // 32 exponent bits are reserved, because the drawn exponent can fill a whole word;
        // makeRsaKey gets by with 17.
        t.ok("GetSizePublicKey", QEL(b, qelsRSA_GetSizePublicKey)(nBits, 32, &pubSize));
        t.ok("GetSizePrivateKeyType1", QEL(b, qelsRSA_GetSizePrivateKeyType1)(nBits, nBits, &prv1Size));
        Area pub(pubSize, 0), prv1(prv1Size, 2);
        auto* pk = pub.as<_cpRSAPublicKeyCtx>();
        auto* key1 = prv1.as<_cpRSAPrivateKeyCtx>();
        t.ok("InitPublicKey", QEL(b, qelsRSA_InitPublicKey)(nBits, 32, pk, pubSize));
        t.ok("InitPrivateKeyType1", QEL(b, qelsRSA_InitPrivateKeyType1)(nBits, nBits, key1, prv1Size));
        t.ok("SetPublicKey", QEL(b, qelsRSA_SetPublicKey)(n.p(), eOut.p(), pk));
        t.ok("SetPrivateKeyType1", QEL(b, qelsRSA_SetPrivateKeyType1)(n.p(), d.p(), key1));
        // Checks whatever pk and key2 hold at the time of the call, so the order of the spoiling
        // steps below decides what is tested. A null k1 leaves the type 1 key out. The verdict
        // starts at -1, apart from the value looked for, in case the call writes none.
        auto validate = [&](const std::string& what, const _cpRSAPrivateKeyCtx* k1) {
            QelCheckVerdict v = (QelCheckVerdict)-1;
            t.sts(what, QEL(b, qelsRSA_ValidateKeys)(&v, pk, key2, k1, buf.data(), rng.range(0, 4), nullptr, rnd,
                                                     gen.as<void>()));
            t.val("verdict", v);
            return v;
        };
        /* every form of the key inverts the public operation */
        int pubBuf = 0, prv1Buf = 0;
        t.ok("GetBufferSizePublicKey", QEL(b, qelsRSA_GetBufferSizePublicKey)(&pubBuf, pk));
        t.ok("GetBufferSizePrivateKey", QEL(b, qelsRSA_GetBufferSizePrivateKey)(&prv1Buf, key1));
        Bytes bufPub((size_t)pubBuf), buf1((size_t)prv1Buf);
        // x has nBits - 2 bits, which keeps it below N; (nBits + 29) / 32 is that count rounded
        // up. For 392 bits it is 390 bits in 13 words, with the top word cut to 390 % 32 = 6 bits.
        std::vector<uint32_t> xw = rng.words((size_t)(nBits + 29) / 32);
        if ((nBits - 2) % 32)
            xw.back() &= (1u << ((nBits - 2) % 32)) - 1;
        Num x = numOf(b, t, rng, xw, false, words), c = newNum(b, t, words, rng), y = newNum(b, t, words, rng);
        t.ok("Encrypt", QEL(b, qelsRSA_Encrypt)(x.p(), c.p(), pk, bufPub.data()));
        record(b, t, "c", c);
        // Each form is paired with the scratch buffer whose size was asked for it.
        for (auto form : {std::make_pair(key1, &buf1), std::make_pair(key2, &buf)}) {
            t.ok("Decrypt", QEL(b, qelsRSA_Decrypt)(c.p(), y.p(), form.first, form.second->data()));
            uint32_t cmp = 9;
            t.ok("Cmp_BN", QEL(b, qelsCmp_BN)(x.p(), y.p(), &cmp));
            t.expect(cmp == qelCmpEqual, form.first == key1 ? "type 1 decryption" : "type 2 decryption");
        }
        t.expect(validate("ValidateKeys", key1) == qelIsValid, "the generated key is valid");
        t.expect(validate("ValidateKeys(no type 1)", nullptr) == qelIsValid, "the generated key is valid");
        /* d + 2 in the type 1 key; then e + 2 in the public key */
        Num two = numOf(b, t, rng, {2}, false), spoilt = newNum(b, t, words, rng);
        t.ok("Add_BN", QEL(b, qelsAdd_BN)(d.p(), two.p(), spoilt.p()));
        t.ok("SetPrivateKeyType1", QEL(b, qelsRSA_SetPrivateKeyType1)(n.p(), spoilt.p(), key1));
        t.expect(validate("ValidateKeys(d + 2)", key1) == qelIsInvalid, "d + 2 is refused");
        t.ok("Add_BN", QEL(b, qelsAdd_BN)(eOut.p(), two.p(), spoilt.p()));
        t.ok("SetPublicKey", QEL(b, qelsRSA_SetPublicKey)(n.p(), spoilt.p(), pk));
        // The type 1 key still holds d + 2 at this point. It is left out so that the public
        // exponent is the one thing wrong.
        t.expect(validate("ValidateKeys(e + 2)", nullptr) == qelIsInvalid, "e + 2 is refused");

        /* refused exponents; a failing source leaves the key unset */
        for (uint32_t bad : {0u, 1u, 4u, 65536u}) {
            Num eb = numOf(b, t, rng, {bad}, false);
            t.sts(fmt("GenerateKeys(e %u)", bad), QEL(b, qelsRSA_GenerateKeys)(eb.p(), n.p(), eOut.p(), nullptr, key2,
                                                                              buf.data(), 0, nullptr, rnd,
                                                                              gen.as<void>()));
        }
        // The valid exponent is back, so the bit source is what fails. The validation after it
        // still runs against the public key with e + 2, and its verdict is recorded without a
        // demand.
        t.sts("GenerateKeys(failing source)", QEL(b, qelsRSA_GenerateKeys)(e.p(), n.p(), eOut.p(), d.p(), key2,
                                                                          buf.data(), 0, nullptr, failingBits, nullptr));
        validate("ValidateKeys(key unset)", nullptr);
    }
    t.where = "";
}

/* ---- DL ---- */

namespace {

/* A DL context of one build for P and R of the sizes given. */
struct Dlp {
    Area area;
    _cpDLP* p() { return area.as<_cpDLP>(); }
};

// The context knows its sizes but holds no parameters yet; they come from generation, DLPSet or
// DLPUnpack. The sizes given here must cover those loaded later.
Dlp newDlp(const Build& b, Transcript& t, Rng& rng, int bitsP, int bitsR)
{
    int size = 0;
    t.ok(fmt("DLPGetSize %d/%d", bitsP, bitsR), QEL(b, qelsDLPGetSize)(bitsP, bitsR, &size));
    Dlp d{Area(size, (size_t)rng.range(0, 3))};
    t.ok("DLPInit", QEL(b, qelsDLPInit)(bitsP, bitsR, d.p()));
    return d;
}

/* P, R and G of a context. */
void recordParams(const Build& b, Transcript& t, Rng& rng, Dlp& d)
{
    // 17 words are 544 bits, a word more than a P of 512 bits needs. A context with a longer P
    // would need larger numbers.
    Num p = newNum(b, t, 17, rng), r = newNum(b, t, 17, rng), g = newNum(b, t, 17, rng);
    t.sts("DLPGet", QEL(b, qelsDLPGet)(p.p(), r.p(), g.p(), d.p()));
    record(b, t, "P", p);
    record(b, t, "R", r);
    record(b, t, "G", g);
}

/* Parameters of either kind from the seed given (null: drawn). A search gives up (a warning)
 * after a bounded number of seeds, for DSA about one call in six: the next calls draw again. */
Sts generateParams(const Build& b, Transcript& t, Dlp& d, bool dh, Num* seedIn, int nTrials, Num* seedOut,
                   int* counter, Area& gen)
{
    // The callback comes from build b, so gen must be a state of that build too. Seed output and
    // counter may be null when the caller does not want them.
    const QelRandomBitsFunc rnd = generatorOf(b);
    _cpBigNum* in = seedIn ? seedIn->p() : nullptr;
    _cpBigNum* out = seedOut ? seedOut->p() : nullptr;
    Sts st = qelStsInsufficientEntropy;
    // The given seed is used in the first attempt only. The same seed would lead to the same
    // failed search, so it is dropped and the generator draws one instead. After a retry the
    // parameters therefore do not come from seedIn.
    for (int attempt = 0; attempt < 8 && st == qelStsInsufficientEntropy; attempt++, in = nullptr)
        st = t.sts(dh ? "GenerateDH" : "GenerateDSA",
                   dh ? QEL(b, qelsDLPGenerateDH)(in, nTrials, d.p(), out, counter, rnd, gen.as<void>())
                      : QEL(b, qelsDLPGenerateDSA)(in, nTrials, d.p(), out, counter, rnd, gen.as<void>()));
    t.expect(st == qelStsNoErr, "parameters were generated");
    return st;
}

}  // namespace

/* Sizes, generation of both kinds from drawn seeds, validation of the parameters and of spoilt
 * ones, parameters one by one, packed images, the result texts. */
DIFF_CASE(DlpParameters)
{
    int size = 0;
    // Pairs around the limits: P one bit short, R one bit short, R as long as P, and a larger
    // pair. size is not reset, so a refused call that leaves it alone repeats the previous value.
    for (auto s : std::vector<std::pair<int, int>>{{512, 160}, {1024, 160}, {511, 160}, {512, 159}, {512, 512}, {2048, 256}}) {
        t.sts(fmt("DLPGetSize %d/%d", s.first, s.second), QEL(b, qelsDLPGetSize)(s.first, s.second, &size));
        t.val("size", size);
    }
    // The codes reach past both ends of the range of results. strlen needs a text for each of
    // them, so the function has to return one for unknown codes too.
    for (int code = -1; code <= 13; code++) {
        const char* s = QEL(b, qelsDLGetResultString)((QelDLPResult)code);
        t.out(fmt("result %d", code), s, strlen(s));
    }
    Area gen = newGenerator(b, t, rng);
    const QelRandomBitsFunc rnd = generatorOf(b);
    for (bool dh : {false, true}) {
        t.where = dh ? "DH: " : "DSA: ";
        Dlp d = newDlp(b, t, rng, 512, 160);
        std::vector<uint32_t> sw = rng.words(5);
        sw[4] |= 0x80000000u;  // a DH seed has at least the bits of R
        // Six words are 192 bits, one word more than the 160-bit seed.
        Num seedIn = numOf(b, t, rng, sw, false), seedOut = newNum(b, t, 6, rng);
        const bool drawn = rng.coin(30);
        int counter = -1;
        generateParams(b, t, d, dh, drawn ? nullptr : &seedIn, rng.range(1, 5), &seedOut, &counter, gen);
        t.val("counter", counter);
        record(b, t, "seed", seedOut);
        recordParams(b, t, rng, d);
        // Both validations are run on both kinds of parameters and must accept them, so a set
        // generated for DSA has to pass the DH check and the other way round.
        for (bool asDh : {false, true}) {
            QelDLPResult v = (QelDLPResult)-1;
            t.sts(fmt("Validate%s", asDh ? "DH" : "DSA"),
                  asDh ? QEL(b, qelsDLPValidateDH)(rng.range(1, 5), &v, d.p(), rnd, gen.as<void>())
                       : QEL(b, qelsDLPValidateDSA)(rng.range(1, 5), &v, d.p(), rnd, gen.as<void>()));
            t.val("verdict", v);
            t.expect(v == qelDLValid, "generated parameters are valid");
        }

        /* packed and unpacked elsewhere */
        Bytes image(d.area.size, 0);
        t.ok("DLPPack", QEL(b, qelsDLPPack)(d.p(), image.data()));
        t.out("image", image);
        Dlp copy{Area((int)image.size(), (size_t)rng.range(0, 3))};
        t.ok("DLPUnpack", QEL(b, qelsDLPUnpack)(image.data(), copy.p()));
        recordParams(b, t, rng, copy);
        image[(size_t)rng.range(0, 3)] ^= 0x40;
        t.sts("DLPUnpack(spoilt image)", QEL(b, qelsDLPUnpack)(image.data(), copy.p()));

        /* spoilt parameters, one by one */
        Num p = newNum(b, t, 17, rng), r = newNum(b, t, 17, rng), g = newNum(b, t, 17, rng), two = numOf(b, t, rng, {2}, false);
        // The good values are taken out as numbers first, since the loop below needs them again
        // after each change to the context.
        t.ok("DLPGet", QEL(b, qelsDLPGet)(p.p(), r.p(), g.p(), d.p()));
        struct Spoil {
            const char* name;
            QelDLPParamTag tag;
            Num* value;
        };
        for (const Spoil& s : {Spoil{"P + 2", qelDLPPrimeP, &p}, Spoil{"R + 2", qelDLPPrimeR, &r}, Spoil{"G + 2", qelDLPBaseG, &g}}) {
            Num x = newNum(b, t, 17, rng);
            // Adding 2 keeps P and R odd, so a refusal cannot rest on an even number alone.
            t.ok("Add_BN", QEL(b, qelsAdd_BN)(s.value->p(), two.p(), x.p()));
            // The good set is loaded again for each row; otherwise the spoilt value of the
            // previous row would remain and two parameters would be wrong at once.
            t.ok("DLPSet", QEL(b, qelsDLPSet)(p.p(), r.p(), g.p(), d.p()));
            t.sts(fmt("DLPSetDP(%s)", s.name), QEL(b, qelsDLPSetDP)(x.p(), s.tag, d.p()));
            // The base is taken modulo P, so after a change of P it is set again under the new
            // one.
            if (s.tag == qelDLPPrimeP)
                t.sts("DLPSetDP(G)", QEL(b, qelsDLPSetDP)(g.p(), qelDLPBaseG, d.p()));
            Num back = newNum(b, t, 17, rng);
            t.sts("DLPGetDP", QEL(b, qelsDLPGetDP)(back.p(), s.tag, d.p()));
            record(b, t, "value", back);
            QelDLPResult v = (QelDLPResult)-1;
            t.sts("ValidateDSA", QEL(b, qelsDLPValidateDSA)(3, &v, d.p(), rnd, gen.as<void>()));
            t.val("verdict", v);
            t.expect(v != qelDLValid, fmt("%s is refused", s.name));
        }
        // Two words hold 64 bits, far less than the 512 of P.
        Num small = newNum(b, t, 2, rng);
        t.sts("DLPGetDP(small)", QEL(b, qelsDLPGetDP)(small.p(), qelDLPPrimeP, d.p()));
        t.sts("DLPGetDP(tag 3)", QEL(b, qelsDLPGetDP)(p.p(), (QelDLPParamTag)3, d.p()));
        t.sts("DLPSet(even P)", QEL(b, qelsDLPSet)(two.p(), r.p(), g.p(), d.p()));
        t.sts("DLPGet(incomplete)", QEL(b, qelsDLPGet)(p.p(), r.p(), g.p(), d.p()));
        t.sts("Generate(nTrials 0)", QEL(b, qelsDLPGenerateDSA)(nullptr, 0, d.p(), nullptr, nullptr, rnd, gen.as<void>()));
        // No seed is given, so the generation has to ask the bit source, which fails.
        t.sts("Generate(failing source)",
              dh ? QEL(b, qelsDLPGenerateDH)(nullptr, 3, d.p(), nullptr, nullptr, failingBits, nullptr)
                 : QEL(b, qelsDLPGenerateDSA)(nullptr, 3, d.p(), nullptr, nullptr, failingBits, nullptr));
    }
    t.where = "";
    Dlp big = newDlp(b, t, rng, 1024, 160);
    // One word is 32 bits, too little to return a seed for an R of 160 bits.
    Num oneWord = newNum(b, t, 1, rng);
    t.sts("GenerateDH(1024 bits, no seed room)",
          QEL(b, qelsDLPGenerateDH)(nullptr, 3, big.p(), oneWord.p(), nullptr, rnd, gen.as<void>()));
    t.sts("DLPInit(511)", QEL(b, qelsDLPInit)(511, 160, big.p()));
}

/* Key pairs, Diffie-Hellman between two parties and DSA signatures with fresh per-signature
 * pairs, over generated parameters. */
DIFF_CASE(DlpKeysAndSignatures)
{
    Area gen = newGenerator(b, t, rng);
    const QelRandomBitsFunc rnd = generatorOf(b);
    Dlp d = newDlp(b, t, rng, 512, 160);
    Num seed = numOf(b, t, rng, rng.words(5), false);
    // Everything below needs parameters, and generateParams has already noted the failure, so the
    // case ends here.
    if (generateParams(b, t, d, false, &seed, 3, nullptr, nullptr, gen) != qelStsNoErr)
        return;
    // R is read out once and then serves as an out-of-range value: private keys, per-signature
    // numbers and signature parts all lie below it.
    Num r = newNum(b, t, 17, rng);
    t.ok("DLPGetDP", QEL(b, qelsDLPGetDP)(r.p(), qelDLPPrimeR, d.p()));
    // Generates a pair, computes the public key again from X alone, compares the two and has the
    // pair validated. X needs room for the 160 bits of R and Y for the 512 of P. The pair is
    // returned in the numbers; DSA below stores one in the context by a separate call.
    auto keyPair = [&](const std::string& who, Num& x, Num& y) {
        t.ok(who + " GenKeyPair", QEL(b, qelsDLPGenKeyPair)(x.p(), y.p(), d.p(), rnd, gen.as<void>()));
        record(b, t, who + " X", x);
        record(b, t, who + " Y", y);
        Num y2 = newNum(b, t, 17, rng);
        t.ok(who + " PublicKey", QEL(b, qelsDLPPublicKey)(x.p(), y2.p(), d.p()));
        uint32_t cmp = 9;
        t.ok("Cmp_BN", QEL(b, qelsCmp_BN)(y.p(), y2.p(), &cmp));
        t.expect(cmp == qelCmpEqual, "the public key is G^X");
        QelDLPResult v = (QelDLPResult)-1;
        t.ok(who + " ValidateKeyPair", QEL(b, qelsDLPValidateKeyPair)(x.p(), y.p(), &v, d.p()));
        t.val("verdict", v);
        t.expect(v == qelDLValid, who + ": the generated pair is valid");
    };

    /* Diffie-Hellman */
    for (int i = 0; i < 2; i++) {
        t.where = fmt("DH #%d: ", i);
        Num xa = newNum(b, t, 6, rng), ya = newNum(b, t, 17, rng), xb = newNum(b, t, 6, rng), yb = newNum(b, t, 17, rng);
        keyPair("A", xa, ya);
        keyPair("B", xb, yb);
        Num za = newNum(b, t, 17, rng), zb = newNum(b, t, 17, rng);
        // A raises B's public key to its own X and B does the reverse. Both reach G^(xa * xb)
        // modulo P, so the results must be equal.
        t.ok("SharedSecretDH A", QEL(b, qelsDLPSharedSecretDH)(xa.p(), yb.p(), za.p(), d.p()));
        t.ok("SharedSecretDH B", QEL(b, qelsDLPSharedSecretDH)(xb.p(), ya.p(), zb.p(), d.p()));
        record(b, t, "Z", za);
        uint32_t cmp = 9;
        t.ok("Cmp_BN", QEL(b, qelsCmp_BN)(za.p(), zb.p(), &cmp));
        t.expect(cmp == qelCmpEqual, "both parties share the secret");
        /* a peer key out of range, a key pair that does not match */
        Num one = numOf(b, t, rng, {1}, false);
        // A peer key of 1 would give a secret of 1 for each X. The output goes to za, which has
        // been recorded and compared by now.
        t.sts("SharedSecretDH(Y = 1)", QEL(b, qelsDLPSharedSecretDH)(xa.p(), one.p(), za.p(), d.p()));
        QelDLPResult v = (QelDLPResult)-1;
        // Each half is valid by itself, but Y is not G^X for this X. The second call takes X = R,
        // one above the largest private key; v is not reset before it, so a refused call may leave
        // the earlier verdict standing.
        t.sts("ValidateKeyPair(X of A, Y of B)", QEL(b, qelsDLPValidateKeyPair)(xa.p(), yb.p(), &v, d.p()));
        t.val("verdict", v);
        t.sts("ValidateKeyPair(X = R)", QEL(b, qelsDLPValidateKeyPair)(r.p(), ya.p(), &v, d.p()));
        t.val("verdict", v);
    }

    /* DSA: a long-term pair, a fresh pair stored for each signature */
    t.where = "DSA: ";
    Num x = newNum(b, t, 6, rng), y = newNum(b, t, 17, rng);
    keyPair("signer", x, y);
    for (int i = 0; i < 3; i++) {
        t.where = fmt("DSA #%d: ", i);
        // A new pair for each signature: two DSA signatures with the same per-signature number
        // over different digests give away the long-term key.
        Num kx = newNum(b, t, 6, rng), ky = newNum(b, t, 17, rng);
        keyPair("per-signature", kx, ky);
        // Signing uses two private values: the signer's X is an argument, the per-signature pair
        // is taken from the context. It must be stored before SignDSA.
        t.ok("SetKeyPair", QEL(b, qelsDLPSetKeyPair)(kx.p(), ky.p(), d.p()));
        // One to eight words, so the digest can be longer than the 160 bits of R.
        Num digest = numOf(b, t, rng, rng.words((size_t)rng.range(1, 8)), false);
        Num sr = newNum(b, t, 6, rng), ss = newNum(b, t, 6, rng);
        t.ok("SignDSA", QEL(b, qelsDLPSignDSA)(digest.p(), x.p(), sr.p(), ss.p(), d.p()));
        record(b, t, "r", sr);
        record(b, t, "s", ss);
        // Verification takes the public key from the context, which still holds the per-signature
        // pair. The signer's Y replaces it here; the private half is null, as verification does
        // not need it.
        t.ok("SetKeyPair(public)", QEL(b, qelsDLPSetKeyPair)(nullptr, y.p(), d.p()));
        QelDLPResult v = (QelDLPResult)-1;
        t.ok("VerifyDSA", QEL(b, qelsDLPVerifyDSA)(digest.p(), sr.p(), ss.p(), &v, d.p()));
        t.val("verdict", v);
        t.expect(v == qelDLValid, "the signature verifies");
        Num one = numOf(b, t, rng, {1}, false), s2 = newNum(b, t, 6, rng);
        // The changed s is a well-formed number, so the call must succeed and the verdict has to
        // carry the refusal.
        t.ok("Add_BN", QEL(b, qelsAdd_BN)(ss.p(), one.p(), s2.p()));
        t.ok("VerifyDSA(s + 1)", QEL(b, qelsDLPVerifyDSA)(digest.p(), sr.p(), s2.p(), &v, d.p()));
        t.val("verdict", v);
        t.expect(v == qelDLInvalidSignature, "a changed signature fails");
        // r and s are both below R, so swapping them keeps the ranges right and spoils the
        // signature only. With r = R in the next check the range itself is broken.
        t.ok("VerifyDSA(r for s)", QEL(b, qelsDLPVerifyDSA)(digest.p(), ss.p(), sr.p(), &v, d.p()));
        t.val("verdict", v);
        t.sts("VerifyDSA(r = R)", QEL(b, qelsDLPVerifyDSA)(digest.p(), r.p(), ss.p(), &v, d.p()));
        t.val("verdict", v);
        /* an unusable k: the stored X set to R */
        t.sts("SetKeyPair(k = R)", QEL(b, qelsDLPSetKeyPair)(r.p(), ky.p(), d.p()));
        // R is 0 modulo R and has no inverse, which s needs. r is recorded afterwards to show what
        // the call leaves in the output. The next pass stores a fresh pair, so the bad one does
        // not last.
        t.sts("SignDSA(k = R)", QEL(b, qelsDLPSignDSA)(digest.p(), x.p(), sr.p(), ss.p(), d.p()));
        record(b, t, "r", sr);
    }
    t.where = "";
    Num x2 = newNum(b, t, 6, rng), y2 = newNum(b, t, 17, rng);
    t.sts("GenKeyPair(failing source)", QEL(b, qelsDLPGenKeyPair)(x2.p(), y2.p(), d.p(), failingBits, nullptr));
    // Initialised for the right sizes but never given P, R and G, so there is nothing to compute a
    // key with.
    Dlp empty = newDlp(b, t, rng, 512, 160);
    t.sts("GenKeyPair(no parameters)", QEL(b, qelsDLPGenKeyPair)(x2.p(), y2.p(), empty.p(), rnd, gen.as<void>()));
}
