"""Whatever is handed to the bindings, they answer or raise TypeError or ValueError; threads
give the answers of one thread."""

import threading

import numpy as np
import pandas as pd
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st
from hypothesis.extra import numpy as hnp

import payoutcalc

cells = st.one_of(
    st.text(max_size=8), st.floats(), st.integers(-10**30, 10**30), st.none(), st.booleans(),
    st.binary(max_size=4), st.lists(st.integers(), max_size=2))
names = st.one_of(st.sampled_from(payoutcalc.METHODS + payoutcalc.ODDS_FORMATS), st.text(max_size=6),
                  st.integers(), st.none())
odds = st.one_of(
    hnp.arrays(st.sampled_from([np.float64, np.float32, np.int64, np.bool_, np.complex128]),
               hnp.array_shapes(min_dims=0, max_dims=3, max_side=4)),
    st.lists(cells, max_size=4), st.lists(st.lists(cells, max_size=4), max_size=3), cells)
EXPECTED = (TypeError, ValueError)
FUZZ = settings(max_examples=300, deadline=None, suppress_health_check=list(HealthCheck))


def answers_or_refuses(call, *args, **kwargs):
    try:
        call(*args, **kwargs)
    except EXPECTED:
        pass
    except ArithmeticError as error:
        # The 1X2 calls' own error kinds are answers too.
        assert isinstance(error, payoutcalc.Error)


@FUZZ
@given(cells, cells, cells, cells, st.one_of(st.none(), st.text(max_size=2), st.integers()))
def test_box_calls(win, draw, loss, target, separator):
    answers_or_refuses(payoutcalc.quote, win, draw, loss, target, separator=separator)
    answers_or_refuses(payoutcalc.convert, target, target, win, draw, loss, separator=separator)


@FUZZ
@given(odds, names, names, st.one_of(st.integers(-3, 5), cells), st.one_of(cells, names),
       st.sampled_from(["raise", "nan", "x"]))
def test_market_calls(values, method, fmt, winners, target, errors):
    answers_or_refuses(payoutcalc.measures, values, winners=winners, fmt=fmt)
    answers_or_refuses(payoutcalc.devig, values, method, winners=winners, fmt=fmt,
                       errors=errors, full_output=True)
    answers_or_refuses(payoutcalc.reprice, values, target, method, winners=winners, fmt=fmt,
                       round=winners, errors=errors)
    answers_or_refuses(payoutcalc.convert_odds, values, fmt, method, decimals=winners)


@FUZZ
@given(st.lists(st.tuples(cells, cells, cells, cells), max_size=6), st.integers(-1, 3))
def test_batch(rows, jobs):
    frame = {"win": [r[0] for r in rows], "draw": [r[1] for r in rows],
             "loss": [r[2] for r in rows], "target": [r[3] for r in rows]}
    answers_or_refuses(payoutcalc.batch, frame, separator=".", jobs=jobs)


def test_threads_give_the_answers_of_one():
    rng = np.random.default_rng(5)
    markets = 1.01 + rng.exponential(4, size=(20000, 4))
    expected = {m: payoutcalc.devig(markets, m, errors="nan") for m in payoutcalc.METHODS}
    frame = pd.DataFrame({"win": [f"{v:.2f}" for v in markets[:, 0]],
                          "draw": [f"{v:.2f}" for v in markets[:, 1]],
                          "loss": [f"{v:.3f}" for v in markets[:, 2]]})
    batch_expected = payoutcalc.batch(frame, separator=".", jobs=1)
    results, failures = {}, []

    def work(index):
        try:
            method = payoutcalc.METHODS[index % len(payoutcalc.METHODS)]
            results[index] = (method, payoutcalc.devig(markets, method, errors="nan"),
                              payoutcalc.batch(frame, separator=".", jobs=1))
        except Exception as error:  # noqa: BLE001 - reported below
            failures.append(error)

    threads = [threading.Thread(target=work, args=(i,)) for i in range(6)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert not failures
    for method, probabilities, cells_of_batch in results.values():
        np.testing.assert_array_equal(probabilities, expected[method])
        pd.testing.assert_frame_equal(cells_of_batch, batch_expected)
