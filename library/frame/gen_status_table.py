#!/usr/bin/env python3
"""Writes the C rows of the status-text table from status_codes.tsv (name, value, text)."""
import os
import sys

src, dst = sys.argv[1], sys.argv[2]
rows = []
for line in open(src, encoding="ascii"):
    line = line.rstrip("\n")
    if not line or line.startswith("#"):
        continue
    name, value, text = line.split("\t", 2)
    int(value)
    rows.append((name, value, text))
values = [v for _, v, _ in rows]
assert len(set(values)) == len(values), "status codes must be distinct"
os.makedirs(os.path.dirname(dst), exist_ok=True)
with open(dst, "w", encoding="ascii") as f:
    f.write("/* Generated from status_codes.tsv: { code, text } in table order. */\n")
    for name, value, text in rows:
        esc = text.replace("\\", "\\\\").replace('"', '\\"')
        f.write(f'    {{ {value}, "{esc}" }}, /* {name} */\n')
