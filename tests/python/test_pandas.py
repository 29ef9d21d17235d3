"""Frames annotated as varnolix-lookup --field annotates the same table."""
import math

import pytest

import varnolix

pandas = pytest.importorskip("pandas")

CELLS = ["粤B·12345", math.nan, None, 12345, 1.5, "", "鄂F12345", pandas.NA, "粵BD12345（黄绿）", "WJ粤1006X",
         "京Z1234", "沧州", "粤B12345, 张伟", 'say "粤B"', "多行\n粤B12345", True, "琼F12345"]


def frame_of(cells, dtype=object):
    index = pandas.Index([f"r{i}" for i in range(len(cells))], name="id")
    return pandas.DataFrame({"序号": range(1, len(cells) + 1), "车牌号": pandas.Series(cells, dtype=dtype, index=index),
                             "车主": ["张伟"] * len(cells)}, index=index)


def annotated_by_tool(tool, tmp_path, frame):
    """The frame written as CSV by pandas, annotated by varnolix-lookup."""
    path = tmp_path / "fleet.csv"
    frame.to_csv(path, index=False)
    done = tool("--field", "车牌号", "--input", str(path))
    return done.stdout


@pytest.mark.parametrize("dtype", [object, "string", "category"])
def test_a_frame_comes_back_as_the_tool_annotates_its_csv(tool, tmp_path, dtype):
    cells = CELLS if dtype is object else [cell for cell in CELLS if cell is None or isinstance(cell, str)]
    frame = frame_of(cells, dtype)
    before = frame.copy()
    annotated = varnolix.annotate(frame, "车牌号")
    pandas.testing.assert_frame_equal(frame, before)
    assert list(annotated.columns) == list(frame.columns) + list(varnolix.TABLE_COLUMNS)
    assert annotated.index.equals(frame.index)
    pandas.testing.assert_frame_equal(annotated[list(frame.columns)], frame)
    assert annotated.to_csv(index=False).encode("utf-8") == annotated_by_tool(tool, tmp_path, frame)
    for name in varnolix.TABLE_COLUMNS:
        assert "" not in annotated[name].tolist()


def test_answer_columns_hold_the_answers_fields():
    frame = frame_of(["鄂F12345", None, "粤BD12345"])
    annotated = varnolix.annotate(frame, "车牌号")
    assert annotated["area"].tolist() == ["襄阳市", None, "深圳市"]
    assert annotated["note"].tolist() == [None, varnolix.lookup("").error, None]
    assert annotated["energy"].tolist() == [None, None, "battery-electric"]
    assert annotated.loc["r0", "area_status"] == varnolix.lookup("鄂F12345").area_status


def test_an_empty_frame_gets_the_columns():
    annotated = varnolix.annotate(frame_of([]), "车牌号")
    assert len(annotated) == 0
    assert list(annotated.columns)[3:] == list(varnolix.TABLE_COLUMNS)


def test_columns_named_as_answers_need_a_prefix():
    frame = frame_of(["粤B12345"]).rename(columns={"车主": "status"})
    with pytest.raises(ValueError, match="status"):
        varnolix.annotate(frame, "车牌号")
    annotated = varnolix.annotate(frame, "车牌号", prefix="plate_")
    assert annotated["plate_status"].tolist() == ["found"]
    assert annotated["status"].tolist() == ["张伟"]
    with pytest.raises(KeyError):
        varnolix.annotate(frame, "no such column")


def test_a_frame_with_duplicate_index_and_other_blocks_keeps_them():
    frame = pandas.DataFrame({"n": [1.5, 2.5, 3.5], "plate": ["粤B12345", "x", "京A"], "k": [1, 2, 3]},
                             index=[7, 7, 3])
    annotated = varnolix.annotate(frame, "plate")
    assert annotated.index.tolist() == [7, 7, 3]
    assert annotated["n"].tolist() == [1.5, 2.5, 3.5] and annotated["k"].tolist() == [1, 2, 3]
    assert annotated["status"].tolist() == ["found", "invalid", "found"]
    annotated.loc[3, "k"] = 30  # the result's own
    assert frame["k"].tolist() == [1, 2, 3]
