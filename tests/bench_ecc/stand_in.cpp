/*
 * Models elliptic-curve calls with 64-bit integers: a point is its multiple of the base point, so
 * adding, negating and multiplying points are unsigned operations that wrap at 2^64, not at the
 * curve's order. The usual path is size query, init, qelsECCPSetStd, then key, point or signature
 * calls; most of those that need the curve's order refuse a curve whose type is still 0. Curve and
 * point state lives in the caller's own buffers, while the lists at namespace level log operands
 * and keys for tests to read. Signing also depends on key pairs stored beforehand by
 * qelsECCPSetKeyPair, except in the SM2 calls, which take their keys as arguments.
 */
#include "stand_in.h"

namespace standin {

// Filled by qelsECCPAddPoint once its pointers have passed the id checks, so a refused call leaves
// no entry. The operands are saved before the sum is written, which keeps them right when the
// result is also an operand.
std::vector<Addition> additions;
// Holds the pointers the caller passed, not the numbers behind them, so a reader can tell which
// objects were used but must not follow them after they are freed.
std::vector<SharedSecret> sharedSecrets;
// Each entry is read back from the caller's big number after the key was stored there, so it shows
// what the caller really holds.
std::vector<std::vector<uint32_t>> generatedKeys;
// The two lists grow together: entry i of both comes from the same qelsECCPSetPoint call.
std::vector<std::vector<uint32_t>> setPointX, setPointY;

// The bool exists only so that the registration runs during static initialisation, before any
// test. A log added to this file must be cleared here as well, or entries of one test would still
// be there in the next.
static const bool s_resets = probe::onReset([] {
    additions.clear();
    sharedSecrets.clear();
    generatedKeys.clear();
    setPointX.clear();
    setPointY.clear();
});

namespace {

// The init functions write these tags and curveAt and pointAt test them. They must differ, so that
// a curve passed where a point belongs, or the reverse, is refused.
const uint32_t kCurveId = 0x4B617384;
const uint32_t kPointId = 0x4B617385;

// The standard curves: type, field bits, order bits and cofactor.
struct Standard {
    // The order can be shorter or longer than the field: type 0x10001 has 112 field bits but 110
    // order bits, and 0x10004 has 160 and 161. Key and signature checks therefore go by orderBits.
    int type, feBits, orderBits, cofactor;
};
// The type values are compared with the caller's QelsECType cast to int, so they must equal that
// enum's values. No entry may use 0, which marks a curve that has not been set.
const Standard kStandard[] = {
    {0x10000, 112, 112, 1}, {0x10001, 112, 110, 4}, {0x10002, 128, 128, 1}, {0x10003, 128, 126, 4},
    {0x10004, 160, 161, 1}, {0x10005, 160, 161, 1}, {0x10006, 192, 192, 1}, {0x10007, 224, 224, 1},
    {0x10008, 256, 256, 1}, {0x10009, 384, 384, 1}, {0x1000A, 521, 521, 1}, {0x1000B, 256, 256, 1},
    {0x1000C, 256, 256, 1},
};

// Gives null for a type outside the table. qelsECCPSetStd turns that into an error and stores only
// types found here, which is why qelsECCPGet and qelsECCPSet can use the result without a test
// once the type is not 0.
const Standard* standard(int type)
{
    for (const Standard& s : kStandard)
        if (s.type == type)
            return &s;
    return nullptr;
}

// F has to be the exact pointer type of the named function, since nothing ties the string to it;
// callers take it with decltype from the same name. They keep the result in a function static, so
// each lookup is done once, on first use.
template <class F>
F library(const char* name)
{
    return probe::next<F>(name);
}

// Stores a non-negative number, lowest word first. The status has to be checked wherever the
// target may be too small, as qelsECCPGet and qelsECCPGetPoint do.
QelStatusCode setWords(const std::vector<uint32_t>& w, _cpBigNum* bn)
{
    static const auto set = library<decltype(&qelsSet_BN)>("qelsSet_BN");
    return set(qelBigNumPositive, (int)w.size(), w.data(), bn);
}

// 2^bits - 1.
std::vector<uint32_t> ones(int bits)
{
    // Rounds up to whole words: 112 bits take 4 words and 521 bits take 17.
    std::vector<uint32_t> w((size_t)(bits + 31) / 32, 0xFFFFFFFFu);
    // The test is needed because shifting a 32-bit word by 32 is undefined. For 112 bits the top
    // word is shifted by 16 to 0xFFFF; for 256 bits all 8 words stay full.
    if (bits % 32)
        w.back() >>= 32 - bits % 32;
    return w;
}

// The domain parameters of a standard curve, in the order of qelsECCPGet: prime, a, b, gx, gy,
// order (each as words; only their lengths and the order's size matter to the benchmarks).
std::vector<std::vector<uint32_t>> parameters(const Standard& s)
{
    // The type serves as b, so curves of equal sizes, such as 0x10004 and 0x10005, still have
    // different parameters and qelsECCPSet can tell them apart. No list ends in a zero word, which
    // its word-for-word comparison relies on.
    return {ones(s.feBits), {3}, {(uint32_t)s.type}, {1}, {2}, ones(s.orderBits)};
}

// The result has two words even when the upper one is 0, so a target needs room for 64 bits. A
// multiple written as x by qelsECCPGetPoint comes back unchanged through to64 in qelsECCPSetPoint.
std::vector<uint32_t> from64(uint64_t v)
{
    return {(uint32_t)v, (uint32_t)(v >> 32)};
}

// Absent words count as 0 and words past the second are ignored, so scalars that differ only from
// bit 64 up lead to the same point. The cast must come before the shift, which would otherwise be
// done in 32 bits.
uint64_t to64(const std::vector<uint32_t>& w)
{
    return (w.size() > 0 ? w[0] : 0) | (w.size() > 1 ? (uint64_t)w[1] << 32 : 0);
}

// Whether the value of `w` lies in 1 .. order - 1 for an order of 2^orderBits - 1.
bool validScalar(std::vector<uint32_t> w, int orderBits)
{
    // Works on its own copy. Zero words at the top must go first: __builtin_clz is undefined for
    // 0, and the comparison with ones() needs equal lengths.
    while (!w.empty() && w.back() == 0)
        w.pop_back();
    if (w.empty())
        return false;
    // With 4 words and a top word of 0xFFFF this is 128 - 16 = 112 bits.
    const int bits = 32 * (int)w.size() - __builtin_clz(w.back());
    // For a 112-bit order, any 111-bit value passes on length alone, 2^112 - 2 passes because it
    // differs from the order, and 2^112 - 1 is the order itself and fails.
    return bits < orderBits || (bits == orderBits && w != ones(orderBits));
}

// Capacity of the big number, not the length of its present value. A failed query counts as 0
// bits, so the callers' comparison with orderBits refuses the number.
int roomBits(const _cpBigNum* bn)
{
    static const auto room = library<decltype(&qelsGetSize_BN)>("qelsGetSize_BN");
    int words = 0;
    return room(bn, &words) == qelStsNoErr ? 32 * words : 0;
}

// Null and a wrong tag both give null, which callers report as qelStsContextMatchErr. The cast
// drops const so that one helper serves reading and writing callers. A curve that is initialised
// but has no type yet is still returned, so functions that need the order test the type
// themselves.
Curve* curveAt(const _cpGFpEC* ecc)
{
    Curve* c = (Curve*)ecc;
    return c != nullptr && c->id == kCurveId ? c : nullptr;
}

// Reads the tag from the caller's memory, so a point has to go through qelsECCPPointInit before
// any other call accepts it.
Point* pointAt(const _cpGFpECPoint* p)
{
    Point* q = (Point*)p;
    return q != nullptr && q->id == kPointId ? q : nullptr;
}

// Accepts 2 to 1024 bits inclusive. qelsECCPGetSize and qelsECCPInit share it, so a size that got
// a buffer length is also accepted at init.
bool badBits(int bits)
{
    return bits < 2 || bits > 1024;
}

}  // namespace

// Unlike curveAt this tests nothing: the pointer must be to an initialised curve. The reference is
// to the live state, so later calls on the curve show through it.
const Curve& curve(const _cpGFpEC* ecc)
{
    return *(const Curve*)ecc;
}

// Has the same precondition and the same live view as curve(); copy the Point to compare it before
// and after a call.
const Point& point(const _cpGFpECPoint* p)
{
    return *(const Point*)p;
}

std::vector<uint32_t> words(const _cpBigNum* bn)
{
    static const auto ref = library<decltype(&qelsRef_BN)>("qelsRef_BN");
    int bits = 0;
    uint32_t* w = nullptr;
    // The sign is not asked for. If the call fails the result is empty, which to64 reads as 0 and
    // validScalar rejects.
    if (ref(nullptr, &bits, &w, bn) != qelStsNoErr)
        return {};
    // Copies the words, so the result stays valid when the big number is changed or freed. A
    // 110-bit value gives (110 + 31) / 32 = 4 words.
    return std::vector<uint32_t>(w, w + (bits + 31) / 32);
}

// A failed comparison also gives false, so false alone does not show that a is at least b.
bool less(const _cpBigNum* a, const _cpBigNum* b)
{
    static const auto cmp = library<decltype(&qelsCmp_BN)>("qelsCmp_BN");
    uint32_t r = 0;
    return cmp(a, b, &r) == qelStsNoErr && r == qelCmpLess;
}

int orderBitsOf(int type)
{
    const Standard* s = standard(type);
    return s ? s->orderBits : 0;
}

int cofactorOf(int type)
{
    const Standard* s = standard(type);
    return s ? s->cofactor : 0;
}

uint64_t to64(const _cpBigNum* bn)
{
    return to64(words(bn));
}

}  // namespace standin

using namespace standin;

// The size is that of the model's Curve, the same for each accepted feBits. qelsECCPInit later
// writes a whole Curve into the buffer, so it must be at least this large.
QEL_STAND_IN(qelsECCPGetSize, (int feBits, int* size), {
    if (size == nullptr)
        return qelStsNullPtrErr;
    if (badBits(feBits))
        return qelStsSizeErr;
    *size = (int)sizeof(Curve);
    return qelStsNoErr;
})

QEL_STAND_IN(qelsECCPInit, (int feBits, _cpGFpEC* ecc), {
    if (ecc == nullptr)
        return qelStsNullPtrErr;
    if (badBits(feBits))
        return qelStsSizeErr;
    *(Curve*)ecc = Curve{kCurveId, feBits, 0, 0, 0, 0, 0, 0, 0, 0};
    return qelStsNoErr;
})

QEL_STAND_IN(qelsECCPSetStd, (QelsECType type, _cpGFpEC* ecc), {
    Curve* c = curveAt(ecc);
    if (c == nullptr)
        return qelStsContextMatchErr;
    const Standard* s = standard((int)type);
    if (s == nullptr)
        return qelStsECCInvalidFlagErr;
    c->type = s->type;
    c->orderBits = s->orderBits;
    return qelStsNoErr;
})

QEL_STAND_IN(qelsECCPGetOrderBitSize, (int* bits, const _cpGFpEC* ecc), {
    Curve* c = curveAt(ecc);
    if (c == nullptr || c->type == 0)
        return qelStsContextMatchErr;
    *bits = c->orderBits;
    return qelStsNoErr;
})

QEL_STAND_IN(qelsECCPGet,
             (_cpBigNum * prime, _cpBigNum* a, _cpBigNum* b, _cpBigNum* gx, _cpBigNum* gy, _cpBigNum* order,
              int* cofactor, _cpGFpEC* ecc),
             {
                 Curve* c = curveAt(ecc);
                 if (c == nullptr || c->type == 0)
                     return qelStsContextMatchErr;
                 const Standard& s = *standard(c->type);
                 _cpBigNum* out[] = {prime, a, b, gx, gy, order};
                 const std::vector<std::vector<uint32_t>> values = parameters(s);
                 for (int i = 0; i < 6; ++i)
                     if (setWords(values[(size_t)i], out[i]) != qelStsNoErr)
                         return qelStsRangeErr;
                 *cofactor = s.cofactor;
                 return qelStsNoErr;
             })

// Only the curve's own parameters are accepted: anything else is a fault of the benchmark.
QEL_STAND_IN(qelsECCPSet,
             (const _cpBigNum* prime, const _cpBigNum* a, const _cpBigNum* b, const _cpBigNum* gx,
              const _cpBigNum* gy, const _cpBigNum* order, int cofactor, _cpGFpEC* ecc),
             {
                 Curve* c = curveAt(ecc);
                 if (c == nullptr || c->type == 0)
                     return qelStsContextMatchErr;
                 const Standard& s = *standard(c->type);
                 const _cpBigNum* in[] = {prime, a, b, gx, gy, order};
                 const std::vector<std::vector<uint32_t>> values = parameters(s);
                 for (int i = 0; i < 6; ++i)
                     if (words(in[i]) != values[(size_t)i])
                         return qelStsBadArgErr;
                 if (cofactor != s.cofactor)
                     return qelStsBadArgErr;
                 ++c->arbitrary;
                 return qelStsNoErr;
             })

QEL_STAND_IN(qelsECCPPointGetSize, (int feBits, int* size), {
    if (size == nullptr)
        return qelStsNullPtrErr;
    if (feBits < 2)
        return qelStsSizeErr;
    *size = (int)sizeof(Point);
    return qelStsNoErr;
})

QEL_STAND_IN(qelsECCPPointInit, (int feBits, _cpGFpECPoint* p), {
    if (p == nullptr)
        return qelStsNullPtrErr;
    *(Point*)p = Point{kPointId, feBits, 0, false};
    return qelStsNoErr;
})

QEL_STAND_IN(qelsECCPPublicKey, (const _cpBigNum* k, _cpGFpECPoint* p, _cpGFpEC* ecc), {
    Point* r = pointAt(p);
    const Curve* c = curveAt(ecc);
    if (c == nullptr || c->type == 0 || r == nullptr)
        return qelStsContextMatchErr;
    if (!validScalar(words(k), c->orderBits))
        return qelStsIvalidPrivateKey;
    r->multiple = to64(k);
    r->affine = false;
    return qelStsNoErr;
})

QEL_STAND_IN(qelsECCPGetPoint, (_cpBigNum * x, _cpBigNum* y, const _cpGFpECPoint* p, _cpGFpEC* ecc), {
    const Point* q = pointAt(p);
    if (curveAt(ecc) == nullptr || q == nullptr)
        return qelStsContextMatchErr;
    if (setWords(from64(q->multiple), x) != qelStsNoErr || setWords(from64(~q->multiple), y) != qelStsNoErr)
        return qelStsRangeErr;
    return qelStsNoErr;
})

QEL_STAND_IN(qelsECCPSetPoint, (const _cpBigNum* x, const _cpBigNum* y, _cpGFpECPoint* p, _cpGFpEC* ecc), {
    Point* r = pointAt(p);
    if (curveAt(ecc) == nullptr || r == nullptr)
        return qelStsContextMatchErr;
    setPointX.push_back(words(x));
    setPointY.push_back(words(y));
    r->multiple = to64(x);
    r->affine = true;
    return qelStsNoErr;
})

QEL_STAND_IN(qelsECCPAddPoint,
             (const _cpGFpECPoint* p, const _cpGFpECPoint* q, _cpGFpECPoint* r, _cpGFpEC* ecc), {
    const Point* a = pointAt(p);
    const Point* b = pointAt(q);
    Point* sum = pointAt(r);
    if (curveAt(ecc) == nullptr || a == nullptr || b == nullptr || sum == nullptr)
        return qelStsContextMatchErr;
    additions.push_back(Addition{a->multiple, b->multiple, p == q});
    sum->multiple = a->multiple + b->multiple;
    sum->affine = false;
    return qelStsNoErr;
})

QEL_STAND_IN(qelsECCPNegativePoint, (const _cpGFpECPoint* p, _cpGFpECPoint* r, _cpGFpEC* ecc), {
    const Point* a = pointAt(p);
    Point* neg = pointAt(r);
    if (curveAt(ecc) == nullptr || a == nullptr || neg == nullptr)
        return qelStsContextMatchErr;
    neg->multiple = 0 - a->multiple;
    neg->affine = false;
    return qelStsNoErr;
})

QEL_STAND_IN(qelsECCPMulPointScalar,
             (const _cpGFpECPoint* p, const _cpBigNum* k, _cpGFpECPoint* r, _cpGFpEC* ecc), {
    const Point* a = pointAt(p);
    Point* product = pointAt(r);
    if (curveAt(ecc) == nullptr || a == nullptr || product == nullptr)
        return qelStsContextMatchErr;
    product->multiple = a->multiple * to64(k);
    product->affine = false;
    return qelStsNoErr;
})

QEL_STAND_IN(qelsECCPCheckPoint, (const _cpGFpECPoint* p, QelECCResult* result, _cpGFpEC* ecc), {
    const Point* a = pointAt(p);
    if (curveAt(ecc) == nullptr || a == nullptr)
        return qelStsContextMatchErr;
    *result = a->multiple == 0 ? qelECCResult_PointAtInfinity : qelECCResult_Valid;
    return qelStsNoErr;
})

QEL_STAND_IN(qelsECCPComparePoint,
             (const _cpGFpECPoint* p, const _cpGFpECPoint* q, QelECCResult* result, _cpGFpEC* ecc), {
    const Point* a = pointAt(p);
    const Point* b = pointAt(q);
    if (curveAt(ecc) == nullptr || a == nullptr || b == nullptr)
        return qelStsContextMatchErr;
    *result = a->multiple == b->multiple ? qelECCResult_PointsEqual : qelECCResult_PointsDifferent;
    return qelStsNoErr;
})

QEL_STAND_IN(qelsECCPGenKeyPair,
             (_cpBigNum * privateKey, _cpGFpECPoint* publicKey, _cpGFpEC* ecc, QelRandomBitsFunc rnd, void* param), {
    const Curve* c = curveAt(ecc);
    Point* q = pointAt(publicKey);
    if (c == nullptr || c->type == 0 || q == nullptr)
        return qelStsContextMatchErr;
    if (roomBits(privateKey) < c->orderBits)
        return qelStsSizeErr;
    std::vector<uint32_t> d((size_t)(c->orderBits + 31) / 32);
    do {
        // A draw of 0, or of 2^orderBits - 1, is dropped and the source is asked again, so it can
        // be called more than once per key. A scripted source must in time give a value in range
        // for the loop to end. If the source fails, no key is stored or logged.
        if (rnd(d.data(), c->orderBits, param) != qelStsNoErr)
            return qelStsErr;
    } while (!validScalar(d, c->orderBits));
    setWords(d, privateKey);
    generatedKeys.push_back(words(privateKey));
    q->multiple = to64(d);
    q->affine = false;
    return qelStsNoErr;
})

QEL_STAND_IN(qelsECCPValidateKeyPair,
             (const _cpBigNum* privateKey, const _cpGFpECPoint* publicKey, QelECCResult* result, _cpGFpEC* ecc), {
    const Curve* c = curveAt(ecc);
    const Point* q = pointAt(publicKey);
    if (c == nullptr || c->type == 0 || q == nullptr)
        return qelStsContextMatchErr;
    *result = qelECCResult_Valid;
    if (!validScalar(words(privateKey), c->orderBits))
        *result = qelECCResult_InvalidPrivateKey;
    else if (q->multiple == 0)
        *result = qelECCResult_PointAtInfinity;
    else if (q->multiple != to64(privateKey))
        *result = qelECCResult_InvalidKeyPair;
    return qelStsNoErr;
})

QEL_STAND_IN(qelsECCPSetKeyPair,
             (const _cpBigNum* privateKey, const _cpGFpECPoint* publicKey, int regular, _cpGFpEC* ecc), {
    Curve* c = curveAt(ecc);
    if (c == nullptr || (publicKey != nullptr && pointAt(publicKey) == nullptr))
        return qelStsContextMatchErr;
    if (privateKey != nullptr)
        (regular ? c->regPrivate : c->ephPrivate) = to64(privateKey);
    if (publicKey != nullptr)
        (regular ? c->regPublic : c->ephPublic) = pointAt(publicKey)->multiple;
    return qelStsNoErr;
})

namespace {

// Shared by the plain and cofactor variants. Multiplication commutes, so both parties reach the
// same share: private 5 with public 7 gives 35, as does private 7 with public 5.
QelStatusCode sharedSecret(const _cpBigNum* privateKey, const _cpGFpECPoint* publicKey, _cpBigNum* share,
                           _cpGFpEC* ecc, bool withCofactor)
{
    const Curve* c = curveAt(ecc);
    const Point* q = pointAt(publicKey);
    if (c == nullptr || c->type == 0 || q == nullptr)
        return qelStsContextMatchErr;
    // Logged before the share is worked out, so calls that end in qelStsShareKeyErr or
    // qelStsRangeErr appear too; those refused above do not.
    sharedSecrets.push_back(SharedSecret{privateKey, publicKey, withCofactor});
    // With private 5, public 7 and cofactor 4 the share is 140 instead of 35. On curves of
    // cofactor 1 the variants agree, and only the logged flag tells them apart.
    const uint64_t x = q->multiple * to64(privateKey) * (uint64_t)(withCofactor ? cofactorOf(c->type) : 1);
    // A product of 0 stands for the point at infinity, which has no x coordinate to share.
    if (x == 0)
        return qelStsShareKeyErr;
    return setWords(from64(x), share) == qelStsNoErr ? qelStsNoErr : qelStsRangeErr;
}

// DSA (factor 1) and NR (factor 2) in the model: r = k, s = r + e + factor * d, checked
// against the stored regular public key as s = r + e + factor * Q.
QelStatusCode sign(const _cpBigNum* digest, const _cpBigNum* regPrivate, _cpBigNum* r, _cpBigNum* s, _cpGFpEC* ecc,
                   uint64_t factor)
{
    // An example: with ephemeral key 7, digest 10 and private key 3, factor 1 gives r = 7 and s =
    // 20, factor 2 gives r = 7 and s = 23.
    const Curve* c = curveAt(ecc);
    if (c == nullptr || c->type == 0)
        return qelStsContextMatchErr;
    // Checked before anything is written. The smallest order in the table has 110 bits, so numbers
    // that pass have at least 4 words and the two-word writes below fit; their status is therefore
    // not tested.
    if (roomBits(r) < c->orderBits || roomBits(s) < c->orderBits)
        return qelStsRangeErr;
    // The digest must lie in 1 .. order - 1, so callers reduce a longer one first, and a digest of
    // 0 is refused.
    if (!validScalar(words(digest), c->orderBits))
        return qelStsMessageErr;
    // The ephemeral pair must have been stored with regular = 0 before signing; qelsECCPInit sets
    // it to 0. Signing does not clear it, so it serves later signatures until replaced.
    if (c->ephPrivate == 0)
        return qelStsEphemeralKeyErr;
    // r comes from the public half while the test above looks at the private half, so both halves
    // of the pair have to be stored.
    const uint64_t signR = c->ephPublic;
    setWords(from64(signR), r);
    setWords(from64(signR + to64(digest) + factor * to64(regPrivate)), s);
    return qelStsNoErr;
}

// Needs the signer's public key stored with regular = 1 and the factor used for signing.
// Continuing with r = 7, digest 10 and public key 3, s = 20 is valid for factor 1, while factor 2
// expects 23 and reports an invalid signature.
QelStatusCode verify(const _cpBigNum* digest, const _cpBigNum* r, const _cpBigNum* s, QelECCResult* result,
                     _cpGFpEC* ecc, uint64_t factor)
{
    const Curve* c = curveAt(ecc);
    if (c == nullptr || c->type == 0)
        return qelStsContextMatchErr;
    if (!validScalar(words(digest), c->orderBits))
        return qelStsMessageErr;
    // Both sides wrap at 2^64 just as in sign, so a matching signature still compares equal after
    // an overflow.
    const bool valid = to64(s) == to64(r) + to64(digest) + factor * c->regPublic;
    *result = valid ? qelECCResult_Valid : qelECCResult_InvalidSignature;
    // A signature that does not match is still a successful call: the verdict is in *result, and
    // callers must look at both.
    return qelStsNoErr;
}

// Only notes which table was bound. The model's arithmetic does not depend on it, so a test sees
// the effect through curve().table. It needs an initialised curve but not a type, so it may come
// before qelsECCPSetStd.
QelStatusCode bind(_cpGFpEC* ecc, int type)
{
    Curve* c = curveAt(ecc);
    if (c == nullptr)
        return qelStsContextMatchErr;
    c->table = type;
    return qelStsNoErr;
}

}  // namespace

QEL_STAND_IN(qelsECCPSharedSecretDH,
             (const _cpBigNum* privateKey, const _cpGFpECPoint* publicKey, _cpBigNum* share, _cpGFpEC* ecc),
             { return sharedSecret(privateKey, publicKey, share, ecc, false); })
QEL_STAND_IN(qelsECCPSharedSecretDHC,
             (const _cpBigNum* privateKey, const _cpGFpECPoint* publicKey, _cpBigNum* share, _cpGFpEC* ecc),
             { return sharedSecret(privateKey, publicKey, share, ecc, true); })

QEL_STAND_IN(qelsECCPSignDSA,
             (const _cpBigNum* digest, const _cpBigNum* regPrivate, _cpBigNum* r, _cpBigNum* s, _cpGFpEC* ecc),
             { return sign(digest, regPrivate, r, s, ecc, 1); })
QEL_STAND_IN(qelsECCPSignNR,
             (const _cpBigNum* digest, const _cpBigNum* regPrivate, _cpBigNum* r, _cpBigNum* s, _cpGFpEC* ecc),
             { return sign(digest, regPrivate, r, s, ecc, 2); })
QEL_STAND_IN(qelsECCPVerifyDSA,
             (const _cpBigNum* digest, const _cpBigNum* r, const _cpBigNum* s, QelECCResult* result, _cpGFpEC* ecc),
             { return verify(digest, r, s, result, ecc, 1); })
QEL_STAND_IN(qelsECCPVerifyNR,
             (const _cpBigNum* digest, const _cpBigNum* r, const _cpBigNum* s, QelECCResult* result, _cpGFpEC* ecc),
             { return verify(digest, r, s, result, ecc, 2); })

// SM2 in the model: r = e + k, s = k + 3d (any digest length: its low words count), checked as
// r = e + (s - 3Q).
QEL_STAND_IN(qelsECCPSignSM2,
             (const _cpBigNum* digest, const _cpBigNum* regPrivate, const _cpBigNum* ephPrivate, _cpBigNum* r,
              _cpBigNum* s, _cpGFpEC* ecc),
             {
                 const Curve* c = curveAt(ecc);
                 if (c == nullptr || c->type == 0)
                     return qelStsContextMatchErr;
                 if (roomBits(r) < c->orderBits || roomBits(s) < c->orderBits)
                     return qelStsRangeErr;
                 const uint64_t k = to64(ephPrivate);
                 setWords(from64(to64(digest) + k), r);
                 setWords(from64(k + 3 * to64(regPrivate)), s);
                 return qelStsNoErr;
             })
QEL_STAND_IN(qelsECCPVerifySM2,
             (const _cpBigNum* digest, const _cpGFpECPoint* regPublic, const _cpBigNum* r, const _cpBigNum* s,
              QelECCResult* result, _cpGFpEC* ecc),
             {
                 const Curve* c = curveAt(ecc);
                 const Point* q = pointAt(regPublic);
                 if (c == nullptr || c->type == 0 || q == nullptr)
                     return qelStsContextMatchErr;
                 const bool valid = to64(r) == to64(digest) + to64(s) - 3 * q->multiple;
                 *result = valid ? qelECCResult_Valid : qelECCResult_InvalidSignature;
                 return qelStsNoErr;
             })

QEL_STAND_IN(qelsECCPBindGxyTblStd192r1, (_cpGFpEC * ecc), { return bind(ecc, ECCP192r1); })
QEL_STAND_IN(qelsECCPBindGxyTblStd224r1, (_cpGFpEC * ecc), { return bind(ecc, ECCP224r1); })
QEL_STAND_IN(qelsECCPBindGxyTblStd256r1, (_cpGFpEC * ecc), { return bind(ecc, ECCP256r1); })
QEL_STAND_IN(qelsECCPBindGxyTblStd384r1, (_cpGFpEC * ecc), { return bind(ecc, ECCP384r1); })
QEL_STAND_IN(qelsECCPBindGxyTblStd521r1, (_cpGFpEC * ecc), { return bind(ecc, ECCP521r1); })
QEL_STAND_IN(qelsECCPBindGxyTblStdSM2, (_cpGFpEC * ecc), { return bind(ecc, SM2); })

// The library's big numbers, generator and reduction, recorded on their way.
QEL_PROBE(qelsBigNumGetSize, (int len, int* size), (len, size), )
QEL_PROBE(qelsBigNumInit, (int len, _cpBigNum* bn), (len, bn), )
QEL_PROBE(qelsGetSize_BN, (const _cpBigNum* bn, int* room), (bn, room), )
QEL_PROBE(qelsSet_BN, (QelsBigNumSGN sgn, int len, const uint32_t* w, _cpBigNum* bn), (sgn, len, w, bn), )
QEL_PROBE(qelsRef_BN, (QelsBigNumSGN * sgn, int* bits, uint32_t** w, const _cpBigNum* bn), (sgn, bits, w, bn), )
QEL_PROBE(qelsMod_BN, (const _cpBigNum* a, const _cpBigNum* m, _cpBigNum* r), (a, m, r), )
QEL_PROBE(qelsPRNGGetSize, (int* size), (size), )
QEL_PROBE(qelsPRNGInit, (int bits, _cpPRNG* prng), (bits, prng), )
QEL_PROBE(qelsPRNGSetSeed, (const _cpBigNum* seed, _cpPRNG* prng), (seed, prng), )
