#!/usr/bin/env python3
"""Expected random words of the benchmarks' library objects, from the independent model of the
test-data generator (tests/bench_vectors/generator_model.py).

A word is one draw of a one-element 64f fill over -2147483648 .. 2147483647, truncated toward
zero to a signed 32-bit integer; each draw starts from the state the previous one left.

    python3 gen_vectors.py > vectors.inc    writes the table
    python3 gen_vectors.py --check          fails when the committed vectors.inc differs
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "bench_vectors"))
import generator_model  # noqa: E402
from generated_table import emit  # noqa: E402  (the shared output step, --check included)

WORDS = 8
SEEDS = [1, 2, 3, 4, 5, 6, 0, 42, 0x80000000, 0xFFFFFFFF]


def words(seed, n):
    """n words from seed, and the generator state after each draw."""
    out, states = [], []
    for _ in range(n):
        values, seed = generator_model.draw(seed, 1, -2147483648.0, 2147483647.0)
        out.append(math.trunc(values[0]) % (1 << 32))
        states.append(seed)
    return out, states


def main():
    lines = ["// Written by gen_vectors.py from the generator model; do not edit.",
             "// Per seed: the first %d words drawn, and the generator state after each draw." % WORDS,
             "struct SeedWords {",
             "    unsigned seed;",
             "    unsigned words[%d];" % WORDS,
             "    unsigned stateAfter[%d];" % WORDS,
             "};",
             "const SeedWords kSeedWords[] = {"]
    for seed in SEEDS:
        w, st = words(seed, WORDS)
        lines.append("    {0x%08Xu," % seed)
        lines.append("     {%s}," % ", ".join("0x%08Xu" % x for x in w))
        lines.append("     {%s}}," % ", ".join("0x%08Xu" % x for x in st))
    lines.append("};")
    emit(lines, __file__)


if __name__ == "__main__":
    main()
