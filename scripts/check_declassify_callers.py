#!/usr/bin/env python3
"""Fails when the library's objects call the declassify helper from anywhere but the callers
reviewed.

The list is in the helper's own file (library/frame/declassify.cpp), one caller a line:

    *   caller qelsGFpECMulPoint     the scalar lies above the order, and is refused

Each archive given is disassembled with its relocations (objdump -dr); every reference to the
helper belongs to the function whose code holds it (a part the compiler split off, such as
NAME.cold or NAME.part.0, to NAME; a loop the compiler peels may hold the one call twice). The
callers must be the list's, in every archive: a call from a function not listed, a listed
caller that no longer calls, and a reference from data (debug information aside) all fail, each
named on a line of its own. Comments and sources are not read: only what the compiler made of
them."""
import argparse
import collections
import re
import subprocess
import sys

HELPER = "cpCtDeclassify32"
LISTED = re.compile(r"^\s*\*\s+caller\s+([A-Za-z_]\w*)\b")
FUNCTION = re.compile(r"^[0-9a-f]+ <([^>]+)>:$")
MEMBER = re.compile(r"^(\S+):\s+file format ")
RELOC_SECTION = re.compile(r"^RELOCATION RECORDS FOR \[([^\]]+)\]:$")


def reviewed(path):
    with open(path, encoding="utf-8") as f:
        return {m.group(1) for m in map(LISTED.match, f) if m}


def objdump(tool, args, archive):
    return subprocess.run([tool, *args, archive], check=True, capture_output=True, text=True).stdout


def references(tool, archive):
    """The helper's references in code, by function, and those elsewhere, by member and section."""
    helper = re.compile(r"\sR_\S+\s+" + HELPER + r"\b")
    calls = collections.Counter()
    function = None
    for line in objdump(tool, ["-dr", "--no-show-raw-insn"], archive).splitlines():
        m = FUNCTION.match(line)
        if m:
            function = m.group(1).split(".")[0]
        elif helper.search(line):
            calls[function] += 1
    elsewhere = []
    member = section = None
    for line in objdump(tool, ["-r"], archive).splitlines():
        m = MEMBER.match(line)
        if m:
            member = m.group(1)
            continue
        m = RELOC_SECTION.match(line)
        if m:
            section = m.group(1)
            continue
        if helper.search(" " + line) and not section.startswith((".text", ".debug")):
            elsewhere.append(f"{member} {section}")
    return calls, elsewhere


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--objdump", default="objdump")
    parser.add_argument("--list", required=True, help="the helper's file, which lists the callers")
    parser.add_argument("archives", nargs="+")
    args = parser.parse_args()
    want = reviewed(args.list)
    if not want:
        print(f"{args.list}: no callers listed")
        return 1
    bad = 0
    for archive in args.archives:
        got, elsewhere = references(args.objdump, archive)
        for name in sorted(set(got) - want, key=str):
            print(f"{archive}: {name} calls {HELPER} ({got[name]} reference(s)), a caller not reviewed")
            bad += 1
        for name in sorted(want - set(got)):
            print(f"{archive}: {name}, a reviewed caller, calls {HELPER} no more")
            bad += 1
        for where in elsewhere:
            print(f"{archive}: {HELPER} referenced outside code: {where}")
            bad += 1
    if bad:
        print(f"{HELPER}: callers differ from the reviewed ones ({args.list})")
        return 1
    print(f"{HELPER}: called by the {len(want)} reviewed callers alone, in each of {len(args.archives)} archives")
    return 0


if __name__ == "__main__":
    sys.exit(main())
