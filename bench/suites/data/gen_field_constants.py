#!/usr/bin/env python3
"""Writes the word arrays of the field and curve benchmarks: the fixed primes from their published
formulas, the tower's constants, and the fourteen fixed curves from the curve data script's
checked parameter sets.

    gen_field_constants.py           rewrite the three .inc files next to this folder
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
  lxcp_gfpec_curves.inc     the curves of the curve-over-field benchmark and their table
                            EC_Fq_DataBase: the library's thirteen standard curves (SEC 2,
                            GB/T 32918.5 SM2, the BN curve of NYSA2_U), typed once in
                            library/ecc/data/gen_curve_data.py and checked there (G on the curve,
                            r*G the point at infinity), with a, b, gx and gy in the words of a
                            field element; then the BN curve's sextic twist y^2 = x^3 + 3/xi over
                            GF(q^2) = GF(q)[u], u^2 = -1, xi = 2 + u, with the generator G2 of
                            order r and the cofactor 2q - r, checked here: G2 on the twist, r*G2
                            the point at infinity, r*(2q - r) within Hasse's bound of q^2 + 1 and
                            taking another point of the twist to infinity. An element of GF(q^2)
                            is c0 + c1*u, the 8 words of c0 then those of c1. Every order has the
                            bit size the benchmark's rows show.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.dirname(HERE)
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "..", "foundation", "data"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "library", "ecc", "data"))
from gen_cpu_tables import write_or_check  # noqa: E402  (the shared writing and --check step)
from gen_curve_data import CURVE, check_curve, is_probable_prime, to_words  # noqa: E402  (the curve data)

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


# ---------------------------------------------------------------- the fixed curves

def nysa2_order(u):
    return 36 * u**4 + 36 * u**3 + 18 * u**2 + 6 * u + 1


# (record name, array prefix, curve of the curve data script, order bits), in the order of the
# benchmark's curve type; the twist of "ecNYSA2_fq" follows as the fourteenth record.
EC_RECORDS = [
    ("secp112r1", "secp112r1", "secp112r1", 112),
    ("secp112r2", "secp112r2", "secp112r2", 110),
    ("secp128r1", "secp128r1", "secp128r1", 128),
    ("secp128r2", "secp128r2", "secp128r2", 126),
    ("secp160r1", "secp160r1", "secp160r1", 161),
    ("secp160r2", "secp160r2", "secp160r2", 161),
    ("secp192r1", "secp192r1", "secp192r1", 192),
    ("secp224r1", "secp224r1", "secp224r1", 224),
    ("secp256r1", "secp256r1", "secp256r1", 256),
    ("secp384r1", "secp384r1", "secp384r1", 384),
    ("secp521r1", "secp521r1", "secp521r1", 521),
    ("ecSM2", "sm2", "tpmSM2_p256", 256),
    ("ecNYSA2_fq", "nysa2", "tpmBN_p256p", 256),
]

# The generator G2 of the twist, c0 and c1 of each coordinate (most significant digit first).
TWIST_G2 = (
    (0xE20171C54AA3DA0521670413743CCF22D25D52683D32470EF6021343BF282394,
     0x592D1EF653A85A8046CCDC254FBB565643433BF6289653E27DF7B212BAA189BE),
    (0xAE60A4E751FFD350C621E703312826BD55E8B59A4D916838414DB822DD2335AE,
     0x1AB442F989AFE5ADF80274F87645E2532CDC61819093D6132C90FE8951B92421),
)


class Fq2:
    """GF(q^2) = GF(q)[u], u^2 = -1: c0 + c1*u."""

    def __init__(self, q, c0, c1=0):
        self.q, self.c = q, (c0 % q, c1 % q)

    def __add__(self, o):
        return Fq2(self.q, self.c[0] + o.c[0], self.c[1] + o.c[1])

    def __sub__(self, o):
        return Fq2(self.q, self.c[0] - o.c[0], self.c[1] - o.c[1])

    def __mul__(self, o):
        (a, b), (c, d) = self.c, o.c
        return Fq2(self.q, a * c - b * d, a * d + b * c)

    def __pow__(self, e):
        r, x = Fq2(self.q, 1), self
        for bit in bin(e)[2:]:
            r = r * r
            if bit == "1":
                r = r * x
        return r

    def __eq__(self, o):
        return self.c == o.c

    def inverse(self):
        a, b = self.c
        n = pow(a * a + b * b, -1, self.q)
        return Fq2(self.q, a * n, -b * n)

    def conjugate(self):  # the Frobenius x -> x^q
        return Fq2(self.q, self.c[0], -self.c[1])

    def sqrt(self):
        """A square root for q = 3 mod 4, or None."""
        q = self.q
        a1 = self ** ((q - 3) // 4)
        alpha = a1 * a1 * self
        minus_one = Fq2(q, -1)
        if alpha.conjugate() * alpha == minus_one:
            return None
        x0 = a1 * self
        if alpha == minus_one:
            return Fq2(q, 0, 1) * x0
        return (Fq2(q, 1) + alpha) ** ((q - 1) // 2) * x0


def twist_add(P, Q):
    """P + Q on y^2 = x^3 + b' in affine coordinates; None is the point at infinity."""
    if P is None:
        return Q
    if Q is None:
        return P
    (x1, y1), (x2, y2) = P, Q
    q = x1.q
    if x1 == x2:
        if y1 + y2 == Fq2(q, 0):
            return None
        slope = x1 * x1 * Fq2(q, 3) * (y1 + y1).inverse()
    else:
        slope = (y2 - y1) * (x2 - x1).inverse()
    x3 = slope * slope - x1 - x2
    return (x3, slope * (x1 - x3) - y1)


def twist_multiply(k, P):
    R = None
    for bit in bin(k)[2:]:
        R = twist_add(R, R)
        if bit == "1":
            R = twist_add(R, P)
    return R


def twist():
    """b', G2, r and h' of the sextic twist of the BN curve, checked."""
    q, r = nysa2_prime(NYSA2_U), nysa2_order(NYSA2_U)
    bn = CURVE["tpmBN_p256p"]
    assert (bn.p, bn.n, bn.a, bn.b, bn.G) == (q, r, 0, 3, (1, 2)), "the BN curve is not that of NYSA2_U"
    xi = Fq2(q, 2, 1)
    b = Fq2(q, 3) * xi.inverse()
    G2 = (Fq2(q, *TWIST_G2[0]), Fq2(q, *TWIST_G2[1]))

    def on_twist(P):
        return P[1] * P[1] == P[0] * P[0] * P[0] + b

    assert on_twist(G2), "G2 is not on the twist"
    assert twist_multiply(r, G2) is None, "r*G2 is not the point at infinity"
    cofactor = 2 * q - r
    order = cofactor * r
    assert (q * q + 1 - order) ** 2 <= 4 * q * q, "h'*r is outside Hasse's bound of q^2 + 1"
    # A point of the twist that is not in G2's group: h'*r takes it to infinity too.
    x = Fq2(q, 1)
    while (x * x * x + b).sqrt() is None:
        x = x + Fq2(q, 0, 1)
    P = (x, (x * x * x + b).sqrt())
    assert on_twist(P) and twist_multiply(r, P) is not None, "no point outside G2's group found"
    assert twist_multiply(order, P) is None, "h'*r does not take the twist's points to infinity"
    return b, G2, r, cofactor


def curve_records():
    """(record name, [(array name, words)] for a, b, gx, gy, r, h, comment) of the fourteen
    curves, each checked."""
    records = []
    for index, (record, prefix, name, order_bits) in enumerate(EC_RECORDS):
        c = CURVE[name]
        fail = check_curve(c)
        assert not fail, "; ".join(fail)
        assert c.p == PRIMES[index][2], f"{record}: the curve's prime is not fixed prime {index}"
        assert c.n.bit_length() == order_bits, f"{record}: the order has {c.n.bit_length()} bits"
        element = (c.p_bits + 31) // 32
        arrays = [(f"{prefix}_{s}", to_words(v, element)) for s, v in
                  (("a", c.a), ("b", c.b), ("gx", c.gx), ("gy", c.gy))]
        arrays += [(f"{prefix}_r", to_words(c.n, c.r_words)), (f"{prefix}_h", [c.h])]
        records.append((record, arrays, f"{c.title}: a {c.p_bits}-bit prime, order {order_bits} bits, "
                                        f"cofactor {c.h}"))
    b, G2, r, cofactor = twist()

    def element(x):
        return to_words(x.c[0], 8) + to_words(x.c[1], 8)

    arrays = [("nysa2_a2", [0] * 16), ("nysa2_b2", element(b)), ("nysa2_gx2", element(G2[0])),
              ("nysa2_gy2", element(G2[1])), ("nysa2_r2", to_words(r, 8)), ("nysa2_h2", to_words(cofactor, 8))]
    assert r.bit_length() == 256 and cofactor.bit_length() == 256
    records.append(("ecNYSA2_Fq2", arrays, "the sextic twist y^2 = x^3 + 3/xi over GF(q^2), order 256 bits, "
                                           "cofactor 2q - r"))
    return records


def curves_table():
    lines = ["// Written by data/gen_field_constants.py from the curve data of library/ecc/data/gen_curve_data.py",
             "// and the BN curve's twist; do not edit. Each number least significant word first; an",
             "// element of GF(q^2) is the 8 words of c0, then the 8 words of c1 (c0 + c1*u, u^2 = -1)."]
    rows = []
    for record, arrays, comment in curve_records():
        lines += ["", f"// {record}: {comment}"]
        row = [f'"{record}"']
        for array, words in arrays:
            lines += c_array(f"static const unsigned int {array}[{len(words)}]", words)
            row += [array, str(len(words))]
        rows.append("    {" + ", ".join(row) + "},")
    lines += ["", "// Indexed by fixECoPrimeType: name, then a, b, gx, gy, r and h, each with its word count.",
              f"const EC_Fq_Params EC_Fq_DataBase[{len(rows)}] = {{"] + rows + ["};"]
    return lines


TABLES = {
    "lxcp_gfp_primes.inc": primes_table,
    "lxcp_gfpparams_tower.inc": tower_table,
    "lxcp_gfpec_curves.inc": curves_table,
}


def main():
    return write_or_check(TABLES, OUT, "bench/suites/data/gen_field_constants.py")


if __name__ == "__main__":
    sys.exit(main())
