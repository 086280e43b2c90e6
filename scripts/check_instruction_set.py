#!/usr/bin/env python3
"""Fails when a disassembly of the given files holds an instruction beyond SSE2.

The SSE2 build of the library may use the x86 integer instructions, x87, MMX, SSE and SSE2, and
nothing later: no SSE3, SSSE3, SSE4.1/4.2 or SSE4a, no VEX or EVEX encoding (AVX and later, the
mask registers), no AES-NI, PCLMULQDQ or SHA instructions, no POPCNT, LZCNT, MOVBE, ADX, BMI1 or
BMI2. Each file is disassembled with objdump in Intel syntax; every instruction found is listed
with its file, address and text, then one summary line names the distinct mnemonics, e.g.

    beyond SSE2: lddqu pshufb vpxor

and the exit status is 1. Files without such instructions give no output and status 0."""
import argparse
import re
import subprocess
import sys

BEYOND_SSE2 = set("""
    addsubpd addsubps haddpd haddps hsubpd hsubps lddqu movddup movshdup movsldup fisttp monitor mwait
    pabsb pabsw pabsd palignr phaddw phaddd phaddsw phsubw phsubd phsubsw pmaddubsw pmulhrsw pshufb
    psignb psignw psignd
    blendpd blendps blendvpd blendvps dppd dpps extractps insertps movntdqa mpsadbw packusdw pblendvb
    pblendw pcmpeqq pextrb pextrd pextrq phminposuw pinsrb pinsrd pinsrq pmaxsb pmaxsd pmaxud pmaxuw
    pminsb pminsd pminud pminuw pmovsxbw pmovsxbd pmovsxbq pmovsxwd pmovsxwq pmovsxdq pmovzxbw
    pmovzxbd pmovzxbq pmovzxwd pmovzxwq pmovzxdq pmuldq pmulld ptest roundpd roundps roundsd roundss
    crc32 pcmpestri pcmpestrm pcmpistri pcmpistrm pcmpgtq extrq insertq movntsd movntss
    aesenc aesenclast aesdec aesdeclast aesimc aeskeygenassist pclmulqdq
    sha1rnds4 sha1nexte sha1msg1 sha1msg2 sha256rnds2 sha256msg1 sha256msg2
    popcnt lzcnt tzcnt movbe adcx adox andn bextr blsi blsmsk blsr bzhi mulx pdep pext rorx sarx shlx shrx
""".split())
PREFIXES = {"lock", "rep", "repe", "repz", "repne", "repnz", "data16", "addr32", "notrack", "bnd",
            "cs", "ds", "es", "fs", "gs", "ss", "xacquire", "xrelease"}
LINE = re.compile(r"^\s*([0-9a-f]+):\s+(.*)$")


def beyond(mnemonic, operands):
    if mnemonic in BEYOND_SSE2 or mnemonic.startswith("pclmul"):
        return True
    if mnemonic.startswith("v") and mnemonic not in ("verr", "verw"):
        return True  # VEX and EVEX encodings
    if re.fullmatch(r"k(add|and|andn|mov|not|or|ortest|shiftl|shiftr|test|unpck|xnor|xor)[bwdq]+", mnemonic):
        return True  # mask registers
    # PEXTRW to memory is SSE4.1; to a register it is SSE2.
    return mnemonic == "pextrw" and "ptr" in operands.split(",")[0]


def scan(path, objdump):
    text = subprocess.run([objdump, "-d", "--no-show-raw-insn", "-M", "intel", path], check=True,
                          capture_output=True, text=True).stdout
    for line in text.splitlines():
        m = LINE.match(line)
        if not m:
            continue
        words = m.group(2).split()
        while words and words[0] in PREFIXES:
            words = words[1:]
        if not words or words[0].startswith("("):
            continue
        mnemonic, operands = words[0], " ".join(words[1:])
        if beyond(mnemonic, operands):
            yield m.group(1), mnemonic, m.group(2).strip()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--objdump", default="objdump")
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()
    found = set()
    for path in args.files:
        for address, mnemonic, text in scan(path, args.objdump):
            print(f"{path}:{address}: {text}")
            found.add(mnemonic)
    if found:
        print("beyond SSE2: " + " ".join(sorted(found)))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
