#!/usr/bin/env bash
# The wine prefixes the Windows tests run in: made fresh (start) and ended with their servers
# (stop).
#   wine_prefix.sh start|stop PREFIX...
set -euo pipefail
step=$1
shift
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# Boots one prefix (8 to 20 s on a fresh machine) and keeps its server for the tests. What
# stays running must not hold ctest's output pipes, or ctest waits for it.
start() {
  export WINEPREFIX=$1
  if [ -d "$WINEPREFIX" ]; then wineserver -k 2>/dev/null || true; fi
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  local log="$WINEPREFIX.log"
  wineserver -p </dev/null >"$log" 2>&1
  wineboot -i </dev/null >>"$log" 2>&1 || { cat "$log"; return 1; }
}

case $step in
  start)
    # The prefixes boot side by side.
    pids=()
    for prefix in "$@"; do
      start "$prefix" &
      pids+=($!)
    done
    status=0
    for pid in "${pids[@]}"; do wait "$pid" || status=1; done
    exit $status
    ;;
  stop)
    for prefix in "$@"; do WINEPREFIX=$prefix wineserver -k 2>/dev/null || true; done
    ;;
esac
