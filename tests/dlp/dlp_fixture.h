/* Helpers of the DL tests: a context in test-owned memory, a seeded random source, big numbers
 * from hex, and the domain parameters of FIPS 186-2's example. */
#ifndef QEL_TEST_DLP_FIXTURE_H
#define QEL_TEST_DLP_FIXTURE_H

#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "support/big_numbers.h"
#include "dl/dlp_internal.h"
#include "frame/bytes.h"
#include "support/placed.h"
#include "support/seeded_prng.h"

namespace dlptest {

using bntest::BigNum;

inline int dlpSize(int bitsP, int bitsR)
{
    int size = 0;
    EXPECT_EQ(qelsDLPGetSize(bitsP, bitsR, &size), qelStsNoErr);
    return size;
}

/* A context `misalign` bytes past a 64-byte boundary, followed by guard bytes that must stay
 * (support/placed.h). */
class Dlp : public qeltest::Placed {
public:
    Dlp(int bitsP, int bitsR, int misalign = 1) : Placed(dlpSize(bitsP, bitsR), misalign, 0xC5), p_(as<_cpDLP>())
    {
        EXPECT_EQ(qelsDLPInit(bitsP, bitsR, p_), qelStsNoErr);
    }
    _cpDLP* ptr() { return p_; }
    _cpDLP* st() { return DLP_STATE(p_); }

private:
    _cpDLP* p_;
};

/* The DL tests' random-bits source: the seeded generator, with this default seed. */
class Rng : public qeltest::SeededPrng {
public:
    explicit Rng(const std::string& seed = "31415926535897932384626433832795028841") : SeededPrng(seed) {}
};

/* A callback that fails with the status it is given (through pParam). */
inline QelStatusCode failingRng(uint32_t*, int, void* pParam) { return *(QelStatusCode*)pParam; }

/* Value of a big number as hex without leading zeros ("0" for zero); checks the invariants. */
inline std::string hexOf(BigNum& bn)
{
    std::string h = bn.hex();
    size_t i = h.find_first_not_of('0');
    return i == std::string::npos ? "0" : h.substr(i);
}
inline std::string lower(std::string s)
{
    for (char& c : s)
        c = (char)tolower((unsigned char)c);
    size_t i = s.find_first_not_of('0');
    return i == std::string::npos ? "0" : s.substr(i);
}

/* An image in its own buffer, 3 bytes past an aligned address, and access to its parts. */
class Image {
public:
    explicit Image(int size) : mem_((size_t)size + 8, 0) {}
    uint8_t* ptr() { return mem_.data() + 3; }
    uint8_t* at() { return cpAlignPtr<uint8_t>(ptr(), 4); }
    _cpDLP hdr()
    {
        _cpDLP h;
        std::memcpy(&h, at(), sizeof h);
        return h;
    }
    void setHdr(const _cpDLP& h) { std::memcpy(at(), &h, sizeof h); }
    void setFlags(uint32_t f)
    {
        _cpDLP h = hdr();
        h.flags = f;
        setHdr(h);
    }
    /* A part's image, from its offset in the header. */
    uint8_t* part(const void* offset) { return at() + (uintptr_t)offset; }
    /* A big number's image: id, sign, size, room, offsets of number and buffer. */
    uint32_t bnField(const void* offset, int i) { return cpLoad32(part(offset) + 4 * i); }
    void setBnField(const void* offset, int i, uint32_t v) { cpStore32(part(offset) + 4 * i, v); }
    uint8_t* bnWords(const void* offset) { return part(offset) + bnField(offset, 4); }
    /* An engine's image: its header, then m. */
    gsModEngine engine(const void* offset)
    {
        gsModEngine e;
        std::memcpy(&e, part(offset), sizeof e);
        return e;
    }
    void setEngine(const void* offset, const gsModEngine& e) { std::memcpy(part(offset), &e, sizeof e); }
    uint8_t* modulus(const void* offset) { return part(offset) + sizeof(gsModEngine); }
    std::vector<uint8_t> mem_;
};

/* A random odd number of exactly `bits` bits from rng, as hex. */
inline std::string oddNumber(Rng& rng, int bits)
{
    bntest::Words w((size_t)cpWordsOf(bits), 0);
    EXPECT_EQ(qelsPRNGen(w.data(), bits, rng.ctx()), qelStsNoErr);
    w[0] |= 1;
    w.back() = (w.back() & cpTopWordMask(bits)) | 1u << ((bits - 1) % 32);
    return bntest::H(w);
}

/* FIPS 186-2, Appendix 5: L = 512. */
struct Fips186Example {
    const char* seed = "d5014e4b60ef2ba8b6211b4062ba3224e0427dd3";
    int counter = 105;
    const char* p = "8df2a494492276aa3d25759bb06869cbeac0d83afb8d0cf7cbb8324f0d7882e5d0762fc5b7210eafc2e9adac32ab7aac"
                    "49693dfbf83724c2ec0736ee31c80291";
    const char* q = "c773218c737ec8ee993b4f2ded30f48edace915f";
    const char* g = "626d027839ea0a13413163a55b4cb500299d5522956cefcb3bff10f399ce2c2e71cb9de5fa24babf58e5b79521925c9c"
                    "c42e9f6f464b088cc572af53e6d78802";
    const char* x = "2070b3223dba372fde1c0ffc7b2e3b498b260614";
    const char* y = "19131871d75b1612a819f29d78d1b0d7346f7aa77bb62a859bfd6c5675da9d212d3a36ef1672ef660b8c7c255cc0ec74"
                    "858fba33f44c06699630a76b030ee333";
    const char* k = "358dad571462710f50e254cf1a376b2bdeaadfbf";
    const char* digest = "a9993e364706816aba3e25717850c26c9cd0d89d"; /* SHA-1("abc") */
    const char* r = "8bac1ab66410435cb7181f95b16ab97c92b341c0";
    const char* s = "41e2345f1f56df2458f426d155b4ba2db6dcd8c8";
};

/* RFC 5114, 1024-bit group with a 160-bit subgroup. */
const char* const kP =
    "B10B8F96A080E01DDE92DE5EAE5D54EC52C99FBCFB06A3C69A6A9DCA52D23B616073E28675A23D189838EF1E2EE652C0"
    "13ECB4AEA906112324975C3CD49B83BFACCBDD7D90C4BD7098488E9C219A73724EFFD6FAE5644738FAA31A4FF55BCCC0"
    "A151AF5F0DC8B4BD45BF37DF365C1A65E68CFDA76D4DA708DF1FB2BC2E4A4371";
const char* const kQ = "F518AA8781A8DF278ABA4E7D64B7CB9D49462353";
const char* const kG =
    "A4D1CBD5C3FD34126765A442EFB99905F8104DD258AC507FD6406CFF14266D31266FEA1E5C41564B777E690F5504F213"
    "160217B4B01B886A5E91547F9E2749F4D7FBD7D3B9A92EE1909D0D2263F80A76A6A24C087A091F531DBF0A0169B6A28A"
    "D662A4D18E73AFA32D779D5918D08BC8858F4DCEF97C2A24855E6EEB22B3B2E5";

/* Sets P, R, G from hex. */
inline QelStatusCode setParams(_cpDLP* ctx, const std::string& p, const std::string& q, const std::string& g)
{
    BigNum P(80, p), R(80, q), G(80, g);
    return qelsDLPSet(P.ptr(), R.ptr(), G.ptr(), ctx);
}

/* The public key of x under the context's parameters. */
inline std::string publicKey(_cpDLP* ctx, const std::string& x)
{
    BigNum X(80, x), Y(80);
    EXPECT_EQ(qelsDLPPublicKey(X.ptr(), Y.ptr(), ctx), qelStsNoErr);
    return hexOf(Y);
}

/* Stores (k, G^k) as the per-signature pair. */
inline void storeEphemeral(_cpDLP* ctx, const std::string& k)
{
    BigNum K(40, k), Kpub(40);
    ASSERT_EQ(qelsDLPPublicKey(K.ptr(), Kpub.ptr(), ctx), qelStsNoErr);
    ASSERT_EQ(qelsDLPSetKeyPair(K.ptr(), Kpub.ptr(), ctx), qelStsNoErr);
}

}  // namespace dlptest

#endif
