#!/usr/bin/env bash
# Installs what the benchmarks need, builds them in Release, and prints every figure as a ratio
# against its baseline measured in the same run.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

install_packages "$ROOT"/scripts/apt/*.txt
cmake -S "$ROOT" -B "$ROOT/build-bench" -DCMAKE_BUILD_TYPE=Release -DPAYOUT_TESTS=OFF \
  -DPAYOUT_BENCH=ON
cmake --build "$ROOT/build-bench" -j "$JOBS"
bash "$ROOT/bench/run.sh" "$ROOT/build-bench"
