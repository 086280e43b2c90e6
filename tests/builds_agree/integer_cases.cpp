/* Big numbers, Montgomery arithmetic, the generator, primes and the RSA keys and primitives.
 *
 * Operands have 1 to 64 words, random signs, sometimes zero or equal; the arithmetic of two
 * operands is a row of kBinary, so a new operation of that shape is one more row. */
#include <algorithm>
#include <functional>
#include "numbers.h"

using namespace diff;

namespace diff {

// The build is asked for the byte size of its own context, so the buffer fits that build's layout
// and no size is assumed here. The number has no words set yet: the caller writes it with Set_BN
// or passes it as a result. The room travels with the buffer in Num because later reads size their
// output from it.
Num newNum(const Build& b, Transcript& t, int room, Rng& rng)
{
    int size = 0;
    t.ok(fmt("BigNumGetSize %d", room), QEL(b, qelsBigNumGetSize)(room, &size));
    Num n{Area(size, (size_t)rng.range(0, 3)), room};
    t.ok("BigNumInit", QEL(b, qelsBigNumInit)(room, n.p()));
    return n;
}

/* Random words of 1..maxLen (the top word often short or zero), or zero. */
std::vector<uint32_t> drawWords(Rng& rng, int maxLen)
{
    // The least significant word comes first, so w.back() is the top word. A shift of 1 to 31
    // shortens it and can empty it: 0x80000000 >> 31 leaves 1, 0x40000000 >> 31 leaves 0. The
    // vector keeps its size, so Set_BN may then be given a leading zero word.
    std::vector<uint32_t> w = rng.words((size_t)rng.range(1, maxLen));
    if (rng.coin(30))
        w.back() >>= rng.range(1, 31);
    // The two extreme fills are drawn one after the other, and all ones replaces all zeros when
    // both hit. Zero keeps its drawn number of words. All ones gives the longest carries:
    // {FFFFFFFF, FFFFFFFF} plus 1 runs through both words into a third.
    if (rng.coin(8))
        w.assign(w.size(), 0);
    if (rng.coin(8))
        w.assign(w.size(), 0xFFFFFFFFu);
    return w;
}

// A room of 0 means exactly as many words as w has. A caller that gives a room itself must make it
// at least w.size(), since the Set_BN below goes through t.ok.
Num numOf(const Build& b, Transcript& t, Rng& rng, const std::vector<uint32_t>& w, bool negative, int room)
{
    Num n = newNum(b, t, room ? room : (int)w.size(), rng);
    t.ok("Set_BN", QEL(b, qelsSet_BN)(negative ? qelBigNumNegative : qelBigNumPositive, (int)w.size(), w.data(), n.p()));
    return n;
}

// Words, sign and spare room are drawn in this order. With signs false the sign coin is not drawn
// at all, so that flag also shifts the later draws of the case. A zero value can come with the
// negative sign, and up to 8 spare words make room and length differ.
Num drawNum(const Build& b, Transcript& t, Rng& rng, int maxLen, bool signs)
{
    const std::vector<uint32_t> w = drawWords(rng, maxLen);
    const bool negative = signs && rng.coin(40);
    const int spare = rng.coin(30) ? rng.range(1, 8) : 0;
    return numOf(b, t, rng, w, negative, (int)w.size() + spare);
}

/* Sign, length and words of a number. */
void record(const Build& b, Transcript& t, const std::string& what, Num& n)
{
    // Get_BN is told nothing about the size of w, so n.room has to be the number's real room. The
    // buffer starts as zeros and goes out whole: for a length of 2 in a room of 5 the transcript
    // holds five words, the upper three as Get_BN left them.
    QelsBigNumSGN sgn = qelBigNumPositive;
    int len = -1;
    std::vector<uint32_t> w((size_t)n.room, 0);
    t.sts(what + " Get_BN", QEL(b, qelsGet_BN)(&sgn, &len, w.data(), n.p()));
    t.val(what + " sign", sgn);
    t.val(what + " length", len);
    t.out(what + " words", w.data(), 4 * w.size());
}

// Gives the build's own bit source, to be passed as a callback together with a state from
// newGenerator. Both must come from the same build, as the callback reads a state laid out by that
// build.
QelRandomBitsFunc generatorOf(const Build& b) { return QEL(b, qelsPRNGen); }

/* A generator state of this build with a seed from the case. */
Area newGenerator(const Build& b, Transcript& t, Rng& rng)
{
    int size = 0;
    t.ok("PRNGGetSize", QEL(b, qelsPRNGGetSize)(&size));
    Area g(size, (size_t)rng.range(0, 3));
    // 160 seed bits match the five 32-bit words drawn for the seed below.
    t.ok("PRNGInit", QEL(b, qelsPRNGInit)(160, g.as<_cpPRNG>()));
    Num seed = numOf(b, t, rng, rng.words(5), false);
    t.ok("PRNGSetSeed", QEL(b, qelsPRNGSetSeed)(seed.p(), g.as<_cpPRNG>()));
    return g;
}

}  // namespace diff

namespace {

using Sts = QelStatusCode;

// One row of the arithmetic table. The call is a plain function pointer, so the lambda behind it
// can capture nothing and the build comes in as an argument.
struct Binary {
    const char* name;
    Sts (*call)(const Build&, const _cpBigNum*, const _cpBigNum*, _cpBigNum*);
    bool aliasing;  // the result may be an operand
};
// FN is needed as a token twice: as text for the name, and to pick the export of the build. A
// function parameter could not serve for both, hence a macro.
#define QEL_BINARY(FN, ALIAS) {#FN, [](const Build& b, const _cpBigNum* x, const _cpBigNum* y, _cpBigNum* r) { return QEL(b, FN)(x, y, r); }, ALIAS}
const std::vector<Binary> kBinary = {
    QEL_BINARY(qelsAdd_BN, true),  QEL_BINARY(qelsSub_BN, true),  QEL_BINARY(qelsMul_BN, true),
    QEL_BINARY(qelsMAC_BN_I, false), QEL_BINARY(qelsMod_BN, false), QEL_BINARY(qelsGcd_BN, false),
    QEL_BINARY(qelsModInv_BN, false),
};

}  // namespace

// Sizes at the edges come first, then sixteen drawn numbers go through the readers, comparisons
// and octet conversions, and last come calls with bad arguments. Results are recorded rather than
// compared with a model.
DIFF_CASE(BigNumState)
{
    int size = 0;
    // The lengths lie on both sides of 1 and of 512. The variable is not reset between calls, so
    // when a refused call writes nothing, the size of the previous pass is recorded again.
    for (int len : {0, 1, 64, 512, 513, -1}) {
        t.sts(fmt("BigNumGetSize %d", len), QEL(b, qelsBigNumGetSize)(len, &size));
        t.val("size", size);
    }
    for (int i = 0; i < 16; i++) {
        Num n = drawNum(b, t, rng);
        t.where = fmt("#%d: ", i);
        record(b, t, "n", n);
        int room = 0, bits = 0;
        t.ok("GetSize_BN", QEL(b, qelsGetSize_BN)(n.p(), &room));
        t.val("room", room);
        QelsBigNumSGN sgn = qelBigNumNegative;
        // Ref_BN hands out a pointer instead of filling a buffer, so words is read only before n
        // is overwritten from octets further down. Bits are rounded up to words: 33 bits give (33
        // + 31) / 32 = 2 words, 8 bytes.
        uint32_t* words = nullptr;
        t.ok("Ref_BN", QEL(b, qelsRef_BN)(&sgn, &bits, &words, n.p()));
        t.val("sign", sgn);
        t.val("bits", bits);
        t.out("words", words, 4 * (size_t)((bits + 31) / 32));
        // The fill pattern makes words that the call does not write visible, since the whole room
        // is recorded. The sign is passed as null, being an optional output here. The call writes
        // bits again, and that value sizes the copy taken for m below.
        std::vector<uint32_t> copy((size_t)n.room, 0x5A5A5A5A);
        t.ok("ExtGet_BN", QEL(b, qelsExtGet_BN)(nullptr, &bits, copy.data(), n.p()));
        t.out("copy", copy.data(), 4 * copy.size());
        uint32_t cmp = 9;
        t.ok("CmpZero_BN", QEL(b, qelsCmpZero_BN)(n.p(), &cmp));
        t.val("cmp zero", cmp);
        // Two drawn numbers would hardly ever be equal, so the equal outcome is forced now and
        // then by copying n's sign and words. Otherwise m has at most three words.
        Num m = rng.coin(20) ? numOf(b, t, rng, std::vector<uint32_t>(words, words + (bits + 31) / 32), sgn == qelBigNumNegative)
                             : drawNum(b, t, rng, 3);
        t.ok("Cmp_BN", QEL(b, qelsCmp_BN)(n.p(), m.p(), &cmp));
        t.val("cmp", cmp);

        /* big-endian octets, with and without room */
        const int octets = rng.range(0, 4 * n.room + 4);
        // The extra byte is filled with the pattern and recorded too, so a write past the given
        // length shows. With a room of 2 the length runs from 0 to 12, while a full value needs 8
        // bytes: both too little and too much space occur.
        Bytes str((size_t)octets + 1, 0x5A);
        t.sts(fmt("GetOctString %d", octets), QEL(b, qelsGetOctString_BN)(str.data(), octets, n.p()));
        t.out("octets", str);
        // The string may be up to 6 bytes longer than the room. A zero first byte separates the
        // length of the string from the size of its value: 5 bytes with a leading zero still fit
        // one word. The empty test must come first, as in[0] does not exist for an empty vector.
        Bytes in = rng.bytes((size_t)rng.range(0, 4 * n.room + 6));
        if (!in.empty() && rng.coin())
            in[0] = 0;
        t.sts(fmt("SetOctString %zu", in.size()), QEL(b, qelsSetOctString_BN)(in.data(), (int)in.size(), n.p()));
        record(b, t, "from octets", n);
        /* a value longer than the room */
        const std::vector<uint32_t> big = rng.words((size_t)n.room + 1);
        t.sts("Set_BN(too long)", QEL(b, qelsSet_BN)(qelBigNumPositive, (int)big.size(), big.data(), n.p()));
        t.sts("Set_BN(len 0)", QEL(b, qelsSet_BN)(qelBigNumPositive, 0, big.data(), n.p()));
    }
    t.where = "";
    t.sts("Init(null)", QEL(b, qelsBigNumInit)(4, nullptr));
    t.sts("Ref_BN(null)", QEL(b, qelsRef_BN)(nullptr, nullptr, nullptr, nullptr));
    Area junk(64, 0);
    t.sts("Cmp_BN(not a number)", QEL(b, qelsCmp_BN)(junk.as<_cpBigNum>(), junk.as<_cpBigNum>(), nullptr));
    /* hardware random sources are not offered: only their argument checks */
    Num r = newNum(b, t, 8, rng);
    // Nothing is ever stored here by this case and the array stays out of the transcript: just the
    // statuses are recorded. Of the bit counts, 256 is exactly the eight words of r and 257 is one
    // bit more.
    uint32_t words[8];
    for (int bits : {0, 1, 256, 257}) {
        t.sts(fmt("TRNGenRDSEED %d", bits), QEL(b, qelsTRNGenRDSEED)(words, bits, nullptr));
        t.sts("TRNGenRDSEED_BN", QEL(b, qelsTRNGenRDSEED_BN)(r.p(), bits, nullptr));
        t.sts("PRNGenRDRAND", QEL(b, qelsPRNGenRDRAND)(words, bits, nullptr));
        t.sts("PRNGenRDRAND_BN", QEL(b, qelsPRNGenRDRAND_BN)(r.p(), bits, nullptr));
    }
    t.sts("TRNGenRDSEED(null)", QEL(b, qelsTRNGenRDSEED)(nullptr, 8, nullptr));
}

// Runs each row of kBinary twelve times with fresh operands, then division by itself because it
// has two results. Statuses are recorded without a demand, since zero divisors, missing inverses
// and short results are drawn on purpose.
DIFF_CASE(BigNumArithmetic)
{
    for (const Binary& op : kBinary) {
        for (int i = 0; i < 12; i++) {
            t.where = fmt("%s #%d: ", op.name, i);
            Num x = drawNum(b, t, rng);
            Num y = drawNum(b, t, rng);
            // One is a special operand for several rows: the product is x, the remainder is 0 and
            // the greatest common divisor is 1. A random draw would almost never give it.
            if (rng.coin(10))
                y = numOf(b, t, rng, std::vector<uint32_t>{1}, false);
            // A product needs at most the sum of both rooms, and one word is left for a carry:
            // rooms of 3 and 2 give 6. When the coin fails, the room is drawn from 1 up, so
            // results that do not fit are met as well.
            const int need = x.room + y.room + 1;
            Num r = newNum(b, t, rng.coin(80) ? need : rng.range(1, need), rng);
            // The result holds a known value before the call. An operation that also reads its
            // result has an operand this way, and what a refused call leaves behind can be told
            // from the record made before it. The length is capped by r.room so that this Set_BN
            // fits.
            const std::vector<uint32_t> rv = drawWords(rng, std::min(r.room, 64));
            t.ok("Set_BN", QEL(b, qelsSet_BN)(rng.coin() ? qelBigNumNegative : qelBigNumPositive, (int)rv.size(), rv.data(), r.p()));
            record(b, t, "r before", r);
            // With an operand as the result, that operand's own room counts instead of the one
            // computed above, so the result may not fit.
            _cpBigNum* out = r.p();
            if (op.aliasing && rng.coin(25))
                out = rng.coin() ? x.p() : y.p();
            t.sts("status", op.call(b, x.p(), y.p(), out));
            // The Num that owns the output is looked up by pointer, because record needs its room
            // and a bare context pointer does not carry it.
            record(b, t, "r", out == x.p() ? x : out == y.p() ? y : r);
        }
    }
    for (int i = 0; i < 16; i++) {
        t.where = fmt("Div_BN #%d: ", i);
        Num x = drawNum(b, t, rng);
        // A divisor of at most 4 words gives long quotients, while one of up to 64 words is often
        // longer than the dividend. Quotient and remainder start with drawn values, and sometimes
        // with very little room. A zero divisor can come out of drawWords.
        Num y = drawNum(b, t, rng, rng.coin() ? 64 : 4);
        Num q = drawNum(b, t, rng, rng.coin(80) ? 64 : 2);
        Num r = drawNum(b, t, rng, rng.coin(80) ? 64 : 2);
        t.sts("status", QEL(b, qelsDiv_BN)(x.p(), y.p(), q.p(), r.p()));
        record(b, t, "q", q);
        record(b, t, "r", r);
    }
    t.where = "";
    Num x = drawNum(b, t, rng);
    t.sts("Add_BN(null)", QEL(b, qelsAdd_BN)(x.p(), nullptr, x.p()));
}

DIFF_CASE(Montgomery)
{
    int size = 0;
    for (int maxLen : {0, 1, 64, 512, 513}) {
        t.sts(fmt("MontGetSize %d", maxLen), QEL(b, qelsMontGetSize)(qelsBinaryMethod, maxLen, &size));
        t.val("size", size);
    }
    for (int i = 0; i < 10; i++) {
        const int maxLen = rng.range(1, 64);
        t.where = fmt("#%d max %d: ", i, maxLen);
        t.ok("MontGetSize", QEL(b, qelsMontGetSize)(rng.coin() ? qelsBinaryMethod : qelsSlidingWindows, maxLen, &size));
        Area ctx(size, (size_t)rng.range(0, 3));
        auto* mont = ctx.as<_cpMontgomery>();
        t.ok("MontInit", QEL(b, qelsMontInit)(qelsBinaryMethod, maxLen, mont));
        std::vector<uint32_t> m = rng.words((size_t)rng.range(1, maxLen));
        // Montgomery reduction needs an inverse of the modulus modulo a power of two, which exists
        // for odd moduli only. Setting the lowest bit of the first word makes the number odd.
        m[0] |= 1;
        if (rng.coin(10))
            m[0] &= ~1u;  // even: refused
        if (rng.coin(10))
            m.push_back(0);  // a leading zero word is dropped
        // Without a modulus the context has nothing to compute with, so a refused one ends the
        // pass. The size given can be maxLen + 1 when the zero word was appended to a full-length
        // modulus.
        if (t.sts(fmt("MontSet %zu", m.size()), QEL(b, qelsMontSet)(m.data(), (int)m.size(), mont)) != qelStsNoErr)
            continue;
        std::vector<uint32_t> got(m.size() + 1, 0);
        int len = 0;
        t.ok("MontGet", QEL(b, qelsMontGet)(got.data(), &len, mont));
        t.val("len", len);
        t.out("modulus", got.data(), 4 * got.size());

        /* operands below the modulus */
        const int n = len;
        auto below = [&]() {
            std::vector<uint32_t> w = rng.words((size_t)n);
            // The top word is reduced by the top word of the modulus: for 7 it becomes 0 to 6,
            // which puts the operand below the modulus whatever its lower words are. The | 1 rules
            // out a division by zero. Now and then the top word is zero, for a shorter operand.
            w[(size_t)n - 1] = rng.coin(90) ? w[(size_t)n - 1] % (m[(size_t)n - 1] | 1) : 0;
            if (n == 1)
                w[0] %= m[0];
            return numOf(b, t, rng, w, false, n + 1);
        };
        // Declarators of one declaration are evaluated from left to right, so the random draws
        // come in the order a, c, r. As arguments of a single call their order would be left open.
        Num a = below(), c = below(), r = newNum(b, t, n + 1, rng);
        t.sts("MontForm", QEL(b, qelsMontForm)(a.p(), mont, r.p()));
        record(b, t, "form", r);
        t.sts("MontMul", QEL(b, qelsMontMul)(a.p(), c.p(), mont, r.p()));
        record(b, t, "product", r);
        Num e = drawNum(b, t, rng, rng.coin() ? 1 : 8, false);
        // r is base and result at once, and the base is the product just computed. The exponent is
        // drawn without a sign and has at most 1 or 8 words.
        t.sts("MontExp", QEL(b, qelsMontExp)(r.p(), e.p(), mont, r.p()));
        record(b, t, "power", r);
        // The modulus itself is the smallest value that is out of range for an operand. The
        // one-word result after it is too short as soon as the modulus has two words.
        Num tooBig = numOf(b, t, rng, std::vector<uint32_t>(m.begin(), m.end()), false);
        t.sts("MontMul(a = m)", QEL(b, qelsMontMul)(tooBig.p(), c.p(), mont, r.p()));
        Num small = newNum(b, t, 1, rng);
        t.sts("MontForm(small r)", QEL(b, qelsMontForm)(a.p(), mont, small.p()));
    }
    t.where = "";
}

DIFF_CASE(Generator)
{
    int size = 0;
    t.ok("PRNGGetSize", QEL(b, qelsPRNGGetSize)(&size));
    t.val("size", size);
    /* the first generator of 160 seed bits with every setting, the others drawn */
    for (int i = 0; i < 8; i++) {
        const bool all = i == 0;
        // Mostly whole bytes from 8 to 512 bits; otherwise a number from 0 to 600, which need not
        // be a multiple of 8 and may be refused by Init.
        const int seedBits = all ? 160 : rng.coin(85) ? 8 * rng.range(1, 64) : rng.range(0, 600);
        t.where = fmt("seed bits %d: ", seedBits);
        Area g(size, (size_t)rng.range(0, 3));
        auto* ctx = g.as<_cpPRNG>();
        if (t.sts("Init", QEL(b, qelsPRNGInit)(seedBits, ctx)) != qelStsNoErr)
            continue;
        // The settings are optional, so the output is also recorded for states as Init leaves
        // them. Seed and augment have up to 20 words, 640 bits, and can be longer than the seed
        // bits of the state.
        if (all || rng.coin(70)) {
            Num seed = drawNum(b, t, rng, 20);
            t.ok("SetSeed", QEL(b, qelsPRNGSetSeed)(seed.p(), ctx));
        }
        if (all || rng.coin(50)) {
            Num aug = drawNum(b, t, rng, 20);
            t.ok("SetAugment", QEL(b, qelsPRNGSetAugment)(aug.p(), ctx));
        }
        if (all || rng.coin(30)) {
            Num h0 = drawNum(b, t, rng, 5, false);
            t.ok("SetH0", QEL(b, qelsPRNGSetH0)(h0.p(), ctx));
        }
        if (all || rng.coin(30)) {
            std::vector<uint32_t> q = rng.words(5);
            // The top bit of the fifth word makes the modulus exactly 160 bits long. Without it
            // the number is often shorter, so SetModulus is recorded and not required to succeed.
            if (all || rng.coin(80))
                q[4] |= 0x80000000u;
            Num mod = numOf(b, t, rng, q, false);
            t.sts("SetModulus", QEL(b, qelsPRNGSetModulus)(mod.p(), ctx));
        }
        Num seed = newNum(b, t, 20, rng);
        t.ok("GetSeed", QEL(b, qelsPRNGGetSeed)(ctx, seed.p()));
        record(b, t, "seed", seed);
        for (int k = 0; k < 4; k++) {
            const int bits = rng.coin(90) ? rng.range(1, 2048) : rng.range(-1, 0);
            // Room for the bits plus one word that shows an overrun: 33 bits give 64 / 32 + 1 = 3
            // words. The maximum keeps two words for bit counts of 0 and -1.
            std::vector<uint32_t> out((size_t)std::max(bits + 31, 32) / 32 + 1, 0x5A5A5A5A);
            t.sts(fmt("PRNGen %d", bits), QEL(b, qelsPRNGen)(out.data(), bits, ctx));
            t.out("bits", out.data(), 4 * out.size());
            Num r = newNum(b, t, rng.range(1, 70), rng);
            // Up to 72 words of bits are asked for a number of at most 70 words, so requests
            // beyond the room occur. The state runs on through the loop: each output depends on
            // the calls before it.
            const int rbits = rng.range(1, 32 * 72);
            t.sts(fmt("PRNGen_BN %d", rbits), QEL(b, qelsPRNGen_BN)(r.p(), rbits, ctx));
            record(b, t, "number", r);
        }
    }
    t.where = "";
    t.sts("PRNGen(null)", QEL(b, qelsPRNGen)(nullptr, 8, nullptr));
}

DIFF_CASE(Primes)
{
    // One state serves the six passes, so the primes of a later pass depend on how many bits the
    // earlier searches used.
    Area gen = newGenerator(b, t, rng);
    const QelRandomBitsFunc rnd = generatorOf(b);
    void* rp = gen.as<void>();
    int size = 0;
    for (int i = 0; i < 6; i++) {
        const int maxBits = rng.range(8, 512);
        t.where = fmt("#%d max %d: ", i, maxBits);
        t.ok("PrimeGetSize", QEL(b, qelsPrimeGetSize)(maxBits, &size));
        t.val("size", size);
        Area area(size, (size_t)rng.range(0, 3));
        auto* ctx = area.as<_cpPrime>();
        t.ok("PrimeInit", QEL(b, qelsPrimeInit)(maxBits, ctx));

        /* a random number, a generated prime and the product of two primes */
        const int nBits = rng.range(1, maxBits);
        // The words are not cut to nBits: for 40 bits two full random words are handed over, and
        // the upper 24 bits of the second lie outside the stated length.
        const std::vector<uint32_t> w = rng.words((size_t)(nBits + 31) / 32);
        t.ok("PrimeSet", QEL(b, qelsPrimeSet)(w.data(), nBits, ctx));
        std::vector<uint32_t> got((size_t)(maxBits + 31) / 32 + 1, 0);
        int len = 0;
        t.ok("PrimeGet", QEL(b, qelsPrimeGet)(got.data(), &len, ctx));
        t.out("number", got.data(), 4 * got.size());
        QelCheckVerdict verdict = qelIsValid;
        t.ok("PrimeTest", QEL(b, qelsPrimeTest)(rng.range(1, 8), &verdict, ctx, rnd, rp));
        t.val("verdict", verdict);

        const int pBits = rng.range(2, std::min(maxBits, 200));
        t.sts(fmt("PrimeGen %d", pBits), QEL(b, qelsPrimeGen)(pBits, 4, ctx, rnd, rp));
        // The prime is read out before the same context is used for the second search.
        Num p = newNum(b, t, (maxBits + 31) / 32, rng);
        t.ok("PrimeGet_BN", QEL(b, qelsPrimeGet_BN)(p.p(), ctx));
        record(b, t, "prime", p);
        Num q = newNum(b, t, (maxBits + 31) / 32, rng);
        // The second size is chosen so that the product fits the context where possible: with a
        // maximum of 100 and a first prime of 60 bits it is at most 40. When nothing is left it is
        // still 2 bits, and the product can then exceed the maximum.
        const int qBits = rng.range(2, std::max(2, maxBits - pBits));
        t.sts(fmt("PrimeGen_BN %d", qBits), QEL(b, qelsPrimeGen_BN)(q.p(), qBits, 4, ctx, rnd, rp));
        record(b, t, "prime 2", q);
        Num pq = newNum(b, t, 2 * ((maxBits + 31) / 32) + 1, rng);
        t.ok("Mul_BN", QEL(b, qelsMul_BN)(p.p(), q.p(), pq.p()));
        // A number from the prime search and a product of two such numbers, so both outcomes of
        // the test are in reach.
        for (Num* x : {&q, &pq}) {
            t.sts("PrimeTest_BN", QEL(b, qelsPrimeTest_BN)(x->p(), 6, &verdict, ctx, rnd, rp));
            t.val("verdict", verdict);
        }
        t.sts("PrimeSet_BN", QEL(b, qelsPrimeSet_BN)(pq.p(), ctx));
        t.sts("PrimeTest", QEL(b, qelsPrimeTest)(6, &verdict, ctx, rnd, rp));
        t.val("verdict", verdict);
        t.sts("PrimeGen(too big)", QEL(b, qelsPrimeGen)(maxBits + 1, 4, ctx, rnd, rp));
    }
    t.where = "";
    t.sts("PrimeGetSize(0)", QEL(b, qelsPrimeGetSize)(0, &size));
}

namespace diff {

// qBits must not exceed pBits: the prime context is sized for pBits and serves both searches, and
// the loop ends only with P above Q. The parts are computed with the build's own arithmetic and
// then loaded into a public key and two private forms.
RsaKey makeRsaKey(const Build& b, Transcript& t, Rng& rng, int pBits, int qBits)
{
    Area gen = newGenerator(b, t, rng);
    int size = 0;
    t.ok("PrimeGetSize", QEL(b, qelsPrimeGetSize)(pBits, &size));
    Area pc(size, 0);
    t.ok("PrimeInit", QEL(b, qelsPrimeInit)(pBits, pc.as<_cpPrime>()));
    // Every part gets the same room, enough for N: with 256-bit primes it is 8 * 2 + 2 = 18 words,
    // of which N needs 16.
    const int words = (pBits + 31) / 32 * 2 + 2;
    std::vector<Num> v;
    for (int i = 0; i < 8; i++)
        v.push_back(newNum(b, t, words, rng));
    // These references are taken after the last push_back, since a growing vector would move its
    // elements and leave them dangling.
    Num &n = v[0], &e = v[1], &d = v[2], &p = v[3], &q = v[4], &dp = v[5], &dq = v[6], &qinv = v[7];
    Num one = numOf(b, t, rng, {1}, false), p1 = newNum(b, t, words, rng), q1 = newNum(b, t, words, rng),
        phi = newNum(b, t, words, rng);
    const uint32_t exponent = rng.coin() ? 65537u : 3u;
    t.ok("Set_BN", QEL(b, qelsSet_BN)(qelBigNumPositive, 1, &exponent, e.p()));
    const QelRandomBitsFunc rnd = generatorOf(b);
    // For e = 3 the inverse exists only if neither P - 1 nor Q - 1 is divisible by 3; P = 7 gives
    // 6 and fails. With equal sizes P > Q fails about half the time too, so roughly one pair in
    // eight will do. A rejected pair is replaced as a whole.
    for (int attempt = 0; attempt < 96; attempt++) {
        /* a search may give up (a warning) now and then: the next one goes on */
        for (auto f : {std::make_pair(&p, pBits), std::make_pair(&q, qBits)}) {
            QelStatusCode st = qelStsInsufficientEntropy;
            for (int search = 0; search < 4 && st == qelStsInsufficientEntropy; search++)
                st = t.sts("PrimeGen_BN", QEL(b, qelsPrimeGen_BN)(f.first->p(), f.second, 8, pc.as<_cpPrime>(), rnd,
                                                                 gen.as<void>()));
            t.expect(st == qelStsNoErr, "a prime was found");
        }
        t.ok("Sub_BN", QEL(b, qelsSub_BN)(p.p(), one.p(), p1.p()));
        t.ok("Sub_BN", QEL(b, qelsSub_BN)(q.p(), one.p(), q1.p()));
        t.ok("Mul_BN", QEL(b, qelsMul_BN)(p1.p(), q1.p(), phi.p()));
        uint32_t cmp = 0;
        t.ok("Cmp_BN", QEL(b, qelsCmp_BN)(p.p(), q.p(), &cmp));
        /* e invertible, and P > Q for the CRT form */
        if (t.sts("ModInv_BN", QEL(b, qelsModInv_BN)(e.p(), phi.p(), d.p())) == qelStsNoErr && cmp == qelCmpGreater)
            break;
    }
    t.ok("Mul_BN", QEL(b, qelsMul_BN)(p.p(), q.p(), n.p()));
    t.ok("Mod_BN", QEL(b, qelsMod_BN)(d.p(), p1.p(), dp.p()));
    t.ok("Mod_BN", QEL(b, qelsMod_BN)(d.p(), q1.p(), dq.p()));
    t.ok("ModInv_BN", QEL(b, qelsModInv_BN)(q.p(), p.p(), qinv.p()));
    const int nBits = pBits + qBits;

    int pubSize = 0, prv1Size = 0, prv2Size = 0;
    // 17 bits are what the larger exponent needs: 65537 is 2^16 + 1. The private exponent gets the
    // full modulus length, as it is reduced modulo (P - 1)(Q - 1), which is below N.
    t.ok("GetSizePublicKey", QEL(b, qelsRSA_GetSizePublicKey)(nBits, 17, &pubSize));
    t.ok("GetSizePrivateKeyType1", QEL(b, qelsRSA_GetSizePrivateKeyType1)(nBits, nBits, &prv1Size));
    t.ok("GetSizePrivateKeyType2", QEL(b, qelsRSA_GetSizePrivateKeyType2)(pBits, qBits, &prv2Size));
    // Three sizes in one value, in steps of 20 bits; the two private sizes stay apart from their
    // neighbours while they are below 2^20 bytes.
    t.val("sizes", (int64_t)pubSize << 40 | (int64_t)prv1Size << 20 | prv2Size);
    RsaKey k{pBits, qBits, nBits, words, std::move(v), Area(pubSize, (size_t)rng.range(0, 3)),
             Area(prv1Size, (size_t)rng.range(0, 3)), Area(prv2Size, 1), {}, {}, {}};
    // v has been moved from, so the parts are reached through the key from here on, by their index
    // in RsaKey::parts.
    Num* x = k.parts.data();
    t.ok("InitPublicKey", QEL(b, qelsRSA_InitPublicKey)(nBits, 17, k.pubKey(), pubSize));
    t.ok("InitPrivateKeyType1", QEL(b, qelsRSA_InitPrivateKeyType1)(nBits, nBits, k.prvKey(1), prv1Size));
    t.ok("InitPrivateKeyType2", QEL(b, qelsRSA_InitPrivateKeyType2)(pBits, qBits, k.prvKey(2), prv2Size));
    t.ok("SetPublicKey", QEL(b, qelsRSA_SetPublicKey)(x[0].p(), x[1].p(), k.pubKey()));
    t.ok("SetPrivateKeyType1", QEL(b, qelsRSA_SetPrivateKeyType1)(x[0].p(), x[2].p(), k.prvKey(1)));
    t.ok("SetPrivateKeyType2",
         QEL(b, qelsRSA_SetPrivateKeyType2)(x[3].p(), x[4].p(), x[5].p(), x[6].p(), x[7].p(), k.prvKey(2)));
    int buf = 0;
    // The scratch sizes are asked of the key contexts, so this comes after the keys are
    // initialised and set.
    t.ok("GetBufferSizePublicKey", QEL(b, qelsRSA_GetBufferSizePublicKey)(&buf, k.pubKey()));
    t.val("public buffer", buf);
    k.bufPub.resize((size_t)buf);
    for (int type : {1, 2}) {
        t.ok("GetBufferSizePrivateKey", QEL(b, qelsRSA_GetBufferSizePrivateKey)(&buf, k.prvKey(type)));
        t.val("private buffer", buf);
        k.buffer(type).resize((size_t)buf);
    }
    return k;
}

}  // namespace diff

/* The RSA primitives both ways, with every key form; the keys read back. */
DIFF_CASE(Rsa)
{
    for (int i = 0; i < 3; i++) {
        const int pBits = rng.range(40, 260), qBits = rng.range(40, pBits);
        t.where = fmt("RSA %d+%d: ", pBits, qBits);
        RsaKey k = makeRsaKey(b, t, rng, pBits, qBits);
        const int words = k.words;
        Num g1 = newNum(b, t, words, rng), g2 = newNum(b, t, words, rng);
        // Parts that are not wanted are passed as null. g1 is used again for the next value, so
        // each one is recorded before the next call.
        t.ok("GetPublicKey", QEL(b, qelsRSA_GetPublicKey)(g1.p(), nullptr, k.pubKey()));
        record(b, t, "N", g1);
        t.ok("GetPrivateKeyType1", QEL(b, qelsRSA_GetPrivateKeyType1)(nullptr, g1.p(), k.prvKey(1)));
        record(b, t, "d", g1);
        t.ok("GetPrivateKeyType2",
             QEL(b, qelsRSA_GetPrivateKeyType2)(g1.p(), nullptr, nullptr, g2.p(), nullptr, k.prvKey(2)));
        record(b, t, "P", g1);
        record(b, t, "dQ", g2);

        for (int m = 0; m < 3; m++) {
            // For 40 + 40 bits x has at most 78 bits while N has at least 79, so x is below N. The
            // mask trims the top word, here to 78 % 32 = 14 bits. At a multiple of 32 it must be
            // skipped, because (1 << 0) - 1 would clear the word.
            const int xBits = k.nBits - 2;  // N has at least pBits + qBits - 1 bits
            std::vector<uint32_t> xw = rng.words((size_t)(xBits + 31) / 32);
            if (xBits % 32)
                xw.back() &= (1u << (xBits % 32)) - 1;
            Num x = numOf(b, t, rng, xw, false, words), y = newNum(b, t, words, rng), z = newNum(b, t, words, rng);
            t.ok("Encrypt", QEL(b, qelsRSA_Encrypt)(x.p(), y.p(), k.pubKey(), k.bufPub.data()));
            record(b, t, "c", y);
            for (int type : {1, 2}) {
                t.ok("Decrypt", QEL(b, qelsRSA_Decrypt)(y.p(), z.p(), k.prvKey(type), k.buffer(type).data()));
                uint32_t cmp = 9;
                t.ok("Cmp_BN", QEL(b, qelsCmp_BN)(x.p(), z.p(), &cmp));
                t.expect(cmp == qelCmpEqual, "decryption inverts encryption");
            }
            // N is the first value out of range for the public operation.
            t.sts("Encrypt(x = N)", QEL(b, qelsRSA_Encrypt)(k.n().p(), y.p(), k.pubKey(), k.bufPub.data()));
        }
    }
    t.where = "";
    int size = 0;
    t.sts("GetSizePublicKey(4)", QEL(b, qelsRSA_GetSizePublicKey)(4, 3, &size));
}
