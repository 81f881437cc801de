"""rate, convert and quote: the window's digits and error texts, shared with the C++ tests."""

import os
import subprocess
import sys

import numpy as np
import pytest

import payoutcalc
from conftest import BOX_TABLE


def _unescape(field):
    out, i = [], 0
    while i < len(field):
        if field[i] == "\\" and i + 1 < len(field):
            i += 1
            out.append("\t" if field[i] == "t" else field[i])
        else:
            out.append(field[i])
        i += 1
    return "".join(out)


def _cases():
    for line in BOX_TABLE.read_text(encoding="utf-8").splitlines():
        if not line or line.startswith("#"):
            continue
        name, command, separator, kind, output, *args = (_unescape(f) for f in line.split("\t"))
        yield pytest.param(command, separator, kind, output, args, id=name)


KINDS = {
    "convert": payoutcalc.ConvertError,
    "zero-divide": payoutcalc.ZeroDivideError,
    "overflow": payoutcalc.FloatOverflowError,
    "invalid-op": payoutcalc.InvalidOpError,
    "refused": payoutcalc.RefusedError,
}


def _printed(command, answer):
    if command == "rate":
        return answer
    if command == "convert":
        return " ".join(answer)
    return " ".join([answer[0], *answer[1]])


@pytest.mark.parametrize("command,separator,kind,output,args", list(_cases()))
def test_shared_table(command, separator, kind, output, args):
    call = getattr(payoutcalc, command)
    if kind == "ok":
        assert _printed(command, call(*args, separator=separator)) == output
        return
    with pytest.raises(KINDS[kind]) as raised:
        call(*args, separator=separator)
    if kind == "refused":
        assert raised.value.box == output
        assert str(raised.value) == f'refused: {output} does not sort after "0"'
    else:
        assert str(raised.value) == output


def test_error_classes_are_the_builtin_ones_too():
    assert issubclass(payoutcalc.ConvertError, ValueError)
    assert issubclass(payoutcalc.RefusedError, ValueError)
    assert issubclass(payoutcalc.ZeroDivideError, ZeroDivisionError)
    assert issubclass(payoutcalc.FloatOverflowError, ArithmeticError)
    assert issubclass(payoutcalc.InvalidOpError, ArithmeticError)
    for kind in KINDS.values():
        assert issubclass(kind, payoutcalc.Error)


@pytest.mark.parametrize("numbers,texts", [
    ((2.1, 3.2, 3.4), ("2.1", "3.2", "3.4")),
    ((2, 3, 4), ("2", "3", "4")),
    ((np.float64(2.1), np.float32(3.2), np.int64(4)), ("2.1", "3.2", "4")),
    ((1.85, 3.45, 3.8), ("1.85", "3.45", "3.8")),
])
def test_numbers_are_their_shortest_text(numbers, texts):
    assert payoutcalc.quote(*numbers) == payoutcalc.quote(*texts)


def test_number_that_is_no_box_text_is_quoted_as_written():
    with pytest.raises(payoutcalc.ConvertError, match=r"^'inf' is not a valid"):
        payoutcalc.rate(float("inf"), 3, 4)


@pytest.mark.parametrize("bad", [None, b"2.1", True, [2.1], object()])
def test_other_types_are_type_errors(bad):
    with pytest.raises(TypeError):
        payoutcalc.rate(bad, "3", "4")


@pytest.mark.parametrize("separator", ["", "..", "5", "e", " ", "\0", "€"])
def test_unusable_separators(separator):
    with pytest.raises(ValueError):
        payoutcalc.rate("2", "3", "4", separator=separator)


def test_default_separator_is_the_locale_s():
    code = "import payoutcalc; print(payoutcalc.quote('2.10', '3.20', '3.40'))"
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                          env=dict(os.environ, LC_ALL="C"), cwd="/")
    assert done.stdout == "('0.9235', ('2.035', '3.101', '3.295'))\n", done.stderr
