/* CBC with ciphertext stealing, CS1, CS2 and CS3, for AES and SMS4. */
#include "fixture.h"

using namespace smstest;

namespace {

// The values index the four function tables below, so the tables must keep this order. Messages
// print v + 1 to get the variant's number.
enum Variant { CS1, CS2, CS3 };
// The two signatures differ only in the key context type, which is why each family needs its own
// tables.
typedef QelStatusCode (*AesCtsFn)(const uint8_t*, uint8_t*, int, const QelsAESSpec*, const uint8_t*);
typedef QelStatusCode (*Sms4CtsFn)(const uint8_t*, uint8_t*, int, const QelsSMS4Spec*, const uint8_t*);
const AesCtsFn aesEncrypt[] = {qelsAESEncryptCBC_CS1, qelsAESEncryptCBC_CS2, qelsAESEncryptCBC_CS3};
const AesCtsFn aesDecrypt[] = {qelsAESDecryptCBC_CS1, qelsAESDecryptCBC_CS2, qelsAESDecryptCBC_CS3};
const Sms4CtsFn sms4Encrypt[] = {qelsSMS4EncryptCBC_CS1, qelsSMS4EncryptCBC_CS2, qelsSMS4EncryptCBC_CS3};
const Sms4CtsFn sms4Decrypt[] = {qelsSMS4DecryptCBC_CS1, qelsSMS4DecryptCBC_CS2, qelsSMS4DecryptCBC_CS3};

/* One cipher's twelve-function view: encryption, decryption and plain CBC. */
struct Cipher {
    // Exactly one of the two pointers is set, and a non-null aes selects the family. Neither is
    // owned, so the key objects must outlive the Cipher.
    AesKey* aes = nullptr;
    Sms4Key* sms4 = nullptr;
    QelStatusCode encrypt(Variant v, const uint8_t* s, uint8_t* d, int len, const uint8_t* iv) const
    {
        return aes ? aesEncrypt[v](s, d, len, aes->ctx, iv) : sms4Encrypt[v](s, d, len, sms4->ctx, iv);
    }
    QelStatusCode decrypt(Variant v, const uint8_t* s, uint8_t* d, int len, const uint8_t* iv) const
    {
        return aes ? aesDecrypt[v](s, d, len, aes->ctx, iv) : sms4Decrypt[v](s, d, len, sms4->ctx, iv);
    }
    // Plain CBC works on whole blocks, so the caller pads p to a multiple of 16 first.
    Bytes cbc(const Bytes& p, const Bytes& iv) const
    {
        Bytes c(p.size());
        EXPECT_EQ(qelStsNoErr, aes ? qelsAESEncryptCBC(p.data(), c.data(), (int)p.size(), aes->ctx, iv.data())
                                   : qelsSMS4EncryptCBC(p.data(), c.data(), (int)p.size(), sms4->ctx, iv.data()));
        return c;
    }
};

/* The ciphertext of each variant from plain CBC over the zero-padded plaintext. */
Bytes fromCbc(Variant v, const Bytes& cbc, size_t len)
{
    // d is the size of the shortened piece. When the length is a multiple of 16, CS1 and CS2 are
    // plain CBC and get 0, while CS3 still swaps its last two blocks and gets 16.
    const size_t d = len % 16 ? len % 16 : (v == CS3 ? 16 : 0);
    if (d == 0)
        return cbc;
    // m is where the last CBC block starts. A block must come before it, or m - 16 would wrap
    // around; a single block under CS3 would do that, and the callers start CS3 at 17 bytes.
    const size_t m = len - d;
    Bytes out(cbc.begin(), cbc.begin() + (m - 16));
    const Bytes prev(cbc.begin() + (m - 16), cbc.begin() + m), last(cbc.begin() + m, cbc.begin() + m + 16);
    // For 20 bytes, d is 4 and m is 16: CS1 gives the first 4 bytes of block 1 and then all of
    // block 2, while the other variants give block 2 and then those 4 bytes. Either way the 12
    // dropped bytes bring 32 back to 20.
    if (v == CS1) {
        out.insert(out.end(), prev.begin(), prev.begin() + d);
        out.insert(out.end(), last.begin(), last.end());
    } else {
        out.insert(out.end(), last.begin(), last.end());
        out.insert(out.end(), prev.begin(), prev.begin() + d);
    }
    return out;
}

/* From CS3 (last two pieces: C[n], then the first d bytes of C[n-1]) to the other orders. */
Bytes fromCs3(Variant v, const Bytes& cs3)
{
    // Here a whole last block counts as d = 16, and k is the length of the part all variants
    // share. 47 bytes give d = 15 and k = 16; 32 bytes give d = 16 and k = 0.
    const size_t len = cs3.size(), d = len % 16 ? len % 16 : 16, k = len - d - 16;
    // CS2 swaps the last two pieces only when the final one is partial, and then it equals CS3.
    if (v == CS3 || (v == CS2 && d != 16))
        return cs3;
    Bytes out(cs3.begin(), cs3.begin() + k);
    const Bytes last(cs3.begin() + k, cs3.begin() + k + 16), kept(cs3.begin() + k + 16, cs3.end());
    out.insert(out.end(), kept.begin(), kept.end()); /* d = 16 (CS1 and CS2: plain CBC), or CS1 */
    out.insert(out.end(), last.begin(), last.end());
    return out;
}

}  // namespace

/* RFC 3962's CS3 examples; CS1 and CS2 are the same blocks in their own order. */
TEST(CbcCts, AesPublishedExamples)
{
    for (const auto& r : published("CBC-CS3")) {
        AesKey k(r.bytes("Key"));
        const Cipher c{&k, nullptr};
        const Bytes iv = r.bytes("IV"), plain = r.bytes("Plaintext"), cs3 = r.bytes("Ciphertext");
        const int len = (int)plain.size();
        for (Variant v : {CS1, CS2, CS3}) {
            const Bytes want = fromCs3(v, cs3);
            Bytes out(len), back(len);
            ASSERT_EQ(qelStsNoErr, c.encrypt(v, plain.data(), out.data(), len, iv.data())) << r.where();
            EXPECT_EQ(toHex(want), toHex(out)) << r.where() << " CS" << v + 1;
            // Decrypts the expected ciphertext and not the one just produced, so an encryption
            // error cannot hide or cause a decryption error.
            ASSERT_EQ(qelStsNoErr, c.decrypt(v, want.data(), back.data(), len, iv.data())) << r.where();
            EXPECT_EQ(toHex(plain), toHex(back)) << r.where() << " CS" << v + 1;
        }
    }
}

/* Every length from the smallest up to five blocks, both ciphers, all variants: the layout of
 * each variant over plain CBC, and decryption restoring, out of place and in place; the iv is
 * only read. */
TEST(CbcCts, RoundTrips)
{
    AesKey aes(pattern(32, 1), 3);
    Sms4Key sms4(pattern(16, 2), 2);
    const Bytes iv = pattern(16, 3);
    for (const Cipher& c : {Cipher{&aes, nullptr}, Cipher{nullptr, &sms4}}) {
        for (Variant v : {CS1, CS2, CS3}) {
            // CS3 needs more than one block because it always swaps two pieces; CS1 and CS2 also
            // take a single block, which is plain CBC.
            for (int len = v == CS3 ? 17 : 16; len <= 80; len++) {
                const Bytes plain = pattern((size_t)len, (unsigned)len);
                Bytes padded = plain;
                // Rounds up to whole blocks: 17 bytes become 32, and 16 stay 16.
                padded.resize((plain.size() + 15) / 16 * 16, 0);
                const Bytes want = fromCbc(v, c.cbc(padded, iv), plain.size());
                Bytes ivCopy = iv, out(len), back(len), buf = plain;
                ASSERT_EQ(qelStsNoErr, c.encrypt(v, plain.data(), out.data(), len, ivCopy.data()));
                EXPECT_EQ(toHex(want), toHex(out)) << "CS" << v + 1 << " length " << len << (c.aes ? " AES" : " SMS4");
                // buf starts as the plaintext and holds the ciphertext after this call, which
                // makes it the input of the in-place decryption below.
                ASSERT_EQ(qelStsNoErr, c.encrypt(v, buf.data(), buf.data(), len, ivCopy.data()));
                EXPECT_EQ(out, buf) << "in place, length " << len;
                ASSERT_EQ(qelStsNoErr, c.decrypt(v, out.data(), back.data(), len, ivCopy.data()));
                EXPECT_EQ(plain, back) << "CS" << v + 1 << " length " << len;
                ASSERT_EQ(qelStsNoErr, c.decrypt(v, buf.data(), buf.data(), len, ivCopy.data()));
                EXPECT_EQ(plain, buf) << "in place, length " << len;
                EXPECT_EQ(iv, ivCopy);
            }
        }
    }
}

TEST(CbcCts, ArgumentChecks)
{
    AesKey aes(pattern(16, 1));
    Sms4Key sms4(pattern(16, 2));
    const Bytes src(32, 1), iv(16, 2);
    Bytes dst(32, 0);
    for (Variant v : {CS1, CS2, CS3}) {
        for (int dir = 0; dir < 2; dir++) {
            const AesCtsFn a = dir ? aesDecrypt[v] : aesEncrypt[v];
            const Sms4CtsFn s = dir ? sms4Decrypt[v] : sms4Encrypt[v];
            const int shortest = v == CS3 ? 17 : 16;
            // All calls run while this array is being built, before any result is compared. The
            // mismatched-context row also passes a null source, so it fixes an order too: the
            // context is checked ahead of the data pointer.
            const struct {
                QelStatusCode want, aesGot, sms4Got;
            } cases[] = {
                {qelStsNullPtrErr, a(src.data(), dst.data(), 32, nullptr, iv.data()), s(src.data(), dst.data(), 32, nullptr, iv.data())},
                /* each family refuses the other's key context */
                {qelStsContextMatchErr, a(nullptr, dst.data(), 32, (const QelsAESSpec*)sms4.ctx, iv.data()),
                 s(nullptr, dst.data(), 32, (const QelsSMS4Spec*)aes.ctx, iv.data())},
                {qelStsNullPtrErr, a(nullptr, dst.data(), 32, aes.ctx, iv.data()), s(nullptr, dst.data(), 32, sms4.ctx, iv.data())},
                {qelStsNullPtrErr, a(src.data(), dst.data(), 32, aes.ctx, nullptr), s(src.data(), dst.data(), 32, sms4.ctx, nullptr)},
                {qelStsNullPtrErr, a(src.data(), nullptr, 32, aes.ctx, iv.data()), s(src.data(), nullptr, 32, sms4.ctx, iv.data())},
                {qelStsLengthErr, a(src.data(), dst.data(), shortest - 1, aes.ctx, iv.data()),
                 s(src.data(), dst.data(), shortest - 1, sms4.ctx, iv.data())},
                {qelStsLengthErr, a(src.data(), dst.data(), -1, aes.ctx, iv.data()), s(src.data(), dst.data(), -1, sms4.ctx, iv.data())},
            };
            for (const auto& c : cases) {
                EXPECT_EQ(c.want, c.aesGot) << "AES CS" << v + 1 << (dir ? " decrypt" : " encrypt");
                EXPECT_EQ(c.want, c.sms4Got) << "SMS4 CS" << v + 1 << (dir ? " decrypt" : " encrypt");
            }
            // One look at dst covers all the refused calls above: none of them may have written
            // output.
            EXPECT_EQ(Bytes(32, 0), dst);
            // 17 bytes are valid for each variant, which shows that the refusals came from the
            // arguments and not from the keys or buffers.
            EXPECT_EQ(qelStsNoErr, a(src.data(), dst.data(), 17, aes.ctx, iv.data()));
            EXPECT_EQ(qelStsNoErr, s(src.data(), dst.data(), 17, sms4.ctx, iv.data()));
            // The successful calls wrote to dst, and the next round again expects to find it zero.
            dst.assign(32, 0);
        }
    }
}
