"""The calls' options are the terminal command's: each optional parameter is named as the
option table names it for the packages, or is one of the package's own."""

import inspect

import payoutcalc
from payoutcalc import _core

# Not options of payoutcalc: how a call reports a market it cannot answer, what it returns, and
# quote's fourth box.
PACKAGE_OWN = {"errors", "full_output", "target"}


def test_every_optional_parameter_is_a_table_option():
    unknown = []
    for name in payoutcalc.__all__:
        call = getattr(payoutcalc, name)
        if not inspect.isfunction(call):
            continue
        for parameter in inspect.signature(call).parameters.values():
            if parameter.default is inspect.Parameter.empty:
                continue
            if parameter.name not in _core.OPTION_KEYWORDS and parameter.name not in PACKAGE_OWN:
                unknown.append(f"{name}({parameter.name}=)")
    assert not unknown, f"not in the option table: {', '.join(unknown)}"
