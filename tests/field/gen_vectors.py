#!/usr/bin/env python3
"""Writes field_vectors.txt: prime fields and their arithmetic computed with Python integers, the
reference of the field tests.

    gen_vectors.py           rewrite field_vectors.txt next to this script
    gen_vectors.py --check   exit 1 when the checked-in file differs from what this script writes

Deterministic (fixed seed). Hex is big-endian, any length. One section a prime, "[P = hex]":
  Qnr = c                          the smallest quadratic non-residue
  A, B, Add, Sub, Mul, Sqr, Neg,   plain values below p and their sums, products ...; Inv is
  Inv, Sqrt                        empty for A = 0, Sqrt the root at most (p-1)/2 or "none"
  A, E, Y                          Y = A^E mod p (E up to twice p's length and more)
  A0, E0 ... An, En, Y             Y = prod Ai^Ei mod p, 2 to 6 bases
  Alg, Msg, H                      H = digest of Msg by the algorithm id, mod p
  Rand = hex                       the element drawn from a generator whose word i is
                                   (i + 1) * 0x9E3779B9 mod 2^32, bits above bits(p) + 128 cleared
Primes: the fixed primes of the curve data, small primes, and random primes of 2 to 1024 bits
with p - 1 = 2^s * odd for chosen s (1, 2, 3 and more).
"""
import hashlib
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "field_vectors.txt")
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "..", "library", "ecc", "data"))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from gen_curve_data import CURVE, is_probable_prime  # noqa: E402  (the curve data's primes and test)
from generated_table import write_or_check  # noqa: E402  (the shared writing and --check step)

FIXED = ["secp192r1", "secp224r1", "secp256r1", "secp384r1", "secp521r1", "tpmSM2_p256", "tpmBN_p256p"]
SMALL = [3, 5, 7, 13, 17, 97]
# (bits, s): a random prime of that size with p - 1 = 2^s * odd
RANDOM = [(4, 2), (8, 1), (17, 1), (31, 2), (32, 3), (33, 1), (63, 5), (64, 2), (65, 3), (96, 1), (127, 2),
          (128, 3), (160, 1), (200, 4), (255, 2), (256, 3), (257, 1), (384, 2), (511, 3), (512, 1),
          (768, 3), (1000, 1), (1023, 2), (1024, 3), (1024, 1)]
HASHES = [(1, "sha1"), (2, "sha256"), (3, "sha224"), (4, "sha512"), (5, "sha384"), (6, "md5"),
          (8, "sha512_224"), (9, "sha512_256")]


def random_prime(rng, bits, s):
    while True:
        p = rng.getrandbits(bits) | (1 << (bits - 1))
        p = (p >> (s + 1) << (s + 1)) | (1 << s) | 1
        if p.bit_length() == bits and is_probable_prime(p):
            return p


def legendre(a, p):
    return pow(a, (p - 1) // 2, p)


def sqrt_mod(a, p):
    """The root at most (p-1)/2, or None for a non-residue."""
    if a == 0:
        return 0
    if legendre(a, p) != 1:
        return None
    r = next(x for x in range(p) if x * x % p == a) if p < 1000 else tonelli(a, p)
    return min(r, p - r)


def tonelli(a, p):
    q, s = p - 1, 0
    while q % 2 == 0:
        q, s = q // 2, s + 1
    z = next(c for c in range(2, p) if legendre(c, p) == p - 1)
    m, c, t, r = s, pow(z, q, p), pow(a, q, p), pow(a, (q + 1) // 2, p)
    while t != 1:
        i, t2 = 0, t
        while t2 != 1:
            t2, i = t2 * t2 % p, i + 1
        b = pow(c, 1 << (m - i - 1), p)
        m, c, t, r = i, b * b % p, t * b * b % p, r * b % p
    return r


def exact_bits(rng, bits):
    return rng.getrandbits(bits) | (1 << (bits - 1)) if bits else 0


def pattern_value(bits):
    words = (bits + 31) // 32
    v = sum((((i + 1) * 0x9E3779B9) & 0xFFFFFFFF) << (32 * i) for i in range(words))
    return v & ((1 << bits) - 1)


def section(rng, p):
    bits = p.bit_length()
    out = [f"[P = {p:x}]", ""]
    qnr = next(c for c in range(2, p) if legendre(c, p) == p - 1)
    out += [f"Qnr = {qnr}", ""]

    values = [0, 1 % p, p - 1, 2 % p, 4 % p, qnr] + [rng.randrange(p) for _ in range(3)]
    values += [(rng.randrange(p) ** 2) % p]
    for i, a in enumerate(values):
        b = values[(i * 7 + 3) % len(values)] if i % 2 else rng.randrange(p)
        root = sqrt_mod(a, p)
        out += [f"A = {a:x}", f"B = {b:x}", f"Add = {(a + b) % p:x}", f"Sub = {(a - b) % p:x}",
                f"Mul = {a * b % p:x}", f"Sqr = {a * a % p:x}", f"Neg = {-a % p:x}",
                f"Inv = {pow(a, -1, p):x}" if a else "Inv =",
                f"Sqrt = {root:x}" if root is not None else "Sqrt = none", ""]

    exps = [0, 1, 2, p - 1, p - 2, exact_bits(rng, bits), exact_bits(rng, 2 * bits + 37)]
    exps += [exact_bits(rng, b) for b in (5, 6, 27, 28, 100, 101) if b < 2 * bits]
    for e in exps:
        a = rng.randrange(p)
        out += [f"A = {a:x}", f"E = {e:x}", f"Y = {pow(a, e, p):x}", ""]

    for n in (2, 3, 6):
        items, y = [], 1
        for i in range(n):
            a = rng.randrange(p)
            e = exact_bits(rng, rng.choice([1, bits // 2 + 1, bits, bits + 40])) if i else 0 if n == 3 else exact_bits(rng, bits)
            y = y * pow(a, e, p) % p
            items += [f"A{i} = {a:x}", f"E{i} = {e:x}"]
        out += items + [f"Y = {y:x}", ""]

    for alg, name in HASHES[rng.randrange(len(HASHES)):][:3]:
        msg = bytes(rng.getrandbits(8) for _ in range(rng.randrange(0, 80)))
        d = int.from_bytes(hashlib.new(name, msg).digest(), "big")
        out += [f"Alg = {alg}", f"Msg = {msg.hex()}", f"H = {d % p:x}", ""]

    out += [f"Rand = {pattern_value(bits + 128) % p:x}", ""]
    return out


def build():
    rng = random.Random(20261217)
    primes = [CURVE[name].p for name in FIXED] + SMALL
    primes += [random_prime(rng, bits, s) for bits, s in RANDOM]
    out = ["# Generated by gen_vectors.py; do not edit.", ""]
    for p in primes:
        assert is_probable_prime(p)
        out += section(rng, p)
    return "\n".join(out)


if __name__ == "__main__":
    sys.exit(write_or_check(build(), OUT, __file__))
