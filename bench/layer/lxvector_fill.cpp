// Test-data vectors: constants, type extremes, the Jaehne signal, sequences and the
// reproducible pseudo-random generator.
#include <climits>
#include <cmath>

#include "layer/lxvector.h"
#include "layer/lxvector_bytes.h"

namespace {

// Start word of the generator's congruential component; fixed, so data are reproducible.
const unsigned kZ0 = 0x9E3779B9u;
// Just above 2^-32: maps a signed 32-bit draw onto half the range on either side of mid.
const double kDrawScale = 2.3283064365387e-10;

// Unsigned arithmetic wraps modulo 2^32. lcg(0) is 1013904243, so a zero seed does not leave the
// start words of setDataRandom all zero.
unsigned lcg(unsigned x) { return 69069u * x + 1013904243u; }

bool isFloatType(lxType t) { return (t & lxFloatFlag) != 0; }
bool isComplexType(lxType t) { return (t & lxComplexFlag) != 0; }
bool is64s(lxType t) { return t == lx64s || t == lx64sc; }

// Doubles to integers without undefined conversions: NaN gives 0, other values go toward
// zero and saturate at the signed 64-bit range. Narrower types keep the low bits.
long long toInt64(double x)
{
    // NaN is the only value unequal to itself. It must be caught first, since both range checks
    // below are false for it and the cast would be undefined.
    if (x != x)
        return 0;
    // The bound is 2^63, which a double holds exactly while LLONG_MAX it does not. The lower check
    // is strict because -2^63 itself converts.
    if (x >= 9223372036854775808.0)
        return LLONG_MAX;
    if (x < -9223372036854775808.0)
        return LLONG_MIN;
    return (long long)x;
}

unsigned long long toUInt64(double x)
{
    // Values from 2^63 up to 2^64 need the direct unsigned conversion. The rest goes through
    // toInt64: -1 becomes 2^64 - 1, and 2^64 or more becomes 2^63 - 1.
    if (x >= 0.0 && x < 18446744073709551616.0)
        return (unsigned long long)x;
    return (unsigned long long)toInt64(x);
}

// Component k of the scalars at p (for complex types: the parts in memory order).
void putScalar(lxType t, void* p, int k, double x)
{
    // Without the complex flag, a component is stored like a real scalar. Signed and unsigned
    // types of one width share a store because the bits are the same: -1 is stored as 0xFF in
    // either 8-bit type, and 300 as 44.
    switch (t & ~lxComplexFlag) {
    case lx8u:
    case lx8s: lxStore(p, k, (unsigned char)toInt64(x)); break;
    case lx16u:
    case lx16s: lxStore(p, k, (unsigned short)toInt64(x)); break;
    case lx32u:
    case lx32s: lxStore(p, k, (unsigned int)toInt64(x)); break;
    case lx64u: lxStore(p, k, toUInt64(x)); break;
    case lx64s: lxStore(p, k, toInt64(x)); break;
    case lx32f: lxStore(p, k, (float)x); break;
    case lx64f: lxStore(p, k, x); break;
    }
}

// Integer counterpart of putScalar: a value such as 2^53 + 1, which a double cannot hold, reaches
// a 64-bit element unrounded.
void putScalar64s(lxType t, void* p, int k, long long v)
{
    switch (t & ~lxComplexFlag) {
    case lx8u:
    case lx8s: lxStore(p, k, (unsigned char)v); break;
    case lx16u:
    case lx16s: lxStore(p, k, (unsigned short)v); break;
    case lx32u:
    case lx32s: lxStore(p, k, (unsigned int)v); break;
    case lx64u:
    case lx64s: lxStore(p, k, v); break;
    case lx32f: lxStore(p, k, (float)v); break;
    case lx64f: lxStore(p, k, (double)v); break;
    }
}

// Element e at p: real types store re only.
void putElement(lxType t, void* p, int e, double re, double im)
{
    // Element numbers become scalar numbers here: complex element 3 occupies scalars 6 and 7.
    if (isComplexType(t)) {
        putScalar(t, p, 2 * e, re);
        putScalar(t, p, 2 * e + 1, im);
    } else {
        putScalar(t, p, e, re);
    }
}

// Only raises the lower bound, as clampHigh only lowers the upper one. For 8u, a requested -5 to
// 300 becomes 0 to 255.
double clampLow(double lo, lxType t)
{
    double min = lxVector::getMinValue(t);
    return lo < min ? min : lo;
}

double clampHigh(double hi, lxType t)
{
    double max = lxVector::getMaxValue(t);
    return hi > max ? max : hi;
}

double defaultConst(lxType t) { return isFloatType(t) ? 1.00001 : 2.0; }

}  // namespace

// ---- Ranges ----

double lxVector::getMinValue(lxType t)
{
    if (lxTypeSize(t) == 0)
        return 0.0;
    switch (t & ~lxComplexFlag) {
    case lx8s: return -128.0;
    case lx16s: return -32768.0;
    case lx32s: return -2147483648.0;
    case lx64s: return -9223372036854775808.0;
    // For float types this is the test-data bound, not the type's true limit: about -7.4e18 for
    // 32f, so a product of two such elements is about 5.4e37 and stays finite.
    case lx32f: return -MAXABS_32F;
    case lx64f: return -MAXABS_64F;
    }
    return 0.0;  // unsigned types
}

double lxVector::getMaxValue(lxType t)
{
    if (lxTypeSize(t) == 0)
        return 1.0;
    switch (t & ~lxComplexFlag) {
    case lx8u: return 255.0;
    case lx16u: return 65535.0;
    case lx32u: return 4294967295.0;
    case lx64u: return 9223372036854775808.0;
    case lx8s: return 127.0;
    case lx16s: return 32767.0;
    case lx32s: return 2147483647.0;
    // The nearest double to LLONG_MAX is 2^63; toInt64 saturates it back to LLONG_MAX when it is
    // stored.
    case lx64s: return 9223372036854775808.0;
    case lx32f: return MAXABS_32F;
    case lx64f: return MAXABS_64F;
    }
    return 1.0;
}

double lxVector::getMinAbsValue(lxType t)
{
    if (lxTypeSize(t) == 0)
        return 0.0;
    switch (t & ~lxComplexFlag) {
    // The smallest normal values, FLT_MIN and DBL_MIN; denormals lie below them.
    case lx32f: return 1.1754943508222875e-38;
    case lx64f: return 2.2250738585072014e-308;
    }
    return 1.0;
}

// ---- Workers ----

void lxVector::setDataConst(void* p, int n, double re, double im) const
{
    // Knows nothing of m_pData, so the same worker fills a whole vector or, with n = 1, the single
    // element chosen by setIndex.
    for (int e = 0; e < n; ++e)
        putElement(m_type, p, e, re, im);
}

void lxVector::setDataConst_64s(void* p, int n, long long re, long long im) const
{
    for (int e = 0; e < n; ++e) {
        if (isComplexType(m_type)) {
            putScalar64s(m_type, p, 2 * e, re);
            putScalar64s(m_type, p, 2 * e + 1, im);
        } else {
            putScalar64s(m_type, p, e, re);
        }
    }
}

bool lxVector::updateJaehneMagn(double& magnitude, double& offset) const
{
    // A negative magnitude is refused, and setVectorJaehne then writes nothing.
    if (magnitude < 0)
        return false;
    double min = getMinValue(m_type);
    double max = getMaxValue(m_type);
    // The amplitude is limited to half the type's range. For 8u that is 127.5, and with the offset
    // 127.5 the signal spans 0 to 255; for 8s the offset is 0 and the signal spans -127 to 127
    // after truncation.
    double half = (max - min) * 0.5;
    if (half < magnitude)
        magnitude = half;
    bool isUnsigned = (m_type & (lxSignedFlag | lxFloatFlag)) == 0;
    offset = isUnsigned ? (min + max) * 0.5 : 0.0;
    return true;
}

void lxVector::setVectorJaehne(void* p, int n, double magnitude) const
{
    double offset = 0.0;
    if (n < 1 || !updateJaehneMagn(magnitude, offset))
        return;
    // The constant is pi/2, so the phase is pi/2 * e * e / n. It advances by k * (2e + 1) per
    // element, from almost 0 to almost pi, which sweeps the frequency up to half the sampling
    // rate. For 8u at full magnitude with n = 4, element 3 has phase 3.534 and becomes 78.
    double k = 1.5707963267948966 / n;
    for (int e = 0; e < n; ++e) {
        // Multiplying k by e first keeps the square in double; e * e as int could overflow for
        // long vectors.
        double x = std::sin((k * e) * e) * magnitude + offset;
        putElement(m_type, p, e, x, x);
    }
}

void lxVector::setDataSequence(void* p, int n, double lo, double hi, double step, double wrap) const
{
    if (n < 1)
        return;
    lo = clampLow(lo, m_type);
    hi = clampHigh(hi, m_type);
    double x = lo;
    for (int e = 0; e < n; ++e) {
        putElement(m_type, p, e, x, x);
        x = x + step;
        // With wrap the sequence restarts at lo, otherwise it stays at hi. For 8u with lo 250, hi
        // 300 and step 2, hi is first clamped to 255, giving 250, 252, 254, 250 with wrap and 250,
        // 252, 254, 255, 255 without.
        if (x > hi)
            x = wrap != 0 ? lo : hi;
    }
}

// A lagged subtract-with-borrow sequence (lags 2 and 3, borrow 18) plus a congruential
// sequence; the three start words come from m_seed, which takes the last word at the end.
void lxVector::setDataRandom(void* p, int n, double lo, double hi) const
{
    if (n < 1)
        return;
    lo = clampLow(lo, m_type);
    hi = clampHigh(hi, m_type);
    // A draw r covers the signed 32-bit range, so r * scale is at most about half of hi - lo to
    // either side of mid. For 0 to 255, r = 2^30 gives 63.75 + 127.5 = 191.25, stored as 191 in
    // 8u.
    double scale = (hi - lo) * kDrawScale;
    double mid = (lo + hi) * 0.5;
    // Complex elements take two successive draws, real part first.
    int count = isComplexType(m_type) ? 2 * n : n;

    unsigned s = m_seed;
    unsigned w[3] = {lcg(lcg(s)), lcg(s), s};  // w(j-3), w(j-2), w(j-1)
    // All bits set is -1 modulo 2^32, so the sequence starts with a borrow pending.
    unsigned carry = 0xFFFFFFFFu;
    unsigned z = kZ0;
    for (int k = 0; k < count; ++k) {
        unsigned t = w[1] - w[0] + carry;
        unsigned next;
        // The top bit of t serves as the borrow test. A borrow takes 18 off this word and 1 off
        // the next difference. Changing the test or the order changes the data produced for a
        // given seed.
        if ((int)t < 0) {
            carry = 0xFFFFFFFFu;
            next = t - 18u;
        } else {
            carry = 0;
            next = t;
        }
        z = lcg(z);
        int r = (int)(next + z);
        putScalar(m_type, p, k, r * scale + mid);
        w[0] = w[1];
        w[1] = w[2];
        w[2] = next;
    }
    // The next fill therefore continues with different data. Only this word is carried over and z
    // restarts from kZ0, so two fills of 5 elements do not equal one fill of 10. An empty fill
    // returns earlier and leaves the seed alone.
    m_seed = w[2];
}

// ---- Whole-vector fills ----

void lxVector::setConst()
{
    double v = defaultConst(m_type);
    setConst(v, v);
}

void lxVector::setConst(double re, double im)
{
    if (m_pData)
        setDataConst(m_pData, m_len, re, im);
}

void lxVector::setConst_64s(long long re, long long im)
{
    if (m_pData)
        setDataConst_64s(m_pData, m_len, re, im);
}

void lxVector::setMinValue() { setExtreme(false); }
void lxVector::setMaxValue() { setExtreme(true); }

// 64-bit signed extremes exactly; the others through their double value.
void lxVector::setExtreme(bool max)
{
    if (is64s(m_type)) {
        long long v = max ? LLONG_MAX : LLONG_MIN;
        setConst_64s(v, v);
    } else {
        double v = max ? getMaxValue(m_type) : getMinValue(m_type);
        setConst(v, v);
    }
}

void lxVector::setJaehne()
{
    // Integer types get their full swing, 127.5 for 8u, while float types get a signal within -1
    // to 1.
    setJaehne(isFloatType(m_type) ? 1.0 : (getMaxValue(m_type) - getMinValue(m_type)) * 0.5);
}

void lxVector::setJaehne(double magnitude)
{
    if (m_pData)
        setVectorJaehne(m_pData, m_len, magnitude);
}

void lxVector::setSequence(double lo, double hi)
{
    // A single element is handled apart because the step divides by m_len - 1. Dividing by the
    // number of gaps lets the last element land on hi: five elements from 0 to 8 use step 2 and
    // give 0, 2, 4, 6, 8.
    if (m_len == 1)
        setConst(lo, 0);
    else if (m_len > 1)
        setSequence(lo, hi, (hi - lo) / (m_len - 1), true);
}

void lxVector::setSequence(double lo, double hi, double step, bool wrap)
{
    if (m_pData)
        setDataSequence(m_pData, m_len, lo, hi, step, wrap ? 1.0 : 0.0);
}

void lxVector::setRandom()
{
    if (isFloatType(m_type))
        setRandom(-1.0, 1.0);
    else
        setRandom(getMinValue(m_type), getMaxValue(m_type));
}

void lxVector::setRandom(double lo, double hi)
{
    if (m_pData)
        setDataRandom(m_pData, m_len, lo, hi);
}

void lxVector::setRandom(double lo, double hi, unsigned seed)
{
    // The shared state is replaced even if this vector has no storage, so later random fills of
    // other vectors are affected as well.
    m_seed = seed;
    setRandom(lo, hi);
}

void lxVector::setVector(SetMode mode, double lo, double hi)
{
    switch (mode) {
    case SET_DEFAULT: setConst(); break;
    case SET_ZERO: setConst(0, 0); break;
    case SET_ONE: setConst(1, 0); break;
    case SET_MAX: setMaxValue(); break;
    case SET_MIN: setMinValue(); break;
    case SET_CONST: setConst(lo, hi); break;
    case SET_RANDOM:
        if (lo == hi)
            setRandom();
        else
            setRandom(lo, hi);
        break;
    case SET_SEQUENCE: {
        // Dividing by m_len, not m_len - 1, leaves hi out: four elements from 0 to 8 give 0, 2, 4,
        // 6. The 256 only avoids a division by zero, as an empty vector is not written.
        double step = (hi - lo) / (m_len > 0 ? m_len : 256);
        if (step < 1.0 && !isFloatType(m_type))
            step = 1.0;
        setSequence(lo, hi, step, true);
        break;
    }
    }
}

// One element; an index outside the vector writes nothing.
void lxVector::setIndex(int i, SetMode mode, double lo, double hi)
{
    if (m_pData == nullptr || i < 0 || i >= m_len)
        return;
    void* p = getPointerAt(i);
    switch (mode) {
    case SET_DEFAULT: setDataConst(p, 1, defaultConst(m_type), defaultConst(m_type)); break;
    case SET_ZERO: setDataConst(p, 1, 0, 0); break;
    case SET_ONE: setDataConst(p, 1, 1, 0); break;
    case SET_MAX:
        // Only the real part gets the extreme here and the imaginary part becomes 0, whereas
        // setMaxValue writes the extreme to both.
        if (is64s(m_type))
            setDataConst_64s(p, 1, LLONG_MAX, 0);
        else
            setDataConst(p, 1, getMaxValue(m_type), 0);
        break;
    // No 64-bit branch is needed, since -2^63 is exact as a double.
    case SET_MIN: setDataConst(p, 1, getMinValue(m_type), 0); break;
    case SET_CONST: setDataConst(p, 1, lo, hi); break;
    case SET_RANDOM:
        // Equal bounds select the range from getMinValue to getMaxValue for float types too, while
        // setVector falls back to setRandom(), which uses -1 to 1 for them. Each call also
        // advances m_seed.
        if (lo != hi)
            setDataRandom(p, 1, lo, hi);
        else
            setDataRandom(p, 1, getMinValue(m_type), getMaxValue(m_type));
        break;
    case SET_SEQUENCE: setDataConst(p, 1, lo, 0); break;
    }
}
