#!/usr/bin/env bash
# The Python package's figures: the wheel in a fresh virtual environment, bench.py against the
# given payoutcalc.
#   python/bench/run.sh [--brief] PAYOUTCALC
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
brief=()
if [ "${1:-}" = "--brief" ]; then
  brief=(--brief)
  shift
fi
PAYOUTCALC="$(realpath "$1")"
source "$ROOT/python/venv.sh"
venv="$ROOT/build-python/bench-venv"
fresh_venv "$venv"
cd "$(mktemp -d)"
"$venv/bin/python" "$ROOT/python/bench/bench.py" "${brief[@]}" "$PAYOUTCALC"
