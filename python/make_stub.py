#!/usr/bin/python3
"""Writes the type stub of varnolix._varnolix from its template.

Usage: make_stub.py TEMPLATE OUTPUT (with the built module on PYTHONPATH)
The attributes of Answer and Area are the schema's fields as the built
module declares them, each with its type and meaning; the template holds
the rest.
"""
import sys

import _varnolix


def attributes(names):
    fields = {field[0]: field for field in _varnolix.FIELDS}
    lines = []
    for name in names:
        _, _, meaning, label, python_type = fields[name]
        lines.append(f"    @property\n    def {name}(self) -> {python_type}:\n"
                     f"        \"\"\"{meaning} ({label})\"\"\"\n")
    return "\n".join(lines)


def main():
    template, output = sys.argv[1:3]
    with open(template, encoding="utf-8") as source:
        text = source.read()
    names = [field[0] for field in _varnolix.FIELDS]
    for mark, fields in (("    # @ANSWER_FIELDS@\n", names), ("    # @AREA_FIELDS@\n", _varnolix.AREA_FIELDS)):
        if mark not in text:
            sys.exit(f"make_stub.py: no {mark.strip()} in {template}")
        text = text.replace(mark, attributes(fields))
    with open(output, "w", encoding="utf-8") as out:
        out.write(text)


if __name__ == "__main__":
    main()
