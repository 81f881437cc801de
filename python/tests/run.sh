#!/usr/bin/env bash
# The Python package as a user installs it: the wheel built by scripts/packages.sh, installed
# into a fresh virtual environment beside Debian's packages, its tests run from outside the
# source tree against the terminal command given.
#   python/tests/run.sh PAYOUTCALC
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
PAYOUTCALC="$(realpath "$1")"
source "$ROOT/python/venv.sh"
venv="$ROOT/build-python/venv"
fresh_venv "$venv"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
shown="$("$venv/bin/python" -c "import payoutcalc; print(payoutcalc.quote('2.10', '3.20', '3.40'))")"
if [ "$shown" != "('0.9235', ('2.035', '3.101', '3.295'))" ]; then
  echo "the installed package quotes $shown" >&2
  exit 1
fi
PAYOUTCALC="$PAYOUTCALC" "$venv/bin/python" -m pytest -q -p no:cacheprovider \
  --rootdir "$work" "$ROOT/python/tests"
# The figures' script once on small inputs, so that it keeps working (the figures themselves:
# bash scripts/bench.sh).
"$venv/bin/python" "$ROOT/python/bench/bench.py" --brief "$PAYOUTCALC"
