// In-cache and out-of-cache data sizes (-C): a parameter whose two values are the modes, 0 in
// cache and 1 out of cache, wrapping a test's size parameter. After the test has prepared the
// data of a combination the iterator checks the size of the live data against a band derived
// from the largest cache and, when it falls outside, changes the size by powers of two and
// has the combination prepared again (at most 11 changes per mode).
#pragma once

#include "foundation/tb_base.h"
#include "foundation/tb_iterator.h"
#include "foundation/tb_stepiterator.h"

// A two-dimensional size: width, then height.
struct QeliSize {
    int width;
    int height;
};

typedef bool (*tbCacheSetter)(tbParameter* sizeParm, int current, int target, bool fast);

class tbCacheIterator : public tbIterator<int> {
public:
    enum { MAX_RETRIES = 12 };

    tbCacheIterator(tbParameter& sizeParm, tbObject* object, tbCacheSetter setter);
    ~tbCacheIterator() override {}

    tbString valueString() const override { return m_pParm->valueString(); }
    tbString defaultString() const override { return m_pParm->defaultString(); }
    tbString validString() const override { return m_pParm->validString(); }
    tbString description() const override { return m_pParm->description(); }
    tbString prompt() const override { return m_pParm->prompt(); }
    bool nextValue() override;
    tbOStream& toOStream(tbOStream& os) const override { return m_pParm->toOStream(os); }
    tbCStream& toCStream(tbCStream& cs) const override { return m_pParm->toCStream(cs); }
    tbIStream& fromIStream(tbIStream& is) override { return m_pParm->fromIStream(is); }
    virtual bool repeatValue();
    virtual bool setNewValueToParm(int current, int target, bool fast);

    tbString getComment() const;  // "inCache", "outofCache"
    bool validateSize();
    void outputInfo() const;
    int lowSize() const;
    int highSize() const;
    int cacheSize() const;
    int getObjectSize() const;
    int getTotalSize() const;
    bool setNewValue();

    tbParameter* sizeParm() const { return m_pParm; }

    // The reader of the largest cache size in bytes; a nonzero status means it is unknown.
    // Tests replace it.
    static int (*s_cacheSizeReader)(int* size);

    tbParameter* m_pParm;
    tbObject* m_pObject;
    int m_retries;
    int m_objectSize;
    int m_totalSize;
    bool m_wasTooBig;
    double m_lowFactor;
    tbString m_log;
    tbCacheSetter m_setter;
};

// Over an integer size parameter (a value list or a stepped range).
class tbCacheIteratorInt : public tbCacheIterator {
public:
    tbCacheIteratorInt(tbIterator<int>& sizeParm, tbObject* object, tbCacheSetter setter)
        : tbCacheIterator(sizeParm, object, setter), m_size(&sizeParm) {}
    bool setNewValueToParm(int current, int target, bool fast) override;
    // `value` scaled by the power of two that brings `current` just below `target` (or
    // doubled / halved in fast mode); false, with `value` unchanged, when no positive size
    // results or current or target is not positive.
    static bool updateValue(int& value, int current, int target, bool fast);

    tbIterator<int>* m_size;
};

// Over a width-and-height size parameter.
class tbCacheIteratorSize : public tbCacheIterator {
public:
    tbCacheIteratorSize(tbIterator_NSC<QeliSize>& sizeParm, tbObject* object, tbCacheSetter setter)
        : tbCacheIterator(sizeParm, object, setter), m_size(&sizeParm) {}
    bool setNewValueToParm(int current, int target, bool fast) override;
    static bool updateValue(QeliSize& value, int current, int target, bool fast);

    tbIterator_NSC<QeliSize>* m_size;
};
