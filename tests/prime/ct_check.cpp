/* Constant time, under valgrind's memcheck, of the squarings that end a Miller-Rabin round in
 * both the prime test and RSA key generation: the round's value is marked secret (it comes from
 * a candidate prime and its witness), so a branch or an address that depends on it fails the
 * run. Each case also checks the verdict:
 *
 *   m = 2^64 - 2^32 + 1, m - 1 = d * 2^32   1, -1, a square root of -1 and a fourth root pass;
 *                                           2 (whose squares never reach +-1) fails, and so
 *                                           does the square root of -1 when s allows no square
 *   m = 65 = 5 * 13, m - 1 = 2^6            8 passes (8^2 = -1); 14 fails (14^2 = 1, not by -1) */
#include <cstdint>
#include <vector>
#include "support/ct/ct_check.h"
#include "modular/prime.h"

namespace {

struct Modulus {
    std::vector<uint32_t> m;
    std::vector<uint32_t> mem;
    gsModEngine* e;
    std::vector<uint32_t> minusOne;

    Modulus(std::vector<uint32_t> words, int bits) : m(words)
    {
        int size = 0;
        gsModEngineGetSize(bits, PRIME_POOL, &size);
        mem.assign((size_t)size / 4 + 1, 0);
        e = (gsModEngine*)mem.data();
        gsModEngineInit(e, m.data(), bits, PRIME_POOL, gsModArithMont());
        std::vector<uint32_t> mMinus1 = m;
        mMinus1[0] -= 1; /* m is odd */
        minusOne = encode(mMinus1);
    }

    std::vector<uint32_t> encode(std::vector<uint32_t> plain) const
    {
        plain.resize(m.size(), 0);
        std::vector<uint32_t> x(m.size());
        e->method->encode(x.data(), plain.data(), e);
        return x;
    }

    /* The verdict for the round's value x = w^d (plain words), with x secret. */
    int verdict(const std::vector<uint32_t>& plainX, int s) const
    {
        std::vector<uint32_t> x = encode(plainX);
        qelct::secret(x.data(), 4 * x.size());
        const int pass = cpMillerRabinSquarings(x.data(), s, minusOne.data(), e);
        return qelct::reveal(pass);
    }
};

}  // namespace

QEL_CT_CASE(squarings_prime_modulus)
{
    const Modulus p({0x00000001u, 0xFFFFFFFFu}, 64);
    const struct {
        std::vector<uint32_t> x;
        int s, pass;
    } cases[] = {
        {{1, 0}, 32, 1},
        {{0x00000000u, 0xFFFFFFFFu}, 32, 1}, /* -1 */
        {{0, 1u << 16}, 32, 1},               /* 2^48, whose square is -1 */
        {{1u << 24, 0}, 32, 1},               /* 2^24: -1 at the second square */
        {{2, 0}, 32, 0},
        {{0, 1u << 16}, 1, 0},
    };
    for (const auto& c : cases)
        QEL_CT_EXPECT(p.verdict(c.x, c.s) == c.pass);
}

QEL_CT_CASE(squarings_composite_modulus)
{
    const Modulus n({65}, 7);
    QEL_CT_EXPECT(n.verdict({8}, 6) == 1);
    QEL_CT_EXPECT(n.verdict({14}, 6) == 0);
}
