/* Constant time of extension-field arithmetic under valgrind's memcheck: products and squares
 * of secret elements in every kernel family (binomial degree 2, any degree, general, the pairing
 * tower's top level), and powers by a secret exponent with and without a scratch buffer, whose
 * leading word stays public (the walk follows the bit length). Results are compared with the
 * same computation on public data. */
#include <cstring>
#include <vector>
#include "field/gfpx.h"
#include "support/ct/ct_check.h"

using qelct::secret;

namespace {

typedef std::vector<uint8_t> Buf;

// The context holds pointers into mem. Returning a Ctx by value works because moving a vector
// keeps its heap block, but a copy would still point into the original. An extension also refers
// to its ground's engine, so the ground has to outlive it.
struct Ctx {
    Buf mem;
    _cpGFp* p() { return (_cpGFp*)mem.data(); }
    gsModEngine* e() { return GFP_STATE(p())->pEngine; }
};

Ctx prime(const std::vector<uint32_t>& w)
{
    Ctx c;
    const int bits = cpBitSize_BNU(w.data(), (int)w.size());
    int size = 0;
    qelsGFpGetSize(bits, &size);
    c.mem.resize((size_t)size);
    Buf bn;
    qelsBigNumGetSize((int)w.size(), &size);
    bn.resize((size_t)size);
    _cpBigNum* p = (_cpBigNum*)bn.data();
    qelsBigNumInit((int)w.size(), p);
    qelsSet_BN(qelBigNumPositive, (int)w.size(), w.data(), p);
    QEL_CT_EXPECT(qelsGFpInitArbitrary(p, bits, c.p()) == qelStsNoErr);
    return c;
}

/* An extension with the low coefficients (plain words, one ground element each) listed. */
Ctx extension(Ctx& g, int degree, const std::vector<std::vector<uint32_t>>& coeffs, const _cpGFpMethod* m)
{
    Ctx c;
    int size = 0;
    qelsGFpxGetSize(g.p(), degree, &size);
    c.mem.resize((size_t)size);
    std::vector<Buf> elems;
    std::vector<const _cpGFpElement*> list;
    qelsGFpElementGetSize(g.p(), &size);
    for (const auto& w : coeffs) {
        elems.emplace_back((size_t)size);
        qelsGFpElementInit(w.data(), (int)w.size(), (_cpGFpElement*)elems.back().data(), g.p());
        // These pointers survive the growth of elems: reallocation moves the inner vectors, and
        // their heap blocks stay where they are.
        list.push_back((const _cpGFpElement*)elems.back().data());
    }
    // A binomial record takes the first coefficient and ignores any others in the list.
    const QelStatusCode st = (m->id & GFPX_METHOD_BINOM) ? qelsGFpxInitBinomial(g.p(), degree, list[0], m, c.p())
                                                          : qelsGFpxInit(g.p(), degree, list.data(), (int)list.size(), m, c.p());
    QEL_CT_EXPECT(st == qelStsNoErr);
    return c;
}

/* A reduced element: root values below 2^(32 rLen - 2), in Montgomery form. */
std::vector<uint32_t> element(gsModEngine* e, uint32_t seed)
{
    const int n = e->modLen;
    const int r = gfpRootEngine(e)->modLen;
    std::vector<uint32_t> plain((size_t)n), out((size_t)n);
    // The top word of each root value is shifted right by 3, so it is below 2^29. The test primes
    // have the top word 0xFFFFFFFF, so each value is below the prime without a comparison or a
    // reduction.
    for (int i = 0; i < n; i++)
        plain[(size_t)i] = (seed = seed * 2654435761u + 12345u) >> ((i % r == r - 1) ? 3 : 0);
    QEL_CT_EXPECT(cpGFpxSet(out.data(), plain.data(), n, e) != nullptr);
    return out;
}

void checkProducts(gsModEngine* e)
{
    const int n = e->modLen;
    std::vector<uint32_t> a = element(e, 1), b = element(e, 2), want((size_t)n), wantSq((size_t)n);
    std::vector<uint32_t> got((size_t)n), gotSq((size_t)n);
    // The reference results come first, while the operands are still public; the same calls are
    // repeated once a and b are marked.
    e->method->mul(want.data(), a.data(), b.data(), e);
    e->method->sqr(wantSq.data(), a.data(), e);
    secret(a.data(), 4 * (size_t)n);
    secret(b.data(), 4 * (size_t)n);
    e->method->mul(got.data(), a.data(), b.data(), e);
    e->method->sqr(gotSq.data(), a.data(), e);
    // The comparison below branches on the words, which memcheck would report if they were still
    // marked secret.
    qelct::release(got.data(), 4 * (size_t)n);
    qelct::release(gotSq.data(), 4 * (size_t)n);
    QEL_CT_EXPECT(got == want);
    QEL_CT_EXPECT(gotSq == wantSq);
}

// Lowest word first, as the engine stores numbers.
const std::vector<uint32_t> kBN = {0xAED33013, 0xD3292DDB, 0x12980A82, 0x0CDC65FB,
                                   0xEE71A49F, 0x46E5F25E, 0xFFFCF0CD, 0xFFFFFFFF};

}  // namespace

QEL_CT_CASE(kernel_products)
{
    Ctx p = prime({0xFFFFFB05, 0xFFFFFFFF});
    Ctx b2 = extension(p, 2, {{5}}, qelsGFpxMethod_binom2());
    Ctx b3 = extension(p, 3, {{5}}, qelsGFpxMethod_binom3());
    Ctx bd = extension(p, 5, {{5}}, qelsGFpxMethod_binom());
    // Degree 4 with three low coefficients, 3, 7 and 11; the cubic one is not given and counts as
    // zero.
    Ctx com = extension(p, 4, {{3}, {7}, {11}}, qelsGFpxMethod_com());
    for (Ctx* c : {&b2, &b3, &bd, &com})
        checkProducts(c->e());
}

QEL_CT_CASE(tower_products)
{
    Ctx q = prime(kBN);
    Ctx q2 = extension(q, 2, {{1}}, qelsGFpxMethod_binom2_nysa2());
    std::vector<uint32_t> negXi(16);
    memcpy(negXi.data(), kBN.data(), 32);
    memcpy(negXi.data() + 8, kBN.data(), 32);
    // Subtracting from the lowest word needs no borrow here. The two halves become p - 2 and p -
    // 1, that is -2 and -1, so the cube of the q6 generator is 2 plus the q2 generator.
    negXi[0] -= 2;
    negXi[8] -= 1;
    Ctx q6 = extension(q2, 3, {negXi}, qelsGFpxMethod_binom3_nysa2());
    std::vector<uint32_t> negV(48, 0);
    // Word 16 starts the second q2 coefficient of the 48-word element. Its low half is set to p -
    // 1, so g_0 is minus the q6 generator and the square of the q12 generator is the q6 generator.
    memcpy(negV.data() + 16, kBN.data(), 32);
    negV[16] -= 1;
    Ctx q12 = extension(q6, 2, {negV}, qelsGFpxMethod_binom2_nysa2());
    checkProducts(q6.e());
    checkProducts(q12.e());
}

QEL_CT_CASE(exponentiation)
{
    Ctx p = prime({0xFFFFFB05, 0xFFFFFFFF});
    Ctx e4 = extension(p, 4, {{5}}, qelsGFpxMethod_binom());
    gsModEngine* e = e4.e();
    const int n = e->modLen;
    std::vector<uint32_t> a = element(e, 3), x = {0x89ABCDEF, 0x01234567, 0xDEADBEEF, 0x80000001};
    std::vector<uint32_t> want((size_t)n), got((size_t)n);
    int size = 0;
    // 128 is the bit length of the exponent below: four words with the top bit of the last one
    // set.
    qelsGFpScratchBufferSize(1, 128, e4.p(), &size);
    Buf scratch((size_t)size);
    for (uint8_t* s : {(uint8_t*)nullptr, scratch.data()}) {
        cpGFpxExp(want.data(), a.data(), x.data(), 4, e, s);
        // A fresh copy for each pass: x has to stay public for the next reference run.
        std::vector<uint32_t> xs = x;
        secret(xs.data(), 12); /* the leading word, which sets the bit length, stays public */
        secret(a.data(), 4 * (size_t)n);
        cpGFpxExp(got.data(), a.data(), xs.data(), 4, e, s);
        qelct::release(got.data(), 4 * (size_t)n);
        // The base is used again by the second pass, whose reference run must see it as public.
        qelct::release(a.data(), 4 * (size_t)n);
        QEL_CT_EXPECT(got == want);
    }
}
