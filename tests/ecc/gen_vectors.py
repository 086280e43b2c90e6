#!/usr/bin/env python3
"""Writes vectors.inc: scalar multiples on the curves the scalar-multiplication tests run on,
computed with Python's integers by affine double-and-add (no code shared with the library).

Run from this folder:  python3 gen_vectors.py > vectors.inc
The output is deterministic (fixed seed); gen_vectors.py --check (a ctest) exits 1 when
vectors.inc differs from it.

Rows { curve, op, k1, k2, x, y }, every number in hex, plain (not Montgomery); a coordinate over
GF(q^2) is written "c0 c1". Per curve:
    "G"     the base point the tests set as the subgroup's (k1 = the order)
    "Q"     Q = k1*G, a second point
    "T"     a point of order k1 = 3 (toy18 only)
    "offT"  a point of order k1 = 3 off the curve, of y^2 = x^3 + ax + k2 (secp256r1 only)
    "kG"    k1*G          "kQ"   k1*Q          "prod"  k1*G + k2*Q
with k1 = 2, n - 2 and random scalars below n. The curves: the six with base-point tables, the
BN curve, brainpoolP160r1 (RFC 5639; its order has 160 bits, a multiple of the window of 5) and
the BN curve's sextic twist y^2 = x^3 + 3/xi over GF(q^2) = GF(q)[u]/(u^2 + 1), xi = 2 + u, whose
base point here is (2q - n) times the point of abscissa 1 (in the subgroup of order n), and
toy18, an 18-bit curve of cofactor 3 with a point of order 3.
"""
import os
import random
import sys

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "library", "ecc", "data"))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from gen_curve_data import CURVE, is_probable_prime  # noqa: E402  (the published parameter sets)
from generated_table import emit  # noqa: E402

rng = random.Random(20261217)


class Fp:
    def __init__(self, p):
        self.p = p

    def add(self, a, b): return (a + b) % self.p
    def sub(self, a, b): return (a - b) % self.p
    def mul(self, a, b): return a * b % self.p
    def inv(self, a): return pow(a, -1, self.p)
    def const(self, c): return c % self.p
    def hex(self, a): return f"{a:x}"


class Fp2:
    """GF(q)[u]/(u^2 + 1)."""

    def __init__(self, q):
        self.q = q

    def add(self, a, b): return ((a[0] + b[0]) % self.q, (a[1] + b[1]) % self.q)
    def sub(self, a, b): return ((a[0] - b[0]) % self.q, (a[1] - b[1]) % self.q)

    def mul(self, a, b):
        q = self.q
        return ((a[0] * b[0] - a[1] * b[1]) % q, (a[0] * b[1] + a[1] * b[0]) % q)

    def inv(self, a):
        q = self.q
        d = pow(a[0] * a[0] + a[1] * a[1], -1, q)
        return (a[0] * d % q, -a[1] * d % q)

    def const(self, c): return (c % self.q, 0)
    def hex(self, a): return f"{a[0]:x} {a[1]:x}"

    def sqrt(self, a):
        """A square root for q = 3 mod 4 (complex method), or None."""
        q = self.q
        a0, a1 = a
        norm = (a0 * a0 + a1 * a1) % q
        s = pow(norm, (q + 1) // 4, q)
        if s * s % q != norm:
            return None
        for t in (s, -s % q):
            x2 = (a0 + t) * pow(2, -1, q) % q
            x0 = pow(x2, (q + 1) // 4, q)
            if x0 * x0 % q != x2 or x0 == 0:
                continue
            x1 = a1 * pow(2 * x0, -1, q) % q
            if self.mul((x0, x1), (x0, x1)) == (a0 % q, a1 % q):
                return (x0, x1)
        return None


class Curve:
    def __init__(self, name, F, a, b, G, n):
        self.name, self.F, self.a, self.b, self.G, self.n = name, F, a, b, G, n

    def on_curve(self, P):
        F = self.F
        x, y = P
        return F.sub(F.mul(y, y), F.add(F.mul(F.mul(x, x), x), F.add(F.mul(self.a, x), self.b))) == F.const(0)

    def add(self, P, Q):
        F = self.F
        if P is None:
            return Q
        if Q is None:
            return P
        (x1, y1), (x2, y2) = P, Q
        if x1 == x2:
            if F.add(y1, y2) == F.const(0):
                return None
            num = F.add(F.mul(F.const(3), F.mul(x1, x1)), self.a)
            slope = F.mul(num, F.inv(F.add(y1, y1)))
        else:
            slope = F.mul(F.sub(y2, y1), F.inv(F.sub(x2, x1)))
        x3 = F.sub(F.sub(F.mul(slope, slope), x1), x2)
        return (x3, F.sub(F.mul(slope, F.sub(x1, x3)), y1))

    def mul(self, k, P):
        R = None
        for bit in bin(k)[2:] if k > 0 else "":
            R = self.add(R, R)
            if bit == "1":
                R = self.add(R, P)
        return R


def standard(name):
    c = CURVE[name]
    return Curve(name, Fp(c.p), c.a, c.b, c.G, c.n)


def brainpool160():
    p = 0xE95E4A5F737059DC60DFC7AD95B3D8139515620F
    n = 0xE95E4A5F737059DC60DF5991D45029409E60FC09
    c = Curve("brainpoolP160r1", Fp(p), 0x340E7BE2A280EB74E2BE61BADA745D97E8F7C300,
              0x1E589A8595423412134FAA2DBDEC95C8D8675E58,
              (0xBED5AF16EA3F6A4F62938C4631EB5AF7BDBCDBC3, 0x1667CB477A1A8EC338F94741669C976316DA6321), n)
    assert is_probable_prime(p) and is_probable_prime(n)
    return c


def toy18():
    """y^2 = x^3 - 3x + 22 over the 18-bit prime 2^18 - 5, 3 * 87583 points (counted by brute
    force offline): a group with points of order 3 beside the subgroup of prime order."""
    p, q = 0x3FFFB, 0x1561F
    c = Curve("toy18", Fp(p), p - 3, 22, None, q)
    assert is_probable_prime(q) and 3 * q > p + 1 - 2 * 0x200 and 3 * q < p + 1 + 2 * 0x200
    for x in range(1, p):
        v = (x * x * x - 3 * x + 22) % p
        y = pow(v, (p + 1) // 4, p)
        if y * y % p == v and v:
            X = (x, y)
            G, T = c.mul(3, X), c.mul(q, X)
            if G is not None and T is not None:
                break
    assert c.mul(q, G) is None and c.mul(3, T) is None
    c.G, c.T = G, T
    return c


def off_curve_order3():
    """A point T of order 3 of y^2 = x^3 - 3x + b' over the P-256 prime with b' != b, so not a
    point of P-256. 3T = O means x(2T) = x(T), that is 3x^4 + 6ax^2 + 12b'x - a^2 = 0: b' solved
    for the smallest x >= 1 for which the curve is not singular and x^3 + ax + b' is a square."""
    s = standard("secp256r1")
    p, a = s.F.p, s.a
    assert p % 4 == 3
    for x in range(1, p):
        b = (a * a - 3 * x ** 4 - 6 * a * x * x) * pow(12 * x, -1, p) % p
        v = (x ** 3 + a * x + b) % p
        y = pow(v, (p + 1) // 4, p)
        if (4 * a ** 3 + 27 * b * b) % p and y * y % p == v:
            break
    c, T = Curve(s.name, s.F, a, b, None, 3), (x, y)
    assert b != s.b and not s.on_curve(T)
    assert c.mul(2, T) is not None and c.mul(3, T) is None
    return c, T


def bn_twist():
    bn = CURVE["tpmBN_p256p"]
    q, n = bn.p, bn.n
    F = Fp2(q)
    b = F.mul(F.const(3), F.inv((2, 1)))
    x = F.const(1)
    y = F.sqrt(F.add(F.mul(F.mul(x, x), x), b))
    assert y is not None
    c = Curve("bnTwist", F, F.const(0), b, None, n)
    c.G = c.mul(2 * q - n, (x, y))
    return c


def row(c, op, k1, k2, P):
    assert P is not None and c.on_curve(P)
    k2s = f"{k2:x}" if k2 is not None else ""
    return f'    {{"{c.name}", "{op}", "{k1:x}", "{k2s}", "{c.F.hex(P[0])}", "{c.F.hex(P[1])}"}},'


def main():
    names = ["secp192r1", "secp224r1", "secp256r1", "secp384r1", "secp521r1", "tpmSM2_p256", "tpmBN_p256p"]
    curves = [standard(n) for n in names] + [brainpool160(), bn_twist(), toy18()]
    lines = ["/* Generated by gen_vectors.py; do not edit. { curve, op, k1, k2, x, y } */"]
    for c in curves:
        assert c.on_curve(c.G) and c.mul(c.n, c.G) is None, c.name
        q = rng.randrange(2, c.n)
        Q = c.mul(q, c.G)
        lines.append(row(c, "G", c.n, None, c.G))
        lines.append(row(c, "Q", q, None, Q))
        if hasattr(c, "T"):
            lines.append(row(c, "T", 3, None, c.T))
        for k in [2, c.n - 2, rng.randrange(1, c.n), rng.randrange(1, c.n)]:
            lines.append(row(c, "kG", k, None, c.mul(k, c.G)))
            lines.append(row(c, "kQ", k, None, c.mul(k, Q)))
        for k1, k2 in [(rng.randrange(1, c.n), rng.randrange(1, c.n)), (c.n - 1, 1)]:
            lines.append(row(c, "prod", k1, k2, c.add(c.mul(k1, c.G), c.mul(k2, Q))))
    off, T = off_curve_order3()
    lines.append(row(off, "offT", 3, off.b, T))
    emit(lines, __file__)


if __name__ == "__main__":
    main()
