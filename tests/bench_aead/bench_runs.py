#!/usr/bin/env python3
"""Runs qelcpbench on the AES-CCM, AES-GCM, AES-CMAC and AES-XTS tests and checks what it shows.

    bench_runs.py --program P [--emulator E] --workdir D short FUNC...
        one run over the FUNCs, each on its short combination: each ends OK with no failure
        line and one row
    bench_runs.py ... golden DIR [--write]
        a short run of the nine tests: its text and CSV rows, clock figures and dates masked,
        equal DIR/golden_text.txt and DIR/golden_rows.csv (--write rewrites them)
    bench_runs.py ... edge
        the table of user values that the tests refuse, raise or skip

A library call that fails, one reaching the library's placeholder included, shows in the run as
a failure line naming the export; every mode fails on it.
"""
import argparse
import os
import re
import subprocess
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from golden_run import compare, masked_rows, masked_text  # noqa: E402  (the shared masking)

TIMING = ["-dMethod=Manual", "-dNumLoops=2"]

# The nine tests, by the function each is registered under.
TESTS = ["wrap_qelsAES_CCMEncrypt", "wrap_qelsAES_CCMDecrypt", "wrap_AES_GCM_enc_auth", "wrap_AES_GCM_dec_verify",
         "qelsAES_CMACUpdate", "qelsAES_XTSEncrypt", "qelsAES_XTSDecrypt", "qelsAESEncryptXTS_Direct",
         "qelsAESDecryptXTS_Direct"]

# One short combination per test.
SHORT = {"len": "-dlen=64", "keyLen": "-dkeyLen=16", "length": "-dlength=64", "aesKeyLen": "-daesKeyLen=128",
         "dataLen": "-ddataLen=512"}

# The golden run: lengths off whole blocks where the test takes them.
GOLDEN = ["-dlen=16; 20", "-dkeyLen=16", "-dlength=20", "-daesKeyLen=128", "-ddataLen=20; 512"]

# User values: (name, function, definitions, lines the run must show, CSV parameter cells of
# its rows, end label). Refused key lengths: tested raw they skip the combination silently,
# through checkStatus they end the test; lengths are raised to whole blocks; a length of 0
# cannot be allocated.
EDGE = [
    ("CCM key length 20 skipped silently", "wrap_qelsAES_CCMEncrypt", ["-dkeyLen=20; 16", "-dlen=64"],
     [], ["64,16"], "OK"),
    ("GCM key length 20 ends the test", "wrap_AES_GCM_enc_auth", ["-dkeyLen=20; 16", "-dlen=64"],
     [r"--QEL FAIL\. status = -15 in qelsAES_GCMInit: qelStsLengthErr: .*\n"], [], "FUNCFAIL"),
    ("CMAC lengths raised to whole blocks", "qelsAES_CMACUpdate", ["-dlength=20; 33; 48", "-dkeyLen=16"],
     [], ["32,16,16", "48,16,16", "48,16,16"], "OK"),
    ("XTS context: 192-bit keys refused by Init", "qelsAES_XTSEncrypt", ["-daesKeyLen=192; 128", "-ddataLen=512"],
     [r"--QEL FAIL\. status = -15 in qelsAES_XTSInit: .*\n"], [], "FUNCFAIL"),
    ("XTS direct: 192-bit keys refused by the timed call", "qelsAESEncryptXTS_Direct",
     ["-daesKeyLen=192; 128", "-ddataLen=512"],
     [r"--QEL FAIL\. status = -15 in qelsAESEncryptXTS_Direct: .*\n-- lib function fail on test parameters:\n"
      r"aesKeyLen=192 dataLen=512 \n"], [], "FUNCFAIL"),
    ("CCM length 0 skipped", "wrap_qelsAES_CCMEncrypt", ["-dlen=0; 64", "-dkeyLen=16"],
     [r"-- Memory fail: can't allocate 0 bytes\n"], ["64,16"], "OK"),
    ("CMAC length 0 skipped", "qelsAES_CMACUpdate", ["-dlength=0; 64", "-dkeyLen=16"],
     [r"-- Memory fail: can't allocate 0 bytes\n"], ["64,16,16"], "OK"),
    ("XTS length 0 skipped", "qelsAES_XTSDecrypt", ["-ddataLen=0; 512", "-daesKeyLen=128"],
     [r"-- Memory fail: can't allocate 0 bytes\n"], ["128,512"], "OK"),
]


class Runner:
    def __init__(self, args):
        self.args = args
        os.makedirs(args.workdir, exist_ok=True)

    def run(self, functions, extra):
        """Console text and CSV rows of one batch run."""
        rows = os.path.join(self.args.workdir, "rows.csv")
        if os.path.exists(rows):
            os.remove(rows)
        cmd = ([self.args.emulator] if self.args.emulator else []) + [self.args.program, "-B"]
        cmd += ["-f=" + f for f in functions] + TIMING + extra + ["-r" + rows]
        done = subprocess.run(cmd, cwd=self.args.workdir, stdin=subprocess.DEVNULL, capture_output=True, text=True)
        out = done.stdout + done.stderr
        if done.returncode != 0:
            fail(f"exit {done.returncode} of {' '.join(cmd)}:\n{out}")
        with open(rows) as f:
            table = [line.rstrip("\n") for line in f if line.split(",")[0] in TESTS]
        return out, table


def fail(message):
    print(message)
    sys.exit(1)


def end_label(out, function):
    m = re.search(r"^\| -(\S+) +" + re.escape(function) + " ", out, re.M)
    return m.group(1) if m else None


def parm_cells(row):
    """The parameter cells of a CSV row: after function, type and descriptor, up to the first empty one."""
    cells = row.split(",")[3:11]
    return ",".join(cells[:cells.index("-")] if "-" in cells else cells)


def short(runner, functions):
    """One run over the functions, each on its short combination (their -d names differ)."""
    out, rows = runner.run(functions, list(SHORT.values()))
    if "FAIL. " in out:
        fail(f"a FAIL line in the run:\n{out}")
    for function in functions:
        if end_label(out, function) != "OK":
            fail(f"{function} did not end OK:\n{out}")
        own = [r for r in rows if r.split(",")[0] == function]
        if len(own) != 1:
            fail(f"{len(own)} rows of {function}, expected 1:\n" + "\n".join(rows))


def golden(runner, folder, write):
    out, rows = runner.run(TESTS, ["-LPERF"] + GOLDEN)
    problem = compare({os.path.join(folder, "golden_text.txt"): masked_text(out),
                       os.path.join(folder, "golden_rows.csv"): masked_rows(rows)}, write)
    if problem:
        fail(problem)


def edge(runner):
    failures = []
    for name, function, definitions, lines, cells, label in EDGE:
        out, rows = runner.run([function], definitions)
        problems = [f"no match of {l!r}" for l in lines if not re.search(l, out)]
        if not lines and "--QEL " in out:
            problems.append("a library line")
        if [parm_cells(r) for r in rows] != cells:
            problems.append(f"rows {rows}, expected parameters {cells}")
        if end_label(out, function) != label:
            problems.append(f"end {end_label(out, function)}, expected {label}")
        if problems:
            failures.append(f"{name}: {'; '.join(problems)}\n{out}")
    if failures:
        fail("\n".join(failures))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--program", required=True)
    p.add_argument("--emulator", default="")
    p.add_argument("--workdir", required=True)
    p.add_argument("mode", choices=["short", "golden", "edge"])
    p.add_argument("arg", nargs="*")
    p.add_argument("--write", action="store_true")
    args = p.parse_args()
    runner = Runner(args)
    if args.mode == "short":
        short(runner, args.arg)
    elif args.mode == "golden":
        golden(runner, args.arg[0], args.write)
    else:
        edge(runner)


if __name__ == "__main__":
    main()
