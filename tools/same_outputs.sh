#!/usr/bin/env bash
# Runs two builds of payoutcalc over the same generated sets and command lines and says whether
# every run gives the same bytes: standard output, standard error and exit status. For changes
# that must not change an output (a refactoring, a faster road).
#   tools/same_outputs.sh OLD_PAYOUTCALC NEW_PAYOUTCALC GEN_RECORDS [RECORDS] [CORPUS_DIR]
# GEN_RECORDS is bench/gen_records of either build; RECORDS (default 200000) sizes the sets;
# CORPUS_DIR (default fuzz/corpus beside this script) adds every corpus file as batch input.
set -euo pipefail
old=$1 new=$2 gen=$3 records=${4:-200000}
corpus=${5:-$(dirname "$(realpath "$0")")/../fuzz/corpus}
work=$(mktemp -d /tmp/payout-same-XXXXXX)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C

"$gen" "$records" >"$work/records.csv"
"$gen" "$records" markets >"$work/markets.csv"
"$gen" 150 markets >"$work/few.csv"

runs=0 differ=0
# same INPUT_FILE ARGS...: one run of each build; the first differences are shown.
same() {
  local input=$1
  shift
  "$old" "$@" <"$input" >"$work/a" 2>&1 && echo "status 0" >>"$work/a" || echo "status $?" >>"$work/a"
  "$new" "$@" <"$input" >"$work/b" 2>&1 && echo "status 0" >>"$work/b" || echo "status $?" >>"$work/b"
  runs=$((runs + 1))
  if ! cmp -s "$work/a" "$work/b"; then
    differ=$((differ + 1))
    if ((differ <= 5)); then
      echo "differs: payoutcalc $*  (input $(basename "$input"))"
      diff -a "$work/a" "$work/b" | head -6 || true
    fi
  fi
}
empty=$work/empty
: >"$empty"

# The window's commands and the usage of every command, with the errors of each option.
while IFS= read -r line; do
  [[ -z $line || $line == \#* ]] && continue
  eval "args=($line)"
  same "$empty" "${args[@]}"
done <<'LINES'
--help
--version
--bogus
--separator
--separator ,, rate 1 2 3
--separator , quote 2,10 3,20 3,40
--separator , --delimiter , batch
--delimiter '"' batch
rate 2.10 3.20 3.40
rate abc 3.20 3.40
rate "" 3 3
rate 0 3 3
rate -- --1 2 3
rate 1 2
convert 0.8808 0.895 1.80 3.50 3.40
convert 0 0.895 1 2 3
quote 2.10 3.20 3.40
quote 2.10 3.20 3.40 0.9
quote 1e4000 2 3
rate --help
convert --help
quote --help
batch --help
batch --jobs
batch --jobs 0
batch --jobs x
batch /nonexistent/file.csv
market --help
reprice --help
market-batch --help
market
market 2
market 2.10 3.40 3.60
market --json 2.10 3.40 3.60
market --winners 2 2.1 3.4 3.6 4 5
market --winners 0 2 3
market --in fractional 6/4 2/1 5/2
market --in american -- -150 +200 +250
market --out fractional 1.50 1.999 1.01 3.00 1.005
market --out malay 2317.5 1.01
market --decimals 40 2 3
market --decimals 2 2 3 4
market --method power 2 3 4
market --bogus 2 3
market Home=2.1 Draw=3.4 Away=3.6
market Home=2.1 Home=3.4 Away=3.6
market 1E100 2 3
reprice 0.95 2.10 3.40 3.60
reprice --json --method shin --round ladder --mode target 0.95 2.10 3.40 3.60
reprice --round 2 --mode down 0.95 2.10 3.40 3.60
reprice --round bogus 0.95 2 3
reprice --mode bogus 0.95 2 3
reprice --method bogus 0.95 2 3
reprice 0 2 3 4
reprice abc 2 3 4
market-batch
market-batch 0.95 /nonexistent.csv
market-batch --outcomes 0 0.95
market-batch --jobs 0 0.95
LINES

# batch over the generated records, and over every fuzz corpus file as input.
same "$work/records.csv" batch --jobs 1
same "$work/records.csv" batch --jobs 3
for file in "$corpus"/*/*; do
  [[ -f $file ]] || continue
  same "$file" batch --jobs 1
  same "$file" market-batch --jobs 1 0.95
done

# market-batch: every method, grid and mode; every output format.
methods="multiplicative additive power shin odds-ratio standard-error"
for method in $methods; do
  for grid in none 2 3 ladder; do
    for mode in nearest down target; do
      same "$work/markets.csv" market-batch --jobs 1 --method "$method" --round "$grid" \
        --mode "$mode" 0.95
    done
  done
  for format in decimal fractional american hongkong malay indonesian; do
    same "$work/markets.csv" market-batch --jobs 1 --method "$method" --out "$format" 0.93
  done
  same "$work/markets.csv" market-batch --jobs 1 --method "$method" --winners 2 --decimals 5 0.9
done

# market and reprice, table and JSON, over a few hundred generated markets.
while IFS= read -r line; do
  IFS=, read -r -a odds <<<"$line"
  for format in decimal fractional american; do
    same "$empty" market --out "$format" "${odds[@]}"
  done
  same "$empty" market --json "${odds[@]}"
  same "$empty" market --winners 2 "${odds[@]}"
  for method in $methods; do
    same "$empty" reprice --method "$method" --round ladder --mode target 0.95 "${odds[@]}"
  done
  same "$empty" reprice --json --method shin --round 2 --mode down 0.95 "${odds[@]}"
done <"$work/few.csv"

echo "$runs runs: $((runs - differ)) the same, $differ differ"
((differ == 0))
