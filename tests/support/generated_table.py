"""The output step of the generators of the tests' reference tables (tests/*/gen_vectors.py):

    python3 gen_vectors.py > vectors.inc    writes the table
    python3 gen_vectors.py --check          exits 1 when the committed vectors.inc differs (a ctest)
"""
import os
import sys


def emit(lines, generator):
    """Prints `lines`, or with --check compares them with vectors.inc beside `generator`."""
    text = "\n".join(lines) + "\n"
    if sys.argv[1:] != ["--check"]:
        sys.stdout.write(text)
        return
    committed = os.path.join(os.path.dirname(os.path.abspath(generator)), "vectors.inc")
    with open(committed) as f:
        if f.read() != text:
            sys.exit(f"{committed} differs from its generator: run python3 gen_vectors.py > vectors.inc")


def write_or_check(text, path, generator):
    """Writes `text` to `path`, or with --check exits 1 when the committed file differs."""
    if sys.argv[1:] == ["--check"]:
        with open(path) as f:
            if f.read() != text:
                print(f"{path} is out of date: run {os.path.basename(generator)}")
                return 1
        return 0
    with open(path, "w") as f:
        f.write(text)
    return 0
