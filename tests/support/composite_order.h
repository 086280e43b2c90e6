/* Groups of odd composite order, for the signatures that invert modulo the order: a curve and a
 * DL domain, each with operands that the fixed-time inverse (the power a^(n-2)) can and cannot
 * invert. Found offline in Python; plain hex throughout.
 *
 * An a that shares a factor with n has no inverse; one that shares none has an inverse, but the
 * power is that inverse only when a^(n-1) = 1 mod n, as for the Fermat liars (1, n - 1 and a few
 * more) and not for 2. */
#ifndef QEL_TEST_COMPOSITE_ORDER_H
#define QEL_TEST_COMPOSITE_ORDER_H

namespace compositeorder {

/* An operand to invert, and whether the fixed-time inverse holds for it. */
struct Operand {
    const char* value;
    bool inverts;
    const char* what;
};

/* y^2 = x^3 + ax + b over a 61-bit prime p, G of order n = 3 * 3770807 * 102737900891, cofactor
 * 1: a random curve whose order, by baby steps and giant steps, is the only multiple in the
 * Hasse interval that kills a random point, checked on a second point; n*G at infinity and
 * (n/q)*G not, for each prime q of n. */
struct CurveParams {
    const char *p, *a, *b, *gx, *gy, *n;
};
const CurveParams kCurve = {"102103d39c6c99f9", "f04b34f2c1c2f32", "771b08300812db6", /* p, a, b */
                            "369504a19c6d57d",  "58721e47c32ceb7", "102103d3e9e34527"}; /* G, n */
const int kCurveBits = 61; /* of p and of n */

/* A regular key, an ephemeral key and a digest, all below n (k coprime to it). */
const char* const kD = "abcdef012345678";
const char* const kK = "123456789abcdef";
const char* const kE = "5ca1ab1e0ddba11";

/* k of ECDSA */
const Operand kEphemeralKeys[] = {
    {"3", false, "k = 3, a factor of n"},
    {"17eba7f55b", false, "k = 102737900891, a factor of n over two words"},
    {"2", false, "k = 2, coprime to n"},
    {kK, false, "k coprime to n"},
    {"1", true, "k = 1"},
    {"102103d3e9e34526", true, "k = n - 1"},
    {"1c25f779d16064", true, "k a Fermat liar"},
};
/* d of SM2, which inverts 1 + d */
const Operand kPrivateKeys[] = {
    {"2", false, "1 + d = 3, a factor of n"},
    {"1", false, "1 + d = 2, coprime to n"},
    {"102103d3e9e34525", true, "1 + d = n - 1"},
    {"1c25f779d16063", true, "1 + d a Fermat liar"},
};

/* A DL domain of 512 and 160 bits: R = 3 q with q a 158-bit prime, P = c R + 1 prime, G =
 * 2^((P-1)/R) of order R (G^(R/3) and G^3 not 1). */
struct DlParams {
    const char *p, *r, *g;
};
const DlParams kDl = {
    "c5fcb3cef208509aeed9d979382db4509405ead6a57b6c4b5e4468d5275708f2969cf9a6a5a25ea2b4bc479862c6d6936d5d634f8c4e"
    "cec632802e0eb51e98ed",
    "fa7543c14b029315168430e38924570e33e75dab",
    "a22902968bc672ee445da5627dbe435a2c670579303dea56da42679edcac40789a1176db802e7b10e0f6ce64649fbf0461456e3d3aa5"
    "d0ee743d03b9ab65528d",
};
/* the per-signature k of DSA */
const Operand kDlKeys[] = {
    {"3", false, "k = 3, a factor of R"},
    {"537c6beb1900dbb1b22c104bd861725a114d1f39", false, "k = q, the other factor"},
    {"2", false, "k = 2, coprime to R"},
    {"fa7543c14b029315168430e38924570e33e75daa", true, "k = R - 1"},
    {"537c6beb1900dbb1b22c104bd861725a114d1f38", true, "k = q - 1, a Fermat liar"},
};

}  // namespace compositeorder

#endif
