#!/usr/bin/env python3
"""Writes the word arrays of the field benchmarks from the published formulas of their primes.

    gen_field_constants.py           rewrite the two .inc files next to this folder
    gen_field_constants.py --check   exit 1 when a checked-in .inc differs, or a value fails
                                     its checks

Tables:
  lxcp_gfp_primes.inc       the thirteen fixed primes, least significant word first: each a
                            probable prime (the curve data's Miller-Rabin test over 40 bases)
                            of the listed bit size, stored in exactly ceil(bits / 32) words
  lxcp_gfpparams_tower.inc  the low coefficients g0 of the moduli x^d + g0 of the NYSA2 tower
                            over its prime q: x^2 + 1 (u^2 = -1), v^3 + g0 with g0 = -xi,
                            xi = 2 + u (v^3 = xi), w^2 + g0 with g0 = -v (w^2 = v); an element
                            is its coefficients over the field below, constant term first,
                            written out down to GF(q) words
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.dirname(HERE)
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "..", "foundation", "data"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "library", "ecc"))
from gen_cpu_tables import write_or_check  # noqa: E402  (the shared writing and --check step)
from gen_curve_data import is_probable_prime, to_words  # noqa: E402  (the curve data's arithmetic)

# The Barreto-Naehrig parameter of the 256-bit pairing prime.
NYSA2_U = -0x6882F5C030B0A801


def nysa2_prime(u):
    return 36 * u**4 + 36 * u**3 + 24 * u**2 + 6 * u + 1


# (array suffix, bits, prime, where it comes from), in the order of the benchmark's prime types.
PRIMES = [
    ("112r1", 112, (2**128 - 3) // 76439, "(2^128 - 3) / 76439"),
    ("112r2", 112, (2**128 - 3) // 76439, "(2^128 - 3) / 76439"),
    ("128r1", 128, 2**128 - 2**97 - 1, "2^128 - 2^97 - 1"),
    ("128r2", 128, 2**128 - 2**97 - 1, "2^128 - 2^97 - 1"),
    ("160r1", 160, 2**160 - 2**31 - 1, "2^160 - 2^31 - 1"),
    ("160r2", 160, 2**160 - 2**32 - 21389, "2^160 - 2^32 - 21389"),
    ("192r1", 192, 2**192 - 2**64 - 1, "2^192 - 2^64 - 1"),
    ("224r1", 224, 2**224 - 2**96 + 1, "2^224 - 2^96 + 1"),
    ("256r1", 256, 2**256 - 2**224 + 2**192 + 2**96 - 1, "2^256 - 2^224 + 2^192 + 2^96 - 1"),
    ("384r1", 384, 2**384 - 2**128 - 2**96 + 2**32 - 1, "2^384 - 2^128 - 2^96 + 2^32 - 1"),
    ("521r1", 521, 2**521 - 1, "2^521 - 1"),
    ("SM2", 256, 2**256 - 2**224 - 2**96 + 2**64 - 1, "2^256 - 2^224 - 2^96 + 2^64 - 1"),
    ("NYSA2", 256, nysa2_prime(NYSA2_U), "36u^4 + 36u^3 + 24u^2 + 6u + 1, u = -0x6882F5C030B0A801"),
]

def c_array(decl, words):
    lines = [decl + " = {"]
    for i in range(0, len(words), 4):
        lines.append("    " + ", ".join(f"0x{w:08X}" for w in words[i:i + 4]) + ",")
    lines.append("};")
    return lines


def primes_table():
    lines = ["// Written by data/gen_field_constants.py from the formulas below; do not edit.",
             "// Each prime least significant word first, in exactly ceil(bits / 32) words."]
    for suffix, bits, p, formula in PRIMES:
        assert is_probable_prime(p), f"{suffix} is not prime"
        assert p.bit_length() == bits, f"{suffix} has {p.bit_length()} bits, not {bits}"
        count = (bits + 31) // 32
        lines.append("")
        lines.append(f"// {bits} bits: {formula}")
        lines += c_array(f"const unsigned int tb_dataPrime{suffix}[{count}]", to_words(p, count))
    return lines


def tower_table():
    q = nysa2_prime(NYSA2_U)
    # GF(q) coefficients, constant term first: -xi = -(2 + u) in GF(q^2); -v in GF(q^6),
    # v = (0, 1, 0) over GF(q^2).
    neg_xi = [(-2) % q, (-1) % q]
    neg_v = [0, 0, (-1) % q, 0, 0, 0]
    assert all((a + b) % q == 0 for a, b in zip(neg_xi, [2, 1]))

    def flat(coefficients):
        out = []
        for c in coefficients:
            out += to_words(c, 8)
        return out

    lines = ["// Written by data/gen_field_constants.py from the NYSA2 prime; do not edit.",
             "// The low coefficient g0 of each modulus x^d + g0 of the tower, as an element of the",
             "// field below: GF(q) coefficients, constant term first, each in 8 words."]
    for name, coefficients, meaning in [
        ("nysa20_beta", [1], "GF(q^2) = GF(q)[u], u^2 = -1: g0 = 1"),
        ("nysa20_negxi", neg_xi, "GF(q^6) = GF(q^2)[v], v^3 = xi = 2 + u: g0 = -xi"),
        ("nysa20_negvi", neg_v, "GF(q^12) = GF(q^6)[w], w^2 = v: g0 = -v"),
    ]:
        words = flat(coefficients)
        lines.append("")
        lines.append(f"// {meaning}")
        lines += c_array(f"static const unsigned int {name}[{len(words)}]", words)
    return lines


TABLES = {
    "lxcp_gfp_primes.inc": primes_table,
    "lxcp_gfpparams_tower.inc": tower_table,
}


def main():
    return write_or_check(TABLES, OUT, "bench/suites/data/gen_field_constants.py")


if __name__ == "__main__":
    sys.exit(main())
