#!/usr/bin/env bash
# Holds every C++ file of ours to the committed .clang-format: names every line that it would
# change, and fails if there is one.
#   check_format.sh SOURCE_DIR CLANG_FORMAT
set -euo pipefail
root="$1"
clang_format="$2"
cd "$root"

# Our folders only: build trees and node_modules sit beside them. Generated tables (.inc) keep
# the layout of their generator.
mapfile -d '' files < <(find src tests bench fuzz python/src js tools \
  \( -path '*/node_modules' -o -path '*/build' -o -path '*/build-*' \) -prune -o \
  \( -name '*.cpp' -o -name '*.h' \) -type f -print0 | sort -z)
[ "${#files[@]}" -gt 0 ] || { echo "no C++ files found under $root" >&2; exit 1; }

# One process for all files: --dry-run names each line that would change.
if ! "$clang_format" --style=file --dry-run --Werror "${files[@]}"; then
  echo "files above differ from .clang-format: $clang_format -i FILE" >&2
  exit 1
fi
echo "${#files[@]} files follow .clang-format"
