/* The SSE2 exponentiation engines of RSA: numbers as 27-bit digits, one per 64-bit lane, so that
 * one pmuludq forms two digit products (at most 54 bits each) and the 64-bit lanes add them up
 * without carries; carries are propagated once per Montgomery product.
 *
 * For a modulus of len words: J = (32*len + 28)/27 digits (two bits of headroom above the word
 * length), K = J rounded up to even, and every vector has L = K + 4 lanes, zero above digit J-1.
 * The radix is R' = 2^(27J). Values inside stay below 2m (almost reduced); only the final
 * product by 1 that leaves the representation is brought below m.
 *
 * Three kernels: the interleaved product (cpMontMul_sse2), and the square (cpMontSqr_sse2), which
 * forms the double-length square from the doubled operand in about half the digit products and
 * hands it to the reduction (cpMontRed_sse2). The engines square wherever the exponentiation
 * squares. Every branch and address depends on J alone.
 *
 * Both engines use the modular engine only for its modulus, word length, R^2 and montFactor,
 * and only the caller's scratch (no pool, no method). */
#include <emmintrin.h>
#include <string.h>
#include "rsa/rsa_internal.h"
#include "modular/window_walk.h"
#include "frame/constant_time_words.h"

#define DIGIT_BITS 27
#define DIGIT_MASK ((1u << DIGIT_BITS) - 1)

namespace {

struct Shape {
    int len, J, K, L;
};

Shape shapeOf(int len)
{
    Shape s;
    s.len = len;
    s.J = (32 * len + 28) / DIGIT_BITS;
    s.K = (s.J + 1) & ~1;
    s.L = s.K + 4;
    return s;
}

QEL_INLINE uint64_t mul32(uint64_t a, uint64_t b) { return (uint64_t)(uint32_t)a * (uint32_t)b; }

/* n words into L lanes of digits. */
void toDigits(uint64_t* d, const uint32_t* a, int n, int L)
{
    uint64_t acc = 0;
    int held = 0, k = 0;
    for (int i = 0; i < L; i++) {
        if (held < DIGIT_BITS && k < n) {
            acc |= (uint64_t)a[k++] << held;
            held += 32;
        }
        d[i] = acc & DIGIT_MASK;
        acc >>= DIGIT_BITS;
        held = held > DIGIT_BITS ? held - DIGIT_BITS : 0;
    }
}

/* Normalised digits (J of them) into n words. */
void fromDigits(uint32_t* a, int n, const uint64_t* d, int J)
{
    uint64_t acc = 0;
    int held = 0, i = 0;
    for (int k = 0; k < n; k++) {
        while (held < 32 && i < J) {
            acc |= d[i++] << held;
            held += DIGIT_BITS;
        }
        a[k] = (uint32_t)acc;
        acc >>= 32;
        held = held > 32 ? held - 32 : 0;
    }
}

/* The digit vector of the number 2^bit. */
void powerOfTwo(uint64_t* d, int bit, int L)
{
    memset(d, 0, 8 * (size_t)L);
    d[bit / DIGIT_BITS] = (uint64_t)1 << (bit % DIGIT_BITS);
}

/* Carries of the J accumulator lanes into r: J digits, the final carry (zero for values below
 * R') at digit J. */
QEL_INLINE void normalise(uint64_t* r, const uint64_t* T, int J)
{
    uint64_t carry = 0;
#pragma GCC unroll 2
    for (int i = 0; i < J; i++) {
        const uint64_t v = carry + T[i];
        r[i] = v & DIGIT_MASK;
        carry = v >> DIGIT_BITS;
    }
    r[J] = carry;
}

QEL_INLINE __m128i load2(const uint64_t* p) { return _mm_load_si128((const __m128i*)p); }
QEL_INLINE void store2(uint64_t* p, __m128i v) { _mm_store_si128((__m128i*)p, v); }
QEL_INLINE __m128i mulLanes(__m128i x, __m128i y) { return _mm_mul_epu32(x, y); }
QEL_INLINE __m128i addLanes(__m128i x, __m128i y) { return _mm_add_epi64(x, y); }
/* A digit in the low half of both lanes, for pmuludq. */
QEL_INLINE __m128i spread(uint64_t d) { return _mm_set1_epi32((int)(uint32_t)d); }
/* The two-digit block of a starting at s; the digit above the top one (s + 1 = J) reads zero. */
QEL_INLINE __m128i blockOf(const uint64_t* a, int s, int J)
{
    return s + 1 < J ? load2(a + s) : _mm_loadl_epi64((const __m128i*)(a + s));
}

/* x added to the lane pair at p: 16-byte aligned in the even pass, 8 bytes off in the odd one;
 * the first sweep of the even pass stores its lanes instead (nothing lies there yet). */
template <int ODD, bool FIRST = false>
QEL_INLINE void addPair(uint64_t* p, __m128i x)
{
    if (FIRST)
        store2(p, x);
    else if (ODD)
        _mm_storeu_si128((__m128i*)p, addLanes(_mm_loadu_si128((const __m128i*)p), x));
    else
        store2(p, addLanes(load2(p), x));
}

/* ROWS digits of one parity, i, i + 2, ... i + 2(ROWS - 1), in one sweep over the lanes (ODD: the
 * odd pass). Digit i + 2t, with its block (a_s+2t, a_s+2t+1), s = i - ODD, gives its row: the
 * block's two products at lane pair i + s + 4t, and the products with the doubled digits D_j of
 * the blocks above (j = s + 2t + 2 ... J - 1) at lanes i + j + 2t. Lane pair i + s + c thus
 * takes x_t * D_(s + c - 2t) of every row t that has started and not ended: one load and one
 * add of the lanes for up to ROWS products. The reads of D stay below digit J + 4 (D's zero
 * lanes give the zero products beyond digit J - 1) when s + 4 ROWS <= J + 4, which the pass
 * keeps for ROWS > 1. */
template <int ODD, int ROWS, bool FIRST = false>
QEL_INLINE void squareRows(uint64_t* P, const uint64_t* a, const uint64_t* D, int J, int i)
{
    const int s = i - ODD;
    const uint64_t* as = a + s; /* the group's first block */
    const uint64_t* d = D + s;  /* d[c] = D_(s + c) */
    uint64_t* q = P + i + s;    /* q[c]: lane pair i + s + c */
    __m128i x[ROWS];
#pragma GCC unroll 8
    for (int t = 0; t < ROWS; t++)
        x[t] = _mm_shuffle_epi32(load2(as + 2 * t), ODD ? 0xAA : 0x00); /* digit i + 2t in both lanes */
    if (ROWS == 1) {
        /* a single row may lie at the top: its block reads a zero above digit J - 1 */
        addPair<ODD>(q, mulLanes(x[0], blockOf(a, s, J)));
        for (int c = s + 2; c < J; c += 2)
            addPair<ODD>(P + i + c, mulLanes(x[0], load2(D + c)));
        return;
    }
    /* where the rows start: row t's block at c = 4t (below digit J - 1 for ROWS > 1) */
#pragma GCC unroll 16
    for (int h = 0; h < 2 * ROWS; h++) {
        __m128i acc = mulLanes(x[0], load2((h ? d : as) + 2 * h));
#pragma GCC unroll 8
        for (int t = 1; 2 * t <= h; t++)
            acc = addLanes(acc, mulLanes(x[t], load2((2 * t == h ? as : d) + 2 * h - 2 * t)));
        addPair<ODD, FIRST>(q + 2 * h, acc);
    }
    /* every row in its doubled digits */
    d += 4 * ROWS;
    q += 4 * ROWS;
    for (; d < D + J; d += 2, q += 2) {
        __m128i acc = mulLanes(x[0], load2(d));
#pragma GCC unroll 8
        for (int t = 1; t < ROWS; t++)
            acc = addLanes(acc, mulLanes(x[t], load2(d - 2 * t)));
        addPair<ODD, FIRST>(q, acc);
    }
    /* where the rows end: rows 0 .. k have passed digit J - 1 */
#pragma GCC unroll 8
    for (int k = 0; k < ROWS - 1; k++) {
        __m128i acc = mulLanes(x[ROWS - 1], load2(d + 2 * k - 2 * (ROWS - 1)));
#pragma GCC unroll 8
        for (int t = k + 1; t < ROWS - 1; t++)
            acc = addLanes(acc, mulLanes(x[t], load2(d + 2 * k - 2 * t)));
        addPair<ODD, FIRST>(q + 2 * k, acc);
    }
}

/* The rows of the first sweep of the even pass (digits 0, 2, ...) and the lanes it writes,
 * 0 up to the returned count. */
QEL_INLINE int firstRows(int J) { return J >= 28 ? 8 : J >= 12 ? 4 : 2; }
QEL_INLINE int firstLanes(int J)
{
    const int rows = firstRows(J), end = 4 * rows > J ? 4 * rows : (J + 1) & ~1;
    return end + 2 * (rows - 1);
}

/* One pass of the square over the digits a_i of one parity, i = ODD, ODD + 2, ... below J: each
 * digit times its own block and the doubled digits above it, eight digits a sweep, fewer at the
 * top. The even pass's first sweep stores the lanes it reaches first. */
template <int ODD>
QEL_INLINE void squarePass(uint64_t* P, const uint64_t* a, const uint64_t* D, int J)
{
    int i = ODD;
    if (!ODD) {
        const int rows = firstRows(J);
        if (rows == 8)
            squareRows<0, 8, true>(P, a, D, J, 0);
        else if (rows == 4)
            squareRows<0, 4, true>(P, a, D, J, 0);
        else
            squareRows<0, 2, true>(P, a, D, J, 0);
        i = 2 * rows;
    }
    for (; i - ODD + 28 <= J; i += 16)
        squareRows<ODD, 8>(P, a, D, J, i);
    for (; i - ODD + 12 <= J; i += 8)
        squareRows<ODD, 4>(P, a, D, J, i);
    for (; i - ODD + 4 <= J; i += 4)
        squareRows<ODD, 2>(P, a, D, J, i);
    for (; i < J; i += 2)
        squareRows<ODD, 1>(P, a, D, J, i);
}

}  // namespace

/* r = a*b/R' mod m, almost reduced. a, b and m: 16-byte aligned vectors, zero from digit J up
 * to J+2; T: J+4 lanes of work, 16-byte aligned. r may be a or b. Interleaved: each round takes
 * two digits of a and two reduction digits and moves the accumulator down two lanes. */
QEL_HOT_KERNEL void cpMontMul_sse2(uint64_t* r, const uint64_t* a, const uint64_t* b, const uint64_t* m, int J,
                                   uint32_t factor, uint64_t* T)
{
    memset(T, 0, 8 * (size_t)(J + 4));
    int i = 0;
    for (; i + 1 < J; i += 2) {
        const uint64_t a0 = a[i], a1 = a[i + 1];
        uint64_t t0 = T[0] + mul32(a0, b[0]);
        const uint64_t q0 = ((uint32_t)t0 * factor) & DIGIT_MASK;
        t0 += mul32(q0, m[0]);
        uint64_t t1 = T[1] + mul32(a0, b[1]) + mul32(q0, m[1]) + (t0 >> DIGIT_BITS) + mul32(a1, b[0]);
        const uint64_t q1 = ((uint32_t)t1 * factor) & DIGIT_MASK;
        T[2] += (t1 + mul32(q1, m[0])) >> DIGIT_BITS;

        const __m128i va0 = _mm_set1_epi32((int)a0), va1 = _mm_set1_epi32((int)a1);
        const __m128i vq0 = _mm_set1_epi32((int)q0), vq1 = _mm_set1_epi32((int)q1);
#pragma GCC unroll 2
        for (int j = 2; j < J + 2; j += 2) {
            __m128i acc = _mm_load_si128((const __m128i*)(T + j));
            const __m128i p0 = _mm_mul_epu32(va0, _mm_load_si128((const __m128i*)(b + j)));
            const __m128i p1 = _mm_mul_epu32(va1, _mm_loadu_si128((const __m128i*)(b + j - 1)));
            const __m128i p2 = _mm_mul_epu32(vq0, _mm_load_si128((const __m128i*)(m + j)));
            const __m128i p3 = _mm_mul_epu32(vq1, _mm_loadu_si128((const __m128i*)(m + j - 1)));
            acc = _mm_add_epi64(_mm_add_epi64(acc, _mm_add_epi64(p0, p1)), _mm_add_epi64(p2, p3));
            _mm_store_si128((__m128i*)(T + j - 2), acc);
        }
    }
    if (i < J) {
        /* odd J: one round with the last digit, the accumulator moves down one lane */
        const uint64_t a0 = a[i];
        const uint64_t t0 = T[0] + mul32(a0, b[0]);
        const uint64_t q0 = ((uint32_t)t0 * factor) & DIGIT_MASK;
        T[1] += (t0 + mul32(q0, m[0])) >> DIGIT_BITS;
        const __m128i va0 = _mm_set1_epi32((int)a0), vq0 = _mm_set1_epi32((int)q0);
        for (int j = 1; j < J + 1; j += 2) {
            __m128i acc = _mm_loadu_si128((const __m128i*)(T + j));
            acc = _mm_add_epi64(acc, _mm_mul_epu32(va0, _mm_loadu_si128((const __m128i*)(b + j))));
            acc = _mm_add_epi64(acc, _mm_mul_epu32(vq0, _mm_loadu_si128((const __m128i*)(m + j))));
            _mm_storeu_si128((__m128i*)(T + j - 1), acc);
        }
    }
    normalise(r, T, J);
}

/* r = a*a/R' mod m, almost reduced: the double-length square, then cpMontRed_sse2. a and m:
 * 16-byte aligned vectors of J digits (what a's lanes from J up hold does not count); work:
 * 16-byte aligned, 3J + 7 lanes: the doubled operand D = 2a (J lanes and four zero lanes),
 * then on a 16-byte boundary the product P (2J + 2 lanes). r may be a. The square's lanes take
 * no carry: lane k sums the products of the digit pairs i + j = k, each below 2^54, and then
 * the reduction's, at most 2J of them in all, below 2^64 for J < 512. */
QEL_HOT_KERNEL void cpMontSqr_sse2(uint64_t* r, const uint64_t* a, const uint64_t* m, int J, uint32_t factor,
                                   uint64_t* work)
{
    uint64_t* D = work;
    uint64_t* P = cpAlignPtr<uint64_t>(work + J + 4, 16);
    int j = 0;
    for (; j + 1 < J; j += 2) {
        const __m128i x = load2(a + j);
        store2(D + j, addLanes(x, x));
    }
    if (j < J)
        D[j] = a[j] << 1;
    memset(D + J, 0, 4 * 8);
    memset(P + firstLanes(J), 0, 8 * (size_t)(2 * J + 2 - firstLanes(J)));
    /* over both passes a block gives its two squares once and its cross product twice (lane
     * 2s + 1 from each of its digits), and every pair of digits of different blocks once
     * through the doubled digit of the higher one */
    squarePass<0>(P, a, D, J);
    squarePass<1>(P, a, D, J);
    cpMontRed_sse2(r, m, P, J, factor);
}

namespace {

/* The rounds of the reduction over the window Q of the product, N / 2 of them (N = 4 or 6)
 * sharing one sweep over the lanes. Each round takes its two reduction digits from the two
 * lowest lanes of its window as the multiplication does: q = (lane * factor) mod 2^27, the
 * carry of lane + q*m0 shifted by 27 into the next lane; a later round's lanes first take the
 * products of the earlier rounds' digits (in registers, as the sweep would have added them).
 * Then every lane pair j from N up takes sum q_k * m_(j-k), N products, two lanes per
 * pmuludq, and the window has moved up N lanes. m: zero from digit J up to J + 3. */
template <int N>
QEL_INLINE void reduceDigits(uint64_t* Q, const uint64_t* m, int J, uint32_t factor)
{
    uint64_t q[N], low[N];
#pragma GCC unroll 8
    for (int k = 0; k < N; k++)
        low[k] = Q[k];
    uint64_t carry = 0;
#pragma GCC unroll 8
    for (int k = 0; k < N; k++) {
        const uint64_t t = low[k] + carry;
        q[k] = ((uint32_t)t * factor) & DIGIT_MASK;
        carry = (t + mul32(q[k], m[0])) >> DIGIT_BITS;
#pragma GCC unroll 8
        for (int i = k + 1; i < N; i++)
            low[i] += mul32(q[k], m[i - k]);
    }
    Q[N] += carry;
    __m128i vq[N];
#pragma GCC unroll 8
    for (int k = 0; k < N; k++)
        vq[k] = spread(q[k]);
    /* lanes N up to J + N - 2; the digits of m read here lie below J + 4 */
    const uint64_t* mj = m + N; /* mj[-k]: m_(j-k) at lane pair j */
    uint64_t* Qj = Q + N;
    const uint64_t* end = m + J + 3;
#pragma GCC unroll 2
    for (; mj < end; mj += 2, Qj += 2) {
        __m128i acc = mulLanes(vq[0], load2(mj));
#pragma GCC unroll 8
        for (int k = 1; k < N; k++)
            acc = addLanes(acc, mulLanes(vq[k], k & 1 ? _mm_loadu_si128((const __m128i*)(mj - k)) : load2(mj - k)));
        store2(Qj, addLanes(load2(Qj), acc));
    }
    /* the last lane pair (six digits), which only the two highest digits reach */
    static_assert(N == 4 || N == 6, "lanes up to J + 2 in the sweep, one last pair at most");
    for (; mj < m + J + N - 1; mj += 2, Qj += 2) {
        const __m128i acc = addLanes(mulLanes(vq[N - 2], load2(mj - (N - 2))),
                                     mulLanes(vq[N - 1], _mm_loadu_si128((const __m128i*)(mj - (N - 1)))));
        store2(Qj, addLanes(load2(Qj), acc));
    }
}

}  // namespace

/* r = P/R' mod m for a product P of 2J digits in 64-bit lanes (2J + 2 lanes, 16-byte aligned;
 * changed): the lanes above the product are cleared, then rounds of two reduction digits move
 * the window up two lanes each, two rounds a sweep (three in the first sweep when J leaves two
 * or three digits over four), an odd J ending with a round of one digit; one normalisation.
 * r: J normalised digits and the carry at digit J (below 2m for P below 4m^2). m: 16-byte
 * aligned, zero from digit J up to J + 3; r lies outside P. */
QEL_HOT_KERNEL void cpMontRed_sse2(uint64_t* r, const uint64_t* m, uint64_t* P, int J, uint32_t factor)
{
    P[2 * J] = P[2 * J + 1] = 0;
    int b = 0;
    if ((J & 3) >= 2) {
        reduceDigits<6>(P, m, J, factor);
        b = 6;
    }
    for (; b + 4 <= J; b += 4)
        reduceDigits<4>(P + b, m, J, factor);
    if (b < J) {
        /* odd J: one digit, its carry into the next lane once q0*m is in */
        uint64_t* Q = P + b;
        const __m128i vq0 = spread((((uint32_t)Q[0]) * factor) & DIGIT_MASK);
        for (int j = 0; j < J + 1; j += 2)
            store2(Q + j, addLanes(load2(Q + j), mulLanes(vq0, load2(m + j))));
        Q[1] += Q[0] >> DIGIT_BITS;
    }
    normalise(r, P + J, J);
}

namespace {

struct Vectors {
    Shape s;
    uint32_t factor;
    uint64_t* M;
    uint64_t* T; /* work of the products and squares, 3L lanes */
};

Vectors vectorsOf(const gsModEngine* e)
{
    Vectors v;
    v.s = shapeOf(e->modLen);
    v.factor = e->montFactor;
    v.M = v.T = NULL;
    return v;
}

QEL_INLINE void mul(const Vectors& v, uint64_t* r, const uint64_t* a, const uint64_t* b)
{
    cpMontMul_sse2(r, a, b, v.M, v.s.J, v.factor, v.T);
}

QEL_INLINE void sqr(const Vectors& v, uint64_t* r, const uint64_t* a)
{
    cpMontSqr_sse2(r, a, v.M, v.s.J, v.factor, v.T);
}

/* B = R'^2 mod m from the engine's R^2 (R = 2^(32 len)): (R^2)^2 / R' * 2^k / R' with
 * k = 108J - 128 len. A is work. */
void radixSquare(const Vectors& v, uint64_t* B, uint64_t* A, const gsModEngine* e)
{
    powerOfTwo(A, 108 * v.s.J - 128 * v.s.len, v.s.L);
    toDigits(B, e->pMontR2, v.s.len, v.s.L);
    sqr(v, B, B);
    mul(v, B, B, A);
}

/* y (len words, below m) = the almost reduced A leaving the representation by a product with
 * one; W is staging of len words. The product is at most m; m itself is brought to zero by a
 * masked subtraction. */
void leave(const Vectors& v, uint32_t* y, uint64_t* A, uint64_t* one, uint32_t* W, const gsModEngine* e)
{
    powerOfTwo(one, 0, v.s.L);
    mul(v, A, A, one);
    fromDigits(y, v.s.len, A, v.s.J);
    cpCtSubIfAtLeast(y, 0, e->pModulus, v.s.len, W);
}

/* Squares and products of digit vectors on the accumulator acc; x: the binary method's
 * multiplier and the table's base. Entries of a window table are the J digits of a vector (2J
 * words). */
struct VectorSteps {
    const Vectors* v;
    uint64_t* acc;
    const uint64_t* x;
    void square() { sqr(*v, acc, acc); }
    void multiplyBase() { mul(*v, acc, acc, x); }
    void multiply(const uint32_t* entry, uint32_t) { mul(*v, acc, acc, (const uint64_t*)entry); }
    void assign(const uint32_t* entry, uint32_t) { memcpy(acc, entry, 8 * (size_t)v->s.J); }
    /* x^2 by a square, the higher powers by products with x */
    void power(uint32_t* dst, const uint32_t* src)
    {
        if ((const uint64_t*)src == x)
            sqr(*v, (uint64_t*)dst, x);
        else
            mul(*v, (uint64_t*)dst, (const uint64_t*)src, x);
    }
};

}  // namespace

int gsMontExpBinBuffer_sse2(int bits)
{
    return 14 * shapeOf((bits + 31) / 32).K + 60;
}

int gsMontExpWinBuffer_sse2(int bits)
{
    const Shape s = shapeOf((bits + 31) / 32);
    return gsGetScrambleBufferSize(2 * s.J, gsRSA_WinSize(bits)) + 14 * (s.K + 4) + 16;
}

int gsMontExpBin_BNU_sse2(uint32_t* y, const uint32_t* x, int xLen, const uint32_t* e, int eBits,
                          gsModEngine* engine, uint32_t* buffer)
{
    const int n = engine->modLen;
    Vectors v = vectorsOf(engine);
    const int L = v.s.L;
    v.M = cpAlignPtr<uint64_t>(buffer, 16);
    uint64_t* r = v.M + L;
    uint64_t* s = r + L;
    v.T = s + L;
    uint32_t* W = (uint32_t*)v.T;

    toDigits(v.M, engine->pModulus, n, L);
    radixSquare(v, s, r, engine);
    toDigits(r, x, xLen, L);
    mul(v, r, r, s);
    memcpy(s, r, 8 * (size_t)L);

    VectorSteps steps = {&v, s, r};
    gsBinaryWalk(steps, e, cpTrimLen_BNU(e, cpWordsOf(eBits)));
    leave(v, y, s, r, W, engine);
    return n;
}

int gsMontExpWin_BNU_sscm_sse2(uint32_t* y, const uint32_t* x, int xLen, const uint32_t* e, int eBits,
                               gsModEngine* engine, uint32_t* buffer)
{
    const int n = engine->modLen;
    Vectors v = vectorsOf(engine);
    const int L = v.s.L;
    const int w = gsRSA_WinSize(eBits);

    uint32_t* table = cpAlignPtr<uint32_t>(buffer, 64);
    v.M = (uint64_t*)(table + gsGetScrambleBufferSize(2 * v.s.J, w));
    uint64_t* A = v.M + L;
    uint64_t* B = A + L;
    v.T = B + L;
    uint32_t* W = (uint32_t*)(v.T + 3 * L);

    toDigits(v.M, engine->pModulus, n, L);
    radixSquare(v, B, A, engine);

    /* entry i = x^i R' (almost reduced), entry 0 the representation's one */
    gsWindowStream s = {e, cpWordsOf(eBits), gsWindowTableOf(gsTableScrambled, table, 2 * v.s.J, w), (uint32_t*)B};
    powerOfTwo(A, 0, L);
    mul(v, A, A, B);
    gsWindowTablePut(&s.table, 0, (const uint32_t*)A);
    toDigits(A, x, xLen, L);
    mul(v, A, A, B);
    VectorSteps steps = {&v, A, A};
    gsWindowPowers(steps, &s.table, (const uint32_t*)A, (uint32_t*)B);

    /* fixed windows, every one multiplied, every table entry read; lanes from J up stay zero */
    memset(A, 0, 8 * (size_t)L);
    memset(B, 0, 8 * (size_t)L);
    gsWindowWalk(steps, &s, 1, gsDigitsPlain, eBits, w);
    leave(v, y, A, B, W, engine);
    return n;
}
