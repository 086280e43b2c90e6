/* Helpers of the Montgomery tests: the reference file, engines in test-owned memory. */
#ifndef QEL_TEST_MONT_FIXTURE_H
#define QEL_TEST_MONT_FIXTURE_H

#include <gtest/gtest.h>
#include <vector>
#include "support/big_numbers.h"
#include "support/engine.h"
#include "modular/mod_exp.h"
#include "support/vectors.h"

namespace monttest {

using bntest::H;
using bntest::Words;

/* Big-endian hex to exactly n words (the value must fit). */
inline Words fit(const std::string& hex, int n)
{
    Words w = bntest::W(hex);
    while ((int)w.size() > n) {
        EXPECT_EQ(w.back(), 0u) << hex << " does not fit " << n << " words";
        w.pop_back();
    }
    w.resize(n, 0);
    return w;
}

struct Power {
    std::string a, e, y; /* ordinary base, exponent, a^e mod m */
    std::string where;
};

/* Power records of every modulus, in file order: bases 0, 1, m-1 and a random one, each with
 * exponents 0, 1, all ones and random; then random bases with exponents of chosen lengths. */
enum { TOP_BASE = 8, RANDOM_BASE = 12 };

struct Modulus {
    int n;
    std::string m, r, r2; /* modulus, R mod m, R^2 mod m */
    std::vector<Power> powers;
};

/* exp_vectors.txt, written by gen_vectors.py from Python's pow; read once. */
inline const std::vector<Modulus>& moduli()
{
    static std::vector<Modulus> all = [] {
        std::vector<Modulus> out;
        for (const auto& rec : qeltest::readVectorPath(MONT_VECTORS)) {
            if (rec.has("M"))
                out.push_back({(int)rec.number("N"), rec.text("M"), rec.text("R"), rec.text("R2"), {}});
            else if (!out.empty())
                out.back().powers.push_back({rec.text("A"), rec.text("E"), rec.text("Y"), rec.where()});
        }
        return out;
    }();
    return all;
}

/* The sweeps over the reference moduli run every word count in the host builds; under the
 * emulator, the counts up to 20 and those around the word-count boundaries beyond (31 to 33,
 * 63 and 64). */
inline bool sweepWords(int n)
{
#ifdef QEL_TEST_LARGE_SIZES
    (void)n;
    return true;
#else
    return n <= 20 || (n >= 31 && n <= 33) || n >= 63;
#endif
}

/* An engine in its own memory (support/engine.h), set up with the modulus m over all its words,
 * or only laid out for `bits`. */
class Engine : public qeltest::EngineMemory {
public:
    Engine(const Words& m, const gsModMethod* method, int pool = 4, int extraWords = 0)
        : EngineMemory(m.data(), 32 * (int)m.size(), pool, method, extraWords)
    {
        EXPECT_EQ(status(), qelStsNoErr);
    }
    Engine(int bits, int pool) : EngineMemory(bits, pool, gsModArithMont()) {}
};

/* Montgomery form and back, by the engine's own methods, for n-word ordinary values. */
inline Words encode(gsModEngine* e, const Words& a)
{
    Words r(e->modLen);
    gs_mont_encode(r.data(), a.data(), e);
    return r;
}
inline Words decode(gsModEngine* e, const Words& a)
{
    Words r(e->modLen);
    gs_mont_decode(r.data(), a.data(), e);
    return r;
}

}  // namespace monttest

#endif
