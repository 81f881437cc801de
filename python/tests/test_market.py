"""The market calls against `payoutcalc market --json` and `reprice --json` on the same markets."""

from decimal import Decimal

import numpy as np
import pytest

import payoutcalc
from conftest import as_double, run, run_json

# (odds texts, winners): favourites and longshots, two-way, five-way, place markets, and one
# with a booksum below 1 (a sure gain, where Shin's model is undefined).
MARKETS = [
    (["2.10", "3.20", "3.40"], 1),
    (["1.01", "30", "60"], 1),
    (["1.9", "1.9"], 1),
    (["2.5", "3.1", "4.2", "6", "9"], 1),
    (["2.5", "3.5", "4.5"], 1),
    (["1.5", "2.2", "3.4", "5.5"], 2),
    (["1.3", "1.6", "2.4", "4", "7", "12"], 3),
]

# The same kind of market written in each format (and read back by the terminal with --in).
IN_FORMATS = [
    ("fractional", ["11/10", "11/5", "12/5"]),
    ("american", ["+110", "+220", "-150"]),
    ("hongkong", ["1.1", "2.2", "0.4"]),
    ("malay", ["-0.909", "0.5", "0.95"]),
    ("indonesian", ["-1.5", "2.2", "1.4"]),
    ("decimal", ["2.1", "3.2", "3.4"]),
]


def shown(message):
    """The terminal's error line for a message: the error box's full stop rule."""
    return message + "." if message and message[-1] > "." else message


def exact(value):
    """A double's decimal expansion, which the terminal reads back to the same value."""
    return format(Decimal(value), "f")


def check_devig(answer, terminal, index, method):
    expected = next(m for m in terminal["methods"] if m["method"] == method)
    if expected["status"] in ("undefined", "not converged"):
        assert np.isnan(answer.probabilities[index]).all()
        assert answer.status[index] == f"{method} {expected['status']}: {expected['reason']}"
        return
    assert answer.status[index] == expected["status"]
    assert answer.probabilities[index].tolist() == [as_double(p) for p in expected["probabilities"]]
    assert answer.fair_odds[index].tolist() == [as_double(o) for o in expected["fair_odds"]]
    assert answer.flagged[index].tolist() == expected["flagged"]
    assert answer.parameter[index] == as_double(expected["parameter"])
    assert answer.iterations[index] == expected["iterations"]
    assert answer.residual[index] == as_double(expected["residual"])
    assert answer.parameter_name == expected["parameter_name"]


@pytest.mark.parametrize("odds,winners", MARKETS)
def test_every_method_as_the_terminal(cli, odds, winners):
    terminal = run_json(cli, "market", "--json", "--winners", str(winners), *odds)
    measures = payoutcalc.measures(odds, winners=winners)
    for name in ("booksum", "payout", "overround", "hold"):
        assert measures[name] == as_double(terminal[name])
    for method in payoutcalc.METHODS:
        # Two markets a call, so that rows are answered apart: the same market twice.
        answer = payoutcalc.devig(np.array([odds, odds], dtype=object), method, winners=winners,
                                  errors="nan", full_output=True)
        for index in (0, 1):
            check_devig(answer, terminal, index, method)


def test_numbers_are_read_as_the_values_they_hold(cli):
    odds = np.array([[2.1, 3.2, 3.4], [1.25, 5.5, 11.0]])
    for method in payoutcalc.METHODS:
        answer = payoutcalc.devig(odds, method, full_output=True)
        for index, row in enumerate(odds):
            terminal = run_json(cli, "market", "--json", *map(exact, row))
            check_devig(answer, terminal, index, method)


@pytest.mark.parametrize("fmt,odds", IN_FORMATS)
def test_each_input_format(cli, fmt, odds):
    terminal = run_json(cli, "market", "--json", "--in", fmt, "--out", fmt, "--", *odds)
    answer = payoutcalc.devig(np.array([odds, odds], dtype=object), "power", fmt=fmt,
                              full_output=True)
    check_devig(answer, terminal, 1, "power")
    decimal_odds = [as_double(o["odds"]) for o in terminal["outcomes"]]
    assert payoutcalc.convert_odds(odds, fmt, "decimal").tolist() == decimal_odds
    if fmt == "decimal":
        return
    # Back into the format, as the terminal's --out writes each odds.
    texts = payoutcalc.convert_odds(np.array(odds, dtype=object), fmt, fmt, decimals=3)
    assert texts.tolist() == [o["odds_text"] for o in terminal["outcomes"]]
    if fmt != "fractional":
        figures = payoutcalc.devig([float(t) for t in odds], "power", fmt=fmt)
        assert np.allclose(figures, answer.probabilities[0], rtol=1e-12)


@pytest.mark.parametrize("method", payoutcalc.METHODS)
@pytest.mark.parametrize("round,mode", [(None, "nearest"), (2, "nearest"), (3, "down"),
                                        ("ladder", "target")])
def test_reprice_as_the_terminal(cli, method, round, mode):
    odds, target = ["2.10", "3.20", "3.40"], "0.93"
    args = ["reprice", "--json", "--method", method, "--mode", mode]
    if round is not None:
        args += ["--round", str(round)]
    terminal = run_json(cli, *args, target, *odds)
    got = payoutcalc.reprice(odds, target, method, round=round, mode=mode)
    key = "odds_at_target" if round is None else "posted"
    expected = [as_double(np.longdouble(o[key])) if round is not None else as_double(o[key])
                for o in terminal["outcomes"]]
    assert got.tolist() == expected
    fractional = payoutcalc.reprice(odds, 0.93, method, round=round, mode=mode, out="fractional")
    texts = run_json(cli, *args, "--out", "fractional", target, *odds)
    assert fractional.tolist() == [o[key + "_text"] for o in texts["outcomes"]]


def test_reprice_several_winners_and_american_figures(cli):
    odds = ["1.5", "2.2", "3.4", "5.5"]
    terminal = run_json(cli, "reprice", "--json", "--winners", "2", "--method", "odds-ratio",
                        "--out", "american", "1.8", *odds)
    got = payoutcalc.reprice(odds, "1.8", "odds-ratio", winners=2)
    assert got.tolist() == [as_double(o["odds_at_target"]) for o in terminal["outcomes"]]
    american = payoutcalc.reprice(odds, "1.8", "odds-ratio", winners=2, out="american")
    texts = [o["odds_at_target_text"] for o in terminal["outcomes"]]
    assert np.allclose(american, [float(t) for t in texts], atol=0.005)


@pytest.mark.parametrize("args,call", [
    (["market", "2.1", "abc", "3"], lambda: payoutcalc.devig(["2.1", "abc", "3"])),
    (["market", "2.1", "0.9", "3"], lambda: payoutcalc.measures(["2.1", "0.9", "3"])),
    (["market", "--in", "american", "--", "50", "-150"],
     lambda: payoutcalc.devig(["50", "-150"], fmt="american")),
    (["market", "--winners", "2", "2", "3"], lambda: payoutcalc.devig(["2", "3"], winners=2)),
    (["reprice", "--method", "shin", "--winners", "2", "0.9", "1.5", "2.2", "3.4"],
     lambda: payoutcalc.reprice(["1.5", "2.2", "3.4"], 0.9, "shin", winners=2)),
    (["reprice", "0.2", "2", "3", "4"], lambda: payoutcalc.reprice([2, 3, 4], "0.2")),
    (["reprice", "abc", "2", "3", "4"], lambda: payoutcalc.reprice([2, 3, 4], "abc")),
])
def test_refusals_in_the_terminal_s_words(cli, args, call):
    done = run(cli, *args)
    assert done.returncode == 1
    with pytest.raises(ValueError) as raised:
        call()
    assert shown(str(raised.value)) + "\n" == done.stderr.decode()


def test_numbers_in_messages_as_python_writes_them():
    with pytest.raises(ValueError, match=r"^outcome 1: american odds '50.0' are between"):
        payoutcalc.devig(np.array([50.0, -150.0]), fmt="american")


def test_errors_nan_answers_the_other_markets():
    odds = np.array([["2.1", "3.2", "3.4"], ["2.1", "x", "3.4"], ["1.5", "4", "7"]], dtype=object)
    with pytest.raises(ValueError, match=r"^row 1: outcome 2: decimal odds 'x' are not a number$"):
        payoutcalc.devig(odds, "shin")
    answer = payoutcalc.devig(odds, "shin", errors="nan", full_output=True)
    assert np.isnan(answer.probabilities[1]).all() and np.isnan(answer.parameter[1])
    assert answer.status.tolist() == ["converged", "outcome 2: decimal odds 'x' are not a number",
                                      "converged"]
    for row in (0, 2):
        assert answer.probabilities[row].tolist() == payoutcalc.devig(odds[row], "shin").tolist()
    repriced = payoutcalc.reprice(odds, 0.9, "power", errors="nan")
    assert np.isnan(repriced[1]).all() and not np.isnan(repriced[[0, 2]]).any()
    texts = payoutcalc.reprice(odds, 0.9, out="fractional", errors="nan")
    assert texts[1].tolist() == [None, None, None] and all(isinstance(t, str) for t in texts[0])


def test_shapes_follow_the_input():
    many = np.array([[2.1, 3.2, 3.4]] * 4)
    assert payoutcalc.devig(many).shape == (4, 3)
    assert payoutcalc.devig(many[0]).shape == (3,)
    assert payoutcalc.measures(many)["payout"].shape == (4,)
    assert isinstance(payoutcalc.measures(many[0])["payout"], float)
    assert payoutcalc.devig(np.empty((0, 3))).shape == (0, 3)
    # Strided and other dtypes give what the plain float64 array gives.
    wide = np.asfortranarray(np.hstack([many, many]))[:, ::2]
    assert payoutcalc.devig(wide).tolist() == payoutcalc.devig(wide.copy()).tolist()
    assert payoutcalc.devig(np.array([[2, 3, 4]])).tolist() == payoutcalc.devig([[2.0, 3.0, 4.0]]).tolist()
    assert payoutcalc.convert_odds(np.array([[2.25, 1.8]]), "decimal", "malay").shape == (1, 2)
    assert payoutcalc.convert_odds("5/4", "fractional", "american") == 125.0
    assert payoutcalc.convert_odds(2.035, "decimal", "fractional") == "207/200"


@pytest.mark.parametrize("call,error", [
    (lambda: payoutcalc.devig(np.zeros((2, 3, 4))), ValueError),
    (lambda: payoutcalc.devig([2.1]), ValueError),
    (lambda: payoutcalc.devig([[2, 3], [4]]), TypeError),
    (lambda: payoutcalc.devig("2.1 3.2"), TypeError),
    (lambda: payoutcalc.devig(2.1), TypeError),
    (lambda: payoutcalc.devig([b"2", b"3"]), TypeError),
    (lambda: payoutcalc.devig([2, 3], winners=True), TypeError),
    (lambda: payoutcalc.devig([2, 3], method=1), TypeError),
    (lambda: payoutcalc.devig([2, 3], "none"), ValueError),
    (lambda: payoutcalc.devig([2, 3], fmt="roman"), ValueError),
    (lambda: payoutcalc.devig([2, 3], errors="ignore"), ValueError),
    (lambda: payoutcalc.devig([2, 3], fmt="fractional"), ValueError),
    (lambda: payoutcalc.reprice([2, 3], None), TypeError),
    (lambda: payoutcalc.reprice([2, 3], 0.9, round=4), ValueError),
    (lambda: payoutcalc.reprice([2, 3], 0.9, mode="up"), ValueError),
    (lambda: payoutcalc.convert_odds([2.0], "decimal", "american", decimals=19), ValueError),
    (lambda: payoutcalc.convert_odds(1.0, "decimal", "american"), ValueError),
    (lambda: payoutcalc.convert_odds(1.5, "fractional", "decimal"), TypeError),
])
def test_bad_arguments(call, error):
    with pytest.raises(error):
        call()
