/* The walks every exponentiation and scalar multiplication of the library takes: one fixed-window
 * walk with its digit readers and table reads, and one binary method. What a step computes is
 * the caller's: a square and a multiply of Montgomery numbers (words, or the 27-bit digit
 * vectors of the SSE2 engine), or a doubling and an addition of points.
 *
 * Fixed-window walk. The exponent (or scalar) e is read in windows of w bits from the top down;
 * each window gives a digit, which names a table entry: the accumulator starts at the entry of
 * the top window, and every lower window squares (doubles) it w times and multiplies (adds)
 * the entry of its digit. Two digit readers:
 *   plain   the window's bits p .. p+w-1 as a number 0 .. 2^w - 1; windows at w*k for
 *           k = ceil(bits/w) - 1 down to 0;
 *   Booth   the signed digit of the w + 1 bits p-1 .. p+w-1 (bit -1 reading 0), that of the
 *           curve walks (gfec_booth_digit): a magnitude 0 .. 2^(w-1) and a mask, all ones for a
 *           negative digit; windows at bits - (bits mod w) down to 0 in steps of w, so the top
 *           window's sign is 0 for an e below 2^bits. Sign and magnitude come from masks,
 *           without a branch.
 *   joint   one bit of every stream at p, stream i giving bit i of the index (w = 1): the
 *           walk of a multi-exponentiation over one table of the products of all subsets of
 *           the bases, the first stream's; windows at bits - 1 down to 0.
 * Three table reads:
 *   plain       the entry itself, for public digits (a zero digit, whose entry is the identity,
 *               is then skipped instead of multiplied);
 *   scrambled   gsScrambleGet_sscm of an interleaved table (mod_exp.h), every word of every
 *               entry read;
 *   scan        cpCtLookupEntry32 of a table of consecutive entries, every entry read.
 * With a constant-time read the sequence of squarings, reads and multiplications depends only on
 * `bits`, w and the table, never on the digits. Bits of e at or above eLen words read 0.
 *
 * Fixed-base walk: the same Booth windows read from the bottom up, each with a table of its own
 * (multiples of the base times 2^(w*i)), with no squarings.
 *
 * Binary method: from the bit below e's leading one down to bit 0, a square per bit and a
 * multiply by the base per one bit: variable time in e (public exponents), uniform in the base.
 */
#ifndef QEL_MODULAR_WINDOW_WALK_H
#define QEL_MODULAR_WINDOW_WALK_H

#include <string.h>
#include "frame/constant_time.h"
#include "modular/mod_exp.h"

/* A digit: its table index (plain: the window's value; Booth: the magnitude) and the mask of a
 * negative Booth digit (0 for plain digits). */
typedef struct {
    uint32_t index;
    uint32_t negative;
} gsWindowDigit;

typedef enum { gsDigitsPlain, gsDigitsBooth, gsDigitsJoint } gsDigitKind;
typedef enum { gsTablePlain, gsTableScrambled, gsTableScan } gsTableKind;

/* count (<= 32) bits of e (eLen words) from bit p up, for p >= -1; bits below 0 or at and above
 * 32*eLen read 0. p is public. */
QEL_INLINE uint32_t gsWindowBits(const uint32_t* e, int eLen, int p, int count)
{
    const int below = p < 0; /* bit -1: the value is the bits from 0 shifted up */
    p += below;
    count -= below;
    const int i = p / 32;
    const uint64_t lo = i < eLen ? e[i] : 0;
    const uint64_t hi = i + 1 < eLen ? e[i + 1] : 0;
    return (uint32_t)(((hi << 32 | lo) >> (p % 32)) & (((uint64_t)1 << count) - 1)) << below;
}

/* The Booth digit of the window at p of a scalar (scalarLen words), the digit of the three curve
 * walks (variable base, fixed base, joint): the window value v of bits p-1 .. p+w-1 (bit -1
 * reading 0), its sign s = bit w of v and the magnitude (m >> 1) + (m & 1) of m = v, or
 * 2^(w+1) - 1 - v when s = 1, in 0 .. 2^(w-1); the window stands for (-1)^s times that
 * magnitude. Sign and magnitude come from masks, without a branch. */
QEL_INLINE gsWindowDigit gfec_booth_digit(const uint32_t* scalar, int scalarLen, int p, int w)
{
    gsWindowDigit d;
    const uint32_t v = gsWindowBits(scalar, scalarLen, p - 1, w + 1);
    d.negative = cpCtMaskFromBit32(v >> w);
    const uint32_t m = cpCtSelect32(d.negative, ((2u << w) - 1) - v, v);
    d.index = (m >> 1) + (m & 1);
    return d;
}

/* The digit of the window at p. */
QEL_INLINE gsWindowDigit gsWindowDigitAt(gsDigitKind kind, const uint32_t* e, int eLen, int p, int w)
{
    if (kind != gsDigitsPlain)
        return gfec_booth_digit(e, eLen, p, w);
    gsWindowDigit d;
    d.index = gsWindowBits(e, eLen, p, w);
    d.negative = 0;
    return d;
}

/* Position of the top window for an exponent of `bits` bits (bits >= 1 for plain and joint
 * digits). */
QEL_INLINE int gsWindowTop(gsDigitKind kind, int bits, int w)
{
    return kind == gsDigitsBooth ? bits - bits % w : w * ((bits + w - 1) / w - 1);
}

/* A window table: `indexBits` index bits (2^indexBits entries; a scanned table may have fewer,
 * `count`) of entryLen words; the entry of digit d is entry d + offset (offset -1: a table of
 * 1P .. 2^k P, where digit 0 reads no entry and gives zeros). A plain table holds entry j at
 * words + j*entryLen; a scrambled one is interleaved (mod_exp.h); a scanned one holds its
 * entries one after the other. */
typedef struct {
    gsTableKind kind;
    uint32_t* words;
    int entryLen;
    int indexBits;
    int count;
    int offset;
} gsWindowTable;

QEL_INLINE gsWindowTable gsWindowTableOf(gsTableKind kind, uint32_t* words, int entryLen, int indexBits)
{
    gsWindowTable t = {kind, words, entryLen, indexBits, 1 << indexBits, 0};
    return t;
}

/* Stores entry j. */
QEL_INLINE void gsWindowTablePut(const gsWindowTable* t, int j, const uint32_t* v)
{
    if (t->kind == gsTableScrambled)
        gsScramblePut(t->words, j, v, t->entryLen, t->indexBits);
    else if (t->words + (size_t)j * t->entryLen != v)
        memcpy(t->words + (size_t)j * t->entryLen, v, 4 * (size_t)t->entryLen);
}

/* The entry of digit d: in the table itself (plain), or read into buf in constant time. */
QEL_INLINE const uint32_t* gsWindowTableRead(const gsWindowTable* t, uint32_t* buf, gsWindowDigit d)
{
    const int j = (int)d.index + t->offset;
    switch (t->kind) {
    case gsTablePlain: return t->words + (size_t)j * t->entryLen;
    case gsTableScrambled: gsScrambleGet_sscm(buf, t->entryLen, t->words, j, t->indexBits); return buf;
    default: cpCtLookupEntry32(buf, t->words, t->count, t->entryLen, j); return buf;
    }
}

/* Entries 1 .. 2^indexBits - 1 of a table of powers x, x^2, x^3, ...; entry 0, the identity,
 * is the caller's to store. ops.power(dst, src) computes dst = src * x (dst may be src). work:
 * one entry (plain tables build in place). */
template <class Ops>
QEL_INLINE void gsWindowPowers(Ops& ops, const gsWindowTable* t, const uint32_t* x, uint32_t* work)
{
    const int entries = 1 << t->indexBits;
    gsWindowTablePut(t, 1, x);
    const uint32_t* prev = x;
    for (int j = 2; j < entries; j++) {
        uint32_t* dst = t->kind == gsTablePlain ? t->words + (size_t)j * t->entryLen : work;
        ops.power(dst, prev);
        gsWindowTablePut(t, j, dst);
        prev = dst;
    }
}

/* One exponent (scalar) of a walk, its table and the room (one entry) its constant-time reads
 * go to. */
typedef struct {
    const uint32_t* e;
    int eLen;
    gsWindowTable table;
    uint32_t* entry;
} gsWindowStream;

/* The digit of stream i at p; joint digits gather one bit of each of the `count` streams. */
QEL_INLINE gsWindowDigit gsStreamDigitAt(gsDigitKind kind, const gsWindowStream* s, int count, int i, int p, int w)
{
    if (kind != gsDigitsJoint)
        return gsWindowDigitAt(kind, s[i].e, s[i].eLen, p, w);
    gsWindowDigit d = {0, 0};
    for (int j = 0; j < count; j++)
        d.index |= gsWindowBits(s[j].e, s[j].eLen, p, 1) << j;
    return d;
}

/* The fixed-window walk over `count` streams sharing one chain of squarings (count 2: the joint
 * walk of u1*G + u2*Q): at the top window the accumulator is set to the first stream's entry
 * (ops.assign(entry, negative)) and every other stream's entry is multiplied in; every lower
 * window squares w times (ops.square()) and then multiplies in each stream's entry
 * (ops.multiply(entry, negative)), in stream order. Joint digits (w = 1) read one entry per
 * window, of the first stream's table. */
template <class Ops>
QEL_INLINE void gsWindowWalk(Ops& ops, const gsWindowStream* s, int count, gsDigitKind kind, int bits, int w)
{
    const int tables = kind == gsDigitsJoint ? 1 : count;
    int p = gsWindowTop(kind, bits, w);
    for (int i = 0; i < tables; i++) {
        const gsWindowDigit d = gsStreamDigitAt(kind, s, count, i, p, w);
        const uint32_t* entry = gsWindowTableRead(&s[i].table, s[i].entry, d);
        if (i == 0)
            ops.assign(entry, d.negative);
        else
            ops.multiply(entry, d.negative);
    }
    for (p -= w; p >= 0; p -= w) {
        for (int k = 0; k < w; k++)
            ops.square();
        for (int i = 0; i < tables; i++) {
            const gsWindowDigit d = gsStreamDigitAt(kind, s, count, i, p, w);
            if (s[i].table.kind == gsTablePlain && d.index == 0)
                continue; /* public digits: the identity is not multiplied */
            ops.multiply(gsWindowTableRead(&s[i].table, s[i].entry, d), d.negative);
        }
    }
}

/* The fixed-base form of the walk (a comb): Booth windows of e at bits 0, w, 2w, ... while not
 * above `bits`, read from the bottom up, window i naming an entry of its own table of multiples
 * of base * 2^(w*i), so nothing is squared: ops.window(i, digit) sets the accumulator at i = 0
 * and adds the entry at every later i. The number of windows is 1 + bits div w whatever e is. */
template <class Ops>
QEL_INLINE void gsWindowWalkFixedBase(Ops& ops, const uint32_t* e, int eLen, int bits, int w)
{
    for (int i = 0, p = 0; p <= bits; i++, p += w)
        ops.window(i, gfec_booth_digit(e, eLen, p, w));
}

/* The binary method over e (eLen words, the top one non-zero): ops.square() for every bit below
 * the leading one, ops.multiplyBase() after it for every one bit. The accumulator starts as the
 * base (the leading one). */
template <class Ops>
QEL_INLINE void gsBinaryWalk(Ops& ops, const uint32_t* e, int eLen)
{
    int bit = 31 - cpNLZ_BNU(e[eLen - 1]);
    for (int i = eLen - 1; i >= 0; i--, bit = 32) {
        const uint32_t word = e[i];
        while (bit-- > 0) {
            ops.square();
            if ((word >> bit) & 1)
                ops.multiplyBase();
        }
    }
}

/* The steps of an exponentiation through an engine's methods, on the accumulator acc (modLen
 * words, Montgomery form): sqr and mul slots; base is the binary method's multiplier and the
 * power table's x. */
struct gsEngineSteps {
    gsModEngine* e;
    uint32_t* acc;
    const uint32_t* base;
    void square() { e->method->sqr(acc, acc, e); }
    void multiplyBase() { e->method->mul(acc, acc, base, e); }
    void multiply(const uint32_t* entry, uint32_t) { e->method->mul(acc, acc, entry, e); }
    void assign(const uint32_t* entry, uint32_t) { memcpy(acc, entry, 4 * (size_t)e->modLen); }
    void power(uint32_t* dst, const uint32_t* src) { e->method->mul(dst, src, base, e); }
};

#endif
