#!/usr/bin/env python3
"""Rewrites the PKCS #1 example files of python3-cryptography-vectors (blocks of hex under
"# Label:" comments) as the "Key = Value" records that the tests' vector reader takes.

    convert_examples.py SOURCE OUTPUT

Records: one per key (KEY = its number; N, E, D, P, Q, DP, DQ, QINV), then one per example of
that key (MSG and, as the file has them, SEED, SALT, CT, SIG). Hex is lower case, unbroken."""
import re
import sys

FIELDS = {
    "Modulus": "N", "Exponent": "E", "Public exponent": "E", "Prime 1": "P", "Prime 2": "Q",
    "Prime exponent 1": "DP", "Prime exponent 2": "DQ", "Coefficient": "QINV",
    "Seed": "SEED", "Salt": "SALT", "Encryption": "CT", "Signature": "SIG",
}


def convert(lines):
    records, rec, field, private, keys = [], None, None, False, 0
    for raw in lines:
        line = raw.strip()
        m = re.match(r"# Example \d+: ", line)
        if m:
            keys += 1
            rec, field, private = {"KEY": str(keys)}, None, False
            records.append(rec)
            continue
        if line in ("# Private key", "# Public key"):
            private = line == "# Private key"
            field = None
            continue
        m = re.match(r"# ([A-Za-z0-9 ]+):\s*$", line)
        if m and rec is not None:
            label = m.group(1)
            if label.startswith("Message"):
                rec = {}
                records.append(rec)
                field = "MSG"
            elif label == "Exponent" and private:
                field = "D"
            else:
                field = FIELDS.get(label)
            if field is not None:
                rec[field] = ""
            continue
        if line.startswith("#") or not line or line.startswith("="):
            field = None if not line else field
            continue
        if field is not None and re.fullmatch(r"[0-9a-fA-F ]+", line):
            rec[field] += line.replace(" ", "").lower()
            continue
        field = None
    return records


def main():
    src, out = sys.argv[1], sys.argv[2]
    with open(src, encoding="latin-1") as f:
        records = convert(f.readlines())
    with open(out, "w") as f:
        f.write("# Converted from %s; do not edit.\n" % src.split("cryptography_vectors/")[-1])
        for r in records:
            f.write("\n")
            for k, v in r.items():
                f.write("%s = %s\n" % (k, v))


if __name__ == "__main__":
    main()
