#!/usr/bin/env bash
# Installs what the program needs, builds it and starts the window.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

install_packages "$ROOT/scripts/apt/core.txt" "$ROOT/scripts/apt/gui.txt"
cmake -S "$ROOT" -B "$ROOT/build-app" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPAYOUT_TESTS=OFF
cmake --build "$ROOT/build-app" -j "$JOBS" --target payout-rate payoutcalc
exec "$ROOT/build-app/src/payout-rate"
