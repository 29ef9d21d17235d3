"""Files read and annotated as varnolix-lookup --field reads and annotates
them: the spreadsheet exports of tests/fixtures/exports/, byte for byte."""
import csv
import io
import shutil
from pathlib import Path

import pytest

import varnolix

EXPORTS = Path(__file__).resolve().parents[1] / "fixtures" / "exports"

# Each export with the tool's arguments and read_table's for it.
TEXT_EXPORTS = [
    ("utf8-bom.csv", [], {}),
    ("cp936.csv", ["--encoding", "gb18030"], {"encoding": "gb18030"}),
    ("gb18030.csv", ["--encoding", "auto"], {"encoding": "auto"}),
    ("cp936.txt", ["--encoding", "cp936"], {"encoding": "cp936"}),
    ("utf16le.txt", [], {}),
    ("semicolon.csv", [], {}),
    ("sep.csv", [], {}),
    ("formula-text.csv", [], {}),
]


def tool_output(tool, tmp_path, name, args, suffix=None):
    out = tmp_path / ("tool-" + (suffix or name))
    done = tool("--field", "车牌号", *args, "--input", str(EXPORTS / name), "--output", str(out))
    assert done.returncode in (0, 1), done.stderr
    return out


@pytest.mark.parametrize("name, args, options", TEXT_EXPORTS)
def test_annotate_file_writes_the_tools_bytes(tool, tmp_path, name, args, options):
    ours = tmp_path / ("ours-" + name)
    counts = varnolix.annotate_file(EXPORTS / name, ours, **options)
    assert ours.read_bytes() == tool_output(tool, tmp_path, name, args).read_bytes()
    assert set(counts) == {"found", "not-found", "invalid"} and sum(counts.values()) > 0


@pytest.mark.parametrize("name, args, options", TEXT_EXPORTS)
def test_read_table_gives_the_tools_rows(tool, tmp_path, name, args, options):
    table = varnolix.read_table(EXPORTS / name, frame=False, **options)
    wanted = tool("--field", "车牌号", *args, "--output-encoding", "utf-8", "--input", str(EXPORTS / name))
    text = wanted.stdout.decode("utf-8")
    delimiter = "\t" if name.endswith(".txt") else ";" if name in ("semicolon.csv", "sep.csv") else ","
    records = list(csv.reader(io.StringIO(text, newline=""), delimiter=delimiter))
    header_at = next(i for i, record in enumerate(records) if "车牌号" in record)
    header, rows = records[header_at], records[header_at + 1:]
    assert list(table) == header
    for column, name_ in enumerate(header):
        cells = [row[column] if column < len(row) else "" for row in rows]
        if name_ in varnolix.TABLE_COLUMNS:
            cells = [cell or None for cell in cells]
        assert table[name_] == cells, name_


def test_a_workbook_is_annotated_as_a_workbook(tool, tmp_path):
    openpyxl = pytest.importorskip("openpyxl")
    ours = tmp_path / "ours.xlsx"
    varnolix.annotate_file(EXPORTS / "register.xlsx", ours)
    theirs = tool_output(tool, tmp_path, "register.xlsx", [])

    def cells(path):
        sheet = openpyxl.load_workbook(path).worksheets[0]
        return sheet.title, sheet.freeze_panes, [[cell.value for cell in row] for row in sheet.iter_rows()]

    assert cells(ours) == cells(theirs)
    again = varnolix.read_table(ours, frame=False)
    assert [name for name in again if name.startswith("status")] == ["status", "status.1"]


def test_a_workbook_is_read_as_the_tool_reads_it_into_text(tool):
    table = varnolix.read_table(EXPORTS / "register.xlsx", frame=False)
    text = tool("--field", "车牌号", "--input", str(EXPORTS / "register.xlsx")).stdout.decode("utf-8")
    records = list(csv.reader(io.StringIO(text, newline=""), delimiter="\t"))
    header_at = next(i for i, record in enumerate(records) if "车牌号" in record)
    assert list(table) == records[header_at]
    assert [list(row) for row in zip(*table.values())] == [
        [cell or (None if name in varnolix.TABLE_COLUMNS else "") for name, cell in zip(records[header_at], row)]
        for row in records[header_at + 1:]]


def test_read_table_gives_a_frame():
    pandas = pytest.importorskip("pandas")
    frame = varnolix.read_table(EXPORTS / "utf8-bom.csv")
    assert isinstance(frame, pandas.DataFrame)
    assert frame.columns[-len(varnolix.TABLE_COLUMNS):].tolist() == list(varnolix.TABLE_COLUMNS)
    assert frame["车牌号"].iloc[0] == "粤B12345" and frame["code"].iloc[0] == "440300"


def test_numbered_fields_without_a_header(tmp_path):
    path = tmp_path / "plates.txt"
    path.write_text("1\t粤B12345\n2\t鄂F12345\n", encoding="utf-8")
    table = varnolix.read_table(path, 2, frame=False)
    assert list(table)[:2] == [1, 2]
    assert table[2] == ["粤B12345", "鄂F12345"] and table["area"] == ["深圳市", "襄阳市"]


@pytest.mark.parametrize("name, options, code, attributes", [
    ("unclosed.csv", {}, "unclosed-quote", {"row": 10, "line": 11}),
    ("cut.csv", {}, "unclosed-quote", {}),
    ("utf8-bom.csv", {"field": "车牌"}, "no-such-field", {"nearest": "车牌号"}),
    ("register.xlsx", {"sheet": "nonesuch"}, "no-such-sheet", {}),
    ("semicolon.csv", {"field": "车牌号", "sheet": None}, None, {}),
])
def test_tables_that_cannot_be_read_whole_raise_the_engines_code(tmp_path, name, options, code, attributes):
    if code is None:
        assert varnolix.read_table(EXPORTS / name, frame=False, **options)
        return
    for call in (lambda: varnolix.read_table(EXPORTS / name, frame=False, **options),
                 lambda: varnolix.annotate_file(EXPORTS / name, tmp_path / "out", **options)):
        with pytest.raises(varnolix.TableError) as raised:
            call()
        assert raised.value.code == code and raised.value.label
        assert isinstance(raised.value, varnolix.Error)
        for attribute, value in attributes.items():
            assert getattr(raised.value, attribute) == value
    assert not (tmp_path / "out").exists()


def test_files_that_are_no_workbook_and_files_that_are_not_there(tmp_path):
    fake = tmp_path / "fake.xlsx"
    fake.write_bytes(b"not a zip archive")
    with pytest.raises(varnolix.TableError) as raised:
        varnolix.read_table(fake)
    assert raised.value.code == "not-workbook"
    with pytest.raises(FileNotFoundError):
        varnolix.read_table(tmp_path / "missing.csv")
    with pytest.raises(ValueError):
        varnolix.read_table(EXPORTS / "utf8-bom.csv", encoding="latin-9")
    with pytest.raises(TypeError):
        varnolix.read_table(EXPORTS / "utf8-bom.csv", field=None)
    copy = tmp_path / "fleet.csv"
    shutil.copy(EXPORTS / "utf8-bom.csv", copy)
    with pytest.raises(ValueError):
        varnolix.annotate_file(copy, copy)


def test_bytes_not_valid_in_the_encoding_are_a_warning(tmp_path):
    path = tmp_path / "fleet.csv"
    path.write_bytes("序号,车牌号,车主\n1,粤B12345,张\n".encode("gb18030") + b"2,\xd4\xc1B12345,\xff\n")
    with pytest.warns(varnolix.TableWarning) as warned:
        table = varnolix.read_table(path, encoding="gb18030", frame=False)
    assert warned[0].message.code == "bad-bytes-shown"
    assert table["status"] == ["found", "found"] and table["车主"][1] == "\ufffd"
