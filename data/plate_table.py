#!/usr/bin/env python3
"""Compiles the 2018 plate table, data/plate-table.txt, into the program.

Usage: plate_table.py TABLE TABLE_CPP ABBREVIATIONS_INC SIZE_CHECK_CPP

TABLE_CPP defines varnolix::PlateTable (lookup/plate_table.h), the table's
lines in their order. ABBREVIATIONS_INC holds the abbreviations in the order
they first appear, as char16_t literals for an array's initializer.
SIZE_CHECK_CPP stops the compilation when PlateTableSize is not the table's
number of lines.

data/open/current_areas.py reads the table through read() here, so that the
file's format is known in one place.

Malformed input stops with `plate_table: error: FILE:LINE: reason` and exit 1,
and nothing is written.
"""
import sys
import unicodedata
from pathlib import Path

# The source reads as it did when the lines were kept in C++, comment and
# all, so that the compiled table stays the same to the byte.
TABLE_HEAD = """#include "lookup/plate_table.h"

namespace varnolix {

// Groups follow the Pinyin order of the abbreviation (藏 read as cáng). The
// 黑 label uses ASCII parentheses, the 津 label has a space after its opening
// parenthesis, 蒙M carries two U+3000 and 云S ends in a space: all as issued.
const std::array<std::u16string_view, PlateTableSize> PlateTable = {
"""
TABLE_TAIL = """};

}  // namespace varnolix
"""
MADE = "// Made by data/plate_table.py from data/plate-table.txt; do not edit.\n"


class TableError(Exception):
    pass


def fail(path, line, reason):
    raise TableError(f"{path}:{line}: {reason}")


def is_abbreviation(character):
    # A CJK ideograph of one UTF-16 code unit: the program holds each
    # abbreviation in a char16_t.
    return "\u4e00" <= character <= "\u9fff"


def problem(line):
    """Why a line cannot be a table line, or None."""
    if len(line) < 3 or not is_abbreviation(line[0]) or not "A" <= line[1] <= "Z":
        return f"not an abbreviation, a letter A-Z and a text: {line!r}"
    for character in line:
        if character in "\"\\":
            return f"{character} cannot stand in the program's string: {line!r}"
        if unicodedata.category(character) == "Cc":
            return f"control character U+{ord(character):04X}: {line!r}"
    return None


def read(path):
    """The table's groups in order, each a list of (line number, text)."""
    try:
        data = Path(path).read_bytes()
    except OSError as error:
        fail(path, 0, f"cannot be read ({error.strerror})")
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as error:
        fail(path, data[:error.start].count(b"\n") + 1, "not UTF-8")
    if text.startswith("\ufeff"):
        text = text[1:]
    groups, group, first_line = [], [], {}
    # Split on line feeds only: the text may hold other separators, which are data.
    for number, line in enumerate(text.split("\n"), start=1):
        if line.endswith("\r"):
            line = line[:-1]
        if line.startswith("#"):
            continue
        if not line:
            if group:
                groups.append(group)
                group = []
            continue
        reason = problem(line)
        if reason:
            fail(path, number, reason)
        abbreviation = line[0]
        if group and group[0][1][0] != abbreviation:
            fail(path, number, f"{abbreviation} in the group of {group[0][1][0]} (a blank line ends a group)")
        if not group and abbreviation in first_line:
            first = first_line[abbreviation]
            fail(path, number, f"a second group of {abbreviation} (the first begins on line {first})")
        first_line.setdefault(abbreviation, number)
        group.append((number, line))
    if group:
        groups.append(group)
    if not groups:
        fail(path, 0, "no table lines")
    return groups


def literal(text):
    """The body of a u"" literal holding text. Spaces other than the ASCII one
    and invisible format characters are written as escapes, so that a reader
    of the source sees them."""
    out = []
    for character in text:
        if character != " " and unicodedata.category(character) in ("Zs", "Zl", "Zp", "Cf"):
            code = ord(character)
            out.append(f"\\u{code:04x}" if code <= 0xFFFF else f"\\U{code:08x}")
        else:
            out.append(character)
    return "".join(out)


def table_source(groups):
    bodies = ["".join(f'    u"{literal(text)}",\n' for _, text in group) for group in groups]
    return TABLE_HEAD + "\n".join(bodies) + TABLE_TAIL


def abbreviations_source(groups):
    return MADE + "".join(f"u'{group[0][1][0]}',\n" for group in groups)


def size_check_source(groups):
    count = sum(len(group) for group in groups)
    return (MADE + '#include "lookup/plate_table.h"\n\n'
            f"static_assert(varnolix::PlateTableSize == {count},\n"
            f'              "data/plate-table.txt holds {count} lines; PlateTableSize must say as many");\n')


def write(path, text):
    """Writes text unless the file holds it already, so that what depends on
    it is not rebuilt for nothing."""
    path.parent.mkdir(parents=True, exist_ok=True)
    if not path.exists() or path.read_bytes() != text.encode("utf-8"):
        path.write_bytes(text.encode("utf-8"))


def main(argv):
    if len(argv) != 5:
        print(__doc__.splitlines()[2], file=sys.stderr)
        return 2
    table, outputs = Path(argv[1]), [Path(a) for a in argv[2:]]
    try:
        groups = read(table)
    except TableError as error:
        print(f"plate_table: error: {error}", file=sys.stderr)
        return 1
    try:
        for path, make in zip(outputs, (table_source, abbreviations_source, size_check_source)):
            write(path, make(groups))
    except OSError as error:
        print(f"plate_table: error: {error.filename}: cannot be written ({error.strerror})", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
