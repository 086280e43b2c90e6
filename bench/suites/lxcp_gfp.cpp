// The field benchmarks' base, their fixed primes and the parameters that choose them.
#include "suites/lxcp_gfp.h"

#include "foundation/tb_base.h"
#include "suites/lxcp_gfpparams.h"

#include "suites/lxcp_gfp_primes.inc"

// Keeps the objects that field tests share and builds prime fields and their elements. The table
// kPrimes ties each fixed prime to its name, size, words, shared big number and method record, and
// the lookups and both parameters read from it. beginTest fills the shared pointers, createGF
// turns one of those primes into a field, and createGFelement needs that field. endTest then
// releases the shared objects, so a field has to be created between the two.
_cpPRNG* tb_gfpPRNGState = nullptr;
_cpBigNum* tb_BNone = nullptr;
_cpBigNum* pfixPrime112r1 = nullptr;
_cpBigNum* pfixPrime112r2 = nullptr;
_cpBigNum* pfixPrime128r1 = nullptr;
_cpBigNum* pfixPrime128r2 = nullptr;
_cpBigNum* pfixPrime160r1 = nullptr;
_cpBigNum* pfixPrime160r2 = nullptr;
_cpBigNum* pfixPrime192r1 = nullptr;
_cpBigNum* pfixPrime224r1 = nullptr;
_cpBigNum* pfixPrime256r1 = nullptr;
_cpBigNum* pfixPrime384r1 = nullptr;
_cpBigNum* pfixPrime521r1 = nullptr;
_cpBigNum* pfixPrimeSM2 = nullptr;
_cpBigNum* pfixPrimeNYSA2 = nullptr;

namespace {

struct FixedPrime {
    const char* name;
    int bits;
    const unsigned int* words;
    // The address of the global pointer, which lets beginTest and endTest change the global
    // through a constant table.
    _cpBigNum** shared;
    // Held as a function, so the library is called when a record is asked for and not while the
    // table is initialised.
    const _cpGFpMethod* (*method)();  // the record of the "std" fields
};

// The row number is the fixPrimeType value, as find indexes directly; a row out of order would
// pair a type with another prime's size and words. Size alone does not identify a prime: P256r1,
// SM2 and NYSA2 all have 256 bits.
const FixedPrime kPrimes[fixPrimeCount] = {
    {"P112r1", 112, tb_dataPrime112r1, &pfixPrime112r1, qelsGFpMethod_pArb},
    {"P112r2", 112, tb_dataPrime112r2, &pfixPrime112r2, qelsGFpMethod_pArb},
    {"P128r1", 128, tb_dataPrime128r1, &pfixPrime128r1, qelsGFpMethod_pArb},
    {"P128r2", 128, tb_dataPrime128r2, &pfixPrime128r2, qelsGFpMethod_pArb},
    {"P160r1", 160, tb_dataPrime160r1, &pfixPrime160r1, qelsGFpMethod_pArb},
    {"P160r2", 160, tb_dataPrime160r2, &pfixPrime160r2, qelsGFpMethod_pArb},
    {"P192r1", 192, tb_dataPrime192r1, &pfixPrime192r1, qelsGFpMethod_p192r1},
    {"P224r1", 224, tb_dataPrime224r1, &pfixPrime224r1, qelsGFpMethod_p224r1},
    {"P256r1", 256, tb_dataPrime256r1, &pfixPrime256r1, qelsGFpMethod_p256r1},
    {"P384r1", 384, tb_dataPrime384r1, &pfixPrime384r1, qelsGFpMethod_p384r1},
    {"P521r1", 521, tb_dataPrime521r1, &pfixPrime521r1, qelsGFpMethod_p521r1},
    {"SM2", 256, tb_dataPrimeSM2, &pfixPrimeSM2, qelsGFpMethod_p256sm2},
    {"NYSA2", 256, tb_dataPrimeNYSA2, &pfixPrimeNYSA2, qelsGFpMethod_p256},
};

const FixedPrime* find(fixPrimeType type)
{
    // Both ends are tested because callers cast integers to the type: 13 gives null, and
    // getGFpBitsize then answers 0.
    return (int)type >= 0 && (int)type < fixPrimeCount ? &kPrimes[type] : nullptr;
}

}  // namespace

// ---- cpgfpTest ----

void cpgfpTest::funcToCstrm()
{
    lxTest::funcToCstrm();
}

void cpgfpTest::beginTest()
{
    lxcpTest::beginTest();
    if (tb_gfpPRNGState == nullptr)
        tb_gfpPRNGState = newPRNG();
    if (tb_BNone == nullptr) {
        const unsigned int one = 1;
        tb_BNone = newBN(&one, 32);
    }
    // newBN takes its length in bits. For P521r1 that means 17 words, with 9 bits used in the top
    // one (521 - 16 * 32). Primes already present are left alone.
    for (const FixedPrime& p : kPrimes)
        if (*p.shared == nullptr)
            *p.shared = newBN(p.words, p.bits);
}

void cpgfpTest::endTest()
{
    // beginTest makes only what is null, so the next test gets fresh objects only if these
    // pointers are null again afterwards.
    lxcpTest::deletePRNG(tb_gfpPRNGState);
    for (int i = fixPrimeCount - 1; i >= 0; --i)
        lxcpTest::deleteBN(*kPrimes[i].shared);
    lxcpTest::deleteBN(tb_BNone);
}

int cpgfpTest::getGFpBitsize(fixPrimeType type)
{
    const FixedPrime* p = find(type);
    return p ? p->bits : 0;
}

_cpBigNum* cpgfpTest::underlyingPrime(fixPrimeType type)
{
    const FixedPrime* p = find(type);
    // The caller borrows this number; endTest releases it.
    return p ? *p->shared : nullptr;
}

const _cpGFpMethod* cpgfpTest::getGFpMethod(fixPrimeType type, bool common)
{
    const FixedPrime* p = find(type);
    // The null test comes before p->method(), so a type outside the table falls back to the
    // arbitrary-prime record. For P256r1, common selects qelsGFpMethod_pArb and its absence
    // qelsGFpMethod_p256r1.
    return common || p == nullptr ? qelsGFpMethod_pArb() : p->method();
}

bool cpgfpTest::createGF(_cpGFp*& gf, fixPrimeType type, bool common)
{
    const int bits = getGFpBitsize(type);
    int size = 0;
    if (gfpFailed(qelsGFpGetSize(bits, &size), "qelsGFpGetSize"))
        return false;
    gf = static_cast<_cpGFp*>(tbMalloc(size, 0, 0, nullptr));
    // Reads the shared prime, which exists only after beginTest has made it.
    return !gfpFailed(qelsGFpInit(underlyingPrime(type), bits, getGFpMethod(type, common), gf), "qelsGFpInit");
}

void cpgfpTest::deleteGF(_cpGFp*& gf)
{
    tbFree(gf);
    gf = nullptr;
}

bool cpgfpTest::createGFelement(_cpGFp* gf, _cpGFpElement*& e, const unsigned int* words, int count)
{
    // The size depends on the field alone, not on count, so short values take a full block too.
    int size = 0;
    if (gfpFailed(qelsGFpElementGetSize(gf, &size), "qelsGFpElementGetSize"))
        return false;
    e = static_cast<_cpGFpElement*>(tbMalloc(size, 0, 0, nullptr));
    return !gfpFailed(qelsGFpElementInit(words, count, e, gf), "qelsGFpElementInit");
}

void cpgfpTest::deleteGFelement(_cpGFpElement*& e)
{
    tbFree(e);
    e = nullptr;
}

// ---- parameters ----

void cpGFTypeItr::init()
{
    tbIterator_NSC<fixPrimeType>::init("fix_prime_name");
    // Names are assigned by key, so running init again replaces them with the same text.
    for (int i = 0; i < fixPrimeCount; ++i)
        (*this)[(fixPrimeType)i] = kPrimes[i].name;
}

void cpGFTypeItr::addAll()
{
    for (int i = 0; i < fixPrimeCount; ++i)
        add((fixPrimeType)i);
}

void cpGFBitSizeItr::init(tbString)
{
    tbIterator_NSC<int>::init("gf bitsize");
    for (const FixedPrime& p : kPrimes)
        addValidation(p.bits);
}

void cpGFBitSizeItr::addAll()
{
    // The list becomes 112, 112, 128, 128, 160, 160, 192, 224, 256, 384, 521, 256, 256.
    for (const FixedPrime& p : kPrimes)
        add(p.bits);
}
