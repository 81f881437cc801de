#!/usr/bin/env bash
# Installs what the benchmarks need, builds them in Release, and prints every figure as a ratio
# against its baseline measured in the same run.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

install_packages "$ROOT"/scripts/apt/*.txt
cmake -S "$ROOT" -B "$ROOT/build-bench" -DCMAKE_BUILD_TYPE=Release -DPAYOUT_TESTS=OFF \
  -DPAYOUT_BENCH=ON
cmake --build "$ROOT/build-bench" -j "$JOBS"
# payoutcalc once more with the x87 unit, for the batch figures of the model against it.
cmake -S "$ROOT" -B "$ROOT/build-bench-x87" -DCMAKE_BUILD_TYPE=Release -DPAYOUT_TESTS=OFF \
  -DPAYOUT_GUI=OFF -DPAYOUT_EXTENDED=x87
cmake --build "$ROOT/build-bench-x87" -j "$JOBS" --target payoutcalc
bash "$ROOT/bench/run.sh" --other "$ROOT/build-bench-x87" "$ROOT/build-bench"
# The Python package's figures: batch and devig against payoutcalc, NumPy and SciPy.
bash "$ROOT/python/bench/run.sh" "$ROOT/build-bench/src/cli/payoutcalc"
# The npm package's figures: devig in one call against plain JavaScript, the tarball's size.
PAYOUT_SKIP_INSTALL=1 bash "$ROOT/scripts/packages.sh" npm
bash "$ROOT/tests/js/run.sh" --bench "$ROOT"/dist/payoutcalc-*.tgz
# The web page's figures: its transfer, its first paint, its first load and a compute click.
PAYOUT_SKIP_INSTALL=1 bash "$ROOT/scripts/web.sh" --bench
