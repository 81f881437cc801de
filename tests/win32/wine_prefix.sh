#!/usr/bin/env bash
# The wine prefix the Windows tests run in: made fresh (start) and ended with its server (stop).
#   wine_prefix.sh start|stop PREFIX
set -euo pipefail
step=$1
export WINEPREFIX=$2 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
case $step in
  start)
    if [ -d "$WINEPREFIX" ]; then wineserver -k 2>/dev/null || true; fi
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    # Boots the prefix once (8 to 20 s on a fresh machine) and keeps its server for the tests.
    # What stays running must not hold ctest's output pipes, or ctest waits for it.
    log="$WINEPREFIX.log"
    wineserver -p </dev/null >"$log" 2>&1
    wineboot -i </dev/null >>"$log" 2>&1 || { cat "$log"; exit 1; }
    ;;
  stop)
    wineserver -k 2>/dev/null || true
    ;;
esac
