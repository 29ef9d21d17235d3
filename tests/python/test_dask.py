"""A dask.dataframe annotated partition by partition on a cluster of two
worker processes, each importing varnolix: the same frame, row for row, as
one process annotates."""
import sys

import pytest

import varnolix

pandas = pytest.importorskip("pandas")
dask_dataframe = pytest.importorskip("dask.dataframe")
distributed = pytest.importorskip("distributed")


def imported():
    return "varnolix" in sys.modules


@pytest.mark.filterwarnings("ignore:make_current is deprecated:DeprecationWarning")
def test_partitions_annotated_on_two_workers_are_the_one_process_annotation(generated_rows):
    plates = generated_rows[::211] + [None, float("nan"), 12345, "", "粤B·12345"]
    frame = pandas.DataFrame({"plate": pandas.Series(plates, dtype=object), "n": range(len(plates))},
                             index=pandas.Index(range(10, 10 + 2 * len(plates), 2), name="row"))
    wanted = varnolix.annotate(frame, "plate")
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None,
                                  silence_logs=50) as cluster, distributed.Client(cluster) as client:
        parts = dask_dataframe.from_pandas(frame, npartitions=8)
        annotated = parts.map_partitions(varnolix.annotate, "plate")
        assert list(annotated.columns) == list(wanted.columns)
        got = annotated.compute()
        workers = client.run(imported)
    assert len(workers) == 2 and all(workers.values())
    pandas.testing.assert_frame_equal(got, wanted)
