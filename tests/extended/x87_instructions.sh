#!/usr/bin/env bash
# Lists the x87 instructions in an x86 object or library; with --none, fails if there is any,
# with --some, fails if there is none (the x87 build, which shows that the search finds them).
#   x87_instructions.sh --none|--some OBJDUMP FILE
set -euo pipefail
mode=$1 objdump=$2 file=$3
# The mnemonic is the third tab-separated field of a disassembled line; every x87 instruction's
# begins with "f" (fld, fstp, fdiv, fnclex, fldcw, fucomip ...), and no other x86-64 one does.
found=$("$objdump" -d --no-show-raw-insn "$file" |
  awk -F'\t' 'NF >= 2 { split($2, w, " "); if (w[1] ~ /^f[a-z0-9]+$/) print w[1] }' |
  sort | uniq -c)
case $mode in
  --none)
    if [[ -n $found ]]; then
      echo "x87 instructions in $file:" >&2
      echo "$found" >&2
      exit 1
    fi
    echo "no x87 instruction in $(basename "$file")" ;;
  --some)
    if [[ -z $found ]]; then
      echo "no x87 instruction found in $file: the search finds nothing" >&2
      exit 1
    fi
    echo "x87 instructions in $(basename "$file"):"
    echo "$found" ;;
esac
