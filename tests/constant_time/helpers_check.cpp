/* The constant-time helpers and the byte helpers under memcheck: with every input that stands
 * for a secret marked undefined, no helper branches on it or forms an address from it, and
 * each still gives the right answer. */
#include "frame/bytes.h"
#include "frame/constant_time_words.h"
#include "support/ct/ct_check.h"

using qelct::reveal;
using qelct::secret;

namespace {

// Marks only its own by-value copy as undefined, so the caller's variable stays defined and the
// expected values below are worked out from public data. memcheck carries the undefined state
// along with the returned copy.
template <typename T>
T hidden(T v)
{
    secret(&v, sizeof v);
    return v;
}

// Zero, one and all ones, plus the values on both sides of the sign bit, where a mask built from a
// subtraction is easiest to get wrong.
const uint32_t kWords[] = {0, 1, 2, 0x7FFFFFFFu, 0x80000000u, 0x80000001u, 0xFFFFFFFEu, 0xFFFFFFFFu};
// The smallest int is written as a difference because 2147483648 does not fit an int.
const int kInts[] = {-2147483647 - 1, -5, -1, 0, 1, 7, 2147483647};

}  // namespace

QEL_CT_CASE(masks32)
{
    for (uint32_t a : kWords) {
        QEL_CT_EXPECT(reveal(cpCtMaskFromBit32(hidden(a))) == ((a & 1) ? 0xFFFFFFFFu : 0));
        QEL_CT_EXPECT(reveal(cpCtMaskNonZero32(hidden(a))) == (a ? 0xFFFFFFFFu : 0));
        QEL_CT_EXPECT(reveal(cpCtMaskZero32(hidden(a))) == (a ? 0 : 0xFFFFFFFFu));
        for (uint32_t b : kWords) {
            QEL_CT_EXPECT(reveal(cpCtMaskEq32(hidden(a), hidden(b))) == (a == b ? 0xFFFFFFFFu : 0));
            // The comparison is unsigned: for a = 0xFFFFFFFF and b = 0 the difference has its top
            // bit set, yet a is not less.
            QEL_CT_EXPECT(reveal(cpCtMaskLt32(hidden(a), hidden(b))) == (a < b ? 0xFFFFFFFFu : 0));
        }
    }
}

QEL_CT_CASE(masks64)
{
    for (uint32_t lo : kWords)
        for (uint32_t hi : kWords) {
            uint64_t a = ((uint64_t)hi << 32) | lo;
            // Only bit 0 of the whole value counts: lo = 0 with hi = 1 must give 0.
            QEL_CT_EXPECT(reveal(cpCtMaskFromBit64(hidden(a))) == ((a & 1) ? ~0ull : 0));
        }
}

QEL_CT_CASE(masksInt)
{
    for (int a : kInts)
        for (int b : kInts) {
            QEL_CT_EXPECT(reveal(cpCtMaskEqInt(hidden(a), hidden(b))) == (a == b ? 0xFFFFFFFFu : 0));
            // The sign of a wrapped difference is not enough here: the smallest int minus 1 wraps
            // to 0x7FFFFFFF, which looks positive although a < b.
            QEL_CT_EXPECT(reveal(cpCtMaskLtInt(hidden(a), hidden(b))) == (a < b ? 0xFFFFFFFFu : 0));
        }
}

QEL_CT_CASE(select)
{
    for (uint32_t bit = 0; bit < 2; bit++) {
        // 0 - bit is the full mask: 0 for bit 0, all ones for bit 1.
        uint32_t m = hidden(0u - bit);
        uint64_t m64 = hidden(0ull - bit);
        QEL_CT_EXPECT(reveal(cpCtSelect32(m, hidden(0x11111111u), hidden(0x22222222u))) ==
                      (bit ? 0x11111111u : 0x22222222u));
        // 1 << 40 has no bit in its low half, so a selection that dropped the high word would
        // show.
        QEL_CT_EXPECT(reveal(cpCtSelect64(m64, hidden(1ull << 40), hidden(3ull))) == (bit ? 1ull << 40 : 3ull));
        QEL_CT_EXPECT(reveal(cpCtSelect8(m, hidden((uint8_t)0xA5), hidden((uint8_t)0x5A))) == (bit ? 0xA5 : 0x5A));

        uint32_t a[5] = {1, 2, 3, 4, 5}, b[5] = {9, 8, 7, 6, 5}, r[5];
        secret(a, sizeof a);
        secret(b, sizeof b);
        cpCtSelectWords32(r, m, a, b, 5);
        qelct::release(r, sizeof r);
        QEL_CT_EXPECT(r[0] == (bit ? 1u : 9u) && r[4] == 5 && r[2] == (bit ? 3u : 7u));
        cpCtSelectWords32(a, m, a, b, 5); /* the result may be an operand */
        qelct::release(a, sizeof a);
        QEL_CT_EXPECT(a[1] == (bit ? 2u : 8u));
    }
}

QEL_CT_CASE(words)
{
    const uint32_t m[4] = {0xFFFFFFF1u, 0x12345678u, 0, 0x80000000u};
    // The low word is 0xFFFFFFF1, so none of these changes reaches the next word: adding 1 gives m
    // + 1, and adding 0xFFFFFFFF wraps to 0xFFFFFFF0, which is m - 1.
    for (uint32_t delta : {0u, 1u, 0xFFFFFFFFu}) {
        uint32_t a[4] = {m[0] + delta, m[1], m[2], m[3]}, t[4];
        secret(a, sizeof a);
        const bool less = delta == 0xFFFFFFFFu, equal = delta == 0;
        QEL_CT_EXPECT(reveal(cpCtLessWords(a, m, 4)) == (less ? 0xFFFFFFFFu : 0));
        // The three low words of m stand against four words of a, whose top word is 0x80000000, so
        // the shorter number is less for every delta, even when the low words are equal.
        QEL_CT_EXPECT(reveal(cpCtLessWordsZx(m, 3, a, 4)) == 0xFFFFFFFFu);
        QEL_CT_EXPECT(reveal(cpCtEqualWords(a, m, 4)) == (equal ? 0xFFFFFFFFu : 0));
        QEL_CT_EXPECT(reveal(cpCtIsZeroWords(a, 3)) == 0);
        // Word 2 is zero but the top word is not, so nothing may be trimmed.
        QEL_CT_EXPECT(reveal(cpCtTrimLen(a, 4)) == 4);
        // The mask tells whether m was taken off, and adding m back under it must restore a. For m
        // + 1, a becomes 1 and then m + 1 again; for m - 1, nothing is subtracted or added.
        const uint32_t mask = cpCtSubIfAtLeast(a, hidden(0u), m, 4, t);
        QEL_CT_EXPECT(reveal(cpCtAddIfMask(a, mask, m, 4)) == 0);
        qelct::release(a, sizeof a);
        QEL_CT_EXPECT(a[0] == m[0] + delta && a[3] == m[3]);
    }
}

QEL_CT_CASE(equalBytes)
{
    uint8_t tag[16], other[16];
    for (int i = 0; i < 16; i++)
        tag[i] = other[i] = (uint8_t)(i * 37 + 1);
    // Position -1 leaves the copy equal; each other round flips one bit of a single byte, so a
    // difference must be noticed at every position.
    for (int pos = -1; pos < 16; pos++) {
        uint8_t t[16];
        memcpy(t, tag, 16);
        if (pos >= 0)
            t[pos] ^= 0x80;
        secret(t, sizeof t);
        QEL_CT_EXPECT(reveal(cpCtEqualBytes(t, other, 16)) == (pos < 0 ? 0xFFFFFFFFu : 0));
    }
    // Zero bytes compare as equal. No input is secret here, so the result needs no reveal.
    QEL_CT_EXPECT(cpCtEqualBytes(tag, other, 0) == 0xFFFFFFFFu);
}

QEL_CT_CASE(lookup)
{
    uint32_t entries[9 * 3];
    // Word j of entry e holds 100 * e + j, so entry 4 is 400, 401, 402 and a wrong entry or word
    // shows in the value.
    for (int i = 0; i < 27; i++)
        entries[i] = (uint32_t)(100 * (i / 3) + i % 3);
    for (int index = 0; index < 9; index++) {
        uint32_t r[3];
        cpCtLookupEntry32(r, entries, 9, 3, hidden(index));
        qelct::release(r, sizeof r);
        QEL_CT_EXPECT(r[0] == (uint32_t)(100 * index) && r[2] == (uint32_t)(100 * index + 2));
    }
    /* an index outside the table finds nothing */
    uint32_t r[3] = {1, 1, 1};
    // r starts as ones, so a lookup that left it untouched would fail the check for zero.
    cpCtLookupEntry32(r, entries, 9, 3, hidden(9));
    qelct::release(r, sizeof r);
    QEL_CT_EXPECT((r[0] | r[1] | r[2]) == 0);
}

/* Secret numbers to bytes and a secret shift of a byte string (where a decrypted message starts). */
QEL_CT_CASE(octetsAndShift)
{
    const uint32_t w[3] = {0x04030201u, 0x08070605u, 0x0C0B0A09u};
    uint32_t sw[3] = {w[0], w[1], w[2]};
    secret(sw, sizeof sw);
    uint8_t out[14];
    // The output is big-endian and two bytes longer than the number, hence two leading zeros
    // before the top byte 0x0C.
    cpCtWordsToOctets(out, 14, sw, 3);
    qelct::release(out, sizeof out);
    QEL_CT_EXPECT(out[0] == 0 && out[1] == 0 && out[2] == 0x0C && out[13] == 0x01);
    cpCtWordsToOctets(out, 5, sw, 3); /* the low five bytes only */
    qelct::release(out, 5);
    QEL_CT_EXPECT(out[0] == 0x05 && out[4] == 0x01);
    for (uint32_t shift : {0u, 1u, 6u, 12u}) {
        uint8_t buf[13];
        for (int i = 0; i < 13; i++)
            buf[i] = (uint8_t)(i + 1);
        secret(buf, sizeof buf);
        cpCtShiftDownBytes(buf, sizeof buf, hidden(shift));
        qelct::release(buf, sizeof buf);
        bool ok = true;
        // With shift 6, buf[0] becomes 7, buf[6] becomes 13 and the bytes from 7 on become zero.
        for (uint32_t i = 0; i < 13; i++)
            ok = ok && buf[i] == (i + shift < 13 ? i + shift + 1 : 0);
        QEL_CT_EXPECT(ok);
    }
}

QEL_CT_CASE(barrierAndWipe)
{
    QEL_CT_EXPECT(reveal(cpCtBarrier32(hidden(0xDEADBEEFu))) == 0xDEADBEEFu);
    QEL_CT_EXPECT(reveal(cpCtBarrier64(hidden(0x0123456789ABCDEFull))) == 0x0123456789ABCDEFull);
    // 37 is no multiple of a word size, so the wipe has a tail to cover, and no byte starts as
    // zero.
    uint8_t key[37];
    for (int i = 0; i < 37; i++)
        key[i] = (uint8_t)(i + 1);
    secret(key, sizeof key);
    cpCtWipe(key, sizeof key);
    // This comes before the loop below, which would itself branch on any byte still undefined.
    QEL_CT_EXPECT(qelct::allDefined(key, sizeof key)); /* every secret byte overwritten */
    bool zero = true;
    for (uint8_t k : key)
        zero = zero && k == 0;
    QEL_CT_EXPECT(zero);
}

/* A verdict made public on purpose: the branch that takes it is not reported (the control
 * secret_branch shows that the same branch on a secret is), and its value is unchanged. */
QEL_CT_CASE(declassify)
{
    // A volatile write may not happen on the path not taken, so the compiler has to keep a real
    // branch on the verdict.
    volatile int taken = 0;
    for (uint32_t a : kWords)
        if (cpCtDeclassify32(cpCtMaskLt32(hidden(a), 2)))
            taken = taken + 1;
    // Only 0 and 1 in kWords are below 2.
    QEL_CT_EXPECT(taken == 2);
    QEL_CT_EXPECT(cpCtDeclassify32(hidden(0xDEADBEEFu)) == 0xDEADBEEFu);
}

QEL_CT_CASE(bytes)
{
    uint8_t buf[16];
    for (int i = 0; i < 16; i++)
        buf[i] = (uint8_t)(0x10 + i);
    secret(buf, sizeof buf);
    // The odd offset makes the load unaligned; it reads the bytes 0x11 to 0x14, lowest first.
    QEL_CT_EXPECT(reveal(cpLoad32(buf + 1)) == 0x14131211u);
    QEL_CT_EXPECT(reveal(cpLoadBE32(buf + 1)) == 0x11121314u);
    QEL_CT_EXPECT(reveal(cpLoad64(buf + 3)) == 0x1A19181716151413ull);
    QEL_CT_EXPECT(reveal(cpLoadBE64(buf + 3)) == 0x131415161718191Aull);
    uint8_t out[12];
    cpStoreBE32(out + 1, hidden(0xA1B2C3D4u));
    cpStore32(out + 5, hidden(0x01020304u));
    // This covers bytes 2 to 9, over most of the two stores before it; only byte 1 keeps its 0xA1.
    cpStoreBE64(out + 2, hidden(0x1122334455667788ull));
    qelct::release(out, sizeof out);
    QEL_CT_EXPECT(out[1] == 0xA1 && out[2] == 0x11 && out[9] == 0x88);
    cpStore64(out + 3, hidden(0x8877665544332211ull));
    qelct::release(out, sizeof out);
    QEL_CT_EXPECT(out[3] == 0x11 && out[10] == 0x88);
    for (int n : {0, 1, 7, 31, 32}) {
        uint32_t x = 0x80000001u;
        // Counts 0 and 32 both leave x as it is, and the expected side avoids a shift by 32, which
        // C++ leaves undefined. For n = 1 the result is 3.
        QEL_CT_EXPECT(reveal(cpRotL32(hidden(x), n)) == ((x << (n & 31)) | (n & 31 ? x >> (32 - (n & 31)) : 0)));
        QEL_CT_EXPECT(reveal(cpRotR32(cpRotL32(hidden(x), n), n)) == x);
    }
    QEL_CT_EXPECT(reveal(cpSwap32(hidden(0x01020304u))) == 0x04030201u);
    QEL_CT_EXPECT(reveal(cpSwap64(hidden(0x0102030405060708ull))) == 0x0807060504030201ull);
}
