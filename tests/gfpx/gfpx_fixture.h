/* Helpers of the extension-field tests: field contexts of any kind (prime, binomial, general,
 * towers) in test-owned memory, elements written as their root coefficients, and the table of
 * fields and cases that gen_vectors.py computes. */
#ifndef QEL_TEST_GFPX_FIXTURE_H
#define QEL_TEST_GFPX_FIXTURE_H

#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include "field/gfpx.h"
#include "support/big_numbers.h"
#include "support/placed.h"

namespace gfpxtest {

using bntest::H;
using bntest::W;
using bntest::Words;

struct FieldSpec {
    const char* name;
    const char* prime;  /* hex; empty for an extension */
    int parent;         /* index of the ground, -1 for a prime field */
    int degree;
    const char* method; /* the record the field is built with */
    const char* modulus;/* g_0 | g_1 | ...: each a ground element as root coefficients */
};
struct CaseSpec {
    int field;
    const char* op;
    const char* a;
    const char* b;
    const char* r;
};

const std::vector<FieldSpec>& fieldSpecs();
const std::vector<CaseSpec>& caseSpecs();

inline const _cpGFpMethod* methodNamed(const std::string& name)
{
    if (name == "binom2") return qelsGFpxMethod_binom2();
    if (name == "binom3") return qelsGFpxMethod_binom3();
    if (name == "binom") return qelsGFpxMethod_binom();
    if (name == "binom2_nysa2") return qelsGFpxMethod_binom2_nysa2();
    if (name == "binom3_nysa2") return qelsGFpxMethod_binom3_nysa2();
    if (name == "com") return qelsGFpxMethod_com();
    ADD_FAILURE() << "no method record " << name;
    return nullptr;
}

/* A field context in its own memory, 1 byte past a 64-byte boundary. */
class Field {
public:
    /* A prime field of the prime's words. */
    explicit Field(const Words& p)
    {
        const int bits = cpBitSize_BNU(p.data(), (int)p.size());
        int size = 0;
        EXPECT_EQ(qelsGFpGetSize(bits, &size), qelStsNoErr);
        mem_.reset(new qeltest::Placed(size, 1));
        bntest::BigNum prime((int)p.size() + 1);
        EXPECT_EQ(qelsSet_BN(qelBigNumPositive, (int)p.size(), p.data(), prime.ptr()), qelStsNoErr);
        EXPECT_EQ(qelsGFpInitArbitrary(prime.ptr(), bits, ctx()), qelStsNoErr);
    }
    /* An extension of the given degree over ground, modulus x^d + ... + g_0 with the listed low
     * coefficients (plain words of ground elements); binomial records take g_0 alone. */
    Field(Field& ground, int degree, const std::vector<Words>& g, const _cpGFpMethod* method)
        : ground_(&ground)
    {
        int size = 0;
        EXPECT_EQ(qelsGFpxGetSize(ground.ctx(), degree, &size), qelStsNoErr);
        mem_.reset(new qeltest::Placed(size, 1));
        std::vector<std::vector<uint8_t>> elems;
        std::vector<const _cpGFpElement*> list;
        for (const Words& w : g) {
            elems.push_back(ground.element(w));
            list.push_back((const _cpGFpElement*)elems.back().data());
        }
        if (method->id & GFPX_METHOD_BINOM)
            status_ = qelsGFpxInitBinomial(ground.ctx(), degree, list[0], method, ctx());
        else
            status_ = qelsGFpxInit(ground.ctx(), degree, list.data(), (int)list.size(), method, ctx());
    }
    QelStatusCode status() const { return status_; }
    _cpGFp* ctx() { return mem_->as<_cpGFp>(); }
    gsModEngine* engine() { return GFP_STATE(ctx())->pEngine; }
    int n() { return engine()->modLen; }
    int rootLen() { return gfpRootEngine(engine())->modLen; }
    Field* ground() { return ground_; }
    bool guardIntact() const { return mem_->guardIntact(); }
    /* poolUsed of every engine from this one down. */
    std::vector<int> pools()
    {
        std::vector<int> used;
        for (gsModEngine* e = engine(); e; e = e->pParent)
            used.push_back(e->poolUsed);
        return used;
    }
    bool poolsAtRest()
    {
        for (int u : pools())
            if (u)
                return false;
        return true;
    }
    /* An element record (bytes) set from plain words. */
    std::vector<uint8_t> element(const Words& w)
    {
        int size = 0;
        EXPECT_EQ(qelsGFpElementGetSize(ctx(), &size), qelStsNoErr);
        std::vector<uint8_t> mem((size_t)size, 0xC3);
        EXPECT_EQ(qelsGFpElementInit(w.data(), (int)w.size(), (_cpGFpElement*)mem.data(), ctx()), qelStsNoErr);
        return mem;
    }
    /* Root coefficients ("c0 c1 ...", hex each) as plain words, rootLen() words a coefficient. */
    Words words(const std::string& coeffs)
    {
        Words out;
        std::istringstream in(coeffs);
        std::string c;
        while (in >> c) {
            Words w = W(std::string((8 - c.size() % 8) % 8, '0') + c);
            w.resize(rootLen(), 0);
            out.insert(out.end(), w.begin(), w.end());
        }
        out.resize(n(), 0);
        return out;
    }

private:
    std::unique_ptr<qeltest::Placed> mem_;
    Field* ground_ = nullptr;
    QelStatusCode status_ = qelStsNoErr;
};

/* An element of a field: set and read as root coefficients. */
class Elem {
public:
    explicit Elem(Field& f, const std::string& coeffs = "") : f_(&f), mem_(f.element(f.words(coeffs))) {}
    _cpGFpElement* ptr() { return (_cpGFpElement*)mem_.data(); }
    operator _cpGFpElement*() { return ptr(); }
    uint32_t* data() { return ptr()->pData; }
    void set(const std::string& coeffs)
    {
        const Words w = f_->words(coeffs);
        ASSERT_EQ(qelsGFpSetElement(w.data(), (int)w.size(), ptr(), f_->ctx()), qelStsNoErr) << coeffs;
    }
    /* The plain words, as one hex string (top word first). */
    std::string hex()
    {
        Words w(f_->n());
        EXPECT_EQ(qelsGFpGetElement(ptr(), w.data(), (int)w.size(), f_->ctx()), qelStsNoErr);
        return H(w);
    }
    std::string raw() { return H(data(), f_->n()); }

private:
    Field* f_;
    std::vector<uint8_t> mem_;
};

/* The same coefficients as Elem::hex writes them. */
inline std::string hexOf(Field& f, const std::string& coeffs) { return H(f.words(coeffs)); }

/* The table's fields built on demand: a field with the record it was listed with, or with
 * another record of the same modulus. Grounds are built once and shared. */
class Fields {
public:
    Field& at(int index, const std::string& method = "")
    {
        const FieldSpec& s = fieldSpecs()[(size_t)index];
        const std::string m = method.empty() ? s.method : method;
        const std::string key = std::to_string(index) + "/" + m;
        for (auto& kv : built_)
            if (kv.first == key)
                return *kv.second;
        Field* f;
        if (s.parent < 0) {
            f = new Field(W(std::string((8 - strlen(s.prime) % 8) % 8, '0') + s.prime));
        } else {
            Field& g = at(s.parent);
            std::vector<Words> gs;
            std::string rest = s.modulus;
            for (size_t bar; !rest.empty(); rest = bar == std::string::npos ? "" : rest.substr(bar + 1)) {
                bar = rest.find('|');
                gs.push_back(g.words(rest.substr(0, bar)));
            }
            f = new Field(g, s.degree, gs, methodNamed(m));
            EXPECT_EQ(f->status(), qelStsNoErr) << s.name << " with " << m;
        }
        built_.emplace_back(key, std::unique_ptr<Field>(f));
        return *f;
    }

private:
    std::vector<std::pair<std::string, std::unique_ptr<Field>>> built_;
};

}  // namespace gfpxtest

#endif
