#!/usr/bin/env bash
# Does the library's speed depend on where its code lands? Builds the host library of a source
# tree four times, with 0, 16, 32 and 48 bytes of padding linked ahead of it, and times builds
# against OpenSSL with ../shared/perf/vs-openssl, interleaved. A measurement, not a test.
#
#   scripts/placement.sh build [SRC [OUT]]
#       SRC: the source tree (default: this one); OUT: the build root (default SRC/build/placement).
#       Writes OUT/pad{0,16,32,48}/library/libqelcp_ssse3.so and shows, for the first stub and
#       for the hot kernels, where each lies in every placement: the stubs move by the padding,
#       a kernel that keeps its offset within 64 bytes does not depend on it.
#   scripts/placement.sh shift [SRC [OUT]]
#       Writes OUT/shift{16,32,48}/library/libqelcp_ssse3.so, whose every object holds that many
#       bytes ahead of its first function (a forced include of a one-line assembly statement):
#       the code that is not aligned itself moves against the 64-byte boundaries while the
#       aligned kernels stay on theirs, as when code in front of them grows. Compiles the library
#       once per size.
#   scripts/placement.sh report [OUT [FOLDER...]]
#       The address table again for builds made before: OUT/pad0 ... OUT/pad48, or the FOLDERs
#       of OUT named (pad0 shift16 shift32 shift48 for the shifted objects).
#   scripts/placement.sh run RUNS LIB.so...
#       RUNS rounds of vs-openssl over the libraries in turn, pinned to one core (PERF_CPU,
#       default 7), then the best of every row for each library and the spread of each row over
#       the libraries. The raw outputs stay in a temporary folder, named at the end.
#
# JOBS (default 3) sets the build's jobs. A tree outside the compiler cache's base_dir shares
# its objects between the four folders when CCACHE_BASEDIR names it (the script sets it to SRC).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
pads="0 16 32 48"
# The kernels whose placement the address table shows (substrings of their symbols), and callers
# of theirs that are not aligned, which do move.
kernels="cpMontMul_sse2 gsScrambleGet_sscm gs_mont_mul montMulFixedILi4E montSqrFixedILi4E
cpMontMul64_BNU cpMulAdc_BNU_school cpMontRedAdc_BNU SafeEncrypt_RIJ128 encryptWide decryptWide
UpdateSHA1 UpdateSHA256 UpdateSHA512 UpdateSM3"
callers="gsMontExpWin_BNU_sscm_sse2 gfec_point_double cpModeEncryptCBC cpFixedUpdate"

usage() { awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0" >&2; exit 2; }

build() {
    local src=${1:-$here} out
    src=$(cd "$src" && pwd)
    out=${2:-$src/build/placement}
    mkdir -p "$out"
    for n in $pads; do
        local dir=$out/pad$n flags=""
        mkdir -p "$dir"
        if [ "$n" != 0 ]; then
            printf '\t.text\n\t.skip %d\n' "$n" > "$dir/pad.s"
            cc -c "$dir/pad.s" -o "$dir/pad.o"
            flags=$dir/pad.o
        fi
        echo "== $dir"
        CCACHE_BASEDIR=$src cmake -S "$src" -B "$dir" -DCMAKE_BUILD_TYPE=Release \
            "-DCMAKE_SHARED_LINKER_FLAGS=$flags" >/dev/null
        CCACHE_BASEDIR=$src cmake --build "$dir" -j "${JOBS:-3}" --target qelcp_ssse3 -- --no-print-directory >/dev/null
    done
    report "$out"
}

shift_objects() {
    local src=${1:-$here} out
    src=$(cd "$src" && pwd)
    out=${2:-$src/build/placement}
    for n in $pads; do
        [ "$n" = 0 ] && continue
        local dir=$out/shift$n
        mkdir -p "$dir"
        printf '__asm__(".text\\n\\t.skip %d\\n");\n' "$n" > "$dir/shift.h"
        echo "== $dir"
        CCACHE_BASEDIR=$src cmake -S "$src" -B "$dir" -DCMAKE_BUILD_TYPE=Release \
            "-DCMAKE_CXX_FLAGS=-include $dir/shift.h" >/dev/null
        CCACHE_BASEDIR=$src cmake --build "$dir" -j "${JOBS:-3}" --target qelcp_ssse3 -- --no-print-directory >/dev/null
    done
}

# Addresses of the first stub, of the kernels and of some callers in each build folder, with
# their offsets within 64 bytes; fails when the stubs of a padded build did not move by the
# padding.
report() {
    local out=${1:-$here/build/placement}
    [ $# -gt 0 ] && shift
    local folders=${*:-pad0 pad16 pad32 pad48}
    python3 - "$out" "$kernels $callers" $folders <<'EOF'
import re, subprocess, sys
out, names, folders = sys.argv[1], sys.argv[2].split(), sys.argv[3:]
def symbols(folder):
    lib = "%s/%s/library/libqelcp_ssse3.so" % (out, folder)
    text = subprocess.run(["nm", lib], check=True, capture_output=True, text=True).stdout
    return [(int(f[0], 16), f[2]) for f in (l.split() for l in text.splitlines()) if len(f) == 3 and f[1] in "tT"]
table = {f: symbols(f) for f in folders}
# The stubs open the text: the lowest exported name of the first folder's build is one of them.
stub = min((a, s) for a, s in table[folders[0]] if s.startswith("qels"))[1]
def address(folder, name):
    found = sorted(a for a, s in table[folder] if s == name or (name != stub and name in s))
    return found[0] if found else None
print("%-28s" % "symbol: address (mod 64)" + "".join("%16s" % f for f in folders))
for name in [stub] + names:
    cells = [address(f, name) for f in folders]
    if cells[0] is None:
        continue
    print("%-28s" % name + "".join("%16s" % ("%x (%d)" % (a, a % 64) if a is not None else "-") for a in cells))
    base = address("pad0", stub) if "pad0" in table else None
    for f, a in zip(folders, cells if name == stub and base is not None else []):
        pad = re.fullmatch(r"pad(\d+)", f)
        if pad and a != base + int(pad.group(1)):
            sys.exit("the stubs did not move by the padding in " + f)
EOF
}

run() {
    local runs=$1; shift
    [ $# -gt 0 ] || usage
    local perf=$here/../shared/perf/vs-openssl raw
    [ -x "$perf" ] || { echo "no $perf" >&2; exit 2; }
    raw=$(mktemp -d)
    for r in $(seq 1 "$runs"); do
        local i=0
        for lib in "$@"; do
            i=$((i + 1))
            echo "== round $r, $lib" >&2
            taskset -c "${PERF_CPU:-7}" "$perf" "$lib" > "$raw/lib$i.run$r"
        done
    done
    python3 - "$raw" "$runs" "$@" <<'EOF'
import sys
raw, runs, libs = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
rows, best = [], {}
for i, lib in enumerate(libs, 1):
    for r in range(1, runs + 1):
        for line in open(f"{raw}/lib{i}.run{r}"):
            name, fields = line[:22].strip(), line[22:].split()
            if line.startswith(("(", "bytes per call")) or not fields:
                continue
            if name not in rows:
                rows.append(name)
            try:
                v = float(fields[0])
            except ValueError:
                continue
            key = (name, i)
            best[key] = min(best.get(key, v), v)
print("best of %d runs: c/B for the cipher and hash rows, kilocycles for the others" % runs)
for i, lib in enumerate(libs, 1):
    print("  [%d] %s" % (i, lib))
print("%-22s" % "row" + "".join("%10s" % ("[%d]" % i) for i in range(1, len(libs) + 1)) + "    spread")
for name in rows:
    vals = [best.get((name, i)) for i in range(1, len(libs) + 1)]
    have = [v for v in vals if v]
    spread = "%8.1f %%" % (100 * (max(have) / min(have) - 1)) if have else ""
    print("%-22s" % name + "".join("%10.2f" % v if v else "%10s" % "n/a" for v in vals) + "  " + spread)
EOF
    echo "(raw outputs in $raw)"
}

case "${1:-}" in
    build) shift; build "$@" ;;
    shift) shift; shift_objects "$@" ;;
    report) shift; report "$@" ;;
    run) shift; [ $# -ge 2 ] || usage; run "$@" ;;
    *) usage ;;
esac
