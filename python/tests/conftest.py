"""Shared by the package's tests: the installed package (never the source tree), the terminal
command they are held against, and the box commands' table the C++ tests read too."""

import json
import os
import pathlib
import subprocess

import numpy as np
import pytest

import payoutcalc

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent.parent
BOX_TABLE = ROOT / "tests" / "tables" / "box_commands.tsv"


def pytest_configure(config):
    installed = pathlib.Path(payoutcalc.__file__).resolve()
    if HERE.parent in installed.parents:
        raise pytest.UsageError(f"payoutcalc was imported from the source tree ({installed}); "
                                "the tests run against the installed wheel")


@pytest.fixture(scope="session")
def cli():
    path = os.environ.get("PAYOUTCALC")
    if not path or not os.access(path, os.X_OK):
        pytest.fail("PAYOUTCALC must name the built terminal command payoutcalc")
    return path


def run(cli_path, *args, input_bytes=None):
    """payoutcalc's standard output, in a locale whose separator is the point."""
    env = dict(os.environ, LC_ALL="C")
    done = subprocess.run([cli_path, *args], input=input_bytes, capture_output=True, env=env)
    return done


def run_json(cli_path, *args):
    done = run(cli_path, *args)
    assert done.returncode == 0, done.stderr.decode()
    # Every digit the terminal writes, read as the extended value it is.
    return json.loads(done.stdout, parse_float=np.longdouble)


def as_double(value):
    """A value of the terminal's JSON as the package gives it: rounded once to binary64."""
    return float("nan") if value is None else float(value)
