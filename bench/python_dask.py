#!/usr/bin/python3
"""Dask's figures: ROWS plate numbers annotated with
map_partitions(varnolix.annotate) and counted by province, on a LocalCluster
of one worker process and of two (one thread each, and one answering
thread each), in one run.

Usage: python_dask.py [ROWS [PARTITIONS [REPEATS]]]   (default 10,000,000 in 20, 3)
The partitions are made on the workers (regular plates of the 2018 table's
prefixes, seeded), so that no plate crosses the network; each run counts
the rows by province_code on the workers and brings the counts back. The
same pipeline without annotate (the count by the plates' first character)
tells what the making and counting cost without the module. Medians of
REPEATS runs after one to warm up.
"""
import statistics
import sys
import time

import dask.dataframe
import distributed
import numpy
import pandas

import varnolix


def partition(seed, rows, prefixes):
    """Regular plates of the prefixes, seeded."""
    rng = numpy.random.default_rng(seed)
    picked = rng.integers(len(prefixes), size=rows).tolist()
    serials = rng.integers(100000, size=rows).tolist()
    return pandas.DataFrame({"plate": [f"{prefixes[p]}{s:05d}" for p, s in zip(picked, serials)]})


def run(client, make, annotate):
    # A new graph each run: the cluster would give back a result it still
    # holds for the same keys.
    frames = make()
    if annotate:
        counted = frames.map_partitions(varnolix.annotate, "plate", threads=1).groupby("province_code").size()
    else:
        counted = frames["plate"].str[:1].value_counts()
    start = time.perf_counter()
    counts = client.compute(counted).result()
    return time.perf_counter() - start, int(counts.sum())


def main():
    rows = int(sys.argv[1]) if len(sys.argv) > 1 else 10_000_000
    parts = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    repeats = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    prefixes = [area.prefix for area in varnolix.current_areas() if area.lines]
    size = rows // parts
    results = {}
    for workers in (1, 2):
        with distributed.LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                                      dashboard_address=None, silence_logs=50) as cluster, \
                distributed.Client(cluster) as client:
            runs = iter(range(1_000_000))

            def make():
                return dask.dataframe.from_map(partition, range(parts), args=(size, prefixes),
                                               meta=pandas.DataFrame({"plate": pandas.Series([], dtype=object)}),
                                               token=f"plates-{next(runs)}")

            for annotate in (True, False):
                run(client, make, annotate)
                times = []
                for _ in range(repeats):
                    took, counted = run(client, make, annotate)
                    if counted != size * parts:
                        sys.exit(f"counted {counted} rows of {size * parts}")
                    times.append(took)
                results[workers, annotate] = statistics.median(times)
    total = size * parts
    print(f"{total:,} rows in {parts} partitions, median of {repeats}")
    print("| worker processes | annotated and counted | rows/s | made and counted alone | annotation's share |")
    print("|---|---|---|---|---|")
    for workers in (1, 2):
        full, bare = results[workers, True], results[workers, False]
        print(f"| {workers} | {full:.1f} s | {total / full / 1e6:.2f} M | {bare:.1f} s | {full - bare:.1f} s |")
    print(f"speed-up on two worker processes: {results[1, True] / results[2, True]:.2f}x "
          f"(the annotation's share alone: {(results[1, True] - results[1, False]) / (results[2, True] - results[2, False]):.2f}x)")


if __name__ == "__main__":
    main()
