// Test data of the library benchmarks: a typed buffer of n elements placed by the framework's
// tracked allocator (misalignment and mutual shift of test data apply), filled with
// constants, type extremes, the Jaehne signal, sequences or reproducible pseudo-random
// values, and rendered as text for the memory-block listing.
//
// Vectors are file statics of the benchmark sources: built with an element type and no
// storage, given storage per parameter combination (createVector) and released by
// deleteVector. The random generator's whole state is the class-wide word m_seed.
#pragma once

#include "foundation/tb_base.h"
#include "foundation/tb_string.h"
#include "layer/lxfunc.h"

// Complex elements: real part first.
struct Qel8sc { signed char re, im; };
struct Qel16sc { short re, im; };
struct Qel16uc { unsigned short re, im; };
struct Qel32sc { int re, im; };
struct Qel64sc { long long re, im; };
struct Qel32fc { float re, im; };
struct Qel64fc { double re, im; };

enum SetMode {
    SET_DEFAULT,   // 2, or 1.00001 for float types
    SET_ZERO,
    SET_ONE,
    SET_MAX,       // the type's maximum
    SET_MIN,       // the type's minimum
    SET_CONST,     // (lo, hi) as real and imaginary part
    SET_RANDOM,    // uniform over [lo, hi); the type's range when lo == hi
    SET_SEQUENCE,  // lo, lo + step, ... wrapping behind hi
};

// Bounds of float test data: 0.4 times the square root of the largest finite value, so that
// products of two elements stay finite.
constexpr double MAXABS_32F = 0.4 * __builtin_sqrt(3.4028234663852886e38);
constexpr double MAXABS_64F = 0.4 * __builtin_sqrt(1.7976931348623157e308);

class lxVector : public tbObject {
public:
    lxVector();
    explicit lxVector(lxType t);
    lxVector(const lxFunc& f, int n);
    lxVector(const lxFunc& f, lxArg a);
    lxVector(const lxVector&) = delete;
    lxVector& operator=(const lxVector&) = delete;

    // tbObject.
    int objectSize() const override { return size(); }
    tbString objectInfo() const override;
    bool reserveCopy() override;
    bool setReservedCopy() override;
    void deleteReservedCopy() override;

    virtual ~lxVector();
    virtual void deleteVector();

    // Whole-vector fills; nothing happens on a vector without storage.
    virtual void setConst();
    virtual void setConst(double re, double im);
    virtual void setConst_64s(long long re, long long im);
    virtual void setMinValue();
    virtual void setMaxValue();
    virtual void setJaehne();
    virtual void setJaehne(double magnitude);
    virtual void setSequence(double lo, double hi);
    virtual void setSequence(double lo, double hi, double step, bool wrap);
    virtual void setRandom();
    virtual void setRandom(double lo, double hi);
    virtual void setRandom(double lo, double hi, unsigned seed);

    virtual tbString getString() const { return getDataString(m_pData, m_len); }
    virtual int size() const { return m_len * elementSize(); }
    virtual void* getReservedData() { return m_pReserved; }
    virtual void setVector(SetMode mode, double lo, double hi);
    virtual void setIndex(int i, SetMode mode, double lo, double hi);
    virtual double getIndex(int i) const { return getElement(getPointerAt(i)); }
    virtual void getIndex(int i, double& re, double& im) const { getElement(getPointerAt(i), re, im); }
    virtual const void* getDataConst() const { return m_pData; }

    // Type.
    void init(lxType t);
    void init(const lxFunc& f, int n);
    void init(const lxFunc& f, lxArg a);
    static int item(const lxFunc& f);  // bytes of one element of the name's first type
    int elementSize() const { return item(m_func); }

    // Storage. `bytes` is counted in 64 bits; counts below 1 or beyond the int range are
    // refused with the memory-fail line. A negative misalignment asks for the configured one.
    bool allocateVector(long long bytes, int misalign, tbObject* owner);
    bool createVector(int n, int misalign, tbObject* owner);
    bool createVector(int n, int misalign) { return createVector(n, misalign, nullptr); }
    bool createVector(int n, SetMode mode, double lo, double hi);
    bool createVectorExt(int n, int shift, SetMode mode, double lo, double hi);

    // Elements.
    void* getPointerAt(int i);
    const void* getPointerAt(int i) const;
    void getElement(const void* p, double& re, double& im) const;
    double getElement(const void* p) const;
    double minValue() const { return getMinValue((lxType)(m_type & ~lxComplexFlag)); }
    double maxValue() const { return getMaxValue((lxType)(m_type & ~lxComplexFlag)); }

    // Ranges of element types (0 and 1 for a code outside the table).
    static double getMinValue(lxType t);
    static double getMaxValue(lxType t);
    static double getMinAbsValue(lxType t);

    // Workers: write n elements of the vector's type at p.
    void setDataConst(void* p, int n, double re, double im) const;
    void setDataConst_64s(void* p, int n, long long re, long long im) const;
    void setVectorJaehne(void* p, int n, double magnitude) const;
    bool updateJaehneMagn(double& magnitude, double& offset) const;
    void setDataSequence(void* p, int n, double lo, double hi, double step, double wrap) const;
    void setDataRandom(void* p, int n, double lo, double hi) const;

    // Text.
    tbString getDataString(const void* p, int n) const { return getDataString(m_type, p, n); }
    static tbString getDataString(lxType t, const void* p, int n);
    static tbString getByteString(const void* p, int n);

    void* m_pData;
    void* m_pReserved;
    int m_len;
    lxFunc m_func;  // "_<type>_", plus the channel token for vectors made from a name
    lxType m_type;
    unsigned char* m_p8u;
    unsigned short* m_p16u;
    unsigned int* m_p32u;
    unsigned long long* m_p64u;
    signed char* m_p8s;
    short* m_p16s;
    int* m_p32s;
    long long* m_p64s;
    Qel8sc* m_p8sc;
    Qel16sc* m_p16sc;
    Qel16uc* m_p16uc;
    Qel32sc* m_p32sc;
    Qel64sc* m_p64sc;
    float* m_p32f;
    double* m_p64f;
    Qel32fc* m_p32fc;
    Qel64fc* m_p64fc;

    static unsigned m_seed;  // state of the test-data generator, shared by all vectors

private:
    void setExtreme(bool max);
    void clearAliases();
    void setAlias();
};

// Print formats of the 64-bit element types; the argument only picks the overload.
tbString Format(unsigned long long*);
tbString Format(long long*);
tbString Format(Qel64sc*);
