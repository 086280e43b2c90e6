#!/usr/bin/env python3
"""Writes the constant data of the thirteen standard curves and the six base-point tables.

    gen_curve_data.py           check the parameters, then rewrite the generated files
    gen_curve_data.py --check   check the parameters, regenerate into a temporary folder and
                                exit 1 unless every committed file is byte for byte the same
                                and no other file under library/ carries this script's banner

Every parameter set is typed once below, from the standard named beside it, and checked before
anything is written: p and the order n prime, G on the curve, n*G the point at infinity,
h*n within Hasse's bound of p + 1, and the bit sizes and word counts of the table of curves.

Generated files (little-endian 32-bit words, plain C++ constant arrays):
    library/field/curve_primes.{h,cpp}   the primes <curve>_p (field code may not include ecc)
    library/ecc/data/curve_params.{h,cpp}     <curve>_a, _b, _gx, _gy, _r (plain form), _h (one
                                              word)
    library/ecc/data/precomputed_tables.h     declarations of the six tables below
    library/ecc/data/precomputed_<name>.cpp   one table each, 64-byte aligned: slot i (i = 0..S-1,
                                              S = 1 + bits(n) div w) holds N = 2^(w-1) entries,
                                              entry j-1 being the affine point j * 2^(w*i) * G,
                                              x then y, each elemLen words in Montgomery form
                                              (times 2^(32*elemLen) mod p)

The tables are produced by chained affine additions; a sample of their entries is checked
against an independent Jacobian double-and-add multiplication, read back from the emitted words.
"""
import math
import os
import random
import re
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
LIBRARY = os.path.dirname(os.path.dirname(HERE))
SCRIPT = "library/ecc/data/gen_curve_data.py"


def h(text):
    """A hexadecimal constant typed as in the standards, spaces allowed."""
    return int(text.replace(" ", "").replace("\n", ""), 16)


class Curve:
    def __init__(self, name, title, p, a, b, gx, gy, n, cof, p_bits, coef_words, r_words):
        self.name, self.title = name, title
        self.p, self.a, self.b, self.gx, self.gy, self.n, self.h = p, a, b, gx, gy, n, cof
        # What the library's table of curves states: bit size of p, words of each of a, b,
        # gx, gy (p itself takes ceil(p_bits/32)), words of the order.
        self.p_bits, self.coef_words, self.r_words = p_bits, coef_words, r_words

    @property
    def p_words(self):
        return (self.p_bits + 31) // 32

    @property
    def G(self):
        return (self.gx, self.gy)


# SEC 2: Recommended Elliptic Curve Domain Parameters. Version 2.0 (2010) no longer lists the
# curves below 192 bits; theirs come from version 1.0 (2000). The NIST curves of version 2.0 have
# the same values as FIPS 186-4, appendix D.1.2.
SEC2_V1 = "SEC 2 version 1.0"
SEC2_V2 = "SEC 2 version 2.0, FIPS 186-4"

CURVES = [
    # SEC 2 version 1.0, 2.2.1: p = (2^128 - 3) / 76439.
    Curve("secp112r1", SEC2_V1,
          p=h("DB7C 2ABF62E3 5E668076 BEAD208B"),
          a=h("DB7C 2ABF62E3 5E668076 BEAD2088"),
          b=h("659E F8BA0439 16EEDE89 11702B22"),
          gx=h("0948 7239995A 5EE76B55 F9C2F098"),
          gy=h("A89C E5AF8724 C0A23E0E 0FF77500"),
          n=h("DB7C 2ABF62E3 5E7628DF AC6561C5"), cof=1,
          p_bits=112, coef_words=4, r_words=4),
    # SEC 2 version 1.0, 2.2.2.
    Curve("secp112r2", SEC2_V1,
          p=h("DB7C 2ABF62E3 5E668076 BEAD208B"),
          a=h("6127 C24C05F3 8A0AAAF6 5C0EF02C"),
          b=h("51DE F1815DB5 ED74FCC3 4C85D709"),
          gx=h("4BA3 0AB5E892 B4E1649D D0928643"),
          gy=h("ADCD 46F5882E 3747DEF3 6E956E97"),
          n=h("36DF 0AAFD8B8 D7597CA1 0520D04B"), cof=4,
          p_bits=112, coef_words=4, r_words=4),
    # SEC 2 version 1.0, 2.3.1: p = 2^128 - 2^97 - 1.
    Curve("secp128r1", SEC2_V1,
          p=h("FFFFFFFD FFFFFFFF FFFFFFFF FFFFFFFF"),
          a=h("FFFFFFFD FFFFFFFF FFFFFFFF FFFFFFFC"),
          b=h("E87579C1 1079F43D D824993C 2CEE5ED3"),
          gx=h("161FF752 8B899B2D 0C28607C A52C5B86"),
          gy=h("CF5AC839 5BAFEB13 C02DA292 DDED7A83"),
          n=h("FFFFFFFE 00000000 75A30D1B 9038A115"), cof=1,
          p_bits=128, coef_words=4, r_words=4),
    # SEC 2 version 1.0, 2.3.2.
    Curve("secp128r2", SEC2_V1,
          p=h("FFFFFFFD FFFFFFFF FFFFFFFF FFFFFFFF"),
          a=h("D6031998 D1B3BBFE BF59CC9B BFF9AEE1"),
          b=h("5EEEFCA3 80D02919 DC2C6558 BB6D8A5D"),
          gx=h("7B6AA5D8 5E572983 E6FB32A7 CDEBC140"),
          gy=h("27B6916A 894D3AEE 7106FE80 5FC34B44"),
          n=h("3FFFFFFF 7FFFFFFF BE002472 0613B5A3"), cof=4,
          p_bits=128, coef_words=4, r_words=4),
    # SEC 2 version 1.0, 2.4.2: p = 2^160 - 2^31 - 1; the order has 161 bits.
    Curve("secp160r1", SEC2_V1,
          p=h("FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF 7FFFFFFF"),
          a=h("FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF 7FFFFFFC"),
          b=h("1C97BEFC 54BD7A8B 65ACF89F 81D4D4AD C565FA45"),
          gx=h("4A96B568 8EF57328 46646989 68C38BB9 13CBFC82"),
          gy=h("23A62855 3168947D 59DCC912 04235137 7AC5FB32"),
          n=h("01 00000000 00000000 0001F4C8 F927AED3 CA752257"), cof=1,
          p_bits=160, coef_words=5, r_words=6),
    # SEC 2 version 1.0, 2.4.3: p = 2^160 - 2^32 - 2^14 - 2^12 - 2^9 - 2^8 - 2^7 - 2^3 - 2^2 - 1.
    Curve("secp160r2", SEC2_V1,
          p=h("FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFE FFFFAC73"),
          a=h("FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFE FFFFAC70"),
          b=h("B4E134D3 FB59EB8B AB572749 04664D5A F50388BA"),
          gx=h("52DCB034 293A117E 1F4FF11B 30F7199D 3144CE6D"),
          gy=h("FEAFFEF2 E331F296 E071FA0D F9982CFE A7D43F2E"),
          n=h("01 00000000 00000000 0000351E E786A818 F3A1A16B"), cof=1,
          p_bits=160, coef_words=5, r_words=6),
    # SEC 2 version 2.0, 2.2.2 (NIST P-192): p = 2^192 - 2^64 - 1.
    Curve("secp192r1", SEC2_V2,
          p=h("FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFE FFFFFFFF FFFFFFFF"),
          a=h("FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFE FFFFFFFF FFFFFFFC"),
          b=h("64210519 E59C80E7 0FA7E9AB 72243049 FEB8DEEC C146B9B1"),
          gx=h("188DA80E B03090F6 7CBF20EB 43A18800 F4FF0AFD 82FF1012"),
          gy=h("07192B95 FFC8DA78 631011ED 6B24CDD5 73F977A1 1E794811"),
          n=h("FFFFFFFF FFFFFFFF FFFFFFFF 99DEF836 146BC9B1 B4D22831"), cof=1,
          p_bits=192, coef_words=6, r_words=6),
    # SEC 2 version 2.0, 2.3.2 (NIST P-224): p = 2^224 - 2^96 + 1.
    Curve("secp224r1", SEC2_V2,
          p=h("FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF 00000000 00000000 00000001"),
          a=h("FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFE FFFFFFFF FFFFFFFF FFFFFFFE"),
          b=h("B4050A85 0C04B3AB F5413256 5044B0B7 D7BFD8BA 270B3943 2355FFB4"),
          gx=h("B70E0CBD 6BB4BF7F 321390B9 4A03C1D3 56C21122 343280D6 115C1D21"),
          gy=h("BD376388 B5F723FB 4C22DFE6 CD4375A0 5A074764 44D58199 85007E34"),
          n=h("FFFFFFFF FFFFFFFF FFFFFFFF FFFF16A2 E0B8F03E 13DD2945 5C5C2A3D"), cof=1,
          p_bits=224, coef_words=7, r_words=7),
    # SEC 2 version 2.0, 2.4.2 (NIST P-256): p = 2^256 - 2^224 + 2^192 + 2^96 - 1.
    Curve("secp256r1", SEC2_V2,
          p=h("FFFFFFFF 00000001 00000000 00000000 00000000 FFFFFFFF FFFFFFFF FFFFFFFF"),
          a=h("FFFFFFFF 00000001 00000000 00000000 00000000 FFFFFFFF FFFFFFFF FFFFFFFC"),
          b=h("5AC635D8 AA3A93E7 B3EBBD55 769886BC 651D06B0 CC53B0F6 3BCE3C3E 27D2604B"),
          gx=h("6B17D1F2 E12C4247 F8BCE6E5 63A440F2 77037D81 2DEB33A0 F4A13945 D898C296"),
          gy=h("4FE342E2 FE1A7F9B 8EE7EB4A 7C0F9E16 2BCE3357 6B315ECE CBB64068 37BF51F5"),
          n=h("FFFFFFFF 00000000 FFFFFFFF FFFFFFFF BCE6FAAD A7179E84 F3B9CAC2 FC632551"), cof=1,
          p_bits=256, coef_words=8, r_words=8),
    # SEC 2 version 2.0, 2.5.1 (NIST P-384): p = 2^384 - 2^128 - 2^96 + 2^32 - 1.
    Curve("secp384r1", SEC2_V2,
          p=h("FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF"
              "FFFFFFFF FFFFFFFE FFFFFFFF 00000000 00000000 FFFFFFFF"),
          a=h("FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF"
              "FFFFFFFF FFFFFFFE FFFFFFFF 00000000 00000000 FFFFFFFC"),
          b=h("B3312FA7 E23EE7E4 988E056B E3F82D19 181D9C6E FE814112"
              "0314088F 5013875A C656398D 8A2ED19D 2A85C8ED D3EC2AEF"),
          gx=h("AA87CA22 BE8B0537 8EB1C71E F320AD74 6E1D3B62 8BA79B98"
               "59F741E0 82542A38 5502F25D BF55296C 3A545E38 72760AB7"),
          gy=h("3617DE4A 96262C6F 5D9E98BF 9292DC29 F8F41DBD 289A147C"
               "E9DA3113 B5F0B8C0 0A60B1CE 1D7E819D 7A431D7C 90EA0E5F"),
          n=h("FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF"
              "C7634D81 F4372DDF 581A0DB2 48B0A77A ECEC196A CCC52973"), cof=1,
          p_bits=384, coef_words=12, r_words=12),
    # SEC 2 version 2.0, 2.6.1 (NIST P-521): p = 2^521 - 1.
    Curve("secp521r1", SEC2_V2,
          p=(1 << 521) - 1,
          a=(1 << 521) - 4,
          b=h("0051 953EB961 8E1C9A1F 929A21A0 B68540EE A2DA725B 99B315F3 B8B48991 8EF109E1"
              "56193951 EC7E937B 1652C0BD 3BB1BF07 3573DF88 3D2C34F1 EF451FD4 6B503F00"),
          gx=h("00C6 858E06B7 0404E9CD 9E3ECB66 2395B442 9C648139 053FB521 F828AF60 6B4D3DBA"
               "A14B5E77 EFE75928 FE1DC127 A2FFA8DE 3348B3C1 856A429B F97E7E31 C2E5BD66"),
          gy=h("0118 39296A78 9A3BC004 5C8A5FB4 2C7D1BD9 98F54449 579B4468 17AFBD17 273E662C"
               "97EE7299 5EF42640 C550B901 3FAD0761 353C7086 A272C240 88BE9476 9FD16650"),
          n=h("01FF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFA"
              "51868783 BF2F966B 7FCC0148 F709A5D0 3BB5C9B8 899C47AE BB6FB71E 91386409"), cof=1,
          p_bits=521, coef_words=17, r_words=17),
    # GB/T 32918.5-2017, the recommended 256-bit curve of SM2.
    Curve("tpmSM2_p256", "GB/T 32918.5-2017, SM2",
          p=h("FFFFFFFE FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF 00000000 FFFFFFFF FFFFFFFF"),
          a=h("FFFFFFFE FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF 00000000 FFFFFFFF FFFFFFFC"),
          b=h("28E9FA9E 9D9F5E34 4D5A9E4B CF6509A7 F39789F5 15AB8F92 DDBCBD41 4D940E93"),
          gx=h("32C4AE2C 1F198119 5F990446 6A39C994 8FE30BBF F2660BE1 715A4589 334C74C7"),
          gy=h("BC3736A2 F4F6779C 59BDCEE3 6B692153 D0A9877C C62A4740 02DF32E5 2139F0A0"),
          n=h("FFFFFFFE FFFFFFFF FFFFFFFF FFFFFFFF 7203DF6B 21C6052B 53BBF409 39D54123"), cof=1,
          p_bits=256, coef_words=8, r_words=8),
    # TCG TPM 2.0 algorithm registry, TPM_ECC_BN_P256 (the BN P256 curve of ISO/IEC 15946-5):
    # y^2 = x^3 + 3, G = (1, 2); a, b, gx and gy are stored in one word each.
    Curve("tpmBN_p256p", "TPM 2.0 algorithm registry, BN_P256",
          p=h("FFFFFFFF FFFCF0CD 46E5F25E EE71A49F 0CDC65FB 12980A82 D3292DDB AED33013"),
          a=0, b=3, gx=1, gy=2,
          n=h("FFFFFFFF FFFCF0CD 46E5F25E EE71A49E 0CDC65FB 1299921A F62D536C D10B500D"), cof=1,
          p_bits=256, coef_words=1, r_words=8),
]
CURVE = {c.name: c for c in CURVES}


class Table:
    def __init__(self, array, curve, w, file_tag):
        self.array, self.curve, self.w, self.file_tag = array, CURVE[curve], w, file_tag

    @property
    def elem_len(self):
        return self.curve.p_words

    @property
    def slots(self):
        return 1 + self.curve.n.bit_length() // self.w

    @property
    def entries(self):
        return 1 << (self.w - 1)

    @property
    def words(self):
        return self.slots * self.entries * 2 * self.elem_len

    def offset(self, slot, j):
        """First word of the entry j * 2^(w*slot) * G (j = 1..N)."""
        return (slot * self.entries + j - 1) * 2 * self.elem_len


TABLES = [
    Table("ec_p192r1_precomputed", "secp192r1", 7, "p192r1"),
    Table("ec_p224r1_precomputed", "secp224r1", 7, "p224r1"),
    Table("ec_p256r1_precomputed", "secp256r1", 7, "p256r1"),
    Table("ec_p384r1_precomputed", "secp384r1", 5, "p384r1"),
    Table("ec_p521r1_precomputed", "secp521r1", 5, "p521r1"),
    Table("precomputed_ec_sm2", "tpmSM2_p256", 7, "sm2"),
]
# Slots and bytes of each table as the library states them; 854,144 bytes in all.
TABLE_SHAPE = {
    "ec_p192r1_precomputed": (28, 86016),
    "ec_p224r1_precomputed": (33, 118272),
    "ec_p256r1_precomputed": (37, 151552),
    "ec_p384r1_precomputed": (77, 118272),
    "ec_p521r1_precomputed": (105, 228480),
    "precomputed_ec_sm2": (37, 151552),
}
TABLE_BYTES_TOTAL = 854144


# ---------------------------------------------------------------- arithmetic

def is_probable_prime(m):
    """Miller-Rabin with the first 24 primes and 16 further fixed pseudo-random bases."""
    small = [2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53, 59, 61, 67, 71, 73,
             79, 83, 89]
    if m < 2:
        return False
    for q in small:
        if m % q == 0:
            return m == q
    d, s = m - 1, 0
    while d % 2 == 0:
        d, s = d // 2, s + 1
    rng = random.Random(m)
    bases = small + [rng.randrange(2, m - 1) for _ in range(16)]
    for base in bases:
        x = pow(base, d, m)
        if x in (1, m - 1):
            continue
        for _ in range(s - 1):
            x = x * x % m
            if x == m - 1:
                break
        else:
            return False
    return True


def on_curve(c, P):
    x, y = P
    return 0 <= x < c.p and 0 <= y < c.p and (y * y - (x * x * x + c.a * x + c.b)) % c.p == 0


def affine_add(c, P, Q):
    """P + Q in affine coordinates; None is the point at infinity."""
    if P is None:
        return Q
    if Q is None:
        return P
    p = c.p
    (x1, y1), (x2, y2) = P, Q
    if x1 == x2:
        if (y1 + y2) % p == 0:
            return None
        slope = (3 * x1 * x1 + c.a) * pow(2 * y1, -1, p) % p
    else:
        slope = (y2 - y1) * pow(x2 - x1, -1, p) % p
    x3 = (slope * slope - x1 - x2) % p
    return (x3, (slope * (x1 - x3) - y1) % p)


def jacobian_double(c, P):
    X, Y, Z = P
    p = c.p
    if Z == 0 or Y == 0:
        return (1, 1, 0)
    S = 4 * X * Y * Y % p
    M = (3 * X * X + c.a * pow(Z, 4, p)) % p
    X3 = (M * M - 2 * S) % p
    return (X3, (M * (S - X3) - 8 * pow(Y, 4, p)) % p, 2 * Y * Z % p)


def jacobian_add(c, P, Q):
    if P[2] == 0:
        return Q
    if Q[2] == 0:
        return P
    p = c.p
    Z1Z1, Z2Z2 = P[2] * P[2] % p, Q[2] * Q[2] % p
    U1, U2 = P[0] * Z2Z2 % p, Q[0] * Z1Z1 % p
    S1, S2 = P[1] * Q[2] * Z2Z2 % p, Q[1] * P[2] * Z1Z1 % p
    H, r = (U2 - U1) % p, (S2 - S1) % p
    if H == 0:
        return jacobian_double(c, P) if r == 0 else (1, 1, 0)
    HH = H * H % p
    HHH = H * HH % p
    V = U1 * HH % p
    X3 = (r * r - HHH - 2 * V) % p
    return (X3, (r * (V - X3) - S1 * HHH) % p, P[2] * Q[2] * H % p)


def multiply(c, k, P):
    """k * P by left-to-right double-and-add in Jacobian coordinates; None for infinity. It
    shares nothing with the chained affine additions that produce the tables."""
    R = (1, 1, 0)
    J = (P[0], P[1], 1)
    for bit in bin(k)[2:] if k > 0 else "":
        R = jacobian_double(c, R)
        if bit == "1":
            R = jacobian_add(c, R, J)
    if R[2] == 0:
        return None
    zi = pow(R[2], -1, c.p)
    return (R[0] * zi * zi % c.p, R[1] * zi * zi * zi % c.p)


def to_words(value, count):
    assert 0 <= value < 1 << (32 * count), "value does not fit its words"
    return [(value >> (32 * i)) & 0xFFFFFFFF for i in range(count)]


def from_words(words):
    return sum(wd << (32 * i) for i, wd in enumerate(words))


# ---------------------------------------------------------------- checks of the parameters

def check_curve(c):
    name = c.name
    fail = []
    if c.p.bit_length() != c.p_bits:
        fail.append(f"p has {c.p.bit_length()} bits, not {c.p_bits}")
    if not is_probable_prime(c.p):
        fail.append("p is not prime")
    if not is_probable_prime(c.n):
        fail.append("the order is not prime")
    for label, v in (("a", c.a), ("b", c.b), ("gx", c.gx), ("gy", c.gy)):
        if not 0 <= v < c.p:
            fail.append(f"{label} is not below p")
        elif v >= 1 << (32 * c.coef_words):
            fail.append(f"{label} does not fit {c.coef_words} words")
    if (c.n.bit_length() + 31) // 32 != c.r_words:
        fail.append(f"the order takes {(c.n.bit_length() + 31) // 32} words, not {c.r_words}")
    if (4 * c.a ** 3 + 27 * c.b ** 2) % c.p == 0:
        fail.append("the discriminant is zero")
    if not on_curve(c, c.G):
        fail.append("G is not on the curve")
    elif multiply(c, c.n, c.G) is not None:
        fail.append("n*G is not the point at infinity")
    elif multiply(c, c.n - 1, c.G) != (c.gx, (-c.gy) % c.p):
        fail.append("(n-1)*G is not -G")
    trace = c.p + 1 - c.h * c.n
    if trace * trace > 4 * c.p:
        fail.append("h*n is outside Hasse's bound of p + 1")
    if c.h < 1 or c.h >= 1 << 32:
        fail.append("the cofactor is not one nonzero word")
    if name == "tpmBN_p256p":
        # Barreto-Naehrig: p = 36u^4 + 36u^3 + 24u^2 + 6u + 1 and n = p + 1 - (6u^2 + 1).
        u2, rest = divmod(trace - 1, 6)
        root = math.isqrt(u2) if u2 >= 0 else -1
        if rest or root * root != u2 or not any(
                36 * u ** 4 + 36 * u ** 3 + 24 * u ** 2 + 6 * u + 1 == c.p for u in (root, -root)):
            fail.append("p and n are not the BN polynomials of one parameter u")
    return [f"{name}: {f}" for f in fail]


# ---------------------------------------------------------------- tables

def table_words(t):
    """The table's words, slot by slot and entry by entry, from chained affine additions."""
    c = t.curve
    R = 1 << (32 * t.elem_len)
    words = []
    base = c.G
    for _ in range(t.slots):
        point = base
        for j in range(1, t.entries + 1):
            if j > 1:
                point = affine_add(c, point, base)
            assert point is not None
            words += to_words(point[0] * R % c.p, t.elem_len)
            words += to_words(point[1] * R % c.p, t.elem_len)
        base = affine_add(c, point, point)  # 2N * base = 2^w * base
    assert len(words) == t.words
    return words


def entry_point(t, words, slot, j, r_inv=None):
    """Entry j of slot `slot` read back from the words and taken out of Montgomery form."""
    c = t.curve
    at = t.offset(slot, j)
    n = t.elem_len
    if r_inv is None:
        r_inv = pow(1 << (32 * n), -1, c.p)
    x = from_words(words[at:at + n]) * r_inv % c.p
    y = from_words(words[at + n:at + 2 * n]) * r_inv % c.p
    return (x, y)


def check_table(t, words):
    c = t.curve
    fail = []
    slots, size = TABLE_SHAPE[t.array]
    if t.slots != slots or 4 * t.words != size or len(words) != t.words:
        fail.append(f"{t.slots} slots and {4 * len(words)} bytes, not {slots} and {size}")
    n = t.elem_len
    for at in range(0, len(words), n):
        if from_words(words[at:at + n]) >= c.p:
            fail.append(f"a coordinate at word {at} is not below p")
            break
    r_inv = pow(1 << (32 * n), -1, c.p)
    for slot in range(t.slots):
        for j in range(1, t.entries + 1):
            if not on_curve(c, entry_point(t, words, slot, j, r_inv)):
                fail.append(f"slot {slot} entry {j - 1} is not on the curve")
    # Independent multiples: slot 0 whole (G, 2G, ..., N*G: entry 63 is 64*G for w = 7),
    # slot 1 whole (entry j-1 is j * 2^w * G: j * 128 * G for w = 7), the last entry of the
    # last slot and a seeded sample of the others.
    rng = random.Random(t.array)
    sample = [(0, j) for j in range(1, t.entries + 1)] + [(1, j) for j in range(1, t.entries + 1)]
    sample += [(t.slots - 1, t.entries)]
    sample += [(rng.randrange(2, t.slots), rng.randrange(1, t.entries + 1)) for _ in range(12)]
    for slot, j in sample:
        want = multiply(c, j << (t.w * slot), c.G)
        if entry_point(t, words, slot, j) != want:
            fail.append(f"slot {slot} entry {j - 1} is not {j} * 2^{t.w * slot} * G")
    if entry_point(t, words, 0, 1) != c.G:
        fail.append("the first entry is not G")
    return [f"{t.array}: {f}" for f in fail]


# ---------------------------------------------------------------- output

BANNER = f"/* Generated by {SCRIPT}; do not edit."


def c_words(words, indent="    ", per_line=8):
    """Rows of hexadecimal words, at most per_line a row, rows of even length."""
    rows = max(1, -(-len(words) // per_line))
    size = -(-len(words) // rows)
    out = []
    for i in range(0, len(words), size):
        out.append(indent + " ".join(f"0x{wd:08X}," for wd in words[i:i + size]))
    return out


def curve_comment(c):
    return (f"/* {c.name} ({c.title}): p {c.p_bits} bits, order {c.n.bit_length()} bits, "
            f"cofactor {c.h} */")


def array_def(name, words):
    return [f"const uint32_t {name}[{len(words)}] = {{"] + c_words(words) + ["};"]


def primes_files():
    header = [
        BANNER,
        " * The primes of the standard curves, little-endian 32-bit words: the fixed primes of",
        " * the prime-field method records and the p of each curve's parameter set. */",
        "#ifndef QEL_FIELD_CURVE_PRIMES_H",
        "#define QEL_FIELD_CURVE_PRIMES_H",
        "",
        "#include <stdint.h>",
        "",
        'extern "C" {',
        "",
    ]
    for c in CURVES:
        header.append(f"extern const uint32_t {c.name}_p[{c.p_words}]; /* {c.p_bits} bits */")
    header += ["", "}", "", "#endif"]
    source = [BANNER + " */", '#include "field/curve_primes.h"']
    for c in CURVES:
        source += ["", curve_comment(c)] + array_def(f"{c.name}_p", to_words(c.p, c.p_words))
    return {"field/curve_primes.h": header, "field/curve_primes.cpp": source}


def params_files():
    header = [
        BANNER,
        " * The parameter sets of the standard curves y^2 = x^3 + a*x + b over GF(p): the",
        " * coefficients a and b, the base point (gx, gy) and its prime order r as little-endian",
        " * 32-bit words in plain (not Montgomery) form, and the cofactor h in one word. The",
        " * primes <curve>_p live with the prime fields (field/curve_primes.h). */",
        "#ifndef QEL_ECC_DATA_CURVE_PARAMS_H",
        "#define QEL_ECC_DATA_CURVE_PARAMS_H",
        "",
        "#include <stdint.h>",
        '#include "field/curve_primes.h"',
        "",
        'extern "C" {',
    ]
    source = [BANNER + " */", '#include "ecc/data/curve_params.h"']
    for c in CURVES:
        arrays = [("a", to_words(c.a, c.coef_words)), ("b", to_words(c.b, c.coef_words)),
                  ("gx", to_words(c.gx, c.coef_words)), ("gy", to_words(c.gy, c.coef_words)),
                  ("r", to_words(c.n, c.r_words)), ("h", [c.h])]
        header += ["", curve_comment(c)]
        header += [f"extern const uint32_t {c.name}_{s}[{len(v)}];" for s, v in arrays]
        source += ["", curve_comment(c)]
        for s, v in arrays:
            source += array_def(f"{c.name}_{s}", v)
    header += ["", "}", "", "#endif"]
    return {"ecc/data/curve_params.h": header, "ecc/data/curve_params.cpp": source}


def table_decl(t):
    return [f"/* {t.curve.name}: {t.slots} slots x {t.entries} entries x 2 x {t.elem_len} words, "
            f"windows of {t.w} bits */",
            f"alignas(64) extern const uint32_t {t.array}[{t.words}];"]


def table_files(words_of):
    header = [
        BANNER,
        " * Precomputed affine multiples of the base points of six standard curves, for the",
        " * fixed-base walk with windows of w bits. A table of an order of n bits holds",
        " * 1 + n div w slots of 2^(w-1) entries; entry j-1 of slot i is j * 2^(w*i) * G, its x",
        " * then its y, each elemLen words, least significant first, in Montgomery form",
        " * (x * 2^(32*elemLen) mod p). Every table starts on a 64-byte boundary. */",
        "#ifndef QEL_ECC_DATA_PRECOMPUTED_TABLES_H",
        "#define QEL_ECC_DATA_PRECOMPUTED_TABLES_H",
        "",
        "#include <stdint.h>",
        "",
        'extern "C" {',
        "",
    ]
    for t in TABLES:
        header += table_decl(t)
    header += ["", "}", "", "#endif"]
    files = {"ecc/data/precomputed_tables.h": header}
    for t in TABLES:
        c = t.curve
        words = words_of[t.array]
        lines = [
            BANNER,
            f" * Base-point table of {c.name}, windows of {t.w} bits: {t.slots} slots of "
            f"{t.entries} entries, entry j-1",
            f" * of slot i being j * 2^({t.w}*i) * G, x then y, {t.elem_len} words each, "
            f"times 2^{32 * t.elem_len} mod p.",
            f" * {4 * t.words} bytes. */",
            '#include "ecc/data/precomputed_tables.h"',
            "",
            f"alignas(64) const uint32_t {t.array}[{t.words}] = {{",
        ]
        per = 2 * t.elem_len
        for slot in range(t.slots):
            lines.append(f"    /* slot {slot}: j * 2^{t.w * slot} * G, j = 1..{t.entries} */")
            for e in range(t.entries):
                at = t.offset(slot, e + 1)
                lines += c_words(words[at:at + t.elem_len])
                lines += c_words(words[at + t.elem_len:at + per])
        lines.append("};")
        files[f"ecc/data/precomputed_{t.file_tag}.cpp"] = lines
    return files


def read_arrays(text):
    """{name: words} of every array definition in a generated source, read back from the text."""
    arrays = {}
    for m in re.finditer(r"const uint32_t (\w+)\[(\d+)\] = \{(.*?)\};", text, re.S):
        body = re.sub(r"/\*.*?\*/", "", m.group(3), flags=re.S)
        words = [int(v, 16) for v in re.findall(r"0x([0-9A-F]{8}),", body)]
        if len(words) != int(m.group(2)) or re.sub(r"0x[0-9A-F]{8},|\s", "", body):
            raise ValueError(f"{m.group(1)}: the initialiser is not {m.group(2)} words")
        arrays[m.group(1)] = words
    return arrays


def check_emitted(files, words_of):
    """The emitted arrays, read back from the text, hold the checked values and nothing else."""
    want = dict(words_of)
    for c in CURVES:
        want[f"{c.name}_p"] = to_words(c.p, c.p_words)
        for s, v in (("a", c.a), ("b", c.b), ("gx", c.gx), ("gy", c.gy)):
            want[f"{c.name}_{s}"] = to_words(v, c.coef_words)
        want[f"{c.name}_r"] = to_words(c.n, c.r_words)
        want[f"{c.name}_h"] = [c.h]
    got = {}
    for rel, text in files.items():
        if rel.endswith(".cpp"):
            got.update(read_arrays(text))
    fail = [f"{name}: the emitted words differ" for name in want if got.get(name) != want[name]]
    fail += [f"{name}: emitted but not checked" for name in got if name not in want]
    return fail


def generate():
    """Checks everything and returns {path below library/: text} and the tables' words."""
    fail = []
    for c in CURVES:
        fail += check_curve(c)
    words_of = {}
    if not fail:
        for t in TABLES:
            words_of[t.array] = table_words(t)
            fail += check_table(t, words_of[t.array])
        total = sum(4 * t.words for t in TABLES)
        if total != TABLE_BYTES_TOTAL:
            fail.append(f"the tables hold {total} bytes, not {TABLE_BYTES_TOTAL}")
    if fail:
        return None, fail
    files = {}
    for part in (primes_files(), params_files(), table_files(words_of)):
        files.update({k: "\n".join(v) + "\n" for k, v in part.items()})
    fail = check_emitted(files, words_of)
    return (None, fail) if fail else (files, [])


def write_tree(root, files):
    """Writes {path below library/: text} under root, byte for byte (ASCII, LF line ends)."""
    for rel, text in files.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(text.encode("ascii"))


def read_bytes(path):
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        return f.read()


def stray_files(files):
    """Files under library/ that carry the banner of this script but that it no longer writes:
    the banner as it reads now or as it read from an earlier folder of the script."""
    mark = re.compile(rb"/\* Generated by (\S+/)?" + re.escape(os.path.basename(SCRIPT).encode("ascii"))
                      + rb"; do not edit\.")
    stray = []
    for folder, _, names in os.walk(LIBRARY):
        for name in names:
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, LIBRARY)
            if rel not in files and name.endswith((".h", ".cpp")) and mark.match(read_bytes(path) or b""):
                stray.append(rel)
    return sorted(stray)


def main(argv):
    check = argv[1:] == ["--check"]
    if argv[1:] and not check:
        print(__doc__)
        return 2
    files, fail = generate()
    if fail:
        print("\n".join(fail))
        return 1
    if not check:
        for rel in sorted(files):
            if read_bytes(os.path.join(LIBRARY, rel)) != files[rel].encode("ascii"):
                write_tree(LIBRARY, {rel: files[rel]})
                print(f"wrote library/{rel} ({len(files[rel])} bytes)")
        for rel in stray_files(files):
            print(f"library/{rel} is no longer generated: remove it")
        return 0
    with tempfile.TemporaryDirectory(prefix="curve_data.") as tmp:
        write_tree(tmp, files)
        stale = [rel for rel in sorted(files)
                 if read_bytes(os.path.join(tmp, rel)) != read_bytes(os.path.join(LIBRARY, rel))]
    stray = stray_files(files)
    if stale:
        print(f"differs from what {SCRIPT} writes: " + ", ".join("library/" + s for s in stale))
    if stray:
        print(f"carries the banner of {SCRIPT} but is not written by it: "
              + ", ".join("library/" + s for s in stray))
    return 1 if stale or stray else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
