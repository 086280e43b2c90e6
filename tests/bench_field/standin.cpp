#include "standin.h"

#include <cstring>
#include <initializer_list>

namespace standin {

// The model hands this out unchanged whatever exponent count and bit size the query names, so a
// test can choose the size by setting it before the call.
int scratchSize = 64;
std::vector<FieldInit> fieldInits;
std::vector<ScratchQuery> scratchQueries;
// Calls overwrite these, while the two vectors above grow. The namespace keeps exp, sqrt and
// random apart from the C library functions of the same names, so uses outside it must be
// qualified.
probe::Operands exp, multiExp, sqrt, sqr, inv, random;

// Registered by the initialiser of a static, so no test has to ask for it. A recorder added above
// must be cleared here too, or its contents carry over a reset.
static const bool s_resets = probe::onReset([] {
    scratchSize = 64;
    fieldInits.clear();
    scratchQueries.clear();
    exp = multiExp = sqrt = sqr = inv = random = probe::Operands{};
});

// ---- the model ----

namespace {

// The two ids differ and are the first member of both structs, so a model field passed as an
// element, or the reverse, ends in qelStsContextMatchErr before its other members are used.
const uint32_t kFieldId = 0x4D464C44;    // a field of the model
const uint32_t kElementId = 0x4D454C4D;  // an element of the model

// Lives entirely in the caller's buffer and owns nothing, so there is nothing to release.
struct ModelField {
    uint32_t id;
    // The size of the prime at the bottom; an extension copies it from its ground field.
    int bits;
    // Counts all coefficients together: over a 256-bit prime field an element has 8 words, and in
    // a degree 2 extension of it 2 * 8 = 16.
    int words;  // of an element
    // Relative to the prime field, so it multiplies up a tower: degree 3 over degree 2 gives 6.
    int degree;
};

// 12 bytes, then the value's words (the size the library reports for an element).
struct ModelElement {
    uint32_t id;
    int32_t words;
    uint32_t unused;
    // The words start right behind the header, so the buffer must have the size
    // qelsGFpElementGetSize reports: 12 + 4 * 8 = 44 bytes for 8 words.
    uint32_t* value() { return reinterpret_cast<uint32_t*>(this + 1); }
};

// A plain cast with no check; a caller that may hold a null pointer or another record has to test
// for that itself, as checkElements does.
const ModelField* field(const _cpGFp* gf)
{
    return reinterpret_cast<const ModelField*>(gf);
}

const ModelElement* element(const _cpGFpElement* e)
{
    return reinterpret_cast<const ModelElement*>(e);
}

// The library's checks of a field and its elements: pointers, ids, lengths.
QelStatusCode checkElements(const _cpGFp* gf, std::initializer_list<const _cpGFpElement*> elements)
{
    // All pointers are tested before any record is read. This also fixes which error wins: a null
    // element is reported even when the field's id is wrong too.
    if (gf == nullptr)
        return qelStsNullPtrErr;
    for (const _cpGFpElement* e : elements)
        if (e == nullptr)
            return qelStsNullPtrErr;
    if (field(gf)->id != kFieldId)
        return qelStsContextMatchErr;
    for (const _cpGFpElement* e : elements) {
        if (element(e)->id != kElementId)
            return qelStsContextMatchErr;
        // The length is the one tie between an element and a field, so an element made for another
        // field with the same word count passes.
        if (element(e)->words != field(gf)->words)
            return qelStsOutOfRangeErr;
    }
    return qelStsNoErr;
}

// The caller passes words and degree already multiplied out; nothing is checked here, so the
// argument checks have to come first.
void layOut(_cpGFp* gf, int bits, int words, int degree)
{
    *reinterpret_cast<ModelField*>(gf) = ModelField{kFieldId, bits, words, degree};
}

// The model's method records: one byte each, told apart by address.
const char* const kMethodNames[] = {"p192r1",       "p224r1",       "p256r1", "p384r1", "p521r1",
                                    "p256sm2",      "p256bn",       "p256",   "pArb",   "binom2",
                                    "binom3",       "binom",        "binom2_nysa2", "binom3_nysa2", "com"};
const int kMethods = sizeof kMethodNames / sizeof kMethodNames[0];
// Has as many entries as kMethodNames, and entry i here belongs to name i there; modelMethod and
// methodName both rely on that.
const char kMethodRecords[kMethods] = {};

const _cpGFpMethod* modelMethod(const char* name)
{
    for (int i = 0; i < kMethods; ++i)
        if (std::strcmp(kMethodNames[i], name) == 0)
            return reinterpret_cast<const _cpGFpMethod*>(&kMethodRecords[i]);
    return nullptr;
}

// The words of an element of the model; none for another record.
std::vector<uint32_t> valueOf(const _cpGFpElement* e)
{
    // The id is tested before words is used as a length, so a foreign record gives an empty vector
    // and not a copy of arbitrary size.
    if (e == nullptr || element(e)->id != kElementId)
        return {};
    // The cast is needed because value() is not a const member; the words are only copied.
    ModelElement* m = const_cast<ModelElement*>(element(e));
    return std::vector<uint32_t>(m->value(), m->value() + m->words);
}

std::vector<uint32_t> wordsOf(const _cpBigNum* bn)
{
    typedef QelStatusCode (*Ref)(QelsBigNumSGN*, int*, uint32_t**, const _cpBigNum*);
    // Going straight to the next definition of qelsRef_BN bypasses the recording one further down,
    // so looking at a number does not add to the calls under test. The static keeps the lookup to
    // the first use.
    static const Ref ref = probe::next<Ref>("qelsRef_BN");
    int bits = 0;
    uint32_t* w = nullptr;
    // The sign is not asked for, hence the null first argument.
    if (bn == nullptr || ref(nullptr, &bits, &w, bn) != qelStsNoErr)
        return {};
    // Bits are rounded up to whole words: 256 bits give 8 words, 257 give 9. The copy stays valid
    // after the number itself is gone.
    return std::vector<uint32_t>(w, w + (bits + 31) / 32);
}

}  // namespace

// Tries each name twice, first against the model's address and then against what the library's
// getter of that name returns, so the same expectation holds with and without probe::toLibrary.
std::string methodName(const _cpGFpMethod* method)
{
    if (method == nullptr)
        return "null";
    for (int i = 0; i < kMethods; ++i) {
        if (method == reinterpret_cast<const _cpGFpMethod*>(&kMethodRecords[i]))
            return kMethodNames[i];
        typedef const _cpGFpMethod* (*Getter)();
        // Entries 0 to 8 of the table, p192r1 to pArb, take the prime-field prefix and the rest,
        // from binom2 on, the extension prefix. Adding a prime-field name means raising the 9.
        const std::string getter = std::string(i < 9 ? "qelsGFpMethod_" : "qelsGFpxMethod_") + kMethodNames[i];
        const Getter library = probe::next<Getter>(getter.c_str());
        // A getter that cannot be found is skipped, so the search goes on to the remaining names.
        if (library != nullptr && library() == method)
            return kMethodNames[i];
    }
    return "?";
}

// Unlike modelValue this makes no check: e must point to an initialised element of the model.
int modelWords(const _cpGFpElement* e)
{
    return element(e)->words;
}

std::vector<uint32_t> numberWords(const _cpBigNum* bn)
{
    return wordsOf(bn);
}

std::vector<uint32_t> modelValue(const _cpGFpElement* e)
{
    return valueOf(e);
}

// A null pointer gives -1 too. That cannot be mistaken for a field, because the smallest accepted
// size, 2 bits, already makes 1 word.
int modelFieldWords(const _cpGFp* gf)
{
    return gf != nullptr && field(gf)->id == kFieldId ? field(gf)->words : -1;
}

}  // namespace standin

using probe::Operands;

// Big numbers and the generator: the library's, recorded on their way.
QEL_PROBE(qelsBigNumGetSize, (int len, int* size), (len, size), )
QEL_PROBE(qelsBigNumInit, (int len, _cpBigNum* bn), (len, bn), )
QEL_PROBE(qelsGetSize_BN, (const _cpBigNum* bn, int* room), (bn, room), )
QEL_PROBE(qelsSet_BN, (QelsBigNumSGN sgn, int len, const uint32_t* words, _cpBigNum* bn), (sgn, len, words, bn), )
QEL_PROBE(qelsRef_BN, (QelsBigNumSGN * sgn, int* bits, uint32_t** words, const _cpBigNum* bn), (sgn, bits, words, bn), )
QEL_PROBE(qelsAdd_BN, (const _cpBigNum* a, const _cpBigNum* b, _cpBigNum* r), (a, b, r), )
QEL_PROBE(qelsSub_BN, (const _cpBigNum* a, const _cpBigNum* b, _cpBigNum* r), (a, b, r), )
QEL_PROBE(qelsPRNGGetSize, (int* size), (size), )
QEL_PROBE(qelsPRNGInit, (int bits, _cpPRNG* prng), (bits, prng), )

// The method records: the model's, or the library's with probe::toLibrary set.
#define METHOD(NAME, MODEL_NAME) QEL_GETTER_STAND_IN(const _cpGFpMethod*, NAME, standin::modelMethod(MODEL_NAME))

METHOD(qelsGFpMethod_p192r1, "p192r1")
METHOD(qelsGFpMethod_p224r1, "p224r1")
METHOD(qelsGFpMethod_p256r1, "p256r1")
METHOD(qelsGFpMethod_p384r1, "p384r1")
METHOD(qelsGFpMethod_p521r1, "p521r1")
METHOD(qelsGFpMethod_p256sm2, "p256sm2")
METHOD(qelsGFpMethod_p256, "p256")
METHOD(qelsGFpMethod_pArb, "pArb")
METHOD(qelsGFpxMethod_binom2_nysa2, "binom2_nysa2")
METHOD(qelsGFpxMethod_binom3_nysa2, "binom3_nysa2")

// The field exports: the model, or the library with probe::toLibrary set.
using standin::checkElements;

// The macro's arguments are the name, the parameters, the same names for passing on, a note that
// records the call, with () for none, and the model's answer. Here bits only has to lie in 2 to
// 1024; the size is the same for all of them because a field record holds no value words.
QEL_PROBE_OR_STAND_IN(qelsGFpGetSize, (int bits, int* size), (bits, size), (), {
    if (size == nullptr)
        return qelStsNullPtrErr;
    if (bits < 2 || bits > 1024)
        return qelStsSizeErr;
    *size = (int)sizeof(standin::ModelField);
    return qelStsNoErr;
})

QEL_PROBE_OR_STAND_IN(
    qelsGFpInit, (const _cpBigNum* prime, int bits, const _cpGFpMethod* method, _cpGFp* gf), (prime, bits, method, gf),
    (standin::fieldInits.push_back(standin::FieldInit{bits, 1, standin::wordsOf(prime), standin::methodName(method)})),
    {
        if (bits < 2 || bits > 1024)
            return qelStsSizeErr;
        if ((prime == nullptr && method == nullptr) || gf == nullptr)
            return qelStsNullPtrErr;
        standin::layOut(gf, bits, (bits + 31) / 32, 1);
        return qelStsNoErr;
    })

QEL_PROBE_OR_STAND_IN(qelsGFpxGetSize, (const _cpGFp* ground, int degree, int* size), (ground, degree, size), (), {
    if (ground == nullptr || size == nullptr)
        return qelStsNullPtrErr;
    if (degree < 2 || degree > 8)
        return qelStsBadArgErr;
    if (standin::field(ground)->id != standin::kFieldId)
        return qelStsContextMatchErr;
    *size = (int)sizeof(standin::ModelField);
    return qelStsNoErr;
})

QEL_PROBE_OR_STAND_IN(
    qelsGFpxInitBinomial,
    (const _cpGFp* ground, int degree, const _cpGFpElement* g, const _cpGFpMethod* method, _cpGFp* gfx),
    (ground, degree, g, method, gfx),
    (standin::fieldInits.push_back(standin::FieldInit{0, degree, standin::valueOf(g), standin::methodName(method)})),
    {
        if (method == nullptr || gfx == nullptr)
            return qelStsNullPtrErr;
        const QelStatusCode status = checkElements(ground, {g});
        if (status != qelStsNoErr)
            return status;
        if (degree < 2 || degree > 8)
            return qelStsBadArgErr;
        const standin::ModelField* below = standin::field(ground);
        standin::layOut(gfx, below->bits, degree * below->words, degree * below->degree);
        return qelStsNoErr;
    })

QEL_PROBE_OR_STAND_IN(qelsGFpElementGetSize, (const _cpGFp* gf, int* size), (gf, size), (), {
    if (gf == nullptr || size == nullptr)
        return qelStsNullPtrErr;
    if (standin::field(gf)->id != standin::kFieldId)
        return qelStsContextMatchErr;
    *size = 12 + 4 * standin::field(gf)->words;
    return qelStsNoErr;
})

QEL_PROBE_OR_STAND_IN(
    qelsGFpElementInit, (const uint32_t* words, int len, _cpGFpElement* e, _cpGFp* gf), (words, len, e, gf), (), {
        if (e == nullptr || gf == nullptr)
            return qelStsNullPtrErr;
        if (standin::field(gf)->id != standin::kFieldId)
            return qelStsContextMatchErr;
        const int n = standin::field(gf)->words;
        if (len < 0 || len > n)
            return qelStsSizeErr;
        if (words == nullptr && len > 0)
            return qelStsNullPtrErr;
        standin::ModelElement* m = reinterpret_cast<standin::ModelElement*>(e);
        *m = standin::ModelElement{standin::kElementId, n, 0};
        for (int i = 0; i < n; ++i)
            m->value()[i] = i < len ? words[i] : 0;
        return qelStsNoErr;
    })

QEL_PROBE_OR_STAND_IN(
    qelsGFpSetElementRandom, (_cpGFpElement* e, _cpGFp* gf, QelRandomBitsFunc rnd, void* param), (e, gf, rnd, param),
    (standin::random = Operands{{e, gf, (const void*)rnd, param}}), {
        if (rnd == nullptr)
            return qelStsNullPtrErr;
        return checkElements(gf, {e});
    })

// The unary and binary operations: the checks only.
#define FIELD_UNARY(NAME, NOTE)                                                                          \
    QEL_PROBE_OR_STAND_IN(NAME, (const _cpGFpElement* a, _cpGFpElement* r, _cpGFp* gf), (a, r, gf), NOTE, \
                          { return checkElements(gf, {a, r}); })
#define FIELD_BINARY(NAME)                                                                              \
    QEL_PROBE_OR_STAND_IN(NAME, (const _cpGFpElement* a, const _cpGFpElement* b, _cpGFpElement* r, _cpGFp* gf), \
                          (a, b, r, gf), (), { return checkElements(gf, {a, b, r}); })

FIELD_UNARY(qelsGFpNeg, ())
FIELD_UNARY(qelsGFpSqr, (standin::sqr = Operands{{a, r, gf}}))
FIELD_UNARY(qelsGFpInv, (standin::inv = Operands{{a, r, gf}}))
FIELD_UNARY(qelsGFpSqrt, (standin::sqrt = Operands{{a, r, gf}}))
FIELD_BINARY(qelsGFpAdd)
FIELD_BINARY(qelsGFpSub)
FIELD_BINARY(qelsGFpMul)

QEL_PROBE_OR_STAND_IN(
    qelsGFpExp, (const _cpGFpElement* a, const _cpBigNum* e, _cpGFpElement* r, _cpGFp* gf, uint8_t* scratch),
    (a, e, r, gf, scratch), (standin::exp = Operands{{a, e, r, gf, scratch}}), {
        if (e == nullptr)
            return qelStsNullPtrErr;
        return checkElements(gf, {a, r});
    })

QEL_PROBE_OR_STAND_IN(
    qelsGFpMultiExp,
    (const _cpGFpElement* const a[], const _cpBigNum* const e[], int n, _cpGFpElement* r, _cpGFp* gf,
     uint8_t* scratch),
    (a, e, n, r, gf, scratch), (standin::multiExp = Operands{{a, e, (const void*)(intptr_t)n, r, gf, scratch}}), {
        if (a == nullptr || e == nullptr)
            return qelStsNullPtrErr;
        if (n < 1 || n > 6)
            return qelStsBadArgErr;
        for (int i = 0; i < n; ++i) {
            // Pairs are checked in index order, so the lowest bad index decides the status: a null
            // a[0] is reported before a null e[1] is looked at. As n is at least 1, gf and r are
            // always checked as well.
            if (e[i] == nullptr)
                return qelStsNullPtrErr;
            const QelStatusCode status = checkElements(gf, {a[i], r});
            if (status != qelStsNoErr)
                return status;
        }
        return qelStsNoErr;
    })

QEL_PROBE_OR_STAND_IN(
    qelsGFpScratchBufferSize, (int n, int bits, const _cpGFp* gf, int* size), (n, bits, gf, size),
    (standin::scratchQueries.push_back(standin::ScratchQuery{n, bits})), {
        if (gf == nullptr || size == nullptr)
            return qelStsNullPtrErr;
        if (standin::field(gf)->id != standin::kFieldId)
            return qelStsContextMatchErr;
        if (n < 1 || n > 6 || bits < 1)
            return qelStsBadArgErr;
        *size = standin::scratchSize;
        return qelStsNoErr;
    })
