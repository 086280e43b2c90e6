#!/usr/bin/env python3
"""Derives the nibble tables of aes_block.ssse3.cpp from the field definitions and checks them.

GF(2^4) = GF(2)[x]/(x^4 + x + 1); the composite field is GF(2^4)[y]/(y^2 + y + 9); a byte
holds a*y + b as (a << 4) | b. T is the isomorphism from the AES field that maps 0x02 to 0x2E,
given by its two nibble tables. Prints every table as C initialisers; with --check (a ctest)
it exits 1 unless the tables of aes_block.ssse3.cpp are these, row by row (LAYOUT)."""
import os
import re
import sys


def gf16_mul(a, b):
    r = 0
    for i in range(4):
        if b >> i & 1:
            r ^= a << i
    for i in range(7, 3, -1):
        if r >> i & 1:
            r ^= 0b10011 << (i - 4)
    return r


def composite_mul(p, q):
    a, b, c, d = p >> 4, p & 15, q >> 4, q & 15
    ac = gf16_mul(a, c)
    return (ac ^ gf16_mul(a, d) ^ gf16_mul(b, c)) << 4 | (gf16_mul(9, ac) ^ gf16_mul(b, d))


def aes_mul(a, b):
    r = 0
    while b:
        if b & 1:
            r ^= a
        a <<= 1
        if a & 0x100:
            a ^= 0x11B
        b >>= 1
    return r


TRANS_FWD_LO = [0x00, 0x01, 0x2E, 0x2F, 0x49, 0x48, 0x67, 0x66, 0x43, 0x42, 0x6D, 0x6C, 0x0A, 0x0B, 0x24, 0x25]
TRANS_FWD_HI = [0x00, 0x35, 0xD0, 0xE5, 0x3D, 0x08, 0xED, 0xD8, 0xE9, 0xDC, 0x39, 0x0C, 0xD4, 0xE1, 0x04, 0x31]
TRANS_INV_LO = [0x00, 0x01, 0x5C, 0x5D, 0xE0, 0xE1, 0xBC, 0xBD, 0x50, 0x51, 0x0C, 0x0D, 0xB0, 0xB1, 0xEC, 0xED]
TRANS_INV_HI = [0x00, 0x1F, 0xEE, 0xF1, 0x55, 0x4A, 0xBB, 0xA4, 0x6A, 0x75, 0x84, 0x9B, 0x3F, 0x20, 0xD1, 0xCE]


def gf16_inv(v):
    return next(w for w in range(1, 16) if gf16_mul(v, w) == 1) if v else 0


def by_reciprocal(table):
    """A table indexed by a nibble u of the inversion's output, rebuilt to be indexed by the
    nibble the inversion leaves in its place: 1/u (see inverse_nibbles); index 0 is not met."""
    return [table[0]] + [table[gf16_inv(v)] for v in range(1, 16)]


def pshufb(table, index):
    return 0 if index & 0x80 else table[index & 15]


INV_TBL = [0x80] + [gf16_inv(v) for v in range(1, 16)]
INV9_TBL = [0x80] + [gf16_inv(gf16_mul(9, v)) for v in range(1, 16)]
MUL9_TBL = [gf16_mul(9, v) for v in range(16)]


def inverse_nibbles(p):
    """The inversion of the block functions on the byte p = a y + b: with D = 9 a^2 + a b + b^2
    and j = a + b, the inverse is (a y + j) / D, and the two nibbles it returns are
    D / a = 1 / (1/j + 1/b) + 9 a and D / j = 1 / (1/(9 a) + 1/(9 b)) + 9 a + b.
    1/0 is 0x80: a sum that holds it has its top bit set and its reciprocal read by the byte
    shuffle is 0, which is the value of the term (j b / a or 9 a b / j) in that case; a
    nibble whose coordinate is 0 (a = 0, or j = 0) comes out with its top bit set, and every
    table read with it gives 0."""
    a, b = p >> 4, p & 15
    j = a ^ b
    hi = pshufb(INV_TBL, INV_TBL[j] ^ INV_TBL[b]) ^ MUL9_TBL[a]
    lo = pshufb(INV_TBL, INV9_TBL[a] ^ INV9_TBL[b]) ^ MUL9_TBL[a] ^ b
    return lo, hi


def T(v):
    return TRANS_FWD_LO[v & 15] ^ TRANS_FWD_HI[v >> 4]


def T_inv(v):
    return TRANS_INV_LO[v & 15] ^ TRANS_INV_HI[v >> 4]


def affine_linear(v):
    """The linear part of the S-box affine map of FIPS-197."""
    r = 0
    for i in range(8):
        bit = 0
        for k in (0, 4, 5, 6, 7):
            bit ^= v >> ((i + k) % 8) & 1
        r |= bit << i
    return r


def frame_tables(name, order, column_ror, with_tau3):
    """The byte orders of the multi-block form, which leaves ShiftRows out of the rounds.

    The state after the middle round r is kept as y[j] = x[P_f[j]] with f = r mod 4, P_0 the
    identity and P_(f+1)[j] = order^-1[P_f[j]]; then the shuffle of every MixColumns term
    from the S-box output of frame f is the k-th power of one rotation tau_f, the round key
    enters through P_(f+1), and the last round applies ShiftRows from frame f through
    fin_f[j] = P_f^-1[order[j]]."""
    def apply(p, v):
        return [v[p[j]] for j in range(16)]

    order_inv = [order.index(j) for j in range(16)]
    terms = [order]
    index = list(range(16))
    for k in range(1, 4):
        index = [column_ror[i] for i in index]
        terms.append([order[i] for i in index])
    frame = [list(range(16))]
    for f in range(4):
        frame.append([order_inv[frame[f][j]] for j in range(16)])
    assert frame[4] == frame[0]
    tau, tau3, fin = [], [], []
    for f in range(4):
        inv = [frame[f].index(j) for j in range(16)]
        nxt = frame[f + 1]
        powers = [[inv[terms[k][nxt[j]]] for j in range(16)] for k in range(4)]
        assert powers[0] == list(range(16))
        w = list(range(16))
        for k in range(1, 4):
            w = apply(powers[1], w)
            assert w == powers[k]
        tau.append(powers[1])
        tau3.append(powers[3])
        fin.append([inv[order[j]] for j in range(16)])
    return ([("%s frame %d: tau" % (name, f), tau[f]) for f in range(4)] +
            [("%s frame %d: tau^3" % (name, f), tau3[f]) for f in range(4) if with_tau3] +
            [("%s frame %d: round key order P" % (name, f), frame[f]) for f in range(4)] +
            [("%s frame %d: last ShiftRows" % (name, f), fin[f]) for f in range(4)])


def ctr_tables(order, column_ror):
    """CTR groups of four counter blocks that differ in byte 15 only. The first middle round
    reads byte 15 only into the outputs of the tau_0 orbit of position 15 (a column of the
    frame); the orbit of every position m = 0..3 holds block m's copy of that column: pack
    gathers it (position tau^i(m) from tau^i(0)), unpack m puts block m's column back in
    place, rest keeps the other columns, shared by the four blocks."""
    tau = frame_tables("", order, column_ror, with_tau3=False)[0][1]
    orbit = [0]
    while tau[orbit[-1]] != 0:
        orbit.append(tau[orbit[-1]])
    assert orbit[-1] == 15 and len(orbit) == 4
    pack = [None] * 16
    unpack = [[0x80] * 16 for _ in range(4)]
    for m in range(4):
        p = m
        for q in orbit:
            pack[p] = q
            unpack[m][q] = p
            p = tau[p]
        assert p == m
    assert None not in pack
    inc = [0] * 16
    for m in range(4):
        inc[unpack[m][15]] = m
    step = [4 if x else 0 for x in inc]
    step[unpack[0][15]] = 4
    rest = [0 if j in orbit else 0xFF for j in range(16)]
    # Round 2: A, 2 A of the column copies give every block's part of MixColumns in frame 1,
    # where every orbit of tau_1 meets the column in one position, k steps from p with the
    # coefficient (2, 3, 1, 1)[k].
    tau1 = frame_tables("", order, column_ror, with_tau3=False)[1][1]
    spread = []
    for m in range(4):
        from_a, from_2a = [0x80] * 16, [0x80] * 16
        for p in range(16):
            q, k = p, 0
            while q not in orbit:
                q, k = tau1[q], k + 1
            assert k < 4
            coefficient = (2, 3, 1, 1)[k]
            if coefficient in (1, 3):
                from_a[p] = unpack[m][q]
            if coefficient in (2, 3):
                from_2a[p] = unpack[m][q]
        spread += [("CTR round 2 block %d from A" % m, from_a), ("CTR round 2 block %d from 2A" % m, from_2a)]
    for q0 in orbit:
        cycle = [q0]
        while tau1[cycle[-1]] != q0:
            cycle.append(tau1[cycle[-1]])
        assert len(cycle) == 4 and len(set(cycle) & set(orbit)) == 1
    return ([("CTR pack", pack), ("CTR block increments", inc), ("CTR group step", step), ("CTR rest", rest)] +
            [("CTR unpack %d" % m, unpack[m]) for m in range(4)] + spread)


def derive():
    """Every table, as (name, values), in the printed order."""
    for u in range(256):
        assert T_inv(T(u)) == u
        for v in range(256):
            assert T(aes_mul(u, v)) == composite_mul(T(u), T(v))
    affine_inv = [0] * 256
    for v in range(256):
        affine_inv[affine_linear(v)] = v
    composite_inv = [0] * 256
    for u in range(1, 256):
        composite_inv[u] = next(v for v in range(1, 256) if composite_mul(u, v) == 1)
    for p in range(256):
        lo, hi = inverse_nibbles(p)
        assert lo & 0x70 == 0 and hi & 0x70 == 0
        lo, hi = pshufb(by_reciprocal(list(range(16))), lo), pshufb(by_reciprocal(list(range(16))), hi)
        assert hi << 4 | lo == composite_inv[p]

    def mul(c):
        return [composite_mul(T(c), v) for v in range(16)], [composite_mul(T(c), v << 4) for v in range(16)]

    tables = [
        ("GF16_inv", INV_TBL), ("GF16_inv9", INV9_TBL), ("GF16_mul9", MUL9_TBL),
        ("FwdAffineLO", by_reciprocal([T(affine_linear(T_inv(v))) for v in range(16)])),
        ("FwdAffineHI", by_reciprocal([T(affine_linear(T_inv(v << 4))) for v in range(16)])),
        ("FwdAffineCnt", [T(0x63)] * 16),
        ("FwdAffine2xLO", by_reciprocal([composite_mul(T(2), T(affine_linear(T_inv(v)))) for v in range(16)])),
        ("FwdAffine2xHI", by_reciprocal([composite_mul(T(2), T(affine_linear(T_inv(v << 4)))) for v in range(16)])),
        ("FwdAffineNativeLO: T^-1 FwdAffineLO", by_reciprocal([affine_linear(T_inv(v)) for v in range(16)])),
        ("FwdAffineNativeHI: T^-1 FwdAffineHI", by_reciprocal([affine_linear(T_inv(v << 4)) for v in range(16)])),
        ("FwdAffine3xLO: T(0x03) FwdAffineLO", by_reciprocal([composite_mul(T(3), T(affine_linear(T_inv(v)))) for v in range(16)])),
        ("FwdAffine3xHI: T(0x03) FwdAffineHI", by_reciprocal([composite_mul(T(3), T(affine_linear(T_inv(v << 4)))) for v in range(16)])),
        ("InvAffineLO", [T(affine_inv[T_inv(v)]) for v in range(16)]),
        ("InvAffineHI", [T(affine_inv[T_inv(v << 4)]) for v in range(16)]),
        ("InvAffineCnt", [T(affine_inv[0x63])] * 16),
        ("InvAffineTransLO: InvAffine of TransFwdLO", [T(affine_inv[v]) for v in range(16)]),
        ("InvAffineTransHI: InvAffine of TransFwdHI", [T(affine_inv[v << 4]) for v in range(16)]),
        ("InvOutTransLO: TransInvLO of the inversion's nibble", by_reciprocal(TRANS_INV_LO)),
        ("InvOutTransHI: TransInvHI of the inversion's nibble", by_reciprocal(TRANS_INV_HI)),
    ]
    def inv_affine(v):
        return T(affine_inv[T_inv(v)])

    for v in range(256):
        fwd_lo = [T(affine_linear(T_inv(x))) for x in range(16)]
        fwd_hi = [T(affine_linear(T_inv(x << 4))) for x in range(16)]
        assert T_inv(fwd_lo[v & 15] ^ fwd_hi[v >> 4]) == affine_linear(T_inv(v))
        assert inv_affine(T(v)) ^ inv_affine(0) == T(affine_inv[v])

    for c in (0x0E, 0x0B, 0x0D, 0x09):
        tables += [("InvAffine of T(0x%02X) times v" % c,
                    by_reciprocal([inv_affine(composite_mul(T(c), v)) for v in range(16)])),
                   ("InvAffine of T(0x%02X) times v y" % c,
                    by_reciprocal([inv_affine(composite_mul(T(c), v << 4)) for v in range(16)]))]
    for c, lo, hi in ((0x02, "GF16mul_E_2x", "GF16mul_1_Cx"), (0x0E, "GF16mul_4_2x", "GF16mul_1_6x"),
                      (0x0B, "GF16mul_C_6x", "GF16mul_3_Ax"), (0x0D, "GF16mul_B_0x", "GF16mul_0_Bx"),
                      (0x09, "GF16mul_2_4x", "GF16mul_2_6x")):
        tables += [(lo, mul(c)[0]), (hi, mul(c)[1])]
    shift_rows = {"FwdShiftRows": [(5 * j) % 16 for j in range(16)], "InvShiftRows": [(13 * j) % 16 for j in range(16)]}
    column_ror = [(j & ~3) | ((j + 1) & 3) for j in range(16)]
    for name, order in shift_rows.items():
        index = list(range(16))
        for k in range(4):
            tables.append(("%s then ColumnROR x%d" % (name, k), [order[i] for i in index]))
            index = [column_ror[i] for i in index]
    tables += frame_tables("FwdShiftRows", shift_rows["FwdShiftRows"], column_ror, with_tau3=True)
    tables += frame_tables("InvShiftRows", shift_rows["InvShiftRows"], column_ror, with_tau3=False)
    tables += ctr_tables(shift_rows["FwdShiftRows"], column_ror)
    return tables


SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "aes_block.ssse3.cpp")


def frames(name, parts):
    return ["%s frame %d: %s" % (name, f, part) for part in parts for f in range(4)]


# The arrays of aes_block.ssse3.cpp, row by row, by table name. The shared rows include the
# isomorphism itself and the constant 0x0F, which are inputs here rather than derived.
SHARED = ["TransFwdLO", "TransFwdHI", "TransInvLO", "TransInvHI", "GF16_csize",
          "GF16_inv", "GF16_inv9", "GF16_mul9"]
LAYOUT = {
    "ENCODE_DATA": SHARED + ["FwdAffineLO", "FwdAffineHI", "FwdAffineCnt", "FwdAffine2xLO", "FwdAffine2xHI",
                             "FwdAffineNativeLO: T^-1 FwdAffineLO", "FwdAffineNativeHI: T^-1 FwdAffineHI",
                             "FwdAffine3xLO: T(0x03) FwdAffineLO", "FwdAffine3xHI: T(0x03) FwdAffineHI"]
    + ["FwdShiftRows then ColumnROR x%d" % k for k in range(4)]
    + frames("FwdShiftRows", ["tau", "tau^3", "round key order P", "last ShiftRows"]),
    "DECODE_DATA": SHARED + ["InvAffineLO", "InvAffineHI", "InvAffineCnt", "InvAffineTransLO: InvAffine of TransFwdLO",
                             "InvAffineTransHI: InvAffine of TransFwdHI",
                             "InvOutTransLO: TransInvLO of the inversion's nibble",
                             "InvOutTransHI: TransInvHI of the inversion's nibble"]
    + ["InvShiftRows then ColumnROR x%d" % k for k in range(4)]
    + ["InvAffine of T(0x%02X) times v%s" % (c, y) for c in (0x0E, 0x0B, 0x0D, 0x09) for y in ("", " y")]
    + frames("InvShiftRows", ["tau", "round key order P", "last ShiftRows"]),
    "CTR_DATA": ["CTR pack", "CTR block increments", "CTR group step", "CTR rest"]
    + ["CTR unpack %d" % m for m in range(4)]
    + ["CTR round 2 block %d from %s" % (m, a) for m in range(4) for a in ("A", "2A")],
}


def source_rows(path):
    """The rows of every array of LAYOUT as the source spells them, SHARED_TABLES expanded."""
    text = re.sub(r"/\*.*?\*/", "", open(path).read(), flags=re.S)
    shared = re.search(r"#define SHARED_TABLES(.*?)\n\s*\n", text, re.S).group(1)
    rows = {}
    for array in LAYOUT:
        body = re.search(array + r"\[[^]]*\]\[16\] = \{(.*?)\n\};", text, re.S).group(1)
        body = body.replace("SHARED_TABLES", shared)
        rows[array] = [[int(x, 16) for x in re.findall(r"0x([0-9A-Fa-f]{2})", row)]
                       for row in re.findall(r"\{([^{}]*)\}", body)]
    return rows


def check(tables):
    known = dict(tables, TransFwdLO=TRANS_FWD_LO, TransFwdHI=TRANS_FWD_HI, TransInvLO=TRANS_INV_LO,
                 TransInvHI=TRANS_INV_HI, GF16_csize=[0x0F] * 16)
    faults = []
    for array, found in source_rows(SOURCE).items():
        if len(found) != len(LAYOUT[array]):
            faults.append("%s: %d rows, %d expected" % (array, len(found), len(LAYOUT[array])))
        for i, (name, row) in enumerate(zip(LAYOUT[array], found)):
            if known[name] != row:
                faults.append("%s row %d differs from %s" % (array, i, name))
    for f in faults:
        print("%s: %s" % (SOURCE, f), file=sys.stderr)
    return 1 if faults else 0


def main():
    tables = derive()
    if sys.argv[1:] == ["--check"]:
        return check(tables)
    for name, values in tables:
        print("/* %s */ {%s}," % (name, ", ".join("0x%02X" % x for x in values)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
