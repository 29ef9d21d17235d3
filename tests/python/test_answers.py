"""Every answer equals varnolix-lookup's, over the rows of every reading the
grammar has (tests/generated_rows.cpp), field by field and byte for byte."""
import json

import pytest

import varnolix


def test_lookup_many_answers_every_generated_row_as_the_tool(generated_rows, tool_answers):
    numbers, answers, shown, _ = tool_answers
    columns = varnolix.lookup_many(generated_rows, frame=False, threads=2)
    assert list(columns) == list(varnolix.FIELD_NAMES)
    assert columns["input"] == [shown.get(i, row) for i, row in enumerate(generated_rows)]
    others = [name for name in varnolix.FIELD_NAMES if name != "input"]
    wanted = [tuple(answer[name] for name in others) for answer in answers]
    for i, got in enumerate(zip(*(columns[name] for name in others))):
        assert got == wanted[numbers[i]], generated_rows[i]


def test_lookup_answers_each_reading_as_the_tool(generated_rows, tool_answers):
    numbers, answers, shown, lines = tool_answers
    for i, line in lines.items():
        row = generated_rows[i]
        answer = varnolix.lookup(row)
        assert answer.to_json() == line, row
        assert answer.to_dict() == {**answers[numbers[i]], "input": shown.get(i, row)}, row
        assert [getattr(answer, name) for name in varnolix.FIELD_NAMES] == list(answer.to_dict().values())


def test_lookup_many_answers_alike_on_any_number_of_threads(generated_rows):
    rows = generated_rows[::5]
    one = varnolix.lookup_many(rows, frame=False, threads=1)
    assert varnolix.lookup_many(rows, frame=False, threads=3) == one
    assert varnolix.lookup_many(rows, frame=False) == one


def test_lookup_many_frame_holds_the_same_columns(generated_rows):
    pandas = pytest.importorskip("pandas")
    rows = generated_rows[::97]
    frame = varnolix.lookup_many(rows)
    columns = varnolix.lookup_many(rows, frame=False)
    assert isinstance(frame, pandas.DataFrame)
    assert list(frame.columns) == list(varnolix.FIELD_NAMES)
    assert frame.index.equals(pandas.RangeIndex(len(rows)))
    for name, cells in columns.items():
        assert frame[name].tolist() == cells, name
    series = pandas.Series(rows[:50], index=range(100, 150))
    assert varnolix.lookup_many(series).index.equals(series.index)


def test_lookup_many_answers_chosen_fields_in_their_order():
    columns = varnolix.lookup_many(["鄂F12345", "粤BD12345"], fields=["code", "since", "energy"], frame=False)
    assert columns == {"code": ["420600", "440300"], "since": [2010, None], "energy": [None, "battery-electric"]}
    with pytest.raises(KeyError):
        varnolix.lookup_many(["粤B"], fields=["nonesuch"])


def test_fields_are_the_schema_the_tool_documents(tool):
    # varnolix-lookup --help lists each field with where it is (P plain, T
    # table, J JSON) and its meaning.
    text = tool("--help").stdout.decode("utf-8")
    for field in varnolix.FIELDS:
        assert f"  {field.name} " in text
        assert field.meaning in text
    header = tool("--field", "1", "--header", "-", stdin=b"x\n").stdout.decode("utf-8").split("\n")[0]
    assert varnolix.TABLE_COLUMNS == tuple(header.split("\t")[1:])


def test_labels_are_the_codes_chinese_labels():
    answer = varnolix.lookup("粤BD12345黄")
    labels = answer.labels()
    assert set(labels) == {"status", "kind", "energy", "area_status", "colour"}
    for field, label in labels.items():
        assert label == varnolix.label(getattr(answer, field))
    everything = varnolix.codes()
    assert everything["kind"]["new-energy"]["label"] == varnolix.label("new-energy")
    assert all(words["label"] for family in everything.values() for words in family.values())
    with pytest.raises(KeyError):
        varnolix.label("no-such-code")
    headings = {field.name: field.label for field in varnolix.FIELDS}
    assert all(headings.values())


def test_for_people_is_the_search_answers_people_part(tool):
    text = "鄂F12345"
    people = json.loads(tool("--search", text, "--json").stdout)["people"]
    assert varnolix.lookup(text).for_people() == people


def test_answers_compare_and_pickle_by_their_fields():
    import pickle

    answer = varnolix.lookup("粤B12345")
    assert answer == varnolix.lookup("粤B12345")
    assert answer != varnolix.lookup("粤B12346")
    assert pickle.loads(pickle.dumps(answer)) == answer
    assert "粤B12345" in repr(answer)


@pytest.mark.parametrize("text", ["粤B12345", "粤B", "粤", "粵", "沧州", "吉林", "襄阳", "襄樊", "儋州", "420600", "4206",
                                  "·", "", "X12345", "京Z1234", "北京市"])
def test_search_is_the_tools(tool, text):
    result = varnolix.search(text)
    wanted = tool("--search", text, "--json").stdout.decode("utf-8").rstrip("\n")
    assert result.to_json() == wanted
    parsed = json.loads(wanted)
    assert result.kind == parsed["kind"]
    assert list(result.lines) == parsed["lines"]
    assert [area.prefix for area in result.areas] == [area["prefix"] for area in parsed["areas"]]
    if "answer" in parsed:
        assert result.answer.to_json() == json.dumps(parsed["answer"], ensure_ascii=False, separators=(",", ":"))
    else:
        assert result.answer is None


def area_dict(line):
    parsed = json.loads(line)
    current = dict(parsed)
    current.update(parsed["current"])
    del current["current"]
    wanted = {}
    for name in varnolix._varnolix.AREA_FIELDS:
        field = next(f for f in varnolix.FIELDS if f.name == name)
        key = field.json.split(".")[-1]
        value = parsed["table"] if name == "lines" else current.get(key)
        if name == "lines":
            value = tuple(value)
        elif name == "seat" and value is not None:
            value = (value["lat"], value["lon"])
        wanted[name] = value
    return wanted


@pytest.mark.parametrize("query", [None, "襄阳", "420600", "4206", "儋州", "沧州", "nowhere"])
def test_current_areas_are_the_tools(tool, query):
    args = ["--list", "--current", "--json"] if query is None else ["--area", query, "--json"]
    lines = tool(*args).stdout.decode("utf-8").split("\n")[:-1]
    areas = varnolix.current_areas(query)
    assert [area.to_json() for area in areas] == lines
    assert [area.to_dict() for area in areas] == [area_dict(line) for line in lines]


def test_version_and_data_dates_are_the_tools(tool):
    shown = tool("--version").stdout.decode("utf-8")
    assert varnolix.version() == varnolix.__version__
    assert varnolix.version() in shown
    assert varnolix.data_dates_text() in shown
    dates = varnolix.data_dates()
    assert set(dates) <= {"table", "prefixList", "divisionList", "newestAddition"}
    assert all(date in shown for date in dates.values())
    assert all(date in varnolix.data_dates_text(chinese=True) for date in dates.values())
