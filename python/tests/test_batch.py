"""batch against `payoutcalc batch` on the same records, cell for cell."""

import csv
import io
import random

import numpy as np
import pandas as pd
import pytest

import payoutcalc
from conftest import run

COLUMNS = ["win", "draw", "loss", "target", "rate", "win_at_target", "draw_at_target",
           "loss_at_target", "error"]


def records(seed, count, point=".", targets=0.5):
    """Records of 3 or 4 fields (4 at the rate `targets`): plain odds mostly, and every kind of
    bad field."""
    rng = random.Random(seed)
    odd = ["0", "", " 2", ".5", "+3", "-1", "abc", "0.", "1e39", "1e-50", "2,5€", "a,b", 'say "x"',
           "1e5000", "00", "7", "1.0", "0.0000"]

    def odds():
        if rng.random() < 0.15:
            return rng.choice(odd)
        return f"{rng.uniform(1.01, 15):.{rng.randint(0, 3)}f}".replace(".", point)

    rows = []
    for _ in range(count):
        row = [odds(), odds(), odds()]
        if rng.random() < targets:
            row.append(rng.choice(["0.895", "0.9", "0", "", "1.2", "x"]).replace(".", point))
        rows.append(row)
    return rows


def csv_text(rows, delimiter):
    out = io.StringIO()
    writer = csv.writer(out, delimiter=delimiter, lineterminator="\n")
    writer.writerow(["win", "draw", "loss", "target"])
    writer.writerows(rows)
    return out.getvalue()


def terminal_cells(cli, text, *options):
    done = run(cli, *options, "batch", "--jobs", "1", "-", input_bytes=text.encode())
    assert done.returncode in (0, 1), done.stderr.decode()
    delimiter = ";" if "," in options else ","
    lines = list(csv.reader(io.StringIO(done.stdout.decode()), delimiter=delimiter))
    assert lines[0] == COLUMNS
    return lines[1:]


def frame_of(rows):
    return pd.DataFrame({
        "win": [r[0] for r in rows], "draw": [r[1] for r in rows], "loss": [r[2] for r in rows],
        "target": [r[3] if len(r) > 3 else None for r in rows]})


@pytest.mark.parametrize("point,options", [(".", ()), (",", ("--separator", ","))])
def test_same_cells_as_the_terminal(cli, point, options):
    rows = records(7, 3000, point)
    expected = terminal_cells(cli, csv_text(rows, ";" if point == "," else ","), *options)
    got = payoutcalc.batch(frame_of(rows), separator=point)
    assert list(got.columns) == COLUMNS
    assert got.values.tolist() == expected


def test_threads_give_the_cells_of_one():
    frame = frame_of(records(11, 20000))
    one = payoutcalc.batch(frame, separator=".", jobs=1)
    pd.testing.assert_frame_equal(payoutcalc.batch(frame, separator=".", jobs=4), one)


def test_keeps_index_and_other_columns_and_takes_numbers():
    frame = pd.DataFrame({"id": ["a", "b"], "win": [2.1, 1.5], "draw": [3.2, 4], "loss": [3.4, 7]},
                         index=[10, 20])
    got = payoutcalc.batch(frame, separator=".")
    assert list(got.index) == [10, 20]
    assert list(got.columns) == ["id", *COLUMNS]
    # Floats as Python writes them: 4.0, not 4.
    texts = payoutcalc.batch({"win": ["2.1", "1.5"], "draw": ["3.2", "4.0"], "loss": ["3.4", "7.0"]},
                             separator=".")
    assert got[COLUMNS].values.tolist() == texts.values.tolist()
    assert got["win"].tolist() == ["2.1", "1.5"]


def test_missing_values_are_empty_fields():
    got = payoutcalc.batch({"win": [np.nan, "2"], "draw": ["3", None], "loss": ["4", "5"],
                            "target": ["0.9", pd.NA]}, separator=".")
    assert got.values.tolist() == [
        ["", "3", "4", "0.9", "", "", "", "", "refused: Edit1"],
        ["2", "", "5", "0.895", "", "", "", "", "refused: Edit2"]]


@pytest.mark.parametrize("frame,error", [
    ({"win": ["2"], "draw": ["3"]}, ValueError),
    ({"win": ["2"], "draw": ["3"], "loss": ["4", "5"]}, ValueError),
    ({"win": [[2]], "draw": ["3"], "loss": ["4"]}, ValueError),
    ({"win": [b"2"], "draw": ["3"], "loss": ["4"]}, TypeError),
    ({"win": [True], "draw": ["3"], "loss": ["4"]}, TypeError),
    ("win,draw,loss", TypeError),
])
def test_bad_frames(frame, error):
    with pytest.raises(error):
        payoutcalc.batch(frame, separator=".")


@pytest.mark.parametrize("jobs,error", [(0, ValueError), (-1, ValueError), ("2", TypeError)])
def test_bad_jobs(jobs, error):
    with pytest.raises(error):
        payoutcalc.batch({"win": ["2"], "draw": ["3"], "loss": ["4"]}, jobs=jobs)
