#!/usr/bin/env python3
"""The table benchmark's yardstick: the same annotation in plain Python.

Usage: table_join.py CURRENT ENCODING < fleet.csv > annotated.csv
CURRENT is the output of `varnolix-lookup --list --current`. Reads the CSV
with Python's csv module, looks the plate's prefix (its first two
characters, the letter upper-cased) up in a dictionary made from CURRENT,
and writes every row with the answer columns appended, as a data person
would join them by hand.
"""
import csv
import io
import sys


def main():
    answers = {}
    with open(sys.argv[1], encoding="utf-8") as current:
        for row in csv.reader(current, delimiter="\t"):
            if row[0] != "prefix":
                answers[row[0]] = ["found" if row[5] else "not-found", row[0], row[1], row[2], row[3]]
    encoding = sys.argv[2]
    reader = csv.reader(io.TextIOWrapper(sys.stdin.buffer, encoding=encoding, newline=""))
    writer = csv.writer(io.TextIOWrapper(sys.stdout.buffer, encoding="utf-8", newline=""))
    header = next(reader)
    writer.writerow(header + ["status", "prefix", "area", "code", "area_status"])
    for row in reader:
        plate = row[2] if len(row) > 2 else ""
        prefix = plate[:1] + plate[1:2].upper()
        writer.writerow(row + answers.get(prefix, ["not-found", "", "", "", ""]))


if __name__ == "__main__":
    main()
