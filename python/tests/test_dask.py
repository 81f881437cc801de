"""batch over a Dask data frame on two worker processes: the cells of `payoutcalc batch` over
the partitions' concatenation."""

import csv
import io

import pandas as pd
import pytest

import payoutcalc
from test_batch import COLUMNS, records, terminal_cells

dd = pytest.importorskip("dask.dataframe")
distributed = pytest.importorskip("distributed")


def test_local_cluster_gives_the_terminal_s_cells(cli, tmp_path):
    # Every record with its target: read_csv cannot tell a missing last field from an empty one.
    parts = [records(100 + i, 500, targets=1.0) for i in range(4)]
    for i, rows in enumerate(parts):
        with open(tmp_path / f"part-{i}.csv", "w", newline="", encoding="utf-8") as out:
            writer = csv.writer(out, lineterminator="\n")
            writer.writerow(["win", "draw", "loss", "target"])
            writer.writerows(rows)
    whole = io.StringIO()
    writer = csv.writer(whole, lineterminator="\n")
    writer.writerow(["win", "draw", "loss", "target"])
    for rows in parts:
        writer.writerows(rows)
    expected = terminal_cells(cli, whole.getvalue())

    meta = pd.DataFrame({name: pd.Series(dtype=object) for name in COLUMNS})
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        frame = dd.read_csv(str(tmp_path / "part-*.csv"), dtype=str, keep_default_na=False,
                            blocksize=None)
        assert frame.npartitions == 4
        result = frame.map_partitions(payoutcalc.batch, separator=".", jobs=1, meta=meta)
        got = client.compute(result).result()
    assert got.values.tolist() == expected
