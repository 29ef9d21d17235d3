#!/usr/bin/env python3
"""Writes a fixed mix of plate-number rows for the batch benchmark.

Usage: make_plates.py ROWS TABLE [mix|regular] > rows.txt
TABLE is the output of `varnolix-lookup --list`, so that the prefixes come
from the program's own table. The mix (seeded, so every run is the same):
valid numbers in several spellings (separators, full-width letters and
digits as input methods type them), new-energy plates of every series,
lower-case letters, prefixes with no table line, and malformed rows (no
province, bad UTF-8, empty, too long).
`regular` writes regular plates of the table's prefixes with random serials.
"""
import random
import sys


def main():
    rows = int(sys.argv[1])
    with open(sys.argv[2], encoding="utf-8") as table:
        prefixes = sorted({line[:2] for line in table.read().splitlines()})
    abbreviations = sorted({p[0] for p in prefixes})
    serial = "0123456789ABCDEFGHJKLMNPQRSTUVWXYZ"
    rng = random.Random(20180115)
    out = sys.stdout.buffer
    regular = len(sys.argv) > 3 and sys.argv[3] == "regular"
    for _ in range(rows):
        pick = 0.0 if regular else rng.random()
        number = "".join(rng.choice(serial) for _ in range(5))
        digits = "".join(rng.choice("0123456789") for _ in range(5))
        if pick < 0.50:
            row = rng.choice(prefixes) + number
        elif pick < 0.58:
            row = rng.choice(prefixes) + rng.choice("·⋅ -") + number
        elif pick < 0.62:
            row = rng.choice(prefixes) + "D" + digits
        elif pick < 0.66:
            row = rng.choice(prefixes) + rng.choice("ABCEFGHJK") + rng.choice(serial) + digits[1:]
        elif pick < 0.68:
            row = rng.choice(prefixes) + digits + rng.choice("DF")
        elif pick < 0.72:
            # full-width letters and digits
            prefix = rng.choice(prefixes)
            row = prefix[0] + "".join(chr(ord(c) + 0xFEE0) for c in prefix[1] + number)
        elif pick < 0.80:
            row = (rng.choice(prefixes) + number).lower()
        elif pick < 0.90:
            row = rng.choice(abbreviations) + "I" + number  # no table line has I
        elif pick < 0.94:
            row = "X" + number
        elif pick < 0.97:
            out.write(b"\xe7\xb2" + number.encode() + b"\n")  # truncated UTF-8
            continue
        elif pick < 0.99:
            row = ""
        else:
            row = rng.choice(prefixes) + "9" * 300
        out.write(row.encode("utf-8") + b"\n")


if __name__ == "__main__":
    main()
