#!/usr/bin/env bash
# Installs everything, builds, and runs every test: unit, widget, terminal, end-to-end, the
# benchmarks once briefly, all of it again with the x87 unit as the arithmetic, the sanitizer
# build of the core, short fuzzing runs, the web site in headless Chromium, the Windows build
# under wine and the aarch64 build under qemu. Tests labelled "long" (minutes to hours) run by
# hand: ctest -L long.
#   bash scripts/test.sh            the whole suite (what CI runs)
#   bash scripts/test.sh --quick    a check of a change in a few minutes: the core, the rules, the
#                                   market library and the terminal command in one build with
#                                   warnings as errors, their tests, the layering and the layout
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

case "${1:-}" in
  "") ;;
  --quick)
    install_packages "$ROOT"/scripts/apt/{core,market,format}.txt
    echo "== quick: core, rules, market library and terminal command, warnings as errors"
    configure_and_build "$ROOT/build-quick" -DPAYOUT_GUI=OFF -DPAYOUT_TESTS=ON \
      -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
    ctest --test-dir "$ROOT/build-quick" --output-on-failure --no-tests=error \
      -L 'core|cli|market|platform|layering|format' -LE long -j "$JOBS"
    echo "== quick checks passed (the whole suite: bash scripts/test.sh)"
    exit 0
    ;;
  *)
    echo "usage: bash scripts/test.sh [--quick]" >&2
    exit 2
    ;;
esac

install_packages "$ROOT"/scripts/apt/*.txt

echo "== build and test (the benchmarks run once briefly; the figures: bash scripts/bench.sh)"
configure_and_build "$ROOT/build" -DPAYOUT_TESTS=ON -DPAYOUT_BENCH=ON
ctest --test-dir "$ROOT/build" --output-on-failure --no-tests=error -LE long -j "$JOBS"

echo "== the Python package: its wheel in a fresh virtual environment, against payoutcalc"
bash "$ROOT/python/tests/run.sh" "$ROOT/build/src/cli/payoutcalc"

echo "== the npm package: its tarball in a fresh project, in Node and Chromium, against payoutcalc"
PAYOUT_SKIP_INSTALL=1 bash "$ROOT/scripts/packages.sh" npm
bash "$ROOT/tests/js/run.sh" "$ROOT"/dist/payoutcalc-*.tgz "$ROOT/build/src/cli/payoutcalc"

echo "== the whole suite again with the x87 unit as the 80-bit arithmetic"
configure_and_build "$ROOT/build-x87" -DPAYOUT_TESTS=ON -DPAYOUT_BENCH=ON -DPAYOUT_EXTENDED=x87
ctest --test-dir "$ROOT/build-x87" --output-on-failure --no-tests=error -LE long -j "$JOBS"

echo "== the benchmark configuration (Release, as scripts/bench.sh builds it), warnings as errors"
configure_and_build "$ROOT/build-bench" -DCMAKE_BUILD_TYPE=Release -DPAYOUT_TESTS=OFF \
  -DPAYOUT_BENCH=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON

echo "== address and undefined-behaviour sanitizers: core, terminal command, market library"
configure_and_build "$ROOT/build-sanitize" -DPAYOUT_GUI=OFF -DPAYOUT_SANITIZE=ON
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS=suppressions="$ROOT/tests/lsan.supp":print_suppressions=0 \
  ctest --test-dir "$ROOT/build-sanitize" --output-on-failure --no-tests=error -L 'core|cli|market' \
  -j "$JOBS"

echo "== fuzzing: a short run of each libFuzzer target (on the unit, against the software model)"
CC=clang CXX=clang++ configure_and_build "$ROOT/build-fuzz" -DPAYOUT_GUI=OFF -DPAYOUT_TESTS=OFF \
  -DPAYOUT_FUZZ=ON -DPAYOUT_EXTENDED=x87
ctest --test-dir "$ROOT/build-fuzz" --output-on-failure --no-tests=error -L fuzz

echo "== the web site: built with emscripten, tested in headless Chromium against payoutcalc"
PAYOUT_SKIP_INSTALL=1 PAYOUT_CALC="$ROOT/build/src/cli/payoutcalc" bash "$ROOT/scripts/web.sh" --test

echo "== Windows: cross-built with mingw-w64, tested under wine"
bash "$ROOT/scripts/windows.sh" "$ROOT/build-windows"

echo "== aarch64: cross-built, tested under qemu-user"
bash "$ROOT/scripts/aarch64.sh" "$ROOT/build-aarch64"

echo "== all tests passed"
