#!/usr/bin/env python3
"""Builds the export layer of one processor build of the library.

From the list of stubbed exports (one name a line, in slot order) and the relocatable object
that holds every implementation under its plain name, it
  * renames every global the object defines, except the seven direct exports, to carry the
    build's prefix (`qelsAdd_BN` becomes `q2_qelsAdd_BN`),
  * writes the stubs and the jump table: for each name, in list order, a unit `jmp_<name>`
    with an exported entry that jumps through its own slot `jmp_<name>.arraddr`,
  * writes the linker's export map (the stubs plus the direct exports, nothing else),
  * reports how many exports still reach the placeholder because no implementation exists yet,
    and, with --placeholders, writes their names, one a line in list order (an empty file when
    every export is implemented); the benchmark and the differential tests read that file.
"""
import argparse
import re
import subprocess
import sys

DIRECT_EXPORTS = [
    "qelcpGetCpuFeatures", "qelcpGetEnabledCpuFeatures", "qelcpSetCpuFeatures", "qelcpInit",
    "qelcpGetStatusString", "qelcpGetNumThreads", "qelcpSetNumThreads",
]
# Exports that return a pointer (a record or a text): their placeholder returns null.
POINTER_RESULT = re.compile(r"Method_|GetResultString$|^qelcpGetLibVersion$")
PLACEHOLDER = "cpExportNotImplemented"
PLACEHOLDER_PTR = "cpExportNotImplementedPtr"


def read_list(path):
    names = [line.strip() for line in open(path) if line.strip() and not line.startswith("#")]
    for a, b in zip(names, names[1:]):
        if not a.encode() > b.encode():
            sys.exit(f"{path}: '{a}' must sort strictly above '{b}' (descending byte order)")
    return names


def defined_globals(nm, obj):
    out = subprocess.run([nm, "-P", "--defined-only", "-g", obj], check=True,
                         capture_output=True, text=True).stdout
    return {line.split()[0] for line in out.splitlines() if line.strip()}


def stub_i386(name):
    return f"""
	.text
	.p2align 4
	.globl	{name}
	.type	{name}, @function
{name}:
	call	__x86.get_pc_thunk.cx
	addl	$_GLOBAL_OFFSET_TABLE_, %ecx
	jmp	*jmp_{name}.arraddr@GOTOFF(%ecx)
	.size	{name}, .-{name}
"""


def stub_x86_64(name):
    return f"""
	.text
	.p2align 4
	.globl	{name}
	.type	{name}, @function
{name}:
	jmp	*jmp_{name}.arraddr(%rip)
	.size	{name}, .-{name}
"""


PC_THUNK = """
	.section .text.__x86.get_pc_thunk.cx,"axG",@progbits,__x86.get_pc_thunk.cx,comdat
	.globl	__x86.get_pc_thunk.cx
	.hidden	__x86.get_pc_thunk.cx
	.type	__x86.get_pc_thunk.cx, @function
__x86.get_pc_thunk.cx:
	movl	(%esp), %ecx
	ret
"""


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--list", required=True)
    ap.add_argument("--prefix", required=True)
    ap.add_argument("--nm", default="nm")
    ap.add_argument("--objcopy", default="objcopy")
    ap.add_argument("--input", required=True)
    ap.add_argument("--output", required=True)
    ap.add_argument("--stubs", required=True)
    ap.add_argument("--map", required=True)
    ap.add_argument("--arch", required=True)
    ap.add_argument("--label", default="library")
    ap.add_argument("--placeholders", help="file that receives the names reaching the placeholder")
    ap.add_argument("--direct", default=",".join(DIRECT_EXPORTS),
                    help="comma-separated direct exports (empty for none)")
    args = ap.parse_args()

    names = read_list(args.list)
    direct = [d for d in args.direct.split(",") if d]
    defined = defined_globals(args.nm, args.input)
    missing_direct = [d for d in direct if d not in defined]
    if missing_direct:
        sys.exit(f"{args.label}: direct exports without implementation: {missing_direct}")

    # Every plain global becomes prefixed; compiler and runtime names (__x86..., __asan...) stay.
    renames = sorted(s for s in defined
                     if s not in direct and re.match(r"[A-Za-z]|_Z", s) and not s.startswith(args.prefix))
    map_path = args.output + ".renames"
    with open(map_path, "w") as f:
        for s in renames:
            f.write(f"{s} {args.prefix}{s}\n")
    subprocess.run([args.objcopy, f"--redefine-syms={map_path}", args.input, args.output], check=True)

    is32 = re.match(r"i[3-6]86|x86$", args.arch) is not None
    stub = stub_i386 if is32 else stub_x86_64
    word = ".long" if is32 else ".quad"
    align = 2 if is32 else 3
    text = ["# Generated: export stubs and their jump table, in slot order.\n"]
    slots = ['\n\t.section .data.qel_jump_table,"aw",@progbits\n\t.p2align %d\nqelcp_jump_table:\n' % (2 if is32 else 3)]
    placeholders = []
    for name in names:
        if name in defined:
            target = args.prefix + name
        else:
            placeholders.append(name)
            target = args.prefix + (PLACEHOLDER_PTR if POINTER_RESULT.search(name) else PLACEHOLDER)
        text.append(stub(name))
        slots.append(f"\t.p2align {align}\njmp_{name}.arraddr:\n\t{word}\t{target}\n")
    slots.append("qelcp_jump_table_end:\n")
    with open(args.stubs, "w") as f:
        f.writelines(text)
        f.writelines(slots)
        if is32:
            f.write(PC_THUNK)
        f.write('\t.section .note.GNU-stack,"",@progbits\n')

    with open(args.map, "w") as f:
        f.write("{\n  global:\n")
        for n in names + direct:
            f.write(f"    {n};\n")
        f.write("  local: *;\n};\n")

    if args.placeholders:
        with open(args.placeholders, "w") as f:
            f.writelines(n + "\n" for n in placeholders)

    print(f"{args.label}: {len(placeholders)} of {len(names)} exports still reach the placeholder")


if __name__ == "__main__":
    main()
