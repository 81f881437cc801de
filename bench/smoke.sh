#!/usr/bin/env bash
# The benchmarks once and briefly (run.sh --brief), and what their figures must show whatever
# the machine's speed: every figure printed and a number; no record of market-batch allocates
# unless the method refused it (the refusal's message is its one allocation site).
#   bench/smoke.sh BUILD_DIR
set -euo pipefail
here=$(dirname "$(realpath "$0")")
out=$(mktemp /tmp/payout-bench-smoke-XXXXXX)
trap 'rm -f "$out"' EXIT
bash "$here/run.sh" --brief "$1" | tee "$out"

awk -v startup="$([[ -x $1/bench/startup/bench_startup_baseline ]] && echo 1 || echo 0)" '
  function fail(why) { print "bench smoke: " why > "/dev/stderr"; failed = 1 }
  function number(s) { return s ~ /^-?[0-9]+(\.[0-9]+)?$/ }
  / ratio / {
    name = $1; sub(/:$/, "", name); seen[name] = 1
    # NAME: ratio R (ours A [UNIT], baseline B [UNIT]...); R is inf below the clock resolution
    if (!(number($3) || $3 == "inf") || $0 !~ /\(ours -?[0-9.]+( [^,]+)?, baseline -?[0-9.]+[ );]/)
      fail("figure not a number: " $0)
  }
  / allocations a record / {
    name = $1; sub(/:$/, "", name); seen[name] = 1
    refused = $6; sub(/^\(/, "", refused)
    if (!number($2) || !number(refused)) fail("figure not a number: " $0)
    else if (refused == 0 && $2 + 0 != 0) fail("records allocate: " $0)
  }
  END {
    split("TextToNumber-odds-vs-strtold FormatFixed-0.0000-vs-snprintf-%.4Lf " \
          "match-vs-double-strtod-snprintf batch-10k-vs-mawk batch-10k-vs-cat " \
          "batch-10k-jobs2-vs-jobs1 batch-rss-100k-vs-10k", want, " ")
    for (m in want) if (!(want[m] in seen)) fail("missing figure " want[m])
    methods = 0
    for (name in seen) if (name ~ /^market-batch-10k-[a-z-]+-vs-mawk-closed-form$/) methods++
    if (methods != 6) fail("market-batch figures for " methods " methods, not 6")
    if (startup && !("startup-time" in seen && "startup-instructions" in seen))
      fail("missing start-up figures")
    exit failed
  }' "$out"
echo "bench smoke: every figure printed"
