/* RSA key generation and validation: the search is reproducible from a seeded generator, the
 * keys it makes have the promised shape and work with every scheme, its failures leave the key
 * unusable, and validation gives its verdict for good keys and for keys broken in each way. */
#include <gtest/gtest.h>
#include <functional>
#include "rsa_test_keys.h"
#include "modular/prng.h"

using bntest::BigNum;
using qeltest::Bytes;
using rsatest::Key;
using rsatest::Mem;
using rsatest::Prng;

namespace {

/* Callbacks: the generator counted, one that always fails, one that gives zero bits. */
struct Counting {
    Prng* prng;
    int calls = 0;
    QelStatusCode failWith = qelStsNoErr; /* from call number failAfter on */
    int failAfter = 1 << 30;
};
QelStatusCode countingBits(uint32_t* p, int nBits, void* param)
{
    Counting* c = (Counting*)param;
    if (c->calls++ >= c->failAfter)
        return c->failWith;
    return qelsPRNGen(p, nBits, c->prng->ctx());
}
QelStatusCode zeroBits(uint32_t* p, int nBits, void* param)
{
    ++*(int*)param;
    memset(p, 0, 4 * (size_t)((nBits + 31) / 32));
    return qelStsNoErr;
}

/* Scratch of exactly the size the type 2 key asks for, filled with a pattern and guarded:
 * after a call every byte must be either untouched or wiped, and nothing written past it. */
qeltest::Placed patterned(Key& key) { return Key::prvPlaced(key.Prv2(), 1, 0xA5); }
bool onlyWipedOrUntouched(qeltest::Placed& buf)
{
    return std::all_of(buf.bytes(), buf.bytes() + buf.size(), [](uint8_t b) { return b == 0 || b == 0xA5; });
}

/* A type 2 key laid out for bitsP, bitsQ in key.prv2, generated; on success the public and type
 * 1 forms are set from the outputs, whose hex land in n and d. */
QelStatusCode generate(Key& key, int bitsP, int bitsQ, const std::string& e, QelRandomBitsFunc fn, void* param,
                       std::string* n = nullptr, std::string* d = nullptr, int nTrials = 0)
{
    int size = 0;
    EXPECT_EQ(qelsRSA_GetSizePrivateKeyType2(bitsP, bitsQ, &size), qelStsNoErr);
    if ((int)key.prv2.v.size() != size + 1) {
        key.prv2 = Mem(size);
        EXPECT_EQ(qelsRSA_InitPrivateKeyType2(bitsP, bitsQ, key.Prv2(), size), qelStsNoErr);
    }
    const int words = (bitsP + bitsQ + 31) / 32;
    BigNum E(words, e), N(words), eOut(words), D(words);
    qeltest::Placed buf = patterned(key);
    const QelStatusCode sts =
        qelsRSA_GenerateKeys(E.ptr(), N.ptr(), eOut.ptr(), D.ptr(), key.Prv2(), buf.bytes(), nTrials, nullptr, fn, param);
    EXPECT_TRUE(onlyWipedOrUntouched(buf)) << "secrets left in the scratch";
    EXPECT_TRUE(buf.guardIntact()) << "generation wrote past the scratch of the reported size";
    if (sts == qelStsNoErr) {
        key.hasType2 = true;
        key.setPublic(N.hex(), eOut.hex());
        key.setType1(N.hex(), D.hex());
        if (n)
            *n = rsatest::strip(N.hex());
        if (d)
            *d = rsatest::strip(D.hex());
    }
    return sts;
}

/* A key from the generator. P is not forced into the top half of its range, so with a P near
 * 2^(bitsP-1) few Q give N its full size and the search may give up (the warning): a caller
 * that needs a key tries again. */
QelStatusCode generate(Key& key, int bitsP, int bitsQ, Prng& prng, std::string* n = nullptr, std::string* d = nullptr,
                       const std::string& e = "10001")
{
    QelStatusCode sts = qelStsInsufficientEntropy;
    for (int i = 0; i < 4 && sts == qelStsInsufficientEntropy; i++)
        sts = generate(key, bitsP, bitsQ, e, qelsPRNGen, prng.ctx(), n, d);
    return sts;
}

int validate(Key& key, bool withType1, Prng& prng, QelStatusCode want = qelStsNoErr)
{
    qeltest::Placed buf = patterned(key);
    QelCheckVerdict v = (QelCheckVerdict)-1;
    EXPECT_EQ(qelsRSA_ValidateKeys(&v, key.Pub(), key.Prv2(), withType1 ? key.Prv1() : nullptr, buf.bytes(), 0, nullptr,
                                   qelsPRNGen, prng.ctx()),
              want);
    EXPECT_TRUE(onlyWipedOrUntouched(buf)) << "secrets left in the scratch";
    EXPECT_TRUE(buf.guardIntact()) << "validation wrote past the scratch of the reported size";
    return v;
}

/* The longest hash of the library whose encoding fits the key, or 0: a v1.5 signature needs
 * k >= prefix + digest + 11 bytes, PSS (with no salt) emLen >= digest + 2 bytes. */
QelHashAlgorithm pkcs15HashFor(int k)
{
    return k >= 19 + 32 + 11 ? qelHashAlgorithm_SHA256
           : k >= 15 + 20 + 11 ? qelHashAlgorithm_SHA1
           : k >= 18 + 16 + 11 ? qelHashAlgorithm_MD5
                               : (QelHashAlgorithm)0;
}
QelHashAlgorithm pssHashFor(int emLen)
{
    return emLen >= 32 + 2 ? qelHashAlgorithm_SHA256
           : emLen >= 20 + 2 ? qelHashAlgorithm_SHA1
           : emLen >= 16 + 2 ? qelHashAlgorithm_MD5
                             : (QelHashAlgorithm)0;
}
int digestBytes(QelHashAlgorithm h) { return h == qelHashAlgorithm_SHA256 ? 32 : h == qelHashAlgorithm_SHA1 ? 20 : 16; }
const _cpHashMethodRecord* methodOf(QelHashAlgorithm h)
{
    return h == qelHashAlgorithm_SHA256 ? qelsHashMethod_SHA256()
           : h == qelHashAlgorithm_SHA1 ? qelsHashMethod_SHA1()
                                        : qelsHashMethod_MD5();
}

/* Every operation that fits the key, with all forms of it, each in scratch of exactly the size
 * its key reports and guarded (tracing `what`): RSAEP and RSADP; v1.5 and OAEP encryption;
 * v1.5 and PSS signatures made with the public key given (the check over N in the private
 * key's scratch) and verified. The type 1 key signs through the _rmf forms; the type 2 key signs
 * (or, too short for PSS, decrypts) from every start of its scratch modulo 64. */
void useKey(Key& key)
{
    const int k = key.k(), emLen = (key.bitsN + 6) / 8;
    auto guardedPub = [&](const char* what, const std::function<void(uint8_t*)>& op) {
        qeltest::Placed b = key.pubPlaced();
        op(b.bytes());
        EXPECT_TRUE(b.guardIntact()) << what << " wrote past the public key's scratch";
    };
    auto guardedPrv = [&](_cpRSAPrivateKeyCtx* prv, const char* what, const std::function<void(uint8_t*)>& op) {
        qeltest::Placed b = Key::prvPlaced(prv);
        op(b.bytes());
        EXPECT_TRUE(b.guardIntact()) << what << " wrote past the private key's scratch";
    };

    /* RSAEP then RSADP: X of k - 1 bytes lies below N */
    Bytes x(k - 1);
    for (size_t i = 0; i < x.size(); i++)
        x[i] = (uint8_t)(0x5B + 7 * i);
    const int room = key.bitsN / 32 + 2;
    BigNum X(room, rsatest::strip(qeltest::toHex(x))), C(room);
    guardedPub("RSAEP", [&](uint8_t* b) { ASSERT_EQ(qelsRSA_Encrypt(X.ptr(), C.ptr(), key.Pub(), b), qelStsNoErr); });

    const Bytes msg = {1, 2, 3, 4, 5}, seed(20, 7), salt(8, 9);
    Bytes oaep(k), v15(k);
    const bool hasOaep = k >= 2 * 20 + 2 + 5, hasV15 = key.bitsN >= 88 && k >= 11 + 5;
    if (hasOaep)
        guardedPub("OAEP encryption", [&](uint8_t* b) {
            ASSERT_EQ(qelsRSAEncrypt_OAEP(msg.data(), 5, nullptr, 0, seed.data(), oaep.data(), key.Pub(),
                                          qelHashAlgorithm_SHA1, b),
                      qelStsNoErr);
        });
    if (hasV15)
        guardedPub("v1.5 encryption", [&](uint8_t* b) {
            ASSERT_EQ(qelsRSAEncrypt_PKCSv15(msg.data(), 5, nullptr, v15.data(), key.Pub(), b), qelStsNoErr);
        });

    const QelHashAlgorithm h15 = pkcs15HashFor(k), hPss = pssHashFor(emLen);
    const int saltLen = hPss ? std::min(8, emLen - digestBytes(hPss) - 2) : 0;
    for (_cpRSAPrivateKeyCtx* prv : key.privateKeys()) {
        const bool type1 = prv == key.Prv1();
        SCOPED_TRACE(type1 ? "type 1" : "type 2");
        Bytes out(k);
        BigNum Y(room);
        guardedPrv(prv, "RSADP",
                   [&](uint8_t* b) { ASSERT_EQ(qelsRSA_Decrypt(C.ptr(), Y.ptr(), prv, b), qelStsNoErr); });
        EXPECT_EQ(rsatest::strip(Y.hex()), rsatest::strip(X.hex()));
        /* the scratch 1 byte past each word boundary modulo 64 (the rounding to 4 then takes its
         * most, 3 bytes), from where the engines round it further */
        for (int misalign = 1; !type1 && misalign < 64; misalign += 4) {
            qeltest::Placed b = Key::prvPlaced(prv, misalign);
            ASSERT_EQ(hPss ? qelsRSASign_PSS(msg.data(), 5, salt.data(), saltLen, out.data(), prv, key.Pub(), hPss,
                                             b.bytes())
                           : qelsRSA_Decrypt(C.ptr(), Y.ptr(), prv, b.bytes()),
                      qelStsNoErr);
            EXPECT_TRUE(b.guardIntact()) << "from " << misalign << " bytes past a 64-byte boundary";
        }

        int len = -1;
        if (hasOaep) {
            guardedPrv(prv, "OAEP decryption", [&](uint8_t* b) {
                ASSERT_EQ(qelsRSADecrypt_OAEP(oaep.data(), nullptr, 0, out.data(), &len, prv, qelHashAlgorithm_SHA1, b),
                          qelStsNoErr);
            });
            EXPECT_EQ(Bytes(out.begin(), out.begin() + len), msg);
        }
        if (hasV15) {
            guardedPrv(prv, "v1.5 decryption", [&](uint8_t* b) {
                ASSERT_EQ(qelsRSADecrypt_PKCSv15(v15.data(), out.data(), &len, prv, b), qelStsNoErr);
            });
            EXPECT_EQ(Bytes(out.begin(), out.begin() + len), msg);
        }

        Bytes sig(k);
        int valid = -1;
        if (h15) {
            guardedPrv(prv, "v1.5 signing", [&](uint8_t* b) {
                ASSERT_EQ(type1 ? qelsRSASign_PKCS1v15_rmf(msg.data(), 5, sig.data(), prv, key.Pub(),
                                                           methodOf(h15), b)
                                : qelsRSASign_PKCS1v15(msg.data(), 5, sig.data(), prv, key.Pub(), h15, b),
                          qelStsNoErr);
            });
            guardedPub("v1.5 verification", [&](uint8_t* b) {
                ASSERT_EQ(qelsRSAVerify_PKCS1v15(msg.data(), 5, sig.data(), &valid, key.Pub(), h15, b), qelStsNoErr);
            });
            EXPECT_EQ(valid, 1) << "v1.5";
        }
        if (hPss) {
            guardedPrv(prv, "PSS signing", [&](uint8_t* b) {
                ASSERT_EQ(type1 ? qelsRSASign_PSS_rmf(msg.data(), 5, salt.data(), saltLen, sig.data(), prv, key.Pub(),
                                                      methodOf(hPss), b)
                                : qelsRSASign_PSS(msg.data(), 5, salt.data(), saltLen, sig.data(), prv, key.Pub(),
                                                  hPss, b),
                          qelStsNoErr);
            });
            valid = -1;
            guardedPub("PSS verification", [&](uint8_t* b) {
                ASSERT_EQ(qelsRSAVerify_PSS(msg.data(), 5, sig.data(), &valid, key.Pub(), hPss, b), qelStsNoErr);
            });
            EXPECT_EQ(valid, 1) << "PSS";
        }
    }
}

int bitsOfWords(const uint32_t* w, int n)
{
    n = cpTrimLen_BNU(w, n);
    return 32 * n - cpNLZ_BNU(w[n - 1]);
}

/* 2^(bits - 1) + offset as hex, for an offset below 256. */
std::string powerOfTwoPlus(int bits, int offset)
{
    std::string h = std::string(1, "1248"[(bits - 1) % 4]) + std::string((size_t)(bits - 1) / 4, '0');
    char low[3];
    snprintf(low, sizeof low, "%02x", offset);
    h.replace(h.size() - 2, 2, low);
    return h;
}

/* 2^bits - 1 as hex. */
std::string allOnes(int bits)
{
    std::string h((size_t)(bits + 3) / 4, 'f');
    if (bits % 4)
        h[0] = "0137"[bits % 4];
    return h;
}

/* ---- generation ---- */

TEST(RsaKeyGeneration, SameSeedSameKey)
{
    for (const auto& r : qeltest::readVectorPath(RSA_KEYGEN_REGRESSION)) {
        SCOPED_TRACE(r.where());
        Prng a(r.text("SEED")), b(r.text("SEED"));
        Key k1, k2;
        std::string n1, n2;
        const int bp = (int)r.number("BITSP"), bq = (int)r.number("BITSQ");
        ASSERT_EQ(generate(k1, bp, bq, r.text("E"), qelsPRNGen, a.ctx(), &n1), qelStsNoErr);
        ASSERT_EQ(generate(k2, bp, bq, r.text("E"), qelsPRNGen, b.ctx(), &n2), qelStsNoErr);
        EXPECT_EQ(n1, n2);
        EXPECT_EQ(n1, r.text("N"));
    }
}

TEST(RsaKeyGeneration, ShapeOfTheKeys)
{
    Prng prng;
    struct Size {
        int p, q;
    } sizes[] = {{512, 512}, {96, 64}, {80, 80}};
    for (const Size& s : sizes) {
        SCOPED_TRACE(s.p);
        Key key;
        std::string n;
        ASSERT_EQ(generate(key, s.p, s.q, prng, &n), qelStsNoErr);
        EXPECT_EQ(rsatest::bitsOfHex(n), s.p + s.q);
        const _cpRSAPrivateKeyCtx* k = RSA_PRV(key.Prv2());
        const gsModEngine* eP = k->pMontP;
        const gsModEngine* eQ = k->pMontQ;
        EXPECT_EQ(bitsOfWords(eP->pModulus, eP->modLen), s.p);
        EXPECT_EQ(bitsOfWords(eQ->pModulus, eQ->modLen), s.q);
        EXPECT_EQ(eP->pModulus[0] & eQ->pModulus[0] & 1, 1u);
        if (s.p == 512) {
            /* |P - Q| of at least 412 bits */
            std::vector<uint32_t> diff(16);
            if (cpSub_BNU(diff.data(), eP->pModulus, eQ->pModulus, 16))
                cpSub_BNU(diff.data(), eQ->pModulus, eP->pModulus, 16);
            EXPECT_GE(bitsOfWords(diff.data(), 16), 412);
        }
        EXPECT_EQ(validate(key, true, prng), qelIsValid);
        EXPECT_EQ(validate(key, false, prng), qelIsValid);
        useKey(key);
    }
}

/* Factors a few bits past a word boundary: the inverse behind qInv can end with working words
 * above its length, which must not reach the key (its CRT form would decrypt wrongly). */
TEST(RsaKeyGeneration, QinvOfFactorsPastAWordBoundary)
{
    Prng prng("fedcba98765432100123456789abcdef");
    const struct {
        int p, q;
    } sizes[] = {{257, 218}, {289, 218}, {290, 226}, {294, 230}};
    for (const auto& s : sizes)
        for (int i = 0; i < 12; i++) {
            SCOPED_TRACE(testing::Message() << s.p << "+" << s.q << " key " << i);
            Key key;
            ASSERT_EQ(generate(key, s.p, s.q, prng), qelStsNoErr);
            EXPECT_EQ(validate(key, false, prng), qelIsValid);
        }
}

/* ---- scratch of the reported sizes at every engine and window boundary ---- */

#ifdef QEL_TEST_LARGE_SIZES
constexpr bool kFullTable = true;
#else
constexpr bool kFullTable = false; /* under the emulator: the rows marked for it */
#endif

/* e as long as N (nsN words, below N, odd): the longest exponent generation takes. */
std::string longExponent(int bitsN)
{
    std::string e = "1";
    for (int i = 1; i < (bitsN + 31) / 32; i++)
        e += "9e3779b9";
    return e;
}

/* Keys on either side of each boundary of the exponentiation engines: general-register below
 * 256 bits, SSE2 from 256 (for the factors of the private operation and for N of the
 * signatures' check, of different families when the factors are below 256 bits and N is not),
 * and the window widths, which grow at 42, 179, 718 and 2667 bits (the factors' for the type 2
 * key, N's for the type 1 key; the factors' at 2667 and 4097 bits and N's at 4097 are left to
 * the size tests of tests/rsa, such keys being slow to generate). Each key is generated in
 * scratch of exactly the size its context reports before a key is set; then every operation
 * that fits it runs in scratch of exactly the reported size, guarded (useKey), and validation
 * too. A context laid out for factors of one bit more reports at least as much as for the key
 * it then takes. */
TEST(RsaScratchSizes, EveryEngineAndWindowBoundary)
{
    const struct {
        int p, q;
        bool emulated; /* in the reduced table */
        bool longE;
        const char* what;
    } rows[] = {
        {128, 127, false, false, "N of 255 bits: every engine general-register"},
        {128, 128, true, false, "N of 256 bits (SSE2), factors general-register"},
        {200, 200, false, false, "N SSE2, factors general-register"},
        {255, 200, true, false, "N SSE2, factors general-register, v1.5 fits"},
        {255, 255, false, false, "N SSE2, factors general-register at their largest"},
        {256, 255, true, false, "P SSE2, Q general-register"},
        {256, 256, false, false, "every engine SSE2"},
        {300, 100, false, false, "factors of both families"},
        {21, 20, false, false, "N of 41 bits: type 1 window 1"},
        {21, 21, true, false, "N of 42 bits: type 1 window 2"},
        {42, 41, true, false, "factor windows 2 and 1"},
        {89, 89, false, false, "N of 178 bits: type 1 window 2"},
        {90, 89, true, false, "N of 179 bits: type 1 window 3"},
        {179, 178, true, false, "factor windows 3 and 2"},
        {359, 358, false, false, "N of 717 bits: type 1 window 3"},
        {359, 359, false, false, "N of 718 bits: type 1 window 4"},
        {718, 717, false, false, "factor windows 4 and 3"},
        {176, 176, true, true, "e as long as N: generation's largest scratch"},
        {112, 112, true, true, "e as long as N, of 224 bits: generation's scratch the private size"},
        {1333, 1333, false, false, "N of 2666 bits: type 1 window 4"},
        {1334, 1333, false, false, "N of 2667 bits: type 1 window 5"},
    };
    Prng prng("5ca1ab1e5ca1ab1e5ca1ab1e5ca1ab1e");
    for (const auto& r : rows) {
        if (!kFullTable && !r.emulated)
            continue;
        SCOPED_TRACE(testing::Message() << r.p << " + " << r.q << " bits: " << r.what);
        Key key;
        std::string n, d;
        ASSERT_EQ(generate(key, r.p, r.q, prng, &n, &d, r.longE ? longExponent(r.p + r.q) : "10001"), qelStsNoErr);
        ASSERT_EQ(key.bitsN, r.p + r.q);
        useKey(key);
        EXPECT_EQ(validate(key, true, prng), qelIsValid);

        /* the key in a context laid out for factors of one bit more */
        const int m = std::max(r.p, r.q) + 1, room = m / 32 + 2;
        BigNum P(room), Q(room), DP(room), DQ(room), QI(room);
        ASSERT_EQ(qelsRSA_GetPrivateKeyType2(P.ptr(), Q.ptr(), DP.ptr(), DQ.ptr(), QI.ptr(), key.Prv2()), qelStsNoErr);
        int size = 0, before = 0, after = 0, own = 0;
        ASSERT_EQ(qelsRSA_GetSizePrivateKeyType2(m, m, &size), qelStsNoErr);
        Mem larger(size);
        auto* ctx = larger.as<_cpRSAPrivateKeyCtx>();
        ASSERT_EQ(qelsRSA_InitPrivateKeyType2(m, m, ctx, size), qelStsNoErr);
        ASSERT_EQ(qelsRSA_GetBufferSizePrivateKey(&before, ctx), qelStsNoErr);
        ASSERT_EQ(qelsRSA_SetPrivateKeyType2(P.ptr(), Q.ptr(), DP.ptr(), DQ.ptr(), QI.ptr(), ctx), qelStsNoErr);
        ASSERT_EQ(qelsRSA_GetBufferSizePrivateKey(&after, ctx), qelStsNoErr);
        ASSERT_EQ(qelsRSA_GetBufferSizePrivateKey(&own, key.Prv2()), qelStsNoErr);
        EXPECT_EQ(after, own);
        EXPECT_GE(before, after);
    }
}

TEST(RsaKeyGeneration, ArgumentChecks)
{
    Key key;
    int size = 0;
    ASSERT_EQ(qelsRSA_GetSizePrivateKeyType2(128, 128, &size), qelStsNoErr);
    key.prv2 = Mem(size);
    ASSERT_EQ(qelsRSA_InitPrivateKeyType2(128, 128, key.Prv2(), size), qelStsNoErr);
    Mem buf = key.prvBuffer(key.Prv2());
    Prng prng;
    BigNum N(8), eOut(8), D(8), shortN(7), shortE(1);
    auto gen = [&](_cpBigNum* e, _cpBigNum* n, _cpBigNum* eo, _cpBigNum* d) {
        return qelsRSA_GenerateKeys(e, n, eo, d, key.Prv2(), buf.p(), 0, nullptr, qelsPRNGen, prng.ctx());
    };
    struct {
        const char* e;
        QelStatusCode want;
    } exps[] = {{"0", qelStsOutOfRangeErr}, {"-3", qelStsOutOfRangeErr}, {"1", qelStsBadArgErr},
                {"2", qelStsBadArgErr},     {"4", qelStsBadArgErr}};
    for (const auto& c : exps) {
        BigNum e(2, c.e);
        EXPECT_EQ(gen(e.ptr(), N.ptr(), eOut.ptr(), D.ptr()), c.want) << c.e;
    }
    BigNum e3(2, "3"), eLong(2, "100000001");
    EXPECT_EQ(gen(nullptr, N.ptr(), eOut.ptr(), D.ptr()), qelStsNullPtrErr);
    EXPECT_EQ(gen(e3.ptr(), nullptr, eOut.ptr(), D.ptr()), qelStsNullPtrErr);
    EXPECT_EQ(gen(e3.ptr(), N.ptr(), (_cpBigNum*)buf.p(), D.ptr()), qelStsContextMatchErr);
    /* eOut too short: nothing written; N too short: after eOut has e */
    EXPECT_EQ(gen(eLong.ptr(), N.ptr(), shortE.ptr(), D.ptr()), qelStsSizeErr);
    EXPECT_EQ(shortE.hex(), "00000000");
    EXPECT_EQ(gen(e3.ptr(), shortN.ptr(), eOut.ptr(), D.ptr()), qelStsSizeErr);
    EXPECT_EQ(eOut.hex(), "00000003");
    EXPECT_EQ(gen(e3.ptr(), N.ptr(), eOut.ptr(), shortN.ptr()), qelStsSizeErr);
    EXPECT_EQ(qelsRSA_GenerateKeys(e3.ptr(), N.ptr(), eOut.ptr(), D.ptr(), key.Prv2(), buf.p(), 0, nullptr, nullptr,
                                   nullptr),
              qelStsNullPtrErr);
    EXPECT_EQ(qelsRSA_GenerateKeys(e3.ptr(), N.ptr(), eOut.ptr(), D.ptr(), (_cpRSAPrivateKeyCtx*)buf.p(), buf.p(), 0,
                                   nullptr, qelsPRNGen, prng.ctx()),
              qelStsContextMatchErr);
    /* d is optional; e = 3 works */
    EXPECT_EQ(gen(e3.ptr(), N.ptr(), eOut.ptr(), nullptr), qelStsNoErr);
    EXPECT_EQ(rsatest::bitsOfHex(N.hex()), 256);
}

/* The key's N must exceed e. An e longer than N, or not below the product of the largest numbers
 * of the factors' sizes, fits no key: refused before anything is drawn. For an e as long as N
 * the factors are drawn until N exceeds it, within the attempts of the search. Every key made
 * validates. */
TEST(RsaKeyGeneration, ExponentBelowN)
{
    const int a = 96, b = 33, n = a + b;
    BigNum largest(10), belowLargest(10), threeQuarters(10), ones(10), two(1, "2");
    ASSERT_EQ(qelsMul_BN(BigNum(10, allOnes(a)).ptr(), BigNum(10, allOnes(b)).ptr(), largest.ptr()), qelStsNoErr);
    ASSERT_EQ(qelsSub_BN(largest.ptr(), two.ptr(), belowLargest.ptr()), qelStsNoErr);
    ASSERT_EQ(qelsAdd_BN(BigNum(10, powerOfTwoPlus(n, 1)).ptr(), BigNum(10, powerOfTwoPlus(n - 1, 0)).ptr(),
                         threeQuarters.ptr()),
              qelStsNoErr);
    const struct {
        int p, q;
        std::string e;
        QelStatusCode want;
        const char* what;
    } rows[] = {
        {224, 33, allOnes(257), qelStsSizeErr, "2^257 - 1 for factors of 224 and 33 bits"},
        {a, b, allOnes(n - 1), qelStsNoErr, "one bit shorter than N, the largest"},
        {a, b, powerOfTwoPlus(n, 1), qelStsNoErr, "as long as N, the smallest"},
        {a, b, rsatest::strip(threeQuarters.hex()), qelStsNoErr, "as long as N, three quarters up"},
        {a, b, rsatest::strip(belowLargest.hex()), qelStsInsufficientEntropy,
         "as long as N, below the largest product only"},
        {a, b, rsatest::strip(largest.hex()), qelStsSizeErr, "the largest product"},
        {a, b, allOnes(n), qelStsSizeErr, "as long as N, the largest"},
        {a, b, powerOfTwoPlus(n + 1, 1), qelStsSizeErr, "one bit longer than N, as many words"},
    };
    Prng prng;
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.p << " + " << r.q << " bits, e " << r.what);
        Key key;
        if (r.want == qelStsNoErr) {
            std::string nHex;
            ASSERT_EQ(generate(key, r.p, r.q, prng, &nHex, nullptr, r.e), qelStsNoErr);
            EXPECT_EQ(rsatest::bitsOfHex(nHex), n);
            EXPECT_EQ(validate(key, false, prng), qelIsValid);
            EXPECT_EQ(validate(key, true, prng), qelIsValid);
            continue;
        }
        /* refused without a draw; the exhausted search after its 5 * bitsP candidate draws, none
         * leaving room for a Q */
        Counting c{&prng};
        EXPECT_EQ(generate(key, r.p, r.q, r.e, countingBits, &c), r.want);
        EXPECT_EQ(c.calls, r.want == qelStsSizeErr ? 0 : 5 * r.p);
    }
}

TEST(RsaKeyGeneration, FailuresLeaveTheKeyUnusable)
{
    Prng prng;
    Key key;
    ASSERT_EQ(generate(key, 128, 128, prng), qelStsNoErr);
    Mem buf = key.prvBuffer(key.Prv2());
    auto decryptStatus = [&]() {
        BigNum x(10, "5"), y(10);
        return qelsRSA_Decrypt(x.ptr(), y.ptr(), key.Prv2(), buf.p());
    };
    ASSERT_EQ(decryptStatus(), qelStsNoErr);
    auto factorAreasZero = [&]() {
        const _cpRSAPrivateKeyCtx* k = RSA_PRV(key.Prv2());
        return gsIsZeroWords(k->pDp, 4) && gsIsZeroWords(k->pDq, 4) && gsIsZeroWords(k->pQinv, 4)
               && gsIsZeroWords(k->pMontP->pModulus, 4) && gsIsZeroWords(k->pMontQ->pModulus, 4)
               && gsIsZeroWords(k->pMontP->pMontR, 4);
    };

    /* a callback that fails from the first draw, or from some witness on (until a candidate
     * draw fails too): qelStsErr, whatever status it gave (a positive one included) */
    const struct {
        int failAfter;
        QelStatusCode failWith;
    } failing[] = {{0, (QelStatusCode)-77}, {0, qelStsInsufficientEntropy}, {3, (QelStatusCode)-77}};
    for (const auto& f : failing) {
        SCOPED_TRACE(testing::Message() << f.failAfter << " " << f.failWith);
        Counting c{&prng};
        c.failAfter = f.failAfter;
        c.failWith = f.failWith;
        EXPECT_EQ(generate(key, 128, 128, "10001", countingBits, &c), qelStsErr);
        EXPECT_TRUE(factorAreasZero());
        EXPECT_EQ(decryptStatus(), qelStsIncompleteContextErr);
        ASSERT_EQ(generate(key, 128, 128, prng), qelStsNoErr);
    }

    /* zero bits: every candidate is 2^127 + 1 (divisible by 3); 5 * 128 candidates drawn */
    int calls = 0;
    EXPECT_EQ(generate(key, 128, 128, "10001", zeroBits, &calls), qelStsInsufficientEntropy);
    EXPECT_EQ(calls, 640);
    EXPECT_TRUE(factorAreasZero());
    EXPECT_EQ(decryptStatus(), qelStsIncompleteContextErr);
}

/* A callback that fails once, on the first witness draw (the first draw into another place
 * than the first candidate's), and gives the generator's bits otherwise. */
struct FailOnWitness {
    Prng* prng;
    uint32_t* candidate = nullptr;
    int calls = 0, failedAt = -1;
};
QelStatusCode failOnWitness(uint32_t* p, int nBits, void* param)
{
    FailOnWitness* c = (FailOnWitness*)param;
    if (!c->candidate)
        c->candidate = p;
    if (p != c->candidate && c->failedAt < 0) {
        c->failedAt = c->calls++;
        return qelStsErr;
    }
    c->calls++;
    return qelsPRNGen(p, nBits, c->prng->ctx());
}

/* A witness that cannot be drawn only rejects its candidate: the search goes on. */
TEST(RsaKeyGeneration, FailedWitnessDrawRejectsTheCandidateOnly)
{
    Prng prng;
    Key key;
    FailOnWitness c{&prng};
    ASSERT_EQ(generate(key, 128, 128, "10001", failOnWitness, &c), qelStsNoErr);
    EXPECT_GT(c.failedAt, 0);
    EXPECT_GT(c.calls, c.failedAt + 1);
    EXPECT_EQ(validate(key, true, prng), qelIsValid);
}

/* ---- validation ---- */

struct Validation : ::testing::Test {
    Prng prng;
    Key key;
    std::string n, d;
    void SetUp() override { ASSERT_EQ(generate(key, 256, 256, prng, &n, &d), qelStsNoErr); }
    /* The type 2 key's values as hex. */
    std::string part(int which)
    {
        BigNum P(10), Q(10), DP(10), DQ(10), QI(10);
        EXPECT_EQ(qelsRSA_GetPrivateKeyType2(P.ptr(), Q.ptr(), DP.ptr(), DQ.ptr(), QI.ptr(), key.Prv2()), qelStsNoErr);
        BigNum* all[] = {&P, &Q, &DP, &DQ, &QI};
        return rsatest::strip(all[which]->hex());
    }
    std::string plusOne(const std::string& h)
    {
        BigNum a(20, h), one(1, "1"), r(20);
        EXPECT_EQ(qelsAdd_BN(a.ptr(), one.ptr(), r.ptr()), qelStsNoErr);
        return rsatest::strip(r.hex());
    }
};

TEST_F(Validation, GoodKeysAndTheLambdaExponent)
{
    EXPECT_EQ(validate(key, false, prng), qelIsValid);
    EXPECT_EQ(validate(key, true, prng), qelIsValid);
    /* d modulo lcm(P - 1, Q - 1) */
    BigNum P(10, part(0)), Q(10, part(1)), one(1, "1"), p1(10), q1(10), g(10), phi(20), lambda(20), r(20), E(1, "10001"),
        dl(20);
    ASSERT_EQ(qelsSub_BN(P.ptr(), one.ptr(), p1.ptr()), qelStsNoErr);
    ASSERT_EQ(qelsSub_BN(Q.ptr(), one.ptr(), q1.ptr()), qelStsNoErr);
    ASSERT_EQ(qelsGcd_BN(p1.ptr(), q1.ptr(), g.ptr()), qelStsNoErr);
    ASSERT_EQ(qelsMul_BN(p1.ptr(), q1.ptr(), phi.ptr()), qelStsNoErr);
    ASSERT_EQ(qelsDiv_BN(phi.ptr(), g.ptr(), lambda.ptr(), r.ptr()), qelStsNoErr);
    ASSERT_EQ(qelsModInv_BN(E.ptr(), lambda.ptr(), dl.ptr()), qelStsNoErr);
    ASSERT_NE(rsatest::strip(dl.hex()), d) << "gcd(P-1, Q-1) > 1 for every RSA key, so the two exponents differ";
    key.setType1(n, rsatest::strip(dl.hex()));
    EXPECT_EQ(validate(key, true, prng), qelIsValid);
}

TEST_F(Validation, BrokenKeys)
{
    const std::string nFlip = plusOne(plusOne(n)); /* N + 2: one bit away, still odd */
    struct Case {
        const char* what;
        std::function<void(Validation&)> spoil;
    } cases[] = {
        {"even e", [](Validation& v) { v.key.setPublic(v.n, "10000"); }},
        {"e = 1", [](Validation& v) { v.key.setPublic(v.n, "1"); }},
        {"e = N", [](Validation& v) { v.key.setPublic(v.n, v.n); }},
        {"N off by one bit", [&](Validation& v) { v.key.setPublic(nFlip, "10001"); }},
        {"type 1 with another N", [&](Validation& v) { v.key.setType1(nFlip, v.d); }},
        {"dP + 1",
         [](Validation& v) { v.key.setType2(v.part(0), v.part(1), v.plusOne(v.part(2)), v.part(3), v.part(4)); }},
        {"dQ + 1",
         [](Validation& v) { v.key.setType2(v.part(0), v.part(1), v.part(2), v.plusOne(v.part(3)), v.part(4)); }},
        {"qInv + 1",
         [](Validation& v) { v.key.setType2(v.part(0), v.part(1), v.part(2), v.part(3), v.plusOne(v.part(4))); }},
        {"d + 2", [](Validation& v) { v.key.setType1(v.n, v.plusOne(v.plusOne(v.d))); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Validation& v = *this;
        v.key = Key();
        ASSERT_EQ(generate(v.key, 256, 256, v.prng, &v.n, &v.d), qelStsNoErr);
        c.spoil(v);
        EXPECT_EQ(validate(v.key, true, v.prng), qelIsInvalid);
    }
}

TEST_F(Validation, CompositeFactor)
{
    /* P = p1 * p2 (two 96-bit primes), with a prime Q and N = P * Q; the other values are
     * arbitrary, the primality checks come first */
    Mem pc;
    int size = 0;
    ASSERT_EQ(qelsPrimeGetSize(256, &size), qelStsNoErr);
    pc = Mem(size);
    ASSERT_EQ(qelsPrimeInit(256, pc.as<_cpPrime>()), qelStsNoErr);
    BigNum p1(8), p2(8), Q(8), P(8), N(16);
    ASSERT_EQ(qelsPrimeGen_BN(p1.ptr(), 96, 10, pc.as<_cpPrime>(), qelsPRNGen, prng.ctx()), qelStsNoErr);
    ASSERT_EQ(qelsPrimeGen_BN(p2.ptr(), 96, 10, pc.as<_cpPrime>(), qelsPRNGen, prng.ctx()), qelStsNoErr);
    ASSERT_EQ(qelsPrimeGen_BN(Q.ptr(), 192, 10, pc.as<_cpPrime>(), qelsPRNGen, prng.ctx()), qelStsNoErr);
    ASSERT_EQ(qelsMul_BN(p1.ptr(), p2.ptr(), P.ptr()), qelStsNoErr);
    ASSERT_EQ(qelsMul_BN(P.ptr(), Q.ptr(), N.ptr()), qelStsNoErr);
    Key bad;
    bad.setPublic(rsatest::strip(N.hex()), "10001");
    bad.setType2(rsatest::strip(P.hex()), rsatest::strip(Q.hex()), "3", "3", "1");
    EXPECT_EQ(validate(bad, false, prng), qelIsComposite);
}

TEST_F(Validation, ShortModulusWordAndArguments)
{
    /* 80-bit factors: N has one word less than P and Q together */
    Key k;
    ASSERT_EQ(generate(k, 80, 80, prng), qelStsNoErr);
    EXPECT_EQ(validate(k, true, prng), qelIsValid);

    /* a failing callback is reported as its status, without a verdict */
    Counting c{&prng};
    c.failAfter = 0;
    c.failWith = (QelStatusCode)-77;
    Mem buf = key.prvBuffer(key.Prv2());
    QelCheckVerdict v = (QelCheckVerdict)-1;
    EXPECT_EQ(qelsRSA_ValidateKeys(&v, key.Pub(), key.Prv2(), nullptr, buf.p(), 0, nullptr, countingBits, &c),
              (QelStatusCode)-77);
    EXPECT_EQ((int)v, -1);

    EXPECT_EQ(qelsRSA_ValidateKeys(nullptr, key.Pub(), key.Prv2(), nullptr, buf.p(), 0, nullptr, qelsPRNGen,
                                   prng.ctx()),
              qelStsNullPtrErr);
    Key unset;
    int size = 0;
    ASSERT_EQ(qelsRSA_GetSizePublicKey(512, 17, &size), qelStsNoErr);
    unset.pub = Mem(size);
    ASSERT_EQ(qelsRSA_InitPublicKey(512, 17, unset.Pub(), size), qelStsNoErr);
    EXPECT_EQ(qelsRSA_ValidateKeys(&v, unset.Pub(), key.Prv2(), nullptr, buf.p(), 0, nullptr, qelsPRNGen, prng.ctx()),
              qelStsIncompleteContextErr);
    EXPECT_EQ(qelsRSA_ValidateKeys(&v, key.Pub(), key.Prv1(), nullptr, buf.p(), 0, nullptr, qelsPRNGen, prng.ctx()),
              qelStsContextMatchErr);
}

/* Factors just past a word boundary whose product falls one bit short of their sizes together:
 * the type 2 key's N engine, laid out for bitsP + bitsQ bits, holds N over one word more than N
 * needs. Such keys are valid. (The factors are the first primes above 2^(bits - 1) with
 * gcd(e, p - 1) = 1.) */
TEST_F(Validation, ModulusOneWordShorterThanTheFactors)
{
    const struct {
        int bitsP, offP, bitsQ, offQ;
    } cases[] = {{513, 75, 512, 111}, {512, 111, 513, 75}, {33, 15, 32, 11}, {65, 13, 96, 9}, {545, 163, 480, 221}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bitsP << " + " << c.bitsQ << " bits");
        const int w = 40;
        BigNum P(w, powerOfTwoPlus(c.bitsP, c.offP)), Q(w, powerOfTwoPlus(c.bitsQ, c.offQ)), E(1, "10001"),
            one(1, "1"), p1(w), q1(w), dp(w), dq(w), qr(w), qi(w), n(w), phi(w), d(w);
        ASSERT_EQ(qelsSub_BN(P.ptr(), one.ptr(), p1.ptr()), qelStsNoErr);
        ASSERT_EQ(qelsSub_BN(Q.ptr(), one.ptr(), q1.ptr()), qelStsNoErr);
        ASSERT_EQ(qelsModInv_BN(E.ptr(), p1.ptr(), dp.ptr()), qelStsNoErr);
        ASSERT_EQ(qelsModInv_BN(E.ptr(), q1.ptr(), dq.ptr()), qelStsNoErr);
        ASSERT_EQ(qelsMod_BN(Q.ptr(), P.ptr(), qr.ptr()), qelStsNoErr);
        ASSERT_EQ(qelsModInv_BN(qr.ptr(), P.ptr(), qi.ptr()), qelStsNoErr);
        ASSERT_EQ(qelsMul_BN(P.ptr(), Q.ptr(), n.ptr()), qelStsNoErr);
        ASSERT_EQ(qelsMul_BN(p1.ptr(), q1.ptr(), phi.ptr()), qelStsNoErr);
        ASSERT_EQ(qelsModInv_BN(E.ptr(), phi.ptr(), d.ptr()), qelStsNoErr);
        Key k;
        k.setPublic(rsatest::strip(n.hex()), "10001");
        k.setType2(rsatest::strip(P.hex()), rsatest::strip(Q.hex()), rsatest::strip(dp.hex()),
                   rsatest::strip(dq.hex()), rsatest::strip(qi.hex()));
        k.setType1(rsatest::strip(n.hex()), rsatest::strip(d.hex()));
        ASSERT_EQ(k.bitsN, c.bitsP + c.bitsQ - 1);
        EXPECT_EQ(validate(k, false, prng), qelIsValid);
        EXPECT_EQ(validate(k, true, prng), qelIsValid);
    }
}

/* ---- schemes on generated small keys ---- */

TEST(RsaGeneratedKeys, Pkcs15SigningFitsA512BitKeyWithSha256)
{
    Prng prng;
    Key key;
    ASSERT_EQ(generate(key, 256, 256, prng), qelStsNoErr);
    Mem vb = key.prvBuffer(key.Prv2()), pb = key.pubBuffer();
    Bytes sig(64);
    const uint8_t m = 'x';
    int valid = 0;
    ASSERT_EQ(qelsRSASign_PKCS1v15(&m, 1, sig.data(), key.Prv2(), key.Pub(), qelHashAlgorithm_SHA256, vb.p()),
              qelStsNoErr);
    EXPECT_EQ(qelsRSAVerify_PKCS1v15(&m, 1, sig.data(), &valid, key.Pub(), qelHashAlgorithm_SHA256, pb.p()),
              qelStsNoErr);
    EXPECT_EQ(valid, 1);
}

}  // namespace
