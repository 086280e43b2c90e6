// Test-data vectors: type, tracked storage, reserved copies and element access.
#include "layer/lxvector.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "foundation/tb_stream.h"
#include "layer/lxvector_bytes.h"
#include "session/tb_test.h"

// Keeps a typed test buffer from choice of type to release. init fixes the element type together
// with the name from which elementSize is computed, allocateVector obtains zeroed storage through
// tbTest and sets the one typed alias matching m_type, and createVector adds the length and a
// default fill. A new type or new storage goes through deleteVector first, so data, reserved copy,
// length and aliases are dropped together. m_seed carries over from one random fill to the next,
// whichever vector is filled, so the order of fills determines the data.
unsigned lxVector::m_seed = 0;

// ---- Construction and type ----

// Every constructor first touches the console stream: vectors are file statics, and a
// stream built before the first vector is destroyed after the last one, so a vector that
// still holds storage at exit releases it into a live stream.
lxVector::lxVector() : m_pData(nullptr), m_pReserved(nullptr), m_len(0), m_type(lxUndef)
{
    (void)g_ostrm;
    clearAliases();
    // init calls deleteVector, so m_pData and m_pReserved must already be null at this point;
    // otherwise indeterminate pointers would be released.
    init(lxUndef);
}

lxVector::lxVector(lxType t) : lxVector() { init(t); }
lxVector::lxVector(const lxFunc& f, int n) : lxVector() { init(f, n); }
lxVector::lxVector(const lxFunc& f, lxArg a) : lxVector() { init(f, a); }

lxVector::~lxVector()
{
    // Virtual dispatch in a destructor stops at this class, so an override of deleteVector in a
    // derived class does not run from here.
    deleteVector();
    m_func.free();
}

void lxVector::init(lxType t)
{
    // Old storage goes first, because its size and alias fit only the old type. m_type and m_func
    // must change together: setAlias reads the former, elementSize the latter.
    deleteVector();
    m_type = t;
    m_func = tbString("_") + lxFunc::typeToString(t) + "_";
}

void lxVector::init(const lxFunc& f, int n)
{
    init(f.type(n));
    // The type overload assigns m_func afresh, so the channel token can only be appended after it.
    m_func += f.channelsName(n);
}

void lxVector::init(const lxFunc& f, lxArg a)
{
    init(f.type(a));
    m_func += f.channelsName(a);
}

int lxVector::item(const lxFunc& f)
{
    int t = f.type(1);
    // The width is that of one component in bits. A width of 16 with the complex flag gives 16 * 2
    // / 8 = 4 bytes, the size of Qel16sc.
    return (t & lxWidthMask) * ((t & lxComplexFlag) ? 2 : 1) / 8;
}

tbString lxVector::objectInfo() const
{
    tbString info("Vector ");
    info << lxFunc::typeToString(m_type) << " len=" << m_len;
    return info;
}

// ---- Storage ----

void lxVector::clearAliases()
{
    m_p8u = nullptr;
    m_p16u = nullptr;
    m_p32u = nullptr;
    m_p64u = nullptr;
    m_p8s = nullptr;
    m_p16s = nullptr;
    m_p32s = nullptr;
    m_p64s = nullptr;
    m_p8sc = nullptr;
    m_p16sc = nullptr;
    m_p16uc = nullptr;
    m_p32sc = nullptr;
    m_p64sc = nullptr;
    m_p32f = nullptr;
    m_p64f = nullptr;
    m_p32fc = nullptr;
    m_p64fc = nullptr;
}

void lxVector::setAlias()
{
    // Only the alias of the current type is set. The others stay null from clearAliases, so code
    // using the wrong one does not silently misread the data.
    switch (m_type) {
    case lx8u: m_p8u = (unsigned char*)m_pData; break;
    case lx16u: m_p16u = (unsigned short*)m_pData; break;
    case lx32u: m_p32u = (unsigned int*)m_pData; break;
    case lx64u: m_p64u = (unsigned long long*)m_pData; break;
    case lx8s: m_p8s = (signed char*)m_pData; break;
    case lx16s: m_p16s = (short*)m_pData; break;
    case lx32s: m_p32s = (int*)m_pData; break;
    case lx64s: m_p64s = (long long*)m_pData; break;
    case lx8sc: m_p8sc = (Qel8sc*)m_pData; break;
    case lx16sc: m_p16sc = (Qel16sc*)m_pData; break;
    case lx16uc: m_p16uc = (Qel16uc*)m_pData; break;
    case lx32sc: m_p32sc = (Qel32sc*)m_pData; break;
    case lx64sc: m_p64sc = (Qel64sc*)m_pData; break;
    case lx32f: m_p32f = (float*)m_pData; break;
    case lx64f: m_p64f = (double*)m_pData; break;
    case lx32fc: m_p32fc = (Qel32fc*)m_pData; break;
    case lx64fc: m_p64fc = (Qel64fc*)m_pData; break;
    case lxUndef: break;
    }
}

void lxVector::deleteVector()
{
    if (m_pData != nullptr) {
        tbTest::deallocate(m_pData);
        m_pData = nullptr;
    }
    m_len = 0;
    deleteReservedCopy();
    clearAliases();
}

bool lxVector::allocateVector(long long bytes, int misalign, tbObject* owner)
{
    // Releasing before the range check means that a refused or failed request also leaves the
    // vector empty. m_len stays 0 on success too; createVector sets it.
    deleteVector();
    if (bytes < 1 || bytes > INT_MAX) {
        g_ostrm << MSG_ERROR << "-- Memory fail: can't allocate " << bytes << " bytes\n" << MSG_RESTORE;
        return false;
    }
    if (misalign < 0)
        misalign = tbGetAlignByByte() ? -1 : -elementSize();
    m_pData = tbTest::allocate((int)bytes, misalign, owner ? owner : this);
    if (m_pData == nullptr)
        return false;
    std::memset(m_pData, 0, (size_t)bytes);
    setAlias();
    return true;
}

bool lxVector::createVector(int n, int misalign, tbObject* owner)
{
    if (!allocateVector((long long)n * elementSize(), misalign, owner))
        return false;
    // The length has to be set before the fill, because setConst writes m_len elements.
    m_len = n;
    setConst();
    return true;
}

bool lxVector::createVector(int n, SetMode mode, double lo, double hi)
{
    if (!createVector(n, -1))
        return false;
    // Replaces the default constant that the inner createVector has just written.
    setVector(mode, lo, hi);
    return true;
}

// The mutual shift between vectors is applied by the allocator in any case.
bool lxVector::createVectorExt(int n, int /*shift*/, SetMode mode, double lo, double hi)
{
    return createVector(n, mode, lo, hi);
}

// ---- Reserved copy ----

bool lxVector::reserveCopy()
{
    if (m_pData == nullptr)
        return false;
    deleteReservedCopy();
    int bytes = size();
    // Storage obtained through allocateVector alone has m_len 0, so size() is 0, nothing is
    // reserved and the result is false.
    if (bytes != 0)
        m_pReserved = std::calloc((size_t)bytes, 1);
    if (m_pReserved == nullptr)
        return false;
    std::memcpy(m_pReserved, m_pData, (size_t)bytes);
    return true;
}

bool lxVector::setReservedCopy()
{
    if (m_pReserved == nullptr || m_pData == nullptr)
        return false;
    // The lengths agree as long as m_len is unchanged since reserveCopy. The copy is kept, so the
    // data can be restored repeatedly.
    std::memcpy(m_pData, m_pReserved, (size_t)size());
    return true;
}

void lxVector::deleteReservedCopy()
{
    // The copy comes from calloc, not from the tracked allocator, hence free; a null pointer is
    // accepted.
    std::free(m_pReserved);
    m_pReserved = nullptr;
}

// ---- Elements ----

void* lxVector::getPointerAt(int i)
{
    // The index is not compared with m_len, so the caller must keep it in range. Only missing
    // storage gives null.
    return m_pData ? (char*)m_pData + (long)i * elementSize() : nullptr;
}

const void* lxVector::getPointerAt(int i) const
{
    return m_pData ? (const char*)m_pData + (long)i * elementSize() : nullptr;
}

void lxVector::getElement(const void* p, double& re, double& im) const
{
    // A null pointer leaves both outputs unchanged, and real types leave im unchanged, so callers
    // should preset them. 64-bit integers beyond 2^53 may be rounded in the double.
    if (p == nullptr)
        return;
    switch (m_type) {
    case lx8u: re = lxLoad<unsigned char>(p); break;
    case lx16u: re = lxLoad<unsigned short>(p); break;
    case lx32u: re = lxLoad<unsigned int>(p); break;
    case lx64u: re = (double)lxLoad<unsigned long long>(p); break;  // 2^63 and above stay positive
    case lx8s: re = lxLoad<signed char>(p); break;
    case lx16s: re = lxLoad<short>(p); break;
    case lx32s: re = lxLoad<int>(p); break;
    case lx64s: re = (double)lxLoad<long long>(p); break;
    case lx32f: re = lxLoad<float>(p); break;
    case lx64f: re = lxLoad<double>(p); break;
    case lx16uc: re = lxLoad<unsigned short>(p); im = lxLoad<unsigned short>(p, 1); break;
    case lx8sc: re = lxLoad<signed char>(p); im = lxLoad<signed char>(p, 1); break;
    case lx16sc: re = lxLoad<short>(p); im = lxLoad<short>(p, 1); break;
    case lx32sc: re = lxLoad<int>(p); im = lxLoad<int>(p, 1); break;
    case lx64sc: re = (double)lxLoad<long long>(p); im = (double)lxLoad<long long>(p, 1); break;
    case lx32fc: re = lxLoad<float>(p); im = lxLoad<float>(p, 1); break;
    case lx64fc: re = lxLoad<double>(p); im = lxLoad<double>(p, 1); break;
    case lxUndef: break;
    }
}

double lxVector::getElement(const void* p) const
{
    // The zeros are the result for a null pointer, for example when getIndex is called on a vector
    // without storage.
    double re = 0.0, im = 0.0;
    getElement(p, re, im);
    return re;
}
