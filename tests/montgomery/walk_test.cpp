/* The window walk and the binary method on toy groups whose answers are plain integer
 * arithmetic (powers and multiples modulo 2^32), so every digit, sign, table read and window
 * position shows in the result: plain digits with every table kind, Booth digits with the
 * tables of 1P .. 16P that the curves use, the joint walk of two scalars. */
#include <gtest/gtest.h>
#include <random>
#include <vector>
#include "modular/window_walk.h"

namespace {

using Words = std::vector<uint32_t>;

/* x^e and k*P modulo 2^32 by the book. */
uint32_t power(uint32_t x, const Words& e)
{
    uint32_t r = 1;
    for (int i = 32 * (int)e.size() - 1; i >= 0; i--) {
        r *= r;
        if ((e[i / 32] >> (i % 32)) & 1)
            r *= x;
    }
    return r;
}

/* Multiplication modulo 2^32 as the walk's square and multiply. */
struct MulSteps {
    uint32_t acc, x;
    void square() { acc *= acc; }
    void multiplyBase() { acc *= x; }
    void multiply(const uint32_t* entry, uint32_t) { acc *= entry[0]; }
    void assign(const uint32_t* entry, uint32_t) { acc = entry[0]; }
    void power(uint32_t* dst, const uint32_t* src) { dst[0] = src[0] * x; }
};

/* Addition modulo 2^32 as the walk's double and add, the entry negated by the digit's mask. */
struct AddSteps {
    uint32_t acc;
    int doublings = 0, additions = 0;
    void square()
    {
        acc += acc;
        doublings++;
    }
    void assign(const uint32_t* entry, uint32_t negative) { acc = (entry[0] ^ negative) - negative; }
    void multiply(const uint32_t* entry, uint32_t negative)
    {
        acc += (entry[0] ^ negative) - negative;
        additions++;
    }
};

Words randomWords(std::mt19937& g, int n)
{
    Words w(n);
    for (auto& v : w)
        v = g();
    return w;
}

TEST(WindowWalk, BitsAcrossWordsAndBelowZero)
{
    const Words e = {0x80000001u, 0x00000003u};
    EXPECT_EQ(gsWindowBits(e.data(), 2, 30, 5), 0xEu);      /* bits 30..34 straddle the words */
    EXPECT_EQ(gsWindowBits(e.data(), 2, -1, 4), 0x2u);      /* bit -1 reads 0: bits 0..2 shifted up */
    EXPECT_EQ(gsWindowBits(e.data(), 2, 62, 6), 0u);        /* beyond the words */
    EXPECT_EQ(gsWindowBits(e.data(), 1, 31, 3), 1u);        /* a shorter length hides word 1 */
}

/* Booth digits recompose the scalar: the sum of (-1)^s * digit * 2^b over the windows. The top
 * window is never negative, and magnitudes stay within 0 .. 2^(w-1). */
TEST(WindowWalk, BoothDigitsRecomposeTheScalar)
{
    std::mt19937 g(5);
    for (int w : {4, 5, 7}) {
        for (int bits : {1, 5, 7, 160, 255, 256, 521}) {
            const int n = (bits + 31) / 32;
            Words k = randomWords(g, n);
            if (bits % 32)
                k.back() &= (1u << (bits % 32)) - 1;
            const std::vector<Words> cases = {k, Words(n, 0), [&] {
                                                  Words ones(n, ~0u); /* 2^bits - 1 */
                                                  if (bits % 32)
                                                      ones.back() = (1u << (bits % 32)) - 1;
                                                  return ones;
                                              }()};
            for (const Words& s : cases) {
                /* recompose modulo 2^64 from the low two words */
                const uint64_t want = s[0] | (n > 1 ? (uint64_t)s[1] << 32 : 0);
                uint64_t got = 0;
                const int top = gsWindowTop(gsDigitsBooth, bits, w);
                EXPECT_EQ(top % w, 0);
                for (int p = top; p >= 0; p -= w) {
                    const gsWindowDigit d = gsWindowDigitAt(gsDigitsBooth, s.data(), n, p, w);
                    ASSERT_LE(d.index, 1u << (w - 1));
                    ASSERT_TRUE(d.negative == 0 || d.negative == ~0u);
                    if (p == top) {
                        EXPECT_EQ(d.negative, 0u) << "top window negative, bits " << bits;
                    }
                    const uint64_t term = p < 64 ? (uint64_t)d.index << p : 0;
                    got += d.negative ? 0 - term : term;
                }
                EXPECT_EQ(got, want) << "w " << w << ", bits " << bits;
            }
        }
    }
}

/* x^e over every table kind: the plain table skips zero windows, the others multiply by the
 * identity; all give the same power, for window widths 1 to 6 and exponents whose bit count is
 * or is not a multiple of the width. */
TEST(WindowWalk, PowersOverEveryTableKind)
{
    std::mt19937 g(7);
    for (int w = 1; w <= 6; w++) {
        for (int bits : {1, 2, 31, 32, 33, 96, 100}) {
            Words e = randomWords(g, (bits + 31) / 32);
            if (bits % 32)
                e.back() &= (1u << (bits % 32)) - 1;
            e.back() |= 1u << ((bits - 1) % 32);
            const uint32_t x = g() | 1;
            for (gsTableKind kind : {gsTablePlain, gsTableScrambled, gsTableScan}) {
                alignas(64) uint32_t table[64], entry[1], work[1];
                MulSteps steps = {0, x};
                gsWindowStream s = {e.data(), (int)e.size(), gsWindowTableOf(kind, table, 1, w), entry};
                const uint32_t one = 1;
                gsWindowTablePut(&s.table, 0, &one);
                gsWindowPowers(steps, &s.table, &x, work);
                gsWindowWalk(steps, &s, 1, gsDigitsPlain, bits, w);
                EXPECT_EQ(steps.acc, power(x, e)) << "w " << w << ", bits " << bits << ", table " << kind;
            }
        }
    }
}

/* k*P (and kP*P + kQ*Q) with Booth digits over tables of 1P .. 16P (offset -1: digit 0 reads no
 * entry and gives the identity): w = 5 as the curves' walks, every table kind that reads in
 * constant time; the operation count is set by the bit count alone. */
TEST(WindowWalk, BoothMultiplesAndTheJointWalk)
{
    std::mt19937 g(11);
    const uint32_t P = 0x9E3779B9u, Q = 0x7F4A7C15u;
    alignas(64) uint32_t scrambledP[16], scrambledQ[16], plainP[16], plainQ[16];
    for (int j = 0; j < 16; j++) {
        const uint32_t vp = P * (uint32_t)(j + 1), vq = Q * (uint32_t)(j + 1);
        gsScramblePut(scrambledP, j, &vp, 1, 4);
        gsScramblePut(scrambledQ, j, &vq, 1, 4);
        plainP[j] = vp;
        plainQ[j] = vq;
    }
    for (int bits : {160, 161, 256}) {
        const int n = (bits + 31) / 32;
        std::vector<Words> scalars = {Words(n, 0), randomWords(g, n), randomWords(g, n)};
        scalars[0][0] = 1;
        for (Words& k : scalars)
            if (bits % 32)
                k.back() &= (1u << (bits % 32)) - 1;
        for (const Words& kP : scalars) {
            const Words& kQ = scalars[2];
            uint32_t entry[2][1];
            for (int scan = 0; scan < 2; scan++) {
                gsWindowStream s[2] = {
                    {kP.data(), n, gsWindowTableOf(scan ? gsTableScan : gsTableScrambled, scan ? plainP : scrambledP, 1, 4),
                     entry[0]},
                    {kQ.data(), n, gsWindowTableOf(scan ? gsTableScan : gsTableScrambled, scan ? plainQ : scrambledQ, 1, 4),
                     entry[1]}};
                s[0].table.offset = s[1].table.offset = -1;
                AddSteps one = {0};
                gsWindowWalk(one, s, 1, gsDigitsBooth, bits, 5);
                EXPECT_EQ(one.acc, P * kP[0]) << bits;
                EXPECT_EQ(one.doublings, 5 * (bits / 5));
                EXPECT_EQ(one.additions, bits / 5); /* every window below the top one */
                AddSteps joint = {0};
                gsWindowWalk(joint, s, 2, gsDigitsBooth, bits, 5);
                EXPECT_EQ(joint.acc, P * kP[0] + Q * kQ[0]) << bits;
            }
        }
    }
}

/* The binary method: one square per bit below the leading one and a multiply per one bit. */
TEST(WindowWalk, BinaryMethod)
{
    for (const Words& e : {Words{1}, Words{2}, Words{0x10001}, Words{0xFFFFFFFFu, 0x1}, Words{0, 0x80000000u}}) {
        MulSteps steps = {3, 3};
        gsBinaryWalk(steps, e.data(), (int)e.size());
        EXPECT_EQ(steps.acc, power(3, e));
    }
}

}  // namespace
