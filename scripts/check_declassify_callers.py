#!/usr/bin/env python3
"""Fails when the library's objects call the declassify helper from anywhere but the callers
reviewed, or tell valgrind anything outside the helper's file.

The list is in the helper's own file (library/frame/declassify.cpp), one caller a line:

    *   caller qelsGFpECMulPoint     the scalar lies above the order, and is refused

Each archive given is disassembled with its relocations (objdump -dr); every call of the helper
belongs to the function whose code holds it (a part the compiler split off or specialised,
NAME.part.N, NAME.cold, NAME.isra.N, NAME.constprop.N or NAME.lto_priv.N, to NAME, and no other
suffix; a loop the compiler peels may hold the one call twice). A call is a call or a jump,
conditional or not, whose 32-bit displacement (the instruction's last four bytes) is a
PC-relative or PLT relocation to the helper's entry; any other reference from code (its address
taken with lea or mov, through the GOT or not, a displacement in any other instruction, a call
through memory) is not one. The callers must be the list's, in every archive. Each of these
fails, named on a line of its own:
  - a list that names no caller;
  - a call from a function not listed, and a listed caller that no longer calls;
  - a reference to the helper other than a call from code (a pointer to it made in code, or
    kept in data, in a section of any name, debug information included);
  - a code section whose relocations to the helper (objdump -r) are not as many as the
    references read in its disassembly, so that none escapes the reading of the calls;
  - valgrind's client-request sequence (the rotations that open every request) in an object
    other than the helper's own;
  - with --sources, a source under that folder other than the helper's file that includes one
    of valgrind's headers.
Of the sources the check reads the list (a comment of the helper's file, or the file given with
--list) and, with --sources, include lines; nothing else in them, comments or names: the rest is
what the compiler made of the sources."""
import argparse
import collections
import os
import re
import subprocess
import sys

HELPER = "cpCtDeclassify32"
LISTED = re.compile(r"^\s*\*\s+caller\s+([A-Za-z_]\w*)\b")
FUNCTION = re.compile(r"^[0-9a-f]+ <([^>]+)>:$")
MEMBER = re.compile(r"^(\S+):\s+file format ")
RELOC_SECTION = re.compile(r"^RELOCATION RECORDS FOR \[([^\]]+)\]:$")
SECTION = re.compile(r"^\s*\d+\s+(\S+)\s+[0-9a-f]+\s")
# The parts GCC splits off a function or specialises it into, in any combination.
COMPILER_SUFFIXES = re.compile(r"^(.+?)((?:\.(?:part|isra|constprop|lto_priv)\.\d+|\.cold)*)$")
DISASSEMBLY = re.compile(r"^Disassembly of section (\S+):$")
# An instruction of objdump -dr --insn-width=16: address, raw bytes, text; and a relocation of it.
INSTRUCTION = re.compile(r"^\s*([0-9a-f]+):\t((?:[0-9a-f]{2} )*[0-9a-f]{2})\s*(?:\t(.*))?$")
RELOCATION = re.compile(r"^\t+([0-9a-f]+): (R_\w+)\t(\S+)")
# A relocation's symbol that names the helper, or a part of it; the helper itself, with an addend.
REFERENCE = re.compile(r"^" + HELPER + r"\b")
TARGET = re.compile(r"^" + HELPER + r"([+-]0x[0-9a-f]+)?$")
# What a call or a jump to the helper leaves in code, in the 64- and 32-bit builds: the relocation
# of a direct call or jump (its operand an address, not *memory or a register).
CALL_RELOCATIONS = {"R_X86_64_PLT32", "R_X86_64_PC32", "R_386_PLT32", "R_386_PC32"}
DIRECT_BRANCH = re.compile(r"^(?:(?:bnd|notrack)\s+)?(?:call|jmp|j[a-z]{1,4})[lqw]?\s+[0-9a-f]")
# The preamble of every valgrind client request: four rotations of (r|e)di that together do
# nothing, which valgrind recognises (amd64, then x86).
CLIENT_REQUEST = [
    re.compile(r"rol\s+\$0x3,%rdi\nrol\s+\$0xd,%rdi\nrol\s+\$0x3d,%rdi\nrol\s+\$0x33,%rdi$"),
    re.compile(r"rol\s+\$0x3,%edi\nrol\s+\$0xd,%edi\nrol\s+\$0x1d,%edi\nrol\s+\$0x13,%edi$"),
]
LAST_ROTATION = re.compile(r"rol\s+\$0x(33|13),%[re]di")
VALGRIND_HEADER = re.compile(r"^\s*#\s*include\s*[<\"][^>\"]*valgrind[^>\"]*[>\"]")
SOURCE_SUFFIXES = (".c", ".cc", ".cpp", ".h", ".hpp", ".inc", ".S", ".s")


def reviewed(path):
    with open(path, encoding="utf-8") as f:
        return {m.group(1) for m in map(LISTED.match, f) if m}


def objdump(tool, args, archive):
    return subprocess.run([tool, *args, archive], check=True, capture_output=True, text=True).stdout


def caller(symbol):
    """The function a symbol of code belongs to: its name without the compiler's suffixes."""
    return COMPILER_SUFFIXES.match(symbol).group(1)


def is_call(code, address, raw, offset, kind, symbol):
    """Whether a relocation at offset, of kind to symbol, makes the instruction at address (its
    text code, its bytes raw) a call or a jump to the helper: a direct one, whose displacement
    (its last four bytes) leads to the helper's entry, -4 from the instruction's end with the
    addend kept in those bytes (REL, i386) or in the record (RELA, x86_64)."""
    target = TARGET.match(symbol)
    if not (target and kind in CALL_RELOCATIONS and DIRECT_BRANCH.match(code) and offset == address + len(raw) - 4):
        return False
    return int(target.group(1) or "0", 16) + int.from_bytes(raw[-4:], "little", signed=True) == -4


def code_references(tool, archive, helper_object):
    """The helper's calls from code, by function; its other references from code and the members
    (other than the helper's) with a client request, by member and function; and the count of
    references read in each member's code section, by member and section."""
    calls = collections.Counter()
    others, requests = [], []
    seen = collections.Counter()
    member = section = function = None
    recent = []
    instruction = code = ""
    # Raw bytes kept, each instruction on one line (x86 instructions have at most 15 bytes), and
    # runs of zeros disassembled too, so that every relocation of code follows its instruction.
    for line in objdump(tool, ["-dr", "-z", "--insn-width=16"], archive).splitlines():
        if line.startswith(" "):  # an instruction: address, bytes, text
            instruction = line
            code = line.split("\t", 2)[-1]
            if code.startswith("rol") and LAST_ROTATION.match(code) and member != helper_object:
                window = "\n".join(recent + [code])
                if any(sequence.match(window) for sequence in CLIENT_REQUEST):
                    requests.append(f"{member} {function}")
            recent = recent[-2:] + [code]
            continue
        if line.startswith("\t"):  # a relocation of the instruction above
            m = RELOCATION.match(line) if HELPER in line else None
            if not m or not REFERENCE.match(m.group(3)):
                continue
            seen[member, section] += 1
            offset, kind, symbol = int(m.group(1), 16), m.group(2), m.group(3)
            i = INSTRUCTION.match(instruction)
            address, raw = (int(i.group(1), 16), bytes.fromhex(i.group(2))) if i else (0, b"")
            if is_call(code, address, raw, offset, kind, symbol):
                calls[caller(function)] += 1
            else:
                text = " ".join(code.split("#")[0].split())  # without objdump's comment
                others.append(f"{member} {function}: {text} ({kind} {symbol})")
            continue
        m = MEMBER.match(line)
        if m:
            member, section, function, recent = m.group(1), None, None, []
            continue
        m = DISASSEMBLY.match(line)
        if m:
            section, function, recent = m.group(1), None, []
            continue
        m = FUNCTION.match(line)
        if m:
            function, recent = m.group(1), []
    return calls, others, requests, seen


def data_references(tool, archive):
    """Every relocation to the helper outside code, by member, section and type; and the count of
    those in code, by member and section."""
    code = collections.defaultdict(set)
    member = section = None
    for line in objdump(tool, ["-h"], archive).splitlines():
        m = MEMBER.match(line)
        if m:
            member = m.group(1)
            continue
        m = SECTION.match(line)
        if m:
            section = m.group(1)
        elif member and "CODE" in (flag.strip() for flag in line.split(",")):
            code[member].add(section)
    helper = re.compile(r"\s(R_\S+)\s+(\S+)")
    found = []
    in_code = collections.Counter()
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
        m = helper.search(" " + line) if HELPER in line else None
        if not m or not REFERENCE.match(m.group(2)):
            continue
        if section in code[member]:
            in_code[member, section] += 1
        else:
            found.append(f"{member} {section} {m.group(1)}")
    return found, in_code


def header_includes(folder, helper_file):
    """Sources under folder, the helper's file aside, that include one of valgrind's headers."""
    found = []
    for root, _, files in os.walk(folder):
        for name in sorted(files):
            path = os.path.join(root, name)
            if not name.endswith(SOURCE_SUFFIXES) or os.path.samefile(path, helper_file):
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    if VALGRIND_HEADER.match(line):
                        found.append(f"{path}:{number}: {line.strip()}")
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--objdump", default="objdump")
    parser.add_argument("--list", required=True, help="the helper's file, which lists the callers")
    parser.add_argument("--sources", help="a folder of library sources to search for valgrind's headers")
    parser.add_argument("archives", nargs="+")
    args = parser.parse_args()
    want = reviewed(args.list)
    if not want:
        print(f"{args.list}: no callers listed")
        return 1
    helper_object = os.path.basename(args.list) + ".o"
    bad = 0
    for archive in args.archives:
        got, others, requests, seen = code_references(args.objdump, archive, helper_object)
        data, in_code = data_references(args.objdump, archive)
        for name in sorted(set(got) - want, key=str):
            print(f"{archive}: {name} calls {HELPER} ({got[name]} reference(s)), a caller not reviewed")
            bad += 1
        for name in sorted(want - set(got)):
            print(f"{archive}: {name}, a reviewed caller, calls {HELPER} no more")
            bad += 1
        for where in others + data:
            print(f"{archive}: {HELPER} referenced other than by a call from code: {where}")
            bad += 1
        for member, section in sorted(set(in_code) | set(seen), key=str):
            if in_code[member, section] != seen[member, section]:
                print(f"{archive}: {member} {section}: {in_code[member, section]} relocation(s) to {HELPER}, "
                      f"{seen[member, section]} in its disassembly")
                bad += 1
        for where in requests:
            print(f"{archive}: a valgrind client request outside {helper_object}: {where}")
            bad += 1
    if args.sources:
        for where in header_includes(args.sources, args.list):
            print(f"{where}: a valgrind header included outside {args.list}")
            bad += 1
    if bad:
        print(f"{HELPER}: callers differ from the reviewed ones, or valgrind is told something elsewhere "
              f"({args.list})")
        return 1
    print(f"{HELPER}: called by the {len(want)} reviewed callers alone, in each of {len(args.archives)} archives, "
          "and no client request elsewhere")
    return 0


if __name__ == "__main__":
    sys.exit(main())
