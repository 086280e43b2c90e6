#!/usr/bin/env python3
"""Model of the fixed-base walk over the six base-point tables: can its mixed addition meet
equal operands for a scalar the library accepts?

    fixed_base_model.py          summary per table; exit 1 when some k in [0, n] meets them
    fixed_base_model.py --list   also list, per table and top digit d, the scalar of the case

The walk reads a scalar k < 2^nbits (nbits = bit length of the order n) in windows of w bits at
b = w*i, i = 0..S-1, S = 1 + nbits div w: the (w+1)-bit value v of bits b-1 .. b+w-1 (bit -1
being 0) gives the sign s = bit w of v and the digit (d >> 1) + (d & 1), d = v or 2^(w+1)-1-v,
so that k = sum of (-1)^s_i * digit_i * 2^(w*i). The accumulator starts as the signed digit 0
times G (slot 0, Z = one) and window i adds the affine point sd_i * 2^(w*i) * G read from slot i
by the mixed addition, which recognises neither equal nor opposite operands: H = 0 gives Z3 = 0.
For opposite operands that is the point at infinity, right only when nothing is added later;
for equal ones (r = 0 too) it is (0, 0, 0) where 2R was due.

Window i meets R = +-T when the partial sum k_i = (k mod 2^(w*i)) - bit(w*i-1) * 2^(w*i), which
lies in [-2^(w*i-1), 2^(w*i-1)), is congruent to +-digit_i * 2^(w*i) modulo n. Below the top
window the difference of the two is nonzero and smaller than n in magnitude, so it cannot be a
multiple of n (checked per table). At the top window t = S-1 (sign 0): R = T needs
k = 2 * d * 2^(w*t) mod n with top digit d; R = -T needs k = 0 mod n, that is k = n, whose
result, the point at infinity, is right. The model lists k_d = 2 * d * 2^(w*t) mod n for every
d = 1..2^(w-1), reads the top digit of each with the byte-wise reader the walk uses, and then
runs the walk (the mixed-addition formula on plain residues: Montgomery form changes nothing)
over the generated table for these scalars, for n, n - 1 and random ones, comparing with k*G.

Why none can: the top digit of k is d exactly when k lies within 2^(w*t-1) of d * 2^(w*t), and
k = 2 * d * 2^(w*t) - m*n then needs m*n near d * 2^(w*t), so m = 1 and k = 2 * d * 2^(w*t) - n
is as far above d * 2^(w*t) as n is below it. Every one of the six orders lies just below
2^nbits = 2^(nbits-w*t) * 2^(w*t), so that scalar is 2^(nbits+1) - n, above 2^nbits. Beyond n,
up to 2^(w*t+w-1) (the scalars whose top window still has sign 0, which the walk computes
exactly), the model lists the scalars that do meet equal operands and shows the walk going
wrong on them, outside what the library accepts."""
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_curve_data as data  # noqa: E402


def booth_digit(buf, b, w):
    """Sign and digit of the window at bit b, read as the walk does: the 16-bit little-endian
    value at byte (b-1)/8 of the scalar buffer shifted right by (b-1) mod 8, or for b = 0 the
    value at byte 0 shifted left by one."""
    if b == 0:
        v = ((buf[0] | buf[1] << 8) << 1) & ((2 << w) - 1)
    else:
        at = (b - 1) // 8
        assert at + 1 < len(buf), "a window read leaves the scalar buffer"
        v = ((buf[at] | buf[at + 1] << 8) >> ((b - 1) % 8)) & ((2 << w) - 1)
    s = v >> w
    d = (2 << w) - 1 - v if s else v
    return s, (d >> 1) + (d & 1)


def scalar_buffer(t, k):
    """The scalar as the entry points pass it: orderLen + 1 words, little-endian bytes."""
    words = t.curve.r_words + 1
    assert 0 <= k < 1 << (32 * words)
    return k.to_bytes(4 * words, "little")


def digits(t, k):
    buf = scalar_buffer(t, k)
    return [booth_digit(buf, t.w * i, t.w) for i in range(t.slots)]


def mixed_add(p, P, A):
    """The walk's mixed addition of a Jacobian P and an affine A, (0, 0) standing for infinity."""
    X, Y, Z = P
    x, y = A
    p_inf = X == 0 and Y == 0
    a_inf = x == 0 and y == 0
    T3 = Z * Z % p
    U2, S2 = x * T3 % p, y * Z * T3 % p
    H, r = (U2 - X) % p, (S2 - Y) % p
    Z3 = H * Z % p
    HH = H * H % p
    HHH = H * HH % p
    V = X * HH % p
    X3 = (r * r - 2 * V - HHH) % p
    Y3 = ((V - X3) * r - HHH * Y) % p
    if p_inf and not a_inf:
        return (x, y, 1)
    if a_inf and not p_inf:
        return P
    if p_inf and a_inf:
        return (0, 0, 0)
    return (X3, Y3, Z3)


def walk(t, words, k, r_inv):
    """k*G by the fixed-base walk over the table's words; None for a result with Z = 0."""
    p = t.curve.p

    def select(slot, s, digit):
        if digit == 0:
            return (0, 0)
        x, y = data.entry_point(t, words, slot, digit, r_inv)
        return (x, (-y) % p if s else y)

    ds = digits(t, k)
    R = select(0, *ds[0]) + (1,)
    for i in range(1, t.slots):
        R = mixed_add(p, R, select(i, *ds[i]))
    X, Y, Z = R
    if Z == 0:
        return None
    zi = pow(Z, -1, p)
    return (X * zi * zi % p, Y * zi * zi * zi % p)


def study(t, words, show_list):
    c, w, n = t.curve, t.w, t.curve.n
    nbits = n.bit_length()
    top = t.slots - 1
    tb = w * top
    fail = []
    rng = random.Random(t.array)
    r_inv = pow(1 << (32 * t.elem_len), -1, c.p)

    # The reader and the partial sums, on a seeded sample and the ends of the range.
    for k in [0, 1, n - 1, n, (1 << nbits) - 1] + [rng.randrange(1 << nbits) for _ in range(64)]:
        ds = digits(t, k)
        if sum((-dg if s else dg) << (w * i) for i, (s, dg) in enumerate(ds)) != k:
            fail.append(f"the signed digits of {k:#x} do not sum to it")
        if ds[top][0] != 0:
            fail.append(f"the top window of {k:#x} has sign 1")
        for i in range(1, t.slots):
            part = sum((-dg if s else dg) << (w * j) for j, (s, dg) in enumerate(ds[:i]))
            if not -(1 << (w * i - 1)) <= part < 1 << (w * i - 1):
                fail.append(f"partial sum {i} of {k:#x} is out of its range")

    # Windows below the top: |k_i -+ digit * 2^(w*i)| < 2^(w*i-1) + 2^(w-1) * 2^(w*i) < n.
    margin = min(n - ((1 << (w * i - 1)) + (1 << (w - 1 + w * i))) for i in range(1, top))
    if margin <= 0:
        fail.append("a window below the top can meet +-R: the bound does not hold")

    # The top window: the scalars k_d and their top digits.
    rows = []
    max_top = booth_digit(scalar_buffer(t, n), tb, w)[1]
    for d in range(1, (1 << (w - 1)) + 1):
        k = 2 * d * (1 << tb) % n
        got = booth_digit(scalar_buffer(t, k), tb, w)[1]
        rows.append((d, k, got))
    hits = [(d, k) for d, k, got in rows if got == d]
    for d, k in hits:
        fail.append(f"k = {k:#x} (top digit {d}) meets equal operands in the last addition")

    # Above n: k_d + m*n with top digit d, as far as the top window keeps sign 0.
    reach = 1 << (tb + w - 1)
    above = []
    for d in range(1, (1 << (w - 1)) + 1):
        k = 2 * d * (1 << tb) % n + n
        while k < reach:
            if booth_digit(scalar_buffer(t, k), tb, w)[1] == d:
                above.append((d, k))
            k += n
    above.sort(key=lambda dk: dk[1])

    # The walk itself on the listed scalars, the ends of the range and a random sample.
    runs = [k for _, k, _ in rows] + [0, 1, 2, n - 1, n] + [rng.randrange(n) for _ in range(8)]
    wrong = [k for k in runs if walk(t, words, k, r_inv) != data.multiply(c, k % n, c.G)]
    for k in wrong:
        fail.append(f"the walk gives a wrong k*G for k = {k:#x}")
    teeth = [k for _, k in above[:2] if walk(t, words, k, r_inv) == data.multiply(c, k % n, c.G)]
    if mixed_add(c.p, c.G + (1,), c.G)[2] != 0:
        fail.append("the mixed addition of G and G does not give Z = 0")
    for k in teeth:
        fail.append(f"the walk is right for k = {k:#x} although its last addition is a doubling")

    print(f"{t.array}: order {nbits} bits, w {w}, {t.slots} windows, top window at bit {tb}, "
          f"top digit of n {max_top}")
    print(f"  windows 1..{top - 1}: |k_i -+ d * 2^(w*i)| stays below n by at least "
          f"2^{margin.bit_length() - 1}")
    print(f"  top window: {len(rows)} scalars k = 2*d*2^{tb} mod n, {len(hits)} with top digit d; "
          f"k = n meets opposite operands (result infinity, right)")
    print(f"  walk model on {len(runs)} scalars (the {len(rows)} above, 0, 1, 2, n-1, n, 8 random): "
          f"{'all right' if not wrong else f'{len(wrong)} wrong'}")
    print(f"  above n, below 2^{tb + w - 1}: {len(above)} scalars meet equal operands"
          + (f", the smallest k = n + {above[0][1] - n:#x} (top digit {above[0][0]}); the walk gives "
             f"{'a wrong' if not teeth else 'the right'} result on "
             f"{len(above[:2])} of them" if above else ""))
    if show_list:
        print("    d  top digit of k_d  k_d")
        for d, k, got in rows:
            print(f"  {d:3}  {got:16}  {k:#x}")
        for d, k in above:
            print(f"  above n: d {d}, k = {k:#x}")
    return fail


def main(argv):
    show_list = argv[1:] == ["--list"]
    if argv[1:] and not show_list:
        print(__doc__)
        return 2
    fail = []
    for t in data.TABLES:
        fail += [f"{t.array}: {f}" for f in study(t, data.table_words(t), show_list)]
    if fail:
        print("\n".join(fail))
        return 1
    print("no scalar in [0, n] meets equal operands in the mixed addition, on any of the six tables")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
