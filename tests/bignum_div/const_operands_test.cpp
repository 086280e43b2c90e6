/* Operands are only read: every export that takes a const state gives the same result when the
 * state lies on a read-only page or is one of the library's constants 1, 2 and 3, and leaves
 * its bytes as they were. */
#include <functional>
#include <memory>
#include <thread>
#include "support/big_numbers.h"

using namespace bntest;

namespace {

// Sixteen words hold the widest result: the longest value in kValues has six words, so a product
// has at most twelve.
const int ROOM = 16;

std::string st(QelStatusCode s) { return "status " + std::to_string(s); }

/* An export run on operands x and y, its outcome as text: status, then what it wrote. */
using Run = std::function<std::string(const _cpBigNum* x, const _cpBigNum* y)>;
using Op3 = QelStatusCode (*)(const _cpBigNum*, const _cpBigNum*, _cpBigNum*);

// The result text joins the status and R, so a refused call must also leave the same R for each
// kind of operand. R starts at -77 by default, so a stale sign or word would show; MAC gets its
// own start because it adds to what R holds.
Run intoR(Op3 f, const char* start = "-77")
{
    return [f, start](const _cpBigNum* x, const _cpBigNum* y) {
        // R is built anew for each run. One R kept across runs would make MAC pile up its sums,
        // and equal operands would then give different texts.
        BigNum r(ROOM, start);
        QelStatusCode s = f(x, y, r.ptr());
        return st(s) + " " + r.hex();
    };
}

const std::vector<std::pair<const char*, Run>>& exportsTakingOperands()
{
    static const std::vector<std::pair<const char*, Run>> all = {
        {"Add", intoR(qelsAdd_BN)},
        {"Sub", intoR(qelsSub_BN)},
        {"Mul", intoR(qelsMul_BN)},
        {"MAC", intoR(qelsMAC_BN_I, "123456789abcdef")},
        {"Mod", intoR(qelsMod_BN)},
        {"Gcd", intoR(qelsGcd_BN)},
        {"ModInv", intoR(qelsModInv_BN)},
        {"Div", [](const _cpBigNum* x, const _cpBigNum* y) {
             BigNum q(ROOM, "5"), r(ROOM, "-6");
             QelStatusCode s = qelsDiv_BN(x, y, q.ptr(), r.ptr());
             return st(s) + " " + q.hex() + " " + r.hex();
         }},
        {"Cmp", [](const _cpBigNum* x, const _cpBigNum* y) {
             uint32_t c = 9, z = 9;
             QelStatusCode s = qelsCmp_BN(x, y, &c);
             qelsCmpZero_BN(x, &z);
             return st(s) + " " + std::to_string(c) + " " + std::to_string(z);
         }},
        {"Get", [](const _cpBigNum* x, const _cpBigNum*) {
             QelsBigNumSGN sg, sg2;
             int len = 0, bits = 0, bits2 = 0;
             uint32_t w[ROOM] = {}, w2[ROOM] = {};
             uint32_t* ref = nullptr;
             qelsGet_BN(&sg, &len, w, x);
             // This length comes back in bits, so it is rounded up to words below: 33 bits give
             // (33 + 31) / 32 = 2 words.
             qelsExtGet_BN(&sg2, &bits2, w2, x);
             qelsRef_BN(nullptr, &bits, &ref, x);
             return std::to_string(sg) + " " + H(w, len) + " " + std::to_string(sg2) + " " +
                    H(w2, (bits2 + 31) / 32) + " " + std::to_string(bits) + " " + H(ref, len);
         }},
        {"GetOctString", [](const _cpBigNum* x, const _cpBigNum*) {
             // The whole array is compared, so the bytes past the string must stay zero too.
             uint8_t s[4 * ROOM] = {};
             QelStatusCode rc = qelsGetOctString_BN(s, sizeof s, x);
             return st(rc) + " " + H((const uint32_t*)s, ROOM);
         }},
        {"Pack", [](const _cpBigNum* x, const _cpBigNum*) {
             // The image is a header and two arrays of room + 1 words. For room 16 that is 34
             // words plus the header, which fits in 2 * 16 + 16 = 48.
             std::vector<uint32_t> img(2 * ROOM + 16, 0);
             cpPackBigNumCtx(x, (uint8_t*)img.data());
             int room = x->room;
             /* the value part only: the constants lay their arrays out differently */
             return H(img.data() + sizeof(_cpBigNum) / 4, room) + " " + std::to_string(img[2]);
         }},
    };
    return all;
}

/* Values with one to six words, both signs, divisors with and without their top bit set. */
const char* const kValues[] = {
    "0", "1", "2", "3", "-5", "ffffffff", "7",
    "-fedcba9876543210",
    "123456789abcdef0fedcba9876543211",
    "fffffffffffffffffffffffffffffffeffffffffffffffff",
    "80000000000000000000000000000001",
    "3a2b1c0d99887766554433221100ffee12345677",
};

// Matches the text exactly, so a value gets a constant only if kValues spells it "1", "2" or "3";
// nullptr tells the caller to skip the constant runs.
const _cpBigNum* constantFor(const std::string& v)
{
    return v == "1" ? cpBN_OneRef() : v == "2" ? cpBN_TwoRef() : v == "3" ? cpBN_ThreeRef() : nullptr;
}

/* The bytes of a constant: header, value word, buffer word. */
std::string constantBytes(const _cpBigNum* c)
{
    // Lengths are given explicitly because the bytes contain zeros, which would end a C string
    // early. The header takes in the number and buffer fields, so a redirected array shows as well
    // as a changed word.
    std::string s((const char*)c, sizeof(_cpBigNum));
    s.append((const char*)c->number, 4);
    s.append((const char*)c->buffer, 4);
    return s;
}

}  // namespace

// Each export runs on all 12 * 12 ordered pairs. The run on writable copies sets the expected
// text, and the others must repeat it. A write to a read-only page faults and ends the program
// instead of failing one expectation.
TEST(ConstOperands, ReadOnlyPagesAndConstantsGiveTheSameResults)
{
    // Entry i holds kValues[i]. The states are built once and serve every export, so a change made
    // by one run would carry into later ones.
    std::vector<std::unique_ptr<ReadOnlyBigNum>> ro;
    for (const char* v : kValues)
        ro.emplace_back(new ReadOnlyBigNum(ROOM, v));
    std::string constBefore[3] = {constantBytes(cpBN_OneRef()), constantBytes(cpBN_TwoRef()),
                                  constantBytes(cpBN_ThreeRef())};

    for (auto& e : exportsTakingOperands()) {
        for (size_t i = 0; i < std::size(kValues); i++) {
            for (size_t j = 0; j < std::size(kValues); j++) {
                std::string what = std::string(e.first) + "(" + kValues[i] + ", " + kValues[j] + ")";
                BigNum x(ROOM, kValues[i]), y(ROOM, kValues[j]);
                // Refused pairs count too: for a zero divisor the text holds the error status, and
                // the other kinds of operand must be refused in the same way.
                std::string expect = e.second(x.ptr(), y.ptr());
                // Compared with a fresh state, not with the text in kValues, because hex() pads to
                // whole words: "-5" reads back as "-00000005".
                EXPECT_EQ(x.hex(), BigNum(ROOM, kValues[i]).hex()) << what << ": A written";
                EXPECT_EQ(y.hex(), BigNum(ROOM, kValues[j]).hex()) << what << ": B written";

                // When i equals j, one state serves as both A and B, while the expected text came
                // from two separate copies. Sharing an operand must therefore not change the
                // result either.
                EXPECT_EQ(e.second(ro[i]->ptr(), ro[j]->ptr()), expect) << what << " on read-only pages";
                EXPECT_TRUE(ro[i]->unchanged() && ro[j]->unchanged()) << what;

                const _cpBigNum* cx = constantFor(kValues[i]);
                const _cpBigNum* cy = constantFor(kValues[j]);
                // The std::string makes this a comparison of characters; two const char pointers
                // would be compared by address.
                if (e.first == std::string("Pack"))
                    continue; /* the constants' room is 1: their images differ */
                if (cx) {
                    EXPECT_EQ(e.second(cx, y.ptr()), expect) << what << " with the constant as A";
                }
                if (cy) {
                    EXPECT_EQ(e.second(x.ptr(), cy), expect) << what << " with the constant as B";
                }
                if (cx && cy) {
                    EXPECT_EQ(e.second(cx, cy), expect) << what << " with two constants";
                }
            }
        }
    }
    EXPECT_EQ(constantBytes(cpBN_OneRef()), constBefore[0]);
    EXPECT_EQ(constantBytes(cpBN_TwoRef()), constBefore[1]);
    EXPECT_EQ(constantBytes(cpBN_ThreeRef()), constBefore[2]);
}

TEST(ConstOperands, ConstantsKnownAnswers)
{
    BigNum m(4, "fffffffffffffffffffffffffffffffb"), r(4), q(4);
    /* 2 mod m, the call that once faulted on the read-only constant */
    EXPECT_EQ(qelsMod_BN(cpBN_TwoRef(), m.ptr(), r.ptr()), qelStsNoErr);
    EXPECT_EQ(r.hex(), "00000002");
    // 2^128 leaves 1 when divided by 3, so the residue is that of 1 - 5 = -4, which is 2.
    EXPECT_EQ(qelsMod_BN(m.ptr(), cpBN_ThreeRef(), r.ptr()), qelStsNoErr);
    EXPECT_EQ(r.hex(), "00000002"); /* (2^128 - 5) mod 3 */
    // 2^128 - 5 = 2 * (2^127 - 3) + 1.
    EXPECT_EQ(qelsDiv_BN(m.ptr(), cpBN_TwoRef(), q.ptr(), r.ptr()), qelStsNoErr);
    EXPECT_EQ(q.hex(), "7ffffffffffffffffffffffffffffffd");
    EXPECT_EQ(r.hex(), "00000001");
    EXPECT_EQ(qelsModInv_BN(cpBN_ThreeRef(), m.ptr(), r.ptr()), qelStsNoErr);
    EXPECT_EQ(r.hex(), "55555555555555555555555555555554"); /* 3 * that = (2^128 - 5) + 1 */
    EXPECT_EQ(qelsGcd_BN(cpBN_TwoRef(), m.ptr(), r.ptr()), qelStsNoErr);
    EXPECT_EQ(r.hex(), "00000001");
    EXPECT_EQ(qelsSub_BN(cpBN_OneRef(), cpBN_ThreeRef(), r.ptr()), qelStsNoErr);
    EXPECT_EQ(r.hex(), "-00000002");
}

TEST(ConstOperands, ThreadsShareOneModulus)
{
    /* Division, residue, gcd and inverse by one modulus on two threads at once. */
    BigNum m(6, "fffffffffffffffffffffffffffffffeffffffffffffffff");
    // Both values are below the modulus 2^192 - 2^64 - 1, so the quotient is 0 and the residue is
    // x itself. The modulus is prime, so the gcd is 1 and the inverse exists.
    const char* xs[2] = {"123456789abcdef0fedcba9876543211", "3a2b1c0d99887766554433221100ffee12345677"};
    std::string expect[2];
    for (int t = 0; t < 2; t++) {
        BigNum x(6, xs[t]), q(6), r(6), g(6), inv(6);
        qelsDiv_BN(x.ptr(), m.ptr(), q.ptr(), r.ptr());
        // Overwrites the remainder Div left in r, so the joined text carries Div's quotient and
        // Mod's residue.
        qelsMod_BN(x.ptr(), m.ptr(), r.ptr());
        qelsGcd_BN(x.ptr(), m.ptr(), g.ptr());
        qelsModInv_BN(x.ptr(), m.ptr(), inv.ptr());
        expect[t] = q.hex() + r.hex() + g.hex() + inv.hex();
    }
    // One slot for each thread, so the counters need no lock; they are read only after both joins.
    int wrong[2] = {0, 0};
    // Captures by reference, so both threads work on the same m, while x and the results are local
    // to each call. A divisor shifted in place, even if restored afterwards, could be seen half
    // changed by the other thread.
    auto work = [&](int t) {
        BigNum x(6, xs[t]), q(6), r(6), g(6), inv(6);
        for (int k = 0; k < 300; k++) {
            qelsDiv_BN(x.ptr(), m.ptr(), q.ptr(), r.ptr());
            qelsMod_BN(x.ptr(), m.ptr(), r.ptr());
            qelsGcd_BN(x.ptr(), m.ptr(), g.ptr());
            qelsModInv_BN(x.ptr(), m.ptr(), inv.ptr());
            if (q.hex() + r.hex() + g.hex() + inv.hex() != expect[t])
                wrong[t]++;
        }
    };
    std::thread a(work, 0), b(work, 1);
    a.join();
    b.join();
    EXPECT_EQ(wrong[0] + wrong[1], 0);
    EXPECT_EQ(m.hex(), "fffffffffffffffffffffffffffffffeffffffffffffffff");
}
