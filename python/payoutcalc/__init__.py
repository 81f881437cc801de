"""The payout-rate calculator and its market library for Python.

The 1X2 calls (rate, convert, quote, batch) give the window's digits and error texts, byte for
byte as `payoutcalc` writes them; the market calls (measures, devig, reprice, convert_odds)
take one market or a 2-D array of them, one market a row, and loop in C++ with the
interpreter's lock released.
"""

from __future__ import annotations

import dataclasses
import math
import os
from collections.abc import Mapping
from typing import Any

import numpy as np

from . import _core

__all__ = [
    "METHODS", "ODDS_FORMATS", "Error", "ConvertError", "ZeroDivideError", "FloatOverflowError",
    "InvalidOpError", "RefusedError", "Devig", "rate", "convert", "quote", "batch", "measures",
    "devig", "reprice", "convert_odds",
]

__version__ = "1.0.0"

METHODS: tuple[str, ...] = _core.METHODS
ODDS_FORMATS: tuple[str, ...] = _core.ODDS_FORMATS


class Error(Exception):
    """An error of the calculator's commands; str() is the text of the window's error box."""


class ConvertError(Error, ValueError):
    """A box text that is no number."""


class ZeroDivideError(Error, ZeroDivisionError):
    """Floating point division by zero."""


class FloatOverflowError(Error, ArithmeticError):
    """Floating point overflow (a number too large for an odds value)."""


class InvalidOpError(Error, ArithmeticError):
    """Invalid floating point operation."""


class RefusedError(Error, ValueError):
    """A box the compute command refuses: its text does not sort after "0". `box` names it."""

    def __init__(self, box: str) -> None:
        super().__init__(f'refused: {box} does not sort after "0"')
        self.box = box


_ERRORS = {1: ConvertError, 2: ZeroDivideError, 3: FloatOverflowError, 4: InvalidOpError}
_REFUSED = 5


def _box_text(value: Any, what: str) -> str:
    """A box text: a str as it is, a number as its shortest round-trip text."""
    if isinstance(value, str):
        return value
    if isinstance(value, (bool, np.bool_)):
        raise TypeError(f"{what} must be a str or a number, not bool")
    if isinstance(value, (int, np.integer)):
        return str(int(value))
    if isinstance(value, float):
        return repr(value)
    if isinstance(value, np.floating):
        # NumPy writes each of its float types with the shortest digits of that type.
        return str(value)
    raise TypeError(f"{what} must be a str or a number, not {type(value).__name__}")


def _separator(separator: str | None) -> str:
    if separator is None:
        return _core.locale_separator()
    if not isinstance(separator, str):
        raise TypeError(f"separator must be a str, not {type(separator).__name__}")
    return separator


def _answer(result: tuple) -> tuple:
    kind, message, rate_text, odds = result
    if kind == _REFUSED:
        raise RefusedError(message)
    if kind:
        raise _ERRORS[kind](message)
    return rate_text, odds


def rate(win: Any, draw: Any, loss: Any, *, separator: str | None = None) -> str:
    """The payout rate as the window shows it: rate("2.10", "3.20", "3.40") -> "0.9235"."""
    return _answer(_core.rate(_box_text(win, "win"), _box_text(draw, "draw"),
                              _box_text(loss, "loss"), _separator(separator)))[0]


def convert(rate: Any, target: Any, win: Any, draw: Any, loss: Any, *,
            separator: str | None = None) -> tuple[str, str, str]:
    """The three odds at `target` from the shown `rate`: ("2.035", "3.101", "3.295")."""
    return _answer(_core.convert(_box_text(rate, "rate"), _box_text(target, "target"),
                                 _box_text(win, "win"), _box_text(draw, "draw"),
                                 _box_text(loss, "loss"), _separator(separator)))[1]


def quote(win: Any, draw: Any, loss: Any, target: Any = None, *,
          separator: str | None = None) -> tuple[str, tuple[str, str, str]]:
    """rate, then convert at `target` (default "0.895" with the separator in use)."""
    sep = _separator(separator)
    target_text = _core.initial_target(sep) if target is None else _box_text(target, "target")
    return _answer(_core.quote(_box_text(win, "win"), _box_text(draw, "draw"),
                               _box_text(loss, "loss"), target_text, sep))


# ---- batch ----------------------------------------------------------------------------------

def _is_missing(value: Any) -> bool:
    if value is None:
        return True
    if isinstance(value, (float, np.floating)):
        return math.isnan(value)
    try:
        import pandas as pd
        return value is pd.NA or value is pd.NaT
    except ImportError:  # pragma: no cover - pandas is a dependency of batch only
        return False


def _cell(value: Any) -> str | None:
    """A record's field: its box text, or None for a missing value."""
    if _is_missing(value):
        return None
    return _box_text(value, "a batch cell")


def _texts(column: Any) -> np.ndarray:
    """The column as an object array of texts and Nones."""
    values = np.asarray(column, dtype=object) if not isinstance(column, np.ndarray) else column
    if values.dtype != object:
        values = values.astype(object)
    if values.ndim != 1:
        raise ValueError("batch columns must be one-dimensional")
    return values


def _jobs(jobs: int | None) -> int:
    if jobs is None:
        try:
            return len(os.sched_getaffinity(0))
        except AttributeError:  # pragma: no cover - not Linux
            return os.cpu_count() or 1
    if isinstance(jobs, bool) or not isinstance(jobs, (int, np.integer)):
        raise TypeError(f"jobs must be an int, not {type(jobs).__name__}")
    if jobs < 1:
        raise ValueError(f"jobs must be 1 or more, not {jobs}")
    return int(jobs)


def batch(frame: Any, *, separator: str | None = None, jobs: int | None = None):
    """quote for every record, as `payoutcalc batch` answers each.

    `frame` is a pandas DataFrame, or a mapping of equal-length sequences, with the columns
    win, draw, loss and optionally target. Cells are box texts or numbers (their shortest
    round-trip text); a missing value (None, NaN) is an empty field, and a missing target a
    record without one. The result has the input's index and columns, the record's fields as
    texts, and rate, win_at_target, draw_at_target, loss_at_target and error.
    """
    import pandas as pd

    if isinstance(frame, pd.DataFrame):
        index = frame.index
        source = frame
    elif isinstance(frame, Mapping):
        lengths = {len(v) for v in frame.values()}
        if len(lengths) > 1:
            raise ValueError("batch's columns must be of equal length")
        source = pd.DataFrame({k: _texts(v) for k, v in frame.items()})
        index = source.index
    else:
        raise TypeError(f"batch takes a DataFrame or a mapping of columns, not "
                        f"{type(frame).__name__}")
    missing = [name for name in ("win", "draw", "loss") if name not in source.columns]
    if missing:
        raise ValueError(f"batch needs the columns win, draw and loss; missing: "
                         f"{', '.join(missing)}")
    sep = _separator(separator)
    count = len(source)
    initial = _core.initial_target(sep)
    columns, shown_columns = {}, {}
    for name in ("win", "draw", "loss", "target"):
        if name not in source.columns:
            continue
        values = _texts(source[name].to_numpy(dtype=object))
        # Columns of texts go to C++ as they are; anything else is made texts here first.
        if pd.api.types.infer_dtype(values, skipna=False) != "string":
            values = np.array([_cell(v) for v in values], dtype=object)
            # The fields as the boxes hold them: a missing one empty, a missing target the
            # initial one.
            shown = np.array([(initial if name == "target" else "") if v is None else v
                              for v in values], dtype=object)
        else:
            shown = values
        columns[name] = values
        shown_columns[name] = shown
    target = columns.get("target")
    (rate_cells, win_cells, draw_cells, loss_cells, errors), _ = _core.batch(
        columns["win"], columns["draw"], columns["loss"], target, count, sep, _jobs(jobs), _cell)

    out = {}
    for name in source.columns:
        out[name] = shown_columns[name] if name in shown_columns else source[name].to_numpy()
    if "target" not in out:
        # One text object in every row: np.full would make a new str for each.
        target_column = np.empty(count, dtype=object)
        target_column.fill(initial)
        out["target"] = target_column
    out.update(rate=rate_cells, win_at_target=win_cells, draw_at_target=draw_cells,
               loss_at_target=loss_cells, error=errors)
    return pd.DataFrame(out, index=index, copy=False)


# ---- markets --------------------------------------------------------------------------------

def _name(value: Any, names: tuple[str, ...], what: str) -> str:
    if not isinstance(value, str):
        raise TypeError(f"{what} must be a str, not {type(value).__name__}")
    if value not in names:
        raise ValueError(f"unknown {what}: '{value}' (one of {', '.join(names)})")
    return value


def _winners(winners: Any) -> int:
    if isinstance(winners, bool) or not isinstance(winners, (int, np.integer)):
        raise TypeError(f"winners must be an int, not {type(winners).__name__}")
    if not -2**31 < winners < 2**31:
        raise ValueError(f"winners {winners} is out of range")
    return int(winners)


def _nan_errors(errors: Any) -> bool:
    if errors not in ("raise", "nan"):
        raise ValueError(f"errors must be 'raise' or 'nan', not {errors!r}")
    return errors == "nan"


def _odds_array(odds: Any, ndim: tuple[int, ...]) -> np.ndarray:
    """Numbers as a float64 array (read in place when it is one), texts as an object array."""
    if isinstance(odds, (str, bytes, int, float, np.generic)):
        raise TypeError(f"odds must be a sequence or an array, not {type(odds).__name__}")
    array = odds if isinstance(odds, np.ndarray) else np.asarray(odds, dtype=object)
    if array.ndim not in ndim:
        raise ValueError(f"odds must be one market (1-D) or one market a row (2-D), not "
                         f"{array.ndim}-D")
    kind = array.dtype.kind
    if kind in "fiu":
        return array if array.dtype == np.float64 else array.astype(np.float64)
    if kind == "U":
        return array.astype(object)
    if kind != "O":
        raise TypeError(f"odds must be numbers or texts, not {array.dtype}")
    flat = array.ravel()
    if all(isinstance(v, str) for v in flat):
        return array
    if not any(isinstance(v, str) for v in flat):
        for v in flat:
            if isinstance(v, (bool, np.bool_)) or not isinstance(v, (int, float, np.integer,
                                                                     np.floating)):
                raise TypeError(f"odds must be numbers or texts, not {type(v).__name__}")
        return array.astype(np.float64)
    # Texts and numbers together: each number as its shortest round-trip text.
    return np.array([_box_text(v, "odds") for v in flat], dtype=object).reshape(array.shape)


def _markets(odds: Any) -> tuple[np.ndarray, bool]:
    array = _odds_array(odds, (1, 2))
    single = array.ndim == 1
    return (array.reshape(1, -1) if single else array), single


def _raise_first(problems: tuple, single: bool) -> None:
    first, reason, _ = problems
    if first >= 0:
        raise ValueError(reason if single else f"row {first}: {reason}")


def measures(odds: Any, *, winners: int = 1, fmt: str = "decimal") -> dict[str, Any]:
    """booksum, payout, overround and hold: floats for one market, arrays for many."""
    array, single = _markets(odds)
    values, problems = _core.measures(array, _name(fmt, ODDS_FORMATS, "odds format"),
                                      _winners(winners), ".", False)
    _raise_first(problems, single)
    names = ("booksum", "payout", "overround", "hold")
    return {n: (float(v[0]) if single else v) for n, v in zip(names, values)}


@dataclasses.dataclass(frozen=True)
class Devig:
    """devig's full answer; for one market each field is a float, bool or str."""

    probabilities: Any
    fair_odds: Any
    parameter: Any
    parameter_name: str
    iterations: Any
    residual: Any
    flagged: Any
    status: Any


def devig(odds: Any, method: str = "multiplicative", *, winners: int = 1,
          fmt: str = "decimal", errors: str = "raise", full_output: bool = False):
    """The fair probabilities by `method`, the shape of `odds`; with full_output a Devig."""
    array, single = _markets(odds)
    method = _name(method, METHODS, "method")
    nan = _nan_errors(errors)
    probabilities, extra, problems = _core.devig(
        array, method, _name(fmt, ODDS_FORMATS, "odds format"), _winners(winners), ".", nan,
        bool(full_output))
    if not nan:
        _raise_first(problems, single)
    if not full_output:
        return probabilities[0] if single else probabilities
    fair_odds, flagged, parameter, iterations, residual, codes = extra
    names = np.array(_core.STATUS_NAMES + ("",), dtype=object)
    status = names[np.minimum(codes, len(names) - 1)]
    reasons = problems[2]
    if reasons is not None:
        for i, reason in enumerate(reasons):
            if reason:
                status[i] = reason
    flagged = flagged.astype(bool)
    if single:
        return Devig(probabilities[0], fair_odds[0], float(parameter[0]),
                     _core.parameter_name(method), int(iterations[0]), float(residual[0]),
                     flagged[0], str(status[0]))
    return Devig(probabilities, fair_odds, parameter, _core.parameter_name(method), iterations,
                 residual, flagged, status)


def _grid(round: Any) -> str | None:
    if round is None or round == "none":
        return None
    if isinstance(round, bool):
        raise TypeError("round must be 2, 3, 'ladder' or None, not bool")
    if isinstance(round, (int, np.integer)):
        return str(int(round))
    if isinstance(round, str):
        return round
    raise TypeError(f"round must be 2, 3, 'ladder' or None, not {type(round).__name__}")


def _target(target: Any) -> Any:
    if isinstance(target, str):
        return target
    if isinstance(target, (bool, np.bool_)) or not isinstance(target, (int, float, np.integer,
                                                                       np.floating)):
        raise TypeError(f"target must be a number or a str, not {type(target).__name__}")
    return float(target)


def reprice(odds: Any, target: Any, method: str = "multiplicative", *, winners: int = 1,
            fmt: str = "decimal", out: str = "decimal", round: Any = None,
            mode: str = "nearest", errors: str = "raise"):
    """The odds at the `target` payout, as `payoutcalc reprice` computes them: floats in the
    `out` format (texts for fractional), posted to the grid `round` (2, 3, "ladder") by `mode`
    (nearest, down, target)."""
    array, single = _markets(odds)
    if not isinstance(mode, str):
        raise TypeError(f"mode must be a str, not {type(mode).__name__}")
    nan = _nan_errors(errors)
    result, problems = _core.reprice(
        array, _target(target), _name(method, METHODS, "method"),
        _name(fmt, ODDS_FORMATS, "odds format"), _winners(winners), ".",
        _name(out, ODDS_FORMATS, "odds format"), _grid(round), mode, 3, False, nan)
    if not nan:
        _raise_first(problems, single)
    if isinstance(result, list):
        result = np.array(result, dtype=object).reshape(array.shape)
        if nan and problems[2] is not None:
            for i, reason in enumerate(problems[2]):
                if reason:
                    result[i, :] = None
    return result[0] if single else result


def convert_odds(values: Any, src: str, dst: str, *, decimals: int | None = None):
    """Odds from format `src` into `dst`: floats, or with `decimals` (and always for
    fractional) the texts `payoutcalc market --out` writes. A value or an array of any shape."""
    src = _name(src, ODDS_FORMATS, "odds format")
    dst = _name(dst, ODDS_FORMATS, "odds format")
    if decimals is not None:
        if isinstance(decimals, bool) or not isinstance(decimals, (int, np.integer)):
            raise TypeError(f"decimals must be an int, not {type(decimals).__name__}")
        if not 0 <= decimals <= 18:
            raise ValueError(f"decimals must be from 0 to 18, not {decimals}")
    scalar = isinstance(values, (str, int, float, np.generic)) and not isinstance(values, bytes)
    array = _odds_array(np.array([values], dtype=object) if scalar else values,
                        tuple(range(0, 33)))
    result, problems = _core.convert_odds(array, src, dst, 3 if decimals is None else decimals,
                                          decimals is not None, ".")
    first, reason, _ = problems
    if first >= 0:
        raise ValueError(reason)
    if isinstance(result, list):
        result = np.array(result, dtype=object)
    result = result.reshape(array.shape)
    return result.reshape(-1)[0] if scalar else result
