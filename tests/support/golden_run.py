"""Golden output of qelcpbench batch runs: what varies from run to run (clock figures, times,
dates) masked, the rest compared with committed files.

As a module (bench_runs.py):
    masked_text(console), masked_rows(rows), compare({path: text, ...}, write)
As a program (run_bench.cmake):
    golden_run.py --console FILE --rows CSV --functions F1,F2... --golden PREFIX [--write]
        the run's console text and its CSV rows of the functions, masked, must equal
        PREFIX.txt and PREFIX.csv (--write rewrites them); exit 1 with the difference
"""
import argparse
import re
import sys

# CSV cells of a result row that vary: the clocks and the time.
FIGURE_CELLS = (10, 12)
DATE = re.compile(r"\w{3} \w{3} [ \d]\d \d\d:\d\d:\d\d \d{4}\|")
PERF = re.compile(r"perf= *\S+/ *(\S+)= *\S+ clocks")


def masked_text(console):
    """The console lines of the tests' sections, from the first test's box to the last test's
    closing line, dates and the figures of the result lines masked (the divisor stays)."""
    lines = console.split("\n")
    begin = next(i for i, line in enumerate(lines) if line.startswith("| Function  : "))
    end = next(i for i, line in enumerate(lines) if line.startswith("| TB Summary"))
    text = "\n".join(lines[begin - 1:end - 1]) + "\n"
    text = DATE.sub("<date>|", text)
    return PERF.sub(r"perf=<clocks>/\1=<per> clocks", text)


def masked_rows(rows):
    """CSV result rows, one a line, their clock and time cells masked."""
    masked = []
    for row in rows:
        cells = row.split(",")
        for i in FIGURE_CELLS:
            cells[i] = "<figure>"
        masked.append(",".join(cells))
    return "\n".join(masked) + "\n"


def compare(got, write):
    """Each path's text against the file, or written to it; the first difference as a message,
    None when all agree."""
    for path, text in got.items():
        if write:
            with open(path, "w") as f:
                f.write(text)
            continue
        with open(path) as f:
            want = f.read()
        if text != want:
            return f"{path} differs:\n--- run\n{text}--- golden\n{want}"
    return None


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--console", required=True)
    p.add_argument("--rows", required=True)
    p.add_argument("--functions", required=True, help="comma-separated; the rows of these functions are compared")
    p.add_argument("--golden", required=True)
    p.add_argument("--write", action="store_true")
    args = p.parse_args()
    functions = set(args.functions.split(","))
    with open(args.console) as f:
        console = f.read()
    with open(args.rows) as f:
        rows = [line.rstrip("\n") for line in f if line.split(",")[0] in functions]
    problem = compare({args.golden + ".txt": masked_text(console), args.golden + ".csv": masked_rows(rows)},
                      args.write)
    if problem:
        sys.exit(problem)


if __name__ == "__main__":
    main()
