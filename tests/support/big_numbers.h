/* Big numbers in tests: hex <-> words, a big-number state in test-owned memory (also a read-only
 * one), and a word array with guards. */
#ifndef QEL_TEST_SUPPORT_BIG_NUMBERS_H
#define QEL_TEST_SUPPORT_BIG_NUMBERS_H

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "bignum/bn_state.h"

namespace bntest {

using Words = std::vector<uint32_t>;

/* Big-endian hex (8 digits a word; a shorter top word is padded) to little-endian words. */
inline Words W(std::string hex)
{
    if (hex.size() % 8)
        hex.insert(0, 8 - hex.size() % 8, '0');
    Words w(hex.size() / 8);
    for (size_t i = 0; i < w.size(); i++)
        w[i] = (uint32_t)std::stoul(hex.substr(hex.size() - 8 * (i + 1), 8), nullptr, 16);
    return w;
}

/* Little-endian words to big-endian hex, 8 digits a word. */
inline std::string H(const uint32_t* w, int n)
{
    std::string s;
    char buf[9];
    for (int i = n - 1; i >= 0; i--) {
        snprintf(buf, sizeof buf, "%08x", w[i]);
        s += buf;
    }
    return s;
}
inline std::string H(const Words& w) { return H(w.data(), (int)w.size()); }

/* Sets a state to a signed hex value ("-" for negative) through qelsSet_BN; its status. */
inline QelStatusCode setHex(_cpBigNum* p, const std::string& value)
{
    bool neg = !value.empty() && value[0] == '-';
    Words w = W(neg ? value.substr(1) : value);
    if (w.empty())
        w.push_back(0);
    return qelsSet_BN(neg ? qelBigNumNegative : qelBigNumPositive, (int)w.size(), w.data(), p);
}

/* A state in its own memory, placed `misalign` bytes past an 8-byte boundary. */
class BigNum {
public:
    explicit BigNum(int room, int misalign = 0)
    {
        int bytes = 0;
        EXPECT_EQ(qelsBigNumGetSize(room, &bytes), qelStsNoErr);
        mem_.assign(bytes + 16, 0xEE);
        uintptr_t base = ((uintptr_t)mem_.data() + 7) & ~(uintptr_t)7;
        p_ = (_cpBigNum*)(base + misalign);
        EXPECT_EQ(qelsBigNumInit(room, p_), qelStsNoErr);
    }
    BigNum(int room, const std::string& value) : BigNum(room) { set(value); }

    _cpBigNum* ptr() { return p_; }
    _cpBigNum* st() { return BN_STATE(p_); }

    /* Signed hex ("-" for negative). */
    void set(const std::string& value) { ASSERT_EQ(setHex(p_, value), qelStsNoErr); }
    /* The size widened to `words` over zero words above the value: a state that no export
     * writes (they trim their results) but a caller's own code may. */
    void widen(int words)
    {
        ASSERT_LE(words, st()->room);
        for (int i = st()->size; i < words; i++)
            st()->number[i] = 0;
        st()->size = words;
    }
    /* The size field overwritten with one outside 1 .. room (badSizes): a state that is no big
     * number, which no export makes but a caller's own code may; the words stay as they were. */
    void missize(int size)
    {
        ASSERT_TRUE(size < 1 || size > st()->room);
        st()->size = size;
    }
    /* The value as signed hex, 8 digits a word; checks the invariants of a written value. */
    std::string hex()
    {
        const _cpBigNum* s = st();
        EXPECT_GE(s->size, 1);
        EXPECT_LE(s->size, s->room);
        EXPECT_TRUE(s->size == 1 || s->number[s->size - 1] != 0) << "size not normalised";
        bool zero = s->size == 1 && s->number[0] == 0;
        EXPECT_TRUE(!zero || s->sign == qelBigNumPositive) << "zero must be positive";
        return (s->sign == qelBigNumNegative ? "-" : "") + H(s->number, s->size);
    }

private:
    std::vector<uint8_t> mem_;
    _cpBigNum* p_;
};

/* Size fields that no big number of capacity `room` has: 0, -1, INT_MIN and room + 1, in that
 * order. Every export refuses a state that holds one as no big number (qelStsContextMatchErr),
 * before it reads or writes a word through it. */
inline std::vector<int> badSizes(int room) { return {0, -1, INT_MIN, room + 1}; }

/* States of `value` and capacity `room`, one for each of badSizes(room). */
inline std::vector<std::unique_ptr<BigNum>> missizedNumbers(int room, const std::string& value)
{
    std::vector<std::unique_ptr<BigNum>> all;
    for (int size : badSizes(room)) {
        all.emplace_back(new BigNum(room, value));
        all.back()->missize(size);
    }
    return all;
}

/* A state holding a value on pages of its own that are then made read-only: any write to it,
 * its number or its buffer faults. The bytes are kept to show they stay as they were. */
class ReadOnlyBigNum {
public:
    ReadOnlyBigNum(int room, const std::string& value)
    {
        int bytes = 0;
        EXPECT_EQ(qelsBigNumGetSize(room, &bytes), qelStsNoErr);
        long page = sysconf(_SC_PAGESIZE);
        len_ = ((size_t)bytes + page - 1) / page * page;
        mem_ = mmap(nullptr, len_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        EXPECT_NE(mem_, MAP_FAILED);
        p_ = (_cpBigNum*)mem_;
        EXPECT_EQ(qelsBigNumInit(room, p_), qelStsNoErr);
        EXPECT_EQ(setHex(p_, value), qelStsNoErr);
        copy_.assign((uint8_t*)mem_, (uint8_t*)mem_ + len_);
        EXPECT_EQ(mprotect(mem_, len_, PROT_READ), 0);
    }
    ~ReadOnlyBigNum() { munmap(mem_, len_); }
    ReadOnlyBigNum(const ReadOnlyBigNum&) = delete;
    ReadOnlyBigNum& operator=(const ReadOnlyBigNum&) = delete;

    const _cpBigNum* ptr() const { return p_; }
    bool unchanged() const { return memcmp(mem_, copy_.data(), len_) == 0; }

private:
    void* mem_;
    size_t len_;
    _cpBigNum* p_;
    std::vector<uint8_t> copy_;
};

/* An array with guard words on both sides, to see writes outside [0, n). */
class Guarded {
public:
    explicit Guarded(int n, uint32_t fill = 0xA5A5A5A5u) : v_(n + 2 * G, kGuard)
    {
        for (int i = 0; i < n; i++)
            v_[G + i] = fill;
        n_ = n;
    }
    Guarded(const Words& w) : Guarded((int)w.size())
    {
        for (size_t i = 0; i < w.size(); i++)
            v_[G + i] = w[i];
    }
    uint32_t* data() { return v_.data() + G; }
    uint32_t& operator[](int i) { return v_[G + i]; }
    std::string hex() { return H(data(), n_); }
    bool guardsIntact() const
    {
        for (int i = 0; i < G; i++)
            if (v_[i] != kGuard || v_[G + n_ + i] != kGuard)
                return false;
        return true;
    }

private:
    static constexpr int G = 4;
    static constexpr uint32_t kGuard = 0x5EC0DE5Eu;
    std::vector<uint32_t> v_;
    int n_;
};

}  // namespace bntest

#endif
