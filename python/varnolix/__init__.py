"""Where a Chinese vehicle licence plate comes from.

The answers of varnolix-lookup, from the same library, for Python:

    >>> import varnolix
    >>> answer = varnolix.lookup("粤B·12345")
    >>> answer.status, answer.prefix, answer.area, answer.code
    ('found', '粤B', '深圳市', '440300')
    >>> answer.labels()["kind"]
    '普通'

- lookup(text): one plate number's Answer, every field of the schema.
- lookup_many(texts): many at once, as columns (a pandas.DataFrame where
  pandas is installed, else a dict of lists), answered in C++ with the GIL
  released.
- annotate(frame, column): a pandas.DataFrame with the answer columns
  varnolix-lookup --field appends, its rows and index kept.
- read_table(path) and annotate_file(path, output): files (CSV, TSV, .xlsx;
  UTF-8, UTF-16, GB18030) read and annotated by varnolix-lookup's table
  engine.
- search(text), current_areas(query), version(), data_dates(), label(code),
  codes(), FIELDS.

Every function may be called from any number of threads at once.
"""
from __future__ import annotations

import json
import os
import warnings
from typing import Any, Iterable, NamedTuple, Optional, Sequence, Union

from . import _varnolix
from ._varnolix import Answer, Area, Error, SearchResult, TableError, TableWarning

__all__ = [
    "Answer", "Area", "Error", "Field", "FIELDS", "FIELD_NAMES", "JSON_FIELDS", "PLAIN_COLUMNS", "SearchResult",
    "TABLE_COLUMNS", "TableError", "TableWarning", "annotate", "annotate_file", "codes", "current_areas",
    "data_dates", "data_dates_text", "label", "lookup", "lookup_many", "read_table", "search", "version",
]


class Field(NamedTuple):
    """One field of an answer, as the library declares it."""

    name: str  #: the attribute's, column's and dictionary key's name: "area_status"
    json: str  #: where varnolix-lookup --json holds it: "current.status"
    meaning: str  #: what it holds, in one line
    label: str  #: its heading for people, in Chinese: "今昔变化"
    type: str  #: the type of its value in Python: "str | None"


#: Every field of an answer, in the schema's order.
FIELDS: tuple[Field, ...] = tuple(Field(*field) for field in _varnolix.FIELDS)
#: Their names: the attributes of Answer and the columns of lookup_many().
FIELD_NAMES: tuple[str, ...] = tuple(field.name for field in FIELDS)
#: The columns annotate() and read_table() append, as varnolix-lookup --field does.
TABLE_COLUMNS: tuple[str, ...] = _varnolix.TABLE_COLUMNS
#: The columns of varnolix-lookup's plain rows (Answer.to_row()).
PLAIN_COLUMNS: tuple[str, ...] = _varnolix.PLAIN_COLUMNS
#: The keys of varnolix-lookup --json's rows (Answer.to_json()), in order.
JSON_FIELDS: tuple[str, ...] = _varnolix.JSON_FIELDS

__version__: str = _varnolix.version()

PathLike = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]


def version() -> str:
    """Returns the library's version, "1.01.20180115": MAJOR.MINOR and the 2018 table's date."""
    return _varnolix.version()


def data_dates() -> dict[str, str]:
    """Returns the dates of the data answers are made from, each YYYY-MM-DD.

    {"table": the 2018 table's, "prefixList": the open prefix list's,
    "divisionList": the division list's, "newestAddition": the day the newest
    reviewed addition came into use (left out when there is none)}, as
    varnolix-lookup --version and the C API give them.
    """
    return json.loads(_varnolix.data_dates_json())


def data_dates_text(chinese: bool = False) -> str:
    """Returns the dates of the data as one sentence: in English as
    varnolix-lookup --version ends, or in Chinese when `chinese` is true."""
    return _varnolix.data_dates_text(chinese)


def lookup(text: str) -> Answer:
    """Returns the answer to the plate number `text`, as people write it.

    粤B12345, 粤b12345, 粤B·12345, 粤Ｂ１２３４５, 粵B12345, 使189001,
    粤B12345（黄） …: the same answer as varnolix-lookup gives (Answer.to_json()
    is its JSON row, byte for byte). A text that is no plate number is
    answered too, with status "invalid" and its reason (error, error_code).
    A lone surrogate that Python's "surrogateescape" made of a byte that is
    not UTF-8 is read as that byte again, and any other as bytes that are not
    UTF-8: such a text is answered as invalid-utf8.

    Raises TypeError for anything but a str (None, bytes, numbers).
    """
    return _varnolix.lookup(text)


def label(code: str) -> str:
    """Returns the Chinese (zh-CN) label of any code an answer carries:
    label("new-energy") is "新能源". Raises KeyError for any other text."""
    return _varnolix.label(code)


def codes() -> dict[str, dict[str, dict[str, str]]]:
    """Returns every code an answer carries, by family (status, kind, energy,
    area_status, error, note, colour, query), each with its English text and
    Chinese label: codes()["kind"]["new-energy"] is
    {"text": "new-energy", "label": "新能源"}."""
    return _varnolix.codes()


def search(text: str) -> SearchResult:
    """Returns what a search box's text asks for, decided as varnolix-lookup
    --search decides it: a plate number or prefix (its Answer), a province
    abbreviation, a place of the 2018 table, today's name of an area or a
    former one, or the digits of a division code (the prefixes that answer,
    as Area). Raises TypeError for anything but a str, ValueError for a text
    that is not UTF-8 (a lone surrogate)."""
    return _varnolix.search(text)


def current_areas(query: Optional[str] = None) -> tuple[Area, ...]:
    """Returns today's area of every prefix the data know, as
    varnolix-lookup --list --current lists them; with `query`, only those
    whose area today, or former name, contains it, or whose division code
    begins with its digits, as varnolix-lookup --area finds them (襄阳, 襄樊
    and 420600 all find 鄂F). Empty when none is named."""
    return _varnolix.current_areas(query)


def _pandas() -> Any:
    try:
        import pandas
    except ImportError:
        return None
    return pandas


def _missing(pandas: Any) -> tuple[Any, ...]:
    return (pandas.NA, pandas.NaT) if pandas is not None else ()


def _rows(values: Any) -> Any:
    to_numpy = getattr(values, "to_numpy", None)
    if to_numpy is not None:
        return to_numpy(dtype=object)
    return values


def lookup_many(texts: Iterable[Optional[str]], *, fields: Optional[Sequence[str]] = None,
                frame: Optional[bool] = None, threads: int = 0) -> Any:
    """Returns the answers to many plate numbers as columns, one per field.

    `texts` is any iterable of str (a list, a tuple, a pandas Series, a
    numpy array …); None, NaN and pandas' NA are answered as an empty row.
    The columns are those of `fields` (names of FIELDS), or every field in
    the schema's order; each holds what Answer's attribute of that name
    holds, row by row (lookup_many(texts)["area"][i] == lookup(texts[i]).area).

    The result is a pandas.DataFrame (columns of objects; the Series' index
    for a Series, else a RangeIndex) when pandas can be imported and `frame`
    is not False, else a dict of lists.
    The rows are answered in C++ with the GIL released, on `threads` threads
    for a large batch (0: as many as the machine has cores). Raises TypeError
    for a row that is neither a str nor missing.
    """
    pandas = _pandas() if frame is not False else None
    if frame and pandas is None:
        raise ImportError("lookup_many(frame=True) needs pandas")
    names, data = _varnolix.answer_columns(_rows(texts), fields, False, _missing(pandas), False,
                                           pandas is not None, threads)
    if pandas is None:
        return dict(zip(names, data))
    index = texts.index if isinstance(texts, pandas.Series) else None
    return pandas.DataFrame(data.T, columns=names, index=index, copy=False)


def annotate(frame: Any, column: Any, *, prefix: str = "", threads: int = 0) -> Any:
    """Returns the pandas.DataFrame `frame` with the answer columns appended
    that varnolix-lookup --field appends to a table (TABLE_COLUMNS: status,
    kind, prefix, province, region, area, code, area_status, note, energy,
    province_name, province_code, colour), each named `prefix` + its name.

    `column` names the frame's column of plate numbers. Every cell is
    answered as a spreadsheet's: a str as it is, a missing one (None, NaN,
    pandas' NA) as an empty cell, anything else as its str(). The values are
    the tool's cells (columns of objects), None where the tool's is empty;
    `note` also says why an invalid row is invalid, as the tool's column does.
    The rows, their order and the index are the frame's; the frame itself is
    not changed (the result holds a copy of its columns). Made for
    dask.dataframe's map_partitions too: an empty frame gets the columns.

    Raises KeyError when the frame has no such column, ValueError when it
    already has a column of an answer column's name (give another `prefix`).
    """
    pandas = _pandas()
    if pandas is None:
        raise ImportError("annotate() needs pandas")
    values = frame[column]
    if isinstance(values, pandas.DataFrame):
        raise ValueError(f"the frame has more than one column named {column!r}")
    names, data = _varnolix.answer_columns(_rows(values), None, True, _missing(pandas), True, True, threads)
    names = [prefix + name for name in names]
    clash = [name for name in names if name in frame.columns]
    if clash:
        raise ValueError(f"the frame already has columns named {', '.join(clash)}: give annotate() a prefix")
    return _joined(pandas, frame, names, data)


def _joined(pandas: Any, frame: Any, names: list[str], data: Any) -> Any:
    # A copy of the frame's own blocks and one more holding the answers as
    # they are: pandas.concat would copy them too, or merge them all into one
    # block of objects, which costs more than answering.
    width = frame.shape[1]
    try:
        from pandas.core.internals import BlockManager
        from pandas.core.internals.api import make_block

        with warnings.catch_warnings():
            warnings.simplefilter("ignore", DeprecationWarning)
            block = make_block(data, placement=slice(width, width + len(names)), ndim=2)
            manager = BlockManager(tuple(frame._mgr.copy(deep=True).blocks) + (block,),
                                   [frame.columns.append(pandas.Index(names)), frame.index])
            from_manager = getattr(pandas.DataFrame, "_from_mgr", None)
            joined = from_manager(manager, axes=manager.axes) if from_manager else pandas.DataFrame(manager)
        if joined.shape == (len(frame), width + len(names)):
            return joined
    except Exception:  # another pandas, or another kind of frame: joined the public way
        pass
    answers = pandas.DataFrame(data.T, columns=names, index=frame.index, copy=False)
    return pandas.concat([frame, answers], axis=1, copy=True)


def _read(path: PathLike) -> tuple[bytes, str]:
    name = os.fsdecode(path)
    with open(path, "rb") as file:
        return file.read(), name


def _warn(notices: list[tuple[str, str, str, Optional[int], str]], name: str) -> None:
    for code, text, _label, row, detail in notices:
        where = f"{name}, row {row}" if row else name
        warning = TableWarning(f"{where} {text}" + (f" ({detail})" if detail else ""))
        warning.code = code
        warnings.warn(warning, stacklevel=3)


def _is_csv(name: str) -> bool:
    return name.lower().endswith(".csv")


def read_table(path: PathLike, field: Union[str, int] = "车牌号", *, sheet: Optional[Union[str, int]] = None,
               header: bool = False, skip: Optional[int] = None, delimiter: Optional[str] = None,
               encoding: Optional[str] = None, frame: Optional[bool] = None) -> Any:
    """Returns the table in the file `path` with the answer columns appended,
    read and annotated by varnolix-lookup's table engine exactly as
    varnolix-lookup --field FIELD --input PATH reads and annotates it.

    CSV, TSV and other delimited text (UTF-8, UTF-16 with its mark, GB18030
    with encoding="gb18030", or encoding="auto" to decide on the first rows)
    and workbooks (.xlsx: the first sheet, or `sheet` by name or number;
    dates as ISO 8601 text). `field` is the plate's column: by its header's
    name, found within the table's first rows with any title rows above it,
    or by number from 1 (with `header=True` when a header row comes first).
    `skip` rows above the header are left as they are; `delimiter` is one of
    ",", ";", "|", "tab" where the table's own cannot be found.

    Returns a pandas.DataFrame (a dict of lists without pandas, or with
    frame=False) of the data rows: the table's own columns, by their header's
    names (by number from 1 where there is no header), every cell as the
    text it holds; then TABLE_COLUMNS, None where the tool's cell is empty. A
    name met again is named as pandas.read_csv names it ("备注.1"; the
    answer columns of a table annotated before are "status.1" …). Title rows
    and the header are not rows of it.

    Raises TableError (with the engine's code: no-such-field,
    unclosed-quote, not-workbook …) for a table that cannot be read whole,
    OSError for a file that cannot be read; warns with TableWarning of what
    stops nothing (bytes not valid in the encoding, shown as U+FFFD).
    """
    data, name = _read(path)
    result = _varnolix.read_table_records(data, name, field, None if sheet is None else str(sheet), header, skip,
                                          delimiter, encoding, _is_csv(name))
    _warn(result["notices"], name)
    records: list[list[str]] = result["records"]
    above: int = result["above_data"]
    named = isinstance(field, str) or header
    heading = records[above - 1] if named and above > 0 else None
    rows = records[above:]
    answers = len(TABLE_COLUMNS)
    own = max([len(heading) - answers if heading else 0] + [len(row) - answers for row in rows])
    names: list[Any] = list(heading[:-answers]) if heading else []
    names += list(range(len(names) + 1, own + 1))
    columns: dict[Any, list[Any]] = {}
    table: list[list[Any]] = [[] for _ in range(own + answers)]
    for row in rows:
        mine = row[:-answers]
        for i in range(own):
            table[i].append(mine[i] if i < len(mine) else "")
        for i, cell in enumerate(row[-answers:]):
            table[own + i].append(cell if cell else None)
    for position, name_ in enumerate(names + list(TABLE_COLUMNS)):
        # A name already taken gets ".1", ".2" … as pandas.read_csv names it.
        unique, count = name_, 0
        while unique in columns:
            count += 1
            unique = f"{name_}.{count}"
        columns[unique] = table[position]
    pandas = _pandas() if frame is not False else None
    if frame and pandas is None:
        raise ImportError("read_table(frame=True) needs pandas")
    if pandas is None:
        return columns
    return pandas.DataFrame(columns, columns=list(columns), dtype=object)


def annotate_file(path: PathLike, output: PathLike, field: Union[str, int] = "车牌号", *,
                  sheet: Optional[Union[str, int]] = None, header: bool = False, skip: Optional[int] = None,
                  delimiter: Optional[str] = None, encoding: Optional[str] = None,
                  output_encoding: Optional[str] = None, bom: bool = False) -> dict[str, int]:
    """Writes to `output` the table in `path` annotated in its own form, the
    same bytes varnolix-lookup --field FIELD --input PATH --output OUTPUT
    writes for one file: text in its encoding (with its byte-order mark;
    `output_encoding` and `bom` as the tool's --output-encoding and --bom),
    a workbook as a workbook with its cells and frozen header. The other
    arguments are read_table()'s.

    Returns the data rows by status: {"found": …, "not-found": …,
    "invalid": …}. Raises TableError, OSError and warns as read_table()
    does; ValueError when `output` is `path`. Nothing is written when the
    table cannot be read whole.
    """
    data, name = _read(path)
    if os.path.exists(output) and os.path.samefile(path, output):
        raise ValueError(f"{name} would be its own output")
    result = _varnolix.annotate_table_bytes(data, name, field, None if sheet is None else str(sheet), header,
                                            skip, delimiter, encoding, output_encoding, bom, _is_csv(name))
    _warn(result["notices"], name)
    with open(output, "wb") as out:
        out.write(result["output"])
    return result["counts"]
