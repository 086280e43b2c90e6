/* Helpers of the tests of the older curve interface: contexts and points in test-owned memory at
 * a chosen misalignment, the curve types with their parameter sets, big numbers. */
#ifndef QEL_TEST_ECCP_FIXTURE_H
#define QEL_TEST_ECCP_FIXTURE_H

#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "curve_data/curves.h"
#include "ecc/eccp.h"
#include "support/big_numbers.h"
#include "support/seeded_prng.h"

namespace eccptest {

using bntest::BigNum;
using bntest::H;
using bntest::W;
using bntest::Words;

/* A curve type of qelsECCPSetStd, its parameter set and field size. */
struct StdType {
    QelsECType type;
    const char* curve;
    int bits;
};
inline const std::vector<StdType>& stdTypes()
{
    static const std::vector<StdType> all = {
        {ECCP112r1, "secp112r1", 112}, {ECCP112r2, "secp112r2", 112},   {ECCP128r1, "secp128r1", 128},
        {ECCP128r2, "secp128r2", 128}, {ECCP160r1, "secp160r1", 160},   {ECCP160r2, "secp160r2", 160},
        {ECCP192r1, "secp192r1", 192}, {ECCP224r1, "secp224r1", 224},   {ECCP256r1, "secp256r1", 256},
        {ECCP384r1, "secp384r1", 384}, {ECCP521r1, "secp521r1", 521},   {SM2, "tpmSM2_p256", 256},
        {TPM_BN_P256, "tpmBN_p256p", 256},
    };
    return all;
}
inline const StdType& stdType(QelsECType t)
{
    for (const StdType& s : stdTypes())
        if (s.type == t)
            return s;
    ADD_FAILURE() << "no type " << t;
    return stdTypes()[0];
}

/* Hex of a parameter array of the library (trimmed as a big number prints it). */
inline std::string paramHex(const uint32_t* v, size_t bytes)
{
    int n = (int)(bytes / 4);
    while (n > 1 && v[n - 1] == 0)
        n--;
    return H(v, n);
}

/* An ECCP context of GetSize bytes at `misalign` bytes past a 64-byte boundary, followed by
 * guard bytes. */
class Eccp {
public:
    explicit Eccp(int bits, int misalign = 0) : bits_(bits)
    {
        EXPECT_EQ(qelsECCPGetSize(bits, &size_), qelStsNoErr);
        mem_.assign((size_t)size_ + 64 + kGuard, 0xC3);
        uintptr_t base = ((uintptr_t)mem_.data() + 63) & ~(uintptr_t)63;
        p_ = (_cpGFpEC*)(base + misalign);
        EXPECT_EQ(qelsECCPInit(bits, p_), qelStsNoErr);
    }
    Eccp(QelsECType t, int misalign = 0) : Eccp(stdType(t).bits, misalign)
    {
        EXPECT_EQ(qelsECCPSetStd(t, p_), qelStsNoErr);
    }
    _cpGFpEC* ptr() { return p_; }
    _cpGFpEC* rec() { return ECP_STATE(p_); }
    int bits() const { return bits_; }
    int size() const { return size_; }
    /* The buffer's bytes, to see that a refused call changed nothing. */
    std::vector<uint8_t> bytes() const { return std::vector<uint8_t>((uint8_t*)p_, (uint8_t*)p_ + size_); }
    bool guardIntact() const
    {
        const uint8_t* g = (const uint8_t*)p_ + size_;
        for (int i = 0; i < kGuard; i++)
            if (g[i] != 0xC3)
                return false;
        return true;
    }
    int orderBits()
    {
        int b = 0;
        EXPECT_EQ(qelsECCPGetOrderBitSize(&b, p_), qelStsNoErr);
        return b;
    }
    /* The order as hex, through qelsECCPGet. */
    std::string order()
    {
        BigNum p(34), a(34), b(34), gx(34), gy(34), r(34);
        int h = 0;
        EXPECT_EQ(qelsECCPGet(p.ptr(), a.ptr(), b.ptr(), gx.ptr(), gy.ptr(), r.ptr(), &h, p_), qelStsNoErr);
        return r.hex();
    }

private:
    static constexpr int kGuard = 64;
    int bits_, size_ = 0;
    std::vector<uint8_t> mem_;
    _cpGFpEC* p_;
};

/* A point record for a field size. */
class Point {
public:
    explicit Point(int bits)
    {
        int size = 0;
        EXPECT_EQ(qelsECCPPointGetSize(bits, &size), qelStsNoErr);
        mem_.assign((size_t)size / 4 + 1, 0x5A5A5A5A);
        EXPECT_EQ(qelsECCPPointInit(bits, ptr()), qelStsNoErr);
    }
    _cpGFpECPoint* ptr() { return (_cpGFpECPoint*)mem_.data(); }
    /* Affine coordinates as hex ("x y"), through qelsECCPGetPoint. */
    std::string xy(_cpGFpEC* ec)
    {
        BigNum x(34), y(34);
        EXPECT_EQ(qelsECCPGetPoint(x.ptr(), y.ptr(), ptr(), ec), qelStsNoErr);
        return x.hex() + " " + y.hex();
    }

private:
    std::vector<uint32_t> mem_;
};

/* The base point of a context's curve. */
inline void basePoint(Eccp& c, Point& g)
{
    BigNum p(34), a(34), b(34), gx(34), gy(34), r(34);
    int h = 0;
    ASSERT_EQ(qelsECCPGet(p.ptr(), a.ptr(), b.ptr(), gx.ptr(), gy.ptr(), r.ptr(), &h, c.ptr()), qelStsNoErr);
    ASSERT_EQ(qelsECCPSetPoint(gx.ptr(), gy.ptr(), g.ptr(), c.ptr()), qelStsNoErr);
}

}  // namespace eccptest

#endif
