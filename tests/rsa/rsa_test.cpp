/* RSA: the choice of engine by modulus size, every engine against the offline file and against
 * the others, key contexts and their sizes, RSAEP and RSADP with keys of both private types. */
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include "support/big_numbers.h"
#include "support/engine.h"
#include "support/placed.h"
#include "rsa/rsa_internal.h"
#include "support/vectors.h"

using bntest::BigNum;
using bntest::H;
using bntest::W;
using bntest::Words;

namespace {

/* A modular engine of the RSA kind in its own memory, over m's exact bit size. */
struct Engine : qeltest::EngineMemory {
    gsModEngine* e;
    explicit Engine(const Words& m)
        : EngineMemory(m.data(), 32 * (int)m.size() - cpNLZ_BNU(m.back()), 2, gsModArithRSA()), e(get())
    {
        EXPECT_EQ(status(), qelStsNoErr);
    }
};

const gsMethod_RSA* allMethods[4] = {gsMethod_RSA_gpr_public(), gsMethod_RSA_gpr_private(),
                                     gsMethod_RSA_sse2_public(), gsMethod_RSA_sse2_private()};
const char* methodNames[4] = {"gpr public", "gpr private", "sse2 public", "sse2 private"};

/* y = x^e with one record; eBits for the private records may exceed e's length. */
Words run(const gsMethod_RSA* rec, const Words& m, const Words& x, const Words& e, int eBits)
{
    Engine eng(m);
    const int bits = eng.e->modBitLen;
    std::vector<uint32_t> buffer(rec->bufferWords(bits) + 1, 0xA5A5A5A5);
    Words y(m.size() + 1, 0xDEADBEEF);
    Words ee = e;
    ee.resize((eBits + 31) / 32, 0);
    EXPECT_EQ(rec->exp(y.data(), x.data(), (int)x.size(), ee.data(), eBits, eng.e, buffer.data()), (int)m.size());
    EXPECT_EQ(y[m.size()], 0xDEADBEEFu) << "written past modLen";
    y.resize(m.size());
    return y;
}

int bitsOf(const Words& w)
{
    int n = cpTrimLen_BNU(w.data(), (int)w.size());
    return 32 * n - cpNLZ_BNU(w[n - 1]);
}

Words fit(const Words& v, size_t n)
{
    Words r = v;
    r.resize(n, 0);
    return r;
}

/* A random odd number of exactly `bits` bits. */
/* The sweeps over modulus sizes run in full in the host builds. Under the emulator they keep
 * every size up to 1056 bits (33 words, an odd count past the 1024-bit thresholds) and, above,
 * one of each word-boundary class: a bit under a word (2047), whole words (2048), a bit over
 * (4097). */
bool sweepSize(int bits)
{
#ifdef QEL_TEST_LARGE_SIZES
    (void)bits;
    return true;
#else
    return bits <= 1056 || bits == 2047 || bits == 2048 || bits == 4097;
#endif
}

Words randomOdd(std::mt19937& rng, int bits)
{
    const int n = (bits + 31) / 32;
    Words m(n);
    for (auto& v : m) v = rng();
    m[0] |= 1;
    m[n - 1] &= bits % 32 ? (1u << (bits % 32)) - 1 : ~0u;
    m[n - 1] |= 1u << ((bits - 1) % 32);
    return m;
}

TEST(RsaEngines, DispatchByModulusSize)
{
    /* four engines: general-register for 8 to 8192 bits, SSE2 for 256 to 13312 bits */
    const int ranges[4][2] = {{8, 8192}, {8, 8192}, {256, 13312}, {256, 13312}};
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(allMethods[k]->loBits, ranges[k][0]) << methodNames[k];
        EXPECT_EQ(allMethods[k]->hiBits, ranges[k][1]) << methodNames[k];
        for (int j = 0; j < k; j++)
            EXPECT_NE((void*)allMethods[k]->exp, (void*)allMethods[j]->exp) << methodNames[k] << ", " << methodNames[j];
    }
    EXPECT_EQ(gsRSA_ChooseMethod(255, false), gsMethod_RSA_gpr_public());
    EXPECT_EQ(gsRSA_ChooseMethod(255, true), gsMethod_RSA_gpr_private());
    EXPECT_EQ(gsRSA_ChooseMethod(256, false), gsMethod_RSA_sse2_public());
    EXPECT_EQ(gsRSA_ChooseMethod(256, true), gsMethod_RSA_sse2_private());
    EXPECT_EQ(gsRSA_ChooseMethod(8, true), gsMethod_RSA_gpr_private());
    EXPECT_EQ(gsRSA_ChooseMethod(8192, false), gsMethod_RSA_sse2_public());
    EXPECT_EQ(gsRSA_ChooseMethod(8192, true), gsMethod_RSA_sse2_private());
    EXPECT_EQ(gsRSA_ChooseMethod(13313, false), gsMethod_RSA_gpr_public());
    EXPECT_EQ(gsRSA_ChooseMethod(13313, true), gsMethod_RSA_gpr_private());
    const int widths[][2] = {{41, 1}, {42, 2}, {178, 2}, {179, 3}, {717, 3}, {718, 4},
                             {2666, 4}, {2667, 5}, {4096, 5}, {4097, 6}};
    for (auto& w : widths)
        EXPECT_EQ(gsRSA_WinSize(w[0]), w[1]) << w[0];
    /* scratch of the 1024-bit public record: J = K = 38 */
    EXPECT_EQ(gsMontExpBinBuffer_sse2(1024), 14 * 38 + 60);
}

/* The scratch of the record chosen for a modulus grows with its size, across the switch to the
 * SSE2 engines at 256 bits and every change of window width: the scratch of a key's size covers
 * every smaller modulus (the smaller factor of a type 2 key, a key set into a context laid out
 * for more). So does the private general-register record's, which key generation and
 * validation call at every factor size. */
TEST(RsaEngines, ScratchGrowsWithTheModulus)
{
    for (int kind = 0; kind < 3; kind++) {
        SCOPED_TRACE(kind == 0 ? "public" : kind == 1 ? "private" : "private general-register");
        int last = 0;
        for (int bits = 1; bits <= RSA_MAX_BITS; bits++) {
            const gsMethod_RSA* m = kind == 2 ? gsMethod_RSA_gpr_private() : gsRSA_ChooseMethod(bits, kind == 1);
            const int words = m->bufferWords(bits);
            ASSERT_GE(words, last) << bits << " bits";
            last = words;
        }
    }
}

TEST(RsaEngines, EveryEngineAgainstOfflineValues)
{
    int records = 0;
    for (const auto& rec : qeltest::readVectorPath(RSA_VECTORS)) {
        if (!rec.has("BITS"))
            continue;
        SCOPED_TRACE(rec.where());
        const int bits = (int)rec.number("BITS");
        if (!sweepSize(bits))
            continue;
        const Words m = W(rec.text("M"));
        ASSERT_EQ(bitsOf(m), bits);
        const Words x = W(rec.text("X")), e = W(rec.text("E"));
        const Words want = fit(W(rec.text("Y")), m.size());
        const int eBits = bitsOf(e);
        for (int k = 0; k < 4; k++) {
            const gsMethod_RSA* r = allMethods[k];
            const bool priv = (k & 1) != 0;
            /* the SSE2 engines serve 256 bits and more */
            if (k >= 2 && bits < 256)
                continue;
            /* long exponents on the 32-bit schoolbook engines only up to 1024 bits (slow under
             * emulation); above, the next test compares them with the SSE2 engines */
            if (k < 2 && bits > 1024 && eBits > 512)
                continue;
            /* private engines over the modulus' size too, e zero-extended */
            EXPECT_EQ(H(run(r, m, x, e, eBits)), H(want)) << methodNames[k];
            if (priv && (k >= 2 || bits <= 1024)) {
                EXPECT_EQ(H(run(r, m, x, e, bits)), H(want)) << methodNames[k] << " over the modulus size";
            }
        }
        records++;
    }
    EXPECT_GT(records, 70);
}

/* Random moduli of every odd word count and the sizes around the switch; short exponents keep
 * the general-register engines quick. */
TEST(RsaEngines, EnginesAgreeWithEachOther)
{
    std::mt19937 rng(26);
    std::vector<int> sizes = {256, 257, 287, 1023, 1025, 2047, 4095, 8191, 8192};
    for (int words = 9; words <= 256; words += 14)
        sizes.push_back(32 * words);
    for (int bits : sizes) {
        SCOPED_TRACE(bits);
        const int n = (bits + 31) / 32;
        const Words m = randomOdd(rng, bits);
        if (!sweepSize(bits))
            continue;
        Words x(n), e(2);
        for (auto& v : x) v = rng();
        x[n - 1] = m[n - 1] - 1;
        for (auto& v : e) v = rng();
        e[1] |= 0x80000000u;
        const Words ref = run(allMethods[0], m, x, e, 64);
        for (int k = 1; k < 4; k++)
            EXPECT_EQ(H(run(allMethods[k], m, x, e, 64)), H(ref)) << methodNames[k];
        /* a short exponent over the modulus' size: the same result */
        EXPECT_EQ(H(run(allMethods[3], m, x, e, bits)), H(ref));
        /* zero exponent gives one, zero base gives zero */
        Words one(n, 0);
        one[0] = 1;
        EXPECT_EQ(H(run(allMethods[3], m, x, Words{0}, bits)), H(one));
        if (bits <= 2048) {
            EXPECT_EQ(H(run(allMethods[1], m, x, Words{0}, bits)), H(one));
        }
        EXPECT_EQ(H(run(allMethods[3], m, Words{0}, e, 64)), H(Words(n, 0)));
    }
}

/* The engine constants of a secret modulus (masked doublings, Montgomery squarings) against
 * the long division's, for moduli of exactly modBits bits and of one bit less (the product of
 * two factors can be). */
TEST(RsaEngines, SecretModulusConstantsMatchDivision)
{
    std::mt19937 rng(32);
    std::vector<Words> moduli = {{1}, {3}};
    for (int n = 1; n <= 66; n++)
        moduli.push_back(randomOdd(rng, 32 * (n - 1) + 1 + (7 * n) % 32));
    for (int n : {1, 2, 3, 17, 64})
        for (int top = 0; top < 32; top++)
            moduli.push_back(randomOdd(rng, 32 * (n - 1) + top + 1));
    /* 2^k - 1, among them 2^(32n) - 1 */
    for (int k : {2, 5, 31, 32, 33, 63, 64, 65, 95, 96, 97, 1023, 1024, 2048, 2049}) {
        Words m((k + 31) / 32, ~0u);
        if (k % 32)
            m.back() = (1u << (k % 32)) - 1;
        moduli.push_back(m);
    }
    for (const Words& m : moduli) {
        const int bits = bitsOf(m);
        for (int modBits : {bits, bits + 1}) {
            SCOPED_TRACE(H(m) + " as " + std::to_string(modBits) + " bits");
            Words mm = fit(m, (modBits + 31) / 32);
            int size = 0;
            ASSERT_EQ(gsModEngineGetSize(modBits, 2, &size), qelStsNoErr);
            std::vector<uint32_t> a(size / 4 + 1), b(size / 4 + 1);
            auto* ea = (gsModEngine*)a.data();
            auto* eb = (gsModEngine*)b.data();
            ASSERT_EQ(gsModEngineInit(ea, mm.data(), modBits, 2, gsModArithRSA()), qelStsNoErr);
            ASSERT_EQ(gsModEngineInit_sscm(eb, mm.data(), modBits, 2, gsModArithRSA()), qelStsNoErr);
            const int n = (int)mm.size();
            EXPECT_EQ(eb->montFactor, ea->montFactor);
            EXPECT_EQ(H(eb->pMontR, n), H(ea->pMontR, n));
            EXPECT_EQ(H(eb->pMontR2, n), H(ea->pMontR2, n));
        }
    }
}

/* ---- keys ---- */

struct Key {
    std::map<std::string, std::string> v; /* N E D P Q DP DQ QINV */
    std::vector<std::array<std::string, 3>> xyz;
};

std::vector<Key> keys()
{
    std::vector<Key> out;
    for (const auto& rec : qeltest::readVectorPath(RSA_VECTORS)) {
        if (rec.has("KEY")) {
            out.push_back({});
            for (const char* f : {"N", "E", "D", "P", "Q", "DP", "DQ", "QINV"})
                out.back().v[f] = rec.text(f);
        } else if (rec.has("Z") && !out.empty()) {
            out.back().xyz.push_back({rec.text("X"), rec.text("Y"), rec.text("Z")});
        }
    }
    return out;
}

/* A context in its own memory at a given misalignment (support/placed.h). */
using Ctx = qeltest::Placed;

int bitsHex(const std::string& h) { return bitsOf(W(h)); }

TEST(RsaKeys, SizeQueriesAndInitChecks)
{
    int size = 0;
    EXPECT_EQ(qelsRSA_GetSizePublicKey(8192, 8192, &size), qelStsNoErr);
    EXPECT_EQ(qelsRSA_GetSizePublicKey(8193, 17, &size), qelStsNotSupportedModeErr);
    EXPECT_EQ(qelsRSA_GetSizePublicKey(1024, 0, &size), qelStsBadArgErr);
    EXPECT_EQ(qelsRSA_GetSizePublicKey(1024, 1025, &size), qelStsBadArgErr);
    EXPECT_EQ(qelsRSA_GetSizePublicKey(1024, 17, nullptr), qelStsNullPtrErr);
    EXPECT_EQ(qelsRSA_GetSizePrivateKeyType2(512, 513, &size), qelStsBadArgErr);
    EXPECT_EQ(qelsRSA_GetSizePrivateKeyType2(4097, 4096, &size), qelStsNotSupportedModeErr);
    EXPECT_EQ(qelsRSA_GetSizePrivateKeyType2(4, 4, &size), qelStsNoErr);
    EXPECT_EQ(qelsRSA_GetSizePrivateKeyType2(0, 0, &size), qelStsBadArgErr);
#if defined(__i386__)
    /* the sizes of the 32-bit build: eng(len) = 68 + 20 len */
    EXPECT_EQ(qelsRSA_GetSizePublicKey(1024, 17, &size), qelStsNoErr);
    EXPECT_EQ(size, 4 * 1 + (68 + 20 * 32) + 34);
    EXPECT_EQ(qelsRSA_GetSizePrivateKeyType1(2048, 2048, &size), qelStsNoErr);
    EXPECT_EQ(size, 4 * 64 + (68 + 20 * 64) + 62);
    EXPECT_EQ(qelsRSA_GetSizePrivateKeyType2(1024, 1024, &size), qelStsNoErr);
    EXPECT_EQ(size, 2 * (68 + 20 * 32) + (68 + 20 * 64) + 8 * 32 + 4 * 32 + 62);
#endif
    ASSERT_EQ(qelsRSA_GetSizePublicKey(1024, 17, &size), qelStsNoErr);
    Ctx c(size);
    EXPECT_EQ(qelsRSA_InitPublicKey(1024, 17, c.as<_cpRSAPublicKeyCtx>(), size - 1), qelStsMemAllocErr);
    for (int mis = 0; mis < 4; mis++) {
        Ctx d(size, mis);
        EXPECT_EQ(qelsRSA_InitPublicKey(1024, 17, d.as<_cpRSAPublicKeyCtx>(), size), qelStsNoErr);
        EXPECT_TRUE(d.guardIntact()) << "written past the size";
    }
}

struct KeySet {
    Ctx pub, prv1, prv2;
    int bufPub = 0, bufPrv1 = 0, bufPrv2 = 0;
    explicit KeySet(const Key& k) : pub(size(0, k)), prv1(size(1, k)), prv2(size(2, k))
    {
        const int nBits = bitsHex(k.v.at("N")), pBits = bitsHex(k.v.at("P")), qBits = bitsHex(k.v.at("Q"));
        EXPECT_EQ(qelsRSA_InitPublicKey(nBits, 32, pub.as<_cpRSAPublicKeyCtx>(), size(0, k)), qelStsNoErr);
        EXPECT_EQ(qelsRSA_InitPrivateKeyType1(nBits, nBits, prv1.as<_cpRSAPrivateKeyCtx>(), size(1, k)), qelStsNoErr);
        EXPECT_EQ(qelsRSA_InitPrivateKeyType2(pBits, qBits, prv2.as<_cpRSAPrivateKeyCtx>(), size(2, k)), qelStsNoErr);
        BigNum N(nBits / 32 + 1, k.v.at("N")), E(1, k.v.at("E")), D(nBits / 32 + 1, k.v.at("D"));
        BigNum P(pBits / 32 + 1, k.v.at("P")), Q(qBits / 32 + 1, k.v.at("Q"));
        BigNum dP(pBits / 32 + 1, k.v.at("DP")), dQ(qBits / 32 + 1, k.v.at("DQ")), qi(pBits / 32 + 1, k.v.at("QINV"));
        EXPECT_EQ(qelsRSA_SetPublicKey(N.ptr(), E.ptr(), pub.as<_cpRSAPublicKeyCtx>()), qelStsNoErr);
        EXPECT_EQ(qelsRSA_SetPrivateKeyType1(N.ptr(), D.ptr(), prv1.as<_cpRSAPrivateKeyCtx>()), qelStsNoErr);
        EXPECT_EQ(qelsRSA_SetPrivateKeyType2(P.ptr(), Q.ptr(), dP.ptr(), dQ.ptr(), qi.ptr(),
                                             prv2.as<_cpRSAPrivateKeyCtx>()), qelStsNoErr);
        EXPECT_EQ(qelsRSA_GetBufferSizePublicKey(&bufPub, pub.as<_cpRSAPublicKeyCtx>()), qelStsNoErr);
        EXPECT_EQ(qelsRSA_GetBufferSizePrivateKey(&bufPrv1, prv1.as<_cpRSAPrivateKeyCtx>()), qelStsNoErr);
        EXPECT_EQ(qelsRSA_GetBufferSizePrivateKey(&bufPrv2, prv2.as<_cpRSAPrivateKeyCtx>()), qelStsNoErr);
    }
    static int size(int kind, const Key& k)
    {
        const int nBits = bitsHex(k.v.at("N"));
        int s = 0;
        if (kind == 0)
            qelsRSA_GetSizePublicKey(nBits, 32, &s);
        else if (kind == 1)
            qelsRSA_GetSizePrivateKeyType1(nBits, nBits, &s);
        else
            qelsRSA_GetSizePrivateKeyType2(bitsHex(k.v.at("P")), bitsHex(k.v.at("Q")), &s);
        return s;
    }
};

/* Y = op(X) with a buffer of exactly the queried size, guarded above. */
template <typename K, typename F>
std::string apply(F op, const std::string& x, K* key, int bufBytes, int room, QelStatusCode want = qelStsNoErr)
{
    BigNum X(room + 1, x), Y(room);
    std::vector<uint8_t> buf(bufBytes + 4, 0x5A);
    EXPECT_EQ(op(X.ptr(), Y.ptr(), key, buf.data() + 1), want);
    EXPECT_EQ(buf[bufBytes + 1], 0x5A) << "scratch written past its size";
    Y.st()->number[Y.st()->size] = 0;
    return bntest::H(Y.st()->number, Y.st()->size);
}

std::string norm(const std::string& hex) { return H(fit(W(hex), cpTrimLen_BNU(W(hex).data(), (int)W(hex).size()))); }

TEST(RsaPrimitives, EncryptDecryptAgainstOfflineValues)
{
    const auto all = keys();
    ASSERT_EQ(all.size(), 3u);
    for (const Key& k : all) {
        KeySet ks(k);
        const int nBits = bitsHex(k.v.at("N"));
        const int room = (nBits + 31) / 32;
        SCOPED_TRACE(nBits);
        if (!sweepSize(nBits))
            continue;
#if defined(__i386__)
        if (nBits == 1024) {
            EXPECT_EQ(ks.bufPub, 2900);
        }
#endif
        for (const auto& t : k.xyz) {
            EXPECT_EQ(apply(qelsRSA_Encrypt, t[0], ks.pub.as<_cpRSAPublicKeyCtx>(), ks.bufPub, room), norm(t[1]));
            EXPECT_EQ(apply(qelsRSA_Decrypt, t[0], ks.prv1.as<_cpRSAPrivateKeyCtx>(), ks.bufPrv1, room), norm(t[2]));
            EXPECT_EQ(apply(qelsRSA_Decrypt, t[0], ks.prv2.as<_cpRSAPrivateKeyCtx>(), ks.bufPrv2, room), norm(t[2]));
            /* decryption undoes encryption */
            const std::string c = apply(qelsRSA_Encrypt, t[0], ks.pub.as<_cpRSAPublicKeyCtx>(), ks.bufPub, room);
            EXPECT_EQ(apply(qelsRSA_Decrypt, c, ks.prv2.as<_cpRSAPrivateKeyCtx>(), ks.bufPrv2, room), norm(t[0]));
        }
        /* X = 0 and 1; X = N refused for every key kind, also through a longer state */
        for (const char* x : {"0", "1"}) {
            EXPECT_EQ(apply(qelsRSA_Decrypt, x, ks.prv2.as<_cpRSAPrivateKeyCtx>(), ks.bufPrv2, room), norm(x));
            EXPECT_EQ(apply(qelsRSA_Encrypt, x, ks.pub.as<_cpRSAPublicKeyCtx>(), ks.bufPub, room), norm(x));
        }
        const std::string& N = k.v.at("N");
        apply(qelsRSA_Encrypt, N, ks.pub.as<_cpRSAPublicKeyCtx>(), ks.bufPub, room, qelStsOutOfRangeErr);
        apply(qelsRSA_Decrypt, N, ks.prv1.as<_cpRSAPrivateKeyCtx>(), ks.bufPrv1, room, qelStsOutOfRangeErr);
        apply(qelsRSA_Decrypt, N, ks.prv2.as<_cpRSAPrivateKeyCtx>(), ks.bufPrv2, room, qelStsOutOfRangeErr);
        apply(qelsRSA_Decrypt, "-5", ks.prv2.as<_cpRSAPrivateKeyCtx>(), ks.bufPrv2, room, qelStsOutOfRangeErr);
        apply(qelsRSA_Decrypt, "5", ks.prv2.as<_cpRSAPrivateKeyCtx>(), ks.bufPrv2, room - 1, qelStsSizeErr);
    }
}

/* A type 2 key whose product N is one bit shorter than bitsP + bitsQ and a word shorter than the
 * N engine: X >= N is refused although X has fewer words than the engine. */
TEST(RsaPrimitives, ShortProductKeyRefusesXAboveN)
{
    /* P = 2^32 + 15 (33 bits), Q = 2^31 + 11 (32 bits): N has 64 bits, the engine 65 (3 words) */
    const std::string P = "10000000f", Q = "8000000b";
    int size = 0;
    ASSERT_EQ(qelsRSA_GetSizePrivateKeyType2(33, 32, &size), qelStsNoErr);
    Ctx c(size);
    auto* key = c.as<_cpRSAPrivateKeyCtx>();
    ASSERT_EQ(qelsRSA_InitPrivateKeyType2(33, 32, key, size), qelStsNoErr);
    int buf = 0;
    EXPECT_EQ(qelsRSA_GetBufferSizePrivateKey(&buf, key), qelStsNoErr) << "unset type 2 key";
    EXPECT_EQ(apply(qelsRSA_Decrypt, "5", key, buf, 3, qelStsIncompleteContextErr), "00000000");
    BigNum bP(2, P), bQ(1, Q), dP(2, "3"), dQ(1, "5"), qi(2, "7");
    ASSERT_EQ(qelsRSA_SetPrivateKeyType2(bP.ptr(), bQ.ptr(), dP.ptr(), dQ.ptr(), qi.ptr(), key), qelStsNoErr);
    const auto* st = RSA_PRV(key);
    const uint64_t N = 0x10000000fULL * 0x8000000bULL;
    EXPECT_EQ(st->pMontN->modLen, 3);
    EXPECT_EQ(st->bitsN, 64);
    char hex[40];
    snprintf(hex, sizeof hex, "%016llx", (unsigned long long)N);
    ASSERT_EQ(qelsRSA_GetBufferSizePrivateKey(&buf, key), qelStsNoErr);
    apply(qelsRSA_Decrypt, hex, key, buf, 3, qelStsOutOfRangeErr);
    apply(qelsRSA_Decrypt, "ffffffffffffffff", key, buf, 3, qelStsOutOfRangeErr);
}

/* Y = op(X) for X in a record of the largest room (512 words), its size counting zero words up
 * to `size` (0: normalised); Y of `room` words and the scratch each in memory of exactly their
 * sizes with guard bytes behind. The status, then Y's value. */
template <typename K, typename F>
std::string applyWidened(F op, const std::string& x, int size, K* key, int bufBytes, int room)
{
    BigNum X(512, x);
    if (size)
        X.widen(size);
    int yBytes = 0;
    EXPECT_EQ(qelsBigNumGetSize(room, &yBytes), qelStsNoErr);
    qeltest::Placed y(yBytes), buf(bufBytes);
    auto* Y = y.as<_cpBigNum>();
    EXPECT_EQ(qelsBigNumInit(room, Y), qelStsNoErr);
    const QelStatusCode sts = op(X.ptr(), Y, key, buf.bytes());
    EXPECT_TRUE(y.guardIntact()) << "written past Y";
    EXPECT_TRUE(buf.guardIntact()) << "written past the scratch";
    return std::to_string(sts) + " " + H(BN_STATE(Y)->number, BN_STATE(Y)->size);
}

/* X's size counting zero words above its value, up to the largest room: every primitive gives
 * what it gives for the normalised X, and writes nothing past Y or the scratch. The 1024-bit
 * key of the offline file, and a 64-bit key whose N has fewer words than X's record by far. */
TEST(RsaPrimitives, SizesCountingZeroWordsActAsTheValue)
{
    KeySet ks(keys()[0]);
    auto* pub = ks.pub.as<_cpRSAPublicKeyCtx>();
    auto* prv1 = ks.prv1.as<_cpRSAPrivateKeyCtx>();
    auto* prv2 = ks.prv2.as<_cpRSAPrivateKeyCtx>();

    /* N = (2^32 + 15) (2^31 + 11), of 64 bits: a public and a type 1 key */
    const std::string N = "80000012800000a5";
    int pubSize = 0, prvSize = 0, smallPub = 0, smallPrv = 0;
    ASSERT_EQ(qelsRSA_GetSizePublicKey(64, 32, &pubSize), qelStsNoErr);
    ASSERT_EQ(qelsRSA_GetSizePrivateKeyType1(64, 64, &prvSize), qelStsNoErr);
    Ctx c0(pubSize), c1(prvSize);
    auto* pub64 = c0.as<_cpRSAPublicKeyCtx>();
    auto* prv64 = c1.as<_cpRSAPrivateKeyCtx>();
    ASSERT_EQ(qelsRSA_InitPublicKey(64, 32, pub64, pubSize), qelStsNoErr);
    ASSERT_EQ(qelsRSA_InitPrivateKeyType1(64, 64, prv64, prvSize), qelStsNoErr);
    BigNum bN(2, N), bE(1, "7"), bD(2, "12492494b6db6dcb");
    ASSERT_EQ(qelsRSA_SetPublicKey(bN.ptr(), bE.ptr(), pub64), qelStsNoErr);
    ASSERT_EQ(qelsRSA_SetPrivateKeyType1(bN.ptr(), bD.ptr(), prv64), qelStsNoErr);
    ASSERT_EQ(qelsRSA_GetBufferSizePublicKey(&smallPub, pub64), qelStsNoErr);
    ASSERT_EQ(qelsRSA_GetBufferSizePrivateKey(&smallPrv, prv64), qelStsNoErr);

    struct Case {
        const char* what;
        std::function<std::string(const std::string&, int)> op;
        std::vector<std::string> xs;
    };
    const std::string x1024 = keys()[0].xyz[0][0];
    const std::vector<Case> cases = {
        {"encryption", [&](const std::string& x, int s) { return applyWidened(qelsRSA_Encrypt, x, s, pub, ks.bufPub, 32); },
         {"0", "1", x1024}},
        {"type 1 decryption",
         [&](const std::string& x, int s) { return applyWidened(qelsRSA_Decrypt, x, s, prv1, ks.bufPrv1, 32); },
         {"0", "1", x1024}},
        {"type 2 decryption",
         [&](const std::string& x, int s) { return applyWidened(qelsRSA_Decrypt, x, s, prv2, ks.bufPrv2, 32); },
         {"0", "1", x1024}},
        {"encryption, 64-bit key",
         [&](const std::string& x, int s) { return applyWidened(qelsRSA_Encrypt, x, s, pub64, smallPub, 2); },
         {"0", "5", "80000012800000a4"}},
        {"type 1 decryption, 64-bit key",
         [&](const std::string& x, int s) { return applyWidened(qelsRSA_Decrypt, x, s, prv64, smallPrv, 2); },
         {"0", "5", "80000012800000a4"}},
    };
    for (const Case& c : cases)
        for (const std::string& x : c.xs) {
            const std::string want = c.op(x, 0);
            EXPECT_EQ(want.substr(0, 2), "0 ") << c.what << ", " << x;
            const int n = (int)W(x).size();
            for (int size : {n + 1, n + 2, 33, 512})
                EXPECT_EQ(c.op(x, size), want) << c.what << ", " << x << " sized " << size;
        }
}

/* Type 2 keys of odd coprime factors of any sizes against the type 1 key of their product:
 * with dP = dQ = d (no longer than the shorter factor) both compute X^d mod N. Among them Qs
 * of more words than P and a Q of P's words but more than twice P. */
TEST(RsaPrimitives, FactorsOfAnySizeAgreeWithType1)
{
    std::mt19937 rng(33);
    const int sizes[][2] = {{256, 768}, {768, 256}, {40, 300}, {300, 40}, {64, 65}, {40, 64}, {33, 32}, {512, 512}};
    for (const auto& sz : sizes) {
        const int bitsP = sz[0], bitsQ = sz[1], maxF = std::max(bitsP, bitsQ);
        SCOPED_TRACE(std::to_string(bitsP) + " and " + std::to_string(bitsQ) + " bits");
        Words p, q, qInv;
        for (;;) {
            p = randomOdd(rng, bitsP);
            q = randomOdd(rng, bitsQ);
            const int nP = (int)p.size(), nQ = (int)q.size(), big = nP + nQ + 2;
            Words m = fit(p, nP + 1), bufInv(big), bufA(big), bufM(big);
            qInv.assign(big, 0);
            const int len = cpModInv_BNU(qInv.data(), q.data(), nQ, m.data(), nP, bufInv.data(), bufA.data(),
                                         bufM.data());
            if (len > 0) {
                qInv.resize(len);
                break;
            }
        }
        Words n(p.size() + q.size());
        cpMulAdc_BNU_school(n.data(), p.data(), (int)p.size(), q.data(), (int)q.size());
        n.resize(cpTrimLen_BNU(n.data(), (int)n.size()));
        const int bitsN = bitsOf(n), room = (int)n.size();
        const Words d = randomOdd(rng, std::min(bitsP, bitsQ) - 1);

        int size1 = 0, size2 = 0, buf1 = 0, buf2 = 0;
        ASSERT_EQ(qelsRSA_GetSizePrivateKeyType1(bitsN, bitsN, &size1), qelStsNoErr);
        ASSERT_EQ(qelsRSA_GetSizePrivateKeyType2(maxF, maxF, &size2), qelStsNoErr);
        Ctx c1(size1), c2(size2);
        auto* k1 = c1.as<_cpRSAPrivateKeyCtx>();
        auto* k2 = c2.as<_cpRSAPrivateKeyCtx>();
        ASSERT_EQ(qelsRSA_InitPrivateKeyType1(bitsN, bitsN, k1, size1), qelStsNoErr);
        ASSERT_EQ(qelsRSA_InitPrivateKeyType2(maxF, maxF, k2, size2), qelStsNoErr);
        BigNum N(room, H(n)), D(room, H(d)), P(room, H(p)), Q(room, H(q)), QI(room, H(qInv));
        ASSERT_EQ(qelsRSA_SetPrivateKeyType1(N.ptr(), D.ptr(), k1), qelStsNoErr);
        ASSERT_EQ(qelsRSA_SetPrivateKeyType2(P.ptr(), Q.ptr(), D.ptr(), D.ptr(), QI.ptr(), k2), qelStsNoErr);
        EXPECT_EQ(RSA_PRV(k2)->bitsN, bitsN);
        ASSERT_EQ(qelsRSA_GetBufferSizePrivateKey(&buf1, k1), qelStsNoErr);
        ASSERT_EQ(qelsRSA_GetBufferSizePrivateKey(&buf2, k2), qelStsNoErr);

        Words nm1 = n;
        nm1[0] -= 1; /* N is odd */
        std::vector<std::string> xs = {"0", "1", H(nm1), H(q), H(p)};
        for (int i = 0; i < 4; i++) {
            Words x = randomOdd(rng, bitsN - 1 - i);
            xs.push_back(H(x));
        }
        for (const std::string& x : xs)
            EXPECT_EQ(apply(qelsRSA_Decrypt, x, k2, buf2, room), apply(qelsRSA_Decrypt, x, k1, buf1, room)) << x;
    }
}

/* The private scratch size of a type 2 context laid out (or set) for factors of bitsP and bitsQ
 * bits, and of a type 1 key of bitsN bits. */
int type2Bytes(int bitsP, int bitsQ)
{
    _cpRSAPrivateKeyCtx k = {};
    k.id = RSA_PRV2_ID;
    k.bitsP = bitsP;
    k.bitsQ = bitsQ;
    return cpRSA_PrivateBufferBytes(&k);
}
int type1Bytes(int bitsN)
{
    _cpRSAPrivateKeyCtx k = {};
    k.id = RSA_PRV1_ID;
    k.bitsN = bitsN;
    return cpRSA_PrivateBufferBytes(&k);
}

/* The private size of a context covers every key it can take: it never shrinks when either
 * factor grows, around every engine, window and word boundary; the type 1 size never shrinks
 * with N. The sizes of a few keys, in 32-bit words and so the same in every build. */
TEST(RsaPrimitives, PrivateScratchCoversEverySmallerKey)
{
    const int around[] = {2,   8,   9,   31,  32,  33,  41,   42,   43,   64,   65,   178,  179,
                          180, 255, 256, 257, 512, 717, 718,  719,  1024, 1025, 2666, 2667, 4096, 4097};
    for (int p : around)
        for (int q : around) {
            if (p + q > RSA_MAX_BITS)
                continue;
            const int s = type2Bytes(p, q);
            EXPECT_GE(s, type2Bytes(p - 1, q)) << p << " and " << q;
            EXPECT_GE(s, type2Bytes(p, q - 1)) << p << " and " << q;
        }
    int last = 0;
    for (int bits = RSA_MIN_BITS; bits <= RSA_MAX_BITS; bits++) {
        ASSERT_GE(type1Bytes(bits), last) << bits;
        last = type1Bytes(bits);
    }
    const int pinned[][3] = {{128, 128, 984}, {200, 200, 1380}, {255, 255, 1640},
                             {255, 200, 1516}, {256, 256, 1828}, {300, 100, 2116},
                             {1024, 1024, 8388}};
    for (const auto& r : pinned)
        EXPECT_EQ(type2Bytes(r[0], r[1]), r[2]) << r[0] << " and " << r[1];
}

TEST(RsaKeys, SettersAndGetters)
{
    const Key k = keys()[0];
    KeySet ks(k);
    auto* pub = ks.pub.as<_cpRSAPublicKeyCtx>();
    auto* prv2 = ks.prv2.as<_cpRSAPrivateKeyCtx>();
    BigNum zero(1, "0"), neg(1, "-3"), even(33, "10"), big(40, "1" + std::string(256, '0') + "1");
    BigNum E(1, "10001");
    EXPECT_EQ(qelsRSA_SetPublicKey(zero.ptr(), E.ptr(), pub), qelStsOutOfRangeErr);
    EXPECT_EQ(qelsRSA_SetPublicKey(neg.ptr(), E.ptr(), pub), qelStsOutOfRangeErr);
    EXPECT_EQ(qelsRSA_SetPublicKey(big.ptr(), E.ptr(), pub), qelStsSizeErr);
    EXPECT_EQ(qelsRSA_SetPublicKey(even.ptr(), E.ptr(), pub), qelStsBadModulusErr);
    EXPECT_EQ(qelsRSA_SetPublicKey(nullptr, E.ptr(), pub), qelStsNullPtrErr);
    EXPECT_EQ(qelsRSA_SetPublicKey(even.ptr(), E.ptr(), (_cpRSAPublicKeyCtx*)prv2), qelStsContextMatchErr);
    /* the key that was set stays set */
    BigNum N(40), e(2), P(20), Q(20), dP(20), dQ(20), qi(20), shortRoom(31);
    EXPECT_EQ(qelsRSA_GetPublicKey(N.ptr(), e.ptr(), pub), qelStsNoErr);
    EXPECT_EQ(H(N.st()->number, N.st()->size), norm(k.v.at("N")));
    EXPECT_EQ(H(e.st()->number, e.st()->size), norm(k.v.at("E")));
    EXPECT_EQ(qelsRSA_GetPublicKey(shortRoom.ptr(), nullptr, pub), qelStsSizeErr);
    EXPECT_EQ(qelsRSA_GetPrivateKeyType2(P.ptr(), Q.ptr(), dP.ptr(), dQ.ptr(), qi.ptr(), prv2), qelStsNoErr);
    EXPECT_EQ(H(P.st()->number, P.st()->size), norm(k.v.at("P")));
    EXPECT_EQ(H(dQ.st()->number, dQ.st()->size), norm(k.v.at("DQ")));
    EXPECT_EQ(H(qi.st()->number, qi.st()->size), norm(k.v.at("QINV")));
    /* dP longer than the P being set is refused (it would be cut to P's size) */
    BigNum smallP(20, "f1"), longD(20, k.v.at("DP"));
    EXPECT_EQ(qelsRSA_SetPrivateKeyType2(smallP.ptr(), Q.ptr(), longD.ptr(), dQ.ptr(), qi.ptr(), prv2), qelStsSizeErr);
    /* a fresh key: getters with no outputs succeed, with one refuse */
    int size = 0;
    qelsRSA_GetSizePublicKey(1024, 17, &size);
    Ctx c(size);
    auto* fresh = c.as<_cpRSAPublicKeyCtx>();
    ASSERT_EQ(qelsRSA_InitPublicKey(1024, 17, fresh, size), qelStsNoErr);
    EXPECT_EQ(qelsRSA_GetPublicKey(nullptr, nullptr, fresh), qelStsNoErr);
    EXPECT_EQ(qelsRSA_GetPublicKey(N.ptr(), nullptr, fresh), qelStsIncompleteContextErr);
    int buf = 0;
    EXPECT_EQ(qelsRSA_GetBufferSizePublicKey(&buf, fresh), qelStsIncompleteContextErr);
}

}  // namespace
