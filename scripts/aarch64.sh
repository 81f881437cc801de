#!/usr/bin/env bash
# Cross-builds the core, the rules, the market library and payoutcalc for aarch64 and runs
# their tests under qemu-user: the unit tables on the emulated target, the terminal tables
# (built for this machine) against the emulated payoutcalc, and the market's 50-digit reference.
#   bash scripts/aarch64.sh [BUILD_DIR]        (default: build-aarch64)
# Needs the packages of scripts/apt/aarch64.txt.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

dir="${1:-$ROOT/build-aarch64}"
configure_and_build "$dir" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/aarch64-linux-gnu.cmake" \
  -DPAYOUT_GUI=OFF -DPAYOUT_TESTS=ON

# The programs are the target's, not this machine's.
for program in "$dir/src/cli/payoutcalc" "$dir/tests/extended/extended_test" \
  "$dir/tests/numtext/numtext_test" "$dir/tests/calc/calc_test"; do
  if ! file -b "$program" | grep -q 'ARM aarch64'; then
    echo "$program is not an aarch64 program: $(file -b "$program")" >&2
    exit 1
  fi
done

ctest --test-dir "$dir" --output-on-failure --no-tests=error -L 'core|cli|market' -j "$JOBS"
