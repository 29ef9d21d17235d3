#!/usr/bin/env python3
"""The batch lookup done plainly in Python, as the yardstick for
varnolix-lookup: a dictionary from prefix to table lines, built from the
program's own `--list` output. Usage: plate_lookup.py TABLE < rows > answers
"""
import sys

SEPARATORS = dict.fromkeys(map(ord, " \t\u3000\u00b7\u2022.-"), None)
NOT_FOUND = "对不起,没有查到您要的信息"


def main():
    lines_by_prefix = {}
    with open(sys.argv[1], encoding="utf-8") as table:
        for line in table.read().splitlines():
            lines_by_prefix.setdefault(line[:2], []).append(line)
    abbreviations = {prefix[0] for prefix in lines_by_prefix}
    out = sys.stdout
    for raw in sys.stdin.buffer:
        raw = raw.rstrip(b"\r\n")
        try:
            text = raw.decode("utf-8")
        except UnicodeDecodeError:
            out.write("%s\tinvalid\t\t\tinvalid UTF-8\n" % raw.decode("utf-8", "replace"))
            continue
        plate = text.translate(SEPARATORS)
        if len(raw) > 256 or not plate or plate[0] not in abbreviations or len(plate) < 2 \
                or not plate[1].isascii() or not plate[1].isalpha():
            out.write("%s\tinvalid\t\t\t\n" % text)
            continue
        found = lines_by_prefix.get(plate[0] + plate[1].upper())
        if found:
            out.write("%s\tfound\t\t%s\n" % (text, " | ".join(found)))
        else:
            out.write("%s\tnot-found\t\t%s\n" % (text, NOT_FOUND))


if __name__ == "__main__":
    main()
