#!/usr/bin/env bash
# Cross-builds the Windows programs with mingw-w64 and runs their tests under wine: the core,
# rules and market tables, payoutcalc.exe against the terminal tables (built for this machine),
# the window end to end (Xvfb + openbox + xdotool), and the installer.
#   bash scripts/windows.sh [BUILD_DIR]        (default: build-windows)
# Needs the packages of scripts/apt/windows.txt.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

dir="${1:-$ROOT/build-windows}"
cmake -S "$ROOT" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$dir" -j "$JOBS"

# Only system DLLs: each program runs copied alone into an empty folder.
for program in "$dir/src/payout-rate.exe" "$dir/src/cli/payoutcalc.exe"; do
  name="$(basename "$program")"
  imports="$(x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^\s*DLL Name: //p')"
  echo "$name imports: $(echo $imports)"
  if echo "$imports" | grep -viE '^(kernel32|user32|gdi32|msvcrt|advapi32|comctl32)\.dll$'; then
    echo "$name imports a DLL that Windows does not ship" >&2
    exit 1
  fi
done
# payoutcalc.exe is a console program.
headers="$(x86_64-w64-mingw32-objdump -p "$dir/src/cli/payoutcalc.exe")"
if ! grep -q 'Subsystem.*(Windows CUI)' <<<"$headers"; then
  echo "payoutcalc.exe is not a console program" >&2
  exit 1
fi

# Each ctest run boots a fresh wine prefix (8 to 20 s the first time on a fresh machine).
ctest --test-dir "$dir" --output-on-failure --no-tests=error -LE long -j "$JOBS"
