// In-cache and out-of-cache data sizes: the size check of a combination against the band of
// the largest cache, and the power-of-two size changes that bring the data into the band.
#include "session/tb_cache_iterator.h"

#include <climits>

#include "foundation/cpu_support.h"
#include "foundation/tb_stream.h"

// A pointer rather than a direct call, so that cacheSize can be fed any size; 0 is the status for
// success.
int (*tbCacheIterator::s_cacheSizeReader)(int* size) = qelGetMaxCacheSizeB;

namespace {

// Saturates before the cast, because converting a double beyond the range of int is undefined.
// Fractions are cut off, and negative values become 0.
int clampToInt(double v)
{
    if (v >= (double)INT_MAX)
        return INT_MAX;
    return v <= 0 ? 0 : (int)v;
}

// `v` shifted by n bits (left when positive), or -1 when the result leaves int.
long long shifted(long long v, int n)
{
    if (n >= 0) {
        // Testing n > 31 first keeps the shift of INT_MAX itself small enough. For v = 3 and n =
        // 30 the limit is 1, so the result is -1 rather than an overflow.
        if (n > 31 || v > ((long long)INT_MAX >> n))
            return -1;
        return v << n;
    }
    return -n > 31 ? 0 : v >> -n;
}

// The power of two that brings `current` just below `target`; both positive.
int exponent(long long current, long long target)
{
    // Doubles past the target, then halves until strictly below it. From 100 to 1000: 200, 400,
    // 800, 1600, back to 800, so n is 3. From 5000 to 1000: 2500, 1250, 625, so n is -3. A current
    // of 0 would never leave the first loop, which is why both updateValue methods reject it
    // beforehand.
    int n = 0;
    while (current <= target) {
        current *= 2;
        ++n;
    }
    do {
        current /= 2;
        --n;
    } while (current >= target);
    return n;
}

}  // namespace

tbCacheIterator::tbCacheIterator(tbParameter& sizeParm, tbObject* object, tbCacheSetter setter)
    : m_pParm(&sizeParm), m_pObject(object), m_retries(0), m_objectSize(0), m_totalSize(0), m_wasTooBig(false),
      m_lowFactor(0.1), m_log(""), m_setter(setter)
{
    init("cacheIterator");
    add(0);
    add(1);
}

// Moving to the other mode starts a fresh search: the try count, the log and the narrower band are
// reset, and the wrapped size parameter goes back to its first value.
bool tbCacheIterator::nextValue()
{
    m_retries = 0;
    m_log = "";
    m_lowFactor = 0.1;
    if (!tbIterator<int>::nextValue())
        return false;
    return m_pParm->firstValue();
}

tbString tbCacheIterator::getComment() const
{
    return tbString(m_value == 0 ? "inCache" : m_value == 1 ? "outofCache" : "");
}

// An unknown cache counts as size 0. The out-of-cache band then accepts every size, while the
// in-cache upper bound becomes 0 and rejects whatever data is live.
int tbCacheIterator::cacheSize() const
{
    int size = 0;
    if (s_cacheSizeReader == nullptr || s_cacheSizeReader(&size) != 0 || size < 0)
        return 0;
    return size;
}

// With a cache of 1000000 bytes the in-cache band runs from about 100000 to 900000, and the
// out-of-cache band starts at about 1050000. Once m_lowFactor has dropped to 0.01 the in-cache
// band starts at about 10000.
int tbCacheIterator::lowSize() const
{
    return clampToInt(cacheSize() * (m_value == 0 ? m_lowFactor : 1.05));
}

int tbCacheIterator::highSize() const
{
    return m_value == 0 ? clampToInt(cacheSize() * 0.9) : INT_MAX;
}

int tbCacheIterator::getObjectSize() const
{
    return m_pObject ? m_pObject->objectSize() : 0;
}

// Sums the blocks that the tbMalloc walk reports, in 64 bits. The cap at INT_MAX equals highSize
// out of cache, so there the total can never count as too big.
int tbCacheIterator::getTotalSize() const
{
    long long total = 0;
    int size = 0;
    tbObject* owner = nullptr;
    for (void* p = tbMallocFirst(&size, &owner); p != nullptr; p = tbMallocNext(&size, &owner))
        total += size;
    return total > INT_MAX ? INT_MAX : (int)total;
}

// The lower bound is checked against the object alone and the upper bound against all live data.
// Without an object size the total serves for both. The two sizes stay in the members because
// setNewValue works from them, so this must run before repeatValue.
bool tbCacheIterator::validateSize()
{
    m_objectSize = getObjectSize();
    m_totalSize = getTotalSize();
    if (m_objectSize == 0)
        m_objectSize = m_totalSize;
    const bool tooSmall = lowSize() > m_objectSize;
    const bool tooBig = highSize() < m_totalSize;
    if (!tooSmall && !tooBig) {
        m_retries = 0;
        m_log = "";
        return true;
    }

    tbString lines("");
    if (tooSmall)
        lines << "      " << getComment() << " try: cacheParm=" << m_pParm->valueString()
              << (m_pObject ? " objectSize=" : " totalSize=") << m_objectSize << " < " << lowSize() << "\n";
    if (tooBig)
        lines << "      " << getComment() << " try: cacheParm=" << m_pParm->valueString() << " totalSize="
              << m_totalSize << " > " << highSize() << "\n";
    // The log gathers every failed try of the search for outputInfo, while the same lines also go
    // out at once as performance messages.
    m_log << lines;
    g_ostrm << MSG_PERF << lines << MSG_RESTORE;

    if (tooSmall) {
        const bool lowestBand = m_lowFactor - 0.0001 <= 0.01;
        // The object is too small while the total is too big, and one size change moves both the
        // same way, so only a lower bound can help. If that is already used up, setting m_retries
        // to the maximum makes the next repeatValue return false.
        if (tooBig) {
            if (lowestBand)
                m_retries = MAX_RETRIES;
            else
                m_lowFactor = 0.01;
        } else if (m_retries > 1 && m_wasTooBig) {
            // The size swings between the two sides of the band: widen it once.
            if (lowestBand) {
                m_retries = MAX_RETRIES;
            } else {
                // The same sizes are judged again against the wider band: with a cache of 1000000,
                // an object of 60000 fails at 0.1 but passes at 0.01. The recursion goes one level
                // deep, since lowestBand holds the next time.
                m_lowFactor = 0.01;
                return validateSize();
            }
        }
    }
    m_wasTooBig = tooBig;
    return false;
}

bool tbCacheIterator::repeatValue()
{
    ++m_retries;
    return m_retries < MAX_RETRIES ? setNewValue() : false;
}

bool tbCacheIterator::setNewValue()
{
    int current, target;
    // Too much live data goes first, so a combination that misses both bounds is shrunk.
    if (m_totalSize > highSize()) {
        current = m_totalSize;
        target = highSize();
    } else {
        current = m_objectSize;
        target = lowSize();
    }
    // The first change jumps by the computed power of two, which ends just below the target; later
    // ones move a single factor of two, which can carry a too small size over the lower bound.
    const bool fast = m_retries > 1;
    if (m_setter)
        return m_setter(m_pParm, current, target, fast);
    return setNewValueToParm(current, target, fast);
}

// The base class knows no size type, so without a setter the search ends here.
bool tbCacheIterator::setNewValueToParm(int, int, bool)
{
    return false;
}

void tbCacheIterator::outputInfo() const
{
    if (g_ostrm.m_outLevel <= (MSG_ERROR | MSG_WARNING))
        g_ostrm << MSG_ERROR << m_log << MSG_RESTORE;
}

bool tbCacheIteratorInt::setNewValueToParm(int current, int target, bool fast)
{
    int v = m_size->m_value;
    if (!updateValue(v, current, target, fast))
        return false;
    m_size->m_value = v;
    return true;
}

bool tbCacheIteratorInt::updateValue(int& value, int current, int target, bool fast)
{
    // A size of 0 or less cannot be brought anywhere by doubling or halving.
    if (current <= 0 || target <= 0 || value <= 0)
        return false;
    long long v;
    if (fast)
        v = current < target ? shifted(value, 1) : (long long)(value >> 1);
    else
        v = shifted(value, exponent(current, target));
    // Catches both failures at once: -1 from a shift that leaves int, and 0 from halving a value
    // of 1.
    if (v <= 0)
        return false;
    value = (int)v;
    return true;
}

bool tbCacheIteratorSize::setNewValueToParm(int current, int target, bool fast)
{
    QeliSize v = m_size->m_value;
    if (!updateValue(v, current, target, fast))
        return false;
    m_size->m_value = v;
    return true;
}

bool tbCacheIteratorSize::updateValue(QeliSize& value, int current, int target, bool fast)
{
    if (current <= 0 || target <= 0 || value.width <= 0 || value.height <= 0)
        return false;
    long long w = value.width, h = value.height;
    // Doubling one side doubles the area, so a step touches one side only: the smaller grows or
    // the larger shrinks, which keeps the shape near a square. In fast mode 64x32 grows to 64x64
    // or shrinks to 32x32.
    const bool widthFirst = value.width <= value.height;
    if (fast) {
        if (current < target) {
            if (widthFirst)
                w = shifted(w, 1);
            else
                h = shifted(h, 1);
        } else {
            if (widthFirst)
                h >>= 1;
            else
                w >>= 1;
        }
    } else {
        // The steps of the search, spread over the two exponents.
        int ew = 0, eh = 0;
        // The same search as in exponent, with each step given to one side in turn. From 100 to
        // 1000 the exponents end at ew = 2 and eh = 1, three doublings in all, so 16x16 becomes
        // 64x32.
        long long c = current;
        while (c <= target) {
            c *= 2;
            if (ew <= eh)
                ++ew;
            else
                ++eh;
        }
        do {
            c /= 2;
            if (ew > eh)
                --ew;
            else
                --eh;
        } while (c >= target);
        w = shifted(w, ew);
        h = shifted(h, eh);
    }
    // Both sides are checked before either is stored, so a failure leaves the value whole.
    if (w <= 0 || h <= 0)
        return false;
    value.width = (int)w;
    value.height = (int)h;
    return true;
}
