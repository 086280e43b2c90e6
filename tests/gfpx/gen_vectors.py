#!/usr/bin/env python3
"""Writes vectors.inc: extension fields F[x]/(m(x)) modelled with Python integers, and the
products, squares, inverses and powers the library must give in them.

Run from this folder:  python3 gen_vectors.py > vectors.inc
The output is deterministic (fixed seed); gen_vectors.py --check (a ctest) exits 1 when
vectors.inc differs from it.

Two tables. Fields { name, prime, parent, degree, method, modulus }: a prime field has parent -1
and its prime in hex; an extension names its ground by index, its degree, the method record it
is built with (binom2, binom3, binom, binom2_nysa2, binom3_nysa2 or com) and its modulus's low
coefficients g_0 .. (one ground element each; the binomial records take g_0 alone). Cases
{ field, op, a, b, r }: op "mul" (r = a*b), "sqr" (r = a^2), "inv" (r = 1/a, "" when a has no
inverse), "exp" (r = a^b, b an exponent in hex). Elements are written as their prime-field
coefficients, lowest first, each in hex, separated by spaces (plain values, not Montgomery).
"""
import os
import random
import sys

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "library", "ecc", "data"))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from gen_curve_data import is_probable_prime  # noqa: E402  (the curve data's primality test)
from generated_table import emit  # noqa: E402  (the shared output step, --check included)

rng = random.Random(20261217)


class Prime:
    def __init__(self, p):
        self.p, self.size, self.D = p, p, 1

    def zero(self): return 0
    def one(self): return 1
    def add(self, a, b): return (a + b) % self.p
    def sub(self, a, b): return (a - b) % self.p
    def neg(self, a): return -a % self.p
    def mul(self, a, b): return a * b % self.p
    def inv(self, a): return pow(a, -1, self.p)
    def is_zero(self, a): return a == 0
    def rand(self): return rng.randrange(self.p)
    def flat(self, a): return [a]


class Ext:
    """ground[x]/(x^d + g[d-1] x^(d-1) + ... + g[0])."""

    def __init__(self, ground, g):
        self.F, self.g, self.d = ground, list(g), len(g)
        self.size, self.D = ground.size ** self.d, ground.D * self.d

    def zero(self): return tuple(self.F.zero() for _ in range(self.d))
    def one(self): return (self.F.one(),) + tuple(self.F.zero() for _ in range(self.d - 1))
    def add(self, a, b): return tuple(self.F.add(x, y) for x, y in zip(a, b))
    def sub(self, a, b): return tuple(self.F.sub(x, y) for x, y in zip(a, b))
    def neg(self, a): return tuple(self.F.neg(x) for x in a)
    def is_zero(self, a): return all(self.F.is_zero(x) for x in a)
    def rand(self): return tuple(self.F.rand() for _ in range(self.d))
    def flat(self, a): return [w for c in a for w in self.F.flat(c)]

    def mul(self, a, b):
        F, d = self.F, self.d
        prod = [F.zero()] * (2 * d - 1)
        for i in range(d):
            for j in range(d):
                prod[i + j] = F.add(prod[i + j], F.mul(a[i], b[j]))
        for k in range(2 * d - 2, d - 1, -1):  # x^k = -x^(k-d) * sum g_j x^j
            c, prod[k] = prod[k], F.zero()
            for j in range(d):
                prod[k - d + j] = F.sub(prod[k - d + j], F.mul(c, self.g[j]))
        return tuple(prod[:d])

    def pow(self, a, e):
        r = self.one()
        for bit in bin(e)[2:] if e else "":
            r = self.mul(r, r)
            if bit == "1":
                r = self.mul(r, a)
        return r

    def inv(self, a):  # Fermat: independent of the library's Euclidean inverse
        return self.pow(a, self.size - 2)


# ---- polynomials over a field, for the irreducibility test (Rabin) ----

def pnorm(F, f):
    f = list(f)
    while f and F.is_zero(f[-1]):
        f.pop()
    return f


def pmod(F, a, f):
    a = pnorm(F, a)
    lead = F.one() if f[-1] == F.one() else F.inv(f[-1])
    while len(a) >= len(f):
        c = F.mul(a[-1], lead)
        s = len(a) - len(f)
        for i, fc in enumerate(f):
            a[s + i] = F.sub(a[s + i], F.mul(c, fc))
        a = pnorm(F, a)
    return a


def pmulmod(F, a, b, f):
    if not a or not b:
        return []
    prod = [F.zero()] * (len(a) + len(b) - 1)
    for i, x in enumerate(a):
        for j, y in enumerate(b):
            prod[i + j] = F.add(prod[i + j], F.mul(x, y))
    return pmod(F, prod, f)


def ppowmod(F, a, e, f):
    r = [F.one()]
    for bit in bin(e)[2:]:
        r = pmulmod(F, r, r, f)
        if bit == "1":
            r = pmulmod(F, r, a, f)
    return r


def pgcd(F, a, b):
    a, b = pnorm(F, a), pnorm(F, b)
    while b:
        a, b = b, pmod(F, a, b)
    return a


def irreducible(F, g):
    """x^d + g[d-1] x^(d-1) + ... + g[0] over F."""
    d = len(g)
    f = list(g) + [F.one()]
    x = [F.zero(), F.one()]
    frob = [x]  # x^(q^k) mod f for k = 0 .. d
    for _ in range(d):
        frob.append(ppowmod(F, frob[-1], F.size, f))
    if pnorm(F, [F.sub(u, v) for u, v in zip(frob[d] + [F.zero()] * 2, x + [F.zero()] * (len(frob[d]) + 2))]):
        return False
    for r in [r for r in (2, 3, 5, 7) if d % r == 0]:
        h = frob[d // r]
        h = h + [F.zero()] * (2 - len(h))
        h = [F.sub(h[0], x[0]), F.sub(h[1], x[1])] + h[2:]
        if len(pgcd(F, h, f)) > 1:
            return False
    return True


def irreducible_binomial(F, d):
    while True:
        g0 = F.rand()
        if not F.is_zero(g0) and irreducible(F, [g0] + [F.zero()] * (d - 1)):
            return g0


def irreducible_general(F, d):
    while True:
        g = [F.rand() for _ in range(d)]
        if not any(F.is_zero(c) for c in g) and irreducible(F, g):
            return g


# ---- tables ----

fields, cases = [], []


def hexs(F, a):
    return " ".join(format(v, "x") for v in F.flat(a))


def add_field(name, model, prime=0, parent=-1, method="", modulus=None, ground=None):
    mod = " | ".join(hexs(ground, c) for c in modulus) if modulus else ""
    fields.append((name, format(prime, "x") if prime else "", parent, getattr(model, "d", 1), method, mod))
    return len(fields) - 1


def add_cases(index, E, muls=3, exps=(), invs=2, extra_a=()):
    for _ in range(muls):
        a, b = E.rand(), E.rand()
        cases.append((index, "mul", hexs(E, a), hexs(E, b), hexs(E, E.mul(a, b))))
        cases.append((index, "sqr", hexs(E, a), "", hexs(E, E.mul(a, a))))
    for a in [E.rand() for _ in range(invs)] + list(extra_a):
        cases.append((index, "inv", hexs(E, a), "", hexs(E, E.inv(a))))
    for e in exps:
        a = E.rand()
        cases.append((index, "exp", hexs(E, a), format(e, "x"), hexs(E, E.pow(a, e))))


def binomial_prime(bits):
    """The largest prime below 2^bits that is 1 mod 420: then x^d + g0 is irreducible for
    suitable g0 at every degree 2 to 8 (each prime factor of d divides p - 1, and 4 | p - 1)."""
    p = (1 << bits) - 1
    p -= (p - 1) % 420
    while not is_probable_prime(p):
        p -= 420
    return p


P1 = binomial_prime(32)
P2 = binomial_prime(64)
P8 = binomial_prime(256)
BN = 0xFFFFFFFFFFFCF0CD46E5F25EEE71A49F0CDC65FB12980A82D3292DDBAED33013

for p, name, binom_degrees, general_degrees in (
        (P1, "p32", range(2, 9), range(2, 9)),
        (P2, "p64", (2, 3, 5, 8), (3, 4)),
        (P8, "p256", range(2, 9), (3,))):
    F = Prime(p)
    root = add_field(name, F, prime=p)
    words = (p.bit_length() + 31) // 32
    for d in binom_degrees:
        g0 = irreducible_binomial(F, d)
        E = Ext(F, [g0] + [0] * (d - 1))
        method = {2: "binom2", 3: "binom3"}.get(d, "binom")
        i = add_field("%s^%d binomial" % (name, d), E, parent=root, method=method, modulus=[g0], ground=F)
        add_cases(i, E, exps=(0, 1, rng.getrandbits(32 * words * d)) if d <= 4 or words == 1 else (0, 1, 7),
                  extra_a=[(rng.randrange(1, p),) + (0,) * (d - 1)])
    for d in general_degrees:
        g = irreducible_general(F, d)
        E = Ext(F, g)
        i = add_field("%s^%d general" % (name, d), E, parent=root, method="com", modulus=g, ground=F)
        add_cases(i, E, exps=(rng.getrandbits(32 * words * d),))

    # x^2 + g0 with -g0 = s^2: x + s divides it and has no inverse
    s = rng.randrange(2, p)
    E = Ext(F, [(-s * s) % p, 0])
    i = add_field("%s^2 reducible" % name, E, parent=root, method="binom2", modulus=[(-s * s) % p], ground=F)
    cases.append((i, "inv", hexs(E, (s, 1)), "", ""))
    cases.append((i, "inv", hexs(E, ((s * 5) % p, 5)), "", ""))

    # a degree-2-over-degree-2 tower
    if words < 8:
        g0 = irreducible_binomial(F, 2)
        E2 = Ext(F, [g0, 0])
        i2 = add_field("%s^2 tower base" % name, E2, parent=root, method="binom2", modulus=[g0], ground=F)
        h0 = irreducible_binomial(E2, 2)
        E4 = Ext(E2, [h0, E2.zero()])
        i4 = add_field("%s^2^2 tower" % name, E4, parent=i2, method="binom2", modulus=[h0], ground=E2)
        add_cases(i4, E4, exps=(0, 1, rng.getrandbits(32 * words * 4)),
                  extra_a=[(E2.rand(), E2.zero())])

# The pairing tower over the BN prime, with the stored constants the tower kernels agree with:
# u^2 = -1, v^3 = xi = 2 + u, w^2 = v.
Fq = Prime(BN)
q = add_field("q", Fq, prime=BN)
Fq2 = Ext(Fq, [1, 0])
i2 = add_field("q^2", Fq2, parent=q, method="binom2_nysa2", modulus=[1], ground=Fq)
xi = (2, 1)
Fq6 = Ext(Fq2, [Fq2.neg(xi), Fq2.zero(), Fq2.zero()])
i6 = add_field("q^6", Fq6, parent=i2, method="binom3_nysa2", modulus=[Fq2.neg(xi)], ground=Fq2)
v = (Fq2.zero(), Fq2.one(), Fq2.zero())
Fq12 = Ext(Fq6, [Fq6.neg(v), Fq6.zero()])
i12 = add_field("q^12", Fq12, parent=i6, method="binom2_nysa2", modulus=[Fq6.neg(v)], ground=Fq6)
for i, E in ((i2, Fq2), (i6, Fq6), (i12, Fq12)):
    add_cases(i, E, muls=2, invs=1, exps=(rng.getrandbits(256),) if E is not Fq12 else ())
cases.append((i12, "exp", hexs(Fq12, Fq12.rand()), "", ""))  # placeholder replaced below
a = Fq12.rand()
e = rng.getrandbits(64)
cases[-1] = (i12, "exp", hexs(Fq12, a), format(e, "x"), hexs(Fq12, Fq12.pow(a, e)))

lines = ["/* Generated by gen_vectors.py; do not edit. */", "#ifdef GFPX_FIELDS"]
lines += ['{"%s", "%s", %d, %d, "%s", "%s"},' % f for f in fields]
lines += ["#endif", "#ifdef GFPX_CASES"]
lines += ['{%d, "%s", "%s", "%s", "%s"},' % c for c in cases]
lines += ["#endif"]
emit(lines, __file__)
