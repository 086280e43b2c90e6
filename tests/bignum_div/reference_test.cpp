/* Division, residues, gcd and inverse against the offline reference table. */
#include "support/big_numbers.h"

using namespace bntest;

namespace {

// One row of the table: r1 is the quotient, residue, gcd or inverse, and r2 is read only for
// "div", as the remainder. Operands are written just as hex() prints them, because the tests
// compare them directly with states read back.
struct Vec {
    const char* op;
    const char* a;
    const char* b;
    const char* r1;
    const char* r2;
};
const Vec kVectors[] = {
#include "vectors.inc"
};

const int ROOM = 60;

}  // namespace

TEST(DivisionReference, DivAndMod)
{
    for (const Vec& v : kVectors) {
        // Rows with another op are passed over here, so a misspelt op in the table would go
        // untested without any failure.
        std::string op = v.op;
        if (op == "div") {
            BigNum a(ROOM, v.a), b(ROOM, v.b), q(ROOM, "-5"), r(ROOM, "-5");
            ASSERT_EQ(qelsDiv_BN(a.ptr(), b.ptr(), q.ptr(), r.ptr()), qelStsNoErr) << v.a << " / " << v.b;
            EXPECT_EQ(q.hex(), v.r1) << v.a << " / " << v.b;
            EXPECT_EQ(r.hex(), v.r2) << v.a << " / " << v.b;
            EXPECT_EQ(a.hex(), v.a);
            EXPECT_EQ(b.hex(), v.b) << "the divisor is restored";
        } else if (op == "mod") {
            BigNum a(ROOM, v.a), m(ROOM, v.b), r(ROOM, "7");
            ASSERT_EQ(qelsMod_BN(a.ptr(), m.ptr(), r.ptr()), qelStsNoErr);
            EXPECT_EQ(r.hex(), v.r1) << v.a << " mod " << v.b;
            EXPECT_EQ(m.hex(), v.b);
            /* the residue may replace the dividend, or the modulus */
            EXPECT_EQ(qelsMod_BN(a.ptr(), m.ptr(), a.ptr()), qelStsNoErr);
            EXPECT_EQ(a.hex(), v.r1);
            // a now holds the residue and must be reloaded. The call that overwrites m comes last
            // because nothing after it needs the modulus.
            a.set(v.a);
            EXPECT_EQ(qelsMod_BN(a.ptr(), m.ptr(), m.ptr()), qelStsNoErr);
            EXPECT_EQ(m.hex(), v.r1) << v.a << " mod " << v.b << " into M";
        }
    }
}

TEST(DivisionReference, GcdAndInverse)
{
    for (const Vec& v : kVectors) {
        std::string op = v.op;
        if (op == "gcd") {
            BigNum a(ROOM, v.a), b(ROOM, v.b), g(ROOM, "-5");
            ASSERT_EQ(qelsGcd_BN(a.ptr(), b.ptr(), g.ptr()), qelStsNoErr);
            EXPECT_EQ(g.hex(), v.r1) << "gcd(" << v.a << ", " << v.b << ")";
            EXPECT_EQ(a.hex(), v.a);
            EXPECT_EQ(b.hex(), v.b);
            EXPECT_EQ(qelsGcd_BN(b.ptr(), a.ptr(), g.ptr()), qelStsNoErr);
            EXPECT_EQ(g.hex(), v.r1) << "operands swapped";
        } else if (op == "inv") {
            BigNum a(ROOM, v.a), m(ROOM, v.b), inv(ROOM, "3");
            QelStatusCode st = qelsModInv_BN(a.ptr(), m.ptr(), inv.ptr());
            // An empty r1 marks a pair without an inverse, for which only the status is checked.
            if (*v.r1) {
                EXPECT_EQ(st, qelStsNoErr) << v.a << " mod " << v.b;
                EXPECT_EQ(inv.hex(), v.r1) << v.a << " mod " << v.b;
            } else {
                EXPECT_EQ(st, qelStsBadModulusErr) << v.a << " mod " << v.b;
            }
            // Checked on both paths: a failed search for the inverse must leave the operands whole
            // too.
            EXPECT_EQ(a.hex(), v.a);
            EXPECT_EQ(m.hex(), v.b) << "the modulus is rebuilt";
        }
    }
}
