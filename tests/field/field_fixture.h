/* Helpers of the field tests: prime-field contexts and elements in test-owned memory, the
 * reference file. */
#ifndef QEL_TEST_FIELD_FIXTURE_H
#define QEL_TEST_FIELD_FIXTURE_H

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "field/gfp.h"
#include "support/big_numbers.h"
#include "support/placed.h"
#include "support/vectors.h"

namespace fieldtest {

using bntest::H;
using bntest::W;
using bntest::Words;

/* Big-endian hex to exactly n words (the value must fit). */
inline Words fit(const std::string& hex, int n)
{
    Words w = W(hex);
    while ((int)w.size() > n) {
        EXPECT_EQ(w.back(), 0u) << hex << " does not fit " << n << " words";
        w.pop_back();
    }
    w.resize(n, 0);
    return w;
}

inline int bitsOf(const Words& w) { return cpBitSize_BNU(w.data(), (int)w.size()); }

/* A prime-field context in its own memory, placed `misalign` bytes past a 64-byte boundary,
 * made from the prime's words by qelsGFpInitArbitrary or by a method record. */
class Field {
public:
    explicit Field(const Words& p, const _cpGFpMethod* method = nullptr, int misalign = 1)
    {
        const int bits = bitsOf(p);
        int size = 0;
        EXPECT_EQ(qelsGFpGetSize(bits, &size), qelStsNoErr);
        mem_.reset(new qeltest::Placed(size, misalign));
        bntest::BigNum prime((int)p.size() + 1);
        EXPECT_EQ(qelsSet_BN(qelBigNumPositive, (int)p.size(), p.data(), prime.ptr()), qelStsNoErr);
        status_ = method ? qelsGFpInit(prime.ptr(), bits, method, ctx()) : qelsGFpInitArbitrary(prime.ptr(), bits, ctx());
    }
    explicit Field(const std::string& hex, const _cpGFpMethod* method = nullptr) : Field(W(hex), method) {}

    QelStatusCode status() const { return status_; }
    _cpGFp* ctx() { return mem_->as<_cpGFp>(); }
    gsModEngine* engine() { return GFP_STATE(ctx())->pEngine; }
    int n() { return engine()->modLen; }
    int poolUsed() { return engine()->poolUsed; }
    bool guardIntact() const { return mem_->guardIntact(); }

private:
    std::unique_ptr<qeltest::Placed> mem_;
    QelStatusCode status_;
};

/* An element of a field, laid out by qelsGFpElementInit; set and read as plain hex. */
class Elem {
public:
    explicit Elem(Field& f, const std::string& hex = "0") : f_(&f)
    {
        int size = 0;
        EXPECT_EQ(qelsGFpElementGetSize(f.ctx(), &size), qelStsNoErr);
        mem_.assign((size_t)size + 16, 0xC3);
        EXPECT_EQ(qelsGFpElementInit(nullptr, 0, ptr(), f.ctx()), qelStsNoErr);
        set(hex);
    }
    _cpGFpElement* ptr() { return (_cpGFpElement*)mem_.data(); }
    operator _cpGFpElement*() { return ptr(); }
    uint32_t* words() { return ptr()->pData; }

    void set(const std::string& hex)
    {
        const Words w = fit(hex, f_->n());
        ASSERT_EQ(qelsGFpSetElement(w.data(), (int)w.size(), ptr(), f_->ctx()), qelStsNoErr) << hex;
    }
    /* The plain value, f.n() words of hex. */
    std::string hex()
    {
        Words w(f_->n());
        EXPECT_EQ(qelsGFpGetElement(ptr(), w.data(), (int)w.size(), f_->ctx()), qelStsNoErr);
        return H(w);
    }
    /* The stored (Montgomery) words. */
    std::string raw() { return H(words(), f_->n()); }
    /* Bytes behind the value are the fill. */
    bool tailIntact() const
    {
        for (size_t i = mem_.size() - 16; i < mem_.size(); i++)
            if (mem_[i] != 0xC3)
                return false;
        return true;
    }

private:
    Field* f_;
    std::vector<uint8_t> mem_;
};

/* A big number holding a hex value (room: the value's words plus one). */
inline std::unique_ptr<bntest::BigNum> bigNum(const std::string& hex, int room = 0)
{
    const int words = (int)W(hex[0] == '-' ? hex.substr(1) : hex).size();
    return std::unique_ptr<bntest::BigNum>(new bntest::BigNum(room ? room : words + 1, hex));
}

/* Hex normalised to n words, for comparisons with Elem::hex. */
inline std::string N(const std::string& hex, int n) { return H(fit(hex, n)); }

}  // namespace fieldtest

#endif
