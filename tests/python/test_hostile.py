"""Values no caller should send, and many callers at once: each is a Python
exception or an answer, never a crash."""
import threading

import pytest

import varnolix


@pytest.mark.parametrize("value", [None, b"\xe7\xb2\xa4B12345", bytearray(b"B1"), 12345, 1.5, ["粤B12345"], object()])
@pytest.mark.parametrize("function", [varnolix.lookup, varnolix.search])
def test_anything_but_a_str_is_a_type_error(function, value):
    with pytest.raises(TypeError):
        function(value)


@pytest.mark.parametrize("value", [b"\xe7\xb2\xa4B12345", 12345, object()])
def test_lookup_many_takes_str_and_missing_values_only(value):
    with pytest.raises(TypeError, match="row 1"):
        varnolix.lookup_many(["粤B12345", value], frame=False)


# Text that is no plate number, or hardly one: what the tool answers for the
# same bytes (a lone surrogate that surrogateescape made reads as its byte).
@pytest.mark.parametrize("text, status, error_code, shown", [
    ("\udce7\udcb2\udca4B12345", "found", None, "粤B12345"),
    ("粤\udcffB12345", "invalid", "invalid-utf8", "粤\ufffdB12345"),
    ("粤\ud800B12345", "invalid", "invalid-utf8", "粤\ufffd\ufffd\ufffdB12345"),
    ("\udfff", "invalid", "invalid-utf8", "\ufffd\ufffd\ufffd"),
    ("粤B\x0012345", "found", None, "粤B\x0012345"),
    ("", "invalid", "empty", ""),
    ("\t \u3000", "invalid", "empty", "\t \u3000"),
    ("粤B12345\n京A", "found", None, "粤B12345\n京A"),
    ("😀粤B12345", "invalid", "no-province", "😀粤B12345"),
])
def test_hostile_text_is_answered(text, status, error_code, shown):
    answer = varnolix.lookup(text)
    assert (answer.status, answer.error_code, answer.input) == (status, error_code, shown)
    columns = varnolix.lookup_many([text], frame=False)
    assert {name: cells[0] for name, cells in columns.items()} == answer.to_dict()


@pytest.mark.parametrize("text", ["粤B" + "1" * (1 << 20), "粤" * (1 << 20), "\udcff" * (1 << 20), "a" * (1 << 20)],
                         ids=["digits", "ideographs", "bytes-not-utf8", "ascii"])
def test_a_megabyte_of_text_is_too_long_and_shown_cut(tool, tmp_path, text):
    answer = varnolix.lookup(text)
    assert (answer.status, answer.error_code) == ("invalid", "too-long")
    assert answer.input.endswith("…") and len(answer.input) == 65
    rows = tmp_path / "row.txt"
    rows.write_bytes(text.encode("utf-8", "surrogateescape") + b"\n")
    assert answer.to_json() == tool("--json", "--input", str(rows)).stdout.decode("utf-8").rstrip("\n")
    assert varnolix.lookup_many([text, text], frame=False)["input"] == [answer.input] * 2


@pytest.mark.parametrize("text", ["\ud800", "粤\udcff"])
def test_search_refuses_text_that_is_not_utf8(text):
    with pytest.raises(ValueError):
        varnolix.search(text)


def test_str_subclasses_are_answered_as_str():
    class Plate(str):
        pass

    answer = varnolix.lookup(Plate("粤B12345"))
    assert answer.status == "found" and type(answer.input) is str
    assert varnolix.lookup_many([Plate("粤B12345")], frame=False)["input"] == ["粤B12345"]


def test_many_threads_at_once_answer_as_one_does(generated_rows):
    rows = generated_rows[::23]
    wanted = varnolix.lookup_many(rows, frame=False, threads=1)
    singles = [varnolix.lookup(row).to_json() for row in rows[:2000]]
    failures = []

    def work(index):
        try:
            for _ in range(2):
                if varnolix.lookup_many(rows, frame=False, threads=2) != wanted:
                    failures.append(f"thread {index}: lookup_many")
                if [varnolix.lookup(row).to_json() for row in rows[:2000]] != singles:
                    failures.append(f"thread {index}: lookup")
        except Exception as error:  # reported below, with the thread
            failures.append(f"thread {index}: {error!r}")

    threads = [threading.Thread(target=work, args=(index,)) for index in range(6)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert failures == []
