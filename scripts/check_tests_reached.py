#!/usr/bin/env python3
"""Fails when a test that a build folder defines is not among those `make test` runs.

    check_tests_reached.py --ctest CTEST RUN...

Each RUN is a ctest build folder as `make test` runs it: `DIR` (every test of the folder) or
`DIR:LABEL` (only the tests carrying LABEL, as `ctest -L LABEL`). The tests defined are those
of every folder; each must be selected by at least one run. A folder not configured yet is
named and left out (it defines nothing)."""
import argparse
import json
import os
import subprocess
import sys


def folder_tests(ctest, folder):
    """{name: labels} of the tests the folder defines."""
    out = subprocess.run([ctest, "--show-only=json-v1"], cwd=folder, check=True,
                         capture_output=True, text=True).stdout
    tests = {}
    for t in json.loads(out).get("tests", []):
        labels = []
        for p in t.get("properties", []):
            if p.get("name") == "LABELS":
                labels = p.get("value", [])
        tests[t["name"]] = labels
    return tests


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--ctest", default="ctest")
    ap.add_argument("runs", nargs="+")
    args = ap.parse_args()
    defined, reached = {}, set()
    for run in args.runs:
        folder, _, label = run.partition(":")
        if not os.path.exists(os.path.join(folder, "CTestTestfile.cmake")):
            print(f"{folder}: not configured, left out")
            continue
        tests = folder_tests(args.ctest, folder)
        name = os.path.basename(os.path.normpath(folder))
        for t, labels in tests.items():
            defined.setdefault(t, []).append(name)
            if not label or label in labels:
                reached.add(t)
        print(f"{folder}: {len(tests)} tests, "
              f"{sum(1 for t, l in tests.items() if not label or label in l)} run"
              + (f" (label {label})" if label else ""))
    missed = sorted(set(defined) - reached)
    for t in missed:
        print(f"not reached by make test: {t} (defined in {', '.join(defined[t])})")
    if missed:
        return 1
    print(f"all {len(defined)} defined tests are reached")
    return 0


if __name__ == "__main__":
    sys.exit(main())
