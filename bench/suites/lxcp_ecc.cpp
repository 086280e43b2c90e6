// The curve test base: shared generator, curve and point factories and the library calls.
#include "suites/lxcp_ecc.h"

#include <vector>

#include "foundation/tb_base.h"
#include "foundation/tb_cstream.h"
#include "layer/lxbench.h"

// Prepares the curve contexts, points and scalars that benchmarks of the qelsECCP functions work
// on, and turns each library status into a plain pass or fail. The factories sit on top of thin
// call wrappers, which test the function name's family, call the library and report through
// passes; chains of && stop at the first failure. A context has to be sized, initialised and given
// a curve before a point or a scalar can be drawn from it, since both read that curve. Only the
// generator is shared between tests.
_cpPRNG* cpPRNGState = nullptr;

namespace {

const int kGeneratorSeedBits = 32;

// True when the status leaves a result below 7, after reporting it under `name`.
bool passes(QelStatusCode status, const char* name)
{
    // Grades up to and including TB_RES_WRN pass, so a library warning does not cut short a chain
    // of && calls.
    return lxTest::checkStatus(status, tbString(name)) <= TB_RES_WRN;
}

// Big numbers an operation makes for itself, released when it returns, whatever the path.
template <int N>
struct ScratchBNs {
    // Every slot starts null, so the destructor never meets an indeterminate pointer when an
    // operation returns before filling them all.
    _cpBigNum* bn[N] = {};
    ~ScratchBNs()
    {
        for (_cpBigNum*& b : bn)
            lxcpTest::deleteBN(b);
    }
};

// The standard curves with a precomputed base-point table, each with its binding function.
const struct {
    // The key of the table. Both addPrecomputedCurveParameter and bindGxyTable walk these rows, so
    // a curve added here is offered as a parameter value and bound without further changes.
    QelsECType type;
    QelStatusCode (*bind)(_cpGFpEC*);
    const char* name;
} kPrecomputed[] = {
    {ECCP192r1, qelsECCPBindGxyTblStd192r1, "qelsECCPBindGxyTblStd192r1"},
    {ECCP224r1, qelsECCPBindGxyTblStd224r1, "qelsECCPBindGxyTblStd224r1"},
    {ECCP256r1, qelsECCPBindGxyTblStd256r1, "qelsECCPBindGxyTblStd256r1"},
    {ECCP384r1, qelsECCPBindGxyTblStd384r1, "qelsECCPBindGxyTblStd384r1"},
    {ECCP521r1, qelsECCPBindGxyTblStd521r1, "qelsECCPBindGxyTblStd521r1"},
    {SM2, qelsECCPBindGxyTblStdSM2, "qelsECCPBindGxyTblStdSM2"},
};

}  // namespace

void cp_eccTest::funcToCstrm()
{
    // Names lxTest and not the direct base lxcpTest, which keeps the layer's own version of these
    // cells out of the row.
    lxTest::funcToCstrm();
}

void cp_eccTest::beginTest()
{
    // The layer's start runs for every test; the rest runs until the generator exists, with the
    // non-null pointer as the mark that it does.
    lxcpTest::beginTest();
    if (cpPRNGState != nullptr)
        return;
    // Neither status stops a test: a test that needs the generator meets the failure then.
    int size = 0;
    // If the query leaves size at 0, nothing is allocated and the pointer stays null, so the next
    // test tries again.
    qelsPRNGGetSize(&size);
    if (size > 0)
        cpPRNGState = (_cpPRNG*)tbMalloc(size, 0, 0, nullptr);
    if (cpPRNGState != nullptr)
        qelsPRNGInit(kGeneratorSeedBits, cpPRNGState);
}

int cp_eccTest::getECCMode() const
{
    // "ECCP" is looked for first, so a name holding both tags counts as prime-field.
    if (m_funcName.found("ECCP"))
        return 0;
    return m_funcName.found("ECCB") ? 1 : -1;
}

int cp_eccTest::getFeBitSize(QelsECType type)
{
    // Searches the tables of both families, numbered as in getECCMode, so the answer does not
    // depend on the test's function name.
    for (int kind = 0; kind < 2; ++kind) {
        int n = 0;
        const cpECCCurve* curves = cpECCCurves(kind, &n);
        for (int i = 0; i < n; ++i)
            if (curves[i].type == type)
                return curves[i].feBits;
    }
    return 0;
}

int cp_eccTest::getStdFlagECC(int feBits) const
{
    const int kind = getECCMode();
    if (kind < 0)
        return -1;
    int sizes = 0;
    const int* size = cpECCBitSizes(kind, &sizes);
    int n = 0;
    const cpECCCurve* curves = cpECCCurves(kind, &n);
    // A size must be in the family's size list and also have a curve in its table; otherwise the
    // result is -1. Where several curves share a size, the table's order decides which one is
    // returned.
    for (int s = 0; s < sizes; ++s) {
        if (size[s] != feBits)
            continue;
        // The first curve of the size: its "r1" curve.
        for (int i = 0; i < n; ++i)
            if (curves[i].feBits == feBits)
                return (int)curves[i].type;
    }
    return -1;
}

int cp_eccTest::getOrderBitSize(const _cpGFpEC* ecc)
{
    // Stays 0 when the wrapper refuses the call for the function name; its result is dropped, so
    // callers see only the number.
    int bits = 0;
    callGetOrderBitSize(&bits, ecc);
    return bits;
}

bool cp_eccTest::createECC(QelsECType type, _cpGFpEC*& ecc)
{
    // A type that names no curve (-1 for a size without one) gives a field of 0 bits, which
    // the library refuses.
    const int feBits = getFeBitSize(type);
    // When the size query fails, ecc keeps the value the caller gave it, so it has to start as
    // null for a later deleteECC.
    int size = 0;
    if (!callECCGetSize(feBits, &size))
        return false;
    ecc = (_cpGFpEC*)tbMalloc(size, 0, 0, nullptr);
    return callECCInit(feBits, ecc) && callECCSetStd(type, ecc);
}

bool cp_eccTest::createECC(int feBits, _cpGFpEC*& ecc)
{
    // The standard curve goes in first because setArbitrary takes its parameters from the context
    // itself.
    return createECC((QelsECType)getStdFlagECC(feBits), ecc) && setArbitrary(feBits, ecc);
}

bool cp_eccTest::resetECC(int feBits, _cpGFpEC* ecc)
{
    // Tested here so that a name outside the family fails before setArbitrary allocates any big
    // number.
    return isPrimeFamily() && setArbitrary(feBits, ecc);
}

bool cp_eccTest::setArbitrary(int feBits, _cpGFpEC* ecc)
{
    const int orderBits = getOrderBitSize(ecc);  // a failure is reported, the next steps meet it
    const int words = getBNLength(feBits);
    ScratchBNs<6> p;  // prime, a, b, gx, gy, order
    for (int i = 0; i < 5; ++i)
        if (!createBN(words, p.bn[i]))
            return false;
    // The order is sized from its own bit length because it can be longer than the field: a
    // 160-bit prime fills 5 words, while a 161-bit order needs 6.
    if (!createBN(getBNLength(orderBits), p.bn[5]))
        return false;
    // Overwritten by callECCGet before callECCSet reads it; the && keeps the set from running on
    // numbers that were not read out.
    int cofactor = 1;
    return callECCGet(p.bn[0], p.bn[1], p.bn[2], p.bn[3], p.bn[4], p.bn[5], &cofactor, ecc) &&
           callECCSet(p.bn[0], p.bn[1], p.bn[2], p.bn[3], p.bn[4], p.bn[5], cofactor, ecc);
}

void cp_eccTest::deleteECC(_cpGFpEC*& ecc)
{
    tbFree(ecc);
    ecc = nullptr;
}

bool cp_eccTest::createPoint(int feBits, _cpGFpEC* ecc, _cpGFpECPoint*& point)
{
    int size = 0;
    if (!callPointGetSize(feBits, &size))
        return false;
    point = (_cpGFpECPoint*)tbMalloc(size, 0, 0, nullptr);
    if (!callPointInit(feBits, point))
        return false;
    ScratchBNs<3> v;  // x, y, k
    // These references name slots of v, so whatever createBN stores through them is released by
    // the destructor of v.
    _cpBigNum*& x = v.bn[0];
    _cpBigNum*& y = v.bn[1];
    _cpBigNum*& k = v.bn[2];
    // x and y hold field elements and get the field's word count, while k is a single word.
    // createBN supplies a value along with the storage: k is used as drawn, whereas x and y are
    // replaced by the coordinates read back.
    const int words = getBNLength(feBits);
    // The point is read back and set again so that it is held in affine form.
    return createBN(words, x) && createBN(words, y) && createBN(1, k) &&
           passes(qelsECCPPublicKey(k, point, ecc), "qelsECCPPublicKey") &&
           passes(qelsECCPGetPoint(x, y, point, ecc), "qelsECCPGetPoint") && callSetPoint(x, y, point, ecc);
}

void cp_eccTest::deletePoint(_cpGFpECPoint*& point)
{
    tbFree(point);
    point = nullptr;
}

bool cp_eccTest::createScalar(int words, _cpGFpEC* ecc, _cpBigNum*& k)
{
    // k belongs to the caller from here on, also when a later step fails; only the numbers in t
    // are released on return.
    if (!createBN(words, k))
        return false;
    const int orderWords = getBNLength(getOrderBitSize(ecc));
    ScratchBNs<2> t;  // the drawn number and the order
    _cpBigNum*& tmp = t.bn[0];
    _cpBigNum*& order = t.bn[1];
    int cofactor = 1;
    // The prime, a, b and the base point all go through tmp; only the order is kept.
    if (!createBN(words, tmp) || !createBN(orderWords, order) ||
        !callECCGet(tmp, tmp, tmp, tmp, tmp, order, &cofactor, ecc) || !setBN_Random(tmp, words))
        return false;
    // The random draw comes last in the chain above because callECCGet writes over tmp. With 8
    // words and a 256-bit order, tmp is below 2^256 and the order at least 2^255, so the reduction
    // subtracts the order at most once.
    qelsMod_BN(tmp, order, k);
    return true;
}

bool cp_eccTest::setPointPair(int words, _cpGFpECPoint* p1, _cpGFpECPoint* p2, _cpGFpEC* ecc, int component)
{
    // The coordinates are plain random numbers; nothing here places the two points on the curve.
    ScratchBNs<2> xy;
    if (!createBN(words, xy.bn[0]) || !createBN(words, xy.bn[1]) || !callSetPoint(xy.bn[0], xy.bn[1], p1, ecc))
        return false;
    // Any component other than 0 selects Y.
    _cpBigNum* changed = xy.bn[component == 0 ? 0 : 1];
    uint32_t* value = nullptr;
    if (!passes(qelsRef_BN(nullptr, nullptr, &value, changed), "qelsRef_BN"))
        return false;
    // The copy takes `words` words, the length both coordinates were created with.
    std::vector<unsigned> next(value, value + words);
    // With 8 words this raises word 4, a step of 2^128; with 17 it raises word 8. A word of
    // 0xffffffff wraps to 0 without a carry, so exactly one word differs in either case.
    next[(size_t)words / 2] += 1u;
    return setBN(changed, next.data(), qelBigNumPositive) && callSetPoint(xy.bn[0], xy.bn[1], p2, ecc);
}

void cp_eccTest::addPrecomputedCurveParameter(cpECCTypeItr& parm)
{
    // The list keeps the address, so parm has to outlive its use there: a member of the test, not
    // a local variable.
    m_parms.push_back(&parm);
    parm.init(funcName());
    for (const auto& curve : kPrecomputed)
        parm.add(curve.type);
}

bool cp_eccTest::bindGxyTable(QelsECType type, _cpGFpEC* ecc)
{
    // A curve in the table fails under a name without "ECCP", before its binding function is
    // called. A curve outside the table never reaches that check and passes under any name.
    for (const auto& curve : kPrecomputed)
        if (curve.type == type)
            return isPrimeFamily() && passes(curve.bind(ecc), curve.name);
    return true;
}

void cp_eccTest::bitSizeCell(int feBits)
{
    tbString cell("");
    g_cstrm << (cell << feBits);
}

// ---- library calls ----

bool cp_eccTest::callECCGetSize(int feBits, int* size)
{
    // As in all the wrappers below, a name outside the family ends the expression first: no
    // library call, no report, and output arguments left as they were.
    return isPrimeFamily() && passes(qelsECCPGetSize(feBits, size), "qelsECCPGetSize");
}

bool cp_eccTest::callECCInit(int feBits, _cpGFpEC* ecc)
{
    return isPrimeFamily() && passes(qelsECCPInit(feBits, ecc), "qelsECCPInit");
}

bool cp_eccTest::callECCSetStd(QelsECType type, _cpGFpEC* ecc)
{
    return isPrimeFamily() && passes(qelsECCPSetStd(type, ecc), "qelsECCPSetStd");
}

bool cp_eccTest::callECCSet(const _cpBigNum* prime, const _cpBigNum* a, const _cpBigNum* b, const _cpBigNum* gx,
                            const _cpBigNum* gy, const _cpBigNum* order, int cofactor, _cpGFpEC* ecc)
{
    return isPrimeFamily() && passes(qelsECCPSet(prime, a, b, gx, gy, order, cofactor, ecc), "qelsECCPSet");
}

bool cp_eccTest::callECCGet(_cpBigNum* prime, _cpBigNum* a, _cpBigNum* b, _cpBigNum* gx, _cpBigNum* gy,
                            _cpBigNum* order, int* cofactor, _cpGFpEC* ecc)
{
    // Takes the parameters in the order callECCSet does, so setArbitrary can pass one list to
    // both.
    return isPrimeFamily() && passes(qelsECCPGet(prime, a, b, gx, gy, order, cofactor, ecc), "qelsECCPGet");
}

bool cp_eccTest::callGetOrderBitSize(int* bits, const _cpGFpEC* ecc)
{
    return isPrimeFamily() && passes(qelsECCPGetOrderBitSize(bits, ecc), "qelsECCPGetOrderBitSize");
}

bool cp_eccTest::callPointGetSize(int feBits, int* size)
{
    return isPrimeFamily() && passes(qelsECCPPointGetSize(feBits, size), "qelsECCPPointGetSize");
}

bool cp_eccTest::callPointInit(int feBits, _cpGFpECPoint* point)
{
    return isPrimeFamily() && passes(qelsECCPPointInit(feBits, point), "qelsECCPPointInit");
}

bool cp_eccTest::callSetPoint(const _cpBigNum* x, const _cpBigNum* y, _cpGFpECPoint* point, _cpGFpEC* ecc)
{
    return isPrimeFamily() && passes(qelsECCPSetPoint(x, y, point, ecc), "qelsECCPSetPoint");
}

bool cp_eccTest::callGenKeyPair(_cpBigNum* privateKey, _cpGFpECPoint* publicKey, _cpGFpEC* ecc,
                                QelRandomBitsFunc rnd, void* rndParam)
{
    // rnd and rndParam go to the library unchanged; the caller chooses the random source.
    return isPrimeFamily() &&
           passes(qelsECCPGenKeyPair(privateKey, publicKey, ecc, rnd, rndParam), "qelsECCPGenKeyPair");
}

bool cp_eccTest::callSetKeyPair(const _cpBigNum* privateKey, const _cpGFpECPoint* publicKey, QelBool regular,
                                _cpGFpEC* ecc)
{
    return isPrimeFamily() && passes(qelsECCPSetKeyPair(privateKey, publicKey, regular, ecc), "qelsECCPSetKeyPair");
}
