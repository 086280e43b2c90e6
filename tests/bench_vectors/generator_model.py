#!/usr/bin/env python3
"""Independent model of the test-data generator of lxVector, written from its description.

Writes generator_expected.inc next to this script: the values that the random fills must
store, byte for byte, in every build. With --check it only compares the file with what it
would write and fails when they differ.

The generator: s = m_seed; three start words L(L(s)), L(s), s with L(x) = 69069 x + 1013904243
mod 2^32; each scalar takes the next subtract-with-borrow word w(j) = w(j-2) - w(j-3) + carry
(minus 18 and carry -1 when negative as a signed word), adds the next word of the congruential
sequence z (started at Z0) and maps the signed sum r onto [lo, hi) as r * scale + mid.
m_seed takes the last word.
"""
import math
import struct
import os
import sys

M = 1 << 32
Z0 = 0x9E3779B9
DRAW_SCALE = 2.3283064365387e-10


def lcg(x):
    return (69069 * x + 1013904243) % M


def draw(seed, count, lo, hi):
    """The doubles of `count` scalars over [lo, hi) and the seed left behind."""
    scale = (hi - lo) * DRAW_SCALE
    mid = (lo + hi) * 0.5
    w = [lcg(lcg(seed)), lcg(seed), seed]
    carry = M - 1
    z = Z0
    values = []
    for _ in range(count):
        t = (w[1] - w[0] + carry) % M
        if t >= 1 << 31:
            carry = M - 1
            nxt = (t - 18) % M
        else:
            carry = 0
            nxt = t
        z = lcg(z)
        r = (nxt + z) % M
        if r >= 1 << 31:
            r -= M
        values.append(float(r) * scale + mid)
        w = [w[1], w[2], nxt]
    return values, (w[2] if count else seed)


def store(x, bits, signed):
    """A double stored into an integer element: toward zero, low bits kept."""
    v = math.trunc(x) % (1 << bits)
    if signed and v >= 1 << (bits - 1):
        v -= 1 << bits
    return v


def bytes8u(values):
    return [store(x, 8, False) for x in values]


def table(ctype, name, values):
    lines = []
    for i in range(0, len(values), 12):
        lines.append("    " + ", ".join(str(v) for v in values[i:i + 12]) + ",")
    return "const %s %s[%d] = {\n%s\n};\n" % (ctype, name, len(values), "\n".join(lines))


def seed_line(name, seed):
    return "const unsigned %s = 0x%08Xu;\n" % (name, seed)


def generate():
    out = ["// Written by generator_model.py from the generator's description; do not edit.\n",
           "// Start seed 7 for every case.\n"]
    v, seed = draw(7, 48, 0.0, 255.0)
    out.append("\n// One 8u fill of 48 elements over 0..255.\n")
    out.append(table("unsigned char", "kFill8u", bytes8u(v)))
    out.append(seed_line("kSeedAfter8u", seed))

    v, seed = draw(7, 8, -32768.0, 32767.0)
    out.append("\n// One 16sc fill of 4 elements over the type's range: 8 scalars, re and im.\n")
    out.append(table("short", "kFill16sc", [store(x, 16, True) for x in v]))
    out.append(seed_line("kSeedAfter16sc", seed))

    first, seed1 = draw(7, 16, 0.0, 255.0)
    second, seed2 = draw(seed1, 16, 0.0, 255.0)
    out.append("\n// Two 8u fills of 16 elements, one after the other.\n")
    out.append(table("unsigned char", "kTwoFills8u", bytes8u(first + second)))
    out.append(seed_line("kSeedAfterFirst16", seed1))
    out.append(seed_line("kSeedAfterSecond16", seed2))

    v, seed = draw(7, 32, 0.0, 255.0)
    out.append("\n// One 8u fill of 32 elements.\n")
    out.append(table("unsigned char", "kOneFill32", bytes8u(v)))
    out.append(seed_line("kSeedAfterOne32", seed))

    v, seed = draw(7, 6, -1.0, 1.0)
    out.append("\n// One 64f fill of 6 elements over -1..1 (bit patterns).\n")
    bits = ["0x%016XULL" % int.from_bytes(struct.pack("<d", x), "little") for x in v]
    out.append(table("unsigned long long", "kFill64f", bits))
    out.append(seed_line("kSeedAfter64f", seed))
    return "".join(out)


def main():
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "generator_expected.inc")
    text = generate()
    if len(sys.argv) > 1 and sys.argv[1] == "--check":
        with open(path) as f:
            if f.read() != text:
                print("generator_expected.inc differs from the model's output; rerun the script")
                return 1
        return 0
    with open(path, "w") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
