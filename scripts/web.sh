#!/usr/bin/env bash
# Installs what it needs, builds the web site into build-web/site/ (static files only) and
# serves it at http://127.0.0.1:8080/ until stopped.
#   bash scripts/web.sh              build and serve
#   bash scripts/web.sh --no-serve   only build
#   bash scripts/web.sh --test       build, then run the browser tests (tests/web) against it,
#                                    and the page's benchmark once briefly
#   bash scripts/web.sh --bench      build, then print the page's figures (tests/web/bench.mjs)
#   bash scripts/web.sh --audit      build, then print Lighthouse's scores for both pages, mobile
#                                    and desktop (tests/web/audit, a test project of its own)
# PAYOUT_WEB_PORT picks another port; PAYOUT_SKIP_INSTALL=1 installs no packages.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

mode="${1:-serve}"
case "$mode" in
  serve | --no-serve | --test | --bench | --audit) ;;
  *)
    echo "usage: bash scripts/web.sh [--no-serve | --test | --bench | --audit]" >&2
    exit 2
    ;;
esac

# The tests hold the pages against payoutcalc built for this machine (PAYOUT_CALC names one).
needs_calc=0
if [ "$mode" = --test ] && [ -z "${PAYOUT_CALC:-}" ]; then needs_calc=1; fi
if [ "${PAYOUT_SKIP_INSTALL:-}" != 1 ]; then
  if [ "$needs_calc" = 1 ]; then
    install_packages "$ROOT/scripts/apt/web.txt" "$ROOT/scripts/apt/core.txt"
  else
    install_packages "$ROOT/scripts/apt/web.txt"
  fi
fi
if [ "$needs_calc" = 1 ]; then
  cmake -S "$ROOT" -B "$ROOT/build-web-host" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPAYOUT_GUI=OFF \
    -DPAYOUT_TESTS=OFF
  cmake --build "$ROOT/build-web-host" -j "$JOBS" --target payoutcalc
  export PAYOUT_CALC="$ROOT/build-web-host/src/cli/payoutcalc"
fi

# Debian's emscripten runs on the node found on PATH, and finds its JavaScript modules only with
# Debian's own node unless told where they are.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
# npm trusts the system's certificate store, with the machine's own authorities in it, rather
# than only the list built into Node.
if [ -z "${NODE_EXTRA_CA_CERTS:-}" ] && [ -r /etc/ssl/certs/ca-certificates.crt ]; then
  export NODE_EXTRA_CA_CERTS=/etc/ssl/certs/ca-certificates.crt
fi
dir="$ROOT/build-web"
port="${PAYOUT_WEB_PORT:-8080}"
# Said before the build, not as a traceback after it.
if [ "$mode" = serve ] && ! /usr/bin/python3 -c 'import socket, sys
with socket.socket() as s:
    s.bind(("127.0.0.1", int(sys.argv[1])))' "$port" 2>/dev/null; then
  echo "web.sh: port $port on 127.0.0.1 is taken (or not a port); pick another with PAYOUT_WEB_PORT=NUMBER" >&2
  exit 1
fi
emcmake cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=MinSizeRel -DPAYOUT_TESTS=OFF \
  -DPAYOUT_CLI=OFF
cmake --build "$dir" -j "$JOBS"
echo "== the site: $dir/site ($(du -sh "$dir/site" | cut -f1))"

case "$mode" in
  --no-serve) ;;
  --test)
    cd "$ROOT/tests/web"
    npm ci --no-audit --no-fund
    PAYOUT_SITE="$dir/site" PAYOUT_SCENARIOS="$ROOT/tests/scenarios/window.json" npm test
    PAYOUT_SITE="$dir/site" node bench.mjs --brief
    ;;
  --bench)
    cd "$ROOT/tests/web"
    npm ci --no-audit --no-fund
    PAYOUT_SITE="$dir/site" node bench.mjs
    ;;
  --audit)
    # The browser tests' project first: the audit shares its server and browser lookup.
    (cd "$ROOT/tests/web" && npm ci --no-audit --no-fund)
    cd "$ROOT/tests/web/audit"
    npm ci --no-audit --no-fund
    PAYOUT_SITE="$dir/site" node audit.mjs
    ;;
  serve)
    echo "== serving at http://127.0.0.1:$port/ (Ctrl+C stops)"
    exec /usr/bin/python3 -m http.server "$port" --bind 127.0.0.1 --directory "$dir/site"
    ;;
esac
