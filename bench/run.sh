#!/usr/bin/env bash
# Runs every benchmark of a build and prints one line per figure, each against a baseline
# measured in the same run:
#   NAME: ratio X (ours A, baseline B)
# X reads as its goal does: for the speed figures baseline / ours (above 1: we are faster); for
# the window's start-up time and for memory ours / baseline (below 1: we use less).
# Builds nothing: configure the build with -DPAYOUT_BENCH=ON and build it first.
#
#   bench/run.sh [--brief] [--other OTHER_BUILD_DIR] BUILD_DIR
# --brief runs each figure once on small inputs, to show that everything still works.
# --other names a build of payoutcalc with the other 80-bit arithmetic (-DPAYOUT_EXTENDED), for
# the batch figures of the software model against the x87 unit.
set -euo pipefail

brief=0
other=""
while [[ $# -gt 1 ]]; do
  case $1 in
    --brief) brief=1 ;;
    --other) other=$(realpath "$2"); shift ;;
    *) break ;;
  esac
  shift
done
if [[ $# -ne 1 ]]; then
  echo "usage: $0 [--brief] [--other OTHER_BUILD_DIR] BUILD_DIR" >&2
  exit 2
fi
build=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
calc=$build/bench/bench_calc
gen=$build/bench/gen_records
cli=$build/src/cli/payoutcalc
market=$build/bench/market/bench_market
for tool in "$calc" "$gen" "$cli" "$market" mawk gawk /usr/bin/time valgrind; do
  if ! command -v "$tool" >/dev/null; then
    echo "run.sh: $tool not found (build with -DPAYOUT_BENCH=ON; apt: scripts/apt/bench.txt)" >&2
    exit 2
  fi
done

work=$(mktemp -d /tmp/payout-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C  # the same separator and awk number format whatever the machine

# ratio NAME OURS BASELINE UNIT [memory]
ratio() {
  awk -v n="$1" -v a="$2" -v b="$3" -v u="$4" -v m="${5:-}" 'BEGIN {
    num = m == "memory" ? a : b
    den = m == "memory" ? b : a
    r = den > 0 ? sprintf("%.2f", num / den) : "inf"  # below the clock resolution
    printf "%s: ratio %s (ours %s %s, baseline %s %s)\n", n, r, a, u, b, u
  }'
}

# --- Micro figures: Google Benchmark, median CPU time of three repetitions ----------------------
if ((brief)); then
  bench_args=(--benchmark_min_time=0.001)
else
  bench_args=(--benchmark_min_time=0.5 --benchmark_repetitions=3
              --benchmark_report_aggregates_only=true)
fi
"$calc" "${bench_args[@]}" --benchmark_format=csv >"$work/micro.csv" 2>"$work/micro.err" || {
  cat "$work/micro.err" >&2
  exit 1
}
# ns NAME: the CPU time of one benchmark (its median when repeated).
ns() {
  awk -F, -v n="\"$1\"" -v m="\"$1_median\"" '$1 == n || $1 == m { printf "%.1f", $4; exit }' \
    "$work/micro.csv"
}
ratio TextToNumber-odds-vs-strtold "$(ns BM_TextToNumber_Odds)" "$(ns BM_Strtold_Odds)" ns
ratio TextToNumber-long-vs-strtold "$(ns BM_TextToNumber_Long)" "$(ns BM_Strtold_Long)" ns
ratio FormatFixed-0.0000-vs-snprintf-%.4Lf "$(ns BM_FormatFixed_4)" "$(ns BM_Snprintf_4)" ns
ratio FormatFixed-0.000-vs-snprintf-%.3Lf "$(ns BM_FormatFixed_3)" "$(ns BM_Snprintf_3)" ns
ratio match-vs-double-strtod-snprintf "$(ns BM_Match)" "$(ns BM_Match_Double)" ns

# The software model against the x87 unit, where this build has both: the whole match (one
# pass over the box sets) and each operation in a dependent chain. Above 1: the model is faster.
arithmetic=$("$cli" --version | sed -n 's/^80-bit extended: //p')
if [[ -n $(ns BM_MatchOther) ]]; then
  if [[ $arithmetic == software ]]; then soft=BM_MatchBuild unit=BM_MatchOther
  else soft=BM_MatchOther unit=BM_MatchBuild; fi
  ratio match-soft-vs-x87 "$(ns $soft)" "$(ns $unit)" ns
  for op in add multiply divide narrow_widen round_add; do
    ratio "op-$op-soft-vs-x87" "$(ns BM_Op_${op}_soft)" "$(ns BM_Op_${op}_x87)" ns
  done
fi

# --- Batch: the same records through payoutcalc, mawk, gawk and cat ------------------------------
if ((brief)); then
  small=10000 large=100000 rounds=1
else
  small=1000000 large=10000000 rounds=3
fi
label() { awk -v n="$1" 'BEGIN { if (n >= 1e6) printf "%dM", n / 1e6; else printf "%dk", n / 1e3 }'; }
"$gen" "$small" >"$work/records.csv"

# CPU seconds (user + system) and wall seconds of one run, each the best of $rounds:
#   best CMD...
# CPU time compares the programs: on a shared machine the wall clock also counts other people's
# work. Wall time is what cat, whose work is the kernel's copying, can be compared by.
best() {
  local best_cpu="" best_wall="" cpu wall start end
  for ((r = 0; r < rounds; r++)); do
    start=$(date +%s%N)
    # Status 1 only says that some record carries an error.
    /usr/bin/time -f "%U %S" -o "$work/time" "$@" <"${input:-$work/records.csv}" >/dev/null 2>&1 ||
      (($? == 1))
    end=$(date +%s%N)
    cpu=$(awk 'END { printf "%.2f", $1 + $2 }' "$work/time")
    wall=$(awk -v d=$((end - start)) 'BEGIN { printf "%.3f", d / 1e9 }')
    if [[ -z $best_cpu ]] || awk -v a="$cpu" -v b="$best_cpu" 'BEGIN { exit !(a < b) }'; then
      best_cpu=$cpu
    fi
    if [[ -z $best_wall ]] || awk -v a="$wall" -v b="$best_wall" 'BEGIN { exit !(a < b) }'; then
      best_wall=$wall
    fi
  done
  echo "$best_cpu $best_wall"
}
# payoutcalc's status is 1 if any record carries an error; these records carry none.
read -r ours_cpu ours_wall < <(best "$cli" batch --jobs 1)
read -r mawk_cpu _ < <(best mawk -f "$here/batch.awk")
if [[ -n $other ]]; then
  # One worker each: the software model against the unit, and the other one against mawk.
  other_name=$("$other/src/cli/payoutcalc" --version | sed -n 's/^80-bit extended: //p')
  read -r other_cpu _ < <(best "$other/src/cli/payoutcalc" batch --jobs 1)
  if [[ $arithmetic == software ]]; then soft_cpu=$ours_cpu unit_cpu=$other_cpu
  else soft_cpu=$other_cpu unit_cpu=$ours_cpu; fi
  ratio "batch-$(label "$small")-soft-vs-x87" "$soft_cpu" "$unit_cpu" "s CPU"
  ratio "batch-$(label "$small")-$other_name-vs-mawk" "$other_cpu" "$mawk_cpu" "s CPU"
fi
read -r gawk_cpu _ < <(best gawk -f "$here/batch.awk")
read -r _ cat_wall < <(best cat)
n=$(label "$small")
ratio "batch-$n-vs-mawk" "$ours_cpu" "$mawk_cpu" "s CPU"
ratio "batch-$n-vs-gawk" "$ours_cpu" "$gawk_cpu" "s CPU"
ratio "batch-$n-vs-cat" "$ours_wall" "$cat_wall" "s wall"

# Instructions a record under callgrind, against mawk's over the same records: the run over the
# header alone (start-up and exit) taken off, which a shared machine's load does not change.
counted=$((small / 10))
head -n $((counted + 1)) "$work/records.csv" >"$work/counted.csv"
head -n 1 "$work/records.csv" >"$work/header.csv"
# instructions FILE CMD...: what callgrind counts for one run over FILE.
instructions() {
  local file=$1
  shift
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" <"$file" >/dev/null 2>"$work/cg" ||
    (($? == 1))
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/cg"
}
# a_record CMD...: instructions a record.
a_record() {
  local all header
  all=$(instructions "$work/counted.csv" "$@")
  header=$(instructions "$work/header.csv" "$@")
  awk -v a="$all" -v h="$header" -v n="$counted" 'BEGIN { printf "%.0f", (a - h) / n }'
}
ratio "batch-instructions-a-record-vs-mawk" "$(a_record "$cli" batch --jobs 1)" \
  "$(a_record mawk -f "$here/batch.awk")" instructions

# Several workers: wall time, the one figure that shows them; the machine's other work counts.
read -r _ two_wall < <(best "$cli" batch --jobs 2)
ratio "batch-$n-jobs2-vs-jobs1" "$two_wall" "$ours_wall" "s wall"

# Peak memory must not grow with the input. Both runs read the generator through a pipe, so both
# fill the input buffer alike; neither keeps a file.
peak_kib() {
  "$gen" "$1" | /usr/bin/time -f %M -o "$work/rss" "$cli" batch --jobs "$2" - >/dev/null
  tail -1 "$work/rss"
}
ratio "batch-rss-$(label "$large")-vs-$n" "$(peak_kib "$large" 1)" "$(peak_kib "$small" 1)" KiB memory
ratio "batch-jobs2-rss-$(label "$large")-vs-$n" "$(peak_kib "$large" 2)" "$(peak_kib "$small" 2)" \
  KiB memory

# --- market-batch: three-way markets, one worker, against the method alone in process ----------
# ratio above 1: the command answers more records a second than the library reprices markets,
# i.e. reading and writing cost nothing; the goal is 1 M records/s where the method allows it.
# Then the figure itself, and the allocations a record: operator new counted (alloc_count,
# preloaded) over N and 2N records, so that what the program allocates to start cancels out.
# A record the method refuses allocates its message; the count of those is shown beside.
"$gen" "$small" markets >"$work/markets.csv"
alloc=$build/bench/liballoc_count.so
if [[ -e $alloc ]]; then
  "$gen" 10000 markets >"$work/alloc1.csv"
  "$gen" 20000 markets >"$work/alloc2.csv"  # the same 10000, and 10000 more
fi
# allocations FILE ARGS...: operator new calls of one run, and the records it refused.
allocations() {
  local file=$1
  shift
  PAYOUT_ALLOC_COUNT=$work/count LD_PRELOAD=$alloc "$cli" market-batch --jobs 1 "$@" "$file" \
    >/dev/null 2>"$work/alloc.err" || (($? == 1))
  echo "$(cat "$work/count") $(wc -l <"$work/alloc.err")"
}
"$market" --benchmark_filter='^reprice/.*/3$' "${bench_args[@]}" --benchmark_format=csv \
  >"$work/market.csv" 2>"$work/market.err" || {
  cat "$work/market.err" >&2
  exit 1
}
methods=$(awk -F, '$1 ~ /^"reprice\// { split($1, p, "/"); print p[2] }' "$work/market.csv" |
  sort -u)
read -r market_mawk_cpu _ < <(input=$work/markets.csv best mawk -v target=0.95 -f "$here/market.awk")
for method in $methods; do
  # items_per_second: markets/s, the median when repeated
  lib=$(awk -F, -v n="\"reprice/$method/3\"" -v m="\"reprice/$method/3_median\"" \
    '$1 == n || $1 == m { printf "%.0f", $7; exit }' "$work/market.csv")
  read -r cpu _ < <(input=$work/markets.csv best "$cli" market-batch --jobs 1 --method "$method" 0.95)
  rate=$(awk -v n="$small" -v t="$cpu" 'BEGIN { printf "%.0f", (t > 0 ? n / t : 0) }')
  awk -v name="market-batch-$n-$method-vs-bench_market" -v a="$rate" -v b="$lib" 'BEGIN {
    printf "%s: ratio %s (ours %s records/s, baseline %s markets/s)\n", name,
      (b > 0 ? sprintf("%.2f", a / b) : "inf"), a, b
  }'
  echo "market-batch-$n-$method: $rate records/s on one worker"
  ratio "market-batch-$n-$method-vs-mawk-closed-form" "$cpu" "$market_mawk_cpu" "s CPU"
  if [[ -e $alloc ]]; then
    for grid in none ladder; do
      read -r one refused_one < <(allocations "$work/alloc1.csv" --method "$method" --round "$grid" \
        --mode target 0.95)
      read -r two refused_two < <(allocations "$work/alloc2.csv" --method "$method" --round "$grid" \
        --mode target 0.95)
      awk -v name="market-batch-$method-round-$grid" -v a="$one" -v b="$two" -v r="$refused_two" \
        -v q="$refused_one" 'BEGIN {
        printf "%s: %.3f allocations a record (%d of 10000 records refused)\n", name,
          (b - a) / 10000, r - q
      }'
    done
  fi
done

# --- Window start-up, where the window and its harness are built ---------------------------------
window=${PAYOUT_WINDOW:-$build/src/payout-rate}
baseline=$build/bench/startup/bench_startup_baseline
if [[ -x $here/startup/startup.sh && -x $baseline && -x $window ]]; then
  runs=15
  ((brief)) && runs=1
  "$here/startup/startup.sh" "$window" "$baseline" "$runs"
else
  echo "startup: skipped (needs the window $window and $baseline)" >&2
fi
