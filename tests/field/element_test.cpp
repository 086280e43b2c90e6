/* Element conversions at their edges: words, big numbers, octet strings (the 521-bit field's
 * 66-byte share), random and hashed values, and nothing written when a conversion is refused. */
#include "field_fixture.h"
#include "field/curve_primes.h"

using namespace fieldtest;

namespace {

Words p256() { return Words(secp256r1_p, secp256r1_p + 8); }

TEST(FieldElements, Words)
{
    Field f(p256());
    Elem r(f, "5");
    /* null words: 0 or a negative length give zero */
    EXPECT_EQ(qelsGFpSetElement(nullptr, 0, r, f.ctx()), qelStsNoErr);
    EXPECT_EQ(r.hex(), N("0", 8));
    r.set("5");
    EXPECT_EQ(qelsGFpSetElement(nullptr, -3, r, f.ctx()), qelStsNoErr);
    EXPECT_EQ(r.hex(), N("0", 8));
    /* p is refused and leaves the element, p - 1 reads back */
    r.set("5");
    EXPECT_EQ(qelsGFpSetElement(secp256r1_p, 8, r, f.ctx()), qelStsOutOfRangeErr);
    EXPECT_EQ(r.hex(), N("5", 8));
    Words pm1 = p256();
    pm1[0] -= 1;
    EXPECT_EQ(qelsGFpSetElement(pm1.data(), 8, r, f.ctx()), qelStsNoErr);
    EXPECT_EQ(r.hex(), H(pm1));
    /* a caller's array longer than the field keeps its extra words */
    Words out(10, 0xDDDDDDDD);
    EXPECT_EQ(qelsGFpGetElement(r, out.data(), 10, f.ctx()), qelStsNoErr);
    EXPECT_EQ(H(out.data(), 8), H(pm1));
    EXPECT_EQ(out[8], 0xDDDDDDDDu);
    EXPECT_EQ(out[9], 0xDDDDDDDDu);
    /* fewer words are zero-extended */
    const Words two = {7, 9};
    EXPECT_EQ(qelsGFpSetElement(two.data(), 2, r, f.ctx()), qelStsNoErr);
    EXPECT_EQ(r.hex(), N("900000007", 8));
    EXPECT_TRUE(r.tailIntact());
}

TEST(FieldElements, InitLeavesZeroOnFailure)
{
    Field f(p256());
    std::vector<uint8_t> mem(44 + 32, 0xAB);
    _cpGFpElement* e = (_cpGFpElement*)mem.data();
    EXPECT_EQ(qelsGFpElementInit(secp256r1_p, 8, e, f.ctx()), qelStsOutOfRangeErr);
    EXPECT_EQ(e->id, GFPE_ID);
    EXPECT_EQ(e->elemLen, 8);
    EXPECT_EQ(H(e->pData, 8), N("0", 8));
    EXPECT_EQ(f.poolUsed(), 0);
}

TEST(FieldElements, BigNumbers)
{
    Field f(p256());
    Elem r(f, "5");
    auto zero = bigNum("0");
    EXPECT_EQ(qelsGFpSetElementRegular(zero->ptr(), r, f.ctx()), qelStsNoErr);
    EXPECT_EQ(r.hex(), N("0", 8));
    /* leading zero words of a state do not count against the field's width */
    bntest::BigNum wide(12);
    Words v = {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(qelsSet_BN(qelBigNumPositive, 11, v.data(), wide.ptr()), qelStsNoErr);
    EXPECT_EQ(qelsGFpSetElementRegular(wide.ptr(), r, f.ctx()), qelStsNoErr);
    EXPECT_EQ(r.hex(), N("3", 8));
}

TEST(FieldElements, OctetStrings)
{
    Field f(Words(secp521r1_p, secp521r1_p + 17));
    ASSERT_EQ(f.status(), qelStsNoErr);
    Elem r(f, "7");
    /* 68 bytes accepted, only the first 66 read; 67 drops the last */
    std::vector<uint8_t> s(68, 0);
    s[65] = 0x42;
    s[66] = 0x99;
    s[67] = 0x99;
    EXPECT_EQ(qelsGFpSetElementOctString(s.data(), 68, r, f.ctx()), qelStsNoErr);
    EXPECT_EQ(r.hex(), N("42", 17));
    EXPECT_EQ(qelsGFpSetElementOctString(s.data(), 67, r, f.ctx()), qelStsNoErr);
    EXPECT_EQ(r.hex(), N("42", 17));
    EXPECT_EQ(qelsGFpSetElementOctString(s.data(), 69, r, f.ctx()), qelStsSizeErr);
    /* a short string is a small number */
    EXPECT_EQ(qelsGFpSetElementOctString(s.data() + 64, 2, r, f.ctx()), qelStsNoErr);
    EXPECT_EQ(r.hex(), N("42", 17));
    /* a value not below p leaves the element */
    std::vector<uint8_t> big(66, 0xFF);
    big[0] = 0x01;
    EXPECT_EQ(qelsGFpSetElementOctString(big.data(), 66, r, f.ctx()), qelStsOutOfRangeErr);
    EXPECT_EQ(r.hex(), N("42", 17));

    /* out: a longer string gets the value in its first 66 bytes, the tail untouched; a string
     * too short for the value is refused and not written */
    r.set("1234");
    std::vector<uint8_t> out(70, 0xEE);
    EXPECT_EQ(qelsGFpGetElementOctString(r, out.data(), 70, f.ctx()), qelStsNoErr);
    EXPECT_EQ(qeltest::toHex(out), std::string(128, '0') + "1234" + "eeeeeeee");
    std::vector<uint8_t> tiny(1, 0xEE);
    EXPECT_EQ(qelsGFpGetElementOctString(r, tiny.data(), 1, f.ctx()), qelStsSizeErr);
    EXPECT_EQ(tiny[0], 0xEE);
    /* the one-value conversion writes nothing either, and answers the string */
    EXPECT_EQ(cpGFpGetOctString(tiny.data(), 1, r.words(), f.engine()), tiny.data());
    EXPECT_EQ(tiny[0], 0xEE);
    std::vector<uint8_t> two(2, 0xEE);
    EXPECT_EQ(qelsGFpGetElementOctString(r, two.data(), 2, f.ctx()), qelStsNoErr);
    EXPECT_EQ(qeltest::toHex(two), "1234");
    EXPECT_EQ(f.poolUsed(), 0);
}

TEST(FieldElements, RandomAndHashOnTheSmallestField)
{
    /* p = 3: the random temporary (5 words and the division's one) spans three pool elements */
    Field f(Words{3});
    Elem r(f, "2");
    int calls = 0;
    auto counting = [](uint32_t* p, int bits, void* param) -> QelStatusCode {
        ++*(int*)param;
        EXPECT_EQ(bits, 130);
        for (int i = 0; i < 5; i++)
            p[i] = 0xFFFFFFFFu;
        p[4] &= 3;
        return qelStsNoErr;
    };
    EXPECT_EQ(qelsGFpSetElementRandom(r, f.ctx(), counting, &calls), qelStsNoErr);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(r.hex(), "00000000"); /* 2^130 - 1 = 0 mod 3 */
    /* a failing generator leaves the element */
    r.set("2");
    auto failing = [](uint32_t*, int, void*) -> QelStatusCode { return qelStsInsufficientEntropy; };
    EXPECT_EQ(qelsGFpSetElementRandom(r, f.ctx(), failing, nullptr), qelStsErr);
    EXPECT_EQ(r.hex(), "00000002");
    /* a SHA-512 digest (16 words) reduced modulo 3 (SHA-512 of the empty message, given by a null
     * pointer, is 2 mod 3) */
    r.set("1");
    EXPECT_EQ(qelsGFpSetElementHash(nullptr, 0, r, f.ctx(), 4), qelStsNoErr);
    EXPECT_EQ(r.hex(), "00000002");
    r.set("1");
    EXPECT_EQ(qelsGFpSetElementHash_rmf(nullptr, 0, r, f.ctx(), qelsHashMethod_SHA512()), qelStsNoErr);
    EXPECT_EQ(r.hex(), "00000002");
    EXPECT_EQ(f.poolUsed(), 0);
}

}  // namespace
