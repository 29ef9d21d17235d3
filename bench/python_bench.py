#!/usr/bin/python3
"""The Python module's figures beside pure Python and pandas doing the same
join, on the same million plate numbers, in one run.

Usage: python_bench.py PLATES [REPEATS]   (with varnolix importable)
PLATES holds one plate number a line (bench/make_plates.py ... regular:
regular plates of the 2018 table's prefixes, which a dictionary of prefixes
answers as the library does, so every yardstick's columns can be checked
against the module's). Each case runs in a process of its own under GNU
time, which gives its peak memory; within it, the case runs REPEATS times
(default 5) and the median is given, the first run beside it. The case
"load" only reads the plates and makes the frame: the memory every case
starts from.

Every case runs twice: with memory as the C library gives it back to the
system and takes it again, and with the C library keeping what is freed
(MALLOC_TRIM_THRESHOLD_ and MALLOC_MMAP_THRESHOLD_ set high), so that a run
after the first reuses pages already touched. On a virtual machine whose
host gives memory a page at a time as it is first touched, the first figures
are mostly that cost, for every case alike; the second are the work itself.
"""
import json
import os
import statistics
import subprocess
import sys
import time

CASES = {
    "load": "read the plates, make the frame",
    "lookup_many": "varnolix.lookup_many(plates, frame=False): a dict of lists",
    "lookup_many_1": "the same on one thread",
    "lookup_many_frame": "varnolix.lookup_many(plates): a DataFrame",
    "python_loop": "pure Python: a dictionary of prefixes, a loop appending to the columns",
    "python_rows": "pure Python: a dictionary of prefixes, rows, then a comprehension per column",
    "annotate": "varnolix.annotate(frame, 'plate')",
    "pandas_map": "pandas: frame['plate'].str[:2].map(dict) for each answer column",
}


def plates_of(path):
    with open(path, encoding="utf-8") as source:
        return source.read().split("\n")[:-1]


def prefix_table(varnolix, plates, names):
    """Each prefix's answer, from one plate of it: what a data person joins on."""
    table = {}
    for plate in plates:
        if plate[:2] not in table:
            answer = varnolix.lookup(plate).to_dict()
            table[plate[:2]] = tuple(answer[name] for name in names)
    return table


def run_case(case, path, repeats):
    import pandas

    import varnolix

    plates = plates_of(path)
    frame = pandas.DataFrame({"plate": plates})
    fields = [name for name in varnolix.FIELD_NAMES if name != "input"]
    if case == "load":
        work = lambda: None  # noqa: E731
    elif case in ("lookup_many", "lookup_many_1"):
        work = lambda: varnolix.lookup_many(plates, frame=False, threads=1 if case.endswith("_1") else 0)  # noqa: E731
    elif case == "lookup_many_frame":
        work = lambda: varnolix.lookup_many(plates)  # noqa: E731
    elif case in ("python_loop", "python_rows"):
        table = prefix_table(varnolix, plates, fields)

        def loop():
            columns = {name: [] for name in varnolix.FIELD_NAMES}
            inputs = columns["input"].append
            appends = [columns[name].append for name in fields]
            for plate in plates:
                inputs(plate)
                for append, value in zip(appends, table[plate[:2]]):
                    append(value)
            return columns

        def rows():
            answers = [table[plate[:2]] for plate in plates]
            columns = {"input": list(plates)}
            for i, name in enumerate(fields):
                columns[name] = [answer[i] for answer in answers]
            return columns

        work = loop if case == "python_loop" else rows
        if work() != varnolix.lookup_many(plates, frame=False):
            sys.exit(f"{case}: its columns are not lookup_many's")
    elif case == "annotate":
        work = lambda: varnolix.annotate(frame, "plate")  # noqa: E731
    elif case == "pandas_map":
        names = list(varnolix.TABLE_COLUMNS)
        table = {}
        for plate in plates:
            if plate[:2] not in table:
                table[plate[:2]] = varnolix.annotate(pandas.DataFrame({"plate": [plate]}), "plate").iloc[0]
        maps = {name: {prefix: answer[name] for prefix, answer in table.items()} for name in names}

        def mapped():
            out = frame.copy()
            prefixes = frame["plate"].str[:2]
            for name in names:
                out[name] = prefixes.map(maps[name])
            return out

        work = mapped
        pandas.testing.assert_frame_equal(mapped(), varnolix.annotate(frame, "plate"))
    else:
        sys.exit(f"python_bench.py: no case {case!r}")
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        result = work()
        times.append(time.perf_counter() - start)
        del result
    print(json.dumps({"case": case, "rows": len(plates), "times": times}))


def peak_kib(stderr):
    for line in stderr.splitlines():
        if "Maximum resident set size" in line:
            return int(line.rsplit(":", 1)[1])
    return 0


def main():
    if len(sys.argv) > 2 and sys.argv[1] == "--case":
        run_case(sys.argv[2], sys.argv[3], int(sys.argv[4]))
        return
    path = sys.argv[1]
    repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    kept = {"MALLOC_TRIM_THRESHOLD_": str(1 << 40), "MALLOC_MMAP_THRESHOLD_": str(1 << 30)}
    for title, extra in (("memory as the C library returns it to the system", {}),
                         ("freed memory kept by the C library (" + ", ".join(kept) + ")", kept)):
        report(path, repeats, title, extra)


def report(path, repeats, title, extra):
    results = {}
    for case in CASES:
        done = subprocess.run(["/usr/bin/time", "-v", sys.executable, __file__, "--case", case, path, str(repeats)],
                              capture_output=True, text=True, check=False, env={**os.environ, **extra})
        if done.returncode != 0:
            sys.exit(f"{case} failed:\n{done.stderr}")
        result = json.loads(done.stdout.strip().splitlines()[-1])
        result["peak"] = peak_kib(done.stderr)
        results[case] = result
    rows = results["load"]["rows"]
    base = results["load"]["peak"]
    print(f"\n{title}: {rows:,} plates, median of {repeats} runs (the first beside it); peak memory, and above "
          f"loading ({base / 1024:.0f} MiB)")
    print("| case | median | first | rows/s | peak RSS | above loading |")
    print("|---|---|---|---|---|---|")
    for case, what in CASES.items():
        if case == "load":
            continue
        result = results[case]
        median = statistics.median(result["times"])
        print(f"| {what} | {median * 1000:.0f} ms | {result['times'][0] * 1000:.0f} ms | "
              f"{rows / median / 1e6:.2f} M | {result['peak'] / 1024:.0f} MiB | "
              f"{(result['peak'] - base) / 1024:.0f} MiB |")
    median = {case: statistics.median(result["times"]) for case, result in results.items()}
    pure = min(median["python_loop"], median["python_rows"])
    print(f"lookup_many: {rows / median['lookup_many'] / 1e6:.2f} M rows/s, "
          f"{pure / median['lookup_many']:.1f}x the faster pure Python; "
          f"annotate: {median['pandas_map'] / median['annotate']:.1f}x pandas' map")


if __name__ == "__main__":
    main()
