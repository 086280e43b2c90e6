/* Modular engine: size, set-up and its check order, the Montgomery constants, packed images. */
#include <algorithm>
#include <cstring>
#include "mont_fixture.h"
#include "support/engine.h"

using namespace monttest;

namespace {

TEST(Engine, Sizes)
{
    int size = -1;
    EXPECT_EQ(gsModEngineGetSize(1, 1, &size), qelStsNoErr);
    EXPECT_EQ(size, (int)sizeof(gsModEngine) + 16);
    EXPECT_EQ(gsModEngineGetSize(256, 4, &size), qelStsNoErr);
    EXPECT_EQ(size, (int)sizeof(gsModEngine) + 96 + 128);
    EXPECT_EQ(gsModEngineGetSize(257, 4, &size), qelStsNoErr);
    EXPECT_EQ(size, (int)sizeof(gsModEngine) + 9 * 28);
#if defined(__i386__)
    EXPECT_EQ(sizeof(gsModEngine), 64u);
    EXPECT_EQ(gsModEngineGetSize(1, 1, &size), qelStsNoErr);
    EXPECT_EQ(size, 80);
    EXPECT_EQ(gsModEngineGetSize(256, 4, &size), qelStsNoErr);
    EXPECT_EQ(size, 288);
#endif
    size = -1;
    EXPECT_EQ(gsModEngineGetSize(0, 4, &size), qelStsLengthErr);
    EXPECT_EQ(gsModEngineGetSize(256, 0, &size), qelStsLengthErr);
    EXPECT_EQ(size, -1);
}

TEST(Engine, InitChecksInOrderAndWritesNothingOnError)
{
    Engine mem(64, 4);
    gsModEngine* e = mem.get();
    const uint32_t even[2] = {2, 1}, odd[2] = {3, 1};
    uint8_t before[sizeof(gsModEngine)];
    memcpy(before, e, sizeof before);
    EXPECT_EQ(gsModEngineInit(e, even, 0, 4, gsModArithMont()), qelStsLengthErr);    /* bits first */
    EXPECT_EQ(gsModEngineInit(e, even, 64, 0, gsModArithMont()), qelStsBadModulusErr); /* then parity */
    EXPECT_EQ(gsModEngineInit(e, odd, 64, 0, gsModArithMont()), qelStsLengthErr);
    /* a modulus needs two pool elements: the division for R^2 spans R^2's area and the pool */
    EXPECT_EQ(gsModEngineInit(e, odd, 64, 1, gsModArithMont()), qelStsLengthErr);
    EXPECT_EQ(memcmp(before, e, sizeof before), 0);
}

TEST(Engine, LayoutWithoutModulus)
{
    Engine mem(100, 3);
    gsModEngine* e = mem.get();
    ASSERT_EQ(gsModEngineInit(e, NULL, 100, 3, gsModArithRSA()), qelStsNoErr);
    uint32_t* base = (uint32_t*)((uint8_t*)e + sizeof(gsModEngine));
    EXPECT_EQ(+e->pParent, nullptr);
    EXPECT_EQ(e->extDegree, 1);
    EXPECT_EQ(e->modBitLen, 100);
    EXPECT_EQ(e->modLen, 4);
    EXPECT_EQ(e->peLen, 4);
    EXPECT_EQ(e->modLen32, 0);
    EXPECT_EQ(+e->method, gsModArithRSA());
    EXPECT_EQ(+e->pModulus, base);
    EXPECT_EQ(+e->pMontR, base + 4);
    EXPECT_EQ(+e->pMontR2, base + 8);
    EXPECT_EQ(+e->pPool, base + 12);
    EXPECT_EQ(e->montFactor, 0u);
    EXPECT_EQ(+e->pHalfModulus, nullptr);
    EXPECT_EQ(+e->pQnr, nullptr);
    EXPECT_EQ(e->poolUsed, 0);
    EXPECT_EQ(e->poolLen, 3);
    for (int i = 0; i < 12; i++)
        EXPECT_EQ(base[i], 0xEEEEEEEEu) << "number area touched at word " << i;
}

/* The layout as field code asks for it: longer elements and the two extra numbers of a prime
 * field (half modulus, non-residue) between R^2 and the pool; the size is that of the field's
 * record less its id and engine pointer (72 + 20 n + 64 (n + 1) with 16 elements). */
TEST(Engine, LayoutWithLongerElementsAndExtraNumbers)
{
    for (int bits : {2, 192, 256, 521}) {
        const int n = (bits + 31) / 32;
        qeltest::EngineMemory mem(bits, 16, gsArithGFp(), 1, 2);
        gsModEngine* e = mem.get();
        uint32_t* base = (uint32_t*)((uint8_t*)e + sizeof(gsModEngine));
        EXPECT_EQ(e->modLen, n);
        EXPECT_EQ(e->peLen, n + 1);
        EXPECT_EQ(e->poolLen, 16);
        EXPECT_EQ(+e->pMontR2, base + 2 * n);
        EXPECT_EQ(+e->pHalfModulus, base + 3 * n);
        EXPECT_EQ(+e->pQnr, base + 4 * n);
        EXPECT_EQ(+e->pPool, base + 5 * n);
        const int size = gsModEngineLayoutSize(bits, n + 1, 16, 2);
        EXPECT_EQ(size, (int)sizeof(gsModEngine) + 20 * n + 64 * (n + 1));
        EXPECT_LE((size_t)size, mem.bytes());
#if defined(__i386__)
        if (bits == 256) {
            EXPECT_EQ(size + 8 + 4, 812); /* the prime field's size query for 256 bits */
        }
        if (bits == 521) {
            EXPECT_EQ(size + 8 + 4, 1568);
        }
#endif
    }
}

/* The public set-up needs modLen + 1 words after R^2 for its division, the secret one 2 modLen
 * words of pool; both refuse an even modulus; neither writes anything when it refuses. With
 * room, the two give the same constants, over extra numbers or over a plain pool. */
TEST(Engine, SettingTheModulusOfALaidOutEngine)
{
    const Modulus& mod = moduli()[6];
    const int n = mod.n;
    const Words m = fit(mod.m, n), even = [&] { Words v = m; v[0] ^= 1; return v; }();
    struct Case {
        int pool, extraWords, extra;
        QelStatusCode pub, sec;
    } cases[] = {
        {1, 0, 0, qelStsLengthErr, qelStsLengthErr}, {1, 1, 0, qelStsNoErr, qelStsLengthErr},
        {2, 0, 0, qelStsNoErr, qelStsNoErr},         {1, 0, 2, qelStsNoErr, qelStsLengthErr},
        {16, 1, 2, qelStsNoErr, qelStsNoErr},
    };
    for (const Case& c : cases) {
        for (bool secret : {false, true}) {
            qeltest::EngineMemory mem(32 * n, c.pool, gsModArithMont(), c.extraWords, c.extra);
            gsModEngine* e = mem.get();
            auto set = secret ? gsModEngineSetModulus_sscm : gsModEngineSetModulus;
            std::vector<uint8_t> before((uint8_t*)e, (uint8_t*)e + mem.bytes());
            EXPECT_EQ(set(e, even.data()), qelStsBadModulusErr);
            EXPECT_EQ(memcmp(before.data(), e, before.size()), 0);
            const QelStatusCode want = secret ? c.sec : c.pub;
            EXPECT_EQ(set(e, m.data()), want) << c.pool << "/" << c.extraWords << "/" << c.extra << " " << secret;
            if (want != qelStsNoErr) {
                EXPECT_EQ(memcmp(before.data(), e, before.size()), 0);
                continue;
            }
            EXPECT_EQ(H(e->pMontR, n), H(fit(mod.r, n)));
            EXPECT_EQ(H(e->pMontR2, n), H(fit(mod.r2, n)));
            EXPECT_EQ(e->montFactor, gsMontFactor(m[0]));
        }
    }
}

TEST(Engine, MontgomeryFactor)
{
    EXPECT_EQ(gsMontFactor(1), 0xFFFFFFFFu);
    EXPECT_EQ(gsMontFactor(3), 0x55555555u);
    EXPECT_EQ(gsMontFactor(0xFFFFFFFF), 1u);
    uint32_t m0 = 0x9E3779B9u;
    for (int i = 0; i < 1000; i++, m0 = m0 * 1664525u + 1013904223u) {
        uint32_t odd = m0 | 1;
        EXPECT_EQ(gsMontFactor(odd) * odd, 0xFFFFFFFFu) << std::hex << odd;
    }
}

/* R and R^2 of every reference modulus are checked with the powers (exp_test); here the cases
 * at the edges: m = 1, one-word moduli, and a modulus re-set with fewer bits in the same memory. */
TEST(Engine, Constants)
{
    Engine one(Words{1}, gsModArithMont());
    EXPECT_EQ(one->montFactor, 0xFFFFFFFFu);
    EXPECT_EQ(one->pMontR[0], 0u);
    EXPECT_EQ(one->pMontR2[0], 0u);

    for (uint32_t m : {3u, 0x7FFFFFFFu, 0xFFFFFFFBu, 0x10001u}) {
        Engine e(Words{m}, gsModArithMont());
        uint64_t r = ((uint64_t)1 << 32) % m;
        EXPECT_EQ(e->pMontR[0], (uint32_t)r) << m;
        EXPECT_EQ(e->pMontR2[0], (uint32_t)(r * r % m)) << m;
    }

    const Modulus& big = moduli()[20], &small = moduli()[2];
    Engine e(fit(big.m, big.n), gsModArithMont());
    const Words m = fit(small.m, small.n);
    ASSERT_EQ(gsModEngineInit(e.get(), m.data(), 32 * small.n, 4, gsModArithMont()), qelStsNoErr);
    EXPECT_EQ(e->modLen, small.n);
    EXPECT_EQ(+e->pPool, e->pMontR2 + small.n);
    EXPECT_EQ(H(e->pMontR, small.n), H(fit(small.r, small.n)));
    EXPECT_EQ(H(e->pMontR2, small.n), H(fit(small.r2, small.n)));
}

/* A bit size above the modulus' own length (a one-word modulus in a three-word engine): the
 * constants still come out reduced and zero-extended. */
TEST(Engine, ModulusShorterThanItsBitSize)
{
    const uint32_t m0 = 0xFFFFFFFBu;
    Words m = {m0, 0, 0};
    Engine e(96, 4);
    ASSERT_EQ(gsModEngineInit(e.get(), m.data(), 96, 4, gsModArithMont()), qelStsNoErr);
    uint64_t r = 1, r2;
    for (int i = 0; i < 96; i++)
        r = 2 * r % m0;
    r2 = r;
    for (int i = 0; i < 96; i++)
        r2 = 2 * r2 % m0;
    EXPECT_EQ(H(e->pMontR, 3), H(Words{(uint32_t)r, 0, 0}));
    EXPECT_EQ(H(e->pMontR2, 3), H(Words{(uint32_t)r2, 0, 0}));
    Words x = {12345, 0, 0};
    EXPECT_EQ(H(decode(e.get(), encode(e.get(), x))), H(x));
}

TEST(Engine, PackUnpackAtAnotherAddress)
{
    const Modulus& mod = moduli()[6];
    const int n = mod.n, bits = 32 * n;
    Engine src(fit(mod.m, n), gsModArithDLP());
    std::vector<uint8_t> image(sizeof(gsModEngine) + 12 * (size_t)n); /* the header, then m, R and R^2 */
    EXPECT_EQ(gsPackModEngineCtx(src.get(), image.data()), (int)image.size());

    Engine dst(bits, 4);
    ASSERT_EQ(gsUnpackModEngineCtx(image.data(), dst.get(), bits, bits, 4, gsModArithDLP()), qelStsNoErr);
    gsModEngine* e = dst.get();
    uint32_t* base = (uint32_t*)((uint8_t*)e + sizeof(gsModEngine));
    EXPECT_EQ(+e->pModulus, base);
    EXPECT_EQ(+e->pMontR, base + n);
    EXPECT_EQ(+e->pMontR2, base + 2 * n);
    EXPECT_EQ(+e->pPool, base + 3 * n);
    EXPECT_EQ(+e->method, gsModArithDLP());
    EXPECT_EQ(e->montFactor, src->montFactor);
    EXPECT_EQ(e->poolLen, 4);
    EXPECT_EQ(H(e->pModulus, 3 * n), H(src->pModulus, 3 * n));
    /* the copy computes */
    Words x = fit(mod.powers[RANDOM_BASE].a, n);
    EXPECT_EQ(H(decode(e, encode(e, x))), H(x));
}

/* Lengths and offsets in an image are checked, not trusted. */
TEST(Engine, UnpackRefusesInconsistentImages)
{
    const Modulus& mod = moduli()[6];
    const int n = mod.n, bits = 32 * n;
    Engine src(fit(mod.m, n), gsModArithMont());
    std::vector<uint8_t> good(sizeof(gsModEngine) + 12 * (size_t)n);
    ASSERT_EQ(gsPackModEngineCtx(src.get(), good.data()), (int)good.size());

    struct Case {
        const char* what;
        void (*spoil)(gsModEngine*);
    } cases[] = {
        {"bit size above the caller's", [](gsModEngine* h) { h->modBitLen += 32; h->modLen++; h->peLen++; }},
        {"word count not from the bits", [](gsModEngine* h) { h->modLen--; }},
        {"bit size below the modulus's", [](gsModEngine* h) { h->modBitLen--; }},
        {"field-code word count", [](gsModEngine* h) { h->modLen32 = h->modLen; }},
        {"element length", [](gsModEngine* h) { h->peLen++; }},
        {"pool length", [](gsModEngine* h) { h->poolLen = 100; }},
        {"pool in use", [](gsModEngine* h) { h->poolUsed = 1; }},
        {"modulus offset", [](gsModEngine* h) { h->pModulus = (uint32_t*)((uintptr_t)h->pModulus + 4); }},
        {"R offset", [](gsModEngine* h) { h->pMontR = (uint32_t*)(uintptr_t)0x100000; }},
        {"R^2 offset", [](gsModEngine* h) { h->pMontR2 = (uint32_t*)(uintptr_t)4; }},
        {"method number", [](gsModEngine* h) { h->method = (const gsModMethod*)(uintptr_t)9; }},
        {"Montgomery factor", [](gsModEngine* h) { h->montFactor ^= 2; }},
        {"extension degree", [](gsModEngine* h) { h->extDegree = 2; }},
        {"parent pointer", [](gsModEngine* h) { h->pParent = (gsModEngine*)h; }},
        {"pool pointer", [](gsModEngine* h) { h->pPool = (uint32_t*)h; }},
    };
    Engine dst(bits, 4);
    std::vector<uint8_t> before((uint8_t*)dst.get(), (uint8_t*)dst.get() + good.size());
    for (const Case& c : cases) {
        std::vector<uint8_t> img = good;
        gsModEngine h;
        memcpy(&h, img.data(), sizeof h);
        c.spoil(&h);
        memcpy(img.data(), &h, sizeof h);
        EXPECT_EQ(gsUnpackModEngineCtx(img.data(), dst.get(), bits, bits, 4, gsModArithMont()), qelStsContextMatchErr)
            << c.what;
        EXPECT_EQ(memcmp(before.data(), dst.get(), before.size()), 0) << c.what;
    }
    /* numbers that are not the header's: an even modulus, R and R^2 one bit off */
    const size_t number = sizeof(gsModEngine);
    for (size_t at : {number, number + 4 * (size_t)n, number + 8 * (size_t)n + 4}) {
        std::vector<uint8_t> img = good;
        img[at] ^= 1;
        EXPECT_EQ(gsUnpackModEngineCtx(img.data(), dst.get(), bits, bits, 4, gsModArithMont()), qelStsContextMatchErr)
            << "byte " << at;
    }
    /* the caller's capacity and methods decide too */
    EXPECT_EQ(gsUnpackModEngineCtx(good.data(), dst.get(), bits, bits - 1, 4, gsModArithMont()), qelStsContextMatchErr);
    EXPECT_EQ(gsUnpackModEngineCtx(good.data(), dst.get(), bits, bits, 2, gsModArithMont()), qelStsContextMatchErr);
    EXPECT_EQ(gsUnpackModEngineCtx(good.data(), dst.get(), bits, bits, 4, gsModArithDLP()), qelStsContextMatchErr);
    EXPECT_EQ(memcmp(before.data(), dst.get(), before.size()), 0);
}

/* An engine never given a modulus packs as its layout with zero numbers, whatever its memory
 * held, and only the layout for the owner's bit size unpacks. */
TEST(Engine, BareEngineImages)
{
    Engine src(100, 4); /* laid out over memory filled with a pattern */
    ASSERT_EQ(gsModEngineInit(src.get(), NULL, 100, 4, gsModArithMont()), qelStsNoErr);
    std::vector<uint8_t> image(sizeof(gsModEngine) + 12 * 4, 0x77);
    EXPECT_EQ(gsPackModEngineCtx(src.get(), image.data()), (int)image.size());
    EXPECT_TRUE(std::all_of(image.begin() + sizeof(gsModEngine), image.end(), [](uint8_t b) { return b == 0; }));
    Engine dst(100, 4);
    ASSERT_EQ(gsUnpackModEngineCtx(image.data(), dst.get(), 100, 128, 4, gsModArithMont()), qelStsNoErr);
    EXPECT_EQ(dst->modBitLen, 100);
    EXPECT_EQ(dst->montFactor, 0u);
    EXPECT_EQ(H(dst->pModulus, 12), std::string(96, '0'));
    EXPECT_EQ(gsUnpackModEngineCtx(image.data(), dst.get(), 99, 128, 4, gsModArithMont()), qelStsContextMatchErr);
    image.back() = 1;
    EXPECT_EQ(gsUnpackModEngineCtx(image.data(), dst.get(), 100, 128, 4, gsModArithMont()), qelStsContextMatchErr);
}

}  // namespace
