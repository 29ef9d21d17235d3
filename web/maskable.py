#!/usr/bin/env python3
"""Writes a maskable form of an SVG icon: the drawing scaled into the middle
60 % of a square filled with the page's ground, so that a launcher's mask
(a circle, a rounded square) cuts nothing of it.

Usage: maskable.py ICON_SVG OUT_SVG
"""
import re
import sys


def main(argv):
    if len(argv) != 3:
        raise SystemExit(__doc__)
    icon = open(argv[1], encoding="utf-8").read()
    match = re.search(r"<svg\b[^>]*\bviewBox=\"([^\"]+)\"[^>]*>(.*)</svg>", icon, re.S)
    if not match:
        raise SystemExit(f"maskable.py: {argv[1]} has no <svg viewBox=…> element")
    view_box, body = match.groups()
    out = (
        '<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="0 0 100 100">'
        '<rect width="100" height="100" fill="#f3f3f3"/>'
        f'<svg x="20" y="20" width="60" height="60" viewBox="{view_box}">{body}</svg></svg>\n'
    )
    open(argv[2], "w", encoding="utf-8").write(out)


if __name__ == "__main__":
    main(sys.argv)
