#!/usr/bin/env python3
"""Writes prng_vectors.txt, the known answers of the pseudo-random generator, next to this script.

    gen_vectors.py           rewrite prng_vectors.txt
    gen_vectors.py --check   exit 1 when the checked-in file differs

The model below is the FIPS 186-2 generator (Appendix 3.1, G built on SHA-1's compression
function, written out here from FIPS 180). The first record is the standard's own example
(FIPS 186-2 Change Notice 1, Appendix 3.1: b = 160, XSEED = 0), whose outputs are typed in as
published and asserted against the model. The others vary the seed size, the augment, the
starting state T and the modulus Q.

Fields: B seed bits; XKEY, XAUG, T (T[0] first), Q as big-endian hex; Bits requested; Out the
output words read as one little-endian number (step 0 in the low words), in big-endian hex of
ceil(Bits/32) words; Next the seed afterwards."""
import os
import struct
import sys

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "prng_vectors.txt")
SHA1_IV = [0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0]


def rol(x, n):
    return ((x << n) | (x >> (32 - n))) & 0xFFFFFFFF


def compress(h, block):
    w = list(struct.unpack(">16I", block))
    for i in range(16, 80):
        w.append(rol(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1))
    a, b, c, d, e = h
    for i in range(80):
        if i < 20:
            f, k = (b & c) | (~b & d), 0x5A827999
        elif i < 40:
            f, k = b ^ c ^ d, 0x6ED9EBA1
        elif i < 60:
            f, k = (b & c) | (b & d) | (c & d), 0x8F1BBCDC
        else:
            f, k = b ^ c ^ d, 0xCA62C1D6
        a, b, c, d, e = (rol(a, 5) + (f & 0xFFFFFFFF) + e + k + w[i]) & 0xFFFFFFFF, a, rol(b, 30), c, d
    return [(x + y) & 0xFFFFFFFF for x, y in zip(h, [a, b, c, d, e])]


def generate(b, xkey, xaug, t, q, bits):
    """Returns (output number, next seed)."""
    words = (bits + 31) // 32
    out, n, shift = 0, words, 0
    while n > 0:
        xval = (xkey + xaug) % (1 << b)
        h = compress(t, xval.to_bytes(b // 8, "big") + bytes(64 - b // 8))
        x = int.from_bytes(b"".join(struct.pack(">I", v) for v in h), "big") % q
        xkey = (xkey + 1 + x) % (1 << b)
        k = min(5, n)
        out |= (x % (1 << (32 * k))) << shift
        shift += 32 * k
        n -= k
    out &= (1 << bits) - 1
    return out, xkey


def hexw(v, words):
    return f"{v:0{8 * words}x}"


def lcg(seed):
    while True:
        seed = (seed * 6364136223846793005 + 1442695040888963407) % (1 << 64)
        yield seed >> 32


def rand_bits(g, bits):
    v = 0
    for _ in range((bits + 31) // 32):
        v = v << 32 | next(g)
    return v % (1 << bits)


def records():
    full = (1 << 160) - 1
    fips_xkey = 0xBD029BBE7F51960BCF9EDB2B61F06F0FEB5A38B6
    w0 = 0x2070B3223DBA372FDE1C0FFC7B2E3B498B260614
    w1 = 0x3C6C18BACB0F6C55BABB13788E20D737A3275116
    out, _ = generate(160, fips_xkey, 0, SHA1_IV, full, 320)
    assert out == w1 << 160 | w0, "the model does not give the published example"

    g = lcg(186)
    dsa_q = 0xC773218C737EC8EE993B4F2DED30F48EDACE915F
    cases = [
        # (comment, b, xkey, xaug, t, q, bits)
        ("FIPS 186-2 Change Notice 1, Appendix 3.1 example", 160, fips_xkey, 0, SHA1_IV, full, 320),
        ("unseeded: the block is all zeros", 160, 0, 0, SHA1_IV, full, 160),
        ("one bit", 160, fips_xkey, 0, SHA1_IV, full, 1),
        ("161 bits: a second step, its low bit only", 160, fips_xkey, 0, SHA1_IV, full, 161),
        ("augment, sum above 2^b", 160, full - 5, rand_bits(g, 160), SHA1_IV, full, 480),
        ("8-bit seed", 8, 0xA7, 0x3C, SHA1_IV, full, 200),
        ("64-bit seed", 64, rand_bits(g, 64), rand_bits(g, 64), SHA1_IV, full, 100),
        ("200-bit seed", 200, rand_bits(g, 200), rand_bits(g, 200), SHA1_IV, full, 352),
        ("512-bit seed: no zero bytes in the block", 512, rand_bits(g, 512), rand_bits(g, 512), SHA1_IV, full, 640),
        ("starting state and modulus of DSA", 160, rand_bits(g, 160), 0,
         [0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0, 0x67452301], dsa_q, 1600),
        ("modulus 2^159 + 1: about half the blocks reduced", 160, rand_bits(g, 160), rand_bits(g, 160),
         SHA1_IV, (1 << 159) + 1, 1600),
    ]
    for comment, b, xkey, xaug, t, q, bits in cases:
        out, nxt = generate(b, xkey, xaug, t, q, bits)
        sw = (b + 31) // 32
        yield [f"# {comment}",
               f"B = {b}",
               f"XKEY = {hexw(xkey, sw)}",
               f"XAUG = {hexw(xaug, sw)}",
               "T = " + "".join(f"{v:08x}" for v in reversed(t)),
               f"Q = {hexw(q, 5)}",
               f"Bits = {bits}",
               f"Out = {hexw(out, (bits + 31) // 32)}",
               f"Next = {hexw(nxt, sw)}"]


def text():
    head = ["# Known answers of the FIPS 186-2 generator, written by gen_vectors.py.",
            "# T is the five state words as one number, T[0] in the low word.", ""]
    body = []
    for rec in records():
        body += rec + [""]
    return "\n".join(head + body)


def main():
    t = text()
    if sys.argv[1:] == ["--check"]:
        old = open(OUT, encoding="ascii").read() if os.path.exists(OUT) else None
        if old != t:
            print("out of date (run tests/prng/gen_vectors.py): prng_vectors.txt")
            return 1
        return 0
    with open(OUT, "w", encoding="ascii") as f:
        f.write(t)
    return 0


if __name__ == "__main__":
    sys.exit(main())
