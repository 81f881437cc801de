from collections.abc import Mapping, Sequence
from dataclasses import dataclass
from typing import Any, Literal, Union, overload

import numpy as np
import numpy.typing as npt
import pandas as pd

__version__: str
METHODS: tuple[str, ...]
ODDS_FORMATS: tuple[str, ...]

BoxText = Union[str, int, float, np.integer[Any], np.floating[Any]]
Odds = Union[Sequence[Any], npt.NDArray[Any]]
Method = Literal["multiplicative", "additive", "power", "shin", "odds-ratio", "standard-error"]
OddsFormat = Literal["decimal", "fractional", "american", "hongkong", "malay", "indonesian"]
Errors = Literal["raise", "nan"]

class Error(Exception): ...
class ConvertError(Error, ValueError): ...
class ZeroDivideError(Error, ZeroDivisionError): ...
class FloatOverflowError(Error, ArithmeticError): ...
class InvalidOpError(Error, ArithmeticError): ...

class RefusedError(Error, ValueError):
    box: str
    def __init__(self, box: str) -> None: ...

@dataclass(frozen=True)
class Devig:
    probabilities: Any
    fair_odds: Any
    parameter: Any
    parameter_name: str
    iterations: Any
    residual: Any
    flagged: Any
    status: Any

def rate(win: BoxText, draw: BoxText, loss: BoxText, *, separator: str | None = ...) -> str: ...
def convert(rate: BoxText, target: BoxText, win: BoxText, draw: BoxText, loss: BoxText, *,
            separator: str | None = ...) -> tuple[str, str, str]: ...
def quote(win: BoxText, draw: BoxText, loss: BoxText, target: BoxText | None = ..., *,
          separator: str | None = ...) -> tuple[str, tuple[str, str, str]]: ...
def batch(frame: pd.DataFrame | Mapping[str, Sequence[Any]], *, separator: str | None = ...,
          jobs: int | None = ...) -> pd.DataFrame: ...
def measures(odds: Odds, *, winners: int = ..., fmt: OddsFormat = ...) -> dict[str, Any]: ...
@overload
def devig(odds: Odds, method: Method = ..., *, winners: int = ..., fmt: OddsFormat = ...,
          errors: Errors = ..., full_output: Literal[False] = ...) -> npt.NDArray[np.float64]: ...
@overload
def devig(odds: Odds, method: Method = ..., *, winners: int = ..., fmt: OddsFormat = ...,
          errors: Errors = ..., full_output: Literal[True]) -> Devig: ...
def reprice(odds: Odds, target: float | str, method: Method = ..., *, winners: int = ...,
            fmt: OddsFormat = ..., out: OddsFormat = ...,
            round: Literal[2, 3, "2", "3", "ladder", "none"] | None = ...,
            mode: Literal["nearest", "down", "target"] = ...,
            errors: Errors = ...) -> npt.NDArray[Any]: ...
def convert_odds(values: Any, src: OddsFormat, dst: OddsFormat, *,
                 decimals: int | None = ...) -> Any: ...
