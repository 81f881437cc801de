#!/usr/bin/env bash
# The Python package's figures: builds the wheel, installs it into a fresh virtual environment
# and runs bench.py against the given payoutcalc.
#   python/bench/run.sh [--brief] PAYOUTCALC
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
brief=()
if [ "${1:-}" = "--brief" ]; then
  brief=(--brief)
  shift
fi
PAYOUTCALC="$(realpath "$1")"
wheel="$(PAYOUT_SKIP_INSTALL=1 bash "$ROOT/scripts/packages.sh" python | tail -n 1)"
venv="$ROOT/build-python/bench-venv"
rm -rf "$venv"
mkdir -p "$ROOT/build-python"
/usr/bin/python3 -m venv --system-site-packages "$venv"
"$venv/bin/pip" install --quiet --no-index "$wheel"
cd "$(mktemp -d)"
"$venv/bin/python" "$ROOT/python/bench/bench.py" "${brief[@]}" "$PAYOUTCALC"
