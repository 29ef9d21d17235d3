"""What the Python module's tests compare it with: varnolix-lookup and the
generated rows of tests/generated_rows.cpp, both from the same build.

VARNOLIX_LOOKUP and VARNOLIX_GENERATED_ROWS name the programs (by default
build/cli/varnolix-lookup and build/tests/print_generated_rows); the package
itself is the one `import varnolix` finds (scripts/python.sh puts the
build's first on PYTHONPATH).
"""
import json
import os
import subprocess
from pathlib import Path

import pytest

import varnolix

ROOT = Path(__file__).resolve().parents[2]


def program(variable, default):
    path = Path(os.environ.get(variable, ROOT / default))
    if not path.is_file():
        pytest.exit(f"{path} is not built (set {variable})", returncode=2)
    return str(path)


@pytest.fixture(scope="session")
def tool():
    """Runs varnolix-lookup with the arguments given; returns its result."""
    path = program("VARNOLIX_LOOKUP", "build/cli/varnolix-lookup")

    def run(*args, stdin=None, check=True):
        done = subprocess.run([path, *args], input=stdin, capture_output=True, check=False)
        if check and done.returncode not in (0, 1):
            raise AssertionError(f"varnolix-lookup {args} exited {done.returncode}: {done.stderr.decode()}")
        return done

    return run


@pytest.fixture(scope="session")
def generated_file(tmp_path_factory):
    """A file of the rows of every reading, one a line."""
    path = program("VARNOLIX_GENERATED_ROWS", "build/tests/print_generated_rows")
    rows = tmp_path_factory.mktemp("rows") / "rows.txt"
    with open(rows, "wb") as out:
        subprocess.run([path], stdout=out, check=True)
    return rows


@pytest.fixture(scope="session")
def generated_rows(generated_file):
    """The rows of every reading, as str: bytes that are not UTF-8 decoded
    with surrogateescape, which lookup() reads back as those bytes."""
    return generated_file.read_bytes().decode("utf-8", "surrogateescape").split("\n")[:-1]


SAMPLE = 31  # besides the first row of each answer, every SAMPLE-th row's JSON is kept


@pytest.fixture(scope="session")
def tool_answers(generated_rows, generated_file):
    """varnolix-lookup --json's answers to the generated rows, read as the
    tool writes them rather than held whole (a few hundred megabytes): for
    each row the number of its answer apart from the input, the fields of
    each such answer, the inputs the tool shows otherwise than as given, and
    the JSON rows of the first row of each answer and of every SAMPLE-th
    row, by row."""
    path = program("VARNOLIX_LOOKUP", "build/cli/varnolix-lookup")
    decoder = json.JSONDecoder()
    head = len('{"input":')
    numbers, shown, lines, answers, known = [], {}, {}, [], {}
    with subprocess.Popen([path, "--json", "--input", str(generated_file)], stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL) as run:
        for i, line in enumerate(run.stdout):
            line = line.decode("utf-8").rstrip("\n")
            text, end = decoder.raw_decode(line, head)
            if text != generated_rows[i]:
                shown[i] = text
            rest = line[end:]
            number = known.get(rest)
            if number is None:
                number = known[rest] = len(answers)
                answers.append(flat(json.loads(line)))
                lines[i] = line
            elif i % SAMPLE == 0:
                lines[i] = line
            numbers.append(number)
    assert len(numbers) == len(generated_rows)
    return numbers, answers, shown, lines


def flat(row):
    """A JSON answer row as a dict of every field, by the schema's JSON
    paths: what Answer.to_dict() should be."""
    fields = {}
    for field in varnolix.FIELDS:
        value = row
        for key in field.json.split("."):
            value = value.get(key) if isinstance(value, dict) else None
        if field.name == "lines":
            value = tuple(value)
        elif field.name == "seat" and value is not None:
            value = (value["lat"], value["lon"])
        fields[field.name] = value
    return fields


